// A script run after another finds the memory the first one freed: a list of a few hundred
// thousand lines built and freed again does not make the next run enter its pages afresh,
// which on a virtual machine costs more than filling the list.
#include "engine.h"

#include "platform/core/reusedmemory.h"
#include "script/bridges/register.h"
#include "systemcounts.h"

#include <QFile>

using namespace orv::script;

namespace {

bool compileIn(TfsScript& script, const char* language, const char* source)
{
    script.AddRTTI();
    script.SetSyntaxType(QString::fromLatin1(language));
    script.SetLines(fsTextToLines(QString::fromLatin1(source)));
    return script.Compile();
}

TEST(HeapReuse, ASecondRunOfAScriptThatFillsAndFreesAListEntersFewNewPages)
{
    if (orv::test::kAllocatorOfItsOwn)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed memory by its own rules";
    fsRegisterHostBridges();
    orv::platform::keepFreedHeapMemory();
    // Some 20 MB of lines and of the list's array: 5,000 pages, most of them at the top of
    // the heap once the list is freed.
    const char* const sources[][2] = {
        {"VoriroVoreva", "var i, r: Integer; l: TStringList; begin l := TStringList.Create; "
                         "for i := 1 to 300000 do l.Add(IntToStr(i mod 1000)); r := l.Count; l.Free; end."},
        {"Z++Ovuvir", "int i, r; TStringList l; { l = TStringList.Create; "
                      "for (i = 1; i <= 300000; i++) l.Add(IntToStr(i % 1000)); r = l.Count; l.Free; }"},
    };
    for (const auto& [language, source] : sources)
        for (const bool compiled : {true, false}) {
            vm::setEnabled(compiled);
            TfsScript script;
            ASSERT_TRUE(compileIn(script, language, source)) << script.ErrorMsg().toStdString();
            script.Execute();
            const qint64 before = orv::test::pagesEntered();
            script.Execute();
            const qint64 entered = orv::test::pagesEntered() - before;
            vm::setEnabled(true);
            EXPECT_EQ(script.Variables(QStringLiteral("r")).toInt(), 300000);
            // Handed back to the system in between, the second run entered 1,800 to 4,100.
            EXPECT_LT(entered, 400) << language << (compiled ? " compiled" : " statements");
        }
}

// The flags the system keeps for the mapping that holds `address`, and how many mappings
// the block [address, address + bytes) lies across ("" and 0 where /proc says nothing).
struct Mapping {
    QByteArray flags;
    int pieces = 0;
};

Mapping mappingOf(const void* address, qsizetype bytes)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    Mapping found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    const auto first = quintptr(address), last = quintptr(address) + quintptr(bytes) - 1;
    bool holds = false;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-'), blank = line.indexOf(' ');
        if (dash > 0 && blank > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const quintptr from = line.left(dash).toULongLong(&ok1, 16);
            const quintptr to = line.mid(dash + 1, blank - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                holds = from <= first && first < to;
                if (from <= last && first < to)
                    ++found.pieces;
                continue;
            }
        }
        if (holds && line.startsWith("VmFlags:"))
            found.flags = line.mid(8);
    }
    return found;
}

// A text a script builds a piece at a time, grown to tens of megabytes, lies on large pages
// where the system lends them: else each growth enters thousands of small pages afresh,
// which on a virtual machine costs more than writing the text. The block stays one mapping,
// so that the C library can still grow it by moving its pages rather than its characters.
TEST(HeapReuse, ATextGrownPastSomeMegabytesIsAdvisedLargePages)
{
    if (orv::test::kAllocatorOfItsOwn)
        GTEST_SKIP() << "the sanitizer's allocator places blocks by its own rules";
    if (!QFile::exists(QStringLiteral("/proc/self/smaps")))
        GTEST_SKIP() << "the system does not show its mappings";
    fsRegisterHostBridges();
    const char* const sources[][2] = {
        {"VoriroVoreva", "var i: Integer; r: String; begin r := ''; for i := 1 to 1500000 do r := r + 'abcdefgh'; end."},
        {"JScript", "var t = \"\"; for (var i = 1; i <= 1500000; i++) t = t + \"abcdefgh\"; r = t;"},
    };
    for (const auto& [language, source] : sources)
        for (const bool compiled : {true, false}) {
            vm::setEnabled(compiled);
            TfsScript script;
            ASSERT_TRUE(compileIn(script, language, source)) << script.ErrorMsg().toStdString();
            script.Execute();
            vm::setEnabled(true);
            const QString text = script.Variables(QStringLiteral("r")).toString();
            ASSERT_EQ(text.size(), 12000000) << language;
            EXPECT_TRUE(text.startsWith(QStringLiteral("abcdefghabcdefgh")) && text.endsWith(QStringLiteral("fghabcdefgh")));
            const Mapping mapping = mappingOf(text.constData(), text.size() * qsizetype(sizeof(char16_t)));
            EXPECT_TRUE(mapping.flags.contains(" hg")) << language << (compiled ? " compiled: " : " statements: ")
                                                       << mapping.flags.constData();
            EXPECT_EQ(mapping.pieces, 1) << language << (compiled ? " compiled" : " statements");
        }
}

} // namespace
