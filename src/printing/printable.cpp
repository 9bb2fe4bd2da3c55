#include "printing/printable.h"

#include "report/model/views.h"

#include <algorithm>

namespace orv::printing {

namespace {

bool laidOut(char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t' || c == 0x2028; }

} // namespace

QString printable(const QString& value, ValueLayout layout)
{
    // On one line a value prints as a list line shows it.
    if (layout == ValueLayout::OneLine)
        return platform::shownOnOneLine(value);
    const auto blanked = [layout](char16_t c) {
        return printsAsBlank(c) && !(layout == ValueLayout::Lines && laidOut(c));
    };
    const auto* chars = reinterpret_cast<const char16_t*>(value.constData());
    if (std::none_of(chars, chars + value.size(), blanked))
        return value;
    QString out = value;
    for (QChar& c : out)
        if (blanked(c.unicode()))
            c = u' ';
    return out;
}

ValueLayout layoutOf(report::TfrxCustomMemoView& memo)
{
    // Lines counted as a page split counts them, the gaps and the frame included.
    return memo.Height() < memo.LinesHeight(2) ? ValueLayout::OneLine : ValueLayout::Lines;
}

} // namespace orv::printing
