#include "platform/core/waitnotice.h"

namespace orv::platform {

namespace {
WaitObserver* gObserver = nullptr;
} // namespace

void setWaitObserver(WaitObserver* observer) { gObserver = observer; }

WaitObserver* waitObserver() { return gObserver; }

// The observer of the moment the wait began is the one told of its end, even when it was
// replaced meanwhile: a begin is never left without its end.
WaitNotice::WaitNotice() : observer_(gObserver)
{
    if (observer_)
        observer_->waitBegins();
}

WaitNotice::~WaitNotice()
{
    if (observer_)
        observer_->waitEnds();
}

} // namespace orv::platform
