#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <QDir>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "archive/spreadsheet.h"
#include "doubles.h"
#include "platform/core/cp1252.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "filebytes.h"
#include "smalldisk.h"

using namespace orv::archive;
using orv::test::entriesOf;
using orv::test::readBytes;
using orv::test::RecordingMessages;
using orv::test::writeBytes;

namespace {
const ExportSheet& sheet()
{
    static const ExportSheet s{
        u"Prova.xls"_qs, u"Prova & C."_qs, {{u"Nome"_qs, 250}, {u"Importo"_qs, 100, true, ExportValue::Amount}}};
    return s;
}
// The export's failure box with the sentence that says why.
QString failureWith(const QString& why) { return kExportFailure + u"\n\r\n\r"_qs + why; }

} // namespace

TEST(Spreadsheet, CellsAreEscapedTrimmedAndKeepTheirBlanksOnOneLine)
{
    EXPECT_EQ(escapeCell(u"Rossi & Figli <srl> \"x\" 'y'"_qs), u"Rossi &amp; Figli &lt;srl&gt; \"x\" 'y'"_qs);
    // HTML readers fold a run of blanks into one: every blank after a blank is a
    // non-breaking one.
    EXPECT_EQ(escapeCell(u"spazi  interni   tre"_qs), u"spazi &nbsp;interni &nbsp;&nbsp;tre"_qs);
    // A character the code page lacks as a reference to its code point, past the first
    // plane too; an undefined byte of an old record as a blank.
    EXPECT_EQ(escapeCell(u"Erd\u0151s \U00010000\U0010FFFF"_qs), u"Erd&#337;s &#65536;&#1114111;"_qs);
    EXPECT_EQ(escapeCell(u"Ros\u0081si"_qs), u"Ros si"_qs);
    const QByteArray text =
        spreadsheetText(sheet(), {{u"  Caffè Rossi & Figli "_qs, u"1250"_qs}, {u"solo"_qs}, {u"a  b"_qs, u"35,5"_qs}});
    const QString t = orv::platform::cp1252::decode(text);
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_FALSE(text.contains('\r'));
    EXPECT_TRUE(text.contains("Caff\xE8 Rossi &amp; Figli</td>")); // Windows-1252 bytes
    EXPECT_TRUE(t.contains(u"<x:Name>Prova &amp; C.</x:Name>"_qs));
    EXPECT_TRUE(t.contains(
        u"<td style=\"text-align: left; font-weight: bold;\" width=100 sdnum=\"1040;0;@\">Importo</td>"_qs));
    // Amounts in the Italian format with two decimals, whatever was stored.
    EXPECT_TRUE(t.contains(u"<td style=\"text-align: right;\" sdval=\"1250\" sdnum=\"1033;1040;0,00\">1250</td>"_qs));
    EXPECT_TRUE(t.contains(u"<td style=\"text-align: left;\" sdnum=\"1040;0;@\">a &nbsp;b</td>"
                           u"<td style=\"text-align: right;\" sdval=\"35.5\" sdnum=\"1033;1040;0,00\">35,5</td>"_qs));
    // A short row still gets every cell.
    EXPECT_TRUE(t.contains(u"<tr><td style=\"text-align: left;\" sdnum=\"1040;0;@\">solo</td>"
                           u"<td style=\"text-align: right;\" sdnum=\"1040;0;@\"></td></tr>"_qs));
    EXPECT_TRUE(t.endsWith(u"</tr></table></body></html>"_qs));
    EXPECT_EQ(t.count(u"<tr>"_qs), 4);
}

// Cells are escaped sixteen bytes at a time, a shorter cell padded to sixteen: a mark or
// a second blank at any place of a cell of any length up to two steps and a piece, across
// those steps, still comes out right.
TEST(Spreadsheet, EscapingHoldsAtEveryPlaceOfACell)
{
    for (int length = 2; length <= 35; ++length) {
        for (int at = 0; at + 1 < length; ++at) {
            const QString before(at, u'x'), after(length - at - 2, u'y');
            EXPECT_EQ(escapeCell(before + u"  "_qs + after), before + u" &nbsp;"_qs + after) << length << " " << at;
            EXPECT_EQ(escapeCell(before + u" z"_qs + after), before + u" z"_qs + after) << length << " " << at;
            EXPECT_EQ(escapeCell(before + u"&<"_qs + after), before + u"&amp;&lt;"_qs + after) << length << " " << at;
            EXPECT_EQ(escapeCell(before + u">!"_qs + after), before + u"&gt;!"_qs + after) << length << " " << at;
        }
    }
}

// A cell is one line of the file whatever its text holds: each line break (CR LF, a lone
// CR or LF), tab or other control character becomes one blank, at any place of a cell,
// and a blank beside it follows the rule of blanks.
TEST(Spreadsheet, NoLineBreakOrTabAtAnyPlaceOfACell)
{
    const QString nul(QChar(0));
    const std::pair<QString, QString> breaks[] = {
        {u"\r\n"_qs, u" "_qs}, {u"\r"_qs, u" "_qs}, {u"\n"_qs, u" "_qs},          {u"\t"_qs, u" "_qs},
        {nul, u" "_qs},        {u"\x0b"_qs, u" "_qs}, {u"\r\n\r\n"_qs, u" &nbsp;"_qs}, {u" \t"_qs, u" &nbsp;"_qs},
        {u"\n\r"_qs, u" &nbsp;"_qs},
    };
    for (int length = 1; length <= 35; ++length) {
        for (int at = 1; at < length; ++at) {
            const QString before(at, u'x'), after(length - at, u'y');
            for (const auto& [brk, blank] : breaks) {
                const QString cell = before + brk + after;
                EXPECT_EQ(escapeCell(cell), before + blank + after) << length << " " << at << " " << brk.size();
                const QByteArray text = spreadsheetText(sheet(), {{cell, cell}});
                for (const char c : {'\r', '\n', '\t', '\0', '\x0b'})
                    EXPECT_FALSE(text.contains(c)) << length << " " << at << " " << int(c);
            }
        }
    }
}

namespace {
// Whether the rule writes a character as a blank: a blank, a control character (DEL, C1
// and with them the code page's undefined bytes included) or a line or paragraph separator.
bool blankByRule(QChar c) { return c.unicode() <= 32 || orv::platform::showsAsBlank(c.unicode()); }

// A cell's text as the rule says, character by character: &, < and > as entities, each
// blank or character that shows as one (a CR before an LF not at all) as a blank, a
// non-breaking one after a blank, a character the code page lacks as a reference to its
// code point (a lone half of a pair as the replacement character).
QString byRule(const QString& t)
{
    QString out;
    out.reserve(t.size() * 2);
    bool blankBefore = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (blankByRule(c)) {
            if (c == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n') continue;
            out += blankBefore ? u"&nbsp;"_qs : u" "_qs;
            blankBefore = true;
            continue;
        }
        blankBefore = false;
        if (c == u'&') out += u"&amp;"_qs;
        else if (c == u'<') out += u"&lt;"_qs;
        else if (c == u'>') out += u"&gt;"_qs;
        else if (c.isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate())
            out += u"&#%1;"_qs.arg(QChar::surrogateToUcs4(c, t[++i]));
        else if (c.isSurrogate()) out += u"&#65533;"_qs;
        else if (orv::platform::cp1252::fromUnicode(c.unicode()) < 0) out += u"&#%1;"_qs.arg(c.unicode());
        else out += c;
    }
    return out;
}

// The cell as a row writes it: trimmed of what the rule writes as blanks.
QString trimmedByRule(const QString& t)
{
    qsizetype from = 0, to = t.size();
    while (from < to && blankByRule(t[from])) ++from;
    while (to > from && blankByRule(t[to - 1])) --to;
    return t.mid(from, to - from);
}
} // namespace

// Texts of every length over several chunks of what the writer looks at together, thick
// with marks, runs of blanks and line breaks: written as the rule says, read byte by byte.
TEST(Spreadsheet, EscapingAgreesWithTheRuleAtEveryLength)
{
    for (const QString& alphabet : {u"a  &<>è  b"_qs, u"a  &<>è  b\r\n\tx"_qs, u"\r\n \r\n&x"_qs,
                                    u"a \u0081\u008d\u0090€’ \u0151x"_qs}) {
        quint32 seed = 7;
        for (int length = 0; length <= 80; ++length) {
            for (int sample = 0; sample < 40; ++sample) {
                QString t;
                for (int i = 0; i < length; ++i) {
                    seed = seed * 1103515245u + 12345u;
                    t += alphabet[int((seed >> 16) % quint32(alphabet.size()))];
                }
                ASSERT_EQ(escapeCell(t), byRule(t)) << t.toStdString();
            }
        }
    }
}

namespace {
// Cells of every length up to `longest` holding `a` and `b` at every pair of places, in
// either order, for every a of `as` and b of `bs`, written as rows: as the rule says, and
// trimmed of what it writes as blanks. Each text is a whole row, so a cell that comes
// out wrong is found and named.
void expectEveryPairAtEveryPlace(const QStringList& as, const QStringList& bs, int longest)
{
    const QByteArray empty = spreadsheetText(sheet(), {});
    const QByteArray marker = spreadsheetText(sheet(), {{u"#"_qs}});
    const qsizetype head = empty.size() - qsizetype(std::strlen("</table></body></html>"));
    const QByteArray row = marker.mid(head, marker.size() - empty.size());
    const QByteArray before = row.left(row.indexOf('#')), after = row.mid(row.indexOf('#') + 1);
    const auto addExpected = [&](std::string& to, const QString& t) {
        to.append(before.constData(), size_t(before.size()));
        const QByteArray cell = orv::platform::cp1252::encode(byRule(trimmedByRule(t)));
        to.append(cell.constData(), size_t(cell.size()));
        to.append(after.constData(), size_t(after.size()));
    };
    QList<QStringList> rows;
    std::string expected;
    QByteArray written;
    for (int length = 1; length <= longest; ++length) {
        for (int i = 0; i < length; ++i) {
            rows.clear();
            expected.assign(empty.constData(), size_t(head));
            for (int j = i; j < length; ++j) {
                for (const auto& [first, second] : {std::pair(&as, &bs), std::pair(&bs, &as)}) {
                    for (const QString& a : *first) {
                        for (const QString& b : *second) {
                            QString t(length, u'x');
                            t.replace(j, 1, b);
                            t.replace(i, 1, a);
                            rows.append({t});
                            addExpected(expected, t);
                        }
                    }
                    if (&as == &bs) break;
                }
            }
            expected.append(empty.constData() + head, size_t(empty.size() - head));
            written.clear();
            written.reserve(qsizetype(expected.size()));
            {
                QBuffer device(&written);
                device.open(QIODevice::WriteOnly);
                SpreadsheetWriter w(sheet(), device);
                for (const QStringList& r : rows) w.row(r);
                w.finish();
            }
            if (QByteArrayView(written) == QByteArrayView(expected.data(), qsizetype(expected.size()))) continue;
            for (const QStringList& r : rows) {
                const QByteArray alone = spreadsheetText(sheet(), {r});
                std::string one;
                addExpected(one, r[0]);
                ASSERT_EQ(alone.mid(head, alone.size() - empty.size()).toStdString(), one)
                    << "length " << length << " at " << i << ": " << r[0].toStdString();
            }
        }
    }
}
} // namespace

// Two of anything the rule treats apart, at every pair of places of cells up to three
// chunks long: across chunks, in a short cell's padding, and in the last piece of a long
// cell, which is read back together with bytes already written (a CR at its edge whose LF
// opens it, a blank just before it).
TEST(Spreadsheet, EscapingAgreesWithTheRuleForEveryPairAtEveryPlace)
{
    const QStringList pieces = {u" "_qs,      u"  "_qs,     u"&"_qs,      u"<"_qs,      u">"_qs,  u"\""_qs,
                                u"\r"_qs,     u"\n"_qs,     u"\r\n"_qs,   u"\t"_qs,     QString(QChar(0)),
                                u"\u00e8"_qs, u"\u2028"_qs, u"\r\n\r\n"_qs, u" \r\n "_qs};
    expectEveryPairAtEveryPlace(pieces, pieces, 48);
}

// What old records and the grid's typing add, next to what the rule treats apart, at
// every place of cells up to two chunks and a piece long: DEL and the undefined bytes are
// blanks, told apart from the code page's own characters of their range (the euro sign);
// a character the code page lacks is a reference that splits its cell into pieces escaped
// apart, and stops the trimming at a cell's ends.
TEST(Spreadsheet, UndefinedBytesAreBlanksAndLackingCharactersReferencesAtEveryPlace)
{
    const QStringList added = {u"\u0081"_qs, u"\u007f"_qs, u"\u20ac"_qs, u"\u0151"_qs, u"\U0001F600"_qs,
                               QString(QChar(0xD800)), QString(QChar(0xDC00)), u"\u0085"_qs, u"\u0151 "_qs};
    const QStringList beside = {u" "_qs,  u"  "_qs,  u"&"_qs, u"\r"_qs, u"\n"_qs, u"\r\n"_qs,
                                u"\t"_qs, QString(QChar(0)), u"\u00e8"_qs, u"\u2028"_qs};
    expectEveryPairAtEveryPlace(added, beside + added, 36);
}

// Every cell says what it is for the programs that ignore the workbook's text marking:
// text, or in a number column a number with its value and an Italian format.
TEST(Spreadsheet, CellsCarryTheirTypeForEverySpreadsheetProgram)
{
    const QString text = u" sdnum=\"1040;0;@\""_qs;
    using enum ExportValue;
    const struct {
        const char* cell;
        ExportValue column;
        const char* attributes; // nullptr: text
    } cases[] = {
        {"01234567890", Text, nullptr}, {"00184", Text, nullptr}, {"12,50", Text, nullptr},
        {"12,50", Amount, " sdval=\"12.50\" sdnum=\"1033;1040;0,00\""},
        {"12,5", Amount, " sdval=\"12.5\" sdnum=\"1033;1040;0,00\""},
        {"1250", Amount, " sdval=\"1250\" sdnum=\"1033;1040;0,00\""},
        {"0,1255", Amount, " sdval=\"0.1255\" sdnum=\"1033;1040;0,0000\""}, // decimals are never cut
        {"-3", Number, " sdval=\"-3\" sdnum=\"1033;1040;0\""},
        {"0,125", Number, " sdval=\"0.125\" sdnum=\"1033;1040;0,000\""},
        {"007", Number, " sdval=\"007\" sdnum=\"1033;1040;0\""},
        {"999999999999999", Number, " sdval=\"999999999999999\" sdnum=\"1033;1040;0\""},
        {"1234567890123456", Number, nullptr}, // more digits than a number keeps
        {"", Amount, nullptr},  {",", Amount, nullptr},   {"12,", Amount, nullptr}, {",5", Amount, nullptr},
        {"1,2,3", Amount, nullptr}, {"1.234,5", Amount, nullptr}, {"€ 12,50", Amount, nullptr}, {"-", Number, nullptr},
        {"1e5", Number, nullptr}, {"+5", Number, nullptr}, {"05/01/2027", Number, nullptr},
    };
    for (const auto& c : cases) {
        const QString cell = QString::fromUtf8(c.cell);
        EXPECT_EQ(cellType(cell, c.column), c.attributes ? QString::fromLatin1(c.attributes) : text) << c.cell;
    }
}

namespace {
// A device that keeps what it is given and the size of each piece.
class PieceDevice : public QBuffer {
public:
    PieceDevice() : QBuffer(&text) { open(QIODevice::WriteOnly); }
    QByteArray text;
    QList<qint64> pieces;

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        pieces.append(size);
        return QBuffer::writeData(data, size);
    }
};
} // namespace

// A large export reaches the device in whole pieces of a quarter megabyte, each starting
// at a whole piece of the file, the last one excepted: the system then caches the file in
// pages of that size rather than in many small ones. Rows around the pieces' edges, and cells longer
// than the writer's buffer wherever they fall, come out as each row does alone.
TEST(Spreadsheet, TheFileIsHandedOnInWholePiecesWithEveryRowWhole)
{
    const QByteArray empty = spreadsheetText(sheet(), {});
    const qsizetype head = empty.size() - qsizetype(std::strlen("</table></body></html>"));
    // Escaped, a cell of this text grows to some four times the writer's buffer.
    QString huge;
    while (huge.size() < 3'000'000) huge += u"a & b  <c> "_qs;
    QList<QStringList> rows;
    QByteArray expected = empty.left(head);
    for (int i = 0; i < 40'000; ++i) {
        QStringList row{u"riga %1 & più"_qs.arg(i), QString::number(i % 997) + u",50"_qs};
        if (i == 0 || i == 7'001 || i == 7'002 || i == 23'456) row[i % 2] = huge.left(3'000'000 - i);
        rows.append(row);
        const QByteArray alone = spreadsheetText(sheet(), {row});
        expected += alone.mid(head, alone.size() - empty.size());
    }
    expected += empty.mid(head);

    PieceDevice device;
    {
        SpreadsheetWriter w(sheet(), device);
        for (const QStringList& r : rows) w.row(r);
        w.finish();
    }
    EXPECT_TRUE(device.text == expected);
    ASSERT_GT(device.pieces.size(), 10);
    for (qsizetype i = 0; i + 1 < device.pieces.size(); ++i)
        EXPECT_EQ(device.pieces[i] % (256 << 10), 0) << "piece " << i << " of " << device.pieces[i] << " bytes";
}

TEST(Spreadsheet, ExportAsksWritesAndOffersToOpen)
{
    orv::test::ProgramFolder folder;
    const QString path = folder.file(u"Prova.xls"_qs);
    RecordingMessages messages;
    QStringList opened;
    const auto open = [&](const QString& s) { opened.append(s); };

    messages.answers = {MessageButton::No};
    EXPECT_FALSE(exportRows(sheet(), {{u"a"_qs}}, messages, open));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0], std::pair(MessageKind::Confirmation, kExportQuestion));

    messages.shown.clear();
    messages.answers = {MessageButton::Yes, MessageButton::No};
    EXPECT_TRUE(exportRows(sheet(), {{u"a"_qs}}, messages, open));
    EXPECT_EQ(messages.shown.value(1), std::pair(MessageKind::Confirmation, kExportDoneQuestion));
    EXPECT_TRUE(opened.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), spreadsheetText(sheet(), {{u"a"_qs}}));

    messages.answers = {MessageButton::Yes, MessageButton::Yes};
    EXPECT_TRUE(exportRows(sheet(), {{u"b"_qs}}, messages, open));
    EXPECT_EQ(opened, QStringList{u'"' + path + u'"'});
}

// A read-only file is not replaced, whether its folder lets files be removed or not; nor is
// a writable file in a folder that takes no new file, since nothing is ever written over
// the earlier file in place. The box says why.
TEST(Spreadsheet, FileThatCannotBeReplacedShowsThePlainFailureAndWhy)
{
    const struct {
        mode_t folderMode, fileMode;
        const char* reason; // %1: the folder
    } cases[] = {
        {0755, 0444, "il file \u00e8 di sola lettura"},
        {0777, 0444, "il file \u00e8 di sola lettura"},
        {0555, 0666, "non \u00e8 permesso creare file nella cartella \"%1\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.folderMode << " " << c.fileMode);
        orv::test::ProgramFolder folder;
        const QString path = folder.file(u"Prova.xls"_qs);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("aperto altrove");
        }
        chmod(QFile::encodeName(folder.dir.path()).constData(), c.folderMode);
        chmod(QFile::encodeName(path).constData(), c.fileMode);
        RecordingMessages messages;
        messages.answers = {MessageButton::Yes};
        bool ok;
        {
            const orv::test::Unprivileged nobody;
            ok = exportRows(sheet(), {{u"a"_qs}}, messages, [](const QString&) {});
        }
        chmod(QFile::encodeName(folder.dir.path()).constData(), 0755);
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages.shown.value(1),
                  std::pair(MessageKind::Plain,
                            failureWith(orv::platform::cannotCreateFile(path, QString::fromUtf8(c.reason).arg(folder.dir.path())))));
        EXPECT_EQ(readBytes(path), QByteArray("aperto altrove"));
        EXPECT_EQ(entriesOf(folder.dir.path()), QStringList{u"Prova.xls"_qs});
    }
}

namespace {

// An archive of two-field records ("AA" width 3, "B" width 4), and its export cells: the
// first field alone, then both joined.
const RecordLayout& twoFields()
{
    static const RecordLayout l{{u"A"_qs, 3}, {u"B"_qs, 4}};
    return l;
}

QByteArray record(const QString& a, const QString& b) { return twoFields().encode({a, b}); }

RecordCells twoFieldCells() { return {&twoFields(), {{{0}}, {{0, 1}, u" / "_qs}}, {}}; }

void writeArchive(const QString& path, const QList<QByteArray>& records)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& r : records) f.write(r);
}

QByteArray writtenByRecords(ExportRecords& records, const std::function<QStringList(qint64)>& edited)
{
    QByteArray text;
    QBuffer device(&text);
    device.open(QIODevice::WriteOnly);
    SpreadsheetWriter w(sheet(), device);
    records.write(w, edited);
    w.finish();
    return text;
}

} // namespace

// The export's records are read on demand, a block at a time, from the stored bytes; the
// file written from them is the file of the same rows written from the grid.
TEST(Spreadsheet, RecordsAreReadOnDemandAndWrittenInOnePass)
{
    orv::test::ProgramFolder folder;
    const QString path = folder.file(u"g.pro"_qs);
    const auto none = [](qint64) { return QStringList(); };
    {
        // Missing or empty: no records; the file creates the archive empty.
        ExportRecords empty(path, twoFields().size(), twoFieldCells());
        EXPECT_EQ(empty.count(), 0);
        EXPECT_TRUE(empty.cells(0).isEmpty());
        EXPECT_TRUE(QFile::exists(path));
    }
    // Record counts around the grid's blocks of 64 records, the file's pass of 29,127 of
    // these records and the writer's pieces of a quarter megabyte.
    QList<QByteArray> stored;
    QList<QStringList> rows;
    const auto grow = [&](int count) {
        for (int i = int(stored.size()); i < count; ++i) {
            const QString a = i % 7 == 0 ? QString() : u"a"_qs + QString::number(i % 100);
            const QString b = i % 5 == 0 ? u"x  y"_qs : u"€"_qs;
            stored.append(record(a, b));
            rows.append({a, a + u" / "_qs + b});
        }
    };
    for (int count : {1, 63, 64, 65, 1700, 29126, 29127, 29128, 30000}) {
        grow(count);
        writeArchive(path, stored);
        ExportRecords sweep(path, twoFields().size(), twoFieldCells());
        ASSERT_EQ(sweep.count(), count);
        for (int i : {0, 63, 64, count - 1, count / 2})
            if (i >= 0 && i < count) {
                EXPECT_EQ(sweep.cells(i), rows[i]) << count << " " << i;
            }
        EXPECT_TRUE(sweep.cells(count).isEmpty());
        EXPECT_EQ(writtenByRecords(sweep, none), spreadsheetText(sheet(), rows)) << count;
    }
    stored = stored.mid(0, 3000);
    rows = rows.mid(0, 3000);
    writeArchive(path, stored);
    ExportRecords records(path, twoFields().size(), twoFieldCells());
    ASSERT_EQ(records.count(), 3000);

    // Rows typed over in the grid go in as typed; the others as stored.
    const auto edited = [](qint64 i) { return i == 64 ? QStringList{u"nuovo"_qs, u"7,5"_qs} : QStringList(); };
    QList<QStringList> editedRows = rows;
    editedRows[64] = {u"nuovo"_qs, u"7,5"_qs};
    EXPECT_EQ(writtenByRecords(records, edited), spreadsheetText(sheet(), editedRows));

    // Cut short by another program after the count was taken: the rows it no longer holds
    // are empty, as the grid shows them.
    writeArchive(path, stored.mid(0, 100));
    QList<QStringList> shortRows = rows.mid(0, 100);
    shortRows.resize(3000);
    EXPECT_EQ(writtenByRecords(records, none), spreadsheetText(sheet(), shortRows));
}

// An export that does not fit on the disk leaves the earlier file as it was, whether the
// disk fills while the rows are written or when the file is completed, and says that the
// disk is full; one that fits replaces it. No temporary file is left either way.
TEST(Spreadsheet, AnExportThatDoesNotFitLeavesTheEarlierFileWhole)
{
    QTemporaryDir disk;
    const auto told = orv::test::onSmallDisk(disk.path(), 64, [&] {
        orv::platform::setProgramFolder(disk.path());
        const QString path = disk.filePath(u"Prova.xls"_qs);
        const QByteArray earlier = spreadsheetText(sheet(), QList<QStringList>(40, {u"vecchia riga"_qs, u"1,00"_qs}));
        QString wrong;
        int failed = 0, written = 0;
        // About 130 bytes a row: the disk fills around 430 rows, and past 500 rows the file
        // is handed on while it is written rather than when it is completed.
        QList<int> counts{0, 1, 20000};
        for (int rows = 300; rows <= 620; rows += 4) counts.append(rows);
        for (int rows : counts) {
            QFile::remove(path);
            writeBytes(path, earlier);
            const QList<QStringList> data(rows, {u"riga di prova"_qs, u"1,00"_qs});
            RecordingMessages messages;
            messages.answers = {MessageButton::Yes, MessageButton::No};
            const bool ok = exportRows(sheet(), data, messages, [](const QString&) {});
            const QString at = u" at %1 rows; "_qs.arg(rows);
            if (entriesOf(disk.path()) != QStringList{u"Prova.xls"_qs})
                wrong += at + u"files left: "_qs + entriesOf(disk.path()).join(u',');
            if (ok) {
                ++written;
                if (readBytes(path) != spreadsheetText(sheet(), data)) wrong += at + u"the file is not the export"_qs;
            } else {
                ++failed;
                if (readBytes(path) != earlier) wrong += at + u"the earlier file changed"_qs;
                const QString box = failureWith(orv::platform::cannotWriteFile(path, u"il disco \u00e8 pieno"_qs));
                if (messages.shown.value(1) != std::pair(MessageKind::Plain, box))
                    wrong += at + u"told: "_qs + messages.shown.value(1).second;
            }
        }
        if (failed == 0 || written == 0) wrong += u" failed %1, written %2"_qs.arg(failed).arg(written);
        return wrong;
    });
    if (!told) GTEST_SKIP() << orv::test::kNoSmallDisk;
    EXPECT_EQ(*told, QString());
}

// Another program that cuts the archive while the export reads it: the export fails, says
// so, and the earlier file stays as it was.
TEST(Spreadsheet, AnArchiveCutWhileReadLeavesTheEarlierFileWhole)
{
    for (const qint64 cutAt : {100, 30000, 59999}) {
        SCOPED_TRACE(cutAt);
        orv::test::ProgramFolder folder;
        const QString archive = folder.file(u"g.pro"_qs);
        writeArchive(archive, QList<QByteArray>(60000, record(u"a"_qs, u"b"_qs)));
        const QString path = folder.file(u"Prova.xls"_qs);
        writeBytes(path, "esportazione precedente");
        ExportRecords records(archive, twoFields().size(), twoFieldCells());
        RecordingMessages messages;
        messages.answers = {MessageButton::Yes, MessageButton::No};
        const bool ok = exportRows(
            sheet(),
            [&](SpreadsheetWriter& w) {
                records.write(w, [&](qint64 row) {
                    if (row == cutAt) ::truncate(QFile::encodeName(archive).constData(), 1085 * twoFields().size());
                    return QStringList();
                });
            },
            messages, [](const QString&) {});
        EXPECT_FALSE(ok);
        EXPECT_EQ(messages.shown.value(1),
                  std::pair(MessageKind::Plain,
                            failureWith(orv::platform::cannotReadFile(
                                archive, u"l'archivio \u00e8 stato accorciato durante la lettura"_qs))));
        EXPECT_EQ(readBytes(path), QByteArray("esportazione precedente"));
        EXPECT_EQ(entriesOf(folder.dir.path()), (QStringList{u"Prova.xls"_qs, u"g.pro"_qs}));
    }
}
