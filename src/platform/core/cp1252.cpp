/*
 * Converts between text and Windows-1252 bytes one UTF-16 unit per byte, with fromUnicode as the
 * single lookup that encode, canEncode and firstMissing share.
 */
#include "platform/core/cp1252.h"

namespace orv::platform::cp1252 {

int fromUnicode(char16_t c)
{
    // Below 0x80 and from 0xA0 to 0xFF a character is its own byte; only the 32 bytes between need
    // the table, searched in order (U+20AC, at index 0, gives 0x80).
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

QString decode(const char* data, qsizetype size)
{
    // One character per byte, so the text is exactly as long as the input.
    QString r(size, Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(data[i])));
    return r;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

QByteArray encode(const QString& text, bool* lossless)
{
    // One byte per UTF-16 unit: a surrogate pair becomes two '?'.
    QByteArray r(text.size(), Qt::Uninitialized);
    bool ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = fromUnicode(text[i].unicode());
        if (b < 0)
            ok = false;
        r[i] = char(b < 0 ? '?' : b);
    }
    if (lossless)
        *lossless = ok;
    return r;
}

QString firstMissing(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (fromUnicode(text[i].unicode()) >= 0)
            continue;
        qsizetype from = i, to = i + 1;
        if (text[i].isHighSurrogate() && to < text.size() && text[to].isLowSurrogate())
            ++to;
        // A mark is seen on the letter it sits on: named alone it would sit on whatever
        // stands before it in the message.
        if (text[i].isMark()) {
            // With "aq" and U+0301 at index 2, this backs up to the q at index 1 and returns "q"
            // with its mark.
            while (from > 0 && text[from - 1].isMark())
                --from;
            if (from > 0)
                --from;
        }
        while (to < text.size() && text[to].isMark())
            ++to;
        return text.sliced(from, to - from).toString();
    }
    return {};
}

bool canEncode(const QString& text)
{
    for (QChar c : text)
        if (fromUnicode(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace orv::platform::cp1252
