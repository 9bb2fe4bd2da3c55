// The document level of the PDF export filter: settings, the output with its object
// numbers, pages, document information, catalog, cross-reference table and trailer, and
// password protection.
#include "pdf/pdfexport.h"

#include "pdf/crypto.h"
#include "pdf/pdfsecurity.h"
#include "pdf/pdfsyntax.h"
#include "platform/core/cp1252.h"
#include "platform/core/exceptions.h"
#include "platform/core/replacefile.h"
#include "platform/core/services.h"
#include "platform/core/systemreason.h"
#include "platform/ui/services.h"
#include "report/base/resources.h"
#include "report/base/utils.h"
#include "report/model/pages.h"
#include "report/model/report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <exception>

namespace orv::pdf {
using namespace orv::report;
} // namespace orv::pdf

namespace orv::pdf {

using namespace orv::pdf;

ORV_RTTI_DEFINE(TfrxPDFExport, TfrxCustomExportFilter)
{
    using F = TfrxPDFExport;
    c.prop("Compressed", &F::Compressed, &F::SetCompressed).def(true);
    c.prop("EmbeddedFonts", &F::EmbeddedFonts, &F::SetEmbeddedFonts).def(false);
    c.prop("EmbedFontsIfProtected", &F::EmbedFontsIfProtected, &F::SetEmbedFontsIfProtected).def(true);
    c.prop("OpenAfterExport", &F::OpenAfterExport, &F::SetOpenAfterExport).def(false);
    c.prop("PrintOptimized", &F::PrintOptimized, &F::SetPrintOptimized).def(false);
    c.prop("Outline", &F::Outline, &F::SetOutline).def(false);
    c.prop("Background", &F::Background, &F::SetBackground).def(false);
    c.prop("HTMLTags", &F::HTMLTags, &F::SetHTMLTags).def(true);
    c.prop("Quality", &F::Quality, &F::SetQuality).def(95);
    c.prop("Title", &F::Title, &F::SetTitle);
    c.prop("Author", &F::Author, &F::SetAuthor);
    c.prop("Subject", &F::Subject, &F::SetSubject);
    c.prop("Keywords", &F::Keywords, &F::SetKeywords);
    c.prop("Creator", &F::Creator, &F::SetCreator);
    c.prop("Producer", &F::Producer, &F::SetProducer);
    c.prop("UserPassword", &F::UserPassword, &F::SetUserPassword);
    c.prop("OwnerPassword", &F::OwnerPassword, &F::SetOwnerPassword);
    c.prop("ProtectionFlags", &F::ProtectionFlags, &F::SetProtectionFlags)
        .def(TfrxPDFEncBits{ePrint, eModify, eCopy, eAnnot});
    c.prop("HideToolbar", &F::HideToolbar, &F::SetHideToolbar).def(false);
    c.prop("HideMenubar", &F::HideMenubar, &F::SetHideMenubar).def(false);
    c.prop("HideWindowUI", &F::HideWindowUI, &F::SetHideWindowUI).def(false);
    c.prop("FitWindow", &F::FitWindow, &F::SetFitWindow).def(false);
    c.prop("CenterWindow", &F::CenterWindow, &F::SetCenterWindow).def(false);
    c.prop("PrintScaling", &F::PrintScaling, &F::SetPrintScaling).def(false);
}

TfrxPDFExport::TfrxPDFExport(orv::platform::Component* AOwner) : TfrxCustomExportFilter(AOwner)
{
    registerExportTexts();
    FilterDesc = frxResourceText(8707);
    DefaultExt = frxResourceText(8708);
    FCreator = QCoreApplication::applicationName();
}

TfrxPDFExport::~TfrxPDFExport() { clearWorkingLists(); }

void TfrxPDFExport::SetProtectionFlags(TfrxPDFEncBits Value)
{
    FProtectionFlags = Value;
    // Multiplying by 4 moves the four flags two bits up, to where the PDF standard keeps the
    // print, modify, copy and annotate permissions (bits 3 to 6). Adding -64 sets every bit above
    // them and clears bits 1 to 6. With all four flags set: 15 × 4 = 60, and -64 + 60 = -4, the
    // value FEncBits starts with.
    FEncBits = -64 + 4 * int(Value.bits() & 0x0F);
}

QString TfrxPDFExport::GetDescription() const { return frxStringResources()->Get(QStringLiteral("PDFexport")); }

// ---------------------------------------------------------------- output

void TfrxPDFExport::write(const QByteArray& bytes)
{
    // QIODevice::write returns the count written or -1, so a short write counts as a failure just
    // like an error.
    if (pdf->write(bytes) == bytes.size())
        return;
    // A file of ours tells the whole sentence; a caller's stream its reason.
    if (pdf == FOwnedOutput.get())
        throw orv::platform::EFileError(pdf->errorString());
    throw orv::platform::EFileError(orv::platform::cannotWriteFile(FOutputName, outputReason()));
}

QString TfrxPDFExport::outputReason() const
{
    // A file device gives its reason through fileReason; any other device only has its error
    // string.
    if (const auto* file = dynamic_cast<const QFileDevice*>(pdf))
        return orv::platform::fileReason(*file);
    return orv::platform::systemReasonOf(pdf->errorString());
}

// Offsets are the device's own positions, so each cross-reference entry records the object's start
// as pos() reports it while writing.
qint64 TfrxPDFExport::offset() const { return pdf->pos(); }

int TfrxPDFExport::reserve()
{
    // Object numbers are 1-based: the nth reserve returns n and its offset sits in FXRef[n - 1].
    // Entry 0 of the table is the free head written in writeDocument.
    FXRef.push_back(offset());
    return int(FXRef.size());
}

// at() throws std::out_of_range for a number that reserve never returned.
void TfrxPDFExport::place(int object) { FXRef.at(std::size_t(object - 1)) = offset(); }

void TfrxPDFExport::beginObject(int object)
{
    place(object);
    // The generation number is always 0.
    line(QByteArray::number(object) + " 0 obj");
}

QByteArray TfrxPDFExport::encrypted(int object, const QByteArray& data) const
{
    // The object number goes to the security handler with the data. Unprotected data comes back
    // unchanged.
    return FProtection ? FSecurity->encrypt(object, data) : data;
}

QByteArray TfrxPDFExport::textString(int object, const QString& text) const
{
    if (!FProtection)
        return hexTextString(text);
    // With protection the UTF-16BE bytes are encrypted with the object's number, then escaped so
    // the parentheses and backslashes in the cipher text survive as a literal string.
    return '(' + escapeLiteral(FSecurity->encrypt(object, utf16beWithMarker(text))) + ')';
}

void TfrxPDFExport::clearWorkingLists()
{
    FXRef.clear();
    FPagesRef.clear();
    FPages.clear();
    FPageObjects.clear();
    FPageHeights.clear();
    FPageMarginTops.clear();
    FFonts.clear();
    OutStream.clear();
    FUsedXObjects.clear();
    FPageAnnots.clear();
    FAnnots.clear();
    // FOutlineRoot back at 0 means no outline root until WriteOutline sets one. The catalog checks
    // for this.
    FPreviewOutline = nullptr;
    FOutlineRoot = 0;
    FPageRoom = 0;
}

void TfrxPDFExport::closeOutput()
{
    // Only a ReplacingFile is committed. A caller's stream is not closed here, only forgotten.
    if (auto* file = dynamic_cast<orv::platform::ReplacingFile*>(FOwnedOutput.get()))
        if (!file->commit())
            throw orv::platform::EFileError(file->errorString());
    FOwnedOutput.reset();
    pdf = nullptr;
}

void TfrxPDFExport::dropOutput()
{
    // A file of ours goes with its output; the earlier file under the name stays.
    FOwnedOutput.reset();
    // With pdf null, no later write can reach the destroyed device.
    pdf = nullptr;
}

// ---------------------------------------------------------------- export protocol

bool TfrxPDFExport::Start()
{
    // A slave export writes to the temporary folder, named after the report. For example, report
    // file "sales.fr3" gives "sales" + DefaultExt there; a report without a file name takes a
    // temporary file's base name.
    if (SlaveExport) {
        const QString reportFile = Report ? Report->FileName : QString();
        const QString base = reportFile.isEmpty() ? QFileInfo(frxTempFileName()).completeBaseName()
                                                  : QFileInfo(reportFile).completeBaseName();
        SetFileName(QDir(frxTempFolder()).filePath(base + DefaultExt));
    }
    // With neither a name nor a stream nothing is opened and the export does not start.
    if (FileName().isEmpty() && !Stream)
        return false;
    QString name = FileName();
    // A bare name goes into DefaultPath. A name with a folder part is used as given.
    if (!name.isEmpty() && !name.contains(u'/') && !DefaultPath().isEmpty())
        name = QDir(DefaultPath()).filePath(name);
    FProtection = !OwnerPassword().isEmpty() || !UserPassword().isEmpty();

    FOwnedOutput.reset();
    pdf = nullptr;
    // A caller's stream is written from its current position and never owned or committed.
    if (Stream) {
        pdf = Stream;
        FOutputName = name;
    } else {
        // The old file is replaced once the new one is complete, so an export that fails
        // on the way leaves the previous file as it was.
        auto file = std::make_unique<orv::platform::ReplacingFile>(name);
        // A file that cannot begin fails before any state is reset.
        if (!file->begin())
            throw orv::platform::EFileError(file->errorString());
        FOutputName = name;
        pdf = file.get();
        FOwnedOutput = std::move(file);
    }

    clearWorkingLists();
    // One MD5 of a fresh GUID serves twice: as the hex /ID in the trailer and, in its raw bytes,
    // as input to the security handler. Both must come from this same value.
    FFileID = frxMD5HexString(orv::platform::newGuid().toString().toLatin1());
    FSecurity.reset();
    if (FProtection) {
        if (OwnerPassword().isEmpty())
            SetOwnerPassword(UserPassword());
        FSecurity = std::make_unique<StandardSecurity>(orv::platform::cp1252::encode(OwnerPassword()),
                                                       orv::platform::cp1252::encode(UserPassword()), FEncBits,
                                                       QByteArray::fromHex(FFileID));
        // With protection, embedding follows EmbedFontsIfProtected and overwrites the
        // EmbeddedFonts property for good.
        SetEmbeddedFonts(EmbedFontsIfProtected());
    }
    if (Outline() && Report && Report->PreviewPages())
        FPreviewOutline = Report->PreviewPages()->Outline();
    // Resets the cache of the last colour's operands, so a colour from an earlier export is never
    // reused unchecked.
    FLastColor = claBlack;
    FLastColorResult = QByteArrayLiteral("0 0 0");
    try {
        line("%PDF-1.5");
    } catch (...) {
        // A header that cannot be written drops the owned file at once, so the earlier file under
        // the name is left as it was.
        dropOutput();
        throw;
    }
    // The page tree is object 1, reserved right after the header. Its offset is placed only in
    // writeDocument, once all page numbers are known.
    FPagesNumber = reserve();
    return true;
}

void TfrxPDFExport::StartPage(TfrxReportPage* Page, int Index)
{
    FUsedXObjects.clear();
    // The page has the paper's own size; its size in pixels is rounded to whole pixels.
    FWidth = Page->PaperWidth() * fr01cm * 0.75;
    FHeight = Page->PaperHeight() * fr01cm * 0.75;
    FPages.push_back(TfrxPDFPage{FHeight});
    FMarginLeft = Page->LeftMargin() * 0.05;
    FMarginTop = Page->TopMargin() * 0.05;
    // Keyed by prepared page index for the outline and link writers, which resolve their
    // destinations with it.
    FPageHeights.insert(Index, FHeight);
    FPageMarginTops.insert(Index, FMarginTop);
    // A page is much like the one before: its stream starts with room for as much.
    OutStream.clear();
    OutStream.reserve(FPageRoom);
    // The background is a rectangle inside the margins. Margins in millimetres become points
    // through 72/25.4, so a 10 mm margin is about 28.35 pt. PDF's origin is bottom-left, so the
    // top edge is FHeight minus the top margin.
    if (Page->Color() != claNull) {
        const double k = 72 / 25.4;
        const double l = Page->LeftMargin() * k, b = Page->BottomMargin() * k;
        const double r = FWidth - Page->RightMargin() * k, t = FHeight - Page->TopMargin() * k;
        const QByteArray c = pageColorOperands(Page->Color());
        // A zero-width line, both colours set, then B fills and strokes the path.
        op(fixed(0) + " w");
        op(c + " RG");
        op(c + " rg");
        op(fixed(l) + ' ' + fixed(b) + " m");
        op(fixed(r) + ' ' + fixed(b) + " l");
        op(fixed(r) + ' ' + fixed(t) + " l");
        op(fixed(l) + ' ' + fixed(t) + " l");
        op("B");
    }
}

void TfrxPDFExport::ExportObject(TfrxComponent* Obj)
{
    auto* view = Obj ? Obj->asView() : nullptr;
    // Null objects and non-views are skipped. Non-printable views go out only when
    // ExportNotPrintable is set.
    if (view && (view->Printable() || ExportNotPrintable()))
        WriteView(view);
}

void TfrxPDFExport::FinishPage(TfrxReportPage* Page, int Index)
{
    const int content = reserve();
    line(QByteArray::number(content) + " 0 obj");
    QByteArray data = OutStream;
    // The reserve grows to the largest stream so far plus an eighth and never shrinks. An
    // 8000-byte stream reserves 9000 bytes for the next page.
    FPageRoom = std::max(FPageRoom, OutStream.size() + OutStream.size() / 8);
    OutStream.clear();
    // The size before deflating goes into /Length1. /Length must be the size after both
    // compression and encryption.
    const qsizetype plainSize = data.size();
    if (Compressed())
        data = deflate(data);
    // Compression comes before encryption because a reader decrypts first and then inflates.
    data = encrypted(content, data);
    if (Compressed())
        line("<< /Filter /FlateDecode /Length " + QByteArray::number(data.size()) + " /Length1 " +
             QByteArray::number(plainSize) + " >>");
    else
        line("<< /Length " + QByteArray::number(data.size()) + " >>");
    line("stream");
    write(data);
    if (Compressed())
        write(kEol);
    line("endstream");
    line("endobj");

    // Fonts first used on this page get their object numbers now so the page's resources can name
    // them. Their objects are written only in writeDocument, and Saved keeps each font to one
    // number.
    for (const auto& font : FFonts)
        if (!font->Saved) {
            font->Reference = reserve();
            font->Saved = true;
        }

    const int page = reserve();
    FPagesRef.append(page);
    // FPagesRef keeps write order for /Kids; FPageObjects maps prepared indexes for navigation.
    FPageObjects.insert(Index, page);
    line(QByteArray::number(page) + " 0 obj");
    line("<<");
    line("/Type /Page");
    line("/Parent " + QByteArray::number(FPagesNumber) + " 0 R");
    line("/MediaBox [0 0 " + fixed(FWidth) + ' ' + fixed(FHeight) + " ]");
    // Annotations gathered while drawing this page belong to it alone, hence the clear.
    if (!FPageAnnots.isEmpty()) {
        line("/Annots [");
        for (int annot : std::as_const(FPageAnnots))
            line(QByteArray::number(annot) + " 0 R");
        line("]");
        FPageAnnots.clear();
    }
    line("/Resources <<");
    QByteArray fonts = "/Font << ";
    // Every font seen so far is listed on each page, not only those this page uses.
    for (const auto& font : FFonts)
        fonts += font->Name + ' ' + QByteArray::number(font->Reference) + " 0 R ";
    line(fonts + ">>");
    if (!FUsedXObjects.isEmpty()) {
        // An image drawn twice on the page is named once: a resource dictionary holds
        // each name once.
        QByteArray images = "/XObject << ";
        QList<int> listed;
        for (int index : std::as_const(FUsedXObjects)) {
            if (listed.contains(index))
                continue;
            listed.append(index);
            // The name /Im plus the FXObjects index must match the name the page content draws
            // with.
            images += "/Im" + QByteArray::number(index) + ' ' +
                      QByteArray::number(FXObjects.at(std::size_t(index)).ObjId) + " 0 R ";
        }
        line(images + ">>");
    }
    line("/ProcSet [/PDF /Text /ImageC ]");
    line(">>");
    line("/Contents " + QByteArray::number(content) + " 0 R");
    line(">>");
    line("endobj");
    // Each image entry is reset to object 0 and an empty digest once the page is done, so nothing
    // from this page carries over to the next.
    for (TfrxPDFXObject& image : FXObjects)
        image = TfrxPDFXObject{};
}

void TfrxPDFExport::Finish()
{
    // The export driver calls Finish also when the pages failed (from its handler of the
    // failure) or were cancelled: a file of part of the pages is no export, and the file
    // being written is dropped, so the old file under the name stays as it was. A caller's
    // stream is completed with the pages written so far; what to do with it is the
    // caller's.
    if (FOwnedOutput && (std::current_exception() || (Report && Report->Terminated()))) {
        dropOutput();
        clearWorkingLists();
        return;
    }
    // Readers reject a document without pages: nothing is written, and the old file stays.
    if (FPagesRef.isEmpty()) {
        // With no pages written there is nothing to finish. The output is dropped and an exception
        // says so.
        dropOutput();
        clearWorkingLists();
        throw orv::platform::Exception(QStringLiteral("Il report non ha pagine da esportare: nessun file PDF è stato scritto"));
    }
    try {
        // Any failure while writing the rest drops an owned file, leaving the old one, and clears
        // the lists before the exception goes on.
        writeDocument();
    } catch (...) {
        dropOutput();
        clearWorkingLists();
        throw;
    }
}

void TfrxPDFExport::writeDocument()
{
    // Each font's objects come after all pages, at the numbers reserved in FinishPage.
    for (const auto& font : FFonts)
        WriteFontObjects(font.get());

    // The page tree now takes its offset, reserved in Start. /Kids follows the order pages were
    // finished.
    beginObject(FPagesNumber);
    line("<<");
    line("/Type /Pages");
    QByteArray kids = "/Kids [";
    for (int page : std::as_const(FPagesRef))
        kids += QByteArray::number(page) + " 0 R ";
    line(kids + "]");
    line("/Count " + QByteArray::number(FPagesRef.size()));
    line(">>");
    line("endobj");

    const int info = reserve();
    line(QByteArray::number(info) + " 0 obj");
    line("<<");
    line("/Title " + textString(info, Title()));
    line("/Author " + textString(info, Author()));
    line("/Subject " + textString(info, Subject()));
    line("/Keywords " + textString(info, Keywords()));
    line("/Creator " + textString(info, Creator()));
    line("/Producer " + textString(info, Producer()));
    const QByteArray date = "D:" + orv::platform::clock().now().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    // Dates are encrypted with the information object's number, like its other strings.
    if (FProtection) {
        const QByteArray d = '(' + escapeLiteral(FSecurity->encrypt(info, date)) + ')';
        line("/CreationDate " + d);
        line("/ModDate " + d);
    } else {
        line("/CreationDate (" + date + ")");
        line("/ModDate (" + date + ")");
    }
    line(">>");
    line("endobj");

    if (Outline())
        WriteOutline();
    if (!FAnnots.empty())
        WriteLinks();

    const int catalog = reserve();
    line(QByteArray::number(catalog) + " 0 obj");
    line("<<");
    line("/Type /Catalog");
    line("/Pages " + QByteArray::number(FPagesNumber) + " 0 R");
    // An outline without entries has no root object to name and nothing to open.
    const bool outline = Outline() && FOutlineRoot != 0;
    line(outline ? "/PageMode /UseOutlines" : "/PageMode /UseNone");
    if (outline)
        line("/Outlines " + QByteArray::number(FOutlineRoot) + " 0 R");
    line("/ViewerPreferences <<");
    if (!Title().isEmpty())
        line("/DisplayDocTitle true");
    if (HideToolbar())
        line("/HideToolbar true");
    if (HideMenubar())
        line("/HideMenubar true");
    if (HideWindowUI())
        line("/HideWindowUI true");
    if (FitWindow())
        line("/FitWindow true");
    if (CenterWindow())
        line("/CenterWindow true");
    // PrintScaling off, the default, tells readers not to scale when printing.
    if (!PrintScaling())
        line("/PrintScaling /None");
    line(">>");
    line(">>");
    line("endobj");

    FStartXRef = offset();
    // One entry per object plus the free entry 0. Five objects give "/Size 6".
    const QByteArray size = QByteArray::number(qint64(FXRef.size()) + 1);
    line("xref");
    line("0 " + size);
    line("0000000000 65535 f");
    for (qint64 at : FXRef) {
        // Each offset must fit the ten digits of a fixed-width entry.
        if (at > 9999999999LL)
            throw orv::platform::EFileError(QStringLiteral("Il file \"%1\" è troppo grande").arg(FOutputName));
        // With the CR LF that line adds, each entry is 20 bytes, the size the standard requires,
        // for example "0000000017 00000 n".
        line(QByteArray::number(at).rightJustified(10, '0') + " 00000 n");
    }
    line("trailer");
    line("<<");
    line("/Size " + size);
    line("/Root " + QByteArray::number(catalog) + " 0 R");
    line("/Info " + QByteArray::number(info) + " 0 R");
    line("/ID [<" + FFileID + "><" + FFileID + ">]");
    if (FProtection) {
        line("/Encrypt <<");
        line("/Filter /Standard");
        line("/V 2");
        line("/R 3");
        line("/Length 128");
        // The permission value computed in SetProtectionFlags.
        line("/P " + QByteArray::number(FEncBits));
        line("/O (" + escapeLiteral(FSecurity->ownerEntry()) + ")");
        line("/U (" + escapeLiteral(FSecurity->userEntry()) + ")");
        line(">>");
    }
    line(">>");
    line("startxref");
    line(QByteArray::number(FStartXRef));
    line("%%EOF");

    clearWorkingLists();
    // Taken before closeOutput, which resets FOwnedOutput.
    const bool toFile = FOwnedOutput != nullptr;
    closeOutput();
    if (OpenAfterExport() && toFile)
        orv::platform::ui::shell().open(u'"' + FOutputName + u'"');
}

} // namespace orv::pdf
