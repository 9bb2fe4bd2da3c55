// The year menu and the job-sheet editor through their real controls.
#include "job_fixture.h"

#include "kit/dialogs/allegacartella.h"
#include "shell/avvio.h"
#include "kit/dialogs/checkers.h"
#include "kit/dialogs/guida.h"
#include "kit/dialogs/numerazione.h"
#include "customers/cliente.h"
#include "customers/trovaclienti.h"
#include "jobs/documenti.h"
#include "jobs/menulavoro.h"
#include "jobs/menuriepcosti.h"
#include "platform/core/inifile.h"
#include "platform/ui/art.h"

#include <QDir>
#include <QPainter>
#include <QLineEdit>

#include <map>

using namespace orv::customers;
using namespace orv::jobs;
using namespace orv::kit;
using namespace orv::platform::ui;
using namespace orv::shell;

using namespace orv::platform::ui;
using orv::test::JobWindowTest;
using orv::test::MessageCall;
using orv::test::sheet;
using S = TSchedaLavoro;

namespace {

// kAppended is what Save shows after adding a new sheet and kSaved after overwriting a loaded one.
// kEmpty is what each navigation command shows on an empty year.
const QString kAppended = u"La scheda corrente è stata inserita in archivio."_qs;
const QString kSaved = u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs;
const QString kEmpty = u"L'archivio non contiene nessuna scheda."_qs;

// ---------------------------------------------------------------- year menu

class YearMenuTest : public JobWindowTest {
protected:
    // Each year-menu test starts from the main menu shown and active and presses its job-sheet
    // button, so the menu is reached the way the user reaches it.
    void SetUp() override
    {
        JobWindowTest::SetUp();
        showAndActivate(*frmAvvio);
        click(frmAvvio->btnSchedeLavoro);
        showAndActivate(*frmMenuLavoro);
    }
    TfrmMenuLavoro& menu() { return *frmMenuLavoro; }
};

TEST_F(YearMenuTest, OpensOnTheCurrentYearFromTheMainMenu)
{
    // Opening the year menu hides the main menu. Both year fields hold the year of the fixture
    // clock, and the sheet year field takes the focus and at most four characters.
    EXPECT_FALSE(frmAvvio->isVisible());
    EXPECT_EQ(menu().caption(), u" Orvanta 4.0 - Emissione Schede di Lavoro"_qs);
    EXPECT_TRUE(menu().windowState() & Qt::WindowMaximized);
    EXPECT_EQ(menu().txtAnnoLavoro.text(), u"2026"_qs);
    EXPECT_EQ(menu().txtAnnoRiepLavoro.text(), u"2026"_qs);
    EXPECT_EQ(menu().lblMemory.text(), u"avvio"_qs);
    EXPECT_TRUE(focusIs(menu().txtAnnoLavoro));
    EXPECT_EQ(menu().txtAnnoLavoro.maxLength(), 4);
}

// The year field drops every key that is not a digit, so "2a0.2 " leaves "202". With three digits,
// neither Home nor Tab moves the focus out of the field.
TEST_F(YearMenuTest, AThreeDigitYearIsRefusedAFourDigitOneOpensTheEditor)
{
    menu().txtAnnoLavoro.setText(QString());
    keys(menu(), u"2a0.2 "_qs); // only digits are typed
    EXPECT_EQ(menu().txtAnnoLavoro.text(), u"202"_qs);
    press(menu().txtAnnoLavoro, Qt::Key_Home);
    press(menu().txtAnnoLavoro, Qt::Key_Tab);
    EXPECT_TRUE(focusIs(menu().txtAnnoLavoro));
    // Open with three digits shows only the warning. The menu stays, the focus returns to the year
    // field, and the editor is not shown.
    click(menu().btnApriLavoro);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, u"Attenzione: indicare l'anno solare utilizzando quattro cifre."_qs);
    EXPECT_TRUE(focusIs(menu().txtAnnoLavoro));
    EXPECT_TRUE(menu().isVisible());
    EXPECT_FALSE(frmLavoro->isVisible());

    // The focus comes back with the year selected; End is swallowed there, Right keeps
    // the digits and puts the caret after them.
    press(menu().txtAnnoLavoro, Qt::Key_End);
    press(menu().txtAnnoLavoro, Qt::Key_Right);
    keys(menu(), u"6"_qs);
    // Return moves the focus on to the open button, and Space on that button opens the editor as a
    // click would, hiding the menu.
    press(menu().txtAnnoLavoro, Qt::Key_Return);
    EXPECT_TRUE(focusIs(menu().btnApriLavoro));
    press(menu().btnApriLavoro, Qt::Key_Space);
    EXPECT_FALSE(menu().isVisible());
    EXPECT_TRUE(frmLavoro->isVisible());
    EXPECT_EQ(frmLavoro->caption(), u" Orvanta 4.0 - Archivio Schede di Lavoro anno 2026"_qs);
    EXPECT_EQ(frmLavoro->lblFile.text(), programFolder() + u"2026.lav"_qs);
    EXPECT_FALSE(QFile::exists(programFolder() + u"2026.lav"_qs)); // the editor's first command creates it
}

// The summary year has its own four-digit check with the same warning. The focus goes back to the
// summary field, not to the sheet year.
TEST_F(YearMenuTest, TheSummaryYearOpensTheCriteriaWindow)
{
    menu().txtAnnoRiepLavoro.setText(u"20"_qs);
    click(menu().btnApriRiepLavoro);
    EXPECT_EQ(takeTexts(), QStringList({u"Attenzione: indicare l'anno solare utilizzando quattro cifre."_qs}));
    EXPECT_TRUE(focusIs(menu().txtAnnoRiepLavoro));
    menu().txtAnnoRiepLavoro.setText(u"2025"_qs);
    click(menu().btnApriRiepLavoro);
    EXPECT_FALSE(menu().isVisible());
    TfrmMenuRiepCosti& criteria = *frmMenuRiepCosti;
    EXPECT_TRUE(criteria.isVisible());
    EXPECT_EQ(criteria.caption(), u" Orvanta 4.0 - Riepilogo Schede di Lavoro anno 2025"_qs);
    EXPECT_EQ(criteria.lblFile.text(), programFolder() + u"2025.lav"_qs);
    // The year given is copied into the criteria window's year field and into both range labels.
    for (const QString& year : {criteria.txtAnno.text(), criteria.lblAnnoInizio.text(), criteria.lblAnnoFine.text()})
        EXPECT_EQ(year, u"2025"_qs);
    // Closing the criteria window leads to the main menu, not back to the year menu.
    click(criteria.btnEsci);
    EXPECT_TRUE(frmAvvio->isVisible());
    EXPECT_FALSE(menu().isVisible());
}

TEST_F(YearMenuTest, ExitShowsTheMainMenuAndHelpIsTheJobSheetHelp)
{
    QString title, text;
    // The script runs while the help window is shown and copies its title and text before it
    // closes. The text is paragraphs joined by blank CRLF lines, so splitting on them gives
    // helpParagraphs.
    modal.scripts[u"frmGuida"_qs] = [&](Form& f) {
        title = static_cast<TfrmGuida&>(f).lblTitolo.text();
        text = static_cast<TfrmGuida&>(f).txtGuida.text();
    };
    click(menu().imgGuida);
    EXPECT_EQ(title, u"Emissione Schede di Lavoro."_qs);
    EXPECT_EQ(text.split(u"\r\n\r\n"_qs), orv::jobs::helpParagraphs());
    click(menu().imgEsci);
    EXPECT_TRUE(frmAvvio->isVisible());
    EXPECT_FALSE(menu().isVisible());
    // Shown again: the current year and the tag "avvio" once more.
    menu().txtAnnoLavoro.setText(u"1999"_qs);
    click(frmAvvio->imgSchedeLavoro);
    EXPECT_EQ(menu().txtAnnoLavoro.text(), u"2026"_qs);
}

// ---------------------------------------------------------------- editor

class EditorTest : public JobWindowTest {
protected:
    // Set in SetUp. The closing test reopens the editor and keeps using e, so the editor stays one
    // object across openings.
    TfrmLavoro* e = nullptr;
    void SetUp() override
    {
        JobWindowTest::SetUp();
        e = &openEditor();
    }
    // The focus is set first because keys types into the window, which delivers the keys to the
    // focused control.
    void typeInto(Control& c, const QString& text)
    {
        c.setFocus();
        keys(*e, text);
    }
    // A sheet that passes the Save checks.
    void fillRequired()
    {
        e->txtMarca.setText(u"Caldex K-24"_qs);
        e->txtCliente.setText(u"Rossi Mario"_qs);
        e->txtNumScheda.setText(u"1"_qs);
        e->txtData.setText(u"05/03/2026"_qs);
    }
    // The warranty and returned flags cover Sì, No, empty and an unknown word, so loading these
    // sheets shows which values change the boxes. Only the third sheet carries an attachment.
    QList<TSchedaLavoro> three() const
    {
        return {sheet({{S::NumScheda, "1"}, {S::Cliente, "Uno"}, {S::Garanzia, "Sì"}, {S::Riconsegnato, "No"}}),
                sheet({{S::NumScheda, "2"}, {S::Cliente, "Due"}, {S::Garanzia, ""}, {S::Riconsegnato, "forse"}}),
                sheet({{S::NumScheda, "3"}, {S::Cliente, "Tre"}, {S::Garanzia, "No"}, {S::Riconsegnato, "Sì"},
                       {S::File01, "foto.jpg"}})};
    }
};

TEST_F(EditorTest, FieldsTakeTheirRecordWidthsAndDesignedLooks)
{
    EXPECT_EQ(e->caption(), u" Orvanta 4.0 - Archivio Schede di Lavoro anno 2026"_qs);
    EXPECT_TRUE(e->windowState() & Qt::WindowMaximized);
    int edits = 0;
    // Only fields whose control name starts with txt are counted. Each must exist, limit its input
    // to the field's record width and have a highlight, and there must be 29 of them.
    for (const orv::archive::FieldDef& f : S::layout().fields()) {
        if (!f.control.startsWith(u"txt")) continue;
        ++edits;
        Control* c = e->findControl(f.control);
        ASSERT_TRUE(c) << f.control.toStdString();
        // Combos and edits expose maxLength through different classes. dynamic_cast picks the
        // combo case, and any other txt control is read as an Edit.
        const int max = dynamic_cast<ComboEdit*>(c) ? static_cast<ComboEdit*>(c)->maxLength()
                                                    : static_cast<Edit*>(c)->maxLength();
        EXPECT_EQ(max, f.width) << f.control.toStdString();
        EXPECT_TRUE(c->highlight()) << f.control.toStdString();
    }
    EXPECT_EQ(edits, 29);
    EXPECT_EQ(e->txtLuogo.items(), QStringList({u"Laboratorio tecnico"_qs, u"Domicilio Cliente"_qs}));
    EXPECT_EQ(e->txtStato.items(),
              QStringList({u"Non pronto"_qs, u"Non riparabile"_qs, u"Riparato"_qs, u"Revisionato"_qs}));
    // The combos open with no item chosen, and the amount shows 0,00 aligned right.
    EXPECT_EQ(e->txtLuogo.itemIndex(), -1);
    EXPECT_EQ(e->txtTotFattura.text(), u"0,00"_qs);
    EXPECT_TRUE(e->txtTotFattura.lineEdit()->alignment() & Qt::AlignRight);
    for (Edit* centred : {&e->txtNumScheda, &e->txtData, &e->txtAnnoCostruz, &e->txtDataAccetta, &e->txtOraAccetta,
                          &e->txtDataRiconsegna, &e->txtOraRiconsegna})
        EXPECT_TRUE(centred->lineEdit()->alignment() & Qt::AlignHCenter) << centred->name().toStdString();
    // These labels hold values the sheet stores or uses, such as the file, the start number and
    // attachments, but they are not shown.
    for (Label* hidden : {&e->lblFile, &e->lblInizio, &e->lblFile01, &e->lblDesc03})
        EXPECT_FALSE(hidden->visible());
    EXPECT_EQ(e->lblInizio.text(), u"1"_qs);
    EXPECT_EQ(e->panInfo.text(), u"Pronto per archiviare una nuova scheda..."_qs);
    // These four controls must be children of the number panel's widget, so the check is on how
    // the widgets are nested, not just on whether they are visible.
    for (Control* c : {static_cast<Control*>(&e->txtNumScheda), static_cast<Control*>(&e->txtData),
                       static_cast<Control*>(&e->impData), static_cast<Control*>(&e->txtPagamento)})
        EXPECT_EQ(c->widget()->parentWidget(), e->panNumFattura.widget()) << c->name().toStdString();
}

TEST_F(EditorTest, EnterWalksTheSheetSkippingTheCheckBoxesAndWrapsAround)
{
    const QStringList chain = {
        u"txtTipoImpianto"_qs, u"txtMarca"_qs, u"txtAnnoCostruz"_qs, u"txtMatricola"_qs, u"txtAlimentazione"_qs,
        u"txtUbicazione"_qs, u"txtCaratteristiche"_qs, u"txtNumScheda"_qs, u"txtData"_qs, u"txtPagamento"_qs,
        u"txtCliente"_qs, u"txtCodFiscCli"_qs, u"txtTelCli"_qs, u"txtIndirizzoCli"_qs, u"txtDataAccetta"_qs,
        u"txtOraAccetta"_qs, u"txtLuogo"_qs, u"txtTecnico"_qs, u"txtAnomalie"_qs, u"txtControlli"_qs, u"txtLavori"_qs,
        u"txtRicambi"_qs, u"txtRaccomandazioni"_qs, u"txtStato"_qs, u"txtAnnotazioni"_qs, u"txtFattura"_qs,
        u"txtTotFattura"_qs, u"txtDataRiconsegna"_qs, u"txtOraRiconsegna"_qs, u"txtTipoImpianto"_qs,
    };
    // The chain lists 29 edits and then the first one again. Starting from txtTipoImpianto, 29
    // Returns visit each edit once and wrap back to the start, never stopping on a check box.
    ASSERT_TRUE(focusIs(e->txtTipoImpianto));
    for (int i = 1; i < chain.size(); ++i) {
        key(*e, Qt::Key_Return);
        Control* now = e->focusedControl();
        ASSERT_TRUE(now);
        EXPECT_EQ(now->name(), chain[i]) << i;
        // Each control reached by Return also shows its highlight.
        EXPECT_TRUE(now->highlight()->visible()) << i;
    }
}

TEST_F(EditorTest, TheAmountTakesDigitsAndTheCommaAndIsNormalisedWhenLeft)
{
    e->txtTotFattura.setText(QString());
    // While typing, letters, dots and spaces are dropped, so "1a2. ,5x" becomes "12,5". Leaving
    // with Return pads it to "12,50" and hides the highlight.
    typeInto(e->txtTotFattura, u"1a2. ,5x"_qs);
    EXPECT_EQ(e->txtTotFattura.text(), u"12,5"_qs);
    key(*e, Qt::Key_Return);
    EXPECT_EQ(e->txtTotFattura.text(), u"12,50"_qs);
    EXPECT_FALSE(e->txtTotFattura.highlight()->visible());

    const struct {
        const char* typed;
        const char* left;
    } cases[] = {{"", "0,00"},          {"0,5", "0,50"},          {"1,2,3", "0,00"}, {"12", "12,00"},
                 {"12,3456", "12,3456"}, {"12,34567", "12,3457"}, {",", "0,00"},     {",5", "0,50"}};
    // Normalisation happens when the focus moves to another field, not when setText runs. Up to
    // two decimals are padded, three or four are kept, and a fifth rounds to four ("12,34567"
    // gives "12,3457"). Empty, a lone comma and "1,2,3" all become 0,00.
    for (const auto& c : cases) {
        e->txtTotFattura.setFocus();
        e->txtTotFattura.setText(QString::fromUtf8(c.typed));
        e->txtFattura.setFocus();
        EXPECT_EQ(e->txtTotFattura.text(), QString::fromUtf8(c.left)) << c.typed;
    }
}

TEST_F(EditorTest, TaxCodeUpperCasedAndTrimmedWhileTyping)
{
    // The tax code is upper-cased and its spaces trimmed as it is typed, not on leaving.
    typeInto(e->txtCodFiscCli, u" rssmra80 "_qs);
    EXPECT_EQ(e->txtCodFiscCli.text(), u"RSSMRA80"_qs);
}

TEST_F(EditorTest, CombosAcceptAnyTextAndForgetTheirSelectionWhenFocused)
{
    // Focusing a combo clears its chosen item but keeps its text, and any typed text is accepted.
    e->txtStato.setItemIndex(2);
    e->txtStato.setText(u"Riparato"_qs);
    e->txtStato.setFocus();
    EXPECT_EQ(e->txtStato.itemIndex(), -1);
    EXPECT_EQ(e->txtStato.text(), u"Riparato"_qs);
    e->txtLuogo.setFocus();
    keys(*e, u"Officina esterna"_qs);
    fillRequired();
    // On Save the text is trimmed and then cut to 50 characters, so the stored state ends at
    // "cons", which is character 50 after the two leading spaces are dropped.
    e->txtStato.setText(u"  In attesa del ricambio ordinato al fornitore, consegna prevista a fine mese  "_qs);
    click(e->cmdSalva);
    const TSchedaLavoro stored = readYear().value(0);
    EXPECT_EQ(stored[S::Luogo], u"Officina esterna"_qs);
    EXPECT_EQ(stored[S::Stato], u"In attesa del ricambio ordinato al fornitore, cons"_qs);
}

TEST_F(EditorTest, NewNumbersFromTheStartNumberAndTheSheetsOfTheYear)
{
    // No settings and no year file: number 1, and the file is created empty.
    e->txtCliente.setText(u"da cancellare"_qs);
    // New clears every field, box and attachment label and the position. It takes today's date
    // from the fixture clock, puts the focus on the first field and creates an empty year file.
    e->lblFile02.setText(u"x.pdf"_qs);
    e->chkGaranzia.setChecked(true);
    click(e->cmdNuovo);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(e->txtNumScheda.text(), u"1"_qs);
    EXPECT_EQ(e->txtData.text(), u"15/03/2026"_qs);
    EXPECT_EQ(e->txtCliente.text(), QString());
    EXPECT_EQ(e->lblFile02.text(), QString());
    EXPECT_EQ(e->txtTotFattura.text(), u"0,00"_qs);
    EXPECT_FALSE(e->chkGaranzia.isChecked());
    EXPECT_EQ(e->lblPosizione.text(), QString());
    EXPECT_TRUE(focusIs(e->txtTipoImpianto));
    EXPECT_EQ(readFile(u"2026.lav"_qs).size(), 0);
    ASSERT_TRUE(QFile::exists(programFolder() + u"2026.lav"_qs));

    QList<TSchedaLavoro> seven;
    // The stored numbers are not numeric; only the count of seven sheets matters to New.
    for (int i = 0; i < 7; ++i) seven.append(sheet({{S::NumScheda, "x"}}));
    writeYear(seven);
    const struct {
        const char* start; // nullptr: the key is missing
        const char* number;
    } cases[] = {{nullptr, "8"}, {"", "8"}, {"  ", "8"}, {"100", "107"}, {"0", "7"}};
    // New gives the start number plus the number of stored sheets, and a missing, empty or blank
    // start counts as 1. With 7 sheets: missing gives 1+7=8, "100" gives 107, "0" gives 7. The
    // missing case comes first because once written the key stays in the ini file.
    for (const auto& c : cases) {
        orv::platform::IniFile ini(programFolder() + u"Orvanta.ini"_qs);
        if (c.start) ini.writeString(u"Numerazione Schede Lavoro"_qs, u"Inizio"_qs, QString::fromUtf8(c.start));
        click(e->cmdNuovo);
        EXPECT_EQ(e->txtNumScheda.text(), QString::fromUtf8(c.number)) << (c.start ? c.start : "missing");
    }
    // lblInizio keeps the start number New last read, "0" after the last case.
    EXPECT_EQ(e->lblInizio.text(), u"0"_qs);
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(EditorTest, NewWithAStartNumberThatIsNoNumberLeavesACleanSheetAndSaysSo)
{
    orv::platform::IniFile(programFolder() + u"Orvanta.ini"_qs).writeString(u"Numerazione Schede Lavoro"_qs, u"Inizio"_qs, u"dieci"_qs);
    e->txtCliente.setText(u"Rossi"_qs);
    // A start number that is not a number makes New report the access message as an error. The
    // sheet has already been cleared, number and date included.
    click(e->cmdNuovo);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    EXPECT_EQ(messages.last().text, orv::test::kAccess);
    EXPECT_EQ(e->txtCliente.text(), QString());
    EXPECT_EQ(e->txtNumScheda.text(), QString());
    EXPECT_EQ(e->txtData.text(), QString());
}

TEST_F(EditorTest, SaveChecksTheRequiredValuesInOrder)
{
    const QString need = u"Attenzione: per salvare la scheda è necessario indicare "_qs;
    const struct {
        Edit* fill; // filled before the next attempt
        const char* value;
        QString message;
        Edit* focus;
    } steps[] = {
        {&e->txtMarca, "Caldex", need + u"la marca e il modello di impianto."_qs, &e->txtMarca},
        {&e->txtCliente, "Rossi", need + u"il nome o la ragione sociale del Cliente."_qs, &e->txtCliente},
        {&e->txtNumScheda, "4", need + u"il numero della Scheda di Lavoro."_qs, &e->txtNumScheda},
        {&e->txtData, "31/02/2026", need + u"la data della Scheda di Lavoro."_qs, &e->txtData},
        {&e->txtData, "31/02/2026",
         u"Attenzione: la data indicata non esiste.\n\r\n\rPer poter salvare la scheda è necessario indicare una data "
         u"valida nel formato gg/mm/anno."_qs,
         &e->txtData},
    };
    e->txtMarca.setText(u"   "_qs);
    // Each step clicks Save from another field and expects one warning, for the first missing
    // value in the order brand, customer, number, date, with the focus on that field. Then it
    // fills that value. A brand of only spaces counts as missing, and 31/02/2026 passes the
    // presence check but fails the date check.
    for (const auto& s : steps) {
        e->txtTipoImpianto.setFocus();
        click(e->cmdSalva);
        ASSERT_EQ(messages.calls.size(), 1u) << s.message.toStdString();
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_EQ(messages.last().text, s.message);
        EXPECT_TRUE(focusIs(*s.focus)) << s.message.toStdString();
        messages.clear();
        s.fill->setText(QString::fromUtf8(s.value));
    }
    // No refused Save creates the year file.
    EXPECT_FALSE(QFile::exists(programFolder() + u"2026.lav"_qs));
    // A padded date with a one-digit day and month and a two-digit year passes the check and the
    // sheet is appended.
    e->txtData.setText(u" 1/3/26 "_qs);
    click(e->cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList({kAppended}));
}

TEST_F(EditorTest, SaveAppendsThenOverwritesWhatTheSheetShows)
{
    QList<TSchedaLavoro> seven;
    for (int i = 0; i < 7; ++i) seven.append(sheet({{S::NumScheda, "x"}, {S::Cliente, "Altro"}}));
    writeYear(seven);
    fillRequired();
    // The 60-character customer between spaces is trimmed and cut to 50. After seven stored sheets
    // the new one is appended as record 8, and the position shows 8.
    e->txtCliente.setText(u"  "_qs + QString(60, u'R') + u"  "_qs);
    e->txtAnomalie.setText(u"  Non si accende  "_qs);
    e->chkRiconsegnato.setChecked(true);
    e->lblFile01.setText(u"foto.jpg"_qs);
    e->lblDesc01.setText(u"Foto della targa"_qs);
    click(e->cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList({kAppended}));
    EXPECT_EQ(messages.calls.size(), 0u);
    EXPECT_EQ(e->lblPosizione.text(), u"8"_qs);
    QList<TSchedaLavoro> stored = readYear();
    ASSERT_EQ(stored.size(), 8);
    EXPECT_EQ(stored[7][S::Cliente], QString(50, u'R'));
    EXPECT_EQ(stored[7][S::Anomalie], u"Non si accende"_qs);
    // An unchecked box is stored as No and a checked one as Sì. The untouched amount is stored as
    // 0,00.
    EXPECT_EQ(stored[7][S::Garanzia], u"No"_qs);
    EXPECT_EQ(stored[7][S::Riconsegnato], u"Sì"_qs);
    EXPECT_EQ(stored[7][S::TotFattura], u"0,00"_qs);
    EXPECT_EQ(stored[7][S::File01], u"foto.jpg"_qs);
    EXPECT_EQ(stored[7][S::Desc01], u"Foto della targa"_qs);

    // A second Save of the loaded sheet overwrites record 8 in place. The file stays eight records
    // long, and the first seven are unchanged byte for byte.
    const QByteArray before = readFile(u"2026.lav"_qs);
    e->txtTecnico.setText(u"Bianchi"_qs);
    click(e->cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList({kSaved}));
    EXPECT_EQ(e->lblPosizione.text(), u"8"_qs);
    const QByteArray after = readFile(u"2026.lav"_qs);
    ASSERT_EQ(after.size(), 8 * S::kSize);
    EXPECT_EQ(after.left(7 * S::kSize), before.left(7 * S::kSize));
    EXPECT_EQ(readYear()[7][S::Tecnico], u"Bianchi"_qs);
}

TEST_F(EditorTest, AnAmountTypedAndSavedStraightAwayIsStoredNormalised)
{
    fillRequired();
    // What is no number is refused by name, the field kept as typed, nothing written.
    typeInto(e->txtTotFattura, u"1,2,3"_qs);
    click(e->cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{orv::kit::notANumberMessage(u"Importo totale"_qs, u"1,2,3"_qs)});
    EXPECT_TRUE(focusIs(e->txtTotFattura));
    EXPECT_EQ(e->txtTotFattura.text(), u"1,2,3"_qs);
    EXPECT_TRUE(readYear().isEmpty());
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"45", "45,00"}, {",", "0,00"}};
    // value(0) is the only sheet: the first pass appends it and the second overwrites it, since a
    // saved sheet stays loaded. A valid amount is normalised both in the record and on screen.
    for (const auto& c : cases) {
        e->txtTotFattura.setText(QString());
        typeInto(e->txtTotFattura, QString::fromUtf8(c.typed));
        click(e->cmdSalva); // a picture: the focus stays in the amount
        EXPECT_TRUE(focusIs(e->txtTotFattura));
        EXPECT_EQ(readYear().value(0)[S::TotFattura], QString::fromUtf8(c.stored)) << c.typed;
        EXPECT_EQ(e->txtTotFattura.text(), QString::fromUtf8(c.stored));
    }
}

TEST_F(EditorTest, NavigationOverAnEmptyYear)
{
    const struct {
        Image* command;
        const char* position;
    } cases[] = {{&e->cmdPrimo, ""}, {&e->cmdAvanti, ""}, {&e->cmdUltimo, ""}, {&e->cmdIndietro, ""}};
    // Each of the four commands on an empty year shows the same information box with OK and
    // Cancel, and none of them writes to the file.
    for (const auto& c : cases) {
        click(*c.command);
        ASSERT_EQ(messages.calls.size(), 1u) << c.command->name().toStdString();
        EXPECT_EQ(messages.last().kind, MessageCall::Information);
        EXPECT_EQ(messages.last().text, kEmpty);
        EXPECT_EQ(messages.last().buttons, mbOk | mbCancel);
        messages.clear();
    }
    EXPECT_EQ(readFile(u"2026.lav"_qs).size(), 0);
}

TEST_F(EditorTest, NavigationTable)
{
    writeYear(three());
    const struct {
        const char* from; // position before the command
        Image* command;
        const char* to;
        const char* cliente; // shown afterwards
    } cases[] = {
        {"", &e->cmdAvanti, "1", "Uno"},   {"", &e->cmdIndietro, "1", "Uno"},  {"1", &e->cmdIndietro, "1", "keep"},
        {"2", &e->cmdIndietro, "1", "Uno"}, {"3", &e->cmdIndietro, "2", "Due"}, {"1", &e->cmdAvanti, "2", "Due"},
        {"3", &e->cmdAvanti, "3", "keep"}, {"2", &e->cmdPrimo, "1", "Uno"},    {"1", &e->cmdUltimo, "3", "Tre"},
    };
    // The position label is set directly, so the commands work from lblPosizione. An empty
    // position is a new sheet, from which both Next and Previous load record 1. At either end
    // nothing is loaded and the customer "keep" stays.
    for (const auto& c : cases) {
        e->lblPosizione.setText(QString::fromUtf8(c.from));
        e->txtCliente.setText(u"keep"_qs);
        click(*c.command);
        EXPECT_EQ(e->lblPosizione.text(), QString::fromUtf8(c.to)) << c.from << " " << c.command->name().toStdString();
        EXPECT_EQ(e->txtCliente.text(), QString::fromUtf8(c.cliente)) << c.from << " " << c.command->name().toStdString();
    }
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(EditorTest, FlagsThatAreNeitherWordLeaveTheirBoxes)
{
    writeYear(three());
    // Loading sets a box only for Sì or No. An empty or unknown value leaves the box as it was, so
    // after Next both boxes stay checked.
    click(e->cmdPrimo); // Sì / No
    EXPECT_TRUE(e->chkGaranzia.isChecked());
    EXPECT_FALSE(e->chkRiconsegnato.isChecked());
    e->chkRiconsegnato.setChecked(true);
    click(e->cmdAvanti); // empty / "forse": both boxes stay
    EXPECT_TRUE(e->chkGaranzia.isChecked());
    EXPECT_TRUE(e->chkRiconsegnato.isChecked());
    click(e->cmdAvanti); // No / Sì, and its attachment
    EXPECT_FALSE(e->chkGaranzia.isChecked());
    EXPECT_TRUE(e->chkRiconsegnato.isChecked());
    EXPECT_EQ(e->lblFile01.text(), u"foto.jpg"_qs);
}

TEST_F(EditorTest, AYearFileThatCannotBeOpenedGivesTheAccessMessageInItsBox)
{
    // A directory named like the year file makes the file impossible to open. Save and First
    // report the access message as a warning, while New and the other moves report it as an error.
    ASSERT_TRUE(QDir(programFolder()).mkdir(u"2026.lav"_qs));
    fillRequired();
    const struct {
        Image* command;
        MessageCall::Kind kind;
    } cases[] = {{&e->cmdSalva, MessageCall::Warning},   {&e->cmdPrimo, MessageCall::Warning},
                 {&e->cmdNuovo, MessageCall::Error},     {&e->cmdIndietro, MessageCall::Error},
                 {&e->cmdAvanti, MessageCall::Error},    {&e->cmdUltimo, MessageCall::Error}};
    for (const auto& c : cases) {
        click(*c.command);
        ASSERT_EQ(messages.calls.size(), 1u) << c.command->name().toStdString();
        EXPECT_EQ(messages.last().kind, c.kind) << c.command->name().toStdString();
        EXPECT_EQ(messages.last().text, orv::test::kAccess);
        messages.clear();
    }
    // A failed Save keeps the sheet new, and New that fails to count leaves the sheet as it was.
    EXPECT_EQ(e->lblPosizione.text(), QString());
    EXPECT_EQ(e->txtCliente.text(), u"Rossi Mario"_qs);
}

TEST_F(EditorTest, DateAndTimeButtonsFillTheirFieldsWithoutMovingTheFocus)
{
    const struct {
        QTime at;
        const char* shown;
    } times[] = {{QTime(9, 5), "09:05"}, {QTime(14, 15), "14:15"}, {QTime(0, 0), "00:00"}};
    e->txtMarca.setFocus();
    for (const auto& t : times) {
        // The time buttons write the fixture clock's hour and minute zero-padded, so 9:05 shows
        // "09:05" and midnight "00:00".
        clock.at = QDateTime(QDate(2026, 1, 7), t.at);
        click(e->impOraAccetta);
        click(e->impOraRiconsegna);
        EXPECT_EQ(e->txtOraAccetta.text(), QString::fromUtf8(t.shown));
        EXPECT_EQ(e->txtOraRiconsegna.text(), QString::fromUtf8(t.shown));
    }
    // Each date button writes the clock's date as dd/mm/yyyy. None of the six buttons takes the
    // focus from txtMarca.
    for (Image* date : {&e->impData, &e->impDataAccetta, &e->impDataRiconsegna}) click(*date);
    for (Edit* field : {&e->txtData, &e->txtDataAccetta, &e->txtDataRiconsegna}) EXPECT_EQ(field->text(), u"07/01/2026"_qs);
    EXPECT_TRUE(focusIs(e->txtMarca));
}

TEST_F(EditorTest, TimeButtonsShowAClockDateButtonsACalendarAndTheBarOneCaptionSize)
{
    // Draws an icon in one colour into a 22x22 white image, so the buttons' pictures can be
    // compared pixel for pixel once converted to the same format.
    const auto drawn = [](orv::platform::ui::art::Icon icon) {
        QImage img(22, 22, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        orv::platform::ui::art::icon(icon, QColor(0xC6, 0x28, 0x28))(p, QRectF(img.rect()));
        return img;
    };
    const QImage clockPicture = drawn(orv::platform::ui::art::Icon::Clock), calendar = drawn(orv::platform::ui::art::Icon::Schedule);
    // The two drawings must differ, or the checks below could not tell a clock from a calendar.
    ASSERT_NE(clockPicture, calendar);
    for (Image* time : {&e->impOraAccetta, &e->impOraRiconsegna})
        EXPECT_EQ(time->picture().convertToFormat(clockPicture.format()), clockPicture) << time->name().toStdString();
    for (Image* date : {&e->impData, &e->impDataAccetta, &e->impDataRiconsegna})
        EXPECT_EQ(date->picture().convertToFormat(calendar.format()), calendar) << date->name().toStdString();

    // Short and long captions alike ("Nuovo", "Non riconsegnati", "Numerazione") read at one size.
    std::map<int, QStringList> heights;
    // Groups the twelve command names by the height of the first letter in their caption picture.
    // The smallest height must be at least 7 and the spread at most one, and a failure names both
    // extreme groups.
    for (const char* name : {"cmdNuovo", "cmdSalva", "cmdTrova", "cmdImporta", "cmdAnteprima", "cmdStampa",
                             "cmdAllega", "cmdRiconsegnati", "cmdNumerazione", "cmdEsporta", "cmdGuida", "cmdEsci"})
        heights[orv::test::firstLetterHeight(e->control<Image>(QString::fromLatin1(name)).picture())]
            << QString::fromLatin1(name);
    ASSERT_FALSE(heights.empty());
    EXPECT_GE(heights.begin()->first, 7);
    EXPECT_LE(heights.rbegin()->first - heights.begin()->first, 1)
        << heights.begin()->second.join(u' ').toStdString() << " / " << heights.rbegin()->second.join(u' ').toStdString();
}

TEST_F(EditorTest, CustomerImportFillsTheCustomerAndTheInstallationOnly)
{
    TCliente c;
    c.Cliente = u"Rossi Mario"_qs;
    c.IndirizzoRes = u"Via Roma 1"_qs;
    c.ComuneRes = u"Torino"_qs;
    c.Recapito = u"011 555"_qs;
    c.CodFisc = u"RSSMRA80A01L219X"_qs;
    c.Estremi = u"Bonifico"_qs;
    c.TipoImpianto = u"Caldaia"_qs;
    c.Marca = u"Caldex K-24"_qs;
    c.AnnoCostruz = u"2015"_qs;
    c.Matricola = u"M-1"_qs;
    c.Alimentazione = u"Metano"_qs;
    c.Ubicazione = u"Cantina"_qs;
    c.Caratteristiche = u"24 kW"_qs;
    c.Note = u"nota"_qs;
    writeFile(TCliente::kFileName, c.encode());
    writeYear(three());
    click(e->cmdUltimo);
    e->txtLavori.setText(u"Sostituita la pompa"_qs);
    QString tag;
    // The script runs the finder's search and double-clicks its first line. The finder reports the
    // tag "lavoro", the tag this editor gives the windows it opens.
    modal.scripts[u"frmTrovaClienti"_qs] = [&](Form& f) {
        auto& finder = static_cast<TfrmTrovaClienti&>(f);
        tag = finder.lblMemory.text();
        click(finder.btnCerca);
        orv::test::doubleClickLine(finder.lstRecords, 0);
    };
    click(e->cmdImporta);
    EXPECT_EQ(tag, u"lavoro"_qs);
    const std::pair<Control*, const char*> filled[] = {
        {&e->txtCliente, "Rossi Mario"}, {&e->txtIndirizzoCli, "Via Roma 1 Torino"}, {&e->txtTelCli, "011 555"},
        {&e->txtCodFiscCli, "RSSMRA80A01L219X"}, {&e->txtPagamento, "Bonifico"}, {&e->txtTipoImpianto, "Caldaia"},
        {&e->txtMarca, "Caldex K-24"}, {&e->txtAnnoCostruz, "2015"}, {&e->txtMatricola, "M-1"},
        {&e->txtAlimentazione, "Metano"}, {&e->txtUbicazione, "Cantina"}, {&e->txtCaratteristiche, "24 kW"},
    };
    // Only the customer and installation fields change. Street and town are joined with a space,
    // and the customer's payment terms fill Pagamento.
    for (const auto& [control, value] : filled)
        EXPECT_EQ(static_cast<Edit*>(control)->text(), QString::fromUtf8(value)) << control->name().toStdString();
    // The number, position, work text, attachment and returned box stay those of loaded sheet 3.
    EXPECT_EQ(e->txtNumScheda.text(), u"3"_qs);
    EXPECT_EQ(e->lblPosizione.text(), u"3"_qs);
    EXPECT_EQ(e->txtLavori.text(), u"Sostituita la pompa"_qs);
    EXPECT_EQ(e->lblFile01.text(), u"foto.jpg"_qs);
    EXPECT_TRUE(e->chkRiconsegnato.isChecked());
    EXPECT_EQ(readYear()[2][S::Cliente], u"Tre"_qs); // nothing is saved
}

TEST_F(EditorTest, AttachmentsGoThroughTheAttachWindowAndAreStoredBySave)
{
    e->lblFile01.setText(u" a.pdf "_qs);
    e->lblDesc01.setText(u"Manuale"_qs);
    QString tag, shownFile, shownDesc;
    // The attach window receives the first file label trimmed, with its description. The script
    // adds a second description and applies it, and the editor shows it without writing anything
    // until Save.
    modal.scripts[u"frmAllegaCartella"_qs] = [&](Form& f) {
        auto& w = static_cast<TfrmAllegaCartella&>(f);
        tag = w.lblMemory.text();
        shownFile = w.rows[0].txtFile.text();
        shownDesc = w.rows[0].txtDesc.text();
        w.rows[1].txtDesc.setText(u"Scontrino"_qs);
        click(w.btnApplica);
    };
    click(e->cmdAllega);
    EXPECT_EQ(tag, u"lavoro"_qs);
    EXPECT_EQ(shownFile, u"a.pdf"_qs);
    EXPECT_EQ(shownDesc, u"Manuale"_qs);
    EXPECT_EQ(e->lblDesc02.text(), u"Scontrino"_qs);
    EXPECT_FALSE(QFile::exists(programFolder() + u"2026.lav"_qs));
    fillRequired();
    click(e->cmdSalva);
    EXPECT_EQ(readYear()[0][S::Desc02], u"Scontrino"_qs);
}

TEST_F(EditorTest, StartNumberWindowKeepsTheJobSheetNumberingForTheNextNew)
{
    QString caption, tag;
    // Apply stores 100 as the job-sheet start. With no year file, the next New gives 100 plus zero
    // stored sheets, that is 100.
    modal.scripts[u"frmNumerazione"_qs] = [&](Form& f) {
        auto& w = static_cast<TfrmNumerazione&>(f);
        caption = w.caption();
        tag = w.lblMemory.text();
        w.txtInizio.setText(u"100"_qs);
        click(w.btnApplica);
    };
    click(e->cmdNumerazione);
    EXPECT_EQ(caption, u" Impostazione inizio numerazione Schede di Lavoro"_qs);
    EXPECT_EQ(tag, u"lavoro"_qs);
    click(e->cmdNuovo);
    EXPECT_EQ(e->txtNumScheda.text(), u"100"_qs);
}

TEST_F(EditorTest, TaxCodeButtonOpensTheCheckerTheTextCallsFor)
{
    const struct {
        const char* text;
        const char* window;
        const char* entry;
    } cases[] = {{"", "frmCodFisc", ""}, {"12345678903", "frmPartitaIva", "12345678903"}, {"RSS1", "frmCodFisc", "RSS1"}};
    // modal.shown is cleared on each pass so exactly one window is expected. Empty and "RSS1" open
    // the tax-code checker, while eleven digits open the VAT-number checker. The checker receives
    // the field's text, and the field keeps it.
    for (const auto& c : cases) {
        QString entry;
        modal.scripts[u"frmCodFisc"_qs] = [&](Form& f) { entry = static_cast<TfrmCodFisc&>(f).txtCodFisc.text(); };
        modal.scripts[u"frmPartitaIva"_qs] = [&](Form& f) {
            entry = static_cast<TfrmPartitaIva&>(f).txtPartitaIva.text();
        };
        modal.shown.clear();
        e->txtCodFiscCli.setText(QString::fromUtf8(c.text));
        click(e->btnCodFiscCli);
        EXPECT_EQ(modal.shown, QStringList({QString::fromUtf8(c.window)})) << c.text;
        EXPECT_EQ(entry, QString::fromUtf8(c.entry));
        EXPECT_EQ(e->txtCodFiscCli.text(), QString::fromUtf8(c.text));
    }
}

TEST_F(EditorTest, HintsOverCommandsClearedOverTheBackground)
{
    const std::pair<Control*, const char*> hints[] = {
        {&e->cmdNuovo, "Predispone la schermata per l'emissione di una nuova Scheda di Lavoro."},
        {&e->cmdRiconsegnati, "Visualizza il riepilogo degli impianti non riconsegnati ai Clienti."},
        {&e->cmdNumerazione, "Imposta il numero iniziale per la numerazione delle Schede di Lavoro."},
        {&e->chkRiconsegnato, "Indica che l'impianto è stato riconsegnato al Cliente."},
        {&e->impOraRiconsegna, "Indica l'ora corrente."},
        {&e->impData, "Inserisci la data corrente."},
        {&e->cmdEsci, "Esci da questa schermata di lavoro."},
    };
    // Hovering a command, box or image shows its hint in panInfo. An edit has no hint and leaves
    // the last one shown, while the background clears the panel.
    for (const auto& [control, text] : hints) {
        hover(*control);
        EXPECT_EQ(e->panInfo.text(), QString::fromUtf8(text)) << control->name().toStdString();
    }
    hover(e->txtCliente); // the edits have no hint
    EXPECT_EQ(e->panInfo.text(), u"Esci da questa schermata di lavoro."_qs);
    hover(*e->findControl(u"bkgLavori"_qs));
    EXPECT_EQ(e->panInfo.text(), QString());
}

TEST_F(EditorTest, HelpTitleAndItsElevenParagraphs)
{
    QString title, text;
    modal.scripts[u"frmGuida"_qs] = [&](Form& f) {
        title = static_cast<TfrmGuida&>(f).lblTitolo.text();
        text = static_cast<TfrmGuida&>(f).txtGuida.text();
    };
    click(e->cmdGuida);
    EXPECT_EQ(title, u"Emissione Schede di Lavoro."_qs);
    // The help text splits on blank CRLF lines into exactly eleven paragraphs, and each is checked
    // only by its opening words.
    const QStringList p = text.split(u"\r\n\r\n"_qs);
    ASSERT_EQ(p.size(), 11);
    const char* const openings[] = {
        "L'ambiente Schede di Lavoro è studiato per l'emissione del modulo da rilasciare al Cliente",
        "Con la funzione Riepilogo Schede di Lavoro Emesse",
        "La scheda di lavorazione consente anche di annotare lo stato dei lavori",
        "Per inserire una Scheda di Lavoro in archivio",
        "Quando si preme il pulsante Nuovo, il software attribuisce al documento un numero che tiene conto di quante "
        "Schede di Lavoro sono già presenti in archivio, partendo da 1 se l'archivio è vuoto.",
        "La compilazione della scheda può essere velocizzata importando i dati dall'archivio dei Clienti.",
        "La funzione Trova permette di creare riepiloghi degli interventi tecnici utilizzando più criteri di ricerca "
        "contemporaneamente.",
        "La schermata per il riepilogo delle Schede di Lavoro",
        "Per ottenere il riepilogo degli interventi effettuati in un certo intervallo di tempo",
        "L'estratto conto che si ottiene",
        "Per ottenere il riepilogo di tutte le Schede di Lavoro emesse a tutti i Clienti",
    };
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(p[i].startsWith(QString::fromUtf8(openings[i]))) << i;
}

TEST_F(EditorTest, ClosingShowsTheMainMenuAndTheNextOpeningIsACleanSheet)
{
    writeYear(three());
    click(e->cmdUltimo);
    // Exit hides the editor and shows the main menu, not the year menu. Reopening shows a blank
    // sheet with no position, no attachment and the focus on the first field.
    click(e->cmdEsci);
    EXPECT_FALSE(e->isVisible());
    EXPECT_TRUE(frmAvvio->isVisible());
    EXPECT_FALSE(frmMenuLavoro->isVisible());
    openEditor();
    EXPECT_EQ(e->txtCliente.text(), QString());
    EXPECT_EQ(e->lblPosizione.text(), QString());
    EXPECT_EQ(e->lblFile01.text(), QString());
    EXPECT_TRUE(focusIs(e->txtTipoImpianto));
    e->close(); // the frame's close does the same
    EXPECT_TRUE(frmAvvio->isVisible());
}

TEST_F(EditorTest, DocumentCommandsOpenTheirWindowsOnTheSheetOnScreen)
{
    QStringList opened;
    // The replacement opener records each call. Print, Preview and PDF pass the editor as owner
    // with kinds 0, 1 and 2 in click order. Once the opener is reset with {}, Print adds no fourth
    // entry, and no command writes the year file.
    orv::jobs::setDocumentWindows([&](QWidget* owner, orv::jobs::JobSheetDocument d) {
        EXPECT_EQ(owner, e);
        // What the document windows read: the values on screen, never saved.
        opened << QString::number(int(d)) + u' ' + frmLavoro->txtCliente.text();
    });
    e->txtCliente.setText(u"Mai salvato"_qs);
    click(e->cmdStampa);
    click(e->cmdAnteprima);
    click(e->cmdPDF);
    orv::jobs::setDocumentWindows({});
    click(e->cmdStampa);
    EXPECT_EQ(opened, QStringList({u"0 Mai salvato"_qs, u"1 Mai salvato"_qs, u"2 Mai salvato"_qs}));
    EXPECT_FALSE(QFile::exists(programFolder() + u"2026.lav"_qs));
}

} // namespace
