#include "archive/spreadsheet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "platform/core/cp1252.h"
#include "platform/core/services.h"
#include "platform/core/text.h"

namespace orv::archive {
using namespace orv::platform;
} // namespace orv::archive

namespace orv::archive {

namespace {

// The writer hands its text to the device in pieces of about this size.
constexpr qsizetype kFlushBytes = qsizetype(1) << 18;
// Records the grid reads at once, and records the file's pass holds at once.
constexpr qint64 kGridBlockRecords = 64;
constexpr qint64 kWriteBlockBytes = qint64(1) << 18;

const QByteArray kTextType = QByteArrayLiteral(" sdnum=\"1040;0;@\"");

QByteArrayView trimmedBytes(QByteArrayView t)
{
    qsizetype from = 0, to = t.size();
    while (from < to && static_cast<unsigned char>(t[from]) <= 32) ++from;
    while (to > from && static_cast<unsigned char>(t[to - 1]) <= 32) --to;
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

// Room an escaped cell of `size` bytes may take.
constexpr size_t escapedRoom(size_t size) { return 6 * size; }

// Bytes that may not stand for themselves in a cell: the markup, the blank, and the
// control characters (line breaks and tabs among them).
constexpr std::array<bool, 256> kMarked = [] {
    std::array<bool, 256> m{};
    m['&'] = m['<'] = m['>'] = m[' '] = true;
    for (int c = 0; c < 32; ++c) m[size_t(c)] = true;
    return m;
}();

// The bytes of `x` equal to the byte repeated in `pattern`, each as its top bit; a byte
// just above an equal one may show as equal too, which only sends a cell down the slow
// path below.
inline quint64 bytesEqual(quint64 x, quint64 pattern)
{
    const quint64 t = x ^ pattern;
    return (t - 0x0101010101010101ull) & ~t & 0x8080808080808080ull;
}

// The bytes of `x` below a blank (control characters), each as its top bit; as above, a
// byte just above one may show too.
inline quint64 bytesControl(quint64 x) { return (x - 0x2020202020202020ull) & ~x & 0x8080808080808080ull; }

// A trimmed cell's text with &, < and > as entities, each line break (CR LF, CR, LF), tab
// or other control character as one blank, since a cell is one line of the file and a
// break would split it, and every blank after a blank as a non-breaking blank. Eight
// bytes at a time while none of them asks for more.
char* putEscaped(char* o, QByteArrayView t)
{
    const char* p = t.data();
    const char* const end = p + t.size();
    bool blankBefore = false;
    while (end - p >= 8) {
        quint64 x;
        std::memcpy(&x, p, 8);
        const quint64 blanks = bytesEqual(x, 0x2020202020202020ull);
        const quint64 marked = bytesEqual(x, 0x2626262626262626ull) | bytesEqual(x, 0x3C3C3C3C3C3C3C3Cull)
                               | bytesEqual(x, 0x3E3E3E3E3E3E3E3Eull) | (blanks & (blanks << 8))
                               | (blankBefore ? blanks & 0x80u : 0u) | bytesControl(x);
        if (marked) break;
        std::memcpy(o, &x, 8);
        o += 8;
        p += 8;
        blankBefore = (x >> 56) == ' ';
    }
    for (; p < end; ++p) {
        const char c = *p;
        if (!kMarked[static_cast<unsigned char>(c)]) {
            *o++ = c;
            blankBefore = false;
            continue;
        }
        switch (c) {
        case '&': o = put(o, "&amp;"); break;
        case '<': o = put(o, "&lt;"); break;
        case '>': o = put(o, "&gt;"); break;
        default: // a blank, or a control character that stands for one
            if (c == '\r' && end - p > 1 && p[1] == '\n') continue; // CR LF: the LF stands for both
            o = blankBefore ? put(o, "&nbsp;") : put(o, " ");
            blankBefore = true;
            continue;
        }
        blankBefore = false;
    }
    return o;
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
    const QByteArray bytes = cp1252::encode(text);
    std::string out(escapedRoom(size_t(bytes.size())), '\0');
    out.resize(size_t(putEscaped(out.data(), bytes) - out.data()));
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
    : sheet_(sheet), file_(file), buffer_(new char[size_t(kFlushBytes) * 2]), capacity_(size_t(kFlushBytes) * 2)
{
    // The opening of each column's cells, made once.
    for (const ExportColumn& c : sheet.columns) {
        const std::string open = c.rightAligned ? "<td style=\"text-align: right;\"" : "<td style=\"text-align: left;\"";
        numberOpen_.push_back(open);
        textOpen_.push_back(open + std::string(kTextType.constData(), size_t(kTextType.size())) + '>');
    }
    const QByteArray header = headerText(sheet);
    char* o = room(size_t(header.size()));
    used_ = size_t(put(o, header.constData(), size_t(header.size())) - buffer_.get());
}

SpreadsheetWriter::~SpreadsheetWriter() = default;

char* SpreadsheetWriter::room(size_t bytes)
{
    if (used_ + bytes > capacity_) {
        flush();
        // A cell longer than the buffer (a text typed into the grid has no limit).
        if (bytes > capacity_) {
            buffer_.reset(new char[bytes]);
            capacity_ = bytes;
        }
    }
    return buffer_.get() + used_;
}

void SpreadsheetWriter::beginRow()
{
    used_ = size_t(put(room(4), "<tr>") - buffer_.get());
    column_ = 0;
}

void SpreadsheetWriter::cell(QByteArrayView cp1252)
{
    if (column_ >= sheet_.columns.size()) return;
    const size_t column = size_t(column_++);
    const ExportValue value = sheet_.columns[qsizetype(column)].value;
    const QByteArrayView t = trimmedBytes(cp1252);
    const size_t size = size_t(t.size());
    char* o = room(numberOpen_[column].size() + typeRoom(size) + 1 + escapedRoom(size) + 5);
    const int decimals = value == ExportValue::Text ? -1 : plainNumberDecimals(t);
    if (decimals < 0) {
        o = put(o, textOpen_[column].data(), textOpen_[column].size());
    } else {
        o = put(o, numberOpen_[column].data(), numberOpen_[column].size());
        o = putCellType(o, t, value, decimals);
        *o++ = '>';
    }
    o = putEscaped(o, t);
    o = put(o, "</td>");
    used_ = size_t(o - buffer_.get());
}

void SpreadsheetWriter::cell(const QString& text) { cell(QByteArrayView(cp1252::encode(text))); }

void SpreadsheetWriter::endRow()
{
    while (column_ < sheet_.columns.size()) cell(QByteArrayView());
    used_ = size_t(put(room(5), "</tr>") - buffer_.get());
    if (used_ >= size_t(kFlushBytes)) flush();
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
    used_ = size_t(put(room(sizeof end - 1), end) - buffer_.get());
    flush();
}

void SpreadsheetWriter::flush()
{
    if (used_ == 0) return;
    if (file_.write(buffer_.get(), qint64(used_)) != qint64(used_)) throw ArchiveError(file_.errorString());
    used_ = 0;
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
        const QString path = programFile(sheet.fileName);
        // The earlier file goes before the new one is made, rather than being cut to
        // nothing and written again, which has the file system flush the new text to disk
        // while the export waits.
        // A file the program may not write is one it may not replace either, as a file
        // held open by the spreadsheet program is; where the earlier file cannot go (a
        // folder that takes nothing away), it is written over.
        if (QFileInfo(path).isFile()) {
            QFile earlier(path);
            if (!earlier.open(QIODevice::WriteOnly | QIODevice::Append))
                throw ArchiveError(path + u": "_qs + earlier.errorString());
            earlier.close();
            QFile::remove(path);
        }
        QFile f(path);
        const auto fail = [&] { throw ArchiveError(path + u": "_qs + f.errorString()); };
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail();
        {
            SpreadsheetWriter w(sheet, f);
            rows(w);
            w.finish();
        }
        if (!f.flush()) fail();
        f.close();
        if (f.error() != QFileDevice::NoError) fail();
        written = true;
        if (messages.show(MessageKind::Confirmation, kExportDoneQuestion) != MessageButton::No)
            shellOpen(u'"' + path + u'"');
    } catch (const std::exception&) {
        messages.show(MessageKind::Plain, kExportFailure);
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
    for (size_t c = 0; c < cells_.cells.size(); ++c) {
        const std::vector<std::pair<int, int>>& spans = spans_[c];
        if (spans.size() == 1) {
            out.cell(fieldBytes(record, spans[0]));
            continue;
        }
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
    if (count_ > 0) {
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
            if (!records.intact()) throw ArchiveError(path_ + u": l'archivio è stato accorciato durante la lettura"_qs);
        }
        file.close();
    }
    for (; i < count_; ++i) {
        if (!rowAsEdited(i)) out.row({});
    }
}

} // namespace orv::archive
