/*
 * Lays text out for a canvas as a tree. The renderer owns paragraphs split at line feeds; each
 * paragraph owns lines, each line owns words and each word owns runs of one style, and each level
 * points back to the one above. The constructor does the whole layout, buildParagraphs and then
 * placeLines, so every run has its position and width before Draw, CalcHeight, CalcWidth or
 * LineTexts reads it. Runs are measured on the shared canvas, whose font AssignRunFont resets for
 * each style. Tag state carries from one paragraph to the next, and LineSpans reuses the same
 * breaking to report only where lines stand.
 */
#include "report/model/textrenderer.h"

#include "platform/core/canvas.h"
#include "platform/core/formats.h"
#include "platform/core/text.h"
#include "report/base/errors.h"
#include "report/base/utils.h"
#include "report/model/component.h"

#include <QColor>

#include <algorithm>
#include <limits>
#include <cmath>

namespace orv::report {

namespace {

// True when tag stands at position at. Text characters are lowered with lowerAZ before comparing,
// so tag must be given in lower case; a tag that would run past the end never matches.
bool startsWithAZ(const QString& text, qsizetype at, QStringView tag)
{
    if (at + tag.size() > text.size())
        return false;
    for (qsizetype k = 0; k < tag.size(); ++k)
        if (orv::platform::lowerAZ(text[at + k]) != tag[k])
            return false;
    return true;
}

// A colour as text: a name with or without "cla", hexadecimal after "#", "x" or "$", or
// a decimal number. Six hexadecimal digits name an opaque colour.
TAlphaColor stringToAlphaColor(QString value)
{
    value = orv::platform::trimmed(value);
    // Hexadecimal form: up to six digits get a full alpha byte, so "#FF0000" gives 0xFFFF0000,
    // while seven or eight digits keep their own top byte. No digits, more than eight digits or a
    // non-hex character fall through to the error at the end.
    if (value.startsWith(u'#') || value.startsWith(u'$') || value.startsWith(u'x') || value.startsWith(u'X')) {
        const QString digits = value.mid(1);
        bool ok = false;
        const quint32 v = digits.toUInt(&ok, 16);
        if (ok && !digits.isEmpty() && digits.size() <= 8)
            return digits.size() <= 6 ? (v | 0xFF000000u) : v;
    } else if (!value.isEmpty() && (value[0].isDigit() || value[0] == u'-')) {
        // Decimal form: the 64-bit value is cut to its low 32 bits, so -1 gives 0xFFFFFFFF.
        qint64 v = 0;
        if (orv::platform::tryStrToInt64(value, v))
            return TAlphaColor(quint32(v));
    } else {
        // Named form: "claRed" and "red" both reach QColor as "red". The prefix is dropped only
        // when something follows it, and "null" in any letter case, with or without the prefix,
        // gives claNull.
        QString name = value;
        if (name.size() > 3 && orv::platform::lowerAZ(name.left(3)) == u"cla")
            name = name.mid(3);
        if (orv::platform::lowerAZ(name) == u"null")
            return claNull;
        const QColor c = QColor::fromString(orv::platform::lowerAZ(name));
        // A name that was "cla" followed by "#..." is refused here even if QColor could read it,
        // so hexadecimal values only come through the first branch.
        if (c.isValid() && !name.startsWith(u'#'))
            return c.rgba();
    }
    // Every value that did not return above ends here, an empty or blank one included; matchTag
    // does not catch this, so the error leaves the renderer's constructor.
    throw orv::report::ConvertError(QStringLiteral("'%1' is not a valid colour").arg(value));
}

} // namespace

// ---------------------------------------------------------------- tree

TRun::TRun(TWord* word, const QString& text, const TStyleDescriptor& style) : Text(text), Style(style), Word(word)
{
    // Measuring needs the canvas set to this run's font, with decorations. The width is then read,
    // and that font stays on the canvas afterwards.
    TAdvancedTextRenderer* r = word->Line->Paragraph->Renderer;
    r->AssignRunFont(style, true);
    Width = r->MeasureTextWidth(text);
}

double TRun::Top() const
{
    const TAdvancedTextRenderer* r = Word->Line->Paragraph->Renderer;
    double top = Word->Line->Top;
    // Offsets are fractions of the unscaled line height: with FontLineHeight 20, a subscript sits
    // 9 below the line's top and a superscript 3 above it.
    if (Style.BaseLine == Subscript)
        top += 0.45 * r->FontLineHeight;
    else if (Style.BaseLine == Superscript)
        top -= 0.15 * r->FontLineHeight;
    return top;
}

double TWord::Width() const
{
    // m_width starts at -1, so the sum is taken on the first call and kept. Runs added after that
    // call are not counted; breakParagraph calls this only after flushing the word's last run.
    if (m_width < 0) {
        m_width = 0;
        for (const auto& run : Runs)
            m_width += run->Width;
    }
    return m_width;
}

double TWord::Top() const { return Line->Top; }

// Compares with the paragraph's final line; placeLines uses this to leave a justified paragraph's
// last line left-aligned.
bool TLine::IsLast() const { return !Paragraph->Lines.empty() && Paragraph->Lines.back().get() == this; }

TStyleDescriptor TLine::Style() const
{
    // The style of the line's first run, or the default when the line has no run. CalcHeight hands
    // it out so text continued elsewhere can start with the tags in force at that line.
    if (Words.empty() || Words.front()->Runs.empty())
        return TStyleDescriptor{};
    return Words.front()->Runs.front()->Style;
}

bool TParagraph::IsLast() const
{
    return !Renderer->Paragraphs.empty() && Renderer->Paragraphs.back().get() == this;
}

// ---------------------------------------------------------------- renderer

TAdvancedTextRenderer::TAdvancedTextRenderer(orv::platform::Canvas* aCanvas, const QString& aText, TfrxFont* aFont,
                                             const QRectF& rect, int aHorzAlign, int aVertAlign, double aLineHeight,
                                             int aAngle, bool aWordWrap, bool aForceJustify, bool aHtmlTags,
                                             bool aPdfMode)
    : Text(aText), Canvas(aCanvas), Font(aFont), DisplayRect(rect), HorzAlign(aHorzAlign), VertAlign(aVertAlign),
      Angle(aAngle), ForceJustify(aForceJustify), HtmlTags(aHtmlTags), WordWrap(aWordWrap), PDFMode(aPdfMode)
{
    // The font's height plus 2 pixels. Sub- and superscript offsets and the positions of drawn
    // decorations use this value even when a separate LineHeight is given.
    FontLineHeight = Font->GetHeight() + 2;
    LineHeight = aLineHeight != 0 ? aLineHeight : FontLineHeight;
    // The canvas must carry the base font before the blank is measured, because SpaceWidth is the
    // gap put after every word.
    Font->AssignToCanvas(*Canvas);
    SpaceWidth = MeasureTextWidth(QStringLiteral(" "));
    // A turned text is laid out in a rectangle centred on the origin, with width and height
    // swapped for angles that run lines across. For example, a 100×40 rectangle at 90 degrees
    // wraps at 40. Draw later moves that origin to the real centre, so DisplayRect is restored
    // after layout.
    if (Angle != 0) {
        double w = rect.width(), h = rect.height();
        if (TurnsAcross(Angle))
            std::swap(w, h);
        DisplayRect = QRectF(-w / 2, -h / 2, w, h);
    }
    // Lines need their words before placeLines can align them and give them tops.
    buildParagraphs();
    placeLines();
    DisplayRect = rect;
}

TAdvancedTextRenderer::~TAdvancedTextRenderer() = default;

void TAdvancedTextRenderer::AssignRunFont(const TStyleDescriptor& style, bool decorations)
{
    Font->AssignToCanvas(*Canvas);
    // Sub- and superscript runs get 60 % of the base size, so 10 points become 6.
    if (style.BaseLine != Normal)
        Canvas->font.size *= 0.6;
    Canvas->font.bold = style.FontStyle.contains(fsBold);
    Canvas->font.italic = style.FontStyle.contains(fsItalic);
    // Draw passes false and draws underlines and strike-outs itself as lines over whole ranges, so
    // the font must not draw them too; measuring in TRun passes true.
    Canvas->font.underline = decorations && style.FontStyle.contains(fsUnderline);
    Canvas->font.strikeOut = decorations && style.FontStyle.contains(fsStrikeOut);
    Canvas->fillColor = style.Color;
}

double TAdvancedTextRenderer::MeasureTextWidth(const QString& aText) { return Canvas->textWidth(aText); }

double TAdvancedTextRenderer::GetTabPosition(double pos)
{
    // Stops come every 64 pixels and always lie strictly beyond pos: 10 gives 64, 64 gives 128 and
    // 0 gives 64.
    if (pos < 0)
        return 0;
    return (std::trunc(pos / 64) + 1) * 64;
}

void TAdvancedTextRenderer::buildParagraphs(std::vector<orv::platform::TextSpan>* spansOnly)
{
    // Starts from the memo font's style and colour. The same descriptor is passed by reference to
    // every breakParagraph call, so a tag left open at a line feed still applies to the following
    // paragraphs.
    TStyleDescriptor style{Font->Style(), Font->Color(), Normal};
    // Plain text that does not wrap keeps every paragraph on one line: nothing to measure.
    const bool oneLineEach = !(WordWrap || HtmlTags);
    // Empty paragraphs at the end give no lines.
    size_t keptSpans = 0;
    int index = 0;
    qsizetype start = 0;
    // Using <= keeps the paragraph after a final line feed: "ab\ncd\n" gives "ab", "cd" and an
    // empty third paragraph, which is dropped at the end.
    while (start <= Text.size()) {
        qsizetype lf = Text.indexOf(u'\n', start);
        const bool last = lf < 0;
        if (last)
            lf = Text.size();
        qsizetype length = lf - start;
        const int rawLength = int(length);
        // A CR before the LF is cut from the paragraph but still counted in rawLength, so indices
        // stay those of Text. In "ab\r\ncd" the second paragraph starts at 4.
        if (length > 0 && Text[start + length - 1] == u'\r')
            --length;
        // A static counter shared by all renderers, increased once per paragraph in either mode.
        ++ParagraphsLaidOut;
        // Without wrapping or tags each paragraph is exactly one line, so its span is recorded
        // without building anything.
        if (spansOnly && oneLineEach) {
            spansOnly->push_back({index, length});
            // keptSpans marks the end of the last non-empty paragraph; spans after it are cut off
            // below, so trailing empty lines produce no spans.
            if (length > 0)
                keptSpans = spansOnly->size();
        } else {
            auto para = std::make_unique<TParagraph>(this);
            para->Text = Text.mid(start, length);
            para->OriginalCharIndex = index;
            TParagraph* p = para.get();
            Paragraphs.push_back(std::move(para));
            breakParagraph(p, style);
            // For spans only, the paragraph is built and broken, its line positions are copied
            // out, and it is removed at once, so only one paragraph is held at a time.
            if (spansOnly) {
                paragraphSpans(*p, *spansOnly);
                if (!p->IsEmpty())
                    keptSpans = spansOnly->size();
                Paragraphs.pop_back();
            }
        }
        // The +1 steps over the LF itself.
        index += rawLength + 1;
        if (last)
            break;
        start = lf + 1;
    }
    if (spansOnly)
        spansOnly->resize(keptSpans);
    // Trailing empty paragraphs are also removed from the kept layout, so they count neither for
    // height nor for LineTexts.
    while (!Paragraphs.empty() && Paragraphs.back()->IsEmpty())
        Paragraphs.pop_back();
}

void TAdvancedTextRenderer::paragraphSpans(const TParagraph& para, std::vector<orv::platform::TextSpan>& out) const
{
    // The first line starts where the paragraph does; a wrapped one at its first
    // character, which its index counts from 1. A line wrapped inside the paragraph ends
    // before the blank or tab the next one was wrapped at, the last line with the
    // paragraph.
    const int paraStart = para.OriginalCharIndex;
    const int paraEnd = paraStart + int(para.Text.size());
    const auto& lines = para.Lines;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Example: paragraph "ab cd" at 0 is wrapped at the blank at index 2, so the second line's
        // OriginalCharIndex is 0+2+2 = 4. The first line then spans 0 to 2 ("ab"), and the second
        // starts at 3 and ends at the paragraph's end, 5 ("cd").
        const int start = k == 0 ? paraStart : lines[k]->OriginalCharIndex - 1;
        const int end = k + 1 < lines.size() ? lines[k + 1]->OriginalCharIndex - 2 : paraEnd;
        // Clamped so that a line never runs past its paragraph and never gets a negative length.
        out.push_back({start, std::max(0, std::min(end, paraEnd) - start)});
    }
}

std::vector<orv::platform::TextSpan> TAdvancedTextRenderer::LineSpans(orv::platform::Canvas* aCanvas,
                                                                      const QString& aText, TfrxFont* aFont,
                                                                      double aWidth, bool aWordWrap, bool aHtmlTags)
{
    // A throwaway renderer with an empty text, so its constructor lays out nothing. Height 0, left
    // and top alignment and no turning are used, since only the breaks at aWidth matter.
    TAdvancedTextRenderer r(aCanvas, QString(), aFont, QRectF(0, 0, aWidth, 0), haLeft, vaTop, 0, 0, aWordWrap, false,
                            aHtmlTags, false);
    r.Paragraphs.clear();
    // Text is set after construction so buildParagraphs can run in spans-only mode, which the
    // constructor never uses.
    r.Text = aText;
    std::vector<orv::platform::TextSpan> spans;
    r.buildParagraphs(&spans);
    return spans;
}

// Tries every tag at i. On a match it changes style and returns the tag's length; otherwise it
// returns 0 without touching style, so breakParagraph keeps the '<' as text. Closing tags reset
// instead of popping: </sub> and </sup> both restore the normal baseline, and </font> restores the
// memo font's colour whatever was nested.
int TAdvancedTextRenderer::matchTag(const QString& text, qsizetype i, TStyleDescriptor& style) const
{
    struct Simple {
        const char16_t* tag;
        TFontStyle flag;
        bool on;
    };
    static const Simple simple[] = {
        {u"<b>", fsBold, true},           {u"</b>", fsBold, false},
        {u"<i>", fsItalic, true},         {u"</i>", fsItalic, false},
        {u"<u>", fsUnderline, true},      {u"</u>", fsUnderline, false},
        {u"<strike>", fsStrikeOut, true}, {u"</strike>", fsStrikeOut, false},
    };
    for (const Simple& t : simple) {
        const QStringView tag(t.tag);
        if (startsWithAZ(text, i, tag)) {
            // An opening tag sets the flag and a closing tag clears it, so repeated opening tags
            // need only one closing tag.
            if (t.on)
                style.FontStyle.include(t.flag);
            else
                style.FontStyle.exclude(t.flag);
            return int(tag.size());
        }
    }
    if (startsWithAZ(text, i, u"<sub>")) {
        style.BaseLine = Subscript;
        return 5;
    }
    if (startsWithAZ(text, i, u"<sup>")) {
        style.BaseLine = Superscript;
        return 5;
    }
    if (startsWithAZ(text, i, u"</sub>") || startsWithAZ(text, i, u"</sup>")) {
        style.BaseLine = Normal;
        return 6;
    }
    if (startsWithAZ(text, i, u"</font>")) {
        style.Color = Font->Color();
        return 7;
    }
    static const QStringView fontColor(u"<font color=");
    if (startsWithAZ(text, i, fontColor)) {
        // The colour value runs to the next '>'. Without one, the text is not a tag and is kept as
        // characters.
        const qsizetype close = text.indexOf(u'>', i + fontColor.size());
        if (close < 0)
            return 0;
        QString value = text.mid(i + fontColor.size(), close - i - fontColor.size());
        // Surrounding double quotes are removed: <font color="#00ff00"> gives #00ff00 and a length
        // of 22.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2);
        style.Color = stringToAlphaColor(value);
        return int(close - i + 1);
    }
    return 0;
}

// Breaks one paragraph into lines of words of runs, adding a line whenever a word overflows the
// width. w is the x where the next word would start on the current line, and p is the index to
// give the current word's line if it moves, counted the way paragraphSpans expects.
void TAdvancedTextRenderer::breakParagraph(TParagraph* para, TStyleDescriptor& style)
{
    const QString& text = para->Text;
    const int base = para->OriginalCharIndex;
    // Plain text without word wrap keeps each paragraph on one line (clipped when drawn);
    // formatted paragraphs always flow within the width.
    const double width = (WordWrap || HtmlTags) ? DisplayRect.width() : std::numeric_limits<double>::infinity();
    TLine* line = new TLine(para);
    line->OriginalCharIndex = base;
    para->Lines.emplace_back(line);
    TWord* word = new TWord(line);
    line->Words.emplace_back(word);
    QString run;
    double w = 0;
    bool wordStart = true;
    // For the first word this is the paragraph's own 0-based start; later words get the 1-based
    // position of their first character, base + i + 2.
    int p = base;
    // Turns the characters gathered under the current style into a measured run of the current
    // word; an empty run adds nothing.
    auto flush = [&] {
        if (!run.isEmpty()) {
            word->Runs.push_back(std::make_unique<TRun>(word, run, style));
            run.clear();
        }
    };
    // Takes the current word off the line into a new line of its own.
    auto moveWordToNewLine = [&](int index) {
        auto it = std::find_if(line->Words.begin(), line->Words.end(), [&](auto& x) { return x.get() == word; });
        std::unique_ptr<TWord> moved = std::move(*it);
        line->Words.erase(it);
        TLine* next = new TLine(para);
        next->OriginalCharIndex = index;
        moved->Line = next;
        next->Words.push_back(std::move(moved));
        para->Lines.emplace_back(next);
        line = next;
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (HtmlTags && c == u'<') {
            TStyleDescriptor next = style;
            const int length = matchTag(text, i, next);
            // A tag ends the run before it, so one word can carry several runs in different
            // styles.
            if (length > 0) {
                flush();
                style = next;
                i += length;
                if (i < n)
                    continue;
                // The tag ended the paragraph.
                w += word->Width() + SpaceWidth;
                // The same width test as at a blank, for the word the tag closed; a word alone on
                // its line stays there.
                if (w > width && line->Words.size() >= 2)
                    moveWordToNewLine(p);
                return;
            }
        }
        const bool isLast = i == n - 1;
        // Ordinary characters join the run. The paragraph's last character is held back so that
        // its word is finished below even without a blank after it.
        if (c != u' ' && c != u'\t' && !isLast) {
            run += c;
            wordStart = false;
            ++i;
            continue;
        }
        // The last character, blank or tab included, becomes part of the word's text.
        if (isLast) {
            run += c;
            wordStart = false;
        }
        // A tab always ends the current word, even one that has no characters yet.
        if (c == u'\t')
            wordStart = false;
        if (wordStart) {
            // Blanks before any character of a word belong to it.
            run += c;
            ++i;
            continue;
        }
        // The word ends here, and its width plus a blank is added. With words of 30, a width of 50
        // and a blank of 5, w reaches 35 and then 70. The second word then moves down to start its
        // own line, and w restarts at 35.
        flush();
        w += word->Width() + SpaceWidth;
        if (w > width) {
            w = 0;
            if (line->Words.size() < 2) {
                // The over-wide word stays alone on its line: what follows starts the
                // next one. At the paragraph's end nothing follows, and a line opened
                // there would stay empty, a blank line under the paragraph.
                if (!isLast) {
                    TLine* next = new TLine(para);
                    // The 1-based index of the character after the blank, matching what
                    // paragraphSpans subtracts.
                    next->OriginalCharIndex = base + int(i) + 2;
                    para->Lines.emplace_back(next);
                    line = next;
                }
            } else {
                moveWordToNewLine(p);
                w = word->Width() + SpaceWidth;
            }
        }
        if (c == u'\t') {
            // A tab after blanks or after another tab leaves a word with no runs. It is taken off
            // the line that holds it, found through the word's own Line pointer.
            if (word->Runs.empty()) {
                TLine* owner = word->Line;
                auto it = std::find_if(owner->Words.begin(), owner->Words.end(),
                                       [&](auto& x) { return x.get() == word; });
                if (it != owner->Words.end())
                    owner->Words.erase(it);
            }
            // The tab is a word of its own, which alignLine turns into a stop. w jumps to that
            // stop, for example from 70 to 128.
            line->Words.push_back(std::make_unique<TTab>(line));
            w = GetTabPosition(w);
        }
        // Opens the word that the following characters go into, unless the paragraph is done.
        if (!isLast) {
            word = new TWord(line);
            line->Words.emplace_back(word);
            run.clear();
            p = base + int(i) + 2;
            wordStart = true;
        }
        ++i;
    }
}

void TAdvancedTextRenderer::placeLines()
{
    // Vertical placement treats all lines as one block: in a 100-high rectangle with 3 lines of
    // 20, centring starts 20 down and bottom alignment 39 down.
    int lines = 0;
    for (const auto& para : Paragraphs)
        lines += int(para->Lines.size());
    const double total = lines * LineHeight;
    double y = DisplayRect.top();
    if (VertAlign == vaCenter)
        y = DisplayRect.top() + (DisplayRect.height() - total) / 2;
    else if (VertAlign == vaBottom)
        y = DisplayRect.top() + (DisplayRect.height() - total) - 1;
    for (const auto& para : Paragraphs) {
        for (const auto& line : para->Lines) {
            int align = HorzAlign;
            // A justified paragraph's last line stays left-aligned, except the text's final line
            // when ForceJustify is set.
            if (align == haBlock && line->IsLast() && !(ForceJustify && para->IsLast()))
                align = haLeft;
            alignLine(line.get(), align);
            // Top is set after aligning and before collectRanges, which stamps it into the
            // decoration ranges.
            line->Top = y;
            collectRanges(line.get());
            y += LineHeight;
        }
    }
}

void TAdvancedTextRenderer::alignLine(TLine* line, int align)
{
    // First pass: words are laid side by side from 0 with a blank after each. A tab moves pos to
    // the next stop and is removed, so no tab reaches Draw or collectRanges.
    double pos = 0;
    for (auto it = line->Words.begin(); it != line->Words.end();) {
        TWord* word = it->get();
        word->Left = pos;
        if (word->IsTab()) {
            pos = GetTabPosition(pos);
            it = line->Words.erase(it);
            continue;
        }
        pos += word->Width() + SpaceWidth;
        ++it;
    }
    // This width includes the blank after the last word.
    line->Width = pos;
    const double R = DisplayRect.width();
    const int count = int(line->Words.size());
    for (int i = 0; i < count; ++i) {
        TWord* word = line->Words[size_t(i)].get();
        double shift = 0;
        if (align == haBlock) {
            // Block alignment shares the free room between the gaps: R 100, a width of 70 and 3
            // words give shifts of 0, 15 and 30. A single word is not moved.
            if (count > 1)
                shift = i * (R - line->Width) / (count - 1);
        } else if (align == haCenter) {
            shift = (R - line->Width) / 2;
        } else if (align == haRight) {
            // The trailing blank is left out, so the last word ends exactly at R.
            shift = R - (line->Width - SpaceWidth);
        }
        // DisplayRect.left() is added last, so a turned text, laid out in a rectangle centred on
        // the origin, gets negative positions.
        word->Left += shift + DisplayRect.left();
        double x = word->Left;
        // Runs are placed back to back from the word's left edge.
        for (const auto& run : word->Runs) {
            run->Left = x;
            x += run->Width;
        }
    }
}

void TAdvancedTextRenderer::collectRanges(TLine* line)
{
    // Merges neighbouring runs that carry the flag into one range, from the first run's left edge
    // to the last run's right edge, so a range covers the blanks between words of the same style.
    // Any run without the flag closes the range. Ranges have zero height at the line's top, and
    // Draw chooses their y.
    auto collect = [&](TFontStyle flag, QList<QRectF>& out) {
        bool open = false;
        double left = 0, right = 0;
        for (const auto& word : line->Words)
            for (const auto& run : word->Runs) {
                if (run->Style.FontStyle.contains(flag)) {
                    if (!open)
                        left = run->Left;
                    open = true;
                    right = run->Left + run->Width;
                } else if (open) {
                    out << QRectF(QPointF(left, line->Top), QPointF(right, line->Top));
                    open = false;
                }
            }
        if (open)
            out << QRectF(QPointF(left, line->Top), QPointF(right, line->Top));
    };
    collect(fsUnderline, line->Underlines);
    collect(fsStrikeOut, line->Strikeouts);
}

void TAdvancedTextRenderer::Draw()
{
    // The canvas state is saved so that clipping and turning stay within this call.
    Canvas->saveState();
    Canvas->intersectClipRect(DisplayRect);
    if (Angle != 0) {
        // Turned about the rectangle's centre, on top of whatever the canvas does.
        const QPointF centre = DisplayRect.center();
        QTransform rotation;
        rotation.translate(centre.x(), centre.y());
        // The rotation is applied before the canvas's own matrix, turning points about the
        // layout's origin, which the translation then moves to the rectangle's centre.
        rotation.rotate(-Angle);
        Canvas->setMatrix(rotation * Canvas->matrix());
    }
    for (const auto& para : Paragraphs)
        for (const auto& line : para->Lines) {
            for (const auto& word : line->Words)
                for (const auto& run : word->Runs) {
                    // Decorations are off here; they are drawn below as lines.
                    AssignRunFont(run->Style, false);
                    Canvas->drawTextLine(QPointF(run->Left, run->Top()), run->Text);
                }
            if (line->Underlines.isEmpty() && line->Strikeouts.isEmpty())
                continue;
            // Line thickness is a tenth of the font size, rounded with frxRound. The colour is the
            // memo font's, not the run's.
            const int t = frxRound(Font->Size() * 0.1);
            Canvas->strokeThickness = t;
            Canvas->strokeColor = Font->Color();
            Canvas->strokeDash = orv::platform::StrokeDash::Solid;
            const double q = 0.1 * FontLineHeight;
            // Odd thicknesses are moved to a half pixel so the line is centred on a pixel row: a y
            // of 18 becomes 18.5.
            auto snap = [&](double v) { return (t % 2 != 0) ? frxRound(v) + 0.5 : double(frxRound(v)); };
            for (const QRectF& r : line->Underlines) {
                // With FontLineHeight 20, q is 2: the underline sits at top+18 and the strike-out
                // at top+10, both drawn 2 to the right of the range.
                const double y = snap(line->Top + FontLineHeight - q);
                Canvas->drawLine(QPointF(r.left() + q, y), QPointF(r.right() + q, y));
            }
            for (const QRectF& r : line->Strikeouts) {
                const double y = snap(line->Top + FontLineHeight / 2);
                Canvas->drawLine(QPointF(r.left() + q, y), QPointF(r.right() + q, y));
            }
        }
    Canvas->restoreState();
}

double TAdvancedTextRenderer::CalcHeight()
{
    // How high the text is, whatever room the rectangle has: a text that grows with its
    // lines is measured so even when it was designed lower than one of them.
    int lines = 0;
    for (const auto& para : Paragraphs)
        lines += int(para->Lines.size());
    // For example, 3 lines at LineHeight 20 give 60.
    return lines * LineHeight;
}

double TAdvancedTextRenderer::CalcHeight(int& charsFit, TStyleDescriptor& style)
{
    charsFit = 0;
    style = TStyleDescriptor{};
    // A rectangle lower than one line fits nothing: the result is height 0 and charsFit 0.
    if (LineHeight > DisplayRect.height())
        return 0;
    double s = 0;
    bool overflowed = false;
    for (const auto& para : Paragraphs)
        for (const auto& line : para->Lines) {
            s += LineHeight;
            // s keeps growing after the overflow, so the full height is returned; only the first
            // overflowing line sets charsFit. With a height of 50 and LineHeight 20, the third
            // line reaches 60 and is the first that does not fit.
            if (!overflowed && s > DisplayRect.height()) {
                overflowed = true;
                // This is the line's OriginalCharIndex: 0-based for a paragraph's first line and
                // counted from 1 for a wrapped line, as paragraphSpans reads it.
                charsFit = line->OriginalCharIndex;
                if (HtmlTags)
                    style = line->Style();
            }
        }
    if (!overflowed)
        charsFit = int(Text.size());
    return s;
}

double TAdvancedTextRenderer::CalcWidth()
{
    double widest = 0;
    for (const auto& para : Paragraphs)
        for (const auto& line : para->Lines)
            widest = std::max(widest, line->Width);
    // Each line's width already ends with one blank from alignLine; one more blank is added here.
    return widest + SpaceWidth;
}

QStringList TAdvancedTextRenderer::LineTexts() const
{
    QStringList out;
    std::vector<orv::platform::TextSpan> spans;
    // Spans are built per paragraph and turned into substrings of Text.
    for (const auto& para : Paragraphs) {
        spans.clear();
        paragraphSpans(*para, spans);
        for (const orv::platform::TextSpan& s : spans)
            out << Text.mid(s.start, s.length);
    }
    return out;
}

} // namespace orv::report
