#pragma once
// A drag from another program as the window system hands it to one of the program's
// windows: each move and the drop go to the window at a place of its own, and Qt finds the
// widget there, sends the enters and leaves between widgets and answers as it answers the
// other program.
#include <QMimeData>
#include <QPoint>

class QWindow;

namespace orv::test {

struct DragAnswer {
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;  // IgnoreAction where not accepted
};

// A move of the drag to `at`, in the window's coordinates.
DragAnswer dragMoveInWindow(QWindow& window, QMimeData& data, QPoint at, Qt::DropActions actions = Qt::MoveAction);
// The drop at `at`.
DragAnswer dropInWindow(QWindow& window, QMimeData& data, QPoint at, Qt::DropActions actions = Qt::MoveAction);
// The window system says the window lost the keyboard (`active` false) or has it again.
void setWindowActive(QWindow& window, bool active);

} // namespace orv::test
