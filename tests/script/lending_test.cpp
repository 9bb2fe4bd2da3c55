// A text passed by reference is copied in and written back when the call ends: whatever
// the script can see while the routine runs (code that a host call runs, an error, exit,
// recursion, a line handler set or not) it sees as if that were done, however the text
// grows meanwhile. The programs build their texts at run time, as a literal is never
// handed over to a parameter as it is.
#include "engine.h"

#include <memory>

using namespace orv::script;

using namespace scripttest;

namespace {

struct LendingCase {
    const char* language;
    const char* source;
    const char* result;
};

void expectLendingCase(const LendingCase& c, const Setup& more = {})
{
    const Outcome o = runEveryWay(q(c.source), QStringLiteral("r"), [&](TfsScript& s) {
        s.SetSyntaxType(QString::fromLatin1(c.language));
        if (more)
            more(s);
    });
    EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
    EXPECT_EQ(o.raised, QString()) << c.source;
    EXPECT_EQ(o.result, q(c.result)) << c.language << ": " << c.source;
}

// A host procedure that runs the script's routine Changed, as an event of a control the
// host changes would.
void notifyRunsChanged(TfsScript& script)
{
    TfsScript* s = &script;
    script.AddMethod(QStringLiteral("procedure Notify"),
                     TfsCallMethodNewEvent([s](TfsObject, TfsClass, const QString&, TfsMethodHelper*) {
                         s->CallFunction(QStringLiteral("Changed"), Value());
                         return Value::null();
                     }));
}

} // namespace

TEST(Lending, CodeRunByAHostCallSeesTheVariableAsItWasAndItsWriteIsKeptOnlyWhenTheCallFails)
{
    // The handler sees the text the call began with; the call's end writes the
    // parameter back over the handler's change, while a failed call leaves it.
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var g, seen, r: String; procedure Changed; begin seen := seen + g + '|'; g := g + 'E' end; "
         "procedure Add(var s: String; fail: Boolean); begin s := s + 'ab'; s := s + 'ab'; s := s + 'ab'; Notify; "
         "if fail then RaiseException('x'); s := s + 'ab' end; "
         "begin g := Copy('TTT', 1, 1); seen := ''; Add(g, False); r := g + '/' + seen; "
         "g := Copy('TTT', 1, 2); seen := ''; try Add(g, True) except end; r := r + ' ' + g + '/' + seen end.",
         "Tabababab/T| TTE/TT|"},
        {"JScript",
         "var g; var seen; function Changed() { seen = seen + g + \"|\"; g = g + \"E\"; } "
         "function Add(&s, fail) { s = s + \"ab\"; s = s + \"ab\"; s = s + \"ab\"; Notify(); "
         "if (fail) RaiseException(\"x\"); s = s + \"ab\"; } "
         "g = Copy(\"TTT\", 1, 1); seen = \"\"; Add(g, false); r = g + \"/\" + seen; "
         "g = Copy(\"TTT\", 1, 2); seen = \"\"; try { Add(g, true); } except { } r = r + \" \" + g + \"/\" + seen;",
         "Tabababab/T| TTE/TT|"},
        {"Z++Ovuvir",
         "string g, seen, r; void Changed() { seen = seen + g + \"|\"; g = g + \"E\"; } "
         "void Add(string &s, bool fail) { s = s + \"ab\"; s = s + \"ab\"; s = s + \"ab\"; Notify(); "
         "if (fail) RaiseException(\"x\"); s = s + \"ab\"; } "
         "{ g = Copy(\"TTT\", 1, 1); seen = \"\"; Add(g, false); r = g + \"/\" + seen; "
         "g = Copy(\"TTT\", 1, 2); seen = \"\"; try { Add(g, true); } except { } r = r + \" \" + g + \"/\" + seen; }",
         "Tabababab/T| TTE/TT|"},
        {"RadivEdurav",
         "Dim g, seen\nSub Changed()\nseen = seen & g & \"|\"\ng = g & \"E\"\nEnd Sub\n"
         "Sub Add(ByRef s, fail)\ns = s & \"ab\"\ns = s & \"ab\"\ns = s & \"ab\"\nNotify()\n"
         "If fail Then\nRaiseException(\"x\")\nEnd If\ns = s & \"ab\"\nEnd Sub\n"
         "g = Copy(\"TTT\", 1, 1)\nseen = \"\"\nAdd(g, False)\nr = g & \"/\" & seen\n"
         "g = Copy(\"TTT\", 1, 2)\nseen = \"\"\nTry\nAdd(g, True)\nCatch\nEnd Try\nr = r & \" \" & g & \"/\" & seen",
         "Tabababab/T| TTE/TT|"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c, notifyRunsChanged);
}

TEST(Lending, AFailedCallGivesTheVariableItsTextBack)
{
    // Calls that fail and calls that do not, in turn; a text handed on to a second
    // routine; a failure caught inside the routine that handed its parameter on.
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var t, r: String; i: Integer; "
         "procedure Add(var s: String; fail: Boolean); begin s := s + 'ab'; if fail then RaiseException('x'); "
         "s := s + 'cd' end; "
         "procedure Twice(var s: String; fail: Boolean); begin s := s + '<'; Add(s, fail); s := s + '>' end; "
         "procedure Caught(var s: String); begin s := s + '['; try Add(s, True) except end; s := s + ']' end; "
         "begin t := Copy('TTT', 1, 2); for i := 1 to 4 do try Add(t, i mod 2 = 1) except end; r := t; "
         "t := Copy('TTT', 1, 2); for i := 1 to 4 do try Twice(t, i mod 2 = 1) except end; r := r + ' ' + t; "
         "t := Copy('TTT', 1, 2); for i := 1 to 2 do Caught(t); r := r + ' ' + t end.",
         "TTabcdabcd TT<abcd><abcd> TT[][]"},
        {"JScript",
         "function Add(&s, fail) { s = s + \"ab\"; if (fail) RaiseException(\"x\"); s = s + \"cd\"; } "
         "function Twice(&s, fail) { s = s + \"<\"; Add(s, fail); s = s + \">\"; } "
         "function Caught(&s) { s = s + \"[\"; try { Add(s, true); } except { } s = s + \"]\"; } "
         "var t = Copy(\"TTT\", 1, 2); for (var i = 1; i <= 4; i++) try { Add(t, i % 2 == 1); } except { } r = t; "
         "t = Copy(\"TTT\", 1, 2); for (i = 1; i <= 4; i++) try { Twice(t, i % 2 == 1); } except { } r = r + \" \" + t; "
         "t = Copy(\"TTT\", 1, 2); for (i = 1; i <= 2; i++) Caught(t); r = r + \" \" + t;",
         "TTabcdabcd TT<abcd><abcd> TT[][]"},
        {"Z++Ovuvir",
         "string t, r; int i; void Add(string &s, bool fail) { s = s + \"ab\"; if (fail) RaiseException(\"x\"); "
         "s = s + \"cd\"; } "
         "void Twice(string &s, bool fail) { s = s + \"<\"; Add(s, fail); s = s + \">\"; } "
         "void Caught(string &s) { s = s + \"[\"; try { Add(s, true); } except { } s = s + \"]\"; } "
         "{ t = Copy(\"TTT\", 1, 2); for (i = 1; i <= 4; i++) try { Add(t, i % 2 == 1); } except { } r = t; "
         "t = Copy(\"TTT\", 1, 2); for (i = 1; i <= 4; i++) try { Twice(t, i % 2 == 1); } except { } r = r + \" \" + t; "
         "t = Copy(\"TTT\", 1, 2); for (i = 1; i <= 2; i++) Caught(t); r = r + \" \" + t; }",
         "TTabcdabcd TT<abcd><abcd> TT[][]"},
        {"RadivEdurav",
         "Dim t, i\nSub Add(ByRef s, fail)\ns = s & \"ab\"\nIf fail Then\nRaiseException(\"x\")\nEnd If\n"
         "s = s & \"cd\"\nEnd Sub\n"
         "Sub Twice(ByRef s, fail)\ns = s & \"<\"\nAdd(s, fail)\ns = s & \">\"\nEnd Sub\n"
         "t = Copy(\"TTT\", 1, 2)\nFor i = 1 To 4\nTry\nAdd(t, i Mod 2 = 1)\nCatch\nEnd Try\nNext\nr = t\n"
         "t = Copy(\"TTT\", 1, 2)\nFor i = 1 To 4\nTry\nTwice(t, i Mod 2 = 1)\nCatch\nEnd Try\nNext\nr = r & \" \" & t",
         "TTabcdabcd TT<abcd><abcd>"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c);
}

TEST(Lending, AnExitAndRecursionEndTheCallAsAnyEnd)
{
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var t, r: String; "
         "procedure Add(var s: String; k: Integer); begin s := s + IntToStr(k); if k = 0 then exit; "
         "Add(s, k - 1); s := s + '.' end; "
         "begin t := Copy('>>', 1, 1); Add(t, 3); Add(t, 0); r := t end.",
         ">3210...0"},
        {"Z++Ovuvir",
         "string t, r; void Add(string &s, int k) { s = s + IntToStr(k); if (k == 0) return; Add(s, k - 1); "
         "s = s + \".\"; } { t = Copy(\">>\", 1, 1); Add(t, 3); Add(t, 0); r = t; }",
         ">3210...0"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c);
}

TEST(Lending, AnAssignmentReadsItsVariableBeforeTheExpression)
{
    // F changes the variable on the way; the value read first is the one added to.
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var t, r: String; v: Variant; "
         "function F: String; begin t := t + 'X'; Result := 'y' end; "
         "function G: String; begin t := ''; Result := 'd' end; "
         "function H: String; begin v := 5; Result := 'y' end; "
         "begin t := 'a'; t := t + F(); r := t; t := Copy('abc', 1, 3); t := t + G(); r := r + ' ' + t; "
         "t := Copy('ab', 1, 1); t := t + F() + 'z'; r := r + ' ' + t; "
         "v := Copy('ab', 1, 1); v := v + H(); r := r + ' ' + v end.",
         "ay abcd ayz ay"},
        {"JScript",
         "var t; var v; function F() { t = t + \"X\"; return \"y\"; } function G() { t = \"\"; return \"d\"; } "
         "function H() { v = 5; return \"y\"; } "
         "t = \"a\"; t = t + F(); r = t; t = Copy(\"abc\", 1, 3); t += G(); r = r + \" \" + t; "
         "t = Copy(\"ab\", 1, 1); t = t + F() + \"z\"; r = r + \" \" + t; "
         "v = Copy(\"ab\", 1, 1); v += H(); r = r + \" \" + v;",
         "ay abcd ayz ay"},
        {"Z++Ovuvir",
         "string t, r; variant v; string F() { t = t + \"X\"; return \"y\"; } string G() { t = \"\"; return \"d\"; } "
         "string H() { v = 5; return \"y\"; } "
         "{ t = \"a\"; t = t + F(); r = t; t = Copy(\"abc\", 1, 3); t += G(); r = r + \" \" + t; "
         "t = Copy(\"ab\", 1, 1); t = t + F() + \"z\"; r = r + \" \" + t; "
         "v = Copy(\"ab\", 1, 1); v = v + H(); r = r + \" \" + v; }",
         "ay abcd ayz ay"},
        {"RadivEdurav",
         "Dim t, v\nFunction F()\nt = t & \"X\"\nReturn \"y\"\nEnd Function\n"
         "Function G()\nt = \"\"\nReturn \"d\"\nEnd Function\nFunction H()\nv = 5\nReturn \"y\"\nEnd Function\n"
         "t = \"a\"\nt = t + F()\nr = t\nt = Copy(\"abc\", 1, 3)\nt = t & G()\nr = r & \" \" & t\n"
         "t = Copy(\"ab\", 1, 1)\nt = t + F() + \"z\"\nr = r & \" \" & t\n"
         "v = Copy(\"ab\", 1, 1)\nv = v + H()\nr = r & \" \" & v",
         "ay abcd ayz ay"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c);
}

TEST(Lending, ACallFromARoutinesLocalsWritesItsParametersBackOnlyWhenItEnds)
{
    // Every argument passed by reference is a local of B: an Integer, a text and an array
    // together with one passed by value. A call that fails writes none of them back (the
    // array's growth and the element it changed included), one that ends writes all; an
    // argument passed twice takes the last parameter's value. B's first run resolves its
    // elements; the second runs in a frame of its own.
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var r: String; "
         "procedure P(var k: Integer; var s: String; var a: Variant; n: Integer; fail: Boolean); "
         "begin k := k + n; s := s + IntToStr(n); SetLength(a, Length(a) + 1); a[Length(a) - 1] := n; a[0] := 9; "
         "if fail then RaiseException('x') end; "
         "procedure Two(var x: String; var y: String); begin x := x + 'x'; y := y + 'y' end; "
         "function B: String; var k, i: Integer; s: String; a: Variant; begin k := 0; s := Copy('ss', 1, 1); "
         "a := VarArrayCreate([0, 0], 12); a[0] := 1; "
         "for i := 1 to 4 do try P(k, s, a, i, i mod 2 = 0) except end; "
         "Two(s, s); Result := IntToStr(k) + ' ' + s + ' ' + IntToStr(Length(a)) + ':' + IntToStr(a[0]) + IntToStr(a[2]) end; "
         "begin r := B; r := B end.",
         "4 s13y 3:93"},
        {"Z++Ovuvir",
         "string r; "
         "void P(int &k, string &s, variant &a, int n, bool fail) { k = k + n; s = s + IntToStr(n); "
         "SetLength(a, Length(a) + 1); a[Length(a) - 1] = n; a[0] = 9; if (fail) RaiseException(\"x\"); } "
         "void Two(string &x, string &y) { x = x + \"x\"; y = y + \"y\"; } "
         "string B() { int k, i; string s; variant a; k = 0; s = Copy(\"ss\", 1, 1); a = VarArrayCreate([0, 0], 12); "
         "a[0] = 1; for (i = 1; i <= 4; i++) try { P(k, s, a, i, i % 2 == 0); } except { } "
         "Two(s, s); return IntToStr(k) + \" \" + s + \" \" + IntToStr(Length(a)) + \":\" + IntToStr(a[0]) + IntToStr(a[2]); } "
         "{ r = B(); r = B(); }",
         "4 s13y 3:93"},
        // A function's value read in an expression, its text parameter a local.
        {"VoriroVoreva",
         "var r: String; function Take(var s: String; n: Integer): Integer; "
         "begin s := s + IntToStr(n); Result := Length(s) * 10 + n end; "
         "function B: String; var s: String; i, t: Integer; begin s := Copy('ss', 1, 1); t := 0; "
         "for i := 1 to 3 do t := t + Take(s, i); Result := IntToStr(t) + ' ' + s end; begin r := B; r := B end.",
         "96 s123"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c);
}

TEST(Lending, VariablesThatTakeAnyValueGoBackOnlyWhenTheCallEnds)
{
    // Variants and arrays of the main program passed by reference, from the main program
    // and from a function beside its own local: a call that fails writes none of them
    // back, one that ends writes all, the last of two parameters naming one variable wins.
    // A routine that names the variable itself changes the program's own, which the
    // parameter's value replaces when the call ends.
    const LendingCase cases[] = {
        {"VoriroVoreva",
         "var r: String; a, v: Variant; i: Integer; "
         "procedure P(var x: Variant; var t: Variant; n: Integer; fail: Boolean); "
         "begin SetLength(x, Length(x) + 1); x[Length(x) - 1] := n; x[0] := 9; t := t + IntToStr(n); "
         "if fail then RaiseException('x') end; "
         "procedure Two(var x: Variant; var y: Variant); begin x := x + 'x'; y := y + 'y' end; "
         "begin a := VarArrayCreate([0, 0], 12); a[0] := 1; v := 's'; "
         "for i := 1 to 4 do try P(a, v, i, i mod 2 = 0) except end; "
         "Two(v, v); r := v + ' ' + IntToStr(Length(a)) + ':' + IntToStr(a[0]) + IntToStr(a[2]) end.",
         "s13y 3:93"},
        {"VoriroVoreva",
         "var r: String; g: array of Integer; v: Variant; i: Integer; "
         "procedure Grow(var x: array of Integer; var t: Variant; n: Integer); "
         "begin SetLength(x, n); x[n - 1] := n; g[0] := g[0] + 10; t := t + 'a'; v := v + 'b' end; "
         "begin SetLength(g, 1); g[0] := 0; v := ''; for i := 2 to 6 do Grow(g, v, i); "
         "r := IntToStr(Length(g)) + ':' + IntToStr(g[0]) + IntToStr(g[5]) + ' ' + v end.",
         "6:06 aaaaa"},
        {"Z++Ovuvir",
         "variant g; string r; "
         "void P(variant &x, variant &y, int n) { SetLength(x, Length(x) + 1); x[Length(x) - 1] = n; y = y + IntToStr(n); } "
         "string B() { variant s; int i; s = \"s\"; for (i = 1; i <= 3; i++) P(g, s, i); "
         "return s + \" \" + IntToStr(Length(g)) + \":\" + IntToStr(g[3]); } "
         "{ g = VarArrayCreate([0, 0], 12); g[0] = 7; r = B(); r = r + \" \" + B(); }",
         "s123 4:3 s123 7:3"},
        // Handed again from inside the routine: the activations further up write only the
        // values back.
        {"VoriroVoreva",
         "var r: String; v: Variant; "
         "procedure Rec(var t: Variant; n: Integer); begin t := t + IntToStr(n); "
         "if n > 0 then begin Rec(v, n - 1); t := t + '(' + v + ')' end end; begin v := 'v'; Rec(v, 2); r := v end.",
         "v2(v1(v0))"},
    };
    for (const LendingCase& c : cases)
        expectLendingCase(c);
}

TEST(Lending, AHostCallWithFewerArgumentsFindsWhatACallFromLocalsLeft)
{
    // The routine's outermost activation, called from a function's locals, leaves its
    // parameters' last values where a later call from the host, given none, finds them.
    QString answers[2];
    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        TfsScript s;
        s.AddRTTI();
        s.SetLines(fsTextToLines(q("var r: Integer; "
                                   "function Q(var k: Integer; n: Integer): Integer; begin k := k + n; Result := k * 10 + n end; "
                                   "function B: Integer; var j: Integer; begin j := 1; Q(j, 3); Q(j, 2); Result := j end; "
                                   "begin r := B end.")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString();
        s.Execute();
        EXPECT_EQ(s.Variables(QStringLiteral("r")).toInt(), 6) << compiled;
        answers[compiled] = s.CallFunction(QStringLiteral("Q"), Value::createArray({{0, -1}})).toString();
    }
    orv::script::vm::setEnabled(true);
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[0], q("82"));
}

TEST(Lending, CallsDeeperThanTheThreadsBlockOfFramesLendAndGiveBackAsAnyOther)
{
    // A routine with many locals and an expression that needs many registers besides,
    // recursing 800 deep with an array, a text and an Integer handed on from its own
    // parameters: the deeper frames no longer fit the thread's block of registers and go
    // on the machine's stack. Each grows by one at every level; when the deepest one
    // fails, every level fails and nothing comes back.
    QString locals, chain, nested;
    for (int i = 0; i < 60; ++i) {
        locals += QStringLiteral("%1v%2").arg(i ? QStringLiteral(", ") : QString()).arg(i);
        chain += i ? QStringLiteral("v%1 := v%2; ").arg(i).arg(i - 1) : QStringLiteral("v0 := n; ");
        nested += QStringLiteral("(v%1 - n + ").arg(i);
    }
    nested += QStringLiteral("0") + QString(60, QLatin1Char(')'));
    for (const bool fails : {false, true}) {
        const QString source =
            QStringLiteral(
                "var r: String; "
                "procedure Down(var a: array of Integer; var s: String; var t: Integer; n: Integer); var %1: Integer; "
                "begin %2SetLength(a, Length(a) + 1); a[Length(a) - 1] := n mod 7; s := s + 'x'; "
                "t := t + 1 + %3; if n > 0 then Down(a, s, t, n - 1) else t := t div %4 end; "
                "function Run: String; var a: array of Integer; s, e: String; t, i, sum: Integer; "
                "begin SetLength(a, 0); s := ''; e := ''; t := 0; try Down(a, s, t, 800) except e := ExceptionMessage end; "
                "sum := 0; for i := 0 to Length(a) - 1 do sum := sum + a[i]; "
                "Result := IntToStr(Length(a)) + ' ' + IntToStr(Length(s)) + ' ' + IntToStr(t) + ' ' + IntToStr(sum) "
                "+ ' ' + e end; "
                "begin r := Run end.")
                .arg(locals, chain, nested, fails ? QStringLiteral("n") : QStringLiteral("1"));
        const QByteArray utf8 = source.toUtf8();
        expectLendingCase({"VoriroVoreva", utf8.constData(), fails ? "0 0 0 0 Division by zero" : "801 801 801 2397 "});
    }
}
