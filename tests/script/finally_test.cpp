// A finally part runs whole whatever left its protected part, and afterwards that way out
// goes on as it began; loops of the finally part keep their own break and continue. Every
// program runs compiled and through its statement objects (engine.h), in each language
// that has the construct.
#include "engine.h"

using namespace orv::script;

using namespace scripttest;

namespace {

struct FinallyCase {
    const char* language;
    const char* source;
    const char* result;
    const char* raised = "";
};

void expectFinallyCases(std::initializer_list<FinallyCase> cases)
{
    for (const FinallyCase& c : cases) {
        const Outcome o = runCompiledIn(c.language, c.source);
        EXPECT_EQ(o.raised, q(c.raised)) << c.language << ": " << c.source;
        EXPECT_EQ(o.result, q(c.result)) << c.language << ": " << c.source;
    }
}

} // namespace

TEST(Finally, RunsWholeAfterBreakOrContinue)
{
    expectFinallyCases({
        {"VoriroVoreva",
         "var i: Integer; r: String; begin r := ''; for i := 1 to 2 do try continue; finally r := r + 'a'; "
         "r := r + 'b' end; end.",
         "abab"},
        {"VoriroVoreva",
         "var i: Integer; r: String; begin r := ''; for i := 1 to 2 do try break; finally r := r + 'a'; "
         "r := r + 'b' end; end.",
         "ab"},
        {"Z++Ovuvir",
         "int i; string r; { r = \"\"; for (i = 1; i <= 2; i++) try { continue; } finally { r = r + \"a\"; "
         "r = r + \"b\"; } }",
         "abab"},
        {"JScript",
         "r = \"\"; for (var i = 1; i <= 2; i++) try { continue; } finally { r = r + \"a\"; r = r + \"b\"; }", "abab"},
        {"RadivEdurav",
         "Dim i\nr = \"\"\nFor i = 1 To 2\nTry\nContinue\nFinally\nr = r & \"a\"\nr = r & \"b\"\nEnd Try\nNext",
         "abab"},
        {"RadivEdurav",
         "Dim i\nr = \"\"\nFor i = 1 To 2\nTry\nBreak\nFinally\nr = r & \"a\"\nr = r & \"b\"\nEnd Try\nNext", "ab"},
        // While and repeat loops, and two finally parts on the way out.
        {"VoriroVoreva",
         "var n: Integer; r: String; begin r := ''; n := 0; while n < 3 do begin n := n + 1; try try "
         "if n = 2 then continue; r := r + IntToStr(n); finally r := r + 'i'; r := r + 'j' end; finally "
         "r := r + 'o'; r := r + '.' end; r := r + '|' end; end.",
         "1ijo.|ijo.3ijo.|"},
        {"VoriroVoreva",
         "var n: Integer; r: String; begin r := ''; n := 0; repeat n := n + 1; try if n = 2 then break; "
         "finally r := r + IntToStr(n); r := r + ';' end; until n = 5; end.",
         "1;2;"},
    });
}

TEST(Finally, LoopsInsideTheFinallyPartKeepTheProtectedPartsWayOut)
{
    expectFinallyCases({
        // The break of the protected part leaves the outer loop once the finally part's
        // loop is done.
        {"VoriroVoreva",
         "var i, j: Integer; r: String; begin r := ''; for i := 1 to 3 do try r := r + IntToStr(i); break; "
         "finally for j := 1 to 2 do r := r + 'f' end; end.",
         "1ff"},
        {"Z++Ovuvir",
         "int i, j; string r; { r = \"\"; for (i = 1; i <= 3; i++) try { r = r + IntToStr(i); break; } finally "
         "{ for (j = 1; j <= 2; j++) r = r + \"f\"; } }",
         "1ff"},
        {"JScript",
         "r = \"\"; for (var i = 1; i <= 3; i++) try { r = r + IntToStr(i); break; } finally { "
         "for (var j = 1; j <= 2; j++) r = r + \"f\"; }",
         "1ff"},
        {"RadivEdurav",
         "Dim i, j\nr = \"\"\nFor i = 1 To 3\nTry\nr = r & i\nBreak\nFinally\nFor j = 1 To 2\nr = r & \"f\"\nNext\n"
         "End Try\nNext",
         "1ff"},
        // A loop that would run for ever when the break were lost: counted instead.
        {"VoriroVoreva",
         "var n, j: Integer; r: String; begin n := 0; while n < 100 do try n := n + 1; break; finally "
         "for j := 1 to 1 do ; end; r := IntToStr(n); end.",
         "1"},
        {"Z++Ovuvir",
         "int n, j; string r; { n = 0; while (n < 100) try { n = n + 1; break; } finally { for (j = 1; j <= 1; j++) ; } "
         "r = IntToStr(n); }",
         "1"},
        {"JScript",
         "var n = 0; while (n < 100) try { n = n + 1; break; } finally { for (var j = 1; j <= 1; j++) {} } "
         "r = IntToStr(n);",
         "1"},
        {"RadivEdurav",
         "Dim n, j\nn = 0\nWhile n < 100\nTry\nn = n + 1\nBreak\nFinally\nFor j = 1 To 1\nNext\nEnd Try\nWend\n"
         "r = n",
         "1"},
        // Continue: what follows the try in the loop's body is passed over.
        {"VoriroVoreva",
         "var i, j: Integer; r: String; begin r := ''; for i := 1 to 3 do begin try if i = 2 then continue; "
         "finally for j := 1 to 1 do ; end; r := r + IntToStr(i) end; end.",
         "13"},
        {"Z++Ovuvir",
         "int i, j; string r; { r = \"\"; for (i = 1; i <= 3; i++) { try { if (i == 2) continue; } finally "
         "{ for (j = 1; j <= 1; j++) ; } r = r + IntToStr(i); } }",
         "13"},
        {"JScript",
         "r = \"\"; for (var i = 1; i <= 3; i++) { try { if (i == 2) continue; } finally { "
         "for (var j = 1; j <= 1; j++) {} } r = r + IntToStr(i); }",
         "13"},
        {"RadivEdurav",
         "Dim i, j\nr = \"\"\nFor i = 1 To 3\nTry\nIf i = 2 Then Continue\nFinally\nFor j = 1 To 1\nNext\nEnd Try\n"
         "r = r & i\nNext",
         "13"},
        // The finally part's own break and continue stay in its loop.
        {"VoriroVoreva",
         "var i, j: Integer; r: String; begin r := ''; for i := 1 to 2 do try r := r + 'p'; finally "
         "for j := 1 to 5 do begin if j = 2 then continue; if j = 3 then break; r := r + 'f' end; r := r + '.' end; "
         "end.",
         "pf.pf."},
        // Exit through a finally part whose loop runs, inside a routine.
        {"VoriroVoreva",
         "var r: String; procedure P; var j: Integer; begin try r := r + '1'; exit; r := 'no' finally "
         "for j := 1 to 2 do r := r + 'f'; r := r + '.' end; r := 'no' end; begin r := ''; P; r := r + '2' end.",
         "1ff.2"},
        // An error passes a finally part with a loop on to its handler.
        {"VoriroVoreva",
         "var i, j: Integer; r: String; begin r := ''; try for i := 1 to 3 do try RaiseException('x'); finally "
         "for j := 1 to 2 do r := r + 'f' end; r := 'no' except r := r + ExceptionMessage end; end.",
         "ffx"},
        // An error in the finally part ends the way out the protected part began: the
        // handler and what follows it run whole.
        {"VoriroVoreva",
         "var r: String; begin r := ''; try try break finally RaiseException('x') end except r := r + 'a'; "
         "r := r + 'b' end; r := r + 'c' end.",
         "abc"},
    });
}

TEST(Finally, AnErrorKeepsThePlaceWhereItAroseWhenTheFinallyPartHandlesOneOfItsOwn)
{
    // The division fails on line 3, column 5; the finally part raises and handles an
    // error of its own on the way out. Both paths report the division's place.
    const Outcome o = run(q("var i: Integer; r: String;\nbegin i := 0; r := '';\n  try\n    i := 1 div i;\n"
                            "  finally\n    try RaiseException('inner') except r := r + 'h' end;\n  end;\nend."));
    EXPECT_EQ(o.raised, q("Division by zero"));
    EXPECT_EQ(o.raisedAt, q("4:5"));
    EXPECT_EQ(o.result, q("h"));

    // The same inside a routine called from a loop.
    const Outcome routine = run(q("var r: String; k: Integer;\nprocedure P;\nvar i: Integer;\nbegin i := 0;\n  try\n"
                                  "    i := 1 div i;\n  finally\n    try RaiseException('inner') except r := r + 'h' end;\n"
                                  "  end;\nend;\nbegin r := ''; for k := 1 to 2 do P; end."));
    EXPECT_EQ(routine.raised, q("Division by zero"));
    EXPECT_EQ(routine.raisedAt, q("6:5"));
    EXPECT_EQ(routine.result, q("h"));

    const Outcome basic = runCompiledIn("RadivEdurav", "Dim i\ni = 0\nr = \"\"\nTry\n  i = 1 \\ i\nFinally\n"
                                                       "  Try\n    RaiseException(\"inner\")\n  Catch\n    r = r & \"h\"\n"
                                                       "  End Try\nEnd Try");
    EXPECT_EQ(basic.raised, q("Division by zero"));
    EXPECT_EQ(basic.raisedAt, q("5:3"));
    EXPECT_EQ(basic.result, q("h"));
}

TEST(BasicFor, AStepThatDoesNotCompareWithZeroFailsBeforeTheLoopsLine)
{
    // The direction is fixed with the bounds, before the loop's line is reported.
    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        TfsScript s;
        s.AddRTTI();
        s.SetSyntaxType(QStringLiteral("RadivEdurav"));
        s.SetLines(fsTextToLines(q("r = \"\"\nFor i = 1 To 9 Step r\nr = r & i\nNext")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString();
        QStringList lines;
        s.SetOnRunLine([&](TfsScript*, const QString&, const QString& pos) { lines << pos; });
        QString raised;
        try {
            s.Execute();
        } catch (const orv::platform::Exception& e) {
            raised = e.message();
        }
        s.SetOnRunLine(nullptr);
        EXPECT_EQ(raised, q("Could not convert variant of type (UnicodeString) into type (Double)")) << compiled;
        EXPECT_EQ(lines, QStringList{QStringLiteral("1:1")}) << compiled;
    }
    orv::script::vm::setEnabled(true);
}
