// FormatFloat with pictures as long as texts may be: the memory it takes is a small
// multiple of its result, and a result that would pass the longest text gives the script
// "Out of memory", which it can catch, before the text is made.
#include "engine.h"

#include <QFile>

using namespace orv::script;

using namespace scripttest;

namespace {

constexpr qint64 kLimit = qint64(1) << 28;

// The script gets the picture from the host: building it in the script would take memory
// of its own.
QString formatWith(const QString& picture, const char* value)
{
    const QString source = QStringLiteral("var t, r: String;\r\nbegin\r\n  try\r\n    t := FormatFloat(p, %1);\r\n"
                                          "    r := 'made ' + IntToStr(Length(t)) + ' ' + Copy(t, 1, 4);\r\n"
                                          "  except\r\n    r := ExceptionClassName + ': ' + ExceptionMessage;\r\n  end;\r\n"
                                          "  t := '';\r\nend.")
                               .arg(QString::fromLatin1(value));
    const Outcome o = run(source, QStringLiteral("r"), [&](TfsScript& s) {
        s.AddVariable(QStringLiteral("p"), QStringLiteral("String"), Value(picture));
    });
    EXPECT_TRUE(o.compiled) << o.error.toStdString();
    EXPECT_EQ(o.raised, QString());
    return o.result;
}

// The largest resident size since the last reset, in bytes; -1 when it cannot be read.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

TEST(FormatFloatSize, AResultPastTheLongestTextIsOutOfMemory)
{
    // "a0," then zeros: n placeholders grouped by three give n + (n - 1) / 3 characters,
    // with the letter in front 4k + 4 for n = 3k + 3: exactly the limit for k below. A
    // minus sign, or one placeholder more, passes it.
    const qint64 k = kLimit / 4 - 1;
    const qint64 n = 3 * k + 3;
    const QString picture = QStringLiteral("a0,") + QString(n - 1, u'0');
    EXPECT_EQ(formatWith(picture, "1"), QStringLiteral("made %1 a000").arg(kLimit));
    EXPECT_EQ(formatWith(picture, "-1"), QStringLiteral("EOutOfMemory: Out of memory"));
    EXPECT_EQ(formatWith(picture + u'0', "1"), QStringLiteral("EOutOfMemory: Out of memory"));
}

TEST(FormatFloatSize, MemoryIsASmallMultipleOfTheResult)
{
    for (const qint64 size : {qint64(1) << 22, (qint64(1) << 24) + 7}) {
        const QString picture = QString(size, u'0') + QStringLiteral(".00");
        if (!resetPeak())
            GTEST_SKIP() << "the peak resident size cannot be reset here";
        const qint64 before = peakResident();
        EXPECT_EQ(formatWith(picture, "-2.5"), QStringLiteral("made %1 -000").arg(size + 4));
        const qint64 grown = peakResident() - before;
        // The result is two bytes a character, made once; everything else is small.
        EXPECT_LT(grown, 6 * 2 * size) << size;
    }
}

TEST(FormatFloatSize, SectionsPastTheThirdAreNeverRead)
{
    // Only the positive, negative and zero sections are used: a picture of millions of
    // sections keeps nothing for the others (a view of each would be 16 bytes a section).
    const qint64 sections = qint64(1) << 23;
    const QString picture = QStringLiteral("0.0;(0.0);'zero';") + QStringLiteral("#;").repeated(sections);
    if (!resetPeak())
        GTEST_SKIP() << "the peak resident size cannot be reset here";
    const qint64 before = peakResident();
    EXPECT_EQ(formatWith(picture, "-2.5"), QStringLiteral("made 5 (2,5"));
    EXPECT_EQ(formatWith(picture, "0"), QStringLiteral("made 4 zero"));
    EXPECT_LT(peakResident() - before, 16 * sections / 8);
}
