// A day's typing in every editor, as a user does it: the editor opened from the main menu,
// the focus brought into each number and amount field with Enter along the window's chain
// and with Tab where the field before it lets Tab through, a value typed over what the
// field shows, Save, and the record read back from the archive.
#include "gui/doubles.h"

#include "customers/cliente.h"
#include "customers/clienti.h"
#include "customers/contrattorecord.h"
#include "customers/contratto.h"
#include "ddt/ddt.h"
#include "ddt/menuddt.h"
#include "ddt/recordddt.h"
#include "documents/menuanno.h"
#include "kit/listwindow.h"
#include "jobs/lavoro.h"
#include "jobs/menulavoro.h"
#include "jobs/scheda.h"
#include "kit/input.h"
#include "quotes/menupreventivi.h"
#include "quotes/preventivi.h"
#include "quotes/preventivo.h"
#include "schedule/scadenza.h"
#include "schedule/scadenzario.h"
#include "shell/avvio.h"
#include "shell/startup.h"
#include "warehouse/articolo.h"
#include "warehouse/magazzino.h"

#include <QFontMetrics>
#include <QApplication>
#include <QLineEdit>

#include <functional>
#include <vector>

#include "qstring_printer.h"

using namespace orv::platform::ui;

namespace orv::test {
namespace {

// One number or amount field: the field whose Enter leads to it (none where no Enter
// does), what is typed and what Save stores.
struct NumberField {
    const char* name;
    const char* enterFrom;
    const char* typed;
    const char* stored;
};

struct EditorCase {
    const char* editor;
    // Opens the editor as the user does and returns it, active, on a blank card.
    std::function<Form&()> open;
    // Fills what Save asks for besides the number fields.
    std::function<void(Form&)> prepare;
    // The archive file of the program folder and its records.
    QString file;
    const archive::RecordLayout* layout;
    std::vector<NumberField> fields;
    // An amount field and what Save's refusal calls it; none where the editor has none.
    const char* amount = nullptr;
    const char* amountCaption = nullptr;
};

class TypingTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        shell::createStartWindows();
        shell::frmAvvio->hide();
    }
    void TearDown() override
    {
        shell::destroyStartWindows();
        GuiTest::TearDown();
    }

    // The value the record shown by the editor holds, in the archive, for the field a
    // control shows.
    QString storedValue(const EditorCase& c, const Form& editor, const QString& control) const
    {
        const qint64 position = editor.control<Label>(u"lblPosizione"_qs).text().toLongLong();
        const QByteArray bytes = readFile(c.file);
        const qint64 size = c.layout->size();
        if (position < 1 || position * size > bytes.size()) return u"<no record %1>"_qs.arg(position);
        const QStringList values = c.layout->decode(bytes.mid((position - 1) * size, size));
        for (int i = 0; i < c.layout->fieldCount(); ++i)
            if (c.layout->field(i).control == control) return values[i];
        return u"<no field>"_qs;
    }

    // The control before (`forward`: after) `field` in its window's Tab order.
    static Control* tabNeighbour(Control& field, bool forward)
    {
        QWidget* w = field.widget();
        const auto step = [forward](QWidget* x) { return forward ? x->nextInFocusChain() : x->previousInFocusChain(); };
        for (QWidget* p = step(w); p && p != w; p = step(p)) {
            if (!p->isVisible() || !p->isEnabled() || !(p->focusPolicy() & Qt::TabFocus)) continue;
            Control* c = controlOf(p);
            if (c && c != &field && c->form() == field.form()) return c;
        }
        return nullptr;
    }

    // Types the value into the focused field and saves; Save shows its information only,
    // and the archive holds the value.
    void typeAndSave(const EditorCase& c, Form& editor, const NumberField& f, const char* way)
    {
        messages.clear();
        keys(editor, QString::fromLatin1(f.typed));
        click(editor.control<Image>(u"cmdSalva"_qs));
        for (const MessageCall& m : messages.calls)
            EXPECT_EQ(m.kind, MessageCall::Information) << c.editor << " " << f.name << " " << way << ": " << m.text.toStdString();
        EXPECT_EQ(storedValue(c, editor, QString::fromLatin1(f.name)), QString::fromUtf8(f.stored))
            << c.editor << " " << f.name << " typed " << f.typed << " after " << way;
    }

    // Every editor with its number and amount fields.
    std::vector<EditorCase> editorCases()
    {
        using shell::frmAvvio;
        const auto text = [](Form& f, const char* name, const char* value) {
            f.control<Edit>(QString::fromLatin1(name)).setText(QString::fromUtf8(value));
        };
        const auto listValue = [](Form& f, const char* name, const char* value) {
            f.control<ComboEdit>(QString::fromLatin1(name)).setText(QString::fromUtf8(value));
        };
        const auto fromMenu = [](Image& picture, Form& editor) -> Form& {
            frmAvvio->show();
            click(picture);
            showAndActivate(editor);
            return editor;
        };
        const auto fromYearMenu = [](Image& picture, Form& menu, Edit& year, Control& open, Form& editor) -> Form& {
            frmAvvio->show();
            click(picture);
            showAndActivate(menu);
            year.setText(u"2026"_qs);
            click(open);
            showAndActivate(editor);
            return editor;
        };
        const auto document = [=](Image& picture, documents::YearMenu& menu, Form& editor) -> Form& {
            fromYearMenu(picture, menu, menu.txtAnnoPreventivi, menu.btnApriPreventivi, editor);
            click(editor.control<Image>(u"cmdNuovo"_qs));
            return editor;
        };
        const auto prepareDocument = [=](Form& f) { text(f, "txtCliente", "Rossi Mario"); };
        // The header's VAT numbers and rate, and the rows of the first page.
        const std::vector<NumberField> documentFields = {
            {"txtIvaDitta", "txtProvDitta", "01234567897", "01234567897"},
            {"txtIvaCliente", "txtProvCliente", "12345678903", "12345678903"},
            {"txtPercIva", nullptr, "10", "10"},
            {"txtQuant01", nullptr, "3", "3"},
            {"txtPrezzo01", "txtDesc01", "20", "20,00"},
            {"txtPercSconto01", "txtPrezzo01", "10", "10"},
            {"txtQuant02", nullptr, "2,5", "2,5"},
            {"txtPrezzo02", "txtDesc02", "12,5", "12,50"},
            {"txtPercSconto02", "txtPrezzo02", "5", "5"},
        };
        return {
            {"clienti",
             [=]() -> Form& { return fromMenu(frmAvvio->imgClienti, *customers::frmClienti); },
             [=](Form& f) {
                 text(f, "txtCliente", "Rossi Mario");
                 text(f, "txtDataScade", "31/12/2026");
             },
             customers::TCliente::kFileName,
             &customers::TCliente::layout(),
             {
                 {"txtCarta", "txtCodFisc", "4539578763621486", "4539578763621486"},
                 {"txtPartitaIva", "txtScadeCarta", "01234567897", "01234567897"},
                 {"txtPreavviso", nullptr, "15", "15"},
             }},
            {"contratto",
             [=]() -> Form& { return fromMenu(frmAvvio->imgContratti, *customers::frmContratto); },
             [=](Form& f) {
                 text(f, "txtDitta", "Termoservice");
                 text(f, "txtCliente", "Rossi Mario");
                 text(f, "txtNumContratto", "1");
                 text(f, "txtData", "15/03/2026");
             },
             customers::TContratto::kFileName,
             &customers::TContratto::layout(),
             {
                 {"txtPartitaIva", "txtDitta", "01234567897", "01234567897"},
                 {"txtPartitaIvaCli", "txtCapCli", "12345678903", "12345678903"},
                 {"txtTotale", "txtDurata", "150", "150,00"},
                 {"txtImpCanone", "txtPeriodicita", "12,5", "12,50"},
             },
             "txtTotale",
             "Totale corrispettivo"},
            {"magazzino",
             [=]() -> Form& { return fromMenu(frmAvvio->imgMagazzino, *warehouse::frmMagazzino); },
             [=](Form& f) { text(f, "txtCodice", "ART-1"); },
             warehouse::TArticolo::kFileName,
             &warehouse::TArticolo::layout(),
             {
                 {"txtGiacenza", "txtOrdine", "7", "7"},
                 {"txtSottoscorta", "txtGiacenza", "3", "3"},
                 {"txtCosto", "txtSottoscorta", "12,5", "12,50"},
                 // Save computes the value from the cost and the stock.
                 {"txtValore", "txtCosto", "1", "87,50"},
                 {"txtPrezzo", "txtValore", "20", "20,00"},
                 {"txtPercIva", "txtPrezzo", "22", "22"},
                 // Save computes the price with VAT from the price and the rate.
                 {"txtPrezzo_con_Iva", "txtPercIva", "1", "24,40"},
             },
             "txtCosto",
             "Costo"},
            {"lavoro",
             [=]() -> Form& {
                 return fromYearMenu(frmAvvio->imgSchedeLavoro, *jobs::frmMenuLavoro, jobs::frmMenuLavoro->txtAnnoLavoro,
                                     jobs::frmMenuLavoro->btnApriLavoro, *jobs::frmLavoro);
             },
             [=](Form& f) {
                 text(f, "txtMarca", "Vaillant");
                 text(f, "txtCliente", "Rossi Mario");
                 text(f, "txtNumScheda", "1");
                 text(f, "txtData", "15/03/2026");
             },
             u"2026.lav"_qs,
             &jobs::TSchedaLavoro::layout(),
             {
                 {"txtTotFattura", "txtFattura", "150", "150,00"},
             },
             "txtTotFattura",
             "Importo totale"},
            {"scadenzario",
             [=]() -> Form& {
                 Form& f = fromMenu(frmAvvio->imgScadenzario, *schedule::frmScadenzario);
                 schedule::frmScadenzario->txtAnno.setFocus();
                 keys(f, u"2026"_qs);
                 click(schedule::frmScadenzario->btnApri);
                 return f;
             },
             [=](Form& f) {
                 listValue(f, "txtGiorno", "15");
                 listValue(f, "txtMese", "Marzo");
                 listValue(f, "txtOreApp", "10");
                 listValue(f, "txtMinutiApp", "30");
                 text(f, "txtPagatore", "Rossi Mario");
                 text(f, "txtBeneficiario", "Enel");
                 text(f, "txtDettagli", "Bolletta");
             },
             u"2026.sca"_qs,
             &schedule::TScadenza::layout(),
             {
                 {"txtAvviso", "txtMinutiApp", "5", "5"},
                 {"txtCosto", "txtOfficina", "150", "150,00"},
             },
             "txtCosto",
             "Importo in euro"},
            {"preventivi",
             [=]() -> Form& { return document(frmAvvio->imgPreventivi, *quotes::frmMenuPreventivi, *quotes::frmPreventivi); },
             prepareDocument,
             u"2026.pre"_qs,
             &quotes::TPreventivo::layout(),
             documentFields,
             "txtQuant01",
             "Quant. (riga 1)"},
            {"ddt",
             [=]() -> Form& { return document(frmAvvio->imgDDT, *ddt::frmMenuDDT, *ddt::frmDDT); },
             prepareDocument,
             u"2026.ddt"_qs,
             &ddt::TDDT::layout(),
             documentFields,
             "txtQuant01",
             "Quant. (riga 1)"},
        };
    }
};

TEST_F(TypingTest, EveryNumberFieldReachedByEnterOrTabStoresWhatWasTypedOverIt)
{
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        c.prepare(editor);
        // By Enter first, on the blank card; then by Tab, over what the first Save stored.
        for (const NumberField& f : c.fields) {
            if (!f.enterFrom) continue;
            Control& from = *editor.findControl(QString::fromLatin1(f.enterFrom));
            from.setFocus();
            press(from, Qt::Key_Return);
            ASSERT_EQ(editor.focusedControl(), editor.findControl(QString::fromLatin1(f.name)))
                << c.editor << ": Enter in " << f.enterFrom;
            typeAndSave(c, editor, f, "Enter");
        }
        for (const NumberField& f : c.fields) {
            Control& field = *editor.findControl(QString::fromLatin1(f.name));
            // Tab from the field before it, or Shift+Tab from the one after it; a number
            // field swallows both, every other field passes them on.
            bool reached = false;
            for (const bool forward : {true, false}) {
                Control* from = tabNeighbour(field, !forward);
                ASSERT_TRUE(from) << c.editor << " " << f.name;
                // A key that opened a dialog (the due date's picker) took the activation.
                QApplication::setActiveWindow(&editor);
                from->setFocus();
                press(*from, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
                if (editor.focusedControl() == from) continue;
                ASSERT_EQ(editor.focusedControl(), &field) << c.editor << ": Tab in " << from->name().toStdString();
                typeAndSave(c, editor, f, forward ? "Tab" : "Shift+Tab");
                reached = true;
                break;
            }
            EXPECT_TRUE(reached || f.enterFrom) << c.editor << " " << f.name << ": neither Enter nor Tab reaches it";
        }
        editor.close();
    }
}

// Typing "1,2,3" passes the filter, as the comma does: Save refuses the field by name and
// writes nothing, and the text stays for correction.
TEST_F(TypingTest, SaveRefusesAnAmountThatIsNoNumberAndWritesNothing)
{
    for (const EditorCase& c : editorCases()) {
        if (!c.amount) continue;
        Form& editor = c.open();
        c.prepare(editor);
        auto& field = editor.control<Edit>(QString::fromLatin1(c.amount));
        field.setFocus();
        keys(editor, u"1,2,3"_qs);
        const QByteArray before = readFile(c.file);
        messages.clear();
        click(editor.control<Image>(u"cmdSalva"_qs));
        ASSERT_EQ(messages.calls.size(), 1u) << c.editor;
        EXPECT_EQ(messages.last().kind, MessageCall::Warning) << c.editor;
        // The value and the field named; the documents say so as their calculation does.
        EXPECT_TRUE(messages.last().text.startsWith(u"Attenzione: il valore \"1,2,3\" del campo \"%1\" non \u00e8 un numero"_qs
                                                         .arg(QString::fromUtf8(c.amountCaption))))
            << c.editor << ": " << messages.last().text.toStdString();
        EXPECT_TRUE(messages.last().text.endsWith(u"La scheda non \u00e8 stata salvata. Correggere il valore e premere di nuovo Salva."_qs))
            << c.editor;
        EXPECT_EQ(readFile(c.file), before) << c.editor;
        EXPECT_EQ(editor.focusedControl(), &field) << c.editor;
        EXPECT_EQ(field.text(), u"1,2,3"_qs) << c.editor;
        editor.close();
    }
}

// Through the real clipboard: the customer's note on one line whatever breaks it held, a
// paste cut at the note's limit taken back by Ctrl+Z, and the digits only of exponent
// forms and letters pasted into amounts, with the stock typed beside them kept.
TEST_F(TypingTest, APasteIsTypedOnOneLineThroughTheFieldsFilterAndUndoneAsOneStep)
{
    std::vector<EditorCase> all = editorCases();
    const auto editorCase = [&](const char* name) -> const EditorCase& {
        for (const EditorCase& c : all)
            if (qstrcmp(c.editor, name) == 0) return c;
        throw std::logic_error(name);
    };
    const EditorCase& customers = editorCase("clienti");
    auto& clienti = static_cast<customers::TfrmClienti&>(customers.open());
    customers.prepare(clienti);
    const std::pair<const char*, const char*> notes[] = {
        {"riga uno\r\nriga due", "riga uno riga due"},
        {"riga uno\rriga due\r", "riga uno riga due"},
        {"riga uno\n\nriga due", "riga uno  riga due"},
    };
    for (const auto& [pasted, stored] : notes) {
        clienti.txtPreavviso.setFocus();
        press(clienti.txtPreavviso, Qt::Key_Return);
        ASSERT_EQ(clienti.focusedControl(), &clienti.txtNote);
        pasteByKeys(clienti.txtNote, QString::fromLatin1(pasted));
        click(clienti.cmdSalva);
        EXPECT_EQ(storedValue(customers, clienti, u"txtNote"_qs), QString::fromLatin1(stored)) << pasted;
    }
    clienti.txtPreavviso.setFocus();
    press(clienti.txtPreavviso, Qt::Key_Return);
    pasteByKeys(clienti.txtNote, QString(300, u'x'));
    EXPECT_EQ(clienti.txtNote.text(), QString(250, u'x'));
    press(clienti.txtNote, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(clienti.txtNote.text(), u"riga uno  riga due"_qs);
    clienti.close();

    const EditorCase& articles = editorCase("magazzino");
    auto& magazzino = static_cast<warehouse::TfrmMagazzino&>(articles.open());
    articles.prepare(magazzino);
    magazzino.txtOrdine.setFocus();
    press(magazzino.txtOrdine, Qt::Key_Return);
    keys(magazzino, u"7"_qs);
    const std::pair<const char*, const char*> costs[] = {{"1E16", "116,00"}, {"12abc", "12,00"}, {"9,5E-1", "9,51"}};
    for (const auto& [pasted, shown] : costs) {
        magazzino.txtSottoscorta.setFocus();
        press(magazzino.txtSottoscorta, Qt::Key_Return);
        ASSERT_EQ(magazzino.focusedControl(), &magazzino.txtCosto);
        pasteByMenu(magazzino.txtCosto, QString::fromLatin1(pasted));
        press(magazzino.txtCosto, Qt::Key_Return);  // leaves it: the amount rule
        EXPECT_EQ(magazzino.txtCosto.text(), QString::fromLatin1(shown)) << pasted;
        messages.clear();
        click(magazzino.cmdSalva);
        for (const MessageCall& m : messages.calls) EXPECT_EQ(m.kind, MessageCall::Information) << m.text.toStdString();
        EXPECT_EQ(storedValue(articles, magazzino, u"txtCosto"_qs), QString::fromLatin1(shown)) << pasted;
        EXPECT_EQ(storedValue(articles, magazzino, u"txtGiacenza"_qs), u"7"_qs) << pasted;
    }
    magazzino.close();

    const EditorCase& schedule = editorCase("scadenzario");
    auto& scadenzario = static_cast<schedule::TfrmScadenzario&>(schedule.open());
    schedule.prepare(scadenzario);
    scadenzario.txtAvviso.setText(u"5"_qs);
    scadenzario.txtOfficina.setFocus();
    press(scadenzario.txtOfficina, Qt::Key_Return);
    pasteByMenu(scadenzario.txtCosto, u"9E15"_qs);
    click(scadenzario.cmdSalva);
    EXPECT_EQ(storedValue(schedule, scadenzario, u"txtCosto"_qs), u"915,00"_qs);
}

// A 43-character name and a 250-character note loaded into the customer's card show their
// first characters, in the focused field and in the others.
TEST_F(TypingTest, ALoadedLongValueShowsItsBeginning)
{
    customers::TCliente card;
    card.Cliente = QString::fromUtf8("Nicol\u00f2 D'Angel\u00f2 Costruzioni Meccaniche Srl");
    for (int i = 0; card.Note.size() < 250; ++i) card.Note += u"annotazione%1 "_qs.arg(i);
    card.Note.truncate(250);
    writeFile(customers::TCliente::kFileName, card.encode());
    auto& clienti = *customers::frmClienti;
    shell::frmAvvio->show();
    click(shell::frmAvvio->imgClienti);
    showAndActivate(clienti);
    ASSERT_EQ(clienti.focusedControl(), &clienti.txtCliente);
    click(clienti.cmdUltimo);
    ASSERT_EQ(clienti.txtNote.text(), card.Note);
    for (Edit* field : {&clienti.txtCliente, &clienti.txtNote}) {
        QLineEdit* le = field->lineEdit();
        EXPECT_EQ(le->cursorPositionAt(QPoint(4, le->height() / 2)), 0) << field->name().toStdString();
    }
}

// A stored note that holds a line break (written by an older program) does not make the
// finder's rows two lines high.
TEST_F(TypingTest, AResultRowIsOneLineHighWhateverTheRecordHolds)
{
    customers::TCliente broken, plain;
    broken.Cliente = u"Bianchi Anna"_qs;
    broken.Note = u"riga uno\r\nriga due"_qs;
    plain.Cliente = u"Rossi Mario"_qs;
    plain.Note = u"una riga"_qs;
    writeFile(customers::TCliente::kFileName, broken.encode() + plain.encode());
    auto& clienti = *customers::frmClienti;
    shell::frmAvvio->show();
    click(shell::frmAvvio->imgClienti);
    showAndActivate(clienti);
    bool searched = false;
    modal.scripts[u"frmTrovaClienti"_qs] = [&](Form& f) {
        auto& finder = static_cast<kit::ListWindow&>(f);
        click(*f.findControl(u"btnCerca"_qs));
        QListView* view = finder.lstRecords.listWidget();
        ASSERT_EQ(finder.lstRecords.count(), 2);
        EXPECT_TRUE(finder.lstRecords.item(0).startsWith(u"Bianchi Anna"_qs));
        const int line = QFontMetrics(view->font()).lineSpacing();
        for (int row = 0; row < 2; ++row)
            EXPECT_LT(view->visualRect(view->model()->index(row, 0)).height(), 2 * line) << row;
        searched = true;
    };
    click(clienti.cmdTrova);
    EXPECT_TRUE(searched);
}

} // namespace
} // namespace orv::test
