// The customer export window: the archive in its grid, the file written from the grid.
#include "fixtures.h"
#include "window_fixture.h"

#include "kit/dialogs/guida.h"
#include "customers/expclienti.h"
#include "gui/calc.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableView>

using namespace orv::customers;
using namespace orv::kit;
using namespace orv::platform::ui;

using namespace orv::platform::ui;
using orv::test::card;
using orv::test::fixture;
using orv::test::CustomerWindowTest;
using orv::test::MessageCall;

namespace {

// The exact text of the first confirmation, with CR LF pairs between its paragraphs; it is
// compared in full in the first test.
const QString kFirstQuestion = u"L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del numero di "
                               u"schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?"_qs;
// The second confirmation is asked only after the file has been written, and a Yes to it opens the
// file.
const QString kSecondQuestion =
    u"Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?"_qs;

class ExportTest : public CustomerWindowTest {
protected:
    // Opens the customer export window from the editor's Esporta button and runs the script while
    // it is shown; the shown-forms record is then cleared, so each call finds its own window at
    // index 0.
    void inExport(std::function<void(TfrmExpClienti&)> script)
    {
        modal.scripts[u"frmExpClienti"_qs] = [script](Form& f) { script(static_cast<TfrmExpClienti&>(f)); };
        click(editor().cmdEsporta);
        ASSERT_EQ(modal.shown.value(0), u"frmExpClienti"_qs);
        modal.shown.clear();
    }
    // The export file's full path in the program folder, used for the shell check, the existence
    // checks and Calc.
    QString xls() const { return orv::platform::programFile(u"Clienti.xls"_qs); }
};

TEST_F(ExportTest, TheGridShowsTheArchiveAndTheFileIsWrittenFromIt)
{
    writeFile(TCliente::kFileName, fixture("Clienti.pro"));
    QList<QStringList> calcRows;
    inExport([&](TfrmExpClienti& f) {
        calcRows = orv::test::exportedRows(f.grdRecords);
        EXPECT_EQ(f.caption(), u" Esporta archivio Clienti e impianti in Microsoft Excel"_qs);
        EXPECT_EQ(f.width(), 862);
        EXPECT_EQ(f.height(), 560);
        QTableView* t = f.grdRecords.tableView();
        ASSERT_EQ(f.grdRecords.columnCount(), 26);
        EXPECT_EQ(t->model()->headerData(3, Qt::Horizontal).toString(), u"Comune / Stato estero di nascita"_qs);
        // The last column, the notes, is 350 pixels wide.
        EXPECT_EQ(t->columnWidth(25), 350);
        ASSERT_EQ(f.grdRecords.rowCount(), 3);
        // cell takes the column first and the row second, while the model's index takes the row
        // first.
        EXPECT_EQ(f.grdRecords.cell(0, 0), u"1"_qs);
        EXPECT_EQ(f.grdRecords.cell(0, 2), u"3"_qs);
        EXPECT_EQ(f.grdRecords.cell(1, 0), u"Rossi & Figli <srl>"_qs);
        EXPECT_EQ(f.grdRecords.cell(3, 0), u"Torino "_qs);  // no province: the joining blank stays in the grid
        EXPECT_EQ(f.grdRecords.cell(6, 1), u"Milano MI"_qs);
        EXPECT_EQ(f.grdRecords.cell(1, 2), u"Verdi Giuseppe"_qs);
        // Read-only and editable columns as designed.
        for (int col = 0; col < 26; ++col) {
            // Nine columns are editable (6, 14, 16 to 18 and 22 to 25) and the other seventeen are
            // read-only.
            const bool editable = col == 6 || col == 14 || (col >= 16 && col <= 18) || col >= 22;
            EXPECT_EQ(bool(t->model()->flags(t->model()->index(0, col)) & Qt::ItemIsEditable), editable) << col;
        }

        messages.answers = {mrYes, mrYes};
        click(f.cmdEsporta);
        ASSERT_EQ(messages.calls.size(), 2u);
        EXPECT_EQ(messages.calls[0].kind, MessageCall::Confirmation);
        EXPECT_EQ(messages.calls[0].text, kFirstQuestion);
        EXPECT_EQ(messages.calls[1].kind, MessageCall::Confirmation);
        EXPECT_EQ(messages.calls[1].text, kSecondQuestion);
        EXPECT_EQ(shell.opened, QStringList{u'"' + xls() + u'"'});
    });
    // The written file must match the fixture byte for byte.
    EXPECT_EQ(readFile(u"Clienti.xls"_qs), fixture("Clienti.xls"));
    // LibreOffice Calc reads every cell as written: codes and numbers with leading zeros
    // stay text, amounts are numbers.
    if (orv::test::calcProgram().isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QString why;
    const auto read = orv::test::openInCalc({xls()}, &why);
    ASSERT_TRUE(read) << why.toStdString();
    orv::test::expectAsWritten(read->at(0), orv::customers::exportSheet(), calcRows);
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"01234567890"_qs));
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"011 123456"_qs));
    // A date in day/month/year form also stays text and is not turned into a date value.
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"03/04/1961"_qs));
}

// Runs of blanks, stored or typed, reach the spreadsheet as they are.
TEST_F(ExportTest, WhatIsTypedInTheGridGoesIntoTheFileNeverIntoTheArchive)
{
    // The name keeps two blanks between its words, so blank runs from the archive are tested along
    // with typed ones.
    writeArchive({card({{&TCliente::Cliente, "Rossi  Mario"}, {&TCliente::Note, "vecchia"}})});
    // The archive's bytes before the export; the last check shows that an edit made in the grid
    // never reaches the archive.
    const QByteArray archive = archiveBytes();
    QList<QStringList> calcRows;
    inExport([&](TfrmExpClienti& f) {
        QTableView* t = f.grdRecords.tableView();
        // The model's index takes the row first: this is row 0, column 25, the note of the only
        // record.
        t->setCurrentIndex(t->model()->index(0, 25));
        // F2 opens the cell editor, which is the QLineEdit found next in the view's viewport.
        QTest::keyClick(t, Qt::Key_F2);
        auto* cellEditor = t->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(cellEditor);
        // Selecting everything makes the typed text replace "vecchia".
        cellEditor->selectAll();
        QTest::keyClicks(cellEditor, u"Nuova   nota"_qs);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::processEvents();  // the grid commits the edit when the event loop runs
        EXPECT_EQ(f.grdRecords.cell(25, 0), u"Nuova   nota"_qs);
        calcRows = orv::test::exportedRows(f.grdRecords);
        // Yes writes the file and No declines opening it.
        messages.answers = {mrYes, mrNo};
        click(f.cmdEsporta);
    });
    const QByteArray file = readFile(u"Clienti.xls"_qs);
    // Three blanks become one blank followed by two &nbsp;, so the HTML reader does not merge
    // them; this cell closes the only record row and the table.
    EXPECT_TRUE(file.contains("<td style=\"text-align: left;\" sdnum=\"1040;0;@\">Nuova &nbsp;&nbsp;nota</td></tr></table>"));
    EXPECT_FALSE(file.contains("vecchia"));
    EXPECT_TRUE(shell.opened.isEmpty());  // No to the second question: written, not opened
    EXPECT_EQ(archiveBytes(), archive);
    if (orv::test::calcProgram().isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QString why;
    const auto read = orv::test::openInCalc({xls()}, &why);
    ASSERT_TRUE(read) << why.toStdString();
    orv::test::expectAsWritten(read->at(0), orv::customers::exportSheet(), calcRows);
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"Rossi  Mario"_qs));
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"Nuova   nota"_qs));
}

// No cell carries a line break or a tab into the file: a cell edited in the grid takes a
// paste on one line, and what old records still hold (CR LF, a lone CR or LF, tabs, a
// NUL) becomes one blank each. LibreOffice shows every cell on one line.
TEST_F(ExportTest, NoLineBreakOrTabReachesTheFile)
{
    writeArchive({card({{&TCliente::Cliente, "Bianchi\r\nAnna"},
                        {&TCliente::IndirizzoRes, "Via Roma 1\rscala B"},
                        {&TCliente::Recapito, "ufficio\nsera"},
                        {&TCliente::Estremi, "bonifico\t30 gg"},
                        {&TCliente::Marca, "Riello\r\n\r\nResidence"},
                        {&TCliente::Questioni, "\r\nda sentire\t"}}),
                  card({{&TCliente::Cliente, "Rossi Mario"}})});
    // The archive is rewritten with the first record's note patched directly, because a NUL cannot
    // be typed in through the card's fields.
    writeFile(TCliente::kFileName, [&] {
        // One note holds a NUL, as no key types it.
        QByteArray bytes = archiveBytes();
        // The offset of the Note field in the layout; with no record offset added, it points into
        // the first record.
        const int note = TCliente::layout().offset(TCliente::layout().indexOf(u"Note"_qs));
        // The field's first byte is set to 3 and the next three bytes become "a", NUL and "b"; the
        // file must show them as "a b".
        bytes[note] = 3;
        bytes.replace(note + 1, 3, QByteArray("a\0b", 3));
        return bytes;
    }());
    QList<QStringList> calcRows;
    inExport([&](TfrmExpClienti& f) {
        QTableView* t = f.grdRecords.tableView();
        // Row 1, column 25: the note of the second record, which holds no control characters of
        // its own.
        t->setCurrentIndex(t->model()->index(1, 25));
        QTest::keyClick(t, Qt::Key_F2);
        auto* cellEditor = t->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(cellEditor);
        // Pasted into the cell editor, the inner CR LF and the tab each become one blank, and the
        // trailing CR LF leaves nothing, giving "Roma Frazione Ostia lido".
        QGuiApplication::clipboard()->setText(u"Roma\r\nFrazione Ostia\tlido\r\n"_qs);
        QTest::keyClick(cellEditor, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(cellEditor, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.grdRecords.cell(25, 1), u"Roma Frazione Ostia lido"_qs);
        calcRows = orv::test::exportedRows(f.grdRecords);
        messages.answers = {mrYes, mrNo};
        click(f.cmdEsporta);
    });
    const QByteArray file = readFile(u"Clienti.xls"_qs);
    ASSERT_FALSE(file.isEmpty());
    // No CR, LF, tab or NUL byte may appear anywhere in the file; int(c) keeps the failure message
    // readable.
    for (const char c : {'\r', '\n', '\t', '\0'}) EXPECT_FALSE(file.contains(c)) << int(c);
    // "Riello\r\n\r\nResidence" gives two blanks, written as a blank and &nbsp;, while the CR LF
    // at the start of "da sentire" and the tab at its end do not appear in the cell.
    for (const char* cell : {">Bianchi Anna<", ">Via Roma 1 scala B<", ">ufficio sera<", ">bonifico 30 gg<",
                             ">Riello &nbsp;Residence<", ">da sentire<", ">a b<", ">Roma Frazione Ostia lido<"})
        EXPECT_TRUE(file.contains(cell)) << cell;
    if (orv::test::calcProgram().isEmpty()) GTEST_SKIP() << "soffice is not installed";
    QString why;
    const auto read = orv::test::openInCalc({xls()}, &why);
    ASSERT_TRUE(read) << why.toStdString();
    ASSERT_EQ(read->at(0).rows.size(), 3); // the headings and the two records
    for (const auto& row : read->at(0).rows)
        for (const auto& cell : row) EXPECT_FALSE(cell.text.contains(u'\n') || cell.text.contains(u'\t')) << cell.text.toStdString();
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"Bianchi Anna"_qs));
    // Calc reads the &nbsp; back as a blank, so the two blanks survive.
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"Riello  Residence"_qs));
    EXPECT_TRUE(orv::test::hasTextCell(read->at(0), u"Roma Frazione Ostia lido"_qs));
}

TEST_F(ExportTest, AnEmptyArchiveExportsTheTenDesignedRows)
{
    inExport([&](TfrmExpClienti& f) {
        EXPECT_EQ(f.grdRecords.rowCount(), 10);
        // The ten blank rows carry no number in their first column.
        EXPECT_EQ(f.grdRecords.cell(0, 0), QString());
        click(f.cmdEsporta);
    });
    const QByteArray file = readFile(u"Clienti.xls"_qs);
    EXPECT_EQ(file.count("<tr>"), 11);
    EXPECT_EQ(file.count("<td style=\"text-align: left;\" sdnum=\"1040;0;@\"></td>"), 250);
    EXPECT_FALSE(file.contains('\n'));
    // The archive file is created when the grid reads it, even though it was missing before.
    EXPECT_TRUE(QFile::exists(orv::platform::programFile(TCliente::kFileName)));  // the grid's reading created it
}

TEST_F(ExportTest, NoWritesNothingAndAFileThatCannotBeReplacedShowsThePlainBox)
{
    writeArchive({card({{&TCliente::Cliente, "Rossi"}})});
    inExport([&](TfrmExpClienti& f) {
        // A No to the first question stops the export: only one message is shown and the export
        // file is never created.
        messages.answers = {mrNo};
        click(f.cmdEsporta);
        EXPECT_EQ(messages.calls.size(), 1u);
    });
    EXPECT_FALSE(QFile::exists(xls()));
    // The messages are cleared so the second half of the test counts only its own calls.
    messages.clear();

    // A directory named Clienti.xls stops the export file from being written in its place.
    ASSERT_TRUE(QDir(programFolder()).mkdir(u"Clienti.xls"_qs));
    inExport([&](TfrmExpClienti& f) { click(f.cmdEsporta); });
    // The two calls are the first question and the plain warning box.
    ASSERT_EQ(messages.calls.size(), 2u);
    EXPECT_EQ(messages.last().kind, MessageCall::Plain);
    EXPECT_EQ(messages.last().text, u"Attenzione: il sistema non permette di esportare i dati.\n\r\n\rAccertarsi che il "
                                    u"file di Excel non sia già aperto."_qs);
    // A failed write never reaches the shell.
    EXPECT_TRUE(shell.opened.isEmpty());
}

TEST_F(ExportTest, HintLineAndHelp)
{
    QString title, text;
    modal.scripts[u"frmGuida"_qs] = [&](Form& g) {
        title = static_cast<TfrmGuida&>(g).lblTitolo.text();
        text = static_cast<TfrmGuida&>(g).txtGuida.text();
    };
    inExport([&](TfrmExpClienti& f) {
        click(f.cmdGuida);
        // The export window is recorded at index 0 while its script runs, so the help form is the
        // second modal form shown.
        EXPECT_EQ(modal.shown.value(1), u"frmGuida"_qs);
        EXPECT_EQ(title, u"Esportazione archivio Clienti e impianti in Microsoft Excel."_qs);
        const QStringList paragraphs = text.split(u"\r\n\r\n"_qs);
        ASSERT_EQ(paragraphs.size(), 3);
        EXPECT_TRUE(paragraphs[0].startsWith(u"Il pulsante Esporta archivio consente di esportare i dati anagrafici di "
                                             u"tutti i Clienti e dei loro impianti in un foglio di lavoro di Microsoft Excel"_qs));
        EXPECT_TRUE(paragraphs[1].startsWith(u"Dopo aver aperto la finestra contenente la griglia dei dati, bisogna fare "
                                             u"clic sull'icona di Excel."_qs));
        EXPECT_EQ(paragraphs[2],
                  u"A questo punto è sufficiente salvare il file sul proprio disco fisso assegnandogli un nome qualsiasi."_qs);

        EXPECT_EQ(f.panInfo.text(), u"Esportazione archivio in Microsoft Excel."_qs);
        const std::pair<Control*, const char*> hints[] = {
            {&f.cmdEsporta, "Esporta l'archivio in formato Microsoft Excel."},
            {&f.cmdGuida, "Visualizza la pagina della guida sensibile al contesto."},
            {&f.cmdEsci, "Esci da questo ambiente di lavoro."},
        };
        // The grid is hovered after each button, so each button's hint is checked starting from an
        // empty hint line.
        for (const auto& [c, text] : hints) {
            hover(*c);
            EXPECT_EQ(f.panInfo.text(), QString::fromUtf8(text));
            hover(f.grdRecords);
            EXPECT_EQ(f.panInfo.text(), QString());
        }
        click(f.cmdEsci);
        // Esci hides the export window.
        EXPECT_FALSE(f.isVisible());
    });
}

} // namespace
