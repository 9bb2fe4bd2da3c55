#pragma once
// What a paste or a drop brings into a one-line field, before the field takes it.
#include <QString>
#include <QStringView>

#include <optional>

namespace orv::platform::ui {

// The text on one line: each line break (CR LF, CR, LF, VT, FF, NEL, the line and
// paragraph separators) and each tab becomes one blank; other control characters, format
// characters (byte-order and direction marks, zero-width blanks) and halves of a pair go,
// as no key types them and they show nothing.
QString oneLine(QStringView text);

// A pasted text as a field takes it: on one line, without the blanks (non-breaking ones
// too) and line breaks around it, so that a field's length keeps what was meant (" rm"
// is "rm").
QString pastedLine(QStringView text);

// A pasted number in the program's own form: what pastedLine() leaves out around a text
// (blanks of every width, line breaks, what shows nothing) and a "€" dropped around it,
// and the points of a thousands grouping ("1.234,56": one to three digits not starting
// with 0, then groups of three) taken out: digits with at most one decimal comma
// ("1234,56", "7,", ",5"). Nothing for any other text ("12.50", "0.125", "1,234.56", "-5",
// "1/2", "1E16", "12abc"): a paste that lost or kept the wrong characters, or read a
// decimal point as a grouping, would be another number.
std::optional<QString> pastedNumber(QStringView text);

// What inserting `piece` right after `before` puts there. Other programs often give a
// letter as the letter and its combining mark ("e" and U+0301): the piece is composed
// (Unicode NFC), and when it starts with marks that make one character with the last
// letter of `before`, that letter (with the marks it carries) is taken in: `text` then
// stands in place of the last `replaced` units of `before`.
struct Joined {
    QString text;
    qsizetype replaced = 0;
};
Joined joinedAfter(QStringView before, QStringView piece);

// How much of `text` fits `room` units (negative: no limit) without keeping half of a
// character outside the first plane, which is two units.
qsizetype fittingLength(QStringView text, qsizetype room);

// Whether a field's text is a number as typing writes it: digits, and at most one comma
// where `decimals`; at least one digit.
bool typedNumber(QStringView text, bool decimals);

} // namespace orv::platform::ui
