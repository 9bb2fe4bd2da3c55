// The script engine against Lua 5.4, both embedded in this program and measured in the
// same run. Each shape is a program in one of the engine's languages and its Lua twin;
// both leave a result that must agree. Each is run for at least half a second per
// round, ours and Lua's rounds interleaved, and the ratio's median and spread go out as a
// figure (goal: at most 2); each shape runs in a process of its own, so it measures the
// same whatever ran before it. Texts built in loops are also run at twice the count: the
// time may at most double (within 30%); so is a script filling a list box, and a handler
// making and freeing controls. Texts and arrays grown a piece a call are compared with
// their twins at 400,000 pieces, and also timed at 50,000: one call may take at most twice
// as long at the larger count. Then the compile time per simple statement (goal: at most
// 10 microseconds) and that of the report's expression-cache functions.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "common/figures.h"
#include "platform/core/reusedmemory.h"
#include "script/bridges/register.h"
#include "script/core/script.h"

using namespace orv::script;

using orv::script::Value;

namespace {

// Number of passes in compileSpeed and cacheCompile, whose best (least) time is kept, and the
// default count of runs in the profiler mode of main when no count is given.
constexpr int kRuns = 5;
// Count of rounds handed to orv::bench::interleave in measure, listBoxFill and controlsInAHandler:
// each contender is timed once a round, in turn with the others, and the medians and spreads come
// from those round samples.
constexpr int kRounds = 5;
// The least time of one contender's round: shorter rounds move with the scheduler's noise.
constexpr double kLeast = 0.5;

// Program checked once by checkResults before any timing: it must leave s, n and t in its
// variables, read by name after Execute, so renaming any of them breaks the check.
const char* const kProgram =
    "var i, s, n: Integer; a: array[0..999] of Integer; t: String; "
    "function Fib(k: Integer): Integer; begin if k < 2 then Result := k else Result := Fib(k - 1) + Fib(k - 2); end; "
    "begin for i := 0 to 999 do a[i] := i; s := 0; for i := 1 to 10000000 do s := (s + a[i mod 1000] * 3) mod 1000003; "
    "n := Fib(27); t := ''; for i := 1 to 50000 do t := t + Chr(65 + i mod 26); end.";

// Lua twin of kProgram: it returns s, n and t in that order, so checkResults finds them at stack
// slots -3, -2 and -1 after runLua asks for three results.
const char* const kLuaProgram =
    "local i, s, n, t local a = {} "
    "local function Fib(k) if k < 2 then return k else return Fib(k - 1) + Fib(k - 2) end end "
    "for i = 0, 999 do a[i] = i end s = 0 for i = 1, 10000000 do s = (s + a[i % 1000] * 3) % 1000003 end "
    "n = Fib(27) t = '' for i = 1, 50000 do t = t .. string.char(65 + i % 26) end "
    "return s, n, t";

// One benchmark shape: a script of ours in one language and its Lua twin, both yielding the value
// sameResult compares. The same name appears once per language, and measure prints it as name plus
// language.
struct Part {
    const char* name;
    // Syntax name handed through compile to SetSyntaxType; it also filters parts when a language
    // is given on the command line.
    const char* language;
    // A count written as the literal 200000 is rewritten by withCount, so sources that should
    // scale must spell their count exactly so.
    const char* script; // leaves its result in r
    // Run by runLua with one result asked for; that single value is left on the stack for
    // sameResult.
    const char* lua;    // returns its result
};

// First in allParts, so these shapes take the lowest indexes of "shape <n>". All run in Twin mode;
// those named "text…" whose script holds 200000 (text chain, text join, text append, text join
// chain) are also run at twice their count, while text building, written with 50000, is only
// compared with Lua.
const Part kParts[] = {
    {"loop", "VoriroVoreva",
     "var i, s, r: Integer; a: array[0..999] of Integer; "
     "begin for i := 0 to 999 do a[i] := i; s := 0; "
     "for i := 1 to 10000000 do s := (s + a[i mod 1000] * 3) mod 1000003; r := s; end.",
     "local i, s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 10000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"recursion", "VoriroVoreva",
     "var r: Integer; "
     "function Fib(k: Integer): Integer; begin if k < 2 then Result := k else Result := Fib(k - 1) + Fib(k - 2); end; "
     "begin r := Fib(32); end.",
     "local function Fib(k) if k < 2 then return k else return Fib(k - 1) + Fib(k - 2) end end "
     "return Fib(32)"},
    {"text building", "VoriroVoreva",
     "var i: Integer; r: String; begin r := ''; for i := 1 to 50000 do r := r + Chr(65 + i mod 26); end.",
     "local i, t t = '' for i = 1, 50000 do t = t .. string.char(65 + i % 26) end return t"},
    {"extended loop", "VoriroVoreva",
     "var i: Integer; x, r: Extended; begin r := 0; x := 0.5; "
     "for i := 1 to 5000000 do begin x := x * 0.999999 + 0.25; r := r + x / i - 0.5 * x; end; end.",
     "local r, x = 0.0, 0.5 for i = 1, 5000000 do x = x * 0.999999 + 0.25 r = r + x / i - 0.5 * x end return r"},
    {"jscript for", "JScript",
     "var s = 0; for (var i = 0; i < 10000000; i++) { s = s + i % 7; } r = s;",
     "local s = 0 for i = 0, 9999999 do s = s + i % 7 end return s"},
    {"var parameter", "VoriroVoreva",
     "var i, r: Integer; procedure AddTo(var a: Integer; b: Integer); begin a := a + b; end; "
     "begin r := 0; for i := 1 to 2000000 do AddTo(r, i mod 7); end.",
     "local function addTo(a, b) return a + b end local r = 0 for i = 1, 2000000 do r = addTo(r, i % 7) end return r"},
    {"variants", "VoriroVoreva",
     "var i: Integer; s, x, r: Variant; begin s := 0; "
     "for i := 1 to 5000000 do begin x := i mod 10; s := s + x * 2 - 1; end; r := s; end.",
     "local s = 0 for i = 1, 5000000 do local x = i % 10 s = s + x * 2 - 1 end return s"},
    {"while loop", "VoriroVoreva",
     "var i, s, r: Integer; begin i := 0; s := 0; while i < 5000000 do begin s := s + i mod 7; i := i + 1; end; "
     "r := s; end.",
     "local i, s = 0, 0 while i < 5000000 do s = s + i % 7 i = i + 1 end return s"},
    {"string functions", "VoriroVoreva",
     "var i, r: Integer; t, u: String; begin r := 0; for i := 1 to 300000 do begin t := 'abc' + IntToStr(i); "
     "u := UpperCase(Copy(t, 2, 4)); r := r + Pos('C', u) + Length(u); end; end.",
     "local n = 0 for i = 1, 300000 do local t = 'abc' .. tostring(i) local u = string.upper(string.sub(t, 2, 5)) "
     "n = n + (string.find(u, 'C', 1, true) or 0) + #u end return n"},
    {"string list", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; "
     "for i := 1 to 200000 do l.Add(IntToStr((i * 7919) mod 200003)); l.Sort; r := 0; "
     "for i := 1 to 20 do r := r + l.IndexOf(IntToStr(i * 9973)); l.Free; end.",
     "local l = {} for i = 1, 200000 do l[#l + 1] = tostring((i * 7919) % 200003) end table.sort(l) "
     "local function indexOf(t, s) for k = 1, #t do if t[k] == s then return k - 1 end end return -1 end "
     "local n = 0 for i = 1, 20 do n = n + indexOf(l, tostring(i * 9973)) end return n"},
    {"loop zpp", "Z++Ovuvir",
     "int i, s, r; int a[1000]; { for (i = 0; i < 1000; i++) a[i] = i; s = 0; "
     "for (i = 1; i <= 10000000; i++) s = (s + a[i % 1000] * 3) % 1000003; r = s; }",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 10000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"recursion zpp", "Z++Ovuvir",
     "int r; int fib(int k) { if (k < 2) return k; else return fib(k - 1) + fib(k - 2); } { r = fib(32); }",
     "local function Fib(k) if k < 2 then return k else return Fib(k - 1) + Fib(k - 2) end end "
     "return Fib(32)"},
    {"loop radiv", "RadivEdurav",
     "Dim i As Integer, s As Integer, a[1000]\nFor i = 0 To 999\na[i] = i\nNext\ns = 0\n"
     "For i = 1 To 10000000\ns = (s + a[i Mod 1000] * 3) Mod 1000003\nNext\nr = s",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 10000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"recursion radiv", "RadivEdurav",
     "Function Fib(k As Integer) As Integer\nIf k < 2 Then\nReturn k\nEnd If\nReturn Fib(k - 1) + Fib(k - 2)\n"
     "End Function\nr = Fib(32)",
     "local function Fib(k) if k < 2 then return k else return Fib(k - 1) + Fib(k - 2) end end "
     "return Fib(32)"},
    {"loop jscript", "JScript",
     "var a[1000]; for (var i = 0; i < 1000; i++) a[i] = i; var s = 0; "
     "for (i = 1; i <= 10000000; i++) s = (s + a[i % 1000] * 3) % 1000003; r = s;",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 10000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"recursion jscript", "JScript",
     "function fib(k) { if (k < 2) return k; return fib(k - 1) + fib(k - 2); } r = fib(32);",
     "local function Fib(k) if k < 2 then return k else return Fib(k - 1) + Fib(k - 2) end end "
     "return Fib(32)"},
    // Shapes report scripts are written in.
    {"case integer", "VoriroVoreva",
     "var i, r: Integer; begin r := 0; for i := 1 to 3000000 do case i mod 7 of 0: r := r + 1; 1: r := r + 3; "
     "2, 3: r := r - 1; 4..5: r := r + 2; else r := r + 5; end; end.",
     "local r = 0 for i = 1, 3000000 do local k = i % 7 if k == 0 then r = r + 1 elseif k == 1 then r = r + 3 "
     "elseif k == 2 or k == 3 then r = r - 1 elseif k >= 4 and k <= 5 then r = r + 2 else r = r + 5 end end return r"},
    {"case integer", "JScript",
     "var r = 0; for (var i = 1; i <= 3000000; i++) { switch (i % 7) { case 0: r = r + 1; case 1: r = r + 3; "
     "case 2, 3: r = r - 1; case 4..5: r = r + 2; default: r = r + 5; } }",
     "local r = 0 for i = 1, 3000000 do local k = i % 7 if k == 0 then r = r + 1 elseif k == 1 then r = r + 3 "
     "elseif k == 2 or k == 3 then r = r - 1 elseif k >= 4 and k <= 5 then r = r + 2 else r = r + 5 end end return r"},
    {"case integer", "RadivEdurav",
     "Dim i, s\ns = 0\nFor i = 1 To 3000000\nSelect Case i Mod 7\nCase 0: s = s + 1\nCase 1: s = s + 3\n"
     "Case 2, 3: s = s - 1\nCase 4..5: s = s + 2\nCase Else: s = s + 5\nEnd Select\nNext\nr = s",
     "local r = 0 for i = 1, 3000000 do local k = i % 7 if k == 0 then r = r + 1 elseif k == 1 then r = r + 3 "
     "elseif k == 2 or k == 3 then r = r - 1 elseif k >= 4 and k <= 5 then r = r + 2 else r = r + 5 end end return r"},
    {"case string", "VoriroVoreva",
     "var i, r: Integer; t: String; begin r := 0; for i := 1 to 1000000 do begin t := Chr(65 + i mod 5); "
     "case t of 'A': r := r + 1; 'B': r := r + 2; 'C', 'D': r := r + 3; else r := r - 1; end; end; end.",
     "local r = 0 for i = 1, 1000000 do local t = string.char(65 + i % 5) if t == 'A' then r = r + 1 "
     "elseif t == 'B' then r = r + 2 elseif t == 'C' or t == 'D' then r = r + 3 else r = r - 1 end end return r"},
    {"exception raised", "VoriroVoreva",
     "var i, r: Integer; begin r := 0; for i := 1 to 300000 do try if i mod 10 = 0 then RaiseException('x'); "
     "r := r + 1; except r := r + 2; end; end.",
     "local r = 0 local function body(i) if i % 10 == 0 then error('x') end r = r + 1 end "
     "for i = 1, 300000 do if not pcall(body, i) then r = r + 2 end end return r"},
    {"exception none", "VoriroVoreva",
     "var i, r: Integer; begin r := 0; for i := 1 to 2000000 do try r := r + i mod 3; except r := 0; end; end.",
     "local r = 0 local function body(i) r = r + i % 3 end "
     "for i = 1, 2000000 do if not pcall(body, i) then r = 0 end end return r"},
    {"string parameters", "VoriroVoreva",
     "var i, r: Integer; s: String; function F(a, b: String): Integer; begin Result := Length(a) + Length(b); end; "
     "begin r := 0; s := 'abcdef'; for i := 1 to 2000000 do r := r + F(s, 'xy'); end.",
     "local function F(a, b) return #a + #b end local r, s = 0, 'abcdef' "
     "for i = 1, 2000000 do r = r + F(s, 'xy') end return r"},
    {"format", "VoriroVoreva",
     "var i, r: Integer; t, u: String; begin r := 0; for i := 1 to 300000 do begin t := Format('%d-%s', [i, 'ab']); "
     "u := FloatToStr(i / 4 + 0.1); r := r + Length(t) + Length(u); end; end.",
     "local r = 0 for i = 1, 300000 do local t = string.format('%d-%s', i, 'ab') "
     "local u = string.format('%.15g', i / 4 + 0.1) r = r + #t + #u end return r"},
    {"two-dimensional array", "VoriroVoreva",
     "var i, j, k, r: Integer; a: array[0..99, 0..99] of Integer; begin "
     "for i := 0 to 99 do for j := 0 to 99 do a[i, j] := 0; "
     "for k := 1 to 50 do for i := 0 to 99 do for j := 0 to 99 do a[i, j] := (a[i, j] + i * j + k) mod 1000; "
     "r := 0; for i := 0 to 99 do for j := 0 to 99 do r := r + a[i, j]; end.",
     "local a = {} for i = 0, 99 do a[i] = {} for j = 0, 99 do a[i][j] = 0 end end "
     "for k = 1, 50 do for i = 0, 99 do local row = a[i] for j = 0, 99 do row[j] = (row[j] + i * j + k) % 1000 end end end "
     "local r = 0 for i = 0, 99 do for j = 0, 99 do r = r + a[i][j] end end return r"},
    {"nested loops", "VoriroVoreva",
     "var i, j, r: Integer; begin r := 0; i := 0; repeat j := 0; while j < 1000 do begin r := r + j mod 3; "
     "j := j + 1; end; i := i + 1; until i = 3000; end.",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = r + j % 3 j = j + 1 end i = i + 1 until i == 3000 "
     "return r"},
    {"boolean logic", "VoriroVoreva",
     "var i, r: Integer; b: Boolean; begin r := 0; for i := 1 to 3000000 do begin "
     "b := (i mod 3 = 0) or ((i mod 5 = 0) and not (i mod 7 = 0)); if b then r := r + 1; end; end.",
     "local r = 0 for i = 1, 3000000 do local b = (i % 3 == 0) or ((i % 5 == 0) and not (i % 7 == 0)) "
     "if b then r = r + 1 end end return r"},
    {"many parameters", "VoriroVoreva",
     "var i, r: Integer; function F(a, b, c, d, e, f: Integer): Integer; begin Result := a + b - c + d - e + f; end; "
     "begin r := 0; for i := 1 to 2000000 do r := r + F(i mod 9, 1, 2, 3, 4, i mod 5); end.",
     "local function F(a, b, c, d, e, f) return a + b - c + d - e + f end local r = 0 "
     "for i = 1, 2000000 do r = r + F(i % 9, 1, 2, 3, 4, i % 5) end return r"},
    // The call and exception shapes in the other languages, with their own try forms.
    {"exception raised", "JScript",
     "var t = 0; for (var i = 1; i <= 300000; i++) { try { if (i % 10 == 0) RaiseException(\"x\"); t = t + 1; } "
     "except { t = t + 2; } } r = t;",
     "local r = 0 local function body(i) if i % 10 == 0 then error('x') end r = r + 1 end "
     "for i = 1, 300000 do if not pcall(body, i) then r = r + 2 end end return r"},
    {"exception raised", "RadivEdurav",
     "Dim i As Integer, s As Integer\ns = 0\nFor i = 1 To 300000\nTry\nIf i Mod 10 = 0 Then\nRaiseException(\"x\")\n"
     "End If\ns = s + 1\nCatch\ns = s + 2\nEnd Try\nNext\nr = s",
     "local r = 0 local function body(i) if i % 10 == 0 then error('x') end r = r + 1 end "
     "for i = 1, 300000 do if not pcall(body, i) then r = r + 2 end end return r"},
    {"exception raised", "Z++Ovuvir",
     "int i, r; { r = 0; for (i = 1; i <= 300000; i++) { try { if (i % 10 == 0) RaiseException(\"x\"); r = r + 1; } "
     "except { r = r + 2; } } }",
     "local r = 0 local function body(i) if i % 10 == 0 then error('x') end r = r + 1 end "
     "for i = 1, 300000 do if not pcall(body, i) then r = r + 2 end end return r"},
    {"exception none", "JScript",
     "var t = 0; for (var i = 1; i <= 2000000; i++) { try { t = t + i % 3; } except { t = 0; } } r = t;",
     "local r = 0 local function body(i) r = r + i % 3 end "
     "for i = 1, 2000000 do if not pcall(body, i) then r = 0 end end return r"},
    {"exception none", "RadivEdurav",
     "Dim i As Integer, s As Integer\ns = 0\nFor i = 1 To 2000000\nTry\ns = s + i Mod 3\nCatch\ns = 0\nEnd Try\nNext\n"
     "r = s",
     "local r = 0 local function body(i) r = r + i % 3 end "
     "for i = 1, 2000000 do if not pcall(body, i) then r = 0 end end return r"},
    {"exception none", "Z++Ovuvir",
     "int i, r; { r = 0; for (i = 1; i <= 2000000; i++) { try { r = r + i % 3; } except { r = 0; } } }",
     "local r = 0 local function body(i) r = r + i % 3 end "
     "for i = 1, 2000000 do if not pcall(body, i) then r = 0 end end return r"},
    {"string parameters", "JScript",
     "function F(a, b) { return Length(a) + Length(b); } var t = 0; var s = \"abcdef\"; "
     "for (var i = 1; i <= 2000000; i++) t = t + F(s, \"xy\"); r = t;",
     "local function F(a, b) return #a + #b end local r, s = 0, 'abcdef' "
     "for i = 1, 2000000 do r = r + F(s, 'xy') end return r"},
    {"string parameters", "RadivEdurav",
     "Function F(a As String, b As String) As Integer\nReturn Length(a) + Length(b)\nEnd Function\n"
     "Dim i As Integer, s As Integer, t As String\ns = 0\nt = \"abcdef\"\nFor i = 1 To 2000000\ns = s + F(t, \"xy\")\nNext\n"
     "r = s",
     "local function F(a, b) return #a + #b end local r, s = 0, 'abcdef' "
     "for i = 1, 2000000 do r = r + F(s, 'xy') end return r"},
    {"string parameters", "Z++Ovuvir",
     "int i, r; string s; int F(string a, string b) { return Length(a) + Length(b); } "
     "{ r = 0; s = \"abcdef\"; for (i = 1; i <= 2000000; i++) r = r + F(s, \"xy\"); }",
     "local function F(a, b) return #a + #b end local r, s = 0, 'abcdef' "
     "for i = 1, 2000000 do r = r + F(s, 'xy') end return r"},
    {"var parameter", "JScript",
     "function AddTo(&a, b) { a = a + b; } var t = 0; for (var i = 1; i <= 2000000; i++) AddTo(t, i % 7); r = t;",
     "local function addTo(a, b) return a + b end local r = 0 for i = 1, 2000000 do r = addTo(r, i % 7) end return r"},
    {"var parameter", "RadivEdurav",
     "Sub AddTo(ByRef a As Integer, b As Integer)\na = a + b\nEnd Sub\nDim i As Integer, s As Integer\ns = 0\n"
     "For i = 1 To 2000000\nAddTo(s, i Mod 7)\nNext\nr = s",
     "local function addTo(a, b) return a + b end local r = 0 for i = 1, 2000000 do r = addTo(r, i % 7) end return r"},
    {"var parameter", "Z++Ovuvir",
     "int i, r; void AddTo(int &a, int b) { a = a + b; } { r = 0; for (i = 1; i <= 2000000; i++) AddTo(r, i % 7); }",
     "local function addTo(a, b) return a + b end local r = 0 for i = 1, 2000000 do r = addTo(r, i % 7) end return r"},
    {"many parameters", "JScript",
     "function F(a, b, c, d, e, f) { return a + b - c + d - e + f; } var t = 0; "
     "for (var i = 1; i <= 2000000; i++) t = t + F(i % 9, 1, 2, 3, 4, i % 5); r = t;",
     "local function F(a, b, c, d, e, f) return a + b - c + d - e + f end local r = 0 "
     "for i = 1, 2000000 do r = r + F(i % 9, 1, 2, 3, 4, i % 5) end return r"},
    {"many parameters", "RadivEdurav",
     "Function F(a As Integer, b As Integer, c As Integer, d As Integer, e As Integer, f As Integer) As Integer\n"
     "Return a + b - c + d - e + f\nEnd Function\nDim i As Integer, s As Integer\ns = 0\nFor i = 1 To 2000000\n"
     "s = s + F(i Mod 9, 1, 2, 3, 4, i Mod 5)\nNext\nr = s",
     "local function F(a, b, c, d, e, f) return a + b - c + d - e + f end local r = 0 "
     "for i = 1, 2000000 do r = r + F(i % 9, 1, 2, 3, 4, i % 5) end return r"},
    {"many parameters", "Z++Ovuvir",
     "int i, r; int F(int a, int b, int c, int d, int e, int f) { return a + b - c + d - e + f; } "
     "{ r = 0; for (i = 1; i <= 2000000; i++) r = r + F(i % 9, 1, 2, 3, 4, i % 5); }",
     "local function F(a, b, c, d, e, f) return a + b - c + d - e + f end local r = 0 "
     "for i = 1, 2000000 do r = r + F(i % 9, 1, 2, 3, 4, i % 5) end return r"},
    {"string list with", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; r := 0; "
     "for i := 1 to 300000 do with l do begin Add(IntToStr(i mod 1000)); r := r + Count mod 7; end; l.Free; end.",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list add indexof", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; "
     "for i := 1 to 300000 do l.Add(IntToStr(i)); r := 0; "
     "for i := 1 to 100 do r := r + l.IndexOf(IntToStr(i * 37)); l.Free; end.",
     "ListClear() for i = 1, 300000 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 100 do r = r + ListIndexOf(tostring(i * 37)) end return r"},
    // Texts built in loops, against Lua's table.concat of the same pieces.
    {"text chain", "VoriroVoreva",
     "var i: Integer; r: String; begin r := ''; for i := 1 to 200000 do r := r + IntToStr(i) + ','; end.",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) .. ',' end return table.concat(p)"},
    {"text chain", "JScript",
     "var t = \"\"; for (var i = 1; i <= 200000; i++) { t = t + IntToStr(i) + \",\"; } r = t;",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) .. ',' end return table.concat(p)"},
    {"text join", "RadivEdurav",
     "Dim t, i\nt = \"\"\nFor i = 1 To 200000\nt = t & (i Mod 10)\nNext\nr = t",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i % 10) end return table.concat(p)"},
    {"text append", "VoriroVoreva",
     "var i: Integer; r: String; begin r := ''; for i := 1 to 200000 do r := r + IntToStr(i); end.",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) end return table.concat(p)"},    // The same shapes in the other languages.
    {"case integer", "Z++Ovuvir",
     "int i, r; { r = 0; for (i = 1; i <= 3000000; i++) { switch (i % 7) { case 0: r = r + 1; case 1: r = r + 3; "
     "case 2, 3: r = r - 1; case 4..5: r = r + 2; default: r = r + 5; } } }",
     "local r = 0 for i = 1, 3000000 do local k = i % 7 if k == 0 then r = r + 1 elseif k == 1 then r = r + 3 "
     "elseif k == 2 or k == 3 then r = r - 1 elseif k >= 4 and k <= 5 then r = r + 2 else r = r + 5 end end return r"},
    {"case string", "JScript",
     "var r = 0; var t; for (var i = 1; i <= 1000000; i++) { t = Chr(65 + i % 5); switch (t) { case \"A\": r = r + 1; "
     "case \"B\": r = r + 2; case \"C\", \"D\": r = r + 3; default: r = r - 1; } }",
     "local r = 0 for i = 1, 1000000 do local t = string.char(65 + i % 5) if t == 'A' then r = r + 1 "
     "elseif t == 'B' then r = r + 2 elseif t == 'C' or t == 'D' then r = r + 3 else r = r - 1 end end return r"},
    {"case string", "RadivEdurav",
     "Dim i, s, t\ns = 0\nFor i = 1 To 1000000\nt = Chr(65 + i Mod 5)\nSelect Case t\nCase \"A\": s = s + 1\n"
     "Case \"B\": s = s + 2\nCase \"C\", \"D\": s = s + 3\nCase Else: s = s - 1\nEnd Select\nNext\nr = s",
     "local r = 0 for i = 1, 1000000 do local t = string.char(65 + i % 5) if t == 'A' then r = r + 1 "
     "elseif t == 'B' then r = r + 2 elseif t == 'C' or t == 'D' then r = r + 3 else r = r - 1 end end return r"},
    {"case string", "Z++Ovuvir",
     "int i, r; string t; { r = 0; for (i = 1; i <= 1000000; i++) { t = Chr(65 + i % 5); switch (t) { case \"A\": r = r + 1; "
     "case \"B\": r = r + 2; case \"C\", \"D\": r = r + 3; default: r = r - 1; } } }",
     "local r = 0 for i = 1, 1000000 do local t = string.char(65 + i % 5) if t == 'A' then r = r + 1 "
     "elseif t == 'B' then r = r + 2 elseif t == 'C' or t == 'D' then r = r + 3 else r = r - 1 end end return r"},
    {"two-dimensional array", "JScript",
     "var a[100, 100]; for (var i = 0; i < 100; i++) for (var j = 0; j < 100; j++) a[i, j] = 0; "
     "for (var k = 1; k <= 50; k++) for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) a[i, j] = (a[i, j] + i * j + k) % 1000; "
     "var s = 0; for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) s = s + a[i, j]; r = s;",
     "local a = {} for i = 0, 99 do a[i] = {} for j = 0, 99 do a[i][j] = 0 end end "
     "for k = 1, 50 do for i = 0, 99 do local row = a[i] for j = 0, 99 do row[j] = (row[j] + i * j + k) % 1000 end end end "
     "local r = 0 for i = 0, 99 do for j = 0, 99 do r = r + a[i][j] end end return r"},
    {"two-dimensional array", "RadivEdurav",
     "Dim i, j, k, s, a[100, 100]\nFor i = 0 To 99\nFor j = 0 To 99\na[i, j] = 0\nNext\nNext\nFor k = 1 To 50\n"
     "For i = 0 To 99\nFor j = 0 To 99\na[i, j] = (a[i, j] + i * j + k) Mod 1000\nNext\nNext\nNext\ns = 0\n"
     "For i = 0 To 99\nFor j = 0 To 99\ns = s + a[i, j]\nNext\nNext\nr = s",
     "local a = {} for i = 0, 99 do a[i] = {} for j = 0, 99 do a[i][j] = 0 end end "
     "for k = 1, 50 do for i = 0, 99 do local row = a[i] for j = 0, 99 do row[j] = (row[j] + i * j + k) % 1000 end end end "
     "local r = 0 for i = 0, 99 do for j = 0, 99 do r = r + a[i][j] end end return r"},
    {"two-dimensional array", "Z++Ovuvir",
     "int i, j, k, r; int a[100, 100]; { for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) a[i, j] = 0; "
     "for (k = 1; k <= 50; k++) for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) a[i, j] = (a[i, j] + i * j + k) % 1000; "
     "r = 0; for (i = 0; i < 100; i++) for (j = 0; j < 100; j++) r = r + a[i, j]; }",
     "local a = {} for i = 0, 99 do a[i] = {} for j = 0, 99 do a[i][j] = 0 end end "
     "for k = 1, 50 do for i = 0, 99 do local row = a[i] for j = 0, 99 do row[j] = (row[j] + i * j + k) % 1000 end end end "
     "local r = 0 for i = 0, 99 do for j = 0, 99 do r = r + a[i][j] end end return r"},
    {"boolean logic", "JScript",
     "var s = 0; var b; for (var i = 1; i <= 3000000; i++) { b = (i % 3 == 0) || ((i % 5 == 0) && !(i % 7 == 0)); "
     "if (b) s = s + 1; } r = s;",
     "local r = 0 for i = 1, 3000000 do local b = (i % 3 == 0) or ((i % 5 == 0) and not (i % 7 == 0)) "
     "if b then r = r + 1 end end return r"},
    {"boolean logic", "RadivEdurav",
     "Dim i, s, b\ns = 0\nFor i = 1 To 3000000\nb = (i Mod 3 = 0) Or ((i Mod 5 = 0) And Not (i Mod 7 = 0))\n"
     "If b Then s = s + 1\nNext\nr = s",
     "local r = 0 for i = 1, 3000000 do local b = (i % 3 == 0) or ((i % 5 == 0) and not (i % 7 == 0)) "
     "if b then r = r + 1 end end return r"},
    {"boolean logic", "Z++Ovuvir",
     "int i, r; bool b; { r = 0; for (i = 1; i <= 3000000; i++) { b = (i % 3 == 0) || ((i % 5 == 0) && !(i % 7 == 0)); "
     "if (b) r = r + 1; } }",
     "local r = 0 for i = 1, 3000000 do local b = (i % 3 == 0) or ((i % 5 == 0) and not (i % 7 == 0)) "
     "if b then r = r + 1 end end return r"},
    {"nested loops", "JScript",
     "var s = 0; var i = 0; var j = 0; do { j = 0; while (j < 1000) { s = s + j % 3; j = j + 1; } i = i + 1; } "
     "while (i != 3000); r = s;",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = r + j % 3 j = j + 1 end i = i + 1 until i == 3000 "
     "return r"},
    {"nested loops", "RadivEdurav",
     "Dim i, j, s\ns = 0\ni = 0\nDo\nj = 0\nWhile j < 1000\ns = s + j Mod 3\nj = j + 1\nWend\ni = i + 1\n"
     "Loop While i <> 3000\nr = s",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = r + j % 3 j = j + 1 end i = i + 1 until i == 3000 "
     "return r"},
    {"nested loops", "Z++Ovuvir",
     "int i, j, r; { r = 0; i = 0; do { j = 0; while (j < 1000) { r = r + j % 3; j = j + 1; } i = i + 1; } "
     "while (i != 3000); }",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = r + j % 3 j = j + 1 end i = i + 1 until i == 3000 "
     "return r"},
    {"format", "JScript",
     "var s = 0; var t, u; for (var i = 1; i <= 300000; i++) { t = Format(\"%d-%s\", [i, \"ab\"]); "
     "u = FloatToStr(i / 4 + 0.1); s = s + Length(t) + Length(u); } r = s;",
     "local r = 0 for i = 1, 300000 do local t = string.format('%d-%s', i, 'ab') "
     "local u = string.format('%.15g', i / 4 + 0.1) r = r + #t + #u end return r"},
    {"format", "RadivEdurav",
     "Dim i, s, t, u\ns = 0\nFor i = 1 To 300000\nt = Format(\"%d-%s\", [i, \"ab\"])\nu = FloatToStr(i / 4 + 0.1)\n"
     "s = s + Length(t) + Length(u)\nNext\nr = s",
     "local r = 0 for i = 1, 300000 do local t = string.format('%d-%s', i, 'ab') "
     "local u = string.format('%.15g', i / 4 + 0.1) r = r + #t + #u end return r"},
    {"format", "Z++Ovuvir",
     "int i, r; string t, u; { r = 0; for (i = 1; i <= 300000; i++) { t = Format(\"%d-%s\", [i, \"ab\"]); "
     "u = FloatToStr(i / 4 + 0.1); r = r + Length(t) + Length(u); } }",
     "local r = 0 for i = 1, 300000 do local t = string.format('%d-%s', i, 'ab') "
     "local u = string.format('%.15g', i / 4 + 0.1) r = r + #t + #u end return r"},
    {"string list with", "JScript",
     "var l = TStringList.Create(); var s = 0; for (var i = 1; i <= 300000; i++) with (l) { Add(IntToStr(i % 1000)); "
     "s = s + Count % 7; } l.Free(); r = s;",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list with", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\ns = 0\nFor i = 1 To 300000\nWith l\nAdd(IntToStr(i Mod 1000))\n"
     "s = s + Count Mod 7\nEnd With\nNext\nl.Free\nr = s",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list members", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; r := 0; "
     "for i := 1 to 300000 do begin l.Add(IntToStr(i mod 1000)); r := r + l.Count mod 7; end; l.Free; end.",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list members", "JScript",
     "var l = TStringList.Create(); var s = 0; for (var i = 1; i <= 300000; i++) { l.Add(IntToStr(i % 1000)); "
     "s = s + l.Count % 7; } l.Free(); r = s;",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list members", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\ns = 0\nFor i = 1 To 300000\nl.Add(IntToStr(i Mod 1000))\n"
     "s = s + l.Count Mod 7\nNext\nl.Free\nr = s",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list members", "Z++Ovuvir",
     "int i, r; TStringList l; { l = TStringList.Create; r = 0; for (i = 1; i <= 300000; i++) { l.Add(IntToStr(i % 1000)); "
     "r = r + l.Count % 7; } l.Free; }",
     "ListClear() local r = 0 for i = 1, 300000 do ListAdd(tostring(i % 1000)) r = r + ListCount() % 7 end return r"},
    {"string list add indexof", "JScript",
     "var l = TStringList.Create(); for (var i = 1; i <= 300000; i++) l.Add(IntToStr(i)); var s = 0; "
     "for (i = 1; i <= 100; i++) s = s + l.IndexOf(IntToStr(i * 37)); l.Free(); r = s;",
     "ListClear() for i = 1, 300000 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 100 do r = r + ListIndexOf(tostring(i * 37)) end return r"},
    {"string list add indexof", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\nFor i = 1 To 300000\nl.Add(IntToStr(i))\nNext\ns = 0\n"
     "For i = 1 To 100\ns = s + l.IndexOf(IntToStr(i * 37))\nNext\nl.Free\nr = s",
     "ListClear() for i = 1, 300000 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 100 do r = r + ListIndexOf(tostring(i * 37)) end return r"},
    {"string list add indexof", "Z++Ovuvir",
     "int i, r; TStringList l; { l = TStringList.Create; for (i = 1; i <= 300000; i++) l.Add(IntToStr(i)); r = 0; "
     "for (i = 1; i <= 100; i++) r = r + l.IndexOf(IntToStr(i * 37)); l.Free; }",
     "ListClear() for i = 1, 300000 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 100 do r = r + ListIndexOf(tostring(i * 37)) end return r"},
    {"text chain", "RadivEdurav",
     "Dim t, i\nt = \"\"\nFor i = 1 To 200000\nt = t + IntToStr(i) + \",\"\nNext\nr = t",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) .. ',' end return table.concat(p)"},
    {"text chain", "Z++Ovuvir",
     "string r; int i; { r = \"\"; for (i = 1; i <= 200000; i++) r = r + IntToStr(i) + \",\"; }",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) .. ',' end return table.concat(p)"},
    {"text join chain", "RadivEdurav",
     "Dim t, i\nt = \"\"\nFor i = 1 To 200000\nt = t & i & \",\"\nNext\nr = t",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) .. ',' end return table.concat(p)"},
    {"text append", "JScript",
     "var t = \"\"; for (var i = 1; i <= 200000; i++) t = t + IntToStr(i); r = t;",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) end return table.concat(p)"},
    {"text append", "RadivEdurav",
     "Dim t, i\nt = \"\"\nFor i = 1 To 200000\nt = t + IntToStr(i)\nNext\nr = t",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) end return table.concat(p)"},
    {"text append", "Z++Ovuvir",
     "string r; int i; { r = \"\"; for (i = 1; i <= 200000; i++) r = r + IntToStr(i); }",
     "local p = {} for i = 1, 200000 do p[#p + 1] = tostring(i) end return table.concat(p)"},
};

// The Lua twins of the shapes below that several languages share.
constexpr const char* kLuaVariantReadWrite =
    "local a = {} for i = 0, 999 do a[i] = i end "
    "for i = 1, 3000000 do a[i % 1000] = (a[i % 1000] + i) % 1000003 end "
    "local s = 0 for i = 0, 999 do s = s + a[i] end return s";
// Twin for "with string list methods": it builds a new userdata list each run through NewList, so
// the count starts at zero every time, unlike the global list reached through ListClear.
constexpr const char* kLuaListMethods =
    "local l = NewList() local r = 0 for i = 1, 300000 do l:Add('ab') r = r + l:Count() % 7 end "
    "return r";
// Uses Lua 5.4's integer operators, ~ for xor and & for and; masking with 65535 keeps v within
// 0..65535 at every step.
constexpr const char* kLuaXorAnd = "local v = 0 for i = 1, 3000000 do v = (v ~ i) & 65535 end return v";

// Shapes of scripts that read Variant arrays, combine bits with xor, walk string lists
// through with and through their members, and format numbers.
const Part kShapes[] = {
    {"variant array", "VoriroVoreva",
     "var i, s, r: Integer; a: Variant; begin a := VarArrayCreate([0, 999], 12); for i := 0 to 999 do a[i] := i; "
     "s := 0; for i := 1 to 3000000 do s := (s + a[i mod 1000] * 3) mod 1000003; r := s; end.",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 3000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"variant array", "JScript",
     "var a = VarArrayCreate([0, 999], 12); for (var i = 0; i < 1000; i++) a[i] = i; var s = 0; "
     "for (i = 1; i <= 3000000; i++) s = (s + a[i % 1000] * 3) % 1000003; r = s;",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 3000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"variant array", "RadivEdurav",
     "Dim i, s, a\na = VarArrayCreate([0, 999], 12)\nFor i = 0 To 999\na[i] = i\nNext\ns = 0\n"
     "For i = 1 To 3000000\ns = (s + a[i Mod 1000] * 3) Mod 1000003\nNext\nr = s",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 3000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"variant array", "Z++Ovuvir",
     "int i, s, r; Variant a; { a = VarArrayCreate([0, 999], 12); for (i = 0; i < 1000; i++) a[i] = i; s = 0; "
     "for (i = 1; i <= 3000000; i++) s = (s + a[i % 1000] * 3) % 1000003; r = s; }",
     "local s local a = {} for i = 0, 999 do a[i] = i end s = 0 "
     "for i = 1, 3000000 do s = (s + a[i % 1000] * 3) % 1000003 end return s"},
    {"nested loops xor", "VoriroVoreva",
     "var i, j, r: Integer; begin r := 0; i := 0; repeat j := 0; while j < 1000 do begin r := (r xor j) + i mod 3; "
     "j := j + 1; end; i := i + 1; until i = 3000; end.",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = (r ~ j) + i % 3 j = j + 1 end i = i + 1 "
     "until i == 3000 return r"},
    {"nested loops xor", "JScript",
     "var s = 0; var i = 0; var j = 0; do { j = 0; while (j < 1000) { s = (s ^ j) + i % 3; j = j + 1; } i = i + 1; } "
     "while (i != 3000); r = s;",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = (r ~ j) + i % 3 j = j + 1 end i = i + 1 "
     "until i == 3000 return r"},
    {"nested loops xor", "RadivEdurav",
     "Dim i, j, s\ns = 0\ni = 0\nDo\nj = 0\nWhile j < 1000\ns = (s Xor j) + i Mod 3\nj = j + 1\nWend\ni = i + 1\n"
     "Loop While i <> 3000\nr = s",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = (r ~ j) + i % 3 j = j + 1 end i = i + 1 "
     "until i == 3000 return r"},
    {"nested loops xor", "Z++Ovuvir",
     "int i, j, r; { r = 0; i = 0; do { j = 0; while (j < 1000) { r = (r ^ j) + i % 3; j = j + 1; } i = i + 1; } "
     "while (i != 3000); }",
     "local r, i = 0, 0 repeat local j = 0 while j < 1000 do r = (r ~ j) + i % 3 j = j + 1 end i = i + 1 "
     "until i == 3000 return r"},
    {"with string list read", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; for i := 0 to 999 do l.Add(IntToStr(i)); "
     "r := 0; for i := 1 to 1000000 do with l do r := r + Length(Strings[i mod 1000]) + Count mod 7; l.Free; end.",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do r = r + #ListGet(i % 1000) + ListCount() % 7 end return r"},
    {"with string list read", "JScript",
     "var l = TStringList.Create(); for (var i = 0; i < 1000; i++) l.Add(IntToStr(i)); var s = 0; "
     "for (i = 1; i <= 1000000; i++) with (l) { s = s + Length(Strings[i % 1000]) + Count % 7; } l.Free(); r = s;",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do r = r + #ListGet(i % 1000) + ListCount() % 7 end return r"},
    {"with string list read", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\nFor i = 0 To 999\nl.Add(IntToStr(i))\nNext\ns = 0\nFor i = 1 To 1000000\n"
     "With l\ns = s + Length(Strings[i Mod 1000]) + Count Mod 7\nEnd With\nNext\nl.Free\nr = s",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do r = r + #ListGet(i % 1000) + ListCount() % 7 end return r"},
    {"direct string list read", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; for i := 0 to 999 do l.Add(IntToStr(i)); "
     "r := 0; for i := 1 to 1000000 do r := r + Length(l.Strings[i mod 1000]) + l.Count mod 7; l.Free; end.",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do r = r + #ListGet(i % 1000) + ListCount() % 7 end return r"},
    {"string list move", "JScript",
     "var l = TStringList.Create(); for (var i = 0; i < 1000; i++) l.Add(IntToStr(i)); var s = 0; "
     "for (i = 1; i <= 1000000; i++) { l.Move(i % 1000, (i * 7) % 1000); s = s + Length(l[i % l.Count]); } "
     "l.Free(); r = s;",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do ListMove(i % 1000, (i * 7) % 1000) r = r + #ListGet(i % ListCount()) end return r"},
    {"string list move", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; for i := 0 to 999 do l.Add(IntToStr(i)); "
     "r := 0; for i := 1 to 1000000 do begin l.Move(i mod 1000, (i * 7) mod 1000); r := r + Length(l[i mod l.Count]); "
     "end; l.Free; end.",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do ListMove(i % 1000, (i * 7) % 1000) r = r + #ListGet(i % ListCount()) end return r"},
    {"string list move", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\nFor i = 0 To 999\nl.Add(IntToStr(i))\nNext\ns = 0\nFor i = 1 To 1000000\n"
     "l.Move(i Mod 1000, (i * 7) Mod 1000)\ns = s + Length(l[i Mod l.Count])\nNext\nl.Free\nr = s",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do ListMove(i % 1000, (i * 7) % 1000) r = r + #ListGet(i % ListCount()) end return r"},
    // The shapes still measured against their twins one by one: a Variant element read by
    // two indexes, texts compared, Format of five arguments of four kinds, a number passed
    // by reference down a recursion, Copy and & in RadivEdurav, FormatFloat.
    {"variant element 2d", "VoriroVoreva",
     "var i, s, r: Integer; a: Variant; begin a := VarArrayCreate([0, 999, 0, 1], 12); for i := 0 to 999 do "
     "begin a[i, 0] := i; a[i, 1] := 2 * i end; s := 0; for i := 1 to 3000000 do "
     "s := (s + a[i mod 1000, i mod 2] * 3) mod 1000003; r := s; end.",
     "local s local a = {} for i = 0, 999 do a[i] = {[0] = i, [1] = 2 * i} end s = 0 "
     "for i = 1, 3000000 do s = (s + a[i % 1000][i % 2] * 3) % 1000003 end return s"},
    {"string compare", "VoriroVoreva",
     "var i, r: Integer; t: String; begin r := 0; for i := 1 to 2000000 do begin t := Chr(65 + i mod 26); "
     "if t < 'M' then r := r + 1 else if t = 'M' then r := r + 5 else r := r + 2; end; end.",
     "local r = 0 for i = 1, 2000000 do local t = string.char(65 + i % 26) if t < 'M' then r = r + 1 "
     "elseif t == 'M' then r = r + 5 else r = r + 2 end end return r"},
    {"format five", "VoriroVoreva",
     "var i, r: Integer; t: String; begin r := 0; for i := 1 to 200000 do begin "
     "t := Format('%s;%d;%.3f;%x;%8.2f', ['ab', i, i / 7, i, i / 3]); r := r + Length(t); end; end.",
     "local r = 0 for i = 1, 200000 do local t = string.format('%s;%d;%.3f;%X;%8.2f', 'ab', i, i / 7, i, i / 3) "
     "r = r + #t end return r"},
    {"var integer recursion", "VoriroVoreva",
     "var r: Integer; procedure Count(var n: Integer; k: Integer); begin n := n + 1; if k > 0 then begin "
     "Count(n, k - 1); Count(n, k - 1); end; end; begin r := 0; Count(r, 20); end.",
     "local function count(n, k) n = n + 1 if k > 0 then n = count(n, k - 1) n = count(n, k - 1) end return n end "
     "return count(0, 20)"},
    {"copy and join", "RadivEdurav",
     "Dim i, s, t\ns = 0\nFor i = 1 To 500000\nt = Copy(\"abcdefgh\", 1 + i Mod 4, 3) & i\ns = s + Length(t)\nNext\nr = s",
     "local r = 0 for i = 1, 500000 do local k = 1 + i % 4 local t = string.sub('abcdefgh', k, k + 2) .. i "
     "r = r + #t end return r"},
    {"formatfloat", "VoriroVoreva",
     "var i, r: Integer; t: String; begin r := 0; for i := 1 to 500000 do begin t := FormatFloat('0.00', i / 7); "
     "r := r + Length(t); end; end.",
     "local r = 0 for i = 1, 500000 do local t = string.format('%.2f', i / 7) r = r + #t end return r"},
    {"string list move", "Z++Ovuvir",
     "int i, r; TStringList l; { l = TStringList.Create; for (i = 0; i < 1000; i++) l.Add(IntToStr(i)); r = 0; "
     "for (i = 1; i <= 1000000; i++) { l.Move(i % 1000, (i * 7) % 1000); r = r + Length(l[i % l.Count]); } l.Free; }",
     "ListClear() for i = 0, 999 do ListAdd(tostring(i)) end local r = 0 "
     "for i = 1, 1000000 do ListMove(i % 1000, (i * 7) % 1000) r = r + #ListGet(i % ListCount()) end return r"},
    // A Variant array's elements read and written in one loop; `with` calling a string
    // list's methods, against Lua calling the methods of a list held in a userdata; bit
    // operations on a Variant.
    {"variant array read write", "VoriroVoreva",
     "var i, s, r: Integer; a: Variant; begin a := VarArrayCreate([0, 999], 12); for i := 0 to 999 do a[i] := i; "
     "for i := 1 to 3000000 do a[i mod 1000] := (a[i mod 1000] + i) mod 1000003; "
     "s := 0; for i := 0 to 999 do s := s + a[i]; r := s; end.",
     kLuaVariantReadWrite},
    {"variant array read write", "JScript",
     "var a = VarArrayCreate([0, 999], 12); for (var i = 0; i < 1000; i++) a[i] = i; "
     "for (i = 1; i <= 3000000; i++) a[i % 1000] = (a[i % 1000] + i) % 1000003; "
     "var s = 0; for (i = 0; i < 1000; i++) s = s + a[i]; r = s;",
     kLuaVariantReadWrite},
    {"variant array read write", "RadivEdurav",
     "Dim i, s, a\na = VarArrayCreate([0, 999], 12)\nFor i = 0 To 999\na[i] = i\nNext\n"
     "For i = 1 To 3000000\na[i Mod 1000] = (a[i Mod 1000] + i) Mod 1000003\nNext\n"
     "s = 0\nFor i = 0 To 999\ns = s + a[i]\nNext\nr = s",
     kLuaVariantReadWrite},
    {"variant array read write", "Z++Ovuvir",
     "int i, s, r; Variant a; { a = VarArrayCreate([0, 999], 12); for (i = 0; i < 1000; i++) a[i] = i; "
     "for (i = 1; i <= 3000000; i++) a[i % 1000] = (a[i % 1000] + i) % 1000003; "
     "s = 0; for (i = 0; i < 1000; i++) s = s + a[i]; r = s; }",
     kLuaVariantReadWrite},
    {"with string list methods", "VoriroVoreva",
     "var i, r: Integer; l: TStringList; begin l := TStringList.Create; r := 0; "
     "for i := 1 to 300000 do with l do begin Add('ab'); r := r + Count mod 7; end; l.Free; end.",
     kLuaListMethods},
    {"with string list methods", "JScript",
     "var l = TStringList.Create(); var s = 0; for (var i = 1; i <= 300000; i++) with (l) { Add(\"ab\"); "
     "s = s + Count % 7; } l.Free(); r = s;",
     kLuaListMethods},
    {"with string list methods", "RadivEdurav",
     "Dim l, i, s\nl = TStringList.Create\ns = 0\nFor i = 1 To 300000\nWith l\nAdd(\"ab\")\n"
     "s = s + Count Mod 7\nEnd With\nNext\nl.Free\nr = s",
     kLuaListMethods},
    {"variant xor and", "VoriroVoreva",
     "var i, r: Integer; v: Variant; begin v := 0; for i := 1 to 3000000 do v := (v xor i) and 65535; r := v; end.",
     kLuaXorAnd},
    {"variant xor and", "JScript",
     "var v = 0; for (var i = 1; i <= 3000000; i++) v = (v ^ i) && 65535; r = v;",
     kLuaXorAnd},
    {"variant xor and", "RadivEdurav",
     "Dim i, v\nv = 0\nFor i = 1 To 3000000\nv = (v Xor i) And 65535\nNext\nr = v",
     kLuaXorAnd},
    {"variant xor and", "Z++Ovuvir",
     "int i, r; Variant v; { v = 0; for (i = 1; i <= 3000000; i++) v = (v ^ i) && 65535; r = v; }",
     kLuaXorAnd},
};

// The Lua twins of a function building a text or an array through a routine it hands
// its own local to.
constexpr const char* kLuaBuildText =
    "local function add(t, x) t[#t + 1] = x end local function build(n) local s = {} "
    "for j = 1, n do add(s, 'ab') end return #table.concat(s) end return build(200000)";
// grow sets a[i] to 1 for i from 1 to n and the sum is then n, so the twin returns the count
// itself: 200000 as written, 400000 once withCount rewrites build(200000).
constexpr const char* kLuaBuildArray =
    "local function grow(x, n) x[n] = 1 end local function build(n) local a = {} "
    "for i = 1, n do grow(a, i) end local t = 0 for i = 1, n do t = t + a[i] end return t end "
    "return build(200000)";

// Texts and arrays grown one piece at a time in the forms scripts write them: through a
// parameter passed by reference, onto a global from inside a routine, onto an array
// element, by Insert at the end, and arrays by SetLength. Each against its Lua twin (the
// linear idiom: pieces into a table) at 400,000 pieces, and at twice the count: the time
// may at most double (within 30%). The count of that doubling, written 200000, grows until
// one run of ours takes half a second.
const Part kGrowthParts[] = {
    {"grow var parameter", "VoriroVoreva",
     "var i: Integer; r: String; procedure Add(var s: String; p: String); begin s := s + p end; "
     "begin r := ''; for i := 1 to 200000 do Add(r, Chr(65 + i mod 26)); end.",
     "local p = {} local function add(t, x) t[#t + 1] = x end "
     "for i = 1, 200000 do add(p, string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow var parameter", "Z++Ovuvir",
     "string r; int i; void Add(string &s, string p) { s = s + p; } "
     "{ r = \"\"; for (i = 1; i <= 200000; i++) Add(r, Chr(65 + i % 26)); }",
     "local p = {} local function add(t, x) t[#t + 1] = x end "
     "for i = 1, 200000 do add(p, string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow global in routine", "VoriroVoreva",
     "var i: Integer; r: String; procedure Add(p: String); begin r := r + p end; "
     "begin r := ''; for i := 1 to 200000 do Add(Chr(65 + i mod 26)); end.",
     "local p = {} local function add(x) p[#p + 1] = x end "
     "for i = 1, 200000 do add(string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow global in routine", "RadivEdurav",
     "Dim t, i\nSub Add(p)\nt = t & p\nEnd Sub\nt = \"\"\nFor i = 1 To 200000\nAdd(Chr(65 + i Mod 26))\nNext\nr = t",
     "local p = {} local function add(x) p[#p + 1] = x end "
     "for i = 1, 200000 do add(string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow array element", "VoriroVoreva",
     "var i: Integer; a: array[0..1] of String; r: String; begin a[0] := ''; "
     "for i := 1 to 200000 do a[0] := a[0] + 'ab'; r := a[0]; end.",
     "local p = {} for i = 1, 200000 do p[#p + 1] = 'ab' end return table.concat(p)"},
    {"grow insert", "VoriroVoreva",
     "var i: Integer; r: String; begin r := ''; for i := 1 to 200000 do Insert('ab', r, Length(r) + 1); end.",
     "local p = {} for i = 1, 200000 do p[#p + 1] = 'ab' end return table.concat(p)"},
    {"grow array parameter", "VoriroVoreva",
     "var i, r: Integer; a: array of Integer; procedure Fill(var x: array of Integer; n: Integer); var k: Integer; "
     "begin for k := 0 to n - 1 do x[k] := k mod 7 end; "
     "begin SetLength(a, 200000); Fill(a, 200000); r := 0; for i := 0 to 200000 - 1 do r := r + a[i]; end.",
     "local a = {} local function fill(x, n) for k = 0, n - 1 do x[k] = k % 7 end end fill(a, 200000) "
     "local r = 0 for i = 0, 200000 - 1 do r = r + a[i] end return r"},
    {"grow array parameter", "JScript",
     "function Fill(&x, n) { for (var k = 0; k < n; k++) x[k] = k % 7; } var a = VarArrayCreate([0, 200000 - 1], 12); "
     "Fill(a, 200000); var s = 0; for (var i = 0; i < 200000; i++) s = s + a[i]; r = s;",
     "local a = {} local function fill(x, n) for k = 0, n - 1 do x[k] = k % 7 end end fill(a, 200000) "
     "local r = 0 for i = 0, 200000 - 1 do r = r + a[i] end return r"},
    {"grow array by value", "VoriroVoreva",
     "var r: Integer; a: array of Integer; function Sum(x: array of Integer; n: Integer): Integer; var k: Integer; "
     "begin for k := 0 to n - 1 do x[k] := k mod 7; Result := 0; for k := 0 to n - 1 do Result := Result + x[k] end; "
     "begin SetLength(a, 200000); r := Sum(a, 200000); end.",
     "local a = {} local function sum(y, n) local x = {} for k = 0, n - 1 do x[k] = y[k] end "
     "for k = 0, n - 1 do x[k] = k % 7 end local s = 0 for k = 0, n - 1 do s = s + x[k] end return s end "
     "for k = 0, 200000 - 1 do a[k] = 0 end return sum(a, 200000)"},
    {"grow variant 2d element", "VoriroVoreva",
     "var i, r: Integer; a: Variant; begin a := VarArrayCreate([0, 200000 - 1, 0, 1], 12); "
     "for i := 0 to 200000 - 1 do begin a[i, 0] := i mod 7; a[i, 1] := 1 end; r := 0; "
     "for i := 0 to 200000 - 1 do r := r + a[i, 0] + a[i, 1]; end.",
     "local a = {} for i = 0, 200000 - 1 do a[i] = {[0] = i % 7, [1] = 1} end local r = 0 "
     "for i = 0, 200000 - 1 do r = r + a[i][0] + a[i][1] end return r"},
    {"grow insert var parameter", "VoriroVoreva",
     "var i: Integer; r: String; procedure Add(var s: String); begin Insert('ab', s, Length(s) + 1) end; "
     "begin r := ''; for i := 1 to 200000 do Add(r); end.",
     "local p = {} local function add(t) t[#t + 1] = 'ab' end for i = 1, 200000 do add(p) end return table.concat(p)"},
    {"grow var handed on", "VoriroVoreva",
     "var i: Integer; r: String; procedure B(var s: String); begin s := s + 'y' end; "
     "procedure A(var s: String); begin s := s + 'x'; B(s) end; begin r := ''; for i := 1 to 200000 do A(r); end.",
     "local p = {} local function b(t) t[#t + 1] = 'y' end local function a(t) t[#t + 1] = 'x' b(t) end "
     "for i = 1, 200000 do a(p) end return table.concat(p)"},
    {"grow var handed on", "Z++Ovuvir",
     "string r; int i; void B(string &s) { s = s + \"y\"; } void A(string &s) { s = s + \"x\"; B(s); } "
     "{ r = \"\"; for (i = 1; i <= 200000; i++) A(r); }",
     "local p = {} local function b(t) t[#t + 1] = 'y' end local function a(t) t[#t + 1] = 'x' b(t) end "
     "for i = 1, 200000 do a(p) end return table.concat(p)"},
    {"grow setlength var parameter", "VoriroVoreva",
     "var i, r: Integer; a: array of Integer; procedure Grow(var x: array of Integer; n: Integer); "
     "begin SetLength(x, n); x[n - 1] := n mod 7 end; "
     "begin for i := 1 to 200000 do Grow(a, i); r := 0; for i := 1 to 200000 do r := r + a[i - 1]; end.",
     "local a = {} local function grow(x, n) x[n] = n % 7 end for i = 1, 200000 do grow(a, i) end "
     "local r = 0 for i = 1, 200000 do r = r + a[i] end return r"},
    {"grow var named in routine", "VoriroVoreva",
     "var i, n: Integer; r: String; procedure Add(var s: String); begin s := s + Chr(65 + i mod 26); "
     "if i = 0 then n := Length(r) end; begin r := ''; n := 0; for i := 1 to 200000 do Add(r); end.",
     "local p = {} local function add(t, x) t[#t + 1] = x end "
     "for i = 1, 200000 do add(p, string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow setlength", "VoriroVoreva",
     "var i, r: Integer; a: array of Integer; begin for i := 1 to 200000 do begin SetLength(a, i); "
     "a[i - 1] := i mod 7; end; r := 0; for i := 1 to 200000 do r := r + a[i - 1]; end.",
     "local a = {} for i = 1, 200000 do a[i] = i % 7 end local r = 0 for i = 1, 200000 do r = r + a[i] end "
     "return r"},
    // The same, the text or array handed on being a function's own local or its Result.
    {"grow var from local", "VoriroVoreva",
     "var r: Integer; procedure Add(var s: String; const x: String); begin s := s + x end; "
     "function Build(n: Integer): Integer; var j: Integer; s: String; begin s := ''; for j := 1 to n do Add(s, 'ab'); "
     "Result := Length(s) end; begin r := Build(200000) end.",
     kLuaBuildText},
    {"grow var from local", "Z++Ovuvir",
     "int r; void Add(string &s, string x) { s = s + x; } "
     "int Build(int n) { int j; string s; s = \"\"; for (j = 1; j <= n; j++) Add(s, \"ab\"); return Length(s); } "
     "{ r = Build(200000); }",
     kLuaBuildText},
    {"grow var from local", "RadivEdurav",
     "Sub Add(ByRef s As String, x As String)\ns = s & x\nEnd Sub\n"
     "Function Build(n As Integer) As Integer\nDim j As Integer, s As String\ns = \"\"\nFor j = 1 To n\nAdd(s, \"ab\")\n"
     "Next\nReturn Length(s)\nEnd Function\nr = Build(200000)",
     kLuaBuildText},
    {"grow var from local", "JScript",
     "function Add(&s, x) { s = s + x; } "
     "function Build(n) { var s = \"\"; for (var j = 1; j <= n; j++) Add(s, \"ab\"); return Length(s); } r = Build(200000);",
     kLuaBuildText},
    {"grow var from result", "VoriroVoreva",
     "var r: Integer; procedure Add(var s: String; const x: String); begin s := s + x end; "
     "function Build(n: Integer): String; var j: Integer; begin Result := ''; for j := 1 to n do Add(Result, 'ab') end; "
     "begin r := Length(Build(200000)) end.",
     kLuaBuildText},
    {"grow var from result", "Z++Ovuvir",
     "int r; void Add(string &s, string x) { s = s + x; } "
     "string Build(int n) { int j; Result = \"\"; for (j = 1; j <= n; j++) Add(Result, \"ab\"); } "
     "{ r = Length(Build(200000)); }",
     kLuaBuildText},
    {"grow var from result", "RadivEdurav",
     "Sub Add(ByRef s As String, x As String)\ns = s & x\nEnd Sub\n"
     "Function Build(n As Integer) As String\nDim j As Integer\nResult = \"\"\nFor j = 1 To n\nAdd(Result, \"ab\")\n"
     "Next\nEnd Function\nr = Length(Build(200000))",
     kLuaBuildText},
    {"grow var from result", "JScript",
     "function Add(&s, x) { s = s + x; } "
     "function Build(n) { Result = \"\"; for (var j = 1; j <= n; j++) Add(Result, \"ab\"); } r = Length(Build(200000));",
     kLuaBuildText},
    {"grow var from global in function", "VoriroVoreva",
     "var r: Integer; g: String; procedure Add(var s: String; const x: String); begin s := s + x end; "
     "function Build(n: Integer): Integer; var j: Integer; begin g := ''; for j := 1 to n do Add(g, 'ab'); "
     "Result := Length(g) end; begin r := Build(200000) end.",
     kLuaBuildText},
    {"grow var parameter", "RadivEdurav",
     "Sub Add(ByRef s As String, p As String)\ns = s & p\nEnd Sub\nDim t As String, i As Integer\nt = \"\"\n"
     "For i = 1 To 200000\nAdd(t, Chr(65 + i Mod 26))\nNext\nr = t",
     "local p = {} local function add(t, x) t[#t + 1] = x end "
     "for i = 1, 200000 do add(p, string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow var parameter", "JScript",
     "function Add(&s, p) { s = s + p; } var t = \"\"; for (var i = 1; i <= 200000; i++) Add(t, Chr(65 + i % 26)); r = t;",
     "local p = {} local function add(t, x) t[#t + 1] = x end "
     "for i = 1, 200000 do add(p, string.char(65 + i % 26)) end return table.concat(p)"},
    {"grow array from local", "VoriroVoreva",
     "var r: Integer; procedure Grow(var x: array of Integer; n: Integer); begin SetLength(x, n); x[n - 1] := 1 end; "
     "function Build(n: Integer): Integer; var a: array of Integer; i: Integer; begin for i := 1 to n do Grow(a, i); "
     "Result := 0; for i := 0 to n - 1 do Result := Result + a[i] end; begin r := Build(200000) end.",
     kLuaBuildArray},
    {"grow array from local", "Z++Ovuvir",
     "int r; void Grow(variant &x, int n) { SetLength(x, n); x[n - 1] = 1; } "
     "int Build(int n) { variant a; int i, t; a = VarArrayCreate([0, -1], 12); for (i = 1; i <= n; i++) Grow(a, i); "
     "t = 0; for (i = 0; i < n; i++) t = t + a[i]; return t; } { r = Build(200000); }",
     kLuaBuildArray},
    {"grow array from local", "RadivEdurav",
     "Sub Grow(ByRef x, n)\nSetLength(x, n)\nx[n - 1] = 1\nEnd Sub\n"
     "Function Build(n)\nDim a, i, t\na = VarArrayCreate([0, -1], 12)\nFor i = 1 To n\nGrow(a, i)\nNext\n"
     "t = 0\nFor i = 0 To n - 1\nt = t + a[i]\nNext\nReturn t\nEnd Function\nr = Build(200000)",
     kLuaBuildArray},
    {"grow array from local", "JScript",
     "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } "
     "function Build(n) { var a = VarArrayCreate([0, -1], 12); for (var i = 1; i <= n; i++) Grow(a, i); "
     "var t = 0; for (i = 0; i < n; i++) t = t + a[i]; return t; } r = Build(200000);",
     kLuaBuildArray},
    {"grow array from result", "VoriroVoreva",
     "var r, i: Integer; a: Variant; procedure Grow(var x: Variant; n: Integer); begin SetLength(x, n); "
     "x[n - 1] := 1 end; function Build(n: Integer): Variant; var i: Integer; begin "
     "Result := VarArrayCreate([0, -1], 12); for i := 1 to n do Grow(Result, i) end; "
     "begin a := Build(200000); r := 0; for i := 0 to 200000 - 1 do r := r + a[i] end.",
     kLuaBuildArray},
    {"grow array from result", "JScript",
     "function Grow(&x, n) { SetLength(x, n); x[n - 1] = 1; } "
     "function Build(n) { Result = VarArrayCreate([0, -1], 12); for (var i = 1; i <= n; i++) Grow(Result, i); } "
     "var a = Build(200000); r = 0; for (var i = 0; i < 200000; i++) r = r + a[i];",
     kLuaBuildArray},
    {"grow setlength length var parameter", "VoriroVoreva",
     "var i, r: Integer; a: array of Integer; procedure Grow(var x: array of Integer; v: Integer); "
     "begin SetLength(x, Length(x) + 1); x[Length(x) - 1] := v end; "
     "begin SetLength(a, 0); for i := 1 to 200000 do Grow(a, i mod 7); r := 0; for i := 0 to 200000 - 1 do r := r + a[i]; "
     "end.",
     "local a = {} local function grow(x, v) x[#x + 1] = v end for i = 1, 200000 do grow(a, i % 7) end "
     "local r = 0 for i = 1, 200000 do r = r + a[i] end return r"},
};

// Wall-clock time of one call of f in seconds, from the timer's nanoseconds; used for compile
// timing and for the single run in countForLeastTime.
double seconds(const std::function<void()>& f)
{
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Clears the script first so one TfsScript can be compiled again with another source; the syntax
// type is set before the lines so they are parsed in that language. A failed compile ends the
// process through qFatal, so no timing is ever taken on a script that did not compile.
void compile(TfsScript& script, const char* source, const char* language = "VoriroVoreva")
{
    script.Clear();
    script.SetSyntaxType(QString::fromLatin1(language));
    // Sources are decoded as Latin-1, so every script in the tables must keep to that charset.
    script.SetLines(fsTextToLines(QString::fromLatin1(source)));
    if (!script.Compile())
        qFatal("compile error %s at %s", qPrintable(script.ErrorMsg()), qPrintable(script.ErrorPos()));
}

// Loads and runs a chunk, leaving `results` values on the stack for the caller to read and pop. On
// a load or run error the message on the stack top is printed and the process aborts.
void runLua(lua_State* L, const char* source, int results)
{
    if (luaL_loadstring(L, source) != LUA_OK || lua_pcall(L, 0, results, 0) != LUA_OK)
        qFatal("lua: %s", lua_tostring(L, -1));
}

// Runs kProgram and its Lua twin once and checks fixed values. 196418 is Fib(27). For t, i = 1
// gives Chr(66), 'B', so it starts "BCDEF"; i = 49998, 49999 and 50000 leave i mod 26 = 0, 1, 2,
// so it ends "ABC".
bool checkResults()
{
    TfsScript script;
    script.AddRTTI();
    compile(script, kProgram);
    script.Execute();
    // The text is read after Execute has finished; its length must be 50000, one character per
    // loop step.
    const QString t = script.Variables(QStringLiteral("t")).toString();
    const bool ok = script.Variables(QStringLiteral("s")).toInt() == 955048
                    && script.Variables(QStringLiteral("n")).toInt() == 196418 && t.size() == 50000
                    && t.startsWith(QStringLiteral("BCDEF")) && t.endsWith(QStringLiteral("ABC"));

    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // Three results asked for, so the stack holds s, n and t from -3 up to -1.
    runLua(L, kLuaProgram, 3);
    size_t length = 0;
    // The length comes back separately, so the checks below use it rather than looking for a
    // terminating zero.
    const char* lt = lua_tolstring(L, -1, &length);
    // lt points into Lua's own string, so every use of it is made here, before lua_close frees the
    // state.
    const bool luaOk = lua_tointeger(L, -3) == 955048 && lua_tointeger(L, -2) == 196418 && length == 50000
                       && QByteArray(lt, int(length)).startsWith("BCDEF") && QByteArray(lt, int(length)).endsWith("ABC");
    // The state is closed only after lt is no longer needed; reading it afterwards would touch
    // freed memory.
    lua_close(L);
    // Prints our values and whether each engine's result matched, so a failing check shows which
    // side is wrong.
    std::printf("results: s = %d, n = %d, Length(t) = %lld, t = %s...%s: %s (Lua twin: %s)\n",
                script.Variables(QStringLiteral("s")).toInt(), script.Variables(QStringLiteral("n")).toInt(),
                qint64(t.size()), qPrintable(t.left(5)), qPrintable(t.right(3)), ok ? "right" : "WRONG",
                luaOk ? "right" : "WRONG");
    // Both engines must be right; main stops before any timing when this is false.
    return ok && luaOk;
}

// The report's expression cache: a script whose parent is the report's script, each new
// expression compiled as a function of its own and looked up.
void cacheCompile()
{
    // 2000 distinct functions a pass; the pass time divided by this gives the microseconds per
    // function compiled.
    constexpr int kFunctions = 2000;
    // Parent script holding the names the cache functions use: the variables Prezzo, Quantita and
    // Value and the methods Get and IIF.
    TfsScript report;
    report.AddRTTI();
    report.AddVariable(QStringLiteral("Prezzo"), QStringLiteral("Variant"), Value(12.5));
    report.AddVariable(QStringLiteral("Quantita"), QStringLiteral("Variant"), Value(3));
    report.AddVariable(QStringLiteral("Value"), QStringLiteral("Variant"), Value::null());
    // Get returns the length of the name it is given, so each call yields a fixed number without
    // any data behind it.
    report.AddMethod(QStringLiteral("function Get(Name: String): Variant"),
                     TfsCallMethodNewEvent([](TfsObject, TfsClass, const QString&, TfsMethodHelper* c) {
                         return Value(int(c->GetVParam(0).toString().size()));
                     }));
    // IIF is declared as a macrofunction and always returns 0; the cache sources here never call
    // it, it is only present in the parent.
    report.AddMethod(QStringLiteral("macrofunction IIF(Expr: Boolean; TrueValue, FalseValue: Variant): Variant"),
                     TfsCallMethodNewEvent([](TfsObject, TfsClass, const QString&, TfsMethodHelper*) { return Value(0); }));
    // An empty main block, so the parent compiles with nothing but its declarations and can serve
    // as parent to each cache.
    report.SetLines({QStringLiteral("begin"), QString(), QStringLiteral("end.")});
    report.SetMainProg(true);
    if (!report.Compile())
        qFatal("report script: %s", qPrintable(report.ErrorMsg()));

    // Each source differs in its number: fr3f0 divides by 1, fr3f1999 by 2000, so the divisor n +
    // 1 is never zero.
    QStringList sources;
    for (int n = 0; n < kFunctions; ++n)
        sources << QStringLiteral("function fr3f%1: Variant; begin Result := IntToStr(<Riga.Quantita> * %1) + ' - ' + "
                                  "FormatFloat('#,##0.00', Prezzo * Quantita / %2) end; begin end.")
                       .arg(n)
                       .arg(n + 1);
    // The best of a few passes, each into a cache of its own, as a report fills it.
    double ours = 1e9;
    // Value of fr3f7 from the last pass, printed so that the output shows a cache function gives a
    // result.
    QString check;
    for (int run = 0; run < kRuns; ++run) {
        // A fresh cache each pass, so each pass compiles into an empty cache as a report starting
        // out would.
        TfsScript cache;
        cache.SetExtendedCharset(true);
        // With the report as parent, Prezzo, Quantita and Get resolve in the cache functions
        // without being declared there.
        cache.SetParent(&report);
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kFunctions; ++n) {
            // Each compile takes a single function's source; FindLocal must then find the function
            // of that number or the process stops.
            cache.SetLines({sources[n]});
            if (!cache.Compile())
                qFatal("cache function %d: %s at %s", n, qPrintable(cache.ErrorMsg()), qPrintable(cache.ErrorPos()));
            if (!cache.FindLocal(QStringLiteral("fr3f%1").arg(n)))
                qFatal("cache function %d missing", n);
        }
        // Nanoseconds / 1e3 give microseconds, divided by 2000 functions; the least pass wins.
        // Example: a 40 ms pass gives 20 us per function.
        ours = std::min(ours, double(timer.nsecsElapsed()) / 1e3 / kFunctions);
        // Looked up after all 2000 compiles of the pass and dereferenced without a check.
        check = cache.FindLocal(QStringLiteral("fr3f7"))->GetValue().toString();
    }

    // Lua's side: each source is a chunk returning a closure, so load plus call compiles it and
    // makes the function, the closest Lua counterpart of a compiled cache function.
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    QList<QByteArray> luaSources;
    for (int n = 0; n < kFunctions; ++n)
        luaSources << QStringLiteral("return function() return tostring(Get('Riga.Quantita') * %1) .. ' - ' .. "
                                     "string.format('%.2f', Prezzo * Quantita / %2) end")
                          .arg(n)
                          .arg(n + 1)
                          .toLatin1();
    // Best Lua pass, in microseconds per function, as for ours.
    double lua = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int n = 0; n < kFunctions; ++n) {
            if (luaL_loadstring(L, luaSources[n].constData()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
                qFatal("lua: %s", lua_tostring(L, -1));
            // Pops the returned closure, so the stack stays at its starting depth over the 2000
            // loads.
            lua_pop(L, 1);
        }
        lua = std::min(lua, double(timer.nsecsElapsed()) / 1e3 / kFunctions);
    }
    lua_close(L);
    // The ratio printed is ours over Lua's; only ours is held to a goal below.
    std::printf("cache functions: %d compiled, %.1f us each, Lua's load %.1f us, ratio %.2f; fr3f7 = %s\n",
                kFunctions, ours, lua, ours / lua, qPrintable(check));
    // Goal: under 50 microseconds per cache function.
    orv::bench::figure("script", "expression-cache function compile (us)", ours, "< 50", ours < 50, "%.1f");
}


// Our result and the Lua twin's agree: numbers within rounding, texts exactly.
bool sameResult(const Value& ours, lua_State* L, QString& shown)
{
    // A Lua number is compared as a double with a tolerance of 1e-9 times its size, or 1e-9
    // absolute when it is below 1. Example: Lua 1000003 allows a difference up to about 0.001.
    if (lua_type(L, -1) == LUA_TNUMBER) {
        const double lua = lua_tonumber(L, -1);
        const double mine = ours.toDouble();
        // Twelve significant digits: enough to show the integer results whole without the noise of
        // a double's last digits.
        shown = QString::number(mine, 'g', 12);
        return std::fabs(mine - lua) <= 1e-9 * std::max(1.0, std::fabs(lua));
    }
    // Anything not a number is compared as text; a nil or table result leaves text null, so the
    // shape counts as differing.
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    const QString mine = ours.toString();
    // Texts over 12 characters are shown as their first 5, "...", and last 3, as in the results
    // line of checkResults.
    shown = mine.size() > 12 ? mine.left(5) + QStringLiteral("...") + mine.right(3) : mine;
    // Lua's bytes are read as Latin-1 and must equal our text exactly, length included.
    return text && mine == QString::fromLatin1(text, qsizetype(length));
}

// The "same kind of list" for Lua's twins: a list of texts in C, reached through C
// functions, as a script reaches TStringList through the host.
QStringList luaList;

// The list is global to the process, so it survives across runs and Lua states: every twin that
// uses it calls ListClear first.
int luaListClear(lua_State*)
{
    luaList.clear();
    return 0;
}

// Converts the Lua string from UTF-8 and appends it, returning the new text's 0-based index.
// Example: the first Add after ListClear returns 0.
int luaListAdd(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    luaList.append(QString::fromUtf8(text, qsizetype(length)));
    lua_pushinteger(L, luaList.size() - 1);
    return 1;
}

// Count of texts now in the global list.
int luaListCount(lua_State* L)
{
    lua_pushinteger(L, luaList.size());
    return 1;
}

// Indexes are 0-based, as the scripts index their string lists; the twins only ask for 0..999 of a
// list of 1000.
int luaListGet(lua_State* L)
{
    const QByteArray text = luaList.at(qsizetype(luaL_checkinteger(L, 1))).toUtf8();
    lua_pushlstring(L, text.constData(), size_t(text.size()));
    return 1;
}

// Moves the text at the first index to the second, both 0-based, as l.Move does in the scripts.
int luaListMove(lua_State* L)
{
    luaList.move(qsizetype(luaL_checkinteger(L, 1)), qsizetype(luaL_checkinteger(L, 2)));
    return 0;
}

// Returns -1 when the text is absent, so sums over misses agree with those of the scripts'
// IndexOf.
int luaListIndexOf(lua_State* L)
{
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    lua_pushinteger(L, luaList.indexOf(QString::fromUtf8(text, qsizetype(length))));
    return 1;
}

// A list of texts in a userdata whose methods its metatable gives (l:Add(text),
// l:Count()), as a script calls the methods of a TStringList: the texts go into a table
// the userdata holds, as Lua keeps them, without a conversion of their own.
struct LuaUserList {
    // Number of texts stored; the table in user value 1 holds them at 1..count.
    lua_Integer count;
};

// Makes a userdata with one user-value slot for the table of texts and gives it the "List"
// metatable, which newLua must have registered before any twin calls NewList.
int luaNewList(lua_State* L)
{
    auto* list = static_cast<LuaUserList*>(lua_newuserdatauv(L, sizeof(LuaUserList), 1));
    list->count = 0;
    lua_newtable(L);
    // Pops the new table into user value 1 of the userdata just below it, leaving the userdata on
    // top as the result.
    lua_setiuservalue(L, -2, 1);
    luaL_setmetatable(L, "List");
    return 1;
}

// Checks self and the text, pushes the table, then stores the text at ++count. Returns count - 1,
// 0-based: the first Add stores at 1 and returns 0. The table left on the stack below the result
// is not returned.
int luaUserListAdd(lua_State* L)
{
    auto* list = static_cast<LuaUserList*>(luaL_checkudata(L, 1, "List"));
    luaL_checkstring(L, 2);
    lua_getiuservalue(L, 1, 1);
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, ++list->count);
    lua_pushinteger(L, list->count - 1);
    return 1;
}

// Count read from the userdata itself, without touching its table.
int luaUserListCount(lua_State* L)
{
    lua_pushinteger(L, static_cast<LuaUserList*>(luaL_checkudata(L, 1, "List"))->count);
    return 1;
}

// A fresh state with the standard libraries, the global-list functions, and the "List" metatable
// whose __index is the table of methods, so l:Add and l:Count resolve.
lua_State* newLua()
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "ListClear", luaListClear);
    lua_register(L, "ListAdd", luaListAdd);
    lua_register(L, "ListCount", luaListCount);
    lua_register(L, "ListIndexOf", luaListIndexOf);
    lua_register(L, "ListGet", luaListGet);
    lua_register(L, "ListMove", luaListMove);
    // Static, so the registration table stays valid for every state made; the null pair ends it.
    static const luaL_Reg methods[] = {{"Add", luaUserListAdd}, {"Count", luaUserListCount}, {nullptr, nullptr}};
    // Metatable goes into the registry under "List" and on the stack; the methods table is pushed
    // above it.
    luaL_newmetatable(L, "List");
    luaL_newlib(L, methods);
    // Sets metatable.__index to the methods table (popping it), then pops the metatable itself.
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    lua_register(L, "NewList", luaNewList);
    return L;
}

// The count of a growing text or array, written 200000 in the sources.
QByteArray withCount(const char* source, long count)
{
    // Replaces every occurrence of 200000, including within a longer literal: at count 400000,
    // "200000 - 1" becomes "400000 - 1" and 2000000 becomes 4000000. At count 200000 the source is
    // unchanged.
    return QByteArray(source).replace("200000", QByteArray::number(qlonglong(count)));
}

// The machine's load average, printed beside each table: other engineers share it.
QByteArray loadAverage()
{
    // Reads the Linux /proc/loadavg; "unknown" is returned where that file cannot be opened.
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    // The first three space-separated fields of the file, the 1, 5 and 15 minute averages.
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// The count at which one run of ours takes at least the least time of a round: at a few
// milliseconds a run, the doubled count measures the heap and the caches more than the
// growth. Powers of two of the written count, so the figures of two runs compare.
long countForLeastTime(const Part& part)
{
    // Upper bound of the count, 200000 × 64 = 12,800,000, so a script that never reaches the least
    // time still stops doubling.
    constexpr long kMostCount = 200000L * 64;
    long count = 200000;
    // Each try compiles a fresh script at the count and times a single Execute. Example: 0.1 s at
    // 200000, then 0.2 s and 0.4 s, then 0.8 s at 1,600,000, which is at least 0.6 s, so 1,600,000
    // is returned.
    for (;;) {
        TfsScript script;
        script.AddRTTI();
        compile(script, withCount(part.script, count).constData(), part.language);
        const double once = seconds([&] { script.Execute(); });
        // 1.2 × kLeast = 0.6 s, a margin above half a second, so the later rounds of at least half
        // a second hold one whole run or more.
        if (once >= 1.2 * kLeast || count >= kMostCount)
            return count;
        count *= 2;
    }
}

// Texts and arrays grown a piece a call are compared with their Lua twins at this count,
// where both stay in the heap the program keeps (keepFreedHeapMemory): an array of 400,000
// values, or Lua's table of them, takes some 8 MB with its room ahead, 16 MB while it is
// moved to a larger block. From about 1,600,000 pieces on, each run of either asks the
// system for fresh pages again, whose first touch costs far more than the pieces (some
// 20-30 microseconds a page on a loaded virtual machine): the ratio would then measure where
// each crosses that step (Lua's twin 0.03-0.07 s at 800,000, 0.74 s at 1,600,000), not the
// engines.
constexpr long kSteadyCount = 400000;

// What one process measures of a shape: for a text built in a loop, its twin's ratio and
// the doubled count; for a text or an array grown a piece a call, either its twin's ratio
// with one call at 400,000 against one at 50,000, or the doubled count. The two of a
// growth apart: the runs at millions of pieces, whose arrays their scripts keep, would
// leave the 400,000 pieces pages fresh from the system at each run.
enum class Measured { Twin, Growth, Doubling };

// One shape: ours and Lua's twin in interleaved rounds; the ratio's median and spread.
// Texts are also run at twice the count, for the growth of their time.
bool measure(const Part& part, Measured measured = Measured::Twin)
{
    // Growth: a part of kGrowthParts compared with its twin at 400,000 and also timed at 50,000.
    const bool growth = measured == Measured::Growth;
    // Text: the doubled-count mode, or a Twin part named "text…" whose script has a 200000 count
    // to scale.
    const bool text = measured == Measured::Doubling
                      || (measured == Measured::Twin && QByteArray(part.name).startsWith("text")
                          && QByteArray(part.script).contains("200000"));
    // Text parts start from countForLeastTime; others stay at 200000, at which withCount leaves
    // the sources as written.
    const long count = text ? countForLeastTime(part) : 200000;
    const std::string name = std::string(part.name) + " " + part.language;
    // At twice the count of the least time (and at that count, when not compared with Lua
    // there).
    TfsScript once, twice;
    // Order matters: in text mode the doubled run is contender 0; the doubling mode then inserts
    // the run at the count before it; first, below, marks where ours and Lua's begin.
    std::vector<std::function<double()>> contenders;
    if (text) {
        twice.AddRTTI();
        // Compiled at twice the count; the lambda holds twice by reference, which stays valid
        // since interleave runs before this function returns.
        compile(twice, withCount(part.script, 2 * count).constData(), part.language);
        contenders.push_back([&] { return orv::bench::secondsPerCall([&] { twice.Execute(); }, kLeast); });
    }
    // Doubling mode: no Lua and no result check; samples[0] is the run at the count, samples[1] at
    // twice it. The goal 2.6 is a doubling within 30%.
    if (measured == Measured::Doubling) {
        once.AddRTTI();
        compile(once, withCount(part.script, count).constData(), part.language);
        // Inserted at the front so that samples[0] is the run at the count and samples[1] the
        // doubled one.
        contenders.insert(contenders.begin(), [&] { return orv::bench::secondsPerCall([&] { once.Execute(); }, kLeast); });
        const auto samples = orv::bench::interleave(kRounds, contenders);
        std::printf("%-40s count %ld %.3f s, doubled %.3f s\n", name.c_str(), count,
                    orv::bench::spreadOf(samples[0]).median, orv::bench::spreadOf(samples[1]).median);
        const orv::bench::Spread doubling = orv::bench::ratioOf(samples[1], samples[0]);
        orv::bench::figure("script", name + " doubled count / count", doubling, "<= 2.6", orv::bench::atMost(doubling, 2.6));
        // Returns true because this mode compares no result; a failure here shows only in the
        // figure.
        return true;
    }
    // The count ours and Lua's twin are compared at.
    const long compared = growth ? kSteadyCount : count;
    // Lua's source at the same count as ours, 400,000 for growth parts.
    const QByteArray luaSource = withCount(part.lua, compared);
    TfsScript script;
    script.AddRTTI();
    compile(script, withCount(part.script, compared).constData(), part.language);
    // A fresh state per shape, with the list functions and "List" metatable registered.
    lua_State* L = newLua();
    // 1 when a doubled run was pushed first, otherwise 0.
    const size_t first = contenders.size();
    // Ours at the compared count; secondsPerCall repeats Execute until kLeast has passed.
    contenders.push_back([&] { return orv::bench::secondsPerCall([&] { script.Execute(); }, kLeast); });
    // Lua's twin: each call leaves one result, popped at once so the stack does not grow over the
    // repeats.
    contenders.push_back([&] {
        const double seconds = orv::bench::secondsPerCall(
            [&] {
                runLua(L, luaSource.constData(), 1);
                lua_pop(L, 1);
            },
            kLeast);
        // Untimed: ours frees what a run leaves at once, Lua's collector later. Kept into
        // our next round, Lua's garbage would push our texts and arrays into pages fresh
        // from the system (some 30 ms a round more for 400,000 elements).
        lua_gc(L, LUA_GCCOLLECT, 0);
        return seconds;
    });
    // Growth by one piece a call is also timed at 50,000 calls, against 400,000 (the count
    // compared with Lua): the time of one call may at most double between them.
    TfsScript fewer;
    // The 50,000-piece run is contender first + 2; the per-call figure below reads it from that
    // slot.
    if (growth) {
        fewer.AddRTTI();
        compile(fewer, withCount(part.script, 50000).constData(), part.language);
        contenders.push_back([&] { return orv::bench::secondsPerCall([&] { fewer.Execute(); }, kLeast); });
    }
    // One sample vector per contender, in the order pushed.
    const auto samples = orv::bench::interleave(kRounds, contenders);
    QString shown;
    // One more untimed run of each to read results: Lua's value stays on the stack top for
    // sameResult, ours in r after Execute.
    runLua(L, luaSource.constData(), 1);
    script.Execute();
    const bool right = sameResult(script.Variables(QStringLiteral("r")), L, shown);
    // Closed only after sameResult has read the value on its stack.
    lua_close(L);
    // References into samples; both stay valid until the function ends.
    const std::vector<double>& ours = samples[first];
    const std::vector<double>& lua = samples[first + 1];
    // Prints the medians, the count compared at for growth parts, and for text parts the count and
    // the doubled median; qPrintable's temporaries last to the end of the call.
    std::printf("%-40s ours %.3f s, Lua %.3f s%s%s; r = %s (%s)\n", name.c_str(), orv::bench::spreadOf(ours).median,
                orv::bench::spreadOf(lua).median, growth ? qPrintable(QStringLiteral(" at %1").arg(compared)) : "",
                text ? qPrintable(QStringLiteral(", count %1, doubled %2 s")
                                      .arg(count)
                                      .arg(orv::bench::spreadOf(samples[0]).median, 0, 'f', 3))
                     : "",
                qPrintable(shown), right ? "agrees with Lua" : "DIFFERS from Lua");
    // Median and spread of ours over Lua's; the goal is at most 2.
    const orv::bench::Spread ratio = orv::bench::ratioOf(ours, lua);
    orv::bench::figure("script", name + " / Lua", ratio, "<= 2", orv::bench::atMost(ratio, 2));
    if (text) {
        // Doubled-count run over the run at the count, both ours; 2.6 allows doubling plus 30%.
        const orv::bench::Spread doubling = orv::bench::ratioOf(samples[0], ours);
        orv::bench::figure("script", name + " doubled count / count", doubling, "<= 2.6", orv::bench::atMost(doubling, 2.6));
    }
    if (growth) {
        // Total-time ratio of 400,000 to 50,000 pieces, divided by 8 calls' worth to give the
        // per-call ratio. Example: 400k taking 12 times as long as 50k gives 12 / 8 = 1.5, within
        // the goal of 2.
        orv::bench::Spread perCall = orv::bench::ratioOf(ours, samples[first + 2]);
        const double calls = double(compared) / 50000;
        perCall = {perCall.median / calls, perCall.low / calls, perCall.high / calls};
        orv::bench::figure("script", name + " per call at 400k / at 50k", perCall, "<= 2", orv::bench::atMost(perCall, 2));
    }
    // The return value depends only on the agreement with Lua, not on the figures' goals.
    return right;
}

// Compiling a program of simple statements (assignments of small expressions), per
// statement, against Lua's load of its twin.
void compileSpeed()
{
    // 1000 lines of three statements, 3000 statements, the divisor of the per-statement times.
    constexpr int kLines = 1000; // three statements each
    // Our program and its Lua twin are built side by side, with the same three statements a line
    // and a distinct constant n in each line.
    QString ours = QStringLiteral("var a, b, c: Integer;\nbegin\n");
    QByteArray lua = "local a, b, c = 0, 0, 0\n";
    for (int n = 0; n < kLines; ++n) {
        ours += QStringLiteral("a := b + %1; b := a * 2 - c; c := a;\n").arg(n);
        lua += QStringLiteral("a = b + %1 b = a * 2 - c c = a\n").arg(n).toLatin1();
    }
    ours += QStringLiteral("end.");
    // Split into lines once, outside the timing, so only SetLines and Compile are timed.
    const QStringList lines = fsTextToLines(ours);
    double oursBest = 1e9, luaBest = 1e9;
    // No libraries opened: luaL_loadstring only compiles the chunk and nothing in it is run.
    lua_State* L = luaL_newstate();
    for (int run = 0; run < kRuns; ++run) {
        // A fresh script each pass, so each compile starts empty; AddRTTI is outside the timed
        // part.
        TfsScript script;
        script.AddRTTI();
        oursBest = std::min(oursBest, seconds([&] {
            script.SetLines(lines);
            if (!script.Compile())
                qFatal("compile error %s at %s", qPrintable(script.ErrorMsg()), qPrintable(script.ErrorPos()));
        }));
        // Compiles the twin chunk and pops it unrun, the counterpart of our Compile.
        luaBest = std::min(luaBest, seconds([&] {
            if (luaL_loadstring(L, lua.constData()) != LUA_OK)
                qFatal("lua: %s", lua_tostring(L, -1));
            lua_pop(L, 1);
        }));
    }
    lua_close(L);
    // Best seconds × 1e6 / 3000. Example: 6 ms gives 2 us a statement.
    const double perStatement = oursBest * 1e6 / (3 * kLines), luaPer = luaBest * 1e6 / (3 * kLines);
    std::printf("%-18s ours %6.2f us per statement, Lua %5.2f us, ratio %5.2f\n", "compile", perStatement, luaPer,
                perStatement / luaPer);
    // Goal: at most 10 microseconds per statement; Lua's time is shown for comparison only.
    orv::bench::figure("script", "compile per statement (us)", perStatement, "<= 10", perStatement <= 10);
}

// A script fills a list box line by line: the time at a count and at twice that count, the
// box built anew each time as a script builds it. Then the other ways a script changes the
// lines of a list box and of a combo box: Add, Insert at the front and in the middle, and
// Delete of the first line until none is left (after filling the box with Add). A round
// repeats a fill until it has taken half a second; the two counts alternate round by round
// and the ratio is their median. Run in a process of its own, with windows (off the
// screen when no display is set).
bool listBoxFill(const QByteArray& only)
{
    // orv::bench::loadAverage here returns a std::string, unlike the local loadAverage used by
    // main.
    std::printf("list and combo boxes; load average %s\n", orv::bench::loadAverage().c_str());
    struct Shape {
        const char* name;
        const char* control;
        // The body sees n and i declared in the script; n is set from the host before each call.
        const char* body; // changes the box's lines; i runs from 1 to n
        // Each n is measured against 2n, so 4000, 16000 and 64000 give the pairs up to 128000.
        std::vector<int> counts;
    };
    const Shape shapes[] = {
        {"list box Items.Add", "TListBox", "for i := 1 to n do l.Items.Add('Riga numero ' + IntToStr(i));",
         {4000, 16000, 64000}},
        {"list box Items.Insert(0)", "TListBox", "for i := 1 to n do l.Items.Insert(0, 'Riga numero ' + IntToStr(i));",
         {4000, 16000, 64000}},
        {"list box Items.Insert(middle)", "TListBox",
         "for i := 1 to n do l.Items.Insert(l.Items.Count div 2, 'Riga numero ' + IntToStr(i));", {4000, 16000, 64000}},
        {"list box Items.Delete(0)", "TListBox",
         "for i := 1 to n do l.Items.Add('Riga numero ' + IntToStr(i)); for i := 1 to n do l.Items.Delete(0);",
         {4000, 16000, 64000}},
        {"combo box Items.Add", "TComboBox", "for i := 1 to n do l.Items.Add('Riga numero ' + IntToStr(i));",
         {4000, 16000, 64000}},
        {"combo box Items.Insert(0)", "TComboBox",
         "for i := 1 to n do l.Items.Insert(0, 'Riga numero ' + IntToStr(i));", {4000, 16000, 64000}},
        {"combo box Items.Delete(0)", "TComboBox",
         "for i := 1 to n do l.Items.Add('Riga numero ' + IntToStr(i)); for i := 1 to n do l.Items.Delete(0);",
         {4000, 16000, 64000}},
    };
    // Shared by every contender of every shape; once a call leaves a wrong count it stays false.
    bool right = true;
    for (const Shape& shape : shapes) {
        // Prefix filter; an empty `only` matches every shape, since each name starts with the
        // empty text.
        if (!QByteArray(shape.name).startsWith(only))
            continue;
        TfsScript script;
        script.AddRTTI();
        // The count left in the box: n, or 0 after the deletes.
        const bool empties = QByteArray(shape.body).contains("Delete");
        // Fill makes a form, the control on it, runs the body, stores the control's Count in r and
        // frees the form, so each call builds the box anew.
        const std::string source = std::string("var f: TForm; l: ") + shape.control + "; n, i, r: Integer; "
                                   + "procedure Fill; begin f := TForm.CreateNew(nil); l := " + shape.control
                                   + ".Create(f); l.Parent := f; " + shape.body + " r := l.Count; f.Free; end; "
                                   + "begin end.";
        // Compiled once for every count; the main block is empty, so nothing runs until
        // CallFunction.
        compile(script, source.c_str());
        for (const int n : shape.counts) {
            std::vector<std::function<double()>> contenders;
            // Count is captured by value and the script by reference: both contenders share one
            // script, alternating round by round.
            for (const int count : {n, 2 * n})
                contenders.push_back([&script, &right, count, empties] {
                    // Set before each contender's calls, since the other contender changed n in
                    // the round before.
                    script.SetVariables(QStringLiteral("n"), Value(count));
                    return orv::bench::secondsPerCall(
                        [&] {
                            script.CallFunction(QStringLiteral("Fill"), Value());
                            // Checked after every call: r must equal the count, or 0 for the
                            // Delete shapes, which add and then remove every line.
                            right = right && script.Variables(QStringLiteral("r")).toInt() == (empties ? 0 : count);
                        },
                        kLeast);
                });
            // samples[0] holds the times at n, samples[1] those at 2n.
            const auto samples = orv::bench::interleave(kRounds, contenders);
            std::printf("%-40s %d lines %.4f s, %d lines %.4f s%s; load average %s\n", shape.name, n,
                        orv::bench::spreadOf(samples[0]).median, 2 * n, orv::bench::spreadOf(samples[1]).median,
                        right ? "" : " (WRONG count of lines)", orv::bench::loadAverage().c_str());
            // Time at 2n over time at n; 2.6 is doubling plus 30%.
            const orv::bench::Spread growth = orv::bench::ratioOf(samples[1], samples[0]);
            orv::bench::figure("script",
                               std::string(shape.name) + " " + std::to_string(2 * n) + " / " + std::to_string(n)
                                   + " lines",
                               growth, "<= 2.6", orv::bench::atMost(growth, 2.6));
        }
    }
    std::printf("list and combo boxes: load average after %s\n", orv::bench::loadAverage().c_str());
    // False when any call in any shape left a wrong count of lines.
    return right;
}

// A handler that makes controls with an owner and a parent and frees them in a loop, as
// OnChange of an edit whose text the script sets: the time at a count and at twice that
// count, in alternating rounds of at least half a second; what the event loop does once
// the handler is over (objects freed meanwhile) is part of each call. Doubling the count
// may at most double the time (within 30%). Run with the list boxes, in that process.
bool controlsInAHandler()
{
    std::printf("controls made and freed in a handler; load average %s\n", orv::bench::loadAverage().c_str());
    TfsScript script;
    script.AddRTTI();
    // Run flips the edit's text between 'a' and 'b', so each call sets a text different from the
    // one before; made counts the buttons the handler made and is checked after each call.
    compile(script, "var f: TForm; e: TEdit; b: TButton; n, i, made: Integer; "
                    "procedure Changed(Sender: TObject); begin for i := 1 to n do begin b := TButton.Create(f); "
                    "  b.Parent := f; b.Free; made := made + 1 end end; "
                    "procedure Run; begin made := 0; if e.Text = 'a' then e.Text := 'b' else e.Text := 'a' end; "
                    "begin f := TForm.CreateNew(nil); e := TEdit.Create(f); e.Parent := f; e.OnChange := @Changed end.");
    // Runs the main block once: form and edit are made and the handler attached before any Run,
    // and they live through every count.
    script.Execute();
    bool right = true;
    // Counts 5000 and 10000, each against its double: 5000 with 10000, 10000 with 20000.
    for (const int n : {5000, 10000}) {
        std::vector<std::function<double()>> contenders;
        for (const int count : {n, 2 * n})
            contenders.push_back([&script, &right, count] {
                // Set before each contender's calls, since both share the script.
                script.SetVariables(QStringLiteral("n"), Value(count));
                return orv::bench::secondsPerCall(
                    [&] {
                        script.CallFunction(QStringLiteral("Run"), Value());
                        // Delivers the deferred deletions posted during the call, so their cost
                        // falls inside the timed call, not in a later round.
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        // made must equal the count, else the handler stopped before its end.
                        right = right && script.Variables(QStringLiteral("made")).toInt() == count;
                    },
                    kLeast);
            });
        const auto samples = orv::bench::interleave(kRounds, contenders);
        std::printf("%-40s %d controls %.4f s, %d controls %.4f s%s; load average %s\n", "controls made and freed in a handler",
                    n, orv::bench::spreadOf(samples[0]).median, 2 * n, orv::bench::spreadOf(samples[1]).median,
                    right ? "" : " (the handler did NOT run to its end)", orv::bench::loadAverage().c_str());
        // Time at 2n over time at n, the same 2.6 bound as the list boxes.
        const orv::bench::Spread growth = orv::bench::ratioOf(samples[1], samples[0]);
        orv::bench::figure("script",
                           "controls made and freed in a handler " + std::to_string(2 * n) + " / " + std::to_string(n),
                           growth, "<= 2.6", orv::bench::atMost(growth, 2.6));
    }
    return right;
}

// Every shape, in the order they are measured.
std::vector<const Part*> allParts()
{
    // Order kParts, kShapes, kGrowthParts; an index in this vector is the n of "shape <n>", so
    // parent and child processes must build it the same way.
    std::vector<const Part*> parts;
    for (const Part& part : kParts)
        parts.push_back(&part);
    for (const Part& part : kShapes)
        parts.push_back(&part);
    for (const Part& part : kGrowthParts)
        parts.push_back(&part);
    return parts;
}

// A text or an array grown one piece at a time, also measured at twice the count.
bool isGrowth(const Part* part)
{
    // A pointer range test on kGrowthParts; it holds because allParts stores the addresses of the
    // array elements themselves.
    return part >= std::begin(kGrowthParts) && part < std::end(kGrowthParts);
}

// Measures one shape in a process of its own, started afresh: what an earlier shape left
// in the heap (its size, its free blocks) does not move the figures of a later one, so a
// shape measures the same alone as in the whole run.
bool runApart(const char* self, const QStringList& arguments)
{
    // Flushed first so the parent's buffered output appears before the child's, which goes
    // straight to the same stdout.
    std::fflush(stdout);
    QProcess child;
    // The child's output goes straight to this process's stdout and stderr, so nothing needs to be
    // read from it.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QString::fromLocal8Bit(self), arguments);
    // No time limit: a shape at millions of pieces may run for minutes.
    if (!child.waitForStarted(-1) || !child.waitForFinished(-1)) {
        std::printf("%s: the measuring process failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return false;
    }
    // Success needs a normal exit with code 0; a qFatal or a crash in the child counts as failure.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// A text or an array grown a piece a call in two processes: against its twin, then at
// millions of pieces for the doubled count.
bool measureApart(const char* self, size_t index, bool growth)
{
    // The Twin or Growth process runs first; for a growth the doubled-count process runs after it
    // even when the first failed, since both results are kept.
    const bool right = runApart(self, {QStringLiteral("shape"), QString::number(index)});
    return (!growth || runApart(self, {QStringLiteral("shape"), QString::number(index), QStringLiteral("doubled")}))
           && right;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does at its start: the figures are those of the program.
    orv::platform::keepFreedHeapMemory();
    // "bench_script listbox [name]" measures the list and combo boxes (those whose names
    // start with `name`) and the controls made and freed in a handler ("controls"), which
    // need windows.
    const bool windows = argc > 1 && QByteArray(argv[1]) == "listbox";
    // Offscreen only when neither a display nor a platform is set, so a user's own choice is kept.
    if (windows && qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a QApplication, made only for the list-box mode; the other modes run under a
    // QCoreApplication.
    std::unique_ptr<QCoreApplication> app =
        windows ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // Registered once, before any script in this process is compiled.
    fsRegisterHostBridges();
    if (windows) {
        // No name given means an empty prefix, which selects every shape and the controls too.
        const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
        bool right = listBoxFill(only);
        // Run when the name given is a prefix of "controls", as "con" or an empty name; "list"
        // skips it.
        if (QByteArray("controls").startsWith(only))
            right = controlsInAHandler() && right;
        return right ? 0 : 1;
    }
    const std::vector<const Part*> parts = allParts();
    // "bench_script <part> [runs] [lua | language] [count]" runs only the parts whose names
    // start so, of our engine (of one language) or of the Lua twin, for a profiler; "cache" and "compile" the compile parts.
    // "bench_script figures <part>" measures only the parts whose names start so, each in a
    // process of its own; "bench_script shape <n> [doubled]" measures the n-th part here (a
    // growth's doubled count apart).
    if (argc > 2 && QByteArray(argv[1]) == "shape") {
        // A word that is no number gives 0, the first part.
        const size_t index = size_t(QByteArray(argv[2]).toUInt());
        // An index past the last part ends with exit code 1, which runApart reports as failure.
        if (index >= parts.size())
            return 1;
        // Non-growth parts are measured in Twin mode; a growth part in Growth mode, or in Doubling
        // mode when "doubled" follows.
        const Measured measured = !isGrowth(parts[index])           ? Measured::Twin
                                  : argc > 3 && QByteArray(argv[3]) == "doubled" ? Measured::Doubling
                                                                                 : Measured::Growth;
        return measure(*parts[index], measured) ? 0 : 1;
    }
    // Each part whose name starts with the given word is measured in its own process, through the
    // same path as the full run.
    if (argc > 2 && QByteArray(argv[1]) == "figures") {
        bool right = true;
        std::printf("load average at the start: %s\n", loadAverage().constData());
        for (size_t i = 0; i < parts.size(); ++i)
            if (QByteArray(parts[i]->name).startsWith(argv[2]))
                right = measureApart(argv[0], i, isGrowth(parts[i])) && right;
        std::printf("load average at the end: %s\n", loadAverage().constData());
        return right ? 0 : 1;
    }
    // Profiler mode: parts are only run, untimed, at a count and a number of runs from the command
    // line.
    if (argc > 1) {
        // At least one run, whatever the word given.
        const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : kRuns;
        // "lua" as third word runs the Lua twins instead of ours.
        const bool peer = argc > 3 && QByteArray(argv[3]) == "lua";
        // Any other third word names the language of the parts to run.
        const QByteArray language = argc > 3 && !peer ? QByteArray(argv[3]) : QByteArray();
        // A fourth word gives the count the parts run at, for a sweep under a profiler.
        const long count = argc > 4 ? std::max(1L, QByteArray(argv[4]).toLong()) : 200000;
        for (const Part* p : parts) {
            const Part& part = *p;
            // Prefix on the name and, when a language was given, an exact match on it.
            if (!QByteArray(part.name).startsWith(argv[1]) || (!language.isEmpty() && language != part.language))
                continue;
            // One Lua state for every run of a part, each result popped after its run.
            if (peer) {
                lua_State* L = newLua();
                const QByteArray luaSource = withCount(part.lua, count);
                for (int run = 0; run < runs; ++run) {
                    runLua(L, luaSource.constData(), 1);
                    lua_pop(L, 1);
                }
                lua_close(L);
                continue;
            }
            // Compiled once at the count, then executed as many times as asked.
            TfsScript script;
            script.AddRTTI();
            compile(script, withCount(part.script, count).constData(), part.language);
            for (int run = 0; run < runs; ++run)
                script.Execute();
        }
        // Run when the word is a prefix of "cache" or "compile"; "c" also matches every part whose
        // name starts with c, such as the case shapes.
        if (QByteArray("cache").startsWith(argv[1]))
            cacheCompile();
        if (QByteArray("compile").startsWith(argv[1]))
            compileSpeed();
        return 0;
    }
    // Full run: the load average is printed first, then the results are checked before any timing.
    std::printf("load average at the start: %s\n", loadAverage().constData());
    // A wrong result from either engine ends the run before any shape is measured.
    if (!checkResults())
        return 1;

    bool allRight = true;
    // Each part in its own process, two for a growth part; every one is run even after a failure.
    for (size_t i = 0; i < parts.size(); ++i)
        allRight = measureApart(argv[0], i, isGrowth(parts[i])) && allRight;
    // List and combo boxes and the handler need widgets, so they run in a child started in
    // list-box mode.
    allRight = runApart(argv[0], {QStringLiteral("listbox")}) && allRight;
    // The compile timings run last, in this process.
    compileSpeed();
    cacheCompile();
    std::printf("load average at the end: %s\n", loadAverage().constData());
    // Non-zero when any shape's result disagreed with Lua or a child failed; the figures' goals do
    // not change it.
    return allRight ? 0 : 1;
}
