#include "report/print/cupsjob.h"

#include "platform/core/systemreason.h"
#include "platform/core/waitnotice.h"
#include "report/base/errors.h"

#include <QPageSize>

#include <cerrno>
#include <memory>

#include <cups/cups.h>

namespace orv::report {

namespace {

QString notPrinted(const QString& Reason)
{
    return QStringLiteral("Il documento non è stato stampato: %1.").arg(Reason);
}

} // namespace

// What the request got for an answer, or the system's reason when the spooler could not
// be reached.
QString spoolerReason(const QString& Printer)
{
    const ipp_status_t status = cupsLastError();
    const QString told = QString::fromUtf8(cupsLastErrorString());
    switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("la stampante non si trova nel sistema di stampa");
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("la stampante non accetta lavori");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return orv::platform::systemReason(EACCES);
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("la stampante non riceve documenti PDF");
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS:
        return QStringLiteral("la stampante \u00e8 occupata");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("il sistema di stampa non risponde");
    default:
        break;
    }
    // A request that failed on the way carries only the system's reason, the same for a
    // spooler that cannot be reached and a printer it does not know: asking the spooler
    // for the printer tells the two apart.
    if (status >= IPP_STATUS_ERROR_INTERNAL && !Printer.isEmpty()) {
        http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
        if (!http)
            return QStringLiteral("il sistema di stampa non risponde");
        httpClose(http);
        const QByteArray queue = Printer.section(u'/', 0, 0).toUtf8();
        if (cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr))
            cupsFreeDests(1, dest);
        else
            return QStringLiteral("la stampante non si trova nel sistema di stampa");
    }
    return orv::platform::systemReasonOf(told);
}

namespace {

// The queue's own name: a printer named with an instance prints on its queue.
QByteArray queueOf(const QString& Printer) { return Printer.section(u'/', 0, 0).toUtf8(); }

// The job's state as the server tells it; 0 when the server does not know the job.
int jobState(int Job)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    int state = 0;
    if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            state = ippGetInteger(a, 0);
    ippDelete(response);
    return state;
}

const char* sidesOf(int Duplex)
{
    switch (Duplex) {
    case DeviceMode::Vertical:
        return "two-sided-long-edge";
    case DeviceMode::Horizontal:
        return "two-sided-short-edge";
    default:
        return "one-sided";
    }
}

// A job being sent; withdrawn unless it was handed over whole.
class Job {
public:
    Job(const QString& Printer, const QByteArray& Queue) : m_name(Printer), m_queue(Queue) {}
    ~Job()
    {
        if (m_id > 0)
            cupsCancelJob2(CUPS_HTTP_DEFAULT, m_queue.constData(), m_id, 0);
    }
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    void create(const QByteArray& Title, const DeviceMode& Mode)
    {
        // The options a driver would be given for the document: paper, orientation,
        // sides, and the copies the printer makes itself.
        int count = 0;
        cups_option_t* options = nullptr;
        const QByteArray media = pageSizeOf(Mode).key().toUtf8();
        const QByteArray copies = QByteArray::number(Mode.Copies);
        count = cupsAddOption("media", media.constData(), count, &options);
        if (Mode.Orientation == DeviceMode::Landscape)
            count = cupsAddOption("landscape", "true", count, &options);
        count = cupsAddOption("sides", sidesOf(Mode.Duplex), count, &options);
        if (Mode.Copies > 1)
            count = cupsAddOption("copies", copies.constData(), count, &options);
        m_id = cupsCreateJob(CUPS_HTTP_DEFAULT, m_queue.constData(), Title.constData(), count, options);
        cupsFreeOptions(count, options);
        if (m_id <= 0)
            throw Error(notPrinted(QStringLiteral("la stampante \"%1\" ha rifiutato il lavoro (%2)").arg(m_name, spoolerReason(m_name))));
    }

    void send(const QByteArray& Title, QIODevice& Document)
    {
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, m_queue.constData(), m_id, Title.constData(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE)
            throw Error(notPrinted(QStringLiteral("la stampante \"%1\" non riceve il documento (%2)").arg(m_name, spoolerReason(m_name))));
        QString broken;
        if (!Document.seek(0))
            broken = orv::platform::systemReasonOf(Document.errorString());
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        while (broken.isEmpty()) {
            const qint64 n = Document.read(chunk.data(), chunk.size());
            if (n < 0)
                broken = orv::platform::systemReasonOf(Document.errorString());
            if (n <= 0)
                break;
            if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, chunk.constData(), size_t(n)) != HTTP_STATUS_CONTINUE)
                broken = spoolerReason(m_name);
        }
        // The request is closed in any case; a job whose document broke off is withdrawn.
        const ipp_status_t status = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_queue.constData());
        if (!broken.isEmpty())
            throw Error(notPrinted(QStringLiteral("l'invio a \"%1\" si è interrotto (%2)").arg(m_name, broken)));
        if (status > IPP_STATUS_OK_CONFLICTING)
            throw Error(notPrinted(QStringLiteral("la stampante \"%1\" ha rifiutato il lavoro (%2)").arg(m_name, spoolerReason(m_name))));
    }

    // The server has the job: it is followed until the server says it completed.
    void follow()
    {
        const std::unique_ptr<JobWait> wait = makeJobWait();
        const orv::platform::WaitNotice busy;
        followJob(
            m_name, [this] { return status(); },
            [&wait](const QString& Message, int Interval) { return wait->Wait(Message, Interval); }, kJobMaxLooks);
        m_id = 0;
    }

private:
    JobStatus status() const
    {
        JobStatus out;
        switch (jobState(m_id)) {
        case IPP_JSTATE_PENDING:
            out.state = JobStatus::Pending;
            break;
        case IPP_JSTATE_HELD:
            out.state = JobStatus::Held;
            break;
        case IPP_JSTATE_PROCESSING:
            out.state = JobStatus::Processing;
            break;
        case IPP_JSTATE_STOPPED:
            out.state = JobStatus::Stopped;
            break;
        case IPP_JSTATE_CANCELED:
            out.state = JobStatus::Canceled;
            break;
        case IPP_JSTATE_ABORTED:
            out.state = JobStatus::Aborted;
            break;
        case IPP_JSTATE_COMPLETED:
            out.state = JobStatus::Completed;
            return out;
        default:
            out.state = JobStatus::Unknown;
            break;
        }
        // The queue as it stands now: gone, or stopped with the job on it.
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_queue.constData(), nullptr);
        if (!dest) {
            out.queueGone = cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND || cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
            return out;
        }
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        out.queueStopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
        cupsFreeDests(1, dest);
        return out;
    }

    QString m_name;
    QByteArray m_queue;
    int m_id = 0;
};

} // namespace

void checkQueue(const QString& Printer)
{
    const QByteArray queue = queueOf(Printer);
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" non si trova nel sistema di stampa").arg(Printer)));
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const bool refuses = accepting && qstricmp(accepting, "false") == 0;
    const bool stopped = state && QByteArray(state).toInt() == IPP_PSTATE_STOPPED;
    cupsFreeDests(1, dest);
    if (refuses)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" non accetta lavori").arg(Printer)));
    if (stopped)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" è ferma").arg(Printer)));
}

void printPdf(const QString& Printer, const QString& Title, const DeviceMode& Mode, QIODevice& Document)
{
    checkQueue(Printer);
    const QByteArray title = Title.toUtf8();
    Job job(Printer, queueOf(Printer));
    job.create(title, Mode);
    job.send(title, Document);
    job.follow();
}

void followJob(const QString& Printer, const std::function<JobStatus()>& Look,
               const std::function<bool(const QString& Message, int Interval)>& Wait, int MaxLooks)
{
    for (int look = 1;; ++look) {
        const JobStatus s = Look();
        if (s.state == JobStatus::Completed)
            return;
        // A queue removed takes its jobs with it, whatever state they were left in.
        if (s.queueGone)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" \u00e8 stata tolta dal sistema di stampa prima di stampare il lavoro")
                    .arg(Printer)));
        switch (s.state) {
        case JobStatus::Unknown:
            throw Error(notPrinted(QStringLiteral("il sistema di stampa ha perso il lavoro su \"%1\"").arg(Printer)));
        case JobStatus::Canceled:
            throw Error(notPrinted(QStringLiteral("il lavoro su \"%1\" \u00e8 stato annullato").arg(Printer)));
        case JobStatus::Aborted:
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" ha interrotto il lavoro per un errore").arg(Printer)));
        case JobStatus::Stopped:
            throw Error(notPrinted(QStringLiteral("il lavoro su \"%1\" si \u00e8 fermato").arg(Printer)));
        case JobStatus::Held:
            throw Error(notPrinted(QStringLiteral("il lavoro su \"%1\" \u00e8 trattenuto in coda").arg(Printer)));
        default:
            break;
        }
        // A queue that stopped with the job on it (its error policy stops the printer)
        // would keep the job until someone starts it again.
        if (s.queueStopped)
            throw Error(notPrinted(QStringLiteral("la stampante \"%1\" si \u00e8 fermata").arg(Printer)));
        if (look >= MaxLooks)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" non ha finito il lavoro in tempo").arg(Printer)));
        const QString message = s.state == JobStatus::Processing
                                    ? QStringLiteral("Stampa su \"%1\" in corso...").arg(Printer)
                                    : QStringLiteral("In attesa della stampante \"%1\"...").arg(Printer);
        if (!Wait(message, kJobLookInterval))
            throw Error(notPrinted(QStringLiteral("la stampa su \"%1\" \u00e8 stata interrotta").arg(Printer)));
    }
}

} // namespace orv::report
