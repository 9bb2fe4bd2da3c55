/*
 * Acts as a user's hands on the test's X server and checks what the program then did with each
 * input. Hands opens its own xcb connection and sends pointer motion, buttons and keys through
 * XTEST. After each click or key it sends a numbered mark that returns to the program behind the
 * input. Deliveries watches the program's own connection and Qt's events to record which window
 * got the press and which widget took it. Hands also describes windows at a point, its describe
 * output joining Look's screen-versus-drawing comparison in failure messages. Steps runs a queue
 * of checks on a 10 ms timer until each holds or runs out of ticks.
 */
#include "screen.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace orv::test::onscreen {

namespace {

// Replies from xcb are allocated with malloc and belong to the caller, so each is held with free
// as its deleter.
template <class T>
using Reply = std::unique_ptr<T, decltype(&free)>;

// A null reply, from a failed request, stays null, so callers test the result before reading it.
template <class T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &free);
}

// Interning with only_if_exists 0 creates the atom when the server lacks it; a failed request
// gives XCB_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto a = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return a ? a->atom : XCB_NONE;
}

// A click's release follows its press a moment later, as a finger lifts, so that the
// program handles the press before the release arrives.
constexpr int kPressMs = 40;

// Read from the environment on every call, so tracing can be switched on for a single run without
// rebuilding.
bool handsTraced() { return qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE"); }

} // namespace

// Names a widget by its object name, or its class name when that is empty, followed by its
// window's name. For example, an unnamed QPushButton in a window named "main" reads "QPushButton
// of main".
QString describeWidget(const QWidget* w)
{
    if (!w) return QStringLiteral("nothing");
    const auto named = [](const QWidget* x) {
        return x->objectName().isEmpty() ? QString::fromLatin1(x->metaObject()->className()) : x->objectName();
    };
    return w == w->window() ? named(w) : named(w) + QStringLiteral(" of ") + named(w->window());
}

// What the server delivers to the program's own connection, seen before Qt handles it, and
// what the program then makes of it: the presses of the clicks and keys the hands send,
// and the marks that follow them.
class Hands::Deliveries final : public QObject, public QAbstractNativeEventFilter {
public:
    // Both filters are installed on the application, so the native one sees every xcb event before
    // Qt does. The Qt one sees every event the program hands to an object. An input opcode of 0
    // means the input extension was not found.
    Deliveries(unsigned markType, uint8_t inputOpcode) : markType_(markType), inputOpcode_(inputOpcode)
    {
        qApp->installNativeEventFilter(this);
        qApp->installEventFilter(this);
    }
    // Removes both filters so that neither is called on an object that no longer exists.
    ~Deliveries() override
    {
        qApp->removeNativeEventFilter(this);
        qApp->removeEventFilter(this);
    }

    // An input about to be sent, whose mark will be `mark`.
    void sending(Sent mark, bool key, const QWidget& meant)
    {
        open_ = mark;
        openKey_ = key;
        Arrival a;
        a.meantWindow = unsigned(meant.window()->internalWinId());
        arrivals_[mark] = a;
        meant_[mark] = &meant;
        if (key) keys_.insert(mark);
    }
    // Nothing is reported until the mark has come back. By then the server has delivered
    // everything it queued for the program ahead of the mark, so a press that never came truly
    // never came.
    std::optional<Arrival> arrival(Sent mark) const
    {
        if (!back_.contains(mark)) return std::nullopt;
        auto it = arrivals_.find(mark);
        return it == arrivals_.end() ? std::optional<Arrival>() : std::optional<Arrival>(it->second);
    }

protected:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks an event sent with SendEvent, which is how marks arrive. Masking it
        // keeps them under XCB_CLIENT_MESSAGE.
        const uint8_t kind = e->response_type & 0x7f;
        switch (kind) {
        case XCB_BUTTON_PRESS:
        case XCB_KEY_PRESS: {
            const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
            // Core key and button presses share one layout, so a single cast reads the window, the
            // key or button, and the root point of either.
            pressed(kind == XCB_KEY_PRESS, k->event, k->detail, k->root_x, k->root_y);
            return false;
        }
        case XCB_GE_GENERIC: {
            // The input extension's device events, which Qt asks for in place of the core
            // ones: the event type, then the window, at fixed places.
            const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(e);
            if (g->extension != inputOpcode_) return false;
            const auto* bytes = reinterpret_cast<const uint8_t*>(e);
            uint16_t evtype;
            uint32_t detail, window;
            // The event type, the detail (key or button) and the event window are copied out of
            // the raw bytes at their offsets, because the structure is not read through a typed
            // event.
            memcpy(&evtype, bytes + 8, 2);
            memcpy(&detail, bytes + 16, 4);
            memcpy(&window, bytes + 24, 4);
            constexpr uint16_t kKeyPress = 2, kButtonPress = 4, kButtonRelease = 5;
            if (handsTraced() && (evtype == kKeyPress || evtype == kButtonPress || evtype == kButtonRelease)) {
                // Beyond the first 32 bytes xcb has put the full sequence number in.
                uint16_t device, source;
                uint32_t flags;
                memcpy(&device, bytes + 10, 2);
                memcpy(&source, bytes + 56, 2);
                memcpy(&flags, bytes + 60, 4);
                qDebug("x: input event %u, device %u from %u, flags 0x%x, sequence %u", evtype, device, source, flags,
                       g->full_sequence);
            }
            // These device events give no root point here, so -1,-1 stands in for the place in the
            // trace.
            if (evtype == kKeyPress || evtype == kButtonPress) pressed(evtype == kKeyPress, window, detail, -1, -1);
            return false;
        }
        case XCB_CLIENT_MESSAGE: {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (m->type != markType_) return false;
            // Clearing the open mark stops any later press from being counted against an input
            // whose round trip is already complete.
            const Sent mark = m->data.data32[0];
            back_.insert(mark);
            if (open_ == mark) open_ = 0;
            if (handsTraced()) {
                const Arrival& a = arrivals_[mark];
                qDebug("mark %u back on 0x%x: the press %s", mark, m->window,
                       a.window ? qPrintable(QStringLiteral("came on 0x%1").arg(a.window, 0, 16)) : "never came to the program");
            }
            // Swallowed, since the message exists only to mark the stream.
            return true;  // the program has nothing to do with it
        }
        case XCB_FOCUS_IN:
        case XCB_FOCUS_OUT:
            if (handsTraced()) {
                const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(e);
                qDebug("x: focus %s 0x%x detail %d mode %d", kind == XCB_FOCUS_IN ? "in" : "out", f->event, f->detail,
                       f->mode);
            }
            return false;
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
            if (handsTraced()) {
                const auto* m = reinterpret_cast<const xcb_map_notify_event_t*>(e);
                qDebug("x: %s 0x%x", kind == XCB_MAP_NOTIFY ? "mapped" : "unmapped", m->window);
            }
            return false;
        case XCB_REPARENT_NOTIFY:
            if (handsTraced()) {
                const auto* r = reinterpret_cast<const xcb_reparent_notify_event_t*>(e);
                qDebug("x: 0x%x reparented into 0x%x", r->window, r->parent);
            }
            return false;
        default:
            return false;
        }
    }

    // Fills in the widget side of an arrival. Among recorded inputs, starting with the newest, it
    // takes the first whose press the server delivered. It records the first widget of the right
    // kind that receives that press. A mouse press matches a click, and a key press or shortcut
    // matches a key. Only spontaneous events count, so events the program posts to itself are
    // ignored.
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (handsTraced() && (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease) && receiver->isWindowType())
            qDebug() << "the program's window" << receiver << "got" << t;
        if ((t != QEvent::MouseButtonPress && t != QEvent::KeyPress && t != QEvent::Shortcut) || !e->spontaneous()
            || !receiver->isWidgetType())
            return false;
        // The first widget the program hands the press to, of the newest input whose press
        // the server delivered.
        for (auto it = arrivals_.rbegin(); it != arrivals_.rend(); ++it) {
            Arrival& a = it->second;
            // Inputs whose press has not come yet are skipped, so a key just sent does not hide
            // the click delivered before it.
            if (!a.window) continue;
            // Once received is set it stays set, so only the first widget handed the press is
            // recorded, not those the event reaches after it. Example: click 5 delivered, key 6
            // still pending; a KeyPress then finds click 5, which does not match, and the loop
            // stops there.
            if (!a.received && (t == QEvent::MouseButtonPress) != keys_.contains(it->first)) {
                auto* w = static_cast<QWidget*>(receiver);
                const QWidget* meant = meant_[it->first];
                a.received = true;
                // Counts as reaching the meant widget when the receiver is that widget or one
                // inside it.
                a.reachedMeant = meant && (w == meant || meant->isAncestorOf(w));
                a.receiver = describeWidget(w);
                if (handsTraced()) qDebug() << "the program gave mark" << it->first << "'s press to" << receiver;
            }
            break;
        }
        return false;
    }

private:
    // Ties a server press to the open input only when its kind matches. Only the first window is
    // kept, so a press seen both as a core event and as a device event keeps the window that came
    // first.
    void pressed(bool key, unsigned window, unsigned detail, int x, int y)
    {
        if (handsTraced()) qDebug("x: %s %u on 0x%x at %d,%d", key ? "key" : "button", detail, window, x, y);
        if (!open_ || openKey_ != key) return;
        Arrival& a = arrivals_[open_];
        if (!a.window) a.window = window;
    }

    const unsigned markType_;
    const uint8_t inputOpcode_;
    // 0 stands for no input open.
    Sent open_ = 0;
    bool openKey_ = false;
    // Ordered by mark, which eventFilter relies on when it walks from the newest input back.
    std::map<Sent, Arrival> arrivals_;
    QSet<Sent> back_, keys_;
    std::map<Sent, QPointer<const QWidget>> meant_;
};

// Connects to the display named by DISPLAY, separately from Qt's connection. On failure c_ stays
// null and no Deliveries is made.
Hands::Hands()
{
    c_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    const auto check = atom(c_, "_NET_SUPPORTING_WM_CHECK");
    auto p = reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A window manager is taken to be present when the root window's check property holds one
    // window id, which is 4 bytes of value.
    managed_ = p && xcb_get_property_value_length(p.get()) == 4;
    markAtom_ = atom(c_, "_ORV_ONSCREEN_MARK");
    static const char kInput[] = "XInputExtension";
    auto input = reply(xcb_query_extension_reply(c_, xcb_query_extension(c_, sizeof kInput - 1, kInput), nullptr));
    // A present extension gives its major opcode; otherwise 0, which the device-event branch then
    // never matches.
    deliveries_ = std::make_unique<Deliveries>(markAtom_, input && input->present ? input->major_opcode : 0);
}

Hands::~Hands()
{
    // The filters go first, while the connection they belong beside is still open.
    deliveries_.reset();
    if (c_) xcb_disconnect(c_);
}

QPoint Hands::placeOf(const QWidget& w) { return placeOf(w, w.rect().center()); }

// The point is mapped into the top-level window, then translated by the server into root
// coordinates. Qt's own mapping is used only when the server gives no reply.
QPoint Hands::placeOf(const QWidget& w, QPoint inside)
{
    // Where the server has the window now: a window manager may still be placing a window
    // just shown, and the program learns of the place only later.
    const QWidget* window = w.window();
    const QPoint inWindow = w.mapTo(window, inside);
    if (auto t = reply(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, xcb_window_t(window->winId()), root_, int16_t(inWindow.x()), int16_t(inWindow.y())),
            nullptr)))
        return QPoint(t->dst_x, t->dst_y);
    return w.mapToGlobal(inside);
}

Hands::Sent Hands::mark(const QWidget& window)
{
    // Marks count up from marks_, so each returned number belongs to one input; callers pass
    // marks_ + 1 to sending() beforehand for that reason.
    const Sent mark = ++marks_;
    // Sent to the window with no event mask: the server hands it to the program that made
    // the window, after every event it has queued for that program so far.
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window.window()->winId());
    e.type = markAtom_;
    e.data.data32[0] = mark;
    // The mark goes out on the same connection after the fake inputs, so the server handles those
    // inputs before it sends the mark on.
    xcb_send_event(c_, 0, e.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
    return mark;
}

// Registers the input, moves the pointer and presses, then sends the mark, in that order. The
// release follows kPressMs later on a timer tied to pending_, with no mark of its own.
Hands::Sent Hands::click(const QWidget& w, int button)
{
    QPoint at = placeOf(w);
    // Two clicks on one spot in a short while are a double click, which is not what the
    // steps mean: the second one lands a little aside.
    if ((at - lastClick_).manhattanLength() < 8) at.rx() += std::max(1, std::min(10, w.width() / 4));
    lastClick_ = at;
    if (handsTraced()) {
        qDebug() << "click" << &w << at << w.window() << w.window()->geometry() << "mark" << marks_ + 1;
        qDebug("  the server shows there: %s", qPrintable(describeAt(at)));
    }
    deliveries_->sending(marks_ + 1, false, w);
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    const Sent sent = mark(w);
    QTimer::singleShot(kPressMs, &pending_, [c = c_, button] {
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    });
    return sent;
}

std::optional<Hands::Arrival> Hands::arrival(Sent sent) const { return deliveries_->arrival(sent); }

// No mark and no release: the button stays down, as a drag needs, until release() is called.
void Hands::press(QPoint at, int button)
{
    // A click just before on the same spot would make this press a double click.
    lastClick_ = at;
    moveTo(at);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
}

void Hands::moveTo(QPoint at)
{
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE")) qDebug() << "pointer" << at;
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_flush(c_);
}

void Hands::release(int button)
{
    xcb_test_fake_input(c_, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
}

// Looks up the keysym in the first column of the server's keyboard mapping and presses and
// releases the first keycode found. If none matches, no key is sent but the mark still is, so the
// arrival shows that no press came.
Hands::Sent Hands::key(unsigned keysym, const QWidget& window)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    // One entry per keycode from the minimum to the maximum; for example 8 to 255 gives 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)),
                                                    nullptr));
    const xcb_keysym_t* syms = map ? xcb_get_keyboard_mapping_keysyms(map.get()) : nullptr;
    deliveries_->sending(marks_ + 1, true, window);
    if (handsTraced()) {
        qDebug("key 0x%x meant for %s, mark %u", keysym, qPrintable(describeWidget(&window)), marks_ + 1);
        const QString obstacle = keyObstacle(window);
        qDebug("  the keyboard: %s", obstacle.isEmpty() ? "on the window meant" : qPrintable(obstacle));
    }
    for (int k = 0; syms && k < count; ++k) {
        if (syms[k * map->keysyms_per_keycode] != keysym) continue;
        const auto code = uint8_t(setup->min_keycode + k);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        break;
    }
    return mark(window);
}

// Returns the chain from the root window down: each step asks the server which child of the
// current window holds the point. The depth is bounded at 32.
QList<unsigned> Hands::windowsAt(QPoint at)
{
    QList<unsigned> chain;
    xcb_window_t under = root_;
    // A window and its children: the child shown on top at the point, until none holds it.
    for (int depth = 0; under != XCB_NONE && depth < 32; ++depth) {
        chain << under;
        auto t = reply(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, root_, under, int16_t(at.x()), int16_t(at.y())), nullptr));
        if (!t) break;
        under = t->child;
    }
    return chain;
}

unsigned Hands::parentOf(unsigned window)
{
    auto t = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr));
    return t ? t->parent : XCB_NONE;
}

bool Hands::exists(unsigned window)
{
    return reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr)) != nullptr;
}

namespace {

// Reads at most 256 four-byte units of the property as text. NUL separators, as in a class
// property's two strings, become spaces.
QString textProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    auto p = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                          nullptr));
    if (!p) return {};
    QByteArray bytes(static_cast<const char*>(xcb_get_property_value(p.get())), xcb_get_property_value_length(p.get()));
    bytes.replace('\0', ' ');
    return QString::fromUtf8(bytes).trimmed();
}

// The program's window of that X window, if it is one.
QWidget* programWindow(unsigned window)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() == window) return w;
    return nullptr;
}

QString programWindowName(const QWidget& w)
{
    const QString name = w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    return QStringLiteral("the program's window %1 (\"%2\")").arg(name, w.windowTitle());
}

} // namespace

// Builds a readable name for any window id. The value 1 is the PointerRoot focus of the X
// protocol. A window of the program is named from its widget. Any other window is named from its
// properties, the program window it frames, and whether it is unmanaged or not shown.
QString Hands::describe(unsigned window)
{
    if (window == XCB_NONE) return QStringLiteral("no window");
    if (window == 1) return QStringLiteral("whatever window the pointer is in");
    if (window == root_) return QStringLiteral("the screen's root window");
    if (QWidget* w = programWindow(window)) return programWindowName(*w);
    const QString id = QStringLiteral("0x%1").arg(window, 0, 16);
    if (!exists(window)) return QStringLiteral("window %1, gone").arg(id);
    QString name = textProperty(c_, window, atom(c_, "_NET_WM_NAME"));
    if (name.isEmpty()) name = textProperty(c_, window, XCB_ATOM_WM_NAME);
    const QString kind = textProperty(c_, window, XCB_ATOM_WM_CLASS);
    // A window manager's frame holds the window it frames.
    QString holds;
    if (auto t = reply(xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr))) {
        const xcb_window_t* children = xcb_query_tree_children(t.get());
        for (int i = 0; i < xcb_query_tree_children_length(t.get()) && holds.isEmpty(); ++i)
            if (QWidget* w = programWindow(children[i])) holds = programWindowName(*w);
    }
    auto a = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    QString text = QStringLiteral("window %1").arg(id);
    if (!name.isEmpty()) text += QStringLiteral(" \"%1\"").arg(name);
    if (!kind.isEmpty()) text += QStringLiteral(" of class \"%1\"").arg(kind);
    if (!holds.isEmpty()) text += QStringLiteral(", a frame holding ") + holds;
    if (a && a->override_redirect) text += QStringLiteral(", unmanaged");
    if (a && a->map_state != XCB_MAP_STATE_VIEWABLE) text += QStringLiteral(", not shown");
    return text;
}

// Lists the chain innermost first, for example "the program's window A in window 0x… in the
// screen's root window".
QString Hands::describeAt(QPoint at)
{
    QStringList names;
    const QList<unsigned> chain = windowsAt(at);
    for (qsizetype i = chain.size() - 1; i >= 0; --i) names << describe(chain[i]);
    return names.join(QStringLiteral(" in "));
}

// Empty when the program's top-level window lies in the chain of windows the server shows at the
// widget's centre. Otherwise it says what is there instead.
QString Hands::clickObstacle(const QWidget& w)
{
    const auto meant = unsigned(w.window()->internalWinId());
    const QPoint at = placeOf(w);
    const QList<unsigned> chain = windowsAt(at);
    if (chain.contains(meant)) return {};
    return QStringLiteral("at %1,%2 the server shows %3").arg(at.x()).arg(at.y()).arg(describeAt(at));
}

// Empty when keys would reach the window. That holds when a pop-up of the program is up, when the
// focus window or one of its up to 32 ancestors is the window, or when focus follows the pointer
// and the pointer is over the window.
QString Hands::keyObstacle(const QWidget& window)
{
    // A pop-up of the program's holds the keyboard while it is up.
    if (QApplication::activePopupWidget()) return {};
    auto f = reply(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    if (!f) return QStringLiteral("the server does not say which window has the keyboard");
    const auto meant = unsigned(window.window()->internalWinId());
    for (unsigned w = f->focus, depth = 0; w != XCB_NONE && w != 1 && depth < 32; w = parentOf(w), ++depth)
        if (w == meant) return {};
    // The keyboard follows the pointer: the key goes where the pointer is.
    if (f->focus == 1) {
        auto p = reply(xcb_query_pointer_reply(c_, xcb_query_pointer(c_, root_), nullptr));
        if (p && windowsAt(QPoint(p->root_x, p->root_y)).contains(meant)) return {};
    }
    return QStringLiteral("the keyboard's focus is on ") + describe(f->focus);
}

// Explains a window that is not shown: its map state, any parent other than the root, and whether
// the window manager's check window still exists.
QString Hands::whyNotViewable(const QWidget& window)
{
    const auto id = unsigned(window.internalWinId());
    auto a = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, id), nullptr));
    if (!a) return QStringLiteral("the server has no such window");
    static const char* const kStates[] = {"not mapped", "mapped under a parent that is not", "shown"};
    // Map states run 0 to 2; anything higher is clamped to the last entry.
    QString text = QStringLiteral("the window is ") + QString::fromLatin1(kStates[std::min<int>(a->map_state, 2)]);
    const unsigned parent = parentOf(id);
    if (parent != root_ && parent != XCB_NONE) text += QStringLiteral(", inside ") + describe(parent);
    else if (managed_ && a->map_state == XCB_MAP_STATE_UNMAPPED)
        text += QStringLiteral(", and the window manager has not put it in a frame of its own");
    if (managed_) {
        // The manager said on the root window which window of its own tells it is there.
        auto p = reply(xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, atom(c_, "_NET_SUPPORTING_WM_CHECK"),
                                                                    XCB_ATOM_WINDOW, 0, 1),
                                              nullptr));
        const bool there = p && xcb_get_property_value_length(p.get()) == 4
                           && exists(*static_cast<const xcb_window_t*>(xcb_get_property_value(p.get())));
        text += there ? QStringLiteral("; the window manager is there") : QStringLiteral("; the window manager is gone");
    }
    return text;
}

void Hands::configure(const QWidget& window, unsigned mask, const unsigned* values)
{
    // Asks the server directly, without going through Qt's idea of the geometry.
    xcb_configure_window(c_, xcb_window_t(window.winId()), uint16_t(mask), values);
    xcb_flush(c_);
}

void Hands::move(const QWidget& window, QPoint to)
{
    const unsigned values[] = {unsigned(to.x()), unsigned(to.y())};
    configure(window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}

void Hands::resize(const QWidget& window, QSize to)
{
    const unsigned values[] = {unsigned(to.width()), unsigned(to.height())};
    configure(window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
}

// Without a manager, restoring is imitated by shrinking the window by 160 by 120. With one, the
// manager is asked on the root window to drop both maximized states.
void Hands::restore(const QWidget& window)
{
    if (!managed_) {
        resize(window, window.size() - QSize(160, 120));
        return;
    }
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(window.winId());
    e.type = atom(c_, "_NET_WM_STATE");
    e.data.data32[0] = 0; // remove
    e.data.data32[1] = atom(c_, "_NET_WM_STATE_MAXIMIZED_VERT");
    e.data.data32[2] = atom(c_, "_NET_WM_STATE_MAXIMIZED_HORZ");
    e.data.data32[3] = 2; // asked by the user
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c_);
}

bool Hands::viewable(const QWidget& window)
{
    auto a = reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, xcb_window_t(window.winId())), nullptr));
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Shows both fractions as percentages with one decimal; for example 0.0123 reads as 1.2%.
QString Look::describe() const
{
    return QStringLiteral("%1% of its pixels differ from what it draws, %2% black")
        .arg(differing * 100, 0, 'f', 1)
        .arg(black * 100, 0, 'f', 1);
}

// Compares what the screen shows in the window with what the widget draws of itself. A failed grab
// or a size mismatch returns the images without counting.
Look look(QWidget& window)
{
    Look l;
    l.screen = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    l.drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (l.screen.isNull() || l.screen.size() != l.drawn.size()) return l;
    qint64 differ = 0, black = 0;
    for (int y = 0; y < l.screen.height(); ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(l.screen.constScanLine(y));
        const auto* d = reinterpret_cast<const QRgb*>(l.drawn.constScanLine(y));
        for (int x = 0; x < l.screen.width(); ++x) {
            const int distance = std::abs(qRed(s[x]) - qRed(d[x])) + std::abs(qGreen(s[x]) - qGreen(d[x]))
                                 + std::abs(qBlue(s[x]) - qBlue(d[x]));
            // A pixel differs when its channels differ by more than 24 in sum. For example, screen
            // 0,0,0 against drawn 240,240,240 gives 720, so it differs, and since its screen sum
            // is under 24 it counts as black too.
            if (distance <= 24) continue;
            ++differ;
            if (qRed(s[x]) + qGreen(s[x]) + qBlue(s[x]) < 24) ++black;
        }
    }
    // Both fractions are of all pixels, not only of those that differ.
    const double all = double(l.screen.width()) * l.screen.height();
    l.differing = double(differ) / all;
    l.black = double(black) / all;
    return l;
}

void keepShots(const Look& l, const QString& name)
{
    const QString folder = qEnvironmentVariable("ORV_ONSCREEN_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    QString file = name;
    // Runs of characters other than letters, digits, '_' and '-' become one '_', so "Open box #2"
    // is saved as "Open_box_2".
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    l.screen.save(folder + u'/' + file + QStringLiteral("-screen.png"));
    l.drawn.save(folder + u'/' + file + QStringLiteral("-drawn.png"));
}

Steps::Steps()
{
    // Every step's check runs once each 10 ms, so a step's ticks bound its wait in tens of
    // milliseconds.
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

// A step added while a step runs goes to added_. It is then put ahead of the queue once that step
// ends, so follow-up steps run before steps queued earlier.
void Steps::wait(const QString& what, Check until, Act then, int ticks)
{
    Step s{what, std::move(until), std::move(then), ticks, {}, {}};
    if (inStep_) added_.push_back(std::move(s));
    else steps_.push_back(std::move(s));
}

// The whyNot function makes a failure of this step abandon all steps after it, instead of only
// reporting it.
void Steps::expect(const QString& what, Check until, std::function<QString()> whyNot, Act then)
{
    wait(what, std::move(until), std::move(then));
    (inStep_ ? added_ : steps_).back().whyNot = std::move(whyNot);
}

void Steps::tick()
{
    // inStep_ keeps ticks from nesting while a step's action runs, for example inside a dialog's
    // own event loop, where this timer keeps firing.
    if (inStep_ || steps_.empty()) return;
    inStep_ = true;
    Step& front = steps_.front();
    const bool holds = front.until();
    const bool traced = qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE");
    // A traced run tells what a step waits for each time it changes, not only at the end.
    if (!holds && traced && front.whyNot) {
        const QString why = front.whyNot();
        if (why != front.waitingFor) qDebug("wait %s: %s", qPrintable(front.what), qPrintable(why));
        front.waitingFor = why;
    }
    // A step with 3 ticks is checked three times, taking ticks from 3 to 2 to 1 to 0, before it
    // ends as a failure.
    if (!holds && --front.ticks > 0) {
        inStep_ = false;
        return;
    }
    // Moved out before it is popped, since the action may add steps and change the queue.
    Step done = std::move(front);
    steps_.pop_front();
    if (traced)
        qDebug("%s %s (%d ticks left) modal=%s", holds ? "ok  " : "FAIL", qPrintable(done.what), done.ticks,
               QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->objectName()) : "-");
    if (!holds && done.whyNot) {
        // What the steps after it wait for stands on this one: they would only wait their
        // minute each in turn.
        abandon(done.what + QStringLiteral(": ") + done.whyNot());
        inStep_ = false;
        return;
    }
    // A plain wait that ran out only reports its failure; its action still runs and the steps
    // after it go on.
    if (!holds && failed) failed(done.what);
    if (done.then) done.then();
    // Steps added by this step's action, or by its check, come first.
    steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    inStep_ = false;
}

void Steps::hideAll()
{
    // Whatever modal loop still runs ends with its window.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->hide();
}

// Reports, drops every queued step and hides all windows, so any modal loop an action is stuck in
// returns.
void Steps::abandon(const QString& why)
{
    if (failed) failed(why);
    steps_.clear();
    added_.clear();
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE")) qDebug("ABANDONED %s", qPrintable(why));
    hideAll();
}

// Runs a local event loop until the queue is empty, checked every 50 ms. A guard of 540000 ms
// (nine minutes) reports the step still waiting, clears the queue and stops.
void Steps::run()
{
    QEventLoop loop;
    QTimer finished;
    connect(&finished, &QTimer::timeout, &loop, [&] {
        if (steps_.empty()) loop.quit();
    });
    // A hang guard only: the steps bound their own waits.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &loop, [&] {
        if (failed) failed(QStringLiteral("the steps did not end; left: ") + (steps_.empty() ? QString() : steps_.front().what));
        steps_.clear();
        hideAll();
        loop.quit();
    });
    timer_.start();
    finished.start(50);
    guard.start(540000);
    loop.exec();
    timer_.stop();
}

} // namespace orv::test::onscreen
