#pragma once
// Following a print job to its end, told truthfully. Only a job the server says completed
// is printed; a job that failed is told with the printer's own words. The program never
// withdraws a job because it has waited long enough: when its patience ends the job stays
// queued and the user is told so; a server that does not answer is asked again, and when
// it never does the outcome is unknown and the job is left alone. Only the user's Cancel,
// or a job that failed and would only wait for someone to clear it, is withdrawn; once the
// printer has had the whole document the program never withdraws the job by itself, as it
// may well come out of the printer whatever the queue does afterwards.
#include <QString>

#include <functional>

namespace orv::report {

// How long and how patiently a print follows its job.
struct JobFollowBounds {
    int LookInterval = 250;              // milliseconds between two looks at the job
    int MaxLooks = 10 * 60 * 1000 / 250; // looks before the print stops waiting: about ten minutes
    int SilentInterval = 2000;           // milliseconds between two looks the server did not answer
    int MaxSilentLooks = 20;             // looks in a row without an answer before the print gives up
    int RequestTimeout = 5000;           // milliseconds a request waits for the server's answer
};
// The bounds every print follows its job within (tests make them short).
const JobFollowBounds& jobFollowBounds();
void setJobFollowBounds(const JobFollowBounds& Bounds);

// What the server says of a job at one look.
struct JobStatus {
    enum State { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed, Unknown };
    bool answered = true;   // false: the server could not be reached or gave no answer in time
    State state = Unknown;  // Unknown: the server answered that it does not know the job
    // The server no longer has the job it took (a restart lost it, and its number may now
    // belong to another job): how the job ended cannot be known.
    bool lost = false;
    bool started = false;   // the server has started the job once
    qint64 startedAt = 0;   // when the server last started sending the job, by its clock
    bool sentWhole = false; // the job is processing and the printer has the whole document
    // What the printer says of the job, as the server reports it; when it says nothing at
    // the look, the last thing it said since the previous look, if the server kept it.
    QString printerSays;
    bool queueGone = false; // the server answered that the queue is no longer there
    bool queueStopped = false;
};

// What a request to withdraw a job came to.
enum class Withdrawal { Withdrawn, TooLate, Refused, NoAnswer };

// The server's side of one print. Every call lets Pump keep the windows alive until the
// server has answered or the wait for it is over.
class JobSpooler {
public:
    virtual ~JobSpooler() = default;
    // Hands the job over whole; raises Error, with nothing left queued, when the server
    // does not take it.
    virtual void HandOver(const std::function<void()>& Pump) = 0;
    virtual JobStatus Look(const std::function<void()>& Pump) = 0;
    virtual Withdrawal Withdraw(const std::function<void()>& Pump) = 0;
    // Lets go of what the server keeps for following the job; called once the print is
    // over, however it ended.
    virtual void Close(const std::function<void()>& Pump) = 0;
};

// Shows Message and lets the windows paint and take the user's Cancel for about Interval
// milliseconds; false once the user has stopped waiting.
using JobWaitTurn = std::function<bool(const QString& Message, int Interval)>;

// Hands a job to the server and follows it to its end within Bounds, as printPdf tells.
void followJob(const QString& Printer, JobSpooler& Spooler, const JobWaitTurn& Wait, const JobFollowBounds& Bounds);

} // namespace orv::report
