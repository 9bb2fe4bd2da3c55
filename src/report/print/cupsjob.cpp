#include "report/print/cupsjob.h"

#include "platform/core/systemreason.h"
#include "platform/core/waitnotice.h"
#include "report/base/errors.h"

#include <QPageSize>
#include <QUuid>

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

// The identity the server gave the job when it took it, if it gave one.
QByteArray uuidOf(ipp_t* Response)
{
    ipp_attribute_t* uuid = ippFindAttribute(Response, "job-uuid", IPP_TAG_URI);
    return uuid ? QByteArray(ippGetString(uuid, 0, nullptr)) : QByteArray();
}

// What the server answers when asked the identity of job number Job.
ipp_t* askIdentity(http_t* Http, int Job)
{
    ipp_t* request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-uuid");
    return cupsDoRequest(Http, request, "/");
}

// The identity the server tells for job number Job; empty when it does not tell one.
QByteArray identityOf(http_t* Http, int Job)
{
    ipp_t* response = askIdentity(Http, Job);
    const QByteArray uuid = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING ? uuidOf(response)
                                                                                               : QByteArray();
    ippDelete(response);
    return uuid;
}

// A server that restarts without the job (its records not yet on disk) gives the job's
// number to the next job it takes: the number alone does not say the job is ours.
bool anotherJob(ipp_t* Response, const QByteArray& Uuid)
{
    const QByteArray told = uuidOf(Response);
    return !Uuid.isEmpty() && !told.isEmpty() && told != Uuid;
}

// What the server says of the job and of its queue; unanswered when either request got
// no answer.
JobStatus lookAt(http_t* Http, const QByteArray& Queue, int Job, const QByteArray& Uuid)
{
    JobStatus out;
    out.answered = false;
    ipp_t* request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", Job);
    static const char* const wanted[] = {"job-state", "job-uuid", "time-at-processing", "job-printer-state-message",
                                         "job-printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 5, nullptr, wanted);
    ipp_t* response = cupsDoRequest(Http, request, "/");
    if (!response)
        return out;
    const ipp_status_t status = ippGetStatusCode(response);
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const bool found = status <= IPP_STATUS_OK_CONFLICTING && state;
    out.lost = found && anotherJob(response, Uuid);
    if (found && !out.lost) {
        out.state = stateOf(ippGetInteger(state, 0));
        // A job never started has no time of processing; one started again has a new one.
        if (ipp_attribute_t* at = ippFindAttribute(response, "time-at-processing", IPP_TAG_INTEGER)) {
            out.started = true;
            out.startedAt = ippGetInteger(at, 0);
        }
        // The backend says so once the printer has received all of the job and is finishing
        // it. A job put back in the queue keeps what the printer said while it had it, which
        // no longer tells anything of the job.
        out.sentWhole = out.state == JobStatus::Processing
                        && hasKeyword(ippFindAttribute(response, "job-printer-state-reasons", IPP_TAG_KEYWORD),
                                      "cups-waiting-for-job-completed");
        if (ipp_attribute_t* said = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            out.printerSays = QString::fromUtf8(ippGetString(said, 0, nullptr)).trimmed();
    }
    ippDelete(response);
    if (!found && status != IPP_STATUS_ERROR_NOT_FOUND)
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

// What the server tells of the job through its events. A printer that fails and is tried
// again at once says why only for a moment of each try, which a look every quarter of a
// second seldom meets, and on a busy single core may never meet: the server keeps each
// thing the printer says as an event of the job, and the next look reads them. A server
// that keeps no history forgets a job as soon as it is over, and tells how it ended only
// in the event it sends then. The events are asked of the queue, not of the job, so that
// they outlive the job; marked as this print's own, so that the events a server gives
// after it lost them are never read as ours.
class JobEvents {
public:
    // Whether the server still keeps this print's events.
    enum class Kept { Yes, Gone, NoAnswer, Never };

    // Asks the server to keep the events of the job; a server that will not leaves the
    // looks with what the printer says at the moment they ask.
    void keep(http_t* Http, const QByteArray& Queue, int Job)
    {
        m_job = Job;
        m_mark = QUuid::createUuid().toRfc4122();
        ipp_t* request = newRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, queueUri(Queue).constData());
        static const char* const events[] = {"job-progress", "job-completed"};
        ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", 2, nullptr, events);
        ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
        ippAddOctetString(request, IPP_TAG_SUBSCRIPTION, "notify-user-data", m_mark.constData(), int(m_mark.size()));
        ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLease);
        ipp_t* response = cupsDoRequest(Http, request, "/");
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
            if (ipp_attribute_t* id = ippFindAttribute(response, "notify-subscription-id", IPP_TAG_INTEGER))
                m_subscription = ippGetInteger(id, 0);
        ippDelete(response);
    }

    bool kept() const { return m_subscription > 0; }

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
        if (response && notOurs(ippGetStatusCode(response)))
            gone();
        else if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING)
            said = readEvents(response);
        ippDelete(response);
        return said;
    }

    // How the job ended, when an event told it.
    std::optional<JobStatus::State> end() const { return m_end; }

    // Whether the server still keeps the events it was asked to keep for this print: a
    // server that lost them lost the job with them.
    Kept held(http_t* Http, const QByteArray& Queue)
    {
        if (m_gone)
            return Kept::Gone;
        if (m_subscription <= 0)
            return Kept::Never;
        ipp_t* request = newRequest(IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES, queueUri(Queue).constData());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", m_subscription);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "notify-user-data");
        ipp_t* response = cupsDoRequest(Http, request, "/");
        if (!response)
            return Kept::NoAnswer;
        Kept out = Kept::NoAnswer;
        if (notOurs(ippGetStatusCode(response))) {
            out = Kept::Gone;
        } else if (ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
            ipp_attribute_t* mark = ippFindAttribute(response, "notify-user-data", IPP_TAG_STRING);
            out = mark && markOf(mark) == m_mark ? Kept::Yes : Kept::Gone;
        }
        ippDelete(response);
        if (out == Kept::Gone)
            gone();
        return out;
    }

    // Lets the server forget the events before their lease ends.
    void close(http_t* Http, const QByteArray& Queue)
    {
        if (m_subscription <= 0 || m_gone)
            return;
        ipp_t* request = newRequest(IPP_OP_CANCEL_SUBSCRIPTION, queueUri(Queue).constData());
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", m_subscription);
        ippDelete(cupsDoRequest(Http, request, "/"));
        m_subscription = 0;
    }

private:
    // The server lets go of the events of a print whose program died before it let go of
    // them itself: after an hour, far beyond any print's wait.
    static constexpr int kLease = 3600;

    struct Event {
        int sequence = 0;
        int job = 0;
        int pages = -1;
        int state = 0;
        QByteArray kind;
        std::optional<QByteArray> mark;
        QString text;
    };

    // The events are not there, or not this user's: the server no longer has them.
    static bool notOurs(ipp_status_t Status)
    {
        return Status == IPP_STATUS_ERROR_NOT_FOUND || Status == IPP_STATUS_ERROR_FORBIDDEN
               || Status == IPP_STATUS_ERROR_NOT_AUTHORIZED;
    }

    static QByteArray markOf(ipp_attribute_t* Attribute)
    {
        int length = 0;
        const void* data = ippGetOctetString(Attribute, 0, &length);
        return data ? QByteArray(static_cast<const char*>(data), length) : QByteArray();
    }

    void gone()
    {
        m_gone = true;
        m_subscription = 0;
    }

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
        for (ipp_attribute_t* a = ippFirstAttribute(Response); a && !m_gone; a = ippNextAttribute(Response)) {
            const char* name = ippGetName(a);
            if (!name || ippGetGroupTag(a) != IPP_TAG_EVENT_NOTIFICATION) {
                take();
                continue;
            }
            if (qstrcmp(name, "notify-sequence-number") == 0)
                e.sequence = ippGetInteger(a, 0);
            else if (qstrcmp(name, "notify-subscribed-event") == 0)
                e.kind = ippGetString(a, 0, nullptr);
            else if (qstrcmp(name, "notify-user-data") == 0)
                e.mark = markOf(a);
            else if (qstrcmp(name, "notify-job-id") == 0)
                e.job = ippGetInteger(a, 0);
            else if (qstrcmp(name, "job-state") == 0)
                e.state = ippGetInteger(a, 0);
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
        // Events marked otherwise belong to someone else who was given the number of
        // ours by a server that lost it.
        if (e.mark && *e.mark != m_mark) {
            gone();
            return;
        }
        // The queue's other jobs are not this print's.
        if (e.job != m_job)
            return;
        if (e.kind == "job-completed") {
            m_end = stateOf(e.state);
            return;
        }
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

    int m_job = 0;
    QByteArray m_mark;
    int m_subscription = 0;
    bool m_gone = false; // the server had the events and no longer has them
    int m_next = 1;      // the first event not read yet
    int m_pages = 0;
    std::optional<JobStatus::State> m_end;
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
        const JobStatus s = aside(Pump, [this] {
            const Connection http(m_timeout);
            if (!http) {
                JobStatus out;
                out.answered = false;
                return out;
            }
            JobStatus out = lookAt(http.get(), m_queue, m_id, m_uuid);
            if (out.answered && out.state != JobStatus::Completed) {
                const QString said = m_events.latest(http.get(), m_queue);
                if (out.printerSays.isEmpty())
                    out.printerSays = said;
                if (out.state == JobStatus::Unknown && !out.lost && !out.queueGone)
                    settle(http.get(), out);
            }
            return out;
        });
        m_silent = !s.answered;
        return s;
    }

    Withdrawal Withdraw(const std::function<void()>& Pump) override
    {
        const Withdrawal w = aside(Pump, [this] { return withdraw(); });
        m_silent = w == Withdrawal::NoAnswer;
        return w;
    }

    void Close(const std::function<void()>& Pump) override
    {
        // A server that did not answer the last request would only hold the print longer:
        // what it keeps for the print ends with its lease.
        if (!m_events.kept() || m_silent)
            return;
        try {
            aside(Pump, [this] {
                const Connection http(m_timeout);
                if (http)
                    m_events.close(http.get(), m_queue);
            });
        } catch (...) {
        }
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
        create(http.get(), count, options);
        cupsFreeOptions(count, options);
        if (m_id <= 0)
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" ha rifiutato il lavoro (%2)").arg(m_name, reason())));
        m_events.keep(http.get(), m_queue, m_id);
        try {
            send(http.get());
        } catch (...) {
            // A job whose document did not arrive whole is not left on the queue.
            withdraw();
            throw;
        }
    }

    // Creates the job as the library does, keeping the identity the server gives it.
    void create(http_t* Http, int Count, cups_option_t* Options)
    {
        ipp_t* request = newRequest(IPP_OP_CREATE_JOB, queueUri(m_queue).constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, m_title.constData());
        for (const ipp_tag_t group : {IPP_TAG_OPERATION, IPP_TAG_JOB, IPP_TAG_SUBSCRIPTION})
            cupsEncodeOptions2(request, Count, Options, group);
        ipp_t* response = cupsDoRequest(Http, request, ("/printers/" + m_queue).constData());
        if (response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
            if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER))
                m_id = ippGetInteger(id, 0);
            m_uuid = uuidOf(response);
        }
        ippDelete(response);
        // A server that does not tell the identity with the new job tells it when asked,
        // on the connection that made the job a moment ago.
        if (m_id > 0 && m_uuid.isEmpty())
            m_uuid = identityOf(Http, m_id);
    }

    // A job the server no longer knows: how it ended, when its events told; lost, when the
    // server no longer has the events it was asked to keep either (a restart without them).
    void settle(http_t* Http, JobStatus& Status)
    {
        if (const std::optional<JobStatus::State> end = m_events.end()) {
            Status.state = *end;
            Status.started = true;
            return;
        }
        switch (m_events.held(Http, m_queue)) {
        case JobEvents::Kept::Gone:
            Status.lost = true;
            break;
        case JobEvents::Kept::NoAnswer:
            Status.answered = false;
            break;
        default:
            break;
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
        // The number may belong to another job by now, which is not ours to cancel.
        if (!m_uuid.isEmpty()) {
            ipp_t* response = askIdentity(http.get(), m_id);
            if (!response)
                return Withdrawal::NoAnswer;
            const bool gone = ippGetStatusCode(response) == IPP_STATUS_ERROR_NOT_FOUND || anotherJob(response, m_uuid);
            ippDelete(response);
            if (gone)
                return Withdrawal::TooLate;
        }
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
    QByteArray m_uuid;     // the identity the server gave the job, when it gave one
    JobEvents m_events;
    bool m_silent = false; // the last request got no answer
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
