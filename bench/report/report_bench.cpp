// The report engine on the program's main print paths, no peer: the list print
// "Riepilogo dati" with 5,000 and 50,000 lines of 160 characters, and a data-band report
// of 10,000 rows with a group, sums and "Pagina N di M" (two passes), both prepared and
// exported to PDF. Prints the times, the growth from 5,000 to 50,000 lines in CPU time
// (goal: at most 12x, linear), the list's cost per line against the data band's per row
// (goal: within 2x), the peak memory of each run, each in a process of its own (goal:
// under 250 MB), and whether every line and row is in the PDF's text, as pdftotext reads
// it.
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "../common/figures.h"
#include "pdf/pdfexport.h"
#include "platform/ui/application.h"
#include "printing/list.h"
#include "report/model/bands.h"
#include "report/model/datasets.h"
#include "report/model/report.h"
#include "report/model/views.h"
#include "report/pages/previewpages.h"

using namespace orv::pdf;
using namespace orv::report;

namespace {

constexpr int kSmallList = 5000;
constexpr int kLargeList = 50000;
constexpr int kRows = 10000;
constexpr int kGroups = 100;

double seconds(const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

double cpuSeconds(const std::function<void()>& f)
{
    timespec start{}, end{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    f();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A list line as the finders build them, padded to 160 characters; the number leads so
// that the PDF's text can be checked line by line.
QString listLine(int i)
{
    QString s = QStringLiteral("L%1 Cliente di prova %2 - Via Roma %3, Torino - caldaia a condensazione, "
                               "revisione annuale in ottobre, recapito 011 555 %4")
                    .arg(i, 6, 10, QChar(u'0'))
                    .arg(i % 997)
                    .arg(i % 200)
                    .arg(i % 10000, 4, 10, QChar(u'0'));
    while (s.size() < 160)
        s += QStringLiteral(" .");
    return s.left(160);
}

// The rows of the data-band report: a group code, a description, a quantity and a price.
class RowsDataSet : public TfrxUserDataSet {
public:
    explicit RowsDataSet(int rows) : TfrxUserDataSet(nullptr)
    {
        SetRangeEnd(reCount);
        SetRangeEndCount(rows);
    }
    QVariant GetValue(const QString& Index) override
    {
        const int r = RecNo();
        if (Index == u"Gruppo")
            return QStringLiteral("G%1").arg(r * kGroups / kRows, 3, 10, QChar(u'0'));
        if (Index == u"Voce")
            return QStringLiteral("R%1 Ricambio per caldaia").arg(r + 1, 5, 10, QChar(u'0'));
        if (Index == u"Qta")
            return 1 + r % 7;
        if (Index == u"Prezzo")
            return 10.5 + r % 90;
        return QVariant();
    }
    TfrxFieldType GetFieldType(const QString& Index) override
    {
        return Index == u"Qta" || Index == u"Prezzo" ? fftNumeric : fftString;
    }
};

TfrxMemoView* memo(TfrxComponent* parent, const QString& name, double left, double width, const QString& text)
{
    auto* m = new TfrxMemoView(parent);
    m->SetName(name);
    m->SetBounds(left, 0, width, 18);
    m->SetText(text);
    return m;
}

template <class B>
B* band(TfrxReportPage* page, const QString& name, double top, double height = 20)
{
    auto* b = new B(page);
    b->SetName(name);
    b->SetBounds(0, top, 718, height);
    return b;
}

std::unique_ptr<TfrxReport> makeDataBandReport(RowsDataSet* ds)
{
    auto r = std::make_unique<TfrxReport>();
    r->SetShowProgress(false);
    r->EngineOptions()->SetDoublePass(true);
    auto* data = new TfrxDataPage(r.get());
    data->SetName(QStringLiteral("Data"));
    auto* page = new TfrxReportPage(r.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);
    ds->SetName(QStringLiteral("Voci"));
    ds->SetUserName(QStringLiteral("Voci"));
    r->DataSets()->Add(ds);

    auto* header = band<TfrxGroupHeader>(page, QStringLiteral("Testa"), 10);
    header->SetCondition(QStringLiteral("Voci.\"Gruppo\""));
    memo(header, QStringLiteral("Gruppo"), 0, 300, QStringLiteral("Gruppo [Voci.\"Gruppo\"]"));
    auto* master = band<TfrxMasterData>(page, QStringLiteral("Riga"), 40);
    master->SetDataSet(ds);
    memo(master, QStringLiteral("Voce"), 0, 300, QStringLiteral("[Voci.\"Voce\"]"));
    memo(master, QStringLiteral("Qta"), 310, 80, QStringLiteral("[Voci.\"Qta\"]"));
    memo(master, QStringLiteral("Prezzo"), 400, 100, QStringLiteral("[Voci.\"Prezzo\"]"));
    auto* footer = band<TfrxGroupFooter>(page, QStringLiteral("Piede"), 70);
    memo(footer, QStringLiteral("Totale"), 0, 500,
         QStringLiteral("Totale [SUM(<Voci.\"Qta\">)] pezzi, [SUM(<Voci.\"Prezzo\">)] euro"));
    auto* summary = band<TfrxReportSummary>(page, QStringLiteral("Riepilogo"), 100);
    memo(summary, QStringLiteral("Generale"), 0, 500, QStringLiteral("Totale generale [SUM(<Voci.\"Qta\">,Riga)]"));
    auto* pageFooter = band<TfrxPageFooter>(page, QStringLiteral("PiePagina"), 130);
    memo(pageFooter, QStringLiteral("Pagina"), 0, 300, QStringLiteral("Pagina [Page#] di [TotalPages#]"));
    return r;
}

bool exportPdf(TfrxReport& report, const QString& path)
{
    TfrxPDFExport pdf;
    pdf.SetShowDialog(false);
    pdf.SetFileName(path);
    return report.Export(&pdf);
}

// The numbers after `marker` that the PDF's text holds, each once.
std::set<int> numbersInPdf(const QString& path, const QString& marker, int digits, int& occurrences)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    std::set<int> seen;
    occurrences = 0;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::printf("  pdftotext failed on %s\n", qPrintable(path));
        return seen;
    }
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QRegularExpression re(QStringLiteral("%1(\\d{%2})").arg(marker).arg(digits));
    for (auto it = re.globalMatch(text); it.hasNext();) {
        seen.insert(it.next().captured(1).toInt());
        ++occurrences;
    }
    return seen;
}

bool allPresent(const std::set<int>& seen, int occurrences, int count)
{
    return int(seen.size()) == count && occurrences == count && *seen.begin() == 1 && *seen.rbegin() == count;
}

struct Timing {
    double prepare = 1e9, exportPdf = 1e9;
    int pages = 0;
    bool ok = true;
};

Timing runList(int lines, int runs, const QString& pdfPath)
{
    QStringList text;
    text.reserve(lines);
    for (int i = 1; i <= lines; ++i)
        text << listLine(i);
    // Filled as the list windows fill it before they prepare.
    const auto filled = [&] {
        auto layout = std::make_unique<orv::printing::SummaryReport>();
        const double height = double(lines) * 12.822;
        layout->setMemoText(QStringLiteral("txtTitolo"), QStringLiteral("Riepilogo Clienti e impianti"));
        layout->setMemoLines(QStringLiteral("txtRiepilogo"), text);
        layout->setHeight(QStringLiteral("txtRiepilogo"), height);
        layout->setHeight(QStringLiteral("MasterData"), height + 10);
        return layout;
    };
    Timing t;
    for (int run = 0; run < runs; ++run) {
        // A fresh layout prepared once, as a user's Stampa does, again and again until
        // half a second of the process's CPU time has gone into preparing: one preparation
        // of 5,000 lines takes milliseconds, less than the slices that the machine's other
        // work takes of the core now and then. Filling and dropping a layout is not timed.
        std::unique_ptr<orv::printing::SummaryReport> layout;
        bool prepared = true;
        double spent = 0;
        int calls = 0;
        while (spent < 0.5 && prepared) {
            layout.reset();
            layout = filled();
            spent += cpuSeconds([&] { prepared = layout->report().PrepareReport(true); });
            ++calls;
        }
        t.prepare = std::min(t.prepare, spent / calls);
        bool exported = false;
        t.exportPdf = std::min(t.exportPdf, seconds([&] { exported = exportPdf(layout->report(), pdfPath); }));
        t.ok = t.ok && prepared && exported;
        t.pages = layout->report().PreviewPages()->Count();
    }
    return t;
}

// The list filled with `lines` numbered lines and prepared: how many of its lines the
// prepared pages hold, each counted once in the order given (-1: the preparation failed).
int linesFound(int lines)
{
    QStringList text;
    text.reserve(lines);
    for (int i = 1; i <= lines; ++i)
        text << listLine(i);
    orv::printing::SummaryReport layout;
    const double height = double(lines) * 12.822;
    layout.setMemoLines(QStringLiteral("txtRiepilogo"), text);
    layout.setHeight(QStringLiteral("txtRiepilogo"), height);
    layout.setHeight(QStringLiteral("MasterData"), height + 10);
    TfrxReport& r = layout.report();
    if (!r.PrepareReport(true))
        return -1;
    int next = 0;
    for (int p = 0; p < r.PreviewPages()->Count(); ++p)
        for (TfrxComponent* c : r.PreviewPages()->GetPage(p)->AllObjects()) {
            auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
            if (!m || m->Name() != QStringLiteral("txtRiepilogo"))
                continue;
            for (int i = 0; i < m->Memo()->Count(); ++i)
                if (next < lines && m->Memo()->Get(i) == text[next])
                    ++next;
        }
    return next;
}

Timing runDataBand(int runs, const QString& pdfPath)
{
    Timing t;
    for (int run = 0; run < runs; ++run) {
        RowsDataSet ds(kRows);
        auto report = makeDataBandReport(&ds);
        bool prepared = false;
        t.prepare = std::min(t.prepare, seconds([&] { prepared = report->PrepareReport(true); }));
        if (!prepared)
            std::printf("  errors: %s\n", qPrintable(report->Errors()->Text()));
        bool exported = false;
        t.exportPdf = std::min(t.exportPdf, seconds([&] { exported = exportPdf(*report, pdfPath); }));
        t.ok = t.ok && prepared && exported;
        t.pages = report->PreviewPages()->Count();
    }
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::platform::ui::useSoftwareDrawing();
    orv::platform::ui::Application app(argc, argv);
    // "--run list N file" or "--run rows 0 file": one measured run in a process of its
    // own, after a short warm-up, so that each run's peak memory is its own.
    if (argc == 5 && QByteArray(argv[1]) == "--run") {
        const QString path = QString::fromLocal8Bit(argv[4]);
        runList(100, 1, path);
        const bool list = QByteArray(argv[2]) == "list";
        const Timing t = list ? runList(QByteArray(argv[3]).toInt(), 1, path) : runDataBand(1, path);
        std::printf("RESULT %.6f %.6f %d %.1f %d\n", t.prepare, t.exportPdf, t.pages, peakMegabytes(), t.ok ? 1 : 0);
        return t.ok ? 0 : 1;
    }
    QTemporaryDir dir;
    const QString smallPdf = dir.filePath(QStringLiteral("lista5000.pdf"));
    const QString largePdf = dir.filePath(QStringLiteral("lista50000.pdf"));
    const QString bandPdf = dir.filePath(QStringLiteral("righe10000.pdf"));
    // "--list N": only the list of N lines, once, for a profiler.
    if (argc == 3 && QByteArray(argv[1]) == "--list") {
        const Timing t = runList(QByteArray(argv[2]).toInt(), 1, largePdf);
        std::printf("list %s lines: prepare %.3f s, PDF %.3f s, %d pages, peak %.0f MB\n", argv[2], t.prepare,
                    t.exportPdf, t.pages, peakMegabytes());
        return t.ok ? 0 : 1;
    }

    double peak = 0;
    std::vector<double> smallRounds, largeRounds;
    // `runs` runs, each in a fresh process, and the best of them; the peak is the highest.
    // Every list run is kept for the growth, round by round.
    const auto measure = [&](const char* kind, int n, const QString& path, int runs) {
        Timing best;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--run"), QString::fromLatin1(kind), QString::number(n), path});
            const bool done = child.waitForFinished(-1);
            const QStringList f = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().split(u' ');
            if (!done || f.size() != 6 || f[0] != u"RESULT") {
                best.ok = false;
                continue;
            }
            best.prepare = std::min(best.prepare, f[1].toDouble());
            if (QByteArray(kind) == "list")
                (n == kSmallList ? smallRounds : largeRounds).push_back(f[1].toDouble());
            best.exportPdf = std::min(best.exportPdf, f[2].toDouble());
            best.pages = f[3].toInt();
            peak = std::max(peak, f[4].toDouble());
            best.ok = best.ok && f[5] == u"1";
        }
        return best;
    };
    const auto keepBest = [](Timing& best, const Timing& t) {
        best.prepare = std::min(best.prepare, t.prepare);
        best.exportPdf = std::min(best.exportPdf, t.exportPdf);
        best.pages = t.pages;
        best.ok = best.ok && t.ok;
    };
    const std::string loadAtStart = orv::bench::loadAverage();
    // Lines that are not a round number: every one reaches the pages.
    bool allLines = true;
    for (const int n : {12431, 56001}) {
        const int found = linesFound(n);
        allLines = allLines && found == n;
        std::printf("list %d lines: %d found in the prepared pages%s\n", n, found,
                    found == n ? "" : "  <- lines missing");
    }
    // The two list sizes take turns, one process each a round, so that a change in the
    // machine's load falls on both; each round's growth is its own.
    constexpr int kRounds = 7;
    Timing small, large;
    for (int round = 0; round < kRounds; ++round) {
        keepBest(small, measure("list", kSmallList, smallPdf, 1));
        keepBest(large, measure("list", kLargeList, largePdf, 1));
    }
    std::printf("list %6d lines: prepare %7.3f s, PDF %7.3f s, %d pages\n", kSmallList, small.prepare,
                small.exportPdf, small.pages);
    const Timing rows = measure("rows", kRows, bandPdf, 3);
    std::printf("data band %d rows: prepare %7.3f s (two passes), PDF %7.3f s, %d pages\n", kRows, rows.prepare,
                rows.exportPdf, rows.pages);
    std::printf("list %6d lines: prepare %7.3f s, PDF %7.3f s, %d pages\n", kLargeList, large.prepare,
                large.exportPdf, large.pages);
    std::printf("load average %s at the start, %s at the end of the timed runs\n", loadAtStart.c_str(),
                orv::bench::loadAverage().c_str());

    int occurrences = 0;
    const std::set<int> smallSeen = numbersInPdf(smallPdf, QStringLiteral("L"), 6, occurrences);
    const bool smallAll = allPresent(smallSeen, occurrences, kSmallList);
    std::printf("PDF text, list %d: %zu distinct lines, %d found%s\n", kSmallList, smallSeen.size(), occurrences,
                smallAll ? "" : "  <- lines missing or repeated");
    const std::set<int> largeSeen = numbersInPdf(largePdf, QStringLiteral("L"), 6, occurrences);
    const bool largeAll = allPresent(largeSeen, occurrences, kLargeList);
    std::printf("PDF text, list %d: %zu distinct lines, %d found%s\n", kLargeList, largeSeen.size(), occurrences,
                largeAll ? "" : "  <- lines missing or repeated");
    const std::set<int> rowSeen = numbersInPdf(bandPdf, QStringLiteral("R"), 5, occurrences);
    const bool rowsAll = allPresent(rowSeen, occurrences, kRows);
    std::printf("PDF text, data band: %zu distinct rows, %d found%s\n", rowSeen.size(), occurrences,
                rowsAll ? "" : "  <- rows missing or repeated");

    const orv::bench::Spread growthSpread = orv::bench::ratioOf(largeRounds, smallRounds);
    const double growth = growthSpread.median;
    const double listPerLine = (large.prepare + large.exportPdf) / kLargeList;
    const double bandPerRow = (rows.prepare + rows.exportPdf) / kRows;
    const double perItem = listPerLine / bandPerRow;
    const bool ok = small.ok && rows.ok && large.ok;
    std::printf("\n");
    orv::bench::figure("report", "prepare 50000 / 5000 lines (x)", growthSpread, "<= 12, aim 10",
                       orv::bench::atMost(growthSpread, 12));
    orv::bench::figure("report", "list lines found at 12431 and 56001", allLines ? 1 : 0, "all", allLines, "%.0f");
    std::printf("prepare + PDF per item: list %.1f us per line, data band %.1f us per row: %.2fx (goal <= 2)\n",
                listPerLine * 1e6, bandPerRow * 1e6, perItem);
    std::printf("prepare only per item: list %.1f us per line, data band %.1f us per row\n",
                large.prepare / kLargeList * 1e6, rows.prepare / kRows * 1e6);
    std::printf("peak memory (max RSS of the runs): %.0f MB (goal < 250)\n", peak);
    orv::bench::figure("report", "prepare + PDF per list line / per data-band row (x)", perItem, "<= 2",
                       perItem <= 2);
    orv::bench::figure("report", "peak memory (MB)", peak, "< 250", peak < 250, "%.0f");
    const bool goals =
        ok && growth <= 12 && perItem <= 2 && peak < 250 && smallAll && largeAll && rowsAll && allLines;
    std::printf("%s\n", goals ? "all goals met" : "GOALS NOT MET");
    return goals ? 0 : 1;
}
