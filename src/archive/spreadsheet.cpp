#include "archive/spreadsheet.h"

#include <QBuffer>
#include <QDir>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include <emmintrin.h>

#include "platform/core/cp1252.h"
#include "platform/core/exceptions.h"
#include "platform/core/replacefile.h"
#include "platform/core/reusedmemory.h"
#include "platform/core/services.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"

namespace orv::archive {
using namespace orv::platform;
} // namespace orv::archive

namespace orv::archive {

namespace {

// The writer hands its text to the device in whole pieces of this size, each starting at a
// multiple of it in the file: the system caches the file in pages of the piece's size. On
// the virtual machines the program meets, the free blocks of two megabytes and more are
// the ones handed back to the host, and the first write into such a block waits for the
// host to give it back: measured, that wait is most of the export's system time. Pages of
// a quarter megabyte are taken from the smaller free blocks first, which the host still
// backs (a 583 MB export: 0.40 s against 0.59 s with pages of a megabyte, medians of 12),
// and are still few enough that taking them costs no more than larger ones where no host
// takes anything back.
constexpr size_t kFlushBytes = size_t(256) << 10;
// Records the grid reads at once, and records the file's pass holds at once.
constexpr qint64 kGridBlockRecords = 64;
constexpr qint64 kWriteBlockBytes = qint64(1) << 20;

const QByteArray kTextType = QByteArrayLiteral(" sdnum=\"1040;0;@\"");

[[gnu::always_inline]] inline QByteArrayView trimmedBytes(QByteArrayView t)
{
    qsizetype from = 0, to = t.size();
    while (from < to && static_cast<unsigned char>(t[from]) <= 32) ++from;
    while (to > from && static_cast<unsigned char>(t[to - 1]) <= 32) --to;
    return t.sliced(from, to - from);
}

// The bytes a cell writes as blanks: the blank, the control characters and the code
// page's undefined bytes, which old records hold and the lists and grids show as blanks.
constexpr std::array<bool, 256> kBlankByte = [] {
    std::array<bool, 256> b{};
    for (int c = 0; c < 256; ++c) b[size_t(c)] = c == ' ' || showsAsBlank(cp1252::toUnicode(static_cast<unsigned char>(c)));
    return b;
}();
// Those past the blank, as the escaper looks for them sixteen at a time.
constexpr unsigned char kBlankHighBytes[] = {0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D};
static_assert([] {
    int high = 0;
    for (int c = 33; c < 256; ++c) high += kBlankByte[size_t(c)];
    for (unsigned char c : kBlankHighBytes)
        if (!kBlankByte[c] || c < 0x7F || c > 0x9F) return false;
    return high == int(std::size(kBlankHighBytes));
}());

// A cell trimmed of what it would write as blanks at either end.
[[gnu::always_inline]] inline QByteArrayView trimmedCell(QByteArrayView t)
{
    qsizetype from = 0, to = t.size();
    while (from < to && kBlankByte[static_cast<unsigned char>(t[from])]) ++from;
    while (to > from && kBlankByte[static_cast<unsigned char>(t[to - 1])]) --to;
    return t.sliced(from, to - from);
}

// The decimals of a plain number as the program writes it: a sign, digits, a decimal
// comma between digits, no more digits than a double holds exactly; -1 for anything else.
int plainNumberDecimals(QByteArrayView t)
{
    qsizetype i = !t.isEmpty() && t[0] == '-' ? 1 : 0;
    const qsizetype digitsFrom = i;
    qsizetype comma = -1;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == ',' && comma < 0 && i > digitsFrom) comma = i;
        else if (c < '0' || c > '9') return -1;
    }
    const qsizetype digits = t.size() - digitsFrom - (comma >= 0 ? 1 : 0);
    if (digits == 0 || digits > 15 || comma == t.size() - 1) return -1;
    return comma < 0 ? 0 : int(t.size() - comma - 1);
}

char* put(char* o, const char* text, size_t size)
{
    std::memcpy(o, text, size);
    return o + size;
}
template <size_t N>
char* put(char* o, const char (&literal)[N])
{
    return put(o, literal, N - 1);
}

// Room the type attributes of a cell of `size` bytes may take.
constexpr size_t typeRoom(size_t size) { return 2 * size + 64; }

// The type attributes of a trimmed cell whose plain-number decimals are `decimals` (-1:
// text). A number's value is written with a decimal point, read under the English
// conventions ("1033"), and shown through a format of the Italian conventions ("1040"):
// "1250,00", whatever the reader's own locale.
char* putCellType(char* o, QByteArrayView t, ExportValue value, int decimals)
{
    if (value == ExportValue::Text || decimals < 0) return put(o, kTextType.constData(), size_t(kTextType.size()));
    o = put(o, " sdval=\"");
    for (char c : t) *o++ = c == ',' ? '.' : c;
    o = put(o, "\" sdnum=\"1033;1040;0");
    const int shown = value == ExportValue::Amount ? std::max(decimals, 2) : decimals;
    if (shown > 0) {
        *o++ = ',';
        std::memset(o, '0', size_t(shown));
        o += shown;
    }
    *o++ = '"';
    return o;
}

// Room an escaped cell of `size` bytes may take, with what putEscaped() writes past it.
constexpr size_t escapedRoom(size_t size) { return 6 * size + 16; }

// What a marked byte is written as: &, < and > always, a blank (or a character that
// stands for one) when it follows a blank. The entry past the four writes nothing. Each is
// stored eight bytes at a time, so that choosing it takes no branch, which a text full of
// marks would mispredict at every one.
struct Entity {
    char text[8];
    int size;
};
constexpr Entity kEntities[] = {{"&amp;", 5}, {"&lt;", 4}, {"&gt;", 4}, {"&nbsp;", 6}, {"", 0}};
constexpr int kNoEntity = 4;
constexpr std::array<quint8, 256> kEntityOf = [] {
    std::array<quint8, 256> e{};
    e.fill(kNoEntity);
    e['&'] = 0;
    e['<'] = 1;
    e['>'] = 2;
    e[' '] = 3;
    return e;
}();

inline char* putEntity(char* o, int entity)
{
    std::memcpy(o, kEntities[entity].text, 8);
    return o + kEntities[entity].size;
}

using Bytes16 = unsigned __int128;

// A cell of n bytes (1 to 15) at `p` as sixteen, padded with a letter that asks for
// nothing: put together in registers from loads that may overlap (the bytes they share
// are the same). Most cells are that short; gathered through memory, the sixteen would
// be read back before the stores that made them are done, and wait for them.
inline __m128i shortChunk(const char* p, size_t n)
{
    Bytes16 v;
    if (n >= 8) {
        quint64 head, tail;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
        v = Bytes16(head) | (Bytes16(tail) << (8 * (n - 8)));
    } else if (n >= 4) {
        quint32 head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        v = Bytes16(head) | (Bytes16(tail) << (8 * (n - 4)));
    } else {
        v = Bytes16(static_cast<unsigned char>(p[0])) | (Bytes16(static_cast<unsigned char>(p[n / 2])) << (8 * (n / 2))) |
            (Bytes16(static_cast<unsigned char>(p[n - 1])) << (8 * (n - 1)));
    }
    constexpr quint64 kPadding = 0x7878787878787878; // "xxxxxxxx"
    v |= ((Bytes16(kPadding) << 64) | kPadding) << (8 * n);
    return _mm_set_epi64x(qint64(quint64(v >> 64)), qint64(quint64(v)));
}

// Sixteen bytes of a cell, `x`, of which those from `first` to `n` are still to be
// written by the rule of putEscaped(); the bytes before `first` are the cell's own (a last
// piece read back from its end). `pieces` holds the sixteen bytes with sixteen more
// readable past any of them, or is null; `next` is the byte that follows them in the
// cell, or null. `blankBefore` tells whether the byte before `first` stood for a blank.
[[gnu::always_inline]] inline void putChunk(char*& o, __m128i x, int first, int n, const char* pieces,
                                            const char* next, bool& blankBefore)
{
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i isBlank = _mm_cmpeq_epi8(x, blank);
    // Bytes up to the blank, without it: the control characters.
    const __m128i upToBlank = _mm_cmpeq_epi8(_mm_min_epu8(x, blank), x);
    const __m128i belowBlank = _mm_andnot_si128(isBlank, upToBlank);
    // Bytes from DEL to 0x9F: DEL and the code page's undefined bytes stand for blanks too,
    // but most of these are its own characters (the euro sign, typographic quotes and
    // dashes), told apart only once one is there.
    const __m128i fromDel = _mm_sub_epi8(x, _mm_set1_epi8(0x7F));
    const __m128i delTo9F = _mm_cmpeq_epi8(_mm_min_epu8(fromDel, _mm_set1_epi8(0x20)), fromDel);
    unsigned controls = unsigned(_mm_movemask_epi8(_mm_or_si128(belowBlank, delTo9F)));
    if (controls != 0 && _mm_movemask_epi8(delTo9F) != 0) {
        const auto is = [&](unsigned char b) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(char(b))); };
        const unsigned char* h = kBlankHighBytes;
        const __m128i high = _mm_or_si128(_mm_or_si128(_mm_or_si128(is(h[0]), is(h[1])), _mm_or_si128(is(h[2]), is(h[3]))),
                                          _mm_or_si128(is(h[4]), is(h[5])));
        controls = unsigned(_mm_movemask_epi8(_mm_or_si128(belowBlank, high)));
    }
    unsigned blanks = unsigned(_mm_movemask_epi8(isBlank));
    const unsigned markup = unsigned(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')), _mm_cmpeq_epi8(x, _mm_set1_epi8('<'))),
        _mm_cmpeq_epi8(x, _mm_set1_epi8('>')))));
    // Plain pieces between marks are copied sixteen bytes at a time, read from the cell
    // itself where it holds sixteen past any of them, else from a copy; read back, the
    // copy waits for the store that made it.
    alignas(16) char chunk[32];
    const auto copy = [&] {
        _mm_store_si128(reinterpret_cast<__m128i*>(chunk), x);
        _mm_store_si128(reinterpret_cast<__m128i*>(chunk + 16), _mm_setzero_si128());
        pieces = chunk;
    };
    // A control character is written as a blank, and a CR before an LF not at all (the LF
    // stands for both): in the copy, where the CR stays to be written as nothing.
    unsigned dropped = 0;
    if (controls != 0) {
        copy();
        for (unsigned c = controls; c != 0; c &= c - 1) {
            const int at = __builtin_ctz(c);
            const char after = at + 1 < n ? chunk[at + 1] : next != nullptr ? *next : '\0';
            if (chunk[at] == '\r' && after == '\n') dropped |= 1u << at;
            else chunk[at] = ' ';
        }
        blanks |= controls & ~dropped;
    }
    // Whether the byte before each stood for a blank; before the LF of a CR LF, the byte
    // before the CR, which for the byte at `first` may lie before the sixteen.
    const unsigned before = (blanks << 1) | (unsigned(blankBefore) << first);
    const unsigned skipped = (before & ~(dropped << 1)) | ((before << 1) & (dropped << 1));
    const unsigned blankBeforeEach = (skipped & ~(1u << first)) | (unsigned(blankBefore) << first);
    unsigned marked = (markup | dropped | (blanks & blankBeforeEach)) & (0xffffu << first);
    blankBefore = (((dropped >> (n - 1)) & 1) != 0 ? blankBeforeEach >> (n - 1) : blanks >> (n - 1)) & 1;
    if (marked == 0 && first == 0 && controls == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
        o += n;
        return;
    }
    if (pieces == nullptr) copy();
    int from = first;
    while (marked) {
        const int at = __builtin_ctz(marked);
        marked &= marked - 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(pieces + from)));
        o = putEntity(o + (at - from), kEntityOf[static_cast<unsigned char>(pieces[at])]);
        from = at + 1;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_loadu_si128(reinterpret_cast<const __m128i*>(pieces + from)));
    o += n - from;
}

// putEscaped() of a cell of sixteen bytes or more.
[[gnu::noinline]] char* putLongEscaped(char* o, QByteArrayView t)
{
    const char* p = t.data();
    const char* const end = p + t.size();
    bool blankBefore = false;
    for (; end - p >= 16; p += 16) {
        putChunk(o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), 0, 16, end - p >= 32 ? p : nullptr,
                 end - p > 16 ? p + 16 : nullptr, blankBefore);
    }
    if (p != end)
        putChunk(o, _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 16)), int(16 - (end - p)), 16, nullptr,
                 nullptr, blankBefore);
    return o;
}

// A trimmed cell's text with &, < and > as entities, each line break (CR LF, CR, LF), tab
// or other control character as one blank, since a cell is one line of the file and a
// break would split it, DEL and the undefined bytes as blanks, as the lists show them,
// and every blank after a blank as a non-breaking blank. Sixteen bytes are looked at a
// time: a cell shorter than that padded, the last few bytes of a longer one read
// together with the bytes before them. Writes up to sixteen bytes past what it returns.
// Most cells are short: theirs is the path kept in line.
inline char* putEscaped(char* o, QByteArrayView t)
{
    if (t.size() >= 16) return putLongEscaped(o, t);
    bool blankBefore = false;
    if (!t.isEmpty())
        putChunk(o, shortChunk(t.data(), size_t(t.size())), 0, int(t.size()), nullptr, nullptr, blankBefore);
    return o;
}

// A cell's text that holds characters the code page lacks: its bytes in the code page,
// and each such character, kept aside with its place among them, to be written there as
// a character reference (the file is HTML: every reader turns the reference back into
// the character). A pair of surrogates is one character, referred to by its code point;
// a lone half stands for no character and is written as the replacement character. A
// control character or separator the code page lacks is a blank, as the lists show it.
struct ReferencedText {
    std::string bytes;
    std::vector<std::pair<size_t, char32_t>> references; // place in bytes, code point

    explicit ReferencedText(QStringView text)
    {
        bytes.reserve(size_t(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const int b = cp1252::fromUnicode(c);
            if (b >= 0) {
                bytes += char(b);
            } else if (showsAsBlank(c)) {
                bytes += ' ';
            } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                references.emplace_back(bytes.size(), QChar::surrogateToUcs4(c, text[i + 1].unicode()));
                ++i;
            } else {
                references.emplace_back(bytes.size(), QChar::isSurrogate(c) ? char32_t(0xFFFD) : char32_t(c));
            }
        }
    }

    // The bytes from..to, trimmed as a cell is, that keep every reference.
    std::pair<size_t, size_t> trimmedRange() const
    {
        size_t from = 0, to = bytes.size();
        const size_t firstReference = references.empty() ? to : references.front().first;
        const size_t lastReference = references.empty() ? 0 : references.back().first;
        while (from < firstReference && kBlankByte[static_cast<unsigned char>(bytes[from])]) ++from;
        while (to > std::max(from, lastReference) && kBlankByte[static_cast<unsigned char>(bytes[to - 1])]) --to;
        return {from, to};
    }

    // Room the text from..to may take written.
    size_t room(size_t from, size_t to) const { return escapedRoom(to - from) + references.size() * kReferenceRoom; }

    // Writes the bytes from..to escaped, and the references at their places.
    char* put(char* o, size_t from, size_t to) const
    {
        for (const auto& [at, code] : references) {
            o = putEscaped(o, QByteArrayView(bytes.data() + from, qsizetype(at - from)));
            o = putReference(o, code);
            from = at;
        }
        return putEscaped(o, QByteArrayView(bytes.data() + from, qsizetype(to - from)));
    }

private:
    static constexpr size_t kReferenceRoom = 10; // "&#1114111;"
    static char* putReference(char* o, char32_t code)
    {
        char digits[8];
        int n = 0;
        do {
            digits[n++] = char('0' + code % 10);
            code /= 10;
        } while (code != 0);
        *o++ = '&';
        *o++ = '#';
        while (n > 0) *o++ = digits[--n];
        *o++ = ';';
        return o;
    }
};

// Why an archive could not be read, in the program's words.
QString archiveReason(const ArchiveError& e)
{
    if (e.inUse()) return u"l'archivio \u00e8 in uso su un'altra postazione"_qs;
    return e.error() > 0 ? systemReason(e.error()) : u"l'archivio non \u00e8 leggibile"_qs;
}

// The sentence that says why an export failed, after the paragraph break of the failure
// box; nothing for a failure that tells nothing of its own.
QString exportFailureReason(const std::exception& e)
{
    QString why;
    if (const auto* ours = dynamic_cast<const Exception*>(&e)) why = ours->message();
    else if (const auto* archive = dynamic_cast<const ArchiveError*>(&e))
        why = u"Impossibile leggere l'archivio: "_qs + archiveReason(*archive) + u'.';
    else if (dynamic_cast<const std::bad_alloc*>(&e)) why = u"Memoria insufficiente."_qs;
    return why.isEmpty() ? QString() : u"\n\r\n\r"_qs + why;
}

QByteArray headerText(const ExportSheet& sheet)
{
    QString t;
    t += u"<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
         u"xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
         u"xmlns=\"http://www.w3.org/TR/REC-html40\">"
         u"<head>"
         u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
         u"<!--[if gte mso 9]><xml>"
         u"<x:ExcelWorkbook>"
         u"<x:ExcelWorksheets>"
         u"<x:ExcelWorksheet>"
         u"<x:Name>";
    // XML, not HTML: entities of markup only, blanks as they are.
    for (QChar c : sheet.sheetName) {
        switch (c.unicode()) {
        case u'&': t += u"&amp;"; break;
        case u'<': t += u"&lt;"; break;
        case u'>': t += u"&gt;"; break;
        default: t += c;
        }
    }
    t += u"</x:Name>"
         u"<x:WorksheetOptions>"
         u"<x:Selected/>"
         u"<x:Panes>"
         u"<x:Pane>"
         u"<x:Number>1</x:Number>"
         u"<x:ActiveRow>3</x:ActiveRow>"
         u"</x:Pane>"
         u"</x:Panes>"
         u"<x:ProtectContents>False</x:ProtectContents>"
         u"<x:ProtectObjects>False</x:ProtectObjects>"
         u"<x:ProtectScenarios>False</x:ProtectScenarios>"
         u"</x:WorksheetOptions>"
         u"</x:ExcelWorksheet>"
         u"</x:ExcelWorksheets>"
         u"</x:ExcelWorkbook>"
         u"</xml><![endif]-->"
         u"</head>"
         u"<body>"
         u"<table x:str>";
    t += u"<tr>";
    for (const ExportColumn& c : sheet.columns) {
        t += u"<td style=\"text-align: left; font-weight: bold;\" width=";
        t += QString::number(c.width);
        t += cellType(c.heading, ExportValue::Text);
        t += u'>';
        t += escapeCell(trimmed(c.heading));
        t += u"</td>";
    }
    t += u"</tr>";
    return cp1252::encode(t);
}

} // namespace

QString escapeCell(const QString& text)
{
    bool inCodePage = true;
    const QByteArray bytes = cp1252::encode(text, &inCodePage);
    if (inCodePage) {
        std::string out(escapedRoom(size_t(bytes.size())), '\0');
        out.resize(size_t(putEscaped(out.data(), bytes) - out.data()));
        return cp1252::decode(out.data(), qsizetype(out.size()));
    }
    const ReferencedText t(text);
    std::string out(t.room(0, t.bytes.size()), '\0');
    out.resize(size_t(t.put(out.data(), 0, t.bytes.size()) - out.data()));
    return cp1252::decode(out.data(), qsizetype(out.size()));
}

QString cellType(const QString& text, ExportValue value)
{
    const QByteArray bytes = cp1252::encode(text);
    std::string out(typeRoom(size_t(bytes.size())), '\0');
    out.resize(size_t(putCellType(out.data(), bytes, value, plainNumberDecimals(bytes)) - out.data()));
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// ---------------------------------------------------------------- SpreadsheetWriter

SpreadsheetWriter::SpreadsheetWriter(const ExportSheet& sheet, QIODevice& file)
    : file_(file), buffer_(takeMemory(qsizetype(kFlushBytes) * 2)), capacity_(kFlushBytes * 2)
{
    // The opening of each column's cells, made once.
    const auto opening = [](const std::string& text) {
        Opening o{};
        std::memcpy(o.text, text.data(), std::min(text.size(), sizeof o.text));
        o.size = text.size();
        return o;
    };
    for (const ExportColumn& c : sheet.columns) {
        const std::string open = c.rightAligned ? "<td style=\"text-align: right;\"" : "<td style=\"text-align: left;\"";
        columns_.push_back({opening(open + std::string(kTextType.constData(), size_t(kTextType.size())) + '>'),
                            opening(open), c.value});
    }
    const QByteArray header = headerText(sheet);
    char* o = room(size_t(header.size()));
    used_ = size_t(put(o, header.constData(), size_t(header.size())) - buffer_);
}

// The buffer is kept for the next export, its pages already entered.
SpreadsheetWriter::~SpreadsheetWriter() { giveBackMemory(buffer_, qsizetype(capacity_), qsizetype(entered_)); }

char* SpreadsheetWriter::roomAfterFlush(size_t bytes)
{
    flush(false);
    // A cell longer than the buffer (a text typed into the grid has no limit).
    if (used_ + bytes > capacity_) {
        const size_t capacity = used_ + bytes;
        char* larger = takeMemory(qsizetype(capacity));
        std::memcpy(larger, buffer_, used_);
        giveBackMemory(buffer_, qsizetype(capacity_), qsizetype(entered_));
        buffer_ = larger;
        capacity_ = capacity;
        entered_ = used_;
    }
    return buffer_ + used_;
}

void SpreadsheetWriter::beginRow()
{
    used_ = size_t(put(room(4), "<tr>") - buffer_);
    column_ = 0;
}

void SpreadsheetWriter::cell(QByteArrayView cp1252)
{
    if (column_ >= qsizetype(columns_.size())) return;
    const Column& column = columns_[size_t(column_++)];
    const QByteArrayView t = trimmedCell(cp1252);
    const size_t size = size_t(t.size());
    char* o = room(sizeof(Opening::text) + typeRoom(size) + 1 + escapedRoom(size) + 5);
    const int decimals = column.value == ExportValue::Text ? -1 : plainNumberDecimals(t);
    if (decimals < 0) {
        std::memcpy(o, column.text.text, sizeof column.text.text);
        o += column.text.size;
    } else {
        std::memcpy(o, column.number.text, sizeof column.number.text);
        o += column.number.size;
        o = putCellType(o, t, column.value, decimals);
        *o++ = '>';
    }
    o = putEscaped(o, t);
    o = put(o, "</td>");
    used_ = size_t(o - buffer_);
}

void SpreadsheetWriter::cell(const QString& text)
{
    bool inCodePage = true;
    const QByteArray bytes = cp1252::encode(text, &inCodePage);
    if (inCodePage) {
        cell(QByteArrayView(bytes));
        return;
    }
    if (column_ >= qsizetype(columns_.size())) return;
    // Never a plain number: a text cell.
    const Column& column = columns_[size_t(column_++)];
    const ReferencedText t(text);
    const auto [from, to] = t.trimmedRange();
    char* o = room(sizeof(Opening::text) + t.room(from, to) + 5);
    std::memcpy(o, column.text.text, sizeof column.text.text);
    o = t.put(o + column.text.size, from, to);
    o = put(o, "</td>");
    used_ = size_t(o - buffer_);
}

void SpreadsheetWriter::endRow()
{
    while (column_ < qsizetype(columns_.size())) cell(QByteArrayView());
    used_ = size_t(put(room(5), "</tr>") - buffer_);
    if (used_ >= kFlushBytes) flush(false);
}

void SpreadsheetWriter::row(const QStringList& cells)
{
    beginRow();
    for (const QString& c : cells) cell(c);
    endRow();
}

void SpreadsheetWriter::finish()
{
    static const char end[] = "</table></body></html>";
    used_ = size_t(put(room(sizeof end - 1), end) - buffer_);
    flush(true);
}

void SpreadsheetWriter::flush(bool all)
{
    entered_ = std::max(entered_, used_);
    const size_t handed = all ? used_ : used_ - used_ % kFlushBytes;
    if (handed == 0) return;
    if (file_.write(buffer_, qint64(handed)) != qint64(handed)) throw EFileError(file_.errorString());
    // What is left is less than a piece: a row or so.
    std::memmove(buffer_, buffer_ + handed, used_ - handed);
    used_ -= handed;
}

QByteArray spreadsheetText(const ExportSheet& sheet, const QList<QStringList>& rows)
{
    QByteArray text;
    QBuffer device(&text);
    device.open(QIODevice::WriteOnly);
    SpreadsheetWriter w(sheet, device);
    for (const QStringList& r : rows) w.row(r);
    w.finish();
    return text;
}

// ---------------------------------------------------------------- the command

bool exportRows(const ExportSheet& sheet, const std::function<void(SpreadsheetWriter&)>& rows,
                MessageService& messages, const std::function<void(const QString&)>& shellOpen)
{
    bool written = false;
    try {
        if (messages.show(MessageKind::Confirmation, kExportQuestion) == MessageButton::No)
            return false;
        // Written beside the earlier file and put in its place only once complete: an
        // export that fails on the way leaves the earlier file as it was. An export is
        // made again from its archive at any time: it is not waited for on the disk.
        ReplacingFile f(programFile(sheet.fileName), ReplacingFile::Completion::Handed);
        if (!f.begin()) throw EFileError(f.errorString());
        {
            SpreadsheetWriter w(sheet, f);
            rows(w);
            w.finish();
        }
        if (!f.commit()) throw EFileError(f.errorString());
        written = true;
        if (messages.show(MessageKind::Confirmation, kExportDoneQuestion) != MessageButton::No)
            shellOpen(u'"' + f.fileName() + u'"');
    } catch (const std::exception& e) {
        messages.show(MessageKind::Plain, kExportFailure + exportFailureReason(e));
    }
    return written;
}

bool exportRows(const ExportSheet& sheet, const QList<QStringList>& rows, MessageService& messages,
                const std::function<void(const QString&)>& shellOpen)
{
    return exportRows(
        sheet, [&](SpreadsheetWriter& w) {
            for (const QStringList& r : rows) w.row(r);
        },
        messages, shellOpen);
}

// ---------------------------------------------------------------- ExportRecords

namespace {

// The stored text of the field at `span` (offset, width), untrimmed; a length byte past
// the width is the width.
inline QByteArrayView fieldBytes(const char* record, std::pair<int, int> span)
{
    const char* f = record + span.first;
    return QByteArrayView(f + 1, std::min<int>(static_cast<unsigned char>(f[0]), span.second));
}

} // namespace

std::vector<RecordCell> fieldCells(const RecordLayout& layout, std::initializer_list<const char*> names)
{
    std::vector<RecordCell> cells;
    for (const char* name : names) {
        RecordCell cell;
        for (const QString& field : QString::fromLatin1(name).split(u' ')) {
            const int i = layout.indexOf(field);
            if (i < 0) throw std::logic_error("export of an unknown field: " + field.toStdString());
            cell.fields.push_back(i);
        }
        cells.push_back(cell);
    }
    return cells;
}

ExportRecords::ExportRecords(QString path, qint64 recordSize, RecordCells cells)
    : path_(std::move(path)), size_(recordSize), cells_(std::move(cells))
{
    for (const RecordCell& c : cells_.cells) {
        joiners_.push_back(cp1252::encode(c.joiner));
        std::vector<std::pair<int, int>> spans;
        for (int f : c.fields)
            if (cells_.layout) spans.emplace_back(cells_.layout->offset(f), cells_.layout->field(f).width);
        singleSpans_.push_back(spans.size() == 1 ? spans[0] : std::pair(0, -1));
        spans_.push_back(spans);
    }
    runArchiveCommandSilently(path_, size_, [&](ArchiveFile& file) { count_ = file.count(); });
}

ExportRecords::~ExportRecords() = default;

void ExportRecords::cellsOf(const char* record, QStringList& into) const
{
    if (!cells_.layout) {
        into = cells_.read(QByteArray::fromRawData(record, size_));
        return;
    }
    into.clear();
    into.reserve(qsizetype(cells_.cells.size()));
    for (size_t c = 0; c < cells_.cells.size(); ++c) {
        QString text;
        const std::vector<std::pair<int, int>>& spans = spans_[c];
        for (size_t f = 0; f < spans.size(); ++f) {
            if (f > 0) text += cells_.cells[c].joiner;
            const QByteArrayView b = trimmedBytes(fieldBytes(record, spans[f]));
            text += cp1252::decode(b.data(), b.size());
        }
        into.append(text);
    }
}

QStringList ExportRecords::cells(qint64 i)
{
    QStringList row;
    if (i < 0 || i >= count_) return row;
    const qint64 first = i - i % kGridBlockRecords;
    if (first != blockFirst_) {
        block_.clear();
        blockFirst_ = first;
        // A block that cannot be read leaves its rows empty, as a failed reading of the
        // whole grid would.
        runArchiveCommandSilently(path_, size_, [&](ArchiveFile& file) {
            if (first >= file.count()) return;
            file.seek(first);
            block_ = file.readRecords(kGridBlockRecords);
        });
    }
    const qint64 at = (i - first) * size_;
    if (at + size_ > block_.size()) return row;
    cellsOf(block_.constData() + at, row);
    return row;
}

void ExportRecords::writeRecord(SpreadsheetWriter& out, const char* record)
{
    if (!cells_.layout) {
        out.row(cells_.read(QByteArray::fromRawData(record, size_)));
        return;
    }
    out.beginRow();
    for (size_t c = 0; c < singleSpans_.size(); ++c) {
        if (singleSpans_[c].second >= 0) {
            out.cell(fieldBytes(record, singleSpans_[c]));
            continue;
        }
        const std::vector<std::pair<int, int>>& spans = spans_[c];
        scratch_.clear();
        for (size_t f = 0; f < spans.size(); ++f) {
            if (f > 0) scratch_.append(joiners_[c].constData(), size_t(joiners_[c].size()));
            const QByteArrayView b = trimmedBytes(fieldBytes(record, spans[f]));
            scratch_.append(b.data(), size_t(b.size()));
        }
        out.cell(QByteArrayView(scratch_.data(), qsizetype(scratch_.size())));
    }
    out.endRow();
}

void ExportRecords::write(SpreadsheetWriter& out, const std::function<QStringList(qint64)>& edited)
{
    qint64 i = 0;
    const auto rowAsEdited = [&](qint64 row) {
        const QStringList typed = edited(row);
        if (typed.isEmpty()) return false;
        out.row(typed);
        return true;
    };
    const auto cannotRead = [&](const QString& reason) {
        throw EFileError(cannotReadFile(QDir::toNativeSeparators(path_), reason));
    };
    if (count_ > 0) {
        try {
            ArchiveFile file(path_, size_);
            file.open();
            const qint64 block = std::max<qint64>(1, kWriteBlockBytes / size_);
            file.seek(0);
            while (i < count_) {
                const RecordBlock records = file.holdRecords(std::min(block, count_ - i));
                if (records.isEmpty()) break; // the archive is shorter now: the rest are empty rows
                for (qint64 r = 0; r < records.count(); ++r, ++i) {
                    if (!rowAsEdited(i)) writeRecord(out, records.record(r));
                }
                // Cut short under the block by a program that ignored the lock: what was
                // written from it cannot be trusted.
                if (!records.intact()) cannotRead(u"l'archivio \u00e8 stato accorciato durante la lettura"_qs);
            }
            file.close();
        } catch (const ArchiveError& e) {
            cannotRead(archiveReason(e));
        }
    }
    for (; i < count_; ++i) {
        if (!rowAsEdited(i)) out.row({});
    }
}

} // namespace orv::archive
