// The semantics the windows rely on, each against the Qt behaviour that would break it.
#include "gui/doubles.h"
#include "gui/windowdrag.h"

#include "platform/core/text.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/input.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QTableView>

#include <set>
#include <QtTest/qtestspontaneevent.h>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QListView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWindow>

#include <xcb/xproto.h>

#include "qstring_printer.h"

using namespace orv::platform::ui;

using namespace orv::platform::ui;
using orv::test::GuiTest;
using orv::test::MessageCall;
using orv::test::Dragged;
using orv::test::dragData;
using orv::test::dragText;
using orv::test::DragWay;
using orv::test::CountingMime;
using orv::test::DragAnswer;
using orv::test::dragMoveInWindow;
using orv::test::dropInWindow;

namespace {

const Layout& testLayout()
{
    static const Layout layout = {
        panel("panContainer", 0, 0, 400, 300).fill(Qt::white),
        edit("txtNome", 10, 10, 150).in("panContainer").highlighted(),
        edit("txtNumero", 10, 40, 150).in("panContainer").maxLen(5).highlighted(),
        combo("txtProv", 10, 70, 60).in("panContainer").items({"MI", "RM", "TO"}),
        button("cmdOK", 10, 100, 80, 30, "OK").in("panContainer"),
        command("cmdSalva", 100, 100, 80, 30).in("panContainer"),
        check("chkFlag", 10, 140, 120, 20, "Flag").in("panContainer"),
        label("panInfo", 10, 270, 380, 20, "Pronto...").in("panContainer"),
        list("lstRecords", 200, 10, 190, 120).in("panContainer").sorted(),
        grid("grdRecords", 200, 140, 190, 120).in("panContainer"),
    };
    return layout;
}

class TestForm : public Form {
public:
    explicit TestForm(QWidget* owner = nullptr)
        : Form(owner, {"frmTest", " Prova", 400, 300}, testLayout())
    {
        created();
    }
    ORV_CONTROL(Panel, panContainer);
    ORV_CONTROL(Edit, txtNome);
    ORV_CONTROL(Edit, txtNumero);
    ORV_CONTROL(ComboEdit, txtProv);
    ORV_CONTROL(Button, cmdOK);
    ORV_CONTROL(Image, cmdSalva);
    ORV_CONTROL(CheckBox, chkFlag);
    ORV_CONTROL(Label, panInfo);
    ORV_CONTROL(ListBox, lstRecords);
    ORV_CONTROL(StringGrid, grdRecords);
};

// The text of an edit or a combo edit, and the text set there by code.
QString fieldText(Control* c)
{
    if (auto* e = dynamic_cast<Edit*>(c)) return e->text();
    return static_cast<ComboEdit*>(c)->text();
}
void setFieldText(Control* c, const QString& t)
{
    if (auto* e = dynamic_cast<Edit*>(c)) e->setText(t);
    else static_cast<ComboEdit*>(c)->setText(t);
}

class FormsTest : public GuiTest {};

class ControlsTest : public GuiTest {
protected:
    std::unique_ptr<TestForm> form;
    QStringList events;
    void SetUp() override
    {
        GuiTest::SetUp();
        form = std::make_unique<TestForm>();
        for (Control* c : std::initializer_list<Control*>{&form->txtNome, &form->txtNumero, &form->txtProv, &form->cmdOK}) {
            c->onEnter = [this, c] { events << c->name() + ".Enter"; };
            c->onExit = [this, c] { events << c->name() + ".Exit"; };
        }
        showAndActivate(*form);
        form->txtNome.setFocus();
        events.clear();
    }
    void TearDown() override
    {
        form.reset();
        GuiTest::TearDown();
    }
};

TEST_F(ControlsTest, ControlsCarryTheirNamesAsRuntimeNames)
{
    EXPECT_EQ(form->findChild<QLineEdit*>("txtNumero"), form->txtNumero.widget());
    EXPECT_EQ(form->txtNome.highlight()->name(), "effNome");
    EXPECT_EQ(form->findControl("effNumero"), form->txtNumero.highlight());
    EXPECT_EQ(numbered("txtCodice", 7), "txtCodice07");
    EXPECT_THROW(form->control<Edit>("cmdOK"), std::logic_error);
}

TEST_F(ControlsTest, ClearingKeyAndCharacterSwallowsTheKeyEntirely)
{
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch); };
    form->txtNumero.setFocus();
    type(form->txtNumero, "1a2,b3");
    EXPECT_EQ(form->txtNumero.text(), "123");
    form->txtNumero.setCaretPosition(1);
    press(form->txtNumero, Qt::Key_Home);  // no caret move
    press(form->txtNumero, Qt::Key_End);
    EXPECT_EQ(form->txtNumero.caretPosition(), 1);
    events.clear();
    press(form->txtNumero, Qt::Key_Tab);  // Tab too: the focus stays
    EXPECT_EQ(form->focusedControl(), &form->txtNumero);
    EXPECT_TRUE(events.isEmpty());
    press(form->txtNumero, Qt::Key_Backspace);
    press(form->txtNumero, Qt::Key_Right);
    press(form->txtNumero, Qt::Key_Delete);
    EXPECT_EQ(form->txtNumero.text(), "2");
}

TEST_F(ControlsTest, KeyDownRunsOncePerPressWithVirtualKeyAndCharacter)
{
    std::vector<std::pair<Word, QChar>> seen;
    form->txtNome.onKeyDown = [&](Word& key, QChar& ch, ShiftState) { seen.emplace_back(key, ch); };
    type(form->txtNome, "a5,");
    press(form->txtNome, Qt::Key_Return);
    press(form->txtNome, Qt::Key_Left);
    press(form->txtNome, Qt::Key_Tab);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], std::make_pair(Word('A'), QChar(u'a')));
    EXPECT_EQ(seen[1], std::make_pair(Word('5'), QChar(u'5')));
    EXPECT_EQ(seen[2], std::make_pair(vk::OemComma, QChar(u',')));
    EXPECT_EQ(seen[3], std::make_pair(vk::Return, QChar()));
    EXPECT_EQ(seen[4], std::make_pair(vk::Left, QChar()));
    EXPECT_EQ(seen[5], std::make_pair(vk::Tab, QChar()));
}

TEST_F(ControlsTest, AChangedCharacterIsTypedInstead)
{
    form->txtNome.onKeyDown = [](Word&, QChar& ch, ShiftState) {
        if (ch == u'x') ch = QChar();           // typed nothing
        else if (ch == u'a') ch = QChar(u'A');  // typed another character
    };
    type(form->txtNome, "xaxb");
    EXPECT_EQ(form->txtNome.text(), "Ab");
}

TEST_F(ControlsTest, TabNotSwallowedMovesTheFocusWithExitAndEnter)
{
    press(form->txtNome, Qt::Key_Tab);
    EXPECT_EQ(form->focusedControl(), &form->txtNumero);
    EXPECT_EQ(events, QStringList({"txtNome.Exit", "txtNumero.Enter"}));
    EXPECT_FALSE(form->txtNome.highlight()->visible());
    EXPECT_TRUE(form->txtNumero.highlight()->visible());
}

TEST_F(ControlsTest, EnterChainMovesFocusThroughHandlers)
{
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    chainEnter({&form->txtNome, &form->txtNumero});
    key(*form, Qt::Key_Return);
    EXPECT_EQ(form->focusedControl(), &form->txtNumero);
    key(*form, Qt::Key_Return);
    EXPECT_EQ(form->focusedControl(), &form->txtNome);
    EXPECT_EQ(events, QStringList({"txtNome.Exit", "txtNumero.Enter", "txtNumero.Exit", "txtNome.Enter"}));
    form->txtNumero.setFocus();
    type(form->txtNumero, "1,5x");  // the filter bound before the chain still runs
    EXPECT_EQ(form->txtNumero.text(), "1,5");
}

TEST_F(ControlsTest, ReadOnlyEditsTakeTheFocusAndTheirKeys)
{
    form->txtNome.setReadOnly(true);
    int keysSeen = 0;
    form->txtNome.onKeyDown = [&](Word&, QChar&, ShiftState) { ++keysSeen; };
    form->txtNumero.setFocus();
    press(form->txtNumero, Qt::Key_Backtab);
    EXPECT_EQ(form->focusedControl(), &form->txtNome);
    type(form->txtNome, "ab");
    press(form->txtNome, Qt::Key_Delete);
    EXPECT_EQ(keysSeen, 3);
    EXPECT_EQ(form->txtNome.text(), "");
}

TEST_F(ControlsTest, MaximumLengthLimitsTypingOnly)
{
    form->txtNumero.setFocus();
    type(form->txtNumero, "1234567");
    EXPECT_EQ(form->txtNumero.text(), "12345");
    form->txtNumero.setText("123456789");  // by code: kept whole
    EXPECT_EQ(form->txtNumero.text(), "123456789");
    form->txtNumero.setCaretPosition(9);
    type(form->txtNumero, "0");
    EXPECT_EQ(form->txtNumero.text(), "123456789");
    press(form->txtNumero, Qt::Key_Backspace);  // shortening an over-long text works
    EXPECT_EQ(form->txtNumero.text(), "12345678");
}

TEST_F(ControlsTest, ChangeOnEveryChangeTypingOnlyOnTypingAndReentrancySafe)
{
    int changes = 0, typings = 0;
    form->txtNome.onChange = [&] { ++changes; };
    form->txtNome.onTyping = [&] {
        ++typings;
        form->txtNome.setText(orv::platform::upperAZ(orv::platform::trimmed(form->txtNome.text())));
    };
    form->txtNome.setText("abc");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(typings, 0);
    form->txtNome.setText("");
    changes = 0;
    type(form->txtNome, "rm ");
    EXPECT_EQ(form->txtNome.text(), "RM");
    EXPECT_EQ(typings, 3);
    EXPECT_GE(changes, 3);
    form->txtNome.setText("RM");  // the same text: no change
    const int before = changes;
    form->txtNome.setText("RM");
    EXPECT_EQ(changes, before);
}

TEST_F(ControlsTest, ComboKeepsItsTextWithoutSelectionAndNeverInsertsOrCompletes)
{
    int changes = 0;
    form->txtProv.onChange = [&] { ++changes; };
    form->txtProv.setItemIndex(1);
    EXPECT_EQ(form->txtProv.text(), "RM");
    changes = 0;
    form->txtProv.setItemIndex(-1);
    EXPECT_EQ(form->txtProv.itemIndex(), -1);
    EXPECT_EQ(form->txtProv.text(), "RM");
    EXPECT_EQ(changes, 0);
    form->txtProv.setText("");
    form->txtProv.setFocus();
    type(form->txtProv, "T");  // no completion to "TO"
    EXPECT_EQ(form->txtProv.text(), "T");
    type(form->txtProv, "X");
    press(form->txtProv, Qt::Key_Return);
    EXPECT_EQ(form->txtProv.items(), QStringList({"MI", "RM", "TO"}));
    EXPECT_EQ(form->txtProv.text(), "TX");
}

// The drop-down list is built only when it first opens. It must then look as the list of
// a combo made editable the usual way, in the combo's own font.
TEST_F(FormsTest, ComboListOpensInTheCombosFontAsAStockEditableCombosList)
{
    const FontSpec font{"Verdana", 13, true, false, false, QColor()};
    QStringList items;  // more than the list shows at once, so that it scrolls
    for (int i = 1; i <= 15; ++i) items << QStringLiteral("PROVINCIA %1").arg(i);
    QWidget host;
    host.resize(300, 200);
    ComboEdit ours(&host);
    ours.setItems(items);
    ours.setBounds(10, 10, 160, 26);
    // Closing a list that never opened builds it, still in the old font.
    static_cast<QComboBox*>(ours.widget())->hidePopup();
    ours.setFont(font);
    QComboBox stock(&host);
    stock.setEditable(true);
    stock.addItems(items);
    stock.setCurrentIndex(-1);
    stock.setMaxVisibleItems(12);
    stock.setGeometry(10, 60, 160, 26);
    stock.setFont(font.apply(stock.font()));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    auto listPicture = [](QComboBox* combo, auto open) {
        open();
        QAbstractItemView* view = combo->view();
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(view->font(), combo->font());
        const QImage picture = view->window()->grab().toImage();
        combo->hidePopup();
        return picture;
    };
    auto* ourCombo = static_cast<QComboBox*>(ours.widget());
    const QImage mine = listPicture(ourCombo, [&] { ours.dropDown(); });
    const QImage theirs = listPicture(&stock, [&] { stock.showPopup(); });
    ASSERT_FALSE(mine.isNull());
    EXPECT_EQ(mine.size(), theirs.size());
    EXPECT_TRUE(mine == theirs);
    // A later change of font reaches the list that now exists.
    ours.setFont({"Verdana", 16, false, false, false, QColor()});
    EXPECT_EQ(ourCombo->view()->font(), ourCombo->font());
}

TEST_F(ControlsTest, CanFocusRunsBeforeTheComboTakesTheFocus)
{
    form->txtProv.onCanFocus = [this](bool&) { form->txtProv.setItemIndex(-1); };
    form->txtProv.setItemIndex(2);
    press(form->txtNumero, Qt::Key_Tab);
    form->txtProv.setFocus();
    EXPECT_EQ(form->txtProv.itemIndex(), -1);
    EXPECT_EQ(form->txtProv.text(), "TO");
    EXPECT_EQ(form->focusedControl(), &form->txtProv);
}

TEST_F(ControlsTest, ButtonTakesTheFocusSoTheEditExitsFirstImageDoesNot)
{
    form->cmdOK.onClick = [this] { events << "cmdOK.Click"; };
    form->cmdSalva.onClick = [this] { events << "cmdSalva.Click"; };
    click(form->cmdSalva);
    EXPECT_EQ(events, QStringList({"cmdSalva.Click"}));
    EXPECT_EQ(form->focusedControl(), &form->txtNome);
    events.clear();
    click(form->cmdOK);
    EXPECT_EQ(events, QStringList({"txtNome.Exit", "cmdOK.Enter", "cmdOK.Click"}));
    EXPECT_EQ(form->cmdSalva.widget()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ControlsTest, EnterOnAFocusedButtonPressesItAndEscapeNeverCloses)
{
    int clicks = 0;
    form->cmdOK.onClick = [&] { ++clicks; };
    form->cmdOK.setFocus();
    key(*form, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    form->txtNome.setFocus();
    key(*form, Qt::Key_Return);  // no default button
    key(*form, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(ControlsTest, ExitDoesNotRunWhenAnotherWindowTakesTheActivation)
{
    form->cmdOK.onClick = [this] {
        // A real box of another window takes the activation while the edit keeps its
        // window's focus.
        QMessageBox box(QMessageBox::Warning, "t", "Attenzione: prova.", QMessageBox::Ok, form.get());
        box.setWindowModality(Qt::NonModal);
        box.show();
        box.activateWindow();
        QApplication::setActiveWindow(&box);
        (void)QTest::qWaitForWindowActive(&box, 1000);
        box.button(QMessageBox::Ok)->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), box.button(QMessageBox::Ok));  // the focus really moved
        box.close();
    };
    form->cmdOK.setFocus();
    events.clear();
    form->cmdOK.click();
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.isEmpty()) << events.join(",").toStdString();
    EXPECT_EQ(form->focusedControl(), &form->cmdOK);
}

// What is typed into a field reached by the keyboard or by the program replaces its text;
// a click puts the caret where it lands.
TEST_F(ControlsTest, AFieldReachedByEnterTabOrTheProgramSelectsItsWholeTextAClickDoesNot)
{
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    chainEnter({&form->txtNome, &form->txtNumero, &form->txtProv});
    const struct {
        const char* how;
        Control* from;
        Qt::Key key;
        Qt::KeyboardModifiers shift;
    } ways[] = {
        {"Enter", &form->txtNome, Qt::Key_Return, Qt::NoModifier},
        {"Tab", &form->txtNome, Qt::Key_Tab, Qt::NoModifier},
        {"Shift+Tab", &form->txtProv, Qt::Key_Backtab, Qt::ShiftModifier},
        {"the program", nullptr, Qt::Key_unknown, Qt::NoModifier},
    };
    for (const auto& way : ways) {
        form->txtNumero.setText("0,00");
        if (way.from) {
            way.from->setFocus();
            press(*way.from, way.key, way.shift);
        } else {
            form->txtNumero.setFocus();
        }
        ASSERT_EQ(form->focusedControl(), &form->txtNumero) << way.how;
        type(form->txtNumero, "20");
        EXPECT_EQ(form->txtNumero.text(), "20") << way.how;
    }
    // The combo edit alike.
    form->txtProv.setText("MI");
    form->txtNumero.setFocus();
    key(*form, Qt::Key_Return);
    ASSERT_EQ(form->focusedControl(), &form->txtProv);
    type(form->txtProv, "RM");
    EXPECT_EQ(form->txtProv.text(), "RM");
    // A field the program focuses again while it has the focus selects its text too (a
    // refused value, to be typed over).
    type(form->txtProv, "X");
    form->txtProv.setFocus();
    type(form->txtProv, "TO");
    EXPECT_EQ(form->txtProv.text(), "TO");
    // A click: the caret where the mouse lands, the text kept.
    form->txtNome.setText("abcdef");
    form->txtNumero.setFocus();
    QTest::mouseClick(form->txtNome.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    ASSERT_EQ(form->focusedControl(), &form->txtNome);
    type(form->txtNome, "X");
    EXPECT_EQ(form->txtNome.text(), "Xabcdef");
}

// A long value loaded into a field shows its first characters, focused or not, and keeps
// them in sight when the program gives it the focus.
TEST_F(ControlsTest, TextSetByTheProgramShowsItsBeginning)
{
    QString note;
    for (int i = 0; note.size() < 250; ++i) note += QStringLiteral("parola%1 ").arg(i);
    note = note.left(250);
    const auto firstInSight = [](Control& c) {
        auto* le = qobject_cast<QLineEdit*>(c.widget());
        if (!le) le = static_cast<QComboBox*>(c.widget())->lineEdit();
        return le->cursorPositionAt(QPoint(4, le->height() / 2));
    };
    for (bool focused : {false, true}) {
        if (focused) form->txtNome.setFocus();
        else form->txtNumero.setFocus();
        form->txtNome.setText(note);
        EXPECT_EQ(form->txtNome.caretPosition(), 0) << focused;
        EXPECT_EQ(firstInSight(form->txtNome), 0) << focused;
        form->txtProv.setText(note.left(40));
        EXPECT_EQ(firstInSight(form->txtProv), 0) << focused;
    }
}

// A paste is typed: each character goes through the field's key handler, line breaks of
// every kind and tabs become one blank in a one-line field, the blanks and breaks around
// it go before the length is applied, and what fits is kept.
TEST_F(ControlsTest, APasteKeepsWhatTypingWouldOnOneLineAndWhatFits)
{
    form->txtNumero.setMaxLength(0);
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    const struct {
        Control* field;
        const char* pasted;
        const char* kept;
    } cases[] = {
        {&form->txtNome, "riga uno\r\nriga due", "riga uno riga due"},
        {&form->txtNome, "uno\rdue\nrtre\n\nquattro\tcinque", "uno due rtre  quattro cinque"},
        {&form->txtNome, "a\x01" "b\x7f" "c", "abc"},
        {&form->txtNome, "\r\n  parola \r\n", "parola"},
        {&form->txtProv, "m\r\ni", "m i"},
    };
    for (const auto& c : cases) {
        auto* edit = dynamic_cast<Edit*>(c.field);
        if (edit) edit->setText("");
        else form->txtProv.setText("");
        c.field->setFocus();
        pasteByMenu(*c.field, QString::fromLatin1(c.pasted));
        EXPECT_EQ(edit ? edit->text() : form->txtProv.text(), QString::fromLatin1(c.kept)) << c.pasted;
    }
    // A handler that types another character types it in a paste too.
    form->txtNome.onKeyDown = [](Word&, QChar& ch, ShiftState) {
        if (ch >= u'a' && ch <= u'z') ch = QChar(ch.unicode() - 32);
    };
    form->txtNome.setText("");
    pasteByKeys(form->txtNome, "rm\r\nto");
    EXPECT_EQ(form->txtNome.text(), "RM TO");
    // What fits: the filtered text, then as much as the room left, over a sweep of rooms;
    // the characters the filter drops take no room.
    form->txtNumero.setMaxLength(5);
    for (int room = 0; room <= 5; ++room) {
        const QString before = QString(5 - room, u'9');
        form->txtNumero.setText(before);
        form->txtNumero.setFocus();
        form->txtNumero.setCaretPosition(int(before.size()));  // the caret at the end, nothing selected
        pasteByMenu(form->txtNumero, "a1b2c3d4e5f6");
        EXPECT_EQ(form->txtNumero.text(), before + QStringLiteral("123456").left(room)) << room;
    }
    // The blanks and line breaks around a paste take no room: " rm" fills two places.
    form->txtNumero.setText("");
    form->txtNumero.setMaxLength(2);
    for (const char* around : {" rm", "\r\nrm", "rm\r\n", "\trm ", "\r\n\r\nrm\r"}) {
        form->txtNumero.onKeyDown = nullptr;
        form->txtNumero.setText("");
        form->txtNumero.setFocus();
        pasteByMenu(form->txtNumero, QString::fromLatin1(around));
        EXPECT_EQ(form->txtNumero.text(), "rm") << around;
    }
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    form->txtNumero.setMaxLength(5);
    // Over a selection: the selection goes and its room with it.
    form->txtNumero.setText("12345");
    form->txtNumero.setFocus();
    pasteByMenu(form->txtNumero, "x6x7x8x9x0x1");
    EXPECT_EQ(form->txtNumero.text(), "67890");
    // Nothing typeable: the text stays as it was, selection and all.
    pasteByMenu(form->txtNumero, "abc");
    EXPECT_EQ(form->txtNumero.text(), "67890");
    // A read-only field takes no paste and its key handler hears nothing.
    QString heard;
    form->txtNome.onKeyDown = [&](Word&, QChar& ch, ShiftState) { heard += ch; };
    form->txtNome.setText("fisso");
    form->txtNome.setReadOnly(true);
    form->txtNome.setFocus();
    pasteByKeys(form->txtNome, "altro");
    EXPECT_EQ(form->txtNome.text(), "fisso");
    for (QChar c : QStringLiteral("altro")) EXPECT_FALSE(heard.contains(c)) << heard.toStdString();
}

namespace {
// An amount's leaving rule as the windows give one: two decimals at least.
QString twoDecimals(const QString& t)
{
    if (!t.contains(u',')) return t + u",00"_qs;
    return t.endsWith(u',') ? t + u"00"_qs : t;
}
// True when the control took the text, having said so while it was dragged.
bool dropText(Control& c, const QString& text)
{
    const Dragged d = dragText(c, text);
    EXPECT_EQ(d.acceptedOver, d.dropped) << text.toStdString();
    return d.dropped;
}
// A whole number's: decimals rounded half up.
QString rounded(const QString& t)
{
    const qsizetype comma = t.indexOf(u',');
    if (comma < 0) return t;
    const qint64 whole = t.left(comma).toLongLong();
    return QString::number(t.mid(comma + 1, 1) >= u"5"_qs ? whole + 1 : whole);
}
} // namespace

// A number field takes a paste whole or not at all: over the selection or over the field's
// zero, in the program's own form, within its length; a refusal leaves the text, beeps and
// says so in the hint line. Ctrl+V stays a key the filter swallows there.
TEST_F(ControlsTest, ANumberFieldTakesAPasteWholeOrNotAtAll)
{
    QString heard;
    bool refuseFive = false;
    form->txtNumero.onKeyDown = [&](Word& key, QChar& ch, ShiftState) {
        heard += ch;
        if (refuseFive && ch == u'5') ch = QChar();
        acceptOnly(key, ch, u",");
    };
    form->txtNumero.setNumberInput({true, &twoDecimals});
    const struct {
        const char* before; // selected by the program's focus
        const char* pasted;
        const char* after;  // nullptr: refused
    } focused[] = {
        {"0,00", "12,5", "12,5"},
        {"0,00", "1.234", "1234"},
        {"99", "\r\n\u20ac 7,5 ", "7,5"},
        {"0,00", "12.50", nullptr},
        {"0,00", "-5", nullptr},
        {"0,00", "123456", nullptr}, // longer than the field: refused, not cut
        {"0,00", "12345", "12345"},
        {"", "1E16", nullptr},
    };
    for (const auto& c : focused) {
        form->txtNumero.setText(QString::fromUtf8(c.before));
        form->txtNumero.setFocus();
        form->panInfo.setText("Pronto...");
        const int beeps = sound.beeps;
        pasteByMenu(form->txtNumero, QString::fromUtf8(c.pasted));
        EXPECT_EQ(form->txtNumero.text(), QString::fromUtf8(c.after ? c.after : c.before)) << c.pasted;
        EXPECT_EQ(sound.beeps - beeps, c.after ? 0 : 1) << c.pasted;
        EXPECT_EQ(form->panInfo.text().startsWith(u"Attenzione: il testo incollato non è un numero"_qs), !c.after) << c.pasted;
    }
    // At the caret, the whole must still be one number within the length.
    const struct {
        const char* before;
        int caret;
        const char* pasted;
        const char* after;
    } atCaret[] = {{"3", 1, "1,5", "31,5"}, {"3,5", 3, "1,5", nullptr}, {"12", 1, "3456", nullptr}, {"12", 1, "34", "1342"}};
    for (const auto& c : atCaret) {
        form->txtNumero.setText(QString::fromLatin1(c.before));
        form->txtNumero.setFocus();
        form->txtNumero.setCaretPosition(c.caret);
        pasteByMenu(form->txtNumero, QString::fromLatin1(c.pasted));
        EXPECT_EQ(form->txtNumero.text(), QString::fromLatin1(c.after ? c.after : c.before)) << c.before << " + " << c.pasted;
    }
    // The key handler hears each character, and one it would not type refuses the paste.
    form->txtNumero.setText("0,00");
    form->txtNumero.setFocus();
    heard.clear();
    refuseFive = true;
    pasteByMenu(form->txtNumero, "152");
    EXPECT_EQ(form->txtNumero.text(), "0,00");
    pasteByMenu(form->txtNumero, "12");
    EXPECT_EQ(form->txtNumero.text(), "12");
    EXPECT_EQ(heard, "15212");
    refuseFive = false;
    // Not focused: over the zero, and the leaving rule at once, as nobody will leave it.
    form->txtNome.setFocus();
    for (const char* zero : {"0,00", "0", ""}) {
        form->txtNumero.setText(QString::fromLatin1(zero));
        pasteByMenu(form->txtNumero, "150");
        EXPECT_EQ(form->txtNumero.text(), "150,00") << zero;
    }
    // Ctrl+V is a key the filter swallows.
    form->txtNumero.setText("0,00");
    form->txtNumero.setFocus();
    pasteByKeys(form->txtNumero, "7");
    EXPECT_EQ(form->txtNumero.text(), "0,00");
    // A drop is a paste where it lands.
    const auto drop = [&](const QString& text) { return dropText(form->txtNumero, text); };
    EXPECT_TRUE(drop("1.234"));
    EXPECT_EQ(form->txtNumero.text(), "1234");
    EXPECT_FALSE(drop("1/2"));
    EXPECT_EQ(form->txtNumero.text(), "1234");

    // Whole numbers: a decimal goes through the leaving rule; digits alone take none.
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch); };
    form->txtNumero.setNumberInput({false, &rounded});
    const std::pair<const char*, const char*> wholes[] = {{"3,6", "4"}, {"0,5", "1"}, {"7,", "7"}, {"1.234,4", "1234"}, {"123456,1", nullptr}};
    for (const auto& [pasted, after] : wholes) {
        form->txtNumero.setText("0");
        form->txtNumero.setFocus();
        pasteByMenu(form->txtNumero, QString::fromLatin1(pasted));
        EXPECT_EQ(form->txtNumero.text(), QString::fromLatin1(after ? after : "0")) << pasted;
    }
    form->txtNumero.setNumberInput({});
    form->txtNumero.setText("0");
    pasteByMenu(form->txtNumero, "3,6");
    EXPECT_EQ(form->txtNumero.text(), "0");
    pasteByMenu(form->txtNumero, " 36 ");
    EXPECT_EQ(form->txtNumero.text(), "36");
}

// A decimal brought into a field of whole numbers goes in as the field's leaving rule makes
// it, however much longer than the field it is ("12,555" in a field of 5 goes in as "13"). The
// rule is handed it no longer than the line edit holds at all: a longer one is refused by its
// length before anything is composed of it, at each move of a drag, wherever its comma is.
TEST_F(ControlsTest, ADecimalForAFieldOfWholeNumbersIsWeighedBeforeItIsComposed)
{
    const qsizetype own = form->txtNumero.lineEdit()->maxLength();
    qsizetype handed = 0, longest = 0;
    form->txtNumero.setNumberInput({false, [&](const QString& t) {
                                        handed += t.size();
                                        longest = std::max(longest, t.size());
                                        return rounded(t);
                                    }});
    ASSERT_EQ(form->txtNumero.maxLength(), 5);
    const struct {
        const char* shape;
        std::function<QString(qsizetype)> text;  // of that many characters
    } shapes[] = {
        {"decimals after 12", [](qsizetype n) { return u"12,"_qs + QString(n - 3, u'5'); }},
        {"zeros before 12,5", [](qsizetype n) { return QString(n - 4, u'0') + u"12,5"_qs; }},
    };
    const struct {
        const char* how;
        std::function<void(const QString&)> bring;
    } ways[] = {
        {"dragged", [&](const QString& t) {
             QMimeData mime;
             mime.setText(t);
             dragData(form->txtNumero, mime, {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, 20});
         }},
        {"pasted", [&](const QString& t) { pasteByMenu(form->txtNumero, t); }},
    };
    for (const auto& [shape, text] : shapes)
        for (const auto& [how, bring] : ways)
            for (qsizetype length : {qsizetype(5), own - 1, own, own + 1, qsizetype(40000), qsizetype(10'000'000)}) {
                const std::string what = std::string(shape) + ", " + how + ", " + std::to_string(length) + " characters";
                form->txtNumero.setText("0");
                form->txtNumero.setFocus();
                handed = longest = 0;
                bring(text(length));
                const bool fits = length <= own;
                EXPECT_EQ(form->txtNumero.text(), fits ? u"13"_qs : u"0"_qs) << what;
                EXPECT_LE(longest, own) << what;
                if (!fits) {
                    EXPECT_EQ(handed, 0) << what;
                }
            }
}

// A window opening with the focus in a filled edit selects its text, as the Tab key does;
// coming back to the window later keeps the caret where the user left it.
TEST_F(FormsTest, AWindowOpeningInAFilledEditSelectsIt)
{
    TestForm f;
    f.txtNome.setText("abcdef");
    showAndActivate(f);
    ASSERT_EQ(f.focusedControl(), &f.txtNome);
    EXPECT_EQ(f.txtNome.lineEdit()->selectedText(), "abcdef");
    keys(f, "X");
    EXPECT_EQ(f.txtNome.text(), "X");
    f.txtNome.setText("abcdef");
    QTest::mouseClick(f.txtNome.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 5));
    TestForm other;
    showAndActivate(other);
    showAndActivate(f);
    ASSERT_EQ(f.focusedControl(), &f.txtNome);
    keys(f, "Y");
    EXPECT_EQ(f.txtNome.text(), "Yabcdef");
    // Shown again: it opens anew.
    f.hide();
    other.hide();
    showAndActivate(f);
    keys(f, "Z");
    EXPECT_EQ(f.txtNome.text(), "Z");
}

// Ctrl+Z takes back the paste, all of it, whether it was cut or not, and nothing typed
// before it; typing after it is a step of its own.
// A character outside the first plane is two units of text: the length that keeps what
// fits keeps it whole or leaves it out, typed or pasted, over every room left and every
// place of the character in the paste; half of it would show as a broken sign and be
// stored as one.
TEST_F(ControlsTest, TheLengthNeverKeepsHalfACharacter)
{
    const QString pasted = u"x\U0001F600y\U0001F600\U0001F600z"_qs;
    // The longest beginning of `t` of at most `room` units that ends between characters.
    const auto fitting = [](const QString& t, qsizetype room) {
        qsizetype n = 0;
        while (n < t.size()) {
            const qsizetype next = n + (t[n].isHighSurrogate() ? 2 : 1);
            if (next > room) break;
            n = next;
        }
        return t.left(n);
    };
    for (int length = 1; length <= 6; ++length) {
        form->txtNome.setMaxLength(length);
        for (int filled = 0; filled <= length; ++filled) {
            const QString before(filled, u'a');
            const std::string where = "length " + std::to_string(length) + ", filled " + std::to_string(filled);
            form->txtNome.setText(before);
            form->txtNome.setFocus();
            form->txtNome.setCaretPosition(filled);
            pasteByMenu(form->txtNome, pasted);
            EXPECT_EQ(form->txtNome.text(), before + fitting(pasted, length - filled)) << where;
            // Typed: the input method hands both units over at once.
            form->txtNome.setText(before);
            form->txtNome.setCaretPosition(filled);
            QInputMethodEvent typed;
            typed.setCommitString(u"\U0001F600"_qs);
            QApplication::sendEvent(form->txtNome.widget(), &typed);
            EXPECT_EQ(form->txtNome.text(), before + fitting(u"\U0001F600"_qs, length - filled)) << where << ", typed";
        }
    }
}

// Characters composed with a dead key or an input method arrive as one committed text, not
// as key presses: each goes through the field's key handler as its key would, so that a
// field of digits takes none of "è1x" but the digit and a code field types capitals.
TEST_F(ControlsTest, AnInputMethodTypesThroughTheKeyHandler)
{
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    form->txtNome.onKeyDown = [](Word&, QChar& ch, ShiftState) { ch = orv::platform::upperAZ(ch); };
    const struct {
        Edit* field;
        const char* before;
        const char* committed;
        const char* after;
    } cases[] = {
        {&form->txtNumero, "", "\u00e81x", "1"},
        {&form->txtNumero, "12", "x", "12"},
        {&form->txtNome, "", "\u00e8rm", "\u00e8RM"},
    };
    for (const auto& c : cases) {
        c.field->setText(QString::fromUtf8(c.before));
        c.field->setFocus();
        c.field->setCaretPosition(int(c.field->text().size()));
        QInputMethodEvent typed;
        typed.setCommitString(QString::fromUtf8(c.committed));
        QApplication::sendEvent(c.field->widget(), &typed);
        EXPECT_EQ(c.field->text(), QString::fromUtf8(c.after)) << c.committed;
    }
}

// Other programs often give a letter as the letter and a combining mark. Typed key by
// key, pasted, or committed by an input method, the two become the one character they
// make before the field's length counts them: "perche" and a mark is "perché", in a field
// just long enough for it, and a mark after a letter already there joins that letter.
TEST_F(ControlsTest, ALetterAndItsMarkBecomeOneCharacterBeforeTheLengthCounts)
{
    const QString accented = u"perch\u00e9"_qs;
    const QString marked = u"perche\u0301"_qs;
    form->txtNome.setMaxLength(6);
    const auto commit = [&](const QString& text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QApplication::sendEvent(form->txtNome.widget(), &e);
    };
    const std::function<void()> ways[] = {
        [&] { pasteByMenu(form->txtNome, marked); },
        [&] { dropText(form->txtNome, marked); },
        [&] { pasteByKeys(form->txtNome, u"\r\n"_qs + marked + u" "_qs); },
        [&] { type(form->txtNome, marked); },
        [&] { commit(marked); },
        [&] { type(form->txtNome, u"perche"_qs); commit(u"\u0301"_qs); },
        [&] { type(form->txtNome, u"perche"_qs); pasteByMenu(form->txtNome, u"\u0301"_qs); },
        [&] { type(form->txtNome, u"perche"_qs); type(form->txtNome, u"\u0301"_qs); },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        form->txtNome.setText("");
        form->txtNome.setFocus();
        ways[i]();
        EXPECT_EQ(form->txtNome.text(), accented) << "way " << i;
    }
    // In the middle of a text, and with the key handler hearing the composed letter.
    QString heard;
    form->txtNome.setMaxLength(0);
    form->txtNome.onKeyDown = [&](Word&, QChar& ch, ShiftState) { heard += ch; };
    form->txtNome.setText(u"ab"_qs);
    form->txtNome.setFocus();
    form->txtNome.setCaretPosition(1);
    pasteByMenu(form->txtNome, u"E\u0300"_qs);
    EXPECT_EQ(form->txtNome.text(), u"a\u00c8b"_qs);
    EXPECT_EQ(heard, u"\u00c8"_qs);
    type(form->txtNome, u"\u0308"_qs);  // no letter takes two marks here: it stays a mark
    EXPECT_EQ(form->txtNome.text(), u"a\u00c8\u0308b"_qs);
    // A mark no letter takes stays as it came; Ctrl+Z takes a joined mark back alone.
    form->txtNome.onKeyDown = nullptr;
    form->txtNome.setText(u"q"_qs);
    form->txtNome.setFocus();
    form->txtNome.setCaretPosition(1);
    type(form->txtNome, u"\u0301"_qs);
    EXPECT_EQ(form->txtNome.text(), u"q\u0301"_qs);
    form->txtNome.setText(u"e"_qs);
    form->txtNome.setFocus();
    form->txtNome.setCaretPosition(1);
    pasteByMenu(form->txtNome, u"\u0301"_qs);
    EXPECT_EQ(form->txtNome.text(), u"\u00e9"_qs);
    press(form->txtNome, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->txtNome.text(), u"e"_qs);
}

// The keypad's decimal key types the point on some layouts and the comma on others: a field
// whose filter lets the comma through takes it as the comma either way; one of digits only
// takes nothing.
TEST_F(ControlsTest, TheKeypadsDecimalKeyIsTheCommaWhereTheFilterTakesOne)
{
    for (const bool comma : {true, false}) {
        form->txtNumero.onKeyDown = [comma](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, comma ? u"," : u""); };
        for (const Qt::Key k : {Qt::Key_Period, Qt::Key_Comma}) {
            form->txtNumero.setText("");
            form->txtNumero.setFocus();
            type(form->txtNumero, "1");
            press(form->txtNumero, k, Qt::KeypadModifier);
            type(form->txtNumero, "5");
            EXPECT_EQ(form->txtNumero.text(), comma ? "1,5" : "15") << comma << " " << k;
            // The point of the main keyboard stays out.
            press(form->txtNumero, Qt::Key_Period);
            EXPECT_EQ(form->txtNumero.text(), comma ? "1,5" : "15") << comma << " " << k;
        }
    }
}

// A paste refused in the hint line is told there until the next paste, key or focus change
// that goes through; what the hint line said before comes back.
TEST_F(ControlsTest, APasteRefusalLeavesTheHintLineAtTheNextStepThatGoesThrough)
{
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    form->txtNumero.setNumberInput({true, &twoDecimals});
    const auto refused = [&] {
        form->txtNumero.setFocus();
        pasteByMenu(form->txtNumero, "12.50");
        return form->panInfo.text().startsWith(u"Attenzione: il testo incollato"_qs);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"a paste", [&] { pasteByMenu(form->txtNumero, "7"); }},
        {"a key", [&] { type(form->txtNumero, "7"); }},
        {"a focus change", [&] { form->txtNome.setFocus(); }},
        {"a click elsewhere",
         [&] {
             QApplication::setActiveWindow(form.get());  // the context menu took the activation
             QTest::mouseClick(form->txtNome.widget(), Qt::LeftButton);
         }},
    };
    for (const auto& [what, step] : steps) {
        form->panInfo.setText("Pronto...");
        ASSERT_TRUE(refused()) << what;
        // A key the field does not take, or a refusal again, leaves it told.
        type(form->txtNumero, "x");
        EXPECT_TRUE(form->panInfo.text().startsWith(u"Attenzione: il testo incollato"_qs)) << what;
        ASSERT_TRUE(refused()) << what;
        step();
        EXPECT_EQ(form->panInfo.text(), "Pronto...") << what;
    }
    // A hint the mouse wrote meanwhile stays.
    ASSERT_TRUE(refused());
    form->panInfo.setText("Salva la scheda.");
    type(form->txtNumero, "7");
    EXPECT_EQ(form->panInfo.text(), "Salva la scheda.");
}

// A field whose paste rule takes no such text (a code of three letters, pasted in groups)
// refuses a paste and a drop of it whole, and says so in the hint line.
TEST_F(ControlsTest, APasteOrDropThatThePasteRuleRefusesLeavesTheFieldAsItWas)
{
    form->txtNome.setPasteRule({[](const QString& t) -> std::optional<QString> {
                                    const QString joined = QString(t).remove(u' ');
                                    if (joined.size() == 3) return joined;
                                    return std::nullopt;
                                },
                                true});
    form->txtNome.setText("abc");
    const struct {
        const char* how;
        const char* brought;
        std::function<void(const QString&)> paste;
    } ways[] = {
        {"menu", "incollato", [&](const QString& t) { pasteByMenu(form->txtNome, t); }},
        {"Ctrl+V", "incollato", [&](const QString& t) { pasteByKeys(form->txtNome, t); }},
        {"drop", "trascinato", [&](const QString& t) { EXPECT_FALSE(dropText(form->txtNome, t)); }},
    };
    for (const auto& [how, brought, paste] : ways) {
        form->panInfo.setText("Pronto...");
        form->txtNome.setFocus();
        form->txtNome.selectAll();
        const int beeps = sound.beeps;
        paste("a b c d");
        EXPECT_EQ(form->txtNome.text(), "abc") << how;
        EXPECT_EQ(sound.beeps - beeps, 1) << how;
        EXPECT_EQ(form->panInfo.text(), u"Attenzione: il testo "_qs + QString::fromLatin1(brought)
                                            + u" non \u00e8 un codice che il campo possa contenere. Il "
                                              u"campo non \u00e8 stato modificato."_qs)
            << how;
    }
    form->txtNome.setFocus();
    form->txtNome.selectAll();
    pasteByMenu(form->txtNome, "x y z");
    EXPECT_EQ(form->txtNome.text(), "xyz");
}

// A drop the field would refuse is refused while the text is dragged over it, so that
// the program it comes from keeps its text (a move deletes it there once told the drop was
// taken); one the field takes goes in whole, and that program is told the action taken.
// The hint line says why, with one beep for the whole drag.
TEST_F(ControlsTest, ADragIsJudgedWhileTheTextIsOverTheField)
{
    const PasteRule threeLetters{[](const QString& t) -> std::optional<QString> {
                                     const QString joined = QString(t).remove(u' ');
                                     if (joined.size() == 3) return joined;
                                     return std::nullopt;
                                 },
                                 true};
    form->txtNumero.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch, u","); };
    form->txtNumero.setNumberInput({true, &twoDecimals});
    pickedOnly(form->txtProv);
    const auto swallowDigits = [](Word& key, QChar& ch, ShiftState) {
        if (ch.isDigit()) swallow(key, ch);
    };
    const auto unforeseen = [](QChar) { return Typing::Unforeseen; };
    const Qt::DropActions both = Qt::CopyAction | Qt::MoveAction;
    const struct {
        const char* what;
        Control* field;
        std::function<void()> setUp;
        const char* before;
        const char* dragged;
        Qt::DropActions actions;
        Qt::KeyboardModifiers keys;
        const char* after;  // nullptr: refused
        Qt::DropAction told;
        const char* hint;  // how the hint line's refusal starts; nullptr: none
    } cases[] = {
        {"a text the paste rule refuses", &form->txtNome, [&] { form->txtNome.setPasteRule(threeLetters); }, "",
         "a b c d", both, Qt::ShiftModifier, nullptr, Qt::IgnoreAction,
         "Attenzione: il testo trascinato non \u00e8 un codice che il campo possa contenere."},
        {"a text the paste rule takes, moved", &form->txtNome, [&] { form->txtNome.setPasteRule(threeLetters); }, "",
         "x y z", both, Qt::ShiftModifier, "xyz", Qt::MoveAction, nullptr},
        {"a text the paste rule takes, copied", &form->txtNome, [&] { form->txtNome.setPasteRule(threeLetters); }, "",
         "x y z", both, Qt::NoModifier, "xyz", Qt::CopyAction, nullptr},
        {"not a number", &form->txtNumero, {}, "0,00", "12.50", both, Qt::ShiftModifier, nullptr, Qt::IgnoreAction,
         "Attenzione: il testo trascinato non \u00e8 un numero che il campo possa contenere."},
        {"a number too long", &form->txtNumero, {}, "0,00", "123456", both, Qt::ShiftModifier, nullptr, Qt::IgnoreAction,
         "Attenzione: il testo trascinato non \u00e8 un numero"},
        {"a number", &form->txtNumero, {}, "0,00", "1.234", both, Qt::ShiftModifier, "1234", Qt::MoveAction, nullptr},
        {"no room for the whole text", &form->txtNome, [&] { form->txtNome.setMaxLength(4); }, "ab", "cde", both,
         Qt::ShiftModifier, nullptr, Qt::IgnoreAction,
         "Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto il campo possa contenere."},
        {"room for the whole text", &form->txtNome, [&] { form->txtNome.setMaxLength(4); }, "ab", "cd", both,
         Qt::ShiftModifier, "cdab", Qt::MoveAction, nullptr},
        {"a field picked from its list", &form->txtProv, {}, "MI", "RM", both, Qt::ShiftModifier, nullptr,
         Qt::IgnoreAction, "Attenzione: il campo prende soltanto un valore scelto dal suo elenco, non il testo trascinato."},
        {"a field picked from its list, empty", &form->txtProv, {}, "", "RM", both, Qt::ShiftModifier, nullptr,
         Qt::IgnoreAction, "Attenzione: il campo prende soltanto un valore scelto dal suo elenco, non il testo trascinato."},
        {"a key handler that decides as it goes, copy offered", &form->txtNome,
         [&] {
             form->txtNome.onKeyDown = swallowDigits;
             form->txtNome.foreseenTyping = unforeseen;
         },
         "", "a1b2", both, Qt::ShiftModifier, "ab", Qt::CopyAction, nullptr},
        {"a key handler that decides as it goes, a move only", &form->txtNome,
         [&] {
             form->txtNome.onKeyDown = swallowDigits;
             form->txtNome.foreseenTyping = unforeseen;
         },
         "", "a1b2", Qt::MoveAction, Qt::NoModifier, nullptr, Qt::IgnoreAction,
         "Attenzione: il campo pu\u00f2 prendere il testo trascinato soltanto come copia."},
        {"a read-only field", &form->txtNome, [&] { form->txtNome.setReadOnly(true); }, "fisso", "x", both,
         Qt::ShiftModifier, nullptr, Qt::IgnoreAction, nullptr},
    };
    for (const auto& c : cases) {
        form->txtNome.setPasteRule({});
        form->txtNome.setMaxLength(0);
        form->txtNome.setReadOnly(false);
        form->txtNome.onKeyDown = nullptr;
        form->txtNome.foreseenTyping = nullptr;
        if (c.setUp) c.setUp();
        setFieldText(c.field, QString::fromUtf8(c.before));
        c.field->setFocus();
        form->panInfo.setText("Pronto...");
        const int beeps = sound.beeps;
        const Dragged d = dragText(*c.field, QString::fromUtf8(c.dragged), c.actions, c.keys);
        EXPECT_EQ(d.acceptedOver, c.after != nullptr) << c.what;
        EXPECT_EQ(d.toldOver, c.told) << c.what;
        EXPECT_EQ(d.dropped, c.after != nullptr) << c.what;
        EXPECT_EQ(d.told, c.told) << c.what;
        EXPECT_EQ(fieldText(c.field), QString::fromUtf8(c.after ? c.after : c.before)) << c.what;
        EXPECT_EQ(sound.beeps - beeps, c.hint ? 1 : 0) << c.what;
        if (c.hint) EXPECT_TRUE(form->panInfo.text().startsWith(QString::fromUtf8(c.hint))) << c.what << ": " << form->panInfo.text().toStdString();
        else EXPECT_EQ(form->panInfo.text(), "Pronto...") << c.what;
    }
}

// The room a drop is judged against is the field's declared maximum, and never more than
// the line edit itself holds: past that the edit would cut the text while the program it
// comes from deletes all of it. A paste keeps what fits: the clipboard keeps the text. The
// room is weighed on the line the field would hold: a line break or a tab stands for a
// space there, a NUL for nothing.
TEST_F(ControlsTest, ADropIsWholeOrRefusedAtEveryLength)
{
    const int own = form->txtNome.lineEdit()->maxLength();
    const QString pattern = QStringLiteral("Societ\u00e0Cooperativa");
    const auto textOf = [&pattern](int length) { return pattern.repeated(length / pattern.size() + 1).left(length); };
    const struct {
        const char* name;
        QString brought, held;  // what a break brings in the text, what the line holds of it
    } breaks[] = {
        {"no break", {}, {}},
        {"CR LF", u"\r\n"_qs, u" "_qs},
        {"a lone CR", u"\r"_qs, u" "_qs},
        {"U+2028", QString(QChar(0x2028)), u" "_qs},
        {"a tab", u"\t"_qs, u" "_qs},
        {"a NUL", QString(QChar(0)), {}},
    };
    // A text the field would hold as a line of `length` characters, a break in its middle.
    const auto dragged = [&textOf](const auto& brk, int length) {
        const int first = length / 2, rest = length - first - int(brk.held.size());
        return std::pair{textOf(first) + brk.brought + textOf(rest), textOf(first) + brk.held + textOf(rest)};
    };
    const struct {
        int declared;  // 0: none
        const char* before;
    } fields[] = {{0, ""}, {0, "Rossi"}, {40000, "Rossi"}, {10, "Rossi"}};
    for (const auto& f : fields) {
        const QString before = QString::fromUtf8(f.before);
        const int room = std::min(f.declared > 0 ? f.declared : own, own) - int(before.size());
        const std::string field = "maximum " + std::to_string(f.declared) + ", \"" + f.before + "\"";
        form->txtNome.setMaxLength(f.declared);
        for (const auto& brk : breaks)
            for (int length : {room - 1, room, room + 1, room + 2, 40000}) {
                const auto [text, line] = dragged(brk, length);
                form->txtNome.setText(before);
                form->panInfo.setText("Pronto...");
                QMimeData mime;
                mime.setText(text);
                const Dragged d = dragData(form->txtNome, mime, {Qt::MoveAction, Qt::NoModifier, 1, true});
                const bool fits = length <= room;
                const std::string what = field + ", a line of " + std::to_string(length) + " characters dragged, "
                                         + brk.name;
                EXPECT_EQ(d.toldOver, fits ? Qt::MoveAction : Qt::IgnoreAction) << what;
                EXPECT_EQ(d.told, fits ? Qt::MoveAction : Qt::IgnoreAction) << what;
                EXPECT_EQ(form->txtNome.text(), fits ? before + line : before) << what;
                if (!fits) {
                    EXPECT_EQ(form->panInfo.text(),
                              "Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto il campo possa contenere. "
                              "Il campo non \u00e8 stato modificato.")
                        << what;
                }
            }
        for (const auto& brk : breaks) {
            const auto [text, line] = dragged(brk, room + 2);
            form->txtNome.setText(before);
            form->txtNome.setFocus();
            press(form->txtNome, Qt::Key_End);
            pasteByKeys(form->txtNome, text);
            EXPECT_EQ(form->txtNome.text(), before + line.left(room)) << field << ", pasted, " << brk.name;
        }
    }
}

// However long the pointer stays over a field, the dragged text is read from the program it
// comes from once, when the drag comes in, and what is dropped is the text judged: a
// program that no longer hands it over at the drop still has it put in whole.
TEST_F(ControlsTest, ADraggedTextIsReadOnceAndDroppedAsJudged)
{
    const int perRead = CountingMime::callsPerRead();
    ASSERT_GT(perRead, 0);

    form->txtNumero.setNumberInput({true, &twoDecimals});
    QString droppedOnPanel;
    form->panContainer.onDragOver = [](const DragObject&, const QPointF&, bool& accept) { accept = true; };
    form->panContainer.onDragDrop = [&droppedOnPanel](const DragObject& d, const QPointF&) { droppedOnPanel = d.data.toString(); };
    form->panContainer.setTakesDrops(true);
    const struct {
        Control* field;
        const char* before;
        const char* dragged;
        const char* after;
    } cases[] = {
        {&form->txtNome, "", "Bianchi Laura", "Bianchi Laura"},
        {&form->txtNumero, "0,00", "12,50", "12,50"},
        {&form->txtProv, "", "Roma", "Roma"},
        {&form->panContainer, "", "Bianchi Laura", nullptr},
    };
    for (bool once : {false, true})
        for (const auto& c : cases) {
            const std::string what = c.field->name().toStdString() + (once ? ", handed over once" : "");
            if (c.after) setFieldText(c.field, QString::fromUtf8(c.before));
            droppedOnPanel.clear();
            CountingMime mime;
            mime.setText(QString::fromUtf8(c.dragged));
            mime.perRead = perRead;
            mime.once = once;
            const Dragged d = dragData(*c.field, mime, {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, 20});
            EXPECT_EQ(mime.reads, perRead) << what << ": the dragged text read " << mime.reads / perRead << " times";
            EXPECT_TRUE(d.dropped) << what;
            if (c.after) EXPECT_EQ(fieldText(c.field), c.after) << what;
            else EXPECT_EQ(droppedOnPanel, c.dragged) << what;
        }
}

// The program a drag comes from may die while its text is over a field (a crash, a kill):
// the window system then tells nothing, no leave. The next drag, from another program,
// that comes straight onto the same field reaches it through Qt as moves and a drop with
// no enter, and through the same drop data, whose text is now the new drag's (the X
// plugin hands every drag from another program over through one object). The message with
// which the new drag begins over the window, or a press of a mouse button in the program
// (a drag begun here sends no such message), ends the old drag: the field and a script
// drop target judge and drop the new drag's own text, read once, and its program is told
// at every move what they do with it.
TEST_F(ControlsTest, ADragTheFieldNeverSawComeInIsJudgedAfresh)
{
    const int perRead = CountingMime::callsPerRead();
    ASSERT_GT(perRead, 0);
    constexpr quint32 kXdndEnter = 0x1d4;  // the atom of the message, as the window system would give it
    UnendedDrags ends(kXdndEnter);
    QWindow* window = form->windowHandle();
    ASSERT_TRUE(window);
    QString droppedOnPanel;
    form->panContainer.onDragOver = [](const DragObject& d, const QPointF&, bool& accept) {
        accept = d.data.toString().size() <= 10;
    };
    form->panContainer.onDragDrop = [&droppedOnPanel](const DragObject& d, const QPointF&) {
        droppedOnPanel = d.data.toString();
    };
    form->panContainer.setTakesDrops(true);
    const QString dying = u"PRIMO-testo-del-programma-che-muore"_qs;
    const QString tooLong = u"Cooperativa Agricola Produttori Riuniti Valle del Serchio"_qs;
    ASSERT_GT(tooLong.size(), 50);
    const QString tooLongAlso = QString(tooLong).replace(u"Serchio"_qs, u"Lamone!"_qs);
    const QString longer = QString(40000, u'x');
    const char* tooLongHint =
        "Attenzione: il testo trascinato \u00e8 pi\u00f9 lungo di quanto il campo possa contenere. Il campo non "
        "\u00e8 stato modificato.";
    const struct {
        const char* what;
        Control* target;
        int maxLength;
        QString first, second;
        bool taken;        // the second drag's text
        const char* hint;  // told of the second drag; nullptr: nothing
    } cases[] = {
        {"a field, a text after one it would refuse", &form->txtNome, 0, dying, u"SECONDO"_qs, true, nullptr},
        {"a field of 50, a text too long after one it takes", &form->txtNome, 50, u"Rossi Mario"_qs, tooLong, false,
         tooLongHint},
        {"a field of no declared maximum, a text longer than the edit holds", &form->txtNome, 0, u"Rossi Mario"_qs,
         longer, false, tooLongHint},
        {"a field of 50, a refusal as the one before", &form->txtNome, 50, tooLong, tooLongAlso, false, tooLongHint},
        {"a drop target, a text after one it refuses", &form->panContainer, 0, dying, u"SECONDO"_qs, true, nullptr},
        {"a drop target, a text it refuses after one it takes", &form->panContainer, 0, u"PRIMO"_qs, dying, false,
         nullptr},
    };
    const auto place = [&](Control& c) {
        // A field near its text's start; the drop target where none of its controls is.
        QWidget* w = form->txtNome.lineEdit();
        if (&c == &form->txtNome) return w->mapTo(form.get(), QPoint(3, w->height() / 2));
        return form->panContainer.widget()->mapTo(form.get(), QPoint(150, 220));
    };
    const struct {
        const char* how;
        std::function<void()> begin;
    } beginnings[] = {
        {"begun by the window system's message",
         [&] {
             xcb_client_message_event_t message{};
             message.response_type = XCB_CLIENT_MESSAGE;
             message.format = 32;
             message.window = xcb_window_t(window->winId());
             message.type = kXdndEnter;
             message.data.data32[0] = 0x600004;  // the other program's window
             message.data.data32[1] = 5u << 24;  // the protocol's version
             qintptr result = 0;
             QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", &message, &result);
         }},
        {"begun after a press in the program",
         [&] { QTest::mouseClick(window, Qt::LeftButton, {}, form->panInfo.widget()->mapTo(form.get(), QPoint(5, 5))); }},
    };
    for (const auto& [how, begin] : beginnings)
        for (const auto& c : cases) {
            const std::string what = std::string(c.what) + ", " + how;
            form->txtNome.setMaxLength(c.maxLength);
            form->txtNome.setText("");
            droppedOnPanel.clear();
            const QPoint at = place(*c.target);
            CountingMime mime;
            mime.perRead = perRead;
            // The first drag: over the field for a while, then its program dies.
            mime.setText(c.first);
            for (int i = 0; i < 3; ++i)
                dragMoveInWindow(*window, mime, at + QPoint(i, 0));
            EXPECT_EQ(mime.reads, perRead) << what << ": the first drag's text read " << mime.reads / perRead << " times";
            begin();
            // The next, from another program, straight onto the same place.
            form->panInfo.setText("Pronto...");
            const int beeps = sound.beeps;
            mime.setText(c.second);
            mime.reads = 0;
            const Qt::DropAction told = c.taken ? Qt::MoveAction : Qt::IgnoreAction;
            for (int i = 0; i < 3; ++i) {
                const DragAnswer over = dragMoveInWindow(*window, mime, at + QPoint(2 - i, 0));
                EXPECT_EQ(over.accepted, c.taken) << what << ", move " << i;
                EXPECT_EQ(over.action, told) << what << ", move " << i;
            }
            const DragAnswer dropped = dropInWindow(*window, mime, at);
            EXPECT_EQ(dropped.accepted, c.taken) << what;
            EXPECT_EQ(dropped.action, told) << what;
            EXPECT_EQ(mime.reads, perRead) << what << ": the second drag's text read " << mime.reads / perRead << " times";
            const QString got = c.target == &form->txtNome ? form->txtNome.text() : droppedOnPanel;
            EXPECT_EQ(got, c.taken ? c.second : QString()) << what;
            EXPECT_EQ(sound.beeps - beeps, c.hint ? 1 : 0) << what;
            EXPECT_EQ(form->panInfo.text(), QString::fromUtf8(c.hint ? c.hint : "Pronto...")) << what;
        }
}

// A drop is one step of Ctrl+Z, as a paste is: the typing before it and after it are
// steps of their own, even where the text is dropped where the caret stands.
TEST_F(ControlsTest, ADropIsAStepOfItsOwnForUndo)
{
    form->txtNumero.setNumberInput({true, &twoDecimals});
    const struct {
        Control* field;
        const char* typed;
        const char* dragged;
        const char* dropped;
    } cases[] = {
        {&form->txtNome, "Bianchi Laura", " Srl", "Bianchi LauraSrl"},
        {&form->txtProv, "Rom", "a", "Roma"},
        {&form->txtNumero, "12", "3", "123"},
    };
    for (const auto& c : cases) {
        const std::string what = c.field->name().toStdString();
        setFieldText(c.field, "");
        c.field->setFocus();
        type(*c.field, QString::fromUtf8(c.typed));
        QMimeData mime;
        mime.setText(QString::fromUtf8(c.dragged));
        EXPECT_TRUE(dragData(*c.field, mime, {Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, 1, true}).dropped) << what;
        EXPECT_EQ(fieldText(c.field), c.dropped) << what;
        press(*c.field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(fieldText(c.field), c.typed) << what << ": Ctrl+Z takes back the drop only";
        press(*c.field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(fieldText(c.field), c.dropped) << what << ": Ctrl+Shift+Z brings it back";
        type(*c.field, "4");
        press(*c.field, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(fieldText(c.field), c.dropped) << what << ": what is typed after the drop is a step of its own";
    }
}

// A paste keeps what the field takes of it; where it takes nothing at all the user hears
// why, as a refused drop tells it, rather than seeing nothing happen.
TEST_F(ControlsTest, APasteOfWhichNothingIsTakenIsTold)
{
    form->txtNome.onKeyDown = [](Word& key, QChar& ch, ShiftState) { acceptOnly(key, ch); };
    form->txtNome.setMaxLength(5);
    pickedOnly(form->txtProv);
    const struct {
        Control* field;
        const char* before;
        const char* pasted;
        const char* after;
        const char* hint;  // nullptr: none
    } cases[] = {
        {&form->txtNome, "", "12a3", "123", nullptr},
        {&form->txtNome, "", "abc", "", "Attenzione: il testo incollato contiene caratteri che il campo non accetta."},
        {&form->txtNome, "12345", "6", "12345",
         "Attenzione: il testo incollato \u00e8 pi\u00f9 lungo di quanto il campo possa contenere."},
        {&form->txtNome, "1234", "567", "12345", nullptr},
        {&form->txtProv, "MI", "RM", "MI",
         "Attenzione: il campo prende soltanto un valore scelto dal suo elenco, non il testo incollato."},
        {&form->txtProv, "", "RM", "",
         "Attenzione: il campo prende soltanto un valore scelto dal suo elenco, non il testo incollato."},
    };
    for (const auto& c : cases) {
        const std::string what = c.field->name().toStdString() + " <- " + c.pasted;
        c.field->setFocus();
        setFieldText(c.field, QString::fromUtf8(c.before));
        if (auto* e = dynamic_cast<Edit*>(c.field)) e->setCaretPosition(int(e->text().size()));
        form->panInfo.setText("Pronto...");
        const int beeps = sound.beeps;
        pasteByMenu(*c.field, QString::fromUtf8(c.pasted));
        EXPECT_EQ(fieldText(c.field), c.after) << what;
        EXPECT_EQ(sound.beeps - beeps, c.hint ? 1 : 0) << what;
        EXPECT_EQ(form->panInfo.text(), c.hint ? QString::fromUtf8(c.hint) + u" Il campo non \u00e8 stato modificato."_qs
                                               : u"Pronto..."_qs)
            << what;
    }
}

TEST_F(ControlsTest, UndoTakesBackAPasteWhetherCutOrNot)
{
    const QString long300 = QString(300, u'x');
    form->txtNome.setMaxLength(250);
    for (const QString& pasted : {QStringLiteral("yz"), long300}) {
        form->txtNome.setText("");
        form->txtNome.setFocus();
        type(form->txtNome, "ab");
        pasteByKeys(form->txtNome, pasted);
        const QString whole = u"ab"_qs + pasted.left(248);
        EXPECT_EQ(form->txtNome.text(), whole) << pasted.size();
        if (whole.size() < 250) {
            type(form->txtNome, "c");
            press(form->txtNome, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(form->txtNome.text(), whole);
        }
        press(form->txtNome, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->txtNome.text(), "ab") << pasted.size();
        press(form->txtNome, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form->txtNome.text(), "") << pasted.size();
    }
    // Over the whole text of a field reached by the keyboard: undo brings the text back.
    form->txtNome.setText("0,00");
    form->txtNome.setFocus();
    pasteByMenu(form->txtNome, long300);
    EXPECT_EQ(form->txtNome.text(), long300.left(250));
    press(form->txtNome, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->txtNome.text(), "0,00");
}

// A line that holds a line break (a record stored by an older program) is shown on one
// line, as high as every other.
TEST_F(ControlsTest, ListLinesAreOneLineHighWhateverTheyHold)
{
    auto* view = form->lstRecords.listWidget();
    form->lstRecords.add("ROSSI MARIO    nota riga uno");
    const int plain = view->sizeHintForRow(0);
    form->lstRecords.clear();
    form->lstRecords.add("BIANCHI LUCA   riga uno\r\nriga due");
    form->lstRecords.add("ROSSI MARIO    nota riga uno");
    EXPECT_EQ(view->sizeHintForRow(0), plain);
    EXPECT_EQ(view->model()->data(view->model()->index(0, 0)).toString(), "BIANCHI LUCA   riga uno  riga due");
    EXPECT_EQ(form->lstRecords.item(0), "BIANCHI LUCA   riga uno\r\nriga due");  // the line itself unchanged
}

// A list line or grid cell draws each character that shows as a blank as one: a byte the
// code page leaves undefined of an old record (a C1 control character) draws no box, as
// the export writes it; the text itself stays as it is.
TEST_F(ControlsTest, ListsAndGridsDrawUndefinedBytesAndControlsAsBlanks)
{
    form->grdRecords.setColumns({{"A", 150, false}});
    form->grdRecords.setRowCount(1);
    const auto drawn = [&](const QString& text) {
        form->lstRecords.clear();
        form->lstRecords.add(text);
        form->grdRecords.setCell(0, 0, text);
        QCoreApplication::processEvents();
        return std::pair(form->lstRecords.widget()->grab().toImage(), form->grdRecords.widget()->grab().toImage());
    };
    const auto blank = drawn("ROSSI MARIO");
    for (const char16_t c : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x7F, 0x85, 0x9F, 0x2028, 0x2029, 0x01, 0x0A}) {
        const QString text = u"ROSSI"_qs + QChar(c) + u"MARIO"_qs;
        const auto shown = drawn(text);
        EXPECT_TRUE(shown.first == blank.first) << "list " << int(c);
        EXPECT_TRUE(shown.second == blank.second) << "grid " << int(c);
        EXPECT_EQ(form->lstRecords.item(0), text);
        EXPECT_EQ(form->grdRecords.cell(0, 0), text);
    }
    // The code page's own characters of the same range draw as themselves.
    EXPECT_FALSE(drawn(u"ROSSI\u20acMARIO"_qs).first == blank.first);
}

TEST_F(ControlsTest, HintLineWrittenByControlsClearedByBackgroundKeptOverOthers)
{
    bindHints(form->panInfo, {{&form->cmdSalva, "Salva la scheda."}, {&form->chkFlag, "Spunta."}});
    bindHintClear(form->panInfo, *form, {&form->panContainer});
    EXPECT_EQ(form->panInfo.text(), "Pronto...");
    hover(form->cmdSalva);
    EXPECT_EQ(form->panInfo.text(), "Salva la scheda.");
    hover(form->txtNome);  // no handler: leaves it, the move does not reach the panel
    hover(form->lstRecords);
    EXPECT_EQ(form->panInfo.text(), "Salva la scheda.");
    hover(form->chkFlag);
    EXPECT_EQ(form->panInfo.text(), "Spunta.");
    hover(form->panContainer);
    EXPECT_EQ(form->panInfo.text(), "");
    form->panInfo.setText("x");
    hover(*form);
    EXPECT_EQ(form->panInfo.text(), "");
}

TEST(Memo, KeepsItsParagraphBreaksAndCalendarCountsDaysFrom1899)
{
    Form f(nullptr, {"frmTest", "t", 300, 300}, {memo("txtGuida", 0, 0, 200, 100), calendar("calData", 0, 100, 250, 180)});
    auto& memoCtl = f.control<Memo>("txtGuida");
    memoCtl.setText("Uno.\r\n\r\nDue.");
    EXPECT_EQ(memoCtl.text(), "Uno.\r\n\r\nDue.");
    EXPECT_EQ(memoCtl.lines(), QStringList({"Uno.", "", "Due."}));
    auto& cal = f.control<Calendar>("calData");
    cal.setDate(46096);  // 15/03/2026
    EXPECT_EQ(cal.calendarWidget()->selectedDate(), QDate(2026, 3, 15));
    EXPECT_EQ(cal.date(), 46096);
    EXPECT_EQ(cal.calendarWidget()->locale().standaloneMonthName(3), "marzo");
}

TEST_F(ControlsTest, AnExceptionInAHandlerShowsTheGeneralErrorBoxAndGoesOn)
{
    form->cmdSalva.onClick = [] { throw std::runtime_error("Disco pieno"); };
    click(form->cmdSalva);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    EXPECT_EQ(messages.last().text, "Disco pieno");
    type(form->txtNome, "ok");
    EXPECT_EQ(form->txtNome.text(), "ok");
}

TEST_F(FormsTest, AnExceptionOutOfAnyEventIsShownAfterwards)
{
    struct Throwing : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User) throw std::runtime_error("Errore nel disegno");
            return QObject::event(e);
        }
    } target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::processEvents();  // caught in the application object
    QCoreApplication::processEvents();  // the box follows once the loop is back
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Error);
    EXPECT_EQ(messages.last().text, "Errore nel disegno");
}

TEST_F(ControlsTest, SortedListUsesTheProgramsComparison)
{
    for (const char* s : {"b", "10", "2", "ABD", "abc", "ab", "\xc3\xa0"}) form->lstRecords.add(QString::fromUtf8(s));
    EXPECT_EQ(form->lstRecords.itemsText(), QStringList({"10", "2", "ab", "abc", "ABD", "b", QString::fromUtf8("\xc3\xa0")}));
    form->lstRecords.setSorted(false);
    form->lstRecords.clear();
    form->lstRecords.add("z");
    form->lstRecords.add("a");
    EXPECT_EQ(form->lstRecords.itemsText(), QStringList({"z", "a"}));
    int dbl = 0;
    form->lstRecords.onDblClick = [&] { ++dbl; };
    doubleClick(form->lstRecords);
    EXPECT_EQ(dbl, 1);
    EXPECT_EQ(form->lstRecords.itemIndex(), 0);
}

TEST_F(ControlsTest, GridReadOnlyColumnsAndCells)
{
    form->grdRecords.setColumns({{"Codice", 60, true}, {"Note", 100, false}});
    form->grdRecords.setRowCount(2);
    form->grdRecords.setCell(0, 1, "A1");
    form->grdRecords.setCell(1, 1, "n");
    EXPECT_EQ(form->grdRecords.cell(0, 1), "A1");
    EXPECT_EQ(form->grdRecords.cell(1, 0), "");
    auto* t = form->grdRecords.tableView();
    EXPECT_FALSE(t->model()->flags(t->model()->index(1, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(t->model()->flags(t->model()->index(1, 1)) & Qt::ItemIsEditable);
}

// A grid over a million rows asks its reader for the rows it shows, not for the others,
// and keeps the cells typed over them.
TEST_F(ControlsTest, GridReadsOnlyTheRowsInSight)
{
    StringGrid& g = form->grdRecords;
    g.setColumns({{"N.", 60, true}, {"Nome", 100, false}});
    g.setRowHeight(21);
    g.setRowCount(1000000);
    std::set<int> read;
    g.setRowReader([&](int row) {
        read.insert(row);
        return QStringList{QString::number(row + 1), u"riga"_qs};
    });
    QTableView* t = g.tableView();
    t->viewport()->repaint();
    const auto seen = read.size();
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, 20u); // a 120-pixel grid shows six rows of 21
    t->scrollToBottom();
    t->viewport()->repaint();
    EXPECT_TRUE(read.count(999999));
    EXPECT_LT(read.size(), 2 * seen + 2);
    EXPECT_EQ(g.cell(0, 999999), u"1000000"_qs);
    g.setCell(1, 999999, u"scritto"_qs);
    EXPECT_EQ(g.cell(1, 999999), u"scritto"_qs);
    EXPECT_EQ(g.cell(0, 999999), u"1000000"_qs);
    EXPECT_TRUE(g.model().rowSet(999999));
    EXPECT_FALSE(g.model().rowSet(999998));
}

TEST_F(ControlsTest, ImagesLoadAndSaveBitmaps)
{
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString jpg = folder.filePath("a.jpg");
    ASSERT_TRUE(img.save(jpg, "JPEG"));
    EXPECT_TRUE(form->cmdSalva.loadFromFile(jpg));
    const QString bmp = folder.filePath("Logo.bmp");
    EXPECT_TRUE(form->cmdSalva.saveToFile(bmp));
    EXPECT_EQ(QImage(bmp).size(), QSize(8, 6));
    EXPECT_FALSE(form->cmdSalva.loadFromFile(folder.filePath("missing.bmp")));
    writeFile("broken.bmp", "not a picture");
    EXPECT_FALSE(form->cmdSalva.loadFromFile(programFolder() + "broken.bmp"));
    EXPECT_EQ(form->cmdSalva.picture().size(), QSize(8, 6));  // unchanged
}

// ---------------------------------------------------------------- forms

// A window whose middle panel is built late, and the same window built at once.
class DeferringForm : public Form {
public:
    explicit DeferringForm(bool defer)
        : Form(nullptr, {defer ? "frmLate" : "frmAtOnce", " Prova", 400, 300}, layout(defer))
    {
    }
    static Layout layout(bool defer)
    {
        Item later = panel("panLater", 0, 60, 400, 100);
        if (defer) later.deferred();
        return {
            edit("txtPrima", 10, 10, 100),
            panel("panPrima", 0, 30, 400, 30),
            combo("txtProv", 10, 2, 60).in("panPrima").items({"MI", "RM"}),
            later,
            edit("txtDentro", 10, 10, 100).in("panLater").highlighted(),
            label("lblDentro", 120, 10, 100, 20, "Dentro").in("panLater"),
            panel("panInterno", 0, 40, 400, 50).in("panLater"),
            check("chkInterno", 10, 10, 100, 20, "Interno").in("panInterno"),
            list("lstInterno", 120, 0, 200, 50).in("panInterno"),
            edit("txtDopo", 10, 170, 100),
            button("cmdOK", 10, 200, 80, 30, "OK"),
        };
    }
    std::vector<size_t> built;

protected:
    void deferredBuilt(size_t first) override { built.push_back(first); }
};

TEST_F(FormsTest, DeferredContentsAreBuiltOnFirstNeedAndStandWhereTheLayoutPutsThem)
{
    // The focused control's name after each Tab, starting from the first edit.
    const auto tabWalk = [](Form& f) {
        showAndActivate(f);
        f.control<Edit>("txtPrima").setFocus();
        QStringList names;
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << (f.focusedControl() ? f.focusedControl()->name() : QString());
        }
        return names.join(u' ').toStdString();
    };
    DeferringForm atOnce(false);
    DeferringForm late(true);
    EXPECT_FALSE(atOnce.hasDeferred());
    ASSERT_TRUE(late.hasDeferred());
    EXPECT_NE(late.builtControl("panLater"), nullptr);  // the container itself is there
    EXPECT_EQ(late.builtControl("txtDentro"), nullptr);
    EXPECT_EQ(late.builtControl("effDentro"), nullptr);

    // Asked for by name, everything waiting is built once, and the window is told which.
    Control* inner = late.findControl("chkInterno");
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(late.hasDeferred());
    ASSERT_EQ(late.built.size(), 1u);
    EXPECT_EQ(late.controls()[late.built[0]]->name(), QStringLiteral("effDentro"));
    EXPECT_EQ(late.controls().size(), atOnce.controls().size());
    EXPECT_EQ(late.findControl("nessuno"), nullptr);
    EXPECT_EQ(late.built.size(), 1u);
    EXPECT_EQ(inner->widget()->parentWidget(), late.findControl("panInterno")->widget());

    // Stacking inside the late panel is the layout's.
    const auto childNames = [](Form& f) {
        QStringList names;
        for (QObject* o : f.findControl("panLater")->widget()->children()) names << o->objectName();
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(childNames(late), childNames(atOnce));

    // Showing builds what still waits before anything is on screen; Tab then runs through
    // the late controls in the layout's order, not after the ones built at once.
    DeferringForm shown(true);
    const std::string expected = "txtProv txtDentro chkInterno lstInterno txtDopo cmdOK txtPrima";
    EXPECT_EQ(tabWalk(atOnce), expected);
    EXPECT_EQ(tabWalk(shown), expected);
    EXPECT_EQ(shown.built.size(), 1u);
    EXPECT_EQ(tabWalk(late), expected);
}

// Edits, labels, lists, grids, calendars and combos wait to be built until their window
// is shown; what the window set on them before stays, and they stand where the layout
// put them.
TEST_F(FormsTest, WidgetsBuiltOnShowKeepWhatWasSetBefore)
{
    const QColor red(0xC0, 0x10, 0x10);
    Form f(nullptr, {"frmAttese", " Prova", 500, 400},
           {
               edit("txtPrima", 10, 10, 100),
               list("lstVoci", 10, 40, 150, 100).font({"", 0, true, false, false, red}),
               calendar("calGiorno", 170, 40, 250, 180),
               label("lblSopra", 20, 60, 100, 20, "Sopra").align(Align::Right).wrap().fill(Qt::yellow)
                   .font({"", 0, false, false, false, red}),
               edit("txtDopo", 10, 230, 100),
               combo("txtProv", 120, 230, 60).items({"MI", "RM", "TO"}).centre(),
               grid("grdRighe", 10, 260, 300, 100),
               grid("grdNascosta", 320, 260, 100, 100).hidden(),
               list("lstSpenta", 430, 40, 60, 60).disabled(),
           });
    auto& voci = f.control<ListBox>("lstVoci");
    auto& giorno = f.control<Calendar>("calGiorno");
    auto& righe = f.control<StringGrid>("grdRighe");
    auto& prov = f.control<ComboEdit>("txtProv");
    int changes = 0, provChanges = 0;
    giorno.onChange = [&] { ++changes; };
    prov.onChange = [&] { ++provChanges; };

    prov.setText(u"mi"_qs);
    prov.setText(u"mi"_qs);
    prov.setItemIndex(-1);
    EXPECT_EQ(provChanges, 1);
    EXPECT_EQ(prov.text(), u"mi"_qs);
    EXPECT_EQ(prov.items(), QStringList({"MI", "RM", "TO"}));
    EXPECT_EQ(prov.itemIndex(), -1);

    righe.setColumns({{"Codice", 50, false}, {"Descrizione", 70, true}});
    righe.setRowHeight(25);
    righe.setRowCount(3);
    EXPECT_EQ(righe.columnCount(), 2);
    EXPECT_EQ(righe.rowCount(), 3);
    giorno.setDate(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));  // the day it shows
    EXPECT_EQ(changes, 0);
    giorno.setDate(45000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(giorno.date(), 45000.0);
    EXPECT_EQ(f.findChild<QListView*>(), nullptr);
    EXPECT_EQ(f.findChild<QTableView*>(), nullptr);
    EXPECT_EQ(f.findChild<QCalendarWidget*>(), nullptr);
    EXPECT_EQ(f.findChild<QComboBox*>(), nullptr);
    auto& dopo = f.control<Edit>("txtDopo");
    int editChanges = 0;
    dopo.onChange = [&] { ++editChanges; };
    dopo.setText(u"abc"_qs);
    dopo.setText(u"abc"_qs);
    dopo.setMaxLength(4);
    dopo.setAlign(Align::Right);
    dopo.setReadOnly(true);
    dopo.setReadOnly(false);
    EXPECT_EQ(editChanges, 1);
    EXPECT_EQ(dopo.text(), u"abc"_qs);
    EXPECT_EQ(dopo.caretPosition(), 0);  // a text set by code shows its beginning
    EXPECT_FALSE(dopo.readOnly());
    auto& prima = f.control<Edit>("txtPrima");
    prima.setMasked(true);
    prima.setReadOnly(true);
    auto& sopra = f.control<Label>("lblSopra");
    EXPECT_EQ(sopra.text(), u"Sopra"_qs);
    sopra.setText(u"Sopra tutti"_qs);
    sopra.setVerticalCenter(false);
    EXPECT_EQ(sopra.fontColor(), red);
    EXPECT_EQ(f.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(f.findChild<QLineEdit*>(), nullptr);

    showAndActivate(f);
    QLineEdit* le = dopo.lineEdit();
    EXPECT_EQ(le->text(), u"abc"_qs);
    EXPECT_EQ(le->cursorPosition(), 0);
    EXPECT_EQ(le->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(le->isReadOnly());
    EXPECT_EQ(prima.lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(prima.lineEdit()->isReadOnly());
    EXPECT_EQ(editChanges, 1);
    press(dopo, Qt::Key_End);
    type(dopo, u"de"_qs);  // the length limit holds for typing
    EXPECT_EQ(dopo.text(), u"abcd"_qs);
    EXPECT_EQ(editChanges, 2);
    auto* l = static_cast<QLabel*>(sopra.widget());
    EXPECT_EQ(l->text(), u"Sopra tutti"_qs);
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    EXPECT_EQ(l->alignment(), Qt::AlignRight | Qt::AlignTop);
    EXPECT_TRUE(l->wordWrap());
    EXPECT_EQ(l->palette().color(QPalette::WindowText), red);
    EXPECT_TRUE(l->autoFillBackground());
    EXPECT_EQ(l->palette().color(QPalette::Window), QColor(Qt::yellow));
    QComboBox* cb = prov.comboBox();
    EXPECT_EQ(cb->lineEdit()->text(), u"mi"_qs);
    EXPECT_EQ(cb->count(), 3);
    EXPECT_EQ(cb->currentIndex(), -1);
    EXPECT_EQ(cb->lineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(provChanges, 1);
    prov.setItemIndex(1);
    EXPECT_EQ(prov.text(), u"RM"_qs);
    EXPECT_EQ(provChanges, 2);
    ASSERT_NE(f.findChild<QListView*>("lstVoci"), nullptr);
    EXPECT_EQ(voci.widget(), f.findChild<QListView*>("lstVoci"));
    EXPECT_EQ(f.findChildren<QWidget*>("lstVoci").size(), 1);  // the stand-in is gone
    EXPECT_EQ(voci.widget()->geometry(), QRect(10, 40, 150, 100));
    EXPECT_EQ(voci.widget()->font().family(), u"Courier New"_qs);
    EXPECT_TRUE(voci.widget()->font().bold());
    EXPECT_EQ(voci.widget()->palette().color(QPalette::Text), red);
    EXPECT_FALSE(f.control<ListBox>("lstSpenta").widget()->isEnabled());
    EXPECT_FALSE(f.control<StringGrid>("grdNascosta").widget()->isVisible());
    EXPECT_TRUE(righe.widget()->isVisible());

    QTableView* t = righe.tableView();
    EXPECT_EQ(t->model()->columnCount(), 2);
    EXPECT_EQ(t->model()->rowCount(), 3);
    EXPECT_EQ(t->model()->headerData(1, Qt::Horizontal).toString(), u"Descrizione"_qs);
    EXPECT_EQ(t->columnWidth(1), 70);
    EXPECT_EQ(t->rowHeight(0), 25);
    righe.setCell(1, 0, u"sola lettura"_qs);
    EXPECT_FALSE(t->model()->flags(t->model()->index(0, 1)) & Qt::ItemIsEditable);

    EXPECT_EQ(giorno.calendarWidget()->selectedDate(), QDate(1899, 12, 30).addDays(45000));
    EXPECT_EQ(changes, 1);  // building tells no one again
    giorno.setDate(45001);
    EXPECT_EQ(changes, 2);

    // The stacking and the Tab order are the layout's.
    QStringList stacking;
    for (QObject* o : f.children())
        if (o->isWidgetType() && !o->objectName().isEmpty()) stacking << o->objectName();
    EXPECT_EQ(stacking.join(u' ').toStdString(),
              "txtPrima lstVoci calGiorno lblSopra txtDopo txtProv grdRighe grdNascosta lstSpenta");
    f.control<Edit>("txtPrima").setFocus();
    QStringList walk;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << (f.focusedControl() ? f.focusedControl()->name() : QString());
    }
    EXPECT_EQ(walk.join(u' ').toStdString(), "lstVoci calGiorno txtDopo txtProv");
}

TEST_F(FormsTest, ShowRunsOnEveryProgrammaticShowButNotOnRestore)
{
    TestForm f;
    int shows = 0;
    f.onShow = [&] { ++shows; };
    f.show();
    f.hide();
    f.show();
    EXPECT_EQ(shows, 2);
    // A restore from minimised arrives from the window system as a spontaneous show.
    const int programmatic = shows;
    f.showMinimized();
    f.showNormal();

    QShowEvent fromSystem;
    QSpontaneKeyEvent::setSpontaneous(&fromSystem);
    QCoreApplication::instance()->notify(&f, &fromSystem);  // sendEvent would clear the flag
    EXPECT_EQ(shows, programmatic);
}

TEST_F(FormsTest, CloseHidesByDefaultKeepsOnNoneAndEndsTheApplicationForTheMainWindow)
{
    TestForm main, other;
    Form::setMainForm(&main);
    other.show();
    other.close();
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(terminateRequested());
    other.show();
    other.onClose = [](CloseAction& a) { a = CloseAction::None; };
    other.close();
    EXPECT_TRUE(other.isVisible());
    main.show();
    main.close();
    EXPECT_TRUE(terminateRequested());
    Form::setMainForm(nullptr);
}

TEST_F(FormsTest, ModalResultClosesTheModalWindow)
{
    TestForm dlg;
    dlg.cmdOK.onClick = [&] { dlg.setModalResult(mrOk); };
    modal.scripts["frmTest"] = [](Form& f) { static_cast<TestForm&>(f).cmdOK.click(); };
    EXPECT_EQ(dlg.showModal(), mrOk);
    EXPECT_FALSE(dlg.isVisible());
    modal.scripts.clear();
    EXPECT_EQ(dlg.showModal(), mrCancel);  // closed without a result
    EXPECT_EQ(modal.shown, QStringList({"frmTest", "frmTest"}));
}

TEST_F(FormsTest, TheRealModalLoopEndsWhenTheWindowCloses)
{
    setModal(nullptr);
    TestForm dlg;
    QTimer::singleShot(0, &dlg, [&] { dlg.setModalResult(mrYes); });
    EXPECT_EQ(dlg.showModal(), mrYes);
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(FormsTest, RunDialogCreatesShowsAndDestroys)
{
    TestForm owner;
    QPointer<TestForm> seen;
    modal.scripts["frmTest"] = [&](Form& f) { seen = static_cast<TestForm*>(&f); };
    runDialog<TestForm>(&owner, [](TestForm& d) { d.panInfo.setText("clienti"); });
    EXPECT_TRUE(seen.isNull());  // destroyed after it closed
    EXPECT_EQ(modal.shown, QStringList({"frmTest"}));
}

TEST(ShellTarget, StripsWrappingQuotesAndTellsAddressesFromFiles)
{
    bool url = false;
    EXPECT_EQ(shellTarget("\"/opt/Orvanta 4/Guida.pdf\"", &url), "/opt/Orvanta 4/Guida.pdf");
    EXPECT_FALSE(url);
    EXPECT_EQ(shellTarget("\"mailto:a@b.it?subject=S O&body=Salve, x\"", &url), "mailto:a@b.it?subject=S O&body=Salve, x");
    EXPECT_TRUE(url);
    EXPECT_EQ(shellTarget("www.example.it", &url), "www.example.it");
    EXPECT_TRUE(url);
    EXPECT_EQ(shellTarget("\"https://www.google.it/search?q=a b\"", &url), "https://www.google.it/search?q=a b");
    EXPECT_TRUE(url);
    EXPECT_EQ(shellTarget("relative name.xls", &url), "relative name.xls");
    EXPECT_FALSE(url);
}

TEST(ShellTarget, MailTextsBecomeWellFormedAddresses)
{
    // The program's texts go unencoded; values holding "&", "#", "%", "?" or "=" stay whole.
    EXPECT_EQ(mailtoAddress("mailto:a@b.it"), "mailto:a@b.it");
    EXPECT_EQ(mailtoAddress("mailto:"), "mailto:");
    EXPECT_EQ(mailtoAddress("mailto:a@b.it?subject=Avviso di scadenza&body=Sig. Rossi & Figli #3, 100% ok? a=b."),
              "mailto:a@b.it?subject=Avviso%20di%20scadenza&body=Sig.%20Rossi%20%26%20Figli%20%233%2C%20100%25%20ok%3F%20a%3Db.");
    // Accented letters as UTF-8; the body runs to the end, so "&cc=" inside it adds no recipient.
    EXPECT_EQ(mailtoAddress("mailto:x@y.it?subject=Modalit\u00e0&body=a&cc=z@w.it"),
              "mailto:x@y.it?subject=Modalit%C3%A0&body=a%26cc%3Dz%40w.it");
    EXPECT_EQ(mailtoAddress("mailto:x@y.it?body=b&subject=s"), "mailto:x@y.it?body=b%26subject%3Ds");
    EXPECT_EQ(mailtoAddress("mailto:x@y.it?subject=s&cc=c@d.it&body=b"), "mailto:x@y.it?subject=s&cc=c%40d.it&body=b");
    const QUrl url = QUrl::fromEncoded(mailtoAddress("mailto:a@b.it?subject=S&body=Rossi & Figli #1").toLatin1(),
                                       QUrl::StrictMode);
    ASSERT_TRUE(url.isValid());
    EXPECT_EQ(url.path(), "a@b.it");
    EXPECT_EQ(QUrlQuery(url).queryItemValue("body", QUrl::FullyDecoded), "Rossi & Figli #1");
    EXPECT_TRUE(url.fragment().isEmpty());
}

TEST_F(FormsTest, MessageBoxKindsAndAnswers)
{
    warningBox("Attenzione: a.");
    errorBox("b");
    informationBox("c");
    showMessage("d");
    messages.answers = {mrNo, mrCancel};
    EXPECT_FALSE(confirmBox("e?"));
    EXPECT_TRUE(confirmBox("f?"));  // anything but No goes on
    ASSERT_EQ(messages.calls.size(), 6u);
    EXPECT_EQ(messages.calls[0].kind, MessageCall::Warning);
    EXPECT_EQ(messages.calls[0].buttons, unsigned(mbOk | mbCancel));
    EXPECT_EQ(messages.calls[3].kind, MessageCall::Plain);
    EXPECT_EQ(messages.calls[4].buttons, unsigned(mbYes | mbNo));
}

TEST_F(FormsTest, OpenDialogGoesThroughTheFileDialogService)
{
    OpenDialog dlg;
    dlg.filter = "Immagini|*.bmp;*.jpg";
    EXPECT_FALSE(dlg.execute());
    files.answers.push_back(QString("/tmp/x.bmp"));
    EXPECT_TRUE(dlg.execute());
    EXPECT_EQ(dlg.fileName, "/tmp/x.bmp");
    EXPECT_EQ(files.requests.size(), 2u);
}

} // namespace
