#include "platform/ui/application.h"

#include "platform/core/reusedmemory.h"
#include "platform/core/vectorstate.h"
#include "platform/core/waitnotice.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QCursor>
#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QThread>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace orv::platform::ui {

namespace {
bool terminateAsked = false;

// A command waiting for another workstation's lock holds the window thread: the busy
// cursor says so until the wait ends. Waits of other threads leave the cursor alone.
class BusyCursorWhileWaiting final : public WaitObserver {
public:
    void waitBegins() override
    {
        if (!onWindowThread()) return;
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        ++shown_;
    }
    void waitEnds() override
    {
        if (!onWindowThread() || shown_ == 0) return;
        --shown_;
        QGuiApplication::restoreOverrideCursor();
    }

private:
    static bool onWindowThread() { return qApp && QThread::currentThread() == qApp->thread(); }
    int shown_ = 0;
};

// The style reads every size of a standard icon from its picture files as soon as a widget
// asks for the icon, and a calendar asks for its two month arrows while it is being built.
// With every window of the program built at start, that reading cost more than the rest of
// the calendars. These icons read their pictures when they are first drawn or measured.
class DeferredStandardIcon final : public QIconEngine {
public:
    DeferredStandardIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}
    void paint(QPainter* p, const QRect& r, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(p, r, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QIconEngine* clone() const override { return new DeferredStandardIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!loaded_) {
            loaded_ = true;
            if (style_) real_ = style_->standardIcon(which_);
        }
        return real_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    bool loaded_ = false;
    QIcon real_;
};

class ProgramStyle final : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        // The month arrows depend on nothing but the layout direction, which is fixed.
        if ((which == SP_ArrowLeft || which == SP_ArrowRight) && !option)
            return QIcon(new DeferredStandardIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

// The atom of the message with which a program begins its drag over a window, where the
// program runs on an X server; 0 elsewhere.
quint32 xdndEnterAtom()
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return 0;
    static const char name[] = "XdndEnter";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Si \u00e8 verificato un errore imprevisto.");
    }
}
} // namespace

void reportCurrentException() noexcept
{
    try {
        const QString text = currentExceptionText();
        messages().messageDlg(text, MsgType::Error, mbOk);
    } catch (...) {
        // Nothing sensible is left to do when the error box itself fails.
    }
}

void useSoftwareDrawing()
{
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    keepFreedHeapMemory();
    setupApplication();
}

void reportCurrentExceptionLater() noexcept
{
    QString text;
    try {
        text = currentExceptionText();
    } catch (...) {
    }
    QTimer::singleShot(0, qApp, [text] {
        try {
            messages().messageDlg(text, MsgType::Error, mbOk);
        } catch (...) {
        }
    });
}

bool Application::notify(QObject* receiver, QEvent* e)
{
    // Painting leaves the vector registers' upper halves in use (Qt's fills return without
    // clearing them): each handler starts with them clear.
    settleVectorRegisters();
    try {
        return QApplication::notify(receiver, e);
    } catch (...) {
        // Not shown here: the exception may come out of a paint, where no modal box may
        // open. The box follows as soon as the loop is back.
        reportCurrentExceptionLater();
        return false;
    }
}

void setupApplication()
{
    // A write past a file-size limit (ulimit -f) must fail as the write it is, told to the
    // user by whoever wrote; by default the system ends the whole process for it instead.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication::setQuitOnLastWindowClosed(false);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(12);
    QApplication::setFont(f);
    // Once per application object, which deletes its style with itself.
    static QPointer<QStyle> style;
    if (!style) {
        style = new ProgramStyle;
        QApplication::setStyle(style);
    }
    loadQtTranslations();
    // Once per application object, which deletes it with itself.
    static QPointer<UnendedDrags> drags;
    if (!drags) {
        drags = new UnendedDrags(xdndEnterAtom());
        drags->setParent(qApp);
    }
    static BusyCursorWhileWaiting busyCursor;
    setWaitObserver(&busyCursor);
}

bool loadQtTranslations()
{
    // Once per application object: the test mains and the program both come through here.
    static QTranslator* installed = nullptr;
    if (installed && installed->parent() == qApp) return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The program still works in English dialogs; the setup script installs the file.
        qWarning("Traduzioni di Qt non trovate: le finestre standard restano in inglese.");
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    installed = t;
    return true;
}

UnendedDrags::UnendedDrags(quint32 xdndEnter) : xdndEnter_(xdndEnter)
{
    qApp->installEventFilter(this);
    if (xdndEnter_) qApp->installNativeEventFilter(this);
}

UnendedDrags::~UnendedDrags()
{
    if (!qApp) return;
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

bool UnendedDrags::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (!xdndEnter_ || type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    // Every program that drags over one of our windows says so first, before its first
    // move: any drag still over a window is over, whichever window the new one is for.
    if (static_cast<const xcb_client_message_event_t*>(message)->type == xdndEnter_) endAll();
    return false;  // Qt's own handling of the message goes on
}

void UnendedDrags::endAll()
{
    over_.removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
    // As the window system's plugin ends a drag that leaves: a drag without data. The
    // window's leave takes it out of the list; one that a modal window blocks hears nothing
    // and stays, to be ended at the next sign.
    for (const QPointer<QWindow>& w : QList<QPointer<QWindow>>(over_))
        if (w)
            QWindowSystemInterface::handleDrag(w, nullptr, QPoint(), Qt::IgnoreAction, QGuiApplication::mouseButtons(),
                                               QGuiApplication::keyboardModifiers());
}

bool UnendedDrags::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        if (watched->isWindowType() && !over_.contains(static_cast<QWindow*>(watched)))
            over_.append(static_cast<QWindow*>(watched));
        return false;
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (watched->isWindowType()) over_.removeAll(static_cast<QWindow*>(watched));
        return false;
    case QEvent::MouseButtonPress:
        // Nobody's drag lets a press through to the program while it goes on.
        if (!over_.isEmpty()) endAll();
        return false;
    default:
        return false;
    }
}


void terminateApplication()
{
    terminateAsked = true;
    QCoreApplication::quit();
}

bool terminateRequested() { return terminateAsked; }
void clearTerminateRequest() { terminateAsked = false; }

} // namespace orv::platform::ui
