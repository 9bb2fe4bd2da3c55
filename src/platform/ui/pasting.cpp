#include "platform/ui/pasting.h"

namespace orv::platform::ui {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// What a paste leaves out around what it brings: blanks of every width (the non-breaking
// ones of web pages and copied amounts too), line breaks, control characters and the
// marks that only steer how a text is shown (a byte-order mark, direction marks).
bool isBlank(QChar c)
{
    const QChar::Category k = c.category();
    return c.unicode() <= 32 || k == QChar::Separator_Space || k == QChar::Separator_Line
           || k == QChar::Separator_Paragraph || k == QChar::Other_Control || k == QChar::Other_Format;
}

QStringView trimmedBlanks(QStringView t)
{
    while (!t.isEmpty() && isBlank(t.front())) t = t.sliced(1);
    while (!t.isEmpty() && isBlank(t.back())) t.chop(1);
    return t;
}

} // namespace

QString oneLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        if (u == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // CR LF: the LF stands for both
        // VT is a word processor's line break inside a paragraph, NEL an old system's.
        if (u == u'\r' || u == u'\n' || u == u'\t' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029) {
            out += u' ';
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else {
            // Controls, lone halves of a pair and the marks that only steer how a text is
            // shown (a byte-order mark, direction marks, zero-width blanks) show nothing here
            // and would be stored as characters nobody sees.
            const QChar::Category k = c.category();
            if (k != QChar::Other_Control && k != QChar::Other_Format && k != QChar::Other_Surrogate) out += c;
        }
    }
    return out;
}

QString pastedLine(QStringView text)
{
    return trimmedBlanks(oneLine(text)).toString();
}

std::optional<QString> pastedNumber(QStringView text)
{
    QStringView t = trimmedBlanks(text);
    const QChar euro(0x20AC);
    if (!t.isEmpty() && t.front() == euro) t = trimmedBlanks(t.sliced(1));
    else if (!t.isEmpty() && t.back() == euro) t = trimmedBlanks(t.first(t.size() - 1));
    const qsizetype comma = t.indexOf(u',');
    const QStringView whole = comma < 0 ? t : t.first(comma);
    const QStringView decimals = comma < 0 ? QStringView() : t.sliced(comma + 1);
    for (QChar c : decimals)
        if (!isDigit(c)) return std::nullopt;
    QString out;
    out.reserve(t.size());
    if (whole.contains(u'.')) {
        // A grouping: one to three digits, then groups of a point and three digits.
        qsizetype i = 0;
        while (i < whole.size() && isDigit(whole[i])) ++i;
        if (i < 1 || i > 3 || whole.front() == u'0') return std::nullopt;
        out += whole.first(i);
        while (i < whole.size()) {
            if (whole.size() - i < 4 || whole[i] != u'.' || !isDigit(whole[i + 1]) || !isDigit(whole[i + 2])
                || !isDigit(whole[i + 3]))
                return std::nullopt;
            out += whole.sliced(i + 1, 3);
            i += 4;
        }
    } else {
        for (QChar c : whole)
            if (!isDigit(c)) return std::nullopt;
        out += whole;
    }
    if (comma >= 0) out += u',' + decimals.toString();
    if (!typedNumber(out, true)) return std::nullopt;
    return out;
}

Joined joinedAfter(QStringView before, QStringView piece)
{
    QString text = piece.toString().normalized(QString::NormalizationForm_C);
    if (text.isEmpty() || !text.front().isMark()) return {text, 0};
    // The last character of `before`, with the marks it carries already.
    qsizetype from = before.size();
    while (from > 0 && before[from - 1].isMark()) --from;
    if (from == 0) return {text, 0};
    --from;
    if (from > 0 && before[from].isLowSurrogate() && before[from - 1].isHighSurrogate()) --from;
    const QStringView last = before.sliced(from);
    QString joined = (last.toString() + text).normalized(QString::NormalizationForm_C);
    if (joined.startsWith(last)) return {joined.sliced(last.size()), 0};
    return {joined, last.size()};
}

qsizetype fittingLength(QStringView text, qsizetype room)
{
    if (room < 0 || room >= text.size()) return text.size();
    return room > 0 && text[room - 1].isHighSurrogate() && text[room].isLowSurrogate() ? room - 1 : room;
}

bool typedNumber(QStringView text, bool decimals)
{
    bool digit = false, comma = false;
    for (QChar c : text) {
        if (isDigit(c)) digit = true;
        else if (c == u',' && decimals && !comma) comma = true;
        else return false;
    }
    return digit;
}

} // namespace orv::platform::ui
