#include "platform/ui/pasting.h"

namespace orv::platform::ui {

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The blanks a pasted text may carry around it: control characters, line breaks and
// blanks, and the non-breaking blank that copied amounts often put before their "€".
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u <= 32 || u == 0xA0 || u == 0x2028 || u == 0x2029;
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
    const QString line = oneLine(text);
    // Blanks of every width, the non-breaking ones of web pages included.
    const auto blank = [](QChar c) { return c == u' ' || c.category() == QChar::Separator_Space; };
    qsizetype from = 0, to = line.size();
    while (from < to && blank(line[from])) ++from;
    while (to > from && blank(line[to - 1])) --to;
    return line.sliced(from, to - from);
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
        if (i < 1 || i > 3) return std::nullopt;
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
