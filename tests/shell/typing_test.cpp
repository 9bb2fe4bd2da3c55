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
#include "kit/bridge.h"
#include "kit/listwindow.h"
#include "jobs/lavoro.h"
#include "jobs/menulavoro.h"
#include "jobs/scheda.h"
#include "kit/dialogs/checkers.h"
#include "kit/input.h"
#include "platform/core/cp1252.h"
#include "platform/core/text.h"
#include "kit/windowtable.h"
#include "quotes/menupreventivi.h"
#include "quotes/preventivi.h"
#include "quotes/preventivo.h"
#include "schedule/scadenza.h"
#include "schedule/scadenzario.h"
#include "shell/avvio.h"
#include "shell/startup.h"
#include "warehouse/articolo.h"
#include "warehouse/giacenza.h"
#include "warehouse/magazzino.h"

#include <QFontMetrics>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <vector>

#include "qstring_printer.h"

using namespace orv::platform::ui;

namespace orv::test {
namespace {

// How a number field takes a paste: what its key filter lets through, its length and
// what leaving it does (see kPastes).
enum class Takes {
    Money,   // an amount: digits and the comma, 15 characters, "0,00" with two decimals at least
    Whole,   // a whole number: digits, 15 characters, decimals rounded
    Rate,    // the article's VAT rate: a whole number of two digits
    Digits,  // digits only, nothing done on leaving (codes, days)
    Short,   // a document's quantity or discount: digits and the comma, 6 characters
    Price,   // a document's price: an amount of 10 characters
    DocRate, // a document's VAT rate: as a quantity, 10 characters
};

// The fields whose key filter lets the comma through.
bool takesComma(Takes t) { return t == Takes::Money || t == Takes::Short || t == Takes::Price || t == Takes::DocRate; }

// One number or amount field: the field whose Enter leads to it (none where no Enter
// does), what is typed and what Save stores, and how it takes a paste.
struct NumberField {
    const char* name;
    const char* enterFrom;
    const char* typed;
    const char* stored;
    Takes takes;
};

// What a paste of a text leaves in the field, and what Save then stores; nullptr where
// the paste is refused, the field keeping what it showed, which Save stores.
struct Outcome {
    const char* shown = nullptr;
    const char* stored = nullptr;
};
constexpr Outcome kRefused{};

// Each text pasted, and its outcome in a field of each kind (Takes, in order). A paste
// into a field that does not hold the focus shows at once what Save stores.
struct PasteCase {
    const char* pasted;
    Outcome money, whole, rate, digits, shortNumber, price, docRate;
    const Outcome& in(Takes t) const
    {
        const Outcome* all[] = {&money, &whole, &rate, &digits, &shortNumber, &price, &docRate};
        return *all[int(t)];
    }
};
constexpr Outcome kTwelveFifty[] = {{"12,50", "12,50"}, {"13", "13"}, {"13", "13"}, kRefused,
                                    {"12,50", "12,5"},  {"12,50", "12,50"}, {"12,50", "12,5"}};
constexpr Outcome kSeven[] = {{"7", "7,00"}, {"7", "7"}, {"7", "7"}, {"7", "7"}, {"7", "7"}, {"7", "7,00"}, {"7", "7"}};
const PasteCase kPastes[] = {
    // Never another number: refused whole in every field.
    {"12.50", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"1,234.56", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"-5", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"1/2", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"1E16", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"12abc", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"-", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"1234567890123456789012345678901234567890", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"1\t2", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    // Decimals: kept where the comma can be typed, rounded where whole numbers are kept,
    // refused where only digits go.
    {"3,6", {"3,6", "3,60"}, {"4", "4"}, {"4", "4"}, kRefused, {"3,6", "3,6"}, {"3,6", "3,60"}, {"3,6", "3,6"}},
    {"0,5", {"0,5", "0,50"}, {"1", "1"}, {"1", "1"}, kRefused, {"0,5", "0,5"}, {"0,5", "0,50"}, {"0,5", "0,5"}},
    {"12,50", kTwelveFifty[0], kTwelveFifty[1], kTwelveFifty[2], kTwelveFifty[3], kTwelveFifty[4], kTwelveFifty[5], kTwelveFifty[6]},
    {"12,50 €", kTwelveFifty[0], kTwelveFifty[1], kTwelveFifty[2], kTwelveFifty[3], kTwelveFifty[4], kTwelveFifty[5], kTwelveFifty[6]},
    {"€ 12,50", kTwelveFifty[0], kTwelveFifty[1], kTwelveFifty[2], kTwelveFifty[3], kTwelveFifty[4], kTwelveFifty[5], kTwelveFifty[6]},
    // Three digits: too many for the article's rate only.
    {"150", {"150", "150,00"}, {"150", "150"}, kRefused, {"150", "150"}, {"150", "150"}, {"150", "150,00"}, {"150", "150"}},
    // The thousands point goes; seven characters are too many for a document's quantity.
    {"1.234,56", {"1234,56", "1234,56"}, {"1235", "1235"}, kRefused, kRefused, kRefused, {"1234,56", "1234,56"},
     {"1234,56", "1234,56"}},
    {"  7 ", kSeven[0], kSeven[1], kSeven[2], kSeven[3], kSeven[4], kSeven[5], kSeven[6]},
    {"\xe2\x80\xa8" "7\t", kSeven[0], kSeven[1], kSeven[2], kSeven[3], kSeven[4], kSeven[5], kSeven[6]},
    {"\r\n7,\r\n", {"7,", "7,00"}, {"7", "7"}, {"7", "7"}, kRefused, {"7,", "7"}, {"7,", "7,00"}, {"7,", "7"}},
    // What a text paste leaves out around a text (a next-line character, a narrow
    // non-breaking blank, a byte-order mark) a number paste leaves out too.
    {"\xc2\x85" "7\xe2\x80\xaf", kSeven[0], kSeven[1], kSeven[2], kSeven[3], kSeven[4], kSeven[5], kSeven[6]},
    {"\xef\xbb\xbf" "12,50\xe2\x80\xaf\xe2\x82\xac", kTwelveFifty[0], kTwelveFifty[1], kTwelveFifty[2], kTwelveFifty[3],
     kTwelveFifty[4], kTwelveFifty[5], kTwelveFifty[6]},
    // A point after a lone zero or a leading zero is a decimal point, never a grouping.
    {"0.125", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"0.5", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"01.234", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
    {"0.250,00", kRefused, kRefused, kRefused, kRefused, kRefused, kRefused, kRefused},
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
    // A field of text, where the focus rests while the number fields are pasted into.
    const char* textField = "txtCliente";
};

// Fields that Save computes from others: what a paste leaves there is not what it stores.
bool computedBySave(const char* field)
{
    return qstrcmp(field, "txtValore") == 0 || qstrcmp(field, "txtPrezzo_con_Iva") == 0;
}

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

    // The record's text fields the user types into on the editor's page shown (an edit or
    // a combo edit, neither a number field nor read-only), in record order; the date is
    // left out, as Save checks it as a date first.
    static std::vector<std::pair<const archive::FieldDef*, Control*>> typedTextFields(const EditorCase& c, Form& editor)
    {
        std::vector<std::pair<const archive::FieldDef*, Control*>> out;
        for (const archive::FieldDef& def : c.layout->fields()) {
            Control* field = def.control.isEmpty() ? nullptr : editor.findControl(def.control);
            auto* edit = dynamic_cast<Edit*>(field);
            if (!field || def.kind != archive::FieldKind::Text || (!edit && !dynamic_cast<ComboEdit*>(field))) continue;
            if ((edit && (edit->numberInput() || edit->readOnly())) || def.control == u"txtData") continue;
            if (field->widget()->isVisibleTo(&editor) && field->enabled()) out.emplace_back(&def, field);
        }
        return out;
    }

    // The caption a user reads beside a field, as the window shows it: the nearest label
    // above it that reaches over its left edge, or else the label before it on its line,
    // without its colon; in a numbered row ("2." before it) the row too: "Prezzo (riga 2)".
    static QString shownCaption(Form& editor, Control& field)
    {
        const auto box = [&](Control& c) { return QRect(c.widget()->mapTo(&editor, QPoint()), c.widget()->size()); };
        const QRect f = box(field);
        const Label* above = nullptr;
        const Label* before = nullptr;
        QRect aboveBox, beforeBox;
        QString row;
        for (const auto& c : editor.controls()) {
            const auto* l = dynamic_cast<const Label*>(c.get());
            if (!l || l == &field || !l->widget()->isVisibleTo(&editor) || l->text().trimmed().isEmpty()) continue;
            const QRect b = box(const_cast<Label&>(*l));
            if (b.top() <= f.bottom() && b.bottom() >= f.top() && b.right() < f.left()) {
                static const QRegularExpression number(u"^(\\d+)\\.$"_qs);
                if (const auto m = number.match(l->text()); m.hasMatch()) row = m.captured(1);
                else if (!before || b.right() > beforeBox.right()) before = l, beforeBox = b;
            } else if (b.bottom() <= f.top() + 2 && b.left() <= f.left() + 2 && b.right() >= f.left()) {
                if (!above || b.bottom() > aboveBox.bottom() || (b.bottom() == aboveBox.bottom() && b.left() > aboveBox.left()))
                    above = l, aboveBox = b;
            }
        }
        const Label* caption = above && (f.top() - aboveBox.bottom() <= 4 || !before) ? above : before;
        if (!caption) return u"<no caption beside %1>"_qs.arg(field.name());
        QString t = caption->text().trimmed();
        if (t.endsWith(u':')) t = t.chopped(1).trimmed();
        return row.isEmpty() ? t : u"%1 (riga %2)"_qs.arg(t, row);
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
        const auto prepareDocument = [=](Form& f) {
            text(f, "txtCliente", "Rossi Mario");
            // A new document keeps the issuer and the rate of the one before.
            text(f, "txtIvaDitta", "");
            text(f, "txtPercIva", "");
        };
        // The header's VAT numbers and rate, and the rows of the first page: no row gets
        // both a price and a quantity, so that one text pasted into all of them makes no
        // amount too large to be stored.
        const std::vector<NumberField> documentFields = {
            {"txtIvaDitta", "txtProvDitta", "01234567897", "01234567897", Takes::Digits},
            {"txtIvaCliente", "txtProvCliente", "12345678903", "12345678903", Takes::Digits},
            {"txtPercIva", nullptr, "10", "10", Takes::DocRate},
            {"txtQuant01", nullptr, "3", "3", Takes::Short},
            {"txtPrezzo02", "txtDesc02", "20", "20,00", Takes::Price},
            {"txtPercSconto03", "txtPrezzo03", "10", "10", Takes::Short},
            {"txtQuant04", nullptr, "2,5", "2,5", Takes::Short},
            {"txtPrezzo05", "txtDesc05", "12,5", "12,50", Takes::Price},
            {"txtPercSconto04", "txtPrezzo04", "5", "5", Takes::Short},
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
                 {"txtCarta", "txtCodFisc", "4539578763621486", "4539578763621486", Takes::Digits},
                 {"txtPartitaIva", "txtScadeCarta", "01234567897", "01234567897", Takes::Digits},
                 {"txtPreavviso", nullptr, "15", "15", Takes::Digits},
             }},
            {"contratto",
             [=]() -> Form& { return fromMenu(frmAvvio->imgContratti, *customers::frmContratto); },
             [=](Form& f) {
                 text(f, "txtDitta", "Termoservice");
                 text(f, "txtPartitaIva", ""); // a new contract keeps the maintainer's
                 text(f, "txtCliente", "Rossi Mario");
                 text(f, "txtNumContratto", "1");
                 text(f, "txtData", "15/03/2026");
             },
             customers::TContratto::kFileName,
             &customers::TContratto::layout(),
             {
                 {"txtPartitaIva", "txtDitta", "01234567897", "01234567897", Takes::Digits},
                 {"txtPartitaIvaCli", "txtCapCli", "12345678903", "12345678903", Takes::Digits},
                 {"txtTotale", "txtDurata", "150", "150,00", Takes::Money},
                 {"txtImpCanone", "txtPeriodicita", "12,5", "12,50", Takes::Money},
             },
             "txtTotale",
             "Totale corrispettivo"},
            {"magazzino",
             [=]() -> Form& { return fromMenu(frmAvvio->imgMagazzino, *warehouse::frmMagazzino); },
             [=](Form& f) { text(f, "txtCodice", "ART-1"); },
             warehouse::TArticolo::kFileName,
             &warehouse::TArticolo::layout(),
             {
                 {"txtGiacenza", "txtOrdine", "7", "7", Takes::Whole},
                 {"txtSottoscorta", "txtGiacenza", "3", "3", Takes::Whole},
                 {"txtCosto", "txtSottoscorta", "12,5", "12,50", Takes::Money},
                 // Save computes the value from the cost and the stock.
                 {"txtValore", "txtCosto", "1", "87,50", Takes::Money},
                 {"txtPrezzo", "txtValore", "20", "20,00", Takes::Money},
                 {"txtPercIva", "txtPrezzo", "22", "22", Takes::Rate},
                 // Save computes the price with VAT from the price and the rate.
                 {"txtPrezzo_con_Iva", "txtPercIva", "1", "24,40", Takes::Money},
             },
             "txtCosto",
             "Costo",
             "txtCodice"},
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
                 {"txtTotFattura", "txtFattura", "150", "150,00", Takes::Money},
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
                 text(f, "txtAvviso", "0"); // Save asks for the days of notice: none
             },
             u"2026.sca"_qs,
             &schedule::TScadenza::layout(),
             {
                 {"txtAvviso", "txtMinutiApp", "5", "5", Takes::Digits},
                 {"txtCosto", "txtOfficina", "150", "150,00", Takes::Money},
             },
             "txtCosto",
             "Importo in euro",
             "txtPagatore"},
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

    enum class Way { Focused, Unfocused, MiddleButton, Dragged };

    // Each text of kPastes pasted into every number field of every editor, on a new card:
    // the field's text after the paste, a beep for each refusal, and the record Save
    // stores, read back from the archive. A text dragged from another program is judged
    // while it is over the field: the program it comes from learns then whether it was
    // taken.
    void pasteIntoEveryNumberField(Way way)
    {
        const char* const wayName[] = {"menu, focused", "menu, not focused", "middle button", "dragged"};
        for (const EditorCase& c : editorCases()) {
            Form& editor = c.open();
            const auto field = [&](const NumberField& f) -> Edit& { return editor.control<Edit>(QString::fromLatin1(f.name)); };
            // What a new card stores without a paste: a refused paste leaves that.
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            click(editor.control<Image>(u"cmdSalva"_qs));
            QStringList blankStored;
            for (const NumberField& f : c.fields) blankStored << storedValue(c, editor, QString::fromLatin1(f.name));
            for (const PasteCase& p : kPastes) {
                const QString pasted = QString::fromUtf8(p.pasted);
                const auto where = [&](const NumberField& f) {
                    return std::string(c.editor) + " " + f.name + " <- \"" + p.pasted + "\" (" + wayName[int(way)] + ")";
                };
                click(editor.control<Image>(u"cmdNuovo"_qs));
                c.prepare(editor);
                const int beeps = sound.beeps;
                int refused = 0;
                for (size_t i = 0; i < c.fields.size(); ++i) {
                    const NumberField& f = c.fields[i];
                    Edit& e = field(f);
                    // The field shows its zero, or nothing.
                    const QString before = e.text();
                    ASSERT_TRUE(before.isEmpty() || before == u"0" || before == u"0,00") << where(f) << ": " << before.toStdString();
                    switch (way) {
                    case Way::Focused:
                        e.setFocus();
                        pasteByMenu(e, pasted);
                        break;
                    case Way::Unfocused:
                        editor.findControl(QString::fromLatin1(c.textField))->setFocus();
                        pasteByMenu(e, pasted);
                        ASSERT_FALSE(e.isFocused()) << where(f);
                        break;
                    case Way::MiddleButton:
                        ASSERT_TRUE(pasteByMiddleButton(e, pasted));
                        break;
                    case Way::Dragged: {
                        editor.findControl(QString::fromLatin1(c.textField))->setFocus();
                        const Dragged d = dragText(e, pasted, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
                        const Qt::DropAction told = p.in(f.takes).shown ? Qt::MoveAction : Qt::IgnoreAction;
                        EXPECT_EQ(d.toldOver, told) << where(f);
                        EXPECT_EQ(d.told, told) << where(f);
                        break;
                    }
                    }
                    const Outcome& o = p.in(f.takes);
                    refused += o.shown ? 0 : 1;
                    const char* shown = way == Way::Unfocused || way == Way::Dragged ? o.stored : o.shown;
                    EXPECT_EQ(e.text(), shown ? QString::fromUtf8(shown) : before) << where(f);
                    // The refusal names the field as the window shows it.
                    if (!o.shown) {
                        const QString hint = editor.control<Label>(u"panInfo"_qs).text();
                        EXPECT_TRUE(hint.contains(u'"' + shownCaption(editor, e) + u'"')) << where(f) << ": " << hint.toStdString();
                    }
                }
                EXPECT_EQ(sound.beeps - beeps, refused) << c.editor << " <- " << p.pasted;
                messages.clear();
                click(editor.control<Image>(u"cmdSalva"_qs));
                // Saved: the number the prepared card repeats may be asked about, nothing
                // else is said.
                for (const MessageCall& m : messages.calls)
                    EXPECT_TRUE(m.kind == MessageCall::Information || m.kind == MessageCall::Confirmation)
                        << c.editor << " <- " << p.pasted << ": " << m.text.toStdString();
                for (size_t i = 0; i < c.fields.size(); ++i) {
                    const NumberField& f = c.fields[i];
                    if (computedBySave(f.name)) continue;
                    const Outcome& o = p.in(f.takes);
                    EXPECT_EQ(storedValue(c, editor, QString::fromLatin1(f.name)),
                              o.stored ? QString::fromUtf8(o.stored) : blankStored[qsizetype(i)])
                        << where(f);
                }
            }
            editor.close();
        }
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

// Typing "1,2,3" passes the filter of every field that takes a comma: Save refuses it,
// naming the field by the caption shown beside it, writes nothing, and the text stays for
// correction.
TEST_F(TypingTest, SaveRefusesAnAmountThatIsNoNumberAndWritesNothing)
{
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        int refused = 0;
        for (const NumberField& f : c.fields) {
            if (!takesComma(f.takes) || computedBySave(f.name)) continue;
            const std::string where = std::string(c.editor) + " " + f.name;
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            auto& field = editor.control<Edit>(QString::fromLatin1(f.name));
            field.setFocus();
            keys(editor, u"1,2,3"_qs);
            const QByteArray before = readFile(c.file);
            messages.clear();
            click(editor.control<Image>(u"cmdSalva"_qs));
            ASSERT_EQ(messages.calls.size(), 1u) << where;
            EXPECT_EQ(messages.last().kind, MessageCall::Warning) << where;
            // The value and the field named; the documents say so as their calculation does.
            const QString caption = shownCaption(editor, field);
            EXPECT_TRUE(messages.last().text.startsWith(
                u"Attenzione: il valore \"1,2,3\" del campo \"%1\" non \u00e8 un numero"_qs.arg(caption)))
                << where << ": " << messages.last().text.toStdString();
            if (c.amount && qstrcmp(c.amount, f.name) == 0) {
                EXPECT_EQ(caption, QString::fromUtf8(c.amountCaption)) << where;
            }
            EXPECT_TRUE(messages.last().text.endsWith(
                u"La scheda non \u00e8 stata salvata. Correggere il valore e premere di nuovo Salva."_qs))
                << where;
            EXPECT_EQ(readFile(c.file), before) << where;
            EXPECT_EQ(editor.focusedControl(), &field) << where;
            EXPECT_EQ(field.text(), u"1,2,3"_qs) << where;
            ++refused;
        }
        EXPECT_EQ(refused > 0, c.amount != nullptr) << c.editor;
        editor.close();
    }
}

// Through the real clipboard: the customer's note on one line whatever breaks it held, a
// paste cut at the note's limit taken back by Ctrl+Z, and exponent forms and letters
// pasted into amounts refused whole, with the stock typed beside them kept.
TEST_F(TypingTest, APasteIsTakenOnOneLineAndUndoneAsOneStepAndAnAmountIsNeverFiltered)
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
    const std::pair<const char*, const char*> costs[] = {{"1E16", "0,00"}, {"12abc", "0,00"}, {"9,5E-1", "0,00"}};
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
    EXPECT_EQ(storedValue(schedule, scadenzario, u"txtCosto"_qs), u"0,00"_qs);
}

// Every text field of every editor, through the real clipboard: a paste longer than the
// record field keeps what fits, and what the field then shows is what Save stores, never
// a shorter text (a province typed "ROMA" stored as "RO" is another province).
TEST_F(TypingTest, EveryTextFieldShowsWhatSaveStores)
{
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        click(editor.control<Image>(u"cmdNuovo"_qs));
        c.prepare(editor);
        const auto fields = typedTextFields(c, editor);
        ASSERT_GE(fields.size(), 10u) << c.editor;
        for (const auto& [def, field] : fields) {
            field->setFocus();
            pasteByMenu(*field, QString(300, u'7'));
        }
        messages.clear();
        click(editor.control<Image>(u"cmdSalva"_qs));
        for (const MessageCall& m : messages.calls)
            EXPECT_TRUE(m.kind == MessageCall::Information || m.kind == MessageCall::Confirmation)
                << c.editor << ": " << m.text.toStdString();
        for (const auto& [def, field] : fields)
            EXPECT_EQ(storedValue(c, editor, def->control), orv::platform::trimmed(kit::controlText(*field)))
                << c.editor << " " << def->control.toStdString();
        editor.close();
    }
}

// Every text field of every editor, through the real clipboard: a name pasted with a
// character the archive's code page lacks (it would be stored as "?") makes Save name the
// character and the field, write nothing and put the focus there; typed over, it saves.
TEST_F(TypingTest, SaveRefusesInEveryTextFieldACharacterTheArchiveCannotHold)
{
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        click(editor.control<Image>(u"cmdNuovo"_qs));
        c.prepare(editor);
        QStringList refused;
        for (const auto& [def, field] : typedTextFields(c, editor)) {
            const std::string where = std::string(c.editor) + " " + def->control.toStdString();
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            field->setFocus();
            const QString kept = kit::controlText(*field);
            pasteByMenu(*field, u"\u0151"_qs);
            // The schedule's list fields keep to their lists.
            if (!kit::controlText(*field).contains(u'\u0151')) continue;
            const QByteArray before = readFile(c.file);
            messages.clear();
            click(editor.control<Image>(u"cmdSalva"_qs));
            ASSERT_EQ(messages.calls.size(), 1u) << where;
            EXPECT_EQ(messages.last().kind, MessageCall::Warning) << where;
            const QString caption = shownCaption(editor, *field);
            EXPECT_TRUE(messages.last().text.startsWith(u"Attenzione: il carattere \"\u0151\" del campo \"%1\""_qs.arg(caption)))
                << where << ": " << messages.last().text.toStdString() << " (beside it: " << caption.toStdString() << ")";
            EXPECT_EQ(readFile(c.file), before) << where;
            EXPECT_EQ(editor.focusedControl(), field) << where;
            refused << def->control;
            // What the field held before, typed back over it.
            field->setFocus();
            keys(editor, kept.isEmpty() ? u"o"_qs : kept);
        }
        EXPECT_GE(refused.size(), 10) << c.editor << ": " << refused.join(u' ').toStdString();
        editor.close();
    }
}

// The maintainer of the contracts and the issuer of the documents are kept in the
// settings file when their editor closes; that file holds Windows-1252 text too. A name
// with a character it lacks is named in a warning and the file keeps the earlier data,
// which the editor shows again when it opens.
TEST_F(TypingTest, ClosingAnEditorNeverKeepsAQuestionMarkInTheSettings)
{
    for (const char* name : {"contratto", "preventivi", "ddt"}) {
        const std::vector<EditorCase> all = editorCases();
        const EditorCase& c = *std::find_if(all.begin(), all.end(), [&](const EditorCase& e) { return qstrcmp(e.editor, name) == 0; });
        Form& editor = c.open();
        auto& company = editor.control<Edit>(u"txtDitta"_qs);
        company.setFocus();
        keys(editor, u"Termoservice"_qs);
        editor.close();
        const QByteArray kept = readFile(u"Orvanta.ini"_qs);
        ASSERT_TRUE(kept.contains("Termoservice")) << name;

        c.open();
        company.setFocus();
        pasteByMenu(company, u"\u03a9mega Srl"_qs);
        messages.clear();
        editor.close();
        ASSERT_EQ(messages.calls.size(), 1u) << name;
        EXPECT_EQ(messages.last().kind, MessageCall::Warning) << name;
        EXPECT_TRUE(messages.last().text.contains(u"\"\u03a9\""_qs)) << name << ": " << messages.last().text.toStdString();
        EXPECT_EQ(readFile(u"Orvanta.ini"_qs), kept) << name;
        c.open();
        EXPECT_EQ(company.text(), u"Termoservice"_qs) << name;
        editor.close();
    }
}

// Each text of kPastes pasted through the real clipboard with the context menu, into
// the focused field and into one that shows its zero while the focus is elsewhere.
TEST_F(TypingTest, APasteIntoANumberFieldIsTakenWholeOrRefusedWhole)
{
    pasteIntoEveryNumberField(Way::Focused);
    pasteIntoEveryNumberField(Way::Unfocused);
}

TEST_F(TypingTest, ADropIntoANumberFieldIsJudgedWhileTheTextIsDragged) { pasteIntoEveryNumberField(Way::Dragged); }

// The stock window's two quantities, through the real clipboard: each text pasted into
// the current stock, where the window opens, and into the quantity, each reached by the
// keyboard or showing its zero while the focus is in the other; "Applica e chiudi" and
// Save store the total.
TEST_F(TypingTest, APasteIntoTheStockWindowIsAWholeNumberTakenWhole)
{
    const std::vector<EditorCase> all = editorCases();
    const EditorCase& articles = *std::find_if(all.begin(), all.end(), [](const EditorCase& c) { return qstrcmp(c.editor, "magazzino") == 0; });
    auto& magazzino = static_cast<warehouse::TfrmMagazzino&>(articles.open());
    for (const PasteCase& p : kPastes) {
        const Outcome& o = p.in(Takes::Whole);
        for (const bool intoQuantity : {false, true}) {
            for (const bool focused : {true, false}) {
                const std::string where = std::string("\"") + p.pasted + "\" into " + (intoQuantity ? "the quantity" : "the stock")
                                          + (focused ? ", focused" : ", not focused");
                click(magazzino.cmdNuovo);
                articles.prepare(magazzino);
                // The quantity is added to a stock of 10; the stock pasted over the zero of a
                // new card.
                if (intoQuantity) {
                    magazzino.txtGiacenza.setFocus();
                    keys(magazzino, u"10"_qs);
                }
                const int beeps = sound.beeps;
                bool shown = false;
                modal.scripts[u"frmGiacenza"_qs] = [&](Form& f) {
                    auto& g = static_cast<warehouse::TfrmGiacenza&>(f);
                    ASSERT_EQ(g.focusedControl(), &g.txtGiacenza) << where;
                    Edit& target = intoQuantity ? g.txtAggiunta : g.txtGiacenza;
                    if (focused && intoQuantity) key(g, Qt::Key_Return);
                    if (!focused && !intoQuantity) g.txtAggiunta.setFocus();
                    ASSERT_EQ(target.isFocused(), focused) << where;
                    pasteByMenu(target, QString::fromUtf8(p.pasted));
                    EXPECT_EQ(target.text(), QString::fromUtf8(o.shown ? o.shown : "0")) << where;
                    click(g.btnAggiorna);
                    shown = true;
                };
                click(magazzino.btnAggiungi);
                ASSERT_TRUE(shown) << where;
                EXPECT_EQ(sound.beeps - beeps, o.shown ? 0 : 1) << where;
                click(magazzino.cmdSalva);
                const int total = (intoQuantity ? 10 : 0) + (o.stored ? QString::fromUtf8(o.stored).toInt() : 0);
                EXPECT_EQ(storedValue(articles, magazzino, u"txtGiacenza"_qs), QString::number(total)) << where;
            }
        }
    }
    // Sixteen digits are what the fields take; a seventeenth is refused, not cut.
    modal.scripts[u"frmGiacenza"_qs] = [&](Form& f) {
        auto& g = static_cast<warehouse::TfrmGiacenza&>(f);
        pasteByMenu(g.txtGiacenza, u"12345678901234567"_qs);
        EXPECT_EQ(g.txtGiacenza.text(), u"0"_qs);
        pasteByMenu(g.txtGiacenza, u"1234567890123456"_qs);
        EXPECT_EQ(g.txtGiacenza.text(), u"1234567890123456"_qs);
        click(g.btnChiudi);
    };
    click(magazzino.cmdNuovo);
    click(magazzino.btnAggiungi);
}

// The stock window opens in its current stock: typed at once, a quantity replaces it.
TEST_F(TypingTest, TheStockWindowOpensWithItsStockSelected)
{
    const std::vector<EditorCase> all = editorCases();
    const EditorCase& articles = *std::find_if(all.begin(), all.end(), [](const EditorCase& c) { return qstrcmp(c.editor, "magazzino") == 0; });
    auto& magazzino = static_cast<warehouse::TfrmMagazzino&>(articles.open());
    articles.prepare(magazzino);
    magazzino.txtGiacenza.setFocus();
    keys(magazzino, u"3"_qs);
    modal.scripts[u"frmGiacenza"_qs] = [&](Form& f) {
        auto& g = static_cast<warehouse::TfrmGiacenza&>(f);
        ASSERT_EQ(g.focusedControl(), &g.txtGiacenza);
        EXPECT_EQ(g.txtGiacenza.text(), u"3"_qs);
        keys(g, u"5"_qs);
        EXPECT_EQ(g.txtGiacenza.text(), u"5"_qs);
        click(g.btnAggiorna);
    };
    click(magazzino.btnAggiungi);
    EXPECT_EQ(magazzino.txtGiacenza.text(), u"5"_qs);
    click(magazzino.cmdSalva);
    EXPECT_EQ(storedValue(articles, magazzino, u"txtGiacenza"_qs), u"5"_qs);
}

// Every window of the program, shown as the program shows it: where its first focus lands
// in an edit that holds a text, that text is selected, and what is typed replaces it
// (or, where the field takes no such key, leaves it as it was).
TEST_F(TypingTest, EveryWindowThatOpensInAFilledEditSelectsIt)
{
    QStringList filled;
    for (const QString& className : shell::createdStartWindows()) {
        Form* f = kit::startWindow(className.mid(1));
        ASSERT_TRUE(f) << className.toStdString();
        showAndActivate(*f);
        Control* focused = f->focusedControl();
        QLineEdit* le = nullptr;
        if (auto* e = dynamic_cast<Edit*>(focused)) le = e->lineEdit();
        else if (auto* combo = dynamic_cast<ComboEdit*>(focused)) le = combo->comboBox()->lineEdit();
        if (le && f->isVisible() && !le->text().isEmpty()) {
            const std::string name = f->objectName().toStdString() + "." + focused->name().toStdString();
            filled << f->objectName();
            const QString before = le->text();
            EXPECT_EQ(le->selectedText(), before) << name;
            keys(*f, u"5"_qs);
            EXPECT_TRUE(le->text() == u"5"_qs || le->text() == before) << name << ": " << le->text().toStdString();
        }
        f->hide();
        QApplication::processEvents();
    }
    // The stock window, the start number and the windows that ask for a year.
    EXPECT_EQ(filled, QStringList({u"frmNumerazione"_qs, u"frmGiacenza"_qs, u"frmScadenzario"_qs, u"frmMenuLavoro"_qs,
                                   u"frmMenuPreventivi"_qs, u"frmMenuDDT"_qs}));
}

// No field of any window takes a dropped text longer than it holds, whatever maximum it
// declares or does not: the program it comes from is told nothing was taken, so a move keeps
// its text, and the field stays as it was.
TEST_F(TypingTest, ADropLongerThanAFieldHoldsIsRefusedInEveryWindow)
{
    int fields = 0;
    for (const QString& className : shell::createdStartWindows()) {
        Form* f = kit::startWindow(className.mid(1));
        ASSERT_TRUE(f) << className.toStdString();
        showAndActivate(*f);
        for (const auto& c : f->controls()) {
            // An edit's or a combo's line edit, once built, and the most the field declares
            // it holds: its maximum length, or a number field's longest number.
            QLineEdit* le = nullptr;
            int declared = 0;
            if (auto* edit = dynamic_cast<Edit*>(c.get())) {
                le = qobject_cast<QLineEdit*>(c->widget());
                declared = edit->maxLength() > 0 ? edit->maxLength()
                                                 : edit->numberInput() ? edit->numberInput()->length : 0;
            } else if (auto* combo = dynamic_cast<ComboEdit*>(c.get())) {
                if (auto* box = qobject_cast<QComboBox*>(c->widget())) le = box->lineEdit();
                declared = combo->maxLength();
            }
            if (!le || le->isReadOnly() || !le->isVisibleTo(f) || !le->isEnabled()) continue;
            ++fields;
            const std::string name = f->objectName().toStdString() + "." + c->name().toStdString();
            const QString before = le->text();
            // Digits: past every filter and number rule but the field's length. Where the
            // field declares no maximum, the line edit's own is what it holds.
            const int length = (declared > 0 ? declared : le->maxLength()) + 1;
            const QString dragged = u"1234567890"_qs.repeated(length / 10 + 1).left(length);
            const Dragged d = dragText(*c, dragged, Qt::MoveAction);
            EXPECT_EQ(d.toldOver, Qt::IgnoreAction) << name << ", " << length << " characters";
            EXPECT_EQ(d.told, Qt::IgnoreAction) << name << ", " << length << " characters";
            EXPECT_EQ(le->text(), before) << name;
        }
        f->hide();
        QApplication::processEvents();
    }
    EXPECT_GT(fields, 100);
}

TEST_F(TypingTest, TheMiddleButtonPastesTheSelectionWholeOrNotAtAll)
{
    if (!QGuiApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "the window system keeps no selection to paste with the middle button";
    pasteIntoEveryNumberField(Way::MiddleButton);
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

// The keypad's decimal key, whatever the keyboard's layout makes it type (a point on most,
// a comma on some), types the comma in every field that takes one, and nothing in the
// others: "12", the key, "34" is stored as 12,34, never as 1234.
TEST_F(TypingTest, TheKeypadsDecimalKeyTypesTheCommaInEveryAmountField)
{
    int keyed = 0;
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        click(editor.control<Image>(u"cmdNuovo"_qs));
        c.prepare(editor);
        for (const NumberField& f : c.fields) {
            auto& field = editor.control<Edit>(QString::fromLatin1(f.name));
            // The layouts that type a point and those that type a comma, in turn.
            const bool point = ++keyed % 2 != 0;
            field.setFocus();
            const QString before = takesComma(f.takes) ? u"12"_qs : QString::fromLatin1(f.typed);
            keys(editor, before);
            key(editor, point ? Qt::Key_Period : Qt::Key_Comma, Qt::KeypadModifier);
            EXPECT_EQ(field.text(), takesComma(f.takes) ? u"12,"_qs : before) << c.editor << " " << f.name << (point ? " ." : " ,");
            if (takesComma(f.takes)) keys(editor, u"34"_qs);
        }
        messages.clear();
        click(editor.control<Image>(u"cmdSalva"_qs));
        for (const MessageCall& m : messages.calls)
            EXPECT_TRUE(m.kind == MessageCall::Information || m.kind == MessageCall::Confirmation)
                << c.editor << ": " << m.text.toStdString();
        for (const NumberField& f : c.fields) {
            if (computedBySave(f.name)) continue;
            EXPECT_EQ(storedValue(c, editor, QString::fromLatin1(f.name)),
                      takesComma(f.takes) ? u"12,34"_qs : QString::fromLatin1(f.stored))
                << c.editor << " " << f.name;
        }
        editor.close();
    }
}

// Every letter that Windows-1252 holds as one character, as other programs often copy it:
// the letter followed by a combining mark. Pasted, or typed key by key, into every text
// field of every editor, it is shown and stored as that one character, also where the
// two units of each letter would not fit the field's length. A letter and a mark that make
// no such character are still refused, named as the user sees them.
TEST_F(TypingTest, ALetterAndItsMarkAreStoredAsOneCharacterInEveryTextField)
{
    QStringList composed;  // every letter the code page holds that has a decomposed form
    for (int b = 0; b < 256; ++b) {
        const QString letter = QChar(orv::platform::cp1252::toUnicode(uchar(b)));
        if (letter.normalized(QString::NormalizationForm_D).size() > 1) composed << letter;
    }
    ASSERT_GE(composed.size(), 50);
    qsizetype next = 0;
    for (const EditorCase& c : editorCases()) {
        Form& editor = c.open();
        for (const bool typed : {false, true}) {
            const char* how = typed ? " typed" : " pasted";
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            std::vector<std::pair<const archive::FieldDef*, QString>> expected;
            for (const auto& [def, field] : typedTextFields(c, editor)) {
                QString letters;
                for (int i = 0; i < std::min(def->width, 6); ++i) letters += composed[next++ % composed.size()];
                const QString marked = letters.normalized(QString::NormalizationForm_D);
                field->setFocus();
                if (typed) {
                    // A field that upper-cases what is typed does so to each letter typed
                    // before its mark comes.
                    keys(editor, u"a"_qs);
                    if (kit::controlText(*field) == u"A")
                        letters = orv::platform::upperAZ(marked).normalized(QString::NormalizationForm_C);
                    field->setFocus();
                }
                const QString before = kit::controlText(*field);
                if (typed) keys(editor, marked);
                else pasteByMenu(*field, marked);
                // The schedule's list fields keep to their lists.
                if (kit::controlText(*field) == before) continue;
                EXPECT_EQ(kit::controlText(*field), letters) << c.editor << " " << def->control.toStdString() << how;
                expected.emplace_back(def, letters);
            }
            EXPECT_GE(expected.size(), 10u) << c.editor << how;
            messages.clear();
            click(editor.control<Image>(u"cmdSalva"_qs));
            for (const MessageCall& m : messages.calls)
                EXPECT_TRUE(m.kind == MessageCall::Information || m.kind == MessageCall::Confirmation)
                    << c.editor << how << ": " << m.text.toStdString();
            for (const auto& [def, letters] : expected)
                EXPECT_EQ(storedValue(c, editor, def->control), letters) << c.editor << " " << def->control.toStdString() << how;
        }
        // "q" with an acute accent is no character of the code page.
        click(editor.control<Image>(u"cmdNuovo"_qs));
        c.prepare(editor);
        Control& field = *editor.findControl(QString::fromLatin1(c.textField));
        field.setFocus();
        pasteByMenu(field, u"q\u0301"_qs);
        const QByteArray before = readFile(c.file);
        messages.clear();
        click(editor.control<Image>(u"cmdSalva"_qs));
        ASSERT_EQ(messages.calls.size(), 1u) << c.editor;
        EXPECT_TRUE(messages.last().text.startsWith(
            u"Attenzione: il carattere \"q\u0301\" del campo \"%1\" non pu\u00f2 essere archiviato."_qs.arg(shownCaption(editor, field))))
            << c.editor << ": " << messages.last().text.toStdString();
        EXPECT_EQ(readFile(c.file), before) << c.editor;
        editor.close();
    }
}

// An IBAN pasted as it is printed (groups of four split by blanks of any width, tabs or
// non-breaking blanks, after the word "IBAN", or in the Italian way) is taken whole by the
// customer's card, both documents and the checker, which finds it correct; so is a card
// number printed in groups of digits. What does not fit the field is refused whole.
TEST_F(TypingTest, APrintedIbanOrCardNumberIsPastedWhole)
{
    const QString iban = u"IT60X0542811101000000123456"_qs;
    const QString printedIbans[] = {
        u"IBAN IT60 X054 2811 1010 0000 0123 456"_qs,
        u"IT60\u00a0X054\u00a02811\u00a01010\u00a00000\u00a00123\u00a0456"_qs,
        u"IT60\u202fX054\u202f2811\u202f1010\u202f0000\u202f0123\u202f456"_qs,
        u"IT60\tX054\t2811\t1010\t0000\t0123\t456"_qs,
        u"IBAN: IT60  X054  2811  1010  0000  0123  456\r\n"_qs,
        u"iban it60 x054 2811 1010 0000 0123 456"_qs,
        u"IT 60 X 05428 11101 000000123456"_qs,
    };
    const QString ibanValid = u"L'IBAN digitato \u00e8 VALIDO."_qs;
    const auto checkIban = [&](const QString& value, const std::string& where) {
        messages.clear();
        modal.scripts[u"frmIban"_qs] = [&](Form& f) { click(static_cast<kit::CheckerForm&>(f).btnControlla); };
        kit::openIbanChecker(nullptr, value);
        EXPECT_EQ(messages.texts(), QStringList{ibanValid}) << where;
    };
    for (const char* name : {"clienti", "preventivi", "ddt"}) {
        const std::vector<EditorCase> all = editorCases();
        const EditorCase& c = *std::find_if(all.begin(), all.end(), [&](const EditorCase& e) { return qstrcmp(e.editor, name) == 0; });
        Form& editor = c.open();
        auto& field = editor.control<Edit>(u"txtIban"_qs);
        bool byKeys = false;
        for (const QString& printed : printedIbans) {
            const std::string where = std::string(name) + " <- " + printed.toStdString();
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            field.setFocus();
            if ((byKeys = !byKeys)) pasteByKeys(field, printed);
            else pasteByMenu(field, printed);
            EXPECT_EQ(field.text(), iban) << where;
            messages.clear();
            click(editor.control<Image>(u"cmdSalva"_qs));
            EXPECT_EQ(storedValue(c, editor, u"txtIban"_qs), iban) << where;
            checkIban(storedValue(c, editor, u"txtIban"_qs), where);
        }
        // The rest of an IBAN whose beginning is typed.
        field.setText(u"IT60"_qs);
        field.setFocus();
        field.setCaretPosition(4);
        pasteByMenu(field, u"X054 2811 1010 0000 0123 456"_qs);
        EXPECT_EQ(field.text(), iban) << name;
        // Longer than the field once joined: nothing of it is taken.
        const QString tooLong = field.maxLength() <= 27 ? u"IBAN IT60 X054 2811 1010 0000 0123 4567 8"_qs
                                                         : QString(u"IT60 X054 2811 1010 0000 0123 456 "_qs).repeated(2);
        field.setText(u"IT60"_qs);
        field.setFocus();
        const int beeps = sound.beeps;
        pasteByMenu(field, tooLong);
        EXPECT_EQ(field.text(), u"IT60"_qs) << name;
        EXPECT_EQ(sound.beeps - beeps, 1) << name;
        editor.close();
    }
    // The checker window itself.
    for (const QString& printed : printedIbans) {
        messages.clear();
        modal.scripts[u"frmIban"_qs] = [&](Form& f) {
            auto& checker = static_cast<kit::CheckerForm&>(f);
            pasteByMenu(checker.entry(), printed);
            EXPECT_EQ(checker.entry().text(), iban) << printed.toStdString();
            click(checker.btnControlla);
        };
        kit::openIbanChecker(nullptr, QString());
        EXPECT_EQ(messages.texts(), QStringList{ibanValid}) << printed.toStdString();
    }

    // Card numbers: the customer's card and the checker.
    const struct {
        QString printed, number, family;
    } cards[] = {
        {u"4111 1111 1111 1111"_qs, u"4111111111111111"_qs, u"Visa"_qs},
        {u"5555\u00a05555\u00a05555\u00a04444"_qs, u"5555555555554444"_qs, u"MasterCard"_qs},
        {u"4111\t1111\t1111\t1111\r\n"_qs, u"4111111111111111"_qs, u"Visa"_qs},
        {u"3782 822463 10005"_qs, u"378282246310005"_qs, u"American Express"_qs},
    };
    const auto cardValid = [](const QString& number, const QString& family) {
        return u"Il numero di carta di credito %1 risulta valido.\r\n\r\nLa carta di credito \u00e8 del tipo %2."_qs.arg(number, family);
    };
    const std::vector<EditorCase> all = editorCases();
    const EditorCase& customers = *std::find_if(all.begin(), all.end(), [](const EditorCase& e) { return qstrcmp(e.editor, "clienti") == 0; });
    auto& clienti = static_cast<customers::TfrmClienti&>(customers.open());
    for (const auto& card : cards) {
        const std::string where = card.printed.toStdString();
        click(clienti.cmdNuovo);
        customers.prepare(clienti);
        clienti.txtCarta.setFocus();
        pasteByMenu(clienti.txtCarta, card.printed);
        EXPECT_EQ(clienti.txtCarta.text(), card.number) << where;
        click(clienti.cmdSalva);
        EXPECT_EQ(storedValue(customers, clienti, u"txtCarta"_qs), card.number) << where;
        messages.clear();
        modal.scripts[u"frmCarta"_qs] = [&](Form& f) { click(static_cast<kit::CheckerForm&>(f).btnControlla); };
        click(clienti.btnCarta);
        EXPECT_EQ(messages.texts(), QStringList{cardValid(card.number, card.family)}) << where;

        messages.clear();
        modal.scripts[u"frmCarta"_qs] = [&](Form& f) {
            auto& checker = static_cast<kit::CheckerForm&>(f);
            pasteByMenu(checker.entry(), card.printed);
            EXPECT_EQ(checker.entry().text(), card.number) << where;
            click(checker.btnControlla);
        };
        kit::openCardChecker(nullptr, QString());
        EXPECT_EQ(messages.texts(), QStringList{cardValid(card.number, card.family)}) << where;
    }
    // Digits in groups that print no card number stay refused, as any number split by blanks.
    clienti.txtCarta.setText(QString());
    clienti.txtCarta.setFocus();
    for (const char* pasted : {"1 2", "41 1111 1111", "4111 1111 1111 1111 4111 1111 1111 1111"}) {
        pasteByMenu(clienti.txtCarta, QString::fromLatin1(pasted));
        EXPECT_EQ(clienti.txtCarta.text(), QString()) << pasted;
    }
}

// A tax code as it is printed, in groups split by blanks of any width, tabs or line
// breaks, in lower case, and a company's eleven digits in groups, pasted into every
// tax-code field of every editor (its menu, Ctrl+V, the middle button, a drag from another
// program): joined, shown and
// stored whole, and judged valid by its checker. A text that is no tax code once joined
// (too short, too long, other characters) is refused whole: the field keeps what it
// showed, a beep and the hint line, which names the field by its caption, say so.
TEST_F(TypingTest, ATaxCodePrintedInGroupsIsPastedWholeIntoEveryTaxCodeField)
{
    const QString code = u"RSSMRA85T10A562S"_qs;
    const QString vat = u"12345670157"_qs;
    const QString codeValid = u"Il codice fiscale digitato \u00e8 VALIDO."_qs;
    const QString vatValid =
        u"Il numero di partita IVA digitato risulta VALIDO.\r\n\r\nE' stato rilasciato dall'Ufficio IVA del Comune di Milano 1."_qs;
    const struct {
        QString printed, joined;
    } printed[] = {
        {u"RSS MRA 85T10 A562S"_qs, code},
        {u"rss mra 85t10 a562s"_qs, code},
        {u"RSS\tMRA\t85T10\tA562S"_qs, code},
        {u"  RSS   MRA  85T10     A562S\r\n"_qs, code},
        {u"RSS\u00a0MRA\u2003 85T10\u3000A562S"_qs, code},
        {u"Rss\r\nMra\u202885t10\u202fA562s"_qs, code},
        {u"RSSMRA85T10A562S"_qs, code},
        {u"1234 5670 157"_qs, vat},
    };
    const char* const refused[] = {
        "RSS MRA 85T10 A56",                        // too short
        "RSS MRA 85T10 A562S X",                    // too long
        "RSS MRA 85T10 A562S RSS MRA 85T10 A562S",  // two codes
        "RSS-MRA-85T10-A562S",
        "C.F. RSS MRA 85T10 A562S",
        "RSS MRA 85T10 A562\xc3\x89",
        "0123 4567 89",
        "012 345 678 901",
    };
    const std::pair<const char*, std::vector<const char*>> taxCodeFields[] = {
        {"clienti", {"txtCodFisc"}},
        {"contratto", {"txtCodFisc", "txtCodFiscCli"}},
        {"lavoro", {"txtCodFiscCli"}},
        {"scadenzario", {"txtCodFisc"}},
        {"preventivi", {"txtCodFiscDitta", "txtCodFiscCliente"}},
        {"ddt", {"txtCodFiscDitta", "txtCodFiscCliente"}},
    };
    const bool selection = QGuiApplication::clipboard()->supportsSelection();
    // The verdict of the checker opened by the field's button.
    const auto verdict = [&](Form& editor, const char* field) {
        messages.clear();
        for (const char* checker : {"frmCodFisc", "frmPartitaIva"})
            modal.scripts[QString::fromLatin1(checker)] = [&](Form& f) { click(static_cast<kit::CheckerForm&>(f).btnControlla); };
        click(editor.control<Image>(u"btn"_qs + QString::fromLatin1(field).mid(3)));
        return messages.texts();
    };
    const std::vector<EditorCase> all = editorCases();
    for (const auto& [name, fields] : taxCodeFields) {
        const EditorCase& c = *std::find_if(all.begin(), all.end(), [&](const EditorCase& e) { return qstrcmp(e.editor, name) == 0; });
        Form& editor = c.open();
        int way = 0;
        for (const auto& p : printed) {
            const std::string where = std::string(name) + " <- " + p.printed.toStdString();
            click(editor.control<Image>(u"cmdNuovo"_qs));
            c.prepare(editor);
            for (const char* f : fields) {
                auto& field = editor.control<Edit>(QString::fromLatin1(f));
                field.setText(QString());
                click(field);
                switch (way++ % 4) {
                case 0: pasteByMenu(field, p.printed); break;
                case 1: pasteByKeys(field, p.printed); break;
                case 2: EXPECT_EQ(dragText(field, p.printed).toldOver, Qt::CopyAction) << where << " " << f; break;
                default:
                    if (!selection || !pasteByMiddleButton(field, p.printed)) pasteByMenu(field, p.printed);
                }
                EXPECT_EQ(field.text(), p.joined) << where << " " << f;
            }
            messages.clear();
            click(editor.control<Image>(u"cmdSalva"_qs));
            for (const char* f : fields) {
                EXPECT_EQ(storedValue(c, editor, QString::fromLatin1(f)), p.joined) << where << " " << f;
                EXPECT_EQ(verdict(editor, f), QStringList{p.joined == code ? codeValid : vatValid}) << where << " " << f;
            }
        }
        // Refused whole over the code the field holds, selected as a whole.
        click(editor.control<Image>(u"cmdNuovo"_qs));
        c.prepare(editor);
        for (const char* f : fields) {
            auto& field = editor.control<Edit>(QString::fromLatin1(f));
            const QString caption = u"\""_qs + shownCaption(editor, field) + u'"';
            const auto refusal = [&](const char* brought) {
                return u"Attenzione: il testo %1 non \u00e8 un codice che il campo %2 possa contenere. Il campo non \u00e8 "
                       u"stato modificato."_qs.arg(QString::fromLatin1(brought), caption);
            };
            field.setText(code);
            for (const char* text : refused) {
                const std::string where = std::string(name) + " " + f + " <- " + text;
                click(field);
                press(field, Qt::Key_A, Qt::ControlModifier);
                const int beeps = sound.beeps;
                if (way++ % 2) pasteByKeys(field, QString::fromUtf8(text));
                else pasteByMenu(field, QString::fromUtf8(text));
                EXPECT_EQ(field.text(), code) << where;
                EXPECT_EQ(sound.beeps - beeps, 1) << where;
                EXPECT_EQ(editor.control<Label>(u"panInfo"_qs).text(), refusal("incollato")) << where;
                // Dragged from another program, offered as a move: refused while it is over
                // the field, so that program keeps it.
                const Dragged d = dragText(field, QString::fromUtf8(text), Qt::MoveAction);
                EXPECT_FALSE(d.acceptedOver || d.dropped) << where;
                EXPECT_EQ(field.text(), code) << where;
                EXPECT_EQ(sound.beeps - beeps, 2) << where;
                EXPECT_EQ(editor.control<Label>(u"panInfo"_qs).text(), refusal("trascinato")) << where;
            }
        }
        messages.clear();
        click(editor.control<Image>(u"cmdSalva"_qs));
        for (const char* f : fields) EXPECT_EQ(storedValue(c, editor, QString::fromLatin1(f)), code) << name << " " << f;
        editor.close();
    }

    // The checker's own field: every blank of every width, tab and line break between the
    // groups, once or twice, and what shows nothing (a zero-width blank, NUL) among them.
    QStringList separators = {u"\t"_qs, u"\r"_qs, u"\n"_qs, u"\r\n"_qs, u"\v"_qs, u"\f"_qs, u"\u0085"_qs,
                              u"\u2028"_qs, u"\u2029"_qs, u" \u200b"_qs, QString(QChar(0))};
    for (char16_t blank = 1; blank < 0xffff; ++blank)
        if (QChar(blank).category() == QChar::Separator_Space) separators << QString(QChar(blank));
    ASSERT_GE(separators.size(), 28);
    for (const QString& separator : separators) {
        for (const QString& between : {separator, separator + separator}) {
            const QString pasted = QStringList{u"rss"_qs, u"mra"_qs, u"85t10"_qs, u"a562s"_qs}.join(between);
            std::string where;
            for (QChar unit : between) where += " U+" + QString::number(unit.unicode(), 16).toStdString();
            messages.clear();
            modal.scripts[u"frmCodFisc"_qs] = [&](Form& f) {
                auto& checker = static_cast<kit::CheckerForm&>(f);
                click(checker.entry());
                pasteByMenu(checker.entry(), pasted);
                EXPECT_EQ(checker.entry().text(), code) << where;
                click(checker.btnControlla);
            };
            kit::openTaxCodeChecker(nullptr, QString());
            EXPECT_EQ(messages.texts(), QStringList{codeValid}) << where;
        }
    }
    // What is no tax code is refused there too, and the checker asks for sixteen characters.
    for (const char* text : refused) {
        messages.clear();
        const int beeps = sound.beeps;
        modal.scripts[u"frmCodFisc"_qs] = [&](Form& f) {
            auto& checker = static_cast<kit::CheckerForm&>(f);
            pasteByKeys(checker.entry(), QString::fromUtf8(text));
            EXPECT_EQ(checker.entry().text(), QString()) << text;
            click(checker.btnControlla);
        };
        kit::openTaxCodeChecker(nullptr, QString());
        EXPECT_EQ(sound.beeps - beeps, 1) << text;
        EXPECT_EQ(messages.texts(), QStringList{u"Attenzione: il codice fiscale deve essere composto da 16 caratteri alfanumerici."_qs})
            << text;
    }
}

} // namespace
} // namespace orv::test
