// Texts and arrays built one piece at a time, in the forms scripts write them, cost work
// in proportion to their length on both paths: the characters and elements copied into
// new texts and arrays are counted over a sweep of lengths, where building by copying the
// whole at every piece would grow with the square.
#include "engine.h"

#include <QRegularExpression>

#include <memory>
#include <string_view>

using namespace orv::script;

using namespace scripttest;

namespace {

struct GrowthCase {
    const char* language;
    const char* source; // @@ is the count; r ends as the length built
    int perPiece;       // the length each piece adds
};

// The work of one run, and its result.
std::pair<qint64, QString> workOf(const GrowthCase& c, int count, bool compiled)
{
    orv::script::vm::setEnabled(compiled);
    TfsScript script;
    script.AddRTTI();
    script.SetSyntaxType(QString::fromLatin1(c.language));
    script.SetLines(fsTextToLines(QString::fromUtf8(c.source).replace(QStringLiteral("@@"), QString::number(count))));
    EXPECT_TRUE(script.Compile()) << c.source << ": " << script.ErrorMsg().toStdString();
    const qint64 before = Value::madeCount();
    script.Execute();
    const qint64 work = Value::madeCount() - before;
    orv::script::vm::setEnabled(true);
    return {work, describe(script.Variables(QStringLiteral("r")))};
}

void expectLinear(std::initializer_list<GrowthCase> cases)
{
    for (const GrowthCase& c : cases)
        for (const bool compiled : {true, false})
            for (const int count : {500, 1000, 2000, 4000, 8000}) {
                const auto [work, result] = workOf(c, count, compiled);
                EXPECT_EQ(result, QString::number(qint64(count) * c.perPiece)) << c.source;
                // A few small texts a piece; copying the whole each time would be some
                // thousand characters a piece at these counts.
                EXPECT_LE(work, 40 * qint64(count)) << c.language << (compiled ? " compiled" : " plain") << ", "
                                                    << count << ": " << c.source;
            }
}

} // namespace

TEST(Growth, TextsBuiltOntoAGlobalInsideARoutine)
{
    expectLinear({
        {"VoriroVoreva",
         "var i: Integer; t: String; r: Integer; procedure Add(p: String); begin t := t + p end; "
         "begin t := ''; for i := 1 to @@ do Add(Chr(65 + i mod 26)); r := Length(t); end.",
         1},
        {"RadivEdurav", "Dim t, i\nSub Add(p)\nt = t & p\nEnd Sub\nt = \"\"\nFor i = 1 To @@\nAdd(i Mod 10)\nNext\nr = Length(t)",
         1},
        {"Z++Ovuvir",
         "string t; int i, r; void Add(string p) { t = t + p; } { t = \"\"; for (i = 1; i <= @@; i++) Add(\"ab\"); "
         "r = Length(t); }",
         2},
        {"JScript", "var t = \"\"; function Add(p) { t = t + p; } for (var i = 1; i <= @@; i++) Add(\"ab\"); r = Length(t);",
         2},
    });
}

TEST(Growth, TextsBuiltThroughAParameterPassedByReference)
{
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; t: String; procedure Add(var s: String; p: String); begin s := s + p end; "
         "begin t := ''; for i := 1 to @@ do Add(t, 'ab'); r := Length(t); end.",
         2},
        {"Z++Ovuvir",
         "string t; int i, r; void Add(string &s, string p) { s = s + p; } "
         "{ t = \"\"; for (i = 1; i <= @@; i++) Add(t, \"abc\"); r = Length(t); }",
         3},
        {"JScript", "function Add(&s, p) { s = s + p; } var t = \"\"; for (var i = 1; i <= @@; i++) Add(t, \"ab\"); r = Length(t);",
         2},
        {"RadivEdurav", "Sub Add(ByRef s, p)\ns = s & p\nEnd Sub\nDim t, i\nt = \"\"\nFor i = 1 To @@\nAdd(t, \"x\")\nNext\nr = Length(t)",
         1},
    });
}

TEST(Growth, AParameterPassedByReferenceStillCopiesInAndOut)
{
    // The routine reads the variable while it builds the parameter: it sees the value
    // the variable had when the call began.
    expectResult("VoriroVoreva",
                 "var t, r: String; procedure Add(var s: String; p: String); begin s := s + p; r := r + t + '|' end; "
                 "begin t := 'a'; r := ''; Add(t, 'b'); Add(t, 'c'); r := r + t end.",
                 "a|ab|abc");
    // A failed call leaves the variable as it was, also when the parameter's text went
    // into another variable on the way.
    expectResult("VoriroVoreva",
                 "var t, g, r: String; procedure Add(var s: String); begin s := s + 'x'; g := s; s := s + 'y'; "
                 "RaiseException('e') end; begin t := 'a'; try Add(t) except end; try Add(t) except end; "
                 "r := t + '/' + g end.",
                 "a/ax");
    expectResult("Z++Ovuvir",
                 "string t, r; void Add(string &s) { s = s + \"x\"; RaiseException(\"e\"); } "
                 "{ t = \"a\"; try { Add(t); } except { r = ExceptionMessage; } r = r + t; }",
                 "ea");
    // The same where the parameter takes any value (Basic, JScript).
    expectResult("JScript",
                 "var t = \"a\"; var g = \"\"; function Add(&s) { s = s + \"x\"; g = s; s = s + \"y\"; RaiseException(\"e\"); } "
                 "try { Add(t); } except { } try { Add(t); } except { } r = t + \"/\" + g;",
                 "a/ax");
    expectResult("RadivEdurav",
                 "Dim t\nSub Add(ByRef s, p)\ns = s & p\nr = r & t & \"|\"\nEnd Sub\nt = \"a\"\nr = \"\"\nAdd(t, \"b\")\n"
                 "Add(t, \"c\")\nr = r & t",
                 "a|ab|abc");
    // One variable given twice, and a parameter handed on from the routine to itself.
    expectResult("VoriroVoreva",
                 "var t, r: String; procedure Add2(var a, b: String); begin a := a + 'x'; b := b + 'y' end; "
                 "begin t := 'a'; Add2(t, t); r := t end.",
                 "ay");
    expectResult("VoriroVoreva",
                 "var t, r: String; procedure Add(var s: String; k: Integer); begin s := s + IntToStr(k); "
                 "if k > 0 then Add(s, k - 1) end; begin t := '>'; Add(t, 3); Add(t, 0); r := t end.",
                 ">32100");
}

TEST(Growth, AVariableTheHostChangesDuringTheCallLendsNothingAfterwards)
{
    // The host writes the variable while the routine builds the parameter; the value the
    // call ends with goes back to it, and is then shared as any text is.
    for (const char* language : {"VoriroVoreva", "JScript"}) {
        const char* source = QByteArray(language) == "JScript"
                                 ? "var t = \"a\"; var w = \"b\"; var u; function Add(&s) { s = s + \"x\"; Poke(); s = s + \"y\"; } "
                                   "Add(t); Add(w); u = t; t = t + \"!\"; r = u + \"/\" + t;"
                                 : "var t, w, u, r: String; procedure Add(var s: String); begin s := s + 'x'; Poke; "
                                   "s := s + 'y' end; begin t := 'a'; w := 'b'; Add(t); Add(w); u := t; t := t + '!'; "
                                   "r := u + '/' + t end.";
        const Outcome o = run(q(source), QStringLiteral("r"), [&](TfsScript& script) {
            script.SetSyntaxType(QString::fromLatin1(language));
            // Only during the first call; the second one, with another variable, lets the
            // parameter drop the first call's text.
            TfsScript* s = &script;
            auto calls = std::make_shared<int>(0);
            script.AddMethod(QStringLiteral("procedure Poke"),
                             TfsCallMethodNewEvent([s, calls](TfsObject, TfsClass, const QString&, TfsMethodHelper*) {
                                 if ((*calls)++ == 0)
                                     s->SetVariables(QStringLiteral("t"), Value(QStringLiteral("zz")));
                                 return Value::null();
                             }));
        });
        EXPECT_EQ(o.raised, QString()) << language;
        EXPECT_EQ(o.result, QStringLiteral("axy/axy!")) << language;
    }
}

TEST(Growth, PiecesAddedOntoARoutinesOwnTextsFollowTheOperators)
{
    // Inside a routine its parameters and locals grow where they are kept; the pieces
    // still give what the operators give: numbers added or joined as texts, Null joined
    // as nothing, a text shared with another variable left alone.
    const struct {
        const char* language;
        const char* source;
        const char* result;
    } cases[] = {
        {"VoriroVoreva",
         "var r: String; function F(s: String): String; var t, u: String; begin t := s; u := t; t := t + 'a' + s; "
         "t := t + IntToStr(2); Result := u + '/' + t end; begin r := F('x') end.",
         "x/xax2"},
        {"VoriroVoreva",
         "var r: String; function F(n: Integer): String; var v: Variant; begin v := n; v := v + 2 + 3; "
         "Result := VarToStr(v); Result := Result + '!' end; begin r := F(5) end.",
         "10!"},
        {"RadivEdurav",
         "Function F(s)\nDim t, v\nt = s\nt = t & Null & 5 & \"b\"\nv = 5\nv = v & 2\nReturn t & \"/\" & v\n"
         "End Function\nr = F(\"x\")",
         "x5b/52"},
        {"RadivEdurav",
         "Function F(n As Integer) As String\nDim t As String\nt = \"\"\nt = t & IntToStr(n) & \"-\"\nt = t + \"z\"\n"
         "Return t\nEnd Function\nr = F(3)",
         "3-z"},
        {"JScript",
         "function F(s) { var t = s; var u = t; t = t + \"a\" + u; return u + \"/\" + t; } r = F(\"x\");", "x/xax"},
        {"Z++Ovuvir",
         "string r; string F(string s) { string t; t = s; t = t + \"a\" + s; return t; } { r = F(\"xy\"); }",
         "xyaxy"},
    };
    for (const auto& c : cases) {
        const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"),
                                      [&](TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(c.language)); });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, QString()) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.language << ": " << c.source;
    }
}

TEST(Growth, ElementsOfAVariantParameterOrLocalFollowTheArrayRules)
{
    // Read and written where the routine keeps the array: a shared array copied before a
    // write, an index outside it, an array of two dimensions given one index (the second
    // is missing), and a Variant that holds a number, as the path reads and writes them.
    // The main code runs twice: a routine whose paths resolve when first used is compiled
    // into its frame for the later calls.
    const struct {
        const char* routines;
        const char* main;
        const char* result;
    } cases[] = {
        {"function F(&x, n) { x[n] = n * 2; return x[n - 1]; }",
         "var a = VarArrayCreate([0, 2], 12); a[0] = 5; var k = F(a, 1); r = IntToStr(k) + \",\" + IntToStr(a[1]);",
         "5,2"},
        {"function F(x) { var y = x; y[0] = 9; return x[0] * 10 + y[0]; }",
         "var a = VarArrayCreate([0, 1], 12); a[0] = 1; r = IntToStr(F(a)) + \",\" + IntToStr(a[0]);", "19,1"},
        {"function F(x) { return x[7]; }",
         "var a = VarArrayCreate([0, 2], 12); try { F(a); r = \"no\"; } except { r = ExceptionMessage; }",
         "Range check error"},
        {"function F(x) { x[7] = 1; }",
         "var a = VarArrayCreate([0, 2], 12); try { F(a); r = \"no\"; } except { r = ExceptionMessage; }",
         "Range check error"},
        {"function F(x) { return x[1]; }",
         "var a = VarArrayCreate([0, 2, 0, 1], 12); try { F(a); r = \"no\"; } except { r = ExceptionMessage; }",
         "Could not convert variant of type (Null) into type (Integer)"},
        {"function F(x) { x[1] = 2; return VarToStr(x[1]); }", "try { F(5); r = \"no\"; } except { r = ExceptionMessage; }",
         "Invalid object reference"},
        // Two and three indexes; the caller's array unchanged.
        {"function F(x) { x[1, 0] = 7; x[0, 1] = x[1, 0] + 1; return VarToStr(x[1, 0]) + VarToStr(x[0, 1]); }",
         "var a = VarArrayCreate([0, 1, 0, 1], 12); a[1, 0] = 3; r = F(a) + \",\" + VarToStr(a[1, 0]);", "78,3"},
        {"function F(x) { x[1, 1, 0] = 4; return VarToStr(x[1, 1, 0] * 10 + x[0, 0, 1]); }",
         "var a = VarArrayCreate([0, 1, 0, 1, 0, 1], 12); a[0, 0, 1] = 2; r = F(a) + \",\" + VarToStr(a[1, 1, 0]);",
         "42,"},
        {"function F(x) { return x[5, 0]; }",
         "var a = VarArrayCreate([0, 1, 0, 1], 12); try { F(a); r = \"no\"; } except { r = ExceptionMessage; }",
         "Range check error"},
        {"function F(x) { x[0, 5] = 1; }",
         "var a = VarArrayCreate([0, 1, 0, 1], 12); try { F(a); r = \"no\"; } except { r = ExceptionMessage; }",
         "Range check error"},
        // A later index that changes the local the first one names: the first is read before.
        {"function G(&i) { i = i + 1; return 0; } function F() { var i = 0; var x = VarArrayCreate([0, 1, 0, 1], 12); "
         "x[0, 0] = \"a\"; x[1, 0] = \"b\"; var k = x[i, G(i)]; x[i, G(i)] = \"c\"; return k + x[1, 0] + IntToStr(i); }",
         "try { r = F(); } except { r = ExceptionMessage; }", "ac2"},
        // SetLength of a local: shorter, longer, one more at a time, a copy kept of it, a length
        // that is no Integer, one below zero, and an array of two dimensions.
        {"function F() { var x = VarArrayCreate([0, 2], 12); x[0] = 1; x[1] = 2; x[2] = 3; var y = x; var five = \"5\"; "
         "SetLength(x, 2); SetLength(x, 3); SetLength(x, five); for (var i = 5; i < 9; i++) SetLength(x, i + 1); "
         "x[8] = 9; return IntToStr(Length(x)) + VarToStr(x[1]) + VarToStr(x[2]) + VarToStr(x[8]) + \",\" + "
         "IntToStr(Length(y)) + VarToStr(y[2]); }",
         "r = F();", "929,33"},
        {"function F() { var x = VarArrayCreate([0, 2], 12); SetLength(x, -1); return Length(x); }",
         "try { r = F(); } except { r = ExceptionMessage; }", "Error creating variant or safe array"},
        {"function F() { var x = VarArrayCreate([0, 1, 0, 2], 12); x[1, 1] = 6; SetLength(x, 2); "
         "return VarToStr(x[1, 1]) + IntToStr(Length(x)); }",
         "try { r = F(); } except { r = ExceptionMessage; }", "62"},
        // A set constructor's values computed in a routine, in order.
        {"function F(n) { var t = Format(\"%d-%d-%s\", [n, n * 2, IntToStr(n + 1)]); "
         "var x = VarArrayCreate([n - 1, n], 12); x[n] = t; return x[n]; }",
         "r = F(4);", "4-8-5"},
    };
    for (const auto& c : cases) {
        const QString source = q(c.routines) + QStringLiteral(" for (var pass = 0; pass < 2; pass++) { ") + q(c.main)
                               + QStringLiteral(" }");
        const Outcome o = runEveryWay(source, QStringLiteral("r"),
                                      [](TfsScript& s) { s.SetSyntaxType(QStringLiteral("JScript")); });
        EXPECT_TRUE(o.compiled) << c.routines << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, QString()) << c.routines;
        EXPECT_EQ(o.result, q(c.result)) << c.routines;
    }
}

TEST(Growth, SetConstructorsInARoutineGiveTheirValuesInOrder)
{
    // Built in the routine's frame as the constructor builds it: values left to right (a
    // call among them runs where it stands) and the gap of a range Null.
    const char* const cases[][2] = {
        {"var r: String; k: Integer; function Next: Integer; begin k := k + 1; Result := k end; "
         "function F(n: Integer): String; var v: Variant; begin v := [n, Next, n + Next, 3..5]; "
         "Result := IntToStr(Length(v)) + ':' + VarToStr(v[0]) + VarToStr(v[1]) + VarToStr(v[2]) + VarToStr(v[3]) + "
         "VarToStr(v[4]) + VarToStr(v[5]) + Format('/%d-%s', [Next, IntToStr(n)]) end; "
         "var i: Integer; begin k := 0; for i := 1 to 2 do r := F(i * 10) end.",
         "6:2042535/6-20"},
    };
    for (const auto& c : cases) {
        const Outcome o = runEveryWay(q(c[0]));
        EXPECT_TRUE(o.compiled) << c[0] << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, QString()) << c[0];
        EXPECT_EQ(o.result, q(c[1])) << c[0];
    }
}

TEST(Growth, TextsBuiltOntoAnArrayElement)
{
    expectLinear({
        {"VoriroVoreva",
         "var i, k, r: Integer; a: array[0..2] of String; begin k := 1; a[1] := ''; for i := 1 to @@ do "
         "a[k] := a[k] + 'ab'; a[0] := a[1]; r := Length(a[0]); end.",
         2},
        {"Z++Ovuvir", "string a[2]; int i, r; { a[0] = \"\"; for (i = 1; i <= @@; i++) a[0] = a[0] + \"abc\"; r = Length(a[0]); }",
         3},
        {"JScript", "var a[2]; a[1] = \"\"; for (var i = 1; i <= @@; i++) a[1] = a[1] + \"ab\"; r = Length(a[1]);", 2},
        {"RadivEdurav", "Dim a[2], i\na[0] = \"\"\nFor i = 1 To @@\na[0] = a[0] & \"x\"\nNext\nr = Length(a[0])", 1},
    });
}

TEST(Growth, InsertAtTheEndAndSetLengthOneElementAtATime)
{
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; t: String; begin t := ''; for i := 1 to @@ do Insert('ab', t, Length(t) + 1); "
         "r := Length(t); end.",
         2},
        {"Z++Ovuvir", "string t; int i, r; { t = \"\"; for (i = 1; i <= @@; i++) Insert(\"abc\", t, Length(t) + 1); r = Length(t); }",
         3},
        {"VoriroVoreva",
         "var i, r: Integer; a: array of Integer; begin for i := 1 to @@ do begin SetLength(a, i); a[i - 1] := 1; end; "
         "r := 0; for i := 0 to @@ - 1 do r := r + a[i]; end.",
         1},
        // An array of a Variant variable, grown the same way.
        {"VoriroVoreva",
         "var i, r: Integer; a: Variant; begin a := VarArrayCreate([0, -1], 12); for i := 1 to @@ do "
         "SetLength(a, i); r := 2 * Length(a); end.",
         2},
    });
}

TEST(Growth, SetLengthOfAProgramsVariableDoesWhatTheCallDoesWhereItsShortcutStops)
{
    // The main program grows its arrays where they are kept; a value that is no array, a
    // length that is no Integer or below zero, and a value provider answering for the
    // length or the array go the way of the call, every way the program runs.
    struct Case {
        const char* source;
        const char* result;
        bool provider;
    };
    const Case cases[] = {
        {"var a: array of Integer; i: Integer; r: String; begin for i := 1 to 5 do SetLength(a, i); SetLength(a, 2); "
         "r := IntToStr(Length(a)) end.",
         "2", false},
        {"var v: Variant; r: String; begin v := 5; try SetLength(v, 3); r := 'no' except r := ExceptionMessage end end.",
         "Array type required", false},
        {"var a: array of Integer; x: Variant; r: String; begin x := 6 / 2; SetLength(a, x); r := IntToStr(Length(a)) end.",
         "3", false},
        {"var a: array of Integer; n: Integer; r: String; begin SetLength(a, 2); n := -1; "
         "try SetLength(a, n); r := 'no' except r := ExceptionMessage end; r := r + IntToStr(Length(a)) end.",
         "Error creating variant or safe array2", false},
        {"var a: array of Integer; r: String; begin SetLength(a, Asked); SetLength(Kept, 4); "
         "r := IntToStr(Length(a)) + IntToStr(Length(Kept)) end.",
         "74", true},
    };
    for (const Case& c : cases) {
        const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"), [&](TfsScript& s) {
            if (!c.provider)
                return;
            s.SetOnGetVarValue([](const QString& name, TfsVarType, const Value&) {
                return name == u"Asked" ? Value(7) : Value::null();
            });
            s.AddVariable(QStringLiteral("Asked"), QStringLiteral("Variant"), Value(2));
            s.AddVariable(QStringLiteral("Kept"), QStringLiteral("Variant"), Value::createArray({{0, 0}}));
        });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, QString()) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.source;
    }
}

TEST(Growth, SetLengthOfAProgramsVariableReportsItsLineAndStopsWhereTheHandlerStops)
{
    // A line handler sees each SetLength's line, and one that terminates the script there
    // leaves the array as it was, compiled as through the statements.
    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        TfsScript s;
        s.AddRTTI();
        s.SetLines(fsTextToLines(q("var a: array of Integer; i: Integer;\nbegin\nfor i := 1 to 3 do\nSetLength(a, i);\n"
                                   "SetLength(a, 9)\nend.")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString();
        QStringList lines;
        s.SetOnRunLine([&](TfsScript* script, const QString&, const QString& pos) {
            lines << pos;
            if (pos.startsWith(u"5:"))
                script->SetTerminated(true);
        });
        s.Execute();
        s.SetOnRunLine(nullptr);
        EXPECT_EQ(lines.join(u' '), q("3:1 4:1 4:1 4:1 5:1")) << compiled;
        int length = -1;
        EXPECT_TRUE(s.Variables(QStringLiteral("a")).firstLength(length));
        EXPECT_EQ(length, 3) << compiled;
    }
    orv::script::vm::setEnabled(true);
}

TEST(Growth, PiecesAndElementsStillFollowTheOperators)
{
    // The shortcuts give what the operators give: numbers added, Null joined as nothing,
    // an element outside the array an error, a text shared with another variable left
    // alone, and Insert in the middle.
    expectResult("VoriroVoreva",
                 "var a: array[0..1] of Variant; r: String; begin a[0] := 5; a[0] := a[0] + 2 + 3; r := VarToStr(a[0]); end.",
                 "10");
    expectResult("RadivEdurav", "Dim a[2]\na[1] = \"x\"\na[1] = a[1] & Null & 2\nr = a[1]", "x2");
    expectResult("VoriroVoreva",
                 "var a: array[0..1] of String; u, r: String; begin a[1] := 'ab'; u := a[1]; a[1] := a[1] + 'c'; "
                 "r := u + '/' + a[1]; end.",
                 "ab/abc");
    expectResult("VoriroVoreva",
                 "var a: array[0..1] of String; r: String; begin try a[2] := a[2] + 'x'; r := 'no' except "
                 "r := ExceptionMessage end; end.",
                 "Range check error");
    expectResult("VoriroVoreva",
                 "var t, u, r: String; begin t := 'ad'; u := t; Insert('bc', t, 2); Insert('!', t, 99); "
                 "r := u + '/' + t; end.",
                 "ad/abcd!");
    expectResult("VoriroVoreva",
                 "var a, b: array of Integer; r: String; begin SetLength(a, 2); a[1] := 7; b := a; SetLength(a, 3); "
                 "a[2] := 8; SetLength(b, 1); r := IntToStr(Length(a)) + IntToStr(a[1]) + IntToStr(a[2]) + IntToStr(Length(b)); "
                 "end.",
                 "3781");
    // A length that fails leaves the array as it was.
    expectResult("VoriroVoreva",
                 "var a: array of Integer; r: String; begin SetLength(a, 2); try SetLength(a, -5) except "
                 "r := ExceptionMessage end; r := r + ' ' + IntToStr(Length(a)); end.",
                 "Error creating variant or safe array 2");
}

TEST(Growth, ElementsWrittenThroughAnArrayParameterOrIntoAVariantArray)
{
    // Each element written where it is kept: an array copied at every write would be some
    // thousand elements a write at these counts. A parameter taken by value copies its
    // array once, at its first write.
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; a: array of Integer; procedure Fill(var x: array of Integer; n: Integer); "
         "var k: Integer; begin for k := 0 to n - 1 do x[k] := 1 end; "
         "begin SetLength(a, @@); Fill(a, @@); r := 0; for i := 0 to @@ - 1 do r := r + a[i]; end.",
         1},
        {"VoriroVoreva",
         "var r: Integer; a: array of Integer; function Sum(x: array of Integer; n: Integer): Integer; "
         "var k: Integer; begin for k := 0 to n - 1 do x[k] := 2; Result := 0; "
         "for k := 0 to n - 1 do Result := Result + x[k] end; "
         "begin SetLength(a, @@); r := Sum(a, @@) div 2 + a[0]; end.",
         1},
        {"VoriroVoreva",
         "var i, r: Integer; a: Variant; procedure Fill(var x: Variant; n: Integer); "
         "var k: Integer; begin for k := 0 to n - 1 do x[k] := 1 end; "
         "begin a := VarArrayCreate([0, @@ - 1], 12); Fill(a, @@); r := 0; for i := 0 to @@ - 1 do r := r + a[i]; end.",
         1},
        {"JScript",
         "function Fill(&x, n) { for (var k = 0; k < n; k++) x[k] = 1; } "
         "var a = VarArrayCreate([0, @@ - 1], 12); Fill(a, @@); r = 0; for (var i = 0; i < @@; i++) r = r + a[i];",
         1},
        {"VoriroVoreva",
         "var i, r: Integer; a: Variant; begin a := VarArrayCreate([0, @@ - 1, 0, 1], 12); "
         "for i := 0 to @@ - 1 do begin a[i, 0] := 1; a[i, 1] := 2 end; r := 0; "
         "for i := 0 to @@ - 1 do r := r + a[i, 1] - a[i, 0]; end.",
         1},
        {"VoriroVoreva",
         "var i, r: Integer; a: Variant; begin a := VarArrayCreate([0, @@ - 1, 0, 1, 0, 1], 12); "
         "for i := 0 to @@ - 1 do a[i, 1, 0] := 1; r := 0; for i := 0 to @@ - 1 do r := r + a[i, 1, 0]; end.",
         1},
        {"RadivEdurav",
         "Sub Fill(ByRef x, n)\nDim k\nFor k = 0 To n - 1\nx[k, 1] = 1\nNext\nEnd Sub\n"
         "Dim a, i\na = VarArrayCreate([0, @@ - 1, 0, 1], 12)\nFill(a, @@)\nr = 0\nFor i = 0 To @@ - 1\nr = r + a[i, 1]\nNext",
         1},
    });
}

TEST(Growth, TextsGrownThroughParametersHandedOn)
{
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; t: String; procedure Add(var s: String); begin Insert('ab', s, Length(s) + 1) end; "
         "begin t := ''; for i := 1 to @@ do Add(t); r := Length(t); end.",
         2},
        {"VoriroVoreva",
         "var i, r: Integer; t: String; procedure B(var s: String); begin s := s + 'y' end; "
         "procedure A(var s: String); begin s := s + 'x'; B(s) end; "
         "begin t := ''; for i := 1 to @@ do A(t); r := Length(t); end.",
         2},
        {"Z++Ovuvir",
         "string t; int i, r; void B(string &s) { s = s + \"y\"; } void A(string &s) { s = s + \"x\"; B(s); } "
         "{ t = \"\"; for (i = 1; i <= @@; i++) A(t); r = Length(t); }",
         2},
    });
}

TEST(Growth, TextsGrownThroughAParameterByARoutineThatReadsTheVariable)
{
    // The routine reads the variable it was given: it sees the text the call began with,
    // and appending to the parameter copies nothing.
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; t, u: String; procedure Add(var s: String); begin s := s + 'ab'; u := t end; "
         "begin t := ''; for i := 1 to @@ do Add(t); r := Length(t); if Length(u) <> r - 2 then r := -1; end.",
         2},
        {"JScript",
         "var t = \"\"; var u = \"\"; function Add(&s) { s = s + \"ab\"; u = t; } "
         "for (var i = 1; i <= @@; i++) Add(t); r = Length(t); if (Length(u) != r - 2) r = -1;",
         2},
        {"Z++Ovuvir",
         "string t, u; int i, r; void Add(string &s) { s = s + \"abc\"; u = t; } "
         "{ t = \"\"; for (i = 1; i <= @@; i++) Add(t); r = Length(t); if (Length(u) != r - 3) r = -1; }",
         3},
    });
}

TEST(Growth, ArraysGrownThroughAParameterPassedByReference)
{
    // One element added a call: each call would copy the array were it not lent to the
    // parameter.
    expectLinear({
        {"VoriroVoreva",
         "var i, r: Integer; a: array of Integer; procedure Grow(var x: array of Integer; n: Integer); "
         "begin SetLength(x, n); x[n - 1] := 1 end; "
         "begin for i := 1 to @@ do Grow(a, i); r := 0; for i := 0 to @@ - 1 do r := r + a[i]; end.",
         1},
        {"JScript",
         "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } var a = VarArrayCreate([0, -1], 12); "
         "for (var i = 1; i <= @@; i++) Grow(a, i); r = 0; for (i = 0; i < @@; i++) r = r + a[i];",
         1},
    });
}

TEST(Growth, AFailedCallLeavesTheArrayItWasLentAsItWas)
{
    // Grow adds element n; the third call fails after it has grown the array, changed
    // an element it had, shrunk it or handed it to another variable. The caller's array
    // stays as it was before that call, whichever way the program runs.
    struct Case {
        const char* beforeFailing;
        const char* result;
    };
    const Case cases[] = {
        {"", "4:1,2,0,4 b0"},
        {"x[0] := 9;", "4:1,2,0,4 b0"},
        {"SetLength(x, 1);", "4:1,2,0,4 b0"},
        {"b := x; SetLength(x, 5); x[4] := 7;", "4:1,2,0,4 b3"},
        {"SetLength(x, 0);", "4:1,2,0,4 b0"},
    };
    for (const Case& c : cases) {
        const QString source =
            q("var a, b: array of Integer; r: String; k: Integer; "
              "procedure Grow(var x: array of Integer; n: Integer); begin SetLength(x, n); x[n - 1] := n; "
              "if n = 3 then begin @@ RaiseException('e') end end; "
              "begin SetLength(b, 0); for k := 1 to 4 do try Grow(a, k) except end; r := IntToStr(Length(a)) + ':'; "
              "for k := 0 to Length(a) - 1 do begin if k > 0 then r := r + ','; r := r + IntToStr(a[k]) end; "
              "r := r + ' b' + IntToStr(Length(b)) end.")
                .replace(QStringLiteral("@@"), q(c.beforeFailing));
        const Outcome o = runEveryWay(source);
        EXPECT_EQ(o.raised, QString()) << c.beforeFailing;
        EXPECT_EQ(o.result, q(c.result)) << c.beforeFailing;
    }
    const Outcome o = runEveryWay(
        q("function Grow(&x, n) { SetLength(x, n); x[n - 1] = n; if (n == 3) RaiseException(\"e\"); } "
          "var a = VarArrayCreate([0, -1], 12); for (var k = 1; k <= 4; k++) { try { Grow(a, k); } except { } } "
          "r = IntToStr(Length(a)) + \":\" + IntToStr(a[1]) + IntToStr(a[3]);"),
        QStringLiteral("r"), [](TfsScript& s) { s.SetSyntaxType(QStringLiteral("JScript")); });
    EXPECT_TRUE(o.compiled) << o.error.toStdString() << " at " << o.pos.toStdString();
    EXPECT_EQ(o.raised, QString());
    EXPECT_EQ(o.result, q("4:24"));
}

TEST(Growth, TextsGrownThroughAParameterFromAFunctionsLocalsAndResult)
{
    // The text handed on is the calling function's own: a local, its Result, a
    // parameter it was given by value, or a global it names; the parameter passed by
    // reference appends where the text is, whichever of them lends it.
    expectLinear({
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; const x: String); begin s := s + x end; "
         "function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; x: String); begin s := s + x end; "
         "function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; const x: String); begin s := s + x end; "
         "function Build(n: Integer): String; var j: Integer; begin Result := ''; "
         "for j := 1 to n do Add(Result, 'ab') end; begin r := Length(Build(@@)) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; x: String); begin s := s + x end; "
         "function Build(s: String; n: Integer): Integer; var j: Integer; begin "
         "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin r := Build('', @@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; g: String; procedure Add(var s: String; const x: String); begin s := s + x end; "
         "function Build(n: Integer): Integer; var j: Integer; begin g := ''; "
         "for j := 1 to n do Add(g, 'ab'); Result := Length(g) end; begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; const x: String); begin s := s + x end; "
         "procedure Build(n: Integer); var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do Add(s, 'ab'); r := Length(s) end; begin Build(@@) end.",
         2},
        // A routine that runs outside its frame (it declares one of its own) is lent the
        // text all the same.
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; x: String); procedure Nop; begin end; begin s := s + x; Nop end; "
         "function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; procedure Add(var s: String; x: String); procedure Nop; begin end; begin s := s + x; Nop end; "
         "function Build(n: Integer): Integer; var j: Integer; s: String; begin "
         "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin r := Build(@@) end.",
         2},
        {"Z++Ovuvir",
         "int r; void Add(string &s, string x) { s = s + x; } "
         "int Build(int n) { int j; string s; s = \"\"; for (j = 1; j <= n; j++) Add(s, \"abc\"); return Length(s); } "
         "{ r = Build(@@); }",
         3},
        {"Z++Ovuvir",
         "int r; void Add(string &s, string x) { s = s + x; } "
         "string Build(int n) { int j; Result = \"\"; for (j = 1; j <= n; j++) Add(Result, \"abc\"); } "
         "{ r = Length(Build(@@)); }",
         3},
        {"RadivEdurav",
         "Sub Add(ByRef s As String, x As String)\ns = s & x\nEnd Sub\n"
         "Function Build(n As Integer) As Integer\nDim j As Integer, s As String\ns = \"\"\nFor j = 1 To n\n"
         "Add(s, \"ab\")\nNext\nReturn Length(s)\nEnd Function\nr = Build(@@)",
         2},
        {"RadivEdurav",
         "Sub Add(ByRef s, x)\ns = s & x\nEnd Sub\n"
         "Function Build(n)\nDim j, s\ns = \"\"\nFor j = 1 To n\nAdd(s, \"ab\")\nNext\nReturn Length(s)\nEnd Function\n"
         "r = Build(@@)",
         2},
        {"RadivEdurav",
         "Sub Add(ByRef s As String, x As String)\ns = s & x\nEnd Sub\n"
         "Function Build(n As Integer) As String\nDim j As Integer\nResult = \"\"\nFor j = 1 To n\n"
         "Add(Result, \"ab\")\nNext\nEnd Function\nr = Length(Build(@@))",
         2},
        {"JScript",
         "function Add(&s, x) { s = s + x; } "
         "function Build(n) { var s = \"\"; for (var j = 1; j <= n; j++) Add(s, \"ab\"); return Length(s); } "
         "r = Build(@@);",
         2},
        {"JScript",
         "function Add(&s, x) { s = s + x; } "
         "function Build(n) { Result = \"\"; for (var j = 1; j <= n; j++) Add(Result, \"ab\"); } "
         "r = Length(Build(@@));",
         2},
    });
}

TEST(Growth, ArraysGrownThroughAParameterFromAFunctionsLocalsAndResult)
{
    expectLinear({
        {"VoriroVoreva",
         "var r: Integer; procedure Grow(var x: array of Integer; n: Integer); procedure Nop; begin end; begin "
         "SetLength(x, n); x[n - 1] := 1; Nop end; "
         "function Build(n: Integer): Integer; var a: array of Integer; i: Integer; begin "
         "for i := 1 to n do Grow(a, i); Result := 0; for i := 0 to n - 1 do Result := Result + a[i] end; "
         "begin r := Build(@@) end.",
         1},
        {"VoriroVoreva",
         "var r: Integer; procedure Grow(var x: array of Integer; n: Integer); begin SetLength(x, n); x[n - 1] := 1 end; "
         "function Build(n: Integer): Integer; var a: array of Integer; i: Integer; begin "
         "for i := 1 to n do Grow(a, i); Result := 0; for i := 0 to n - 1 do Result := Result + a[i] end; "
         "begin r := Build(@@) end.",
         1},
        {"VoriroVoreva",
         "var r, i: Integer; a: Variant; procedure Grow(var x: Variant; n: Integer); begin SetLength(x, n); "
         "x[n - 1] := 1 end; function Build(n: Integer): Variant; var i: Integer; begin "
         "Result := VarArrayCreate([0, -1], 12); for i := 1 to n do Grow(Result, i) end; "
         "begin a := Build(@@); r := 0; for i := 0 to @@ - 1 do r := r + a[i] end.",
         1},
        {"Z++Ovuvir",
         "int r; void Grow(variant &x, int n) { SetLength(x, n); x[n - 1] = 1; } "
         "int Build(int n) { variant a; int i, t; a = VarArrayCreate([0, -1], 12); for (i = 1; i <= n; i++) Grow(a, i); "
         "t = 0; for (i = 0; i < n; i++) t = t + a[i]; return t; } { r = Build(@@); }",
         1},
        {"RadivEdurav",
         "Sub Grow(ByRef x, n)\nSetLength(x, n)\nx[n - 1] = 1\nEnd Sub\n"
         "Function Build(n)\nDim a, i, t\na = VarArrayCreate([0, -1], 12)\nFor i = 1 To n\nGrow(a, i)\nNext\n"
         "t = 0\nFor i = 0 To n - 1\nt = t + a[i]\nNext\nReturn t\nEnd Function\nr = Build(@@)",
         1},
        {"JScript",
         "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } "
         "function Build(n) { var a = VarArrayCreate([0, -1], 12); for (var i = 1; i <= n; i++) Grow(a, i); "
         "var t = 0; for (i = 0; i < n; i++) t = t + a[i]; return t; } r = Build(@@);",
         1},
        {"JScript",
         "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } "
         "function Build(n) { Result = VarArrayCreate([0, -1], 12); for (var i = 1; i <= n; i++) Grow(Result, i); } "
         "var a = Build(@@); r = 0; for (var i = 0; i < @@; i++) r = r + a[i];",
         1},
    });
}

TEST(Growth, AFunctionTheHostCallsGrowsItsLocalThroughAParameterWithoutCopying)
{
    // A report calls a script's function by itself: the function's local, handed on by
    // reference, grows where it is there too.
    for (const bool compiled : {true, false})
        for (const int count : {1000, 2000, 4000, 8000}) {
            orv::script::vm::setEnabled(compiled);
            TfsScript script;
            script.AddRTTI();
            script.SetLines(fsTextToLines(
                q("procedure Add(var s: String; x: String); begin s := s + x end; "
                  "function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
                  "for j := 1 to n do Add(s, 'ab'); Result := Length(s) end; begin end.")));
            ASSERT_TRUE(script.Compile()) << script.ErrorMsg().toStdString();
            script.Execute();
            Value n = Value::createArray({{0, 0}});
            n.elementRef({0}) = Value(count);
            const qint64 before = Value::madeCount();
            const Value r = script.CallFunction(QStringLiteral("Build"), n);
            const qint64 work = Value::madeCount() - before;
            orv::script::vm::setEnabled(true);
            EXPECT_EQ(describe(r), QString::number(2 * count));
            EXPECT_LE(work, 40 * qint64(count)) << (compiled ? "compiled" : "plain") << ", " << count;
        }
}

TEST(Growth, InsertAndDeleteOnATextHeldByReferenceChangeItWhereItIs)
{
    // Insert at the end and Delete at both ends of a parameter passed by reference, and
    // Insert anywhere into a function's own local or its Result: each call changes the
    // text where it is kept instead of copying it.
    expectLinear({
        {"VoriroVoreva",
         "var r: Integer; function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do Insert('ab', s, Length(s) + 1); Result := Length(s) end; begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; function Build(n: Integer): String; var j: Integer; begin Result := ''; "
         "for j := 1 to n do Insert('ab', Result, j) end; begin r := Length(Build(@@)) end.",
         2},
        {"Z++Ovuvir",
         "string t; int i, r; void Add(string &s) { Insert(\"abc\", s, Length(s) + 1); } "
         "{ t = \"\"; for (i = 1; i <= @@; i++) Add(t); r = Length(t); }",
         3},
        {"JScript", "function Add(&s) { Insert(\"ab\", s, Length(s) + 1); } var t = \"\"; for (var i = 1; i <= @@; i++) Add(t); r = Length(t);",
         2},
        {"RadivEdurav", "Sub Add(ByRef s)\nInsert(\"x\", s, Length(s) + 1)\nEnd Sub\nDim t, i\nt = \"\"\nFor i = 1 To @@\nAdd(t)\nNext\nr = Length(t)",
         1},
        // Three characters added and one taken off again a call, from the end or the start.
        {"VoriroVoreva",
         "var i, r: Integer; t: String; procedure Cut(var s: String); begin s := s + 'abc'; Delete(s, Length(s), 1) end; "
         "begin t := ''; for i := 1 to @@ do Cut(t); r := Length(t); end.",
         2},
        {"VoriroVoreva",
         "var i, r: Integer; t: String; procedure Cut(var s: String); begin s := s + 'abc'; Delete(s, 1, 1) end; "
         "begin t := ''; for i := 1 to @@ do Cut(t); r := Length(t); end.",
         2},
        {"VoriroVoreva",
         "var r: Integer; function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; "
         "for j := 1 to n do begin s := s + 'abc'; Delete(s, Length(s) - 1, 1) end; Result := Length(s) end; "
         "begin r := Build(@@) end.",
         2},
        {"VoriroVoreva",
         "var i, r: Integer; t: String; begin t := ''; for i := 1 to @@ do begin t := t + 'abc'; Delete(t, i, 1) end; "
         "r := Length(t); end.",
         2},
    });
}

TEST(Growth, InsertAndDeleteOnATextHeldByReferenceGiveWhatTheyAlwaysGave)
{
    // Every position and count around the text's ends, on a parameter passed by reference,
    // a function's local and its Result, and a global; another variable sharing the text
    // keeps it.
    using namespace std::literals;
    const struct {
        const char* body; // changes s, which holds 'abc' shared with u
        std::u16string_view result;
    } cases[] = {
        {"Insert('XY', s, 1)", u"XYabc"},
        {"Insert('XY', s, 2)", u"aXYbc"},
        {"Insert('XY', s, 3)", u"abXYc"},
        {"Insert('XY', s, 4)", u"abcXY"},
        {"Insert('XY', s, 5)", u"abcXY"},
        {"Insert('XY', s, 99)", u"abcXY"},
        {"Insert('XY', s, 0)", u"XYabc"},
        {"Insert('XY', s, -7)", u"XYabc"},
        {"Insert('', s, 2)", u"abc"},
        {"Insert(Chr(0) + Chr(13) + Chr(8232) + Chr(9), s, 2)", u"a\0\r\u2028\tbc"sv},
        {"Insert(IntToStr(45), s, 2)", u"a45bc"},
        {"Insert('Z', s, Length(s)); Insert('W', s, Length(s) + 1)", u"abZcW"},
        {"Insert(s, s, 2)", u"aabcbc"},
        {"Insert(s, s, 4)", u"abcabc"},
        {"Insert(s, s, 4); Insert(s, s, 1)", u"abcabcabcabc"},
        {"s := ''; Insert('XY', s, 1)", u"XY"},
        {"s := ''; Insert('XY', s, 5)", u"XY"},
        {"s := ''; Insert('XY', s, 0)", u"XY"},
        {"Delete(s, 1, 1)", u"bc"},
        {"Delete(s, 2, 1)", u"ac"},
        {"Delete(s, 3, 1)", u"ab"},
        {"Delete(s, 3, 99)", u"ab"},
        {"Delete(s, 2, 2)", u"a"},
        {"Delete(s, 1, 3)", u""},
        {"Delete(s, 4, 1)", u"abc"},
        {"Delete(s, 0, 2)", u"abc"},
        {"Delete(s, -1, 2)", u"abc"},
        {"Delete(s, 2, 0)", u"abc"},
        {"Delete(s, 2, -1)", u"abc"},
        {"s := ''; Delete(s, 1, 1)", u""},
        {"Delete(s, 2, 1); Insert('Q', s, 2); Delete(s, 1, 1)", u"Qc"},
    };
    const struct {
        const char* source; // @ is the body; v the text changed
        const char* name;
    } shapes[] = {
        // The caller's variable takes the change, another variable that shared its text
        // keeps it.
        {"var t, u, r: String; procedure P(var v: String); begin @ end; begin t := 'abc'; u := t; P(t); "
         "r := t + '/' + u end.",
         "v"},
        {"var r: String; function F: String; var v, u: String; begin v := 'abc'; u := v; @; Result := v + '/' + u end; "
         "begin r := F end.",
         "v"},
        {"var r, u: String; function F: String; begin Result := 'abc'; u := Result; @ end; begin r := F + '/' + u end.",
         "Result"},
        {"var v, u, r: String; begin v := 'abc'; u := v; @; r := v + '/' + u end.", "v"},
    };
    for (const auto& c : cases)
        for (const auto& shape : shapes) {
            QString body = q(c.body);
            body.replace(QRegularExpression(QStringLiteral("\\bs\\b")), q(shape.name));
            const QString source = q(shape.source).replace(QLatin1Char('@'), body);
            const Outcome o = runEveryWay(source);
            EXPECT_EQ(o.raised, QString()) << source.toStdString();
            EXPECT_EQ(o.result, QStringView(c.result).toString() + QStringLiteral("/abc")) << source.toStdString();
        }
    // A parameter cut at either end while the caller's variable still holds the text it
    // lent: the routine reading the variable sees the text the call began with, and a
    // failed call leaves it so.
    expectResult("VoriroVoreva",
                 "var t, u, r: String; procedure P(var s: String); begin s := s + 'abc'; Delete(s, 1, 2); u := t; "
                 "s := s + 'Z'; Delete(s, Length(s) - 1, 2); s := s + 'Q'; Insert('<', s, 1); u := u + '/' + t end; "
                 "begin t := 'xy'; P(t); r := t + '|' + u end.",
                 "<abQ|xy/xy");
    expectResult("VoriroVoreva",
                 "var t, r: String; procedure F(var s: String); begin s := s + 'abc'; Delete(s, 1, 3); s := s + 'd'; "
                 "Delete(s, Length(s), 1); RaiseException('e') end; begin t := 'xy'; try F(t) except end; r := t end.",
                 "xy");
    // A Variant holding another kind is made a text first; a position that is no number
    // raises before anything changes.
    expectResult("VoriroVoreva",
                 "var r: String; function F: String; var v: Variant; begin v := 3; Insert('x', v, 2); Result := VarToStr(v) "
                 "end; begin r := F end.",
                 "3x");
    expectResult("VoriroVoreva",
                 "var r: String; procedure P(var s: String); var z: Variant; begin z := 'z'; try Insert('x', s, z) except end; "
                 "try Delete(s, z, 1) except end end; begin r := 'abc'; P(r) end.",
                 "abc");
}

TEST(Growth, AnArrayGrownFromAFunctionsLocalKeepsTheRulesOfLending)
{
    // B's local array, read by element (which the first run resolves), handed to routines
    // that grow it: a call that fails after growing it, the array passed twice, a routine
    // that calls itself, and a global the routine names while it grows its parameter.
    struct Case {
        const char* source;
        const char* result;
    };
    const Case cases[] = {
        {"function Grow(&x, n) { SetLength(x, n); x[n - 1] = n; if (n == 3) { x[0] = 9; RaiseException(\"e\"); } } "
         "function B() { var a = VarArrayCreate([0, -1], 12); for (var k = 1; k <= 4; k++) { try { Grow(a, k); } "
         "except { } } return IntToStr(Length(a)) + \":\" + IntToStr(a[0]) + IntToStr(a[1]) + IntToStr(a[3]); } "
         "r = B();",
         "4:124"},
        {"function Two(&x, &y, n) { SetLength(x, n); SetLength(y, n + 1); y[n] = n; } "
         "function B() { var a = VarArrayCreate([0, -1], 12); var t = \"\"; for (var k = 1; k <= 3; k++) { Two(a, a, k); "
         "t = t + IntToStr(Length(a)); } return t + \":\" + IntToStr(a[3]); } r = B();",
         "234:3"},
        {"function Rec(&x, n) { if (n > 0) { SetLength(x, Length(x) + 1); x[Length(x) - 1] = n; Rec(x, n - 1); } } "
         "function B() { var a = VarArrayCreate([0, -1], 12); Rec(a, 5); var t = 0; "
         "for (var k = 0; k < Length(a); k++) t = t * 10 + a[k]; return t; } r = B();",
         "54321"},
        {"var g = VarArrayCreate([0, -1], 12); var seen = \"\"; "
         "function Grow(&x, n) { SetLength(x, n); x[n - 1] = n; seen = seen + IntToStr(Length(g)); } "
         "function B() { var a = VarArrayCreate([0, 1], 12); a[0] = 4; for (var k = 1; k <= 3; k++) Grow(g, k); "
         "return a[0]; } r = IntToStr(B()) + \":\" + seen + \":\" + IntToStr(g[2]);",
         "4:012:3"},
    };
    for (const Case& c : cases) {
        const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"),
                                      [](TfsScript& s) { s.SetSyntaxType(QStringLiteral("JScript")); });
        EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
        EXPECT_EQ(o.raised, QString()) << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.source;
    }
    // The function runs in a frame from its first call: only Grow's first run, whose
    // element it writes is resolved then, goes outside one.
    const unsigned long long before = orv::script::vm::routineRunsOutsideFrames();
    const Outcome o = runIn("JScript",
                            "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } "
                            "function Build(n) { var a = VarArrayCreate([0, -1], 12); for (var i = 1; i <= n; i++) Grow(a, i); "
                            "var t = 0; for (i = 0; i < n; i++) t = t + a[i]; return t; } r = Build(50);");
    EXPECT_EQ(o.result, q("50"));
    // run() runs the program compiled, then through the statements, which count nothing.
    EXPECT_EQ(orv::script::vm::routineRunsOutsideFrames() - before, 1u);
}
