// The list print "Riepilogo dati" as the list windows print it: the title, every line of
// the list in list order over as many landscape pages as it needs, the date at the end.
#include "card_fixture.h"
#include "gui/doubles.h"

#include "shell/avvio.h"
#include "shell/startup.h"
#include "customers/cliente.h"
#include "customers/clienti.h"
#include "kit/reports.h"
#include "customers/ricontatta.h"
#include "archive/lists.h"
#include "printing/list.h"
#include "report/model/report.h"
#include "report/model/textrenderer.h"
#include "report/model/views.h"
#include "report/pages/previewpages.h"
#include "pdf/pdfexport.h"
#include "../pdf/pdfwords.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace orv::archive;
using namespace orv::customers;
using namespace orv::report;

using namespace orv::test;

namespace {

using ListPrintTest = CardPrintingTest;

QStringList linesOf(const std::vector<PreparedPage>& pages)
{
    QStringList all;
    for (const PreparedPage& p : pages)
        if (const PreparedView* v = p.find(u"txtRiepilogo"_qs)) all += v->text.split(u'\n');
    return all;
}

} // namespace

TEST_F(ListPrintTest, RecontactListOfManyCustomersRunsOverSeveralPages)
{
    QByteArray archive;
    for (int i = 1; i <= 120; ++i) {
        TCliente c;
        c.Cliente = QStringLiteral("Cliente %1").arg(i, 3, 10, QChar(u'0'));
        if (i == 7) c.Cliente += u" [DATE] <b>"_qs;
        c.Ricontatta = u"Sì"_qs;
        archive += c.encode();
    }
    writeFile(TCliente::kFileName, archive);
    QStringList shownLines;
    modal.scripts[u"frmRicontatta"_qs] = [&](orv::platform::ui::Form& form) {
        auto& f = static_cast<TfrmRicontatta&>(form);
        shownLines = f.lstRecords.itemsText();
        click(f.btnStampa);
    };
    showAndActivate(*frmClienti);
    click(frmClienti->cmdRicontatta);

    ASSERT_EQ(recorder.outputs.size(), 1u);
    const RecordedOutput& out = recorder.outputs.front();
    EXPECT_EQ(out.how, u"print"_qs);
    EXPECT_EQ(out.reportName, u"Riepilogo dati"_qs);
    // 120 lines of 12.822 pixels: 1538.64 pixels, three landscape pages.
    ASSERT_EQ(out.pages.size(), 3u);
    EXPECT_EQ(out.pages[0].text(u"txtTitolo"_qs), u"Riepilogo Clienti da ricontattare"_qs);
    EXPECT_EQ(out.pages[1].find(u"txtTitolo"_qs), nullptr) << "the title heads the first page only";
    EXPECT_EQ(out.pages[2].text(u"txtPagina"_qs), u"Stampa eseguita in data 15/03/2026"_qs);
    EXPECT_EQ(out.pages[0].find(u"txtPagina"_qs), nullptr) << "the date follows the last line once";
    ASSERT_EQ(shownLines.size(), 120);
    // Every line once, in list order, as the list shows it (brackets and tags as typed).
    EXPECT_EQ(linesOf(out.pages), shownLines);
    EXPECT_TRUE(shownLines[6].startsWith(u"Cliente 007 [DATE] <b>"_qs));
}

TEST_F(ListPrintTest, LayoutIsLandscapeA4WithTheTitleAndLineMemos)
{
    orv::printing::SummaryReport layout;
    TfrxReport& r = layout.report();
    auto* page = r.GetPageAs<TfrxReportPage>(1);
    EXPECT_EQ(page->Orientation(), poLandscape);
    EXPECT_EQ(page->PaperSize(), 9);
    EXPECT_NEAR(page->PaperWidth(), 297, 1e-9);
    EXPECT_NEAR(page->PaperHeight(), 210, 1e-9);

    orv::kit::printList(nullptr, u"Riepilogo contratti di manutenzione"_qs,
                          {u"RIGA UNO"_qs, u"RIGA DUE"_qs});
    ASSERT_EQ(recorder.outputs.size(), 1u);
    const PreparedPage& p = recorder.outputs.front().pages.at(0);
    const PreparedView* title = p.find(u"txtTitolo"_qs);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fill, 0xFF708090u);
    EXPECT_EQ(title->font, u"Verdana -12 bold"_qs);
    const PreparedView* lines = p.find(u"txtRiepilogo"_qs);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->text, u"RIGA UNO\nRIGA DUE"_qs);
    EXPECT_TRUE(lines->font.startsWith(u"Courier New -10.66666"_qs)) << lines->font.toStdString();
    EXPECT_NEAR(lines->bounds.left(), 11.33859, 1e-4);
    EXPECT_NEAR(lines->bounds.top(), 30.23624, 1e-4) << "right under the title band";
    EXPECT_NEAR(lines->bounds.height(), 2 * 12.822, 1e-4);
    const PreparedView* date = p.find(u"txtPagina"_qs);
    ASSERT_NE(date, nullptr);
    EXPECT_NEAR(date->bounds.top(), 30.23624 + 2 * 12.822 + 10 + 7.55906, 1e-4);
}

TEST_F(ListPrintTest, AListWhosePreparationFailsIsNotPrinted)
{
    orv::printing::SummaryReport layout;
    layout.report().ScriptText()->SetText(u"begin\r\n  Sconosciuto := 1;\r\nend."_qs);
    EXPECT_TRUE(StampaRiepilogo(layout, u"Riepilogo"_qs, {u"RIGA UNO"_qs}));
    EXPECT_TRUE(recorder.outputs.empty());
    EXPECT_FALSE(layout.report().Errors()->isEmpty());
}

TEST_F(ListPrintTest, ALongListIsLaidOutOnceWhateverItsPages)
{
    // Each page part used to lay out all the text still left: the work grew with the
    // square of the lines (56,000 lines never finished). Counted, not timed.
    QStringList lines;
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("%1 Cliente con una riga di elenco lunga quanto basta").arg(i, 5, 10, QChar(u'0'));
    orv::printing::SummaryReport layout;
    const qint64 before = TAdvancedTextRenderer::ParagraphsLaidOut;
    ASSERT_TRUE(StampaRiepilogo(layout, u"Riepilogo"_qs, lines));
    const qint64 work = TAdvancedTextRenderer::ParagraphsLaidOut - before;

    ASSERT_EQ(recorder.outputs.size(), 1u);
    const std::vector<PreparedPage>& pages = recorder.outputs.front().pages;
    EXPECT_GT(pages.size(), 50u);
    EXPECT_EQ(linesOf(pages), lines) << "every line once, in order";
    // Once for the split, once more for drawing each part; a layout per part of what
    // is left would be some 28 times the lines.
    EXPECT_LE(work, 3 * lines.size()) << work;
}

TEST_F(ListPrintTest, EveryLineOfALongListReachesThePagesOnceWhateverItsCount)
{
    // Counts around those where the parts, counted by height, once ran a line short of
    // the text: 56 lines of 12.822 fill a page but for 0.08 pixels, and that shortfall
    // added up page after page until the last lines were cut.
    for (const int count : {12430, 12431, 12487, 55999, 56000, 56001, 56003}) {
        SCOPED_TRACE(count);
        QStringList lines;
        lines.reserve(count);
        for (int i = 1; i <= count; ++i) lines << QStringLiteral("RIGA %1").arg(i, 6, 10, QChar(u'0'));
        orv::printing::SummaryReport layout;
        ASSERT_TRUE(layout.setMemoLines(u"txtRiepilogo"_qs, lines));
        layout.setHeight(u"txtRiepilogo"_qs, count * orv::archive::kSummaryLineHeight);
        layout.setHeight(u"MasterData"_qs, count * orv::archive::kSummaryLineHeight + 10);
        TfrxReport& r = layout.report();
        ASSERT_TRUE(r.PrepareReport(true)) << r.Errors()->Text().toStdString();
        QStringList seen;
        bool footer = false;
        for (int p = 0; p < r.PreviewPages()->Count(); ++p)
            for (TfrxComponent* c : r.PreviewPages()->GetPage(p)->AllObjects()) {
                auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
                if (m && m->Name() == u"txtPagina"_qs) footer = true;
                if (!m || m->Name() != u"txtRiepilogo"_qs) continue;
                QString text = m->Text();
                if (text.endsWith(u"\r\n"_qs)) text.chop(2);
                if (text.isEmpty()) continue;
                const QStringList part = text.split(u"\r\n"_qs);
                // The letters of the part's last line stand inside its text room.
                const double pitch = m->Font()->GetHeight() + 2;
                EXPECT_LE(double(part.size() - 1) * pitch + m->Font()->GetHeight(),
                          m->Height() - 2 * m->GapY() + 1e-6)
                    << "page " << p + 1 << " cuts its last lines";
                seen += part;
            }
        ASSERT_EQ(seen.size(), count);
        EXPECT_EQ(seen, lines) << "every line once, in order";
        EXPECT_TRUE(footer);
    }
}

namespace {

// The characters a damaged card may carry in a field that reaches a list line.
struct DamagedChar {
    const char* name;
    QString text;
};

QStringList listWords(const QStringList& lines)
{
    static const QRegularExpression parts(u"[ \\t\\r\\n\\x{0}\\x{85}\\x{2028}\\x{2029}]+"_qs);
    QStringList words;
    for (const QString& line : lines) words += line.split(parts, Qt::SkipEmptyParts);
    return words;
}

// The list print's layout filled as the list windows fill it.
void fillListLayout(orv::printing::SummaryReport& layout, const QStringList& lines)
{
    const double height = double(lines.size()) * orv::archive::kSummaryLineHeight;
    layout.setMemoText(u"txtTitolo"_qs, u"Riepilogo"_qs);
    layout.setMemoLines(u"txtRiepilogo"_qs, lines);
    layout.setHeight(u"txtRiepilogo"_qs, height);
    layout.setHeight(u"MasterData"_qs, height + 10);
}

} // namespace

TEST_F(ListPrintTest, OneDamagedLineChangesNothingElseThePrintedListHolds)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    const std::vector<DamagedChar> odd = {
        {"NUL", QString(QChar(0))}, {"CR", u"\r"_qs},  {"LF", u"\n"_qs},   {"CR LF", u"\r\n"_qs},
        {"U+2028", QString(QChar(0x2028))}, {"U+2029", QString(QChar(0x2029))}, {"tab", u"\t"_qs},
        {"U+0085", QString(QChar(0x85))},
    };
    auto plain = [](int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i) lines << u"RIGA %1 CLIENTE ROSSI"_qs.arg(i, 5, 10, QChar(u'0'));
        return lines;
    };
    // The lines the first two pages hold.
    int first = 0, second = 0;
    {
        orv::printing::SummaryReport layout;
        fillListLayout(layout, plain(200));
        ASSERT_TRUE(layout.report().PrepareReport(true));
        auto* pages = layout.report().PreviewPages();
        ASSERT_GE(pages->Count(), 3);
        auto linesOn = [&](int p) {
            return int(dynamic_cast<TfrxCustomMemoView*>(pages->GetPage(p)->FindObject(u"txtRiepilogo"_qs))
                           ->Memo()->Count());
        };
        first = linesOn(0);
        second = linesOn(1);
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"lista.pdf"_qs);
    for (const DamagedChar& o : odd)
        for (const int count : {first + second - 1, first + second, first + second + 1})
            for (const int at : {first + 1, first + second / 2, std::min(count, first + second)}) {
                SCOPED_TRACE(testing::Message() << o.name << " in line " << at << " of " << count);
                QStringList lines = plain(count);
                lines[at - 1] = u"RIGA %1 ROSSI"_qs.arg(at, 5, 10, QChar(u'0')) + o.text + u"BIANCHI"_qs;
                orv::printing::SummaryReport layout;
                fillListLayout(layout, lines);
                TfrxReport& r = layout.report();
                ASSERT_TRUE(r.PrepareReport(true)) << r.Errors()->Text().toStdString();

                // The prepared pages hold every word once, in order.
                QStringList held;
                std::vector<std::vector<std::pair<double, double>>> parts; // per page, in points
                for (int p = 0; p < r.PreviewPages()->Count(); ++p) {
                    TfrxReportPage* page = r.PreviewPages()->GetPage(p);
                    const double margin = page->TopMargin() * fr01cm - page->AbsTop();
                    parts.emplace_back();
                    for (TfrxComponent* c : page->AllObjects()) {
                        auto* m = dynamic_cast<TfrxCustomMemoView*>(c);
                        if (!m || m->Name() != u"txtRiepilogo"_qs) continue;
                        for (int l = 0; l < m->Memo()->Count(); ++l) held << m->Memo()->Get(l);
                        // Where the memo clips its text.
                        parts.back().emplace_back((margin + m->AbsTop() + m->GapY()) * 0.75,
                                                  (margin + m->AbsTop() + m->Height() - m->GapY() + 1) * 0.75);
                    }
                }
                ASSERT_EQ(listWords(held).join(u' '), listWords(lines).join(u' '));

                // So does the PDF, each word inside the clip of a part of the list.
                orv::pdf::TfrxPDFExport pdf;
                pdf.SetShowDialog(false);
                pdf.SetFileName(file);
                ASSERT_TRUE(r.Export(&pdf)) << r.Errors()->Text().toStdString();
                const std::vector<std::vector<orv::test::PdfWord>> pages = orv::test::pdfWords(file);
                ASSERT_EQ(pages.size(), parts.size());
                QStringList printed;
                for (size_t p = 0; p < pages.size(); ++p)
                    for (const orv::test::PdfWord& w : pages[p]) {
                        // The title and the footer's date are not the list's.
                        static const QStringList others = {u"Riepilogo"_qs, u"Stampa"_qs, u"eseguita"_qs, u"in"_qs,
                                                           u"data"_qs};
                        if (others.contains(w.text) || w.text.count(u'/') == 2) continue;
                        printed << w.text;
                        const bool inside = std::any_of(parts[p].begin(), parts[p].end(), [&](const auto& part) {
                            return w.box.top() >= part.first - 0.01 && w.box.bottom() <= part.second + 0.01;
                        });
                        EXPECT_TRUE(inside) << "page " << p + 1 << ": \"" << w.text.toStdString() << "\" at "
                                            << w.box.top() << "-" << w.box.bottom() << " pt";
                    }
                ASSERT_EQ(printed.join(u' '), listWords(lines).join(u' '));
            }
}

TEST_F(ListPrintTest, CardsZeroedAtTheEndOfAListMakeNoPageOfTheirOwn)
{
    // A card zeroed by damage lists as a line of NULs. At the end of a list that runs over
    // pages, wherever the page break falls among them, such lines print as the list
    // without them prints: the same pages holding the same words, the date right under
    // the last line that shows something.
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty()) GTEST_SKIP() << "poppler-utils is not installed";
    auto plain = [](int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i) lines << u"RIGA %1 CLIENTE ROSSI"_qs.arg(i, 5, 10, QChar(u'0'));
        return lines;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto printedWords = [&](const QStringList& lines) {
        orv::printing::SummaryReport layout;
        fillListLayout(layout, lines);
        TfrxReport& r = layout.report();
        EXPECT_TRUE(r.PrepareReport(true)) << r.Errors()->Text().toStdString();
        orv::pdf::TfrxPDFExport pdf;
        pdf.SetShowDialog(false);
        pdf.SetFileName(dir.filePath(u"lista.pdf"_qs));
        EXPECT_TRUE(r.Export(&pdf)) << r.Errors()->Text().toStdString();
        std::vector<QStringList> pages;
        for (const std::vector<orv::test::PdfWord>& page : orv::test::pdfWords(dir.filePath(u"lista.pdf"_qs))) {
            pages.emplace_back();
            for (const orv::test::PdfWord& w : page) pages.back() << w.text;
        }
        EXPECT_EQ(int(pages.size()), r.PreviewPages()->Count());
        return pages;
    };
    // The lines the first two pages hold.
    const std::vector<QStringList> probe = printedWords(plain(200));
    ASSERT_GE(probe.size(), 3u);
    const int twoPages = int((probe[0].size() - 1 + probe[1].size()) / 4);
    for (int count = twoPages - 2; count <= twoPages + 1; ++count) {
        const std::vector<QStringList> expected = printedWords(plain(count));
        for (const int zeroed : {1, 3}) {
            SCOPED_TRACE(testing::Message() << count << " lines and " << zeroed << " zeroed cards");
            const std::vector<QStringList> pages =
                printedWords(plain(count) + QStringList(zeroed, QString(40, QChar(0))));
            ASSERT_EQ(pages.size(), expected.size());
            for (size_t p = 0; p < pages.size(); ++p)
                EXPECT_EQ(pages[p].join(u' '), expected[p].join(u' ')) << "page " << p + 1;
        }
    }
}
