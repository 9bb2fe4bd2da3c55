/*
 * Sets up a private CUPS server inside a temporary folder, with a cups-pdf queue as its default
 * destination and three shell-script backends the tests control through files, and gives tests
 * ways to drive and inspect it. start() checks for the tools and for root or password-less sudo,
 * builds the folder tree and settings, launches cupsd through launch(), adds the queue, and points
 * libcups and LPDEST at the server. stop(), also run by the destructor, undoes each step that its
 * flags record. Every method shares base_, socket_ and the sudo_ prefix that asRoot adds, and a
 * failing step leaves its reason in problem_. Queries open a connection of their own per call.
 */
#include "cupsqueue.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <cups/cups.h>
#include <unistd.h>

namespace orv::test {

namespace {

// Returns the first path, in list order, that exists, or an empty string when none does; start()
// reads empty as the component being absent.
QString firstExisting(const QStringList& paths)
{
    for (const QString& p : paths)
        if (QFileInfo::exists(p))
            return p;
    return {};
}

// Searches only these four system folders, not PATH, and returns an empty string when the program
// is not there.
QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, {u"/usr/sbin"_qs, u"/usr/bin"_qs, u"/sbin"_qs, u"/bin"_qs});
}

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    // Truncates any existing file; true only when it opened and every UTF-8 byte was written, and
    // the && skips the write when opening fails.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

CupsPdfQueue::CupsPdfQueue()
{
    // The process id keeps queue names and the cups-pdf settings file under /etc/cups apart
    // between runs on one machine: pid 4242 gives OrvantaProva4242 and orvantaprova4242.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    name_ = u"OrvantaProva"_qs + pid;
    key_ = u"orvantaprova"_qs + pid;
}

CupsPdfQueue::~CupsPdfQueue() { stop(); }

// sudo_ is empty when the process is already root, so the command then runs unchanged; otherwise
// {"kill", "-HUP", "5123"} becomes {sudo, "-n", "kill", "-HUP", "5123"}.
QStringList CupsPdfQueue::asRoot(const QStringList& command) const { return sudo_ + command; }

// Allows 10 s to start and 60 s to finish, and succeeds only on a normal exit with code 0; merged
// channels put the tool's stderr into problem_. command must not be empty.
bool CupsPdfQueue::run(const QStringList& command, const QByteArray& input)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForStarted(10000)) {
        problem_ = command.first() + u" does not start"_qs;
        return false;
    }
    if (!input.isEmpty())
        p.write(input);
    // Closing the write channel even without input gives programs that read stdin, such as tee,
    // their end of file, so they do not wait until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        problem_ = command.join(u' ') + u" failed: "_qs + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

// Unavailable means this machine cannot host the server (no CUPS tools, no root or password-less
// sudo, cupsd not starting or exiting at once); Failed means setup was possible but a later step
// went wrong.
CupsPdfQueue::State CupsPdfQueue::start()
{
    const QString cupsd = tool(u"cupsd"_qs), lpadmin = tool(u"lpadmin"_qs), lpstat = tool(u"lpstat"_qs);
    if (cupsd.isEmpty() || lpadmin.isEmpty() || lpstat.isEmpty()) {
        problem_ = u"no CUPS server on this machine (scripts/setup installs cups)"_qs;
        return State::Unavailable;
    }
    // "sudo -n true" fails instead of prompting when a password would be needed, so it tests for
    // password-less sudo; a missing sudo is caught first by the short-circuit below.
    if (geteuid() != 0) {
        const QString sudo = tool(u"sudo"_qs);
        QProcess probe;
        if (!sudo.isEmpty()) {
            probe.start(sudo, {u"-n"_qs, u"true"_qs});
            probe.waitForFinished(10000);
        }
        if (sudo.isEmpty() || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            problem_ = u"the cups-pdf backend needs a CUPS server started as root: run the tests as root or "
                       u"with password-less sudo"_qs;
            return State::Unavailable;
        }
        // From here on asRoot prefixes every privileged command with sudo, including cupsd itself
        // in launch().
        sudo_ = {sudo, u"-n"_qs};
    }
    const QString serverBin = firstExisting({u"/usr/lib/cups"_qs, u"/usr/libexec/cups"_qs});
    const QString ppd = firstExisting({u"/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"_qs,
                                       u"/usr/share/ppd/cups-pdf/CUPS-PDF_noopt.ppd"_qs,
                                       u"/usr/share/cups/model/CUPS-PDF_opt.ppd"_qs});
    // A missing cups-pdf backend or PPD gives Failed rather than Unavailable.
    if (serverBin.isEmpty() || !QFileInfo::exists(serverBin + u"/backend/cups-pdf"_qs) || ppd.isEmpty()) {
        problem_ = u"the cups-pdf printer is not installed (scripts/setup installs printer-driver-cups-pdf)"_qs;
        return State::Failed;
    }
    if (!base_.isValid()) {
        problem_ = u"no temporary folder"_qs;
        return State::Failed;
    }

    // The filters run as the server's own user, who must reach the spool and the
    // temporary files under the folder.
    const QDir dir(base_.path());
    // Mode 0755 on the base folder lets other users traverse it and read from it without writing.
    QFile::setPermissions(base_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // mkpath of "serverbin/backend" also creates "serverbin".
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "out", "backendspool", "serverbin/backend"})
        dir.mkpath(QString::fromLatin1(sub));
    // Mode 1777 lets every user create files in tmp, while the sticky bit lets each delete only
    // their own.
    QProcess::execute(u"chmod"_qs, {u"1777"_qs, dir.filePath(u"tmp"_qs)});

    // The server's programs are the system's, and its backends too, with three of the
    // test's own: a printer that fails every job (and counts its tries), one that keeps its
    // jobs until released, and one that takes the whole job at once and then keeps it
    // until released.
    const QString ownBin = dir.filePath(u"serverbin"_qs);
    // Each system server-bin subfolder except backend is linked whole, and each system backend is
    // then linked one by one, so the test's scripts sit beside the real backends without touching
    // the system folder.
    for (const QFileInfo& entry : QDir(serverBin).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.fileName() != u"backend"_qs)
            QFile::link(entry.absoluteFilePath(), ownBin + u'/' + entry.fileName());
    for (const QFileInfo& entry : QDir(serverBin + u"/backend"_qs).entryInfoList(QDir::Files))
        QFile::link(entry.absoluteFilePath(), ownBin + u"/backend/"_qs + entry.fileName());
    // The wait loop below checks for this flag every 0.1 s, for at most 600 rounds (about 60 s),
    // and prints its DEBUG line every fifth round, about twice a second; releaseWaiting creates
    // the flag and resetWaiting removes it.
    const QString waitFlag = dir.filePath(u"tmp/rilascia"_qs);
    // The taking printer reads the whole document, tells the server it has it, and then
    // prints until released; what it received is told in a file written in one step.
    const QString taken = dir.filePath(u"tmp/ricevuti"_qs);
    // While it waits the printer tells the server it is there now and then, as a printer's
    // backend does: a server about to reload checks whether its jobs are done only when
    // something wakes it.
    const QString waitLoop =
        u"n=0\nwhile [ ! -e %1 ] && [ $n -lt 600 ]; do\n  sleep 0.1; n=$((n+1))\n"
        u"  [ $((n % 5)) -ne 0 ] || echo 'DEBUG: in attesa' >&2\ndone\n"_qs.arg(waitFlag);
    // Run with no arguments, each script prints its "direct" device line, the way CUPS discovers
    // backends. With a job, orvantaguasto appends a newline to tmp/guasti and exits 1;
    // orvantaattesa waits and then drains stdin when no file argument came; orvantaconsegna counts
    // the bytes of argument 6 or of stdin, reports the state reason, writes the count through a
    // temporary file and mv so no reader sees it half-written, and then waits.
    const bool backends =
        writeText(ownBin + u"/backend/orvantaguasto"_qs,
                  u"#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct orvantaguasto \"Unknown\" \"Guasto di prova\"'; exit 0; }\n"
                  u"echo 'ERROR: guasto di prova' >&2\necho >> %1\nexit 1\n"_qs.arg(dir.filePath(u"tmp/guasti"_qs)))
        && writeText(ownBin + u"/backend/orvantaattesa"_qs,
                     u"#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct orvantaattesa \"Unknown\" \"Attesa di prova\"'; exit 0; }\n"_qs
                         + waitLoop + u"[ $# -ge 6 ] || cat > /dev/null\nexit 0\n"_qs)
        && writeText(ownBin + u"/backend/orvantaconsegna"_qs,
                     u"#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct orvantaconsegna \"Unknown\" \"Consegna di prova\"'; exit 0; }\n"
                     u"if [ $# -ge 6 ]; then c=$(wc -c < \"$6\"); else c=$(wc -c); fi\n"
                     u"echo 'STATE: +cups-waiting-for-job-completed' >&2\n"
                     u"echo $c > %1.new && mv %1.new %1\n"_qs.arg(taken)
                         + waitLoop + u"exit 0\n"_qs);
    // Executable by everyone, so whichever user the server runs backends as can start them.
    for (const char* name : {"orvantaguasto", "orvantaattesa", "orvantaconsegna"})
        QFile::setPermissions(ownBin + u"/backend/"_qs + QString::fromLatin1(name),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                  | QFileDevice::ExeOther);
    if (!backends) {
        problem_ = u"cannot write the test's backends"_qs;
        return State::Failed;
    }

    // The socket is a file path: cupsd's Listen, lpadmin -h and httpConnect2 all accept one.
    socket_ = dir.filePath(u"cups.sock"_qs);
    const QString conf = dir.filePath(u"conf"_qs);
    const QString log = dir.filePath(u"log"_qs);
    // cups-files.conf sends every folder the server writes into the temporary tree, uses the log
    // folder for all three logs, and takes ServerBin from the copy holding the test backends.
    const bool written =
        writeSettings()
        && writeText(conf + u"/cups-files.conf"_qs,
                     u"ServerRoot %1\nRequestRoot %2\nCacheDir %3\nStateDir %4\nTempDir %5\n"
                     u"ErrorLog %6/error_log\nAccessLog %6/access_log\nPageLog %6/page_log\n"
                     // The list of queues it writes for older programs is its own, not the machine's.
                     u"Printcap %4/printcap\n"
                     u"ServerBin %7\nDataDir /usr/share/cups\nSandboxing Relaxed\n"_qs
                         .arg(conf, dir.filePath(u"spool"_qs), dir.filePath(u"cache"_qs), dir.filePath(u"state"_qs),
                              dir.filePath(u"tmp"_qs), log, ownBin));
    if (!written) {
        problem_ = u"cannot write the server's settings"_qs;
        return State::Failed;
    }
    // A server started through sudo gets its files as root's own, as confinement rules
    // for cupsd and cups-pdf expect of files under /tmp. The output folder stays the
    // user's: cups-pdf writes there as the user who printed.
    if (!sudo_.isEmpty()) {
        QStringList owned{tool(u"chown"_qs), u"-R"_qs, u"root:root"_qs};
        for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "backendspool", "serverbin"})
            owned << dir.filePath(QString::fromLatin1(sub));
        // run() has already put the reason into problem_.
        if (!run(asRoot(owned)))
            return State::Failed;
    }

    // cups-pdf reads its settings only from the system's CUPS folder, by the name its
    // device address gives; the queue's own file sends its output and logs here.
    backendSettings_ = u"/etc/cups/cups-pdf-%1.conf"_qs.arg(key_);
    // Out and AnonDirName name the same folder, so files from named and anonymous users both land
    // where pdfs() looks.
    const QString settings = u"Out %1\nAnonDirName %1\nSpool %2\nLog %3\nLogType 7\n"_qs.arg(
        dir.filePath(u"out"_qs), dir.filePath(u"backendspool"_qs), log);
    // tee, run as root, writes its stdin into /etc/cups. On failure the name is cleared, so stop()
    // does not delete a file this run never wrote.
    if (!run(asRoot({tool(u"tee"_qs), backendSettings_}), settings.toUtf8())) {
        backendSettings_.clear();
        return State::Failed;
    }

    cupsd_ = cupsd;
    lpstat_ = lpstat;
    // launch() leaves running_ true when cupsd started but did not answer within 60 s, which gives
    // Failed. It is false when cupsd did not start or stopped at once, which gives Unavailable.
    if (!launch())
        return running_ ? State::Failed : State::Unavailable;

    // cups-pdf takes PostScript. CUPS's default conversion (Ghostscript at the level 2 that
    // cups-pdf's description asks for) turns each composite TrueType font, which is all Qt's
    // PDF output holds, into a Type 3 font without its text; the cairo conversion keeps the
    // fonts as TrueType and the text readable.
    if (!run({lpadmin, u"-h"_qs, socket_, u"-p"_qs, name_, u"-E"_qs, u"-v"_qs, u"cups-pdf:/"_qs + key_, u"-P"_qs, ppd,
              u"-o"_qs, u"pdftops-renderer-default=pdftocairo"_qs})
        || !run({lpadmin, u"-h"_qs, socket_, u"-d"_qs, name_}))
        return State::Failed;

    // Stored only after the queue exists; addRawQueue and removeQueue depend on it.
    lpadmin_ = lpadmin;
    // Points libcups's default connection at the socket; waitForPdfs uses it through
    // CUPS_HTTP_DEFAULT.
    cupsSetServer(socket_.toLocal8Bit().constData());
    // A destination named in the environment would win over the server's default.
    hadDestination_ = qEnvironmentVariableIsSet("LPDEST");
    // Recording whether LPDEST was set at all lets stop() tell "unset" apart from "set but empty".
    oldDestination_ = qgetenv("LPDEST");
    qputenv("LPDEST", name_.toLocal8Bit());
    redirected_ = true;
    return State::Running;
}

// Rebuilt from history_, lateRecords_ and quickReload_ on every call, which is why the methods
// that change a flag restart the server afterwards. The allow-all Location and Policy let any
// local client manage jobs without authentication, MaxJobs 0 lifts the job limit, and a retry
// interval and limit of 1 keep retry-job queues quick.
bool CupsPdfQueue::writeSettings()
{
    QString settings =
        u"Listen %1\nLogLevel debug\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
        u"ErrorPolicy abort-job\nMaxJobs 0\nPreserveJobHistory %2\nJobRetryInterval 1\nJobRetryLimit 1\n"
        u"<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
        u"<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n"_qs
            .arg(socket_, history_ ? u"Yes"_qs : u"No"_qs);
    // Queues and jobs reach the disk at once, so that a server killed keeps them.
    if (!lateRecords_)
        settings += u"DirtyCleanInterval 0\n"_qs;
    // Set by stopJobsOnReload: a reloading server waits at most one second for active jobs.
    if (quickReload_)
        settings += u"ReloadTimeout 1\n"_qs;
    const QString file = QDir(base_.path()).filePath(u"conf/cupsd.conf"_qs);
    // Through sudo the server's settings are root's.
    if (!sudo_.isEmpty())
        return run(asRoot({tool(u"tee"_qs), file}), settings.toUtf8());
    // Without sudo the user writes the file directly.
    return writeText(file, settings);
}

// Starts the server on its settings and waits until it answers on its socket.
bool CupsPdfQueue::launch()
{
    const QString conf = QDir(base_.path()).filePath(u"conf"_qs);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList command = asRoot({cupsd_, u"-f"_qs, u"-c"_qs, conf + u"/cupsd.conf"_qs, u"-s"_qs,
                                        conf + u"/cups-files.conf"_qs});
    server_.start(command.first(), command.mid(1));
    if (!server_.waitForStarted(10000)) {
        problem_ = u"cupsd does not start"_qs;
        return false;
    }
    running_ = true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (server_.state() == QProcess::NotRunning) {
            // readAll also drains what the process printed, so the reason includes cupsd's own
            // words next to the log lines.
            problem_ = u"cupsd stopped at once: "_qs + QString::fromLocal8Bit(server_.readAll()) + logTail();
            running_ = false;
            return false;
        }
        QProcess probe;
        probe.start(lpstat_, {u"-h"_qs, socket_, u"-r"_qs});
        probe.waitForFinished(10000);
        if (probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
            && probe.readAllStandardOutput().contains("is running"))
            return true;
        // The elapsed time is checked after the probe, so the total wait can pass 60 s by up to
        // one probe.
        if (waited.elapsed() > 60000) {
            problem_ = u"cupsd does not answer on its socket: "_qs + logTail();
            return false;
        }
        QThread::msleep(100);
    }
}

// The server's own process: the one started, or the child of sudo that started it.
bool CupsPdfQueue::signalServer(const char* signal)
{
    if (!running_ || server_.state() == QProcess::NotRunning) {
        problem_ = u"the server does not run"_qs;
        return false;
    }
    QString pid = QString::number(server_.processId());
    if (!sudo_.isEmpty()) {
        QFile children(u"/proc/%1/task/%1/children"_qs.arg(pid));
        if (!children.open(QIODevice::ReadOnly)) {
            problem_ = u"cannot find the server under sudo"_qs;
            return false;
        }
        // simplified drops the trailing newline and section keeps the first pid: "5123 \n" gives
        // "5123".
        pid = QString::fromLatin1(children.readAll()).simplified().section(u' ', 0, 0);
    }
    return run(asRoot({tool(u"kill"_qs), u"-"_qs + QString::fromLatin1(signal), pid}));
}

// HUP makes cupsd reread its settings; running_ is left as it is.
bool CupsPdfQueue::reloadServer() { return signalServer("HUP"); }

bool CupsPdfQueue::stopServer()
{
    if (!signalServer("TERM"))
        return false;
    // server_ ends when cupsd does or, under sudo, when sudo exits after its child.
    if (!server_.waitForFinished(60000)) {
        problem_ = u"cupsd does not stop"_qs;
        return false;
    }
    running_ = false;
    return true;
}

bool CupsPdfQueue::killServer()
{
    // KILL gives cupsd no chance to save anything; only what DirtyCleanInterval 0 has already
    // written survives. running_ turns false even if the wait timed out.
    if (!signalServer("KILL"))
        return false;
    server_.waitForFinished(60000);
    running_ = false;
    return true;
}

bool CupsPdfQueue::startServer() { return launch(); }

// STOP freezes the server until thawServer sends CONT; stop() thaws it before terminating.
bool CupsPdfQueue::freezeServer() { return signalServer("STOP"); }

bool CupsPdfQueue::thawServer() { return signalServer("CONT"); }

bool CupsPdfQueue::keepNoJobHistory()
{
    // The flag is set first so that writeSettings picks it up between the stop and the start; the
    // chain ends at the first failure, which can leave the server stopped.
    history_ = false;
    return stopServer() && writeSettings() && startServer();
}

bool CupsPdfQueue::keepRecordsLate()
{
    lateRecords_ = true;
    return stopServer() && writeSettings() && startServer();
}

bool CupsPdfQueue::stopJobsOnReload()
{
    quickReload_ = true;
    return stopServer() && writeSettings() && startServer();
}

QString CupsPdfQueue::fullFolder()
{
    // Mounted once and reused on later calls: a 4 KiB tmpfs with mode 1777 that any user can write
    // to and that fills at once. mounted_ lets stop() unmount it, and an empty result means the
    // mount failed.
    const QString folder = QDir(base_.path()).filePath(u"pieno"_qs);
    if (!mounted_) {
        QDir().mkpath(folder);
        if (!run(asRoot({tool(u"mount"_qs), u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=4k,mode=1777"_qs,
                         u"orvantaprova"_qs, folder})))
            return {};
        mounted_ = true;
    }
    return folder;
}

// cupsreject makes the queue refuse new jobs while it keeps printing queued ones; resume() undoes
// both this and stopQueue.
bool CupsPdfQueue::refuseJobs() { return run(asRoot({tool(u"cupsreject"_qs), u"-h"_qs, socket_, name_})); }

bool CupsPdfQueue::stopQueue() { return stopQueue(name_); }

bool CupsPdfQueue::stopQueue(const QString& queue)
{
    return run(asRoot({tool(u"cupsdisable"_qs), u"-h"_qs, socket_, queue}));
}

bool CupsPdfQueue::resume()
{
    return run(asRoot({tool(u"cupsaccept"_qs), u"-h"_qs, socket_, name_}))
        && run(asRoot({tool(u"cupsenable"_qs), u"-h"_qs, socket_, name_}));
}

QString CupsPdfQueue::addRawQueue(const QString& prefix, const QString& backend, const QStringList& options)
{
    // One counter serves every prefix, so a first failing queue is OrvantaGuasto1 and a waiting
    // queue added next is OrvantaAttesa2. The counter advances even when lpadmin fails.
    const QString name = prefix + QString::number(++queues_);
    // No -P gives a raw queue, whose jobs reach the backend without filters; the device address is
    // the backend name plus ":/", such as "orvantaguasto:/".
    QStringList command{lpadmin_, u"-h"_qs, socket_, u"-p"_qs, name, u"-E"_qs, u"-v"_qs, backend + u":/"_qs};
    for (const QString& option : options)
        command << u"-o"_qs << option;
    return run(command) ? name : QString();
}

QString CupsPdfQueue::addFailingQueue(const QString& policy)
{
    return addRawQueue(u"OrvantaGuasto"_qs, u"orvantaguasto"_qs, {u"printer-error-policy="_qs + policy});
}

QString CupsPdfQueue::addWaitingQueue() { return addRawQueue(u"OrvantaAttesa"_qs, u"orvantaattesa"_qs); }

QString CupsPdfQueue::addHeldQueue()
{
    // Every job on this queue is held until something releases it, and once released it meets the
    // waiting backend.
    return addRawQueue(u"OrvantaRilascio"_qs, u"orvantaattesa"_qs, {u"job-hold-until-default=indefinite"_qs});
}

QString CupsPdfQueue::addTakingQueue() { return addRawQueue(u"OrvantaConsegna"_qs, u"orvantaconsegna"_qs); }

qint64 CupsPdfQueue::bytesTaken() const
{
    QFile f(QDir(base_.path()).filePath(u"tmp/ricevuti"_qs));
    // -1 while the taking backend has not yet written its count; the mv in that script means a
    // count that is there is always whole.
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 n = f.readAll().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

int CupsPdfQueue::failedTries() const
{
    QFile f(QDir(base_.path()).filePath(u"tmp/guasti"_qs));
    // One newline per failed try; 0 while the file does not exist.
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

// A single flag ends the wait of every queue whose backend uses the wait loop; a failed write is
// ignored.
void CupsPdfQueue::releaseWaiting() { writeText(QDir(base_.path()).filePath(u"tmp/rilascia"_qs), u"\n"_qs); }

void CupsPdfQueue::resetWaiting()
{
    // Through sudo the taking printer's count is root's.
    if (!sudo_.isEmpty())
        run(asRoot({tool(u"rm"_qs), u"-f"_qs, QDir(base_.path()).filePath(u"tmp/ricevuti"_qs)}));
    // Without sudo the user removes the file here; after the root rm above, this finds nothing
    // left. Removing the flag makes the next job wait again.
    QFile::remove(QDir(base_.path()).filePath(u"tmp/ricevuti"_qs));
    QFile::remove(QDir(base_.path()).filePath(u"tmp/rilascia"_qs));
}

// Runs as the current user, since the allow-all policy needs no root.
bool CupsPdfQueue::removeQueue(const QString& queue) { return run({lpadmin_, u"-h"_qs, socket_, u"-x"_qs, queue}); }

// Asked on a connection of its own: the one libcups keeps for this thread may have been
// dropped by a server that was stopped or frozen meanwhile.
int CupsPdfQueue::jobsOn(const QString& queue, int which) const
{
    // Blocking connection with a 30 s timeout; -1 when it cannot connect. Otherwise the count, or
    // libcups's own error value, is returned, and the job list is freed at once because only the
    // count is wanted; myjobs 0 counts every user's jobs.
    http_t* http = httpConnect2(socket_.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                1, 30000, nullptr);
    if (!http)
        return -1;
    cups_job_t* list = nullptr;
    const int n = cupsGetJobs2(http, &list, queue.toLocal8Bit().constData(), 0, which);
    cupsFreeJobs(n, list);
    httpClose(http);
    return n;
}

int CupsPdfQueue::activeJobs(const QString& queue) const { return jobsOn(queue, CUPS_WHICHJOBS_ACTIVE); }

int CupsPdfQueue::knownJobs(const QString& queue) const { return jobsOn(queue, CUPS_WHICHJOBS_ALL); }

int CupsPdfQueue::jobCount() const { return jobsOn(name_, CUPS_WHICHJOBS_ALL); }

namespace {

// What the server answers to Request, on a connection of its own; nullptr when it does not.
ipp_t* ask(const QString& socket, ipp_t* request)
{
    // Owns the request: it is deleted here when connecting fails, and cupsDoRequest frees it
    // otherwise. The caller must ippDelete the response.
    http_t* http = httpConnect2(socket.toLocal8Bit().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED,
                                1, 30000, nullptr);
    if (!http) {
        ippDelete(request);
        return nullptr;
    }
    ipp_t* response = cupsDoRequest(http, request, "/");
    httpClose(http);
    return response;
}

ipp_t* request(ipp_op_t operation, const char* uri)
{
    ipp_t* r = ippNewRequest(operation);
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    // libcups's user name is sent with every request made through here.
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return r;
}

// The server finds the queue by the path; "localhost" is only the host part of the URI.
QByteArray queueUri(const QString& queue) { return "ipp://localhost/printers/" + queue.toUtf8(); }

} // namespace

// In a Get-Jobs answer each job's attributes are separated by an attribute without a name, so
// take() stores the job collected so far at each separator and once more at the end. Groups
// without a positive id, such as the operation group, are dropped. With no answer the list is
// empty.
QList<CupsPdfQueue::Job> CupsPdfQueue::jobsOf(const QString& queue) const
{
    QList<Job> jobs;
    ipp_t* r = request(IPP_OP_GET_JOBS, queueUri(queue).constData());
    ippAddString(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "job-state", "job-printer-state-reasons"};
    ippAddStrings(r, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = ask(socket_, r);
    Job job;
    auto take = [&] {
        if (job.id > 0)
            jobs << job;
        job = {};
    };
    for (ipp_attribute_t* a = response ? ippFirstAttribute(response) : nullptr; a; a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (!name) {
            take();
            continue;
        }
        if (qstrcmp(name, "job-id") == 0)
            job.id = ippGetInteger(a, 0);
        else if (qstrcmp(name, "job-state") == 0)
            job.state = ippGetInteger(a, 0);
        else if (qstrcmp(name, "job-printer-state-reasons") == 0)
            for (int i = 0; i < ippGetCount(a); ++i)
                job.reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
    }
    take();
    ippDelete(response);
    return jobs;
}

CupsPdfQueue::Job CupsPdfQueue::lastJobOf(const QString& queue) const
{
    Job last;
    // The highest id is the newest job; with no jobs the default Job comes back.
    for (const Job& job : jobsOf(queue))
        if (job.id > last.id)
            last = job;
    return last;
}

bool CupsPdfQueue::toldWhole(const QString& queue) const
{
    const Job job = lastJobOf(queue);
    // True once the taking backend has printed its STATE line while the job is still processing,
    // that is, after it has read the whole document.
    return job.state == IPP_JSTATE_PROCESSING && job.reasons.contains(u"cups-waiting-for-job-completed"_qs);
}

int CupsPdfQueue::lastJob(const QString& queue) const { return lastJobOf(queue).id; }

int CupsPdfQueue::lastJobState(const QString& queue) const { return lastJobOf(queue).state; }

bool CupsPdfQueue::holdJob(const QString& queue)
{
    const int id = lastJob(queue);
    if (id <= 0) {
        problem_ = u"no job to hold on "_qs + queue;
        return false;
    }
    // Run as root so that a job belonging to any user can be held.
    return run(asRoot({tool(u"lp"_qs), u"-h"_qs, socket_, u"-i"_qs, QString::number(id), u"-H"_qs, u"hold"_qs}));
}

int CupsPdfQueue::otherClientsJob(const QString& queue)
{
    const QString file = QDir(base_.path()).filePath(u"altro.txt"_qs);
    if (!writeText(file, u"altro cliente\n"_qs)) {
        problem_ = u"cannot write the other client's document"_qs;
        return 0;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Runs as the current user and not through asRoot, as a second client would; -H hold keeps the
    // job from printing.
    p.start(tool(u"lp"_qs), {u"-h"_qs, socket_, u"-d"_qs, queue, u"-H"_qs, u"hold"_qs, u"-t"_qs, u"Altro"_qs, file});
    p.waitForFinished(60000);
    const QString told = QString::fromLocal8Bit(p.readAll());
    // lp says "request id is <queue>-<number> (1 file(s))".
    const int id = told.section(u' ', 3, 3).section(u'-', -1).toInt();
    if (id <= 0)
        problem_ = u"lp did not print: "_qs + told;
    return id;
}

int CupsPdfQueue::withdrawnJobs(const QString& queue) const
{
    const QList<Job> jobs = jobsOf(queue);
    return int(std::count_if(jobs.begin(), jobs.end(), [](const Job& job) { return job.state == IPP_JSTATE_CANCELED; }));
}

int CupsPdfQueue::subscriptions() const
{
    ipp_t* r = request(IPP_OP_GET_SUBSCRIPTIONS, "ipp://localhost/");
    // A false my-subscriptions asks for every user's subscriptions, and each one carries a single
    // notify-subscription-id, so counting those counts the subscriptions.
    ippAddBoolean(r, IPP_TAG_OPERATION, "my-subscriptions", 0);
    ipp_t* response = ask(socket_, r);
    if (!response)
        return -1;
    int n = 0;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response))
        n += ippGetName(a) && qstrcmp(ippGetName(a), "notify-subscription-id") == 0;
    ippDelete(response);
    return n;
}

QStringList CupsPdfQueue::pdfs() const
{
    QStringList files;
    // Recursive, so files in per-user subfolders of out count too; sorting gives a stable order.
    QDirIterator it(QDir(base_.path()).filePath(u"out"_qs), {u"*.pdf"_qs}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

std::optional<QStringList> CupsPdfQueue::waitForPdfs(int jobs)
{
    const QByteArray queue = name_.toLocal8Bit();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        cups_job_t* list = nullptr;
        // Uses the default connection that start() aimed at the socket, and only for the main
        // queue.
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, queue.constData(), 0, CUPS_WHICHJOBS_ALL);
        int done = 0;
        QString failed;
        for (int i = 0; i < n; ++i) {
            // Stopped, canceled and aborted all rank at or above IPP_JSTATE_STOPPED, so any of
            // them ends the wait with a failure at once.
            if (list[i].state == IPP_JSTATE_COMPLETED)
                ++done;
            else if (list[i].state >= IPP_JSTATE_STOPPED)
                failed = u"job %1 of the queue did not complete (state %2)"_qs.arg(list[i].id).arg(int(list[i].state));
        }
        cupsFreeJobs(n, list);
        if (!failed.isEmpty()) {
            problem_ = failed + logTail();
            return std::nullopt;
        }
        // With jobs = 2, two completed jobs end the wait, while one completed and one processing
        // polls again 200 ms later, for up to three minutes.
        if (n >= jobs && done == n)
            break;
        if (waited.elapsed() > 180000) {
            problem_ = u"the queue has done %1 of %2 jobs after three minutes"_qs.arg(done).arg(jobs) + logTail();
            return std::nullopt;
        }
        QThread::msleep(200);
    }
    return pdfs();
}

// Reads cupsd's error_log and cups-pdf's log for the main queue, keeping error lines and "Job "
// lines, the last 15 of each file. A leading newline lets callers append the result to a message;
// it is empty when nothing matched.
QString CupsPdfQueue::logTail() const
{
    QStringList tail;
    for (const QString& name : {u"error_log"_qs, u"cups-pdf-"_qs + name_ + u"_log"_qs}) {
        QFile f(QDir(base_.path()).filePath(u"log/"_qs + name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QStringList lines;
        for (const QString& line : QString::fromLocal8Bit(f.readAll()).split(u'\n'))
            if (line.startsWith(u"E "_qs) || line.contains(u"[ERROR]"_qs) || line.contains(u"Job "_qs))
                lines << line;
        tail += lines.mid(std::max<qsizetype>(0, lines.size() - 15));
    }
    return tail.isEmpty() ? QString() : u"\n"_qs + tail.join(u'\n');
}

// Each flag is cleared once its step is undone, so a second call, such as the destructor's after
// an explicit stop(), repeats nothing. The results of the root commands are not checked here.
void CupsPdfQueue::stop()
{
    if (redirected_) {
        cupsSetServer(nullptr);
        if (hadDestination_)
            qputenv("LPDEST", oldDestination_);
        else
            qunsetenv("LPDEST");
        redirected_ = false;
    }
    if (running_) {
        // A frozen server takes no signal but the one that lets it go on.
        thawServer();
        server_.terminate();
        // SIGKILL follows only if the process has not ended 15 s after SIGTERM.
        if (!server_.waitForFinished(15000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
        running_ = false;
    }
    if (mounted_) {
        run(asRoot({tool(u"umount"_qs), QDir(base_.path()).filePath(u"pieno"_qs)}));
        mounted_ = false;
    }
    if (!backendSettings_.isEmpty()) {
        run(asRoot({tool(u"rm"_qs), u"-f"_qs, backendSettings_}));
        backendSettings_.clear();
    }
    // A server started through sudo leaves files of root's in the folder.
    if (!sudo_.isEmpty() && base_.isValid())
        run(asRoot({tool(u"rm"_qs), u"-rf"_qs, base_.path()}));
}

} // namespace orv::test
