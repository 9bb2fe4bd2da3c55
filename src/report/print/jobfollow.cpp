#include "report/print/jobfollow.h"

#include "report/base/errors.h"
#include "report/print/printservice.h"

namespace orv::report {

namespace {

// How long the windows run between two checks whether the server has answered.
constexpr int kPumpInterval = 50;

QString notPrinted(const QString& Reason)
{
    return QStringLiteral("Il documento non \u00e8 stato stampato: %1.").arg(Reason);
}

// The printer's own words after a reason, when it has any.
QString withPrinterWords(const QString& Reason, const QString& PrinterSays)
{
    return PrinterSays.isEmpty() ? Reason : QStringLiteral("%1 (la stampante dice: \"%2\")").arg(Reason, PrinterSays);
}

// One print from the hand-over to its end: what the window shows, and whether the user
// has stopped waiting.
class Follower {
public:
    Follower(const QString& Printer, JobSpooler& Spooler, const JobWaitTurn& Wait, const JobFollowBounds& Bounds)
        : m_printer(Printer), m_spooler(Spooler), m_wait(Wait), m_bounds(Bounds)
    {
    }

    void run()
    {
        try {
            follow();
        } catch (...) {
            m_spooler.Close(pump());
            throw;
        }
        m_spooler.Close(pump());
    }

private:
    void follow()
    {
        m_message = QStringLiteral("Invio del documento a \"%1\"...").arg(m_printer);
        m_spooler.HandOver(pump());
        int looks = 0, silent = 0;
        for (;;) {
            if (m_stopped)
                withdrawAsked();
            const JobStatus s = m_spooler.Look(pump());
            ++looks;
            if (m_stopped)
                withdrawAsked();
            if (!s.answered) {
                // A server that restarts or reloads answers again soon; one that never
                // does leaves the end of the job unknown, and the job where it is.
                if (++silent >= m_bounds.MaxSilentLooks)
                    throw PrintNotice(
                        QStringLiteral("Attenzione: non si sa se il documento sia stato stampato, perch\u00e9 il sistema "
                                       "di stampa non risponde. Il lavoro \u00e8 rimasto nella coda della stampante \"%1\": "
                                       "controllarla prima di stampare di nuovo.")
                            .arg(m_printer));
                pause(QStringLiteral("Il sistema di stampa non risponde: nuova richiesta per \"%1\"...").arg(m_printer),
                      m_bounds.SilentInterval);
                continue;
            }
            silent = 0;
            if (s.state == JobStatus::Completed)
                return;
            // A printer that fails and is tried again at once says why only for a moment of
            // each try, and a look often falls between two of them: what it said last stays
            // shown until it says something else.
            if (!s.printerSays.isEmpty())
                m_printerSays = s.printerSays;
            noteWhole(s);
            ended(s);
            if (looks >= m_bounds.MaxLooks)
                throw PrintNotice(withPrinterWords(
                    QStringLiteral("Attenzione: la stampante \"%1\" non ha ancora stampato il documento, che resta nella "
                                   "sua coda e sar\u00e0 stampato appena possibile")
                        .arg(m_printer),
                    m_printerSays) + u'.');
            QString message = s.state == JobStatus::Processing
                                  ? QStringLiteral("Stampa su \"%1\" in corso...").arg(m_printer)
                                  : QStringLiteral("In attesa della stampante \"%1\"...").arg(m_printer);
            if (!m_printerSays.isEmpty())
                message += QStringLiteral("\nLa stampante dice: \"%1\"").arg(m_printerSays);
            pause(message, m_bounds.LookInterval);
        }
    }

    std::function<void()> pump()
    {
        return [this] {
            if (!m_wait(m_message, kPumpInterval))
                m_stopped = true;
        };
    }

    void pause(const QString& Message, int Interval)
    {
        m_message = Message;
        if (!m_wait(m_message, Interval))
            m_stopped = true;
    }

    void noteWhole(const JobStatus& s)
    {
        if (s.sentWhole && !m_hadWhole) {
            m_hadWhole = true;
            m_wholeFrom = s.startedAt;
        }
    }

    // Raises the end the job has come to, if it has come to one short of completing.
    void ended(const JobStatus& s)
    {
        if (s.lost)
            throw PrintNotice(lost());
        // A server started again with the job on its disk sends it to the printer anew, and
        // tells a new time it started sending it (in whole seconds: one sent again within
        // the second it was first sent cannot be told apart).
        if (m_hadWhole && s.state == JobStatus::Processing && s.startedAt != 0 && s.startedAt != m_wholeFrom)
            afterWhole(QStringLiteral("il lavoro \u00e8 stato inviato di nuovo alla stampante"), true);
        // A queue removed takes its jobs with it, whatever state they were left in.
        if (s.queueGone) {
            afterWhole(QStringLiteral("la stampante \u00e8 stata tolta dal sistema di stampa"), false);
            throw Error(notPrinted(
                QStringLiteral("la stampante \"%1\" \u00e8 stata tolta dal sistema di stampa prima di stampare il lavoro")
                    .arg(m_printer)));
        }
        switch (s.state) {
        case JobStatus::Unknown:
            throw PrintNotice(forgotten());
        case JobStatus::Canceled:
            afterWhole(QStringLiteral("il lavoro \u00e8 stato annullato"), false);
            throw Error(notPrinted(QStringLiteral("il lavoro su \"%1\" \u00e8 stato annullato").arg(m_printer)));
        case JobStatus::Aborted:
            afterWhole(QStringLiteral("il lavoro \u00e8 stato interrotto per un errore"), false);
            throw Error(notPrinted(withPrinterWords(
                QStringLiteral("la stampante \"%1\" ha interrotto il lavoro per un errore").arg(m_printer), m_printerSays)));
        case JobStatus::Stopped:
            afterWhole(QStringLiteral("il lavoro si \u00e8 fermato"), true);
            withdrawFailed(withPrinterWords(QStringLiteral("il lavoro su \"%1\" si \u00e8 fermato").arg(m_printer),
                                            m_printerSays));
        case JobStatus::Held:
            // Held before it ever started: the queue or the user keeps jobs until they are
            // released at the printer. Held after a try: it failed, and waits for a retry
            // or for someone to clear it.
            if (!s.started)
                throw PrintNotice(QStringLiteral("Attenzione: il documento \u00e8 nella coda della stampante \"%1\" in "
                                                 "attesa di essere rilasciato: sar\u00e0 stampato quando verr\u00e0 "
                                                 "rilasciato alla stampante.")
                                      .arg(m_printer));
            afterWhole(QStringLiteral("il lavoro \u00e8 stato trattenuto in coda"), true);
            withdrawFailed(withPrinterWords(QStringLiteral("il lavoro su \"%1\" \u00e8 trattenuto in coda").arg(m_printer),
                                            m_printerSays));
        case JobStatus::Pending:
            // Put back in the queue after the printer had it whole (a reload of the server,
            // a retry), the job would be sent to the printer a second time.
            if (!s.queueStopped)
                afterWhole(QStringLiteral("il lavoro \u00e8 tornato in attesa nella coda"), true);
            break;
        default:
            break;
        }
        // A queue that stopped with the job on it (its error policy stops the printer)
        // would keep the job until someone starts it again.
        if (s.queueStopped) {
            afterWhole(QStringLiteral("la stampante si \u00e8 fermata"), true);
            withdrawFailed(
                withPrinterWords(QStringLiteral("la stampante \"%1\" si \u00e8 fermata").arg(m_printer), m_printerSays));
        }
    }

    // What the user reads when the printer had the whole document before What happened.
    QString hadWhole(const QString& What) const
    {
        return QStringLiteral("Attenzione: la stampante \"%1\" aveva gi\u00e0 ricevuto tutto il documento quando %2: il "
                              "documento potrebbe essere stato stampato.")
            .arg(m_printer, What);
    }

    // Once the printer has had the whole document it may well print it, whatever becomes of
    // the job afterwards: the program withdraws nothing, and tells where the job still
    // waits to be sent again.
    void afterWhole(const QString& What, bool Queued) const
    {
        if (!m_hadWhole)
            return;
        QString told = hadWhole(withPrinterWords(What, m_printerSays));
        if (Queued)
            told += QStringLiteral(" Il lavoro \u00e8 rimasto nella sua coda e potrebbe essere stampato un'altra volta: "
                                   "controllarla prima di stampare di nuovo.");
        throw PrintNotice(told);
    }

    QString lost() const
    {
        return QStringLiteral("Attenzione: non si sa se il documento sia stato stampato, perch\u00e9 il sistema di stampa "
                              "ha perso il lavoro inviato alla stampante \"%1\": controllarla prima di stampare di nuovo.")
            .arg(m_printer);
    }

    // The server no longer knows the job and has not told how it ended.
    QString forgotten() const
    {
        return QStringLiteral("Attenzione: il documento \u00e8 stato inviato alla stampante \"%1\", ma il sistema di "
                              "stampa non ha pi\u00f9 notizia del lavoro e non dice se la stampa \u00e8 andata a buon fine.")
            .arg(m_printer);
    }

    // A job that failed is not left to come out later; when it cannot be withdrawn the
    // user is told that it may.
    [[noreturn]] void withdrawFailed(const QString& Reason)
    {
        m_message = QStringLiteral("Ritiro della stampa da \"%1\"...").arg(m_printer);
        const Withdrawal w = m_spooler.Withdraw(pump());
        if (w == Withdrawal::NoAnswer || w == Withdrawal::Refused)
            throw PrintNotice(QStringLiteral("Attenzione: il documento non \u00e8 stato stampato: %1. Il lavoro \u00e8 "
                                             "rimasto in coda, perch\u00e9 %2: potrebbe essere stampato pi\u00f9 tardi.")
                                  .arg(Reason, whyNotWithdrawn(w)));
        throw Error(notPrinted(Reason));
    }

    // The user's Cancel withdraws the job while it waits to be sent: once the printer has
    // the whole document, it may well come out.
    [[noreturn]] void withdrawAsked()
    {
        m_message = QStringLiteral("Ritiro della stampa da \"%1\"...").arg(m_printer);
        const QString interrupted = notPrinted(QStringLiteral("la stampa su \"%1\" \u00e8 stata interrotta").arg(m_printer));
        const QString mayBePrinted = hadWhole(QStringLiteral("la stampa \u00e8 stata interrotta"));
        const JobStatus s = m_spooler.Look(pump());
        Withdrawal w = Withdrawal::NoAnswer;
        if (s.answered) {
            if (s.lost)
                throw PrintNotice(lost());
            if (s.state == JobStatus::Unknown && !s.queueGone)
                throw PrintNotice(forgotten());
            noteWhole(s);
            if (s.state == JobStatus::Completed || s.sentWhole)
                throw PrintNotice(mayBePrinted);
            if (s.queueGone || s.state == JobStatus::Canceled || s.state == JobStatus::Aborted) {
                if (m_hadWhole)
                    throw PrintNotice(mayBePrinted);
                throw Error(interrupted);
            }
            w = m_spooler.Withdraw(pump());
        }
        switch (w) {
        case Withdrawal::Withdrawn:
            // Back in the queue after the printer had it whole, the job is not sent a
            // second time; the first may already be printed.
            if (m_hadWhole)
                throw PrintNotice(QStringLiteral("Attenzione: la stampa su \"%1\" \u00e8 stata interrotta e il lavoro "
                                                 "ritirato dalla coda, ma la stampante aveva gi\u00e0 ricevuto tutto il "
                                                 "documento: il documento potrebbe essere stato stampato.")
                                      .arg(m_printer));
            throw Error(interrupted);
        case Withdrawal::TooLate:
            throw PrintNotice(mayBePrinted);
        default:
            throw PrintNotice(QStringLiteral("Attenzione: la stampa su \"%1\" non si \u00e8 potuta interrompere, "
                                             "perch\u00e9 %2: il documento potrebbe essere stampato.")
                                  .arg(m_printer, whyNotWithdrawn(w)));
        }
    }

    static QString whyNotWithdrawn(Withdrawal w)
    {
        return w == Withdrawal::Refused ? QStringLiteral("il sistema di stampa non lo permette")
                                        : QStringLiteral("il sistema di stampa non risponde");
    }

    QString m_printer;
    JobSpooler& m_spooler;
    const JobWaitTurn& m_wait;
    const JobFollowBounds& m_bounds;
    QString m_message;
    QString m_printerSays; // the last thing the printer said of this job
    bool m_hadWhole = false; // the printer has had the whole document at some look
    qint64 m_wholeFrom = 0;  // when the server had started sending the job the printer had whole
    bool m_stopped = false;
};

JobFollowBounds& bounds()
{
    static JobFollowBounds b;
    return b;
}

} // namespace

const JobFollowBounds& jobFollowBounds() { return bounds(); }

void setJobFollowBounds(const JobFollowBounds& Bounds) { bounds() = Bounds; }

void followJob(const QString& Printer, JobSpooler& Spooler, const JobWaitTurn& Wait, const JobFollowBounds& Bounds)
{
    Follower(Printer, Spooler, Wait, Bounds).run();
}

} // namespace orv::report
