#pragma once
// Jobs on CUPS queues, each a PDF document sent whole. Every step is checked: a queue
// that is stopped or refuses jobs gets no job, and a job is followed until the spooler
// says it completed. A job that the system refuses, aborts, stops, cancels or loses, or
// whose queue goes away, raises orv::report::Error naming the printer, with the job
// withdrawn, so that a print never counts as done when it was not.
#include "report/print/printservice.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace orv::report {

// Raises Error when the queue would not print a job now: it is unknown, takes no jobs,
// or is stopped and would keep the job until someone starts it again.
void checkQueue(const QString& Printer);

// Why the spooler refused the last request about Printer, in the program's words.
QString spoolerReason(const QString& Printer);

// Sends Document (PDF, read from its start to its end) to the queue as one job with the
// paper, orientation, sides and printer-made copies of Mode, and follows the job until
// the spooler says it completed, showing meanwhile that the print waits (JobWait).
// Raises Error, with the job withdrawn, otherwise.
void printPdf(const QString& Printer, const QString& Title, const DeviceMode& Mode, QIODevice& Document);

// What the spooler says of a job at one look.
struct JobStatus {
    enum State { Pending, Held, Processing, Stopped, Canceled, Aborted, Completed, Unknown };
    State state = Unknown;  // Unknown: the spooler no longer knows the job
    bool queueGone = false; // the queue itself is no longer there
    bool queueStopped = false;
};

// Follows a job handed to the spooler: Look tells its state; between looks Wait shows
// Message for Interval milliseconds and returns false when the user stopped waiting.
// Returns when the job completed; raises Error naming Printer when it failed, when the
// user stopped waiting, or after MaxLooks looks without an end. The caller withdraws the
// job in every one of those cases.
void followJob(const QString& Printer, const std::function<JobStatus()>& Look,
               const std::function<bool(const QString& Message, int Interval)>& Wait, int MaxLooks);

// Looks between two looks at a job, and how many: about ten minutes in all.
inline constexpr int kJobLookInterval = 250;
inline constexpr int kJobMaxLooks = 10 * 60 * 1000 / kJobLookInterval;

} // namespace orv::report
