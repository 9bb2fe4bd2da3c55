// Elements of the arrays Variant variables hold, and the bit operators, come out the same
// through the compiled code and through the statement objects. Each program runs its
// reads in a routine called more than once: a path resolved at its first use is compiled
// again before the next call.
#include "engine.h"

using namespace scripttest;

namespace elementstest {

struct ElementCase {
    const char* source;
    const char* result;
    const char* raised = "";
};

void expectCases(const ElementCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const ElementCase& c = cases[i];
        const Outcome o = run(q(c.source));
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
        EXPECT_EQ(o.raised, q(c.raised)) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.source;
    }
}

} // namespace elementstest

TEST(VariantElements, ReadAndWrittenAsThePathDoesIt)
{
    const elementstest::ElementCase cases[] = {
        // Read in a routine's loop by a local index, twice.
        {"var a, r: Variant; i: Integer; procedure P; var k: Integer; begin for k := 0 to 4 do r := r + a[k] * (k + 1); end; "
         "begin a := VarArrayCreate([0, 4], 12); for i := 0 to 4 do a[i] := i; r := 0; P; P; end.",
         "80"},
        // The same in the main program, by an index computed from variables.
        {"var a, r: Variant; i, n: Integer; procedure P; begin for i := 1 to 10 do r := r + a[(i * n) mod 5 + 2]; end; "
         "begin a := VarArrayCreate([2, 6], 12); for i := 2 to 6 do a[i] := i * 10; n := 3; r := 0; P; P; P; end.",
         "1200"},
        // Outside the bounds: the range error, on the second call as on the first.
        {"var a, r: Variant; procedure P(k: Integer); begin r := a[k]; end; "
         "begin a := VarArrayCreate([0, 2], 12); a[0] := 'x'; P(0); P(3); end.",
         "x", "Range check error"},
        {"var a, r: Variant; procedure P(k: Integer); begin r := a[k]; end; "
         "begin a := VarArrayCreate([1, 2], 12); a[1] := 'x'; P(1); P(0); end.",
         "x", "Range check error"},
        // An index that is no Integer is converted as the helper converts it.
        {"var a, r: Variant; x: Variant; procedure P; begin r := r + a[x]; end; "
         "begin a := VarArrayCreate([0, 3], 12); a[0] := 1; a[1] := 10; a[2] := 100; a[3] := 1000; r := 0; "
         "x := 1; P; x := '2'; P; x := 2.6; P; end.",
         "1110"},
        // A copy of the array keeps its elements when the other one is written.
        {"var a, b, r: Variant; procedure P(k: Integer); begin a[k] := k + 7; end; "
         "begin a := VarArrayCreate([0, 1], 12); a[0] := 0; a[1] := 0; P(0); b := a; P(1); P(0); "
         "r := IntToStr(a[0]) + IntToStr(a[1]) + '/' + IntToStr(b[0]) + IntToStr(b[1]); end.",
         "78/70"},
        // The variable holds no array any more: the element reads Null.
        {"var a, r: Variant; procedure P; begin r := a[0]; end; "
         "begin a := VarArrayCreate([0, 1], 12); a[0] := 5; P; a := 5; P; end.",
         "Null"},
        // An index that calls a function is computed once.
        {"var a, r: Variant; n: Integer; function F(k: Integer): Integer; begin n := n + 1; Result := k; end; "
         "procedure P; begin r := a[F(1)] + n * 100; end; "
         "begin a := VarArrayCreate([0, 1], 12); a[1] := 4; n := 0; P; P; end.",
         "204"},
        // One index of a two-dimensional array: the index left out is the helper's own
        // default (none), whatever an earlier path gave it.
        {"var a, r: Variant; procedure P; begin r := VarToStr(a[1, 2]); r := r + '/' + VarToStr(a[1]); end; "
         "begin a := VarArrayCreate([0, 2, 0, 2], 12); a[1, 2] := 5; a[1, 0] := 4; P; P; end.",
         "5", "Could not convert variant of type (Null) into type (Integer)"},
        // Two indexes of a two-dimensional array go the helper's way.
        {"var a, r: Variant; procedure P; begin r := r + a[1, 2]; end; "
         "begin a := VarArrayCreate([0, 2, 0, 2], 12); a[1, 2] := 5; r := 0; P; P; end.",
         "10"},
    };
    elementstest::expectCases(cases, std::size(cases));
}

TEST(VariantElements, OtherLanguagesReadTheirArrays)
{
    expectResult("JScript",
                 "var a = VarArrayCreate([0, 9], 12); function P() { var s = 0; for (var k = 0; k < 10; k++) s = s + a[k]; "
                 "return s; } for (var i = 0; i < 10; i++) a[i] = i * i; r = P() + P();",
                 "570");
    expectResult("RadivEdurav",
                 "Dim a, i\na = VarArrayCreate([0, 9], 12)\nFunction P()\nDim k, s\ns = 0\nFor k = 0 To 9\ns = s + a[k]\nNext\n"
                 "Return s\nEnd Function\nFor i = 0 To 9\na[i] = i * i\nNext\nr = P() + P()",
                 "570");
}

TEST(BitOperators, IntegersInPlaceOtherValuesByTheirRules)
{
    const elementstest::ElementCase cases[] = {
        {"var r: Variant; x, y: Integer; procedure P; begin r := IntToStr(x xor y) + ' ' + IntToStr(x and y) + ' ' + "
         "IntToStr(x or y) + ' ' + IntToStr(x shl 2) + ' ' + IntToStr(x shr 1); end; begin x := 12; y := 10; P; end.",
         "6 8 14 48 6"},
        // Shifts count modulo 32 and shift right brings in zeros.
        {"var r: Variant; x, y: Integer; begin x := 1; y := 33; r := IntToStr(x shl y) + ' ' + IntToStr(x shl 31) + ' '; "
         "x := -16; r := r + IntToStr(x shr 2); end.",
         "2 -2147483648 1073741820"},
        // Booleans held in Variants combine as Booleans.
        {"var r, v, w: Variant; begin v := True; w := False; r := VarToStr(v xor w) + VarToStr(v and w) + VarToStr(v or w) + "
         "VarToStr(v xor v); end.",
         "TrueFalseTrueFalse"},
        {"var r, v: Variant; begin v := Null; r := v xor 3; end.", "Null"},
        {"var r, v: Variant; begin v := 4294967296; r := v xor 1; end.", "4294967297"},
        {"var r, v: Variant; begin v := '12'; r := v xor 3; end.", "15"},
        {"var r, v: Variant; begin v := 2.6; r := v or 1; end.", "3"},
        {"var r, v: Variant; begin v := 'x'; r := v xor 3; end.", "Null", "Could not convert variant of type (UnicodeString) into type (Boolean)"},
        // A running xor over a loop, in a routine's registers.
        {"var r: Variant; function H(n: Integer): Integer; var i: Integer; begin Result := 0; "
         "for i := 1 to n do Result := (Result xor (i * 7)) + (i and 3); end; begin r := H(1000); end.",
         "1176"},
    };
    elementstest::expectCases(cases, std::size(cases));
}

TEST(VariantElements, ReadOnTheFirstRunAsThePathResolvesThen)
{
    // Each read below runs in a code's first and only run, before its path was ever
    // resolved: what the Variant holds then decides the path (an array, a text, nothing),
    // and a later value follows that path's rules.
    struct Case {
        const char* language;
        const char* source;
        const char* result;
        const char* raised = "";
    };
    const Case cases[] = {
        {"JScript",
         "function S(a) { var b = a; var t = 0; for (var k = 0; k < 3; k++) t = t + b[k]; return t; } "
         "var x = VarArrayCreate([0, 2], 12); x[0] = 1; x[1] = 20; x[2] = 300; r = S(x);",
         "321"},
        {"JScript", "function P(s) { var k = 2; var a = s; return a[k]; } r = P(\"xyz\");", "y"},
        {"JScript",
         "function P(s) { var a = s; return a[1]; } var x = VarArrayCreate([0, 2], 12); x[1] = 7; "
         "r = P(\"xyz\") + \"/\" + P(x);",
         "Null", "Could not convert variant of type (Array Variant) into type (UnicodeString)"},
        {"JScript",
         "function P(s) { var a = s; return a[1]; } var x = VarArrayCreate([0, 2], 12); x[1] = 7; "
         "r = IntToStr(P(x)) + \"/\" + P(\"xyz\");",
         "Null"},
        {"JScript", "function P() { var a; return a[0]; } r = P();", "Null"},
        {"JScript", "function P(a) { var b = a; return b[5]; } r = P(VarArrayCreate([0, 2], 12));", "Null", "Range check error"},
        {"VoriroVoreva",
         "var a, r: Variant; begin a := VarArrayCreate([0, 2], 12); a[1] := 5; a[2] := 6; r := a[1] * 10 + a[2] end.",
         "56"},
        {"VoriroVoreva", "var a, r: Variant; begin a := 'abc'; r := a[2] end.", "b"},
        {"VoriroVoreva", "var a, r: Variant; begin r := 1; r := a[2] end.", "Null"},
        // Recursion: each activation reads its own local.
        {"JScript",
         "function S(n) { var a = VarArrayCreate([0, 0], 12); a[0] = n; if (n > 0) return a[0] + S(n - 1); "
         "return a[0]; } r = S(6);",
         "21"},
    };
    for (const Case& c : cases) {
        const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"),
                                      [&](orv::script::TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(c.language)); });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, q(c.raised)) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.source;
    }
}

TEST(VariantElements, LengthCountsTheFirstDimensionOfAnArray)
{
    // Length of an array read in place, in a frame's register and in a Variant: the first
    // dimension from its low bound to its high one, empty arrays and texts alike.
    const struct {
        const char* make;
        const char* result;
    } cases[] = {
        {"a := VarArrayCreate([0, 4], 12)", "5|5|5"},
        {"a := VarArrayCreate([3, 4], 12)", "2|2|2"},
        {"a := VarArrayCreate([-2, 1, 0, 9], 12)", "4|4|4"},
        {"a := VarArrayCreate([0, -1], 12)", "0|0|0"},
        {"a := VarArrayCreate([5, 4], 12)", "0|0|0"},
        {"a := 'abc'", "3|3|3"},
        {"a := 1234", "4|4|4"},
    };
    for (const auto& c : cases) {
        const QString source = q("var a, r: Variant; function L(x: Variant): Integer; var y: Variant; begin y := x; "
                                 "Result := Length(y) end; begin @@; r := IntToStr(Length(a)) + '|' + IntToStr(L(a)) + '|' + "
                                 "IntToStr(L(a)) end.")
                                   .replace(QStringLiteral("@@"), q(c.make));
        const Outcome o = runEveryWay(source);
        EXPECT_EQ(o.raised, QString()) << c.make;
        EXPECT_EQ(o.result, q(c.result)) << c.make;
    }
}
