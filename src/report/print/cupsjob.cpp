#include "report/print/cupsjob.h"

#include "platform/core/systemreason.h"
#include "platform/core/waitnotice.h"
#include "report/base/errors.h"

#include <QPageSize>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <cups/cups.h>

namespace orv::report {

namespace {

QString notPrinted(const QString& Reason)
{
    return QStringLiteral("Il documento non è stato stampato: %1.").arg(Reason);
}

// The queue's own name: a printer named with an instance prints on its queue.
QByteArray queueOf(const QString& Printer) { return Printer.section(u'/', 0, 0).toUtf8(); }

// Where this thread's CUPS calls go and as whom, taken on the window thread, so that a
// helper thread asks the same server as the same user (libcups keeps both per thread).
struct Server {
    QByteArray host, user;
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;

    static Server current() { return {cupsServer(), cupsUser(), ippPort(), cupsEncryption()}; }
    void adopt() const
    {
        cupsSetServer(host.constData());
        ippSetPort(port);
        cupsSetUser(user.constData());
        cupsSetEncryption(encryption);
    }
};

// Runs Work on a thread of its own while Pump keeps the windows alive on this one, so
// that the window paints and takes its Cancel however long the server takes. Work ends by
// itself: every request it makes gives up after a bounded wait.
template <class Work>
auto aside(const std::function<void()>& Pump, Work&& work) -> decltype(work())
{
    using Result = decltype(work());
    const Server server = Server::current();
    std::mutex mutex;
    std::condition_variable over;
    bool done = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    std::thread helper([&] {
        server.adopt();
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                result.emplace(work());
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        over.notify_one();
    });
    struct Joined {
        std::thread& t;
        ~Joined() { t.join(); }
    } joined{helper};
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (over.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
                break;
        }
        Pump();
    }
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

// A connection to the server on which no wait for the server lasts longer than Timeout
// milliseconds: a server that takes the connection and never answers (stopped, hung)
// fails the request instead of holding it.
class Connection {
public:
    explicit Connection(int Timeout)
        : m_http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, Timeout, nullptr))
    {
        if (m_http)
            httpSetTimeout(
                m_http, Timeout / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
    }
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    explicit operator bool() const { return m_http != nullptr; }
    http_t* get() const { return m_http; }

private:
    http_t* m_http;
};

ipp_t* newRequest(ipp_op_t Operation, const char* Uri)
{
    ipp_t* request = ippNewRequest(Operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, Uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

QByteArray queueUri(const QByteArray& Queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     Queue.constData());
    return uri;
}

// The queue as the server tells it at one look.
struct QueueState {
    bool answered = false;
    bool gone = false; // the server answered that it has no such queue
    bool stopped = false;
    bool accepting = true;
};

QueueState queueState(http_t* Http, const QByteArray& Queue)
{
    QueueState out;
    ipp_t* request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queueUri(Queue).constData());
    static const char* const wanted[] = {"printer-state", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    ipp_t* response = cupsDoRequest(Http, request, "/");
    if (!response)
        return out;
    if (ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND) {
        out.answered = out.gone = true;
    } else if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
        // A server in the middle of a reload may answer with nothing in it: no answer.
        if (ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
            out.answered = true;
            out.stopped = ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
            if (ipp_attribute_t* a = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
                out.accepting = ippGetBoolean(a, 0);
        }
    }
    ippDelete(response);
    return out;
}

// The server's job states, pending to completed, are numbered in the order of ours.
static_assert(IPP_JSTATE_HELD - IPP_JSTATE_PENDING == JobStatus::Held &&
              IPP_JSTATE_PROCESSING - IPP_JSTATE_PENDING == JobStatus::Processing &&
              IPP_JSTATE_STOPPED - IPP_JSTATE_PENDING == JobStatus::Stopped &&
              IPP_JSTATE_CANCELED - IPP_JSTATE_PENDING == JobStatus::Canceled &&
              IPP_JSTATE_ABORTED - IPP_JSTATE_PENDING == JobStatus::Aborted &&
              IPP_JSTATE_COMPLETED - IPP_JSTATE_PENDING == JobStatus::Completed && JobStatus::Pending == 0);

JobStatus::State stateOf(int State)
{
    if (State < IPP_JSTATE_PENDING || State > IPP_JSTATE_COMPLETED)
        return JobStatus::Unknown;
    return JobStatus::State(State - IPP_JSTATE_PENDING);
}

bool hasKeyword(ipp_attribute_t* Attribute, const char* Keyword)
{
    for (int i = 0; Attribute && i < ippGetCount(Attribute); ++i)
        if (qstrcmp(ippGetString(Attribute, i, nullptr), Keyword) == 0)
            return true;
    return false;
}

// What the server says of the job and of its queue; unanswered when either request got
// no answer.
JobStatus lookAt(http_t* Http, const QByteArray& Queue, int Job)
{
    JobStatus out;
    out.answered = false;
    ipp_t* request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    static const char* const wanted[] = {"job-state", "time-at-processing", "job-printer-state-message",
                                         "job-printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    ipp_t* response = cupsDoRequest(Http, request, "/");
    if (!response)
        return out;
    const ipp_status_t status = ippGetStatusCode(response);
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const bool known = status <= IPP_STATUS_OK_CONFLICTING && state;
    if (known) {
        out.state = stateOf(ippGetInteger(state, 0));
        // A job never started has no time of processing.
        out.started = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER) != nullptr;
        // The backend says so once the printer has received all of the job and is finishing it.
        out.sentWhole = hasKeyword(ippFindAttribute(response, "job-printer-state-reasons", IPP_TAG_KEYWORD),
                                   "cups-waiting-for-job-completed");
        if (ipp_attribute_t* said = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            out.printerSays = QString::fromUtf8(ippGetString(said, 0, nullptr)).trimmed();
    }
    ippDelete(response);
    if (!known && status != IPP_STATUS_ERROR_NOT_FOUND)
        return out;
    if (out.state != JobStatus::Completed) {
        const QueueState queue = queueState(Http, Queue);
        if (!queue.answered)
            return out;
        out.queueGone = queue.gone;
        out.queueStopped = queue.stopped;
    }
    out.answered = true;
    return out;
}

// What the printer said of a job between two looks. A printer that fails and is tried
// again at once says why only for a moment of each try, which a look every quarter of a
// second seldom meets, and on a busy single core may never meet: the server keeps each
// thing the printer says as an event of the job, and the next look reads them.
class PrinterWords {
public:
    // Asks the server to keep the job's events; a server that will not leaves the looks
    // with what the printer says at the moment they ask.
    void keep(http_t* Http, const QByteArray& Queue, int Job)
    {
        ipp_t* request = newRequest(IPP_OP_CREATE_JOB_SUBSCRIPTIONS, queueUri(Queue).constData());
        ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-job-id", Job);
        ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
        ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-progress");
        ipp_t* response = cupsDoRequest(Http, request, "/");
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
            if (ipp_attribute_t* id = ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER))
                m_subscription = ippGetInteger(id, 0);
        ippDelete(response);
    }

    // The last thing the printer said since the previous call; empty when it said nothing,
    // or the server did not tell.
    QString latest(http_t* Http, const QByteArray& Queue)
    {
        if (m_subscription <= 0)
            return {};
        ipp_t* request = newRequest(IPP_OP_GET_NOTIFICATIONS, queueUri(Queue).constData());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", m_subscription);
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", m_next);
        ipp_t* response = cupsDoRequest(Http, request, "/");
        QString said;
        if (response && ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND)
            m_subscription = 0;
        else if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
            said = readEvents(response);
        ippDelete(response);
        return said;
    }

private:
    struct Event {
        int sequence = 0;
        int pages = -1;
        QByteArray kind;
        QString text;
    };

    // Each event is a group of its own.
    QString readEvents(ipp_t* Response)
    {
        QString said;
        Event e;
        auto take = [&] {
            if (e.sequence > 0)
                took(e, said);
            e = {};
        };
        for (ipp_attribute_t* a = ippFirstAttribute(Response); a; a = ippNextAttribute(Response)) {
            const char* name = ippGetName(a);
            if (!name || ippGetGroupTag(a) != IPP_TAG_EVENT_NOTIFICATION) {
                take();
                continue;
            }
            if (qstrcmp(name, "notify-sequence-number") == 0)
                e.sequence = ippGetInteger(a, 0);
            else if (qstrcmp(name, "notify-subscribed-event") == 0)
                e.kind = ippGetString(a, 0, nullptr);
            else if (qstrcmp(name, "notify-text") == 0)
                e.text = QString::fromUtf8(ippGetString(a, 0, nullptr)).trimmed();
            else if (qstrcmp(name, "job-impressions-completed") == 0)
                e.pages = ippGetInteger(a, 0);
        }
        take();
        return said;
    }

    void took(const Event& e, QString& Said)
    {
        m_next = std::max(m_next, e.sequence + 1);
        if (e.kind != "job-progress" || e.text.isEmpty())
            return;
        // The server tells the pages printed as progress too, in its own words; those
        // events move the count on, the printer's words leave it where it was.
        if (e.pages > m_pages) {
            m_pages = e.pages;
            return;
        }
        // A job tried again counts its pages from the start.
        if (e.pages >= 0)
            m_pages = e.pages;
        Said = e.text;
    }

    int m_subscription = 0;
    int m_next = 1; // the first event not read yet
    int m_pages = 0;
};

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

// What the reason is when the request failed on the way: the same system error comes
// for a server that cannot be reached and a printer it does not know, and asking the
// server for the printer tells the two apart. A request that got no answer in time (a
// server slow under load) or a broken one leaves the library's own English words, which
// say no more to the user than that the server did not answer.
QString transportReason(const QString& Printer, const QString& Told)
{
    const QString noAnswer = QStringLiteral("il sistema di stampa non risponde");
    if (!Printer.isEmpty()) {
        const Connection http(5000);
        if (!http)
            return noAnswer;
        const QueueState queue = queueState(http.get(), queueOf(Printer));
        if (!queue.answered)
            return noAnswer;
        if (queue.gone)
            return QStringLiteral("la stampante non si trova nel sistema di stampa");
    }
    const QString system = orv::platform::systemReasonOf(Told);
    return system == Told.trimmed() ? noAnswer : system;
}

// One job on a CUPS queue, from its hand-over to the server to its end. Its requests run
// on helper threads, one at a time.
class CupsJob final : public JobSpooler {
public:
    CupsJob(const QString& Printer, const QString& Title, const DeviceMode& Mode, QIODevice& Document, int Timeout)
        : m_name(Printer), m_queue(queueOf(Printer)), m_title(Title.toUtf8()), m_mode(Mode), m_document(Document),
          m_timeout(Timeout)
    {
    }

    void HandOver(const std::function<void()>& Pump) override
    {
        aside(Pump, [this] { handOver(); });
    }

    JobStatus Look(const std::function<void()>& Pump) override
    {
        return aside(Pump, [this] {
            const Connection http(m_timeout);
            if (!http) {
                JobStatus out;
                out.answered = false;
                return out;
            }
            JobStatus s = lookAt(http.get(), m_queue, m_id);
            if (s.answered && s.state != JobStatus::Completed) {
                const QString said = m_words.latest(http.get(), m_queue);
                if (s.printerSays.isEmpty())
                    s.printerSays = said;
            }
            return s;
        });
    }

    Withdrawal Withdraw(const std::function<void()>& Pump) override
    {
        return aside(Pump, [this] { return withdraw(); });
    }

private:
    // On the helper thread.
    void handOver()
    {
        const Connection http(m_timeout);
        if (!http)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" non riceve il documento (il sistema di stampa non risponde)").arg(m_name)));
        // The options a driver would be given for the document: paper, orientation,
        // sides, and the copies the printer makes itself.
        int count = 0;
        cups_option_t* options = nullptr;
        const QByteArray media = pageSizeOf(m_mode).key().toUtf8();
        const QByteArray copies = QByteArray::number(m_mode.Copies);
        count = cupsAddOption("media", media.constData(), count, &options);
        if (m_mode.Orientation == DeviceMode::Landscape)
            count = cupsAddOption("landscape", "true", count, &options);
        count = cupsAddOption("sides", sidesOf(m_mode.Duplex), count, &options);
        if (m_mode.Copies > 1)
            count = cupsAddOption("copies", copies.constData(), count, &options);
        m_id = cupsCreateJob(http.get(), m_queue.constData(), m_title.constData(), count, options);
        cupsFreeOptions(count, options);
        if (m_id <= 0)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" ha rifiutato il lavoro (%2)").arg(m_name, reason())));
        m_words.keep(http.get(), m_queue, m_id);
        try {
            send(http.get());
        } catch (...) {
            // A job whose document did not arrive whole is not left on the queue.
            withdraw();
            throw;
        }
    }

    void send(http_t* Http)
    {
        if (cupsStartDocument(Http, m_queue.constData(), m_id, m_title.constData(), CUPS_FORMAT_PDF, 1) !=
            HTTP_STATUS_CONTINUE)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" non riceve il documento (%2)").arg(m_name, reason())));
        QString broken;
        if (!m_document.seek(0))
            broken = orv::platform::systemReasonOf(m_document.errorString());
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        while (broken.isEmpty()) {
            const qint64 n = m_document.read(chunk.data(), chunk.size());
            if (n < 0)
                broken = orv::platform::systemReasonOf(m_document.errorString());
            if (n <= 0)
                break;
            if (cupsWriteRequestData(Http, chunk.constData(), size_t(n)) != HTTP_STATUS_CONTINUE)
                broken = reason();
        }
        // The request is closed in any case; a job whose document broke off is withdrawn.
        const ipp_status_t status = cupsFinishDocument(Http, m_queue.constData());
        if (!broken.isEmpty())
            throw Error(notPrinted(QStringLiteral("l'invio a \"%1\" si è interrotto (%2)").arg(m_name, broken)));
        if (status > IPP_STATUS_OK_CONFLICTING)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" ha rifiutato il lavoro (%2)").arg(m_name, reason())));
    }

    Withdrawal withdraw() const
    {
        const Connection http(m_timeout);
        if (!http)
            return Withdrawal::NoAnswer;
        ipp_t* request = newRequest(IPP_OP_CANCEL_JOB, "ipp://localhost/");
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", m_id);
        ipp_t* response = cupsDoRequest(http.get(), request, "/");
        if (!response)
            return Withdrawal::NoAnswer;
        const ipp_status_t status = ippGetStatusCode(response);
        ippDelete(response);
        if (status <= IPP_STATUS_OK_CONFLICTING)
            return Withdrawal::Withdrawn;
        // Already over: printed, or gone from a server that keeps no history.
        if (status == IPP_STATUS_ERROR_NOT_POSSIBLE || status == IPP_STATUS_ERROR_NOT_FOUND)
            return Withdrawal::TooLate;
        if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
            return Withdrawal::NoAnswer;
        return Withdrawal::Refused;
    }

    QString reason() const { return spoolerReason(m_name); }

    QString m_name;
    QByteArray m_queue, m_title;
    DeviceMode m_mode;
    QIODevice& m_document;
    int m_timeout;
    int m_id = 0;
    PrinterWords m_words;
};

} // namespace

// What the request got for an answer, or the system's reason when the server could not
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
    if (status >= IPP_STATUS_ERROR_INTERNAL)
        return transportReason(Printer, told);
    return orv::platform::systemReasonOf(told);
}

void checkQueue(const QString& Printer)
{
    const int timeout = jobFollowBounds().RequestTimeout;
    // Before the print has its waiting window, the windows go on painting and take no input.
    const QueueState queue = aside([] { letWindowsPaint(50); }, [&] {
        const Connection http(timeout);
        return http ? queueState(http.get(), queueOf(Printer)) : QueueState{};
    });
    if (!queue.answered)
        throw Error(notPrinted(
            QStringLiteral("il sistema di stampa non risponde e la stampante \"%1\" non si raggiunge").arg(Printer)));
    if (queue.gone)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" non si trova nel sistema di stampa").arg(Printer)));
    if (!queue.accepting)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" non accetta lavori").arg(Printer)));
    if (queue.stopped)
        throw Error(notPrinted(QStringLiteral("la stampante \"%1\" è ferma").arg(Printer)));
}

void printPdf(const QString& Printer, const QString& Title, const DeviceMode& Mode, QIODevice& Document)
{
    checkQueue(Printer);
    const JobFollowBounds& bounds = jobFollowBounds();
    CupsJob job(Printer, Title, Mode, Document, bounds.RequestTimeout);
    const std::unique_ptr<JobWait> wait = makeJobWait(Title);
    const orv::platform::WaitNotice busy;
    followJob(
        Printer, job, [&wait](const QString& Message, int Interval) { return wait->Wait(Message, Interval); }, bounds);
}

} // namespace orv::report
