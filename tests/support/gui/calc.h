#pragma once
// Spreadsheet files as LibreOffice Calc shows them to an Italian user: each file converted
// headless to CSV with a profile of its own whose locale is it-IT, every cell as displayed
// ("1250,00"), text cells quoted, so a test tells a text from a number cell by cell.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "archive/spreadsheet.h"

namespace orv::platform::ui {
class StringGrid;
}

namespace orv::test {

struct CalcCell {
    QString text;        // the cell's text as displayed ("12,50" for a number)
    bool isText = false; // false for numbers and empty cells
};
struct CalcSheet {
    QString name; // the worksheet's name as Calc shows it
    QList<QList<CalcCell>> rows;
};

// The program's path, empty when it is not installed.
QString calcProgram();

// Converts all files in one run of the program; the sheets in the order of the files.
// Empty, with the reason in `why`, when the conversion fails.
std::optional<QList<CalcSheet>> openInCalc(const QStringList& files, QString* why = nullptr);

// The rows of an export grid as they go into the file: columns 1 to the last.
QList<QStringList> exportedRows(const platform::ui::StringGrid& grid);

// Whether some cell reads as exactly this text, as text.
bool hasTextCell(const CalcSheet& sheet, const QString& text);

// The cell at (row, column), an empty cell beyond the sheet's end.
CalcCell cellAt(const CalcSheet& sheet, int row, int column);

// How an Italian reader sees a plain number ("12,5", "-3", "007") of a column of this kind:
// a comma for decimals, amounts with two decimals at least ("12,50", "1250,00").
QString italianNumber(const QString& written, archive::ExportValue kind);

// Expects the sheet to hold, cell by cell, row 0 the headings and then the rows as
// written (trimmed): a cell of a number column that is a plain number ("12,5") as that
// number displayed the Italian way ("12,50"), every other cell as its very text, blanks
// inside included; nothing beyond them.
void expectAsWritten(const CalcSheet& sheet, const QStringList& headings, const QList<QStringList>& rows,
                     const QList<archive::ExportValue>& kinds);
// The same with the headings and number columns of an export sheet.
template <class Sheet>
void expectAsWritten(const CalcSheet& read, const Sheet& sheet, const QList<QStringList>& rows)
{
    QStringList headings;
    QList<archive::ExportValue> numbers;
    for (const auto& c : sheet.columns) {
        headings.append(c.heading);
        numbers.append(c.value);
    }
    expectAsWritten(read, headings, rows, numbers);
}

} // namespace orv::test
