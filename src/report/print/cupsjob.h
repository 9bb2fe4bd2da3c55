#pragma once
// Jobs on CUPS queues, each a PDF document sent whole. Every step is checked: a queue
// that is stopped or refuses jobs gets no job, and a job is followed (jobfollow.h) until
// the server says how it ended. Every request to the server runs beside the window thread
// and gives up after a bounded wait, so that a server that does not answer never holds
// the windows.
#include "report/print/jobfollow.h"
#include "report/print/printservice.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace orv::report {

// Raises Error when the queue would not print a job now: it is unknown, takes no jobs,
// or is stopped and would keep the job until someone starts it again.
void checkQueue(const QString& Printer);

// Why the server refused the last request about Printer, in the program's words.
QString spoolerReason(const QString& Printer);

// Sends Document (PDF, read from its start to its end) to the queue as one job with the
// paper, orientation, sides and printer-made copies of Mode, and follows the job while a
// JobWait shows what the print waits for. Returns when the server says the job completed;
// raises Error when it was not printed, PrintNotice when the print ended otherwise (left
// in the queue, held there for release, its end not known).
void printPdf(const QString& Printer, const QString& Title, const DeviceMode& Mode, QIODevice& Document);

} // namespace orv::report
