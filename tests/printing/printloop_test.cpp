// Printing prepared pages: which pages, copies, collation, order, duplex and paper go to
// the printer, and what is drawn on each printed page.
#include "filebytes.h"
#include "fileidentity.h"
#include "smalldisk.h"
#include "support.h"
#include "unprivileged.h"

#include "report/model/bands.h"
#include "report/model/views.h"
#include "platform/core/canvas.h"
#include "printing/list.h"
#include "printing/printwriter.h"
#include "report/print/printers.h"
#include "report/print/printfile.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QProcess>
#include <QPrinter>
#include <QTemporaryDir>

using namespace orv::report;
using namespace orv::report::test;

namespace {

// The page numbers printed, told by a list line that only that page holds (lines 1 to
// 54 are on page 1 of the 120-line list, 55 to 110 on page 2); an empty page gives 0.
QList<int> printedPages(const PrintedDocument& doc)
{
    QList<int> out;
    for (const PrintedPage& p : doc.pages) {
        int page = 0;
        for (const QString& line : p.lines()) {
            if (line == listLine(1))
                page = 1;
            else if (line == listLine(60))
                page = 2;
            else if (line == listLine(120))
                page = 3;
        }
        out << page;
    }
    return out;
}

} // namespace

class PrintLoopTest : public PrintingTest {
protected:
    std::unique_ptr<TfrxReport> report;
    // Prints go into PDF files, at natural size through the program's page writer, scaled
    // or joined through Qt's engine, until the test ends.
    std::unique_ptr<WrittenPrinterService> written;
    void printToFiles()
    {
        orv::printing::installPrintWriter();
        written = std::make_unique<WrittenPrinterService>();
        written->add(QStringLiteral("PDF")).dpi = 600;
        written->defaultPrinter = QStringLiteral("PDF");
        setPrinterService(written.get());
    }
    void TearDown() override
    {
        if (written) {
            setPrinterService(&printing);
            orv::report::setPageWriterMaker({});
        }
        PrintingTest::TearDown();
    }
    // 120 lines: 54 on page 1, 56 on page 2, 10 and the footer on page 3.
    void prepare(int lines = 120)
    {
        report = preparedList(lines);
        report->PrintOptions()->SetShowDialog(false);
    }
    // Prints the 120-line list through a QPrinter into `file` (PDF at 1200 dpi, no margin).
    bool printListToPdf(const QString& file)
    {
        PdfPrinterService pdf;
        FakePrinter& p = pdf.add(QStringLiteral("PDF"));
        p.dpi = 1200;
        p.margin = 0;
        pdf.defaultPrinter = QStringLiteral("PDF");
        setPrinterService(&pdf);
        prepare();
        report->PrintOptions()->PrnOutFileName = file;
        const bool printed = report->Print();
        setPrinterService(&printing);
        return printed;
    }
};

TEST_F(PrintLoopTest, PrintsEveryPageOfTheListWithItsLinesAtTheirPlaces)
{
    prepare();
    ASSERT_EQ(pagesOf(*report).Count(), 3);
    ASSERT_TRUE(report->Print());
    ASSERT_EQ(printing.documents.size(), 1u);
    const PrintedDocument& doc = printing.documents[0];
    EXPECT_EQ(doc.printer, QStringLiteral("Ufficio"));
    EXPECT_EQ(doc.title, QStringLiteral("Riepilogo dati"));
    EXPECT_TRUE(doc.ended);
    EXPECT_FALSE(doc.aborted);
    ASSERT_EQ(doc.pages.size(), 3u);
    QStringList all;
    for (const PrintedPage& p : doc.pages) {
        EXPECT_EQ(p.mode.PaperSize, 9);
        EXPECT_EQ(p.mode.Orientation, DeviceMode::Landscape);
        EXPECT_EQ(p.mode.Copies, 1);
        all << p.lines();
    }
    QStringList expected{QStringLiteral("Riepilogo")};
    for (int i = 1; i <= 120; ++i)
        expected << listLine(i);
    ASSERT_GE(all.size(), expected.size());
    EXPECT_EQ(all.mid(0, expected.size()), expected);
    EXPECT_TRUE(all.last().startsWith(QStringLiteral("Stampa eseguita in data ")));
    EXPECT_EQ(doc.pages[0].lines().size(), 1 + 54);
    EXPECT_EQ(doc.pages[1].lines().size(), 56);

    // Device pixels at 300 per inch from the printable corner, 4 mm in from the paper's:
    // the list memo's text starts 2 pixels in from its left edge, 11.34 pixels in from the
    // 10 mm margin.
    const auto first = std::find_if(doc.pages[0].texts.begin(), doc.pages[0].texts.end(),
                                    [](const auto& t) { return t.text == listLine(1); });
    ASSERT_NE(first, doc.pages[0].texts.end());
    const double scale = 300 / 96.0;
    EXPECT_NEAR(first->topLeft.x(), (10 * fr01cm + 11.33859 + 2) * scale - 4 * 300 / 25.4, 1.5);
    EXPECT_NEAR(first->size, 8 * 96 / 72.0 * scale, 0.01);
}

TEST_F(PrintLoopTest, PageListOddAndEven)
{
    struct Case {
        const char* pages;
        TfrxPrintPages which;
        QList<int> printed;
    };
    const Case cases[] = {
        {"", ppAll, {1, 2, 3}},
        {"1-", ppAll, {1, 2, 3}},
        {"2,3", ppAll, {2, 3}},
        {"1, 3", ppEven, {}},
        {"1-3", ppOdd, {1, 3}},
        {"2, 9", ppAll, {2}},
        {"3,1", ppAll, {3, 1}},
    };
    prepare();
    for (const Case& c : cases) {
        printing.documents.clear();
        report->PrintOptions()->SetPageNumbers(QString::fromLatin1(c.pages));
        report->PrintOptions()->SetPrintPages(c.which);
        EXPECT_TRUE(report->Print()) << c.pages;
        const QList<int> printed = printing.documents.empty() ? QList<int>() : printedPages(printing.documents[0]);
        EXPECT_EQ(printed, c.printed) << c.pages;
        // Nothing printed opens no document.
        EXPECT_EQ(printing.documents.size(), c.printed.isEmpty() ? 0u : 1u) << c.pages;
    }
}

TEST_F(PrintLoopTest, CopiesCollatedOrByThePrinter)
{
    prepare();
    report->PrintOptions()->SetCopies(2);
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printedPages(printing.documents[0]), QList<int>({1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(printing.documents[0].pages[0].mode.Copies, 1);

    printing.documents.clear();
    report->PrintOptions()->SetCopies(2);
    report->PrintOptions()->SetCollate(false);
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printedPages(printing.documents[0]), QList<int>({1, 2, 3}));
    EXPECT_EQ(printing.documents[0].startMode.Copies, 2);

    printing.documents.clear();
    report->PrintOptions()->SetCopies(0);
    report->PrintOptions()->SetReverse(true);
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printedPages(printing.documents[0]), QList<int>({3, 2, 1}));
}

TEST_F(PrintLoopTest, DuplexCopiesStartOnASheetOfTheirOwn)
{
    prepare();
    report->PrintOptions()->SetCopies(2);
    report->PrintOptions()->Duplex = dmVertical;
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printedPages(printing.documents[0]), QList<int>({1, 2, 3, 0, 1, 2, 3, 0}));
    EXPECT_EQ(printing.documents[0].pages[0].mode.Duplex, DeviceMode::Vertical);
    // The duplex mode stays as the print left it; the other options come back.
    EXPECT_EQ(report->PrintOptions()->Duplex, dmVertical);
    EXPECT_EQ(report->PrintOptions()->Copies(), 2);
}

TEST_F(PrintLoopTest, PrinterIsSetUpAgainOnlyWhereThePaperChanges)
{
    report = listReport(3);
    auto* second = new TfrxReportPage(report.get());
    second->SetName(QStringLiteral("Page2"));
    second->SetPaperSize(11);
    auto* note = new TfrxMemoView(second);
    note->SetName(QStringLiteral("txtNota"));
    note->SetBounds(0, 0, 300, 20);
    note->SetText(QStringLiteral("Seconda pagina"));
    ASSERT_TRUE(report->PrepareReport(true));
    ASSERT_EQ(pagesOf(*report).Count(), 2);
    report->PrintOptions()->SetShowDialog(false);
    report->PrintOptions()->SetCopies(2);
    frxPrinterList();
    printing.measures = 0;
    ASSERT_TRUE(report->Print());
    const PrintedDocument& doc = printing.documents[0];
    ASSERT_EQ(doc.pages.size(), 4u);
    EXPECT_EQ(doc.pages[0].mode.PaperSize, 9);
    EXPECT_EQ(doc.pages[1].mode.PaperSize, 11);
    EXPECT_EQ(doc.pages[1].mode.Orientation, DeviceMode::Portrait);
    EXPECT_EQ(doc.pages[2].mode.PaperSize, 9);
    EXPECT_EQ(printing.measures, 4);

    printing.documents.clear();
    printing.measures = 0;
    report->PrintOptions()->SetPageNumbers(QStringLiteral("1"));
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printing.measures, 1);
}

TEST_F(PrintLoopTest, StopRequestAbortsTheDocument)
{
    prepare();
    int seen = 0;
    report->OnPrintPage = [&](TfrxReportPage*, int) {
        if (++seen == 2)
            report->SetTerminated(true);
    };
    EXPECT_TRUE(report->Print());
    ASSERT_EQ(printing.documents.size(), 1u);
    EXPECT_TRUE(printing.documents[0].aborted);
    EXPECT_EQ(printing.documents[0].pages.size(), 2u);
}

TEST_F(PrintLoopTest, NamedPrinterIsUsedAndTheOptionsComeBack)
{
    prepare();
    report->PrintOptions()->SetPrinter(QStringLiteral("Laboratorio"));
    report->PrintOptions()->SetPageNumbers(QStringLiteral("2"));
    ASSERT_TRUE(report->Print());
    EXPECT_EQ(printing.documents[0].printer, QStringLiteral("Laboratorio"));
    EXPECT_EQ(report->PrintOptions()->PageNumbers(), QStringLiteral("2"));
    EXPECT_EQ(pagesOf(*report).CopyNo, 0);
}

TEST_F(PrintLoopTest, WithoutPrintersNothingIsPrinted)
{
    printing.printers.clear();
    frxResetPrinterList();
    prepare();
    EXPECT_FALSE(report->Print());
    EXPECT_EQ(errorBoxes(), QStringList{QStringLiteral("You have no printers installed")});
    EXPECT_TRUE(printing.documents.empty());
}

TEST_F(PrintLoopTest, UnreadablePrinterPrintsNothingAndSaysSo)
{
    printing.printers[0].opens = false;
    frxResetPrinterList();
    prepare();
    EXPECT_FALSE(report->Print());
    EXPECT_EQ(errorBoxes(), QStringList{QStringLiteral("Printer selected is not valid")});
    EXPECT_TRUE(printing.documents.empty());
}

namespace {

// Page n of a PDF file drawn at 96 dots per inch.
QImage pdfPage(const QString& file, int page)
{
    const QString prefix = QFileInfo(file).path() + QStringLiteral("/page");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-f"),
                                         QString::number(page), QStringLiteral("-l"), QString::number(page),
                                         QStringLiteral("-png"), QStringLiteral("-singlefile"), file, prefix});
    p.waitForFinished(60000);
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Whether a picture has a light pixel at (x, y) and all around it.
bool lightAround(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height() && qGray(image.pixel(px, py)) <= 200)
                return false;
        }
    return true;
}

// The share of pixels that are dark in one picture and light all around in the other.
// A rasteriser places the glyphs of a PDF font on whole pixels, so printed text may sit
// up to a pixel away from the preview's exactly placed outlines; a line out of its place
// is further off than that.
double inkMismatch(const QImage& a, const QImage& b)
{
    int differ = 0, ink = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const int ga = qGray(a.pixel(x, y)), gb = qGray(b.pixel(x, y));
            ink += ga < 128 || gb < 128;
            differ += (ga < 100 && lightAround(b, x, y)) || (gb < 100 && lightAround(a, x, y));
        }
    return ink ? double(differ) / ink : 1.0;
}

QString runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST_F(PrintLoopTest, ListPrintedThroughQPrinterGivesAPdfOfThreeLandscapePages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("riepilogo.pdf"));
    ASSERT_TRUE(printListToPdf(file));
    ASSERT_TRUE(QFile::exists(file));

    const QString meta = runTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595")))) << meta.toStdString();

    // Each printed page looks as the preview draws it at 100 %: the same lines at the same
    // places (the rasterisers' anti-aliasing aside).
    for (int page = 1; page <= 3; ++page) {
        const QImage printed = pdfPage(file, page);
        ASSERT_EQ(printed.size(), QSize(1123, 794)) << page;
        QImage screen(printed.size(), QImage::Format_RGB32);
        screen.fill(Qt::white);
        {
            QPainter painter(&screen);
            orv::platform::Canvas canvas(&painter);
            pagesOf(*report).DrawPage(page - 1, &canvas, 1, 1, 0, 0);
        }
        EXPECT_LT(inkMismatch(printed, screen), 0.08) << page;
    }
}

// The printer receives text as text with its fonts embedded, not as glyph outlines: the
// file names its fonts, its text can be searched, and a page of text stays small.
TEST_F(PrintLoopTest, PrintedTextArrivesAsTextWithItsFontsEmbedded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("riepilogo.pdf"));
    ASSERT_TRUE(printListToPdf(file));
    ASSERT_TRUE(QFile::exists(file));

    const QStringList fonts = runTool(QStringLiteral("pdffonts"), {file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+\\S+\\s+\\S+\\s+\\d+\\s+\\d+$"))))
            << "not embedded: " << font.toStdString();

    const QString text = runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    for (int line : {1, 60, 120})
        EXPECT_TRUE(text.contains(listLine(line))) << listLine(line).toStdString();

    // As outlines these three pages of text take over 400 KB; as text with its font, some 25 KB.
    EXPECT_LT(QFileInfo(file).size(), 200 * 1024);
}

// A picture on every page reaches the printer once: each page draws the same image, so the
// spooled document holds one copy of it however many pages show it.
TEST_F(PrintLoopTest, PictureOnEveryPageIsSpooledOnce)
{
    report = listReport(120);
    auto* page = report->GetPageAs<TfrxReportPage>(1);
    ASSERT_NE(page, nullptr);
    auto* header = new TfrxPageHeader(page);
    header->SetName(QStringLiteral("PageHeader1"));
    header->SetBounds(0, 0, 1046.92981, 40);
    auto* logo = new TfrxPictureView(header);
    logo->SetName(QStringLiteral("imgLogo"));
    logo->SetBounds(0, 0, 60, 36);
    QImage image(120, 72, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) % 256));
    logo->Picture()->SetImage(image);
    ASSERT_TRUE(report->PrepareReport(true));
    report->PrintOptions()->SetShowDialog(false);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("riepilogo.pdf"));
    PdfPrinterService pdf;
    FakePrinter& p = pdf.add(QStringLiteral("PDF"));
    p.dpi = 1200;
    pdf.defaultPrinter = QStringLiteral("PDF");
    setPrinterService(&pdf);
    report->PrintOptions()->PrnOutFileName = file;
    const bool printed = report->Print();
    setPrinterService(&printing);
    ASSERT_TRUE(printed);

    // pdfimages lists one row per image drawn: page, number, ..., object number, generation, ...
    const int pages = pagesOf(*report).Count();
    ASSERT_GE(pages, 3);
    QSet<QString> objects;
    int drawn = 0;
    for (const QString& line : runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(u'\n').mid(2)) {
        const QStringList cells = line.simplified().split(u' ');
        if (cells.size() < 12)
            continue;
        ++drawn;
        objects << cells[10] + u' ' + cells[11];
    }
    EXPECT_EQ(drawn, pages);
    EXPECT_EQ(objects.size(), 1) << QStringList(objects.values()).join(u", ").toStdString();
}

// Only a print at natural size may take its pages whole; scaled pages and pages joined on
// a sheet are drawn.
TEST_F(PrintLoopTest, PagesGoWholeOnlyAtNaturalSize)
{
    prepare();
    for (const TfrxPrintMode mode : {pmDefault, pmScale, pmJoin}) {
        printing.documents.clear();
        report->PrintOptions()->SetPrintMode(mode);
        ASSERT_TRUE(report->Print()) << int(mode);
        ASSERT_EQ(printing.documents.size(), 1u) << int(mode);
        EXPECT_EQ(printing.documents[0].wholePages, mode == pmDefault) << int(mode);
    }
}

namespace {

// The list lines each page of a PDF file holds, page by page (an empty page holds none).
std::vector<QList<int>> linesPerPage(const QString& file)
{
    std::vector<QList<int>> pages;
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    const QRegularExpression line(QStringLiteral("RIGA (\\d{4}) CLIENTE DI PROVA"));
    QStringList sheets = text.split(u'\f');
    if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty())
        sheets.removeLast();
    for (const QString& sheet : sheets) {
        QList<int> found;
        for (auto it = line.globalMatch(sheet); it.hasNext();)
            found << it.next().captured(1).toInt();
        pages.push_back(found);
    }
    return pages;
}

} // namespace

// Pages handed whole to the page writer keep what the print options ask: the pages chosen,
// their order, the copies the program repeats and the empty sheet that starts a duplex
// copy; every line arrives once per copy, on its page.
TEST_F(PrintLoopTest, WrittenPagesKeepPageListOrderCopiesAndDuplexSheets)
{
    printToFiles();
    prepare();
    QList<int> page[4];
    for (int n = 1; n <= 54; ++n)
        page[1] << n;
    for (int n = 55; n <= 110; ++n)
        page[2] << n;
    for (int n = 111; n <= 120; ++n)
        page[3] << n;
    struct Case {
        const char* name;
        const char* pages;
        int copies;
        bool collate, reverse;
        TfrxDuplexMode duplex;
        std::vector<int> printed; // page numbers, 0 for an empty sheet
    };
    const Case cases[] = {
        {"all", "", 1, true, false, dmNone, {1, 2, 3}},
        {"list", "3,1", 1, true, false, dmNone, {3, 1}},
        {"reverse", "", 1, true, true, dmNone, {3, 2, 1}},
        {"collated", "", 2, true, false, dmNone, {1, 2, 3, 1, 2, 3}},
        {"by the printer", "", 2, false, false, dmNone, {1, 2, 3}},
        {"duplex", "", 2, true, false, dmVertical, {1, 2, 3, 0, 1, 2, 3, 0}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        TfrxPrintOptions* o = report->PrintOptions();
        o->SetPageNumbers(QString::fromLatin1(c.pages));
        o->SetCopies(c.copies);
        o->SetCollate(c.collate);
        o->SetReverse(c.reverse);
        o->Duplex = c.duplex;
        o->PrnOutFileName = file;
        ASSERT_TRUE(report->Print());
        std::vector<QList<int>> expected;
        for (int p : c.printed)
            expected.push_back(page[p]);
        EXPECT_EQ(linesPerPage(file), expected);
    }

    // A file that cannot be written is no print, and the user is told.
    report->PrintOptions()->SetCopies(1);
    report->PrintOptions()->PrnOutFileName = dir.filePath(QStringLiteral("manca/stampa.pdf"));
    EXPECT_FALSE(report->Print());
    EXPECT_EQ(errorBoxes(), QStringList{QStringLiteral("Il documento non è stato stampato: il file \"%1\" non si può "
                                                       "scrivere (la cartella \"%2\" non esiste).")
                                            .arg(dir.filePath(QStringLiteral("manca/stampa.pdf")), dir.filePath(QStringLiteral("manca")))});
}

// A print to a file over an earlier one while the disk fills: no print and the earlier
// file whole, or the whole document; with room again it prints.
TEST_F(PrintLoopTest, WrittenPagesToAFileOnAFullDiskKeepTheEarlierFile)
{
    printToFiles();
    QTemporaryDir roomy, disk;
    for (const int lines : {5, 120, 1500}) {
        SCOPED_TRACE(lines);
        prepare(lines);
        const QString model = roomy.filePath(QStringLiteral("modello.pdf"));
        report->PrintOptions()->PrnOutFileName = model;
        ASSERT_TRUE(report->Print());
        QFile modelFile(model);
        ASSERT_TRUE(modelFile.open(QIODevice::ReadOnly));
        const QString path = disk.filePath(QStringLiteral("stampa.pdf"));
        report->PrintOptions()->PrnOutFileName = path;
        // Each file has an identity of its own.
        const auto same = [](QByteArray a, QByteArray b) {
            const QRegularExpression id(QStringLiteral("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"));
            return QString::fromLatin1(a).remove(id) == QString::fromLatin1(b).remove(id);
        };
        const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), path, QByteArray(8192, 'e'), modelFile.readAll(), [&] { return report->Print(); }, same);
        if (!wrong)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(wrong->toStdString(), "");
    }
    // A folder that takes no further file, on a full disk: the earlier file is not written
    // over in place.
    const QByteArray earlier(4096, 'e');
    const auto told = orv::test::onSmallDisk(
        disk.path(), 64,
        [&]() -> QString {
            const QString path = disk.filePath(QStringLiteral("stampa.pdf"));
            QFile file(path), filler(disk.filePath(QStringLiteral("pieno")));
            if (!file.open(QIODevice::WriteOnly) || file.write(earlier) != earlier.size() || !file.flush()
                || !filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(60 * 1024, 'p')) != 60 * 1024 || !filler.flush())
                return QStringLiteral("no room for the earlier files");
            file.close();
            report->PrintOptions()->PrnOutFileName = path;
            if (report->Print())
                return QStringLiteral("told printed");
            QFile now(path);
            if (!now.open(QIODevice::ReadOnly) || now.readAll() != earlier)
                return QStringLiteral("the earlier file was written over");
            return QString();
        },
        "nr_inodes=3");
    ASSERT_TRUE(told);
    EXPECT_EQ(told->toStdString(), "");
}

// Pages drawn through the printer's own engine into a file over an earlier one, while
// the disk fills: no print and the earlier file whole, or the whole document; with room
// again it prints.
TEST_F(PrintLoopTest, DrawnPagesToAFileOnAFullDiskKeepTheEarlierFile)
{
    QTemporaryDir roomy, disk;
    const QString model = roomy.filePath(QStringLiteral("modello.pdf"));
    ASSERT_TRUE(printListToPdf(model));
    const QString path = disk.filePath(QStringLiteral("stampa.pdf"));
    // The engine stamps each file with its own moment and identity: the words on each
    // page are compared.
    const auto same = [](const QByteArray& a, const QByteArray& b) {
        const auto pages = [](const QByteArray& pdf) {
            QTemporaryDir dir;
            QFile f(dir.filePath(QStringLiteral("x.pdf")));
            if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
                return QString();
            f.close();
            return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), f.fileName(), QStringLiteral("-")});
        };
        const QString text = pages(a);
        return !text.isEmpty() && text == pages(b);
    };
    const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), path, QByteArray(8192, 'e'), [&] {
        QFile modelFile(model);
        return modelFile.open(QIODevice::ReadOnly) ? modelFile.readAll() : QByteArray();
    }(), [&] { return printListToPdf(path); }, same);
    if (!wrong)
        GTEST_SKIP() << orv::test::kNoSmallDisk;
    EXPECT_EQ(wrong->toStdString(), "");
}

namespace {

// Each PDF file the program writes has an identity of its own.
bool sameButItsIdentity(const QByteArray& a, const QByteArray& b)
{
    const QRegularExpression id(QStringLiteral("/ID \\[<[0-9a-f]+><[0-9a-f]+>\\]"));
    return QString::fromLatin1(a).remove(id) == QString::fromLatin1(b).remove(id);
}

QString notPrinted(const QString& file, const QString& reason)
{
    return QStringLiteral("Il documento non \u00e8 stato stampato: il file \"%1\" non si pu\u00f2 scrivere (%2).").arg(file, reason);
}

} // namespace

// A print to a file over an earlier one at natural size, at every kilobyte of room the disk
// has left up to past the document's size: the earlier file byte for byte, told with the
// file's name and the full disk, or the whole new document; never one cut short.
TEST_F(PrintLoopTest, WrittenPagesToAFileAtEveryKilobyteOfRoom)
{
    printToFiles();
    QTemporaryDir roomy, disk;
    prepare(5);
    const QString model = roomy.filePath(QStringLiteral("modello.pdf"));
    report->PrintOptions()->PrnOutFileName = model;
    ASSERT_TRUE(report->Print());
    const QByteArray document = orv::test::readBytes(model);
    ASSERT_GT(document.size(), 4096);
    QList<int> rooms;
    for (int room = 0; room <= document.size() + 4096; room += 1024)
        rooms << room;
    const QString path = disk.filePath(QStringLiteral("ddt.prn"));
    report->PrintOptions()->PrnOutFileName = path;
    const auto told = [&] {
        const QStringList boxes = errorBoxes();
        return boxes == QStringList{notPrinted(path, QStringLiteral("il disco \u00e8 pieno"))}
                   ? QString()
                   : QStringLiteral("told: ") + boxes.join(u'|');
    };
    const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), path, QByteArray(8192, 'e'), document, [&] {
        messages.calls.clear();
        return report->Print();
    }, sameButItsIdentity, rooms, told);
    if (!wrong)
        GTEST_SKIP() << orv::test::kNoSmallDisk;
    EXPECT_EQ(wrong->toStdString(), "");
}

// Beside an earlier file that may be written, in a folder that takes no new file, a print
// to the file at natural size or drawn is no print: the earlier file stays byte for byte
// and the user is told the file and why. A print given up on the way keeps it as well.
TEST_F(PrintLoopTest, APrintToAFileThatCannotBeReplacedWholeKeepsTheEarlierFile)
{
    printToFiles();
    prepare();
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("consegne"));
    const QString path = folder + QStringLiteral("/stampa.pdf");
    const QByteArray earlier(4096, 'e');
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(orv::test::writeBytes(path, earlier));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    report->PrintOptions()->PrnOutFileName = path;
    for (const TfrxPrintMode mode : {pmDefault, pmScale, pmJoin}) {
        SCOPED_TRACE(int(mode));
        report->PrintOptions()->SetPrintMode(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        messages.calls.clear();
        {
            orv::test::Unprivileged nobody;
            EXPECT_FALSE(report->Print());
        }
        EXPECT_EQ(orv::test::readBytes(path), earlier);
        EXPECT_EQ(errorBoxes(), QStringList{notPrinted(path, QStringLiteral("non \u00e8 permesso creare file nella cartella "
                                                                            "\"%1\"").arg(folder))});
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        // Joined pages raise no event a page at a time to stop at.
        if (mode == pmJoin)
            continue;
        int seen = 0;
        report->OnPrintPage = [&](TfrxReportPage*, int) {
            if (++seen == 2)
                report->SetTerminated(true);
        };
        EXPECT_TRUE(report->Print());
        report->OnPrintPage = nullptr;
        EXPECT_EQ(orv::test::readBytes(path), earlier);
        EXPECT_EQ(orv::test::entriesOf(folder), QStringList{QStringLiteral("stampa.pdf")});
    }
}

// A print to a file named by a link replaces the file the link names and leaves the link,
// and the file keeps its group, permissions and ACL: at natural size and drawn alike.
TEST_F(PrintLoopTest, APrintToAFileFollowsALinkAndKeepsTheFilesAcl)
{
    using namespace orv::test;
    printToFiles();
    prepare();
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("archivio/DDT.pdf"));
    const QString link = dir.filePath(QStringLiteral("DDT.pdf"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("archivio")));
    ASSERT_TRUE(QFile::link(QStringLiteral("archivio/DDT.pdf"), link));
    const QByteArray acl = aclBytes({{kAclUserObj, 6}, {kAclUser, 6, 1001}, {kAclGroupObj, 4}, {kAclMask, 6}, {kAclOther, 0}});
    report->PrintOptions()->PrnOutFileName = link;
    QString noAcl;
    for (const TfrxPrintMode mode : {pmDefault, pmScale, pmJoin}) {
        SCOPED_TRACE(int(mode));
        report->PrintOptions()->SetPrintMode(mode);
        ASSERT_TRUE(writeBytes(real, "earlier"));
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), uid_t(-1), otherGroup()), 0);
        const QString why = setAcl(real, acl);
        const struct stat before = statusOf(real);
        ASSERT_TRUE(report->Print()) << errorBoxes().join(u'|').toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(isPrintFileWhole(real));
        const struct stat after = statusOf(real);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        if (why.isEmpty()) {
            EXPECT_EQ(aclOf(real), acl);
        } else {
            noAcl = why;
        }
        EXPECT_EQ(entriesOf(dir.path()), (QStringList{QStringLiteral("DDT.pdf"), QStringLiteral("archivio")}));
        EXPECT_EQ(entriesOf(dir.filePath(QStringLiteral("archivio"))), QStringList{QStringLiteral("DDT.pdf")});
    }
    if (!noAcl.isEmpty())
        GTEST_SKIP() << "the file system of the temporary folder keeps no ACL: " << noAcl.toStdString();
}

namespace {

// The list print's own layout with `lines` lines, as the list windows fill it.
std::unique_ptr<TfrxReport> summaryList(int lines)
{
    std::unique_ptr<TfrxReport> report = orv::printing::makeSummaryLayout();
    auto* memo = report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"));
    for (int i = 1; i <= lines; ++i)
        memo->Memo()->Add(listLine(i));
    memo->SetHeight(lines * 12.822);
    report->FindObjectAs<TfrxMasterData>(QStringLiteral("MasterData"))->SetHeight(memo->Height() + 10);
    report->PrintOptions()->SetShowDialog(false);
    return report;
}

} // namespace

// A list whose pages cannot be kept aside in the temporary folder while it prints (a full
// disk, a folder that takes no new file) is a print that failed: nothing reaches the
// printer, and the user is told the printer, that the document was not printed and why.
TEST_F(PrintLoopTest, AListWhosePagesCannotBeKeptAsideIsNotPrinted)
{
    const QString failed = QStringLiteral("Il documento non \u00e8 stato stampato: il file temporaneo delle pagine per \"Ufficio\" "
                                          "non si pu\u00f2 scrivere (%1).");
    const auto print = [&](const QString& folder) -> QString {
        std::unique_ptr<TfrxReport> list = summaryList(120);
        if (!list->PrepareReport(true))
            return QStringLiteral("not prepared: ") + list->Errors()->Text();
        messages.calls.clear();
        printing.documents.clear();
        const bool printed = withTemporaryFolder(folder, [&] { return list->Print(); });
        if (printed)
            return QStringLiteral("told printed");
        if (printing.documents.empty() || !printing.documents[0].aborted || printing.documents[0].ended)
            return QStringLiteral("the document was not withdrawn");
        return errorBoxes().join(u'|');
    };
    QTemporaryDir disk;
    const auto full = orv::test::onSmallDisk(disk.path(), 64, [&] {
        if (!orv::test::writeBytes(disk.filePath(QStringLiteral("pieno")), QByteArray(64 * 1024, 'p')))
            return QStringLiteral("no room for the filler");
        return print(disk.path());
    });
    if (full) {
        EXPECT_EQ(*full, failed.arg(QStringLiteral("il disco \u00e8 pieno")));
    }
    const QString closed = disk.filePath(QStringLiteral("chiusa"));
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    {
        orv::test::Unprivileged nobody;
        EXPECT_EQ(print(closed), failed.arg(QStringLiteral("permesso negato")));
    }
    if (!full)
        GTEST_SKIP() << orv::test::kNoSmallDisk;
}

// A preparation whose temporary folder takes no new file says so as a line of its errors
// and prepares nothing; it raises nothing to its caller.
TEST_F(PrintLoopTest, APreparationWithoutItsTemporaryFolderIsALineOfItsErrors)
{
    QTemporaryDir dir;
    const QString closed = dir.filePath(QStringLiteral("chiusa"));
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    std::unique_ptr<TfrxReport> list = summaryList(3000);
    bool prepared = true;
    {
        orv::test::Unprivileged nobody;
        EXPECT_NO_THROW(prepared = withTemporaryFolder(closed, [&] { return list->PrepareReport(true); }));
    }
    EXPECT_FALSE(prepared);
    const QStringList lines = list->Errors()->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\"%1\"").arg(closed))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": permesso negato."))) << lines[0].toStdString();
    EXPECT_EQ(errorBoxes().size(), 1);
}

namespace {

struct SheetWords {
    double width = 0, height = 0;
    QStringList words;
    QStringList outside; // words that stand, even in part, off the sheet
};

// The words of every sheet of a PDF file, with those that stand off the sheet.
std::vector<SheetWords> sheetWords(const QString& file)
{
    std::vector<SheetWords> sheets;
    const QString html = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"(-?[\\d.]+)\" yMin=\"(-?[\\d.]+)\" xMax=\"(-?[\\d.]+)\" yMax=\"(-?[\\d.]+)\">([^<]*)</word>"));
    for (const QString& part : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch p = page.match(part);
        if (!p.hasMatch())
            continue;
        SheetWords sheet{p.captured(1).toDouble(), p.captured(2).toDouble(), {}, {}};
        for (auto it = word.globalMatch(part); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            sheet.words << w.captured(5);
            if (w.captured(1).toDouble() < -0.5 || w.captured(2).toDouble() < -0.5
                || w.captured(3).toDouble() > sheet.width + 0.5 || w.captured(4).toDouble() > sheet.height + 0.5)
                sheet.outside << w.captured(5);
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

} // namespace

// Pages joined on sheets lose nothing: a landscape page goes on a turned sheet, pages
// that fit twice share one, and a page larger than the sheet either way is shrunk. Every
// line of the list reaches the paper to its last word, as do the title and the footer.
TEST_F(PrintLoopTest, JoinedPagesKeepEveryLineWhole)
{
    PdfPrinterService pdf;
    FakePrinter& p = pdf.add(QStringLiteral("PDF"));
    p.dpi = 1200; // as the PDF printer draws
    p.margin = 0;
    pdf.defaultPrinter = QStringLiteral("PDF");
    setPrinterService(&pdf);
    struct Case {
        const char* name;
        int paper;      // of the report's landscape pages
        int sheet;      // paper of the sheet
        int perSheet;   // pages on one sheet
        bool landscape; // the sheet as printed
    };
    const Case cases[] = {
        {"A4 pages on A4", 9, 9, 1, true},
        {"A4 pages on A3", 9, 8, 2, false},
        {"A3 pages on A4", 8, 9, 1, true},
        {"A3 pages on A3", 8, 8, 1, true},
        {"A4 pages on A5", 9, 11, 1, true},
    };
    constexpr int lines = 120;
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        report = listReport(lines);
        auto* memo = report->FindObjectAs<TfrxMemoView>(QStringLiteral("txtRiepilogo"));
        memo->Memo()->Clear();
        // Lines reaching 270 mm from the paper's left edge, past the width of a portrait A4.
        for (int i = 1; i <= lines; ++i)
            memo->Memo()->Add(QStringLiteral("RIGA %1 ").arg(i, 4, 10, QChar(u'0'))
                              + QStringLiteral("ABCDEFGHIJ ").repeated(12) + QStringLiteral("FINE%1").arg(i, 4, 10, QChar(u'0')));
        auto* page = report->GetPageAs<TfrxReportPage>(1);
        page->SetPaperSize(c.paper);
        page->SetOrientation(poLandscape);
        ASSERT_TRUE(report->PrepareReport(true));
        const int pages = pagesOf(*report).Count();
        ASSERT_GE(pages, 2);
        TfrxPrintOptions* o = report->PrintOptions();
        o->SetShowDialog(false);
        o->SetPrintMode(pmJoin);
        o->SetPrintOnSheet(c.sheet);
        o->PrnOutFileName = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(report->Print());

        const std::vector<SheetWords> sheets = sheetWords(o->PrnOutFileName);
        EXPECT_EQ(int(sheets.size()), (pages + c.perSheet - 1) / c.perSheet);
        QStringList all;
        for (const SheetWords& s : sheets) {
            EXPECT_EQ(s.width > s.height, c.landscape) << s.width << " x " << s.height;
            EXPECT_EQ(s.outside, QStringList());
            all << s.words;
        }
        for (int i = 1; i <= lines; ++i)
            EXPECT_EQ(all.count(QStringLiteral("FINE%1").arg(i, 4, 10, QChar(u'0'))), 1) << i;
        EXPECT_EQ(all.count(QStringLiteral("Riepilogo")), 1);
        EXPECT_EQ(all.count(QStringLiteral("Stampa")), 1);
    }
    setPrinterService(&printing);
}

// A print the printing system refuses or loses is no print: the user is told, and the
// printer that failed does not stay the one the next print goes to; the system's default
// takes its place. A file that could not be written says nothing against the printer.
TEST_F(PrintLoopTest, APrinterThatFailedIsNotKeptForTheNextPrint)
{
    prepare();
    const QString failure = QStringLiteral("Il documento non è stato stampato: la stampante \"Laboratorio\" ha "
                                           "interrotto il lavoro per un errore.");
    printing.endFailure = failure;
    report->PrintOptions()->SetPrinter(QStringLiteral("Laboratorio"));
    EXPECT_FALSE(report->Print());
    EXPECT_EQ(errorBoxes(), QStringList{failure});
    ASSERT_EQ(printing.documents.size(), 1u);
    EXPECT_EQ(printing.documents[0].printer, QStringLiteral("Laboratorio"));
    EXPECT_EQ(frxPrinterList()->Printer()->Name(), QStringLiteral("Ufficio"));

    // Printing to a file that fails keeps the printer chosen.
    messages.calls.clear();
    report->PrintOptions()->PrnOutFileName = QStringLiteral("/percorso/inesistente.prn");
    EXPECT_FALSE(report->Print());
    EXPECT_EQ(errorBoxes(), QStringList{failure});
    EXPECT_EQ(frxPrinterList()->Printer()->Name(), QStringLiteral("Laboratorio"));
    printing.endFailure.clear();
}
