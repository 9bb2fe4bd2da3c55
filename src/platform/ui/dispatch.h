#pragma once
// The dispatch boundary: every event handler of a window runs through fire(), which
// catches whatever the handler throws and shows it in the general error box, so the
// program goes on. No exception ever reaches Qt.
#include <exception>
#include <utility>

namespace orv::platform::ui {

// Shows the general error box for the exception being handled (call inside a catch).
void reportCurrentException() noexcept;
// The same once the event loop is back: inside a paint no modal box may open.
void reportCurrentExceptionLater() noexcept;

// Runs the handler; whatever it throws is told by `report`.
template <void (*report)() noexcept, class F, class... A>
void fireReporting(const F& handler, A&&... args) noexcept
{
    if (!handler) return;
    try {
        handler(std::forward<A>(args)...);
    } catch (...) {
        report();
    }
}

template <class F, class... A>
void fire(const F& handler, A&&... args) noexcept
{
    fireReporting<reportCurrentException>(handler, std::forward<A>(args)...);
}

// fire() for the handlers that draw while a paint runs.
template <class F, class... A>
void firePainting(const F& handler, A&&... args) noexcept
{
    fireReporting<reportCurrentExceptionLater>(handler, std::forward<A>(args)...);
}

} // namespace orv::platform::ui
