// Following a print job to its end: only a job the spooler says completed is printed;
// every other end is told naming the printer, the wait shows what it waits for, and it
// ends after its bound or when the user stops it.
#include "report/base/errors.h"
#include "report/print/cupsjob.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orv::report;

namespace {

using S = JobStatus;

struct Followed {
    bool printed = false;
    QString told;
    int looks = 0;
    QStringList shown; // the messages of the waits, one per wait
};

// Follows a job whose looks give `states` in turn (the last one ever after).
Followed follow(std::deque<JobStatus> states, int maxLooks = 100, int stopAfterWaits = -1)
{
    Followed out;
    auto look = [&] {
        ++out.looks;
        const JobStatus s = states.front();
        if (states.size() > 1)
            states.pop_front();
        return s;
    };
    auto wait = [&](const QString& message, int interval) {
        EXPECT_GT(interval, 0);
        out.shown << message;
        return stopAfterWaits < 0 || out.shown.size() < stopAfterWaits;
    };
    try {
        followJob(QStringLiteral("Ufficio"), look, wait, maxLooks);
        out.printed = true;
    } catch (const Error& e) {
        out.told = e.message();
    }
    return out;
}

JobStatus state(S::State s, bool gone = false, bool stopped = false) { return JobStatus{s, gone, stopped}; }

TEST(JobFollow, OnlyACompletedJobIsPrinted)
{
    const Followed f = follow({state(S::Pending), state(S::Pending), state(S::Processing), state(S::Completed)});
    EXPECT_TRUE(f.printed) << f.told.toStdString();
    EXPECT_EQ(f.looks, 4);
    EXPECT_EQ(f.shown, (QStringList{QStringLiteral("In attesa della stampante \"Ufficio\"..."),
                                    QStringLiteral("In attesa della stampante \"Ufficio\"..."),
                                    QStringLiteral("Stampa su \"Ufficio\" in corso...")}));
    // A job done at the first look shows no wait at all.
    EXPECT_EQ(follow({state(S::Completed)}).shown, QStringList());
}

TEST(JobFollow, EveryOtherEndIsToldNamingThePrinter)
{
    const QString head = QStringLiteral("Il documento non è stato stampato: ");
    struct Case {
        const char* name;
        std::deque<JobStatus> states;
        QString told;
    };
    const Case cases[] = {
        {"aborted by the backend's failure", {state(S::Processing), state(S::Aborted)},
         QStringLiteral("la stampante \"Ufficio\" ha interrotto il lavoro per un errore.")},
        {"cancelled", {state(S::Pending), state(S::Canceled)}, QStringLiteral("il lavoro su \"Ufficio\" è stato annullato.")},
        {"stopped job", {state(S::Stopped)}, QStringLiteral("il lavoro su \"Ufficio\" si è fermato.")},
        {"held", {state(S::Held)}, QStringLiteral("il lavoro su \"Ufficio\" è trattenuto in coda.")},
        {"lost", {state(S::Processing), state(S::Unknown)},
         QStringLiteral("il sistema di stampa ha perso il lavoro su \"Ufficio\".")},
        {"queue stopped by the failure", {state(S::Processing), state(S::Pending, false, true)},
         QStringLiteral("la stampante \"Ufficio\" si è fermata.")},
        {"queue removed, job cancelled with it", {state(S::Pending), state(S::Canceled, true)},
         QStringLiteral("la stampante \"Ufficio\" è stata tolta dal sistema di stampa prima di stampare il lavoro.")},
        {"queue removed, job forgotten", {state(S::Processing), state(S::Unknown, true)},
         QStringLiteral("la stampante \"Ufficio\" è stata tolta dal sistema di stampa prima di stampare il lavoro.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Followed f = follow(c.states);
        EXPECT_FALSE(f.printed);
        EXPECT_EQ(f.told, head + c.told);
        EXPECT_EQ(f.looks, int(c.states.size()));
    }
}

TEST(JobFollow, TheWaitEndsAtItsBoundOrWhenTheUserStopsIt)
{
    for (const int bound : {1, 2, 7, 40}) {
        SCOPED_TRACE(bound);
        const Followed f = follow({state(S::Processing)}, bound);
        EXPECT_FALSE(f.printed);
        EXPECT_EQ(f.told, QStringLiteral("Il documento non è stato stampato: la stampante \"Ufficio\" non ha finito il "
                                         "lavoro in tempo."));
        EXPECT_EQ(f.looks, bound);
        EXPECT_EQ(f.shown.size(), bound - 1);
    }
    const Followed stopped = follow({state(S::Pending)}, 100, 3);
    EXPECT_FALSE(stopped.printed);
    EXPECT_EQ(stopped.told, QStringLiteral("Il documento non è stato stampato: la stampa su \"Ufficio\" è stata "
                                           "interrotta."));
    EXPECT_EQ(stopped.looks, 3);
}

} // namespace
