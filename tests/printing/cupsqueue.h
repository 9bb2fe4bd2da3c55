#pragma once
// A CUPS server of the test's own with one cups-pdf queue: configuration, spool, logs and
// socket in a temporary folder, so the machine's printing system is neither used nor
// changed. While it runs, this process's CUPS calls (Qt's printers included) go to it and
// its queue is the default printer.
//
// The cups-pdf backend refuses to run without root, so the server is started as root: the
// test runs as root, or the server is started through password-less sudo.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace orv::test {

class CupsPdfQueue {
public:
    enum class State { Running, Unavailable, Failed };

    CupsPdfQueue();
    // Stops the server and removes what the queue left outside its folder.
    ~CupsPdfQueue();
    CupsPdfQueue(const CupsPdfQueue&) = delete;
    CupsPdfQueue& operator=(const CupsPdfQueue&) = delete;

    // Starts the server and adds the queue. Unavailable: no CUPS server can be started on
    // this machine (not installed, or neither root nor sudo); Failed: it should have
    // started and did not. `problem()` says why.
    State start();
    const QString& problem() const { return problem_; }
    const QString& name() const { return name_; }

    // Waits until `jobs` jobs have left the queue and returns the PDF files it wrote;
    // nothing, with `problem()` set, when a job failed or the queue took too long.
    std::optional<QStringList> waitForPdfs(int jobs);

    // The queue refuses new jobs (as cupsreject leaves it), or is stopped (cupsdisable);
    // false, with `problem()` set, when the server did not do it.
    bool refuseJobs();
    bool stopQueue();
    // Stops another queue of the server as cupsdisable does.
    bool stopQueue(const QString& queue);
    // Takes jobs and runs again.
    bool resume();
    // A raw queue of its own on the same server whose printer fails every job (its backend
    // ends in error), with the error policy given ("abort-job", "stop-printer",
    // "retry-job"); its name, or empty with `problem()` set.
    QString addFailingQueue(const QString& policy);
    // The tries the failing printers have failed so far, told once the printer has said why.
    int failedTries() const;
    // A raw queue whose printer keeps every job processing until releaseWaiting() (or for
    // a minute at most), then takes it.
    QString addWaitingQueue();
    void releaseWaiting();
    // The waiting printers keep their next jobs again until released, and the taking
    // printer has received nothing yet.
    void resetWaiting();
    // A raw queue on the waiting printer that holds every job until it is released at the
    // printer (job-hold-until-default=indefinite).
    QString addHeldQueue();
    // A raw queue whose printer takes the whole document at once, says so to the server
    // (cups-waiting-for-job-completed) and then keeps the job processing until
    // releaseWaiting(), as a printer that has the job and is printing it.
    QString addTakingQueue();
    // The bytes the taking printer has received of its last job; -1 before it has them all.
    qint64 bytesTaken() const;
    // The server says the printer has the whole of the queue's job (the taking printer said
    // so, and the server took it in).
    bool toldWhole(const QString& queue) const;
    // Holds the queue's job that is not over, as lp -H hold does, printing or not.
    bool holdJob(const QString& queue);
    // A job of another client on the queue, held there; its number, or 0 with `problem()` set.
    int otherClientsJob(const QString& queue);
    // The number of the last job the server has had on the queue, 0 when none.
    int lastJob(const QString& queue) const;
    // The state of the queue's last job (IPP_JSTATE_*), 0 when there is none or the server
    // does not answer.
    int lastJobState(const QString& queue) const;
    // Jobs on the queue that were cancelled.
    int withdrawnJobs(const QString& queue) const;
    // Subscriptions to events the server keeps, of any client.
    int subscriptions() const;
    // Removes a queue from the server as lpadmin -x does; false, with `problem()` set, when
    // the server did not.
    bool removeQueue(const QString& queue);

    // What an administrator, a package update or a failure does to the server while a job
    // waits: reload its settings (SIGHUP), stop it (SIGTERM, its jobs stopped with it),
    // kill it (SIGKILL, its backends go on), start it again after either, freeze it
    // (SIGSTOP: it takes connections and never answers) and let it go on (SIGCONT). False,
    // with `problem()` set, when it did not happen. Each touches only this test's server.
    bool reloadServer();
    bool stopServer();
    bool killServer();
    bool startServer();
    bool freezeServer();
    bool thawServer();
    // A folder on a file system of its own with room for a page of bytes at most, as a
    // full disk: a small tmpfs, mounted until the server stops. Empty, with `problem()`
    // set, when none can be mounted here.
    QString fullFolder();
    // The server forgets every job as soon as it is over (PreserveJobHistory No), from its
    // next reload on.
    bool keepNoJobHistory();
    // The server writes what it took (jobs, subscriptions) to disk only now and then, as
    // an installed one does (every 30 seconds): killed, it forgets what it took since. From
    // its next start on; a queue added before stays.
    bool keepRecordsLate();
    // A reload stops the jobs that are printing after a second instead of half a minute,
    // as the server does of its own once they have not ended in that time. From its next
    // start on.
    bool stopJobsOnReload();
    // Jobs the server has had on the queue, in any state, and the PDF files written so far.
    int jobCount() const;
    // Jobs on a queue that are not over (pending, held, processing or stopped); -1 when the
    // server does not answer.
    int activeJobs(const QString& queue) const;
    // Jobs on a queue in any state, those over included while the server keeps them.
    int knownJobs(const QString& queue) const;
    QStringList pdfs() const;

private:
    QStringList asRoot(const QStringList& command) const;
    bool writeSettings();
    bool launch();
    bool signalServer(const char* signal);
    int jobsOn(const QString& queue, int which) const;
    // A job as the server lists it: its number, state and the printer's reasons.
    struct Job {
        int id = 0, state = 0;
        QStringList reasons;
    };
    QList<Job> jobsOf(const QString& queue) const;
    Job lastJobOf(const QString& queue) const;
    QString addRawQueue(const QString& prefix, const QString& backend, const QStringList& options = {});
    bool run(const QStringList& command, const QByteArray& input = {});
    void stop();
    QString logTail() const;

    QTemporaryDir base_;
    QString name_, key_, socket_, backendSettings_, lpadmin_, cupsd_, lpstat_;
    int queues_ = 0;
    QStringList sudo_;
    QProcess server_;
    QByteArray oldDestination_;
    bool hadDestination_ = false, redirected_ = false, running_ = false, mounted_ = false;
    bool history_ = true, lateRecords_ = false, quickReload_ = false;
    QString problem_;
};

} // namespace orv::test
