#pragma once
// What a value read from a stored record or from an editor prints as in a memo. A damaged
// card may hold any byte: a NUL, which would end the memo's text there and drop what
// follows, control characters, which print as nothing or as a box, and line or paragraph
// separators, which would cut a one-line value into lines.
#include "platform/core/text.h"

#include <QString>

namespace orv::report {
class TfrxCustomMemoView;
}

namespace orv::printing {

// A control character (NUL and tab included), a line separator or a paragraph separator:
// what a list or a grid shows as a blank.
constexpr bool printsAsBlank(char16_t c) { return platform::showsAsBlank(c); }

enum class ValueLayout {
    OneLine, // every such character stands as a blank: the value prints whole on its line
    Lines,   // the line breaks (CR, LF, U+2028) and tabs a memo lays out are kept
};

// The value with each such character as a blank; shared, not copied, when it holds none.
QString printable(const QString& value, ValueLayout layout = ValueLayout::OneLine);

// How the memo's box lays a value out: on one line when it is lower than two of its lines
// (the second line of a value would fall under its edge or over the next box), in lines
// when it holds several.
ValueLayout layoutOf(report::TfrxCustomMemoView& memo);

} // namespace orv::printing
