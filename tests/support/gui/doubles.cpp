/*
 * Provides recording and scriptable doubles of the program's replaceable UI services, and a base
 * fixture that installs them. GuiTest::SetUp installs every double and a temporary program folder,
 * and TearDown drains pending events before removing them. Message boxes, inputs, file choices and
 * modal windows are answered from queues or per-window scripts that the test fills beforehand. The
 * helpers send real key, mouse, context-menu, clipboard and drag events, aimed at a control's
 * inner line edit or scroll viewport where it has one. CountingMime counts data transfers, and
 * firstLetterHeight measures white pixels on a picture.
 */
#include "doubles.h"

#include "platform/core/formats.h"
#include "platform/ui/application.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

using namespace orv::platform;

namespace orv::test {

int FakeMessages::messageDlg(const QString& text, platform::ui::MsgType type, platform::ui::MsgButtons buttons)
{
    // Indexed by the integer value of MsgType, so the type must be 0 to 3 in this order.
    static const MessageCall::Kind kinds[] = {MessageCall::Warning, MessageCall::Error,
                                              MessageCall::Information, MessageCall::Confirmation};
    calls.push_back({kinds[int(type)], text, buttons});
    // Runs after the box is recorded, so the callback already finds it in calls.
    if (onBox) onBox(calls.back());
    // Queued answers are used first, in order, and returned whatever buttons were offered.
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // With no queued answer it picks Yes if offered, else Ok, else Cancel; for example, mbYes|mbNo
    // gives mrYes.
    if (buttons & platform::ui::mbYes) return platform::ui::mrYes;
    if (buttons & platform::ui::mbOk) return platform::ui::mrOk;
    return platform::ui::mrCancel;
}

void FakeMessages::showMessage(const QString& text)
{
    // Recorded with Ok only; nothing is answered.
    calls.push_back({MessageCall::Plain, text, platform::ui::mbOk});
    if (onBox) onBox(calls.back());
}

QString FakeMessages::inputBox(const QString& caption, const QString& prompt, const QString& defaultText)
{
    QString v = defaultText;
    // On a cancel, or with an empty queue, the default text comes back unchanged.
    return inputQuery(caption, prompt, v) ? v : defaultText;
}

bool FakeMessages::inputQuery(const QString&, const QString& prompt, QString& value)
{
    // Recorded as a Plain box under its prompt; the caption is not recorded and onBox is not
    // called.
    calls.push_back({MessageCall::Plain, prompt, platform::ui::mbOk | platform::ui::mbCancel});
    // An empty queue and a queued nullopt both count as cancelling, and both leave value
    // untouched.
    if (inputs.empty()) return false;
    const auto a = inputs.front();
    inputs.pop_front();
    if (!a) return false;
    value = *a;
    return true;
}

QStringList FakeMessages::texts() const
{
    QStringList out;
    for (const auto& c : calls) out << c.text;
    return out;
}

std::optional<QString> FakeFileDialog::openFile(const platform::ui::OpenFileRequest& r)
{
    // The request is recorded even when the answer is a cancel.
    requests.push_back(r);
    if (answers.empty()) return std::nullopt;
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

int FakeModal::showModal(platform::ui::Form& form)
{
    // Recorded before the window runs, so the order matches the order the windows were opened in.
    shown << form.objectName();
    const auto it = scripts.find(form.objectName());
    return form.execModal([&] {
        // Pending events, such as the show, run before the script drives the window.
        QCoreApplication::processEvents();
        if (it != scripts.end()) it->second(form);
    });
}

bool FakeSound::play(const QString& path)
{
    // Stopping first makes replacing a loaded sound count as one stop. A failed load leaves
    // nothing loaded and records nothing.
    stop();
    if (!QFileInfo(path).isFile() || unloadable.contains(path)) return false;
    played << path;
    loaded_ = true;
    return true;
}

void FakeSound::stop()
{
    // Only a loaded sound counts, so repeated stops count once.
    if (!loaded_) return;
    ++stops;
    loaded_ = false;
}

void GuiTest::SetUp()
{
    // A fatal assertion ends SetUp here, before any service is installed.
    ASSERT_TRUE(folder.isValid());
    platform::ui::setMessages(&messages);
    platform::ui::setFileDialog(&files);
    platform::ui::setShell(&shell);
    platform::ui::setModal(&modal);
    platform::ui::setSound(&sound);
    setClock(&clock);
    setProgramFolder(folder.path());
    // Runs after the program folder is set.
    applyProgramFormats();
    // Clears a terminate request left over from an earlier test.
    platform::ui::clearTerminateRequest();
}

void GuiTest::TearDown()
{
    // Queued events still run against the doubles before they are removed.
    QCoreApplication::processEvents();
    platform::ui::setMessages(nullptr);
    platform::ui::setFileDialog(nullptr);
    platform::ui::setShell(nullptr);
    platform::ui::setModal(nullptr);
    platform::ui::setSound(nullptr);
    setClock(nullptr);
    setProgramFolder(QString());
    platform::ui::clearTerminateRequest();
}

QString GuiTest::programFolder() const { return orv::platform::programFolder(); }

void GuiTest::writeFile(const QString& name, const QByteArray& bytes) const
{
    QFile f(programFile(name));
    // A failed open ends the helper here and fails the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray GuiTest::readFile(const QString& name) const
{
    QFile f(programFile(name));
    // A missing or unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

namespace {
QWidget* focusTarget(platform::ui::Form& form)
{
    platform::ui::Control* c = form.focusedControl();
    // With no focused control, keys go to the form itself.
    return c ? c->widget() : static_cast<QWidget*>(&form);
}
// Each character as one key press and release carrying it as text, as a keyboard sends it.
void typeInto(QWidget* w, const QString& text)
{
    for (QChar ch : text) {
        // For ASCII the key code is the upper-case code: 'a' gives 0x41, which is Qt::Key_A, and
        // '1' stays Key_1. 'è' gives Key_unknown but still carries "è" as text. No Shift is sent,
        // even for capitals.
        const int code = ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}
} // namespace

void GuiTest::keys(platform::ui::Form& form, const QString& text) { typeInto(focusTarget(form), text); }

void GuiTest::key(platform::ui::Form& form, Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(focusTarget(form), k, m); }

void GuiTest::type(platform::ui::Control& c, const QString& text) { typeInto(c.widget(), text); }

void GuiTest::press(platform::ui::Control& c, Qt::Key k, Qt::KeyboardModifiers m) { QTest::keyClick(c.widget(), k, m); }

namespace {
QWidget* mouseTarget(platform::ui::Control& c)
{
    // Scroll areas take mouse events on their viewport, not on the frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(c.widget())) return area->viewport();
    return c.widget();
}
} // namespace

void GuiTest::click(platform::ui::Control& c)
{
    QWidget* w = mouseTarget(c);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void GuiTest::doubleClick(platform::ui::Control& c)
{
    QWidget* w = mouseTarget(c);
    // Clicks at (5, 5) of the target rather than at its centre.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

void GuiTest::hover(platform::ui::Control& c)
{
    QWidget* w = mouseTarget(c);
    // A move with no button held, at the centre, with its matching global position.
    QMouseEvent move(QEvent::MouseMove, QPointF(w->rect().center()), w->mapToGlobal(QPointF(w->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void GuiTest::hover(platform::ui::Form& f, QPoint at)
{
    // `at` is in the form's coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), f.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&f, &move);
}

namespace {
QLineEdit* lineEditOf(platform::ui::Control& c)
{
    if (auto* le = qobject_cast<QLineEdit*>(c.widget())) return le;
    // Yields the combo's line edit, which Qt gives as null for a non-editable combo.
    if (auto* box = qobject_cast<QComboBox*>(c.widget())) return box->lineEdit();
    return nullptr;
}
} // namespace

void GuiTest::pasteByMenu(platform::ui::Control& c, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QLineEdit* le = lineEditOf(c);
    ASSERT_TRUE(le) << c.name().toStdString();
    bool chosen = false;
    // The menu may run a loop of its own: its item is chosen from inside the loop, or as
    // soon as the events that show it have run.
    QTimer::singleShot(0, [&chosen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions()) {
            // Accelerator ampersands are removed, and only the first item starting with "Incolla"
            // is looked at.
            if (!a->text().remove(u'&').startsWith(u"Incolla")) continue;
            chosen = a->isEnabled();
            if (chosen) a->trigger();
            break;
        }
        // The menu is closed whether or not the item was chosen.
        menu->close();
    });
    const QPoint at = le->rect().center();
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, le->mapToGlobal(at));
    QApplication::sendEvent(le, &e);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen) << "no enabled \"Incolla\" in the menu of " << c.name().toStdString();
}

void GuiTest::pasteByKeys(platform::ui::Control& c, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    // Ctrl+V goes to the control's own widget, not to an inner line edit.
    QTest::keyClick(c.widget(), Qt::Key_V, Qt::ControlModifier);
}

bool GuiTest::pasteByMiddleButton(platform::ui::Control& c, const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Checked first, so nothing changes where there is no selection.
    if (!clipboard->supportsSelection()) return false;
    // The selection is set before the line edit is looked up, so it stays changed even when false
    // comes back for lack of one.
    clipboard->setText(text, QClipboard::Selection);
    QLineEdit* le = lineEditOf(c);
    if (!le) return false;
    QTest::mouseClick(le, Qt::MiddleButton, Qt::NoModifier, le->rect().center());
    return true;
}

Dragged dragText(platform::ui::Control& c, const QString& text, Qt::DropActions actions, Qt::KeyboardModifiers keys)
{
    QMimeData dragged;
    dragged.setText(text);
    return dragData(c, dragged, {actions, keys});
}

Dragged dragData(platform::ui::Control& c, QMimeData& data, const DragWay& way)
{
    QWidget* w = lineEditOf(c);
    if (!w) w = c.widget();
    EXPECT_TRUE(w) << c.name().toStdString();
    if (!w) return {};
    // The drag point is 3 px inside the left edge, or inside the right edge with atEnd, at half
    // the height.
    const QPoint at(way.atEnd ? w->width() - 3 : 3, w->height() / 2);
    Dragged d;
    QDragEnterEvent enter(at, way.actions, &data, Qt::LeftButton, way.keys);
    QApplication::sendEvent(w, &enter);
    // The move that always follows the enter starts from the enter's answer.
    Qt::DropAction told = enter.dropAction();
    bool accepted = enter.isAccepted();
    // At least one move is sent, even when moves is zero or negative.
    for (int i = 0; i < std::max(1, way.moves); ++i) {
        QDragMoveEvent move(at, way.actions, &data, Qt::LeftButton, way.keys);
        move.setDropAction(told);
        // Each move starts from the previous answer's acceptance and action.
        move.setAccepted(accepted);
        QApplication::sendEvent(w, &move);
        accepted = move.isAccepted();
        told = move.dropAction();
    }
    d.acceptedOver = accepted;
    // Reported as IgnoreAction whenever the last move was refused.
    d.toldOver = accepted ? told : Qt::IgnoreAction;
    // The drop is sent even when refused, proposing the last action told.
    QDropEvent drop(at, way.actions, &data, Qt::LeftButton, way.keys);
    drop.setDropAction(told);
    QApplication::sendEvent(w, &drop);
    d.dropped = drop.isAccepted();
    d.told = d.dropped ? drop.dropAction() : Qt::IgnoreAction;
    return d;
}

int CountingMime::callsPerRead()
{
    // Measures how many retrieveData calls one text() makes, so tests can set perRead without
    // assuming how QMimeData reads.
    CountingMime probe;
    probe.setText(QStringLiteral("x"));
    (void)probe.text();
    return probe.reads;
}

QVariant CountingMime::retrieveData(const QString& format, QMetaType type) const
{
    ++reads;
    // Each call is counted. With once, calls beyond the first read get an empty variant; for
    // example, with perRead 1 the second read finds no text.
    if (once && perRead > 0 && reads > perRead) return {};
    return QMimeData::retrieveData(format, type);
}

void GuiTest::showAndActivate(platform::ui::Form& f)
{
    f.show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    (void)QTest::qWaitForWindowActive(&f, 1000);
}

int firstLetterHeight(const QImage& picture)
{
    // Converts to RGB32 so every pixel reads the same way, whatever the source format.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const auto white = [&](int x, int y) {
        const QRgb c = img.pixel(x, y);
        // White means all three channels above 200.
        return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200;
    };
    // The picture's own ground outside its rounded frame is white too.
    const int inset = 6, left = inset, right = img.width() - inset, top = inset, bottom = img.height() - inset;
    const auto rowHasWhite = [&](int y) {
        for (int x = left; x < right; ++x)
            if (white(x, y)) return true;
        return false;
    };
    // The first line of words: the first run of rows holding white pixels.
    int lineTop = top;
    while (lineTop < bottom && !rowHasWhite(lineTop)) ++lineTop;
    // The line ends at the first row after it with no white pixel.
    int lineEnd = lineTop;
    while (lineEnd < bottom && rowHasWhite(lineEnd)) ++lineEnd;
    // Its first letter: the first run of columns holding white pixels within that line.
    int high = lineEnd, low = -1;
    bool inLetter = false;
    for (int x = left; x < right; ++x) {
        bool any = false;
        for (int y = lineTop; y < lineEnd; ++y)
            if (white(x, y)) {
                any = true;
                // Tracks the topmost and bottommost white rows of the letter's columns.
                high = std::min(high, y);
                low = std::max(low, y);
            }
        if (any) inLetter = true;
        else if (inLetter) break;
    }
    // Gives 0 when there is no white at all; a letter spanning rows 10 to 21 gives 12.
    return low < 0 ? 0 : low - high + 1;
}

} // namespace orv::test
