/*
 * Draws shapes, images and text onto a QPainter using the public stroke, fill, font and
 * letter-spacing fields that callers set beforehand. Each drawing call checks ready(), applies the
 * current pen or brush with the given opacity, and draws. Text is split by paragraphs() and
 * layoutSpans() into lines, which fillText() aligns and drawTextLine() draws glyph by glyph: as a
 * glyph run with a device font on printers and PDF, or as filled outlines elsewhere. saveState()
 * and restoreState() keep m_depth in step with the painter's save stack, and the destructor
 * unwinds any saves still open. The text face is cached and looked up again only when the font's
 * family, bold or italic flag changes.
 */
#include "platform/core/canvas.h"

#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace orv::platform {

namespace {

// The value is read as 0xAARRGGBB, with alpha in the top byte.
QColor toColor(quint32 argb) { return QColor::fromRgba(argb); }

// Dash patterns in units of the stroke thickness.
QList<qreal> dashPattern(StrokeDash dash)
{
    // Qt scales these lengths by the pen width, so a Dash stroke 2 wide draws 6 on and 2 off;
    // applyPen() never asks for Solid, and it yields an empty pattern.
    switch (dash) {
    case StrokeDash::Dash:
        return {3, 1};
    case StrokeDash::Dot:
        return {1, 1};
    case StrokeDash::DashDot:
        return {3, 1, 1, 1};
    case StrokeDash::DashDotDot:
        return {3, 1, 1, 1, 1, 1};
    case StrokeDash::Solid:
        break;
    }
    return {};
}

// Splits at CR LF, CR, LF and U+2028: where each paragraph starts and ends.
std::vector<TextSpan> paragraphs(const QString& text)
{
    std::vector<TextSpan> out;
    qsizetype start = 0;
    const auto* chars = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i];
        // One test passes nearly every character: all breaks are below 0x0E or at 0x2028.
        if (c > u'\r' && c != u'\x2028')
            continue;
        // Characters up to CR that are not breaks, such as a tab, pass the test above and are
        // skipped here.
        if (c == u'\r' || c == u'\n' || c == u'\x2028') {
            out.push_back({start, i - start});
            // CR LF counts as one break; skipping the LF keeps it from closing an empty paragraph
            // of its own.
            if (c == u'\r' && i + 1 < text.size() && chars[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // The last paragraph is always pushed, so empty text gives one span {0,0}, and "a\r\nb" gives
    // {0,1} and {3,1}.
    out.push_back({start, text.size() - start});
    return out;
}

} // namespace

// A null painter is accepted; smooth image scaling starts on, and drawBitmap() turns it off only
// for its own draw.
Canvas::Canvas(QPainter* painter, bool printer) : m_painter(painter), m_printer(printer)
{
    if (m_painter) {
        m_painter->setRenderHint(QPainter::Antialiasing, true);
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    }
}

Canvas::~Canvas()
{
    // Each saveState() not yet matched is restored here.
    while (m_depth > 0)
        restoreState();
}

void Canvas::applyPen(double opacity)
{
    QPen pen(toColor(strokeColor));
    // A negative thickness is clamped to 0, which Qt draws as a cosmetic line one pixel wide.
    pen.setWidthF(strokeThickness > 0 ? strokeThickness : 0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (strokeDash != StrokeDash::Solid)
        pen.setDashPattern(dashPattern(strokeDash));
    m_painter->setPen(pen);
    // The brush is cleared so a stroke never fills, even after a fill left a brush set.
    m_painter->setBrush(Qt::NoBrush);
    m_painter->setOpacity(opacity);
}

void Canvas::applyBrush(double opacity)
{
    // The pen is cleared so a fill draws no outline in the stroke color.
    m_painter->setPen(Qt::NoPen);
    m_painter->setBrush(toColor(fillColor));
    m_painter->setOpacity(opacity);
}

void Canvas::drawLine(const QPointF& a, const QPointF& b, double opacity)
{
    if (!ready())
        return;
    applyPen(opacity);
    m_painter->drawLine(a, b);
}

void Canvas::fillRect(const QRectF& r, double xRadius, double yRadius, double opacity)
{
    if (!ready())
        return;
    applyBrush(opacity);
    if (xRadius > 0 || yRadius > 0)
        m_painter->drawRoundedRect(r, xRadius, yRadius);
    else
        m_painter->drawRect(r);
}

void Canvas::drawRect(const QRectF& r, double xRadius, double yRadius, double opacity)
{
    if (!ready())
        return;
    applyPen(opacity);
    if (xRadius > 0 || yRadius > 0)
        m_painter->drawRoundedRect(r, xRadius, yRadius);
    else
        m_painter->drawRect(r);
}

void Canvas::fillEllipse(const QRectF& r, double opacity)
{
    if (!ready())
        return;
    applyBrush(opacity);
    m_painter->drawEllipse(r);
}

void Canvas::drawEllipse(const QRectF& r, double opacity)
{
    if (!ready())
        return;
    applyPen(opacity);
    m_painter->drawEllipse(r);
}

void Canvas::fillPolygon(const QPolygonF& p, double opacity)
{
    if (!ready())
        return;
    applyBrush(opacity);
    // Where the polygon crosses itself, the winding rule decides which overlapping areas are
    // filled.
    m_painter->drawPolygon(p, Qt::WindingFill);
}

void Canvas::drawPolygon(const QPolygonF& p, double opacity)
{
    if (!ready())
        return;
    applyPen(opacity);
    m_painter->drawPolygon(p, Qt::WindingFill);
}

void Canvas::drawBitmap(const QImage& image, const QRectF& source, const QRectF& target, double opacity,
                        bool highSpeed)
{
    if (!ready() || image.isNull())
        return;
    m_painter->setOpacity(opacity);
    // highSpeed trades smooth scaling for nearest-pixel sampling for this one image, and the hint
    // is set back on afterwards.
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
    m_painter->drawImage(target, image, source);
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void Canvas::clear(quint32 color)
{
    if (!ready())
        return;
    // Transform, clip and composition changes stay inside save/restore; Source mode writes the
    // color with its alpha instead of blending, so a transparent color clears to transparent.
    m_painter->save();
    m_painter->resetTransform();
    m_painter->setClipping(false);
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    // The area is in device pixels, because the transform was reset.
    const QRect all(0, 0, m_painter->device()->width(), m_painter->device()->height());
    m_painter->fillRect(all, toColor(color));
    m_painter->restore();
}

void Canvas::saveState()
{
    if (!ready())
        return;
    m_painter->save();
    ++m_depth;
}

void Canvas::restoreState()
{
    // A restore without a matching save is ignored, so the painter's stack is never popped below
    // what saveState() pushed.
    if (!ready() || m_depth == 0)
        return;
    m_painter->restore();
    --m_depth;
}

void Canvas::intersectClipRect(const QRectF& r)
{
    if (!ready())
        return;
    // The first clip replaces the absence of one, and later clips only narrow it; restoreState()
    // is the way back to a wider clip.
    m_painter->setClipRect(r, m_painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

QTransform Canvas::matrix() const { return ready() ? m_painter->worldTransform() : QTransform(); }

void Canvas::setMatrix(const QTransform& m)
{
    if (ready())
        m_painter->setWorldTransform(m);
}

// ---------------------------------------------------------------- text

const TextFace& Canvas::face() const
{
    // Asked for each measure of each line: the same font as before costs no lookup.
    if (!m_face || font.family != m_faceKey || font.bold != m_faceBold || font.italic != m_faceItalic) {
        m_face = TextFace::find(font.family, font.bold, font.italic);
        m_faceKey = font.family;
        m_faceBold = font.bold;
        m_faceItalic = font.italic;
    }
    return *m_face;
}

double Canvas::textWidth(const QString& text) const
{
    const double width = face().textWidth(text, font.size);
    // For example, "ab" 10 wide with a spacing of 1 measures 12.
    if (letterSpacing == 0)
        return width;
    // Once after each character, a pair of surrogates being one.
    qsizetype characters = 0;
    for (QChar c : text)
        characters += c.isLowSurrogate() ? 0 : 1;
    return width + letterSpacing * double(characters);
}

double Canvas::lineHeight() const
{
    const TextFace& f = face();
    // A face with no data falls back to the font size for both line height and baseline.
    if (f.isEmpty())
        return font.size;
    // Font units are scaled to points: an ascender of 800, a descender of 200 and a gap of 0 at
    // 1000 units per em and size 10 give 10.
    return double(f.ascender() + f.descender() + f.lineGap()) * font.size / f.unitsPerEm();
}

double Canvas::baseline() const
{
    const TextFace& f = face();
    if (f.isEmpty())
        return font.size;
    return double(f.ascender()) * font.size / f.unitsPerEm();
}

std::vector<TextSpan> Canvas::layoutSpans(const QString& text, double width, bool wordWrap) const
{
    std::vector<TextSpan> paras = paragraphs(text);
    // Without wrapping, each paragraph is one line, however wide.
    if (!wordWrap)
        return paras;
    std::vector<TextSpan> lines;
    lines.reserve(paras.size());
    for (const TextSpan& para : paras) {
        const QStringView p = QStringView(text).mid(para.start, para.length);
        // A paragraph that fits is kept whole, its blanks included.
        if (textWidth(p.toString()) <= width) {
            lines.push_back(para);
            continue;
        }
        // Greedy: as many words as fit; the blanks where a line breaks belong to neither
        // line.
        // Tabs part words as blanks do (a tab is drawn as a blank).
        auto blank = [&](qsizetype k) { return p[k] == u' ' || p[k] == u'\t'; };
        // On each pass, i is where the blanks before the next word start, word is where the word
        // starts and j is where it ends.
        qsizetype lineStart = 0, i = 0;
        bool words = false; // the line so far holds more than blanks
        while (i < p.size()) {
            qsizetype word = i;
            while (word < p.size() && blank(word))
                ++word;
            qsizetype j = word;
            while (j < p.size() && !blank(j))
                ++j;
            // The line is measured with the next word added. For "aa bb", when only "aa" fits,
            // {0,2} is pushed and the next line starts at 3. A first word wider than width stays
            // alone on its line.
            if (words && textWidth(p.mid(lineStart, j - lineStart).toString()) > width) {
                lines.push_back({para.start + lineStart, i - lineStart});
                lineStart = word;
                // Blanks with no word after them leave words false, so the next word cannot break
                // the line there.
                words = j > word;
            } else {
                words = words || j > word;
            }
            i = j;
        }
        // The rest is always pushed, so each paragraph gives at least one line.
        lines.push_back({para.start + lineStart, p.size() - lineStart});
    }
    return lines;
}

std::vector<QString> Canvas::layoutLines(const QString& text, double width, bool wordWrap) const
{
    const std::vector<TextSpan> spans = layoutSpans(text, width, wordWrap);
    std::vector<QString> lines;
    lines.reserve(spans.size());
    for (const TextSpan& s : spans)
        // A text of one line (a list's cell, the common case) is handed on shared.
        lines.push_back(s.start == 0 && s.length == text.size() ? text : text.mid(s.start, s.length));
    return lines;
}

QRectF Canvas::measureText(const QRectF& r, const QString& text, bool wordWrap, TextAlign horz,
                           TextAlign vert) const
{
    const std::vector<QString> lines = layoutLines(text, r.width(), wordWrap);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, textWidth(line));
    // The height counts every line, empty ones too; the width is the widest line, which can exceed
    // r.width() when a word does not fit.
    const double height = double(lines.size()) * lineHeight();
    double x = r.left(), y = r.top();
    // Trailing means the right edge horizontally and the bottom vertically; centring gives a
    // negative offset when the text is wider or taller than r.
    if (horz == TextAlign::Center)
        x += (r.width() - width) / 2;
    else if (horz == TextAlign::Trailing)
        x = r.right() - width;
    if (vert == TextAlign::Center)
        y += (r.height() - height) / 2;
    else if (vert == TextAlign::Trailing)
        y = r.bottom() - height;
    return QRectF(x, y, width, height);
}

void Canvas::fillText(const QRectF& r, const QString& text, bool wordWrap, double opacity, TextAlign horz,
                      TextAlign vert)
{
    const std::vector<QString> lines = layoutLines(text, r.width(), wordWrap);
    const double pitch = lineHeight();
    const double height = double(lines.size()) * pitch;
    double y = r.top();
    if (vert == TextAlign::Center)
        y += (r.height() - height) / 2;
    else if (vert == TextAlign::Trailing)
        y = r.bottom() - height;
    // Each line is aligned on its own, while the block as a whole is placed vertically once; y is
    // the line's top, and drawTextLine() adds the baseline.
    for (const QString& line : lines) {
        const double w = textWidth(line);
        double x = r.left();
        if (horz == TextAlign::Center)
            x += (r.width() - w) / 2;
        else if (horz == TextAlign::Trailing)
            x = r.right() - w;
        drawTextLine(QPointF(x, y), line, opacity);
        y += pitch;
    }
}

void Canvas::drawTextLine(const QPointF& topLeft, const QString& text, double opacity)
{
    if (!ready() || text.isEmpty())
        return;
    const TextFace& f = face();
    if (f.isEmpty())
        return;
    // This converts font units to points, for example size 12 at 1000 units per em gives 0.012.
    const double scale = font.size / f.unitsPerEm();
    const double base = topLeft.y() + baseline();
    const std::vector<TextFace::Glyph> glyphs = f.glyphs(text);
    double x = topLeft.x();
    m_painter->setOpacity(opacity);

    // A printer gets the text as text with its font, at the very positions the outlines
    // would take, so paper matches the preview and the spooled file stays small and
    // searchable. Screens and bitmaps fill the outlines.
    const QRawFont deviceFont = onPagedDevice() ? f.deviceFont(font.size) : QRawFont();
    // Without a valid device font, the outlines are filled instead, for example on screens and
    // bitmaps.
    if (deviceFont.isValid()) {
        QList<quint32> ids;
        QList<QPointF> positions;
        ids.reserve(qsizetype(glyphs.size()));
        positions.reserve(qsizetype(glyphs.size()));
        for (const TextFace::Glyph& g : glyphs) {
            ids.append(g.id);
            // Positions are relative to the run's origin at topLeft.x() on the baseline, and they
            // advance as the outline branch does, so both branches place glyphs alike.
            positions.append(QPointF(x - topLeft.x(), 0));
            x += g.advance * scale + letterSpacing;
        }
        if (!ids.isEmpty()) {
            QGlyphRun run;
            run.setRawFont(deviceFont);
            run.setGlyphIndexes(ids);
            run.setPositions(positions);
            // A glyph run is drawn with the pen, so the fill color goes on the pen.
            m_painter->setPen(toColor(fillColor));
            m_painter->setBrush(Qt::NoBrush);
            m_painter->drawGlyphRun(QPointF(topLeft.x(), base), run);
        }
    } else {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (const TextFace::Glyph& g : glyphs) {
            const QPainterPath outline = f.outline(g.id);
            if (!outline.isEmpty())
                path.addPath(QTransform(scale, 0, 0, scale, x, base).map(outline));
            x += g.advance * scale + letterSpacing;
        }
        m_painter->fillPath(path, toColor(fillColor));
    }
    // x has reached the end of the line, so the bars span the drawn width, letter spacing
    // included.
    for (const QRectF& bar : decorationBars(topLeft, x - topLeft.x()))
        m_painter->fillRect(bar, toColor(fillColor));
}

bool Canvas::onPagedDevice() const
{
    const QPaintDevice* device = m_painter->device();
    // A printer device or a PDF engine counts as paged.
    if (device && device->devType() == QInternal::Printer)
        return true;
    const QPaintEngine* engine = m_painter->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

std::vector<QRectF> Canvas::decorationBars(const QPointF& topLeft, double width) const
{
    std::vector<QRectF> bars;
    const TextFace& f = face();
    if (f.isEmpty())
        return bars;
    // Bars of the face's own position and thickness.
    const double scale = font.size / f.unitsPerEm();
    const double base = topLeft.y() + baseline();
    auto bar = [&](int position, int thickness) {
        // A bar is at least half a point thick, so a face whose thickness is tiny or 0 still shows
        // one.
        const double t = std::max(thickness * scale, 0.5);
        // position counts up from the baseline in font units while y grows downward, and the bar
        // is centred on it: -100 at a scale of 0.01 puts its centre 1 below the baseline.
        bars.emplace_back(topLeft.x(), base - position * scale - t / 2, width, t);
    };
    if (font.underline)
        bar(f.underlinePosition(), f.underlineThickness());
    if (font.strikeOut)
        bar(f.strikeoutPosition(), f.strikeoutThickness());
    return bars;
}

} // namespace orv::platform
