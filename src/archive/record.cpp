/*
 * Implements the record codec declared in record.h. The constructor lays the fields end to end,
 * each taking its width plus one length byte. encode() fills a zeroed record field by field
 * through storeText(), and decode() and fieldText() read fields back through loadText(). The
 * checks fitsWidth(), firstLostCharacter() and storesNumber() look at each value in the same
 * trimmed, composed form that storeText() writes, so what they report matches what encode() would
 * store.
 */
#include "archive/record.h"

#include <cstring>

#include "platform/core/cp1252.h"
#include "platform/core/text.h"

namespace orv::archive {
using namespace orv::platform;

namespace {
// A value as the record keeps it: trimmed, and composed, so that a letter that came with
// its combining mark is the one character of the code page that it is.
QString storedForm(const QString& text) { return trimmed(text).normalized(QString::NormalizationForm_C); }
} // namespace

} // namespace orv::archive

namespace orv::archive {

RecordLayout::RecordLayout(std::initializer_list<FieldDef> fields)
    : RecordLayout(std::vector<FieldDef>(fields))
{
}

RecordLayout::RecordLayout(std::vector<FieldDef> fields) : fields_(std::move(fields))
{
    offsets_.reserve(fields_.size());
    for (const FieldDef& f : fields_) {
        // Each width is at most 255, so the length byte can hold any stored length.
        Q_ASSERT(f.width > 0 && f.width <= 255);
        offsets_.push_back(int(size_));
        // For example, widths 10 and 3 give offsets 0 and 11 and a record size of 15.
        size_ += f.width + 1;
    }
}

int RecordLayout::indexOf(const QString& name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return int(i);
    return -1;
}

QString RecordLayout::titleOf(const QString& control) const
{
    for (const FieldDef& f : fields_)
        if (f.control == control)
            return f.title();
    return control;
}

QByteArray RecordLayout::encode(const QStringList& values) const
{
    // The record starts as zeros, so the bytes after each field's text stay zero.
    QByteArray record(size_, '\0');
    for (int i = 0; i < fieldCount(); ++i)
        storeText(record.data() + offsets_[size_t(i)], fields_[size_t(i)].width,
                  i < values.size() ? values[i] : QString());
    return record;
}

QStringList RecordLayout::decode(const QByteArray& record) const
{
    QStringList values;
    values.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        values.append(fieldText(record, i));
    return values;
}

QString RecordLayout::fieldText(const QByteArray& record, int i) const
{
    Q_ASSERT(record.size() == size_);
    // A short record (a damaged file's last one) reads its missing fields as empty
    // instead of reading past its end.
    const int at = offsets_[size_t(i)];
    if (record.size() <= at)
        return QString();
    // The length is capped to the bytes the record holds after the length byte. For example, a
    // field of width 10 at offset 11 in a 15-byte record reads at most 15 - 11 - 1 = 3 bytes.
    return loadText(record.constData() + at, qMin(fields_[size_t(i)].width, int(record.size()) - at - 1));
}

int RecordLayout::firstUnstorableNumber(const QStringList& values) const
{
    for (int i = 0; i < fieldCount() && i < values.size(); ++i)
        if (fields_[size_t(i)].kind == FieldKind::Number && !storesNumber(values[i], fields_[size_t(i)].width))
            return i;
    return -1;
}

LostCharacter RecordLayout::firstLostCharacter(const QStringList& values) const
{
    for (int i = 0; i < fieldCount() && i < values.size(); ++i)
        if (QString c = platform::cp1252::firstMissing(storedForm(values[i])); !c.isEmpty())
            return {i, c};
    return {};
}

bool fitsWidth(const QString& text, int width) { return platform::cp1252::encode(storedForm(text)).size() <= width; }

bool exponentForm(const QString& text)
{
    const QString t = trimmed(text);
    const auto digit = [&t](qsizetype i) { return i < t.size() && t[i] >= u'0' && t[i] <= u'9'; };
    // An 'E' or 'e' counts only with a digit before it and a digit after it, or after a sign that
    // follows it. For "1E15", i = 1 sees '1' before and '1' after, so the result is true.
    for (qsizetype i = 1; i + 1 < t.size(); ++i) {
        if ((t[i] != u'E' && t[i] != u'e') || !digit(i - 1)) continue;
        if (digit(t[i + 1] == u'-' || t[i + 1] == u'+' ? i + 2 : i + 1)) return true;
    }
    return false;
}

bool storesNumber(const QString& text, int width) { return fitsWidth(text, width) && !exponentForm(text); }

void storeText(char* dst, int width, const QString& text)
{
    QByteArray bytes = platform::cp1252::encode(storedForm(text));
    // Windows-1252 uses one byte per character, so cutting to `width` bytes keeps `width`
    // characters.
    if (bytes.size() > width)
        bytes.truncate(width);
    dst[0] = char(bytes.size());
    std::memcpy(dst + 1, bytes.constData(), size_t(bytes.size()));
}

QString loadText(const char* src, int width)
{
    // The length byte is read as unsigned, so lengths 128 to 255 do not turn negative.
    const int length = qMin(int(static_cast<unsigned char>(src[0])), width);
    return trimmed(platform::cp1252::decode(src + 1, length));
}

} // namespace orv::archive
