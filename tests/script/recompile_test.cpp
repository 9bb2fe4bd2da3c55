// A script object compiled again and again, as the report reuses its scripts: each compile
// gives back what the previous one held, so memory stays where the first cycles left it.
#include "engine.h"

#include <malloc.h>

using namespace orv::script;

using namespace scripttest;

namespace {

// A program of some 600 statements with routines, loops, a try and a text built up.
QString longProgram()
{
    QString s = QStringLiteral("var i, k, n: Integer; t: String;\n"
                               "function Twice(a: Integer): Integer; begin Result := a * 2 end;\n"
                               "procedure Grow(var s: String; k: Integer); var j: Integer; begin "
                               "for j := 1 to k do s := s + IntToStr(j) end;\n"
                               "begin n := 0; t := '';\n");
    for (int line = 0; line < 150; ++line)
        s += QStringLiteral("n := n + Twice(%1); if n > 100000 then n := 0; "
                            "for i := 1 to 2 do try k := n mod 7 finally n := n + k end; Grow(t, 1);\n")
                 .arg(line);
    return s + QStringLiteral("end.");
}

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks) + qint64(m.hblkhd);
}

} // namespace

TEST(Recompile, MemoryStaysFlatOverManyCycles)
{
    const QStringList lines = fsTextToLines(longProgram());
    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        TfsScript script;
        auto cycle = [&] {
            script.Clear();
            script.AddRTTI();
            script.SetLines(lines);
            ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString() << " at " << script.ErrorPos().toStdString();
            script.Execute();
            ASSERT_EQ(script.Variables(QStringLiteral("t")).toString().size(), 150);
        };
        for (int n = 0; n < 10; ++n)
            cycle();
        const qint64 heap = heapInUse();
        const int codes = orv::script::vm::liveCodeBlocks();
        // A leak of the code of one compile is some hundreds of kilobytes: 400 cycles
        // would hold over a hundred megabytes.
        for (int n = 0; n < 400; ++n)
            cycle();
        EXPECT_EQ(orv::script::vm::liveCodeBlocks(), codes) << (compiled ? "compiled" : "plain");
        EXPECT_LT(heapInUse() - heap, qint64(2) << 20) << (compiled ? "compiled" : "plain");
        script.Clear();
        EXPECT_EQ(orv::script::vm::liveCodeBlocks(), 0) << (compiled ? "compiled" : "plain");
    }
    orv::script::vm::setEnabled(true);
}
