// A text passed by reference while a host property set fires an event of the script: the
// handler sees the variable as it was when the call began, and its change is written
// over when the call ends, kept when the call fails; in every language, compiled and
// through the statement objects, with and without a line handler.
#include "fixture.h"

#include "script/core/vm.h"

// Runs one script in four syntaxes, on both execution paths, with and without a line handler, and
// checks the single text `r` each run builds.
TEST_F(ScriptWindows, AnEventFiredInsideACallSeesTheTextPassedByReferenceAsItWas)
{
    struct Case {
        const char* language;
        const char* source;
    };
    // Each source runs `Add` twice. The first call succeeds. In the second, `RaiseException` fires
    // after the checkbox toggle but before the last append, and an empty except swallows it.
    const Case cases[] = {
        {"VoriroVoreva",
         "var g, seen, r: String; cb: TCheckBox; "
         "procedure Changed(Sender: TObject); begin seen := seen + g + '|'; g := g + 'E' end; "
         "procedure Add(var s: String; fail: Boolean); begin s := s + 'ab'; s := s + 'ab'; s := s + 'ab'; "
         "cb.IsChecked := not cb.IsChecked; if fail then RaiseException('x'); s := s + 'ab' end; "
         "begin cb := TCheckBox.Create(nil); cb.OnChange := @Changed; "
         "g := Copy('TTT', 1, 1); seen := ''; Add(g, False); r := g + '/' + seen; "
         "g := Copy('TTT', 1, 2); seen := ''; try Add(g, True) except end; r := r + ' ' + g + '/' + seen; cb.Free end."},
        {"JScript",
         "var g; var seen; var cb; function Changed(Sender) { seen = seen + g + \"|\"; g = g + \"E\"; } "
         "function Add(&s, fail) { s = s + \"ab\"; s = s + \"ab\"; s = s + \"ab\"; cb.IsChecked = !cb.IsChecked; "
         "if (fail) RaiseException(\"x\"); s = s + \"ab\"; } "
         "cb = TCheckBox.Create(nil); cb.OnChange = &Changed; "
         "g = Copy(\"TTT\", 1, 1); seen = \"\"; Add(g, false); r = g + \"/\" + seen; "
         "g = Copy(\"TTT\", 1, 2); seen = \"\"; try { Add(g, true); } except { } r = r + \" \" + g + \"/\" + seen; "
         "cb.Free();"},
        {"Z++Ovuvir",
         "string g, seen, r; TCheckBox cb; void Changed(TObject Sender) { seen = seen + g + \"|\"; g = g + \"E\"; } "
         "void Add(string &s, bool fail) { s = s + \"ab\"; s = s + \"ab\"; s = s + \"ab\"; cb.IsChecked = !cb.IsChecked; "
         "if (fail) RaiseException(\"x\"); s = s + \"ab\"; } "
         "{ cb = new TCheckBox(nil); cb.OnChange = &Changed; "
         "g = Copy(\"TTT\", 1, 1); seen = \"\"; Add(g, false); r = g + \"/\" + seen; "
         "g = Copy(\"TTT\", 1, 2); seen = \"\"; try { Add(g, true); } except { } r = r + \" \" + g + \"/\" + seen; "
         "cb.Free; }"},
        {"RadivEdurav",
         "Dim g, seen, cb\nSub Changed(Sender)\nseen = seen & g & \"|\"\ng = g & \"E\"\nEnd Sub\n"
         "Sub Add(ByRef s, fail)\ns = s & \"ab\"\ns = s & \"ab\"\ns = s & \"ab\"\ncb.IsChecked = Not cb.IsChecked\n"
         "If fail Then\nRaiseException(\"x\")\nEnd If\ns = s & \"ab\"\nEnd Sub\n"
         "cb = TCheckBox.Create(Nil)\ncb.OnChange = AddressOf Changed\n"
         "g = Copy(\"TTT\", 1, 1)\nseen = \"\"\nAdd(g, False)\nr = g & \"/\" & seen\n"
         "g = Copy(\"TTT\", 1, 2)\nseen = \"\"\nTry\nAdd(g, True)\nCatch\nEnd Try\nr = r & \" \" & g & \"/\" & seen\n"
         "cb.Free"},
    };
    // Four languages, two paths and two handler settings make sixteen runs, each with a fresh
    // script.
    for (const Case& c : cases)
        for (const bool compiled : {true, false})
            for (const bool lineHandler : {false, true}) {
                // The flag is set before the script is built, so this run takes the compiled path
                // when it is true and the plain one when it is false.
                orv::script::vm::setEnabled(compiled);
                orv::script::TfsScript s;
                s.AddRTTI();
                s.SetSyntaxType(QString::fromLatin1(c.language));
                // An empty handler is enough, because its presence alone is the variant under
                // test.
                if (lineHandler)
                    s.SetOnRunLine([](orv::script::TfsScript*, const QString&, const QString&) {});
                s.SetLines(orv::script::fsTextToLines(QString::fromUtf8(c.source)));
                ASSERT_TRUE(s.Compile()) << c.language << ": " << s.ErrorMsg().toStdString() << " at "
                                         << s.ErrorPos().toStdString();
                s.Execute();
                // First call: g is T, and `Add` appends ab three times to its own s. The toggle
                // runs `Changed`, which sees g still T (seen T|) and sets g to TE. The last ab
                // makes s Tabababab, and that overwrites g on return. Second call: g is TT, and
                // the handler sees TT and sets TTE. The raise skips the write-back, so g stays
                // TTE.
                EXPECT_EQ(text(s, "r").toStdString(), "Tabababab/T| TTE/TT|")
                    << c.language << (compiled ? " compiled" : " plain") << (lineHandler ? ", line handler" : "");
            }
    // The loops end with the flag false, so this puts it back to true for the tests that follow.
    orv::script::vm::setEnabled(true);
}
