// A script run after another finds the memory the first one freed: a list of a few hundred
// thousand lines built and freed again does not make the next run enter its pages afresh,
// which on a virtual machine costs more than filling the list.
#include "engine.h"

#include "platform/core/reusedmemory.h"
#include "script/bridges/register.h"
#include "systemcounts.h"

using namespace orv::script;

namespace {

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
            script.AddRTTI();
            script.SetSyntaxType(QString::fromLatin1(language));
            script.SetLines(fsTextToLines(QString::fromLatin1(source)));
            ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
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

} // namespace
