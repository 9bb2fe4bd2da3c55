#pragma once
// Another program on the test's X server that text is dragged from: this binary once more,
// in a third role (main.cpp), showing a plain window of Qt's own widgets. A walk starts one
// for each drag, so that nothing of one drag's source carries into the next (Qt's editor,
// whose drag keeps the button's release from it, may go on beginning drags of its own long
// after). The window holds what the text is dragged from, either Qt's editor, whose
// selection drags as Qt drags it (copy and move offered, move proposed), or a piece of text
// of its own, dragged with the actions the walk asks for; below it two zones of its own that
// the walk leads the drag over before the field: one takes the text with the action the drag
// proposes, one refuses it. The walk drives it over its standard input and output, one line
// for each message.
//
// The walk asks, and the source answers each request with one line:
//   editor <text>          the editor holds the text, all of it selected
//   offer <actions> <proposed> <text>
//                          the piece holds the text and drags it offering those actions
//                          and proposing that one (Qt::DropActions, Qt::DropAction, as
//                          numbers)
//                          -> at <x> <y> <tx> <ty> <rx> <ry> <window>: the points of the
//                          screen to press on to drag the text, of the zone that takes it and
//                          of the one that refuses it, once the window is on the screen, and
//                          the window's id on the server
//   text                   -> text <the editor's whole text>
// Only the first of "editor" and "offer" is taken: one source, one drag. While the drag
// goes on the source says, unasked:
//   began editor | began piece
//                          the drag has begun, from the editor or the piece, and has been
//                          told of its first place
//   zone <n>               a zone was dragged over and answered: n the action it took the
//                          text with (Qt::DropAction), 0 where it refused it
//   action <n>             each change of the drag's current action (Qt::DropAction); none
//                          where a place answers as the one before, or as the drag proposes
//                          before anything answered it
//   result <n>             the piece's drag is over: what QDrag::exec returned
//   done                   the editor's drag is over (its result stays inside the editor:
//                          what it did shows in its text)
// The source ends when its input does.
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

namespace orv::test::onscreen {

// The variable that gives this binary the source's role; its value is the place of the
// source's window on the screen, "x,y,width,height".
inline constexpr char kDragSourceRole[] = "ORV_ONSCREEN_DRAGSOURCE";

// The source's side: shows the window where the variable says and answers until its
// input ends.
int runDragSource();

// The walk's side: a source started as a process of the walk's, one for each drag.
class DragSource {
public:
    DragSource();
    ~DragSource() { stop(); }
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    // Starts a source, once the one before has ended, forgetting all it said.
    void start(const QRect& place);
    // Closes the source's input: it ends, its window with it.
    void close() { process_.closeWriteChannel(); }
    // Closes it and waits for it to end.
    void stop();
    // Kills it (SIGKILL), as a program dies in the middle of a drag: it says nothing more,
    // its drag ends without a word to the window the text is over, and the server lets go
    // of the pointer it held for the drag. running() holds until the walk's loop has seen
    // it end.
    void kill() { process_.kill(); }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    // Whether the source has ended and the server has done with it: its window, once it
    // named one, is gone, and with it all the source held on the server (the pointer it
    // held for a drag). Asked of the server through the walk's own connection to it.
    bool gone() const;

    // Sends a request; answered() holds once its answer has come.
    void ask(const QString& request);
    bool answered() const { return answer_.has_value(); }
    // The "at" answer's points.
    struct Places {
        QPoint press, takes, refuses;
    };
    std::optional<Places> places() const;
    // The "text" answer's text.
    std::optional<QString> text() const;

    // What the source said unasked, in order: its word and what follows it.
    struct Said {
        QString word, rest;
        int value() const { return rest.toInt(); }
    };
    const QList<Said>& said() const { return said_; }
    // Where the first of what was said from `from` on that `matches` stands, or -1.
    qsizetype find(qsizetype from, const std::function<bool(const Said&)>& matches) const;
    // The last action the drag was told of what was said from `from` on: none where the
    // source heard of no change.
    std::optional<int> lastAction(qsizetype from = 0) const;
    // What the drag began from: "editor", "piece", or nothing yet.
    std::optional<QString> began() const;
    bool ended() const;
    // What the piece's QDrag::exec returned; nothing after the editor's drag.
    std::optional<int> result() const;
    // What was said from `from` on, for a failure's message.
    QString describe(qsizetype from = 0) const;

private:
    void read();

    QProcess process_;
    std::optional<QString> answer_;
    QList<Said> said_;
    // The source's window on the server, once it has named it.
    quint32 window_ = 0;
};

} // namespace orv::test::onscreen
