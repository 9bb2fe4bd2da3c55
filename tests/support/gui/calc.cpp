/*
 * Shows the program's spreadsheet files as an Italian LibreOffice Calc user would see them, and
 * checks the result cell by cell. openInCalc writes a throwaway profile whose locale is it-IT and
 * runs one headless soffice conversion of all the files to tab-separated CSV. It then hands each
 * file's single CSV to parseCsv, where a quoted field marks a text cell. expectAsWritten compares
 * those cells with what an export wrote. It reads them through cellAt, and italianNumber predicts
 * how a plain number in a number column is displayed.
 */
#include "calc.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/core/text.h"
#include "platform/ui/controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace orv::test {

namespace {

// RFC 4180 as the program writes it, split by tabs (an Italian number holds a comma):
// quoted fields with doubled quotes inside; a quoted field is a text cell.
QList<QList<CalcCell>> parseCsv(const QString& csv)
{
    QList<QList<CalcCell>> sheet;
    QList<CalcCell> row;
    CalcCell cell;
    bool quoted = false;
    bool lineHasContent = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote, so the second one is
            // skipped.
            if (c == u'"' && i + 1 < csv.size() && csv[i + 1] == u'"') {
                cell.text += u'"';
                ++i;
            } else if (c == u'"') {
                // The closing quote only ends quoting: the cell stays a text cell, and any
                // characters up to the next tab still join it.
                quoted = false;
            } else {
                cell.text += c;
            }
        } else if (c == u'"') {
            quoted = true;
            // Set on the opening quote, so a quoted empty field ("") still reads as an empty text
            // cell.
            cell.isText = true;
            lineHasContent = true;
        } else if (c == u'\t') {
            row.append(cell);
            cell = CalcCell();
            lineHasContent = true;
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one line end. A blank line in the middle still yields a row holding
            // one empty cell.
            if (c == u'\r' && i + 1 < csv.size() && csv[i + 1] == u'\n') ++i;
            row.append(cell);
            sheet.append(row);
            row.clear();
            cell = CalcCell();
            lineHasContent = false;
        } else {
            cell.text += c;
            lineHasContent = true;
        }
    }
    // Keeps a last line that has no line end. A trailing line end adds no empty row, because both
    // flags are clear after it.
    if (lineHasContent || !cell.text.isEmpty()) {
        row.append(cell);
        sheet.append(row);
    }
    return sheet;
}

} // namespace

// Searches PATH, so an empty result means soffice is not reachable.
QString calcProgram() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

std::optional<QList<CalcSheet>> openInCalc(const QStringList& files, QString* why)
{
    // The reason is stored only when the caller passed a place for it.
    const auto fail = [why](const QString& reason) -> std::optional<QList<CalcSheet>> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const QString program = calcProgram();
    if (program.isEmpty()) return fail(QStringLiteral("soffice is not installed"));
    // The folder is removed when the function returns, so every CSV is read and parsed before
    // that.
    QTemporaryDir work;
    if (!work.isValid()) return fail(QStringLiteral("no temporary folder"));
    const QString out = work.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // The profile's locale makes the reader Italian: decimal comma, Italian dates.
    const QString profile = work.filePath(QStringLiteral("profile"));
    // The user folder must exist before the registry file can be opened inside it.
    QDir().mkpath(profile + QStringLiteral("/user"));
    {
        QFile xcu(profile + QStringLiteral("/user/registrymodifications.xcu"));
        if (!xcu.open(QIODevice::WriteOnly)) return fail(QStringLiteral("no profile"));
        xcu.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                  "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                  "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooSetupSystemLocale\" "
                  "oor:op=\"fuse\"><value>it-IT</value></prop></item>\n"
                  "</oor:items>\n");
    }
    // Separator tab, quote '"', UTF-8, text cells always quoted, cells as displayed, every
    // sheet into a file of its own named after the sheet.
    const QString filter =
        QStringLiteral("csv:Text - txt - csv (StarCalc):9,34,76,1,,0,true,true,true,false,false,-1");
    // A file URL to a private profile keeps the run off the user's own settings and any running
    // instance.
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     filter, QStringLiteral("--outdir"), out};
    // All files go into one run; outputs are matched back to their inputs by base name below.
    args += files;
    QProcess p;
    // Merged channels put stdout and stderr into one log, which is attached to every later
    // failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A hang guard only: a conversion takes seconds.
    if (!p.waitForFinished(180000)) {
        p.kill();
        // Waits again after the kill so the process has ended before the folder goes away.
        p.waitForFinished();
        return fail(QStringLiteral("soffice did not finish"));
    }
    const QString log = QString::fromLocal8Bit(p.readAll());
    QList<CalcSheet> sheets;
    for (const QString& f : files) {
        // Each sheet comes out as "<base>-<sheet>.csv".
        const QString base = QFileInfo(f).completeBaseName() + QStringLiteral("-");
        const QStringList made = QDir(out).entryList({base + QStringLiteral("*.csv")}, QDir::Files);
        // Exactly one match is required. A workbook with two sheets fails, and so does any other
        // input whose base plus "-" prefixes this one's CSV name.
        if (made.size() != 1) return fail(QStringLiteral("not one sheet for ") + f + QStringLiteral(": ") + log);
        QFile csv(QDir(out).filePath(made[0]));
        if (!csv.open(QIODevice::ReadOnly)) return fail(QStringLiteral("no CSV for ") + f + QStringLiteral(": ") + log);
        CalcSheet sheet;
        // Strips the base and ".csv". For example, "report-Foglio1.csv" (18 characters) with base
        // "report-" (7) gives mid(7, 7) = "Foglio1".
        sheet.name = made[0].mid(base.size(), made[0].size() - base.size() - 4);
        sheet.rows = parseCsv(QString::fromUtf8(csv.readAll()));
        sheets.append(sheet);
    }
    return sheets;
}

// Takes every grid row and leaves out column 0; grid.cell takes the column first, then the row.
QList<QStringList> exportedRows(const platform::ui::StringGrid& grid)
{
    QList<QStringList> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (int c = 1; c < grid.columnCount(); ++c) row.append(grid.cell(c, r));
        rows.append(row);
    }
    return rows;
}

// Only quoted cells count, so a number cell showing the same text gives false.
bool hasTextCell(const CalcSheet& sheet, const QString& text)
{
    for (const auto& row : sheet.rows)
        for (const CalcCell& c : row)
            if (c.isText && c.text == text) return true;
    return false;
}

CalcCell cellAt(const CalcSheet& sheet, int row, int column)
{
    // Any index outside the sheet, negative included, yields a default cell: empty text, not text.
    if (row < 0 || row >= sheet.rows.size() || column < 0 || column >= sheet.rows[row].size()) return {};
    return sheet.rows[row][column];
}

QString italianNumber(const QString& written, archive::ExportValue kind)
{
    // The sign is taken off, the digits are normalised, and the sign is put back.
    const bool negative = written.startsWith(u'-');
    const qsizetype comma = written.indexOf(u',');
    // For example, "-007,5" as an Amount: the comma is at 4, whole = mid(1, 3) = "007", decimals =
    // "5", and the result is "-7,50".
    QString whole = written.mid(negative ? 1 : 0, (comma < 0 ? written.size() : comma) - (negative ? 1 : 0));
    QString decimals = comma < 0 ? QString() : written.mid(comma + 1);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    // Only Amount columns are padded to two decimals ("12" gives "12,00"); other kinds keep their
    // decimals as written.
    if (kind == archive::ExportValue::Amount && decimals.size() < 2) decimals += QString(2 - decimals.size(), u'0');
    return (negative ? u"-"_qs : QString()) + whole + (decimals.isEmpty() ? QString() : u',' + decimals);
}

void expectAsWritten(const CalcSheet& sheet, const QStringList& headings, const QList<QStringList>& rows,
                     const QList<archive::ExportValue>& kinds)
{
    // Optional minus, 1 to 15 digits, and an optional comma with decimals. "1.250,00" does not
    // match, so it is expected verbatim as text.
    static const QRegularExpression plainNumber(QStringLiteral("^-?[0-9]{1,15}(,[0-9]+)?$"));
    // One heading row, then one row per written row.
    EXPECT_EQ(sheet.rows.size(), rows.size() + 1);
    const auto expectCell = [&](int r, int c, const QString& written, archive::ExportValue kind) {
        const CalcCell cell = cellAt(sheet, r, c);
        const QString where = QStringLiteral("row %1 column %2 \"%3\"").arg(r).arg(c).arg(written);
        // For an empty cell only the text is checked; whether Calc marks it as text is not
        // checked.
        if (written.isEmpty()) {
            EXPECT_TRUE(cell.text.isEmpty()) << where.toStdString();
        } else if (kind != archive::ExportValue::Text && plainNumber.match(written).hasMatch()) {
            EXPECT_FALSE(cell.isText) << where.toStdString();
            EXPECT_EQ(cell.text, italianNumber(written, kind)) << where.toStdString();
        } else {
            EXPECT_TRUE(cell.isText) << where.toStdString() << " read " << cell.text.toStdString();
            EXPECT_EQ(cell.text, written) << where.toStdString();
        }
    };
    // Headings are always expected as text, whatever their column's kind.
    for (int c = 0; c < headings.size(); ++c) expectCell(0, c, orv::platform::trimmed(headings[c]), archive::ExportValue::Text);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headings.size(); ++c)
            expectCell(r + 1, c, orv::platform::trimmed(rows[r].value(c)), kinds.value(c));
        // Any cell Calc shows beyond the headings' width must be empty.
        for (int c = int(headings.size()); c < int(sheet.rows.value(r + 1).size()); ++c)
            EXPECT_TRUE(cellAt(sheet, r + 1, c).text.isEmpty());
    }
}

} // namespace orv::test
