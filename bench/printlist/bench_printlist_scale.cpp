// The list print at the sizes a finder reaches, from 5,000 to 800,000 lines, as the
// finder's Stampa does it: the layout filled with the lines, prepared, and printed into a
// PDF file. Each size runs in a process of its own, so that its peak memory is its own,
// and the sizes take turns round after round, so that a change in the machine's load
// falls on all of them. In each process the preparation alone and the whole print are
// each repeated until half a second has gone by. Times are the process's CPU time (its
// page faults included): this machine's other work shares the core now and then, and a
// ratio of two sizes should not count the time the core spent on something else. The
// wall-clock times are printed beside them.
// Figures: the time per line at 800,000 against 50,000, prepared and printed (goal: at
// most 1.3 times); the time of 50,000 lines against 5,000 in every round (goal: at most
// 12 in each); the peak memory per line, the lines handed over included (goal: at most
// 1 KB); the size of the layout's working copy at the largest size (goal: a few
// kilobytes, not the list).
#include "archive/lists.h"
#include "platform/ui/application.h"
#include "printing/list.h"
#include "printing/printwriter.h"
#include "report/model/report.h"
#include "report/pages/previewpages.h"
#include "report/preview/startup.h"

#include "../common/figures.h"
#include "fileprinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orv::report;

namespace {

const int kSizes[] = {5000, 50000, 200000, 800000};
constexpr size_t k5000 = 0, k50000 = 1, k800000 = 3;

// A line as the customer finder builds it: code, name, address, town, telephone.
QString lineOf(int i)
{
    return QStringLiteral("%1  CLIENTE DI PROVA %2  VIA DEI MILLE %3, 00100 ROMA  06 5551%4")
        .arg(i, 6, 10, QChar(u'0'))
        .arg(i)
        .arg(i % 200)
        .arg(i % 10000, 4, 10, QChar(u'0'));
}

// Kilobytes of a field of /proc/self/status ("VmRSS:", "VmHWM:").
long statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Printed {
    double seconds = 0, cpu = 0;
    qint64 copyBytes = -1;
    int pages = 0;
};

// One list print into `pdf`, or only its preparation when `pdf` is empty. With `tempDir`
// the layout's working copy goes to a file there instead of memory, and the files' size
// is taken when the engine starts (what a file still holds in its 16 KB buffer is not
// counted: a copy holding the list's lines shows megabytes).
Printed printList(const QStringList& lines, const QString& pdf, const QString& tempDir = QString())
{
    Printed out;
    const double cpuStart = cpuNow();
    out.seconds = orv::bench::seconds([&] {
        orv::printing::SummaryReport layout;
        TfrxReport& report = layout.report();
        if (!tempDir.isEmpty()) {
            report.EngineOptions()->SetUseFileCache(true);
            report.EngineOptions()->SetTempDir(tempDir);
            report.OnBeginDoc = [&](TfrxReport*) {
                out.copyBytes = 0;
                for (const QFileInfo& f : QDir(tempDir).entryInfoList(QDir::Files))
                    out.copyBytes += f.size();
            };
        }
        const double height = double(lines.size()) * orv::archive::kSummaryLineHeight;
        layout.setMemoText(QStringLiteral("txtTitolo"), QStringLiteral("Riepilogo Clienti e impianti"));
        layout.setMemoLines(QStringLiteral("txtRiepilogo"), lines);
        layout.setHeight(QStringLiteral("txtRiepilogo"), height);
        layout.setHeight(QStringLiteral("MasterData"), height + 10);
        if (!report.PrepareReport(true))
            qFatal("the list was not prepared");
        out.pages = report.PreviewPages()->Count();
        if (pdf.isEmpty())
            return;
        report.PrintOptions()->SetShowDialog(false);
        report.PrintOptions()->PrnOutFileName = pdf;
        if (!report.Print())
            qFatal("the list was not printed");
    });
    out.cpu = cpuNow() - cpuStart;
    return out;
}

struct PerCall {
    double wall = 0, cpu = 0;
};

// Wall-clock and CPU seconds per call of `work`, repeated until it has had half a second
// of CPU time.
PerCall perCall(const std::function<Printed()>& work)
{
    PerCall total;
    int calls = 0;
    while (total.cpu < 0.5) {
        const Printed p = work();
        total.wall += p.seconds;
        total.cpu += p.cpu;
        ++calls;
    }
    return {total.wall / calls, total.cpu / calls};
}

// The child: "prepare CPU seconds, print CPU seconds, prepare wall seconds, print wall
// seconds, peak bytes per line, working copy bytes, pages" for `count` lines.
int runOne(int count)
{
    orv::printing::installPrintWriter();
    orv::bench::PdfFilePrinter printer;
    orv::report::setPrinterService(&printer);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    // Fonts, resources and the printer are made ready by a short list first.
    {
        QStringList warm;
        for (int i = 1; i <= 1000; ++i)
            warm << lineOf(i);
        printList(warm, pdf);
    }

    const long base = statusKb("VmRSS:");
    QStringList lines;
    lines.reserve(count);
    for (int i = 1; i <= count; ++i)
        lines << lineOf(i);
    int pages = 0;
    const PerCall prepare = perCall([&] {
        const Printed p = printList(lines, QString());
        pages = p.pages;
        return p;
    });
    const PerCall print = perCall([&] { return printList(lines, pdf); });
    const long peak = statusKb("VmHWM:");
    const qint64 copy = printList(lines, QString(), temp).copyBytes;
    std::printf("%.6f %.6f %.6f %.6f %.1f %lld %d\n", prepare.cpu, print.cpu, prepare.wall, print.wall,
                (peak - base) * 1024.0 / count, copy, pages);
    orv::report::setPrinterService(nullptr);
    return 0;
}

struct Sample {
    double prepare = 0, print = 0, prepareWall = 0, printWall = 0, bytesPerLine = 0;
    qint64 copyBytes = 0;
    int pages = 0;
};

Sample runChild(const QString& self, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--one"), QString::number(count)});
    // A hang guard only: the largest list takes seconds.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the list print of %d lines failed", count);
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 7)
        qFatal("the list print of %d lines told nothing", count);
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
            f[4].toDouble(), f[5].toLongLong(), f[6].toInt()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::Application app(argc, argv);
    frxInitializeReportUserInterface();
    if (argc > 2 && std::strcmp(argv[1], "--one") == 0)
        return runOne(std::atoi(argv[2]));
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();

    const size_t n = std::size(kSizes);
    std::vector<std::vector<Sample>> samples(n);
    for (int r = 0; r < rounds; ++r)
        for (size_t s = 0; s < n; ++s)
            samples[s].push_back(runChild(self, kSizes[s]));

    // Microseconds per line of each round; `what` picks the preparation or the print.
    auto perLine = [&](size_t s, double Sample::*what) {
        std::vector<double> v;
        for (const Sample& x : samples[s])
            v.push_back(x.*what / kSizes[s] * 1e6);
        return v;
    };
    auto memory = [&](size_t s) {
        std::vector<double> v;
        for (const Sample& x : samples[s])
            v.push_back(x.bytesPerLine);
        return orv::bench::spreadOf(v);
    };
    for (size_t s = 0; s < n; ++s) {
        const orv::bench::Spread prepare = orv::bench::spreadOf(perLine(s, &Sample::prepare));
        const orv::bench::Spread print = orv::bench::spreadOf(perLine(s, &Sample::print));
        const orv::bench::Spread prepareWall = orv::bench::spreadOf(perLine(s, &Sample::prepareWall));
        const orv::bench::Spread printWall = orv::bench::spreadOf(perLine(s, &Sample::printWall));
        std::printf("printlist_scale: %6d lines, %5d pages, us per line, CPU (wall clock): prepared %.2f (%.2f), "
                    "printed %.2f (%.2f); CPU spread %.2f-%.2f and %.2f-%.2f; peak %.0f bytes per line; medians of "
                    "%d rounds\n",
                    kSizes[s], samples[s].front().pages, prepare.median, prepareWall.median, print.median,
                    printWall.median, prepare.low, prepare.high, print.low, print.high, memory(s).median, rounds);
    }

    for (const auto& [what, name] : {std::pair{&Sample::prepare, "prepared"}, std::pair{&Sample::print, "printed"}}) {
        const orv::bench::Spread linear = orv::bench::ratioOf(perLine(k800000, what), perLine(k50000, what));
        orv::bench::figure("printlist_scale", std::string(name) + ", CPU per line 800000/50000", linear, "<= 1.30",
                           orv::bench::atMost(linear, 1.3));
        std::vector<double> tenfold;
        for (int r = 0; r < rounds; ++r)
            tenfold.push_back(samples[k50000][size_t(r)].*what / (samples[k5000][size_t(r)].*what));
        const orv::bench::Spread ten = orv::bench::spreadOf(tenfold);
        orv::bench::figure("printlist_scale", std::string(name) + ", CPU 50000/5000 in every round", ten, "<= 12",
                           ten.high <= 12);
    }
    for (size_t s = 0; s < n; ++s) {
        const orv::bench::Spread m = memory(s);
        orv::bench::figure("printlist_scale", "peak bytes per line at " + std::to_string(kSizes[s]), m, "<= 1024",
                           m.high <= 1024, "%.0f");
    }
    qint64 copy = 0;
    for (const Sample& x : samples[k800000])
        copy = std::max(copy, x.copyBytes);
    orv::bench::figure("printlist_scale", "working copy bytes at 800000", double(copy), "<= 16384", copy <= 16384,
                       "%.0f");
    return 0;
}
