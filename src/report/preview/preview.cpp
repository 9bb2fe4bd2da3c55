/*
 * Lays prepared report pages out and shows them. TfrxPageList flows the scaled pages into centred
 * rows and finds the page at a point. TfrxPreviewWorkspace paints the pages of PreviewPages at its
 * Zoom, scrolls, and turns mouse input into page changes, drags and object hits. TfrxPreview owns
 * a main workspace, a thumbnail workspace at zoom 0.1, an outline tree, a splitter, a message
 * panel and a callout hint, and keeps the page number, zoom and layout the same across them. Its
 * m_settingPage flag, held while it scrolls on its own account, stops the main workspace's
 * VScrollChange from picking a page from that scroll; Lock and Unlock bracket work that changes
 * the pages.
 */
#include "report/preview/preview.h"

#include "platform/core/canvas.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/keys.h"
#include "platform/ui/services.h"
#include "report/base/errors.h"
#include "report/base/resources.h"
#include "report/base/utils.h"
#include "report/model/bands.h"
#include "report/model/report.h"
#include "report/preview/pagesettings.h"
#include "report/print/printloop.h"

#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>

namespace orv::report {

using orv::platform::ui::fire;

namespace {

// Pixel values derived from a zoom or a share go through this helper, which hands frxRound a long
// double.
int rnd(long double v) { return frxRound(v); }

// Turns the cursor code that ObjectOver writes back into a Qt shape; several codes share one
// shape, and 0 or any code not listed gives the arrow.
Qt::CursorShape cursorShape(int Cursor)
{
    switch (Cursor) {
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: case -17: return Qt::WaitCursor;
    case -12: case -16: return Qt::DragMoveCursor;
    case -13: case -18: return Qt::ForbiddenCursor;
    case -14: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
    }
}

// The button as the prepared pages take it: 1 for right, 2 for middle, 0 for left and for any
// other button.
int buttonCode(Qt::MouseButton b) { return b == Qt::RightButton ? 1 : b == Qt::MiddleButton ? 2 : 0; }

// The shift state as the prepared pages take it: shift, alt, ctrl, the buttons held,
// and 64 for a double click.
int shiftCode(Qt::KeyboardModifiers m, Qt::MouseButtons b, bool Double)
{
    // shiftFromQt packs the modifiers and held buttons into bits, and a double click ORs in 64 on
    // top of them, so a double click with ctrl held gives ctrl's bit plus 64.
    return int(orv::platform::ui::shiftFromQt(m, b).bits) | (Double ? 64 : 0);
}

// Runs Done however Work ends.
template <class W, class D>
void always(W&& Work, D&& Done)
{
    // Done runs exactly once: after Work returns, or before Work's exception is rethrown
    // unchanged. If Done itself throws while Work's exception is being handled, Done's exception
    // is the one that leaves.
    try {
        Work();
    } catch (...) {
        Done();
        throw;
    }
    Done();
}

} // namespace

// ---------------------------------------------------------------- page list

void TfrxPageList::AddPage(int AWidth, int AHeight, double Zoom)
{
    // Stores the page scaled to pixels, with both offsets 0 until CalcBounds places it: a width of
    // 794 at zoom 0.5 gives 397.
    m_items.push_back({rnd((long double)Zoom * AWidth), rnd((long double)Zoom * AHeight), 0, 0});
}

void TfrxPageList::Clear()
{
    // Resetting m_maxWidth leaves GetMaxBounds nothing stale to report before the next CalcBounds.
    m_items.clear();
    m_maxWidth = 0;
}

void TfrxPageList::CalcBounds(int ClientWidth)
{
    // Flows the pages left to right into rows no wider than ClientWidth, Gap apart both ways, each
    // row shifted toward the centre. If Gap were 10, two pages 400 wide in a ClientWidth of 1000
    // get rowWidth 820, shift (1000-820+10)/2 = 95 plus 10 = 105, and land at x 105 and 515; a
    // third page would open the next row.
    m_maxWidth = 0;
    int y = Gap;
    size_t i = 0;
    while (i < m_items.size()) {
        int rowWidth = 0, rowHeight = 0;
        size_t j = i;
        for (; j < m_items.size(); ++j) {
            TfrxPageItem& item = m_items[j];
            // The rowWidth > 0 test lets a page wider than ClientWidth open a row on its own;
            // without it such a page would never be placed.
            if (rowWidth > 0 && rowWidth + item.Width > ClientWidth)
                break;
            item.OffsetX = rowWidth;
            item.OffsetY = y;
            // rowWidth counts a Gap after each page, trailing one included; the shift below adds a
            // Gap back before halving.
            rowWidth += item.Width + Gap;
            rowHeight = std::max(rowHeight, item.Height);
        }
        // The widest row, trailing Gap included, gives the horizontal extent that
        // UpdateScrollRanges uses.
        if (rowWidth > m_maxWidth)
            m_maxWidth = rowWidth;
        // A row wider than the client would get a negative shift; it starts at Gap instead.
        int shift = (ClientWidth - rowWidth + Gap) / 2;
        if (shift < 0)
            shift = 0;
        shift += Gap;
        for (size_t k = i; k < j; ++k)
            m_items[k].OffsetX += shift;
        y += rowHeight + Gap;
        i = j;
    }
}

int TfrxPageList::FindPage(int OffsetY, int OffsetX) const
{
    // Binary search on OffsetY, which never falls from one page to the next, for the last page
    // whose top lies at or above the point. With no OffsetX, a page counts once its top is within
    // a fifth of its height below the point: for a page 1000 high topped at 1050, a view top of
    // 900 already picks it (1050 <= 900 + 200).
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int extra = OffsetX != 0 ? 0 : rnd(m_items[size_t(mid)].Height / 5.0L);
        if (m_items[size_t(mid)].OffsetY > OffsetY + extra)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // hi is -1 when the point lies above every candidate page; callers take a negative index as no
    // page.
    const int candidate = hi;
    if (OffsetX == 0)
        return candidate;
    // Pages in one row share OffsetY, so the search lands on the row's last page. Up to 20 pages
    // either side are tested for the one holding the point, and the row's last page is returned
    // when none does, as for a point in a gap.
    for (int i = std::max(0, candidate - 20); i <= candidate + 20 && i < Count(); ++i) {
        const TfrxPageItem& it = m_items[size_t(i)];
        if (OffsetX >= it.OffsetX && OffsetX < it.OffsetX + it.Width && OffsetY >= it.OffsetY &&
            OffsetY < it.OffsetY + it.Height)
            return i;
    }
    return candidate;
}

TfrxPageBounds TfrxPageList::GetPageBounds(int Index, double ClientWidth, double Scale, bool RTL) const
{
    // An index out of range gives a default 794 by 1123 page at Scale, centred, or at x 10 when
    // wider than the client: at Scale 1 in a client 1000 wide it spans 103 to 897, top 10, bottom
    // 1133.
    TfrxPageBounds r;
    if (Index < 0 || Index >= Count()) {
        const double w = Scale * 794;
        r.Left = w > ClientWidth ? 10 : rnd((ClientWidth - w) / 2);
        r.Top = rnd(Scale * 10);
        r.Right = r.Left + rnd(w);
        r.Bottom = r.Top + rnd(Scale * 1123);
        return r;
    }
    const TfrxPageItem& it = m_items[size_t(Index)];
    // Right to left mirrors the page within ClientWidth: a page at OffsetX 105 and 400 wide in a
    // client 1000 wide gets Left 1000-400-105 = 495.
    r.Left = RTL ? rnd(ClientWidth) - it.Width - it.OffsetX : it.OffsetX;
    r.Top = it.OffsetY;
    r.Right = r.Left + it.Width;
    r.Bottom = r.Top + it.Height;
    return r;
}

QPoint TfrxPageList::GetMaxBounds() const
{
    // Rows go downward, so the last page's bottom is the layout's height.
    if (m_items.empty())
        return QPoint(0, 0);
    return QPoint(m_maxWidth, m_items.back().OffsetY + m_items.back().Height);
}

// ---------------------------------------------------------------- workspace

TfrxPreviewWorkspace::TfrxPreviewWorkspace(TfrxPreview* Preview, QWidget* Parent)
    : TfrxScrollWin(Parent), m_preview(Preview)
{
    // Mouse input reaches the workspace through this filter on the content widget, not through the
    // workspace's own handlers.
    Content()->installEventFilter(this);
}

bool TfrxPreviewWorkspace::hasPages() const { return PreviewPages && PreviewPages->Count() > 0; }

TfrxPageBounds TfrxPreviewWorkspace::PageRect(int Index) const
{
    // Layout coordinates minus the scroll offset that HScrollChange and VScrollChange keep, giving
    // the page's place in the content widget.
    TfrxPageBounds b = m_pageList.GetPageBounds(Index, Content()->width(), Zoom, RTLLanguage);
    b.Left -= m_offset.x();
    b.Right -= m_offset.x();
    b.Top -= m_offset.y();
    b.Bottom -= m_offset.y();
    return b;
}

void TfrxPreviewWorkspace::UpdateScrollRanges()
{
    // The extra 10 leaves a margin past the last page and the widest row.
    const QPoint max = m_pageList.GetMaxBounds();
    SetHorzRange(max.x() + 10);
    SetVertRange(max.y() + 10);
}

void TfrxPreviewWorkspace::ScrollToPage(int Page)
{
    // Page is 1-based and its top lands 10 pixels below the view's top. DisableUpdate is on while
    // this workspace is itself setting the page from a scroll or a click, and then the view stays
    // where it is.
    if (DisableUpdate)
        return;
    SetVertPosition(m_pageList.GetPageBounds(Page - 1, width(), Zoom, RTLLanguage).Top - 10);
}

void TfrxPreviewWorkspace::SetPosition(int PageN, int Top)
{
    // A Top of 0 goes to the page's top; otherwise to the page's top margin (scaled by fr01cm)
    // plus Top, times Zoom, below it.
    TfrxReportPage* page = PreviewPages ? PreviewPages->GetPage(PageN - 1) : nullptr;
    if (!page)
        return;
    const int pageTop = m_pageList.GetPageBounds(PageN - 1, width(), Zoom, RTLLanguage).Top;
    const int within = Top != 0 ? rnd((page->TopMargin() * fr01cm + Top) * (long double)Zoom) : 0;
    SetVertPosition(within + pageTop - 10);
}

int TfrxPreviewWorkspace::GetTopPosition() const
{
    // The inverse of SetPosition: the view's top measured from the current page's top margin,
    // unzoomed. With Zoom 2, a view at 500 and a page top at 110 give (500-110+10)/2 = 200 less
    // the margin. No page, or zero zoom, which would divide, give 0.
    TfrxReportPage* page = PreviewPages ? PreviewPages->GetPage(PageNo - 1) : nullptr;
    if (!page || Zoom == 0)
        return 0;
    const int pageTop = m_pageList.GetPageBounds(PageNo - 1, width(), Zoom, RTLLanguage).Top;
    return rnd((VertPosition() - pageTop + 10) / (long double)Zoom - page->TopMargin() * fr01cm);
}

void TfrxPreviewWorkspace::HScrollChange()
{
    // HorzPosition is rounded and kept as the offset that PageRect subtracts.
    m_offset.setX(rnd(HorzPosition()));
    Repaint();
}

void TfrxPreviewWorkspace::VScrollChange()
{
    // After repainting, the main workspace makes current the page FindPage finds at the view's
    // top, unless the preview is setting the page itself; DisableUpdate keeps the SetPageNo that
    // follows from scrolling this workspace back to that page's top.
    m_offset.setY(rnd(VertPosition()));
    Repaint();
    if (IsThumbnail || m_preview->m_settingPage)
        return;
    DisableUpdate = true;
    always([&] { m_preview->SetPageNo(m_pageList.FindPage(m_offset.y(), 0) + 1); }, [&] { DisableUpdate = false; });
}

void TfrxPreviewWorkspace::resizeEvent(QResizeEvent* e)
{
    // The main workspace rebuilds the layout on resize, since rows and whole-page or page-width
    // zoom depend on its width.
    TfrxScrollWin::resizeEvent(e);
    if (!IsThumbnail && PreviewPages)
        orv::report::guarded([this] { m_preview->RebuildPageLayout(); });
}

void TfrxPreviewWorkspace::wheelEvent(QWheelEvent* e)
{
    // The host sees the wheel first, then the scroll window scrolls as usual.
    if (m_preview->m_host)
        orv::report::guarded([&] { m_preview->m_host->MouseWheel(e->angleDelta().y(), e->modifiers()); });
    TfrxScrollWin::wheelEvent(e);
}

void TfrxPreviewWorkspace::DoContentPaint(QPainter& Painter, const QRect&)
{
    // A hidden workspace paints nothing.
    if (!isVisible())
        return;
    // No box may open inside a paint: it is told once the loop is back.
    try {
        PaintPages(Painter);
    } catch (const std::exception& e) {
        // The same failure repeated on each repaint is reported once: a message equal to the last
        // one is dropped; exceptions not derived from std::exception are reported every time.
        const QString told = orv::report::exceptionText(e);
        if (told != m_preview->m_paintFailure) {
            m_preview->m_paintFailure = told;
            orv::platform::ui::reportCurrentExceptionLater();
        }
    } catch (...) {
        orv::platform::ui::reportCurrentExceptionLater();
    }
}

void TfrxPreviewWorkspace::PaintPages(QPainter& Painter)
{
    // Only the background is painted while locked or with no pages.
    const QRect area = Content()->rect();
    // A page that fails to draw leaves the painter as it found it all the same.
    struct Saved {
        QPainter& painter;
        explicit Saved(QPainter& p) : painter(p) { painter.save(); }
        ~Saved() { painter.restore(); }
    } saved(Painter);
    Painter.fillRect(area, BackColor);
    if (Locked || !hasPages())
        return;
    orv::platform::Canvas canvas(&Painter);
    // first is the page at the view's top, -1 when none is, in which case the loop below starts at
    // 0.
    const int first = m_pageList.FindPage(m_offset.y(), 0);
    // The current page gets a 2-pixel frame in ActiveFrameColor one pixel outside its edges.
    const TfrxPageBounds active = PageRect(PageNo - 1);
    QPen pen(ActiveFrameColor, 2);
    Painter.setPen(pen);
    Painter.setBrush(Qt::NoBrush);
    const QPointF frame[] = {{active.Left - 1.0, active.Top - 1.0},
                             {active.Right + 1.0, active.Top - 1.0},
                             {active.Right + 1.0, active.Bottom + 1.0},
                             {active.Left - 1.0, active.Bottom + 1.0},
                             {active.Left - 1.0, active.Top - 2.0}};
    Painter.drawPolyline(frame, 5);
    // At most 81 pages are tried, from 40 before the page at the view's top to 40 after it, and
    // each is drawn only if its rectangle meets the content height.
    const int last = std::min(m_pageList.Count() - 1, first + 40);
    for (int i = std::max(0, first - 40); i <= last; ++i) {
        const TfrxPageBounds r = PageRect(i);
        if (r.Top <= area.height() && r.Bottom + 1 >= 0)
            PaintPage(Painter, canvas, r, i);
    }
}

void TfrxPreviewWorkspace::PaintPage(QPainter& Painter, orv::platform::Canvas& Canvas, const TfrxPageBounds& R, int Index)
{
    // The white page and its 1-pixel FrameColor frame are drawn without antialiasing, then
    // DrawPage paints the content at Zoom on both axes from the page's corner.
    const QRect page(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    Painter.save();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setPen(QPen(FrameColor, 1));
    Painter.setBrush(Qt::white);
    Painter.drawRect(QRectF(page).adjusted(-0.5, -0.5, 0.5, 0.5));
    Painter.restore();
    PreviewPages->DrawPage(Index, &Canvas, Zoom, Zoom, R.Left, R.Top);
    if (IsThumbnail) {
        Painter.save();
        QFont font(QStringLiteral("Arial"));
        // An 8-point size at 96 pixels an inch: 8*96/72 = 10.67, rounded to 11 pixels.
        font.setPixelSize(std::max(1, rnd(8 * 96 / 72.0L)));
        Painter.setFont(font);
        // Dark on the white page, so that the number can be read.
        Painter.setPen(QColor(64, 64, 64));
        Painter.drawText(QRect(R.Left + 1, R.Top + 1, 40, 14), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                         QStringLiteral(" %1 ").arg(Index + 1));
        Painter.restore();
    }
}

bool TfrxPreviewWorkspace::eventFilter(QObject* o, QEvent* e)
{
    // Every mouse press, move, release and double click on the content is consumed here and goes
    // no further. A double click only sets a flag for the release that follows and, on the main
    // workspace, fires OnDblClick on both the workspace and the preview.
    if (o == Content()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            orv::report::guarded([&] { mouseDown(static_cast<QMouseEvent*>(e)); });
            return true;
        case QEvent::MouseMove:
            orv::report::guarded([&] { mouseMove(static_cast<QMouseEvent*>(e)); });
            return true;
        case QEvent::MouseButtonRelease:
            orv::report::guarded([&] { mouseUp(static_cast<QMouseEvent*>(e)); });
            return true;
        case QEvent::MouseButtonDblClick:
            m_doubleClicked = true;
            if (!IsThumbnail) {
                fire(OnDblClick);
                fire(m_preview->OnDblClick);
            }
            return true;
        default:
            break;
        }
    }
    return TfrxScrollWin::eventFilter(o, e);
}

void TfrxPreviewWorkspace::mouseDown(QMouseEvent* e)
{
    // OnMouseDown sees every press; only a left press on unlocked pages starts a drag, from the
    // point kept in m_lastPoint.
    setFocus(Qt::MouseFocusReason);
    if (OnMouseDown)
        OnMouseDown(e->button(), e->modifiers(), e->position());
    if (hasPages() && !Locked && e->button() == Qt::LeftButton) {
        m_down = true;
        m_lastPoint = e->position();
    }
}

void TfrxPreviewWorkspace::mouseMove(QMouseEvent* e)
{
    // Thumbnails take no hover or drag from moves.
    if (IsThumbnail || Locked || !hasPages())
        return;
    const QPointF p = e->position();
    if (m_down) {
        // The view moves against the pointer: dragging 30 pixels down scrolls 30 pixels up.
        SetHorzPosition(HorzPosition() - (p.x() - m_lastPoint.x()));
        SetVertPosition(VertPosition() - (p.y() - m_lastPoint.y()));
        m_lastPoint = p;
        return;
    }
    // With no button down, the page under the pointer is asked through ObjectOver which cursor to
    // show, with Click false so nothing is triggered.
    const int page = m_pageList.FindPage(rnd(p.y()) + m_offset.y(), rnd(p.x()) + m_offset.x());
    if (page < 0)
        return;
    const TfrxPageBounds b = PageRect(page);
    int cursor = 0;
    PreviewPages->ObjectOver(page, rnd(p.x()), rnd(p.y()), 0, 0, Zoom, b.Left, b.Top, false, cursor, false);
    Content()->setCursor(cursorShape(cursor));
}

void TfrxPreviewWorkspace::mouseUp(QMouseEvent* e)
{
    // The double-click flag is read and cleared here, so only the release right after a double
    // click carries it.
    const bool dbl = m_doubleClicked;
    m_doubleClicked = false;
    if (OnMouseUp)
        OnMouseUp(e->button(), e->modifiers(), e->position());
    if (!IsThumbnail)
        fire(m_preview->OnClick);
    if (!hasPages() || Locked)
        return;
    m_down = false;
    const QPointF p = e->position();
    // Right to left, x is mirrored within the content before the page is looked up.
    const int x = RTLLanguage ? Content()->width() - rnd(p.x()) : rnd(p.x());
    const int page = m_pageList.FindPage(rnd(p.y()) + m_offset.y(), x + m_offset.x());
    if (page < 0)
        return;
    // DisableUpdate keeps this workspace from scrolling to the clicked page, so a click on a
    // partly shown page does not make it jump; the other workspace still scrolls to it.
    DisableUpdate = true;
    always([&] { m_preview->SetPageNo(page + 1); }, [&] { DisableUpdate = false; });
    // Thumbnails and right clicks only choose the page; other clicks reach the page's objects
    // through ObjectOver with Click true.
    if (IsThumbnail || e->button() == Qt::RightButton)
        return;
    const TfrxPageBounds b = PageRect(page);
    int cursor = 0;
    PreviewPages->ObjectOver(page, rnd(p.x()), rnd(p.y()), buttonCode(e->button()),
                             shiftCode(e->modifiers(), e->buttons(), dbl), Zoom, b.Left, b.Top, true, cursor, dbl);
}

// ---------------------------------------------------------------- callout panel

TfrxCalloutPanel::TfrxCalloutPanel(QWidget* Parent) : QWidget(Parent), m_label(new QLabel(this))
{
    // The panel lets mouse events through, so a hint over the workspace never takes its clicks.
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrxCalloutPanel::SetCallout(Side S, int Width, int Length)
{
    // S puts the tip on top or on the left; Width is the tip's base and Length how far it sticks
    // out from the body.
    m_side = S;
    m_width = Width;
    m_length = Length;
    placeLabel();
    update();
}

void TfrxCalloutPanel::SetLabelMargins(int LeftMargin, int TopMargin)
{
    m_labelLeft = LeftMargin;
    m_labelTop = TopMargin;
    placeLabel();
}

QSize TfrxCalloutPanel::MeasureText(const QString& Text, int BoxWidth, int BoxHeight) const
{
    // The size Text would take wrapped at word breaks within the box, in the label's font.
    return m_label->fontMetrics().boundingRect(QRect(0, 0, BoxWidth, BoxHeight), Qt::TextWordWrap, Text).size();
}

void TfrxCalloutPanel::placeLabel()
{
    // The label fills the body, below the tip for Top or right of it for Left.
    QRect r = rect();
    if (m_side == Top)
        r.setTop(m_length);
    else
        r.setLeft(m_length);
    m_label->setGeometry(r.adjusted(m_side == Left ? 0 : m_labelLeft, m_side == Top ? 0 : 0, 0, 0));
}

void TfrxCalloutPanel::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeLabel();
}

void TfrxCalloutPanel::paintEvent(QPaintEvent*)
{
    // The body is inset half a pixel so the 1-pixel pen lies on pixel centres; the tip is united
    // with the rounded body so that one outline is drawn, with no line between them.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_side == Top) {
        body.setTop(m_length + 0.5);
        const double cx = width() / 2.0;
        path.addRoundedRect(body, 3, 3);
        QPolygonF tip({QPointF(cx - m_width / 2.0, body.top()), QPointF(cx, 0.5), QPointF(cx + m_width / 2.0, body.top())});
        path = path.united([&] { QPainterPath t; t.addPolygon(tip); t.closeSubpath(); return t; }());
    } else {
        body.setLeft(m_length + 0.5);
        const double cy = height() / 2.0;
        path.addRoundedRect(body, 3, 3);
        QPolygonF tip({QPointF(body.left(), cy - m_width / 2.0), QPointF(0.5, cy), QPointF(body.left(), cy + m_width / 2.0)});
        path = path.united([&] { QPainterPath t; t.addPolygon(tip); t.closeSubpath(); return t; }());
    }
    p.setPen(QPen(QColor(118, 118, 118), 1));
    p.setBrush(QColor(255, 255, 225));
    p.drawPath(path);
}

// ---------------------------------------------------------------- preview

TfrxPreview::TfrxPreview(QWidget* Parent, TfrxPreviewHost* Host) : QWidget(Parent), m_host(Host)
{
    // The thumbnail strip is a second TfrxPreviewWorkspace with IsThumbnail set and zoom 0.1; it
    // and the outline share the left band and start hidden.
    setObjectName(QStringLiteral("Preview"));
    UseReportHints = true;

    m_outline = new QTreeWidget(this);
    m_outline->setObjectName(QStringLiteral("OutlineTree"));
    m_outline->setHeaderHidden(true);
    m_outline->hide();
    m_outlinePopup = new QMenu(this);
    m_outlinePopup->setObjectName(QStringLiteral("OutlinePopup"));
    m_outlinePopup->addAction(frxResourceText(601), this, [this] {
        orv::report::guarded([this] {
            m_outline->collapseAll();
            m_workspace->setFocus();
        });
    });
    m_outlinePopup->addAction(frxResourceText(600), this, [this] {
        orv::report::guarded([this] {
            m_outline->expandAll();
            m_workspace->setFocus();
        });
    });
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_outline, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { m_outlinePopup->popup(m_outline->viewport()->mapToGlobal(at)); });
    QObject::connect(m_outline, &QTreeWidget::itemClicked, this,
                     [this](QTreeWidgetItem* item) { orv::report::guarded([&] { OutlineItemClick(item); }); });

    m_thumbnail = new TfrxPreviewWorkspace(this, this);
    m_thumbnail->setObjectName(QStringLiteral("Thumbnail"));
    m_thumbnail->IsThumbnail = true;
    m_thumbnail->Zoom = 0.1;
    m_thumbnail->hide();

    m_splitter = new TfrxSplitter(this);
    m_splitter->setObjectName(QStringLiteral("Splitter"));
    m_splitter->hide();
    // The splitter reads the band's width and sets it back through SetOutlineWidth; a move
    // rebuilds the layout, since the workspace's width has changed.
    m_splitter->BandWidth = [this] { return m_outlineWidth; };
    m_splitter->OnResizeBand = [this](int w) { SetOutlineWidth(w); };
    m_splitter->OnMove = [this](TfrxSplitter*) { RebuildPageLayout(); };

    m_workspace = new TfrxPreviewWorkspace(this, this);
    m_workspace->setObjectName(QStringLiteral("Workspace"));
    setFocusProxy(m_workspace);

    m_messagePanel = new QWidget(this);
    m_messagePanel->setObjectName(QStringLiteral("MessagePanel"));
    m_messagePanel->setAutoFillBackground(true);
    m_messagePanel->hide();
    m_messageLabel = new QLabel(m_messagePanel);
    m_messageLabel->setGeometry(4, 20, 255, 20);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_cancelButton = new QPushButton(frxStringResources()->Get(QStringLiteral("clCancel")), m_messagePanel);
    m_cancelButton->setGeometry(92, 44, 75, 25);
    m_cancelButton->hide();
    // Cancel asks the report to stop through SetTerminated.
    QObject::connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        if (Report)
            Report->SetTerminated(true);
    });

    m_hintPanel = new TfrxCalloutPanel(this);
    m_hintPanel->setObjectName(QStringLiteral("HintPanel"));
    m_hintPanel->resize(100, 40);
    m_hintPanel->hide();
}

TfrxPreview::~TfrxPreview()
{
    // The report is detached only while it still points at this preview.
    if (Report && Report->Preview() == static_cast<TfrxCustomPreview*>(this))
        Report->SetPreview(nullptr);
}

int TfrxPreview::PageCount() const { return PreviewPages ? PreviewPages->Count() : 0; }

void TfrxPreview::placeChildren()
{
    // The band on the left takes m_outlineWidth, then the 4-pixel splitter, and the workspace the
    // rest, never below 0 wide: in 800 pixels with a band of 180, the splitter sits at 180 and the
    // workspace spans 184 to 800.
    const int h = height();
    int x = 0;
    if (m_outlineVisible) {
        m_outline->setGeometry(0, 0, m_outlineWidth, h);
        x = m_outlineWidth;
    } else if (m_thumbnailVisible) {
        m_thumbnail->setGeometry(0, 0, m_outlineWidth, h);
        x = m_outlineWidth;
    }
    if (!m_splitter->isHidden()) {
        m_splitter->setGeometry(x, 0, 4, h);
        x += 4;
    }
    m_workspace->setGeometry(x, 0, std::max(0, width() - x), h);
}

void TfrxPreview::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    placeChildren();
}

void TfrxPreview::pageChanged() { fire(OnPageChanged, this, m_pageNo); }

// ------------------------------------------------ report-facing

void TfrxPreview::Init()
{
    // Both workspaces draw the same PreviewPages; the report's preview options set the panels and
    // zoom before the layout and outline are built and First goes to the first page.
    m_workspace->PreviewPages = PreviewPages;
    m_thumbnail->PreviewPages = PreviewPages;
    if (Report) {
        const TfrxPreviewOptions* o = Report->PreviewOptions();
        SetOutlineWidth(o->OutlineWidth());
        SetOutlineVisible(o->OutlineVisible());
        SetThumbnailVisible(o->ThumbnailVisible());
        m_zoomMode = o->ZoomMode();
        m_zoom = o->Zoom();
    }
    RebuildPageLayout();
    FillOutlineTree();
    First();
}

void TfrxPreview::Lock()
{
    // Locked workspaces paint only their background and ignore the mouse; RebuildPageLayout does
    // nothing until Unlock.
    m_locked = true;
    m_workspace->Locked = true;
    m_thumbnail->Locked = true;
}

void TfrxPreview::Unlock()
{
    // The pages may have changed while locked, so the layout is rebuilt and both workspaces are
    // repainted.
    HideMessage();
    m_locked = false;
    m_workspace->Locked = false;
    m_thumbnail->Locked = false;
    RebuildPageLayout();
    m_workspace->Repaint();
    m_thumbnail->Repaint();
}

void TfrxPreview::Repaint()
{
    m_workspace->Repaint();
    m_thumbnail->Repaint();
}

// ------------------------------------------------ navigation and zoom

void TfrxPreview::SetPageNo(int Value)
{
    // The page is clamped to 1..PageCount: 7 of 5 pages gives 5, 0 gives 1; with no pages the
    // bound is 0 and nothing changes. The earlier m_settingPage is restored afterwards so that
    // nested calls keep their caller's value.
    Value = std::min(std::max(Value, 1), PageCount());
    if (Value < 1)
        return;
    m_pageNo = Value;
    m_workspace->PageNo = Value;
    m_thumbnail->PageNo = Value;
    if (PreviewPages)
        PreviewPages->CurPreviewPage = Value;
    const bool wasSetting = m_settingPage;
    m_settingPage = true;
    always(
        [&] {
            m_workspace->ScrollToPage(Value);
            m_thumbnail->ScrollToPage(Value);
        },
        [&] { m_settingPage = wasSetting; });
    m_workspace->Repaint();
    m_thumbnail->Repaint();
    pageChanged();
}

void TfrxPreview::SetPosition(int PageN, int Top)
{
    // The workspace scrolls first under m_settingPage, then the number is set, and the thumbnails
    // scroll to the page's top on their own.
    PageN = std::max(1, std::min(PageN, PageCount()));
    if (PageN < 1)
        return;
    // The page gone to is the current one, even when the place lies low on it and the
    // next page's top shows above the middle of the view.
    const bool wasSetting = m_settingPage;
    m_settingPage = true;
    always([&] { m_workspace->SetPosition(PageN, Top); }, [&] { m_settingPage = wasSetting; });
    m_pageNo = PageN;
    m_workspace->PageNo = m_thumbnail->PageNo = PageN;
    if (PreviewPages)
        PreviewPages->CurPreviewPage = PageN;
    m_settingPage = true;
    always([&] { m_thumbnail->ScrollToPage(PageN); }, [&] { m_settingPage = wasSetting; });
    Repaint();
    pageChanged();
}

int TfrxPreview::GetTopPosition() const { return m_workspace->GetTopPosition(); }

void TfrxPreview::SetZoom(double Value)
{
    // The zoom is clamped to 0.25..5, so 7 gives 5; setting it leaves whole-page and page-width
    // modes, which would otherwise compute their own.
    m_zoom = std::min(5.0, std::max(0.25, Value));
    m_zoomMode = zmDefault;
    RebuildPageLayout();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode Value)
{
    m_zoomMode = Value;
    RebuildPageLayout();
}

void TfrxPreview::MouseWheelScroll(int Delta, bool Horz, bool Zoom)
{
    // A step of the wheel moves the zoom by 0.1, kept at 0.3 or more (0.35 down gives 0.3), or
    // scrolls 20 pixels; only Delta's sign counts.
    if (Delta == 0)
        return;
    const int sign = Delta > 0 ? 1 : -1;
    if (Zoom) {
        double z = m_zoom + sign / 10.0;
        if (z < 0.3)
            z = 0.3;
        SetZoom(z);
    } else if (Horz) {
        m_workspace->SetHorzPosition(m_workspace->HorzPosition() - sign * 20);
    } else {
        m_workspace->SetVertPosition(m_workspace->VertPosition() - sign * 20);
    }
}

void TfrxPreview::RebuildPageLayout()
{
    // Nothing is laid out while locked, with no pages, or when the current page's size has no
    // height.
    if (m_locked || PageCount() == 0 || !PreviewPages)
        return;
    const QPoint size = PreviewPages->GetPageSize(m_pageNo - 1);
    if (size.y() == 0)
        return;
    const double w = size.x(), h = size.y();
    // The place of the view's top within the current page, as a share of its height:
    // the new layout shows the same place of the same page, whatever the zoom.
    double share = 0;
    // From a view at 590 over a page topped at 100 and 1000 high, share is (590+10-100)/1000 =
    // 0.5; capping it at 0.99 keeps the view's top within that page.
    if (m_pageNo >= 1 && m_pageNo <= m_workspace->PageList().Count()) {
        const TfrxPageItem& was = m_workspace->PageList().Items(m_pageNo - 1);
        if (was.Height > 0)
            share = std::clamp((m_workspace->VertPosition() + 10 - was.OffsetY) / double(was.Height), 0.0, 0.99);
    }
    // The page's shape is weighed against the preview's: a taller one fits the workspace's height,
    // a wider one its width, with 26 pixels spare. A 794 by 1123 page in 800 by 600 gives 1123/600
    // >= 794/800, so the zoom is (workspace height - 26)/1123.
    if (m_zoomMode == zmWholePage && w > 0) {
        if (h / std::max(1, height()) >= w / std::max(1, width()))
            m_zoom = (m_workspace->height() - 26) / h;
        else
            m_zoom = (m_workspace->width() - 26) / w;
    } else if (m_zoomMode == zmPageWidth && w > 0) {
        m_zoom = (m_workspace->width() - 26) / w;
    }
    m_workspace->Zoom = m_zoom;
    m_thumbnail->Zoom = 0.1;
    m_workspace->ClearPageList();
    m_thumbnail->ClearPageList();
    // While a report is being prepared the thumbnail list stays empty, cleared above and not
    // refilled.
    for (int i = 0; i < PageCount(); ++i) {
        const QPoint s = PreviewPages->GetPageSize(i);
        m_workspace->AddPage(s.x(), s.y());
        if (!m_running)
            m_thumbnail->AddPage(s.x(), s.y());
    }
    m_workspace->CalcPageBounds(rnd(m_workspace->width() - 26));
    if (!m_running)
        m_thumbnail->CalcPageBounds(rnd(m_thumbnail->width() - 26));
    // The current page stays the one in view: scrolling done here never picks another.
    const bool wasSetting = m_settingPage;
    m_settingPage = true;
    always(
        [&] {
            m_workspace->UpdateScrollRanges();
            m_thumbnail->UpdateScrollRanges();
            m_workspace->SetHorzPosition(m_workspace->HorzPosition());
            // Whole-page mode puts the current page's top at the view's top; other modes put back
            // the share measured before, at the new zoom.
            const int current = std::clamp(m_pageNo, 1, m_workspace->PageList().Count());
            const TfrxPageItem& now = m_workspace->PageList().Items(current - 1);
            if (m_zoomMode == zmWholePage) // the whole page, its top 10 pixels below the view's top
                m_workspace->SetVertPosition(now.OffsetY - 10);
            else
                m_workspace->SetVertPosition(now.OffsetY - 10 + rnd(share * now.Height));
        },
        [&] { m_settingPage = wasSetting; });
    // RefreshReport repaints by itself when its work ends, so no repaint happens here while it
    // runs.
    if (!m_refreshing) {
        m_workspace->Repaint();
        m_thumbnail->Repaint();
    }
    if (m_host)
        m_host->ShowZoomText();
}

// ------------------------------------------------ panels

void TfrxPreview::SetOutlineVisible(bool Value) { showSidePanels(Value, Value ? false : m_thumbnailVisible); }

// Showing one panel hides the other; hiding one leaves the other as it was, so
// SetThumbnailVisible(true) hides the outline.
void TfrxPreview::SetThumbnailVisible(bool Value) { showSidePanels(Value ? false : m_outlineVisible, Value); }

void TfrxPreview::showSidePanels(bool Outline, bool Thumbnails)
{
    // The outline and the thumbnails share the left band: at most one of them shows, and
    // the splitter with it.
    const bool changed = Outline != m_outlineVisible || Thumbnails != m_thumbnailVisible;
    // thumbnailsShown is taken before the flags change: true only when the thumbnails come into
    // view, which re-sets their scroll positions.
    const bool thumbnailsShown = Thumbnails && !m_thumbnailVisible;
    m_outlineVisible = Outline;
    m_thumbnailVisible = Thumbnails;
    m_outline->setVisible(m_outlineVisible);
    m_thumbnail->setVisible(m_thumbnailVisible);
    m_splitter->setVisible(m_outlineVisible || m_thumbnailVisible);
    placeChildren();
    if (thumbnailsShown) {
        m_thumbnail->SetHorzPosition(m_thumbnail->HorzPosition());
        m_thumbnail->SetVertPosition(m_thumbnail->VertPosition());
    }
    if (m_host) {
        m_host->SetOutlineDown(m_outlineVisible);
        m_host->SetThumbnailsDown(m_thumbnailVisible);
    }
    if (changed)
        RebuildPageLayout();
}

void TfrxPreview::SetOutlineWidth(int Value)
{
    // Only the geometry changes here; the layout is rebuilt when the splitter reports its move.
    m_outlineWidth = Value;
    placeChildren();
}

void TfrxPreview::FillOutlineTree()
{
    // The outline walks a cursor: LevelRoot, LevelDown and LevelUp move it, and Count and GetItem
    // read the level it is on, so each LevelDown is matched by a LevelUp before the next GetItem.
    // Each node keeps its 1-based page in UserRole and its top in UserRole+1.
    m_outline->setUpdatesEnabled(false);
    m_outline->clear();
    TfrxCustomOutline* outline = PreviewPages ? PreviewPages->Outline() : nullptr;
    if (outline) {
        outline->LevelRoot();
        std::function<void(QTreeWidgetItem*)> fill = [&](QTreeWidgetItem* parent) {
            for (int i = 0; i < outline->Count(); ++i) {
                QString text;
                int page = 0, top = 0;
                outline->GetItem(i, text, page, top);
                auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_outline);
                node->setText(0, text);
                node->setData(0, Qt::UserRole, page + 1);
                node->setData(0, Qt::UserRole + 1, double(top));
                outline->LevelDown(i);
                fill(node);
                outline->LevelUp();
            }
        };
        fill(nullptr);
        if (Report && Report->PreviewOptions()->OutlineExpand())
            m_outline->expandAll();
    }
    m_outline->setUpdatesEnabled(true);
}

void TfrxPreview::OutlineItemClick(QTreeWidgetItem* Item)
{
    // Goes to the node's page and top through SetPosition, then gives the focus back to the
    // workspace.
    if (!Item)
        return;
    SetPosition(Item->data(0, Qt::UserRole).toInt(), int(Item->data(0, Qt::UserRole + 1).toDouble()));
    m_workspace->setFocus();
}

// ------------------------------------------------ commands

void TfrxPreview::Print()
{
    // Printing starts from the current page; Unlock runs however the print ends, hiding any
    // message and rebuilding the layout.
    if (m_running || !PreviewPages)
        return;
    PreviewPages->CurPreviewPage = m_pageNo;
    always([&] { PreviewPages->Print(); }, [&] { Unlock(); });
}

void TfrxPreview::Export(TfrxCustomExportFilter* Filter)
{
    // A text export of a dot-matrix report is done by the dot-matrix filter when one exists.
    if (m_running || !PreviewPages || !Filter)
        return;
    PreviewPages->CurPreviewPage = m_pageNo;
    if (Report && Report->DotMatrixReport() && frxDotMatrixExportFilter() &&
        Filter->classInfo().name() == QLatin1String("TfrxTextExport"))
        Filter = frxDotMatrixExportFilter();
    always([&] { PreviewPages->Export(Filter); }, [&] { Unlock(); });
}

namespace {
QString preparedReportFilter()
{
    // The filter is a description and a pattern separated by |.
    return frxStringResources()->Get(QStringLiteral("clFP3files")) + QStringLiteral(" (*.fp3)|*.fp3");
}
} // namespace

void TfrxPreview::SaveToFile()
{
    // The name chosen always gets the .fp3 extension: report.txt becomes report.fp3, and a.b.fp3
    // stays a.b.fp3.
    if (m_running)
        return;
    const std::optional<QString> name = orv::report::saveDialog().saveFile(frxResourceText(106), preparedReportFilter());
    if (!name)
        return;
    m_workspace->Repaint();
    const QFileInfo info(*name);
    SaveToFile(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".fp3"));
}

void TfrxPreview::SaveToFile(const QString& FileName)
{
    // The message shown here stays until Unlock hides it, whether or not the save succeeds.
    if (m_running || !PreviewPages)
        return;
    Lock();
    always(
        [&] {
            ShowMessage(frxStringResources()->Get(QStringLiteral("clSaving")));
            PreviewPages->SaveToFile(FileName);
        },
        [&] { Unlock(); });
}

void TfrxPreview::LoadFromFile()
{
    if (m_running)
        return;
    orv::platform::ui::OpenFileRequest request;
    request.title = frxResourceText(104);
    request.filter = preparedReportFilter();
    const std::optional<QString> name = orv::platform::ui::fileDialog().openFile(request);
    if (!name)
        return;
    m_workspace->Repaint();
    LoadFromFile(*name);
}

void TfrxPreview::LoadFromFile(const QString& FileName)
{
    // Unlock comes before SetPageNo so that the page is chosen in a rebuilt layout.
    if (m_running || !PreviewPages)
        return;
    Lock();
    // A file that cannot be read leaves the report shown before, at the same page.
    bool loaded = false;
    always(
        [&] {
            ShowMessage(frxStringResources()->Get(QStringLiteral("clLoading")));
            PreviewPages->LoadFromFile(FileName, false);
            loaded = true;
        },
        [&] {
            if (loaded) {
                m_pageNo = 1;
                m_workspace->PageNo = m_thumbnail->PageNo = 1;
                FillOutlineTree();
            }
            Unlock();
            SetPageNo(loaded ? 1 : m_pageNo);
        });
}

void TfrxPreview::PageSetupDlg()
{
    // Dialogs are refused while a report is being prepared or with no current page; nothing
    // applies unless the dialog ends with OK.
    if (m_running || !PreviewPages)
        return;
    TfrxReportPage* page = PreviewPages->GetPage(m_pageNo - 1);
    if (!page)
        return;
    auto form = std::make_unique<TfrxPageSettingsForm>(nullptr);
    form->SetPage(page);
    form->SetReport(Report);
    form->FormShow();
    if (form->showModal() != orv::platform::ui::mrOk)
        return;
    // A rebuild copies the current page's orientation, paper and margins to every report page of
    // type TfrxReportPage and prepares the report again; otherwise only the current prepared page
    // is modified.
    if (form->NeedRebuild()) {
        if (!Report)
            return;
        for (int i = 0; i < Report->PagesCount(); ++i) {
            auto* target = dynamic_cast<TfrxReportPage*>(Report->GetPages(i));
            if (!target)
                continue;
            target->SetOrientation(page->Orientation());
            target->SetPaperWidth(page->PaperWidth());
            target->SetPaperHeight(page->PaperHeight());
            target->SetPaperSize(page->PaperSize());
            target->SetLeftMargin(page->LeftMargin());
            target->SetRightMargin(page->RightMargin());
            target->SetTopMargin(page->TopMargin());
            target->SetBottomMargin(page->BottomMargin());
        }
        Report->PrepareReport(true);
    } else {
        Lock();
        always([&] { PreviewPages->ModifyPage(m_pageNo - 1, page); }, [&] { Unlock(); });
    }
}

void TfrxPreview::Edit()
{
    // Editing a page needs a designer, which this program does not have: the report
    // answers that nothing was changed, and the page stays as it is.
    try {
        // Exceptions from here are swallowed, so a failed edit leaves the preview as it is.
        if (!Report || !PreviewPages || !PreviewPages->GetPage(m_pageNo - 1))
            return;
        if (Report->DesignPreviewPage()) {
            Lock();
            always([&] { PreviewPages->ModifyPage(m_pageNo - 1, PreviewPages->GetPage(m_pageNo - 1)); },
                   [&] { Unlock(); });
        }
    } catch (...) {
    }
}

void TfrxPreview::DesignTemplate()
{
    if (Report)
        Report->DesignReport(true, false);
}

void TfrxPreview::Clear()
{
    // RebuildPageLayout does nothing with no pages, so the layout lists and scroll ranges are
    // emptied here by hand; the thumbnail ranges only when it shows.
    if (m_running || !PreviewPages)
        return;
    Lock();
    always([&] { PreviewPages->Clear(); }, [&] { Unlock(); });
    m_workspace->ClearPageList();
    m_thumbnail->ClearPageList();
    FillOutlineTree();
    m_pageNo = 1;
    m_workspace->PageNo = m_thumbnail->PageNo = 1;
    m_workspace->SetHorzRange(0);
    m_workspace->SetVertRange(0);
    if (m_thumbnail->isVisible()) {
        m_thumbnail->SetHorzRange(0);
        m_thumbnail->SetVertRange(0);
    }
    Repaint();
}

void TfrxPreview::AddPage()
{
    // AddEmptyPage gets the current page's 0-based index; the layout is rebuilt before the page
    // number is applied again.
    if (m_running || !PreviewPages)
        return;
    PreviewPages->AddEmptyPage(m_pageNo - 1);
    RebuildPageLayout();
    SetPageNo(m_pageNo);
}

void TfrxPreview::DeletePage()
{
    // After the delete, a page number at or past the new count and above 1 steps back one: on page
    // 5 of 5, four remain and page 4 becomes current.
    if (m_running || !PreviewPages)
        return;
    PreviewPages->DeletePage(m_pageNo - 1);
    if (m_pageNo >= PageCount() && m_pageNo > 1) {
        --m_pageNo;
        m_workspace->PageNo = m_thumbnail->PageNo = m_pageNo;
        PreviewPages->CurPreviewPage = m_pageNo;
    }
    RebuildPageLayout();
    pageChanged();
}

void TfrxPreview::RefreshReport()
{
    // The scroll offset and page are kept across the refresh; m_refreshing makes the progress
    // callbacks leave the preview alone while the report is prepared again.
    if (!Report)
        return;
    const QPoint offset = m_workspace->Offset();
    const int remembered = m_pageNo;
    Lock();
    m_refreshing = true;
    always(
        [&] {
            Report->PrepareReport(true);
            // The preview and thumbnails are unlocked so RebuildPageLayout runs, while the main
            // workspace stays locked and paints nothing until the end.
            m_locked = false;
            m_thumbnail->Locked = false;
            m_pageNo = PageCount() < remembered ? 1 : remembered;
            m_workspace->PageNo = m_thumbnail->PageNo = m_pageNo;
            RebuildPageLayout();
            FillOutlineTree();
        },
        [&] {
            Unlock();
            m_refreshing = false;
            const bool was = m_settingPage;
            m_settingPage = true;
            // The old offset is restored under m_settingPage, so that scroll does not pick another
            // current page.
            m_workspace->SetHorzPosition(offset.x());
            m_workspace->SetVertPosition(offset.y());
            m_settingPage = was;
            m_workspace->Locked = false;
            Repaint();
        });
    // A report that came back shorter than the page kept goes to page 1.
    if (PageCount() < remembered)
        SetPageNo(1);
}

void TfrxPreview::Cancel()
{
    // Cancel only acts while a report is being prepared.
    if (m_running && Report)
        Report->SetTerminated(true);
}

void TfrxPreview::ShowMessage(const QString& S)
{
    // A 260 by 75 panel, centred across and a third of the way down; repaint draws it at once
    // instead of queueing it.
    m_messagePanel->setGeometry((width() - 260) / 2, (height() - 75) / 3, 260, 75);
    m_messageLabel->setText(S);
    m_messagePanel->show();
    m_messagePanel->raise();
    m_messagePanel->repaint();
}

void TfrxPreview::HideMessage()
{
    m_messagePanel->hide();
    m_cancelButton->hide();
}

void TfrxPreview::ShowHint(const QRectF& aRect, const QString& Text)
{
    // The tip is on top, 23 wide and 11 long; the panel is centred under the bottom of aRect,
    // which is in content coordinates, and sized to the text wrapped within 200 pixels plus the
    // tip and 10 pixels.
    m_hintPanel->SetCallout(TfrxCalloutPanel::Top, 23, 11);
    m_hintPanel->SetLabelMargins(0, 0);
    const int left = rnd(aRect.center().x() - m_hintPanel->width() / 2.0);
    const QSize text = m_hintPanel->MeasureText(Text, 200, 1000);
    const QPoint at = m_workspace->Content()->mapTo(this, QPoint(left, rnd(aRect.bottom())));
    m_hintPanel->setGeometry(at.x(), at.y(), text.width() + 6, text.height() + m_hintPanel->CalloutLength() + 10);
    m_hintPanel->Label()->setText(Text);
    m_hintPanel->show();
    m_hintPanel->raise();
}

void TfrxPreview::HideHint() { m_hintPanel->hide(); }

// ------------------------------------------------ progress

void TfrxPreview::InternalOnProgressStart(TfrxReport*, TfrxProgressType, int)
{
    // A refresh keeps what is shown; otherwise the pages and drill state are cleared and m_running
    // turns away commands that change pages.
    if (m_refreshing)
        return;
    Clear();
    if (Report)
        Report->DrillState()->Clear();
    m_running = true;
    if (m_host)
        m_host->UpdateCommandStates();
}

void TfrxPreview::InternalOnProgress(TfrxReport*, TfrxProgressType, int Progress)
{
    // During a refresh only the page number is reported.
    if (m_refreshing) {
        pageChanged();
        return;
    }
    // In the final pass Progress is taken as the 0-based index of the page just made, and the
    // first 50 pages are added to the layout as they come.
    const bool final = PreviewPages && PreviewPages->Engine && PreviewPages->Engine->FinalPass;
    if (final && Progress < 50) {
        const QPoint size = PreviewPages->GetPageSize(Progress);
        m_workspace->AddPage(size.x(), size.y());
        m_workspace->CalcPageBounds(rnd(m_workspace->width()) - 26);
    }
    // Progress 0 or 1 shows the first page; a 0 also tells the host that preparation started.
    if (Progress == 0 || Progress == 1) {
        SetPageNo(1);
        if (final)
            RebuildPageLayout();
        if (Progress == 0 && m_host)
            m_host->PreparationStarted();
    } else {
        pageChanged();
        if (final)
            m_workspace->UpdateScrollRanges();
    }
    // Events are processed so that the pages show and Cancel can be clicked while the report is
    // being prepared.
    QCoreApplication::processEvents();
}

void TfrxPreview::InternalOnProgressStop(TfrxReport*, TfrxProgressType, int)
{
    // With preparation over, the layout and thumbnails are built in full and the outline is
    // filled.
    if (m_refreshing)
        return;
    m_running = false;
    pageChanged();
    m_workspace->UpdateScrollRanges();
    m_thumbnail->UpdateScrollRanges();
    RebuildPageLayout();
    FillOutlineTree();
    if (m_host)
        m_host->PreparationStopped();
}

// ------------------------------------------------ keys

void TfrxPreview::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+P, Ctrl+S and Ctrl+O work only when the report's preview buttons include print, save or
    // load; any other key goes to QWidget.
    if (Report && (e->modifiers() & Qt::ControlModifier)) {
        const TfrxPreviewButtons buttons = Report->PreviewOptions()->Buttons();
        if (e->key() == Qt::Key_P && buttons.contains(pbPrint)) {
            orv::report::guarded([this] { Print(); });
            return;
        }
        if (e->key() == Qt::Key_S && buttons.contains(pbSave)) {
            orv::report::guarded([this] { SaveToFile(); });
            return;
        }
        if (e->key() == Qt::Key_O && buttons.contains(pbLoad)) {
            orv::report::guarded([this] { LoadFromFile(); });
            return;
        }
    }
    QWidget::keyPressEvent(e);
}

} // namespace orv::report
