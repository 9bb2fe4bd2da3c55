#pragma once
// What the tests on a real X server use inside the program's process: a user's hands on
// the server's pointer and keyboard, a look at what the screen shows of a window against
// what the window draws, and a list of steps that goes on whatever event loop runs, so
// that the test keeps going while the program waits in one modal window inside another.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace orv::test::onscreen {

// The pointer and the keyboard of the server, moved and pressed through its test
// extension on a connection of their own: the program gets its input as from a person.
// Windows are moved and resized from that connection too, as another program (or the
// window manager) does it.
//
// A click or a key is sent only where the server will deliver it to the window meant (the
// window on top at the click's place, the window holding the keyboard's focus), and is
// followed by a mark: a property changed on that window, whose notice reaches the program
// after whatever the server delivered of the input before it. Once the mark is back, what
// became of the input is known for certain, without waiting: which window the server gave
// it to, and which widget the program then gave it to.
class Hands {
public:
    Hands();
    ~Hands();
    Hands(const Hands&) = delete;
    Hands& operator=(const Hands&) = delete;

    bool ready() const { return c_ != nullptr; }

    // What became of a click's press or a key's press, once its mark is back.
    struct Arrival {
        // The window of the program's the server delivered the press to; none where it
        // delivered it to no window of the program's.
        unsigned window = 0;
        // The top-level window of the widget meant, when the input was sent.
        unsigned meantWindow = 0;
        // Whether the program gave the press to a widget (yet), whether that was the widget
        // meant (or one inside it), and that widget's name.
        bool received = false;
        bool reachedMeant = false;
        QString receiver;
    };
    // An input sent: the number of its mark.
    using Sent = unsigned;

    // Moves the pointer over the widget's point (its centre by default) and presses and
    // releases the button (1 left, 3 right) there.
    Sent click(const QWidget& w, int button = 1);
    // Presses and releases the key of an X key symbol (0xff0d Return, 0xff1b Escape); the
    // mark goes to the window meant.
    Sent key(unsigned keysym, const QWidget& window);
    // Nothing until the input's mark is back.
    std::optional<Arrival> arrival(Sent sent) const;

    // Why a click on the widget now would not reach its window: what the server shows on
    // top at the click's place; empty where the click would reach it.
    QString clickObstacle(const QWidget& w);
    // Why a key now would not reach the window: the window that holds the keyboard's focus
    // instead; empty where the key would reach it (or the program holds the keyboard for a
    // pop-up of its own).
    QString keyObstacle(const QWidget& window);
    // The window of the server, named as a user would tell it: one of the program's by its
    // name, another program's by its title and class, a window manager's frame by what it
    // holds.
    QString describe(unsigned window);
    // What the server shows at a point of the screen, from the top window down.
    QString describeAt(QPoint at);

    // A drag with the pointer, one call for each part of it, so that the program dragging
    // and the one dragged over both take their turn between them: the button pressed at a
    // point of the screen, the pointer moved on through points of the screen, the button
    // released wherever the pointer is.
    void press(QPoint at, int button = 1);
    void moveTo(QPoint at);
    void release(int button = 1);
    // Where the server has the widget's point (its centre by default) on the screen now: a
    // window manager may still be placing a window just shown, and its program learns of
    // the place only later.
    QPoint placeOf(const QWidget& w);
    QPoint placeOf(const QWidget& w, QPoint inside);
    // Asks for the top-level window's place or size, as a user dragging it does.
    void move(const QWidget& window, QPoint to);
    void resize(const QWidget& window, QSize to);
    // Asks the window manager to give a maximised window its own size again, as its frame's
    // button does; without a window manager the window is made smaller instead.
    void restore(const QWidget& window);
    bool managed() const { return managed_; }
    // Whether the server shows the top-level window (mapped, with its parents).
    bool viewable(const QWidget& window);
    // Why the server does not show the window, as far as it tells: the window's own state,
    // the frame a window manager put it in, whether that manager is still there.
    QString whyNotViewable(const QWidget& window);

private:
    class Deliveries;
    void configure(const QWidget& window, unsigned mask, const unsigned* values);
    Sent mark(const QWidget& window);
    // The windows from the root down to the deepest one shown at the point.
    QList<unsigned> windowsAt(QPoint at);
    unsigned parentOf(unsigned window);
    bool exists(unsigned window);

    // The releases still to come go with the hands.
    QObject pending_;
    xcb_connection_t* c_ = nullptr;
    unsigned root_ = 0;
    unsigned markAtom_ = 0;
    unsigned marks_ = 0;
    std::unique_ptr<Deliveries> deliveries_;
    QPoint lastClick_{-100, -100};
    bool managed_ = false;
};

// The widget as the walks name it: its name and its window's.
QString describeWidget(const QWidget* w);

// What the screen shows inside a top-level window against what the window draws itself.
struct Look {
    // The share of pixels that differ, and of those black on screen where the window draws
    // something else (0 to 1).
    double differing = 1;
    double black = 0;
    QImage screen, drawn;
    bool painted() const { return differing < 0.02; }
    QString describe() const;
};
Look look(QWidget& window);

// Saves the two images of a look into the folder named by ORV_ONSCREEN_SHOTS, when set.
void keepShots(const Look& l, const QString& name);

// Steps run one after the other from a timer. A step waits until its condition holds,
// asked at each tick, then acts; a condition still false after its ticks fails the test
// with the step's description and the steps go on. Steps may add steps in front of those
// still waiting. The ticks are a hang guard only (a minute at least): a loaded machine
// may take seconds to show a window or hand it the focus.
class Steps : public QObject {
public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;
    static constexpr int kTicks = 6000;

    Steps();

    // Adds a step at the end (or, from a running step, right after it).
    void wait(const QString& what, Check until, Act then = {}, int ticks = kTicks);
    void act(const QString& what, Act then) { wait(what, [] { return true; }, std::move(then)); }
    // As wait(), but a condition that never held fails the test saying what `whyNot` tells
    // then, after the step's description, and ends the walk there: the steps after it stand
    // on it.
    void expect(const QString& what, Check until, std::function<QString()> whyNot, Act then = {});
    // Calls `failed` with the step's description when a step's condition never held.
    std::function<void(const QString&)> failed;

    // Fails the test saying why, and drops every step still to come: what they wait for
    // will never come. Windows still shown are hidden, which ends their loops.
    void abandon(const QString& why);

    // Runs the steps in a loop of its own until every one has run; windows still shown at
    // the end are hidden, which ends their loops.
    void run();

private:
    struct Step {
        QString what;
        Check until;
        Act then;
        int ticks;
        std::function<QString()> whyNot;
        QString waitingFor;
    };
    void tick();
    void hideAll();

    std::deque<Step> steps_;
    std::deque<Step> added_;
    QTimer timer_;
    bool running_ = false;
    bool inStep_ = false;
};

} // namespace orv::test::onscreen
