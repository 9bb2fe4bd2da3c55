/*
 * Feeds drag moves, drops and window activation into Qt's window-system interface as if the
 * platform reported them. Qt then finds the widget under the point, sends it the events, and its
 * answer is returned as a DragAnswer.
 */
#include "windowdrag.h"

#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace orv::test {

DragAnswer dragMoveInWindow(QWindow& window, QMimeData& data, QPoint at, Qt::DropActions actions)
{
    const QPlatformDragQtResponse r =
        QWindowSystemInterface::handleDrag(&window, &data, at, actions, Qt::LeftButton, Qt::NoModifier);
    // The action is reported only when the drag was accepted, and IgnoreAction otherwise.
    return {r.isAccepted(), r.isAccepted() ? r.acceptedAction() : Qt::IgnoreAction};
}

DragAnswer dropInWindow(QWindow& window, QMimeData& data, QPoint at, Qt::DropActions actions)
{
    const QPlatformDropQtResponse r =
        QWindowSystemInterface::handleDrop(&window, &data, at, actions, Qt::LeftButton, Qt::NoModifier);
    return {r.isAccepted(), r.isAccepted() ? r.acceptedAction() : Qt::IgnoreAction};
}

void setWindowActive(QWindow& window, bool active)
{
    // Synchronous delivery handles the change before returning. nullptr means no window of the
    // program is active.
    QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
        active ? &window : nullptr, Qt::ActiveWindowFocusReason);
}

} // namespace orv::test
