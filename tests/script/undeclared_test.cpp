// Names a program reads without declaring them. In JScript and RadivEdurav a name used
// before any declaration becomes a Variant of the script where the path naming it is
// built; a path after a Variant that holds no value yet is built at its first use, so a
// name in its index becomes a variable only when that use gets that far. The host sees the
// same variables however the program ran: compiled or not, dead code or not.
#include "engine.h"

using namespace orv::script;
using namespace scripttest;

TEST(Undeclared, ANameInTheIndexOfAPathBuiltAtItsFirstUseIsDeclaredOnlyByThatUse)
{
    const struct {
        const char* language;
        const char* source;
        const char* raised;
        const char* added; // what the script's table holds afterwards beyond what was registered
    } cases[] = {
        // The first use fails on the Integer before it reaches the index.
        {"JScript", "var a = 1; a = a[w];", "Invalid object reference", "a "},
        {"RadivEdurav", "Dim a\na = 1\na = a[w]", "Invalid object reference", "a "},
        // Never used.
        {"JScript", "var a = 1; if (0) { a = a[w]; }", "", "a "},
        {"RadivEdurav", "Dim a\na = 1\nIf False Then\na = a[w]\nEnd If", "", "a "},
        {"JScript", "var a = 1; if (0) r = IntToStr(a[w]);", "", "a r "},
        {"JScript", "var a = 1; if (0) r = a[0, w];", "", "a r "},
        {"JScript", "var a = 1; if (0) r = a[w + 1] + a[a[w]];", "", "a r "},
        {"JScript", "var a = 1; if (false && (a[w] == 1)) r = 2;", "", "a r "},
        {"JScript", "function F() { var x = 1; if (0) return x[w]; return 0; } r = F();", "", "F r "},
        // Where a declared language raises for the name, or an address makes a text.
        {"VoriroVoreva", "var v, r: Variant; begin if False then r := v[w] end.", "", "r v "},
        {"VoriroVoreva", "var v, r: Variant; procedure P; begin end; begin if False then r := v[@P] end.", "",
         "P r v "},
        // Used on an array: the use declares the name, which holds no index.
        {"JScript", "var a = VarArrayCreate([0, 1], 12); try { r = a[w]; } except { r = ExceptionMessage; }", "",
         "a r w "},
    };
    for (const auto& c : cases) {
        const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"),
                                      [&](TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(c.language)); });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, q(c.raised)) << c.source;
        EXPECT_EQ(o.added, q(c.added)) << c.language << ": " << c.source;
    }
}
