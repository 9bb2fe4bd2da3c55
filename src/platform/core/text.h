#pragma once
// Text rules the program applies everywhere in place of Qt's Unicode-aware ones:
// trimming removes code points <= 32 only, and case folding touches a-z / A-Z only.
#include <QString>

namespace orv::platform {

QString trimmed(const QString& s);
QString trimmedLeft(const QString& s);
QString trimmedRight(const QString& s);

// Upper-/lower-cases the ASCII letters only; accented letters stay as they are.
QString upperAZ(const QString& s);
QString lowerAZ(const QString& s);

inline QChar upperAZ(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; }
inline QChar lowerAZ(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c; }

// Comparison by UTF-16 code units after folding A-Z: <0, 0, >0.
int compareTextAZ(const QString& a, const QString& b);
inline bool sameTextAZ(const QString& a, const QString& b) { return compareTextAZ(a, b) == 0; }
// True when needle occurs in hay, ignoring the case of A-Z only. An empty needle occurs.
bool containsAZ(const QString& hay, const QString& needle);
// Where needle first occurs in hay, ignoring the case of A-Z only; -1 when it does not
// (0 for an empty needle). Nothing is copied: memos look for their macros on every page.
qsizetype indexOfAZ(QStringView hay, QStringView needle);

// Whether a character shows as one blank where a line of record text is drawn, printed
// or exported: a control character (C0, DEL and C1; the bytes the code page leaves
// undefined, which old records hold, decode to C1 ones) or a line or paragraph separator.
// The lists, the grids, the list prints and the exports show each as one blank.
constexpr bool showsAsBlank(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// The text as a line of a list or grid draws it: each character that shows as a blank
// replaced by one, so a row stays one line high and no box stands for an undefined byte.
QString shownOnOneLine(QString text);

// One character (both units of a pair, a letter with its marks) as a message names it:
// itself, or its code ("U+0085") when it shows nothing or is a mark on no letter.
QString namedCharacter(const QString& character);

} // namespace orv::platform
