// The article editor through its real controls: keys and clicks as a user gives them.
#include "window_fixture.h"

#include "kit/dialogs/allegacartella.h"
#include "shell/avvio.h"
#include "kit/dialogs/guida.h"
#include "warehouse/datipneumatici.h"
#include "warehouse/giacenza.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

using namespace orv::kit;
using namespace orv::platform::ui;
using namespace orv::shell;
using namespace orv::warehouse;

using namespace orv::platform::ui;
using orv::test::article;
using orv::test::MessageCall;
using orv::test::WarehouseWindowTest;

namespace {

// Text shown after Save appends a new record to the archive.
const QString kAppended = u"La scheda corrente è stata inserita in archivio."_qs;
// Text shown after Save overwrites the record at the card's current position.
const QString kSaved = u"Le modifiche apportate alla scheda corrente sono state salvate in archivio."_qs;
// Information text given by any arrow command when the archive holds no record.
const QString kEmpty = u"L'archivio non contiene nessuna scheda."_qs;
// Warning text given whenever navigation, Save or Duplicate cannot reach the archive; the tests
// expect it in a Warning box.
const QString kEditorAccess = u"Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\rAccertarsi di possedere "
                        u"i privilegi di scrittura nella cartella di installazione del programma."_qs;

// Full record used by several tests; its figures agree with each other: value 25,00 is cost 2,50
// times stock 10, and 12,20 is price 10,00 plus 22% VAT.
const TArticolo kEditorValvola = article({{&TArticolo::Codice, "V-1"},       {&TArticolo::Tipologia, "Ricambi"},
                                    {&TArticolo::Marca, "ACME"},        {&TArticolo::Modello, "X1"},
                                    {&TArticolo::Costo, "2,50"},        {&TArticolo::Giacenza, "10"},
                                    {&TArticolo::Valore, "25,00"},      {&TArticolo::Prezzo, "10,00"},
                                    {&TArticolo::PercIva, "22"},        {&TArticolo::Prezzo_con_Iva, "12,20"},
                                    {&TArticolo::Sottoscorta, "5"},     {&TArticolo::Altezza, "10 cm"},
                                    {&TArticolo::Scadenza, "2027"},     {&TArticolo::File01, "carichi.ods"},
                                    {&TArticolo::Desc01, "Carichi"},    {&TArticolo::Cartella, "cartella"},
                                    {&TArticolo::CartellaDesc, "desc"}, {&TArticolo::Note, "nota"}});
// Record whose stock holds a decimal ("7,5"), which Save later rounds to a whole number.
const TArticolo kEditorTubo = article({{&TArticolo::Codice, "T-2"}, {&TArticolo::Giacenza, "7,5"}});
// Record with just a code and a description, used as a plain middle record for navigation.
const TArticolo kEditorServizio = article({{&TArticolo::Codice, "S-3"}, {&TArticolo::Descrizione, "Manutenzione"}});

// Fixture over the warehouse editor window that sends real key and focus events instead of setting
// fields directly, so the key filters and leave handlers run.
class EditorTest : public WarehouseWindowTest {
protected:
    // Focuses the control first because keys are sent to the editor window and reach whichever
    // control holds the focus.
    void typeInto(Control& c, const QString& text)
    {
        // Without this the keys would land in the control that last had the focus.
        c.setFocus();
        keys(editor(), text);
    }
    // The field emptied, then typed into.
    void retype(Edit& e, const QString& text)
    {
        // The field is emptied before typing because keys typed into a number field are added to
        // its current text, such as the "0" or "0,00" of a cleared card.
        e.setFocus();
        e.setText(QString());
        keys(editor(), text);
    }
    // Compares by address, so it is true only for that very control.
    bool focusIs(const Control& c) const { return editor().focusedControl() == &c; }
    // Looks up an edit by its object name, so a misspelt name finds no control.
    Edit& edit(const char* name) const { return editor().control<Edit>(QString::fromLatin1(name)); }
};

// Checks the static layout: field widths and alignment, the highlight frame each field has, the
// order of the command column and which controls take no focus.
TEST_F(EditorTest, WindowLayoutAsDesigned)
{
    TfrmMagazzino& e = editor();
    // Exact caption text, including the leading space.
    EXPECT_EQ(e.caption(), u" Orvanta 4.0 - Magazzino Articoli"_qs);
    EXPECT_TRUE(e.windowState() & Qt::WindowMaximized);
    // Status panel text of a freshly shown window with a cleared card.
    EXPECT_EQ(e.panInfo.text(), u"Pronto per archiviare una nuova scheda..."_qs);
    // Each edit's maximum length is its record field's width; numbers are centred or right-aligned.
    const struct {
        const char* name;
        int maxLength;
        Qt::Alignment align;
    } fields[] = {
        {"txtCodice", 30, Qt::AlignLeft},        {"txtTipologia", 250, Qt::AlignLeft},
        {"txtMarca", 250, Qt::AlignLeft},        {"txtModello", 250, Qt::AlignLeft},
        {"txtDescrizione", 250, Qt::AlignLeft},  {"txtAccessori", 250, Qt::AlignLeft},
        {"txtFornitore", 250, Qt::AlignLeft},    {"txtRecapiti", 50, Qt::AlignLeft},
        {"txtData", 50, Qt::AlignLeft},          {"txtDocumento", 250, Qt::AlignLeft},
        {"txtOrdine", 250, Qt::AlignLeft},       {"txtGiacenza", 15, Qt::AlignHCenter},
        {"txtSottoscorta", 15, Qt::AlignHCenter}, {"txtCosto", 15, Qt::AlignRight},
        {"txtValore", 15, Qt::AlignRight},       {"txtPrezzo", 15, Qt::AlignRight},
        {"txtPercIva", 2, Qt::AlignHCenter},     {"txtPrezzo_con_Iva", 15, Qt::AlignRight},
        {"txtCollocazione", 250, Qt::AlignLeft}, {"txtNote", 250, Qt::AlignLeft},
    };
    for (const auto& f : fields) {
        Edit& field = edit(f.name);
        EXPECT_EQ(field.maxLength(), f.maxLength) << f.name;
        // Only the horizontal bits are compared, so any vertical alignment flags do not matter.
        EXPECT_EQ(field.lineEdit()->alignment() & Qt::AlignHorizontal_Mask, f.align) << f.name;
        ASSERT_TRUE(field.highlight()) << f.name;
        // The highlight frame is named "eff" plus the edit's name after its three-letter prefix,
        // for example txtCodice gives effCodice.
        EXPECT_EQ(field.highlight()->name(), u"eff"_qs + field.name().mid(3));
    }
    // The command column top to bottom, then the arrows; no picture command takes the focus.
    const char* const column[] = {"cmdNuovo", "cmdDuplica",     "cmdFile",    "cmdSalva", "cmdTrova", "cmdStampa",
                                  "cmdPDF",   "cmdSottoscorta", "cmdEsporta", "cmdGuida", "cmdEsci"};
    int lastY = 0;
    for (const char* name : column) {
        Control* c = e.findControl(QString::fromLatin1(name));
        // Every command in the column shares the same left edge.
        EXPECT_EQ(c->left(), 814) << name;
        EXPECT_GT(c->top(), lastY) << name;
        lastY = c->top();
        EXPECT_EQ(c->widget()->focusPolicy(), Qt::NoFocus) << name;
    }
    // The web command sits between the PDF and below-stock commands vertically but is not part of
    // the checked column list.
    EXPECT_LT(e.cmdWeb.top(), e.cmdSottoscorta.top());
    EXPECT_GT(e.cmdWeb.top(), e.cmdPDF.top());
    for (Image* arrow : {&e.cmdPrimo, &e.cmdIndietro, &e.cmdAvanti, &e.cmdUltimo})
        EXPECT_EQ(arrow->widget()->focusPolicy(), Qt::NoFocus);
    // The position label lies between the back and forward arrows.
    EXPECT_LT(e.cmdIndietro.left(), e.lblPosizione.left());
    EXPECT_GT(e.cmdAvanti.left(), e.lblPosizione.left());
    const std::pair<Button*, const char*> buttons[] = {
        {&e.btnAggiungi, "+"},     {&e.btnSottrai, "-"},        {&e.btnValore, "Calcola valore"},
        {&e.btnCalcola, "Calcola"}, {&e.btnScorpora, "Scorpora"}, {&e.btnPneumatici, "Altre informazioni"}};
    for (const auto& [b, caption] : buttons) EXPECT_EQ(b->text(), QString::fromUtf8(caption));
    // These labels carry data that has no edit of its own (extra data and attachments) and are
    // never shown on the card.
    for (Label* hidden : {&e.memConsumo, &e.memAderenza, &e.memRumore, &e.memOnde, &e.lblFile01, &e.lblFile02,
                          &e.lblFile03, &e.lblDesc01, &e.lblDesc02, &e.lblDesc03, &e.lblCartella, &e.lblCartellaDesc})
        EXPECT_FALSE(hidden->visible()) << hidden->name().toStdString();
}

// Loads a record and then checks that New, and also showing the window again, reset every edit and
// hidden label to the cleared state.
TEST_F(EditorTest, ShowingAndNewGiveAClearedCard)
{
    writeArchive({kEditorValvola});
    click(editor().cmdPrimo);
    ASSERT_EQ(editor().lblPosizione.text(), u"1"_qs);
    // The extra-data label memConsumo shows the record's Altezza field.
    EXPECT_EQ(editor().memConsumo.text(), u"10 cm"_qs);
    EXPECT_EQ(editor().lblCartella.text(), u"cartella"_qs);

    click(editor().cmdNuovo);
    // On a cleared card amount fields hold "0,00", whole-number fields hold "0", and all other
    // edits are empty.
    const QStringList amounts = {"txtCosto", "txtValore", "txtPrezzo", "txtPrezzo_con_Iva"};
    const QStringList wholes = {"txtGiacenza", "txtSottoscorta", "txtPercIva"};
    for (const auto& c : editor().controls()) {
        const QString n = c->name();
        if (auto* e = dynamic_cast<Edit*>(c.get())) {
            EXPECT_EQ(e->text(), amounts.contains(n) ? u"0,00"_qs : wholes.contains(n) ? u"0"_qs : QString()) << n.toStdString();
        }
        // Each hidden data label is emptied as well, so no extra data or attachments carry over
        // into the new card.
        if (auto* l = dynamic_cast<Label*>(c.get()); l && !l->visible()) { EXPECT_EQ(l->text(), QString()) << n.toStdString(); }
    }
    EXPECT_EQ(editor().lblPosizione.text(), QString());
    EXPECT_TRUE(focusIs(editor().txtCodice));
    // The focused code field shows its highlight frame at once.
    EXPECT_TRUE(editor().findControl(u"effCodice"_qs)->visible());
    EXPECT_TRUE(messages.calls.empty());

    // Every show of the window clears the card again.
    click(editor().cmdUltimo);
    editor().hide();
    showAndActivate(editor());
    EXPECT_EQ(editor().txtCodice.text(), QString());
    EXPECT_EQ(editor().txtCosto.text(), u"0,00"_qs);
    EXPECT_EQ(editor().lblPosizione.text(), QString());
}

// Walks Save from an empty code to a first append, then an overwrite of that record with its
// derived fields recomputed, then a second append.
TEST_F(EditorTest, SaveChecksTheCodeThenAppendsAndOverwrites)
{
    click(editor().cmdSalva);
    // With no code, one Warning box with Ok and Cancel appears, the focus moves to the code field,
    // and no archive file is created.
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().buttons, mbOk | mbCancel);
    EXPECT_EQ(messages.last().text, u"Attenzione: per salvare la scheda è necessario indicare il codice articolo."_qs);
    EXPECT_TRUE(focusIs(editor().txtCodice));
    EXPECT_FALSE(QFile::exists(orv::platform::programFile(TArticolo::kFileName)));
    messages.clear();

    // The cleared card with the code A1.
    typeInto(editor().txtCodice, u" A1 "_qs);
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kAppended});
    EXPECT_EQ(editor().lblPosizione.text(), u"1"_qs);
    // Each record takes 4874 bytes. Every field is stored as a length byte followed by its
    // characters, the rest being zeros; for example "A1" puts byte 2 at offset 0 and 'A','1' at
    // offsets 1 and 2.
    QByteArray expected(4874, '\0');
    const auto put = [&](int offset, const char* text) {
        expected[offset] = char(qstrlen(text));
        expected.replace(offset + 1, int(qstrlen(text)), text);
    };
    put(0, "A1");
    // The four amount fields of the cleared card are stored as "0,00" at these offsets.
    for (int offset : {1639, 1655, 2173, 2192}) put(offset, "0,00");
    // The three whole-number fields are stored as "0" at these offsets.
    for (int offset : {2189, 2459, 2475}) put(offset, "0");
    EXPECT_EQ(archiveBytes(), expected);

    // Saved again: the same record is overwritten, the price with VAT and the value recomputed
    // whatever they held.
    edit("txtPrezzo").setText(u"10"_qs);
    edit("txtPercIva").setText(u"22"_qs);
    edit("txtPrezzo_con_Iva").setText(u"99,00"_qs);
    edit("txtCosto").setText(u"2,5"_qs);
    edit("txtGiacenza").setText(u"3"_qs);
    edit("txtValore").setText(u"1,00"_qs);
    click(editor().cmdSalva);
    EXPECT_EQ(takeTexts(), QStringList{kSaved});
    // Still one record: the card's position 1 made Save overwrite it instead of appending.
    ASSERT_EQ(archiveBytes().size(), 4874);
    const TArticolo saved = stored()[0];
    // 10 plus 22% VAT gives 12,20; the typed 99,00 is replaced.
    EXPECT_EQ(saved.Prezzo_con_Iva, u"12,20"_qs);
    // Cost 2,5 times stock 3 gives 7,50; the typed 1,00 is replaced.
    EXPECT_EQ(saved.Valore, u"7,50"_qs);
    EXPECT_EQ(editor().txtPrezzo_con_Iva.text(), u"12,20"_qs);
    EXPECT_EQ(editor().txtValore.text(), u"7,50"_qs);

    // A second card is appended behind the first.
    click(editor().cmdNuovo);
    typeInto(editor().txtCodice, u"B2"_qs);
    click(editor().cmdSalva);
    EXPECT_EQ(editor().lblPosizione.text(), u"2"_qs);
    // The new card had no position, so Save appended and the file doubled to two records.
    EXPECT_EQ(archiveBytes().size(), 2 * 4874);
}

// Checks that Save refuses text that is not a number, rounds the stock, and still saves after the
// price calculation warns.
TEST_F(EditorTest, SaveRoundsTheStockAndGoesOnAfterACalculationWarning)
{
    writeArchive({kEditorTubo});
    click(editor().cmdPrimo);
    EXPECT_EQ(editor().txtGiacenza.text(), u"7,5"_qs); // an import left decimals
    // A blank below-stock quantity is stored as "0" further down.
    edit("txtSottoscorta").setText(u" "_qs);
    // What is no number is refused by name, and nothing is written.
    edit("txtPrezzo").setText(u"1,2,3"_qs);
    click(editor().cmdSalva);
    // The warning names the field and the text that was refused.
    EXPECT_EQ(takeTexts(), QStringList{orv::kit::notANumberMessage(u"Prezzo"_qs, u"1,2,3"_qs)});
    // The stored price is unchanged, so the refused Save wrote nothing.
    EXPECT_EQ(stored()[0].Prezzo, kEditorTubo.Prezzo);
    // A comma alone is the amount rule's "0,00" but no number for Calcola: in a field
    // that does not hold the focus it makes Calcola warn and reset its three fields, and
    // Save goes on.
    edit("txtCodice").setFocus();
    edit("txtPrezzo").setText(u","_qs);
    click(editor().cmdSalva);
    // Two messages in order: the calculation warning, then the confirmation that the record was
    // overwritten.
    EXPECT_EQ(takeTexts(), QStringList({orv::warehouse::kCalcolaWarning, kSaved}));
    const TArticolo saved = stored()[0];
    // The stock 7,5 is rounded to 8 on Save, both in the archive and on screen.
    EXPECT_EQ(saved.Giacenza, u"8"_qs);
    EXPECT_EQ(saved.Sottoscorta, u"0"_qs);
    EXPECT_EQ(saved.Prezzo, u"0,00"_qs);
    // Price, VAT rate and price with VAT come back as zeros after the calculation warning reset
    // them.
    EXPECT_EQ(saved.PercIva, u"0"_qs);
    EXPECT_EQ(saved.Prezzo_con_Iva, u"0,00"_qs);
    EXPECT_EQ(editor().txtGiacenza.text(), u"8"_qs);

    // A stock that is not a number is refused by name in a warning box.
    const QByteArray before = archiveBytes();
    edit("txtGiacenza").setText(u"dieci"_qs);
    click(editor().cmdSalva);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, orv::kit::notANumberMessage(u"Giacenza"_qs, u"dieci"_qs));
    EXPECT_EQ(archiveBytes(), before);
}

// Checks that Duplicate needs a saved card, then turns it into an unsaved copy that keeps its data
// but loses its attachments.
TEST_F(EditorTest, DuplicateTurnsTheSavedCardIntoANewOneWithoutAttachments)
{
    // On a new card, Duplicate refuses with a Warning box.
    click(editor().cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, u"Attenzione: la duplicazione di una scheda può avvenire soltanto dopo che questa è "
                                    u"stata inserita in archivio."_qs);
    messages.clear();

    writeArchive({kEditorTubo, kEditorServizio, kEditorTubo, kEditorValvola});
    click(editor().cmdUltimo);
    ASSERT_EQ(editor().lblPosizione.text(), u"4"_qs);
    // The focus is put elsewhere so the later check shows that Duplicate moves it to the code
    // field.
    editor().txtNote.setFocus();
    click(editor().cmdDuplica);
    EXPECT_EQ(takeTexts(), QStringList{u"E' ora possibile apportare le proprie modifiche alla scheda corrente.\n\r\n\r"
                                       u"Al termine premere Salva per inserire la scheda in archivio."_qs});
    // The position is cleared, so the next Save appends instead of overwriting record 4.
    EXPECT_EQ(editor().lblPosizione.text(), QString());
    EXPECT_TRUE(focusIs(editor().txtCodice));
    EXPECT_EQ(editor().memConsumo.text(), u"10 cm"_qs); // the extra data stay
    click(editor().cmdSalva);
    // The copy is appended as record 5 of 5.
    EXPECT_EQ(editor().lblPosizione.text(), u"5"_qs);
    const QList<TArticolo> all = stored();
    ASSERT_EQ(all.size(), 5);
    TArticolo copy = kEditorValvola;
    // The copy equals the source except for the first attachment and the folder and their
    // descriptions, which come back empty.
    copy.File01 = copy.Desc01 = copy.Cartella = copy.CartellaDesc = QString();
    EXPECT_EQ(all[4].values(), copy.values());
    // The source record 4 is left as it was.
    EXPECT_EQ(all[3].values(), kEditorValvola.values());
}

// Table-driven check of every arrow from a new card, the first card and the last card, on an empty
// archive and on a three-record one.
TEST_F(EditorTest, NavigationInEachCase)
{
    enum Start { NewCard, First, Last };
    const struct {
        int records;
        Start start;
        const char* command;
        const char* position;
        // True when the case expects the empty-archive Information box instead of silence.
        bool emptyMessage;
    } cases[] = {
        {0, NewCard, "cmdPrimo", "", true},    {0, NewCard, "cmdUltimo", "", true},
        {0, NewCard, "cmdAvanti", "", true},   {0, NewCard, "cmdIndietro", "", true},
        {3, NewCard, "cmdAvanti", "1", false}, {3, NewCard, "cmdIndietro", "1", false},
        {3, First, "cmdIndietro", "1", false}, {3, First, "cmdAvanti", "2", false},
        {3, Last, "cmdAvanti", "3", false},    {3, Last, "cmdIndietro", "2", false},
    };
    const TArticolo articles[] = {kEditorValvola, kEditorTubo, kEditorServizio};
    for (const auto& c : cases) {
        // The start is printed as its enum number: 0 new card, 1 first, 2 last.
        SCOPED_TRACE(std::string(c.command) + " from " + std::to_string(c.start) + " of " + std::to_string(c.records));
        // The file is removed before each case so that no records from an earlier case remain.
        QFile::remove(orv::platform::programFile(TArticolo::kFileName));
        writeArchive(QList<TArticolo>(articles, articles + c.records));
        click(editor().cmdNuovo);
        if (c.start == First) click(editor().cmdPrimo);
        if (c.start == Last) click(editor().cmdUltimo);
        // Messages raised while reaching the start are dropped, so only the arrow under test is
        // checked.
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
        // Checks that the shown code belongs to the record at the 1-based position, for example
        // position 2 shows "T-2".
        if (!pos.isEmpty()) { EXPECT_EQ(editor().txtCodice.text(), articles[pos.toInt() - 1].Codice); }
    }
    // A loaded card shows all 32 fields.
    click(editor().cmdPrimo);
    // Reading every control through the archive layout returns exactly the stored values of record
    // 1.
    EXPECT_EQ(orv::archive::readControls(orv::kit::FormView(editor()), TArticolo::layout()), kEditorValvola.values());
}

// With the archive blocked, checks that each command that reads or writes it gives the access
// warning and leaves the card new.
TEST_F(EditorTest, ArchiveFailuresShowTheAccessMessageInAWarningBox)
{
    blockArchive();
    for (Control* c : std::initializer_list<Control*>{&editor().cmdPrimo, &editor().cmdIndietro, &editor().cmdAvanti,
                                                      &editor().cmdUltimo, &editor().cmdSalva}) {
        // Save needs a code; without it the missing-code warning would appear instead of the
        // access warning.
        if (c == &editor().cmdSalva) typeInto(editor().txtCodice, u"A1"_qs);
        click(*c);
        ASSERT_EQ(messages.calls.size(), 1u) << c->name().toStdString();
        EXPECT_EQ(messages.last().kind, MessageCall::Warning);
        EXPECT_EQ(messages.last().text, kEditorAccess);
        messages.clear();
    }
    // None of the failed commands loaded a record.
    EXPECT_EQ(editor().lblPosizione.text(), QString()); // still a new card
    // Duplicate of a card that claims a position: the same warning box; the card is new now.
    editor().lblPosizione.setText(u"1"_qs);
    editor().lblFile01.setText(u"a.txt"_qs);
    click(editor().cmdDuplica);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, kEditorAccess);
    // Even though the archive could not be reached, the card is left new: no position and no
    // attachment.
    EXPECT_EQ(editor().lblPosizione.text(), QString());
    EXPECT_EQ(editor().lblFile01.text(), QString());
}

// Checks the Enter order through all twenty edits and the key filters of the number fields.
TEST_F(EditorTest, EnterWalksTheChainAndNumberFieldsFilterTheirKeys)
{
    const char* const chain[] = {"txtCodice",     "txtTipologia", "txtMarca",    "txtModello",       "txtDescrizione",
                                 "txtAccessori",  "txtFornitore", "txtRecapiti", "txtData",          "txtDocumento",
                                 "txtOrdine",     "txtGiacenza",  "txtSottoscorta", "txtCosto",      "txtValore",
                                 "txtPrezzo",     "txtPercIva",   "txtPrezzo_con_Iva", "txtCollocazione", "txtNote",
                                 "txtCodice"};
    editor().txtCodice.setFocus();
    for (const char* name : chain) {
        ASSERT_EQ(editor().focusedControl()->name(), QString::fromLatin1(name));
        // The highlight frame follows the focus.
        EXPECT_TRUE(editor().focusedControl()->highlight()->visible()) << name;
        key(editor(), Qt::Key_Return);
    }

    // Whole numbers take digits only, amounts a comma too; only Enter moves on.
    const std::pair<const char*, const char*> typed[] = {
        {"txtGiacenza", "12"}, {"txtSottoscorta", "12"}, {"txtPercIva", "12"},
        {"txtCosto", "1,2"},   {"txtValore", "1,2"},     {"txtPrezzo", "1,2"}, {"txtPrezzo_con_Iva", "1,2"}};
    for (const auto& [name, result] : typed) {
        Edit& e = edit(name);
        e.setText(QString());
        // The same keys go into each number field: whole fields keep the digits "12", amount
        // fields also keep the comma, giving "1,2"; the letter, space and minus are dropped.
        typeInto(e, u"1a ,-2"_qs);
        const QString r = QString::fromLatin1(result);
        EXPECT_EQ(e.text(), r) << name;
        // Backspace removes the last character, for example "1,2" becomes "1,".
        press(e, Qt::Key_Backspace);
        // Because Home is swallowed, the next "9" lands at the end: "1," becomes "1,9".
        press(e, Qt::Key_Home); // swallowed: the caret stays at the end
        keys(editor(), u"9"_qs);
        EXPECT_EQ(e.text(), r.chopped(1) + u'9') << name;
        press(e, Qt::Key_Left);
        press(e, Qt::Key_Delete);
        press(e, Qt::Key_Right);
        // After Left, Delete and Right the text ends as the typed result without its last
        // character, for example "1,9" becomes "1,".
        EXPECT_EQ(e.text(), r.chopped(1)) << name;
        press(e, Qt::Key_Tab);
        // Tab does not move the focus out of a number field.
        EXPECT_EQ(editor().focusedControl(), &e) << name;
    }
    // A text field takes every key; Tab moves the focus as usual.
    typeInto(editor().txtNote, u"a,b-1"_qs);
    EXPECT_EQ(editor().txtNote.text(), u"a,b-1"_qs);
    press(editor().txtNote, Qt::Key_Tab);
    EXPECT_NE(editor().focusedControl(), &editor().txtNote);
}

// Checks the normal form a number field gets when the focus leaves it, with no messages shown.
TEST_F(EditorTest, LeavingANumberFieldWritesItsNormalForm)
{
    const struct {
        const char *field, *text, *result;
    } cases[] = {
        {"txtCosto", "0,00006", "0,0001"}, {"txtCosto", "0,00004", "0,00"},  {"txtValore", "", "0,00"},
        {"txtPrezzo", "5", "5,00"},        {"txtPrezzo_con_Iva", "1,5", "1,50"}, {"txtCosto", "12,3456", "12,3456"},
        {"txtCosto", ",", "0,00"},         {"txtGiacenza", "3,6", "4"},      {"txtSottoscorta", "007", "7"},
        {"txtPercIva", "", "0"},           {"txtGiacenza", "abc", "0"},
    };
    for (const auto& c : cases) {
        Edit& e = edit(c.field);
        e.setFocus();
        // Set without key events, as a paste would be, so the key filter does not run and only the
        // leave handling does.
        e.setText(QString::fromUtf8(c.text)); // pasted
        editor().txtNote.setFocus();
        EXPECT_EQ(e.text(), QString::fromUtf8(c.result)) << c.field << " " << c.text;
        // The highlight frame goes away together with the focus.
        EXPECT_FALSE(e.highlight()->visible());
    }
    EXPECT_TRUE(messages.calls.empty());
}

// Checks the price with VAT, removing VAT and stock value buttons, and the reset after an invalid
// VAT rate.
TEST_F(EditorTest, PriceAndValueButtons)
{
    retype(edit("txtPrezzo"), u"100"_qs);
    retype(edit("txtPercIva"), u"22"_qs);
    click(editor().btnCalcola);
    EXPECT_EQ(editor().txtPrezzo.text(), u"100,00"_qs); // normalised on leaving
    // 100 plus 22% gives 122,00.
    EXPECT_EQ(editor().txtPrezzo_con_Iva.text(), u"122,00"_qs);
    edit("txtPrezzo_con_Iva").setText(u"100,00"_qs);
    click(editor().btnScorpora);
    // Removing VAT: 100 / 1,22 = 81,967..., shown as 81,97.
    EXPECT_EQ(editor().txtPrezzo.text(), u"81,97"_qs);
    retype(edit("txtCosto"), u"1,2345"_qs);
    retype(edit("txtGiacenza"), u"3"_qs);
    click(editor().btnValore);
    // Cost 1,2345 times stock 3 = 3,7035, shown rounded to 3,70.
    EXPECT_EQ(editor().txtValore.text(), u"3,70"_qs);
    EXPECT_TRUE(messages.calls.empty());

    // Set directly so leave handling does not change "x" to "0" before the calculation.
    edit("txtPercIva").setText(u"x"_qs);
    click(editor().btnCalcola);
    EXPECT_EQ(takeTexts(), QStringList{orv::warehouse::kCalcolaWarning});
    // The invalid rate makes Calcola warn, zero the price and move the focus to the price with
    // VAT.
    EXPECT_EQ(editor().txtPrezzo.text(), u"0,00"_qs);
    EXPECT_TRUE(focusIs(editor().txtPrezzo_con_Iva));
}

// Checks the stock window that "+" and "-" open: it changes only the editor's stock, and the
// archive only changes on Save.
TEST_F(EditorTest, StockWindowAddsOrSubtractsIntoTheEditorOnly)
{
    writeArchive({kEditorValvola});
    click(editor().cmdPrimo);
    // "+" with 5: the editor's stock becomes 15; the archive still holds 10 until Save.
    modal.scripts[u"frmGiacenza"_qs] = [](Form& f) {
        auto& g = static_cast<TfrmGiacenza&>(f);
        EXPECT_EQ(g.caption(), u" Aggiornamento giacenza"_qs);
        EXPECT_EQ(g.lblAggiunta.text(), u"Quantità da aggiungere:"_qs);
        // The window opens with the editor's current stock as both the stock and the total.
        EXPECT_EQ(g.txtGiacenza.text(), u"10"_qs);
        EXPECT_EQ(g.txtTotale.text(), u"10"_qs);
        EXPECT_EQ(g.txtAggiunta.text(), u"0"_qs);
        g.txtAggiunta.setFocus();
        g.txtAggiunta.setText(QString());
        keys(g, u"5"_qs);
        // Aggiorna works out the total itself, so Totale need not be clicked first.
        click(g.btnAggiorna); // computes the total itself
    };
    click(editor().btnAggiungi);
    EXPECT_EQ(modal.shown, QStringList{u"frmGiacenza"_qs});
    EXPECT_EQ(editor().txtGiacenza.text(), u"15"_qs);
    // The stored record still holds 10 because Save was not clicked.
    EXPECT_EQ(stored()[0].Giacenza, u"10"_qs);

    // "-" below zero; an empty stock starts from "0".
    edit("txtGiacenza").setText(u" "_qs);
    modal.scripts[u"frmGiacenza"_qs] = [](Form& f) {
        auto& g = static_cast<TfrmGiacenza&>(f);
        EXPECT_EQ(g.lblAggiunta.text(), u"Quantità da sottrarre:"_qs);
        EXPECT_EQ(g.txtGiacenza.text(), u"0"_qs);
        // Typing into the "0" field gives "02", which turns into "2" once the focus leaves.
        g.txtGiacenza.setFocus();
        keys(g, u"2"_qs);
        // Enter moves from the stock to the quantity, and from the quantity to the total button.
        key(g, Qt::Key_Return);
        EXPECT_EQ(g.focusedControl(), &g.txtAggiunta);
        EXPECT_EQ(g.txtGiacenza.text(), u"2"_qs); // "02" on leaving
        g.txtAggiunta.setText(QString());
        keys(g, u"5"_qs);
        key(g, Qt::Key_Return);
        EXPECT_EQ(g.focusedControl(), &g.btnTotale);
        click(g.btnTotale);
        // 2 minus 5 gives -3: the stock can go below zero.
        EXPECT_EQ(g.txtTotale.text(), u"-3"_qs);
        click(g.btnAggiorna);
    };
    click(editor().btnSottrai);
    EXPECT_EQ(editor().txtGiacenza.text(), u"-3"_qs);

    // Annulla writes nothing; a seventeenth digit starts the field again; an empty quantity
    // becomes "0" on leaving.
    modal.scripts[u"frmGiacenza"_qs] = [](Form& f) {
        auto& g = static_cast<TfrmGiacenza&>(f);
        g.txtAggiunta.setFocus();
        g.txtAggiunta.setText(QString());
        // Sixteen digits are accepted as they are.
        keys(g, u"1234567890123456"_qs);
        EXPECT_EQ(g.txtAggiunta.text(), u"1234567890123456"_qs);
        // A seventeenth digit starts the field again, leaving just "7".
        keys(g, u"7"_qs);
        EXPECT_EQ(g.txtAggiunta.text(), u"7"_qs);
        // A letter and a comma are dropped; the field takes digits only.
        keys(g, u"x,"_qs);
        EXPECT_EQ(g.txtAggiunta.text(), u"7"_qs);
        press(g.txtAggiunta, Qt::Key_Backspace);
        g.txtGiacenza.setFocus();
        // The quantity emptied by Backspace becomes "0" on leaving, so the total stays at the
        // stock -3.
        EXPECT_EQ(g.txtAggiunta.text(), u"0"_qs);
        click(g.btnTotale);
        EXPECT_EQ(g.txtTotale.text(), u"-3"_qs);
        // Chiudi closes without writing the total back to the editor.
        click(g.btnChiudi);
    };
    click(editor().btnSottrai);
    EXPECT_EQ(editor().txtGiacenza.text(), u"-3"_qs);
}

// Checks the extra-data window: it reads and trims the hidden labels, writes them back on Applica
// only, and reaches the archive only with Save.
TEST_F(EditorTest, ExtraDataGoThroughTheirWindowAndReachTheArchiveWithSave)
{
    writeArchive({kEditorValvola});
    click(editor().cmdPrimo);
    // The spaces are there to show that the window trims the value before showing it.
    editor().memRumore.setText(u"  2 m "_qs);
    modal.scripts[u"frmDatiPneumatici"_qs] = [](Form& f) {
        auto& d = static_cast<TfrmDatiPneumatici&>(f);
        EXPECT_EQ(d.caption(), u" Altre informazioni"_qs);
        EXPECT_EQ(QStringList({d.txtConsumo.text(), d.txtAderenza.text(), d.txtRumore.text(), d.txtOnde.text()}),
                  QStringList({"10 cm", "", "2 m", "2027"}));
        EXPECT_EQ(d.focusedControl(), &d.txtConsumo);
        EXPECT_EQ(d.txtOnde.maxLength(), 30);
        // Enter moves through the four edits in order, then to Applica.
        for (Edit* next : {&d.txtAderenza, &d.txtRumore, &d.txtOnde}) {
            key(d, Qt::Key_Return);
            EXPECT_EQ(d.focusedControl(), next);
        }
        // Enter selects the text in the edit it moves to, so End is pressed first to keep typing
        // from replacing it.
        key(d, Qt::Key_End);  // Enter brought the focus with the text selected
        keys(d, u" fine 2028"_qs);
        key(d, Qt::Key_Return);
        EXPECT_EQ(d.focusedControl(), &d.btnApplica);
        d.txtAderenza.setText(u" 5 cm "_qs);
        click(d.btnApplica);
    };
    click(editor().btnPneumatici);
    // Applica trims the value before putting it back into the editor's label.
    EXPECT_EQ(editor().memAderenza.text(), u"5 cm"_qs);
    EXPECT_EQ(editor().memOnde.text(), u"2027 fine 2028"_qs);
    // Before Save the record still has no Larghezza.
    EXPECT_EQ(stored()[0].Larghezza, QString()); // stored only by Save
    click(editor().cmdSalva);
    // Save stores memAderenza as Larghezza, memRumore as Lunghezza and memOnde as Scadenza.
    EXPECT_EQ(stored()[0].Larghezza, u"5 cm"_qs);
    EXPECT_EQ(stored()[0].Lunghezza, u"2 m"_qs);
    EXPECT_EQ(stored()[0].Scadenza, u"2027 fine 2028"_qs);

    modal.scripts[u"frmDatiPneumatici"_qs] = [](Form& f) {
        auto& d = static_cast<TfrmDatiPneumatici&>(f);
        d.txtConsumo.setText(u"altro"_qs);
        // Annulla drops the change, so memConsumo keeps its earlier value.
        click(d.btnAnnulla);
    };
    click(editor().btnPneumatici);
    EXPECT_EQ(editor().memConsumo.text(), u"10 cm"_qs);
}

// Checks that the attach window gets the card's attachments and that its changes reach the hidden
// labels and, with Save, the archive.
TEST_F(EditorTest, AttachmentsGoThroughTheAttachWindow)
{
    writeArchive({kEditorValvola});
    click(editor().cmdPrimo);
    modal.scripts[u"frmAllegaCartella"_qs] = [](Form& f) {
        auto& a = static_cast<TfrmAllegaCartella&>(f);
        // The window is labelled with the archive's section name.
        EXPECT_EQ(a.lblMemory.text(), u"magazzino"_qs);
        EXPECT_EQ(a.rows[0].txtFile.text(), u"carichi.ods"_qs);
        EXPECT_EQ(a.rows[0].txtDesc.text(), u"Carichi"_qs);
        // Row index 2 is the third attachment, shown in lblDesc03.
        a.rows[2].txtDesc.setText(u"Terzo"_qs);
        click(a.btnApplica);
    };
    click(editor().cmdFile);
    EXPECT_EQ(editor().lblDesc03.text(), u"Terzo"_qs);
    click(editor().cmdSalva);
    EXPECT_EQ(stored()[0].Desc03, u"Terzo"_qs);
    // Attachments that were not changed are stored as they were.
    EXPECT_EQ(stored()[0].File01, u"carichi.ods"_qs);
}

// Checks that the web search needs a brand and builds its query from brand and model.
TEST_F(EditorTest, WebSearchWithBrandAndModel)
{
    click(editor().cmdWeb);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, u"Attenzione: per poter effettuare una ricerca sul Web è necessario compilare il "
                                    u"campo relativo alla marca dell'articolo."_qs);
    EXPECT_TRUE(focusIs(editor().txtMarca));
    // No search is opened while the brand is missing.
    EXPECT_TRUE(shell.opened.isEmpty());
    // The warning left the focus on the brand field, so these keys go straight into it.
    keys(editor(), u"ACME"_qs);
    click(editor().cmdWeb);
    typeInto(editor().txtModello, u"X1"_qs);
    click(editor().cmdWeb);
    // The query is brand, a space and model, in quotes; with no model the trailing space stays.
    EXPECT_EQ(shell.opened, QStringList({u"\"https://www.google.com/search?q=ACME \""_qs,
                                         u"\"https://www.google.com/search?q=ACME X1\""_qs}));
}

// Checks that the printed card and the PDF use the values on screen, and that the PDF question
// opens the file only on Yes.
TEST_F(EditorTest, CardPrintAndPdfShowTheValuesOnScreen)
{
    typeInto(editor().txtCodice, u" A1 "_qs);
    // Below-stock 5 is printed with its unit text appended: "5 pezzi rimasti".
    retype(edit("txtSottoscorta"), u"5"_qs);
    editor().memOnde.setText(u"12/2027"_qs);
    click(editor().cmdStampa);
    // The card is set to portrait and then sent to the printer.
    EXPECT_EQ(prints.cardCalls, QStringList({"portrait", "print"}));
    EXPECT_EQ(prints.card[u"txtTitolo"_qs], u"SCHEDA ARTICOLO"_qs);
    EXPECT_EQ(prints.card[u"titCampo01"_qs], u"Codice articolo:"_qs);
    EXPECT_EQ(prints.card[u"txtCampo01"_qs], u"A1"_qs);
    EXPECT_EQ(prints.card[u"titCampo15"_qs], u"Preavviso sottoscorta:"_qs);
    EXPECT_EQ(prints.card[u"txtCampo15"_qs], u"5 pezzi rimasti"_qs);
    EXPECT_EQ(prints.card[u"titCampo17"_qs], u"Aliquota IVA:"_qs);
    // Field 16 holds the price as shown, "0,00" on a cleared card.
    EXPECT_EQ(prints.card[u"txtCampo16"_qs], u"0,00"_qs);
    EXPECT_EQ(prints.card[u"titCampo23"_qs], u"Scadenza:"_qs);
    EXPECT_EQ(prints.card[u"txtCampo23"_qs], u"12/2027"_qs);
    EXPECT_EQ(prints.card[u"titCampo24"_qs], u"Note:"_qs);
    EXPECT_EQ(prints.card[u"txtCalce"_qs], u"Stampa eseguita in data 15/03/2026 alle ore 10:30:00"_qs);
    // Titles, values, header and footer add up to 50 entries on the card.
    EXPECT_EQ(prints.card.size(), 50);
    EXPECT_TRUE(messages.calls.empty());

    // PDF: written to "Articolo.pdf", then offered for opening; No leaves it unopened.
    prints.cardCalls.clear();
    // One answer is used per PDF question, in order: the first export is not opened, the second
    // is.
    messages.answers = {mrNo, mrYes};
    click(editor().cmdPDF);
    click(editor().cmdPDF);
    const QString pdf = orv::platform::programFile(u"Articolo.pdf"_qs);
    // Each export sets portrait again and writes to the same file.
    EXPECT_EQ(prints.cardCalls, QStringList({"portrait", "pdf " + pdf, "portrait", "pdf " + pdf}));
    ASSERT_EQ(messages.calls.size(), 2u);
    EXPECT_EQ(messages.last().kind, MessageCall::Confirmation);
    EXPECT_EQ(messages.last().text, u"L'esportazione della scheda in PDF è terminata con successo.\r\n\r\n"
                                    u"Si vuole aprire il file?"_qs);
    // Only the export answered Yes opened the file, quoted.
    EXPECT_EQ(shell.opened, QStringList{u'"' + pdf + u'"'});
    // A failed export has been reported by the report engine: no question.
    messages.clear();
    // When the export fails, no opening question is asked.
    prints.pdfSucceeds = false;
    click(editor().cmdPDF);
    EXPECT_TRUE(messages.calls.empty());
}

// Checks the help text, the status-panel hints on hover, and that closing brings back the start
// window.
TEST_F(EditorTest, HelpHintsAndClosing)
{
    QString title;
    QStringList paragraphs;
    modal.scripts[u"frmGuida"_qs] = [&](Form& f) {
        auto& g = static_cast<TfrmGuida&>(f);
        title = g.lblTitolo.text();
        // Paragraphs are split on a blank line written as "\r\n\r\n".
        paragraphs = g.txtGuida.text().split(u"\r\n\r\n"_qs);
    };
    click(editor().cmdGuida);
    EXPECT_EQ(title, u"Magazzino Articoli."_qs);
    const char* const starts[] = {"L'applicazione Magazzino Articoli permette di gestire",
                                  "Per inserire una nuova scheda", "Il pulsante Duplica",
                                  "La catalogazione della merce", "Il campo Giacenza", "Il pulsante Calcola",
                                  "Il campo Avviso sottoscorta", "Il campo Tipologia", "Il campo Note",
                                  "Le ricerche funzionano anche con chiave parziale", "Il pulsante Cerca sul Web",
                                  "L'utente del software ha la possibilità di allegare fino a tre file",
                                  "La scheda di ogni singolo prodotto"};
    ASSERT_EQ(paragraphs.size(), 13);
    // Each of the 13 paragraphs is matched by its opening words, in order.
    for (int i = 0; i < 13; ++i) EXPECT_TRUE(paragraphs[i].startsWith(QString::fromUtf8(starts[i]))) << i;

    hover(editor().cmdWeb);
    EXPECT_EQ(editor().panInfo.text(), u"Cerca sul Web, tramite Google, informazioni relative all'articolo corrente."_qs);
    // Hovering over an edit leaves the previous hint in the panel.
    hover(editor().txtCodice); // fields leave it as it is
    EXPECT_FALSE(editor().panInfo.text().isEmpty());
    // A bare point of the window clears the hint.
    hover(editor(), QPoint(2, 2));
    EXPECT_EQ(editor().panInfo.text(), QString());
    const std::pair<Control*, const char*> hints[] = {
        {&editor().btnScorpora, "Scorpora il prezzo lordo dell'articolo corrente calcolando l'imponibile in base "
                                "all'aliquota IVA indicata."},
        {&editor().btnPneumatici, "Registra ulteriori informazioni sul prodotto corrente."},
        {&editor().cmdSottoscorta, "Visualizza l'elenco dei materiali in esaurimento."},
        {&editor().cmdIndietro, "Visualizza la scheda precedente in archivio."},
    };
    for (const auto& [c, text] : hints) {
        hover(*c);
        EXPECT_EQ(editor().panInfo.text(), QString::fromUtf8(text));
        // Hovering over the picture clears the hint between commands, so each hint is seen freshly
        // set.
        hover(*editor().findControl(u"imgMagazzino"_qs));
        EXPECT_EQ(editor().panInfo.text(), QString());
    }

    click(editor().cmdEsci);
    EXPECT_FALSE(editor().isVisible());
    // Closing the editor hides it and shows the start window again.
    EXPECT_TRUE(frmAvvio->isVisible());
}

} // namespace
