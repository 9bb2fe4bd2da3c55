/*
 * Builds the in-memory report layout of an information card and wraps it in CardReport, which
 * fills its fields by name and prints, previews or exports them as PDF. makeCardLayout makes a
 * report with a data page and one 210 by 297 portrait page holding a drawn folder picture, a
 * title, 24 caption and value pairs, a rule and a footer. The kind changes only the preview
 * buttons and whether the title and footer wrap. CardReport owns the report and a PDF exporter;
 * print, preview and export each prepare the report first and stop when that fails. cardLayoutFor
 * picks the kind from the owner widget's object name.
 */
#include "printing/card.h"

#include "pdf/pdfexport.h"
#include "printing/docpdf.h"
#include "printing/printable.h"
#include "report/model/report.h"
#include "report/model/views.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace orv::printing {
using namespace orv::pdf;
using namespace orv::report;
} // namespace orv::printing

namespace orv::printing {

namespace {

constexpr TAlphaColor kDarkOrange = 0xFFFF8C00;
constexpr TAlphaColor kTeal = 0xFF008080;

// The card's small picture at the top left: a yellow folder.
QImage folderPicture()
{
    // The image is filled white before painting, so the area around the folder is white rather
    // than undefined.
    QImage image(82, 68, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0x7B, 0x10), 2));
    p.setBrush(QColor(0xF2, 0xC2, 0x2E));
    // The back outline with its raised tab between x 30 and 60, then a lighter front flap painted
    // over it from y 26 down to 62.
    QPainterPath back;
    back.moveTo(4, 14);
    back.lineTo(30, 14);
    back.lineTo(36, 8);
    back.lineTo(60, 8);
    back.lineTo(60, 14);
    back.lineTo(76, 14);
    back.lineTo(76, 62);
    back.lineTo(4, 62);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(QColor(0xFF, 0xD9, 0x4A));
    p.drawPolygon(QPolygonF({QPointF(4, 62), QPointF(12, 26), QPointF(80, 26), QPointF(76, 62)}));
    return image;
}

// SetParentFont(false) keeps the font set here instead of the parent's; callers change wrap and
// alignment afterwards on the returned view.
TfrxMemoView* addMemo(TfrxComponent* parent, const QString& name, double left, double top, double width,
                      double height, double fontHeight, TAlphaColor fontColour, TAlphaColor fill,
                      const QString& text)
{
    auto* m = new TfrxMemoView(parent);
    m->SetName(name);
    m->SetBounds(left, top, width, height);
    m->Font()->SetName(QStringLiteral("Arial"));
    m->Font()->SetHeight(fontHeight);
    m->Font()->SetColor(fontColour);
    m->SetParentFont(false);
    m->SetColor(fill);
    // The texts are the editor's values; they print as typed, never as expressions.
    m->SetAllowExpressions(false);
    m->SetWordWrap(false);
    m->SetText(text);
    return m;
}

void addRule(TfrxComponent* parent, const QString& name, double left, double top, double width)
{
    auto* l = new TfrxLineView(parent);
    l->SetName(name);
    // Height 0 with only a top frame, so the rule is a horizontal line of the given width.
    l->SetBounds(left, top, width, 0);
    l->Frame()->SetTyp({ftTop});
}

} // namespace

std::unique_ptr<TfrxReport> makeCardLayout(CardKind kind)
{
    auto r = std::make_unique<TfrxReport>();
    r->SetDotMatrixReport(false);
    r->SetShowProgress(false);
    r->ReportOptions()->SetName(QStringLiteral("Scheda informativa"));
    r->ReportOptions()->SetAuthor(QStringLiteral("Dorvane Software"));
    r->ReportOptions()->SetIsFMXReport(true);
    r->SetScriptLanguage(QStringLiteral("VoriroVoreva"));
    // An empty script body, so the report runs no code of its own.
    r->ScriptText()->SetText(QStringLiteral("begin\r\n\r\nend."));
    // The schedule card's preview also offers thumbnails and page navigation; the record card only
    // print, zoom, full screen and close.
    r->PreviewOptions()->SetButtons(kind == CardKind::Schedule
                                         ? TfrxPreviewButtons{pbPrint, pbZoom, pbFullScreen, pbThumbnails, pbNavigator,
                                                              pbClose}
                                         : TfrxPreviewButtons{pbPrint, pbZoom, pbFullScreen, pbClose});
    r->PreviewOptions()->SetAllowEdit(false);
    r->PreviewOptions()->SetZoom(1);
    r->PrintOptions()->SetPrinter(QStringLiteral("Default"));
    r->PrintOptions()->SetPrintOnSheet(0);

    // The data page is made before Page1, so Page1 is the page setPortrait reaches at index 1.
    auto* data = new TfrxDataPage(r.get());
    data->SetName(QStringLiteral("Data"));
    data->SetBounds(0, 0, 1000, 1000);
    auto* page = new TfrxReportPage(r.get());
    page->SetName(QStringLiteral("Page1"));
    page->SetSizeAndDimensions(9, 210, 297);
    page->SetOrientation(poPortrait);
    page->SetLeftMargin(10);
    page->SetRightMargin(10);
    page->SetTopMargin(10);
    page->SetBottomMargin(10);

    auto* logo = new TfrxPictureView(page);
    logo->SetName(QStringLiteral("imgLogo"));
    logo->SetBounds(11.33859, 11.33859, 64.25201, 49.13389);
    logo->SetTransparent(false);
    logo->SetTransparentColor(claWhite);
    logo->SetHightQuality(false);
    logo->Picture()->SetImage(folderPicture());

    auto* title = addMemo(page, QStringLiteral("txtTitolo"), 86.92919, 11.33859, 623.62245, 34.01577,
                          -21.333334, claWhite, kDarkOrange, QStringLiteral("Titolo Scheda"));
    title->SetHAlign(haCenter);
    title->SetVAlign(vaCenter);
    addRule(page, QStringLiteral("linSepara01"), 86.92919, 60.47248, 623.62245);

    // pairTop(1) is 90.70872 and each next pair sits 37.7953 lower: pair 2 at 128.50402 and pair
    // 24 at 960.00062, above the lower rule at 1001.57545.
    const auto pairTop = [](int i) { return 90.70872 + (i - 1) * 37.7953; };
    const auto design = [](int i) { return QStringLiteral("Campo %1").arg(i); };
    // Captions are named titCampo01 to titCampo24 and values txtCampo01 to txtCampo24, zero-padded
    // to two digits; setMemoText reaches them by these names, and both start with the text "Campo
    // N".
    for (int i = 1; i <= 24; ++i) {
        auto* caption = addMemo(page, QStringLiteral("titCampo%1").arg(i, 2, 10, QChar(u'0')), 11.33859, pairTop(i),
                                196.53556, 22.67718, -12, claWhite, kTeal, design(i));
        caption->SetVAlign(vaCenter);
    }
    for (int i = 1; i <= 24; ++i) {
        auto* value = addMemo(page, QStringLiteral("txtCampo%1").arg(i, 2, 10, QChar(u'0')), 226.7718, pairTop(i),
                              483.77984, 22.67718, -13.333333, claBlack, claNull, design(i));
        value->SetVAlign(vaCenter);
    }

    // The footer is made once in either branch; the lambda returns it so the schedule branch can
    // turn on its wrap.
    const auto footer = [&] {
        auto* f = addMemo(page, QStringLiteral("txtCalce"), 11.33859, 1016.69357, 699.21305, 22.67718, -13.333333,
                          claWhite, kDarkOrange, QStringLiteral("Termine scheda"));
        f->SetHAlign(haCenter);
        f->SetVAlign(vaCenter);
        return f;
    };
    // Both kinds get the same rule and footer; the schedule also wraps the title and footer and
    // adds the rule after the footer, which changes only the order of the objects.
    if (kind == CardKind::Schedule) {
        title->SetWordWrap(true);
        footer()->SetWordWrap(true);
        addRule(page, QStringLiteral("linSepara02"), 11.33859, 1001.57545, 699.21305);
    } else {
        addRule(page, QStringLiteral("linSepara02"), 11.33859, 1001.57545, 699.21305);
        footer();
    }
    return r;
}

CardReport::CardReport(CardKind kind) : m_report(makeCardLayout(kind))
{
    // The documents' exporter settings, with the card's own description.
    m_pdf = newDocumentExporter(PdfStreams::Plain);
    // Title, subject and author are set only when the exporter is a TfrxPDFExport; another
    // exporter keeps its own settings.
    if (auto* writer = dynamic_cast<TfrxPDFExport*>(m_pdf.get())) {
        writer->SetTitle(QStringLiteral("Scheda informativa"));
        writer->SetSubject(QStringLiteral("Scheda informativa"));
        writer->SetAuthor(QStringLiteral("Dorvane Software"));
    }
}

CardReport::~CardReport() = default;

void CardReport::setPortrait() { m_report->GetPageAs<TfrxReportPage>(1)->SetOrientation(poPortrait); }

bool CardReport::setMemoText(const QString& memo, const QString& text)
{
    // Only a memo view with that name takes the text; an unknown name or another kind of object
    // returns false and changes nothing.
    auto* m = dynamic_cast<TfrxCustomMemoView*>(m_report->FindObject(memo));
    if (!m) return false;
    // The values come from stored cards and print on one line as the list prints them:
    // a NUL of a damaged card would end the text there, a line break would cut it.
    m->SetText(printable(text));
    return true;
}

// A preparation that failed has shown its errors; nothing of it is printed, shown or
// exported.
void CardReport::print()
{
    if (m_report->PrepareReport(true)) m_report->Print();
}

void CardReport::preview()
{
    // The pages just prepared are shown as they are, not prepared once more.
    if (m_report->PrepareReport(true)) m_report->ShowPreparedReport();
}

bool CardReport::exportPdf(const QString& path)
{
    // With no exporter, or when preparation fails, false is returned before a file name is set.
    if (!m_pdf || !m_report->PrepareReport(true)) return false;
    m_pdf->SetFileName(path);
    return m_report->Export(m_pdf.get());
}

std::unique_ptr<orv::kit::CardLayout> cardLayoutFor(QWidget* owner)
{
    // Only an owner named "frmScadenzario" gets the schedule layout; a null owner or any other
    // name gets the record card.
    const bool schedule = owner && owner->objectName() == QStringLiteral("frmScadenzario");
    return std::make_unique<CardReport>(schedule ? CardKind::Schedule : CardKind::Record);
}

} // namespace orv::printing
