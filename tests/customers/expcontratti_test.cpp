// The contract export window: the archive in its grid, the file written from the grid.
#include "contract_fixture.h"

#include "kit/dialogs/guida.h"
#include "customers/expcontratti.h"
#include "gui/calc.h"

#include <QTableView>

using namespace orv::customers;
using namespace orv::kit;
using namespace orv::platform::ui;

using namespace orv::platform::ui;
using orv::test::contractFixture;
using orv::test::ContractWindowTest;
using orv::test::MessageCall;

namespace {

class ContractExportTest : public ContractWindowTest {
protected:
    // Registers the script under the export form's name, so the script receives the form when it
    // is shown modally, then clicks the contract window's Esporta button to open it.
    void inExport(std::function<void(TfrmExpContratti&)> script)
    {
        // The harness hands over a plain Form; the cast relies on the form registered as
        // "frmExpContratti" being a TfrmExpContratti.
        modal.scripts[u"frmExpContratti"_qs] = [script](Form& f) { script(static_cast<TfrmExpContratti&>(f)); };
        click(window().cmdEsporta);
        // QList::value(0) returns an empty string when no form was shown, so this assertion fails
        // instead of reading past the end of the list.
        ASSERT_EQ(modal.shown.value(0), u"frmExpContratti"_qs);
        // Clearing the record lets a later check in the same test find the next modal form at
        // index 0 again.
        modal.shown.clear();
    }
};

TEST_F(ContractExportTest, TheGridShowsTheArchiveAndTheFileIsWrittenFromIt)
{
    writeFile(TContratto::kFileName, contractFixture("Contratti.pro"));
    QList<QStringList> calcRows;
    inExport([&](TfrmExpContratti& f) {
        // The grid's rows are copied before Esporta is pressed and kept after the lambda returns,
        // so the workbook Calc reads can be compared with what the grid held.
        calcRows = orv::test::exportedRows(f.grdRecords);
        EXPECT_EQ(f.caption(), u" Esporta archivio contratti in Microsoft Excel"_qs);
        QTableView* t = f.grdRecords.tableView();
        ASSERT_EQ(f.grdRecords.columnCount(), 26);
        const char* const headings[] = {
            "N.", "Contratto n.", "Data stipula", "Luogo stipula", "Cognome e nome Utente", "Comune di residenza",
            "Via e numero civico", "Partita IVA", "Codice Fiscale", "Telefono", "Qualità", "Tipo impianto",
            "Marca e modello", "Matricola n.", "Alimentazione", "Anno costruzione", "Caratteristiche tecniche",
            "Ubicazione", "Durata contratto", "Totale corrispettivo", "Periodicità canone", "Importo canone",
            "Modalità di pagamento", "Operazione 1 inclusa in contratto", "Operazione 2 inclusa in contratto",
            "Operazione 3 inclusa in contratto",
        };
        for (int col = 0; col < 26; ++col) {
            EXPECT_EQ(t->model()->headerData(col, Qt::Horizontal).toString(), QString::fromUtf8(headings[col])) << col;
            // Eleven columns are editable (1, 2, 10, 16, 18, 19 and 21 to 25) and the other
            // fifteen are read-only; only the first row's flags are checked.
            const bool editable = col == 1 || col == 2 || col == 10 || col == 16 || col == 18 || col == 19 || col >= 21;
            EXPECT_EQ(bool(t->model()->flags(t->model()->index(0, col)) & Qt::ItemIsEditable), editable) << col;
        }
        ASSERT_EQ(f.grdRecords.rowCount(), 3);
        // cell takes the column first, then the row: cell(0, 2) is the "N." column of the third
        // record, which holds 3.
        EXPECT_EQ(f.grdRecords.cell(0, 2), u"3"_qs);
        EXPECT_EQ(f.grdRecords.cell(1, 1), u"2"_qs); // stored with blanks around it
        EXPECT_EQ(f.grdRecords.cell(4, 0), u"Rossi & Figli <srl>"_qs);
        EXPECT_EQ(f.grdRecords.cell(5, 0), u"Torino TO"_qs);
        EXPECT_EQ(f.grdRecords.cell(5, 1), u" "_qs);           // neither municipality nor province
        EXPECT_EQ(f.grdRecords.cell(5, 2), u"Caffè Alto "_qs); // no province: the joining blank stays
        EXPECT_EQ(f.grdRecords.cell(25, 0), u"Controllo tenuta"_qs);

        // The answers are used in order: the first Yes accepts the export, the second Yes opens
        // the written file.
        messages.answers = {mrYes, mrYes};
        click(f.cmdEsporta);
        ASSERT_EQ(messages.calls.size(), 2u);
        EXPECT_EQ(messages.calls[0].kind, MessageCall::Confirmation);
        EXPECT_EQ(messages.calls[1].kind, MessageCall::Confirmation);
        // The path handed to the shell is wrapped in double quotes.
        EXPECT_EQ(shell.opened, QStringList{u'"' + orv::platform::programFile(u"Contratti.xls"_qs) + u'"'});
    });
    // The file is checked byte for byte only after the modal script has ended.
    EXPECT_EQ(readFile(u"Contratti.xls"_qs), contractFixture("Contratti.xls"));
    // LibreOffice Calc reads every cell as written: codes and numbers with leading zeros
    // stay text, amounts are numbers.
    if (orv::test::calcProgram().isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QString why;
    // why receives the reason when Calc cannot open the workbook, and it is printed if the read
    // fails.
    const auto read = orv::test::openInCalc({orv::platform::programFile(u"Contratti.xls"_qs)}, &why);
    ASSERT_TRUE(read) << why.toStdString();
    // The first sheet is checked against the export's sheet description and the grid rows captured
    // before the export.
    orv::test::expectAsWritten(read->at(0), orv::customers::contractExportSheet(), calcRows);
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"09876543210"_qs));
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"011 123456"_qs));
}

TEST_F(ContractExportTest, AnEmptyArchiveExportsTheTenDesignedRows)
{
    inExport([&](TfrmExpContratti& f) {
        EXPECT_EQ(f.grdRecords.rowCount(), 10);
        click(f.cmdEsporta);
    });
    const QByteArray file = readFile(u"Contratti.xls"_qs);
    EXPECT_TRUE(file.contains("<x:Name>Riepilogo Contratti</x:Name>"));
    EXPECT_TRUE(file.contains("width=250 sdnum=\"1040;0;@\">Cognone e nome Utente</td>"));
    // Eleven rows: the heading row and the ten blank rows.
    EXPECT_EQ(file.count("<tr>"), 11);
    EXPECT_EQ(file.count("<td style=\"text-align: left;\" sdnum=\"1040;0;@\"></td>"), 250);
    // The whole workbook is written on a single line, with no line feed anywhere.
    EXPECT_FALSE(file.contains('\n'));
}

TEST_F(ContractExportTest, HintLineAndHelp)
{
    QString title, text;
    // The help form's title and text are copied out while it is shown, so they can be checked
    // after it has closed.
    modal.scripts[u"frmGuida"_qs] = [&](Form& g) {
        title = static_cast<TfrmGuida&>(g).lblTitolo.text();
        text = static_cast<TfrmGuida&>(g).txtGuida.text();
    };
    inExport([&](TfrmExpContratti& f) {
        click(f.cmdGuida);
        EXPECT_EQ(title, u"Esportazione archivio contratti in Microsoft Excel."_qs);
        // Paragraphs are separated by two CR LF pairs, so three paragraphs give three parts.
        const QStringList paragraphs = text.split(u"\r\n\r\n"_qs);
        ASSERT_EQ(paragraphs.size(), 3);
        EXPECT_TRUE(paragraphs[0].startsWith(u"Il pulsante Esporta archivio consente di esportare tutti i contratti di "
                                             u"manutenzione programmata in un foglio di lavoro"_qs));
        // Before any hover, the hint line shows the window's own description.
        EXPECT_EQ(f.panInfo.text(), u"Esportazione archivio in Microsoft Excel."_qs);
        hover(f.cmdEsporta);
        EXPECT_EQ(f.panInfo.text(), u"Esporta l'archivio in formato Microsoft Excel."_qs);
        hover(f.grdRecords);
        // Hovering the grid empties the hint line, so a stale hint from the button cannot pass the
        // next check.
        EXPECT_EQ(f.panInfo.text(), QString());
        click(f.cmdEsci);
        EXPECT_FALSE(f.isVisible());
    });
}

} // namespace
