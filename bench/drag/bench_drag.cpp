// What a text dragged from another program costs the program while it hovers over a
// field, on the path the user waits for: the pointer, moved through the X server's test
// extension, drags a text from a second process (one for each drag) onto the customer
// card's "Cognome e nome o ragione sociale" field and moves over it, a pixel at a time;
// each move is sent once the field has judged the one before. The figure is the program's
// processor time for one move with a text of 10 million characters (customers' notes:
// two-byte names, old line breaks) against the same with a name of 24 characters, in the
// same rounds. The long text is refused (the field holds 50), the short one taken.
//
// It needs an X server with the test extension: scripts/bench runs it under xvfb-run.
//
//   bench_drag [ROUNDS]         the rounds (5 by default), 20 moves a drag
//   bench_drag --source X,Y,W,H LENGTH
//                               the other program, one for each drag (started by the bench)
//
// For the figures on a busy machine, run it pinned to two cores while the others work,
// e.g. `stress-ng --cpu 6 --taskset 2-7 & taskset -c 0,1 xvfb-run -a bench_drag`.
#include "common/figures.h"
#include "customers/clienti.h"
#include "platform/core/services.h"
#include "platform/ui/application.h"
#include "shell/startup.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QDropEvent>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

constexpr int kMoves = 20;
constexpr int kLong = 10'000'000;

// A text as customers' notes are: names with letters of two bytes, a line break of an old
// system (CR LF) after each note.
QString shapedText(int length)
{
    if (length <= 24) return QStringLiteral("Nicol\u00f2 D'Angel\u00f2 Impianti").left(length);
    const QString note = QStringLiteral(
        "Nicol\u00f2 D'Angel\u00f2 Costruzioni Meccaniche Srl - caldaia a condensazione, "
        "revisione del bruciatore e prova dei fumi; il cliente chiede il preventivo per la "
        "sostituzione della valvola. Citt\u00e0: Forl\u00ec\r\n");
    return note.repeated(length / note.size() + 1).left(length);
}

double processorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs the event loop until `done` holds, calling `meanwhile` every tenth of a second; a
// hang guard of a minute only.
bool waitFor(const std::function<bool()>& done, const char* what, const std::function<void()>& meanwhile = {})
{
    QElapsedTimer guard, since;
    guard.start();
    since.start();
    while (!done()) {
        if (guard.elapsed() > 60000) {
            std::fprintf(stderr, "bench_drag: no end in a minute waiting for %s\n", what);
            return false;
        }
        if (meanwhile && since.elapsed() >= 100) {
            meanwhile();
            since.restart();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// ---------------------------------------------------------------- the other program

void say(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    (void)!write(STDOUT_FILENO, bytes.constData(), size_t(bytes.size()));
}

// A piece of text that drags as a plain Qt program drags it: copy and move offered, move
// proposed.
class Piece final : public QWidget {
public:
    QString text;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xFF, 0xF3, 0xC4));
        p.drawText(rect(), Qt::AlignCenter, QString::number(text.size()));
    }
    void mousePressEvent(QMouseEvent* e) override { pressedAt_ = e->position().toPoint(); }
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
        say("began");
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        say("result " + QByteArray::number(int(result)));
    }

private:
    std::optional<QPoint> pressedAt_;
};

int runSource(int argc, char** argv, const QStringList& place, int length)
{
    QApplication app(argc, argv);
    Piece piece;
    piece.text = shapedText(length);
    piece.setGeometry(place[0].toInt(), place[1].toInt(), place[2].toInt(), place[3].toInt());
    piece.show();
    piece.raise();
    // Where to press, once the piece is on the screen.
    waitFor([&] { return piece.windowHandle() && piece.windowHandle()->isExposed(); }, "the piece shown");
    const QPoint at = piece.mapToGlobal(piece.rect().center());
    say("at " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()));
    // It ends when its input does.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &piece, [&] {
        char buffer[256];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) QCoreApplication::quit();
    });
    return QApplication::exec();
}

// ---------------------------------------------------------------- the program's side

// The pointer of the X server, moved and pressed as a person's.
class Pointer {
public:
    Pointer()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_)) {
            std::fprintf(stderr, "bench_drag: no X server\n");
            std::exit(2);
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Pointer() { xcb_disconnect(c_); }
    void moveTo(QPoint at) { fake(XCB_MOTION_NOTIFY, 0, at); }
    void press() { fake(XCB_BUTTON_PRESS, 1, {}); }
    void release() { fake(XCB_BUTTON_RELEASE, 1, {}); }

private:
    void fake(uint8_t type, uint8_t detail, QPoint at)
    {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                            int16_t(at.x()), int16_t(at.y()), 0);
        xcb_flush(c_);
    }
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

// The places at which the field has been told of the drag.
class FieldWatch final : public QObject {
public:
    int moves = 0;
    std::optional<QPoint> last;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            const QPoint at = static_cast<QDropEvent*>(e)->position().toPoint();
            if (last != at) ++moves;
            last = at;
        }
        return false;
    }
};

// The other program, a process of its own for each drag, so that nothing of one drag's
// source carries into the next: it shows the piece where it is told, holding a text of
// the length it is told, and says where to press on it, when its drag began and how it
// ended.
class Source {
public:
    Source(const QRect& place, int length)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--source"),
                        QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height()),
                        QString::number(length)});
        process_.waitForStarted(60000);
    }
    ~Source()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(60000)) process_.kill();
    }
    // Whether the other program has said its next line, read into `said`.
    bool heard()
    {
        if (!process_.canReadLine()) return false;
        said = process_.readLine().trimmed();
        return true;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    QByteArray said;

private:
    QProcess process_;
};

// Waits for the other program's next line; nothing where it ended first or said nothing
// in a minute.
std::optional<QByteArray> nextLine(Source& source, const char* what, const std::function<void()>& meanwhile = {})
{
    if (!waitFor([&] { return source.heard() || !source.running(); }, what, meanwhile)) return std::nullopt;
    if (!source.running() && source.said.isEmpty()) return std::nullopt;
    return std::exchange(source.said, QByteArray());
}

// The processor time of one move over the field, a drag of a text of `length` characters:
// pressed on the other program's piece, dragged onto the field, then moved over it until
// the field has judged kMoves places. A busy program may read moves late and merge them:
// the hand moves on a pixel while it waits, and the time is shared among the places the
// field judged.
std::optional<double> dragOnce(const QRect& place, Pointer& pointer, QWidget& field, FieldWatch& watch, int length)
{
    Source source(place, length);
    const std::optional<QByteArray> at = nextLine(source, "the piece's place");
    if (!at || !at->startsWith("at ")) return std::nullopt;
    const QList<QByteArray> words = at->split(' ');
    const QPoint from(words.value(1).toInt(), words.value(2).toInt());
    const QPoint to = field.mapToGlobal(field.rect().center());
    // Each drag onto the field as it was: the short name is taken every time.
    static_cast<QLineEdit&>(field).clear();
    watch.moves = 0;
    watch.last.reset();
    pointer.moveTo(from);
    pointer.press();
    for (int i = 1; i <= 3; ++i) pointer.moveTo(from + QPoint(-5 * i, 0));
    int nudge = 0;
    const std::optional<QByteArray> began = nextLine(source, "the drag to begin", [&] {
        pointer.moveTo(from + QPoint(-15 - ++nudge % 2, 0));
    });
    if (!began || *began != "began") {
        pointer.release();
        return std::nullopt;
    }
    for (int i = 1; i <= 8; ++i) pointer.moveTo(from + (to - from) * i / 8);
    const auto stir = [&] { pointer.moveTo(to + QPoint(++nudge % 3, 0)); };
    bool over = waitFor([&] { return watch.moves > 0; }, "the field to hear of the drag", stir);
    double spent = 0;
    int judged = 0;
    if (over) {
        const double start = processorSeconds();
        const int before = watch.moves;
        for (int i = 1; over && watch.moves < before + kMoves; ++i) {
            const int seen = watch.moves;
            pointer.moveTo(to + QPoint(i % 2 ? 2 : 0, 0));
            over = waitFor([&] { return watch.moves > seen; }, "the field to judge a move", stir);
        }
        spent = processorSeconds() - start;
        judged = watch.moves - before;
    }
    pointer.release();
    const std::optional<QByteArray> result = nextLine(source, "the drag to end");
    if (!over || !result || !result->startsWith("result")) return std::nullopt;
    return spent / judged;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--source") == 0) {
        const QStringList place = QString::fromLatin1(argv[2]).split(u',');
        if (place.size() != 4) return 2;
        return runSource(argc, argv, place, std::atoi(argv[3]));
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (std::strcmp(qgetenv("QT_QPA_PLATFORM").constData(), "offscreen") == 0) qputenv("QT_QPA_PLATFORM", "xcb");
    orv::platform::ui::Application app(argc, argv);
    QTemporaryDir folder;
    orv::platform::setProgramFolder(folder.path());
    orv::shell::createStartWindows();
    auto& card = *orv::customers::frmClienti;
    card.show();
    QWidget& field = *card.findControl(QStringLiteral("txtCliente"))->widget();
    if (!waitFor([&] { return field.isVisible() && field.window()->windowHandle()->isExposed(); }, "the card shown"))
        return 1;
    FieldWatch watch;
    field.installEventFilter(&watch);
    // The other program below the card's fields, over its commands' column.
    const QRect screen = card.screen()->geometry();
    const QRect place(screen.width() - 320, screen.height() - 160, 280, 100);
    Pointer pointer;

    bool failed = false;
    const auto contender = [&](int length) {
        return [&, length] {
            if (failed) return 0.0;
            const std::optional<double> perMove = dragOnce(place, pointer, field, watch, length);
            if (!perMove) {
                failed = true;
                pointer.release();
            }
            return perMove.value_or(0);
        };
    };
    // One drag of each before the rounds: the first of a run pays for fonts and caches.
    contender(24)();
    contender(kLong)();
    const auto samples = orv::bench::interleave(rounds, {contender(kLong), contender(24)});
    if (failed) {
        std::fprintf(stderr, "bench_drag: a drag did not go as the bench drives it\n");
        return 1;
    }
    using orv::bench::spreadOf;
    std::printf("drag over a field (load average %s): processor time of one move %.2f ms with 10,000,000 "
                "characters, %.2f ms with 24 (medians of %d rounds of %d moves)\n",
                orv::bench::loadAverage().c_str(), spreadOf(samples[0]).median * 1e3,
                spreadOf(samples[1]).median * 1e3, rounds, kMoves);
    const auto ratio = orv::bench::ratioOf(samples[0], samples[1]);
    orv::bench::figure("drag", "one move over a field, 10,000,000 characters / 24", ratio, "<= 3.00",
                       orv::bench::atMost(ratio, 3.0));
    orv::shell::destroyStartWindows();
    return 0;
}
