// Arguments passed by reference get the parameter's last value back through the rules of
// the variable they name: an Integer variable takes no value outside its range, whichever
// way the routine ran.
#include "engine.h"

using namespace orv::script;

using namespace scripttest;

TEST(VarParameters, AnIntegerVariableChecksTheValueItGetsBack)
{
    struct Case {
        const char* language;
        const char* source;
        const char* result;
        const char* raised;
    };
    const Case cases[] = {
        // An overflow left in the parameter fails the write-back; the variable keeps its value.
        {"VoriroVoreva",
         "var n: Integer; r: String; procedure P(var a: Integer); begin a := a + 1 end; "
         "begin n := 2147483647; try P(n) except r := ExceptionMessage end; r := r + ' ' + IntToStr(n) end.",
         "Range check error 2147483647", ""},
        // The same called in a loop, handed on through a second routine, and unhandled.
        {"VoriroVoreva",
         "var n, i: Integer; r: String; procedure Q(var b: Integer); begin b := b * 2 end; "
         "procedure P(var a: Integer); begin Q(a) end; "
         "begin r := ''; n := 1; for i := 1 to 40 do try P(n) except r := r + '!' end; r := r + IntToStr(n) end.",
         "!!!!!!!!!!1073741824", ""},
        {"VoriroVoreva",
         "var n: Integer; r: Integer; procedure P(var a: Integer); begin a := a - 1 end; "
         "begin n := -2147483647 - 1; r := 1; P(n); r := 2 end.",
         "1", "Range check error"},
        // A Variant takes whatever comes back.
        {"VoriroVoreva",
         "var v: Variant; r: String; procedure P(var a: Integer); begin a := a + 1 end; "
         "begin v := 2147483647; P(v); r := VarToStr(v) end.",
         "2147483648", ""},
        {"Z++Ovuvir",
         "int n; string r; void P(int &a) { a = a + 1; } "
         "{ n = 2147483647; try { P(n); } except { r = ExceptionMessage; } r = r + \" \" + IntToStr(n); }",
         "Range check error 2147483647", ""},
        {"RadivEdurav",
         "Dim n As Integer\nSub P(ByRef a As Integer)\na = a + 1\nEnd Sub\nn = 2147483647\nTry\nP(n)\nCatch\n"
         "r = ExceptionMessage\nEnd Try\nr = r & \" \" & n",
         "Range check error 2147483647", ""},
    };
    for (const Case& c : cases) {
        const Outcome o = runCompiledIn(c.language, c.source);
        EXPECT_EQ(o.raised, q(c.raised)) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.language << ": " << c.source;
    }
}

// A number added onto a parameter passed by reference: in range the sum, past the
// Integer's range what the operators give, the same compiled and through the statement
// objects (run compares them), swept across the limits.
TEST(VarParameters, ANumberAddedOntoAParameterGivesTheOperatorsResult)
{
    struct Case {
        const char* language;
        const char* source;
    };
    const Case cases[] = {
        {"VoriroVoreva", "var v: Variant; r: String; procedure AddTo(var a: Variant; b: Integer); begin a := a + b end; "
                         "begin v := %1; AddTo(v, %2); AddTo(v, %2); r := VarToStr(v) end."},
        {"JScript", "function AddTo(&a, b) { a = a + b; } var t = %1; AddTo(t, %2); AddTo(t, %2); r = VarToStr(t);"},
    };
    for (const Case& c : cases)
        for (const qint64 start : {qint64(2147483645), qint64(2147483647), qint64(-2147483647)})
            for (const int b : {-2, -1, 0, 1, 2}) {
                const QByteArray source = QString::fromLatin1(c.source).arg(start).arg(b).toUtf8();
                const Outcome o = runIn(c.language, source.constData());
                EXPECT_TRUE(o.compiled) << source.constData();
                EXPECT_EQ(o.raised, QString()) << source.constData();
                if (start + 2 * b <= 2147483647 && start + 2 * b >= -2147483647 - 1)
                    EXPECT_EQ(o.result, QString::number(start + 2 * b)) << source.constData();
                else
                    EXPECT_EQ(o.result.toDouble(), double(start + 2 * b)) << source.constData();
            }
}
