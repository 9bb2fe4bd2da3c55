// The document the PDF writer makes of prepared pages: its object structure, the page
// content of text and lines, the document information, catalog and trailer, the
// switches that change them, and the failures it reports.
#include "fontbuilder.h"
#include "pdftools.h"
#include "reports.h"

#include "pdf/pdfsyntax.h"
#include "report/base/resources.h"
#include "platform/core/fontlookup.h"
#include "platform/ui/services.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "filebytes.h"
#include "smalldisk.h"
#include "unprivileged.h"

using namespace orv::pdf;
using namespace orv::report;

using namespace orv::pdf::test;
using orv::test::entriesOf;
using orv::test::readBytes;
using orv::test::writeBytes;

namespace {

// The heading every error box of the export begins with; the tests put the message after it and
// compare with the box trimmed of the whitespace around it.
const QString kErrors = QStringLiteral("The following error(s) have occured:\r\n");

// Joins the items into one array with each item ending in CR LF, the line end the writer puts
// after every line of its objects: lines({"a", "b"}) gives "a\r\nb\r\n", and an empty list gives
// an empty array.
QByteArray lines(std::initializer_list<const char*> items)
{
    QByteArray out;
    for (const char* i : items)
        out += QByteArray(i) + "\r\n";
    return out;
}

} // namespace

using PdfExportTest = ReportTest;

// The export is left uncompressed so that the page content and dictionaries can be compared as
// text, and the document information gets fixed values so the /Info object can be compared whole.
TEST_F(PdfExportTest, WorkedExampleGivesItsObjectsAndPageContent)
{
    auto report = makeExampleReport();
    const QByteArray bytes = exportToMemory(*report, [](TfrxPDFExport& pdf) {
        pdf.SetCompressed(false);
        pdf.SetTitle(QStringLiteral("Fattura"));
        pdf.SetSubject(QStringLiteral("Fattura"));
        pdf.SetAuthor(QStringLiteral("Orvanta"));
        pdf.SetCreator(QStringLiteral("Dorvane Software"));
    });
    const PdfFile file(bytes);
    // An empty result from check() means the file parsed without a problem; the test stops
    // otherwise, since every lookup below would read a broken file.
    ASSERT_EQ(file.check(), QString());
    ASSERT_EQ(file.pages().size(), 1);

    // Object 1 is the page tree; the content stream comes first, then the page.
    EXPECT_EQ(file.object(1), lines({"1 0 obj", "<<", "/Type /Pages", "/Kids [4 0 R ]", "/Count 1", ">>", "endobj"}));
    // Only the first 23 bytes are compared ("2 0 obj", CR LF and "<< /Length 181"), so the plain
    // length is fixed but not what follows it in the dictionary; the compressed test below finds
    // the same 181 as /Length1.
    EXPECT_EQ(file.object(2).left(23), QByteArray("2 0 obj\r\n<< /Length 181"));
    // The text stands where the memo lays it out: the text rectangle's left edge and the
    // face's baseline below its top (44 and 43 pixels from the paper's corner).
    EXPECT_EQ(file.pageContent(0), lines({"q", "30.93 795.29 284.96 15.67 re", "W", "n", "/F0 10 Tf", "0 0 0 rg", "BT",
                                          "33.50 800.09 Td", "<0037005200570044004F0048> Tj", "ET", "Q", "[] 0 d",
                                          "0 0 0 RG", "0.75 w", "31.68 787.53 m", "315.15 787.53 l", "S"}));
    // The page points back to the page tree (object 1) and forward to its content (object 2), and
    // its one font, /F0, is object 3; the media box is A4 in points.
    EXPECT_EQ(file.object(4), lines({"4 0 obj", "<<", "/Type /Page", "/Parent 1 0 R", "/MediaBox [0 0 595.28 841.89 ]",
                                     "/Resources <<", "/Font << /F0 3 0 R >>", "/ProcSet [/PDF /Text /ImageC ]", ">>",
                                     "/Contents 2 0 R", ">>", "endobj"}));

    // The font: composite, Identity-H, with its descendant, descriptor and text map.
    const QByteArray font = file.dictionary(3);
    // The Tj string of the page content holds six two-byte glyph ids, the same six that /W gives
    // widths for and the text map pairs with characters below, so the font carries exactly the
    // glyphs used.
    EXPECT_TRUE(font.contains("/Subtype /Type0\r\n")) << font.toStdString();
    EXPECT_TRUE(font.contains("/Encoding /Identity-H\r\n"));
    // reference() reads the object number that follows the key; the "[" is part of the key here
    // because /DescendantFonts holds an array of one reference.
    const int descendant = PdfFile::reference(font, "/DescendantFonts [");
    const int toUnicode = PdfFile::reference(font, "/ToUnicode");
    const QByteArray cid = file.dictionary(descendant);
    EXPECT_TRUE(cid.contains("/Subtype /CIDFontType2\r\n"));
    // Each /W entry is a glyph id followed by a bracketed list of widths for that id and the ones
    // after it, one width each here.
    EXPECT_TRUE(cid.contains("/W [ 55 [611] 82 [556] 87 [278] 68 [556] 79 [222] 72 [556] ]\r\n")) << cid.toStdString();
    const QByteArray map = file.stream(toUnicode);
    // The exact size of the decoded text map pins down the whole CMap, not only the parts checked
    // with contains().
    EXPECT_EQ(map.size(), 442);
    EXPECT_TRUE(map.contains("6 beginbfchar\r\n<0037> <0054>\r\n<0052> <006F>\r\n<0057> <0074>\r\n<0044> <0061>\r\n"
                             "<004F> <006C>\r\n<0048> <0065>\r\nendbfchar\r\n"));
    EXPECT_TRUE(map.contains("/CMapName /Arial def\r\n"));
    const QByteArray descriptor = file.dictionary(PdfFile::reference(cid, "/FontDescriptor"));
    // Flag 32 is the PDF nonsymbolic bit; the later descriptor test expects 33 for a fixed-pitch
    // face, adding the fixed-pitch bit of 1.
    EXPECT_TRUE(descriptor.contains("/Flags 32\r\n"));
    EXPECT_TRUE(descriptor.contains("/FontFamily (Arial)\r\n"));
    // Metrics in thousandths of an em (Liberation Sans: 1854 and -434 of 2048).
    EXPECT_TRUE(descriptor.contains("/Ascent 905\r\n")) << descriptor.toStdString();
    // The values are rounded from font units: 1854 * 1000 / 2048 is about 905.3, giving 905, and
    // -434 * 1000 / 2048 is about -211.9, giving -212.
    EXPECT_TRUE(descriptor.contains("/Descent -212\r\n"));
    EXPECT_TRUE(descriptor.contains("/StemV 50\r\n"));
    EXPECT_TRUE(descriptor.contains("/ItalicAngle 0\r\n"));

    // The text strings are UTF-16 with the byte-order mark FEFF in front; /Keywords and /Producer,
    // never set, are written as the mark alone.
    const QByteArray info = file.object(PdfFile::reference(file.trailer(), "/Info"));
    EXPECT_TRUE(info.endsWith(lines({"<<", "/Title <FEFF0046006100740074007500720061>",
                                     "/Author <FEFF004F007200760061006E00740061>",
                                     "/Subject <FEFF0046006100740074007500720061>", "/Keywords <FEFF>",
                                     "/Creator <FEFF0044006F007200760061006E006500200053006F0066007400770061007200"
                                     "65>",
                                     "/Producer <FEFF>", "/CreationDate (D:20211205143000)",
                                     "/ModDate (D:20211205143000)", ">>", "endobj"})))
        << info.toStdString();
    // The catalog is the last object written, so its number equals the count of objects.
    const int catalog = PdfFile::reference(file.trailer(), "/Root");
    EXPECT_EQ(catalog, file.objectCount());
    EXPECT_TRUE(file.object(catalog).endsWith(lines({"<<", "/Type /Catalog", "/Pages 1 0 R", "/PageMode /UseNone",
                                                     "/ViewerPreferences <<", "/DisplayDocTitle true",
                                                     "/PrintScaling /None", ">>", ">>", "endobj"})));
    // The backreference \1 makes the second identifier the same 32 hexadecimal digits as the
    // first.
    const QRegularExpression id(QStringLiteral("/ID \\[<([0-9a-f]{32})><\\1>\\]\r\n"));
    EXPECT_TRUE(id.match(QString::fromLatin1(file.trailer())).hasMatch()) << file.trailer().toStdString();
}

// Defaults of a filter made with nothing set, and the permission value worked out from the
// protection flags.
TEST_F(PdfExportTest, SettingsOfANewFilter)
{
    TfrxPDFExport pdf;
    EXPECT_TRUE(pdf.Compressed());
    EXPECT_FALSE(pdf.EmbeddedFonts());
    EXPECT_TRUE(pdf.EmbedFontsIfProtected());
    EXPECT_TRUE(pdf.HTMLTags());
    EXPECT_EQ(pdf.Quality(), 95);
    EXPECT_EQ(pdf.Author(), QStringLiteral("Orvanta"));
    EXPECT_EQ(pdf.Subject(), QStringLiteral("Orvanta PDF export"));
    EXPECT_TRUE(pdf.ShowDialog());
    EXPECT_EQ(pdf.GetDescription(), QStringLiteral("PDF file"));
    EXPECT_EQ(pdf.FilterDesc, QStringLiteral("Adobe PDF file (*.pdf)|*.pdf"));
    EXPECT_EQ(pdf.DefaultExt, QStringLiteral(".pdf"));
    // The permission value follows the flags.
    EXPECT_EQ(pdf.EncBits(), -4);
    // With no flags the value is -64, and each flag adds its own bit: ePrint 4 and eCopy 16, as
    // checked next. The default -4 is -64 plus 60, all four of print, modify, copy and annotate (4
    // + 8 + 16 + 32), which the first case of the protected-document test gives too.
    pdf.SetProtectionFlags({});
    EXPECT_EQ(pdf.EncBits(), -64);
    pdf.SetProtectionFlags({ePrint, eCopy});
    EXPECT_EQ(pdf.EncBits(), -64 + 4 + 16);
    // The properties are published for the window's stored settings.
    const auto* prop = pdf.classInfo().findProperty(QStringLiteral("EmbedFontsIfProtected"));
    // findProperty() gives null for a property that is not published, which would fail here; the
    // stored default 1 stands for the true that the filter starts with.
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(prop->defaultValue, 1);
}

TEST(PdfExportTexts, AreThereFromTheStartWithoutAnyFilter)
{
    // No filter is made here: the texts come with the program's start.
    const std::pair<const char*, const char*> texts[] = {
        {"PDFexport", "PDF file"},
        {"8700", "Export to PDF"},
        {"8707", "Adobe PDF file (*.pdf)|*.pdf"},
        {"8708", ".pdf"},
        {"8979", "Authentification"},
        {"8988", "Print scaling"},
    };
    // Each text is looked up by its resource name; the name goes into the failure message so the
    // entry that differs is plain.
    for (const auto& [name, text] : texts)
        EXPECT_EQ(frxStringResources()->Get(QString::fromLatin1(name)), QString::fromLatin1(text)) << name;
}

TEST_F(PdfExportTest, NoPagesAreAnErrorAndLeaveNoFile)
{
    // A page tree without pages is a file readers reject: the export fails instead, and
    // neither a new file nor a half-written one is left; a file already there stays.
    QTemporaryDir dir;
    auto report = makeExampleReport();
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPDFExport pdf;
    pdf.SetShowDialog(false);
    pdf.PageNumbers = QStringLiteral("9"); // selects no prepared page
    const QString fresh = QDir(dir.path()).filePath(QStringLiteral("Vuoto.pdf"));
    pdf.SetFileName(fresh);
    // The export reports failure; errorBoxes, kept by the fixture, records the one box the user is
    // shown.
    EXPECT_FALSE(report->Export(&pdf));
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_TRUE(errorBoxes[0].contains(QStringLiteral("Il report non ha pagine da esportare"))) << errorBoxes[0].toStdString();
    EXPECT_FALSE(QFile::exists(fresh));
    // An empty list of files in the folder also rules out a temporary file left behind by the
    // failed export.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // A file already at the target name, with known bytes, to show that a failed export leaves it
    // as it was.
    const QString kept = QDir(dir.path()).filePath(QStringLiteral("Vecchio.pdf"));
    QFile old(kept);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    pdf.SetFileName(kept);
    EXPECT_FALSE(report->Export(&pdf));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Vecchio.pdf")});
}

TEST_F(PdfExportTest, FontDescriptorsCarryTheFacesOwnMetrics)
{
    // Box, cap height, ascent, descent and pitch as the face's own tables state them, in
    // thousandths of an em: a reader that draws a stand-in font sizes it from these.
    auto report = makeReport();
    addMemo(firstPage(*report), QStringLiteral("Memo1"), 0, 0, 300, 20, QStringLiteral("Totale"));
    TfrxMemoView* mono = addMemo(firstPage(*report), QStringLiteral("Memo2"), 0, 40, 300, 20, QStringLiteral("Totale"));
    mono->Font()->SetName(QStringLiteral("Courier New"));
    const PdfFile file(exportToMemory(*report));
    ASSERT_EQ(file.check(), QString());
    // The descriptors come in the order the loop below expects: the first for the Arial memo, the
    // second for the Courier New one.
    const QList<int> descriptors = file.objectsWith("/Type /FontDescriptor\r\n");
    ASSERT_EQ(descriptors.size(), 2);
    const char* families[] = {"Arial", "Courier New"};
    for (int i = 0; i < 2; ++i) {
        using testfont::be16;
        // The face the system serves for the family, stand-in or not.
        const auto served = orv::platform::findTrueTypeFace(orv::platform::FontRequest::of(QString::fromLatin1(families[i]), false, false));
        // Without a face for the family the test cannot read the metrics to compare with.
        ASSERT_TRUE(served);
        // The table directory is read from the start of the served data, which is that face's own
        // directory only for face index 0 of the file.
        ASSERT_EQ(served->faceIndex, 0);
        const QByteArray face = served->data;
        const auto tables = testfont::tableDirectory(face);
        const std::uint32_t head = tables.at("head").offset, hhea = tables.at("hhea").offset;
        const std::uint32_t os2 = tables.at("OS/2").offset, post = tables.at("post").offset;
        // The offsets follow the TrueType tables: unitsPerEm at 18 of head, the box at 36 to 42 of
        // head, ascender and descender at 4 and 6 of hhea, cap height at 88 of OS/2, and the
        // fixed-pitch word at 12 of post.
        const double em = be16(face, head + 18);
        // The fields are signed, so the raw value is read as int16 before scaling: a descender of
        // 0xFE4E is -434, and with 2048 units to the em that gives -212.
        const auto units = [em](std::uint16_t v) { return QByteArray::number(std::lround(std::int16_t(v) * 1000 / em)); };
        const bool fixed = testfont::be32(face, post + 12) != 0;
        EXPECT_EQ(fixed, i == 1);
        const QByteArray d = file.dictionary(descriptors[i]);
        EXPECT_TRUE(d.contains(QByteArray("/FontFamily (") + families[i] + ")\r\n")) << d.toStdString();
        // A fixed-pitch face adds the fixed-pitch bit 1 to the nonsymbolic 32; the check above has
        // already tied fixed pitch to the Courier New face alone.
        EXPECT_TRUE(d.contains(fixed ? "/Flags 33\r\n" : "/Flags 32\r\n")) << d.toStdString();
        EXPECT_TRUE(d.contains("/FontBBox [" + units(be16(face, head + 36)) + ' ' + units(be16(face, head + 38)) + ' ' +
                               units(be16(face, head + 40)) + ' ' + units(be16(face, head + 42)) + " ]\r\n"))
            << d.toStdString();
        EXPECT_TRUE(d.contains("/Ascent " + units(be16(face, hhea + 4)) + "\r\n")) << d.toStdString();
        EXPECT_TRUE(d.contains("/Descent " + units(be16(face, hhea + 6)) + "\r\n")) << d.toStdString();
        EXPECT_TRUE(d.contains("/CapHeight " + units(be16(face, os2 + 88)) + "\r\n")) << d.toStdString();
        // The cap height read must lie below the ascent, a plain sanity bound on the two values
        // taken from the face.
        EXPECT_LT(be16(face, os2 + 88), be16(face, hhea + 4));
    }
}

TEST_F(PdfExportTest, FontsFoundUnderTheirOwnNameTravelWithTheFileToo)
{
    // Text is written as glyph ids of the face found here, which only this face's own
    // file draws right: so it is embedded as a subset whatever the embedding switch says.
    auto report = makeReport();
    addMemo(firstPage(*report), QStringLiteral("Memo1"), 0, 0, 300, 20, QStringLiteral("Totale"))
        ->Font()
        ->SetName(QStringLiteral("DejaVu Sans"));
    const QByteArray bytes = exportToMemory(*report, [](TfrxPDFExport& pdf) { pdf.SetEmbeddedFonts(false); });
    const PdfFile file(bytes);
    ASSERT_EQ(file.check(), QString());
    const QList<int> descriptors = file.objectsWith("/Type /FontDescriptor\r\n");
    ASSERT_EQ(descriptors.size(), 1);
    const QByteArray d = file.dictionary(descriptors[0]);
    // A subset font's name starts with six capital letters and a plus sign; the space of the
    // family name is written as #20, the escape PDF names use.
    EXPECT_TRUE(QString::fromLatin1(d).contains(QRegularExpression(QStringLiteral("/FontName /[A-Z]{6}\\+DejaVu#20Sans\r\n"))))
        << d.toStdString();
    const int fontFile = PdfFile::reference(d, "/FontFile2");
    // A reference of 0 would mean no /FontFile2 key was found, that is, no embedded font file.
    ASSERT_GT(fontFile, 0) << d.toStdString();
    EXPECT_FALSE(file.stream(fontFile).isEmpty());
    // The check with pdffonts runs only where the tools are installed; elsewhere the test ends
    // after the checks of the file's own structure.
    if (!haveTools())
        return;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("dejavu.pdf"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const ToolResult fonts = runTool(QStringLiteral("pdffonts"), {path});
    // pdffonts lists the font as a CID TrueType font in Identity-H and answers yes to embedded,
    // subset and text map.
    EXPECT_TRUE(fonts.output.contains(QRegularExpression(QStringLiteral("\\+DejaVu Sans +CID TrueType +Identity-H +yes yes yes"))))
        << fonts.output.toStdString();
    EXPECT_FALSE(fonts.output.contains(QStringLiteral("Error"))) << fonts.output.toStdString();
}

TEST_F(PdfExportTest, CompressedStreamsKeepTheirPlainLength)
{
    auto report = makeExampleReport();
    const PdfFile plain(exportToMemory(*report, [](TfrxPDFExport& pdf) { pdf.SetCompressed(false); }));
    const PdfFile packed(exportToMemory(*report, [](TfrxPDFExport& pdf) { pdf.SetCompressed(true); }));
    ASSERT_EQ(packed.check(), QString());
    // In the compressed file /Length is the size of the deflated bytes and /Length1 the plain
    // size, 181 as in the uncompressed worked example.
    const QByteArray content = packed.dictionary(2);
    const QByteArray raw = packed.rawStream(2);
    EXPECT_EQ(content, "2 0 obj\r\n<< /Filter /FlateDecode /Length " + QByteArray::number(raw.size()) +
                           " /Length1 181 >>\r\n");
    // The inflated page content is the same as the content written without compression.
    EXPECT_EQ(packed.pageContent(0), plain.pageContent(0));
    EXPECT_TRUE(packed.object(2).contains(raw + "\r\nendstream\r\n"));
    // The text map and the font file are deflated as well.
    const QList<int> maps = packed.objectsWith("  /Filter /FlateDecode /Length1 ");
    ASSERT_EQ(maps.size(), 2) << packed.bytes().left(2000).toStdString();
    for (int n : maps)
        EXPECT_EQ(packed.stream(n).size(), PdfFile::integer(packed.dictionary(n), "/Length1"));
}

TEST_F(PdfExportTest, ViewerPreferencesAndEmptyInformation)
{
    auto report = makeExampleReport();
    const PdfFile file(exportToMemory(*report, [](TfrxPDFExport& pdf) {
        pdf.SetTitle(QString());
        pdf.SetAuthor(QString());
        pdf.SetPrintScaling(true);
        pdf.SetHideToolbar(true);
        pdf.SetHideMenubar(true);
        pdf.SetHideWindowUI(true);
        pdf.SetFitWindow(true);
        pdf.SetCenterWindow(true);
    }));
    const int catalog = PdfFile::reference(file.trailer(), "/Root");
    // From the start of /ViewerPreferences on, the catalog holds only these five entries: with
    // print scaling on, no /PrintScaling /None is written, and no /DisplayDocTitle appears either.
    EXPECT_TRUE(file.object(catalog).endsWith(lines({"/ViewerPreferences <<", "/HideToolbar true", "/HideMenubar true",
                                                     "/HideWindowUI true", "/FitWindow true", "/CenterWindow true",
                                                     ">>", ">>", "endobj"})))
        << file.object(catalog).toStdString();
    const QByteArray info = file.object(PdfFile::reference(file.trailer(), "/Info"));
    // Empty title and author are written as the byte-order mark alone, as unset fields are in the
    // worked example.
    EXPECT_TRUE(info.contains("/Title <FEFF>\r\n/Author <FEFF>\r\n"));
}

TEST_F(PdfExportTest, FontsAreListedOnEveryPageFromTheirFirstUse)
{
    auto report = makeReport();
    addMemo(firstPage(*report), QStringLiteral("txtUno"), 0, 0, 200, 20, QStringLiteral("Uno"));
    auto* second = new TfrxReportPage(report.get());
    second->SetName(QStringLiteral("Page2"));
    addMemo(second, QStringLiteral("txtDue"), 0, 0, 200, 20, QStringLiteral("Due"));
    addMemo(second, QStringLiteral("txtTre"), 0, 30, 200, 20, QStringLiteral("Tre"))
        ->Font()->SetName(QStringLiteral("Courier New"));
    const PdfFile file(exportToMemory(*report));
    ASSERT_EQ(file.check(), QString());
    ASSERT_EQ(file.pages().size(), 2);
    const QByteArray page1 = file.dictionary(file.pages()[0]), page2 = file.dictionary(file.pages()[1]);
    const int arial = PdfFile::reference(page1, "/F0");
    // The first page uses only the first font, so its resources name no /F1.
    EXPECT_FALSE(page1.contains("/F1 "));
    // The second page reuses the same font object for /F0 and lists the font it first uses as /F1,
    // an object written later.
    EXPECT_EQ(PdfFile::reference(page2, "/F0"), arial);
    EXPECT_GT(PdfFile::reference(page2, "/F1"), arial);
    // Two composite fonts in all: the font shared by both pages is written only once.
    EXPECT_EQ(file.objectsWith("/Subtype /Type0").size(), 2);
}

TEST_F(PdfExportTest, TextMapsHoldAtMostAHundredPairsABlock)
{
    // 94 characters from 0x21 and 30 from 0xC0 give 124 distinct characters; if each is mapped on
    // its own, the text map needs a block of 100 pairs and one of the remaining 24.
    QString text;
    for (char16_t c = 0x21; c < 0x21 + 94; ++c)
        text += QChar(c);
    for (char16_t c = 0xC0; c < 0xC0 + 30; ++c)
        text += QChar(c);
    auto report = makeReport();
    // Word wrap lets the long run of characters fit in the memo, so every one of them is drawn and
    // mapped.
    addMemo(firstPage(*report), QStringLiteral("txtAll"), 0, 0, 700, 200, text)->SetWordWrap(true);
    const PdfFile file(exportToMemory(*report));
    const QList<int> fonts = file.objectsWith("/Subtype /Type0");
    ASSERT_EQ(fonts.size(), 1);
    const QByteArray map = file.stream(PdfFile::reference(file.dictionary(fonts[0]), "/ToUnicode"));
    EXPECT_TRUE(map.contains("\r\n100 beginbfchar\r\n")) << map.left(600).toStdString();
    EXPECT_TRUE(map.contains("\r\n24 beginbfchar\r\n"));
    // Exactly two blocks: 100 plus 24 covers all 124 characters.
    EXPECT_EQ(map.count("endbfchar"), 2);
}

TEST_F(PdfExportTest, OutputToACallersStreamStaysOpenAndIsNeverOpened)
{
    // A shell double that records each command it is asked to open instead of opening anything.
    struct Shell : orv::platform::ui::ShellService {
        QStringList opened;
        void open(const QString& command) override { opened << command; }
    } shell;
    orv::platform::ui::setShell(&shell);
    auto report = makeExampleReport();
    ASSERT_TRUE(report->PrepareReport(true));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        TfrxPDFExport pdf;
        pdf.SetShowDialog(false);
        pdf.SetOpenAfterExport(true);
        // With a stream set, the export writes to the caller's buffer; it must leave the buffer
        // open and hand nothing to the shell.
        pdf.Stream = &buffer;
        EXPECT_TRUE(report->Export(&pdf));
        EXPECT_TRUE(buffer.isOpen());
        EXPECT_TRUE(shell.opened.isEmpty());

        // To a file, the file is handed to the desktop once written.
        QTemporaryDir dir;
        // Clearing the stream sends the export to the file again; the bare name is joined to the
        // default path.
        pdf.Stream = nullptr;
        pdf.SetFileName(QStringLiteral("Preventivo.pdf"));
        pdf.SetDefaultPath(dir.path());
        EXPECT_TRUE(report->Export(&pdf));
        const QString written = QDir(dir.path()).filePath(QStringLiteral("Preventivo.pdf"));
        EXPECT_TRUE(QFile::exists(written));
        // The shell gets the written path in double quotes.
        EXPECT_EQ(shell.opened, QStringList{u'"' + written + u'"'});
    }
    // The filter and the temporary folder go at the end of the block above, before the shell
    // double is taken back out of service here.
    orv::platform::ui::setShell(nullptr);
}

TEST_F(PdfExportTest, AFileThatCannotBeCreatedIsReportedAndNothingElseHappens)
{
    QTemporaryDir dir;
    auto report = makeExampleReport();
    ASSERT_TRUE(report->PrepareReport(true));
    TfrxPDFExport pdf;
    pdf.SetShowDialog(false);
    // The user is told in the program's language why, whatever the system's language.
    const QString missingFolder = QDir(dir.path()).filePath(QStringLiteral("manca"));
    const QString folderInTheWay = QDir(dir.path()).filePath(QStringLiteral("DDT.pdf"));
    // A folder with the file's name stands in the way of the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("DDT.pdf")));
    struct Case {
        QString file, reason;
    };
    const Case cases[] = {
        {QDir(missingFolder).filePath(QStringLiteral("Cliente.pdf")),
         QStringLiteral("la cartella \"%1\" non esiste").arg(missingFolder)},
        {folderInTheWay, QStringLiteral("con quel nome c'\u00e8 una cartella")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        errorBoxes.clear();
        pdf.SetFileName(c.file);
        EXPECT_FALSE(report->Export(&pdf));
        ASSERT_EQ(errorBoxes.size(), 1);
        // The reason is named in Italian after the file name, whatever language the system uses.
        EXPECT_EQ(errorBoxes[0].trimmed(), QStringLiteral("The following error(s) have occured:\r\n"
                                                          "Impossibile creare il file \"%1\": %2.")
                                               .arg(c.file, c.reason));
        // Nothing was created as a file: not in the missing folder, and the folder in the way is
        // still a folder.
        EXPECT_FALSE(QFileInfo(c.file).isFile());
    }

    // Without a file name and a stream nothing is written and nothing is told.
    errorBoxes.clear();
    pdf.SetFileName(QString());
    // With neither a file name nor a stream the export fails without a box.
    EXPECT_FALSE(report->Export(&pdf));
    EXPECT_TRUE(errorBoxes.isEmpty());

    // A later export to a good name works with the same filter and replaces the file.
    const QString good = QDir(dir.path()).filePath(QStringLiteral("Cliente.pdf"));
    QFile old(good);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    pdf.SetFileName(good);
    EXPECT_TRUE(report->Export(&pdf));
    QFile written(good);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfFile(written.readAll()).check(), QString());
}

// A device that takes nothing more (a full disk) ends the export with the write that failed.
TEST_F(PdfExportTest, AWriteThatFailsIsReportedInItalian)
{
    auto report = makeExampleReport();
    ASSERT_TRUE(report->PrepareReport(true));
    // Unbuffered opening sends each write to the device at once, so the failure arises at the
    // write itself.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full here";
    TfrxPDFExport pdf;
    pdf.SetShowDialog(false);
    pdf.SetFileName(full.fileName());
    // Both the file name, which the message names, and the stream, which takes the writes, are
    // set.
    pdf.Stream = &full;
    EXPECT_FALSE(report->Export(&pdf));
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0].trimmed(), QStringLiteral("The following error(s) have occured:\r\n"
                                                      "Impossibile scrivere il file \"/dev/full\": il disco \u00e8 pieno."));
}

// A disk that fills while the pages are written, or when the file is completed: the
// earlier file stays as it was, no temporary file is left, and the box says the disk is
// full. A file that fits replaces the earlier one.
TEST_F(PdfExportTest, AFullDiskLeavesTheEarlierFileWhole)
{
    QTemporaryDir disk;
    // onSmallDisk runs the lambda with the folder on a small disk and gives back what it returns,
    // or nothing where no such disk can be had; the lambda returns the problems found, empty when
    // there are none.
    const auto told = orv::test::onSmallDisk(disk.path(), 128, [&] {
        const QString path = QDir(disk.path()).filePath(QStringLiteral("old.pdf"));
        const QByteArray earlier = QByteArray("%PDF-1.5\r\n") + QByteArray(20000, 'x');
        QString wrong;
        int failed = 0, written = 0;
        // About 66 KB for one line and 20 KB more for every 1,000: the disk fills around 1,300
        // lines, at every kind of place of the file as the count grows.
        for (const int lines : {1, 400, 1000, 1100, 1200, 1250, 1300, 1350, 1400, 1500, 2000, 5000}) {
            const QString at = QStringLiteral(" at %1 lines; ").arg(lines);
            // Every round starts from the same earlier file, so each count is judged against known
            // bytes.
            QFile::remove(path);
            writeBytes(path, earlier);
            auto report = makeListReport(lines);
            if (!report->PrepareReport(true))
                return at + QStringLiteral("not prepared");
            TfrxPDFExport pdf;
            pdf.SetShowDialog(false);
            pdf.SetFileName(path);
            errorBoxes.clear();
            const bool ok = report->Export(&pdf);
            // Only the earlier file may remain: a temporary file of the export left behind is a
            // problem.
            if (entriesOf(disk.path()) != QStringList{QStringLiteral("old.pdf")})
                wrong += at + QStringLiteral("files left: ") + entriesOf(disk.path()).join(u',');
            if (ok) {
                ++written;
                if (const QString problem = PdfFile(readBytes(path)).check(); !problem.isEmpty())
                    wrong += at + problem;
            } else {
                ++failed;
                if (readBytes(path) != earlier)
                    wrong += at + QStringLiteral("the earlier file changed");
                const QString box = kErrors + QStringLiteral("Impossibile scrivere il file \"%1\": il disco \u00e8 pieno.").arg(path);
                // value(0) gives an empty string when no box was shown, so a missing box is
                // reported here too.
                if (errorBoxes.value(0).trimmed() != box)
                    wrong += at + QStringLiteral("told: ") + errorBoxes.join(u'|');
            }
        }
        // Both outcomes must occur, or the counts never crossed the size of the disk and one
        // branch went unchecked.
        if (failed == 0 || written == 0)
            wrong += QStringLiteral(" failed %1, written %2").arg(failed).arg(written);
        return wrong;
    });
    if (!told)
        GTEST_SKIP() << orv::test::kNoSmallDisk;
    EXPECT_EQ(*told, QString());
}

// A folder where no new file can be made, holding a writable earlier file: the export is
// refused with the reason, and the earlier file is never written over in place.
TEST_F(PdfExportTest, AFolderThatTakesNoNewFileKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    auto report = makeExampleReport();
    ASSERT_TRUE(report->PrepareReport(true));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Cliente.pdf"));
    writeBytes(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0666);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0555);
    TfrxPDFExport pdf;
    pdf.SetShowDialog(false);
    pdf.SetFileName(path);
    bool ok;
    {
        // The export runs while this object lives, that is, in this block only.
        const orv::test::Unprivileged nobody;
        ok = report->Export(&pdf);
    }
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    EXPECT_FALSE(ok);
    ASSERT_EQ(errorBoxes.size(), 1);
    EXPECT_EQ(errorBoxes[0].trimmed(),
              kErrors + QStringLiteral("Impossibile creare il file \"%1\": non \u00e8 permesso creare file nella cartella \"%2\".")
                            .arg(path, dir.path()));
    EXPECT_EQ(readBytes(path), QByteArray("old"));
    EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("Cliente.pdf")});
}

// An export that fails between its pages, or that is cancelled there, reports no success
// and leaves the earlier file as it was: a file with part of the pages never replaces it.
TEST_F(PdfExportTest, AnExportThatStopsBetweenItsPagesKeepsTheEarlierFile)
{
    auto report = makeListReport(400);
    ASSERT_TRUE(report->PrepareReport(true));
    // More than three prepared pages, so that page 3 is reached with pages still to follow.
    ASSERT_GT(report->PreviewPages()->Count(), 3);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "failed");
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("old.pdf"));
        writeBytes(path, "old");
        // The progress handler stops the export at page 3: it marks the report as ended when
        // cancelling, and throws otherwise.
        report->OnProgress = [&](TfrxReport* r, TfrxProgressType type, int page) {
            if (type != ptExporting || page != 3)
                return;
            if (cancel)
                r->SetTerminated(true);
            else
                throw orv::platform::Exception(QStringLiteral("pagina non leggibile"));
        };
        TfrxPDFExport pdf;
        pdf.SetShowDialog(false);
        pdf.SetFileName(path);
        errorBoxes.clear();
        EXPECT_FALSE(report->Export(&pdf));
        EXPECT_EQ(readBytes(path), QByteArray("old"));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("old.pdf")});
        // A failure shows the message of the exception under the heading; a cancelled export is
        // not checked for a box.
        if (!cancel) {
            EXPECT_EQ(errorBoxes.value(0).trimmed(), kErrors + QStringLiteral("pagina non leggibile"));
        }
        // The handler captures the loop's locals by reference, so it is cleared before they go.
        report->OnProgress = nullptr;
    }
}

TEST_F(PdfExportTest, ProtectedDocumentsOpenWithTheirPasswords)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    QTemporaryDir dir;
    auto report = makeCardReport();
    ASSERT_TRUE(report->PrepareReport(true));
    struct Case {
        QString user, owner;
        TfrxPDFEncBits flags;
        int permission;
    };
    // The permission values: -4 is all four flags, -64 none, and -60 print alone (-64 + 4).
    const Case cases[] = {
        {QStringLiteral("utente"), QStringLiteral("padrone"), {ePrint, eModify, eCopy, eAnnot}, -4},
        {QStringLiteral("utente"), QString(), {}, -64},
        {QString(), QStringLiteral("padrone"), {ePrint}, -60},
    };
    for (const Case& k : cases) {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("protetto.pdf"));
        TfrxPDFExport pdf;
        pdf.SetShowDialog(false);
        pdf.SetCompressed(false);
        pdf.SetUserPassword(k.user);
        pdf.SetOwnerPassword(k.owner);
        pdf.SetProtectionFlags(k.flags);
        // The switch for protected documents overrides the general one: fonts are not embedded
        // though EmbeddedFonts was set to true, which reads false after the export.
        pdf.SetEmbedFontsIfProtected(false);
        pdf.SetEmbeddedFonts(true);
        pdf.SetTitle(QString::fromUtf8("Scheda è informativa"));
        pdf.SetFileName(file);
        ASSERT_TRUE(report->Export(&pdf));
        // An empty owner password takes the user password; the embedding follows the
        // setting for protected documents.
        EXPECT_EQ(pdf.OwnerPassword(), k.owner.isEmpty() ? k.user : k.owner);
        EXPECT_FALSE(pdf.EmbeddedFonts());

        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const PdfFile parsed(f.readAll());
        ASSERT_EQ(parsed.check(), QString());
        EXPECT_EQ(PdfFile::integer(parsed.trailer(), "/P"), k.permission);
        // The standard security handler, version 2 revision 3, with a 128-bit key.
        EXPECT_TRUE(parsed.trailer().contains("/Filter /Standard\r\n/V 2\r\n/R 3\r\n/Length 128\r\n"));
        // The title is encrypted with the rest of the strings, so its plain form never appears in
        // the file.
        EXPECT_FALSE(parsed.bytes().contains("/Title <FEFF"));

        // The file is opened once with the user password and once with the owner password; where
        // the user password is empty, the empty string must open it.
        const std::pair<QString, QString> openings[] = {{QStringLiteral("-upw"), k.user},
                                                        {QStringLiteral("-opw"), pdf.OwnerPassword()}};
        for (const auto& [option, password] : openings) {
            const ToolResult check =
                runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=") + password, file});
            EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
            EXPECT_TRUE(check.output.contains(QStringLiteral("R = 3"))) << check.output.toStdString();
            const ToolResult text = runTool(QStringLiteral("pdftotext"),
                                            {QStringLiteral("-layout"), option, password, file, QStringLiteral("-")});
            EXPECT_TRUE(text.output.contains(QString::fromUtf8("Saldo: à è € 1.234,00"))) << text.output.toStdString();
            const ToolResult info = runTool(QStringLiteral("pdfinfo"), {option, password, file});
            EXPECT_TRUE(info.output.simplified().contains(QString::fromUtf8("Title: Scheda è informativa")))
                << info.output.toStdString();
            EXPECT_TRUE(info.output.contains(QStringLiteral("CreationDate:    Sun Dec  5 14:30:00 2021")))
                << info.output.toStdString();
        }
        // With a user password set, qpdf fails to check the file when it is given no password.
        if (!k.user.isEmpty()) {
            const ToolResult locked = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
            EXPECT_NE(locked.exitCode, 0);
        }
    }
}
