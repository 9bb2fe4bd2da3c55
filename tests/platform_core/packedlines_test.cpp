// Lines packed one or two bytes a character must read back, compare, search and sort
// exactly as the QStrings they were made from do under the lists' rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <functional>
#include <limits>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/core/cp1252.h"
#include "platform/core/packedlines.h"
#include "platform/core/reusedmemory.h"
#include "platform/core/text.h"
#include "systemcounts.h"

using orv::platform::PackedLines;

namespace {

// Lines from a small alphabet, so that most pairs share long beginnings, differ in case
// only, or are prefixes of each other; some hold characters past Latin-1, most of them
// with a byte of Windows-1252 of their own (€, “, Š, the undefined 0x81) and some
// without (U+0085, U+0100, one with the top bit of its 16 set).
QString randomLine(quint32& seed, int longest, bool latin1)
{
    static const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u' ', u'_', u'9', u'\u00E8', u'\u00C8',
                                        u'\u20AC', u'\u201C', u'z', u'{', u'`', u'@', u'[', u'\0', u'\u00FF', u'\u0100', u'\uFF21',
                                        u'\u0160', u'\u0081', u'\u0085', u'\u0161'};
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    const int length = int(next() % quint32(longest + 1));
    const bool narrow = latin1 || next() % 3 != 0;
    QString s;
    for (int i = 0; i < length; ++i) {
        char16_t c = alphabet[next() % std::size(alphabet)];
        if (narrow && (c > 0xFF || c == u'\u0085')) c = u'b';
        s += QChar(c);
    }
    return s;
}

} // namespace

TEST(PackedLines, ReadCompareSearchAndSortAsTheirTexts)
{
    // Few lines, runs of equal beginnings longer and shorter than the sort's levels, and
    // beginnings shared past the depth where the sort stops going by levels.
    const struct {
        int count;
        QString prefix;
        bool latin1; // no line with a character past Latin-1: the sort takes longer keys
    } cases[] = {{0, {}, false},    {1, {}, false},   {2, {}, false},   {17, {}, false},
                 {500, {}, false},  {4000, {}, false}, {4000, {}, true}, {3000, u"Rossi Mario  "_qs, false},
                 {3000, u"Rossi Mario  "_qs, true}, {700, QString(300, u'x'), false}, {700, QString(300, u'x'), true},
                 {60, QString(7, u'A'), false}, {60, QString(15, u'a'), true}, {60, QString(16, u'a'), true}};
    for (const auto& [count, prefix, latin1] : cases) {
        SCOPED_TRACE(count);
        quint32 seed = quint32(count) + 3;
        QStringList texts;
        PackedLines lines;
        for (int i = 0; i < count; ++i) {
            texts << (i % 3 ? prefix : QString()) + randomLine(seed, 12, latin1);
            lines.append(texts.last(), 1000 + i);
        }
        ASSERT_EQ(lines.size(), count);
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(lines.text(i), texts[i]);
            ASSERT_EQ(lines.tag(i), 1000 + i);
        }
        for (int i = 0; i + 1 < count; ++i) {
            const int j = (i * 7 + 3) % count;
            const auto sign = [](int v) { return (v > 0) - (v < 0); };
            ASSERT_EQ(sign(lines.compare(i, j)), sign(orv::platform::compareTextAZ(texts[i], texts[j])))
                << texts[i].toStdString() << " / " << texts[j].toStdString();
            ASSERT_EQ(sign(lines.compare(i, texts[j])), sign(orv::platform::compareTextAZ(texts[i], texts[j])));
            const QString needle = texts[j].left(2);
            ASSERT_EQ(lines.containsAZ(i, needle), orv::platform::containsAZ(texts[i], needle));
        }
        PackedLines::Order expected(static_cast<size_t>(count));
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](quint32 a, quint32 b) { return orv::platform::compareTextAZ(texts[a], texts[b]) < 0; });
        EXPECT_EQ(lines.sortedOrder(), expected);
    }
}

namespace {
PackedLines::Order expectedOrder(const QStringList& texts);
} // namespace

TEST(PackedLines, LinesAcrossAndLargerThanTheirBlocks)
{
    // The first block holds a megabyte, the later ones eight: lines that end exactly at,
    // straddle and exceed one.
    PackedLines lines;
    QStringList texts;
    for (int size : {1 << 19, (1 << 19) - 1, 3, 1 << 20, (1 << 20) + 5, 7, (8 << 20) + 1, 5}) {
        for (bool wide : {false, true}) {
            QString s(size, wide ? QChar(u'\u0100') : QChar(u'x'));
            s[0] = QChar(char16_t(u'a' + texts.size()));
            texts << s;
            lines.append(s);
        }
    }
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(lines.text(i), texts[i]) << i;
    EXPECT_EQ(lines.tag(0), -1);
    // Taken back to within, to the end of and past the block larger than the others, then
    // grown again: the lines after it go into blocks of their own.
    for (int keep : {15, 14, 13, 12, 3}) {
        lines.truncate(keep);
        texts = texts.mid(0, keep);
        for (int size : {(8 << 20) + 3, 9}) {
            texts << QString(size, QChar(char16_t(u'a' + texts.size())));
            lines.append(texts.last());
        }
        for (int i = 0; i < texts.size(); ++i) ASSERT_EQ(lines.text(i), texts[i]) << keep << " " << i;
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
    }
    lines.clear();
    EXPECT_TRUE(lines.isEmpty());
    lines.append(u"dopo");
    EXPECT_EQ(lines.text(0), u"dopo"_qs);
}

TEST(PackedLines, SortsTrickyKeysAsTheListsComparison)
{
    // Keys that sit next to the letters' codes ('@', '[', '`', '{'), both cases, the
    // lowest and highest codes of a byte, blanks, accented letters (not folded), lines
    // that end where a sort key ends or go one past it, and lines equal but for case.
    // Each appears many times, so that buckets stay large for several bytes and equal
    // lines must keep the order they were added in.
    const QStringList keys = {
        u"a"_qs, u"A"_qs, u"@"_qs, u"["_qs, u"`"_qs, u"{"_qs, u"_"_qs, u"z"_qs, u"Z"_qs, u" "_qs, u""_qs,
        QString(QChar(u'\0')), QString(QChar(u'\u00FF')), u"\u00E8"_qs, u"\u00C8"_qs, u"E"_qs, u"e"_qs,
        u"Rossi Mario"_qs, u"ROSSI MARIO"_qs, u"Rossi Mario "_qs, u"Rossi Mari"_qs, u"Rossi_Mario"_qs,
        QString(15, u'x'), QString(16, u'x'), QString(17, u'X'), QString(16, u'x') + u"a"_qs,
        QString(16, u'x') + u"A"_qs, QString(31, u'y'), QString(32, u'Y'), QString(33, u'y'),
        QString(32, u'y') + QChar(u'\0'), QString(48, u' ') + u"1"_qs, QString(48, u' ') + u"0"_qs,
        QString(63, u'z'), QString(64, u'Z'), QString(65, u'z'), QString(64, u'z') + u"@"_qs,
        u"abc"_qs, u"ABD"_qs, u"9abc"_qs, u" abc"_qs, u"_abc"_qs,
    };
    for (bool wide : {false, true}) {
        for (int copies : {1, 3, 40}) {
            SCOPED_TRACE(copies);
            QStringList texts;
            PackedLines lines;
            quint32 seed = 7;
            for (int c = 0; c < copies; ++c)
                for (qsizetype k = 0; k < keys.size(); ++k) {
                    seed = seed * 1103515245u + 12345u;
                    // Shuffled, with one line in each round past Latin-1 when asked.
                    QString t = keys[qsizetype((seed >> 16) % quint32(keys.size()))];
                    if (wide && k == 0)
                        t += QChar(u'\u20AC');
                    texts << t;
                    lines.append(t, texts.size());
                }
            PackedLines::Order expected(size_t(texts.size()));
            std::iota(expected.begin(), expected.end(), 0u);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](quint32 a, quint32 b) { return orv::platform::compareTextAZ(texts[a], texts[b]) < 0; });
            EXPECT_EQ(lines.sortedOrder(), expected) << "wide " << wide;
        }
    }
}

TEST(PackedLines, LinesTakenBackAndStoredLines)
{
    // Lines added as stored bytes read, compare and sort as the same added as text;
    // truncate() keeps the first lines, also across blocks.
    PackedLines lines;
    QStringList texts;
    for (int i = 0; i < 30000; ++i) {
        // Also the bytes where Latin-1 and Windows-1252 differ: a C1 control the code
        // page keeps (0x81) and one it has no byte for (0x85).
        const QString t = u"riga %1 "_qs.arg(i % 977) + QString(i % 90, u'\u00E8')
                          + (i % 7 == 0 ? u"\u0081"_qs : i % 11 == 0 ? u"\u0085"_qs : QString());
        texts << t;
        bool stored = false;
        const QByteArray bytes = orv::platform::cp1252::encode(t, &stored);
        if (i % 2 && stored)
            lines.appendStored(bytes, i);
        else
            lines.append(t, i);
    }
    ASSERT_GT(lines.bytes(), 2 << 20); // more than one block
    for (qsizetype keep : {qsizetype(30000), qsizetype(29999), qsizetype(12345), qsizetype(1), qsizetype(0)}) {
        lines.truncate(keep);
        texts = texts.mid(0, keep);
        ASSERT_EQ(lines.size(), keep);
        for (qsizetype i = 0; i < keep; i += 97)
            ASSERT_EQ(lines.text(i), texts[i]);
        PackedLines::Order expected(static_cast<size_t>(keep));
        std::iota(expected.begin(), expected.end(), 0u);
        std::stable_sort(expected.begin(), expected.end(),
                         [&](quint32 a, quint32 b) { return orv::platform::compareTextAZ(texts[a], texts[b]) < 0; });
        EXPECT_EQ(lines.sortedOrder(), expected);
        lines.append(u"dopo"_qs, -1);
        texts << u"dopo"_qs;
        EXPECT_EQ(lines.text(keep), u"dopo"_qs);
        lines.truncate(keep);
        texts.removeLast();
    }
}

namespace {

// Sets where lines start going aside for one test.
struct AsideFrom {
    explicit AsideFrom(qsizetype bytes) { PackedLines::setAsideFrom(bytes); }
    ~AsideFrom() { PackedLines::setAsideFrom(0); }
};

PackedLines::Order expectedOrder(const QStringList& texts)
{
    PackedLines::Order expected(static_cast<size_t>(texts.size()));
    std::iota(expected.begin(), expected.end(), 0u);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](quint32 a, quint32 b) { return orv::platform::compareTextAZ(texts[a], texts[b]) < 0; });
    return expected;
}

} // namespace

TEST(PackedLines, LongLinesKeptAsideReadCompareAndSortWhole)
{
    // Once the list is long, a line longer than 192 bytes keeps its beginning in memory
    // and the rest in a file. Lines that share beginnings shorter than, as long as and longer than what
    // stays in memory (128 bytes: 128 characters of one byte, 64 of two), so that
    // comparisons and every level of the sort reach into the file; lines of every
    // length around that edge, and longer than the file's write buffer; some lines
    // equal; enough lines for several chunks of line numbers.
    const AsideFrom from(1);
    const QString shared[] = {QString(),           QString(60, u'k'),  QString(63, u'k') + u"\u0100"_qs,
                              QString(126, u'r'),  QString(127, u'R'), QString(128, u'r'),
                              QString(129, u'r'),  QString(300, u'n'), QString(250, u'w') + u"\u20AC"_qs};
    for (int count : {30, 3000, 70000}) {
        SCOPED_TRACE(count);
        quint32 seed = quint32(count);
        QStringList texts;
        PackedLines lines;
        for (int i = 0; i < count; ++i) {
            QString t = shared[i % std::size(shared)] + randomLine(seed, 40, i % 5 != 0);
            if (i % 3 != 0)
                t += QString(70, u'.'); // long enough to go aside
            if (i % 1000 == 7)
                t += QString((1 << 20) + i % 3, u'z'); // past the write buffer
            if (i % 13 == 0 && i > 0)
                t = texts[i - 13]; // an equal line
            texts << t;
            lines.append(t, i);
        }
        EXPECT_GT(lines.bytesAside(), count > 30 ? qint64(count) * 20 : 0);
        for (int i = 0; i < count; i += 1 + count / 500) {
            ASSERT_EQ(lines.text(i), texts[i]) << i;
            ASSERT_EQ(lines.tag(i), i);
            const int j = int((i * 7919LL + 3) % count);
            const auto sign = [](int v) { return (v > 0) - (v < 0); };
            ASSERT_EQ(sign(lines.compare(i, j)), sign(orv::platform::compareTextAZ(texts[i], texts[j]))) << i << " " << j;
            ASSERT_EQ(sign(lines.compare(i, texts[j])), sign(orv::platform::compareTextAZ(texts[i], texts[j])));
            const QString needle = texts[i].right(3);
            ASSERT_TRUE(lines.containsAZ(i, needle.toUpper()) == orv::platform::containsAZ(texts[i], needle.toUpper()));
        }
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
    }
}

TEST(PackedLines, LinesKeptAsideTakenBack)
{
    // Lines taken back also forget what they put aside: lines added after read their own
    // text, at every kind of cut (in the write buffer, in the file, at a chunk's edge).
    const AsideFrom from(1);
    PackedLines lines;
    QStringList texts;
    const auto add = [&](int i) {
        const QString t = u"%1 "_qs.arg(i, 6, 10, QChar(u'0')) + QString(150 + i % 200, QChar(u'a' + i % 26));
        texts << t;
        lines.append(t, i);
    };
    for (int i = 0; i < 70000; ++i)
        add(i);
    for (qsizetype keep : {qsizetype(69990), qsizetype(65537), qsizetype(65536), qsizetype(65535), qsizetype(1000),
                           qsizetype(1), qsizetype(0)}) {
        SCOPED_TRACE(keep);
        lines.truncate(keep);
        texts = texts.mid(0, keep);
        for (int i = 0; i < 9000; ++i)
            add(int(keep) + 100000 + i);
        ASSERT_EQ(lines.size(), texts.size());
        for (qsizetype i = 0; i < texts.size(); i += 37)
            ASSERT_EQ(lines.text(i), texts[i]) << i;
        ASSERT_EQ(lines.text(texts.size() - 1), texts.last());
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
        lines.truncate(keep);
        texts = texts.mid(0, keep);
    }
}

TEST(PackedLines, LongLinesStayWholeWithoutATemporaryFolder)
{
    // No folder for the temporary file: every line stays whole in memory and reads back.
    const AsideFrom from(1);
    const QByteArray was = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent-folder-of-orvanta");
    PackedLines lines;
    QStringList texts;
    for (int i = 0; i < 500; ++i) {
        texts << QString(200, u'x') + QString::number(499 - i);
        lines.append(texts.last(), i);
    }
    if (was.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", was);
    EXPECT_EQ(lines.bytesAside(), 0);
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(lines.text(i), texts[i]);
    EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
}

TEST(PackedLines, ADeviceThatFillsUpKeepsEveryLine)
{
    // The temporary file refuses a write halfway through the list (a file size limit
    // plays the full device): what it refused, and every line after, stays in memory.
    const AsideFrom from(1);
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    for (rlim_t limit : {rlim_t(0), rlim_t(1 << 20), rlim_t((3 << 20) + 12345)}) {
        SCOPED_TRACE(limit);
        rlimit small = was;
        small.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        PackedLines lines;
        QStringList texts;
        for (int i = 0; i < 40000; ++i) {
            texts << u"%1 "_qs.arg(39999 - i, 5, 10, QChar(u'0')) + QString(200 + i % 50, QChar(u'a' + i % 26))
                         + (i % 1000 == 0 ? QString(3 << 20, u'q') : QString());
            lines.append(texts.last(), i);
        }
        ::setrlimit(RLIMIT_FSIZE, &was);
        EXPECT_LE(lines.bytesAside(), qint64(limit));
        for (int i = 0; i < texts.size(); i += 7)
            ASSERT_EQ(lines.text(i), texts[i]) << i;
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
    }
    std::signal(SIGXFSZ, previous);
}

using orv::test::pagesEntered;
using orv::test::readCalls;

TEST(PackedLines, FindsTheFirstRowHoldingATextAsTheirTexts)
{
    // Texts at the beginning of lines, across the edge of what a line kept aside holds in
    // memory (128 bytes: 128 characters of one byte, 64 of two) and at their end, in lines
    // of one and of two bytes a character, other case, a character the code page lacks,
    // a text no line holds; looked for from the first row, from the row of a line that
    // holds it, past it and from the last; rows in the sorted order and reversed; lines all
    // in memory and lines kept aside.
    for (const bool aside : {false, true}) {
        SCOPED_TRACE(aside);
        const AsideFrom from(aside ? 1 : 0);
        quint32 seed = 11;
        QStringList texts;
        PackedLines lines;
        for (int i = 0; i < 2000; ++i) {
            texts << randomLine(seed, 30, i % 4 != 0) + QString(i % 3 ? 110 : 0, u'.') + randomLine(seed, 60, i % 4 != 0);
            lines.append(texts.last(), i);
        }
        if (aside) {
            ASSERT_GT(lines.bytesAside(), 0);
        }
        QStringList needles = {u"zzzz nessuna"_qs, u"\u0100b"_qs, u"AB"_qs, u"b\u20ACa"_qs};
        for (int i = 1; i < texts.size(); i += 97)
            for (qsizetype at : {qsizetype(0), qsizetype(60), qsizetype(125), qsizetype(127), texts[i].size() - 4})
                needles << texts[i].mid(std::max<qsizetype>(at, 0), 1 + i % 6).toUpper();
        PackedLines::Order sorted = lines.sortedOrder(), reversed(sorted.rbegin(), sorted.rend());
        for (const PackedLines::Order* rows : {&sorted, &reversed}) {
            for (const QString& needle : needles) {
                if (needle.isEmpty())
                    continue;
                QList<qsizetype> holding; // rows whose line holds the needle
                for (qsizetype r = 0; r < qsizetype(rows->size()); ++r)
                    if (orv::platform::containsAZ(texts[int((*rows)[size_t(r)])], needle))
                        holding << r;
                QList<qsizetype> starts = {0, qsizetype(rows->size()) - 1};
                if (!holding.isEmpty())
                    starts << holding.first() << holding.first() + 1 << holding.last();
                for (const qsizetype start : starts) {
                    qsizetype expected = -1;
                    for (qsizetype k = 0; k < qsizetype(rows->size()) && expected < 0; ++k)
                        if (holding.contains((start + k) % qsizetype(rows->size())))
                            expected = (start + k) % qsizetype(rows->size());
                    ASSERT_EQ(lines.findAZ(*rows, start, needle), expected) << needle.toStdString() << " " << start;
                }
            }
        }
    }
}

TEST(PackedLines, ThePartsKeptAsideAreReadInLargePieces)
{
    // Find-in-list goes through every line of a long list, and the sort reaches past
    // what stays in memory of lines that agree for long (a building's cards with the same
    // long beginning of their note, their lines among those of other buildings): both
    // read the temporary file forward a large piece at a time, never a line at a time,
    // and the sort goes over it once, not once for every few characters the lines agree.
    const AsideFrom from(1);
    PackedLines lines;
    QStringList texts;
    const QString note = u"Amministratore: Studio Tecnico Associato, scala B, "_qs.repeated(3);
    for (int i = 0; i < 20000; ++i) {
        texts << u"Condominio %1"_qs.arg(i % 20, 2, 10, QChar(u'0')) + QString(110, u' ') + note
                     + u"nota %1 "_qs.arg((i * 7919) % 20000) + QString(100, QChar(u'a' + i % 26));
        lines.append(texts.last(), i);
    }
    const qint64 aside = lines.bytesAside();
    ASSERT_GT(aside, qint64(2) << 20);
    const qint64 pieces = aside / (1 << 20) + 1;
    qint64 before = readCalls();
    ASSERT_GE(before, 0);
    const PackedLines::Order order = lines.sortedOrder();
    EXPECT_LE(readCalls() - before, pieces + 2);
    EXPECT_EQ(order, expectedOrder(texts));
    before = readCalls();
    EXPECT_EQ(lines.findAZ(order, 0, u"nessuna riga"_qs), -1);
    EXPECT_LE(readCalls() - before, pieces + 2);
}

namespace {

// Sets what the sort copies of the lines kept aside at one pass, for one test: at least
// `least` bytes, at most `most`.
struct SortWindow {
    SortWindow(qsizetype least, qsizetype most) { PackedLines::setSortWindow(least, most); }
    ~SortWindow() { PackedLines::setSortWindow(0, 0); }
};

} // namespace

TEST(PackedLines, LinesAgreeingAroundWhatIsHeldSortAsTheirTexts)
{
    // Groups of lines that agree for every length around what a line kept aside holds in
    // memory (128 characters of one byte, 64 of two) and for longer, then differ, end
    // where they agree, or are equal; groups too small and large enough to be sorted by
    // keys; lists of one-byte lines and lists with two-byte ones (keys of eight
    // characters). The sort copies the lines' next characters at each pass over the file:
    // all of them, or so few that a pass gives a line one level of keys, or a few.
    const AsideFrom from(1);
    QList<int> agreeing;
    for (int a = 48; a <= 80; ++a)
        agreeing << a;
    for (int a = 104; a <= 150; ++a)
        agreeing << a;
    agreeing << 160 << 176 << 191 << 192 << 193 << 255 << 256 << 257 << 300 << 520;
    for (const bool withWide : {false, true}) {
        for (const qsizetype window : {qsizetype(0), qsizetype(8 << 10), qsizetype(100 << 10)}) {
            SCOPED_TRACE(testing::Message() << "wide " << withWide << " window " << window);
            const SortWindow sortWindow(window, window);
            quint32 seed = 5;
            QStringList texts;
            PackedLines lines;
            for (const int agree : agreeing) {
                for (const bool wide : {false, true}) {
                    if (wide && !withWide)
                        continue;
                    const QString prefix = (wide ? u"\u0100"_qs : QString()) + QString(agree, QChar(u'a' + agree % 3));
                    // A few groups large enough to look for how far all their lines agree.
                    const int size = agree == 110 || agree == 191 || agree == 300 ? 300 : agree % 2 ? 30 : 6;
                    for (int i = 0; i < size; ++i) {
                        QString t = prefix;
                        if (i % 7 == 6)
                            t = texts[texts.size() - 1 - i % 5];
                        else if (i % 5 != 0)
                            t += randomLine(seed, 12, !wide) + QString(i % 3 ? 80 : 0, u'.');
                        texts << t;
                        lines.append(t, texts.size());
                    }
                }
            }
            ASSERT_GT(lines.bytesAside(), 0);
            EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
        }
    }
}

TEST(PackedLines, TagsOfEveryKindReadBack)
{
    // A chunk keeps no tags while they count up from its first, then four bytes a tag
    // until one needs eight. Tags counting from 0, from just under the edge of four bytes
    // (they cross it) and to the end of eight (they wrap), or of every kind in turn; one
    // that breaks the count or needs eight bytes at the start, in the middle and at the
    // end of a chunk and in a later chunk; the list taken back to it and grown again.
    constexpr qint64 kMin32 = std::numeric_limits<qint32>::min(), kMax32 = std::numeric_limits<qint32>::max();
    constexpr qint64 kMax64 = std::numeric_limits<qint64>::max();
    constexpr qsizetype kChunk = 1 << 16;
    const qint64 odd[] = {7, kMax32 + 1, kMin32 - 1, kMax64, std::numeric_limits<qint64>::min()};
    const std::function<qint64(qsizetype)> runs[] = {
        [](qsizetype i) { return qint64(i); },
        [](qsizetype i) { return kMax32 - 100 + i; },
        [](qsizetype i) { return qint64(quint64(kMax64 - 100) + quint64(i)); },
        [](qsizetype i) {
            const qint64 kinds[] = {-1, 0, kMin32, kMax32, i};
            return kinds[i % 5];
        }};
    for (size_t run = 0; run < std::size(runs); ++run) {
        for (const qsizetype at : {qsizetype(0), qsizetype(1), kChunk / 2, kChunk - 1, kChunk, kChunk + 7}) {
            for (const qint64 tag : odd) {
                SCOPED_TRACE(testing::Message() << run << " " << at << " " << tag);
                const auto tagOf = [&](qsizetype i) { return i == at ? tag : runs[run](i); };
                PackedLines lines;
                const qsizetype count = 2 * kChunk + 3;
                for (qsizetype i = 0; i < count; ++i)
                    lines.appendStored(QByteArray::number(i), tagOf(i));
                for (qsizetype i = 0; i < count; ++i)
                    ASSERT_EQ(lines.tag(i), tagOf(i)) << i;
                lines.truncate(at + 1);
                lines.appendStored("dopo", kMin32 - 5);
                for (qsizetype i = 0; i <= at; ++i)
                    ASSERT_EQ(lines.tag(i), tagOf(i)) << i;
                EXPECT_EQ(lines.tag(at + 1), kMin32 - 5);
                EXPECT_EQ(lines.text(at + 1), u"dopo"_qs);
                EXPECT_EQ(lines.text(at), QString::number(at));
            }
        }
    }
}

TEST(PackedLines, PlacesAndTagsEnterTheirPagesOnce)
{
    // Each line's place and tag: a list of 320,000 lines of three characters (under a
    // megabyte of text in all) enters the pages of its text and of eight bytes a line for
    // the places, four more for tags that do not count up (records of every other card),
    // and a later list none of them afresh, however the pieces of memory given back are
    // handed out again.
    constexpr int kLines = 5 << 16;
    for (const int step : {1, 2}) {
        SCOPED_TRACE(step);
        orv::platform::setMemoryKeptAtMost(1); // what earlier lists left goes
        orv::platform::setMemoryKeptAtMost(0);
        const auto fill = [step] {
            PackedLines lines;
            for (int i = 0; i < kLines; ++i)
                lines.appendStored("abc", qint64(i) * step);
            return lines.tag(kLines - 1);
        };
        qint64 before = pagesEntered();
        ASSERT_EQ(fill(), qint64(kLines - 1) * step);
        const qint64 first = pagesEntered() - before;
        for (int later = 0; later < 3; ++later) {
            before = pagesEntered();
            ASSERT_EQ(fill(), qint64(kLines - 1) * step);
            EXPECT_LE(pagesEntered() - before, 40) << later;
        }
        EXPECT_LE(first, kLines * (3 + 8 + (step == 1 ? 0 : 4)) / 4096 + 150);
    }
}

TEST(PackedLines, ALaterListReusesTheMemoryOfAnEarlierOne)
{
    // Entering a page for the first time is what a long list costs most: a list filled and
    // sorted after an earlier one is done takes its memory again rather than new pages.
    const auto fill = [] {
        PackedLines lines;
        for (int i = 0; i < 100000; ++i)
            lines.append(u"Rossi Mario %1 "_qs.arg((i * 7919) % 100000) + QString(100, QChar(u'a' + i % 26)), i);
        const PackedLines::Order order = lines.sortedOrder();
        return order.size();
    };
    ASSERT_EQ(fill(), 100000u);
    // The lines and their sort take their large pieces from the memory the program keeps,
    // whatever allocator the process runs on: the earlier list's pieces serve the later
    // one, which adds none to what is kept.
    const qsizetype kept = orv::platform::memoryKept();
    ASSERT_GT(kept, 0);
    const qint64 before = pagesEntered();
    ASSERT_EQ(fill(), 100000u);
    EXPECT_EQ(orv::platform::memoryKept(), kept);
    // The lines alone take some 3,000 pages, their sort 800 more; what a later list still
    // enters (some 250-330 pages) is the small memory of the C library's heap. An
    // allocator that holds freed memory back enters fresh pages for every line's text.
    if (!orv::test::kAllocatorOfItsOwn) {
        EXPECT_LE(pagesEntered() - before, 400);
    }
}

TEST(PackedLines, ManyLinesWaitingForTheFileGetSeveralLevelsAPass)
{
    // However many lines wait for their characters kept aside, a pass over the file gives
    // each enough for two levels of keys or more: buildings of a hundred cards whose lines
    // agree past what is held cost a pass for every thirty-two characters they agree in,
    // not for every sixteen. A large building's lines pass over what they all agree in at
    // the first pass. Counts of lines around where the smallest window runs out (2,048
    // lines of 32 bytes), lines agreeing for lengths around the levels and the passes.
    const AsideFrom from(1);
    constexpr qsizetype kLeast = 64 << 10;
    const SortWindow window(kLeast, 0);
    for (const int count : {1500, 2048, 2049, 6000}) {
        for (const int agree : {0, 26, 27, 58, 59, 100}) {
            for (const int building : {100, count}) {
                SCOPED_TRACE(testing::Message() << count << " lines agreeing " << agree << " by " << building);
                PackedLines lines;
                QStringList texts;
                for (int i = 0; i < count; ++i) {
                    // Six characters tell the lines apart after where they agree; a long
                    // note after them puts megabytes in the file.
                    texts << u"Condominio %1"_qs.arg(i / building, 5, 10, QChar(u'0')) + QString(128 + agree - 16, u'.')
                                 + u"%1"_qs.arg((i * 7919) % count, 6, 10, QChar(u'0')) + QString(1200, u'x');
                    lines.append(texts.last(), i);
                }
                const qint64 pieces = lines.bytesAside() / (1 << 20) + 1;
                const qint64 passes = building == count ? 1 : (agree + 6 + 31) / 32;
                const qint64 before = readCalls();
                ASSERT_GE(before, 0);
                EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
                EXPECT_LE(readCalls() - before, passes * pieces + 3);
            }
        }
    }
}

namespace {

// The files without a name in the temporary folder that the process holds open, by what
// the system calls them: the lists' temporary files.
QSet<QString> unnamedTemporaryFiles()
{
    QSet<QString> files;
    const QString folder = QDir::tempPath() + u'/';
    for (const QString& fd : QDir(u"/proc/self/fd"_qs).entryList(QDir::Files | QDir::System)) {
        char target[4096];
        const ssize_t n = ::readlink(QFile::encodeName(u"/proc/self/fd/"_qs + fd).constData(), target, sizeof target);
        const QString t = n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
        if (t.startsWith(folder) && t.endsWith(u" (deleted)"_qs))
            files.insert(t);
    }
    return files;
}

// Lines long enough to go aside, each ending in a text of its own.
void fillLong(PackedLines& lines, QStringList& texts, int count, int salt)
{
    quint32 seed = quint32(salt);
    for (int i = 0; i < count; ++i) {
        texts << u"%1 "_qs.arg((i * 7919 + salt) % 100000, 5, 10, QChar(u'0')) + randomLine(seed, 30, i % 4 != 0)
                     + QString(160 + (i + salt) % 150, QChar(u'a' + (i + salt) % 26)) + u" fine %1/%2."_qs.arg(salt).arg(i);
        lines.append(texts.last(), i);
    }
}

// Every line as it was added, in the lists' order, and found by the text it ends in.
void expectWhole(const PackedLines& lines, const QStringList& texts)
{
    ASSERT_EQ(lines.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        ASSERT_EQ(lines.text(i), texts[i]) << i;
    const PackedLines::Order order = lines.sortedOrder();
    ASSERT_EQ(order, expectedOrder(texts));
    for (qsizetype i = 0; i < texts.size(); i += 1 + texts.size() / 7) {
        const qsizetype row = lines.findAZ(order, 0, texts[i].right(texts[i].size() - texts[i].lastIndexOf(u" fine "_qs)));
        ASSERT_GE(row, 0) << i;
        EXPECT_EQ(order[size_t(row)], quint32(i));
    }
}

} // namespace

struct KeepFileWhileFree {
    explicit KeepFileWhileFree(qint64 bytes) { PackedLines::setKeepFileWhileFree(bytes); }
    ~KeepFileWhileFree() { PackedLines::setKeepFileWhileFree(0); }
};

TEST(PackedLines, ALaterListWritesIntoTheFileOfAnEarlierOne)
{
    // A list that is done leaves its temporary file to the next one, which writes its lines
    // over the earlier ones: each list reads back only its own, whether it is longer or
    // shorter than the one before, refilled after clear() or cut by truncate(). Two lists
    // at once have a file each; once both are done one file is kept, not two.
    const AsideFrom from(1);
    const KeepFileWhileFree roomEnough(1); // whatever room the test machine's disk has
    const auto kept = [] { return unnamedTemporaryFiles(); };
    QSet<QString> file;
    {
        PackedLines lines;
        QStringList texts;
        fillLong(lines, texts, 6000, 1);
        expectWhole(lines, texts);
        file = kept();
        ASSERT_EQ(file.size(), 1);
    }
    ASSERT_EQ(kept(), file);
    for (const int count : {2000, 9000, 1}) { // shorter, longer, one line
        SCOPED_TRACE(count);
        PackedLines lines;
        QStringList texts;
        fillLong(lines, texts, count, count);
        expectWhole(lines, texts);
        EXPECT_EQ(kept(), file);
    }
    {
        PackedLines lines;
        QStringList texts;
        fillLong(lines, texts, 5000, 2);
        lines.clear();
        texts.clear();
        fillLong(lines, texts, 3000, 3);
        expectWhole(lines, texts);
        lines.truncate(1200);
        texts = texts.mid(0, 1200);
        fillLong(lines, texts, 2500, 4);
        expectWhole(lines, texts);
        EXPECT_EQ(kept(), file);
    }
    {
        PackedLines one, two;
        QStringList oneTexts, twoTexts;
        for (int part = 0; part < 4; ++part) { // their lines go aside in turns, past the write buffer
            fillLong(one, oneTexts, 3000, 10 + part);
            fillLong(two, twoTexts, 3500, 20 + part);
        }
        expectWhole(one, oneTexts);
        expectWhole(two, twoTexts);
        EXPECT_EQ(kept().size(), 2);
        EXPECT_TRUE(kept().contains(*file.begin()));
    }
    EXPECT_EQ(kept().size(), 1);
}

TEST(PackedLines, NoFileIsKeptOnADiskShortOfRoom)
{
    // Where the disk has less room than the bound, a list that is done lets its file go,
    // also the one it took from an earlier list; with room again the next one is kept.
    const AsideFrom from(1);
    const auto kept = [] { return unnamedTemporaryFiles(); };
    for (const bool roomy : {true, false, true}) {
        SCOPED_TRACE(roomy);
        const KeepFileWhileFree room(roomy ? 1 : std::numeric_limits<qint64>::max());
        {
            PackedLines lines;
            QStringList texts;
            fillLong(lines, texts, 3000, 5);
            expectWhole(lines, texts);
        }
        EXPECT_EQ(kept().size(), roomy ? 1 : 0);
    }
}

TEST(PackedLines, LinesWaitingForTheFileSortAsTheirTextsOnLongerKeys)
{
    // Lines whose rests do not fit what a pass over the file may copy go on with keys of
    // forty-eight characters (twenty-four of two bytes), written by the pass. Groups that
    // agree up to, across and past what is held and the edges of those keys, and lines that
    // end there; groups large enough for the pass to measure how far they agree, some of
    // them agreeing as far as what is held in their first lines only; groups sorted in
    // memory between the waiting ones; equal lines; lists with two-byte lines.
    const AsideFrom from(1);
    const SortWindow window(4 << 10, 4 << 10);
    QList<int> agreeing;
    for (int edge : {64, 128, 128 + 48, 128 + 96, 128 + 240})
        for (int d = -2; d <= 2; ++d)
            agreeing << edge + d;
    agreeing << 20 << 300 << 400;
    for (const bool withWide : {false, true}) {
        SCOPED_TRACE(testing::Message() << "wide " << withWide);
        quint32 seed = 11;
        QStringList texts;
        PackedLines lines;
        struct Group {
            QString prefix;
            int size;
            bool laterDiffer; // a line past the first ones differs inside what is held
        };
        QList<Group> groups;
        for (const int agree : agreeing) {
            for (const bool wide : {false, true}) {
                if (wide && !withWide)
                    continue;
                const QString prefix = (wide ? u"\u0100"_qs : QString()) + QString(agree, QChar(u'a' + agree % 5));
                groups.append({prefix, agree % 2 ? 300 : 40, agree % 4 == 1});
            }
        }
        groups.append({u"in memory "_qs, 500, false});
        // The groups' lines one after the other in the file, as a search finds them.
        QList<int> left;
        for (const Group& g : groups)
            left << g.size;
        for (bool any = true; any;) {
            any = false;
            for (qsizetype g = 0; g < groups.size(); ++g) {
                if (left[g] == 0)
                    continue;
                any = true;
                const int i = groups[g].size - left[g]--;
                QString t = groups[g].prefix;
                if (groups[g].laterDiffer && i == 100)
                    t[t.size() / 3] = u'#';
                if (i % 9 == 8)
                    t = texts[texts.size() - 1 - int(seed % 5)]; // equal to a line before
                else if (i % 7 == 3)
                    ; // ends where the group agrees
                else
                    t += randomLine(seed, 60, !t.startsWith(u'\u0100')) + QString(i % 2 ? 200 : 0, u'.');
                texts << t;
                lines.append(t, texts.size());
            }
        }
        ASSERT_GT(lines.bytesAside(), 256 << 10);
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
    }
}

TEST(PackedLines, APassOverTheFileGivesEachWaitingLineFortyEightCharacters)
{
    // Buildings of a hundred cards whose lines agree past what is held, with a window too
    // small for their rests: a pass gives each of their lines forty-eight characters, so
    // that lines told apart within them past what is held take one pass.
    const AsideFrom from(1);
    const SortWindow window(64 << 10, 64 << 10);
    constexpr int kCount = 6000;
    for (const int agree : {10, 26, 40, 42, 90}) {
        SCOPED_TRACE(agree);
        PackedLines lines;
        QStringList texts;
        for (int i = 0; i < kCount; ++i) {
            texts << u"Condominio %1"_qs.arg(i / 100, 5, 10, QChar(u'0')) + QString(128 + agree - 16, u'.')
                         + u"%1"_qs.arg((i * 7919) % kCount, 6, 10, QChar(u'0')) + QString(1200, u'x');
            lines.append(texts.last(), i);
        }
        const qint64 pieces = lines.bytesAside() / (1 << 20) + 1;
        const qint64 passes = (agree + 6 + 47) / 48;
        const qint64 before = readCalls();
        ASSERT_GE(before, 0);
        EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
        EXPECT_LE(readCalls() - before, passes * pieces + 3);
    }
}

TEST(PackedLines, KeysThatBeginInMemoryAndEndAsideSortAsTheirTexts)
{
    // A large building whose first lines agree past what is held, where a later line
    // differs inside it: the lines after it take their keys from there, across the edge of
    // what is held, and are told apart only by the characters just past it, in the file.
    // The first line goes on past the edge otherwise than the others, which go on as the
    // building's lines begin. Every place of that difference whose key reaches past the
    // edge, lines of one and two bytes a character (128 and 64 characters held; keys of 48
    // and 24).
    const AsideFrom from(1);
    const SortWindow window(4 << 10, 4 << 10);
    for (const bool wide : {false, true}) {
        const int held = wide ? 64 : 128, key = wide ? 24 : 48;
        for (int differ = held - key + 1; differ < held; ++differ) {
            SCOPED_TRACE(testing::Message() << "wide " << wide << " differing at " << differ);
            quint32 seed = quint32(differ);
            const QString start = (wide ? u"\u0100"_qs : QString()) + u"Condominio "_qs;
            const QString held_ = start + QString(held - start.size(), u'.');
            PackedLines lines;
            QStringList texts;
            for (int i = 0; i < 400; ++i) {
                QString t = held_ + (i == 0 ? u"!"_qs : u"..."_qs) + randomLine(seed, 12, !wide) + QString(200, u'x');
                if (i == 50)
                    t[differ] = u'#';
                texts << t;
                lines.append(t, i);
            }
            ASSERT_GT(lines.bytesAside(), 0);
            EXPECT_EQ(lines.sortedOrder(), expectedOrder(texts));
        }
    }
}

TEST(ReusedMemory, ATakerGetsAPieceWhosePagesHoldWhatItAsks)
{
    // Two pieces of one size given back, one written whole and one three quarters of the
    // way (a list's places and tags, the buffer of its temporary file): takers of three
    // quarters and of the whole, in either order, write what they asked for without
    // entering a page afresh.
    using namespace orv::platform;
    constexpr qsizetype kWhole = 1 << 20, kPart = 768 << 10;
    for (const bool partFirst : {true, false}) {
        SCOPED_TRACE(partFirst);
        setMemoryKeptAtMost(1); // what earlier tests left goes
        setMemoryKeptAtMost(0);
        char* a = takeMemory(kWhole);
        char* b = takeMemory(kWhole);
        std::fill(a, a + kWhole, 'a');
        std::fill(b, b + kPart, 'b');
        giveBackMemory(a, kWhole);
        giveBackMemory(b, kWhole, kPart);
        const qint64 before = pagesEntered();
        char* part = nullptr;
        char* whole = nullptr;
        for (const bool takePart : {partFirst, !partFirst}) {
            if (takePart) {
                part = takeMemory(kPart);
                std::fill(part, part + kPart, 'p');
            } else {
                whole = takeMemory(kWhole);
                std::fill(whole, whole + kWhole, 'w');
            }
        }
        EXPECT_LE(pagesEntered() - before, 8);
        giveBackMemory(part, kPart);
        giveBackMemory(whole, kWhole);
    }
    setMemoryKeptAtMost(1);
    setMemoryKeptAtMost(0);
}
