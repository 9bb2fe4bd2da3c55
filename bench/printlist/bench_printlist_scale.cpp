// The list print at the sizes a finder reaches, from 5,000 to 800,000 lines, as the
// finder's Stampa does it: the layout filled with the lines, prepared, and printed into a
// PDF file. Each size runs in a process of its own, so that its peak memory is its own,
// and the sizes take turns round after round, so that a change in the machine's load
// falls on all of them. In each process the preparation alone and the whole print are
// each repeated until half a second has gone by. Times are the process's CPU time (its
// page faults included): this machine's other work shares the core now and then, and a
// ratio of two sizes should not count the time the core spent on something else. The
// wall-clock times are printed beside them, and each table the load averages seen.
// Lines of several shapes: the benchmark's own 70-character lines (at every size), and at
// 50,000 and 800,000 lines those the customer finder makes (about 150 characters, names
// with accents), the same carrying a 240-character note, and finder lines whose notes
// hold old line breaks: one line with CR LF, every line with CR, with LF, with CR LF.
// Figures, for each shape: the time per line at 800,000 against 50,000, prepared and
// printed (goal: at most 1.3 times); the peak memory per line, the lines handed over
// included (goal: at most 1 KB); for the benchmark's lines also the time of 50,000 lines
// against 5,000 in every round (goal: at most 12 in each) and the size of the layout's
// working copy at the largest size (goal: a few kilobytes, not the list).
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
#include <QTemporaryFile>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orv::report;

namespace {

// A shape of list lines: its name and the sizes it is printed at.
struct Shape {
    const char* name;
    std::vector<int> sizes;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = {
        {"bench", {5000, 50000, 200000, 800000}}, {"finder", {50000, 800000}},  {"notes", {50000, 800000}},
        {"one CR LF", {50000, 800000}},          {"every CR", {50000, 800000}}, {"every LF", {50000, 800000}},
        {"every CR LF", {50000, 800000}},
    };
    return all;
}

// Adds a text padded with blanks or cut to `width`, as the finder's columns are.
void addColumn(QString& line, const QString& text, int width)
{
    line += QStringView(text).left(width);
    for (qsizetype n = text.size(); n < width; ++n)
        line += u' ';
}

// Line i of a shape, built in `line`. The benchmark's own: code, name, address, town,
// telephone. The others as the customer finder builds them from a card: name,
// telephone, brand, serial number, and the notes in full at the end.
void buildLine(int i, const QString& shape, QString& line)
{
    line.resize(0);
    if (shape == u"bench") {
        line += QStringLiteral("%1  CLIENTE DI PROVA %2  VIA DEI MILLE %3, 00100 ROMA  06 5551%4")
                    .arg(i, 6, 10, QChar(u'0'))
                    .arg(i)
                    .arg(i % 200)
                    .arg(i % 10000, 4, 10, QChar(u'0'));
        return;
    }
    addColumn(line, QStringLiteral("SOCIETÀ IDRAULICA PERÙ %1 S.N.C.").arg(i), 30);
    line += u"  Tel. ";
    addColumn(line, QStringLiteral("0171 5551%1").arg(i % 10000, 4, 10, QChar(u'0')), 20);
    line += u"  ";
    addColumn(line, QStringLiteral("RIELLO RESIDENCE KIS"), 20);
    line += u"  Matr. n. ";
    addColumn(line, QStringLiteral("RL%1-24KW").arg(i, 8, 10, QChar(u'0')), 20);
    line += u"  ";
    if (shape == u"notes") {
        line += QStringLiteral("Cliente %1: la caldaia perde acqua dal circuito sanitario, sostituita la valvola a tre "
                               "vie e il pressostato; da ricontrollare in autunno con l'analisi dei fumi, il "
                               "libretto d'impianto è nel cassetto della cucina, chiamare prima delle 9,30.")
                    .arg(i, 6, 10, QChar(u'0'));
        return;
    }
    // An old note's line break where its comma is.
    const QString breaks = (shape == u"one CR LF" && i == 7) || shape == u"every CR LF" ? QStringLiteral("\r\n")
                           : shape == u"every CR"                                    ? QStringLiteral("\r")
                           : shape == u"every LF"                                    ? QStringLiteral("\n")
                                                                                     : QStringLiteral(",");
    line += QStringLiteral("caldaia murale") + breaks + QStringLiteral(" controllo fumi ") + QString::number(i % 977);
}

// The lines of a shape as a list box hands them over: each a string of its own, as long
// as it is, made one after the other.
QStringList linesOf(int count, const QString& shape)
{
    QStringList lines;
    lines.reserve(count);
    QString line;
    line.reserve(512);
    for (int i = 1; i <= count; ++i) {
        buildLine(i, shape, line);
        lines << QString(line.constData(), line.size());
    }
    return lines;
}

// The 1, 5 and 15 minute load averages of the machine.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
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

// The peer of the same size, timed in the same process: every line read once, written as
// UTF-8 into a temporary file of its own a megabyte at a time, and the file dropped, as
// the list print reads its lines and keeps its pages aside. Its time per line at two
// sizes says how much of a list print's growth is the machine's (memory and page cache
// shared with the other cores) rather than the print's own.
Printed writeLines(const QStringList& lines)
{
    Printed out;
    const double cpuStart = cpuNow();
    out.seconds = orv::bench::seconds([&] {
        QTemporaryFile file;
        if (!file.open())
            qFatal("no temporary file");
        QByteArray buffer;
        buffer.reserve(1 << 20);
        for (const QString& line : lines) {
            buffer += line.toUtf8();
            buffer += "\r\n";
            if (buffer.size() >= (1 << 20) - 4096) {
                file.write(buffer);
                buffer.resize(0);
            }
        }
        file.write(buffer);
    });
    out.cpu = cpuNow() - cpuStart;
    return out;
}

// The child: "prepare CPU seconds, print CPU seconds, prepare wall seconds, print wall
// seconds, peak bytes per line, working copy bytes, pages, peer CPU seconds" for `count` lines of a
// shape.
int runOne(int count, const QString& shape)
{
    orv::printing::installPrintWriter();
    orv::bench::PdfFilePrinter printer;
    orv::report::setPrinterService(&printer);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    // Fonts, resources and the printer are made ready by a short list first.
    printList(linesOf(1000, shape), pdf);

    const long base = statusKb("VmRSS:");
    const QStringList lines = linesOf(count, shape);
    int pages = 0;
    const PerCall prepare = perCall([&] {
        const Printed p = printList(lines, QString());
        pages = p.pages;
        return p;
    });
    const PerCall print = perCall([&] { return printList(lines, pdf); });
    const long peak = statusKb("VmHWM:");
    const qint64 copy = shape == u"bench" ? printList(lines, QString(), temp).copyBytes : 0;
    const PerCall peer = perCall([&] { return writeLines(lines); });
    std::printf("%.6f %.6f %.6f %.6f %.1f %lld %d %.6f\n", prepare.cpu, print.cpu, prepare.wall, print.wall,
                (peak - base) * 1024.0 / count, copy, pages, peer.cpu);
    orv::report::setPrinterService(nullptr);
    return 0;
}

struct Sample {
    double prepare = 0, print = 0, prepareWall = 0, printWall = 0, bytesPerLine = 0;
    qint64 copyBytes = 0;
    int pages = 0;
    double peer = 0;
};

Sample runChild(const QString& self, int count, const QString& shape)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--one"), QString::number(count), shape});
    // A hang guard only: the largest list takes seconds.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qFatal("the list print of %d lines failed", count);
    const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
    if (f.size() != 8)
        qFatal("the list print of %d lines told nothing", count);
    return {f[0].toDouble(), f[1].toDouble(), f[2].toDouble(), f[3].toDouble(),
            f[4].toDouble(), f[5].toLongLong(), f[6].toInt(), f[7].toDouble()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::Application app(argc, argv);
    frxInitializeReportUserInterface();
    if (argc > 3 && std::strcmp(argv[1], "--one") == 0)
        return runOne(std::atoi(argv[2]), QString::fromUtf8(argv[3]));
    // "--prepare N shape calls": only the preparation, that many times, for a profiler.
    if (argc > 4 && std::strcmp(argv[1], "--prepare") == 0) {
        const QStringList lines = linesOf(std::atoi(argv[2]), QString::fromUtf8(argv[3]));
        for (int i = std::atoi(argv[4]); i > 0; --i)
            printList(lines, QString());
        return 0;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Only the shapes named after the number of rounds, when some are.
    QStringList only;
    for (int a = 2; a < argc; ++a)
        only << QString::fromUtf8(argv[a]);
    const QString self = QCoreApplication::applicationFilePath();

    std::vector<Shape> chosen;
    for (const Shape& shape : shapes())
        if (only.isEmpty() || only.contains(QString::fromUtf8(shape.name)))
            chosen.push_back(shape);
    // samples[shape][size][round], and the load averages seen by each shape's runs.
    std::vector<std::vector<std::vector<Sample>>> samples(chosen.size());
    std::vector<QStringList> loads(chosen.size());
    for (size_t k = 0; k < chosen.size(); ++k)
        samples[k].resize(chosen[k].sizes.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < chosen.size(); ++k)
            for (size_t s = 0; s < chosen[k].sizes.size(); ++s) {
                loads[k] << loadAverage();
                samples[k][s].push_back(runChild(self, chosen[k].sizes[s], QString::fromUtf8(chosen[k].name)));
            }

    for (size_t k = 0; k < chosen.size(); ++k) {
        const Shape& shape = chosen[k];
        const std::string bench = std::string("printlist_scale ") + shape.name;
        const std::vector<int>& sizes = shape.sizes;
        // Microseconds per line of each round; `what` picks the preparation or the print.
        auto perLine = [&](size_t s, double Sample::*what) {
            std::vector<double> v;
            for (const Sample& x : samples[k][s])
                v.push_back(x.*what / sizes[s] * 1e6);
            return v;
        };
        auto memory = [&](size_t s) {
            std::vector<double> v;
            for (const Sample& x : samples[k][s])
                v.push_back(x.bytesPerLine);
            return orv::bench::spreadOf(v);
        };
        auto at = [&](int size) { return size_t(std::find(sizes.begin(), sizes.end(), size) - sizes.begin()); };
        std::printf("printlist_scale, %s lines (%d characters for line 1): load average %s at the first run, %s at "
                    "the last\n",
                    shape.name, int(linesOf(1, QString::fromUtf8(shape.name)).front().size()),
                    qPrintable(loads[k].front()), qPrintable(loads[k].back()));
        for (size_t s = 0; s < sizes.size(); ++s) {
            const orv::bench::Spread prepare = orv::bench::spreadOf(perLine(s, &Sample::prepare));
            const orv::bench::Spread print = orv::bench::spreadOf(perLine(s, &Sample::print));
            const orv::bench::Spread prepareWall = orv::bench::spreadOf(perLine(s, &Sample::prepareWall));
            const orv::bench::Spread printWall = orv::bench::spreadOf(perLine(s, &Sample::printWall));
            std::printf("printlist_scale: %-11s %6d lines, %5d pages, us per line, CPU (wall clock): prepared %.2f "
                        "(%.2f), printed %.2f (%.2f); CPU spread %.2f-%.2f and %.2f-%.2f; peak %.0f bytes per line; "
                        "medians of %d rounds\n",
                        shape.name, sizes[s], samples[k][s].front().pages, prepare.median, prepareWall.median,
                        print.median, printWall.median, prepare.low, prepare.high, print.low, print.high,
                        memory(s).median, rounds);
        }
        for (const auto& [what, name] :
             {std::pair{&Sample::prepare, "prepared"}, std::pair{&Sample::print, "printed"}}) {
            const orv::bench::Spread linear =
                orv::bench::ratioOf(perLine(at(800000), what), perLine(at(50000), what));
            orv::bench::figure(bench.c_str(), std::string(name) + ", CPU per line 800000/50000", linear, "<= 1.30",
                               orv::bench::atMost(linear, 1.3));
            if (at(5000) < sizes.size()) {
                std::vector<double> tenfold;
                for (int r = 0; r < rounds; ++r)
                    tenfold.push_back(samples[k][at(50000)][size_t(r)].*what /
                                      (samples[k][at(5000)][size_t(r)].*what));
                const orv::bench::Spread ten = orv::bench::spreadOf(tenfold);
                orv::bench::figure(bench.c_str(), std::string(name) + ", CPU 50000/5000 in every round", ten,
                                   "<= 12", ten.high <= 12);
            }
        }
        const orv::bench::Spread peer =
            orv::bench::ratioOf(perLine(at(800000), &Sample::peer), perLine(at(50000), &Sample::peer));
        std::printf("printlist_scale: %s: the peer (lines written to a temporary file), CPU per line 800000/50000 "
                    "%.2f, spread %.2f-%.2f (no goal: the machine's share of the growth)\n",
                    shape.name, peer.median, peer.low, peer.high);
        for (size_t s = 0; s < sizes.size(); ++s) {
            const orv::bench::Spread m = memory(s);
            orv::bench::figure(bench.c_str(), "peak bytes per line at " + std::to_string(sizes[s]), m, "<= 1024",
                               m.high <= 1024, "%.0f");
        }
        if (shape.name == std::string("bench")) {
            qint64 copy = 0;
            for (const Sample& x : samples[k][at(800000)])
                copy = std::max(copy, x.copyBytes);
            orv::bench::figure(bench.c_str(), "working copy bytes at 800000", double(copy), "<= 16384",
                               copy <= 16384, "%.0f");
        }
    }
    return 0;
}
