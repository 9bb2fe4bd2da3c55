#pragma once
// The application object: the message loop, the general error box at the dispatch
// boundary, and the switches the program makes before any window exists.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace orv::platform::ui {

// Windows are drawn on the processor, never on the graphics card. Call before the
// application object is created.
void useSoftwareDrawing();

// A QApplication that catches whatever escapes an event (a paint included) and shows it
// in the general error box afterwards, so the program goes on.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* e) override;
};

// What the program needs of any QApplication (the test mains call it too): the fonts the
// windows name mapped to the installed metric-compatible ones, the default font, and no
// quit when the last visible window closes, and Qt's own Italian texts; a write past a
// file-size limit fails as a write instead of ending the process.
void setupApplication();

// A drag that never ended over one of the program's windows is ended as a leave ends it,
// as soon as another drag begins. The window system says nothing when the program a drag
// comes from dies over a window (a crash, a kill): no leave comes, and Qt then takes the
// next drag that comes straight onto the same field for the same one, moves and a drop
// without an enter, so that the field would judge and drop the text it read from the
// dead one. What marks the next drag: from another program, the message with which it
// begins over one of our windows (XdndEnter), which the window system hands over before
// its first move; from this program, which begins its drags without such a message, the
// press of a mouse button here, which no drag under way lets through. Both end every drag
// still over a window as the window system ends one that leaves: Qt's own state, the
// fields' and the script drop targets' then get a leave, and the new drag an enter.
// setupApplication() installs one; tests make their own to hand it a message.
class UnendedDrags final : public QObject, public QAbstractNativeEventFilter {
public:
    // `xdndEnter`: the atom of the window system's XdndEnter message; 0 where there is
    // none (off X), and then only a press ends a drag.
    explicit UnendedDrags(quint32 xdndEnter);
    ~UnendedDrags() override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    // Ends every drag still over one of the program's windows, as a leave does.
    void endAll();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    quint32 xdndEnter_;
    QList<QPointer<QWindow>> over_;  // windows a drag came into and has not left
};

// Qt's own Italian texts for the standard dialogs (file, print, colour, the buttons of
// message boxes). False when the translation file is not installed; the program goes on.
bool loadQtTranslations();

// Ends the message loop (the exit commands, closing the main window). Tests read whether
// it was asked for.
void terminateApplication();
bool terminateRequested();
void clearTerminateRequest();

} // namespace orv::platform::ui
