// Prepared pages: how they are stored, read back, cached, drawn, edited, exported, and
// saved as a prepared report and read again.
#include "layouts.h"
#include "recording_canvas.h"
#include "smalldisk.h"

#include "report/base/errors.h"
#include "report/base/serializer.h"
#include "report/model/bands.h"
#include "report/model/report.h"
#include "report/pages/previewpages.h"
#include "report/base/widestrings.h"
#include "platform/ui/services.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

using namespace orv::report;

using namespace orv::report::test;

namespace {

// Gives the report's prepared pages as their concrete class, so the tests can reach the XML
// document, the dictionary of aliases and the page cache; the static_cast takes for granted that
// PreviewPages() returns a TfrxPreviewPages.
TfrxPreviewPages& previewPagesOf(TfrxReport& report) { return *static_cast<TfrxPreviewPages*>(report.PreviewPages()); }

// Looks up a child of the pages document's root by name, such as "previewpages",
// "logicalpagenumbers" or "anchors", and returns null when Find gives a negative index.
TfrxXMLItem* section(TfrxPreviewPages& pages, const QString& name)
{
    TfrxXMLItem* root = pages.XMLDoc()->Root();
    const int at = root->Find(name);
    return at < 0 ? nullptr : root->Items(at);
}

// Writes the pages to an in-memory buffer and returns the bytes, so that two saves, or a save
// before and after a refused load, can be compared byte for byte.
QByteArray saved(TfrxPreviewPages& pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    pages.SaveToStream(buffer);
    return buffer.data();
}

// EXPECT_TRUE rather than ASSERT_TRUE, because a gtest ASSERT can only return from a function that
// returns void; a failed preparation still hands back the report and fails the test.
std::unique_ptr<TfrxReport> preparedList(int lines)
{
    auto report = makeListLayout();
    fillList(*report, lines);
    EXPECT_TRUE(report->PrepareReport(true));
    return report;
}

// A filter that records the protocol and can fail on a chosen object.
class RecordingFilter : public TfrxCustomExportFilter {
public:
    // The dialog is turned off so that Export runs straight through without waiting on a window.
    RecordingFilter() : TfrxCustomExportFilter(NoRegister{}) { SetShowDialog(false); }
    // The protocol in the order it was called: Start, StartPage n, one "memo ..." entry per memo
    // with its trimmed text, FinishPage n, Finish; objects that are not memos leave no entry.
    QStringList calls;
    // Name of the object on which ExportObject throws; while empty, no object fails.
    QString failOn;
    bool Start() override
    {
        calls << QStringLiteral("Start");
        return true;
    }
    void StartPage(TfrxReportPage*, int Index) override { calls << QStringLiteral("StartPage %1").arg(Index); }
    void ExportObject(TfrxComponent* Obj) override
    {
        // Throwing here, in the middle of a page, checks that the driver still calls FinishPage
        // and Finish and reports the message.
        if (!failOn.isEmpty() && Obj->Name() == failOn)
            throw orv::report::Error(QStringLiteral("disco pieno"));
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(Obj))
            calls << QStringLiteral("memo ") + memo->Text().trimmed();
    }
    void FinishPage(TfrxReportPage*, int Index) override { calls << QStringLiteral("FinishPage %1").arg(Index); }
    void Finish() override { calls << QStringLiteral("Finish"); }
};

} // namespace

// The list is prepared once and its pages are checked as they are kept in the XML document, not as
// they are read back.
TEST(PreviewPagesTest, PagesAreStoredAsDifferencesFromOneSourcePage)
{
    auto report = preparedList(150);
    TfrxPreviewPages& pages = previewPagesOf(*report);
    // 150 lines: 54 on the first page, 56 on the second, 40 on the third.
    ASSERT_EQ(pages.Count(), 3);
    // All three pages come from the one page of the layout, so each page item below is named after
    // source page 0.
    EXPECT_EQ(pages.SourcePages().size(), 1u);
    TfrxXMLItem* list = section(pages, QStringLiteral("previewpages"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->Items(i)->Name, QStringLiteral("page0"));
        // Only the third page is expected to be marked as one that can be unloaded.
        EXPECT_EQ(list->Items(i)->Unloadable, i == 2);
    }
    // The title band and its memo: aliases and the memo's text always. The objects lying
    // on the page come next, in a band without a source object.
    TfrxXMLItem* first = list->Items(0);
    // The first child of a page item is the title band, stored under its alias, not under its
    // layout name.
    const TfrxXMLItem* title = first->Items(0);
    EXPECT_EQ(first->Items(1)->Name, QStringLiteral("TfrxNullBand"));
    EXPECT_EQ(pages.Dictionary().GetSourceName(title->Name), QStringLiteral("Page0.ReportTitle"));
    // Band aliases start with 'b', as memo aliases start with 'm'.
    EXPECT_TRUE(title->Name.startsWith(u'b'));
    // The memo inside the title band keeps only its text attribute as its difference from the
    // source object.
    EXPECT_EQ(title->Items(0)->Text, QStringLiteral(" u=\"Riepilogo\""));
    EXPECT_EQ(pages.Dictionary().GetSourceName(QStringLiteral("m1")), QStringLiteral("Page0.txtTitolo"));
}

// The list memo's source object is checked for size, and the pages are then read back to show that
// no line is lost when the source holds no lines.
TEST(PreviewPagesTest, EachPageOfAListIsReadWithoutTheWholeList)
{
    // Every page is read from its source objects' description plus its own differences:
    // when the list memo's description held the whole list, reading each page read all
    // of it, and exporting 50,000 lines took minutes.
    auto report = preparedList(600);
    TfrxPreviewPages& pages = pagesOf(*report);
    ASSERT_GT(pages.Count(), 10);
    TfrxComponent* source = nullptr;
    // Walks every alias to find the one whose source is the list memo; if several matched, the
    // last one would be kept.
    for (const QString& alias : pages.Dictionary().SortedNames())
        if (pages.Dictionary().GetSourceName(alias) == u"Page0.txtRiepilogo")
            source = pages.Dictionary().GetObject(alias);
    ASSERT_NE(source, nullptr);
    // The stored description of the source object must hold no list line and stay under 2000
    // characters, whatever the list's length.
    EXPECT_FALSE(source->BaseName().contains(QStringLiteral("RIGA 0001"))) << source->BaseName().left(200).toStdString();
    EXPECT_LT(source->BaseName().size(), 2000);
    // The description leaves the lines out, but the source object itself still holds all 600 lines
    // in its memo.
    EXPECT_EQ(dynamic_cast<TfrxCustomMemoView*>(source)->Memo()->Count(), 600) << "the source keeps its text";
    // Read back, the pages still hold every line once, in order.
    QStringList lines;
    // Pages without the list memo, such as a page holding the footer alone, are skipped by the
    // null check of the dynamic_cast.
    for (int i = 0; i < pages.Count(); ++i)
        if (auto* memo = dynamic_cast<TfrxMemoView*>(pages.GetPage(i)->FindObject(QStringLiteral("txtRiepilogo"))))
            for (int k = 0; k < memo->Memo()->Count(); ++k)
                lines << memo->Memo()->Get(k);
    ASSERT_EQ(lines.size(), 600);
    EXPECT_EQ(lines.first(), QStringLiteral("RIGA 0001 CLIENTE DI PROVA"));
    EXPECT_EQ(lines.last(), QStringLiteral("RIGA 0600 CLIENTE DI PROVA"));
}

// Aliases are a type letter plus a number counted per letter: p for pictures, m for memos, s for
// shapes, l for lines.
TEST(PreviewPagesTest, AliasesOfTheCard)
{
    auto report = makeCardLayout();
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxDictionary& d = previewPagesOf(*report).Dictionary();
    EXPECT_EQ(d.GetSourceName(QStringLiteral("p1")), QStringLiteral("Page0.imgLogo"));
    EXPECT_EQ(d.GetSourceName(QStringLiteral("m1")), QStringLiteral("Page0.titScheda"));
    EXPECT_EQ(d.GetSourceName(QStringLiteral("s2")), QStringLiteral("Page0.shpNote"));
    EXPECT_EQ(d.GetSourceName(QStringLiteral("l1")), QStringLiteral("Page0.linSeparatore"));
    // 49 is the title's m1 plus 24 captions and 24 values, and txtCampo24 gets the last number.
    EXPECT_EQ(d.GetSourceName(QStringLiteral("m49")), QStringLiteral("Page0.txtCampo24"));
    // A line that equals its source copy carries nothing.
    TfrxXMLItem* page = section(previewPagesOf(*report), QStringLiteral("previewpages"))->Items(0);
    const TfrxXMLItem* band = page->Items(0);
    bool foundLine = false;
    for (int i = 0; i < band->Count(); ++i)
        if (band->Items(i)->Name == u"l1") {
            // An object identical to its source copy is written with an empty text, so it costs
            // only its alias.
            EXPECT_EQ(band->Items(i)->Text, QString());
            foundLine = true;
        }
    EXPECT_TRUE(foundLine);

    // CreateUniqueName gives the prefix plus the first number not yet in use: m1 on an empty
    // dictionary, m101 once m1 to m100 have been added.
    TfrxDictionary fresh;
    EXPECT_EQ(fresh.CreateUniqueName(QStringLiteral("m")), QStringLiteral("m1"));
    for (int i = 1; i <= 100; ++i)
        fresh.Add(QStringLiteral("m%1").arg(i), QString(), nullptr);
    EXPECT_EQ(fresh.CreateUniqueName(QStringLiteral("m")), QStringLiteral("m101"));
}

// Builds pages by hand instead of through PrepareReport, to drive each building call on its own.
TEST(PreviewPagesTest, BuildingOperations)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    auto* footer = new TfrxPageFooter(page);
    footer->SetName(QStringLiteral("PageFooter1"));
    footer->SetBounds(0, 600, 700, 40);
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 100, 700, 30);
    TfrxPreviewPages& pages = previewPagesOf(report);
    // Initialize and AddSourcePage come before any AddPage, which copies the page from the source
    // page given here.
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.AddPageAction = apAdd;
    pages.AddPage(page);
    pages.AddPage(page);
    EXPECT_EQ(pages.Count(), 2);
    // With the current page set back to the first, apWriteOver puts the new page over the page
    // that follows instead of adding one.
    pages.CurPage = 0;
    pages.AddPageAction = apWriteOver;
    pages.AddPage(page);
    EXPECT_EQ(pages.Count(), 2) << "writes over the page that follows";
    pages.AddPageAction = apAdd;
    pages.AddPage(page);
    EXPECT_EQ(pages.Count(), 3);

    // Only a page footer on the page: nothing below the bands counts.
    footer->SetTop(600);
    pages.AddObject(footer);
    // A page footer alone gives no last Y, so GetLastY stays at 0 after it.
    EXPECT_EQ(pages.GetLastY(0), 0);
    band->SetTop(500);
    pages.AddObject(band);
    band->SetTop(540);
    pages.AddObject(band);
    // The band is added twice, at 500 and at 540; the lowest bottom is 540 + 30 = 570.
    EXPECT_NEAR(double(pages.GetLastY(0)), 570, 1e-9);
    EXPECT_TRUE(pages.BandExists(band));
    // Cut from y 500, pasted at 20: both bands move up by 480.
    pages.CutObjects(1);
    EXPECT_EQ(pages.GetCurPosition(), 1);
    // Pasted at 20, the first cut band moves from 500 to 20 and the second from 540 to 60, so the
    // last Y becomes 60 + 30 = 90.
    pages.PasteObjects(0, 20);
    EXPECT_NEAR(double(pages.GetLastY(0)), 90, 1e-9);
    // The third page item holds the footer first and then the two pasted bands, whose tops are
    // checked in its "t" attributes.
    TfrxXMLItem* current = section(pages, QStringLiteral("previewpages"))->Items(2);
    EXPECT_EQ(current->Items(1)->Prop(QStringLiteral("t")), QStringLiteral("20"));
    EXPECT_EQ(current->Items(2)->Prop(QStringLiteral("t")), QStringLiteral("60"));

    pages.AddAnchor(QStringLiteral("Capitolo"));
    // Anchors are looked up without regard to case and give a page number counted from 1, the
    // third page here; a name with no anchor gives 1.
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("capitolo")), 3);
    EXPECT_EQ(pages.GetAnchorPage(QStringLiteral("altro")), 1);
    pages.Finish();
}

// Logical page numbers restart after each ResetLogicalPageNumber, and each page also records the
// total of its own group.
TEST(PreviewPagesTest, LogicalPageNumbersRestartPerGroup)
{
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    TfrxPreviewPages& pages = previewPagesOf(report);
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.AddPageAction = apAdd;
    pages.BeginPass();
    for (int i = 0; i < 3; ++i)
        pages.AddPage(page);
    pages.ResetLogicalPageNumber();
    for (int i = 0; i < 2; ++i)
        pages.AddPage(page);
    pages.ResetLogicalPageNumber();
    TfrxXMLItem* numbers = section(pages, QStringLiteral("logicalpagenumbers"));
    QStringList n, t;
    for (int i = 0; i < numbers->Count(); ++i) {
        n << numbers->Items(i)->Prop(QStringLiteral("n"));
        t << numbers->Items(i)->Prop(QStringLiteral("t"));
    }
    // Three pages then two: the numbers run 1,2,3 then 1,2, and the totals are 3 for the first
    // group and 2 for the second.
    EXPECT_EQ(n.join(u','), QStringLiteral("1,2,3,1,2"));
    EXPECT_EQ(t.join(u','), QStringLiteral("3,3,3,2,2"));
    // The fourth page is the first of the second group, so it reads page 1 of 2.
    pages.CurPage = 3;
    EXPECT_EQ(pages.GetLogicalPageNo(), 1);
    EXPECT_EQ(pages.GetLogicalTotalPages(), 2);
    pages.Finish();
}

TEST(PreviewPagesTest, PageCacheAndEditing)
{
    auto report = preparedList(200);
    TfrxPreviewPages& pages = previewPagesOf(*report);
    // 200 lines: 54 on the first page, then 56, 56 and 34.
    ASSERT_EQ(pages.Count(), 4);
    TfrxReportPage* first = pages.GetPage(0);
    // While a page stays in the cache, GetPage hands back the same object, so a change to it, such
    // as the tag, stays visible.
    EXPECT_EQ(pages.GetPage(0), first);
    first->SetTag(7);
    // With room for only two pages, reading pages 1 and 2 pushes page 0 out, and the next
    // GetPage(0) builds a new object with tag 0.
    report->PreviewOptions()->SetPagesInCache(2);
    pages.GetPage(1);
    pages.GetPage(2);
    EXPECT_EQ(pages.GetPage(0)->Tag(), 0) << "page 1 was dropped from the cache and is built again";
    // A landscape A4 page at 3.77953 pixels per mm: 297 mm gives 1122.5 and 210 mm gives 793.7,
    // which appear as 1123 by 794; an index past the last page gives 0 by 0.
    EXPECT_EQ(pages.GetPageSize(0), QPoint(1123, 794));
    EXPECT_EQ(pages.GetPageSize(9), QPoint(0, 0));

    pages.DeletePage(3);
    EXPECT_EQ(pages.Count(), 3);
    TfrxReportPage* page = pages.GetPage(1);
    auto* memo = dynamic_cast<TfrxMemoView*>(page->FindObject(QStringLiteral("txtRiepilogo")));
    ASSERT_TRUE(memo);
    memo->SetText(QStringLiteral("modificata"));
    // An edited page is stored whole, as an item named TfrxReportPage, in place of its differences
    // from the source page.
    pages.ModifyPage(1, page);
    EXPECT_EQ(section(pages, QStringLiteral("previewpages"))->Items(1)->Name, QStringLiteral("TfrxReportPage"));
    auto* again = dynamic_cast<TfrxMemoView*>(pages.GetPage(1)->FindObject(QStringLiteral("txtRiepilogo")));
    ASSERT_TRUE(again);
    // Read back, the memo text carries the line end that each memo line gets.
    EXPECT_EQ(again->Text(), QStringLiteral("modificata\r\n"));
    pages.AddEmptyPage(0);
    EXPECT_EQ(pages.Count(), 4);

    // A two-line list makes one page; deleting the only page leaves the count at 1.
    auto single = preparedList(2);
    previewPagesOf(*single).DeletePage(0);
    EXPECT_EQ(previewPagesOf(*single).Count(), 1) << "the last page stays";
}

// A screen canvas is handed whole page images, and these images are cached per zoom.
TEST(PreviewPagesTest, DrawingThroughTheImageCache)
{
    auto report = preparedList(2);
    TfrxPreviewPages& pages = previewPagesOf(*report);
    RecordingCanvas screen;
    pages.DrawPage(0, &screen, 1, 1, 10, 20);
    pages.DrawPage(0, &screen, 1, 1, 10, 20);
    pages.DrawPage(0, &screen, 2, 2, 10, 20);
    // Three draws give three images: two at zoom 1 that share one cache key, and one at zoom 2 of
    // 2246 by 1588, twice the page size.
    ASSERT_EQ(screen.shapes.size(), 3u);
    EXPECT_EQ(screen.shapes[0].rect, QRectF(10, 20, 1123, 794));
    EXPECT_EQ(screen.shapes[0].image.cacheKey(), screen.shapes[1].image.cacheKey()) << "the same zoom: the same image";
    EXPECT_EQ(screen.shapes[2].image.size(), QSize(2246, 1588));

    // A printer gets vector output, margins mirrored on the second page.
    report->GetPageAs<TfrxReportPage>(1);
    // The canvas built with true stands for a printer and records texts with their positions
    // instead of images.
    RecordingCanvas printer(true);
    pages.DrawPage(0, &printer, 1, 1, 0, 0);
    ASSERT_GE(printer.texts.size(), 2u);
    EXPECT_EQ(printer.texts[1].text, QStringLiteral("RIGA 0001 CLIENTE DI PROVA"));
    // The view's rectangle is rounded to whole device pixels, the text starts the gap after it.
    EXPECT_EQ(printer.texts[1].topLeft.x(), std::round(10 * fr01cm + 11.33859) + 2) << "inside the left margin";
}

// With mirrored margins the odd page keeps the 20 mm left margin, and the even page takes the 10
// mm right one on its left.
TEST(PreviewPagesTest, MirroredMarginsOnEvenPages)
{
    auto report = makeListLayout();
    auto* page = report->GetPageAs<TfrxReportPage>(1);
    page->SetMirrorMargins(true);
    page->SetLeftMargin(20);
    page->SetRightMargin(10);
    fillList(*report, 100);
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPreviewPages& pages = previewPagesOf(*report);
    ASSERT_GE(pages.Count(), 2);
    RecordingCanvas one(true), two(true);
    pages.DrawPage(0, &one, 1, 1, 0, 0);
    pages.DrawPage(1, &two, 1, 1, 0, 0);
    ASSERT_FALSE(one.texts.empty());
    ASSERT_FALSE(two.texts.empty());
    // The memo's left plus its 2-pixel text gap; at about 3.78 pixels per mm the texts are
    // expected near 88.9 on page 1 and 51.1 on page 2, within 1.5 for the rounding to device
    // pixels.
    const double memoLeft = 11.33859 + 2;
    EXPECT_NEAR(one.texts.back().topLeft.x(), 20 * fr01cm + memoLeft, 1.5);
    EXPECT_NEAR(two.texts.front().topLeft.x(), 10 * fr01cm + memoLeft, 1.5);
}

TEST(PreviewPagesTest, ClicksOnLinks)
{
    // A preview that records where a click asks it to go: a page number, or a page and a top.
    struct Preview : TfrxCustomPreview {
        int pageNo = 0, positionPage = 0, positionTop = 0;
        void Init() override {}
        void ShowHint(const QRectF&, const QString&) override {}
        void HideHint() override {}
        void Lock() override {}
        void Unlock() override {}
        void RefreshReport() override {}
        void InternalOnProgressStart(TfrxReport*, TfrxProgressType, int) override {}
        void InternalOnProgress(TfrxReport*, TfrxProgressType, int) override {}
        void InternalOnProgressStop(TfrxReport*, TfrxProgressType, int) override {}
        void SetPageNo(int n) override { pageNo = n; }
        void SetPosition(int p, int t) override
        {
            positionPage = p;
            positionTop = t;
        }
    } preview;
    auto report = makeCardLayout();
    // An "@" link names a page number, and a "#" link names an anchor.
    report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtCampo01"))->SetURL(QStringLiteral("@3"));
    report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtCampo02"))->SetURL(QStringLiteral("#Sede"));
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPreviewPages& pages = previewPagesOf(*report);
    section(pages, QStringLiteral("anchors"));
    pages.CurPage = 0;
    // The anchor is added on the first page, so a click on the "#Sede" link goes to page 1
    // whatever the case of the name.
    pages.AddAnchor(QStringLiteral("sede"));
    report->SetPreview(&preview);
    const double left = 10 * fr01cm, top = 10 * fr01cm;
    int cursor = 0;
    // Field rows start at 96 and are 25.5 apart, so y 100 is in txtCampo01, y 125 is in txtCampo02
    // (from 121.5), and y 150 is in txtCampo03 (from 147), which has no link.
    pages.ObjectOver(0, int(left + 300), int(top + 100), 0, 0, 1, 0, 0, true, cursor);
    EXPECT_EQ(preview.pageNo, 3);
    EXPECT_NE(cursor, 0) << "a link shows the hand";
    pages.ObjectOver(0, int(left + 300), int(top + 125), 0, 0, 1, 0, 0, true, cursor);
    EXPECT_EQ(preview.positionPage, 1);
    cursor = 0;
    pages.ObjectOver(0, int(left + 300), int(top + 150), 0, 0, 1, 0, 0, true, cursor);
    EXPECT_EQ(cursor, 0) << "no link, no cursor of its own";
    report->SetPreview(nullptr);

    // Other addresses go to the desktop only when they are web or mail addresses.
    struct Shell : orv::platform::ui::ShellService {
        QStringList opened;
        void open(const QString& command) override { opened << command; }
    } shell;
    orv::platform::ui::setShell(&shell);
    // Only http, https (in any case) and mailto addresses are handed on; paths, file and
    // javascript schemes, a bare host name, other schemes and an address with a leading blank are
    // not.
    const struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://www.esempio.it/a?b=1", true},
        {"HTTPS://www.esempio.it", true},
        {"mailto:ufficio@esempio.it", true},
        {"/etc/passwd", false},
        {"file:///home/utente/.bashrc", false},
        {"javascript:alert(1)", false},
        {"C:\\Windows\\notepad.exe", false},
        {"www.esempio.it", false},
        {"xdg-open:http://x", false},
        {" http://www.esempio.it", false},
    };
    // The link is set on the layout, so each case prepares again before the click.
    for (const auto& c : cases) {
        const QString url = QString::fromUtf8(c.url);
        shell.opened.clear();
        report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtCampo01"))->SetURL(url);
        ASSERT_TRUE(report->PrepareReport(true));
        report->SetPreview(&preview);
        pages.ObjectOver(0, int(left + 300), int(top + 100), 0, 0, 1, 0, 0, true, cursor);
        report->SetPreview(nullptr);
        EXPECT_EQ(shell.opened, c.opened ? QStringList{url} : QStringList()) << c.url;
    }
    orv::platform::ui::setShell(nullptr);
}

// The driver has to call Start first and Finish last, with each page between StartPage and
// FinishPage.
TEST(PreviewPagesTest, ExportDriverFollowsTheFilterProtocol)
{
    auto report = preparedList(2);
    RecordingFilter filter;
    ASSERT_TRUE(report->Export(&filter));
    EXPECT_EQ(filter.calls.first(), QStringLiteral("Start"));
    EXPECT_EQ(filter.calls.last(), QStringLiteral("Finish"));
    EXPECT_TRUE(filter.calls.contains(QStringLiteral("memo Riepilogo")));

    QStringList shown;
    orv::report::test::ErrorBoxRecorder box(shown);
    RecordingFilter failing;
    failing.failOn = QStringLiteral("txtRiepilogo");
    // The failed object ends the export as failed, but FinishPage 0 and Finish still come last,
    // the message goes to Errors, and exactly one error box ends with it.
    EXPECT_FALSE(report->Export(&failing));
    EXPECT_EQ(failing.calls.mid(failing.calls.size() - 2),
              (QStringList{QStringLiteral("FinishPage 0"), QStringLiteral("Finish")}));
    EXPECT_EQ(report->Errors()->Text(), QStringLiteral("disco pieno\r\n"));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("disco pieno\r\n")));
}

TEST(PreviewPagesTest, PreparedReportRoundTrip)
{
    auto report = makeCardLayout();
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPreviewPages& pages = previewPagesOf(*report);
    const QByteArray first = saved(pages);
    // Saving is deterministic: two saves of the same pages give the same bytes.
    EXPECT_EQ(saved(pages), first) << "saving twice gives the same document";
    EXPECT_TRUE(first.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));

    // The loaded document sets the report's options, its name among them, and the report whose
    // pages read it.
    TfrxReport other;
    other.SetDotMatrixReport(false);
    QBuffer in;
    in.setData(first);
    in.open(QIODevice::ReadOnly);
    TfrxPreviewPages& loaded = previewPagesOf(other);
    loaded.LoadFromStream(in);
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(loaded.GetPageSize(0), pages.GetPageSize(0));
    EXPECT_EQ(other.ReportOptions()->Name(), QStringLiteral("Scheda informativa"));
    TfrxReportPage* a = pages.GetPage(0);
    TfrxReportPage* b = loaded.GetPage(0);
    // Every object is compared in order by name, absolute place and, for memos, text.
    const QList<TfrxComponent*> as = a->AllObjects(), bs = b->AllObjects();
    ASSERT_EQ(as.size(), bs.size());
    for (int i = 0; i < as.size(); ++i) {
        EXPECT_EQ(as[i]->Name(), bs[i]->Name());
        EXPECT_NEAR(as[i]->AbsTop(), bs[i]->AbsTop(), 1e-9);
        EXPECT_NEAR(as[i]->AbsLeft(), bs[i]->AbsLeft(), 1e-9);
        if (auto* m = dynamic_cast<TfrxCustomMemoView*>(as[i])) {
            EXPECT_EQ(m->Text(), static_cast<TfrxCustomMemoView*>(bs[i])->Text());
        }
    }
    auto* logo = dynamic_cast<TfrxPictureView*>(b->FindObject(QStringLiteral("imgLogo")));
    ASSERT_TRUE(logo);
    // Two pixels of the logo read back as the card's picture has them.
    EXPECT_EQ(logo->Picture()->Image().pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(logo->Picture()->Image().pixel(1, 0), 0xFF336699u);
    // Read and written again alike (the reader drops the blank doubled before a picture's
    // attributes).
    EXPECT_EQ(saved(loaded), QByteArray(first).replace("  ", " "));

    // A report element marked dot-matrix switches the report; no picture cache: no pictures.
    QByteArray edited = first;
    // The report element's attribute alone switches the reading report to dot-matrix.
    edited.replace("DotMatrixReport=\"0\"", "DotMatrixReport=\"1\"");
    const qsizetype at = edited.indexOf("<picturecache>");
    ASSERT_GE(at, 0);
    // 15 is the length of "</picturecache>", so the whole section, tags included, is removed, and
    // the picture reads back empty.
    edited.remove(at, edited.indexOf("</picturecache>") + 15 - at);
    QBuffer in2;
    in2.setData(edited);
    in2.open(QIODevice::ReadOnly);
    TfrxReport third;
    previewPagesOf(third).LoadFromStream(in2);
    EXPECT_TRUE(third.DotMatrixReport());
    auto* empty = dynamic_cast<TfrxPictureView*>(previewPagesOf(third).GetPage(0)->FindObject(QStringLiteral("imgLogo")));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Picture()->IsEmpty());
}

TEST(PreviewPagesTest, PartialLoadingReadsPagesWhenAsked)
{
    auto report = preparedList(200);
    const QByteArray document = saved(previewPagesOf(*report));
    // The saved document marks pages with ld="0", which a partial load reads as not yet loaded.
    EXPECT_TRUE(document.contains("ld=\"0\""));
    TfrxReport other;
    QBuffer in;
    in.setData(document);
    in.open(QIODevice::ReadOnly);
    previewPagesOf(other).LoadFromStream(in, true);
    ASSERT_EQ(previewPagesOf(other).Count(), 4);
    // With partial loading, page 3 stays unread after the load and after page 0 is read on demand.
    EXPECT_FALSE(section(previewPagesOf(other), QStringLiteral("previewpages"))->Items(3)->Loaded);
    ASSERT_TRUE(previewPagesOf(other).GetPage(0));
    EXPECT_FALSE(section(previewPagesOf(other), QStringLiteral("previewpages"))->Items(3)->Loaded);
    // Pages never read are saved from their kept text, so the document comes out as it went in.
    EXPECT_EQ(saved(previewPagesOf(other)), document);
}

TEST(PreviewPagesTest, ADamagedPreparedReportIsRefusedWholeAndTheShownOneStays)
{
    auto report = preparedList(200);
    TfrxPreviewPages& pages = previewPagesOf(*report);
    // An outline entry on page 1 at 40 puts a page="1" attribute into the document for the outline
    // cases below.
    pages.Outline()->LevelRoot();
    pages.CurPage = 1;
    pages.Outline()->AddItem(QStringLiteral("Elenco"), 40);
    const QByteArray good = saved(pages);
    ASSERT_GE(pages.Count(), 2);
    ASSERT_TRUE(good.contains("<page0")) << good.left(600).toStdString();
    ASSERT_TRUE(good.contains("page=\"1\""));
    // The first alias a page uses, renamed where the page uses it.
    const qsizetype pageAt = good.indexOf("<page0");
    const qsizetype childAt = good.indexOf('<', good.indexOf('>', pageAt)) + 1;
    const QByteArray alias = good.mid(childAt, good.indexOf(' ', childAt) - childAt);
    ASSERT_FALSE(alias.isEmpty());
    // Replaces the first occurrence of one text after a given position; if the text is missing,
    // the case fails and the document is left as it is.
    auto edited = [&](const QByteArray& from, const QByteArray& to, qsizetype after = 0) {
        QByteArray d = good;
        const qsizetype at = d.indexOf(from, after);
        EXPECT_GE(at, 0) << from.toStdString();
        return at < 0 ? d : d.replace(at, from.size(), to);
    };
    // A number of an object on a page, replaced: the page still reads, but not as saved.
    auto number = [&](const QByteArray& name, const QByteArray& value) {
        QByteArray d = good;
        const qsizetype at = d.indexOf(" " + name + "=\"", childAt);
        EXPECT_GE(at, 0) << name.toStdString();
        if (at < 0)
            return d;
        const qsizetype from = at + name.size() + 3;
        return d.replace(from, d.indexOf('"', from) - from, value);
    };
    // Each document reads as far as it goes but has to be refused as a whole with "Invalid file
    // format".
    const struct {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"unknown alias", edited("<" + alias + " ", "<zz9999 ", pageAt)},
        {"a top on a page that is no number", number("t", "abc")},
        {"a height on a page beyond every number", number("h", "1e999")},
        {"a left on a page that is no number", number("l", "1,2,3")},
        {"page of a source page beyond the file's", edited("<page0", "<page7")},
        {"outline place beyond the last page", edited("page=\"1\"", "page=\"" + QByteArray::number(pages.Count() + 3) + "\"")},
        {"page number that is no number", edited("page=\"1\"", "page=\"uno\"")},
        {"truncated", good.left(good.size() * 2 / 3)},
    };
    // Each case loads the good document first, so the check is that a refused load leaves the
    // pages and the outline already shown exactly as they were.
    for (const auto& c : cases) {
        TfrxReport other;
        QBuffer first;
        first.setData(good);
        first.open(QIODevice::ReadOnly);
        previewPagesOf(other).LoadFromStream(first);
        const int count = previewPagesOf(other).Count();
        const QByteArray before = saved(previewPagesOf(other));
        QBuffer in;
        in.setData(c.document);
        in.open(QIODevice::ReadOnly);
        try {
            previewPagesOf(other).LoadFromStream(in);
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const orv::report::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid file format")) << c.what;
        }
        // The report read before is whole: its pages, their objects and its outline.
        EXPECT_EQ(previewPagesOf(other).Count(), count) << c.what;
        for (int i = 0; i < count; ++i)
            ASSERT_NE(previewPagesOf(other).GetPage(i), nullptr) << c.what;
        EXPECT_EQ(saved(previewPagesOf(other)), before) << c.what;
    }
}

// A page read back copies its source page as it is now: the copy kept for reading pages
// back must not outlive a change of the source page's size, before or after any page was
// read, nor a source page taken by another one.
TEST(PreviewPagesTest, PagesReadBackFollowTheSourcePageSize)
{
    // A portrait A4 source page, 210 by 297 mm, with three pages built from it, each holding the
    // band.
    TfrxReport report;
    auto* page = new TfrxReportPage(&report);
    page->SetPaperWidth(210);
    page->SetPaperHeight(297);
    auto* band = new TfrxMasterData(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 100, 700, 30);
    TfrxPreviewPages& pages = previewPagesOf(report);
    pages.Initialize();
    pages.AddSourcePage(page);
    pages.AddPageAction = apAdd;
    for (int i = 0; i < 3; ++i) {
        pages.AddPage(page);
        pages.AddObject(band);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(pages.GetPage(i)->PaperWidth(), 210) << i;
    const struct {
        double width, height;
    } sizes[] = {{150, 250}, {297, 210}, {100, 100}};
    for (const auto& s : sizes) {
        // UpdatePageDimensions takes pixels while PaperWidth reads millimetres; the cache is
        // cleared so that every page is built again from the changed source page.
        pages.UpdatePageDimensions(page, s.width * fr01cm, s.height * fr01cm);
        pages.ClearPageCache();
        for (int i = 0; i < 3; ++i) {
            TfrxReportPage* read = pages.GetPage(i);
            EXPECT_NEAR(read->PaperWidth(), s.width, 1e-6) << i;
            EXPECT_NEAR(read->PaperHeight(), s.height, 1e-6) << i;
            EXPECT_NE(read->FindObject(QStringLiteral("MasterData1")), nullptr) << i;
        }
    }
    pages.Finish();

    // Another report's pages, read into the same pages, are read back with their own size.
    TfrxReport other;
    auto* wide = new TfrxReportPage(&other);
    wide->SetPaperWidth(420);
    wide->SetPaperHeight(297);
    TfrxPreviewPages& otherPages = previewPagesOf(other);
    otherPages.Initialize();
    otherPages.AddSourcePage(wide);
    otherPages.AddPageAction = apAdd;
    otherPages.AddPage(wide);
    otherPages.Finish();
    QByteArray text = saved(otherPages);
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    pages.LoadFromStream(buffer);
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_NEAR(pages.GetPage(0)->PaperWidth(), 420, 1e-6);
}

namespace {

// Every object the export hands over, with its whole state as a description and where
// it lies on the page; a filter that leaves the objects alone is handed kept pages.
class StateRecorder : public TfrxCustomExportFilter {
public:
    // The flag is returned by LeavesObjectsAlone and decides whether the export may hand over the
    // kept pages or has to build new ones.
    explicit StateRecorder(bool alone) : TfrxCustomExportFilter(NoRegister{}), m_alone(alone) { SetShowDialog(false); }
    QStringList states;
    bool LeavesObjectsAlone() const override { return m_alone; }
    void StartPage(TfrxReportPage* Page, int Index) override
    {
        // A page is recorded whole, serialized, so a difference in page state shows as well as one
        // in objects.
        states << QStringLiteral("page %1: %2").arg(Index).arg(TfrxXMLSerializer(nullptr).WriteComponentStr(Page));
    }
    void ExportObject(TfrxComponent* Obj) override
    {
        // Each object is recorded by name, absolute left and top, and its whole serialized state,
        // so any difference in state or place shows.
        states << QStringLiteral("%1 %2 %3 %4").arg(Obj->Name()).arg(double(Obj->AbsLeft())).arg(double(Obj->AbsTop()))
                      .arg(TfrxXMLSerializer(nullptr).WriteComponentStr(Obj));
    }

private:
    bool m_alone;
};

struct KeptPagesTest : LayoutFixture {};

} // namespace

// The same prepared pages are exported once as kept pages and once as new ones, and the two
// sequences of states have to be equal entry by entry.
TEST_F(KeptPagesTest, KeptPagesHandOverTheObjectsThatNewPagesWould)
{
    // Rows of several heights (one, two or four lines) and texts, each with a child band
    // holding a note: pages of different row and object counts follow each other, a
    // short page after a longer one and the other way round.
    auto* header = band<TfrxPageHeader>(QStringLiteral("Testata"), 0);
    memo(header, QStringLiteral("txtPagina"), QStringLiteral("Pagina [Page#]"));
    auto* master = band<TfrxMasterData>(QStringLiteral("Righe"), 40);
    master->SetStretched(true);
    TfrxMemoView* text = memo(master, QStringLiteral("txtRiga"), QString());
    // The memo takes its actual height, so rows of one, two or four lines make bands of different
    // heights.
    text->SetStretchMode(smActualHeight);
    auto* child = band<TfrxChild>(QStringLiteral("Nota"), 80);
    // The child band follows each row, so each page holds row and note bands in turn.
    master->SetChild(child);
    memo(child, QStringLiteral("txtNota"), QString());
    // Counts around page boundaries and beyond, so that pages with different numbers of rows
    // follow each other.
    for (const int count : {1, 2, 40, 41, 59, 60, 61, 130, 250}) {
        SCOPED_TRACE(count);
        std::vector<QVariantMap> values;
        for (int k = 0; k < count; ++k) {
            QString t = QStringLiteral("Riga %1 <&\"> €").arg(k + 1);
            // Every eleventh row gets a second line and every 37th three more; k 168 meets both
            // and gets five lines, and every ninth row from k 5 is empty.
            if (k % 11 == 3)
                t += QStringLiteral("\nseconda");
            if (k % 37 == 20)
                t += QStringLiteral("\n2\n3\n4");
            values.push_back({{QStringLiteral("Testo"), k % 9 == 5 ? QString() : t}});
        }
        // Preparing reloads the layout: its objects are found again by name.
        const QString data = QStringLiteral("Dati%1").arg(count);
        report->FindObjectAs<TfrxMasterData>(QStringLiteral("Righe"))->SetDataSet(rows(data, values));
        report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiga"))->SetText(QStringLiteral("[%1.\"Testo\"]").arg(data));
        report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtNota"))->SetText(QStringLiteral("Nota: [%1.\"Testo\"]").arg(data));
        ASSERT_TRUE(report->PrepareReport(true)) << report->Errors()->Text().toStdString();
        StateRecorder kept(true), fresh(false);
        ASSERT_TRUE(report->Export(&kept));
        ASSERT_TRUE(report->Export(&fresh));
        ASSERT_EQ(kept.states.size(), fresh.states.size());
        for (qsizetype i = 0; i < kept.states.size(); ++i)
            ASSERT_EQ(kept.states[i], fresh.states[i]) << i;
    }
}

// MaxMemSize of 1 sends pages to the temporary file as soon as they are made; 60000 lines at 56 a
// page make over a thousand pages.
TEST(PreviewPagesTest, PagesKeptInTheTemporaryFileGoBackThereOnceReadAgain)
{
    // A long list whose pages wait in the temporary file: reading every page again, to
    // export it or page by page as printing and the preview do, holds no more of them in
    // memory than the building left there.
    auto report = makeListLayout();
    report->EngineOptions()->SetUseFileCache(true);
    report->EngineOptions()->SetMaxMemSize(1);
    fillList(*report, 60000);
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPreviewPages& pages = previewPagesOf(*report);
    // Counts the pages held in memory that could go to the file, that is, loaded and unloadable at
    // once.
    auto loaded = [&] {
        int n = 0;
        const TfrxXMLItem* all = section(pages, QStringLiteral("previewpages"));
        for (int i = 0; i < all->Count(); ++i)
            n += all->Items(i)->Loaded && all->Items(i)->Unloadable;
        return n;
    };
    const int built = loaded();
    ASSERT_GT(pages.Count(), 1000);
    ASSERT_LT(built, pages.Count() / 2) << "the pages went to the temporary file while they were made";

    RecordingFilter filter;
    ASSERT_TRUE(report->Export(&filter));
    // Every page was exported, each one closed by its FinishPage.
    EXPECT_EQ(filter.calls.filter(QStringLiteral("FinishPage")).size(), pages.Count());
    EXPECT_LE(loaded(), built);

    // Reading every page, as the preview does page by page, and then clearing the cache has to
    // leave no more pages in memory than the building did.
    for (int i = 0; i < pages.Count(); ++i)
        ASSERT_TRUE(pages.GetPage(i)) << i;
    pages.ClearPageCache();
    EXPECT_LE(loaded(), built);
    // Read back from where they are, whole.
    auto* last = dynamic_cast<TfrxCustomMemoView*>(pages.GetPage(pages.Count() - 2)->FindObject(QStringLiteral("txtRiepilogo")));
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->Memo()->Get(0).startsWith(QStringLiteral("RIGA")));
}

TEST(PreviewPagesTest, PagesTheTemporaryFileDoesNotTakeAreNeverReadBackBroken)
{
    // A long list whose pages go to the temporary file (some 1.8 MB) while the disk under
    // it fills: at every room left, the pages read back are those made, or the
    // preparation or the reading (which puts pages back into the file) fails and says the
    // disk is full; no page comes back cut. Once there is room again, the same report is
    // prepared whole.
    const auto prepare = [] {
        auto report = makeListLayout();
        report->SetShowProgress(false);
        report->EngineOptions()->SetUseFileCache(true);
        report->EngineOptions()->SetMaxMemSize(1);
        fillList(*report, 60000);
        return report;
    };
    // The states of a run with room enough; every run on the small disk is compared with them.
    QStringList expected;
    {
        auto report = prepare();
        ASSERT_TRUE(report->PrepareReport(true));
        StateRecorder made(false);
        ASSERT_TRUE(report->Export(&made));
        expected = made.states;
    }
    QTemporaryDir disk;
    // Room left from none to well over the file's size, so that the disk fills at different points
    // of building and reading.
    for (const int roomKilobytes : {0, 4, 16, 64, 256, 512, 1024, 1536, 1792, 2048, 3072}) {
        SCOPED_TRACE(roomKilobytes);
        // onSmallDisk gives no result when no small disk can be had, and the test is then skipped;
        // an empty string means every check held.
        const auto told = orv::test::onSmallDisk(disk.path(), 4096, [&] {
            qputenv("TMPDIR", QFile::encodeName(disk.path()));
            QFile filler(disk.path() + QStringLiteral("/pieno"));
            // The filler takes the disk's 4096 KB less the room wanted: for 64 KB of room that is
            // 4194304 - 65536 = 4128768 bytes.
            const QByteArray bytes(4096 * 1024 - roomKilobytes * 1024, 'p');
            if (!filler.open(QIODevice::WriteOnly) || filler.write(bytes) != bytes.size() || !filler.flush())
                return QStringLiteral("no room for the filler");
            filler.close();
            QStringList shown;
            const ErrorBoxRecorder boxes(shown);
            auto report = prepare();
            const QString diskFull = QStringLiteral("il disco \u00e8 pieno");
            // Returns an empty string when all is well: a failed preparation or export counts only
            // when it names the full disk, and a finished export has to give exactly the states
            // made before.
            const auto check = [&]() -> QString {
                if (!report->PrepareReport(true)) {
                    const QString why = report->Errors()->Text();
                    return why.contains(diskFull) ? QString() : QStringLiteral("not made, and not for the disk: ") + why;
                }
                StateRecorder read(false);
                if (!report->Export(&read))
                    return shown.join(u'|').contains(diskFull) ? QString() : QStringLiteral("not read, and not for the disk: ") + shown.join(u'|');
                if (read.states != expected)
                    return QStringLiteral("pages read back differ from those made (%1 against %2 states)")
                        .arg(read.states.size())
                        .arg(expected.size());
                return QString();
            };
            if (const QString wrong = check(); !wrong.isEmpty())
                return wrong;
            // With the filler gone, the same report object has to prepare again and give the same
            // states.
            filler.remove();
            shown.clear();
            if (!report->PrepareReport(true))
                return QStringLiteral("with room again, not made: ") + report->Errors()->Text();
            StateRecorder again(false);
            if (!report->Export(&again) || again.states != expected)
                return QStringLiteral("with room again, the pages differ: ") + shown.join(u'|');
            return QString();
        });
        if (!told)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(told->toStdString(), "");
    }
}

// Each save goes over an earlier 8192-byte file on a filling disk, and a save of the same content
// on a roomy disk gives the bytes that a whole save has to produce.
TEST(PreviewPagesTest, FilesSavedOnAFullDiskKeepTheEarlierFile)
{
    // A prepared report and a memo's lines saved over an earlier file while the disk
    // fills: told failed with the disk's reason and the earlier file whole, or saved
    // whole; with room again they are saved.
    QTemporaryDir roomy, disk;
    // Line counts that give files of different sizes, so the disk fills at different points of the
    // write.
    for (const int lines : {20, 400, 3000}) {
        auto report = preparedList(lines);
        TfrxPreviewPages& pages = previewPagesOf(*report);
        TfrxWideStrings texts;
        for (int i = 0; i < lines; ++i)
            texts.Add(QStringLiteral("Riga %1 del promemoria \u20ac").arg(i));
        const struct {
            const char* what;
            std::function<void(const QString&)> save;
        } savers[] = {
            {"prepared report", [&](const QString& name) { pages.SaveToFile(name); }},
            {"memo lines", [&](const QString& name) { texts.SaveToFile(name); }},
        };
        for (const auto& saver : savers) {
            SCOPED_TRACE(testing::Message() << saver.what << ", " << lines << " lines");
            const QString model = roomy.filePath(QStringLiteral("modello"));
            saver.save(model);
            QFile modelFile(model);
            ASSERT_TRUE(modelFile.open(QIODevice::ReadOnly));
            const QString path = disk.filePath(QStringLiteral("salvato"));
            const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), path, QByteArray(8192, 'e'), modelFile.readAll(), [&] {
                // True when the save finished; false when it failed for the full disk; any other
                // error is thrown on.
                try {
                    saver.save(path);
                    return true;
                } catch (const orv::platform::EFileError& e) {
                    if (!e.message().contains(QStringLiteral("il disco \u00e8 pieno")))
                        throw;
                    return false;
                }
            });
            if (!wrong)
                GTEST_SKIP() << orv::test::kNoSmallDisk;
            EXPECT_EQ(wrong->toStdString(), "");
        }
    }
}
