#include "platform/core/cp1252.h"

namespace orv::platform::cp1252 {

int fromUnicode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

QString decode(const char* data, qsizetype size)
{
    QString r(size, Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(data[i])));
    return r;
}

QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

QByteArray encode(const QString& text, bool* lossless)
{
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
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        return text.sliced(i, pair ? 2 : 1).toString();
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
