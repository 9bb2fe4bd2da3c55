#pragma once
// The spreadsheet export of every archive: an HTML table behind the spreadsheet
// program's XML workbook header, one line of Windows-1252 text, written to a fixed file
// of the program folder in one pass, a row at a time, whatever the archive's size.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "archive/command.h"
#include "archive/record.h"

class QIODevice;

namespace orv::archive {

// What a column's cells hold. A cell of a number column that reads as a number ("12,50",
// "-3", "22") stays a number in every spreadsheet program; any other cell is text.
enum class ExportValue {
    Text,
    Number, // a quantity or a rate: shown with the decimals it was written with
    Amount, // money: shown with two decimals at least, as the program shows amounts
};

struct ExportColumn {
    QString heading;
    int width = 0;
    bool rightAligned = false;
    ExportValue value = ExportValue::Text;
};

struct ExportSheet {
    QString fileName;  // e.g. "Clienti.xls", in the program folder
    QString sheetName; // e.g. "Clienti e Impianti"
    QList<ExportColumn> columns;
};

// &, < and > as entities, so a customer "Rossi & Figli <srl>" survives; a blank that
// follows another blank as a non-breaking blank, since HTML readers fold a run of blanks
// into one ("spazi  interni" stays as typed); a character the code page lacks as a
// character reference ("Erd&#337;s"); any other text stays as it is.
QString escapeCell(const QString& text);

// The attributes a cell carries for the spreadsheet programs that do not read the
// workbook's text marking (see SpreadsheetWriter), with their leading blank.
QString cellType(const QString& text, ExportValue value);

// Writes the file text a row at a time into `file`, through a buffer of bounded size:
// the header and heading row when made, each data row as it comes, the closing tags in
// finish(). Cells are trimmed when written; texts in Windows-1252, a character the code
// page lacks as a character reference. What the lists and grids show as a blank is
// written as one: a control character, and the bytes the code page leaves undefined that
// old records hold.
// A failure of the device throws EFileError with the device's text.
//
// The workbook header tells one spreadsheet program that every cell is text; the others
// ignore it and read "01234567890" as the number 1234567890, "00184" as 184 and a date as
// a date of their own locale. So each cell also says it for them: a text cell carries the
// text number format, and a number cell of a number column carries its value and an
// Italian number format (decimal comma) with its decimals. The first program ignores
// both attributes.
class SpreadsheetWriter {
public:
    SpreadsheetWriter(const ExportSheet& sheet, QIODevice& file);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    // One data row: beginRow(), one cell() per column in order, endRow(). Columns the row
    // does not give are written empty; cells beyond the sheet's columns are dropped.
    void beginRow();
    void cell(QByteArrayView cp1252); // Windows-1252 bytes, untrimmed
    void cell(const QString& text);
    void endRow();
    // A whole row of texts.
    void row(const QStringList& cells);
    // The closing tags; flushes the buffer to the device.
    void finish();

private:
    // Where `bytes` more can be written, the buffer's whole pieces handed to the device
    // first when full.
    char* room(size_t bytes) { return used_ + bytes <= capacity_ ? buffer_ + used_ : roomAfterFlush(bytes); }
    char* roomAfterFlush(size_t bytes);
    // Hands the device the buffer's whole pieces, or all of it.
    void flush(bool all);
    QIODevice& file_;
    char* buffer_;
    size_t used_ = 0, capacity_ = 0, entered_ = 0;
    qsizetype column_ = 0;
    // Per column, the opening of a text cell, whole, and of a number cell, before its
    // type attributes, each in a block of fixed size copied whole: a copy of fixed size
    // is a few stores where one of any size is a call.
    struct Opening {
        char text[64];
        size_t size;
    };
    struct Column {
        Opening text, number;
        ExportValue value;
    };
    std::vector<Column> columns_;
};

// The whole file text of the rows, as Windows-1252 bytes (small exports and tests).
QByteArray spreadsheetText(const ExportSheet& sheet, const QList<QStringList>& rows);

inline const QString kExportQuestion = QStringLiteral(
    "L'esportazione dei dati in Excel pu\u00f2 richiedere diversi minuti a seconda del numero di "
    "schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
inline const QString kExportDoneQuestion = QStringLiteral(
    "Le schede in archivio sono state esportate con successo.\r\n\r\nSi vuole aprire il file di Excel?");
inline const QString kExportFailure = QStringLiteral(
    "Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
    "Accertarsi che il file di Excel non sia gi\u00e0 aperto.");

// The export command of every export window: asks, writes the sheet's file in the program
// folder (`rows` writes the data rows into it), offers to open it and hands the quoted
// path to `shellOpen`. The file takes the place of an earlier one only once complete. A
// failure (of the file, or thrown by `rows`) shows the plain export failure box followed
// by the sentence that says why, and leaves the earlier file as it was. Returns true when
// the file was written.
bool exportRows(const ExportSheet& sheet, const std::function<void(SpreadsheetWriter&)>& rows,
                MessageService& messages, const std::function<void(const QString&)>& shellOpen);
bool exportRows(const ExportSheet& sheet, const QList<QStringList>& rows, MessageService& messages,
                const std::function<void(const QString&)>& shellOpen);

inline constexpr int kEmptyGridRows = 10;

// One exported cell of a stored record: the trimmed texts of its fields joined by
// `joiner` ("Torino" + " " + "TO").
struct RecordCell {
    std::vector<int> fields;
    QString joiner = QStringLiteral(" ");
};

// The cells of an export named by their record fields, in order; a name of two fields
// ("ComuneRes ProvRes") joins them with a blank. An unknown name is a programming error
// (std::logic_error).
std::vector<RecordCell> fieldCells(const RecordLayout& layout, std::initializer_list<const char*> names);

// How an export reads its cells from a stored record: from the record's fields, straight
// from the stored bytes (`layout` and `cells`), or through a function of the record.
struct RecordCells {
    const RecordLayout* layout = nullptr;
    std::vector<RecordCell> cells;
    std::function<QStringList(const QByteArray&)> read;
};

// The records of an export's archive, read on demand: an export window's grid shows the
// rows in sight through it and the file is written from it in one pass, so neither holds
// the archive. The record count is taken when made; a row past the archive's end now, or
// one whose reading fails, reads as empty.
class ExportRecords {
public:
    ExportRecords(QString path, qint64 recordSize, RecordCells cells);
    ~ExportRecords();

    // Records in the archive when made (0 when it could not be opened).
    qint64 count() const { return count_; }
    // The cells of record `i`, each trimmed as the grid shows it (the joined cells keep
    // their joiner: "Torino " for a municipality without province).
    QStringList cells(qint64 i);
    // Writes every record's row, record by record, reading the archive a block at a time;
    // `edited` gives the texts typed over a row (the row's cells, or an empty list for a
    // row as stored). A failing read throws EFileError saying why; rows past the archive's
    // end now are written empty.
    void write(SpreadsheetWriter& out, const std::function<QStringList(qint64)>& edited);

private:
    void cellsOf(const char* record, QStringList& into) const;
    void writeRecord(SpreadsheetWriter& out, const char* record);

    QString path_;
    qint64 size_;
    RecordCells cells_;
    qint64 count_ = 0;
    // The last block read for cells(): its first record and bytes.
    qint64 blockFirst_ = -1;
    QByteArray block_;
    std::string scratch_;
    std::vector<QByteArray> joiners_;
    // Per cell, the offset and width of each of its fields in the record; and for the
    // file's pass, those of a cell of one field (width -1 for a joined cell).
    std::vector<std::vector<std::pair<int, int>>> spans_;
    std::vector<std::pair<int, int>> singleSpans_;
};

} // namespace orv::archive
