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

TEST(VariantElements, WrittenWhereTheArrayIsAsThePathWritesThem)
{
    // Elements of the array a Variant holds, written by the main program and by routines,
    // at the edges where writing in place stops: the path's rules decide there.
    const LanguageCase cases[] = {
        // Read and written in one loop, in every language.
        {"VoriroVoreva",
         "var i: Integer; a, r: Variant; begin a := VarArrayCreate([0, 4], 12); for i := 0 to 4 do a[i] := i; "
         "for i := 1 to 20 do a[i mod 5] := (a[i mod 5] + i) mod 7; r := ''; for i := 0 to 4 do r := r + IntToStr(a[i]); end.",
         "10531"},
        {"JScript",
         "var a = VarArrayCreate([0, 4], 12); for (var i = 0; i < 5; i++) a[i] = i; "
         "for (i = 1; i <= 20; i++) a[i % 5] = (a[i % 5] + i) % 7; r = \"\"; for (i = 0; i < 5; i++) r = r + IntToStr(a[i]);",
         "10531"},
        {"RadivEdurav",
         "Dim i, a\na = VarArrayCreate([0, 4], 12)\nFor i = 0 To 4\na[i] = i\nNext\nFor i = 1 To 20\n"
         "a[i Mod 5] = (a[i Mod 5] + i) Mod 7\nNext\nr = \"\"\nFor i = 0 To 4\nr = r & a[i]\nNext",
         "10531"},
        {"Z++Ovuvir",
         "int i; Variant a, r; { a = VarArrayCreate([0, 4], 12); for (i = 0; i < 5; i++) a[i] = i; "
         "for (i = 1; i <= 20; i++) a[i % 5] = (a[i % 5] + i) % 7; r = \"\"; for (i = 0; i < 5; i++) r = r + IntToStr(a[i]); }",
         "10531"},
        // Two and three indexes.
        {"VoriroVoreva",
         "var i, j: Integer; a, r: Variant; begin a := VarArrayCreate([0, 2, 1, 3], 12); for i := 0 to 2 do "
         "for j := 1 to 3 do a[i, j] := i * 10 + j; r := a[2, 3] * 100 + a[0, 1]; end.",
         "2301"},
        {"VoriroVoreva",
         "var a, r: Variant; begin a := VarArrayCreate([0, 1, 0, 1, 0, 1], 12); a[1, 0, 1] := 5; a[0, 1, 1] := 6; "
         "r := a[1, 0, 1] * 10 + a[0, 1, 1]; end.",
         "56"},
        // Outside the bounds: the range error, the array as it was.
        {"VoriroVoreva",
         "var a, r: Variant; begin a := VarArrayCreate([1, 2], 12); a[1] := 4; try a[3] := 1 except r := ExceptionMessage end; "
         "try a[0] := 1 except r := r + ExceptionMessage end; r := r + IntToStr(a[1]); end.",
         "Range check errorRange check error4"},
        // Indexes that are no Integer are converted as the helper converts them; Null fails.
        {"VoriroVoreva",
         "var a, r, x: Variant; function Unassigned: Variant; begin end; begin a := VarArrayCreate([0, 2], 12); "
         "x := '2'; a[x] := 5; x := 0.6; a[x] := 7; a[Unassigned] := 9; r := IntToStr(a[0]) + IntToStr(a[1]) + IntToStr(a[2]); "
         "x := Null; a[x] := 1; end.",
         "975", "Could not convert variant of type (Null) into type (Integer)"},
        // A variable that holds no array: a number is no object; Null takes the value.
        {"VoriroVoreva", "var a, r: Variant; begin a := 5; r := 1; a[0] := 1; r := a end.", "1", "Invalid object reference"},
        {"VoriroVoreva", "var a, r: Variant; begin a[0] := 1; r := VarType(a) end.", "3"},
        // An array shared with another variable: the other keeps its elements.
        {"VoriroVoreva",
         "var a, b, r: Variant; i: Integer; begin a := VarArrayCreate([0, 1], 12); a[0] := 1; b := a; "
         "for i := 1 to 3 do a[0] := a[0] + 1; r := IntToStr(a[0]) + IntToStr(b[0]); end.",
         "41"},
        // Any value goes in as it is: Null, a text, an array, the array itself as it was.
        {"VoriroVoreva",
         "var a, b, r: Variant; begin a := VarArrayCreate([0, 2], 12); a[0] := Null; a[1] := 'x'; "
         "a[2] := VarArrayCreate([0, 0], 12); b := a[2]; r := VarToStr(a[0]) + a[1] + IntToStr(VarType(b)) end.",
         "x8204"},
        {"VoriroVoreva",
         "var a, b, r: Variant; begin a := VarArrayCreate([0, 1], 12); a[0] := a; b := a[0]; "
         "r := IntToStr(VarType(a[0])) + ' ' + IntToStr(VarType(b[0])) end.",
         "8204 0"},
        // The value is computed before the index is read; a value that replaces the array
        // goes into the new one.
        {"VoriroVoreva",
         "var a, r: Variant; k: Integer; function F: Integer; begin k := k + 1; Result := 7 end; "
         "begin a := VarArrayCreate([0, 2], 12); k := 0; a[k] := F; r := VarToStr(a[0]) + '/' + IntToStr(a[1]) end.",
         "/7"},
        {"VoriroVoreva",
         "var a, b, r: Variant; function G: Integer; begin a := VarArrayCreate([0, 1], 12); Result := 3 end; "
         "begin a := VarArrayCreate([0, 1], 12); b := a; a[0] := G; r := VarToStr(b[0]) + '/' + IntToStr(a[0]) end.",
         "/3"},
        // Written from routines: a variable of the script, and a local of the routine, twice.
        {"VoriroVoreva",
         "var g, r: Variant; procedure P(n: Integer); var k: Integer; l: Variant; begin l := VarArrayCreate([0, 3], 12); "
         "for k := 0 to 3 do begin l[k] := k * n; g[k] := l[k] + g[k]; end; end; "
         "begin g := VarArrayCreate([0, 3], 12); g[0] := 0; g[1] := 0; g[2] := 0; g[3] := 0; P(1); P(2); "
         "r := IntToStr(g[1]) + IntToStr(g[3]) end.",
         "39"},
        {"VoriroVoreva",
         "var r: Variant; procedure P; var a, b: Variant; begin a := VarArrayCreate([0, 1], 12); a[0] := a; b := a[0]; "
         "r := r + IntToStr(VarType(b[0])); end; begin r := ''; P; P end.",
         "00"},
        {"VoriroVoreva",
         "var r, b: Variant; a: array[0..1] of Variant; begin a[0] := a; b := a[0]; r := VarType(b[0]) end.",
         "0"},
        // Written before the path was ever resolved, the Variant holding a text: the
        // character's rules; holding an array, then a text.
        {"VoriroVoreva", "var a, r: Variant; begin a := 'abc'; a[2] := 'x'; r := a end.", "axc"},
        {"JScript", "var a = \"abc\"; a[2] = \"x\"; r = a;", "axc"},
        {"VoriroVoreva",
         "var a, r: Variant; i: Integer; begin r := ''; for i := 1 to 2 do begin "
         "if i = 1 then a := VarArrayCreate([0, 2], 12) else a := 'abc'; a[1] := 'z'; r := r + VarToStr(a[1]) + ';' end end.",
         "z;;"},
    };
    expectWatched(cases);
}

TEST(BitOperators, CombinedIntoTheirTargetAsTheAssignmentStoresThem)
{
    // xor, and, or computed straight into a Variant or an Integer variable, a routine's
    // local among them: Integers there, any other value by the operators' and the target's
    // rules.
    const LanguageCase cases[] = {
        {"VoriroVoreva",
         "var i: Integer; v, r: Variant; begin v := 0; for i := 1 to 1000 do v := (v xor i) and 65535; r := v end.", "1000"},
        {"JScript", "var v = 0; for (var i = 1; i <= 1000; i++) v = (v ^ i) && 65535; r = v;", "1000"},
        {"RadivEdurav", "Dim i, v\nv = 0\nFor i = 1 To 1000\nv = (v Xor i) And 65535\nNext\nr = v", "1000"},
        {"Z++Ovuvir", "int i; Variant v, r; { v = 0; for (i = 1; i <= 1000; i++) v = (v ^ i) && 65535; r = v; }", "1000"},
        {"VoriroVoreva",
         "var i, n: Integer; r: Variant; begin n := 0; for i := 1 to 100 do n := (n xor (i * 3)) or 1; r := n end.", "449"},
        {"VoriroVoreva",
         "var n: Integer; v, w, r: Variant; begin v := True; w := False; r := VarToStr(v xor w); r := r + VarToStr(v and w); "
         "r := r + VarToStr(v or w); w := Null; v := v and w; r := r + VarToStr(v) + '/' + IntToStr(VarType(v)); "
         "v := True; n := v and 5; r := r + IntToStr(n) end.",
         "TrueFalseTrue/15"},
        {"VoriroVoreva",
         "var n: Integer; v, r: Variant; begin v := 4294967301; n := v and 255; r := IntToStr(n); v := '12'; n := v xor 3; "
         "r := r + ' ' + IntToStr(n); v := v xor 3; r := r + ' ' + IntToStr(VarType(v)) + ' ' + VarToStr(v) end.",
         "5 15 3 15"},
        {"VoriroVoreva", "var n: Integer; v, r: Variant; begin v := Null; r := 1; n := v or 1; r := n end.", "1",
         "Could not convert variant of type (Null) into type (Integer)"},
        {"VoriroVoreva", "var v, r: Variant; begin v := 'x'; r := 1; v := v and 3; r := v end.", "1",
         "Could not convert variant of type (UnicodeString) into type (Boolean)"},
        // A routine's locals, the first of them written by xor before it is read, called
        // twice.
        {"VoriroVoreva",
         "var r: Variant; function H(n: Integer): Integer; var i: Integer; t, u: Variant; begin t := n xor 5; u := 0; "
         "for i := 1 to n do u := (u xor (i * t)) and 1023; Result := u or 4096; end; begin r := H(10) + H(20); end.",
         "8485"},
    };
    expectWatched(cases);
}
