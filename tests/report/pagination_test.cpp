// Splitting a band over pages at every size: each line of a memo reaches the pages once,
// in order, and whole; nothing is placed over a memo that is still being printed.
#include "layouts.h"
#include "recording_canvas.h"

#include "report/model/bands.h"
#include "report/model/pages.h"
#include "report/model/views.h"

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <ostream>

using namespace orv::report;

using namespace orv::report::test;

namespace {

constexpr double kMm = 3.77953;

// The preparation in a thread of its own; one that never ends stops the test program.
bool prepareBounded(TfrxReport& report)
{
    auto run = std::async(std::launch::async, [&report] { return report.PrepareReport(true); });
    if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        std::fprintf(stderr, "PrepareReport did not return: the test program stops here\n");
        std::fflush(stderr);
        std::_Exit(3);
    }
    return run.get();
}

// One placed part of a memo: its page, top on the page (band top + memo top), height,
// the lines it holds and whether its text room holds them all.
struct Part {
    int page;
    double top, bottom;
    QStringList lines;
    bool whole;
};

std::vector<Part> partsOf(TfrxReport& report, const QString& name)
{
    auto& pages = *static_cast<TfrxPreviewPages*>(report.PreviewPages());
    std::vector<Part> out;
    for (int i = 0; i < pages.Count(); ++i)
        for (TfrxComponent* c : pages.GetPage(i)->AllObjects()) {
            auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
            if (!m || m->Name() != name)
                continue;
            QString text = m->Text();
            if (text.endsWith(QStringLiteral("\r\n")))
                text.chop(2);
            const QStringList lines = text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
            // The text room inside the vertical gaps, where the memo clips its text: the
            // last line's letters must stand inside it.
            const double room = m->Height() - 2 * m->GapY();
            const double letters = m->Font()->GetHeight();
            const double pitch = letters + 2;
            const double bandTop = m->Parent() ? m->Parent()->Top() : 0;
            out.push_back({i, bandTop + m->Top(), bandTop + m->Top() + m->Height(), lines,
                           lines.isEmpty() || double(lines.size() - 1) * pitch + letters <= room + 1e-6});
        }
    return out;
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("RIGA %1 CLIENTE DI PROVA").arg(i, 5, 10, QChar(u'0'));
    return lines;
}

// The list layout on a page whose printable height is `printable` pixels, with `count`
// lines in its memo, sized as the list windows size it.
std::unique_ptr<TfrxReport> listOn(double printable, int count)
{
    auto report = makeListLayout();
    auto* page = report->FindObjectAs<TfrxReportPage>(QStringLiteral("Page"));
    page->SetPaperHeight(printable / kMm + page->TopMargin() + page->BottomMargin());
    auto* memo = report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"));
    memo->Memo()->Clear();
    for (const QString& line : numberedLines(count))
        memo->Memo()->Add(line);
    memo->SetHeight(count * 12.822);
    report->FindObjectAs<TfrxMasterData>(QStringLiteral("MasterData"))->SetHeight(memo->Height() + 10);
    return report;
}

double linePitch()
{
    auto report = makeListLayout();
    return report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"))->Font()->GetHeight() + 2;
}

} // namespace

TEST(PaginationTest, EveryLineOfTheListReachesThePagesOnceAtEveryCountAndPageHeight)
{
    // Printable heights that leave most of a line unused under the last whole line of
    // every page: counted by heights, the parts would run out a line early within a
    // few pages. The designed memo height (12.822 a line) differs from the drawn
    // pitch too, as it does in the program.
    const double pitch = linePitch();
    struct Geometry {
        int lines;       // whole lines a full page holds
        double leftover; // the part of a further line that also fits
    };
    for (const Geometry g : {Geometry{3, 0.97}, Geometry{7, 0.6}, Geometry{20, 0.999}, Geometry{4, 0.02}}) {
        const double printable = 2 + (g.lines + g.leftover) * pitch;
        for (int count = 1; count <= 240; ++count) {
            SCOPED_TRACE(testing::Message() << g.lines << " lines a page, " << count << " lines");
            auto report = listOn(printable, count);
            ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
            QStringList seen;
            for (const Part& p : partsOf(*report, QStringLiteral("txtRiepilogo"))) {
                ASSERT_TRUE(p.whole) << "page " << p.page + 1 << " cuts lines off its part";
                seen += p.lines;
            }
            ASSERT_EQ(seen, numberedLines(count));
        }
    }
}

namespace {

// A stretched band that may split, holding memo C (as tall as its `count` lines) and,
// designed 5 pixels under it, memo "BELOW".
std::unique_ptr<TfrxReport> splitAbove(double printable, int count)
{
    auto report = std::make_unique<TfrxReport>();
    report->SetShowProgress(false);
    auto* data = new TfrxDataPage(report.get());
    data->SetName(QStringLiteral("Data"));
    auto* page = new TfrxReportPage(report.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperHeight(printable / kMm + page->TopMargin() + page->BottomMargin());
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("Corpo"));
    band->SetBounds(0, 20, 718, 50);
    band->SetRowCount(1);
    band->SetAllowSplit(true);
    band->SetStretched(true);
    auto* c = new TfrxMemoView(band);
    c->SetName(QStringLiteral("C"));
    c->SetBounds(0, 0, 300, 20);
    c->SetStretchMode(smActualHeight);
    c->SetWordWrap(false);
    c->SetText(numberedLines(count).join(QStringLiteral("\r\n")));
    auto* below = new TfrxMemoView(band);
    below->SetName(QStringLiteral("BELOW"));
    below->SetBounds(0, 25, 300, 18);
    below->SetText(QStringLiteral("BELOW"));
    return report;
}

} // namespace

TEST(PaginationTest, AnObjectBelowASplitMemoFollowsWhereTheMemoReallyEnded)
{
    const double pitch = linePitch();
    for (const double printable : {10 * pitch + 9.5, 23 * pitch + 4, 1047.0}) {
        for (const int count : {1, 9, 10, 11, 40, 137, 501, 3000}) {
            SCOPED_TRACE(testing::Message() << printable << " px a page, " << count << " lines");
            auto report = splitAbove(printable, count);
            ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
            const std::vector<Part> parts = partsOf(*report, QStringLiteral("C"));
            QStringList seen;
            int lastPage = -1;
            double lastBottom = 0;
            for (const Part& p : parts) {
                EXPECT_TRUE(p.whole) << "page " << p.page + 1 << " cuts lines off its part";
                seen += p.lines;
                if (!p.lines.isEmpty()) {
                    lastPage = p.page;
                    lastBottom = p.bottom;
                }
            }
            ASSERT_EQ(seen, numberedLines(count));
            const std::vector<Part> below = partsOf(*report, QStringLiteral("BELOW"));
            ASSERT_EQ(below.size(), 1u);
            EXPECT_TRUE(below[0].page > lastPage || (below[0].page == lastPage && below[0].top >= lastBottom - 1e-6))
                << "BELOW on page " << below[0].page + 1 << " at " << below[0].top << ", C ends on page "
                << lastPage + 1 << " at " << lastBottom;
            if (below[0].page == lastPage) {
                EXPECT_NEAR(below[0].top - lastBottom, 5, 14) << "BELOW keeps close under C";
            }
        }
    }
}

// ---------------------------------------------------------------- memos at every size

namespace {

// How a split memo "C" is laid out: its font's pixel size, its line spacing, the paper's
// height and whether it grows with its text, keeps a designed height or is justified
// (drawn through the renderer).
struct MemoCase {
    double px;
    double spacing;
    double paperMm;
    enum Kind { Stretched, Designed, Justified } kind;
};

std::ostream& operator<<(std::ostream& os, const MemoCase& c)
{
    static const char* const kinds[] = {"stretched", "designed", "justified"};
    return os << c.px << " px, spacing " << c.spacing << ", paper " << c.paperMm << " mm, " << kinds[c.kind];
}

QStringList wordsOf(const QStringList& lines)
{
    QStringList words;
    for (const QString& line : lines)
        words += line.split(u' ', Qt::SkipEmptyParts);
    return words;
}

QStringList memoLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("RIGA %1 CALDAIA").arg(i, 5, 10, QChar(u'0'));
    return lines;
}

// A page `paperMm` high with 10 mm margins; a title of an odd height, so that the first
// part's room is no multiple of anything; a band that may split, holding "C".
std::unique_ptr<TfrxReport> memoReport(const MemoCase& c, int count)
{
    auto report = std::make_unique<TfrxReport>();
    report->SetShowProgress(false);
    new TfrxDataPage(report.get());
    auto* page = new TfrxReportPage(report.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetPaperHeight(c.paperMm);
    auto* title = new TfrxReportTitle(page);
    title->SetName(QStringLiteral("Titolo"));
    title->SetBounds(0, 0, 718, 37.3);
    auto* heading = new TfrxMemoView(title);
    heading->SetName(QStringLiteral("Intestazione"));
    heading->SetBounds(0, 0, 718, 18);
    heading->SetText(QStringLiteral("Elenco"));
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("Corpo"));
    band->SetBounds(0, 60, 718, 50);
    band->SetRowCount(1);
    band->SetAllowSplit(true);
    band->SetStretched(c.kind == MemoCase::Stretched);
    auto* m = new TfrxMemoView(band);
    m->SetName(QStringLiteral("C"));
    m->Font()->SetHeight(-c.px);
    m->SetLineSpacing(c.spacing);
    m->SetText(memoLines(count).join(QStringLiteral("\r\n")));
    // Designed as the list windows size theirs: a little more than a line's pitch a line.
    m->SetBounds(0, 0, 600, c.kind == MemoCase::Stretched ? 20 : count * c.px * 1.25 + 4);
    if (c.kind == MemoCase::Stretched)
        m->SetStretchMode(smActualHeight);
    else
        band->SetHeight(m->Height() + 10);
    if (c.kind == MemoCase::Justified)
        m->SetHAlign(haBlock);
    return report;
}

double printableOf(TfrxReport& report)
{
    auto* page = report.FindObjectAs<TfrxReportPage>(QStringLiteral("Page1"));
    return (page->PaperHeight() - page->TopMargin() - page->BottomMargin()) * kMm;
}

// Every page of the prepared report, drawn: for each page the words that the parts of
// "C" draw, and the problems found: a drawn line not whole inside the text room of its
// part or inside the part, a part outside the printable height, a page that holds
// nothing to see.
struct Drawn {
    std::vector<QStringList> words; // per page
    QStringList problems;
};

Drawn drawnPages(TfrxReport& report, const QString& name)
{
    auto& pages = *static_cast<TfrxPreviewPages*>(report.PreviewPages());
    const double printable = printableOf(report);
    Drawn out;
    for (int i = 0; i < pages.Count(); ++i) {
        QStringList words;
        bool holds = false;
        for (TfrxComponent* c : pages.GetPage(i)->AllObjects()) {
            auto* band = dynamic_cast<TfrxBand*>(c);
            if (band) {
                if (band->Top() + band->Height() > printable + 1e-6)
                    out.problems << QStringLiteral("page %1: band %2 ends at %3, below %4")
                                        .arg(i + 1).arg(band->Name()).arg(band->Top() + band->Height()).arg(printable);
                continue;
            }
            auto* view = dynamic_cast<TfrxView*>(c);
            if (!view)
                continue;
            // A page holds something when a view of it leaves a mark: a line, a fill, a
            // picture or a character that is more than a blank, tab or NUL.
            RecordingCanvas ink;
            view->Draw(&ink, 1, 1, 0, 0);
            holds = holds || !ink.lines.empty() || !ink.shapes.empty() ||
                    std::any_of(ink.texts.begin(), ink.texts.end(), [](const RecordingCanvas::Text& t) {
                        return std::any_of(t.text.begin(), t.text.end(), [](QChar ch) { return ch.unicode() > 32; });
                    });
            auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
            if (!m || m->Name() != name)
                continue;
            const double top = m->AbsTop(), bottom = top + m->Height();
            auto* parent = dynamic_cast<TfrxBand*>(m->Parent());
            if (parent && (top < parent->Top() - 1e-6 || bottom > parent->Top() + parent->Height() + 1e-6))
                out.problems << QStringLiteral("page %1: part %2-%3 outside its band").arg(i + 1).arg(top).arg(bottom);
            orv::platform::Canvas measuring;
            m->Font()->AssignToCanvas(measuring);
            const double lineHeight = measuring.lineHeight();
            RecordingCanvas canvas;
            m->Draw(&canvas, 1, 1, 0, 0);
            for (const RecordingCanvas::Text& t : canvas.texts) {
                if (t.text.trimmed().isEmpty())
                    continue;
                QRectF room = QRectF(0, top, 1e6, bottom - top);
                for (const QRectF& clip : canvas.clips)
                    room &= QRectF(0, clip.top(), 1e6, clip.height());
                const double y = t.topLeft.y();
                if (y < room.top() - 1e-6 || y + lineHeight > room.bottom() + 1e-6)
                    out.problems << QStringLiteral("page %1: \"%2\" drawn at %3-%4, its room is %5-%6")
                                        .arg(i + 1).arg(t.text).arg(y).arg(y + lineHeight).arg(room.top())
                                        .arg(room.bottom());
                // Across too: what is drawn stands inside the text room.
                double left = -1e6, right = 1e6;
                for (const QRectF& clip : canvas.clips) {
                    left = std::max(left, clip.left());
                    right = std::min(right, clip.right());
                }
                QString ink = t.text;
                while (!ink.isEmpty() && ink.back().isSpace())
                    ink.chop(1);
                measuring.font.size = t.size;
                measuring.font.bold = t.bold;
                const double x = t.topLeft.x(), width = measuring.textWidth(ink);
                if (x < left - 0.01 || x + width > right + 0.01)
                    out.problems << QStringLiteral("page %1: \"%2\" drawn from %3 to %4, its room is %5-%6")
                                        .arg(i + 1).arg(t.text).arg(x).arg(x + width).arg(left).arg(right);
                words += t.text.split(u' ', Qt::SkipEmptyParts);
            }
        }
        if (!holds)
            out.problems << QStringLiteral("page %1 holds nothing").arg(i + 1);
        out.words.push_back(words);
    }
    return out;
}

QStringList joined(const std::vector<QStringList>& perPage)
{
    QStringList all;
    for (const QStringList& page : perPage)
        all += page;
    return all;
}

} // namespace

TEST(PaginationTest, EveryLineOfASplitMemoIsDrawnOnceAndWholeAtEveryFontSizeAndSpacing)
{
    // Counts around the first and second page breaks of each geometry: one run with
    // enough lines for a few pages tells how many each of the first two pages holds.
    for (const double px : {8.0, 32.0 / 3, 12.0, 40.0 / 3, 16.0, 56.0 / 3, 24.0})
        for (const double spacing : {0.0, 2.0, 6.0})
            for (const double paper : {100.0, 123.4, 297.0})
                for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed, MemoCase::Justified}) {
                    const MemoCase c{px, spacing, paper, kind};
                    const int probe = int(2.5 * (paper - 20) * kMm / px);
                    auto report = memoReport(c, probe);
                    ASSERT_TRUE(prepareBounded(*report)) << c << ": " << report->Errors()->Text().toStdString();
                    const Drawn pages = drawnPages(*report, QStringLiteral("C"));
                    ASSERT_GE(pages.words.size(), 3u) << c;
                    const int first = int(pages.words[0].size() / 3), second = int(pages.words[1].size() / 3);
                    ASSERT_GT(first, 0) << c;
                    for (const int count : {probe, first, first + 1, first + second, first + second + 1}) {
                        auto counted = memoReport(c, count);
                        ASSERT_TRUE(prepareBounded(*counted)) << c << ", " << count << " lines";
                        const Drawn drawn = drawnPages(*counted, QStringLiteral("C"));
                        ASSERT_TRUE(drawn.problems.isEmpty())
                            << c << ", " << count << " lines: " << drawn.problems.join(u'\n').toStdString();
                        ASSERT_EQ(joined(drawn.words), wordsOf(memoLines(count))) << c << ", " << count << " lines";
                    }
                }
}

namespace {

// Where an object of the band went out: page, top and bottom on it, left and right.
struct Placed {
    QString name;
    int page;
    QRectF box;
};

std::vector<Placed> placedIn(TfrxReport& report, const QString& bandName)
{
    auto& pages = *static_cast<TfrxPreviewPages*>(report.PreviewPages());
    std::vector<Placed> out;
    for (int i = 0; i < pages.Count(); ++i)
        for (TfrxComponent* c : pages.GetPage(i)->AllObjects())
            if (c->Parent() && c->Parent()->Name() == bandName && !dynamic_cast<TfrxBand*>(c))
                out.push_back({c->Name(), i, QRectF(c->AbsLeft(), c->AbsTop(), c->Width(), c->Height())});
    return out;
}

// The objects that overlap another on the same page, told as "A and B on page n".
QStringList overlapsOf(const std::vector<Placed>& placed)
{
    QStringList out;
    for (size_t a = 0; a < placed.size(); ++a)
        for (size_t b = a + 1; b < placed.size(); ++b) {
            const QRectF both = placed[a].box & placed[b].box;
            if (placed[a].page == placed[b].page && both.height() > 1e-6 && both.width() > 1e-6)
                out << QStringLiteral("%1 and %2 on page %3").arg(placed[a].name, placed[b].name).arg(placed[a].page + 1);
        }
    return out;
}

// "C" grows with its lines; under it `chain` objects, each `gap` pixels under the one
// before: one-line memos, shapes and growing one-line memos in turn.
std::unique_ptr<TfrxReport> chainUnder(double px, double paperMm, int count, int chain, double gap)
{
    auto report = memoReport({px, 2, paperMm, MemoCase::Stretched}, count);
    auto* band = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
    double top = 20 + gap;
    for (int i = 1; i <= chain; ++i) {
        const QString name = QStringLiteral("BELOW%1").arg(i);
        TfrxView* v = nullptr;
        double height = 17.3;
        if (i % 3 == 2) {
            v = new TfrxShapeView(band);
        } else {
            auto* m = new TfrxMemoView(band);
            m->SetText(name);
            m->Font()->SetHeight(-px);
            if (i % 3 == 0) {
                m->SetStretchMode(smActualHeight);
                height = 8;
            } else {
                height = px * 1.25 + 4;
            }
            v = m;
        }
        v->SetName(name);
        v->SetBounds(10.0 * i, top, 300, height);
        top += height + gap;
    }
    return report;
}

} // namespace

TEST(PaginationTest, ObjectsUnderASplitMemoKeepTheirPlacesUnderEachOther)
{
    // Counts that end C at the bottom of the first and the second page, or a line or
    // two before it, so that the chain under it is cut off by the page edge in every way.
    for (const double px : {32.0 / 3, 56.0 / 3})
        for (const double paper : {100.0, 123.4, 297.0}) {
            auto probe = memoReport({px, 2, paper, MemoCase::Stretched}, int(2.5 * (paper - 20) * kMm / px));
            ASSERT_TRUE(prepareBounded(*probe));
            const Drawn probed = drawnPages(*probe, QStringLiteral("C"));
            const int first = int(probed.words[0].size() / 3), second = int(probed.words[1].size() / 3);
            for (const int chain : {2, 3, 4})
                for (const double gap : {0.0, 3.0})
                    for (const int end : {first, first + second})
                        for (int count = end - 3; count <= end + 1; ++count) {
                            SCOPED_TRACE(testing::Message() << px << " px, paper " << paper << " mm, " << chain
                                                            << " under C " << gap << " px apart, " << count
                                                            << " lines");
                            auto report = chainUnder(px, paper, count, chain, gap);
                            ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                            const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                            ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                            ASSERT_EQ(joined(drawn.words), wordsOf(memoLines(count)));
                            const std::vector<Placed> placed = placedIn(*report, QStringLiteral("Corpo"));
                            // No two overlap; each of the chain goes out once, below the
                            // one before it (C's last part first).
                            EXPECT_TRUE(overlapsOf(placed).isEmpty()) << overlapsOf(placed).join(u'\n').toStdString();
                            const Placed* previous = nullptr;
                            for (const Placed& p : placed)
                                if (p.name == QStringLiteral("C"))
                                    previous = &p;
                            for (int i = 1; i <= chain; ++i) {
                                const QString name = QStringLiteral("BELOW%1").arg(i);
                                const auto it = std::find_if(placed.begin(), placed.end(),
                                                             [&](const Placed& p) { return p.name == name; });
                                ASSERT_NE(it, placed.end()) << name.toStdString();
                                EXPECT_EQ(std::count_if(placed.begin(), placed.end(),
                                                        [&](const Placed& p) { return p.name == name; }),
                                          1);
                                ASSERT_NE(previous, nullptr);
                                EXPECT_TRUE(it->page > previous->page ||
                                            (it->page == previous->page &&
                                             it->box.top() >= previous->box.bottom() + gap - 1e-6))
                                    << name.toStdString() << " on page " << it->page + 1 << " at " << it->box.top()
                                    << ", the one above ends on page " << previous->page + 1 << " at "
                                    << previous->box.bottom();
                                previous = &*it;
                            }
                        }
        }
}

TEST(PaginationTest, NoPageIsAddedThatHoldsNothing)
{
    // Lines taller than a page, wrapped or not: each is taken at the top of a page of its
    // own and cut by its edge; nothing follows the last one.
    struct Giant {
        const char* text;
        bool wrap;
        MemoCase::Kind kind;
        int pages;
    };
    for (const Giant& g :
         {Giant{"A", true, MemoCase::Stretched, 1}, Giant{"A", true, MemoCase::Designed, 1},
          Giant{"A", false, MemoCase::Stretched, 1}, Giant{"A\r\nB", true, MemoCase::Stretched, 2},
          Giant{"A\r\nB", true, MemoCase::Designed, 2}, Giant{"AB CD", true, MemoCase::Stretched, 2}}) {
        SCOPED_TRACE(testing::Message() << g.text << (g.wrap ? ", wrapped" : "") << ", kind " << g.kind);
        auto report = memoReport({1200, 2, 297, g.kind}, 1);
        delete report->FindObject(QStringLiteral("Titolo"));
        auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
        m->SetText(QString::fromLatin1(g.text));
        m->SetWordWrap(g.wrap);
        ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
        const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
        QStringList problems = drawn.problems;
        // The page edge cuts these lines: only pages that hold nothing count here.
        problems.removeIf([](const QString& p) { return !p.endsWith(QStringLiteral("holds nothing")); });
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        EXPECT_EQ(int(drawn.words.size()), g.pages);
    }

    // A one-line memo with a little less room than its height, at every size: its line
    // goes out there when it fits, else on the next page; the memo is one part either
    // way, and no empty rest of it follows on a page of its own.
    for (const double px : {8.0, 32.0 / 3, 40.0 / 3, 16.0, 56.0 / 3, 24.0})
        for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed})
            for (const double less : {0.05, 0.7, 1.36, 3.0}) {
                SCOPED_TRACE(testing::Message() << px << " px, kind " << kind << ", " << less << " px short");
                auto report = memoReport({px, 2, 297, kind}, 1);
                auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                const double height = kind == MemoCase::Stretched ? m->CalcHeight() : m->Height();
                report->FindObjectAs<TfrxReportTitle>(QStringLiteral("Titolo"))
                    ->SetHeight(printableOf(*report) - height + less);
                ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                EXPECT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                EXPECT_EQ(joined(drawn.words), wordsOf(memoLines(1)));
                const std::vector<Placed> placed = placedIn(*report, QStringLiteral("Corpo"));
                EXPECT_EQ(placed.size(), 1u);
            }
}

// ---------------------------------------------------------------- lines that show nothing

namespace {

// Memo "C" of memoReport holding `lines` as they are (as a list hands them over, a NUL
// line included), wrapped or not; a memo that does not grow is sized for all of them.
std::unique_ptr<TfrxReport> memoOfLines(const MemoCase& c, bool wrap, const QStringList& lines)
{
    auto report = memoReport(c, 1);
    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
    m->Memo()->Clear();
    for (const QString& line : lines)
        m->Memo()->Add(line);
    m->SetWordWrap(wrap);
    if (c.kind != MemoCase::Stretched) {
        m->SetHeight(double(lines.size()) * c.px * 1.25 + 4);
        report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"))->SetHeight(m->Height() + 10);
    }
    return report;
}

} // namespace

TEST(PaginationTest, TrailingLinesThatShowNothingNeverMakeAPageOfTheirOwn)
{
    // A text ending in lines of blanks, tabs or NULs (a note typed with blank lines at its
    // end, a list whose last cards were zeroed), with the page break falling before,
    // among and after them: no page holds only those, and every line that shows
    // something prints once.
    const QString nul(QChar(0));
    const std::vector<QStringList> tails = {
        {QStringLiteral("   "), QStringLiteral("\t"), QStringLiteral(" ")},
        {nul, nul + nul, QStringLiteral(" \t") + nul},
        {QString(), QStringLiteral("  "), QString(), nul},
    };
    for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed, MemoCase::Justified})
        for (const bool wrap : {false, true})
            for (const double paper : {100.0, 297.0}) {
                const MemoCase c{16, 2, paper, kind};
                // The counts of lines that fill the first page and the first two (the
                // first part's room differs from the others').
                const int probe = int(2.5 * (paper - 20) * kMm / c.px);
                auto probed = memoOfLines(c, wrap, memoLines(probe));
                ASSERT_TRUE(prepareBounded(*probed));
                const Drawn pages = drawnPages(*probed, QStringLiteral("C"));
                ASSERT_GE(pages.words.size(), 3u) << c;
                const int first = int(pages.words[0].size() / 3);
                const std::vector<int> breaks = {first, first + int(pages.words[1].size() / 3)};
                for (const QStringList& tail : tails)
                    for (const int end : breaks)
                        for (int count = end - int(tail.size()) - 1; count <= end + 1; ++count) {
                            SCOPED_TRACE(testing::Message() << c << (wrap ? ", wrapped, " : ", ") << count
                                                            << " lines and " << tail.size() << " blank ones");
                            const QStringList lines = memoLines(count) + tail;
                            auto report = memoOfLines(c, wrap, lines);
                            ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                            const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                            ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                            ASSERT_EQ(joined(drawn.words), wordsOf(memoLines(count)));
                        }
            }
}

TEST(PaginationTest, AMemoOfLinesThatShowNothingUnderASplitOneMakesNoPageOfItsOwn)
{
    // Under the split memo "C", a memo "D" of NUL lines; with "E" under it or without.
    // Where "C" ends at a page's foot, "D" alone never opens a page; with "E" under it,
    // "D" keeps its room above "E".
    for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed})
        for (const bool below : {false, true}) {
            const MemoCase c{16, 2, 100, kind};
            auto probe = memoOfLines(c, false, memoLines(60));
            ASSERT_TRUE(prepareBounded(*probe));
            const int first = int(drawnPages(*probe, QStringLiteral("C")).words.at(0).size() / 3);
            for (int count = first - 4; count <= first + 1; ++count) {
                SCOPED_TRACE(testing::Message() << c << ", " << count << " lines" << (below ? ", E under D" : ""));
                auto report = memoOfLines(c, false, memoLines(count));
                auto* band = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
                auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                auto* d = new TfrxMemoView(band);
                d->SetName(QStringLiteral("D"));
                for (int i = 0; i < 5; ++i)
                    d->Memo()->Add(QString(QChar(0)));
                d->SetWordWrap(false);
                d->SetBounds(0, m->Top() + m->Height() + 4, 600, kind == MemoCase::Stretched ? 10 : 5 * c.px * 1.25);
                if (kind == MemoCase::Stretched)
                    d->SetStretchMode(smActualHeight);
                double end = d->Top() + d->Height();
                if (below) {
                    auto* e = new TfrxMemoView(band);
                    e->SetName(QStringLiteral("E"));
                    e->SetText(QStringLiteral("FINE"));
                    e->SetBounds(0, end + 4, 600, 20);
                    end = e->Top() + e->Height();
                }
                band->SetHeight(end + 2);
                ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                ASSERT_EQ(joined(drawn.words), wordsOf(memoLines(count)));
                if (below) {
                    const std::vector<Placed> placed = placedIn(*report, QStringLiteral("Corpo"));
                    const auto at = [&](const QString& name) {
                        return std::find_if(placed.begin(), placed.end(),
                                            [&](const Placed& p) { return p.name == name; });
                    };
                    ASSERT_NE(at(QStringLiteral("D")), placed.end());
                    ASSERT_NE(at(QStringLiteral("E")), placed.end());
                    EXPECT_TRUE(at(QStringLiteral("E"))->page > at(QStringLiteral("D"))->page ||
                                at(QStringLiteral("E"))->box.top() >= at(QStringLiteral("D"))->box.bottom() + 4 - 1e-6);
                }
            }
        }
}

TEST(PaginationTest, AMemoThatShowsNothingContinuesOnlyWhereItsFrameOrFillShows)
{
    // Three pages of lines that show nothing: without a look of its own the memo ends on
    // the page it starts on; framed or filled, its box goes on as tall as it is.
    const QString nul(QChar(0));
    struct Look {
        const char* name;
        bool frame;
        TAlphaColor fill;
        bool continues;
    };
    for (const Look& look : {Look{"plain", false, claNull, false}, Look{"framed", true, claNull, true},
                             Look{"filled", false, claSilver, true}})
        for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed})
            for (const QString& blank : {QStringLiteral(" \t "), nul}) {
                SCOPED_TRACE(testing::Message() << look.name << ", kind " << kind << ", " << blank.size() << " chars");
                const MemoCase c{16, 2, 100, kind};
                auto report = memoOfLines(c, false, QStringList(int(3 * 80 * kMm / c.px), blank));
                auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                if (look.frame)
                    m->Frame()->SetTyp({ftLeft, ftRight, ftTop, ftBottom});
                m->SetColor(look.fill);
                ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                EXPECT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                if (look.continues)
                    EXPECT_GE(drawn.words.size(), 3u);
                else
                    EXPECT_EQ(drawn.words.size(), 1u);
            }
}

// ---------------------------------------------------------------- what a line holds

namespace {

// The characters a stored line may carry besides its words.
struct OddCharacter {
    const char* name;
    QString text;
};

const std::vector<OddCharacter>& oddCharacters()
{
    static const std::vector<OddCharacter> all = {
        {"NUL", QString(QChar(0))},          {"CR", QStringLiteral("\r")},      {"LF", QStringLiteral("\n")},
        {"CR LF", QStringLiteral("\r\n")},  {"U+2028", QString(QChar(0x2028))}, {"U+2029", QString(QChar(0x2029))},
        {"tab", QStringLiteral("\t")},      {"U+0085", QString(QChar(0x85))},
    };
    return all;
}

// Words as a reader sees them: blanks, tabs, line and paragraph breaks and NUL part them.
QStringList readerWords(const QString& text)
{
    static const QRegularExpression parts(QStringLiteral("[ \\t\\r\\n\\x{0}\\x{85}\\x{2028}\\x{2029}]+"));
    return text.split(parts, Qt::SkipEmptyParts);
}

QStringList readerWords(const QStringList& texts)
{
    QStringList words;
    for (const QString& t : texts)
        words += readerWords(t);
    return words;
}

} // namespace

TEST(PaginationTest, EveryWordOfALineHoldingABreakOrAControlCharacterIsDrawnOnceAndWhole)
{
    // A line of the memo holding a NUL, a lone CR, U+2028 or the like (lines as a list
    // hands them over, not split by the text setter), first, in the middle and last on
    // the second page, at counts around its end: what the split counts is what each
    // part draws, and nothing ends the text early.
    for (const MemoCase::Kind kind : {MemoCase::Designed, MemoCase::Stretched, MemoCase::Justified}) {
        const MemoCase c{32.0 / 3, 2, 123.4, kind};
        auto probe = memoReport(c, 100);
        ASSERT_TRUE(prepareBounded(*probe));
        const Drawn probed = drawnPages(*probe, QStringLiteral("C"));
        ASSERT_GE(probed.words.size(), 3u) << c;
        const int first = int(probed.words[0].size() / 3), second = int(probed.words[1].size() / 3);
        for (const OddCharacter& odd : oddCharacters())
            for (const int count : {first + second - 1, first + second, first + second + 1})
                for (const int at : {first + 1, first + second / 2, std::min(count, first + second)}) {
                    SCOPED_TRACE(testing::Message() << c << ", " << odd.name << " in line " << at << " of " << count);
                    auto report = memoReport(c, count);
                    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                    QStringList lines = memoLines(count);
                    lines[at - 1] = QStringLiteral("RIGA %1 ROSSI").arg(at, 5, 10, QChar(u'0')) + odd.text +
                                    QStringLiteral("BIANCHI");
                    m->Memo()->Clear();
                    for (const QString& line : lines)
                        m->Memo()->Add(line);
                    ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                    const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                    ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                    ASSERT_EQ(readerWords(joined(drawn.words)).join(u' '), readerWords(lines).join(u' '));
                }
    }
}

// ---------------------------------------------------------------- growing side by side

namespace {

// Growing memos side by side at the top of a band that may split, each with its own
// number of lines, and objects under them: the first across the whole band, a shape
// under the first memo only, then again across the band.
std::unique_ptr<TfrxReport> sideBySide(double paperMm, const std::vector<int>& counts, int below)
{
    auto report = memoReport({32.0 / 3, 2, paperMm, MemoCase::Stretched}, 1);
    auto* band = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
    delete report->FindObject(QStringLiteral("C"));
    const double width = 718.0 / double(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        auto* m = new TfrxMemoView(band);
        m->SetName(QStringLiteral("C%1").arg(i + 1));
        m->Font()->SetHeight(-32.0 / 3);
        m->SetBounds(double(i) * width, 0, width - 4, 20);
        m->SetStretchMode(smActualHeight);
        QStringList lines;
        for (int l = 1; l <= counts[i]; ++l)
            lines << QStringLiteral("RIGA %1 C%2").arg(l, 5, 10, QChar(u'0')).arg(i + 1);
        m->SetText(lines.join(QStringLiteral("\r\n")));
    }
    double top = 25;
    for (int i = 1; i <= below; ++i) {
        TfrxView* v = nullptr;
        if (i == 2) {
            v = new TfrxShapeView(band);
            v->SetBounds(0, top, width - 4, 17);
        } else {
            auto* m = new TfrxMemoView(band);
            m->SetText(QStringLiteral("SOTTO%1").arg(i));
            v = m;
            v->SetBounds(0, top, 718, 17);
        }
        v->SetName(QStringLiteral("SOTTO%1").arg(i));
        top += 22;
    }
    return report;
}

} // namespace

TEST(PaginationTest, ObjectsUnderGrowingObjectsSideBySideMoveByTheLargestGrowthAndNoPageIsLeftBlank)
{
    for (const double paper : {100.0, 123.4, 297.0}) {
        // The lines the first two pages hold, to end the tallest memo near their bottoms.
        auto probe = sideBySide(paper, {400}, 0);
        ASSERT_TRUE(prepareBounded(*probe));
        const Drawn probed = drawnPages(*probe, QStringLiteral("C1"));
        ASSERT_GE(probed.words.size(), 3u);
        const int first = int(probed.words[0].size() / 3), second = int(probed.words[1].size() / 3);
        for (const int side : {2, 3})
            for (const int below : {1, 2, 3})
                for (const int end : {first, first + second})
                    for (int tallest = end - 2; tallest <= end + 1; ++tallest) {
                        std::vector<int> counts;
                        for (int i = 0; i < side; ++i)
                            counts.push_back(i == side - 1 ? tallest : std::max(1, tallest - 5 - 9 * i));
                        SCOPED_TRACE(testing::Message() << "paper " << paper << " mm, " << side << " side by side, "
                                                        << below << " below, tallest " << tallest << " lines");
                        auto report = sideBySide(paper, counts, below);
                        ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                        const Drawn drawn = drawnPages(*report, QStringLiteral("C1"));
                        ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                        const std::vector<Placed> placed = placedIn(*report, QStringLiteral("Corpo"));
                        EXPECT_TRUE(overlapsOf(placed).isEmpty()) << overlapsOf(placed).join(u'\n').toStdString();
                        // Where the memos end: the lowest bottom of their last parts.
                        int lastPage = 0;
                        double lastBottom = 0;
                        for (const Placed& p : placed)
                            if (p.name.startsWith(u'C') && (p.page > lastPage || (p.page == lastPage && p.box.bottom() > lastBottom))) {
                                lastPage = p.page;
                                lastBottom = p.box.bottom();
                            }
                        for (int i = 1; i <= below; ++i) {
                            const QString name = QStringLiteral("SOTTO%1").arg(i);
                            ASSERT_EQ(std::count_if(placed.begin(), placed.end(),
                                                    [&](const Placed& p) { return p.name == name; }),
                                      1)
                                << name.toStdString();
                            const Placed& p = *std::find_if(placed.begin(), placed.end(),
                                                            [&](const Placed& x) { return x.name == name; });
                            EXPECT_LE(p.page, lastPage + 1)
                                << name.toStdString() << " on page " << p.page + 1 << ", the memos end on page "
                                << lastPage + 1;
                            if (i == 1 && p.page == lastPage) {
                                EXPECT_NEAR(p.box.top(), lastBottom + 5, 1e-6) << "5 pixels under the tallest memo";
                            }
                        }
                    }
    }
}

// ---------------------------------------------------------------- wrapped text

namespace {

// `count` paragraphs of numbered words, parted by blanks and, where `tabs`, by tabs too.
QString numberedParagraphs(int count, bool tabs)
{
    QStringList out;
    for (int p = 1; p <= count; ++p) {
        QString para;
        // With tabs, a run of words joined by them is wider than any memo here.
        for (int w = 1; w <= 12; ++w) {
            if (w > 1)
                para += tabs && w > 3 ? QStringLiteral("\t") : QStringLiteral(" ");
            para += QStringLiteral("P%1-%2").arg(p, 3, 10, QChar(u'0')).arg(QString(w % 4 + 1, QChar(u'X')));
        }
        out << para;
    }
    return out.join(QStringLiteral("\r\n"));
}

// A wrapped memo "C" in the band of memoReport, as wide as `width`, with `text`.
std::unique_ptr<TfrxReport> wrapped(const MemoCase& c, double width, const QString& text)
{
    auto report = memoReport(c, 1);
    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
    m->SetText(text);
    m->SetWordWrap(true);
    if (c.kind != MemoCase::Stretched) {
        orv::platform::Canvas measuring;
        m->Font()->AssignToCanvas(measuring);
        const double lines = std::ceil(measuring.textWidth(text) / width) + text.count(u'\n') + 2;
        m->SetHeight(lines * (c.px + 2) * 1.3 + 4);
        report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"))->SetHeight(m->Height() + 10);
    }
    m->SetWidth(width);
    return report;
}

} // namespace

TEST(PaginationTest, WrappedTextHoldingTabsKeepsEveryWordWhenSplit)
{
    for (const double px : {14.0, 56.0 / 3})
        for (const MemoCase::Kind kind : {MemoCase::Stretched, MemoCase::Designed})
            for (double width = 250; width < 420; width += 23)
            for (int count = 6; count <= 28; count += 2) {
                const MemoCase c{px, 2, 123.4, kind};
                SCOPED_TRACE(testing::Message() << c << ", " << width << " px wide, " << count << " paragraphs");
                const QString text = numberedParagraphs(count, true);
                auto report = wrapped(c, width, text);
                ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                ASSERT_EQ(readerWords(joined(drawn.words)).join(u' '), readerWords(text).join(u' '));
            }
}

namespace {

// The lines the parts of memo `name` draw, page after page: the runs drawn at one height
// make one line, their words parted by single blanks.
QStringList drawnLines(TfrxReport& report, const QString& name)
{
    QStringList out;
    auto& pages = *static_cast<TfrxPreviewPages*>(report.PreviewPages());
    for (int i = 0; i < pages.Count(); ++i)
        for (TfrxComponent* c : pages.GetPage(i)->AllObjects()) {
            auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
            if (!m || m->Name() != name)
                continue;
            RecordingCanvas canvas;
            m->Draw(&canvas, 1, 1, 0, 0);
            std::map<double, QStringList> byHeight;
            for (const RecordingCanvas::Text& t : canvas.texts)
                byHeight[t.topLeft.y()] += readerWords(t.text);
            for (const auto& [y, words] : byHeight)
                out << words.join(u' ');
        }
    return out;
}

} // namespace

TEST(PaginationTest, AJustifiedPartEndingInsideAParagraphDrawsTheLinesItWasGiven)
{
    // Widths a pixel apart, so that some part's last line is as wide as its room but
    // for less than a blank: counted with the blank it wrapped at, it would take one
    // more line when drawn. The parts together draw the lines of the whole text.
    for (const double px : {56.0 / 3, 24.0, 48.0})
        for (double width = 260; width < 300; width += 1.7) {
            const MemoCase c{px, 2, 100, MemoCase::Justified};
            SCOPED_TRACE(testing::Message() << c << ", " << width << " px wide");
            // Long paragraphs of words of many lengths, so that parts end inside them.
            QStringList paras;
            for (int p = 1; p <= 3; ++p) {
                QStringList words;
                for (int w = 1; w <= 40; ++w)
                    words << QStringLiteral("%1%2").arg(p).arg(QString((p * 7 + w * 5) % 9 + 1, QChar(u'x')));
                paras << words.join(u' ');
            }
            const QString text = paras.join(QStringLiteral("\r\n"));
            auto report = wrapped(c, width, text);
            QStringList whole;
            {
                auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                for (const QString& line : m->WrapText(false).split(QStringLiteral("\r\n")))
                    whole << readerWords(line).join(u' ');
            }
            ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
            const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
            ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
            ASSERT_EQ(drawnLines(*report, QStringLiteral("C")).join(u'|'), whole.join(u'|'));
        }
}

TEST(PaginationTest, AStretchedJustifiedOrTaggedMemoLowerThanALineGrowsToShowEveryLine)
{
    for (const double px : {40.0 / 3 * 4 / 3, 56.0 / 3, 24.0, 32.0})
        for (const bool tags : {false, true})
            for (const double paper : {297.0, 100.0})
                for (const int count : {1, 2, 9, 25}) {
                    MemoCase c{px, 2, paper, MemoCase::Stretched};
                    SCOPED_TRACE(testing::Message() << c << (tags ? ", tags" : ", justified") << ", " << count
                                                    << " lines");
                    auto report = memoReport(c, count);
                    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                    m->SetHeight(px / 2);
                    if (tags)
                        m->SetAllowHTMLTags(true);
                    else
                        m->SetHAlign(haBlock);
                    ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
                    const Drawn drawn = drawnPages(*report, QStringLiteral("C"));
                    ASSERT_TRUE(drawn.problems.isEmpty()) << drawn.problems.join(u'\n').toStdString();
                    ASSERT_EQ(joined(drawn.words), wordsOf(memoLines(count)));
                }
}

TEST(PaginationTest, BandsOfAnyShapeThatSplitPrintNoBlankPage)
{
    // Bands made by chance: growing and designed memos and shapes, under and beside
    // each other, with gaps of any size between them (some wider than the paper).
    std::mt19937 rng(48);
    auto between = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    for (int run = 0; run < 300; ++run) {
        const double paper = between(70, 300);
        SCOPED_TRACE(testing::Message() << "band " << run << ", paper " << paper << " mm");
        auto report = memoReport({32.0 / 3, 2, paper, MemoCase::Stretched}, 1);
        auto* band = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
        delete report->FindObject(QStringLiteral("C"));
        const int objects = between(1, 7);
        double top = 0;
        for (int i = 0; i < objects; ++i) {
            const double left = between(0, 400), width = between(50, 300);
            const int kind = between(0, 2);
            TfrxView* v = nullptr;
            if (kind == 0) {
                v = new TfrxShapeView(band);
                v->SetBounds(left, top, width, between(5, 200));
            } else {
                auto* m = new TfrxMemoView(band);
                const int count = between(1, 120);
                QStringList lines;
                for (int l = 1; l <= count; ++l)
                    lines << QStringLiteral("RIGA %1 M%2").arg(l).arg(i);
                // Now and then lines at the end that show nothing, as a list's zeroed
                // cards or a note's blank lines.
                static const QString blanks[] = {QStringLiteral("  "), QStringLiteral("\t"), QString(QChar(0)),
                                                 QString()};
                for (int b = between(0, 2) == 0 ? between(1, 4) : 0; b > 0; --b)
                    lines << blanks[between(0, 3)];
                for (const QString& line : lines)
                    m->Memo()->Add(line);
                m->SetBounds(left, top, width, kind == 1 ? 20 : count * 13.0);
                if (kind == 1)
                    m->SetStretchMode(smActualHeight);
                v = m;
            }
            v->SetName(QStringLiteral("O%1").arg(i));
            // The next one under this one or beside it.
            top = between(0, 2) == 0 ? std::max(0.0, top - between(0, 30)) : top + v->Height() + between(0, 1500);
        }
        band->SetHeight(top + 10);
        ASSERT_TRUE(prepareBounded(*report)) << report->Errors()->Text().toStdString();
        QStringList problems = drawnPages(*report, QStringLiteral("C")).problems;
        problems.removeIf([](const QString& p) { return !p.endsWith(QStringLiteral("holds nothing")); });
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        const std::vector<Placed> placed = placedIn(*report, QStringLiteral("Corpo"));
        for (int i = 0; i < objects; ++i)
            EXPECT_TRUE(std::any_of(placed.begin(), placed.end(),
                                    [&](const Placed& p) { return p.name == QStringLiteral("O%1").arg(i); }))
                << "O" << i << " never went out";
    }
}

// ---------------------------------------------------------------- turned memos

namespace {

// Memo "C" of memoReport turned by `rotation` degrees and sized so that, whole, it shows
// every one of its `count` lines: turned a quarter, its lines run down its height and
// stack across its width. The title leaves the band `share` of C's height on the first
// page, so that the page break falls inside it.
std::unique_ptr<TfrxReport> turnedReport(const MemoCase& c, int rotation, int count, double share)
{
    auto report = memoReport(c, count);
    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
    m->SetRotation(rotation);
    double height = m->Height();
    if (rotation % 180 != 0) {
        orv::platform::Canvas measuring;
        m->Font()->AssignToCanvas(measuring);
        double longest = 0;
        for (const QString& line : memoLines(count))
            longest = std::max(longest, measuring.textWidth(line));
        m->SetWidth(count * std::max(measuring.lineHeight(), c.px + 2) + 8);
        height = longest + 12;
        if (c.kind == MemoCase::Stretched) {
            // Unwrapped, it grows to its longest line.
            m->SetWordWrap(false);
            m->SetHeight(20);
        } else {
            m->SetHeight(height);
            report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"))->SetHeight(height + 10);
        }
    } else if (c.kind == MemoCase::Stretched) {
        height = m->CalcHeight();
    }
    report->FindObjectAs<TfrxReportTitle>(QStringLiteral("Titolo"))
        ->SetHeight(std::max(10.0, printableOf(*report) - share * height));
    return report;
}

// What memos show, however they are turned: the words of each text drawn whole inside
// its memo's text room and inside the printable height, and, as problems, every text
// drawn only partly inside them.
struct Shown {
    QStringList words;
    QStringList problems;
};

void addShown(Shown& out, TfrxCustomMemoView& m, double printable, int page)
{
    orv::platform::Canvas measuring;
    m.Font()->AssignToCanvas(measuring);
    RecordingCanvas canvas;
    m.Draw(&canvas, 1, 1, 0, 0);
    // The memo's edges are rounded to whole pixels where it is drawn: it may reach the
    // printable height's end by less than half a pixel more.
    QRectF room(-1e6, -0.5, 2e6, printable + 1);
    for (const QRectF& clip : canvas.clips)
        room &= clip;
    for (const RecordingCanvas::Text& t : canvas.texts) {
        QString ink = t.text;
        while (!ink.isEmpty() && ink.back().isSpace())
            ink.chop(1);
        if (ink.trimmed().isEmpty())
            continue;
        const QPointF at = t.matrix.inverted().map(t.topLeft);
        const QRectF box = t.matrix.mapRect(QRectF(at, QSizeF(measuring.textWidth(ink), measuring.lineHeight())));
        if (room.adjusted(-0.01, -0.01, 0.01, 0.01).contains(box))
            out.words += ink.split(u' ', Qt::SkipEmptyParts);
        else if (room.intersects(box))
            out.problems << QStringLiteral("page %1: \"%2\" cut at the edge of its room").arg(page + 1).arg(ink);
    }
}

// What the parts of memo `name` show, page after page.
Shown shownWords(TfrxPreviewPages& pages, double printable, const QString& name)
{
    Shown out;
    for (int i = 0; i < pages.Count(); ++i)
        for (TfrxComponent* c : pages.GetPage(i)->AllObjects())
            if (auto* m = dynamic_cast<TfrxCustomMemoView*>(c); m && m->Name() == name)
                addShown(out, *m, printable, i);
    return out;
}

} // namespace

TEST(PaginationTest, AMemoTurnedAnyWayShowsEveryLineOnExactlyOnePageWhenItsBandSplits)
{
    // The page ends inside C: upright or upside down, it is cut between its lines;
    // turned a quarter, it goes whole to the next page.
    for (const int rotation : {0, 90, 180, 270})
        for (const MemoCase::Kind kind : {MemoCase::Designed, MemoCase::Stretched, MemoCase::Justified})
            for (const double px : {32.0 / 3, 16.0})
                for (const double paper : {100.0, 123.4, 160.0})
                    for (const double share : {0.3, 0.8})
                        for (const int count : {1, 2, 6, 17, 30}) {
                            const MemoCase c{px, 2, paper, kind};
                            SCOPED_TRACE(testing::Message() << c << ", turned " << rotation << ", " << count
                                                            << " lines, " << share << " of it on the first page");
                            auto report = turnedReport(c, rotation, count, share);
                            ASSERT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
                            auto& pages = *static_cast<TfrxPreviewPages*>(report->PreviewPages());
                            const Shown shown = shownWords(pages, printableOf(*report), QStringLiteral("C"));
                            ASSERT_TRUE(shown.problems.isEmpty()) << shown.problems.join(u'\n').toStdString();
                            ASSERT_EQ(shown.words, wordsOf(memoLines(count)));
                        }
}

namespace {

// Where the band holding the turned memo "C" of turnedReport is output from.
enum class Holder { ChildBand, Subreport, SubreportOnParent, ReadBack };

std::ostream& operator<<(std::ostream& os, Holder h)
{
    static const char* const names[] = {"a child band", "a subreport", "a subreport printed on its parent",
                                        "a prepared report written and read back"};
    return os << names[int(h)];
}

// turnedReport with the band of C output as `holder` says: the child of a band of one
// row, or the page of a subreport standing in such a band.
std::unique_ptr<TfrxReport> heldTurned(Holder holder, int rotation, int count, double share)
{
    auto report = turnedReport({16, 2, 123.4, MemoCase::Designed}, rotation, count, share);
    auto* page = report->FindObjectAs<TfrxReportPage>(QStringLiteral("Page1"));
    auto* corpo = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
    auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
    if (holder == Holder::ChildBand) {
        auto* child = new TfrxChild(page);
        child->SetName(QStringLiteral("Figlio"));
        child->SetBounds(0, 200, 718, corpo->Height());
        child->SetAllowSplit(true);
        m->SetParent(child);
        corpo->SetHeight(1);
        corpo->SetChild(child);
    } else if (holder == Holder::Subreport || holder == Holder::SubreportOnParent) {
        auto* inner = new TfrxReportPage(report.get());
        inner->SetName(QStringLiteral("Page2"));
        corpo->SetParent(inner);
        auto* host = new TfrxMasterData(page);
        host->SetName(QStringLiteral("Ospite"));
        host->SetBounds(0, 60, 718, 20);
        host->SetRowCount(1);
        host->SetAllowSplit(true);
        host->SetStretched(holder == Holder::SubreportOnParent);
        auto* sub = new TfrxSubreport(host);
        sub->SetName(QStringLiteral("Sotto"));
        sub->SetBounds(0, 0, 718, 20);
        sub->SetPage(inner);
        sub->SetPrintOnParent(holder == Holder::SubreportOnParent);
    }
    return report;
}

} // namespace

TEST(PaginationTest, ATurnedMemoShowsEveryLineOnExactlyOnePageFromAChildBandASubreportOrAReportReadBack)
{
    for (const Holder holder : {Holder::ChildBand, Holder::Subreport, Holder::SubreportOnParent, Holder::ReadBack})
        for (const int rotation : {0, 90, 180, 270})
            for (const double share : {0.3, 0.8})
                for (const int count : {2, 17, 30}) {
                    SCOPED_TRACE(testing::Message() << "from " << holder << ", turned " << rotation << ", " << count
                                                    << " lines, " << share << " of it on the first page");
                    auto report = heldTurned(holder, rotation, count, share);
                    ASSERT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
                    auto* pages = static_cast<TfrxPreviewPages*>(report->PreviewPages());
                    ASSERT_GE(pages->Count(), 2) << "the page ends inside C";
                    TfrxReport readBack;
                    if (holder == Holder::ReadBack) {
                        QBuffer out;
                        out.open(QIODevice::WriteOnly);
                        pages->SaveToStream(out);
                        QBuffer in;
                        in.setData(out.data());
                        in.open(QIODevice::ReadOnly);
                        pages = static_cast<TfrxPreviewPages*>(readBack.PreviewPages());
                        pages->LoadFromStream(in);
                    }
                    // What a subreport prints on its parent moves into the parent's band
                    // as copies without names.
                    const QString name = holder == Holder::SubreportOnParent ? QString() : QStringLiteral("C");
                    const Shown shown = shownWords(*pages, printableOf(*report), name);
                    ASSERT_TRUE(shown.problems.isEmpty()) << shown.problems.join(u'\n').toStdString();
                    ASSERT_EQ(shown.words, wordsOf(memoLines(count)));
                }
}

TEST(PaginationTest, ATurnedMemoTallerThanAPageGoesOutWholeAndCutByThePageEdgeAsAShapeWould)
{
    // A shape in C's place, as tall, is the object that cannot be cut: C goes where it
    // goes, and so does what lies under it.
    for (const int rotation : {90, 270})
        for (const double paper : {100.0, 160.0})
            for (const double share : {0.3, 0.8})
                for (const double tall : {1.01, 1.6, 3.2}) {
                    SCOPED_TRACE(testing::Message() << "turned " << rotation << ", paper " << paper << " mm, "
                                                    << tall << " pages tall, " << share << " of a page left");
                    std::vector<Placed> placed[2];
                    for (const bool shape : {false, true}) {
                        auto report = turnedReport({16, 2, paper, MemoCase::Designed}, rotation, 12, 1);
                        auto* band = report->FindObjectAs<TfrxMasterData>(QStringLiteral("Corpo"));
                        auto* m = report->FindObjectAs<TfrxMemoView>(QStringLiteral("C"));
                        const double printable = printableOf(*report);
                        m->SetHeight(tall * printable);
                        report->FindObjectAs<TfrxReportTitle>(QStringLiteral("Titolo"))
                            ->SetHeight((1 - share) * printable);
                        if (shape) {
                            auto* s = new TfrxShapeView(band);
                            s->SetBounds(m->Left(), m->Top(), m->Width(), m->Height());
                            delete m;
                            s->SetName(QStringLiteral("C"));
                        }
                        auto* below = new TfrxShapeView(band);
                        below->SetName(QStringLiteral("BELOW"));
                        below->SetBounds(0, tall * printable + 5, 100, 30);
                        band->SetHeight(below->Top() + below->Height());
                        ASSERT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
                        placed[shape] = placedIn(*report, QStringLiteral("Corpo"));
                        if (!shape) {
                            QStringList lines;
                            for (TfrxComponent* c : report->PreviewPages()->GetPage(placed[0][0].page)->AllObjects())
                                if (c->Name() == QStringLiteral("C"))
                                    lines += static_cast<TfrxMemoView*>(c)->Memo()->Text().split(QStringLiteral("\r\n"),
                                                                                                Qt::SkipEmptyParts);
                            EXPECT_EQ(lines, memoLines(12)) << "C goes out whole, once";
                            EXPECT_EQ(std::count_if(placed[0].begin(), placed[0].end(),
                                                    [](const Placed& p) { return p.name == QStringLiteral("C"); }),
                                      1);
                        }
                    }
                    ASSERT_EQ(placed[0].size(), placed[1].size());
                    for (size_t i = 0; i < placed[0].size(); ++i) {
                        EXPECT_EQ(placed[0][i].name, placed[1][i].name);
                        EXPECT_EQ(placed[0][i].page, placed[1][i].page) << placed[0][i].name.toStdString();
                        EXPECT_EQ(placed[0][i].box, placed[1][i].box) << placed[0][i].name.toStdString();
                    }
                }
}

TEST(PaginationTest, ATurnedMemoFlowsToTheNextMemoTheLinesItCannotShow)
{
    // Turned a quarter, a memo holds as many lines as its width has room for, whatever
    // its height.
    for (const int rotation : {0, 90, 180, 270})
        for (const bool wrap : {false, true})
            for (const double room : {1.0, 4.5, 5.0, 11.9}) {
                SCOPED_TRACE(testing::Message() << "turned " << rotation << (wrap ? ", wrapped" : "") << ", room for "
                                                << room << " lines");
                TfrxReport report;
                auto* page = new TfrxReportPage(&report);
                auto* next = new TfrxMemoView(page);
                auto* m = new TfrxMemoView(page);
                m->Font()->SetHeight(-16);
                m->SetWordWrap(wrap);
                m->SetRotation(rotation);
                m->SetText(memoLines(12).join(QStringLiteral("\r\n")));
                m->SetFlowTo(next);
                orv::platform::Canvas measuring;
                m->Font()->AssignToCanvas(measuring);
                const double pitch = std::max(measuring.lineHeight(), 18.0);
                const double across = room * pitch + 4, along = 2 * measuring.textWidth(memoLines(12)[0]);
                if (rotation % 180 == 0)
                    m->SetBounds(0, 0, along, across);
                else
                    m->SetBounds(0, 0, across, along);
                m->GetData();
                Shown shown;
                addShown(shown, *m, 1e6, 0);
                ASSERT_TRUE(shown.problems.isEmpty()) << shown.problems.join(u'\n').toStdString();
                EXPECT_EQ(shown.words + wordsOf(next->Text().split(QStringLiteral("\r\n"))), wordsOf(memoLines(12)));
            }
}
