#include "xserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcb.h>

#include <memory>

namespace orv::test::onscreen {

namespace {

// A process of the test's: asked to end by its own id, and killed only if it will not.
void end(QProcess& p)
{
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(30000);
    }
}

// Whether a window manager has said on the screen's root window that it manages it.
bool managed(const QString& display)
{
    const QByteArray name = display.toLatin1();
    xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    static const char kCheck[] = "_NET_SUPPORTING_WM_CHECK";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kCheck - 1, kCheck), nullptr), &free);
    bool found = false;
    if (atom) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> p(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr), &free);
        found = p && xcb_get_property_value_length(p.get()) == 4;
    }
    xcb_disconnect(c);
    return found;
}

// Whether the window manager takes a window of the test's own and shows it in a frame.
// openbox says that it manages the screen (the property above) before it has finished
// starting, and a window shown in that moment may never be taken: it stays unmapped for
// good, though every window shown later is taken. So a window of the test's is shown, and
// asked to be shown again each second, until the manager has put it in a frame and shown
// it; it is then destroyed.
bool takesWindows(const QString& display, const QProcess& manager, const QDeadlineTimer& guard)
{
    const QByteArray name = display.toLatin1();
    xcb_connection_t* c = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 64, 64, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    bool taken = false;
    QDeadlineTimer again(0);
    while (!taken && manager.state() == QProcess::Running && !guard.hasExpired()) {
        if (again.hasExpired()) {
            xcb_map_window(c, w);
            xcb_flush(c);
            again.setRemainingTime(1000);
        }
        QThread::msleep(20);
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> a(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr), &free);
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr), &free);
        taken = a && a->map_state == XCB_MAP_STATE_VIEWABLE && tree && tree->parent != screen->root;
    }
    xcb_destroy_window(c, w);
    xcb_disconnect(c);
    return taken;
}

} // namespace

XServer::~XServer()
{
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE") && manager_.state() == QProcess::NotRunning
        && !manager_.program().isEmpty())
        qWarning("the window manager ended by itself: exit %d", manager_.exitCode());
    if (QFile log(home_.filePath(u"openbox.log"_qs)); log.open(QIODevice::ReadOnly)) {
        const QByteArray said = log.readAll();
        if (!said.isEmpty()) qWarning("the window manager said:\n%s", said.constData());
    }
    end(manager_);
    end(server_);
}

bool XServer::start()
{
    const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_qs);
    if (xvfb.isEmpty()) {
        whyNot_ = u"Xvfb is not installed (scripts/setup installs it)"_qs;
        return false;
    }
    // The server writes the display it chose to its standard output once it takes clients.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(xvfb, {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1280x1024x24"_qs, u"-nolisten"_qs,
                         u"tcp"_qs, u"-noreset"_qs});
    if (!server_.waitForStarted(60000)) {
        whyNot_ = u"Xvfb did not start: "_qs + server_.errorString();
        return false;
    }
    QByteArray number;
    const QDeadlineTimer guard(60000);
    while (!number.contains('\n') && server_.state() == QProcess::Running && !guard.hasExpired()) {
        server_.waitForReadyRead(1000);
        number += server_.readAllStandardOutput();
    }
    number = number.trimmed();
    if (number.isEmpty()) {
        whyNot_ = u"Xvfb named no display"_qs;
        end(server_);
        return false;
    }
    display_ = u":"_qs + QString::fromLatin1(number);
    return true;
}

bool XServer::startWindowManager()
{
    const QString openbox = QStandardPaths::findExecutable(u"openbox"_qs);
    if (openbox.isEmpty()) {
        whyNot_ = u"openbox is not installed (scripts/setup installs it)"_qs;
        return false;
    }
    // Its settings and logs stay in a folder of the test's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_qs, display_);
    env.insert(u"HOME"_qs, home_.path());
    env.insert(u"XDG_CONFIG_HOME"_qs, home_.path());
    env.insert(u"XDG_CACHE_HOME"_qs, home_.path());
    env.insert(u"XDG_DATA_HOME"_qs, home_.path());
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    // A traced run keeps what the manager says, beside the trace.
    manager_.setStandardOutputFile(qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE") ? home_.filePath(u"openbox.log"_qs)
                                                                                    : QProcess::nullDevice());
    manager_.start(openbox, {u"--sm-disable"_qs});
    if (!manager_.waitForStarted(60000)) {
        whyNot_ = u"openbox did not start: "_qs + manager_.errorString();
        return false;
    }
    // A hang guard only: on a loaded machine openbox may take a while to start.
    const QDeadlineTimer guard(180000);
    while (!managed(display_)) {
        if (manager_.state() != QProcess::Running || guard.hasExpired()) {
            whyNot_ = u"openbox did not take the screen"_qs;
            end(manager_);
            return false;
        }
        QThread::msleep(20);
    }
    if (!takesWindows(display_, manager_, guard)) {
        whyNot_ = manager_.state() == QProcess::Running ? u"openbox took the screen but showed no window in a frame"_qs
                                                         : u"openbox ended while it started"_qs;
        end(manager_);
        return false;
    }
    return true;
}

} // namespace orv::test::onscreen
