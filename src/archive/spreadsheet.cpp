#include "archive/spreadsheet.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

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

// The type attributes of a trimmed cell. A number's value is written with a decimal
// point, read under the English conventions ("1033"), and shown through a format of the
// Italian conventions ("1040"): "1250,00", whatever the reader's own locale.
void appendCellType(std::string& out, QByteArrayView t, ExportValue value)
{
    const int decimals = value == ExportValue::Text ? -1 : plainNumberDecimals(t);
    if (decimals < 0) {
        out.append(kTextType.constData(), size_t(kTextType.size()));
        return;
    }
    out += " sdval=\"";
    for (char c : t) out += c == ',' ? '.' : c;
    out += "\" sdnum=\"1033;1040;0";
    const int shown = value == ExportValue::Amount ? std::max(decimals, 2) : decimals;
    if (shown > 0) {
        out += ',';
        out.append(size_t(shown), '0');
    }
    out += '"';
}

// A trimmed cell's text with &, < and > as entities and every blank after a blank as a
// non-breaking blank.
void appendEscaped(std::string& out, QByteArrayView t)
{
    char previous = 0;
    for (char c : t) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case ' ':
            if (previous == ' ') out += "&nbsp;";
            else out += ' ';
            break;
        default: out += c;
        }
        previous = c;
    }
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
    t += escapeCell(sheet.sheetName);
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
    std::string out;
    appendEscaped(out, cp1252::encode(text));
    return cp1252::decode(out.data(), qsizetype(out.size()));
}

QString cellType(const QString& text, ExportValue value)
{
    std::string out;
    appendCellType(out, cp1252::encode(text), value);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

// ---------------------------------------------------------------- SpreadsheetWriter

SpreadsheetWriter::SpreadsheetWriter(const ExportSheet& sheet, QIODevice& file) : sheet_(sheet), file_(file)
{
    buffer_.reserve(size_t(kFlushBytes) * 2);
    const QByteArray header = headerText(sheet);
    buffer_.append(header.constData(), size_t(header.size()));
}

SpreadsheetWriter::~SpreadsheetWriter() = default;

void SpreadsheetWriter::beginRow()
{
    buffer_ += "<tr>";
    column_ = 0;
}

void SpreadsheetWriter::cell(QByteArrayView cp1252)
{
    if (column_ >= sheet_.columns.size()) return;
    const ExportColumn& c = sheet_.columns[column_++];
    const QByteArrayView t = trimmedBytes(cp1252);
    buffer_ += c.rightAligned ? "<td style=\"text-align: right;\"" : "<td style=\"text-align: left;\"";
    appendCellType(buffer_, t, c.value);
    buffer_ += '>';
    appendEscaped(buffer_, t);
    buffer_ += "</td>";
}

void SpreadsheetWriter::cell(const QString& text) { cell(QByteArrayView(cp1252::encode(text))); }

void SpreadsheetWriter::endRow()
{
    while (column_ < sheet_.columns.size()) cell(QByteArrayView());
    buffer_ += "</tr>";
    if (qsizetype(buffer_.size()) >= kFlushBytes) flush();
}

void SpreadsheetWriter::row(const QStringList& cells)
{
    beginRow();
    for (const QString& c : cells) cell(c);
    endRow();
}

void SpreadsheetWriter::finish()
{
    buffer_ += "</table></body></html>";
    flush();
}

void SpreadsheetWriter::flush()
{
    if (buffer_.empty()) return;
    if (file_.write(buffer_.data(), qint64(buffer_.size())) != qint64(buffer_.size()))
        throw ArchiveError(file_.errorString());
    buffer_.clear();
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

// The stored text of field `i`, untrimmed; a length byte past the width is the width.
QByteArrayView fieldBytes(const RecordLayout& layout, const char* record, int i)
{
    const char* f = record + layout.offset(i);
    const int width = layout.field(i).width;
    return QByteArrayView(f + 1, std::min<int>(static_cast<unsigned char>(f[0]), width));
}

} // namespace

ExportRecords::ExportRecords(QString path, qint64 recordSize, RecordCells cells)
    : path_(std::move(path)), size_(recordSize), cells_(std::move(cells))
{
    for (const RecordCell& c : cells_.cells) joiners_.push_back(cp1252::encode(c.joiner));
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
        const std::vector<int>& fields = cells_.cells[c].fields;
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f > 0) text += cells_.cells[c].joiner;
            const QByteArrayView b = trimmedBytes(fieldBytes(*cells_.layout, record, fields[f]));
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
        const std::vector<int>& fields = cells_.cells[c].fields;
        if (fields.size() == 1) {
            out.cell(fieldBytes(*cells_.layout, record, fields[0]));
            continue;
        }
        scratch_.clear();
        for (size_t f = 0; f < fields.size(); ++f) {
            if (f > 0) scratch_ += joiners_[c];
            scratch_ += trimmedBytes(fieldBytes(*cells_.layout, record, fields[f]));
        }
        out.cell(QByteArrayView(scratch_));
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
