// A memo split over pages, read back from the PDF file by poppler: every line once, in
// order, each word of it inside the part of the memo that holds it, at the font sizes
// where the face's own line height is the taller and the shorter one.
#include "pdftools.h"
#include "pdfwords.h"
#include "../report/recording_canvas.h"
#include "pdf/memotext.h"
#include "reports.h"

#include "report/base/utils.h"
#include "report/pages/previewpages.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace orv::pdf;
using namespace orv::report;

using namespace orv::pdf::test;

namespace {

// Each test reads the PDF it writes back with poppler, from a folder of its own.
class SplitPdfTest : public ReportTest {
protected:
    QTemporaryDir dir;
    void SetUp() override
    {
        ReportTest::SetUp();
        if (!haveTools())
            GTEST_SKIP() << "qpdf and poppler-utils are not installed";
        ASSERT_TRUE(dir.isValid());
    }
    // The words of the report's PDF, page by page.
    std::vector<std::vector<orv::test::PdfWord>> exportedWords(TfrxReport& report)
    {
        // The name is fixed, so each export in a test's loops reopens and truncates the same file;
        // the folder keeps one test's files apart from another's.
        const QString file = dir.filePath(QStringLiteral("split.pdf"));
        QFile out(file);
        // An ASSERT cannot be used in a function that returns a value, so a failed open is only
        // recorded and the reading goes on.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(exportToMemory(report));
        out.close();
        // The file is closed first so that all its bytes are on disk before pdftotext reads it.
        return orv::test::pdfWords(file);
    }
};

// The words a reader should find for a memo of `count` lines, in order: three per line, with the
// number zero-padded to five digits. For example, numbered(2) gives RIGA 00001 CALDAIA RIGA 00002
// CALDAIA, the text splitMemo writes split at its spaces.
QStringList numbered(int count)
{
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << QStringLiteral("RIGA") << QStringLiteral("%1").arg(i, 5, 10, QChar(u'0')) << QStringLiteral("CALDAIA");
    return words;
}

// A page 123.4 mm high under a title of an odd height, with a band that may split
// holding memo "C" of `count` lines, as tall as it is designed.
std::unique_ptr<TfrxReport> splitMemo(double px, double spacing, bool justified, int count)
{
    auto report = makeReport();
    TfrxReportPage* page = firstPage(*report);
    // The page is short enough that 60 lines overrun the first page, which the probe asserts.
    page->SetPaperHeight(123.4);
    auto* title = new TfrxReportTitle(page);
    title->SetName(QStringLiteral("Titolo"));
    title->SetBounds(0, 0, 718, 41.9);
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("Corpo"));
    band->SetRowCount(1);
    // Splitting lets the memo continue on the next page instead of moving whole.
    band->SetAllowSplit(true);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("RIGA %1 CALDAIA").arg(i, 5, 10, QChar(u'0'));
    TfrxMemoView* memo =
        addMemo(band, QStringLiteral("C"), 0, 0, 600, count * px * 1.25 + 4, lines.join(QStringLiteral("\r\n")));
    memo->Font()->SetHeight(-px);
    memo->SetLineSpacing(spacing);
    if (justified)
        memo->SetHAlign(haBlock);
    // The band stands at 60, below the 41.9-high title, and leaves 10 under the memo.
    band->SetBounds(0, 60, 718, memo->Height() + 10);
    return report;
}

} // namespace

TEST_F(SplitPdfTest, EveryLineOfASplitMemoIsInThePdfOnceAndWholeInsideItsPart)
{
    for (const double px : {32.0 / 3, 56.0 / 3, 24.0})
        for (const double spacing : {0.0, 6.0})
            for (const bool justified : {false, true}) {
                // The counts that end the memo at the bottom of the first page and one
                // line after it.
                auto probe = splitMemo(px, spacing, justified, 60);
                // The 60-line report is prepared only to learn how many lines the first page
                // holds.
                ASSERT_TRUE(probe->PrepareReport(true));
                auto& probed = *static_cast<TfrxPreviewPages*>(probe->PreviewPages());
                ASSERT_GE(probed.Count(), 2);
                // This counts the lines of C's part on page p by splitting its trimmed text on the
                // same "\r\n" splitMemo joins with. A page without C counts 0.
                auto linesOn = [&](int p) {
                    auto* part = dynamic_cast<TfrxCustomMemoView*>(probed.GetPage(p)->FindObject(QStringLiteral("C")));
                    return part ? int(part->Text().trimmed().split(QStringLiteral("\r\n")).size()) : 0;
                };
                const int first = linesOn(0);
                // `first` lines end the memo exactly at the bottom of the first page, and `first +
                // 1` pushes one line onto the second, the two edge cases of a split.
                for (const int count : {first, first + 1}) {
                    SCOPED_TRACE(testing::Message() << px << " px, spacing " << spacing << ", justified " << justified
                                                    << ", " << count << " lines");
                    auto report = splitMemo(px, spacing, justified, count);
                    const std::vector<std::vector<orv::test::PdfWord>> pages = exportedWords(*report);
                    auto& prepared = *static_cast<TfrxPreviewPages*>(report->PreviewPages());
                    // pdfWords counts one page per closed page element, so this checks that the
                    // PDF has as many pages as the preview.
                    ASSERT_EQ(int(pages.size()), prepared.Count());
                    QStringList seen;
                    for (int p = 0; p < prepared.Count(); ++p) {
                        // Where the parts of C stand on the paper, in points.
                        TfrxReportPage* page = prepared.GetPage(p);
                        // Positions are moved from the page's coordinates onto the paper, and then
                        // scaled by 0.75 from pixels to points, since 96 px is 72 pt.
                        const double margin = page->TopMargin() * fr01cm - page->AbsTop();
                        std::vector<std::pair<double, double>> parts;
                        // Every object named C on the page is kept, and a word passes if it lies
                        // within any of them.
                        for (TfrxComponent* c : page->AllObjects())
                            if (c->Name() == QStringLiteral("C"))
                                parts.emplace_back((margin + c->AbsTop()) * 0.75,
                                                   (margin + c->AbsTop() + c->Height()) * 0.75);
                        ASSERT_FALSE(parts.empty()) << "page " << p + 1 << " holds no part";
                        for (const orv::test::PdfWord& w : pages[size_t(p)]) {
                            seen << w.text;
                            const bool inside = std::any_of(parts.begin(), parts.end(), [&](const auto& part) {
                                // Only the vertical span is checked. The 0.01 pt slack absorbs the
                                // rounding in pdftotext's numbers.
                                return w.box.top() >= part.first - 0.01 && w.box.bottom() <= part.second + 0.01;
                            });
                            EXPECT_TRUE(inside) << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" at "
                                                << w.box.top() << "-" << w.box.bottom() << " pt";
                        }
                    }
                    // Compared in page order, this fails if a line is missing, doubled, or out of
                    // order.
                    ASSERT_EQ(seen, numbered(count));
                }
            }
}

namespace {

const QString kSpacedText = QStringLiteral(
    "Il tecnico sostituisce la resistenza del forno e verifica il termostato della caldaia murale");

} // namespace

TEST_F(SplitPdfTest, SpacedWrappedTextKeepsEveryWordInItsMemoAndThePreviewBreaksItAlike)
{
    // The words are used only joined without spaces, so letters split apart by wide spacing still
    // match.
    const QStringList words = kSpacedText.split(u' ');
    // The loops run 3 sizes, 3 spacings, 3 alignments, 2 paper heights and 2 height modes, which
    // makes 108 cases.
    for (const double px : {32.0 / 3, 24.0, 32.0})
        for (const double spacing : {1.0, 3.0, 7.0})
            for (const TfrxHAlign align : {haLeft, haCenter, haBlock})
                for (const double paper : {297.0, 80.0})
                for (const bool stretched : {true, false}) {
                    SCOPED_TRACE(testing::Message() << px << " px, spacing " << spacing << ", align " << align
                                                    << ", paper " << paper << " mm"
                                                    << (stretched ? ", stretched" : ", as high as its text"));
                    auto report = makeReport();
                    TfrxReportPage* page = firstPage(*report);
                    // The 80 mm paper is the short one, meant to force the wrapped memo across
                    // pages.
                    page->SetPaperHeight(paper);
                    auto* band = new TfrxMasterData(page);
                    band->SetName(QStringLiteral("Corpo"));
                    band->SetRowCount(1);
                    band->SetAllowSplit(true);
                    // The band is stretched so that it grows with its memo.
                    band->SetStretched(true);
                    band->SetBounds(0, 20, 718, 30);
                    // The memo is 13 times the font size wide, so the sentence wraps; at 24 px
                    // that is 312. The height of 20 is replaced below.
                    TfrxMemoView* memo = addMemo(band, QStringLiteral("C"), 0, 0, 13 * px, 20, kSpacedText);
                    memo->Font()->SetHeight(-px);
                    memo->SetCharSpacing(spacing);
                    memo->SetHAlign(align);
                    // The memo either stretches to its text while the report is prepared, or is
                    // given its computed height in the design.
                    if (stretched)
                        memo->SetStretchMode(smActualHeight);
                    else
                        memo->SetHeight(memo->CalcHeight());
                    auto& prepared = *static_cast<TfrxPreviewPages*>(report->PreviewPages());
                    const std::vector<std::vector<orv::test::PdfWord>> pages = exportedWords(*report);
                    ASSERT_EQ(int(pages.size()), prepared.Count());
                    QStringList seen;
                    for (int p = 0; p < prepared.Count(); ++p) {
                        TfrxReportPage* shown = prepared.GetPage(p);
                        const double margin = shown->TopMargin() * fr01cm - shown->AbsTop();
                        // The objects are checked in turn, and only memos named C are kept.
                        for (TfrxComponent* c : shown->AllObjects()) {
                            auto* part = dynamic_cast<TfrxCustomMemoView*>(c);
                            if (!part || part->Name() != QStringLiteral("C"))
                                continue;
                            // The preview draws the lines the PDF writes, at the same places.
                            orv::report::test::RecordingCanvas preview;
                            // The part is drawn at scale 1 with no offset, so the canvas records
                            // positions that can be compared with the layout directly.
                            part->Draw(&preview, 1, 1, 0, 0);
                            // A run's position is its origin mapped through its matrix; only x is
                            // compared, within 1e-6.
                            const std::vector<TextRun> written = layOutMemoText(*part).runs;
                            EXPECT_EQ(preview.texts.size(), written.size());
                            // The loop stops at the shorter list, so a count mismatch is reported
                            // once above rather than indexing past the end.
                            for (size_t l = 0; l < std::min(written.size(), preview.texts.size()); ++l) {
                                EXPECT_EQ(preview.texts[l].text, written[l].text);
                                EXPECT_NEAR(preview.texts[l].topLeft.x(), written[l].matrix.map(written[l].origin).x(),
                                            1e-6);
                            }
                            // The part's vertical span on the paper, in points, worked out as in
                            // the first test.
                            const double top = (margin + part->AbsTop()) * 0.75,
                                         bottom = (margin + part->AbsTop() + part->Height()) * 0.75;
                            // Every word of the page is checked against this part's span.
                            for (const orv::test::PdfWord& w : pages[size_t(p)]) {
                                if (w.box.top() < top - 0.01 || w.box.bottom() > bottom + 0.01)
                                    ADD_FAILURE() << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" at "
                                                  << w.box.top() << "-" << w.box.bottom() << " pt, its memo "
                                                  << top << "-" << bottom;
                            }
                        }
                        // Words are collected for each page whether or not it holds a part.
                        for (const orv::test::PdfWord& w : pages[size_t(p)])
                            seen << w.text;
                    }
                    // Widely spaced letters may read back as words of their own.
                    ASSERT_EQ(seen.join(QString()), words.join(QString()));
                }
}

TEST_F(SplitPdfTest, ATurnedMemoIsInThePdfOnceAndInsideItsMemoWhenItsBandSplits)
{
    // The loops run four turns, two shares and two line counts.
    for (const int rotation : {0, 90, 180, 270})
        for (const double share : {0.3, 0.8})
            for (const int count : {6, 17}) {
                SCOPED_TRACE(testing::Message() << "turned " << rotation << ", " << count << " lines, " << share
                                                << " of it on the first page");
                // As in splitMemo; turned a quarter, C is as wide as its lines stacked
                // and as high as the longest.
                auto report = splitMemo(16, 2, false, count);
                auto* memo = static_cast<TfrxMemoView*>(report->FindObject(QStringLiteral("C")));
                memo->SetRotation(rotation);
                // For a quarter turn C is given count × 19 + 8 of width (331 for 17 lines) and 170
                // of height, inside a band 180 high.
                if (rotation % 180 != 0) {
                    memo->SetBounds(0, 0, count * 19 + 8, 170);
                    report->FindObject(QStringLiteral("Corpo"))->SetHeight(180);
                }
                TfrxReportPage* page = firstPage(*report);
                // The space between the margins is converted from millimetres to pixels, the units
                // of the title's height.
                const double printable = (page->PaperHeight() - page->TopMargin() - page->BottomMargin()) * fr01cm;
                // The title takes the printable height less `share` of C's height, so that only
                // about that share can fit on the first page and the band has to split.
                report->FindObject(QStringLiteral("Titolo"))->SetHeight(printable - share * memo->Height());
                const std::vector<std::vector<orv::test::PdfWord>> pages = exportedWords(*report);
                auto& prepared = *static_cast<TfrxPreviewPages*>(report->PreviewPages());
                ASSERT_EQ(int(pages.size()), prepared.Count());
                ASSERT_GE(prepared.Count(), 2);
                QStringList seen;
                for (int p = 0; p < prepared.Count(); ++p) {
                    // Where C stands on the paper, in points.
                    TfrxReportPage* shown = prepared.GetPage(p);
                    // Both axes are offset here, since a turned memo's words are checked across
                    // its whole rectangle.
                    const QPointF margin(shown->LeftMargin() * fr01cm - shown->AbsLeft(),
                                         shown->TopMargin() * fr01cm - shown->AbsTop());
                    // The reader boxes a word by its face's ascent and descent, which for a
                    // turned line may reach past the memo's edge by less than a point.
                    std::vector<QRectF> boxes;
                    for (TfrxComponent* c : shown->AllObjects())
                        if (c->Name() == QStringLiteral("C"))
                            boxes.push_back(QRectF((margin + QPointF(c->AbsLeft(), c->AbsTop())) * 0.75,
                                                   QSizeF(c->Width(), c->Height()) * 0.75)
                                                .adjusted(-1, -1, 1, 1));
                    for (const orv::test::PdfWord& w : pages[size_t(p)]) {
                        seen << w.text;
                        const bool inside =
                            std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& b) { return b.contains(w.box); });
                        EXPECT_TRUE(inside) << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" outside C";
                    }
                }
                // Both lists are sorted because turned lines may be read back in another order;
                // the check is then that each word appears exactly as often as expected.
                QStringList expected = numbered(count);
                seen.sort();
                expected.sort();
                ASSERT_EQ(seen, expected);
            }
}
