#pragma once
// Another program on the test's X server that text is dragged from: this binary once more,
// in a third role (main.cpp), showing a plain window of Qt's own widgets: an editor, whose
// selection drags as Qt drags it (copy and move offered, move proposed), and a piece of
// text of its own, dragged with the actions the walk asks for. The walk drives it over its
// standard input and output, one line for each message.
//
// The walk asks, and the source answers each request with one line:
//   editor <text>          the editor holds the text, all of it selected
//                          -> at <x> <y>: the point of the screen to press on to drag it
//   offer <actions> <proposed> <text>
//                          the piece holds the text and drags it offering those actions
//                          and proposing that one (Qt::DropActions, Qt::DropAction, as
//                          numbers)  -> at <x> <y>
//   text                   -> text <the editor's whole text>
// The "at" answers come once the window is on the screen, and are asked again before each
// drag, since a window manager may move the window. While a drag goes on the source says,
// unasked:
//   action <n>             each change of the drag's current action (Qt::DropAction)
//   result <n>             the piece's drag is over: what QDrag::exec returned
//   done                   the editor's drag is over (its result stays inside the editor:
//                          what it did shows in its text)
// The source ends when its input does.
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <optional>

namespace orv::test::onscreen {

// The variable that gives this binary the source's role; its value is the place of the
// source's window on the screen, "x,y,width,height".
inline constexpr char kDragSourceRole[] = "ORV_ONSCREEN_DRAGSOURCE";

// The source's side: shows the window where the variable says and answers until its
// input ends.
int runDragSource();

// The walk's side: the source started as a process of the walk's.
class DragSource {
public:
    DragSource() = default;
    ~DragSource() { stop(); }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    void start(const QRect& place);
    // Closes the source's input and waits for it to end, its window with it.
    void stop();
    bool running() const { return process_.state() == QProcess::Running; }

    // Sends a request; answered() holds once its answer has come.
    void ask(const QString& request);
    bool answered() const { return answer_.has_value(); }
    // The answer's point ("at") or text ("text"), when it was one.
    std::optional<QPoint> at() const;
    std::optional<QString> text() const;

    // Forgets what the last drag said, before the next one.
    void beginDrag();
    // The drag's current actions as they changed, in order.
    const QList<int>& actions() const { return actions_; }
    // The current action as the source last heard it: none until the drag is told one.
    int action() const { return actions_.isEmpty() ? 0 : actions_.back(); }
    bool ended() const { return ended_; }
    // What the piece's QDrag::exec returned; nothing after the editor's drag.
    std::optional<int> result() const { return result_; }

private:
    void read();

    QProcess process_;
    std::optional<QString> answer_;
    QList<int> actions_;
    bool ended_ = false;
    std::optional<int> result_;
};

} // namespace orv::test::onscreen
