#include "archive/lists.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/helpers.h"
#include "platform/core/cp1252.h"
#include "platform/core/text.h"

namespace orv::archive {
using namespace orv::platform;
} // namespace orv::archive

namespace orv::archive {

bool CriteriSoddisfatti(const QStringList& criteria, const QStringList& fields)
{
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        const QString& c = criteria[i];
        if (orv::platform::trimmed(c).isEmpty())
            continue;
        // As typed: a leading blank is part of what is looked for.
        if (!orv::platform::containsAZ(i < fields.size() ? fields[i] : QString(), c))
            return false;
    }
    return true;
}

} // namespace orv::archive

namespace orv::archive {

int criteriaInUse(const QStringList& criteria)
{
    return int(std::count_if(criteria.begin(), criteria.end(),
                             [](const QString& c) { return !trimmed(c).isEmpty(); }));
}

QString column(const QString& text, int width)
{
    QString t = trimmed(text);
    if (t.size() >= width)
        return Sinistra(t, width);
    return t + QString(width - t.size(), u' ');
}

QString LineBuilder::rest(const QString& text)
{
    line_ += trimmed(text);
    return line_;
}

namespace {

// Windows-1252 to Unicode, byte by byte.
const std::array<char16_t, 256>& unicodeOf()
{
    static const std::array<char16_t, 256> t = [] {
        std::array<char16_t, 256> u{};
        for (int b = 0; b < 256; ++b)
            u[size_t(b)] = platform::cp1252::toUnicode(static_cast<unsigned char>(b));
        return u;
    }();
    return t;
}

} // namespace

void StoredLineBuilder::start(const char* record, qsizetype size, ResultSink* into)
{
    // A walk's records lie one after another, and a line reads a few fields spread over
    // its record (a card's notes end some kilobytes from its name): each field's first
    // read, its length byte, waits on memory unless it was asked for early. The fields the
    // last line read are asked for in the record after next, which the walk's block most
    // often holds (past its end the request is dropped, harmlessly). Only the line that
    // starts each field: asking for every line of every field's width, most of it blanks
    // that no line reads, costs more than the waits it saves.
    const std::uintptr_t ahead = reinterpret_cast<std::uintptr_t>(record) + std::uintptr_t(2 * size);
    for (int f = 0; f < readCount_; ++f)
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + std::uintptr_t(read_[f])));
    readCount_ = 0;
    record_ = record;
    size_ = size;
    into_ = into;
    wide_ = false;
    length_ = room_ = 0;
    line_ = nullptr;
    if (!wideLine_.isEmpty())
        wideLine_.clear();
}

void StoredLineBuilder::grow(qsizetype length)
{
    // Room for the longest line a card makes, so that a line seldom moves.
    const qsizetype want = std::max<qsizetype>(2 * length, 1024);
    if (into_) {
        line_ = into_->lineRoom(want, length_);
    } else {
        own_.resize(want);
        line_ = own_.data();
    }
    room_ = want;
}

std::pair<const unsigned char*, qsizetype> StoredLineBuilder::stored(int field)
{
    // As fieldText(): a length byte past the width is the width, a short record's missing
    // fields are empty, blanks (codes up to 32) are trimmed from both ends.
    const int at = layout_.offset(field);
    const int width = layout_.field(field).width;
    if (readCount_ < kFieldsAhead)
        read_[readCount_++] = at;
    if (size_ <= at)
        return {nullptr, 0};
    const auto* f = reinterpret_cast<const unsigned char*>(record_) + at;
    qsizetype length = qMin<qsizetype>(f[0], qMin<qsizetype>(width, size_ - at - 1));
    const unsigned char* text = f + 1;
    while (length > 0 && text[0] <= 32) {
        ++text;
        --length;
    }
    while (length > 0 && text[length - 1] <= 32)
        --length;
    return {text, length};
}

void StoredLineBuilder::widen()
{
    wide_ = true;
    const auto& unicode = unicodeOf();
    wideLine_.resize(length_);
    for (qsizetype i = 0; i < length_; ++i)
        wideLine_[i] = unicode[static_cast<unsigned char>(line_[i])];
}

void StoredLineBuilder::append(const unsigned char* text, qsizetype length)
{
    if (!wide_) {
        // The stored bytes are the line's own: the list keeps the code page too.
        if (length > 0)
            std::memcpy(more(length), text, size_t(length));
        return;
    }
    const auto& unicode = unicodeOf();
    const qsizetype at = wideLine_.size();
    wideLine_.resize(at + length);
    for (qsizetype i = 0; i < length; ++i)
        wideLine_[at + i] = unicode[text[i]];
}

StoredLineBuilder& StoredLineBuilder::col(int field, int width)
{
    const auto [text, length] = stored(field);
    const qsizetype columns = qMax(width, 0);
    const qsizetype shown = qMin<qsizetype>(length, columns);
    if (!wide_) {
        // The text and its padding in one room.
        char* out = more(columns);
        if (shown > 0)
            std::memcpy(out, text, size_t(shown));
        std::memset(out + shown, ' ', size_t(columns - shown));
        return *this;
    }
    append(text, shown);
    const qsizetype at = wideLine_.size();
    wideLine_.resize(at + columns - shown);
    std::fill(wideLine_.begin() + at, wideLine_.end(), u' ');
    return *this;
}

StoredLineBuilder& StoredLineBuilder::lit(QStringView text)
{
    if (!wide_) {
        // Written straight into the line: literals are short, and nearly always ASCII, so
        // their characters are copied as they are, and only a literal that turns out to
        // hold any other is written again through the code page.
        const qsizetype n = text.size();
        const char16_t* from = text.utf16();
        char* out = more(n);
        char16_t any = 0;
        for (qsizetype i = 0; i < n; ++i) {
            any |= from[i];
            out[i] = char(from[i]);
        }
        if (any < 0x80)
            return *this;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = from[i];
            const int b = c < 0x80 ? int(c) : platform::cp1252::fromUnicode(c);
            if (b < 0) {
                // A character the code page has no byte for: the line goes on two bytes
                // a character.
                length_ -= n - i;
                widen();
                wideLine_.append(from + i, n - i);
                return *this;
            }
            out[i] = char(b);
        }
        return *this;
    }
    wideLine_.append(text.utf16(), text.size());
    return *this;
}

StoredLineBuilder& StoredLineBuilder::last(int field)
{
    const auto [text, length] = stored(field);
    append(text, length);
    return *this;
}

StoredLineBuilder& StoredLineBuilder::fit(qsizetype from, int width)
{
    const qsizetype end = from + qMax(width, 0);
    if (wide_) {
        const qsizetype at = wideLine_.size();
        wideLine_.resize(end);
        if (end > at)
            std::fill(wideLine_.begin() + at, wideLine_.end(), u' ');
    } else if (end > length_) {
        // more() moves length_: the count is taken before it.
        const qsizetype pad = end - length_;
        std::memset(more(pad), ' ', size_t(pad));
    } else {
        length_ = end;
    }
    return *this;
}

QString StoredLineBuilder::str() const
{
    if (wide_)
        return QString(reinterpret_cast<const QChar*>(wideLine_.constData()), wideLine_.size());
    return platform::cp1252::decode(line_, length_);
}

void StoredLineBuilder::addTo(ResultSink& out, qint64 record) const
{
    if (wide_)
        out.add(str(), record);
    else if (into_ == &out)
        out.addWritten(length_, record);
    else
        out.addStored(QByteArrayView(line_, length_), record);
}

void ResultSink::addStored(QByteArrayView line, qint64 record)
{
    add(platform::cp1252::decode(line.data(), line.size()), record);
}

char* ResultSink::lineRoom(qsizetype bytes, qsizetype kept)
{
    // A QByteArray keeps its bytes when it grows.
    Q_ASSERT(kept <= room_.size());
    room_.resize(std::max(bytes, kept));
    return room_.data();
}

void ResultSink::addWritten(qsizetype length, qint64 record) { addStored(QByteArrayView(room_.constData(), length), record); }

bool listLineLess(const QString& a, const QString& b) { return compareTextAZ(a, b) < 0; }

void ResultList::clear()
{
    lines_.clear();
    shown_.clear();
    pending_ = false;
}

void ResultList::add(const QString& line, qint64 record)
{
    lines_.append(ResultLine{line, record});
    pending_ = true;
}

void ResultList::truncate(qsizetype lines)
{
    if (lines < lines_.size()) {
        lines_.resize(lines);
        pending_ = true;
    }
}

const QList<ResultLine>& ResultList::lines() const
{
    // Sorted once when read rather than on every insertion: a search may add many lines.
    if (!sorted_)
        return lines_;
    if (pending_) {
        shown_ = lines_;
        std::stable_sort(shown_.begin(), shown_.end(),
                         [](const ResultLine& x, const ResultLine& y) { return listLineLess(x.text, y.text); });
        pending_ = false;
    }
    return shown_;
}

QStringList ResultList::texts() const
{
    QStringList t;
    t.reserve(lines_.size());
    for (const ResultLine& l : lines())
        t.append(l.text);
    return t;
}

QString countText(qsizetype lines)
{
    return u"Il presente riepilogo contiene "_qs + QString::number(lines) + u" schede."_qs;
}

namespace {

// A block's worth of records read at a time. Each block costs a lock, looks at the
// file's size, a read and an unlock, and on a virtual machine each of those calls costs
// more than reading many records: four megabytes a block take a search through a large
// archive some tenth less than one did. The buffer comes from the memory kept for reuse,
// so a later search enters none of its pages again, and a line's fields are asked for
// ahead of it (StoredLineBuilder::start), so they need not stay in the processor's cache.
constexpr qint64 kWalkBytes = 4 << 20;
qint64 gWalkBytes = kWalkBytes;

// Reads the records counted when the walk starts, from the first to the last, a block at
// a time held under its lock, and gives each to `visit`(record, index), whose lines go to
// `out` when there is one. Appends made meanwhile are not read. A file found cut short
// under the walk by a program that ignores the locks fails it, taking back the lines of
// every block that reaches past the new end: no line is left of a record the file no
// longer holds.
template <class Visit>
void walkRecords(ArchiveFile& file, ResultSink* out, Visit visit)
{
    if (out)
        out->clear();
    const qint64 count = file.count();
    const qint64 size = file.recordSize();
    const qint64 block = qMax<qint64>(1, gWalkBytes / size);
    // The first record of each block read, and the lines listed before it.
    std::vector<std::pair<qint64, qsizetype>> starts;
    qint64 i = 0;
    const auto shrank = [&] {
        const qint64 left = file.count();
        for (size_t b = 0; b < starts.size(); ++b) {
            const qint64 end = b + 1 < starts.size() ? starts[b + 1].first : i;
            if (end > left) {
                if (out)
                    out->truncate(starts[b].second);
                break;
            }
        }
        throw ArchiveError(file.path() + u": the archive shrank while being read"_qs);
    };
    file.seek(0);
    while (i < count) {
        const RecordBlock records = file.holdRecords(qMin(block, count - i));
        if (records.isEmpty())
            shrank();
        starts.emplace_back(i, out ? out->size() : 0);
        for (qint64 r = 0; r < records.count(); ++r, ++i)
            visit(QByteArray::fromRawData(records.record(r), size), i);
        if (!records.intact())
            shrank();
    }
}

} // namespace

void setWalkBytes(qint64 bytes) { gWalkBytes = bytes > 0 ? bytes : kWalkBytes; }

void fillList(ArchiveFile& file, ResultSink& out, const std::function<bool(const QByteArray&)>& accept,
              const std::function<QString(const QByteArray&)>& line)
{
    walkRecords(file, &out, [&](const QByteArray& rec, qint64 i) {
        if (accept(rec))
            out.add(line(rec), i);
    });
}

namespace {

inline unsigned char upperByte(unsigned char b) { return (b >= 'a' && b <= 'z') ? b - 32 : b; }

// One criterion in use, tested on the stored bytes of its field: the same answer as
// CriteriSoddisfatti on the decoded, trimmed text, because Windows-1252 gives every byte
// one character of its own and only the ASCII letters change case.
struct StoredCriterion {
    int offset = 0, width = 0;
    QByteArray needle; // the text as typed, in Windows-1252, A-Z upper-cased
    bool possible = true; // false when the text holds a character no field can hold

    bool holds(const QByteArray& rec) const
    {
        if (!possible || rec.size() <= offset)
            return false;
        const auto* f = reinterpret_cast<const unsigned char*>(rec.constData()) + offset;
        qsizetype length = qMin<qsizetype>(f[0], qMin<qsizetype>(width, rec.size() - offset - 1));
        const unsigned char* text = f + 1;
        while (length > 0 && text[0] <= 32) {
            ++text;
            --length;
        }
        while (length > 0 && text[length - 1] <= 32)
            --length;
        const qsizetype n = needle.size();
        const auto* want = reinterpret_cast<const unsigned char*>(needle.constData());
        for (qsizetype i = 0; i + n <= length; ++i) {
            if (upperByte(text[i]) != want[0])
                continue;
            qsizetype k = 1;
            while (k < n && upperByte(text[i + k]) == want[k])
                ++k;
            if (k == n)
                return true;
        }
        return false;
    }
};

} // namespace

namespace {

std::vector<StoredCriterion> storedCriteria(const RecordLayout& layout, const QStringList& criteria,
                                            const QList<int>& criterionFields)
{
    Q_ASSERT(criteria.size() == criterionFields.size());
    // Only the criteria in use are tested, on their fields' bytes.
    std::vector<StoredCriterion> used;
    for (qsizetype i = 0; i < criteria.size(); ++i) {
        if (trimmed(criteria[i]).isEmpty())
            continue;
        StoredCriterion c;
        c.offset = layout.offset(criterionFields[i]);
        c.width = layout.field(criterionFields[i]).width;
        c.needle = platform::cp1252::encode(upperAZ(criteria[i]), &c.possible);
        used.push_back(std::move(c));
    }
    return used;
}

// The search's walk: every record that meets the criteria goes to `take`(record, index),
// in archive order.
template <class Take>
void walk(ArchiveFile& file, ResultSink& out, const std::vector<StoredCriterion>& used, Take take)
{
    walkRecords(file, &out, [&](const QByteArray& rec, qint64 i) {
        for (const StoredCriterion& c : used)
            if (!c.holds(rec))
                return;
        take(rec, i);
    });
}

} // namespace

void search(ArchiveFile& file, const RecordLayout& layout, const QStringList& criteria,
            const QList<int>& criterionFields, ResultSink& out,
            const std::function<QString(const QByteArray&)>& line)
{
    walk(file, out, storedCriteria(layout, criteria, criterionFields),
         [&](const QByteArray& rec, qint64 i) { out.add(line(rec), i); });
}

void search(ArchiveFile& file, const RecordLayout& layout, const QStringList& criteria,
            const QList<int>& criterionFields, ResultSink& out, const StoredLine& line)
{
    StoredLineBuilder b(layout);
    walk(file, out, storedCriteria(layout, criteria, criterionFields),
         [&](const QByteArray& rec, qint64 i) {
             b.start(rec.constData(), rec.size(), &out);
             line(b);
             b.addTo(out, i);
         });
}

} // namespace orv::archive

namespace orv::archive {

std::optional<qsizetype> TrovaInLista(qsizetype count, qsizetype selected, const QString& typed,
                                      QString& ultimaRicerca,
                                      const std::function<qsizetype(const QString& t, qsizetype from)>& next)
{
    if (count <= 0)
        return std::nullopt;
    if (selected < 0 || selected >= count)
        selected = 0;
    const QString t = orv::platform::lowerAZ(typed);
    const bool newText = t != ultimaRicerca;
    ultimaRicerca = t;
    if (t.isEmpty())
        return selected;
    // A new text is looked for from the first line, the same text again from the line after
    // the one selected, which comes last.
    const qsizetype found = next(t, newText ? 0 : (selected + 1) % count);
    return found >= 0 ? found : selected;
}

std::optional<qsizetype> TrovaInLista(const QStringList& lines, qsizetype selected, const QString& typed,
                                      QString& ultimaRicerca)
{
    return TrovaInLista(lines.size(), selected, typed, ultimaRicerca, [&](const QString& t, qsizetype from) {
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const qsizetype i = (from + k) % lines.size();
            if (orv::platform::containsAZ(lines[i], t))
                return i;
        }
        return qsizetype(-1);
    });
}

std::optional<orv::archive::FoundRecord> CercaPerRiga(orv::platform::ArchiveFile& file,
                                                      const std::function<QString(const QByteArray&)>& line,
                                                      const orv::archive::ResultLine& chosen)
{
    const QString wanted = orv::platform::trimmed(chosen.text);
    const qint64 count = file.count();
    if (chosen.record >= 0 && chosen.record < count) {
        file.seek(chosen.record);
        QByteArray rec = file.read();
        if (orv::platform::trimmed(line(rec)) == wanted)
            return orv::archive::FoundRecord{std::move(rec), chosen.record + 1};
    }
    std::optional<orv::archive::FoundRecord> found;
    walkRecords(file, nullptr, [&](const QByteArray& rec, qint64 i) {
        if (orv::platform::trimmed(line(rec)) == wanted)
            found = orv::archive::FoundRecord{QByteArray(rec.constData(), rec.size()), i + 1};
    });
    return found;
}

bool StampaRiepilogo(orv::archive::SummaryLayout& layout, const QString& title, const QStringList& lines)
{
    const double memoHeight = double(lines.size()) * orv::archive::kSummaryLineHeight;
    if (!layout.setMemoText(u"txtTitolo"_qs, title) || !layout.setMemoLines(u"txtRiepilogo"_qs, lines)
        || !layout.setHeight(u"txtRiepilogo"_qs, memoHeight) || !layout.setHeight(u"MasterData"_qs, memoHeight + 10))
        return false;
    layout.prepareAndPrint();
    return true;
}

} // namespace orv::archive
