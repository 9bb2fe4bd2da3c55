// Following a print job to its end: only a job the server says completed is printed;
// every other end is told naming the printer, in the printer's own words where it has
// any; the program's own patience never withdraws a job, a silent server is asked again,
// and the user's Cancel withdraws the job only while it can be withdrawn.
#include "report/base/errors.h"
#include "report/print/jobfollow.h"
#include "report/print/printservice.h"

#include <gtest/gtest.h>

#include <deque>

using namespace orv::report;

namespace {

using S = JobStatus;

// The server of the test: looks give `states` in turn (the last one ever after), each
// after `slowPumps` turns of the window, as a server that takes its time.
class ScriptedSpooler final : public JobSpooler {
public:
    std::deque<JobStatus> states;
    int slowPumps = 0;
    Withdrawal withdrawal = Withdrawal::Withdrawn;
    int looks = 0, withdrawals = 0, closes = 0;

    void HandOver(const std::function<void()>&) override {}
    JobStatus Look(const std::function<void()>& Pump) override
    {
        for (int i = 0; i < slowPumps; ++i)
            Pump();
        ++looks;
        const JobStatus s = states.front();
        if (states.size() > 1)
            states.pop_front();
        return s;
    }
    Withdrawal Withdraw(const std::function<void()>&) override
    {
        ++withdrawals;
        return withdrawal;
    }
    void Close(const std::function<void()>&) override { ++closes; }
};

struct Followed {
    enum End { Printed, Failed, Told } end = Printed;
    QString told;
    int looks = 0, withdrawals = 0, closes = 0;
    QStringList shown; // the message of each turn of the wait
};

JobFollowBounds bounds(int looks = 100, int silentLooks = 5)
{
    JobFollowBounds b;
    b.MaxLooks = looks;
    b.MaxSilentLooks = silentLooks;
    return b;
}

// Follows a job on "Ufficio"; the user stops waiting at turn `stopAt` of the wait.
Followed follow(ScriptedSpooler& spooler, const JobFollowBounds& b = bounds(), int stopAt = -1)
{
    Followed out;
    auto wait = [&](const QString& message, int interval) {
        EXPECT_GT(interval, 0);
        out.shown << message;
        return stopAt < 0 || out.shown.size() < stopAt;
    };
    try {
        followJob(QStringLiteral("Ufficio"), spooler, wait, b);
    } catch (const PrintNotice& e) {
        out.end = Followed::Told;
        out.told = e.message();
    } catch (const Error& e) {
        out.end = Followed::Failed;
        out.told = e.message();
    }
    out.looks = spooler.looks;
    out.withdrawals = spooler.withdrawals;
    out.closes = spooler.closes;
    return out;
}

Followed follow(std::deque<JobStatus> states, const JobFollowBounds& b = bounds(), int stopAt = -1)
{
    ScriptedSpooler spooler;
    spooler.states = std::move(states);
    return follow(spooler, b, stopAt);
}

JobStatus state(S::State s, const char* says = "")
{
    JobStatus out;
    out.state = s;
    out.started = s != S::Pending && s != S::Held;
    out.printerSays = QString::fromUtf8(says);
    return out;
}
JobStatus silence()
{
    JobStatus out;
    out.answered = false;
    return out;
}
JobStatus heldForRelease() { return state(S::Held); }
JobStatus heldAfterATry()
{
    JobStatus s = state(S::Held, "guasto");
    s.started = true;
    return s;
}
JobStatus queueStopped()
{
    JobStatus s = state(S::Pending, "guasto");
    s.queueStopped = true;
    return s;
}
JobStatus queueGone(S::State s)
{
    JobStatus out = state(s);
    out.queueGone = true;
    return out;
}
JobStatus sentWhole()
{
    JobStatus s = state(S::Processing);
    s.sentWhole = true;
    return s;
}
JobStatus lost()
{
    JobStatus s = state(S::Unknown);
    s.lost = true;
    return s;
}

const QString kNotPrinted = QStringLiteral("Il documento non è stato stampato: ");
const QString kInterrupted = kNotPrinted + QStringLiteral("la stampa su \"Ufficio\" è stata interrotta.");
const QString kMayBePrinted = QStringLiteral("Attenzione: la stampante \"Ufficio\" aveva già ricevuto tutto il documento "
                                             "quando la stampa è stata interrotta: il documento potrebbe essere stato "
                                             "stampato.");
const QString kLost = QStringLiteral("Attenzione: non si sa se il documento sia stato stampato, perché il sistema di "
                                     "stampa ha perso il lavoro inviato alla stampante \"Ufficio\": controllarla prima di "
                                     "stampare di nuovo.");
const QString kForgotten = QStringLiteral("Attenzione: il documento è stato inviato alla stampante \"Ufficio\", ma il "
                                          "sistema di stampa non ha più notizia del lavoro e non dice se la stampa è "
                                          "andata a buon fine.");
const QString kStillQueued = QStringLiteral("Attenzione: la stampante \"Ufficio\" non ha ancora stampato il documento, che "
                                            "resta nella sua coda e sarà stampato appena possibile.");

TEST(JobFollow, OnlyACompletedJobIsPrintedAndTheWaitSaysWhatItWaitsFor)
{
    const Followed f = follow({state(S::Pending), state(S::Pending), state(S::Processing),
                               state(S::Processing, "carta quasi finita"), state(S::Completed)});
    EXPECT_EQ(f.end, Followed::Printed) << f.told.toStdString();
    EXPECT_EQ(f.looks, 5);
    EXPECT_EQ(f.withdrawals, 0);
    EXPECT_EQ(f.shown, (QStringList{QStringLiteral("In attesa della stampante \"Ufficio\"..."),
                                    QStringLiteral("In attesa della stampante \"Ufficio\"..."),
                                    QStringLiteral("Stampa su \"Ufficio\" in corso..."),
                                    QStringLiteral("Stampa su \"Ufficio\" in corso...\nLa stampante dice: \"carta "
                                                   "quasi finita\"")}));
    // A job done at the first look shows no wait at all.
    EXPECT_EQ(follow({state(S::Completed)}).shown, QStringList());
}

// A printer tried again at once says why only for a moment of each try, and the looks
// between its tries find it silent: what it said stays shown, and goes with the end of
// the print, until it says something else.
TEST(JobFollow, WhatThePrinterSaidStaysUntilItSaysSomethingElse)
{
    const QString printing = QStringLiteral("Stampa su \"Ufficio\" in corso...");
    const QString waiting = QStringLiteral("In attesa della stampante \"Ufficio\"...");
    const QString guasto = QStringLiteral("\nLa stampante dice: \"guasto\"");
    const QString carta = QStringLiteral("\nLa stampante dice: \"carta esaurita\"");
    const Followed f = follow({state(S::Processing), state(S::Processing, "guasto"), state(S::Pending),
                               state(S::Processing), state(S::Processing, "carta esaurita"), state(S::Pending),
                               state(S::Aborted)});
    EXPECT_EQ(f.shown, (QStringList{printing, printing + guasto, waiting + guasto, printing + guasto,
                                    printing + carta, waiting + carta}));
    EXPECT_EQ(f.end, Followed::Failed);
    EXPECT_EQ(f.told, kNotPrinted + "la stampante \"Ufficio\" ha interrotto il lavoro per un errore (la stampante "
                                    "dice: \"carta esaurita\").");
    EXPECT_EQ(follow({state(S::Processing, "guasto"), state(S::Processing)}, bounds(3)).told,
              QStringLiteral("Attenzione: la stampante \"Ufficio\" non ha ancora stampato il documento, che resta nella "
                             "sua coda e sarà stampato appena possibile (la stampante dice: \"guasto\")."));
}

TEST(JobFollow, EveryOtherEndIsToldNamingThePrinterAndOnlyAFailedJobIsWithdrawn)
{
    struct Case {
        const char* name;
        std::deque<JobStatus> states;
        Followed::End end;
        QString told;
        int withdrawals;
    };
    const Case cases[] = {
        {"aborted by the backend's failure", {state(S::Processing), state(S::Aborted, "guasto")}, Followed::Failed,
         kNotPrinted + "la stampante \"Ufficio\" ha interrotto il lavoro per un errore (la stampante dice: \"guasto\").",
         0},
        {"cancelled by someone else", {state(S::Pending), state(S::Canceled)}, Followed::Failed,
         kNotPrinted + "il lavoro su \"Ufficio\" è stato annullato.", 0},
        {"job stopped", {state(S::Stopped, "guasto")}, Followed::Failed,
         kNotPrinted + "il lavoro su \"Ufficio\" si è fermato (la stampante dice: \"guasto\").", 1},
        {"held after a try", {state(S::Processing), heldAfterATry()}, Followed::Failed,
         kNotPrinted + "il lavoro su \"Ufficio\" è trattenuto in coda (la stampante dice: \"guasto\").", 1},
        {"queue stopped by the failure", {state(S::Processing), queueStopped()}, Followed::Failed,
         kNotPrinted + "la stampante \"Ufficio\" si è fermata (la stampante dice: \"guasto\").", 1},
        {"held for release", {heldForRelease()}, Followed::Told,
         "Attenzione: il documento è nella coda della stampante \"Ufficio\" in attesa di essere rilasciato: sarà "
         "stampato quando verrà rilasciato alla stampante.",
         0},
        {"forgotten by the server, its end untold", {state(S::Processing), state(S::Unknown)}, Followed::Told,
         kForgotten, 0},
        {"lost by the server", {state(S::Processing), lost()}, Followed::Told, kLost, 0},
        {"queue removed, job cancelled with it", {state(S::Pending), queueGone(S::Canceled)}, Followed::Failed,
         kNotPrinted + "la stampante \"Ufficio\" è stata tolta dal sistema di stampa prima di stampare il lavoro.", 0},
        {"queue removed, job forgotten", {state(S::Processing), queueGone(S::Unknown)}, Followed::Failed,
         kNotPrinted + "la stampante \"Ufficio\" è stata tolta dal sistema di stampa prima di stampare il lavoro.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Followed f = follow(c.states);
        EXPECT_EQ(f.end, c.end);
        EXPECT_EQ(f.told, c.told);
        EXPECT_EQ(f.looks, int(c.states.size()));
        EXPECT_EQ(f.withdrawals, c.withdrawals);
        EXPECT_EQ(f.closes, 1);
    }
}

// Once the printer has had the whole document it may print it whatever happens to the job
// or the queue afterwards: the program withdraws nothing and says the document may have
// been printed, and where the job would be sent again.
TEST(JobFollow, AJobThePrinterHadWholeIsNeverWithdrawnByTheProgram)
{
    const QString queued = QStringLiteral(" Il lavoro è rimasto nella sua coda e potrebbe essere stampato un'altra "
                                          "volta: controllarla prima di stampare di nuovo.");
    auto whole = [](const char* what) {
        return QStringLiteral("Attenzione: la stampante \"Ufficio\" aveva già ricevuto tutto il documento quando %1: il "
                              "documento potrebbe essere stato stampato.")
            .arg(QString::fromUtf8(what));
    };
    JobStatus sentAgain = sentWhole();
    sentAgain.startedAt = 7;
    struct Case {
        const char* name;
        JobStatus after;
        QString told;
    };
    const Case cases[] = {
        {"queue stopped", queueStopped(), whole("la stampante si è fermata (la stampante dice: \"guasto\")") + queued},
        {"held", heldAfterATry(), whole("il lavoro è stato trattenuto in coda (la stampante dice: \"guasto\")") + queued},
        {"job stopped", state(S::Stopped), whole("il lavoro si è fermato") + queued},
        {"put back in the queue", state(S::Pending), whole("il lavoro è tornato in attesa nella coda") + queued},
        {"sent to the printer again", sentAgain, whole("il lavoro è stato inviato di nuovo alla stampante") + queued},
        {"cancelled", state(S::Canceled), whole("il lavoro è stato annullato")},
        {"aborted", state(S::Aborted), whole("il lavoro è stato interrotto per un errore")},
        {"queue removed", queueGone(S::Canceled), whole("la stampante è stata tolta dal sistema di stampa")},
        {"forgotten", state(S::Unknown), kForgotten},
        {"lost", lost(), kLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Followed f = follow({state(S::Pending), sentWhole(), state(S::Processing), c.after});
        EXPECT_EQ(f.end, Followed::Told);
        EXPECT_EQ(f.told, c.told);
        EXPECT_EQ(f.withdrawals, 0);
        EXPECT_EQ(f.closes, 1);
    }
    // The printer that has it whole and finishes it prints.
    EXPECT_EQ(follow({sentWhole(), state(S::Processing), state(S::Completed)}).end, Followed::Printed);
}

// A failed job the server will not let go of, or cannot be asked to, stays queued: the
// user is told it may still come out.
TEST(JobFollow, AFailedJobThatCannotBeWithdrawnIsToldAsLeftInTheQueue)
{
    for (const Withdrawal w : {Withdrawal::NoAnswer, Withdrawal::Refused}) {
        ScriptedSpooler spooler;
        spooler.states = {queueStopped()};
        spooler.withdrawal = w;
        const Followed f = follow(spooler);
        EXPECT_EQ(f.end, Followed::Told);
        EXPECT_EQ(f.told, QStringLiteral("Attenzione: il documento non è stato stampato: la stampante \"Ufficio\" si è "
                                         "fermata (la stampante dice: \"guasto\"). Il lavoro è rimasto in coda, perché "
                                         "il sistema di stampa %1: potrebbe essere stampato più tardi.")
                              .arg(w == Withdrawal::Refused ? QStringLiteral("non lo permette")
                                                            : QStringLiteral("non risponde")));
    }
}

// However long a job takes, the program never withdraws it: at the bound the user reads
// that it is still queued.
TEST(JobFollow, AtItsBoundTheWaitEndsAndTheJobStaysQueued)
{
    for (const int bound : {1, 2, 7, 40}) {
        SCOPED_TRACE(bound);
        for (const JobStatus& s : {state(S::Pending), state(S::Processing)}) {
            const Followed f = follow({s}, bounds(bound));
            EXPECT_EQ(f.end, Followed::Told);
            EXPECT_EQ(f.told, kStillQueued);
            EXPECT_EQ(f.looks, bound);
            EXPECT_EQ(f.withdrawals, 0);
        }
    }
    // What the printer says goes with it.
    EXPECT_EQ(follow({state(S::Processing, "guasto")}, bounds(3)).told,
              QStringLiteral("Attenzione: la stampante \"Ufficio\" non ha ancora stampato il documento, che resta nella "
                             "sua coda e sarà stampato appena possibile (la stampante dice: \"guasto\")."));
}

// A server that does not answer is asked again: looks in a row without an answer up to
// the bound, then the outcome is unknown and the job is left where it is.
TEST(JobFollow, ASilentServerIsAskedAgainAndAtItsBoundTheOutcomeIsUnknown)
{
    const QString silent = QStringLiteral("Il sistema di stampa non risponde: nuova richiesta per \"Ufficio\"...");
    // Silences shorter than the bound, even one after the other, do not end the print.
    const Followed back = follow({silence(), silence(), state(S::Processing), silence(), silence(), state(S::Completed)},
                                 bounds(100, 3));
    EXPECT_EQ(back.end, Followed::Printed) << back.told.toStdString();
    EXPECT_EQ(back.shown.count(silent), 4);

    for (const int bound : {1, 3, 8}) {
        SCOPED_TRACE(bound);
        const Followed f = follow({state(S::Pending), silence()}, bounds(100, bound));
        EXPECT_EQ(f.end, Followed::Told);
        EXPECT_EQ(f.told, QStringLiteral("Attenzione: non si sa se il documento sia stato stampato, perché il sistema di "
                                         "stampa non risponde. Il lavoro è rimasto nella coda della stampante \"Ufficio\": "
                                         "controllarla prima di stampare di nuovo."));
        EXPECT_EQ(f.looks, 1 + bound);
        EXPECT_EQ(f.withdrawals, 0);
    }
}

// Cancel withdraws the job while it can; once the printer has it whole, or it is over, the
// user reads that it may have been printed; a server that does not answer cannot be asked
// to withdraw it, and the user is told so, also in the middle of a request that hangs.
TEST(JobFollow, CancelWithdrawsTheJobOnlyWhileItCanBeWithdrawn)
{
    const QString notInterrupted = QStringLiteral("Attenzione: la stampa su \"Ufficio\" non si è potuta interrompere, "
                                                  "perché il sistema di stampa non risponde: il documento potrebbe essere "
                                                  "stampato.");
    struct Case {
        const char* name;
        std::deque<JobStatus> states; // before and after the Cancel
        Withdrawal withdrawal;
        int slowPumps;
        Followed::End end;
        QString told;
        int withdrawals;
        int stopAt = 2; // the turn of the wait at which the user stops waiting
    };
    const Case cases[] = {
        {"waiting", {state(S::Pending)}, Withdrawal::Withdrawn, 0, Followed::Failed, kInterrupted, 1},
        {"printing, the printer still reading", {state(S::Processing)}, Withdrawal::Withdrawn, 0, Followed::Failed,
         kInterrupted, 1},
        {"the printer has it whole", {state(S::Processing), sentWhole()}, Withdrawal::Withdrawn, 0, Followed::Told,
         kMayBePrinted, 0},
        {"completed meanwhile", {state(S::Processing), state(S::Processing), state(S::Completed)}, Withdrawal::Withdrawn, 0, Followed::Told,
         kMayBePrinted, 0},
        {"over before the withdrawal", {state(S::Processing)}, Withdrawal::TooLate, 0, Followed::Told, kMayBePrinted, 1},
        {"no answer to the withdrawal", {state(S::Processing)}, Withdrawal::NoAnswer, 0, Followed::Told, notInterrupted,
         1},
        {"server silent", {state(S::Processing), silence()}, Withdrawal::Withdrawn, 0, Followed::Told, notInterrupted, 0},
        {"in the middle of a hanging request", {silence()}, Withdrawal::Withdrawn, 6, Followed::Told, notInterrupted, 0},
        // A job put back in the queue after the printer had it whole is withdrawn, so that
        // it is not sent again; the user reads that the first may be out.
        {"put back in the queue after the printer had it whole", {sentWhole(), state(S::Pending)}, Withdrawal::Withdrawn, 0,
         Followed::Told,
         "Attenzione: la stampa su \"Ufficio\" è stata interrotta e il lavoro ritirato dalla coda, ma la stampante aveva "
         "già ricevuto tutto il documento: il documento potrebbe essere stato stampato.",
         1, 1},
        {"put back in the queue, not withdrawn", {sentWhole(), state(S::Pending)}, Withdrawal::Refused, 0, Followed::Told,
         "Attenzione: la stampa su \"Ufficio\" non si è potuta interrompere, perché il sistema di stampa non lo permette: "
         "il documento potrebbe essere stampato.",
         1, 1},
        {"lost by the server", {state(S::Processing), lost()}, Withdrawal::Withdrawn, 0, Followed::Told, kLost, 0, 1},
        {"forgotten by the server", {state(S::Processing), state(S::Unknown)}, Withdrawal::Withdrawn, 0, Followed::Told,
         kForgotten, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSpooler spooler;
        spooler.states = c.states;
        spooler.withdrawal = c.withdrawal;
        spooler.slowPumps = c.slowPumps;
        const Followed f = follow(spooler, bounds(), c.stopAt);
        EXPECT_EQ(f.end, c.end);
        EXPECT_EQ(f.told, c.told);
        EXPECT_EQ(f.withdrawals, c.withdrawals);
        EXPECT_EQ(f.closes, 1);
    }
}

} // namespace
