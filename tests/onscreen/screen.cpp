#include "screen.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QScreen>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace orv::test::onscreen {

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&free)>;

template <class T>
Reply<T> reply(T* r)
{
    return Reply<T>(r, &free);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto a = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr));
    return a ? a->atom : XCB_NONE;
}

// A click's release follows its press a moment later, as a finger lifts, so that the
// program handles the press before the release arrives.
constexpr int kPressMs = 40;

} // namespace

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
    managed_ = p && xcb_get_property_value_length(p.get()) == 4;
}

Hands::~Hands()
{
    if (c_) xcb_disconnect(c_);
}

QPoint Hands::placeOf(const QWidget& w) { return placeOf(w, w.rect().center()); }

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

void Hands::click(const QWidget& w, int button)
{
    QPoint at = placeOf(w);
    // Two clicks on one spot in a short while are a double click, which is not what the
    // steps mean: the second one lands a little aside.
    if ((at - lastClick_).manhattanLength() < 8) at.rx() += std::max(1, std::min(10, w.width() / 4));
    lastClick_ = at;
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE"))
        qDebug() << "click" << &w << at << w.window() << w.window()->geometry();
    xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(at.x()), int16_t(at.y()), 0);
    xcb_test_fake_input(c_, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c_);
    QTimer::singleShot(kPressMs, &pending_, [c = c_, button] {
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    });
}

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

void Hands::key(unsigned keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(c_);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto map = reply(xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, uint8_t(count)),
                                                    nullptr));
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = 0; k < count; ++k) {
        if (syms[k * map->keysyms_per_keycode] != keysym) continue;
        const auto code = uint8_t(setup->min_keycode + k);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c_);
        return;
    }
}

void Hands::configure(const QWidget& window, unsigned mask, const unsigned* values)
{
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

QString Look::describe() const
{
    return QStringLiteral("%1% of its pixels differ from what it draws, %2% black")
        .arg(differing * 100, 0, 'f', 1)
        .arg(black * 100, 0, 'f', 1);
}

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
            if (distance <= 24) continue;
            ++differ;
            if (qRed(s[x]) + qGreen(s[x]) + qBlue(s[x]) < 24) ++black;
        }
    }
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
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    l.screen.save(folder + u'/' + file + QStringLiteral("-screen.png"));
    l.drawn.save(folder + u'/' + file + QStringLiteral("-drawn.png"));
}

Steps::Steps()
{
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void Steps::wait(const QString& what, Check until, Act then, int ticks)
{
    Step s{what, std::move(until), std::move(then), ticks, {}};
    if (inStep_) added_.push_back(std::move(s));
    else steps_.push_back(std::move(s));
}

void Steps::expect(const QString& what, Check until, std::function<QString()> whyNot, Act then)
{
    wait(what, std::move(until), std::move(then));
    (inStep_ ? added_ : steps_).back().whyNot = std::move(whyNot);
}

void Steps::tick()
{
    if (inStep_ || steps_.empty()) return;
    inStep_ = true;
    Step& front = steps_.front();
    const bool holds = front.until();
    if (!holds && --front.ticks > 0) {
        inStep_ = false;
        return;
    }
    Step done = std::move(front);
    steps_.pop_front();
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE"))
        qDebug("%s %s (%d ticks left) modal=%s", holds ? "ok  " : "FAIL", qPrintable(done.what), done.ticks,
               QApplication::activeModalWidget() ? qPrintable(QApplication::activeModalWidget()->objectName()) : "-");
    if (!holds && failed) failed(done.whyNot ? done.what + QStringLiteral(": ") + done.whyNot() : done.what);
    if (done.then) done.then();
    steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    inStep_ = false;
}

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
        // Whatever modal loop still runs ends with its window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->hide();
        loop.quit();
    });
    timer_.start();
    finished.start(50);
    guard.start(540000);
    loop.exec();
    timer_.stop();
}

} // namespace orv::test::onscreen
