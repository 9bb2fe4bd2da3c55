#pragma once
// An X server of the test's own (Xvfb on a display number it picks itself, so that runs
// side by side never meet) and, on demand, a window manager (openbox) on it. Both are
// ended through their own process ids when the objects go.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace orv::test::onscreen {

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Starts the server; false, with the reason in whyNot(), when none can be started.
    bool start();
    QString whyNot() const { return whyNot_; }
    // ":N" once started.
    QString display() const { return display_; }

    // Starts openbox on the server and waits until it manages the screen and has taken a
    // window into a frame; false, with the reason in whyNot(), when it cannot.
    bool startWindowManager();

private:
    QProcess server_;
    QProcess manager_;
    QTemporaryDir home_;
    QString display_;
    QString whyNot_;
};

} // namespace orv::test::onscreen
