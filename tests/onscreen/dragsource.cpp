#include "dragsource.h"
#include "screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orv::test::onscreen {

namespace {

bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE");
    return on;
}

// One line to the walk, sent at once: it may be waiting for it.
void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Tells the walk each change of the drag's current action.
void tellActions(QDrag* drag)
{
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     [](Qt::DropAction a) { say(QStringLiteral("action %1").arg(int(a))); });
}

// Qt's plain editor, its drags Qt's own: it only tells what its drag is told, and when the
// drag is over.
class Editor final : public QPlainTextEdit {
public:
    Editor() { viewport()->installEventFilter(this); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Qt starts the selection's drag from a move of the pointer, and this call returns
        // once the drag is over.
        moving_ = true;
        const int before = drags_;
        QPlainTextEdit::mouseMoveEvent(e);
        moving_ = false;
        if (drags_ == before) return;
        // The drag kept the button's release, and without it the editor goes on as if the
        // button were still down: when its drag began from a move outside it, it keeps
        // scrolling towards the pointer on a timer, each step a made-up move with the button
        // down, and each such move begins another drag. It gets the release the drag took.
        QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->scenePosition(), e->globalPosition(),
                            Qt::LeftButton, Qt::NoButton, e->modifiers());
        QCoreApplication::sendEvent(viewport(), &release);
        say(QStringLiteral("done"));
    }
    void childEvent(QChildEvent* e) override
    {
        QPlainTextEdit::childEvent(e);
        if (e->added()) watch(e->child());
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == viewport() && e->type() == QEvent::ChildAdded) watch(static_cast<QChildEvent*>(e)->child());
        return QPlainTextEdit::eventFilter(o, e);
    }

private:
    // A child is told while it is still being made, before it is a drag: whether it is one
    // shows once the event loop runs, which is the drag's own loop when it is, and that
    // runs only once the drag has been told of its first place. So the walk hears that the
    // drag began only once nothing it does next can be that place.
    void watch(QObject* child)
    {
        QPointer<QObject> c(child);
        QMetaObject::invokeMethod(
            this,
            [this, c] {
                auto* drag = qobject_cast<QDrag*>(c.data());
                if (!drag || !moving_) return;
                ++drags_;
                tellActions(drag);
                say(QStringLiteral("began editor"));
            },
            Qt::QueuedConnection);
    }

    int drags_ = 0;
    bool moving_ = false;
};

// A piece of text of the source's own, dragged with the actions the walk asks for.
class Piece final : public QWidget {
public:
    QString text;
    Qt::DropActions offered = Qt::CopyAction;
    Qt::DropAction proposed = Qt::CopyAction;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xFF, 0xF3, 0xC4));
        p.drawText(rect(), Qt::AlignCenter, text);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) pressedAt_ = e->position().toPoint();
    }
    void mouseReleaseEvent(QMouseEvent*) override { pressedAt_.reset(); }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!pressedAt_ || (e->position().toPoint() - *pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return;
        pressedAt_.reset();
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setText(text);
        drag->setMimeData(mime);
        tellActions(drag);
        // Said from the drag's own loop, which runs only once the drag has been told of its
        // first place, as the editor's is: a drag whose exec returns at once never says it.
        dragging_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (dragging_) say(QStringLiteral("began piece"));
            },
            Qt::QueuedConnection);
        const Qt::DropAction result = drag->exec(offered, proposed);
        dragging_ = false;
        say(QStringLiteral("result %1").arg(int(result)));
    }

private:
    std::optional<QPoint> pressedAt_;
    bool dragging_ = false;
};

// A place of the source's own that a drag is led over: it takes the text with the action
// the drag proposes, or refuses it, and says which, before the drag hears of it.
class Zone final : public QWidget {
public:
    explicit Zone(bool takes) : takes_(takes)
    {
        setAcceptDrops(true);
        setMinimumHeight(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), takes_ ? QColor(0xC8, 0xE6, 0xC9) : QColor(0xFF, 0xCD, 0xD2));
        p.drawText(rect(), Qt::AlignCenter, takes_ ? QStringLiteral("prende") : QStringLiteral("rifiuta"));
    }
    void dragEnterEvent(QDragEnterEvent* e) override { answer(*e); }
    void dragMoveEvent(QDragMoveEvent* e) override { answer(*e); }
    // The walk never drops here.
    void dropEvent(QDropEvent* e) override { e->ignore(); }

private:
    void answer(QDragMoveEvent& e)
    {
        if (takes_) e.acceptProposedAction();
        else e.ignore();
        say(QStringLiteral("zone %1").arg(takes_ ? int(e.proposedAction()) : 0));
    }

    bool takes_;
};

// The source's mouse as its widgets get it, the editor's timers and the drags it makes, for
// a trace of a run.
class MouseTrace final : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease || e->type() == QEvent::MouseMove) {
            const auto* m = static_cast<QMouseEvent*>(e);
            qDebug() << "source:" << e->type() << o << m->button() << m->buttons() << m->globalPosition().toPoint()
                     << (e->spontaneous() ? "from the server" : "posted");
        } else if (e->type() == QEvent::Timer && qobject_cast<QPlainTextEdit*>(o)) {
            qDebug() << "source: a timer's tick to the editor";
        } else if (e->type() == QEvent::ChildAdded) {
            QPointer<QObject> child = static_cast<QChildEvent*>(e)->child();
            QMetaObject::invokeMethod(
                this,
                [child] {
                    if (auto* drag = qobject_cast<QDrag*>(child.data())) qDebug() << "source: a drag made by" << drag->parent();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

class SourceWindow final : public QWidget {
public:
    SourceWindow()
    {
        setWindowTitle(QStringLiteral("Altro programma"));
        editor_.setObjectName(u"editor"_qs);
        piece_.setObjectName(u"piece"_qs);
        piece_.setMinimumHeight(48);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&editor_);
        layout->addWidget(&piece_);
        auto* zones = new QHBoxLayout;
        zones->addWidget(&takes_);
        zones->addWidget(&refuses_);
        layout->addLayout(zones);
        // Only what the walk drags from shows.
        editor_.hide();
        piece_.hide();
        connect(&input_, &QSocketNotifier::activated, this, [this] { read(); });
    }

private:
    void read()
    {
        char buffer[4096];
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) {
            input_.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending_.append(buffer, n);
        for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending_.left(end));
            pending_.remove(0, end + 1);
            handle(line);
        }
    }

    void handle(const QString& line)
    {
        const QString word = line.section(u' ', 0, 0);
        if ((word == u"editor" || word == u"offer") && (editor_.isVisible() || piece_.isVisible())) {
            qWarning() << "the drag source drags once:" << line;
        } else if (word == u"editor") {
            editor_.setPlainText(line.section(u' ', 1));
            editor_.selectAll();
            editor_.show();
            answerAt([this] { return hands_.placeOf(*editor_.viewport(), inSelection()); });
        } else if (word == u"offer") {
            piece_.offered = Qt::DropActions(line.section(u' ', 1, 1).toInt());
            piece_.proposed = Qt::DropAction(line.section(u' ', 2, 2).toInt());
            piece_.text = line.section(u' ', 3);
            piece_.show();
            answerAt([this] { return hands_.placeOf(piece_); });
        } else if (word == u"text") {
            say(QStringLiteral("text ") + editor_.toPlainText());
        } else {
            qWarning() << "the drag source does not know" << line;
        }
    }

    // A point on the selected text, a third along it.
    QPoint inSelection()
    {
        const int length = int(editor_.toPlainText().size());
        const int at = std::clamp(length / 3, 0, std::max(0, length - 1));
        QTextCursor c(editor_.document());
        c.setPosition(at);
        const QRect left = editor_.cursorRect(c);
        c.setPosition(at + 1);
        const QRect right = editor_.cursorRect(c);
        if (right.top() != left.top()) return left.center() + QPoint(2, 0);
        return QPoint((left.center().x() + right.center().x()) / 2, left.center().y());
    }

    // Answers with the points once the window is on the screen, on top.
    void answerAt(std::function<QPoint()> press)
    {
        raise();
        if (!windowHandle() || !windowHandle()->isExposed() || !hands_.viewable(*this)) {
            QTimer::singleShot(20, this, [this, press] { answerAt(press); });
            return;
        }
        const QPoint at = press(), takes = hands_.placeOf(takes_), refuses = hands_.placeOf(refuses_);
        say(QStringLiteral("at %1 %2 %3 %4 %5 %6 %7")
                .arg(at.x())
                .arg(at.y())
                .arg(takes.x())
                .arg(takes.y())
                .arg(refuses.x())
                .arg(refuses.y())
                .arg(winId()));
    }

    Editor editor_;
    Piece piece_;
    Zone takes_{true}, refuses_{false};
    Hands hands_;
    QSocketNotifier input_{0, QSocketNotifier::Read};
    QByteArray pending_;
};

} // namespace

int runDragSource()
{
    const QStringList place = qEnvironmentVariable(kDragSourceRole).split(u',');
    if (place.size() != 4) {
        qWarning() << "the drag source's place is x,y,width,height:" << place;
        return 2;
    }
    MouseTrace trace;
    if (tracing()) qApp->installEventFilter(&trace);
    SourceWindow window;
    window.setGeometry(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    window.show();
    return QApplication::exec();
}

DragSource::DragSource()
{
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { read(); });
}

void DragSource::stop()
{
    if (!running()) return;
    close();
    // A hang guard only: the source ends as soon as its input does.
    if (!process_.waitForFinished(60000)) {
        process_.kill();
        process_.waitForFinished(60000);
    }
}

void DragSource::start(const QRect& place)
{
    stop();
    answer_.reset();
    said_.clear();
    window_ = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORV_ONSCREEN_WALK"));
    env.insert(QString::fromLatin1(kDragSourceRole),
               QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
    process_.setProcessEnvironment(env);
    process_.start(QCoreApplication::applicationFilePath(), {});
    // A hang guard only.
    process_.waitForStarted(60000);
}

void DragSource::ask(const QString& request)
{
    answer_.reset();
    if (tracing()) qDebug() << "to the source:" << request;
    process_.write(request.toUtf8() + '\n');
}

void DragSource::read()
{
    while (process_.canReadLine()) {
        QString line = QString::fromUtf8(process_.readLine());
        if (line.endsWith(u'\n')) line.chop(1);
        if (tracing()) qDebug() << "from the source:" << line;
        const QString word = line.section(u' ', 0, 0);
        if (word == u"at") window_ = line.section(u' ', 7, 7).toUInt();
        if (word == u"at" || word == u"text") answer_ = line;
        else said_.append({word, line.section(u' ', 1)});
    }
}

std::optional<DragSource::Places> DragSource::places() const
{
    if (!answer_ || answer_->section(u' ', 0, 0) != u"at") return std::nullopt;
    const auto n = [this](int i) { return answer_->section(u' ', i, i).toInt(); };
    return Places{{n(1), n(2)}, {n(3), n(4)}, {n(5), n(6)}};
}

bool DragSource::gone() const
{
    if (running()) return false;
    if (!window_) return true;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return true;
    // The server handles one request at a time: a window it no longer knows is one whose
    // client it has closed down, its grabs let go with it.
    xcb_generic_error_t* error = nullptr;
    free(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window_), &error));
    const bool unknown = error && error->error_code == XCB_WINDOW;
    free(error);
    return unknown;
}

std::optional<QString> DragSource::text() const
{
    if (!answer_ || answer_->section(u' ', 0, 0) != u"text") return std::nullopt;
    return answer_->section(u' ', 1);
}

qsizetype DragSource::find(qsizetype from, const std::function<bool(const Said&)>& matches) const
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < said_.size(); ++i)
        if (matches(said_[i])) return i;
    return -1;
}

std::optional<int> DragSource::lastAction(qsizetype from) const
{
    for (qsizetype i = said_.size() - 1; i >= std::max<qsizetype>(from, 0); --i)
        if (said_[i].word == u"action") return said_[i].value();
    return std::nullopt;
}

std::optional<QString> DragSource::began() const
{
    const qsizetype i = find(0, [](const Said& s) { return s.word == u"began"; });
    if (i < 0) return std::nullopt;
    return said_[i].rest;
}

bool DragSource::ended() const
{
    return find(0, [](const Said& s) { return s.word == u"result" || s.word == u"done"; }) >= 0;
}

std::optional<int> DragSource::result() const
{
    const qsizetype i = find(0, [](const Said& s) { return s.word == u"result"; });
    if (i < 0) return std::nullopt;
    return said_[i].value();
}

QString DragSource::describe(qsizetype from) const
{
    QStringList lines;
    for (qsizetype i = std::max<qsizetype>(from, 0); i < said_.size(); ++i) {
        const Said& s = said_[i];
        lines << (s.rest.isEmpty() ? s.word : s.word + u' ' + s.rest);
    }
    return lines.isEmpty() ? u"nothing"_qs : lines.join(u", "_qs);
}

} // namespace orv::test::onscreen
