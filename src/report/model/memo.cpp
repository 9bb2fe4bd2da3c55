// The memo's behaviour: expanding bracketed expressions while a report is prepared,
// formatting values, drawing on a canvas, measuring and splitting over pages.
#include "platform/core/canvas.h"
#include "platform/core/formats.h"
#include "platform/core/text.h"
#include "report/base/utils.h"
#include "report/base/variables.h"
#include "report/model/datasets.h"
#include "report/model/memoformat.h"
#include "report/model/report.h"
#include "report/model/textrenderer.h"
#include "report/model/views.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------- geometry

namespace orv::report {

QRectF TfrxCustomMemoView::textRectIn(const DeviceRect& r, double ScaleX, double ScaleY) const
{
    const double w = Frame()->Width();
    const TfrxFrameTypes typ = Frame()->Typ();
    const double l = r.x + (typ.contains(ftLeft) ? (ScaleX * w - 1) / 2 : 0) + ScaleX * GapX();
    const double t = r.y + (typ.contains(ftTop) ? (ScaleY * w - 1) / 2 : 0) + ScaleY * GapY();
    const double right = r.x1 + (typ.contains(ftRight) ? ScaleX * w / 2 : 0) - ScaleX * GapX() + 1;
    const double bottom = r.y1 + (typ.contains(ftBottom) ? ScaleY * w / 2 : 0) - ScaleY * GapY() + 1;
    return QRectF(QPointF(l, t), QPointF(right, bottom));
}

QRectF TfrxCustomMemoView::unitTextRect() const { return textRectIn(deviceRect(1, 1, 0, 0), 1, 1); }

void TfrxCustomMemoView::ComputeDrawRect(orv::platform::Canvas* Canvas, double ScaleX, double ScaleY, double OffsetX,
                                         double OffsetY)
{
    TfrxView::ComputeDrawRect(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    TextRect = textRectIn(DeviceRect{FX, FY, FX1, FY1}, ScaleX, ScaleY);
}

TfrxFont* TfrxCustomMemoView::drawFont() const { return Highlight()->Active() ? Highlight()->Font() : Font(); }

bool TfrxCustomMemoView::usesRenderer() const { return HAlign() == haBlock || AllowHTMLTags(); }

QString TfrxCustomMemoView::textWithoutLastBreak() const
{
    // One line is the line itself: no text to join for every memo drawn.
    if (Memo()->Count() == 1)
        return Memo()->Get(0);
    QString t = Text();
    if (t.endsWith(QStringLiteral("\r\n")))
        t.chop(2);
    return t;
}

namespace {

// The lines joined by CR LF. A memo's lines are its lines: a character inside one that
// would break it or end it (a CR, LF, U+2028 or NUL, in lines handed over as they are,
// as a list's are) stands as a blank, measured, split, drawn and kept in the prepared
// pages alike, so that nothing ends the text early and a line never becomes two.
QString joinedWithBlanks(const TfrxWideStrings& lines, bool finalBreak)
{
    QString out;
    for (int i = 0; i < lines.Count(); ++i) {
        const qsizetype at = out.size();
        out += lines.Get(i);
        for (QChar* c = out.data() + at, *end = out.data() + out.size(); c != end; ++c)
            if (c->unicode() == 13 || c->unicode() == 10 || c->unicode() == 0x2028 || c->unicode() == 0)
                *c = u' ';
        if (finalBreak || i + 1 < lines.Count())
            out += u"\r\n";
    }
    return out;
}

// Whether a line leaves no mark on the page: it holds nothing but blanks, tabs, NULs and
// the other control characters below the blank, and the breaks that stand as blanks.
// Such lines at the end of a text never make a part of their own.
bool showsNothing(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 32 || c.unicode() == 0x2028; });
}

} // namespace

QString TfrxCustomMemoView::layoutText() const
{
    return m_memo->SplitAlike() ? textWithoutLastBreak() : joinedWithBlanks(*m_memo, false);
}

orv::platform::Canvas* TfrxCustomMemoView::measuringCanvas() const
{
    m_bmpCanvas->letterSpacing = CharSpacing();
    return m_bmpCanvas.get();
}

void TfrxCustomMemoView::ExpressionBrackets(QString& Open, QString& Close) const
{
    const QString delimiters = ExpressionDelimiters();
    const qsizetype comma = delimiters.indexOf(u',');
    Open = comma >= 0 ? delimiters.left(comma) : delimiters;
    Close = comma >= 0 ? delimiters.mid(comma + 1, 255) : QString();
}

QString TfrxCustomMemoView::GetComponentText() const
{
    QString t = Text();
    if (AllowExpressions()) {
        const qsizetype at = orv::platform::indexOfAZ(t, QStringLiteral("[TOTALPAGES]"));
        if (at >= 0)
            t.replace(at, 12, QString::number(TotalPages));
    }
    return t;
}

// ---------------------------------------------------------------- drawing

void TfrxCustomMemoView::Draw(orv::platform::Canvas* Canvas, double ScaleX, double ScaleY, double OffsetX, double OffsetY)
{
    TfrxFont* F = drawFont();
    const TAlphaColor ownColor = Color();
    if (Highlight()->Active())
        SetColor(Highlight()->Color());
    struct RestoreColor {
        TfrxCustomMemoView* memo;
        TAlphaColor color;
        ~RestoreColor() { memo->SetColor(color); }
    } restoreColor{this, ownColor};

    TfrxView::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    ExtractMacros();
    if (!Canvas)
        return;
    const QString T = layoutText();
    // Spaced as it was measured and split, on the screen as on paper and in the PDF.
    struct RestoreSpacing {
        orv::platform::Canvas* canvas;
        double spacing;
        ~RestoreSpacing() { canvas->letterSpacing = spacing; }
    } restoreSpacing{Canvas, Canvas->letterSpacing};
    Canvas->letterSpacing = CharSpacing();

    if (Underlines() && Rotation() == 0) {
        Canvas->strokeDash = orv::platform::StrokeDash::Solid;
        Canvas->strokeColor = Frame()->Color();
        Canvas->strokeThickness = FFrameWidth;
        const double pitch = ScaleY * RulePitch();
        if (pitch > 0)
            for (double y = FY + (GapY() - LineSpacing() + 1) * ScaleY + pitch; y < FY1; y += pitch)
                Canvas->drawLine(QPointF(FX, frxRound(y)), QPointF(FX1, frxRound(y)));
    }
    if (T.isEmpty())
        return;

    // The text is laid out at the memo's own size, as measuring and splitting lay it
    // out, and then scaled onto the canvas: its lines break at the same places at every
    // zoom, on paper and in the PDF.
    const QRectF unit = unitTextRect();
    const QTransform toCanvas(ScaleX, 0, 0, ScaleY, TextRect.left() - unit.left() * ScaleX,
                              TextRect.top() - unit.top() * ScaleY);
    Canvas->saveState();
    Canvas->intersectClipRect(TextRect);
    Canvas->setMatrix(toCanvas * Canvas->matrix());
    if (usesRenderer()) {
        TAdvancedTextRenderer renderer(Canvas, T, F, unit, HAlign(), VAlign(), F->GetHeight(), Rotation(),
                                       WordWrap(), false, AllowHTMLTags(), false);
        renderer.Draw();
    } else {
        QRectF r = unit;
        const int angle = Rotation();
        if (angle != 0) {
            const QPointF centre = unit.center();
            QTransform rotation;
            rotation.translate(centre.x(), centre.y());
            rotation.rotate(-angle);
            Canvas->setMatrix(rotation * Canvas->matrix());
            double w = unit.width(), h = unit.height();
            if (TAdvancedTextRenderer::TurnsAcross(angle))
                std::swap(w, h);
            r = QRectF(-w / 2, -h / 2, w, h);
        }
        F->AssignToCanvas(*Canvas);
        const orv::platform::TextAlign horz = HAlign() == haRight    ? orv::platform::TextAlign::Trailing
                                    : HAlign() == haCenter ? orv::platform::TextAlign::Center
                                                           : orv::platform::TextAlign::Leading;
        Canvas->fillText(r, T, WordWrap(), 1, horz, frxVertAlignToTextAlign(VAlign()));
    }
    Canvas->restoreState();
}

// ---------------------------------------------------------------- measuring

double TfrxCustomMemoView::textExtra(bool Height) const
{
    const double w = Frame()->Width();
    const TfrxFrameTypes typ = Frame()->Typ();
    const double shadow = Frame()->DropShadow() ? Frame()->ShadowWidth() : 0;
    return Height ? 2 * GapY() + (typ.contains(ftTop) ? (w - 1) / 2 : 0) + (typ.contains(ftBottom) ? w / 2 : 0) + shadow
                  : 2 * GapX() + (typ.contains(ftLeft) ? w / 2 : 0) + (typ.contains(ftRight) ? w / 2 : 0) + shadow;
}

double TfrxCustomMemoView::measure(bool Height)
{
    const QString T = layoutText();
    if (T.isEmpty())
        return 0;
    TfrxFont* F = drawFont();
    orv::platform::Canvas* canvas = measuringCanvas();
    ComputeDrawRect(canvas, 1, 1, 0, 0);
    const double extra = textExtra(Height);
    // A text turned a quarter stacks its lines across the memo's width and runs them down
    // its height: its height is as long as its lines, laid out as it is drawn, and its
    // width as wide as their stack.
    const bool across = TAdvancedTextRenderer::TurnsAcross(Rotation());
    const bool stack = Height != across;
    if (usesRenderer()) {
        TAdvancedTextRenderer renderer(canvas, T, F, TextRect, HAlign(), VAlign(), 0, Rotation(), WordWrap(), false,
                                       AllowHTMLTags(), false);
        return (stack ? renderer.CalcHeight() : renderer.CalcWidth()) + 4 + extra;
    }
    F->AssignToCanvas(*canvas);
    // Broken as drawn, along the height when turned; an upright text's width is that of
    // its lines left whole.
    const double lineRoom = across ? TextRect.height() : Height ? TextRect.width() : 10000;
    const QRectF measured = canvas->measureText(QRectF(0, 0, lineRoom, 10000), T, WordWrap(),
                                                frxHorzAlignToTextAlign(HAlign()), frxVertAlignToTextAlign(VAlign()));
    return (stack ? measured.height() : measured.width()) + (Height ? 4 : 12) + extra;
}

double TfrxCustomMemoView::CalcHeight() { return measure(true); }

double TfrxCustomMemoView::RulePitch()
{
    // The renderer steps by the font's pixel size, the platform's text drawing by the
    // face's own line height.
    TfrxFont* F = drawFont();
    if (usesRenderer())
        return F->GetHeight();
    F->AssignToCanvas(*measuringCanvas());
    return m_bmpCanvas->lineHeight();
}

double TfrxCustomMemoView::CalcWidth() { return measure(false); }

void TfrxCustomMemoView::InitPart()
{
    m_partStart = 0;
    m_partLines.clear();
    m_partLine = 0;
    m_partWidth = -1;
    // Laid out without wrapping and without tags, every line is one paragraph and one
    // line of the layout; lines at the end that show nothing make no line.
    m_partByLines = !WordWrap() && !AllowHTMLTags();
    if (m_partByLines) {
        m_partText.clear();
        m_partSource.Assign(m_memo.get());
        m_partEnd = size_t(m_partSource.Count());
        while (m_partEnd > 0 && showsNothing(m_partSource.Get(int(m_partEnd) - 1)))
            --m_partEnd;
    } else {
        m_partSource.Clear();
        // With the final break: the last part takes the lines at the end that show
        // nothing too.
        m_partText = m_memo->SplitAlike() ? Text() : joinedWithBlanks(*m_memo, true);
    }
    SetFirstParaBreak(false);
    SetLastParaBreak(false);
}

QString TfrxCustomMemoView::PartMemo() const
{
    if (!m_partByLines)
        return m_partText.mid(m_partStart);
    QString rest;
    for (int i = int(m_partLine); i < m_partSource.Count(); ++i)
        rest += m_partSource.Get(i) + QStringLiteral("\r\n");
    return rest;
}

void TfrxCustomMemoView::layOutPart()
{
    orv::platform::Canvas* canvas = measuringCanvas();
    ComputeDrawRect(canvas, 1, 1, 0, 0);
    if (m_partByLines)
        return;
    // A turned text breaks its lines along the rectangle's other side.
    const double width = TAdvancedTextRenderer::TurnsAcross(Rotation()) ? TextRect.height() : TextRect.width();
    if (m_partWidth == width)
        return;
    // The lines of what is left, broken as the memo draws them: through the text layout
    // when it justifies or reads tags, through the canvas's own text drawing otherwise.
    // Broken at another width they start anew from there.
    const QString rest = m_partText.mid(m_partStart);
    if (usesRenderer()) {
        m_partLines = TAdvancedTextRenderer::LineSpans(canvas, rest, drawFont(), width, WordWrap(), AllowHTMLTags());
    } else {
        drawFont()->AssignToCanvas(*canvas);
        m_partLines = canvas->layoutSpans(rest, width, WordWrap());
    }
    // Lines at the end that show nothing make none, as empty ones make none in the text
    // layout: the last part takes them.
    while (!m_partLines.empty() &&
           showsNothing(QStringView(rest).mid(m_partLines.back().start, m_partLines.back().length)))
        m_partLines.pop_back();
    for (orv::platform::TextSpan& line : m_partLines)
        line.start += m_partStart;
    m_partLine = 0;
    m_partWidth = width;
}

double TfrxCustomMemoView::SplitPitch()
{
    // The layouts are sized for lines the font's size + 2 apart, and the text is drawn
    // with the face's own line height, the greater of the two from about 12 points on:
    // counted at the greater, every line a part takes is drawn whole inside it.
    TfrxFont* F = drawFont();
    F->AssignToCanvas(*measuringCanvas());
    return std::max(F->GetHeight() + 2, m_bmpCanvas->lineHeight());
}

int TfrxCustomMemoView::LinesLeft()
{
    layOutPart();
    if (m_partByLines)
        return m_partLine < m_partEnd ? int(m_partEnd - m_partLine) : 0;
    return int(m_partLines.size() - m_partLine);
}

int TfrxCustomMemoView::LinesFitting()
{
    const int left = LinesLeft();
    // The room under the frame and the gaps, as the text rectangle has it before its
    // edges are rounded to the device: the rounding never takes a line's bottom away.
    // A turned text stacks its lines across the width.
    const bool across = TAdvancedTextRenderer::TurnsAcross(Rotation());
    const double room = across ? Width() - textExtra(false) : Height() - textExtra(true);
    const double pitch = SplitPitch();
    if (left == 0 || room < pitch)
        return 0;
    return int(std::min<double>(left, std::floor(room / pitch + 1e-9)));
}

double TfrxCustomMemoView::LinesHeight(int Count) { return Count * SplitPitch() + textExtra(true); }

void TfrxCustomMemoView::TakeLines(int Count)
{
    const int left = LinesLeft();
    Count = std::clamp(Count, 0, left);
    if (Count == 0 && left > 0) {
        SetText(QString());
        return;
    }
    if (!m_partByLines && left == 0) {
        // Nothing left that shows: the lines left, which show nothing, go with this part.
        SetText(m_partText.mid(m_partStart));
        m_partStart = m_partText.size();
        return;
    }
    const size_t next = m_partLine + size_t(Count);
    if (m_partByLines) {
        // The last part takes every line left, those at the end that show nothing too.
        const int to = next < m_partEnd ? int(next) : m_partSource.Count();
        m_memo->AssignRange(m_partSource, int(m_partLine), to);
        m_partLine = size_t(to);
        return;
    }
    // A part holds its lines from the first one's start to the last one's end: what
    // stands between two lines (a line break, the blank a line was wrapped at) goes to
    // neither part, so each part, laid out on its own, breaks where the whole did. The
    // last part takes everything left.
    const orv::platform::TextSpan& first = m_partLines[m_partLine];
    const bool last = next >= m_partLines.size();
    const qsizetype end = last ? m_partText.size() : m_partLines[next - 1].start + m_partLines[next - 1].length;
    SetText(m_partText.mid(first.start, end - first.start));
    m_partStart = last ? m_partText.size() : m_partLines[next].start;
    m_partLine = next;
}

bool TfrxCustomMemoView::KeepsItsHeight() const
{
    if (m_partByLines ? m_partSource.Count() == 0 : m_partText.isEmpty())
        return true;
    const TfrxFrame& frame = *Frame();
    const TAlphaColor fill = Highlight()->Active() ? Highlight()->Color() : Color();
    return fill != claNull || (!frame.Typ().isEmpty() && frame.Color() != claNull && frame.Width() != 0) ||
           frame.DropShadow() || Underlines();
}

double TfrxCustomMemoView::DrawPart()
{
    const int left = LinesLeft();
    const int fit = LinesFitting();
    TakeLines(fit);
    return fit > 0 ? left * SplitPitch() + 2 * GapY() : Height();
}

QString TfrxCustomMemoView::WrapText(bool WrapWords)
{
    orv::platform::Canvas* canvas = measuringCanvas();
    ComputeDrawRect(canvas, 1, 1, 0, 0);
    TAdvancedTextRenderer renderer(canvas, layoutText(), Font(), TextRect, HAlign(), VAlign(), 0, Rotation(),
                                   WordWrap(), false, AllowHTMLTags(), false);
    return renderer.LineTexts().join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------- printing

void TfrxCustomMemoView::BeforePrint()
{
    TfrxView::BeforePrint();
    m_printLines.reset();
    if (IsDataField())
        return;
    // The lines themselves are kept, sharing their characters, and given back as they
    // were: a list memo holds every line of the list, which joined into one text and
    // split again would be copied whole, and split anew where a line holds a break.
    m_printLines = std::make_unique<TfrxWideStrings>();
    m_printLines->Assign(m_memo.get());
    TempMemo.clear();
}

void TfrxCustomMemoView::AfterPrint()
{
    if (!IsDataField()) {
        if (m_printLines)
            m_memo->Swap(*m_printLines);
        else
            SetText(TempMemo);
    }
    m_printLines.reset();
    TfrxView::AfterPrint();
}

void TfrxCustomMemoView::GetData()
{
    TfrxView::GetData();
    TfrxReport* report = Report();
    if (IsDataField()) {
        TfrxDataSet* ds = DataSet();
        if (ds->IsBlobField(DataField())) {
            ds->AssignBlobTo(DataField(), Memo());
        } else {
            Value = orv::report::toValue(ds->GetValue(DataField()));
            if (DisplayFormat()->Kind() != fkText)
                SetText(FormatData(Value, DisplayFormat()));
            else
                SetText(ds->GetDisplayText(DataField()));
            if (HideZeros() && orv::report::isNumericZero(Value))
                SetText(QString());
        }
    } else if (AllowExpressions()) {
        QString S = Text();
        QString open, close;
        ExpressionBrackets(open, close);
        if (!open.isEmpty() && S.contains(open)) {
            frxExpandBracketedExpressions(S, open, close, [this](const QString& expr) { return CalcAndFormat(expr); });
            SetText(S);
        }
    }
    if (report)
        report->SetLocalValue(Value);
    Highlight()->SetActive(false);
    if (!Highlight()->Condition().isEmpty() && report)
        Highlight()->SetActive(report->Calc(Highlight()->Condition()).toBool());
    if (SuppressRepeated()) {
        if (LastValue.isText() && LastValue.toString() == Text())
            SetText(QString());
        else
            LastValue = orv::report::Value(Text());
    }
    if (TfrxCustomMemoView* next = FlowTo()) {
        InitPart();
        DrawPart();
        next->SetText(PartMemo());
        next->SetAllowExpressions(false);
    }
}

QString TfrxCustomMemoView::CalcAndFormat(const QString& Expr)
{
    QString X = Expr;
    std::unique_ptr<TfrxFormat> format;
    const qsizetype hash = Expr.indexOf(QStringLiteral(" #"));
    if (hash >= 0) {
        X = Expr.left(hash);
        QString F = Expr.mid(hash + 2);
        if (F.contains(u')')) {
            X = Expr;
        } else {
            format = std::make_unique<TfrxFormat>();
            const QChar kind = F.isEmpty() ? QChar() : F[0];
            if (kind == u'N' || kind == u'n') {
                format->SetKind(fkNumeric);
                for (QChar& c : F)
                    if (c == u',' || c == u'-' || c == u'.') {
                        format->SetDecimalSeparator(QString(c));
                        c = u'.';
                    }
            } else if (kind == u'D' || kind == u'd' || kind == u'T' || kind == u't') {
                format->SetKind(fkDateTime);
            } else if (kind == u'B' || kind == u'b') {
                format->SetKind(fkBoolean);
            }
            format->SetFormatStr(F.mid(1, 255));
        }
    }
    if (orv::platform::sameTextAZ(X, QStringLiteral("TOTALPAGES#")))
        Value = orv::report::Value(QStringLiteral("[TotalPages#]"));
    else if (orv::platform::sameTextAZ(X, QStringLiteral("COPYNAME#")))
        Value = orv::report::Value(QStringLiteral("[CopyName#]"));
    else if (TfrxReport* report = Report())
        Value = report->Calc(X);
    else
        Value = orv::report::Value::null();
    if (HideZeros() && orv::report::isNumericZero(Value))
        return QString();
    return FormatData(Value, format ? format.get() : DisplayFormat());
}

QString TfrxCustomMemoView::FormatData(const orv::report::Value& V, TfrxFormat* AFormat)
{
    if (!AFormat)
        AFormat = DisplayFormat();
    if (V.isNull())
        return QString();
    auto plain = [&]() -> QString {
        try {
            return V.toString();
        } catch (const std::exception&) {
            return QString();
        }
    };
    try {
        switch (AFormat->Kind()) {
        case fkText:
            return plain();
        case fkNumeric:
            return frxFormatNumeric(V, *AFormat);
        case fkDateTime:
            return orv::platform::formatDateTime(AFormat->FormatStr(), V.toDate());
        case fkBoolean: {
            const QString f = AFormat->FormatStr();
            const qsizetype comma = f.indexOf(u',');
            const QString no = comma >= 0 ? f.left(comma) : f;
            const QString yes = comma >= 0 ? f.mid(comma + 1) : QString();
            bool isTrue = false;
            try {
                isTrue = orv::script::equals(V, orv::report::Value(true));
            } catch (const std::exception&) {
                isTrue = false;
            }
            return isTrue ? yes : no;
        }
        }
    } catch (const std::exception&) {
    }
    return plain();
}

void TfrxCustomMemoView::ExtractMacros()
{
    if (!AllowExpressions())
        return;
    QString T = Text();
    qsizetype at = orv::platform::indexOfAZ(T, QStringLiteral("[TOTALPAGES#]"));
    if (at >= 0) {
        T.replace(at, 13, QString::number(TotalPages));
        SetText(T);
    }
    at = orv::platform::indexOfAZ(T, QStringLiteral("[COPYNAME#]"));
    if (at >= 0) {
        const QString name = QStringLiteral("CopyName") + QString::number(CopyNo);
        const TfrxVariables& globals = frxGlobalVariables();
        const QString copyName = globals.IndexOf(name) >= 0 ? globals.GetVariable(name).toString() : QString();
        T.replace(at, 11, copyName);
        SetText(T);
    }
}

} // namespace orv::report
