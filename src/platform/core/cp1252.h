#pragma once
// Windows-1252, the code page of every archive record, settings file and export file.
// Our own table: Qt 6 has no such codec without ICU.
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace orv::platform::cp1252 {

// The characters of the bytes 0x80 to 0x9F; the rest are their own code.
inline constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The character of one byte. The five bytes Windows-1252 leaves undefined map to the
// C1 control characters of the same value, as the original platform does.
constexpr char16_t toUnicode(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b); }
// The byte of one character, or -1 when the code page has none.
int fromUnicode(char16_t c);

QString decode(const QByteArray& bytes);
QString decode(const char* data, qsizetype size);
// Characters without a byte become '?'; *lossless tells whether that happened.
QByteArray encode(const QString& text, bool* lossless = nullptr);
bool canEncode(const QString& text);
// The first character of `text` that has no byte, both units of a pair, as the user sees
// it: with the letter it sits on when it is a combining mark, and with the marks that sit
// on it ("q" and U+0301); empty when every character has one.
QString firstMissing(QStringView text);

} // namespace orv::platform::cp1252
