// Printing through a real CUPS queue: a delivery note and a list, printed the way a user
// prints them (the document window or the list's print command, then the print dialog's
// OK), reach a cups-pdf printer as a PDF whose texts can be found, whose fonts travel
// with it and whose words stand where the PDF export of the same pages puts them; a
// queue that refuses jobs or is stopped gets nothing, and the user is told. A job is
// followed to its real end, told truthfully whatever the printer or the server does
// meanwhile.
#include "cupsqueue.h"
#include "documents_quote_fixture.h"

#include "archive/lists.h"
#include "ddt/ddt.h"
#include "ddt/menuddt.h"
#include "printing/docpdf.h"
#include "printing/list.h"
#include "printing/printwriter.h"
#include "report/pages/previewpages.h"
#include "report/preview/jobwait.h"
#include "report/print/cupsjob.h"
#include "report/print/printers.h"
#include "report/print/printloop.h"
#include "report/print/printservice.h"

#include <QProcess>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QLineF>
#include <QRectF>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace orv::archive;
using namespace orv::ddt;
using namespace orv::report;
using namespace orv::script;
using namespace orv::shell;

using namespace orv::test;

namespace {

QString toolOutput(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What arrived at the printer.
struct ArrivedPdf {
    int pages = 0;
    QString text;
    QStringList fonts;        // font names as the file gives them
    QStringList notEmbedded;  // pdffonts' lines of fonts the file does not carry
};

ArrivedPdf readArrived(const QString& file)
{
    ArrivedPdf out;
    const QRegularExpressionMatch pages =
        QRegularExpression(u"Pages:\\s+(\\d+)"_qs).match(toolOutput(u"pdfinfo"_qs, {file}));
    out.pages = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    out.text = toolOutput(u"pdftotext"_qs, {file, u"-"_qs});
    // name, type, encoding, then emb, sub and uni as yes or no, then the object number.
    const QRegularExpression row(u"^(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"_qs);
    for (const QString& line : toolOutput(u"pdffonts"_qs, {file}).split(u'\n').mid(2)) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        out.fonts << m.captured(1);
        if (m.captured(2) != u"yes"_qs)
            out.notEmbedded << line;
    }
    return out;
}

bool hasFont(const ArrivedPdf& pdf, const QString& family)
{
    return std::any_of(pdf.fonts.begin(), pdf.fonts.end(), [&](const QString& f) { return f.contains(family); });
}

struct Word {
    QString text;
    QRectF box; // points from the page's top-left corner
};

struct WordPage {
    double width = 0, height = 0;
    std::vector<Word> words;
};

// The words of every page with their boxes, as pdftotext finds them.
std::vector<WordPage> wordsOf(const QString& file)
{
    std::vector<WordPage> pages;
    const QString html = toolOutput(u"pdftotext"_qs, {u"-bbox"_qs, file, u"-"_qs});
    const QRegularExpression page(u"<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"_qs);
    const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"_qs);
    for (const QString& part : html.split(u"</page>"_qs)) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        WordPage out{p.captured(1).toDouble(), p.captured(2).toDouble(), {}};
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            out.words.push_back({w.captured(5), QRectF(QPointF(w.captured(1).toDouble(), w.captured(2).toDouble()),
                                                       QPointF(w.captured(3).toDouble(), w.captured(4).toDouble()))});
        }
        pages.push_back(out);
    }
    return pages;
}

// The words of the export that the printed pages lack at their place, told as "page:
// word at x, y"; the pages must match in number and size. A landscape page reaches the
// portrait paper of the queue turned a quarter to the left, as a printer feeds it. A
// word's box follows the ascender and descender of the font as each file describes it,
// which CUPS's conversion describes anew: boxes may differ by a point or two, a word
// out of its line or its column by far more.
QStringList misplacedWords(const QString& exported, const QString& printed)
{
    constexpr double tolerance = 2.5;
    const std::vector<WordPage> want = wordsOf(exported), got = wordsOf(printed);
    if (want.size() != got.size())
        return {u"%1 pages exported, %2 printed"_qs.arg(want.size()).arg(got.size())};
    QStringList out;
    for (size_t p = 0; p < want.size(); ++p) {
        const bool turned = want[p].width > want[p].height && got[p].width < got[p].height;
        const double w = turned ? want[p].height : want[p].width, h = turned ? want[p].width : want[p].height;
        if (std::abs(w - got[p].width) > 1 || std::abs(h - got[p].height) > 1)
            out << u"page %1 is %2 x %3 printed, %4 x %5 exported"_qs.arg(p + 1)
                       .arg(got[p].width).arg(got[p].height).arg(want[p].width).arg(want[p].height);
        for (const Word& word : want[p].words) {
            const QRectF& b = word.box;
            const QPointF at = turned ? QPointF(b.top(), want[p].width - b.right()) : b.topLeft();
            QString nearest;
            double best = 1e9;
            for (const Word& g : got[p].words)
                if (g.text == word.text && QLineF(g.box.topLeft(), at).length() < best) {
                    best = QLineF(g.box.topLeft(), at).length();
                    nearest = u" (printed at %1, %2)"_qs.arg(g.box.left()).arg(g.box.top());
                }
            if (best > tolerance)
                out << u"%1: %2 at %3, %4%5"_qs.arg(p + 1).arg(word.text).arg(at.x()).arg(at.y()).arg(nearest);
        }
    }
    return out;
}

class CupsPrintTest : public TradeDocumentTest {
protected:
    std::unique_ptr<CupsPdfQueue> queue;
    int dialogs = 0;
    QString choose;  // the printer the print dialog is set to, when not empty
    QString offered; // the printer the print dialog last opened on
    QTemporaryDir exports;
    // The PDF export of the pages last printed, made just before they were printed.
    QString exported() const { return exports.filePath(u"export.pdf"_qs); }
    bool printed = false;

    void SetUp() override
    {
        TradeDocumentTest::SetUp();
        // The engine's own print driver, which prints on the system's printers, with the
        // program's page writer; each print leaves the export of its pages beside it.
        orv::printing::installPrintWriter();
        frxSetPrintDriver([this](TfrxPreviewPages* pages) {
            auto pdf = orv::printing::newDocumentExporter(orv::printing::PdfStreams::Compressed);
            pdf->SetFileName(exported());
            EXPECT_TRUE(pages->Report()->Export(pdf.get()));
            return printed = frxPrintPreparedPages(pages);
        });
        queue = std::make_unique<CupsPdfQueue>();
        switch (queue->start()) {
        case CupsPdfQueue::State::Unavailable:
            GTEST_SKIP() << "no CUPS server can run here: " << queue->problem().toStdString();
        case CupsPdfQueue::State::Failed:
            FAIL() << queue->problem().toStdString();
        case CupsPdfQueue::State::Running:
            break;
        }
        // The printer list is read again, now from the test's server.
        orv::report::setPrinterService(nullptr);
        whenShown(u"frxPrintDialog"_qs, [this](orv::platform::ui::Form& f) {
            ++dialogs;
            auto* printers = f.findChild<QComboBox*>(u"PrintersCB"_qs);
            ASSERT_NE(printers, nullptr);
            offered = printers->currentText();
            // The printer is chosen as a user does, by typing its name on the list.
            if (!choose.isEmpty()) {
                printers->setFocus();
                QTest::keyClicks(printers, choose);
                EXPECT_EQ(printers->currentText(), choose);
            }
            auto* ok = f.findChild<QPushButton*>(u"OkB"_qs);
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton, Qt::NoModifier, ok->rect().center());
        });
    }

    void TearDown() override
    {
        orv::report::setJobFollowBounds({});
        orv::report::setJobWaitMaker(orv::report::frxMakeJobWaitWindow);
        orv::report::setPageWriterMaker({});
        queue.reset();
        // Nothing read from the test's server stays in the printer list.
        orv::report::setPrinterService(nullptr);
        TradeDocumentTest::TearDown();
    }

    // The one PDF the queue wrote for the one print sent.
    ArrivedPdf arrived()
    {
        const std::optional<QStringList> files = queue->waitForPdfs(1);
        if (!files) {
            ADD_FAILURE() << queue->problem().toStdString();
            return {};
        }
        if (files->size() != 1) {
            ADD_FAILURE() << "files written by the queue: " << files->join(u", "_qs).toStdString();
            return {};
        }
        arrivedFile = files->first();
        return readArrived(arrivedFile);
    }
    QString arrivedFile;

    // What the export of the same pages holds is what arrived, at the same places and in
    // as many fonts (which CUPS's conversion names by the faces they carry).
    void expectAsExported(const ArrivedPdf& pdf)
    {
        EXPECT_EQ(misplacedWords(exported(), arrivedFile), QStringList());
        const ArrivedPdf want = readArrived(exported());
        EXPECT_EQ(pdf.fonts.size(), want.fonts.size())
            << pdf.fonts.join(u' ').toStdString() << " / " << want.fonts.join(u' ').toStdString();
    }

    void printDeliveryNote()
    {
        openEditor(frmAvvio->imgDDT, *frmMenuDDT, *frmDDT);
        show(*frmDDT, {{"txtNumFatt", "7"},
                       {"txtData", "15/03/2026"},
                       {"txtCliente", "Verdi Luca"},
                       {"txtNote", "Consegna al piano"}});
        typeRow(*frmDDT, 3, "4", "TUBO-16", "Tubo multistrato 16 mm", "2,50", "5");
        click(frmDDT->cmdCalcola);
        confirmThrough(frmDDT->cmdStampa, u"frmStampaDDT"_qs);
    }

    // The list printed through the print dialog on the printer `choose`.
    void printList()
    {
        orv::printing::SummaryReport layout;
        ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo Clienti da ricontattare"_qs, listLines()));
    }

    // The texts of the warnings shown so far: what became of a print that is not known to
    // have failed.
    QStringList warnings() const
    {
        QStringList out;
        for (const MessageCall& call : messages.calls)
            if (call.kind == MessageCall::Warning)
                out << call.text;
        return out;
    }

    // Adds a queue to the server and has the printer list read it.
    QString added(const QString& name)
    {
        EXPECT_FALSE(name.isEmpty()) << queue->problem().toStdString();
        orv::report::setPrinterService(nullptr);
        return name;
    }

    QStringList listLines() const
    {
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << u"RIGA %1 CLIENTE DI PROVA"_qs.arg(i, 4, 10, QChar(u'0'));
        return lines;
    }
};

} // namespace

TEST_F(CupsPrintTest, DeliveryNoteArrivesWithItsTextsAndEmbeddedFonts)
{
    printDeliveryNote();
    EXPECT_TRUE(printed);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(engineErrors(), QStringList());

    const ArrivedPdf pdf = arrived();
    EXPECT_EQ(pdf.pages, 1);
    for (const char* piece : {"Documento di Trasporto n. 7", "Verdi Luca", "Tubo multistrato 16 mm", "TOT. DDT",
                              "FIRMA DI CHI RITIRA LA MERCE:"})
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(piece))) << piece << "\n" << pdf.text.toStdString();
    EXPECT_TRUE(hasFont(pdf, u"LiberationSans"_qs)) << pdf.fonts.join(u' ').toStdString();
    EXPECT_EQ(pdf.notEmbedded, QStringList());
    expectAsExported(pdf);
}

TEST_F(CupsPrintTest, ListOf120LinesArrivesOnThreePagesWithItsTextsAndEmbeddedFonts)
{
    const QStringList lines = listLines();
    orv::printing::SummaryReport layout;
    ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo Clienti da ricontattare"_qs, lines));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(engineErrors(), QStringList());

    const ArrivedPdf pdf = arrived();
    EXPECT_EQ(pdf.pages, 3);
    for (const QString& piece : {u"Riepilogo Clienti da ricontattare"_qs, lines[0], lines[59], lines[119],
                                 u"Stampa eseguita in data"_qs})
        EXPECT_TRUE(pdf.text.contains(piece)) << piece.toStdString() << "\n" << pdf.text.toStdString();
    EXPECT_TRUE(hasFont(pdf, u"LiberationMono"_qs)) << pdf.fonts.join(u' ').toStdString();
    EXPECT_EQ(pdf.notEmbedded, QStringList());
    expectAsExported(pdf);
}

// Pages scaled to the sheet are drawn through the printer's engine, not written whole;
// they reach the queue through the same checked job.
TEST_F(CupsPrintTest, ScaledListArrivesWithItsTexts)
{
    const QStringList lines = listLines();
    orv::printing::SummaryReport layout;
    layout.report().PrintOptions()->SetPrintMode(pmScale);
    ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo Clienti da ricontattare"_qs, lines));
    EXPECT_TRUE(printed);
    EXPECT_EQ(engineErrors(), QStringList());

    const ArrivedPdf pdf = arrived();
    EXPECT_EQ(pdf.pages, 3);
    for (const QString& piece : {lines[0], lines[59], lines[119]})
        EXPECT_TRUE(pdf.text.contains(piece)) << piece.toStdString() << "\n" << pdf.text.toStdString();
    EXPECT_EQ(pdf.notEmbedded, QStringList());
}

// A queue that takes no jobs, and one that is stopped and would keep the job until
// someone starts it: the print says why nothing was printed and leaves nothing queued.
TEST_F(CupsPrintTest, QueueThatRefusesOrIsStoppedPrintsNothingAndSaysSo)
{
    struct Case {
        const char* state;
        bool (CupsPdfQueue::*set)();
        const char* told;
    };
    const Case cases[] = {{"refusing", &CupsPdfQueue::refuseJobs, "non accetta lavori"},
                          {"stopped", &CupsPdfQueue::stopQueue, "è ferma"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(((*queue).*c.set)()) << queue->problem().toStdString();
        const QString message = u"Il documento non è stato stampato: la stampante \"%1\" %2."_qs.arg(
            queue->name(), QString::fromUtf8(c.told));

        messages.calls.clear();
        printDeliveryNote();
        EXPECT_FALSE(printed);
        EXPECT_EQ(engineErrors(), QStringList{message});

        messages.calls.clear();
        orv::printing::SummaryReport layout;
        ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo Clienti da ricontattare"_qs, listLines()));
        EXPECT_FALSE(printed);
        EXPECT_EQ(engineErrors(), QStringList{message});

        EXPECT_EQ(queue->jobCount(), 0);
        EXPECT_EQ(queue->pdfs(), QStringList());
        ASSERT_TRUE(queue->resume()) << queue->problem().toStdString();
    }
}

namespace {

// A wait that does what the test asks at each of its turns, without a window; a turn
// returning false is the user's Cancel. Turns count once the server has the job: how many
// the hand-over takes depends on the machine's load.
class ScriptedWait final : public JobWait {
public:
    explicit ScriptedWait(std::function<bool(int)> Turn)
        : m_turn([Turn](int turn, const QString&, int) { return Turn(turn); })
    {
    }
    explicit ScriptedWait(std::function<bool(int, const QString&)> Turn)
        : m_turn([Turn](int turn, const QString& message, int) { return Turn(turn, message); })
    {
    }
    // Also given how long the turn is to last: the print's pause between two looks, or the
    // short turns while a request is on its way.
    explicit ScriptedWait(std::function<bool(int, const QString&, int)> Turn) : m_turn(std::move(Turn)) {}
    bool Wait(const QString& Message, int Interval) override
    {
        if (Message.startsWith(u"Invio del documento"_qs))
            return true;
        return m_turn(++m_turns, Message, Interval);
    }

private:
    std::function<bool(int, const QString&, int)> m_turn;
    int m_turns = 0;
};

// Clicks Annulla in the print's waiting window as a user does, once the window shows and
// `ready` holds; keeps the message the window showed then.
class CancelClicker {
public:
    explicit CancelClicker(std::function<bool()> ready = [] { return true; })
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, ready] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* button = w->findChild<QPushButton*>(u"btnAnnulla"_qs);
                if (w->objectName() != u"frmAttesaStampa"_qs || !w->isVisible() || !button)
                    continue;
                auto* label = w->findChild<QLabel*>(u"lblMessaggio"_qs);
                // On a loaded machine the window may show while the document is still
                // being handed over: the cancel these tests make is one of a job waiting.
                if ((label && label->text().startsWith(u"Invio del documento"_qs)) || !ready())
                    continue;
                shown = label ? label->text() : QString();
                m_timer.stop();
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            }
        });
        m_timer.start(50);
    }
    QString shown;

private:
    QTimer m_timer;
};

// Bounds short enough that a print gives up on its printer or its server within a few looks.
// A request waits as long as in use, so that a loaded machine answers in time; a test that
// freezes the server waits less, long enough for a loaded machine, short enough for a
// frozen server.
constexpr int kFrozenServerTimeout = 2500;
JobFollowBounds fewLooks(int looks, int silentLooks = 40, int requestTimeout = JobFollowBounds{}.RequestTimeout)
{
    JobFollowBounds b;
    b.LookInterval = 50;
    b.MaxLooks = looks;
    b.SilentInterval = 50;
    b.MaxSilentLooks = silentLooks;
    b.RequestTimeout = requestTimeout;
    return b;
}

// A hang guard: a frozen server that the print never lets go on is let go after two
// minutes, so that a print stuck inside a request ends (and the test fails) rather than
// hanging the run.
class ThawGuard {
public:
    explicit ThawGuard(CupsPdfQueue& Queue)
        : m_thread([this, &Queue] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::minutes(2), [this] { return m_over; })) {
                  m_fired = true;
                  Queue.thawServer();
              }
          })
    {
    }
    ~ThawGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }
    bool fired() const { return m_fired; }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

// A relay between the program and the server on a socket of its own. It passes every
// request and every answer, except the answer to a request that carried a whole document
// (far more than a request's few hundred bytes): that answer, and whatever follows on its
// connection, never arrives, as from a server too slow to give it in time.
class AnswerLosingRelay {
public:
    AnswerLosingRelay(const QByteArray& Server, const QString& At) : m_server(Server), m_path(At.toLocal8Bit())
    {
        m_listen = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(m_listen, address(m_path).first, address(m_path).second) != 0 || ::listen(m_listen, 16) != 0
            || ::pipe(m_stop) != 0)
            return;
        m_thread = std::thread([this] { relay(); });
    }
    ~AnswerLosingRelay()
    {
        if (m_thread.joinable()) {
            (void)!::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    bool running() const { return m_thread.joinable(); }
    const char* path() const { return m_path.constData(); }

private:
    struct Link {
        int client, server;
        size_t sent = 0; // bytes the client has sent since the server last answered
    };
    static constexpr size_t kWholeDocument = 8192;

    static std::pair<const sockaddr*, socklen_t> address(const QByteArray& Path)
    {
        static thread_local sockaddr_un at;
        at = {};
        at.sun_family = AF_UNIX;
        std::strncpy(at.sun_path, Path.constData(), sizeof at.sun_path - 1);
        return {reinterpret_cast<const sockaddr*>(&at), socklen_t(sizeof at)};
    }

    void relay()
    {
        std::vector<Link> links;
        char buffer[65536];
        for (;;) {
            std::vector<pollfd> fds{{m_stop[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
            for (const Link& l : links) {
                fds.push_back({l.client, POLLIN, 0});
                fds.push_back({l.server, POLLIN, 0});
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
                continue;
            if (fds[0].revents)
                break;
            std::vector<Link> kept;
            for (size_t i = 0; i < links.size(); ++i) {
                Link l = links[i];
                bool open = true;
                for (const bool fromClient : {true, false}) {
                    if (!open || !fds[2 + 2 * i + (fromClient ? 0 : 1)].revents)
                        continue;
                    const ssize_t n = ::read(fromClient ? l.client : l.server, buffer, sizeof buffer);
                    if (n <= 0) {
                        open = false;
                        break;
                    }
                    if (fromClient)
                        l.sent += size_t(n);
                    if (!fromClient && l.sent > kWholeDocument)
                        continue;
                    if (!fromClient)
                        l.sent = 0;
                    const int to = fromClient ? l.server : l.client;
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w = ::write(to, buffer + done, size_t(n - done));
                        if (w <= 0) {
                            open = false;
                            break;
                        }
                        done += w;
                    }
                }
                if (open) {
                    kept.push_back(l);
                } else {
                    ::close(l.client);
                    ::close(l.server);
                }
            }
            links = kept;
            if (fds[1].revents) {
                const int client = ::accept(m_listen, nullptr, nullptr);
                const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (client >= 0 && server >= 0
                    && ::connect(server, address(m_server).first, address(m_server).second) == 0) {
                    links.push_back({client, server});
                } else {
                    for (int fd : {client, server})
                        if (fd >= 0)
                            ::close(fd);
                }
            }
        }
        for (const Link& l : links) {
            ::close(l.client);
            ::close(l.server);
        }
    }

    QByteArray m_server, m_path;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

QString stillQueued(const QString& printer)
{
    return u"Attenzione: la stampante \"%1\" non ha ancora stampato il documento, che resta nella sua coda e sarà "
           u"stampato appena possibile."_qs.arg(printer);
}

} // namespace

// A printer whose backend fails after the spooler took the job, under each error policy:
// nothing is reported as printed, the user is told naming the printer, no job is left to
// come out later, and the next print dialog opens on the default printer again.
TEST_F(CupsPrintTest, PrinterThatFailsTheJobIsToldUnderEveryErrorPolicy)
{
    // Retrying, the spooler holds the job for a later try: the print does not wait for it.
    struct Case {
        const char* policy;
        const char* told;
    };
    const Case cases[] = {
        {"abort-job", "la stampante \"%1\" ha interrotto il lavoro per un errore (la stampante dice: \"guasto di prova\")"},
        {"stop-printer", "la stampante \"%1\" si è fermata (la stampante dice: \"guasto di prova\")"},
        {"retry-job", "il lavoro su \"%1\" è trattenuto in coda (la stampante dice: \"guasto di prova\")"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        choose = added(queue->addFailingQueue(QString::fromLatin1(c.policy)));
        messages.calls.clear();
        printList();
        EXPECT_FALSE(printed);
        EXPECT_EQ(engineErrors(), QStringList{u"Il documento non è stato stampato: "_qs
                                              + QString::fromUtf8(c.told).arg(choose) + u'.'});
        EXPECT_EQ(queue->activeJobs(choose), 0);
        ASSERT_NE(frxPrinterList()->Printer(), nullptr);
        EXPECT_EQ(frxPrinterList()->Printer()->Name(), queue->name());
    }
    // The next print, left on the printer the dialog offers, goes to the default and prints.
    choose.clear();
    messages.calls.clear();
    printList();
    EXPECT_EQ(offered, queue->name());
    EXPECT_TRUE(printed);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(arrived().pages, 3);
}

// The print waits while the printer works on the job and is done only when the spooler
// says so; a queue removed while the job waits ends the print with the user told.
TEST_F(CupsPrintTest, JobIsFollowedToItsEndAndAQueueRemovedMeanwhileIsTold)
{
    choose = added(queue->addWaitingQueue());
    int waits = 0;
    setJobWaitMaker([&](const QString&) {
        return std::make_unique<ScriptedWait>([&](int turn) {
            waits = turn;
            if (turn == 3) {
                EXPECT_TRUE(queue->removeQueue(choose)) << queue->problem().toStdString();
            }
            return true;
        });
    });
    printList();
    EXPECT_FALSE(printed);
    EXPECT_GE(waits, 3);
    EXPECT_EQ(engineErrors(), QStringList{u"Il documento non è stato stampato: la stampante \"%1\" è stata tolta dal "
                                          u"sistema di stampa prima di stampare il lavoro."_qs.arg(choose)});

    // A printer that takes its time prints once it has finished, not before.
    choose = added(queue->addWaitingQueue());
    waits = 0;
    setJobWaitMaker([&](const QString&) {
        return std::make_unique<ScriptedWait>([&](int turn) {
            waits = turn;
            if (turn == 3)
                queue->releaseWaiting();
            return true;
        });
    });
    messages.calls.clear();
    printList();
    EXPECT_TRUE(printed);
    EXPECT_GE(waits, 3);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(queue->activeJobs(choose), 0);
}

// While the print waits, a window says so; its Cancel withdraws the job and the print is
// not reported as done.
TEST_F(CupsPrintTest, CancelWhileWaitingWithdrawsTheJob)
{
    choose = added(queue->addWaitingQueue());
    const CancelClicker cancel;
    printList();
    const QString shown = cancel.shown;
    EXPECT_FALSE(printed);
    EXPECT_TRUE(shown == u"Stampa su \"%1\" in corso..."_qs.arg(choose)
                || shown == u"In attesa della stampante \"%1\"..."_qs.arg(choose))
        << shown.toStdString();
    EXPECT_EQ(engineErrors(), QStringList{u"Il documento non è stato stampato: la stampa su \"%1\" è stata "
                                          u"interrotta."_qs.arg(choose)});
    EXPECT_EQ(queue->activeJobs(choose), 0);
    queue->releaseWaiting();
}

// What the spooler answers is told in the program's words, also when it cannot be reached.
TEST_F(CupsPrintTest, SpoolerRefusalsAreToldInItalian)
{
    auto refusal = [](const QString& printer) {
        try {
            printerService().StartRawDocument(printer, u"Prova"_qs);
        } catch (const orv::platform::Exception& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(u"Inesistente"_qs), u"Il documento non è stato stampato: la stampante \"Inesistente\" ha "
                                          u"rifiutato il lavoro (la stampante non si trova nel sistema di stampa)."_qs);
    QTemporaryDir nowhere;
    const QByteArray server = cupsServer();
    cupsSetServer(QDir(nowhere.path()).filePath(u"nessuno.sock"_qs).toLocal8Bit().constData());
    const QString unreachable = refusal(queue->name());
    cupsSetServer(server.constData());
    EXPECT_EQ(unreachable, u"Il documento non è stato stampato: la stampante \"%1\" ha rifiutato il lavoro (il "
                           u"sistema di stampa non risponde)."_qs.arg(queue->name()));

    // A server that takes the request and gives no answer in time, as a loaded one may:
    // the user reads that it did not answer, not the library's English.
    QTemporaryDir silentDir;
    const QByteArray silentPath = QDir(silentDir.path()).filePath(u"muto.sock"_qs).toLocal8Bit();
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(silent, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    std::strncpy(at.sun_path, silentPath.constData(), sizeof at.sun_path - 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    http_t* http = httpConnect2(silentPath.constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 2000, nullptr);
    ASSERT_NE(http, nullptr);
    httpSetTimeout(
        http, 0.3, [](http_t*, void*) { return 0; }, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/printers/muta");
    ipp_t* answer = cupsDoRequest(http, request, "/");
    EXPECT_EQ(answer, nullptr);
    ippDelete(answer);
    httpClose(http);
    ::close(silent);
    EXPECT_GE(cupsLastError(), IPP_STATUS_ERROR_INTERNAL) << cupsLastErrorString();
    EXPECT_EQ(spoolerReason(queue->name()), u"il sistema di stampa non risponde"_qs);
}

// The server takes the whole document and its answer to the hand-over never arrives:
// the job may well print, so it is followed to its real end (here, printed) rather than
// withdrawn and told as not printed.
TEST_F(CupsPrintTest, AHandOverWhoseLastAnswerIsLostIsFollowedToItsEnd)
{
    const QByteArray server = cupsServer();
    QTemporaryDir dir;
    const AnswerLosingRelay relay(server, QDir(dir.path()).filePath(u"relay.sock"_qs));
    ASSERT_TRUE(relay.running());
    cupsSetServer(relay.path());
    orv::report::setPrinterService(nullptr);
    setJobFollowBounds(fewLooks(400, 40, kFrozenServerTimeout));
    printList();
    cupsSetServer(server.constData());
    EXPECT_TRUE(printed);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(warnings(), QStringList());
    EXPECT_EQ(arrived().pages, 3);
}

// A printer slower than the print is willing to wait: the print stops waiting and says the
// document is still queued; the job is left to print, never withdrawn by the program.
TEST_F(CupsPrintTest, AJobOutlastingTheWaitIsLeftQueuedAndToldSo)
{
    choose = added(queue->addWaitingQueue());
    setJobFollowBounds(fewLooks(4));
    setJobWaitMaker([](const QString&) { return std::make_unique<ScriptedWait>([](int) { return true; }); });
    printList();
    EXPECT_FALSE(printed);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(warnings(), QStringList{stillQueued(choose)});
    EXPECT_EQ(queue->activeJobs(choose), 1);
    queue->releaseWaiting();
}

// The server reloads, restarts, dies with its backend going on, or stops answering while
// the job waits: none of it is a removed printer. The print keeps asking, the wait goes
// on turning while the server is silent, and once the server is back the job's real end
// is told: here, printed.
TEST_F(CupsPrintTest, ServerTroubleWhileTheJobWaitsIsNoRemovedPrinter)
{
    struct Trouble {
        const char* what;
        bool (CupsPdfQueue::*hit)();
        bool (CupsPdfQueue::*heal)(); // nullptr: it heals by itself
        int healAfter;                // turns of the wait between the two
    };
    const Trouble troubles[] = {
        {"reloaded", &CupsPdfQueue::reloadServer, nullptr, 0},
        {"stopped and started again later", &CupsPdfQueue::stopServer, &CupsPdfQueue::startServer, 20},
        {"stopped and started again at once", &CupsPdfQueue::stopServer, &CupsPdfQueue::startServer, 1},
        {"killed, its backend going on", &CupsPdfQueue::killServer, &CupsPdfQueue::startServer, 10},
        {"frozen, then going on", &CupsPdfQueue::freezeServer, &CupsPdfQueue::thawServer, 10},
    };
    for (const Trouble& t : troubles) {
        SCOPED_TRACE(t.what);
        // The wait turns at the pace of a real window once the trouble began, so that the
        // silent looks last as long as a reload may on a loaded machine (ten seconds and
        // more) rather than as long as a few refused connections. A server just started
        // again may be slow to take the next job, as in use.
        setJobFollowBounds(fewLooks(400, 200,
                                    t.heal == &CupsPdfQueue::thawServer ? kFrozenServerTimeout
                                                                         : JobFollowBounds{}.RequestTimeout));
        choose = added(queue->addWaitingQueue());
        constexpr int hitAt = 3;
        const int healAt = hitAt + t.healAfter, releaseAt = healAt + 5;
        int last = 0;
        const ThawGuard guard(*queue);
        setJobWaitMaker([&](const QString&) {
            return std::make_unique<ScriptedWait>([&](int turn) {
                last = turn;
                if (turn > hitAt)
                    QThread::msleep(jobFollowBounds().SilentInterval);
                if (turn == hitAt) {
                    EXPECT_TRUE(((*queue).*t.hit)()) << queue->problem().toStdString();
                }
                if (turn == healAt && t.heal) {
                    EXPECT_TRUE(((*queue).*t.heal)()) << queue->problem().toStdString();
                }
                if (turn == releaseAt)
                    queue->releaseWaiting();
                return true;
            });
        });
        messages.calls.clear();
        printList();
        // A print that ended before the server was back leaves it running for the next case.
        if (t.heal && last < healAt) {
            EXPECT_TRUE(((*queue).*t.heal)()) << queue->problem().toStdString();
        }
        EXPECT_FALSE(guard.fired());
        EXPECT_TRUE(printed);
        EXPECT_GE(last, releaseAt);
        EXPECT_EQ(engineErrors(), QStringList());
        EXPECT_EQ(warnings(), QStringList());
        EXPECT_EQ(queue->activeJobs(choose), 0);
        queue->resetWaiting();
    }
}

// A server that stays silent past the bound leaves the outcome unknown: the user is told
// so and the job is left alone. While the server is silent the waiting window goes on
// painting and takes Annulla, which ends the wait and says the print could not be
// withdrawn.
TEST_F(CupsPrintTest, AServerThatStaysSilentLeavesTheJobAloneAndSaysTheOutcomeIsUnknown)
{
    struct Case {
        const char* what;
        bool cancel; // the user presses Annulla in the window once the server is frozen
        const char* told;
    };
    const Case cases[] = {
        {"bound", false,
         "Attenzione: non si sa se il documento sia stato stampato, perché il sistema di stampa non risponde. Il "
         "lavoro è rimasto nella coda della stampante \"%1\": controllarla prima di stampare di nuovo."},
        {"cancel", true,
         "Attenzione: la stampa su \"%1\" non si è potuta interrompere, perché il sistema di stampa non risponde: il "
         "documento potrebbe essere stampato."},
    };
    setJobFollowBounds(fewLooks(400, 2, kFrozenServerTimeout));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose = added(queue->addWaitingQueue());
        const ThawGuard guard(*queue);
        std::unique_ptr<CancelClicker> cancel;
        if (c.cancel) {
            // The server freezes once the window shows; at the window's next turn the user
            // presses Annulla.
            setJobWaitMaker(frxMakeJobWaitWindow);
            bool frozen = false;
            cancel = std::make_unique<CancelClicker>([this, frozen]() mutable {
                if (frozen)
                    return true;
                frozen = true;
                EXPECT_TRUE(queue->freezeServer()) << queue->problem().toStdString();
                return false;
            });
        } else {
            setJobWaitMaker([&](const QString&) {
                return std::make_unique<ScriptedWait>([&](int turn) {
                    if (turn == 3) {
                        EXPECT_TRUE(queue->freezeServer()) << queue->problem().toStdString();
                    }
                    return true;
                });
            });
        }
        messages.calls.clear();
        printList();
        EXPECT_FALSE(guard.fired());
        EXPECT_FALSE(printed);
        EXPECT_EQ(engineErrors(), QStringList());
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(c.told).arg(choose)});
        ASSERT_TRUE(queue->thawServer()) << queue->problem().toStdString();
        EXPECT_EQ(queue->activeJobs(choose), 1);
        queue->releaseWaiting();
        queue->resetWaiting();
    }
}

// Cancel once the printer has the whole document cannot stop it: the user reads that the
// document may have been printed, and the job is left to the printer.
TEST_F(CupsPrintTest, CancelAfterThePrinterHasTheWholeDocumentSaysItMayHaveBeenPrinted)
{
    choose = added(queue->addTakingQueue());
    setJobFollowBounds(fewLooks(400));
    const CancelClicker cancel([this] { return queue->bytesTaken() > 0; });
    printList();
    EXPECT_FALSE(printed);
    EXPECT_GT(queue->bytesTaken(), 0);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(warnings(), QStringList{u"Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando la "
                                      u"stampa è stata interrotta: il documento potrebbe essere stato stampato."_qs.arg(choose)});
    EXPECT_EQ(queue->activeJobs(choose), 1);
    queue->releaseWaiting();
}

// A printer failing each try, retried at once, says why only for a moment of each try,
// which a look seldom meets on a busy core: the wait shows what it said from the look
// after it on, and the user who reads it there for a while and cancels gets the job
// withdrawn.
TEST_F(CupsPrintTest, ARetriedJobShowsThePrintersOwnMessage)
{
    choose = added(queue->addFailingQueue(u"retry-current-job"_qs));
    setJobFollowBounds(fewLooks(400));
    constexpr int kReadFor = 20; // turns of the wait
    QStringList shown;
    qsizetype first = -1;
    setJobWaitMaker([&](const QString&) {
        return std::make_unique<ScriptedWait>([&](int turn, const QString& message) {
            // However slowly a busy core runs the printer's first try, the looks go on only
            // once it has failed: how many looks that takes is none of this case.
            for (int tries = 0; turn == 1 && tries < 600 && queue->failedTries() == 0; ++tries)
                QThread::msleep(100);
            shown << message;
            if (first < 0 && message.contains(u"guasto di prova"_qs))
                first = shown.size() - 1;
            return first < 0 || shown.size() - first < kReadFor;
        });
    });
    printList();
    EXPECT_FALSE(printed);
    ASSERT_GT(queue->failedTries(), 0);
    ASSERT_GE(first, 0) << shown.join(u" | "_qs).toStdString();
    ASSERT_GE(shown.size(), first + kReadFor);
    for (const QString& message : shown.mid(first, kReadFor))
        EXPECT_TRUE(message == u"Stampa su \"%1\" in corso...\nLa stampante dice: \"guasto di prova\""_qs.arg(choose)
                    || message == u"In attesa della stampante \"%1\"...\nLa stampante dice: \"guasto di prova\""_qs.arg(choose))
            << message.toStdString();
    EXPECT_EQ(engineErrors(), QStringList{u"Il documento non è stato stampato: la stampa su \"%1\" è stata "
                                          u"interrotta."_qs.arg(choose)});
    EXPECT_EQ(queue->activeJobs(choose), 0);
}

// The server counts the pages printed as the job's progress in its own words: a print
// that goes well shows only what it waits for, never that count as the printer's words.
TEST_F(CupsPrintTest, APrintThatGoesWellShowsNoPrinterWords)
{
    QStringList shown;
    setJobWaitMaker([&](const QString&) {
        return std::make_unique<ScriptedWait>([&](int, const QString& message) {
            shown << message;
            return true;
        });
    });
    printList();
    EXPECT_TRUE(printed);
    for (const QString& message : shown)
        EXPECT_TRUE(message == u"Stampa su \"%1\" in corso..."_qs.arg(queue->name())
                    || message == u"In attesa della stampante \"%1\"..."_qs.arg(queue->name()))
            << message.toStdString();
    EXPECT_EQ(arrived().pages, 3);
    // What the server kept to tell the print about its job goes with the print.
    EXPECT_EQ(queue->subscriptions(), 0);
}

// A queue that holds every job until it is released at the printer: the user is told the
// document waits there, and the job stays.
TEST_F(CupsPrintTest, AJobHeldForReleaseIsToldAndLeftInTheQueue)
{
    choose = added(queue->addHeldQueue());
    printList();
    EXPECT_FALSE(printed);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(warnings(), QStringList{u"Attenzione: il documento è nella coda della stampante \"%1\" in attesa di essere "
                                      u"rilasciato: sarà stampato quando verrà rilasciato alla stampante."_qs.arg(choose)});
    EXPECT_EQ(queue->activeJobs(choose), 1);
}

// A server that forgets its jobs once they are over still tells how one ended, in the
// event it sends then: the print is done, and the server keeps nothing of it.
TEST_F(CupsPrintTest, AServerWithoutJobHistoryStillTellsThatTheJobPrinted)
{
    ASSERT_TRUE(queue->keepNoJobHistory()) << queue->problem().toStdString();
    choose = added(queue->addWaitingQueue());
    setJobWaitMaker([&](const QString&) {
        return std::make_unique<ScriptedWait>([&](int turn) {
            if (turn == 2) {
                // The follower looks next only once the server has forgotten the job: a
                // look in between would find it completed, which is not this case.
                queue->releaseWaiting();
                for (int tries = 0; tries < 600 && queue->knownJobs(choose) != 0; ++tries)
                    QThread::msleep(100);
            }
            return true;
        });
    });
    printList();
    EXPECT_TRUE(printed);
    EXPECT_EQ(engineErrors(), QStringList());
    EXPECT_EQ(warnings(), QStringList());
    EXPECT_EQ(queue->knownJobs(choose), 0);
    EXPECT_EQ(queue->subscriptions(), 0);
}

// A printer that has the whole document may print it whatever becomes of the job
// afterwards: the queue stopped, the job held, or the server reloaded (which stops the job
// and puts it back in the queue) withdraw nothing, and the user reads that the document
// may have been printed and that the job is still queued. Annulla once the job is back in
// the queue withdraws it, so that it is not sent a second time.
TEST_F(CupsPrintTest, AJobThePrinterHasWholeIsNeverWithdrawnWhateverHappensToItsQueue)
{
    ASSERT_TRUE(queue->stopJobsOnReload()) << queue->problem().toStdString();
    struct Case {
        const char* what;
        std::function<bool(const QString&)> hit;
        bool cancel; // the user presses Annulla once the job is back in the queue
        int state;   // the state the job is left in, when it stays in one
        const char* told;
        const char* orTold = nullptr;
    };
    const auto reload = [this](const QString&) { return queue->reloadServer(); };
    const Case cases[] = {
        {"queue stopped", [this](const QString& q) { return queue->stopQueue(q); }, false, IPP_JSTATE_PENDING,
         "Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando la stampante si è fermata: il "
         "documento potrebbe essere stato stampato. Il lavoro è rimasto nella sua coda e potrebbe essere stampato "
         "un'altra volta: controllarla prima di stampare di nuovo."},
        {"job held", [this](const QString& q) { return queue->holdJob(q); }, false, IPP_JSTATE_HELD,
         "Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando il lavoro è stato trattenuto in "
         "coda: il documento potrebbe essere stato stampato. Il lavoro è rimasto nella sua coda e potrebbe essere "
         "stampato un'altra volta: controllarla prima di stampare di nuovo."},
        {"server reloaded", reload, false, IPP_JSTATE_PENDING,
         "Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando il lavoro è tornato in attesa "
         "nella coda: il documento potrebbe essere stato stampato. Il lavoro è rimasto nella sua coda e potrebbe essere "
         "stampato un'altra volta: controllarla prima di stampare di nuovo."},
        // The server finds the job on its disk and sends it anew; a look may find it
        // waiting in the queue before that. The server tells when it started sending a job
        // in whole seconds: the printer has had the document for more than one.
        {"server killed and started again",
         [this](const QString&) {
             QThread::msleep(1100);
             return queue->killServer() && queue->startServer();
         },
         false, 0,
         "Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando il lavoro è stato inviato di "
         "nuovo alla stampante: il documento potrebbe essere stato stampato. Il lavoro è rimasto nella sua coda e "
         "potrebbe essere stampato un'altra volta: controllarla prima di stampare di nuovo.",
         "Attenzione: la stampante \"%1\" aveva già ricevuto tutto il documento quando il lavoro è tornato in attesa "
         "nella coda: il documento potrebbe essere stato stampato. Il lavoro è rimasto nella sua coda e potrebbe essere "
         "stampato un'altra volta: controllarla prima di stampare di nuovo."},
        {"server reloaded, then Annulla", reload, true, IPP_JSTATE_CANCELED,
         "Attenzione: la stampa su \"%1\" è stata interrotta e il lavoro ritirato dalla coda, ma la stampante aveva già "
         "ricevuto tutto il documento: il documento potrebbe essere stato stampato."},
    };
    // The pause after a look, told apart from the turns while a look is on its way.
    constexpr int kLookInterval = 60;
    // A reloading server takes no requests for a second, and far longer on a loaded
    // machine: the print asks it again at a window's pace for a minute.
    JobFollowBounds bounds = fewLooks(400, 120);
    bounds.LookInterval = kLookInterval;
    bounds.SilentInterval = 500;
    setJobFollowBounds(bounds);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queue->resetWaiting();
        choose = added(queue->addTakingQueue());
        int wholeAt = 0; // the turn after which the print looks with the printer having it whole
        bool hit = false;
        setJobWaitMaker([&](const QString&) {
            return std::make_unique<ScriptedWait>([&](int turn, const QString& message, int interval) {
                if (message.startsWith(u"Il sistema di stampa non risponde"_qs))
                    QThread::msleep(interval);
                // The print looks once more after the server has it that the printer has
                // the whole document, and finds it printing; then the trouble comes.
                if (wholeAt == 0) {
                    for (int tries = 0; tries < 600 && !queue->toldWhole(choose); ++tries)
                        QThread::msleep(100);
                    wholeAt = turn;
                    return true;
                }
                if (hit || interval != kLookInterval || !message.startsWith(u"Stampa su"_qs))
                    return true;
                hit = true;
                EXPECT_TRUE(c.hit(choose)) << queue->problem().toStdString();
                if (!c.cancel)
                    return true;
                for (int tries = 0; tries < 600 && queue->lastJobState(choose) != IPP_JSTATE_PENDING; ++tries)
                    QThread::msleep(100);
                return false;
            });
        });
        messages.calls.clear();
        printList();
        EXPECT_FALSE(printed);
        EXPECT_TRUE(hit);
        EXPECT_EQ(engineErrors(), QStringList());
        const QStringList told = warnings();
        EXPECT_TRUE(told == QStringList{QString::fromUtf8(c.told).arg(choose)}
                    || (c.orTold && told == QStringList{QString::fromUtf8(c.orTold).arg(choose)}))
            << told.join(u'\n').toStdString();
        if (c.state != 0) {
            EXPECT_EQ(queue->lastJobState(choose), c.state);
        }
        EXPECT_EQ(queue->withdrawnJobs(choose), c.cancel ? 1 : 0);
        EXPECT_EQ(queue->subscriptions(), 0);
        // The job left in the queue goes with it, so that no later case sends it again.
        EXPECT_TRUE(queue->removeQueue(choose)) << queue->problem().toStdString();
    }
    queue->releaseWaiting();
}

// A server that writes its records only now and then, killed early in a job, comes back
// without the job and gives its number to the next job it takes. That job, another
// client's, is never taken for ours (nor withdrawn), and without it the job is not told as
// forgotten by a server without history: the user reads that the server lost it.
TEST_F(CupsPrintTest, AJobLostByARestartedServerIsNeverTakenForTheJobGivenItsNumber)
{
    const QString held = added(queue->addHeldQueue());
    choose = added(queue->addWaitingQueue());
    ASSERT_TRUE(queue->keepRecordsLate()) << queue->problem().toStdString();
    setJobFollowBounds(fewLooks(400, 200));
    for (const bool another : {false, true}) {
        SCOPED_TRACE(another ? "another client's job takes its number" : "no other client");
        int ours = 0, theirs = 0;
        setJobWaitMaker([&](const QString&) {
            return std::make_unique<ScriptedWait>([&](int turn) {
                if (turn == 2) {
                    ours = queue->lastJob(choose);
                    EXPECT_TRUE(queue->killServer()) << queue->problem().toStdString();
                    EXPECT_TRUE(queue->startServer()) << queue->problem().toStdString();
                    if (another)
                        theirs = queue->otherClientsJob(held);
                }
                return true;
            });
        });
        messages.calls.clear();
        printList();
        EXPECT_FALSE(printed);
        EXPECT_GT(ours, 0);
        EXPECT_EQ(engineErrors(), QStringList());
        EXPECT_EQ(warnings(), QStringList{u"Attenzione: non si sa se il documento sia stato stampato, perché il sistema di "
                                          u"stampa ha perso il lavoro inviato alla stampante \"%1\": controllarla prima "
                                          u"di stampare di nuovo."_qs.arg(choose)});
        if (another) {
            EXPECT_EQ(theirs, ours) << queue->problem().toStdString();
            EXPECT_EQ(queue->activeJobs(held), 1);
            EXPECT_EQ(queue->withdrawnJobs(held), 0);
        }
    }
    // The killed servers' backends go on with the lost jobs until released.
    queue->releaseWaiting();
}

// A print file that cannot be written whole, at natural size and scaled (drawn through the
// printer's engine), is never sent: the user reads why, naming the printer.
TEST_F(CupsPrintTest, APrintFileThatCannotBeWrittenWholeIsNeverSent)
{
    const QString full = queue->fullFolder();
    if (full.isEmpty())
        GTEST_SKIP() << "no small file system can be mounted here: " << queue->problem().toStdString();
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", full.toLocal8Bit());
    for (const TfrxPrintMode mode : {pmDefault, pmScale}) {
        SCOPED_TRACE(mode == pmDefault ? "natural size" : "scaled");
        messages.calls.clear();
        orv::printing::SummaryReport layout;
        layout.report().PrintOptions()->SetPrintMode(mode);
        ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo Clienti da ricontattare"_qs, listLines()));
        EXPECT_FALSE(printed);
        EXPECT_EQ(engineErrors(), QStringList{u"Il documento non è stato stampato: il file di stampa per \"%1\" non si può "
                                              u"scrivere (il disco è pieno)."_qs.arg(queue->name())});
        EXPECT_EQ(queue->jobCount(), 0);
    }
    if (oldTemp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}
