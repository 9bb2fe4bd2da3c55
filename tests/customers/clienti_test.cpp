// The customer editor through its real controls: keys and clicks as a user gives them.
#include "window_fixture.h"
#include "gui/windowdrag.h"

#include "kit/dialogs/allegacartella.h"
#include "shell/avvio.h"
#include "kit/dialogs/checkers.h"
#include "kit/dialogs/guida.h"
#include "customers/calendario.h"
#include "platform/core/cp1252.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QWindow>

using namespace orv::customers;
using namespace orv::kit;
using namespace orv::platform::ui;
using namespace orv::shell;

using namespace orv::platform::ui;
using orv::test::card;
using orv::test::CustomerWindowTest;
using orv::test::MessageCall;
using orv::test::CountingMime;
using orv::test::DragAnswer;
using orv::test::dragMoveInWindow;
using orv::test::dropInWindow;
using orv::test::setWindowActive;

namespace {

// The box texts the editor shows, compared character for character, including the separator inside
// kAccess.
const QString kAppended = u"La scheda corrente è stata inserita in archivio."_qs;
const QString kSaved = u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs;
const QString kEmpty = u"L'archivio non contiene nessuna scheda."_qs;
const QString kAccess = u"Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere "
                        u"i privilegi di scrittura nella cartella di installazione del programma."_qs;

// A card with a due date, notice days, the recontact flag set and one attachment, so loading it
// checks the box and fills the file labels.
const TCliente kRossi = card({{&TCliente::Cliente, "Rossi Mario"},
                              {&TCliente::Marca, "Caldex K-24"},
                              {&TCliente::Matricola, "M-1"},
                              {&TCliente::DataScade, "15/06/2026"},
                              {&TCliente::Preavviso, "30"},
                              {&TCliente::Ricontatta, "Sì"},
                              {&TCliente::File01, "foto.jpg"},
                              {&TCliente::Desc01, "Foto"}});
// kBianchi's flag is the other word. kVerdi's flag is neither word, which the navigation test uses
// to show that such a flag leaves the check box as it was.
const TCliente kBianchi = card({{&TCliente::Cliente, "Bianchi Anna"}, {&TCliente::DataScade, "01/01/2027"},
                                {&TCliente::Preavviso, "10"}, {&TCliente::Ricontatta, "No"}});
const TCliente kVerdi = card({{&TCliente::Cliente, "Verdi Luca"}, {&TCliente::DataScade, "02/02/2027"},
                              {&TCliente::Preavviso, "5"}, {&TCliente::Ricontatta, "forse"}});

class EditorTest : public CustomerWindowTest {
protected:
    // Picks a day in the date picker opened from the due date.
    void pickDueDate(QDate day)
    {
        // The script runs when the picker is shown: it selects the day and imports it, which
        // writes the date into the due-date field.
        modal.scripts[u"frmCalendario"_qs] = [day](Form& f) {
            auto& cal = static_cast<TfrmCalendario&>(f);
            cal.calAppuntamenti.calendarWidget()->setSelectedDate(day);
            click(cal.btnImportaData);
        };
        // The due date is read-only, so Return on it is how a user opens the picker.
        editor().txtDataScade.setFocus();
        press(editor().txtDataScade, Qt::Key_Return);
        // Removing the script leaves later pickers unscripted.
        modal.scripts.erase(u"frmCalendario"_qs);
    }
    void typeInto(Control& c, const QString& text)
    {
        // Keys go to the window with the field focused, so the text passes through the field's own
        // key handling, such as upper-casing and the digit filter.
        c.setFocus();
        keys(editor(), text);
    }
    // Compares the window's focused control with the given one by address.
    bool focusIs(const Control& c) const { return editor().focusedControl() == &c; }
};

TEST_F(EditorTest, WindowLayoutAsDesigned)
{
    TfrmClienti& e = editor();
    EXPECT_EQ(e.caption(), u" Orvanta 4.0 - Archivio Clienti e impianti"_qs);
    EXPECT_EQ(e.panContainer.width(), 995);
    EXPECT_EQ(e.panContainer.height(), 692);
    // Each field's left, top and width are compared; the height is left out by putting 0 on both
    // sides. The length limits match the record field widths, for example 50 for the name and 2
    // for a province.
    const struct {
        const char* name;
        int x, y, w, maxLength;
    } fields[] = {
        {"txtCliente", 136, 42, 281, 50},      {"txtDataNasc", 424, 42, 113, 30},   {"txtComuneNasc", 544, 42, 177, 50},
        {"txtProvNasc", 728, 42, 54, 2},       {"txtSesso", 136, 90, 57, 1},        {"txtRecapito", 200, 90, 217, 50},
        {"txtIndirizzoRes", 424, 90, 297, 50}, {"txtProvRes", 728, 90, 54, 2},      {"txtComuneRes", 136, 138, 209, 50},
        {"txtCapRes", 352, 138, 65, 5},        {"txtEstremi", 424, 138, 358, 250},  {"txtTelCasa", 136, 202, 212, 30},
        {"txtTelUff", 354, 202, 212, 30},      {"txtTelCel", 572, 202, 212, 30},    {"txtFax", 136, 250, 212, 30},
        {"txtEmail", 404, 250, 351, 50},       {"txtCodFisc", 136, 314, 212, 16},   {"txtCarta", 392, 314, 249, 30},
        {"txtScadeCarta", 678, 314, 105, 30},  {"txtPartitaIva", 136, 362, 212, 11}, {"txtIban", 392, 362, 361, 27},
        {"txtTipoImpianto", 136, 426, 150, 50}, {"txtMarca", 295, 426, 212, 50},    {"txtAnnoCostruz", 516, 426, 120, 30},
        {"txtMatricola", 645, 426, 138, 50},   {"txtAlimentazione", 136, 474, 150, 50}, {"txtUbicazione", 295, 474, 212, 120},
        {"txtCaratteristiche", 516, 474, 267, 250}, {"txtQuestioni", 136, 538, 294, 250},
        {"txtDataScade", 514, 538, 120, 10},   {"txtPreavviso", 643, 538, 140, 3},  {"txtNote", 136, 602, 488, 250},
    };
    for (const auto& f : fields) {
        Control* c = e.findControl(QString::fromLatin1(f.name));
        ASSERT_TRUE(c) << f.name;
        EXPECT_EQ(QRect(c->left(), c->top(), c->width(), 0), QRect(f.x, f.y, f.w, 0)) << f.name;
        // Plain edits and combo edits are both held to the record field's length.
        if (auto* edit = dynamic_cast<Edit*>(c)) { EXPECT_EQ(edit->maxLength(), f.maxLength) << f.name; }
        if (auto* combo = dynamic_cast<ComboEdit*>(c)) { EXPECT_EQ(combo->maxLength(), f.maxLength) << f.name; }
        EXPECT_TRUE(c->highlight()) << f.name;
    }
    const struct {
        const char* name;
        int y;
    } commands[] = {{"cmdNuovo", 30},  {"cmdDuplica", 69},     {"cmdFile", 108},    {"cmdSalva", 147},
                    {"cmdTrova", 186}, {"cmdAnteprima", 225},  {"cmdStampa", 264},  {"cmdPDF", 303},
                    {"cmdRicontatta", 342}, {"cmdEsporta", 381}, {"cmdGuida", 420}, {"cmdEsci", 459}};
    // The twelve commands stand in one column, 39 pixels apart, with no focus policy, so a click
    // leaves the focus in the field being edited.
    for (const auto& c : commands) {
        Control* cmd = e.findControl(QString::fromLatin1(c.name));
        EXPECT_EQ(QRect(cmd->left(), cmd->top(), cmd->width(), cmd->height()), QRect(814, c.y, 148, 32)) << c.name;
        EXPECT_EQ(cmd->widget()->focusPolicy(), Qt::NoFocus) << c.name;
    }
    EXPECT_EQ(e.btnScadenzario.text(), u"Visualizza scadenzario"_qs);
    EXPECT_EQ(e.btnInviaAvviso.text(), u"Invia avviso scadenza"_qs);
    EXPECT_TRUE(e.txtDataScade.readOnly());
    // The province combo edits carry 112 items, from AG to VV.
    EXPECT_EQ(e.txtProvNasc.items().size(), 112);
    EXPECT_EQ(e.txtProvRes.items().front(), u"AG"_qs);
    EXPECT_EQ(e.txtProvRes.items().back(), u"VV"_qs);
    EXPECT_EQ(e.panInfo.text(), u"Pronto per archiviare una nuova scheda..."_qs);
    // The attachment labels exist but are not visible.
    for (Label* hidden : {&e.lblFile01, &e.lblFile02, &e.lblFile03, &e.lblDesc01, &e.lblDesc02, &e.lblDesc03})
        EXPECT_FALSE(hidden->visible());
}

TEST_F(EditorTest, ShowingAndNewGiveABlankCardWithTheFocusOnTheName)
{
    // Loading the card fills the check box and the attachment label; a note is then typed before
    // New, so there is an unsaved edit to drop.
    writeArchive({kRossi});
    click(editor().cmdPrimo);
    ASSERT_EQ(editor().lblPosizione.text(), u"1"_qs);
    EXPECT_TRUE(editor().chkRicontatta.isChecked());
    EXPECT_EQ(editor().lblFile01.text(), u"foto.jpg"_qs);
    typeInto(editor().txtNote, u"nota"_qs);

    click(editor().cmdNuovo);
    // After New every edit is empty except the notice days, which start at 0, and every combo edit
    // is empty.
    for (const auto& c : editor().controls()) {
        if (auto* e = dynamic_cast<Edit*>(c.get())) {
            EXPECT_EQ(e->text(), c->name() == u"txtPreavviso" ? u"0"_qs : QString()) << c->name().toStdString();
        }
        if (auto* e = dynamic_cast<ComboEdit*>(c.get())) { EXPECT_EQ(e->text(), QString()); }
    }
    EXPECT_FALSE(editor().chkRicontatta.isChecked());
    EXPECT_EQ(editor().lblFile01.text(), QString());
    EXPECT_EQ(editor().lblDesc01.text(), QString());
    EXPECT_EQ(editor().lblPosizione.text(), QString());
    EXPECT_TRUE(focusIs(editor().txtCliente));
    // The name field's highlight shows with the focus there, and dropping the typed note asks
    // nothing.
    EXPECT_TRUE(editor().findControl(u"effCliente"_qs)->visible());
    EXPECT_TRUE(messages.calls.empty());

    // Every show of the window blanks the card again.
    click(editor().cmdPrimo);
    // Hiding and showing the window blanks the loaded card again.
    editor().hide();
    showAndActivate(editor());
    EXPECT_EQ(editor().txtCliente.text(), QString());
    EXPECT_EQ(editor().lblPosizione.text(), QString());
}

TEST_F(EditorTest, SaveChecksEachMissingValueInTurnThenAppendsAndOverwrites)
{
    // Each refused save gives exactly one box, with OK and Cancel on warnings. It moves the focus
    // to the missing field and leaves no archive file.
    const auto saveAndExpect = [&](MessageCall::Kind kind, const QString& text, const Control& focus) {
        click(editor().cmdSalva);
        ASSERT_EQ(messages.calls.size(), 1u);
        EXPECT_EQ(messages.last().kind, kind);
        EXPECT_EQ(messages.last().text, text);
        if (kind == MessageCall::Warning) { EXPECT_EQ(messages.last().buttons, unsigned(mbOk | mbCancel)); }
        EXPECT_TRUE(focusIs(focus)) << focus.name().toStdString();
        messages.clear();
        EXPECT_FALSE(QFile::exists(orv::platform::programFile(TCliente::kFileName)));
    };
    saveAndExpect(MessageCall::Warning,
                  u"Attenzione: per salvare la scheda è necessario indicare il nome del Cliente."_qs, editor().txtCliente);
    // The name is typed with blanks around it and is stored trimmed.
    typeInto(editor().txtCliente, u"  Rossi Mario "_qs);
    saveAndExpect(MessageCall::Warning,
                  u"Attenzione: per salvare la scheda è necessario indicare la data di scadenza della manutenzione nel "
                  u"formato gg/mm/aaaa."_qs,
                  editor().txtDataScade);
    pickDueDate(QDate(2026, 6, 15));
    editor().txtPreavviso.setFocus();
    // End then Backspace removes the 0 that New put in the notice field, leaving it empty.
    press(editor().txtPreavviso, Qt::Key_End);
    press(editor().txtPreavviso, Qt::Key_Backspace);
    saveAndExpect(MessageCall::Warning,
                  u"Attenzione: per salvare la scheda è necessario indicare i giorni di preavviso."_qs,
                  editor().txtPreavviso);
    typeInto(editor().txtPreavviso, u"0"_qs);  // no notice at all is a value too
    click(editor().chkRicontatta);

    // All checks pass, so the card is appended as record 1 with the appended text and no box.
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kAppended});
    EXPECT_EQ(messages.calls.size(), 0u);
    EXPECT_EQ(editor().lblPosizione.text(), u"1"_qs);
    QByteArray bytes = archiveBytes();
    ASSERT_EQ(bytes.size(), 3478);
    // 11 is the length of the trimmed name. The due date at 1703 carries length 10, and the flag
    // at 1969 carries the checked state.
    EXPECT_EQ(bytes.left(12), QByteArray("\x0BRossi Mario"));
    EXPECT_EQ(bytes.mid(1703, 11), QByteArray("\x0A" "15/06/2026"));
    EXPECT_EQ(bytes.mid(1969, 3), QByteArray("\x02S\xEC"));

    // A second card goes behind it; changing the first rewrites only its bytes.
    click(editor().cmdNuovo);
    typeInto(editor().txtCliente, u"Bianchi"_qs);
    pickDueDate(QDate(2027, 1, 1));
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kAppended});
    EXPECT_EQ(editor().lblPosizione.text(), u"2"_qs);
    // The second record is kept so its bytes can be compared after the first card changes.
    const QByteArray second = archiveBytes().mid(3478);
    click(editor().cmdPrimo);
    click(editor().chkRicontatta);
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kSaved});
    EXPECT_EQ(editor().lblPosizione.text(), u"1"_qs);
    bytes = archiveBytes();
    ASSERT_EQ(bytes.size(), 2 * 3478);
    EXPECT_EQ(bytes.mid(1969, 3), QByteArray("\x02No"));
    // Unchecking the box on record 1 and saving overwrites only record 1: the file stays two
    // records long and the second record is unchanged.
    EXPECT_EQ(bytes.mid(3478), second);
}

TEST_F(EditorTest, ADueDateThatDoesNotExistIsRefusedInAPlainBox)
{
    // A stored due date that does not exist can only reach the editor by loading.
    writeArchive({card({{&TCliente::Cliente, "Rossi"}, {&TCliente::DataScade, "31/02/2025"}, {&TCliente::Preavviso, "0"}})});
    const QByteArray before = archiveBytes();
    click(editor().cmdPrimo);
    // The focus starts in the notes, so moving it to the due date is the editor's doing.
    editor().txtNote.setFocus();
    click(editor().cmdSalva);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Plain);
    EXPECT_EQ(messages.last().text, u"Attenzione: la data di scadenza della manutenzione 31/02/2025 non esiste.\n\r\n\rPer "
                                    u"poter salvare la scheda è necessario indicare una data valida nel formato gg/mm/aaaa."_qs);
    EXPECT_TRUE(focusIs(editor().txtDataScade));
    // The archive is not rewritten.
    EXPECT_EQ(archiveBytes(), before);
}

TEST_F(EditorTest, DuplicateTurnsTheSavedCardIntoANewOneWithoutAttachments)
{
    // On a card that was never saved, Duplicate is refused with a warning.
    click(editor().cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, u"Attenzione: la duplicazione di una scheda può avvenire soltanto dopo che questa è "
                                    u"stata inserita in archivio."_qs);
    messages.clear();

    writeArchive({kBianchi, kRossi});
    click(editor().cmdUltimo);
    editor().txtNote.setFocus();
    // Duplicating the loaded last card keeps its values, drops the position and attachment labels,
    // and focuses the name.
    click(editor().cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Information);
    EXPECT_EQ(messages.last().text, u"E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\rAl "
                                    u"termine premere Salva per inserire la scheda in archivio."_qs);
    messages.clear();
    EXPECT_EQ(editor().lblPosizione.text(), QString());
    EXPECT_EQ(editor().lblFile01.text(), QString());
    EXPECT_EQ(editor().lblDesc01.text(), QString());
    EXPECT_EQ(editor().txtCliente.text(), u"Rossi Mario"_qs);
    EXPECT_TRUE(focusIs(editor().txtCliente));

    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kAppended});
    // The copy goes behind the two cards as record 3. It equals kRossi without File01 and Desc01,
    // and the original record 2 keeps its bytes.
    EXPECT_EQ(editor().lblPosizione.text(), u"3"_qs);
    const QByteArray bytes = archiveBytes();
    TCliente copy = kRossi;
    copy.File01.clear();
    copy.Desc01.clear();
    EXPECT_EQ(TCliente::decode(bytes.mid(2 * 3478)).values(), copy.values());
    EXPECT_EQ(bytes.mid(3478, 3478), kRossi.encode());
}

// Every case of the navigation table: the starting card, the command, where it lands.
TEST_F(EditorTest, NavigationInEachCase)
{
    enum Start { NewCard, First, Last };
    // With an empty archive, each command shows the empty message and keeps the blank position.
    // From a new card both Next and Previous land on the first card. Previous on the first card
    // and Next on the last stay where they are.
    const struct {
        int records;
        Start start;
        const char* command;
        const char* position; // afterwards
        bool emptyMessage;
    } cases[] = {
        {0, NewCard, "cmdPrimo", "", true},    {0, NewCard, "cmdUltimo", "", true},
        {0, NewCard, "cmdAvanti", "", true},   {0, NewCard, "cmdIndietro", "", true},
        {3, NewCard, "cmdPrimo", "1", false},  {3, NewCard, "cmdUltimo", "3", false},
        {3, NewCard, "cmdAvanti", "1", false}, {3, NewCard, "cmdIndietro", "1", false},
        {3, First, "cmdIndietro", "1", false}, {3, First, "cmdAvanti", "2", false},
        {3, Last, "cmdAvanti", "3", false},    {3, Last, "cmdIndietro", "2", false},
        {3, Last, "cmdPrimo", "1", false},     {3, First, "cmdUltimo", "3", false},
    };
    const TCliente cards[] = {kRossi, kBianchi, kVerdi};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.start) + " of " + std::to_string(c.records));
        // Each case starts from a newly written archive with the given number of cards.
        QFile::remove(orv::platform::programFile(TCliente::kFileName));
        writeArchive(QList<TCliente>(cards, cards + c.records));
        // New blanks the card and its position before the starting card is loaded.
        click(editor().cmdNuovo);
        if (c.start == First) click(editor().cmdPrimo);
        if (c.start == Last) click(editor().cmdUltimo);
        messages.clear();
        click(*editor().findControl(QString::fromLatin1(c.command)));
        EXPECT_EQ(editor().lblPosizione.text(), QString::fromLatin1(c.position));
        if (c.emptyMessage) {
            ASSERT_EQ(messages.calls.size(), 1u);
            EXPECT_EQ(messages.last().kind, MessageCall::Information);
            EXPECT_EQ(messages.last().text, kEmpty);
        } else {
            EXPECT_TRUE(messages.calls.empty());
        }
        const QString pos = editor().lblPosizione.text();
        // Positions count from 1, so position n must show the name of cards[n - 1].
        if (!pos.isEmpty()) { EXPECT_EQ(editor().txtCliente.text(), cards[pos.toInt() - 1].Cliente); }
    }
    // A card whose flag is neither word leaves the check box as it was.
    click(editor().cmdPrimo);
    ASSERT_TRUE(editor().chkRicontatta.isChecked());
    // kRossi's flag checks the box. kVerdi's flag is neither word, so the box stays checked.
    click(editor().cmdUltimo);
    EXPECT_TRUE(editor().chkRicontatta.isChecked());
}

TEST_F(EditorTest, AnArchiveEmptiedMeanwhile)
{
    // A fresh folder: the first command creates an empty archive.
    click(editor().cmdPrimo);
    // With no archive yet, the first command creates an empty file.
    EXPECT_TRUE(QFile::exists(orv::platform::programFile(TCliente::kFileName)));
    EXPECT_EQ(archiveBytes().size(), 0);
    messages.clear();

    writeArchive({kRossi});
    click(editor().cmdPrimo);
    // Empties the archive while the editor still shows record 1.
    writeArchive({});
    click(editor().cmdIndietro);  // at record 1: nothing, before the count is looked at
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(editor().lblPosizione.text(), u"1"_qs);
    // Next does look at the count, finds no cards, reports the empty archive and blanks the
    // position.
    click(editor().cmdAvanti);
    EXPECT_EQ(takeTexts(), QStringList{kEmpty});
    EXPECT_EQ(editor().lblPosizione.text(), QString());
}

TEST_F(EditorTest, ArchiveFailuresShowTheAccessMessageInAnErrorBox)
{
    // A folder with the archive's name makes every open of the archive fail.
    ASSERT_TRUE(QDir(programFolder()).mkdir(TCliente::kFileName));  // a folder where the archive belongs
    for (Control* c : std::initializer_list<Control*>{&editor().cmdPrimo, &editor().cmdIndietro, &editor().cmdAvanti,
                                                      &editor().cmdUltimo}) {
        click(*c);
        ASSERT_EQ(messages.calls.size(), 1u) << c->name().toStdString();
        EXPECT_EQ(messages.last().kind, MessageCall::Error);
        EXPECT_EQ(messages.last().text, kAccess);
        messages.clear();
    }
    // The card passes the save checks, so the error box comes from the archive and the card stays
    // new.
    typeInto(editor().txtCliente, u"Rossi"_qs);
    pickDueDate(QDate(2026, 1, 1));
    click(editor().cmdSalva);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    EXPECT_EQ(editor().lblPosizione.text(), QString());  // still a new card
}

TEST_F(EditorTest, EnterWalksTheChainToTheDatePicker)
{
    // The thirty fields Enter walks through in order. The last Enter, on the due date, opens the
    // picker instead of moving on.
    const char* const chain[] = {
        "txtCliente",   "txtDataNasc",   "txtComuneNasc", "txtProvNasc",     "txtSesso",        "txtRecapito",
        "txtIndirizzoRes", "txtProvRes", "txtComuneRes",  "txtCapRes",       "txtEstremi",      "txtTelCasa",
        "txtTelUff",    "txtTelCel",     "txtFax",        "txtEmail",        "txtCodFisc",      "txtCarta",
        "txtScadeCarta", "txtPartitaIva", "txtIban",      "txtTipoImpianto", "txtMarca",        "txtAnnoCostruz",
        "txtMatricola", "txtAlimentazione", "txtUbicazione", "txtCaratteristiche", "txtQuestioni", "txtDataScade",
    };
    editor().txtCliente.setFocus();
    for (const char* name : chain) {
        ASSERT_EQ(editor().focusedControl()->name(), QString::fromLatin1(name));
        // Each field shows its highlight while it has the focus.
        EXPECT_TRUE(editor().focusedControl()->highlight()->visible()) << name;
        EXPECT_TRUE(modal.shown.isEmpty());
        key(editor(), Qt::Key_Return);
    }
    EXPECT_EQ(modal.shown, QStringList{u"frmCalendario"_qs});  // the thirtieth Enter

    // Enter in the notice days moves to the notes, and Enter in the notes returns to the name,
    // whose highlight replaces the notes'.
    editor().txtPreavviso.setFocus();
    key(editor(), Qt::Key_Return);
    EXPECT_TRUE(focusIs(editor().txtNote));
    key(editor(), Qt::Key_Return);
    EXPECT_TRUE(focusIs(editor().txtCliente));
    EXPECT_FALSE(editor().findControl(u"effNote"_qs)->visible());
}

TEST_F(EditorTest, NumberFieldsTakeDigitsAndEditingKeysOnly)
{
    // Traced: "1a2 b,3" keeps 123. Two Left presses put the caret after the 1, Backspace deletes
    // the 1 and Delete the 2, leaving 3 with the caret at 0, so typing 9 gives 93.
    for (Edit* e : {&editor().txtCarta, &editor().txtPartitaIva, &editor().txtPreavviso}) {
        e->setText(QString());
        typeInto(*e, u"1a2 b,3"_qs);
        EXPECT_EQ(e->text(), u"123"_qs) << e->name().toStdString();
        press(*e, Qt::Key_Left);
        press(*e, Qt::Key_Left);
        press(*e, Qt::Key_Backspace);
        press(*e, Qt::Key_Delete);
        press(*e, Qt::Key_Home);  // swallowed: the caret stays
        keys(editor(), u"9"_qs);
        EXPECT_EQ(e->text(), u"93"_qs) << e->name().toStdString();
        // Tab does not move the focus out of a number field.
        press(*e, Qt::Key_Tab);
        EXPECT_EQ(editor().focusedControl(), e);
    }
}

TEST_F(EditorTest, CodesAreUpperCasedAsTyped)
{
    // Codes are upper-cased and lose their blanks as typed; the e-mail field is trimmed but not
    // upper-cased.
    typeInto(editor().txtCodFisc, u"rssmra80a01 "_qs);
    EXPECT_EQ(editor().txtCodFisc.text(), u"RSSMRA80A01"_qs);
    typeInto(editor().txtIban, u" it60x05428"_qs);
    EXPECT_EQ(editor().txtIban.text(), u"IT60X05428"_qs);
    typeInto(editor().txtEmail, u" rossi@example.it "_qs);
    EXPECT_EQ(editor().txtEmail.text(), u"rossi@example.it"_qs);
    typeInto(editor().txtCapRes, u"ab1 "_qs);
    EXPECT_EQ(editor().txtCapRes.text(), u"AB1 "_qs);  // on key release, not trimmed
    typeInto(editor().txtSesso, u"m"_qs);
    EXPECT_EQ(editor().txtSesso.text(), u"M"_qs);
    // The notes keep lower case.
    typeInto(editor().txtNote, u"minuscolo"_qs);
    EXPECT_EQ(editor().txtNote.text(), u"minuscolo"_qs);

    // A province not in the list is kept, upper case, as far as the record's two letters;
    // leaving trims it; the list selection is cleared as the field takes the focus.
    editor().txtProvRes.setItemIndex(3);
    editor().txtProvRes.setText(u"z"_qs);
    editor().txtProvRes.setFocus();
    press(editor().txtProvRes, Qt::Key_End);  // the focus selected the text: typed after it
    // After the z there is room for one more character, so only the x is kept and upper-cased;
    // typing also clears the list index to -1.
    keys(editor(), u"xy"_qs);
    EXPECT_EQ(editor().txtProvRes.itemIndex(), -1);
    EXPECT_EQ(editor().txtProvRes.text(), u"ZX"_qs);
    editor().txtProvNasc.setFocus();
    editor().txtProvNasc.setText(u" mi "_qs);
    editor().txtNote.setFocus();
    // Leaving the field trims its text and upper-cases it.
    EXPECT_EQ(editor().txtProvNasc.text(), u"MI"_qs);
}

// A paste into a text field keeps what fits and drops the rest, as typing does; the caret
// stays after what was kept. (A code is never cut: its fields take a paste whole or not
// at all.)
TEST_F(EditorTest, APasteKeepsWhatFitsAndDropsTheRest)
{
    struct Case {
        Edit* field;
        int limit;
    };
    // Three fields with different limits: the notes, the name and txtCapRes.
    const Case cases[] = {{&editor().txtNote, 250}, {&editor().txtCliente, 50}, {&editor().txtCapRes, 5}};
    QString long300;
    // 300 letters cycling from A to Z, longer than any of the three limits.
    for (int i = 0; i < 300; ++i) long300 += QChar(u'A' + i % 26);
    for (const Case& c : cases) {
        const std::string name = c.field->name().toStdString();
        EXPECT_EQ(c.field->maxLength(), c.limit) << name;
        // Across the room left: none, one short of the paste, exactly it, more than it.
        for (int room : {0, 1, 2, 3, 4, c.limit}) {
            // The field is filled so that room characters are left. For txtCapRes with room 2 it
            // holds XXX, the paste keeps AB, and the caret ends at 5, the limit.
            const QString before = QString(c.limit - room, u'X');
            c.field->setText(before);
            c.field->setFocus();
            press(*c.field, Qt::Key_End);
            QGuiApplication::clipboard()->setText(u"ABC"_qs);
            press(*c.field, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(c.field->text(), before + u"ABC"_qs.left(room)) << name << " room " << room;
            // The caret ends after the kept text: the old length plus three, capped at the limit.
            EXPECT_EQ(c.field->caretPosition(), std::min<qsizetype>(c.limit, before.size() + 3)) << name << " room " << room;
        }
        // 300 characters into an empty field: the first that fit.
        c.field->setText(QString());
        QGuiApplication::clipboard()->setText(long300);
        press(*c.field, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.field->text(), long300.left(c.limit)) << name;
        // In the middle, over a selection: the selection goes, the paste fills its room and
        // what followed the caret is kept.
        c.field->setText(QString(c.limit - 2, u'X') + u"YZ"_qs);
        press(*c.field, Qt::Key_Home);
        // Selects the first X, which the paste replaces.
        press(*c.field, Qt::Key_Right, Qt::ShiftModifier);
        QGuiApplication::clipboard()->setText(u"ABCDEF"_qs);
        press(*c.field, Qt::Key_V, Qt::ControlModifier);
        // With the selection gone there is room for one character, so only the A of ABCDEF is
        // kept. For txtCapRes, XXXYZ becomes AXXYZ with the caret at 1.
        EXPECT_EQ(c.field->text(), u"A"_qs + QString(c.limit - 3, u'X') + u"YZ"_qs) << name;
        EXPECT_EQ(c.field->caretPosition(), 1) << name;
    }
    // A cut paste reports nothing.
    EXPECT_TRUE(takeTexts().isEmpty());
}

TEST_F(EditorTest, HintLine)
{
    hover(editor().cmdSalva);
    EXPECT_EQ(editor().panInfo.text(), u"Salva la scheda corrente in archivio."_qs);
    hover(editor().txtCliente);  // fields leave it as it is
    EXPECT_EQ(editor().panInfo.text(), u"Salva la scheda corrente in archivio."_qs);
    // Hovering an empty part of the window clears the hint line.
    hover(editor(), QPoint(2, 2));
    EXPECT_EQ(editor().panInfo.text(), QString());
    const std::pair<Control*, const char*> hints[] = {
        {&editor().chkRicontatta, "Annota che il Cliente è da ricontattare per questioni in sospeso."},
        {&editor().btnIban, "Controlla l'IBAN."},
        {&editor().btnScadenzario, "Visualizza il riepilogo delle manutenzioni in scadenza."},
        {&editor().cmdUltimo, "Visualizza l'ultima scheda in archivio."},
    };
    // Each control sets its own hint, and hovering the position label clears it again.
    for (const auto& [c, text] : hints) {
        hover(*c);
        EXPECT_EQ(editor().panInfo.text(), QString::fromUtf8(text));
        hover(editor().lblPosizione);
        EXPECT_EQ(editor().panInfo.text(), QString());
    }
}

TEST_F(EditorTest, MailToTheCustomerAndTheMaintenanceNotice)
{
    // With no address the mail program is opened with the bare mailto scheme; each open is
    // recorded as one quoted argument.
    click(editor().btnEmail);  // no address: the mail program opens without a recipient
    typeInto(editor().txtEmail, u"rossi@example.it"_qs);
    click(editor().btnEmail);
    EXPECT_EQ(shell.opened, QStringList({u"\"mailto:\""_qs, u"\"mailto:rossi@example.it\""_qs}));
    shell.opened.clear();
    editor().txtEmail.setText(QString());

    // The notice's checks in order are name, brand, due date and address. Each step fills the
    // value the previous box asked for, and the focus moves to the next missing one.
    const struct {
        Control* fill;
        const char* value;
        const char* message;
        Control* focus;
    } steps[] = {
        {nullptr, "", "Attenzione: per inviare l'avviso è necessario indicare cognome e nome del Cliente.", &editor().txtCliente},
        {&editor().txtCliente, "Rossi & Figli", "Attenzione: per inviare l'avviso è necessario indicare la marca e il modello dell'impianto.", &editor().txtMarca},
        {&editor().txtMarca, "Caldex #2", "Attenzione: per inviare l'avviso è necessario indicare la data di scadenza della manutenzione.", &editor().txtDataScade},
        {&editor().txtDataScade, "", "Attenzione: per inviare l'avviso è necessario indicare l'indirizzo e-mail del Cliente.", &editor().txtEmail},
    };
    for (const auto& s : steps) {
        // The due date is read-only, so it is filled through the picker.
        if (s.fill == &editor().txtDataScade) pickDueDate(QDate(2026, 6, 30));
        else if (s.fill) typeInto(*s.fill, QString::fromUtf8(s.value));
        // The focus goes to the notes before each click, so the focus afterwards is the editor's
        // choice.
        editor().txtNote.setFocus();
        click(editor().btnInviaAvviso);
        ASSERT_EQ(messages.calls.size(), 1u);
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_EQ(messages.last().text, QString::fromUtf8(s.message));
        EXPECT_EQ(editor().focusedControl(), s.focus);
        messages.clear();
    }
    // No refused notice opened the mail program.
    EXPECT_TRUE(shell.opened.isEmpty());
    typeInto(editor().txtEmail, u"rossi@example.it"_qs);
    click(editor().btnInviaAvviso);  // the serial is empty: allowed
    // The message is built from the name, the brand, the empty serial and the due date, and passed
    // as one quoted argument.
    EXPECT_EQ(shell.opened,
              QStringList{u"\"mailto:rossi@example.it?subject=Avviso di scadenza manutenzione periodica impianto&body="
                          u"Gentilissimo Sig. Rossi & Figli, con la presente le ricordiamo che il suo impianto Caldex #2, "
                          u"con matricola n. , deve essere sottoposto a manutenzione entro la data del 30/06/2026. "
                          u"Pertanto, la preghiamo di contattarci il prima possibile per definire tempi e modalità di "
                          u"intervento da parte del nostro personale tecnico. In attesa di un suo riscontro, porgiamo "
                          u"cordiali saluti.\""_qs});
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(EditorTest, DatePickerOnTheDueDate)
{
    // It opens on today, centred on the editor, with the tag of its one caller.
    QDate shownDay;
    // The script checks the picker's caption, size, caller tag and label, records the day it
    // opened on, then imports another day.
    modal.scripts[u"frmCalendario"_qs] = [&](Form& f) {
        auto& cal = static_cast<TfrmCalendario&>(f);
        EXPECT_EQ(cal.caption(), u" Importazione data"_qs);
        EXPECT_EQ(cal.width(), 253);
        EXPECT_EQ(cal.height(), 294);
        EXPECT_EQ(cal.lblMemory.text(), u"clienti_datascade"_qs);
        EXPECT_EQ(cal.lblCampo001.text(), u"Importare una data:"_qs);
        shownDay = cal.calAppuntamenti.calendarWidget()->selectedDate();
        cal.calAppuntamenti.calendarWidget()->setSelectedDate(QDate(2026, 4, 9));
        click(cal.btnImportaData);
        EXPECT_FALSE(cal.isVisible());
    };
    editor().txtDataScade.setFocus();
    keys(editor(), u"x"_qs);  // any key opens it
    // The picker opens on the fixture clock's day.
    EXPECT_EQ(shownDay, QDate(2026, 3, 15));
    // The imported day is written zero-padded as dd/mm/yyyy.
    EXPECT_EQ(editor().txtDataScade.text(), u"09/04/2026"_qs);

    // Cancel leaves the field as it was, even though another day was selected.
    modal.scripts[u"frmCalendario"_qs] = [](Form& f) {
        auto& cal = static_cast<TfrmCalendario&>(f);
        cal.calAppuntamenti.calendarWidget()->setSelectedDate(QDate(2030, 1, 1));
        click(cal.btnAnnulla);
    };
    press(editor().txtDataScade, Qt::Key_Return);
    EXPECT_EQ(editor().txtDataScade.text(), u"09/04/2026"_qs);
    EXPECT_EQ(modal.shown.size(), 2);

    // Backspace and Delete empty the due date without opening the picker, so the shown count stays
    // at 2.
    press(editor().txtDataScade, Qt::Key_Backspace);
    EXPECT_EQ(editor().txtDataScade.text(), QString());
    editor().txtDataScade.setText(u"01/01/2026"_qs);
    press(editor().txtDataScade, Qt::Key_Delete);
    EXPECT_EQ(editor().txtDataScade.text(), QString());
    EXPECT_EQ(modal.shown.size(), 2);

    // A picker opened with any other tag writes nothing and stays open.
    TfrmCalendario other;
    // This picker is shown directly, not from the editor, and carries another tag.
    other.lblMemory.setText(u"altro"_qs);
    showAndActivate(other);
    click(other.btnImportaData);
    // Its import keeps it open and leaves the editor's field untouched.
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(editor().txtDataScade.text(), QString());
}

TEST_F(EditorTest, CardPrintPreviewAndPdfShowTheValuesOnScreen)
{
    typeInto(editor().txtCliente, u"Rossi Mario"_qs);
    typeInto(editor().txtComuneNasc, u"Torino"_qs);
    typeInto(editor().txtProvNasc, u"to"_qs);
    typeInto(editor().txtNote, u"[DATE] resta com'è"_qs);
    click(editor().cmdStampa);
    EXPECT_EQ(prints.cardCalls, QStringList{u"print"_qs});
    EXPECT_EQ(prints.card.value(u"txtTitolo"_qs), u"SCHEDA ANAGRAFICA CLIENTE"_qs);
    EXPECT_EQ(prints.card.value(u"titCampo01"_qs), u"Cognome e nome:"_qs);
    EXPECT_EQ(prints.card.value(u"txtCampo01"_qs), u"Rossi Mario"_qs);
    // Town and province are joined with a blank, with the province upper-cased as typed.
    EXPECT_EQ(prints.card.value(u"txtCampo03"_qs), u"Torino TO"_qs);
    EXPECT_EQ(prints.card.value(u"titCampo16"_qs), u"Carta di credito:"_qs);
    // A card line built from empty parts keeps its fixed words and blanks.
    EXPECT_EQ(prints.card.value(u"txtCampo16"_qs), u"N.   -  Scadenza: "_qs);
    // Bracketed text in the notes passes through unchanged.
    EXPECT_EQ(prints.card.value(u"txtCampo24"_qs), u"[DATE] resta com'è"_qs);
    // The footer's date and time match the fixture's clock.
    EXPECT_EQ(prints.card.value(u"txtCalce"_qs), u"Stampa eseguita in data 15/03/2026 alle ore 10:30:00"_qs);
    // The printed card carries 50 named entries.
    EXPECT_EQ(prints.card.size(), 50);

    click(editor().cmdAnteprima);
    EXPECT_EQ(prints.cardCalls.last(), u"preview"_qs);

    // The PDF question is answered Yes, so the file is opened.
    messages.answers = {mrYes};
    click(editor().cmdPDF);
    const QString pdf = orv::platform::programFile(u"Cliente.pdf"_qs);
    // The PDF goes to Cliente.pdf in the program folder.
    EXPECT_EQ(prints.cardCalls.last(), u"pdf "_qs + pdf);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Confirmation);
    EXPECT_EQ(messages.last().text,
              u"L'esportazione della scheda in PDF è terminata con successo.\r\n\r\nSi vuole aprire il file?"_qs);
    EXPECT_EQ(shell.opened, QStringList{u'"' + pdf + u'"'});

    // A failed export was reported by the engine: no question.
    messages.clear();
    // When the engine fails there is no question, and the file is not opened again: the open count
    // stays at one.
    prints.pdfSucceeds = false;
    click(editor().cmdPDF);
    EXPECT_TRUE(messages.calls.empty());
    EXPECT_EQ(shell.opened.size(), 1);
}

TEST_F(EditorTest, HelpWindowWithTheEditorsTitleAndElevenParagraphs)
{
    QString title, text;
    // The script copies the help window's title and text for the checks below.
    modal.scripts[u"frmGuida"_qs] = [&](Form& f) {
        auto& g = static_cast<TfrmGuida&>(f);
        title = g.lblTitolo.text();
        text = g.txtGuida.text();
    };
    click(editor().cmdGuida);
    EXPECT_EQ(modal.shown, QStringList{u"frmGuida"_qs});
    EXPECT_EQ(title, u"Archivio Clienti e impianti."_qs);
    // Paragraphs are split at CRLF blank lines. Each must begin with its fixed opening, and the
    // sixth shows the notice with placeholders.
    const QStringList paragraphs = text.split(u"\r\n\r\n"_qs);
    ASSERT_EQ(paragraphs.size(), 11);
    const char* const openings[] = {
        "L'archivio dei Clienti e degli impianti è utile per velocizzare",
        "Nell'archivio anagrafico è possibile annotare",
        "La scheda del Cliente consente, inoltre,",
        "Per inserire una scheda in archivio,",
        "Quando si compila la scheda di un Cliente",
        "Al Cliente può essere inviata una e-mail con l'avviso",
        "Il pulsante Duplica è utile",
        "Per trovare le schede dei Clienti in archivio",
        "Appositi pulsanti consentono di controllare",
        "La funzione Allega file è usata per abbinare alla scheda di ciascun Cliente fino a tre file di qualsiasi genere",
        "La scheda di ogni singolo Cliente può essere stampata",
    };
    for (int i = 0; i < 11; ++i) { EXPECT_TRUE(paragraphs[i].startsWith(QString::fromUtf8(openings[i]))) << i; }
    EXPECT_TRUE(paragraphs[5].contains(u"Gentilissimo Sig. XYZ"_qs));
    EXPECT_TRUE(paragraphs[5].contains(u"entro la data del GG/MM/AAAA."_qs));
}

TEST_F(EditorTest, ClosingShowsTheMainMenuAndDropsUnsavedValues)
{
    typeInto(editor().txtCliente, u"non salvato"_qs);
    // Exit hides the editor and shows the main menu without asking about the unsaved name.
    click(editor().cmdEsci);
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(frmAvvio->isVisible());
    EXPECT_TRUE(messages.calls.empty());
    frmAvvio->hide();
    // Showing the editor again blanks it.
    showAndActivate(editor());
    EXPECT_EQ(editor().txtCliente.text(), QString());
    // Closing the frame also shows the main menu.
    editor().close();  // the frame's close does the same
    EXPECT_TRUE(frmAvvio->isVisible());
}

// A paste loses the blanks and line breaks around it before the field's length takes it,
// and a printed IBAN the blanks between its groups: the codes arrive whole, are stored
// whole, and the IBAN passes its check.
TEST_F(EditorTest, ACodePastedWithBlanksAroundItArrivesWhole)
{
    const QString iban = u"IT60X0542811101000000123456"_qs;
    // Each paste goes through the field's menu. Blanks, tabs, line breaks and non-breaking blanks
    // around a code are dropped, and lower case is raised; the blanks between a printed IBAN's
    // groups of four go too.
    const struct {
        Edit* field;
        const char* pasted;
        QString kept;
    } cases[] = {
        {&editor().txtCodFisc, " RSSMRA80A01H501U", u"RSSMRA80A01H501U"_qs},
        {&editor().txtCodFisc, "\r\nrssmra80a01h501u \r\n", u"RSSMRA80A01H501U"_qs},
        {&editor().txtCapRes, "\t00184 ", u"00184"_qs},
        {&editor().txtCapRes, "\xa0" "00184\xa0", u"00184"_qs},  // a web page's non-breaking blanks
        {&editor().txtIban, "IT60X0542811101000000123456", iban},
        {&editor().txtIban, " it60 x054 2811 1010 0000 0123 456\r\n", iban},
        {&editor().txtIban, "IT60 X054 2811 1010 0000 0123 456", iban},
    };
    for (const auto& c : cases) {
        c.field->setText(QString());
        c.field->setFocus();
        pasteByMenu(*c.field, QString::fromLatin1(c.pasted));
        EXPECT_EQ(c.field->text(), c.kept) << c.pasted;
    }
    // A text grouped otherwise keeps its blanks: it is no printed IBAN.
    editor().txtIban.setText(QString());
    // Groups that are not the printed ones keep their blanks.
    pasteByMenu(editor().txtIban, u"IT 60 X05"_qs);
    EXPECT_EQ(editor().txtIban.text(), u"IT 60 X05"_qs);
    editor().txtIban.setText(QString());
    // The printed IBAN is pasted again, so the card carries the whole code when it is saved.
    pasteByMenu(editor().txtIban, u"IT60 X054 2811 1010 0000 0123 456"_qs);

    typeInto(editor().txtCliente, u"Rossi Mario"_qs);
    // The due date is set directly so the save passes its checks.
    editor().txtDataScade.setText(u"31/12/2026"_qs);
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{u"La scheda corrente è stata inserita in archivio."_qs});
    // Both codes are stored as pasted: whole and without blanks.
    EXPECT_EQ(TCliente::decode(archiveBytes()).Iban, iban);
    EXPECT_EQ(TCliente::decode(archiveBytes()).CodFisc, u"RSSMRA80A01H501U"_qs);

    // The checker finds it valid, and takes a printed IBAN pasted into it whole too.
    modal.scripts[u"frmIban"_qs] = [&](Form& f) {
        auto& checker = static_cast<orv::kit::TfrmIban&>(f);
        // The checker opens with the field's IBAN.
        EXPECT_EQ(checker.txtIban.text(), iban);
        click(checker.btnControlla);
    };
    click(editor().btnIban);
    EXPECT_EQ(takeTexts(), QStringList{u"L'IBAN digitato è VALIDO."_qs});
    modal.scripts[u"frmIban"_qs] = [&](Form& f) {
        auto& checker = static_cast<orv::kit::TfrmIban&>(f);
        checker.txtIban.setText(QString());
        // A printed IBAN pasted into the checker's own field also loses its blanks and line
        // breaks.
        pasteByMenu(checker.txtIban, u"\r\nIT60 X054 2811 1010 0000 0123 456 "_qs);
        EXPECT_EQ(checker.txtIban.text(), iban);
        click(checker.btnControlla);
    };
    click(editor().btnIban);
    EXPECT_EQ(takeTexts(), QStringList{u"L'IBAN digitato è VALIDO."_qs});
}

TEST_F(EditorTest, CheckersOpenWithTheFieldsValue)
{
    // Records, for each checker window, the text its entry held when shown.
    QMap<QString, QString> seen;
    for (const char* name : {"frmCodFisc", "frmPartitaIva", "frmCarta", "frmIban"}) {
        modal.scripts[QString::fromLatin1(name)] = [&seen](Form& f) {
            seen[f.objectName()] = static_cast<orv::kit::CheckerForm&>(f).entry().text();
        };
    }
    // btnCodFisc opens the checker that fits what the field holds: empty or 16 characters open
    // frmCodFisc, while 11 digits open frmPartitaIva. An IBAN typed with a blank reaches its
    // checker upper-cased and without the blank.
    const struct {
        Control* button;
        Edit* field;
        const char* typed;
        const char* window;
        const char* value;
    } cases[] = {
        {&editor().btnCodFisc, &editor().txtCodFisc, "", "frmCodFisc", ""},
        {&editor().btnCodFisc, &editor().txtCodFisc, "rssmra80a01l219x", "frmCodFisc", "RSSMRA80A01L219X"},
        {&editor().btnCodFisc, &editor().txtCodFisc, "01234567890", "frmPartitaIva", "01234567890"},
        {&editor().btnPartitaIva, &editor().txtPartitaIva, "0123456789", "frmPartitaIva", "0123456789"},
        {&editor().btnCarta, &editor().txtCarta, "4111111111111111", "frmCarta", "4111111111111111"},
        {&editor().btnIban, &editor().txtIban, "it60 x054", "frmIban", "IT60X054"},
    };
    for (const auto& c : cases) {
        c.field->setText(QString());
        typeInto(*c.field, QString::fromUtf8(c.typed));
        // Cleared before each click, so only this click's window and value count.
        modal.shown.clear();
        seen.clear();
        click(*c.button);
        EXPECT_EQ(modal.shown, QStringList{QString::fromLatin1(c.window)}) << c.typed;
        EXPECT_EQ(seen.value(QString::fromLatin1(c.window)), QString::fromUtf8(c.value)) << c.typed;
    }
}

TEST_F(EditorTest, AttachmentsGoThroughTheAttachWindowAndReachTheArchiveWithSave)
{
    writeArchive({kRossi});
    click(editor().cmdPrimo);
    QStringList shownValues;
    // The script records the tag and values the attach window shows, types a new description in
    // the first row and applies it.
    modal.scripts[u"frmAllegaCartella"_qs] = [&](Form& f) {
        auto& a = static_cast<TfrmAllegaCartella&>(f);
        shownValues = {a.lblMemory.text(), a.rows[0].txtFile.text(), a.rows[0].txtDesc.text(), a.rows[1].txtFile.text()};
        a.rows[0].txtDesc.setFocus();
        a.rows[0].txtDesc.selectAll();
        keys(a, u"Foto caldaia"_qs);
        click(a.btnApplica);
    };
    click(editor().cmdFile);
    // The window shows the loaded card's attachment in its first row and an empty second row.
    EXPECT_EQ(shownValues, QStringList({u"clienti"_qs, u"foto.jpg"_qs, u"Foto"_qs, QString()}));
    EXPECT_EQ(editor().lblDesc01.text(), u"Foto caldaia"_qs);
    EXPECT_EQ(TCliente::decode(archiveBytes()).Desc01, u"Foto"_qs);  // not before Save
    click(editor().cmdSalva);
    // Save writes the applied description and keeps the file name.
    EXPECT_EQ(TCliente::decode(archiveBytes()).Desc01, u"Foto caldaia"_qs);
    EXPECT_EQ(TCliente::decode(archiveBytes()).File01, u"foto.jpg"_qs);
}

} // namespace

// A text dragged from another program onto the name field is read from that program once
// per drag, whether the field has the focus (its highlight drawn around it) or another
// one has, whether the pointer comes onto it over the caption and the highlight, and
// whether the window loses the keyboard and gets it back meanwhile: each read is a
// transfer of the whole text. What is dropped is the text judged.
TEST_F(EditorTest, ADraggedTextIsReadOnceWhereverTheFocusIs)
{
    // The number of accesses CountingMime counts for one full read of its text; every expected
    // count is a multiple of it.
    const int perRead = CountingMime::callsPerRead();
    ASSERT_GT(perRead, 0);
    QWindow* window = editor().windowHandle();
    ASSERT_TRUE(window);
    QWidget* name = editor().txtCliente.widget();
    // The name field's rectangle in window coordinates; the drag path follows its vertical centre.
    const QRect field(name->mapTo(&editor(), QPoint(0, 0)), name->size());
    const int y = field.center().y();
    // From the caption on its left, over the highlight's edge, into the text and along it.
    const QList<QPoint> path{{field.left() - 14, y}, {field.left() - 2, y}, {field.left() + 1, y},
                             {field.left() + 4, y}, {field.left() + 30, y}, {field.center().x(), y}};
    // 10 × 1024 × 1024 characters, far beyond the name field's 50.
    const QString tenMegabytes(10 * 1024 * 1024, u'x');
    const QString fits = u"Rossi Mario & Figli"_qs;
    // Eight runs: the focus on the name or on the notes, the keyboard kept or lost during the
    // drag, and a text that fits or one that does not.
    for (const bool nameFocused : {true, false})
        for (const bool keyboardLost : {false, true})
            for (const QString* text : {&fits, &tenMegabytes}) {
                const std::string what = std::string(nameFocused ? "the name focused" : "the notes focused")
                                         + (keyboardLost ? ", the keyboard lost meanwhile" : "") + ", "
                                         + std::to_string(text->size()) + " characters";
                // New blanks the name before each drag.
                click(editor().cmdNuovo);
                (nameFocused ? editor().txtCliente : editor().txtNote).setFocus();
                ASSERT_EQ(focusIs(editor().txtCliente), nameFocused) << what;
                CountingMime mime;
                mime.perRead = perRead;
                mime.setText(*text);
                for (int i = 0; i < path.size(); ++i) {
                    // The window loses activation before the third move and gets it back before
                    // the fifth, so the first two moves inside the text happen without the
                    // keyboard.
                    if (keyboardLost && i == 2) setWindowActive(*window, false);
                    if (keyboardLost && i == 4) setWindowActive(*window, true);
                    dragMoveInWindow(*window, mime, path[i]);
                }
                const DragAnswer dropped = dropInWindow(*window, mime, path.back());
                // The text must be read exactly once over the whole drag and drop; the message
                // shows how many whole reads there were.
                EXPECT_EQ(mime.reads, perRead) << what << ": the dragged text read " << mime.reads / perRead
                                               << " times";
                // Only the text that fits is accepted; the long one is refused, and the name stays
                // empty.
                const bool taken = text == &fits;
                EXPECT_EQ(dropped.accepted, taken) << what;
                EXPECT_EQ(editor().txtCliente.text(), taken ? fits : QString()) << what;
            }
}
