#include "dragsource.h"
#include "screen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace orv::test::onscreen {

namespace {

// One line to the walk, sent at once: it may be waiting for it.
void say(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void sayAction(Qt::DropAction a) { say(QStringLiteral("action %1").arg(int(a))); }

// Qt's plain editor, its drags Qt's own: it only tells what its drag is told and when the
// drag is over.
class Editor final : public QPlainTextEdit {
public:
    Editor() { viewport()->installEventFilter(this); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Qt starts the selection's drag from a move of the pointer, and this call returns
        // once the drag is over.
        const int before = drags_;
        QPlainTextEdit::mouseMoveEvent(e);
        if (drags_ != before) say(QStringLiteral("done"));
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
    // shows once the drag's own loop runs.
    void watch(QObject* child)
    {
        QPointer<QObject> c(child);
        QMetaObject::invokeMethod(
            this,
            [this, c] {
                auto* drag = qobject_cast<QDrag*>(c.data());
                if (!drag) return;
                ++drags_;
                connect(drag, &QDrag::actionChanged, this, &sayAction);
            },
            Qt::QueuedConnection);
    }

    int drags_ = 0;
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
        connect(drag, &QDrag::actionChanged, this, &sayAction);
        const Qt::DropAction result = drag->exec(offered, proposed);
        say(QStringLiteral("result %1").arg(int(result)));
    }

private:
    std::optional<QPoint> pressedAt_;
};

class SourceWindow final : public QWidget {
public:
    SourceWindow()
    {
        setWindowTitle(QStringLiteral("Altro programma"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&editor_);
        piece_.setMinimumHeight(48);
        layout->addWidget(&piece_);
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
        if (word == u"editor") {
            editor_.setPlainText(line.section(u' ', 1));
            editor_.selectAll();
            answerAt([this] { return hands_.placeOf(*editor_.viewport(), inSelection()); });
        } else if (word == u"offer") {
            piece_.offered = Qt::DropActions(line.section(u' ', 1, 1).toInt());
            piece_.proposed = Qt::DropAction(line.section(u' ', 2, 2).toInt());
            piece_.text = line.section(u' ', 3);
            piece_.update();
            answerAt([this] {
                // A little aside each time, so that two drags are never one double click.
                const QPoint centre = piece_.rect().center();
                return hands_.placeOf(piece_, centre + QPoint(presses_++ % 2 ? piece_.width() / 6 : -piece_.width() / 6, 0));
            });
        } else if (word == u"text") {
            say(QStringLiteral("text ") + editor_.toPlainText());
        } else {
            qWarning() << "the drag source does not know" << line;
        }
    }

    // A point on the selected text, a third or two thirds along it in turn, so that two
    // drags are never one double click.
    QPoint inSelection()
    {
        const int length = int(editor_.toPlainText().size());
        const int at = std::clamp(length * (1 + presses_++ % 2) / 3, 0, std::max(0, length - 1));
        QTextCursor c(editor_.document());
        c.setPosition(at);
        const QRect left = editor_.cursorRect(c);
        c.setPosition(at + 1);
        const QRect right = editor_.cursorRect(c);
        if (right.top() != left.top()) return left.center() + QPoint(2, 0);
        return QPoint((left.center().x() + right.center().x()) / 2, left.center().y());
    }

    // Answers with the point once the window is on the screen, on top.
    void answerAt(std::function<QPoint()> point)
    {
        raise();
        if (!windowHandle() || !windowHandle()->isExposed() || !hands_.viewable(*this)) {
            QTimer::singleShot(20, this, [this, point] { answerAt(point); });
            return;
        }
        const QPoint at = point();
        say(QStringLiteral("at %1 %2").arg(at.x()).arg(at.y()));
    }

    Editor editor_;
    Piece piece_;
    Hands hands_;
    QSocketNotifier input_{0, QSocketNotifier::Read};
    QByteArray pending_;
    int presses_ = 0;
};

} // namespace

int runDragSource()
{
    const QStringList place = qEnvironmentVariable(kDragSourceRole).split(u',');
    if (place.size() != 4) {
        qWarning() << "the drag source's place is x,y,width,height:" << place;
        return 2;
    }
    SourceWindow window;
    window.setGeometry(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    window.show();
    return QApplication::exec();
}

void DragSource::stop()
{
    if (process_.state() == QProcess::NotRunning) return;
    process_.closeWriteChannel();
    // A hang guard only: the source ends as soon as its input does.
    if (!process_.waitForFinished(60000)) {
        process_.kill();
        process_.waitForFinished(60000);
    }
}

void DragSource::start(const QRect& place)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ORV_ONSCREEN_WALK"));
    env.insert(QString::fromLatin1(kDragSourceRole),
               QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()));
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { read(); });
    process_.start(QCoreApplication::applicationFilePath(), {});
    // A hang guard only.
    process_.waitForStarted(60000);
}

void DragSource::ask(const QString& request)
{
    answer_.reset();
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE")) qDebug() << "to the source:" << request;
    process_.write(request.toUtf8() + '\n');
}

void DragSource::read()
{
    while (process_.canReadLine()) {
        QString line = QString::fromUtf8(process_.readLine());
        if (line.endsWith(u'\n')) line.chop(1);
        if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE")) qDebug() << "from the source:" << line;
        const QString word = line.section(u' ', 0, 0);
        if (word == u"action") {
            actions_ << line.section(u' ', 1, 1).toInt();
        } else if (word == u"result") {
            result_ = line.section(u' ', 1, 1).toInt();
            ended_ = true;
        } else if (word == u"done") {
            ended_ = true;
        } else {
            answer_ = line;
        }
    }
}

std::optional<QPoint> DragSource::at() const
{
    if (!answer_ || answer_->section(u' ', 0, 0) != u"at") return std::nullopt;
    return QPoint(answer_->section(u' ', 1, 1).toInt(), answer_->section(u' ', 2, 2).toInt());
}

std::optional<QString> DragSource::text() const
{
    if (!answer_ || answer_->section(u' ', 0, 0) != u"text") return std::nullopt;
    return answer_->section(u' ', 1);
}

void DragSource::beginDrag()
{
    actions_.clear();
    ended_ = false;
    result_.reset();
}

} // namespace orv::test::onscreen
