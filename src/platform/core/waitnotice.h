#pragma once
// A command that finds a record or the settings file locked by another workstation waits
// for it a few seconds on the window thread, which then takes no input. The window layer
// listens here and shows the busy cursor for as long as such a wait lasts, so the user
// sees that the program is waiting rather than hung.
namespace orv::platform {

class WaitObserver {
public:
    virtual ~WaitObserver() = default;
    virtual void waitBegins() = 0;
    virtual void waitEnds() = 0;
};

// The observer told of every wait (not owned); nullptr: nobody is told.
void setWaitObserver(WaitObserver* observer);
WaitObserver* waitObserver();

// Tells the observer that a wait begins, and when it goes out of scope that it ended,
// whether it ended with the lock taken or given up.
class WaitNotice {
public:
    WaitNotice();
    ~WaitNotice();
    WaitNotice(const WaitNotice&) = delete;
    WaitNotice& operator=(const WaitNotice&) = delete;

private:
    WaitObserver* observer_;
};

} // namespace orv::platform
