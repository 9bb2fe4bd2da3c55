/*
 * Sets the platform's clock and GUID source to fixed objects, and runs one watch thread for timing
 * runs by processor time. runStarted stores the thread's CPU clock, the limit and the stop
 * callback under the mutex and wakes the watcher. The watcher looks every 20 ms and calls the
 * callback at most once per run. runEnded clears the watch and says whether it fired.
 */
#include "steady.h"

#include "platform/core/services.h"

#include <QDateTime>

#include <ctime>
#include <pthread.h>

#define ORV_UNCOUNTED __attribute__((no_sanitize("coverage")))

namespace orv::fuzz {

void fixServices()
{
    class FixedClock : public orv::platform::Clock {
    public:
        QDateTime now() const override { return QDateTime(QDate(2024, 2, 29), QTime(14, 30, 15)); }
    };
    class FixedGuids : public orv::platform::GuidSource {
    public:
        QUuid next() override { return QUuid(QStringLiteral("{2f0c7c1e-8d1a-4b6e-9a53-0d7e1c2b4a69}")); }
    };
    // Static, so both objects outlive this call for every later read of the clock or GUIDs.
    static FixedClock clock;
    static FixedGuids guids;
    orv::platform::setClock(&clock);
    orv::platform::setGuidSource(&guids);
}

// One thread watches every run in turn. pthread's calls are the library's, so nothing of
// the watch is compiled into this file from headers, where coverage could reach it.
namespace {

pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
bool watching = false;
bool fired = false;
clockid_t runClock;
double limit = 0;
void (*stopRun)(void*) = nullptr;
void* runContext = nullptr;

ORV_UNCOUNTED double secondsOf(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The mutex is held except while waiting, and stopRun is called with it held, so runEnded cannot
// return while a stop is in progress.
ORV_UNCOUNTED void* watchRuns(void*)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        while (!watching)
            pthread_cond_wait(&changed, &lock);
        // A look every 20 ms of the wall clock; the verdict is the watched thread's own time.
        timespec next{};
        clock_gettime(CLOCK_REALTIME, &next);
        // Adding 20 ms can pass one second; the carry keeps tv_nsec below 1e9, as
        // pthread_cond_timedwait requires.
        next.tv_nsec += 20'000'000;
        if (next.tv_nsec >= 1'000'000'000) {
            next.tv_nsec -= 1'000'000'000;
            ++next.tv_sec;
        }
        pthread_cond_timedwait(&changed, &lock, &next);
        if (watching && !fired && secondsOf(runClock) > limit) {
            fired = true;
            stopRun(runContext);
        }
    }
    return nullptr;
}

} // namespace

ORV_UNCOUNTED void runStarted(void (*stop)(void*), void* context, double seconds)
{
    static pthread_t watcher;
    // A function-local static: the thread is created on the first call only and never joined.
    static bool started = pthread_create(&watcher, nullptr, watchRuns, nullptr) == 0;
    (void)started;
    clockid_t clock;
    pthread_getcpuclockid(pthread_self(), &clock);
    pthread_mutex_lock(&lock);
    runClock = clock;
    limit = secondsOf(clock) + seconds;
    stopRun = stop;
    runContext = context;
    fired = false;
    watching = true;
    pthread_cond_broadcast(&changed);
    pthread_mutex_unlock(&lock);
}

ORV_UNCOUNTED bool runEnded()
{
    pthread_mutex_lock(&lock);
    watching = false;
    const bool wasFired = fired;
    pthread_mutex_unlock(&lock);
    return wasFired;
}

} // namespace orv::fuzz
