// A routine's parameters and locals are one copy for all its activations: a call of the
// routine from inside itself (directly or through another routine) saves them before it
// and restores them after, so the inner activation starts from the values the outer one
// left there. Handing a local on by reference to that call changes nothing of this, of
// any kind, in any language, however the program runs.
#include "engine.h"

#include "script/bridges/register.h"

using namespace orv::script;
using namespace scripttest;

namespace {

// A kind of local as one language declares and uses it: %1 is the variable; SET and SETY
// run at the level lvl.
struct Local {
    const char* type;  // the type as the declarations write it (empty: none)
    const char* array; // what follows the name of an array (empty: no array)
    const char* show;  // the local as a text
    const char* set;   // gives the local the routine's value of this level
    const char* setY;  // gives the parameter passed by reference the value it goes back with
    // What the program shows: before anything is set, and the values of level n.
    const char* empty;
    QString (*value)(int n);
    QString (*back)(int n);
};

QString setText(int n)
{
    return QStringLiteral("set%1").arg(n);
}

QString backText(int n)
{
    return QStringLiteral("y%1").arg(n);
}

QString setNumber(int n)
{
    return QString::number(10 + n);
}

QString backNumber(int n)
{
    return QString::number(20 + n);
}

// How a language writes the program; $T the type, $A an array's bounds, $HELPERS the
// kind's routines, $PRE and $POST what the main program does around the call, <x> the
// local x shown as a text, $SET, $SETY and $CALL the kind's statements and the call of
// the shape. A routine P notes what it sees on entering and on leaving; it gives its
// local a value and hands it on by reference to a call of itself, directly or through
// Q, together with the count of calls, a parameter of its own or the program's Integer.
struct Language {
    const char* name;
    const char* program;
    const char* direct;  // the call of the direct shape
    const char* through; // the call through Q
    const char* global;  // the direct call counting in the program's variable
};

const Language kVoriroVoreva = {
    "VoriroVoreva",
    "var r: Variant; g: $A$T; n: Integer;$GLOBALS\n"
    "procedure Note(s: String); begin r := VarToStr(r) + s end;\n$HELPERS"
    "procedure Q(var z: $A$T; lvl: Integer; var c: Integer); begin Note('Q' + <z> + ' '); P(z, lvl, c) end;\n"
    "procedure P(var y: $A$T; lvl: Integer; var calls: Integer); var loc: $A$T; begin\n"
    "  calls := calls + 1; Note(IntToStr(lvl) + ':[' + <loc> + '|' + <y> + '] ');\n"
    "  $SET(loc); if lvl < 2 then $CALL;\n"
    "  Note(IntToStr(lvl) + '<' + <loc> + '> '); $SETY(y)\n"
    "end;\n"
    "begin $PRE n := 0; P(g, 0, n); Note(<g> + ' ' + IntToStr(n))$POST end.",
    "P(loc, lvl + 1, calls)",
    "Q(loc, lvl + 1, calls)",
    "P(loc, lvl + 1, n)",
};

const Language kZppOvuvir = {
    "Z++Ovuvir",
    "variant r; $T g$A; int n;$GLOBALS\n"
    "void Note(string s) { r = VarToStr(r) + s; }\n$HELPERS"
    "void Q($T &z, int lvl, int &c) { Note(\"Q\" + <z> + \" \"); P(z, lvl, c); }\n"
    "void P($T &y, int lvl, int &calls) { $T loc$A;\n"
    "  calls = calls + 1; Note(IntToStr(lvl) + \":[\" + <loc> + \"|\" + <y> + \"] \");\n"
    "  $SET(loc); if (lvl < 2) $CALL;\n"
    "  Note(IntToStr(lvl) + \"<\" + <loc> + \"> \"); $SETY(y);\n"
    "}\n"
    "{ $PRE n = 0; P(g, 0, n); Note(<g> + \" \" + IntToStr(n));$POST }",
    "P(loc, lvl + 1, calls)",
    "Q(loc, lvl + 1, calls)",
    "P(loc, lvl + 1, n)",
};

const Language kJScript = {
    "JScript",
    "var r = \"\"; var g$A; var n = 0;$GLOBALS\n"
    "function Note(s) { r = r + s; }\n$HELPERS"
    "function Q(&z, lvl, &c) { Note(\"Q\" + <z> + \" \"); P(z, lvl, c); }\n"
    "function P(&y, lvl, &calls) { var loc$A;\n"
    "  calls = calls + 1; Note(IntToStr(lvl) + \":[\" + <loc> + \"|\" + <y> + \"] \");\n"
    "  $SET(loc); if (lvl < 2) $CALL;\n"
    "  Note(IntToStr(lvl) + \"<\" + <loc> + \"> \"); $SETY(y);\n"
    "}\n"
    "$PRE P(g, 0, n); Note(<g> + \" \" + IntToStr(n));$POST",
    "P(loc, lvl + 1, calls)",
    "Q(loc, lvl + 1, calls)",
    "P(loc, lvl + 1, n)",
};

const Language kRadivEdurav = {
    "RadivEdurav",
    "Dim r\nDim g$A$T\nDim n As Integer$GLOBALS\n"
    "Sub Note(s)\nr = r & s\nEnd Sub\n$HELPERS"
    "Sub Q(ByRef z$A$T, lvl, ByRef c)\nNote(\"Q\" & <z> & \" \")\nP(z, lvl, c)\nEnd Sub\n"
    "Sub P(ByRef y$A$T, lvl, ByRef calls)\nDim loc$A$T\n"
    "calls = calls + 1\nNote(IntToStr(lvl) & \":[\" & <loc> & \"|\" & <y> & \"] \")\n"
    "$SET(loc)\nIf lvl < 2 Then\n$CALL\nEnd If\n"
    "Note(IntToStr(lvl) & \"<\" & <loc> & \"> \")\n$SETY(y)\nEnd Sub\n"
    "$PRE\nn = 0\nP(g, 0, n)\nNote(<g> & \" \" & IntToStr(n))$POST",
    "P(loc, lvl + 1, calls)",
    "Q(loc, lvl + 1, calls)",
    "P(loc, lvl + 1, n)",
};

// The objects a program makes are kept in a list and freed at its end.
struct Objects {
    const char* globals;
    const char* helpers;
    const char* pre;
    const char* post;
};

struct Case {
    const Language* language;
    const char* kind;
    Local local;
    const Objects* objects = nullptr;
};

QString fill(QString text, const Case& c, const char* call)
{
    const Local& l = c.local;
    const Objects none{"", "", "", ""};
    const Objects& o = c.objects ? *c.objects : none;
    text.replace(QStringLiteral("$GLOBALS"), QString::fromLatin1(o.globals));
    text.replace(QStringLiteral("$HELPERS"), QString::fromLatin1(o.helpers));
    text.replace(QStringLiteral("$PRE"), QString::fromLatin1(o.pre));
    text.replace(QStringLiteral("$POST"), QString::fromLatin1(o.post));
    text.replace(QStringLiteral("$CALL"), QString::fromLatin1(call));
    text.replace(QStringLiteral("$SETY(y)"), QString::fromLatin1(l.setY).arg(QStringLiteral("y")));
    text.replace(QStringLiteral("$SET(loc)"), QString::fromLatin1(l.set).arg(QStringLiteral("loc")));
    text.replace(QStringLiteral("$T"), QString::fromLatin1(l.type));
    text.replace(QStringLiteral("$A"), QString::fromLatin1(l.array));
    for (const char* name : {"loc", "y", "z", "g"})
        text.replace(u'<' + QString::fromLatin1(name) + u'>', QString::fromLatin1(l.show).arg(QString::fromLatin1(name)));
    return text;
}

// What every shape gives: P at levels 0, 1 and 2, each seeing the local as the level
// before left it; on the way back each local gets what the inner call's parameter went
// back with. The count of calls ends at 3 when each call hands on its own parameter, at
// 1 when each hands on the program's variable, which the outermost call's end overwrites.
QString handResult(const Local& l, bool throughQ, bool global)
{
    const QString e = QString::fromLatin1(l.empty);
    const QString q0 = throughQ ? QStringLiteral("Q") + l.value(0) + u' ' : QString();
    const QString q1 = throughQ ? QStringLiteral("Q") + l.value(1) + u' ' : QString();
    return QStringLiteral("0:[%1|%1] %2").arg(e, q0) + QStringLiteral("1:[%1|%1] %2").arg(l.value(0), q1)
           + QStringLiteral("2:[%1|%1] 2<%2> 1<%3> 0<%4> %5 %6")
                 .arg(l.value(1), l.value(2), l.back(2), l.back(1), l.back(0), global ? u"1" : u"3");
}

const Objects kPascalObjects = {
    " all: TList;",
    "function Shown(x: TStringList): String; begin if x = nil then Result := '-' else Result := x.CommaText end;\n"
    "function Made(s: String): TStringList; begin Result := TStringList.Create; Result.Add(s); all.Add(Result) end;\n",
    "all := TList.Create;",
    "; while all.Count > 0 do begin all[0].Free; all.Delete(0) end; all.Free",
};

const Objects kCObjects = {
    " TList all;",
    "string Shown(TStringList x) { if (x == nil) return \"-\"; return x.CommaText; }\n"
    "TStringList Made(string s) { TStringList o; o = new TStringList; o.Add(s); all.Add(o); return o; }\n",
    "all = new TList;",
    " while (all.Count > 0) { all[0].Free; all.Delete(0); } all.Free;",
};

const Objects kJScriptObjects = {
    " var all = new TList;",
    "function Shown(x) { if (VarToStr(x) == \"\") return \"-\"; return x.CommaText; }\n"
    "function Made(s) { var o = new TStringList; o.Add(s); all.Add(o); return o; }\n",
    "",
    " while (all.Count > 0) { all[0].Free; all.Delete(0); } all.Free;",
};

const Objects kBasicObjects = {
    "\nDim all As TList",
    "Function Shown(x As TStringList) As String\nIf x = nil Then\nReturn \"-\"\nEnd If\nReturn x.CommaText\n"
    "End Function\n"
    "Function Made(s As String) As TStringList\nDim o As TStringList\no = New TStringList\no.Add(s)\nall.Add(o)\n"
    "Return o\nEnd Function\n",
    "all = New TList",
    "\nWhile all.Count > 0\nall[0].Free\nall.Delete(0)\nWend\nall.Free",
};

// The locals of kind object and enumeration come from the class library.
class Recursion : public ::testing::Test {
protected:
    void SetUp() override { fsRegisterHostBridges(); }
    void TearDown() override { fsUnregisterBridges(); }
};

} // namespace

TEST_F(Recursion, ALocalHandedByReferenceToACallOfItsOwnRoutineKeepsTheRuleForLocals)
{
    const Case cases[] = {
        {&kVoriroVoreva, "Variant",
         {"Variant", "", "VarToStr(%1)", "%1 := 'set' + IntToStr(lvl)", "%1 := 'y' + IntToStr(lvl)", "", setText,
          backText}},
        {&kVoriroVoreva, "String",
         {"String", "", "%1", "%1 := 'set' + IntToStr(lvl)", "%1 := 'y' + IntToStr(lvl)", "", setText, backText}},
        {&kVoriroVoreva, "Integer",
         {"Integer", "", "IntToStr(%1)", "%1 := 10 + lvl", "%1 := 20 + lvl", "0", setNumber, backNumber}},
        {&kVoriroVoreva, "array",
         {"String", "array of ", "VarToStr(%1[0])", "%1[0] := 'set' + IntToStr(lvl)", "%1[0] := 'y' + IntToStr(lvl)",
          "", setText, backText}},
        {&kVoriroVoreva, "object",
         {"TStringList", "", "Shown(%1)", "%1 := Made('set' + IntToStr(lvl))", "%1 := Made('y' + IntToStr(lvl))", "-",
          setText, backText},
         &kPascalObjects},
        {&kVoriroVoreva, "enumeration",
         {"TDuplicates", "", "VarToStr(%1)", "%1 := dupError + 8 + lvl", "%1 := 20 + lvl", "", setNumber,
          backNumber}},
        {&kZppOvuvir, "Variant",
         {"variant", "", "VarToStr(%1)", "%1 = \"set\" + IntToStr(lvl)", "%1 = \"y\" + IntToStr(lvl)", "", setText,
          backText}},
        {&kZppOvuvir, "String",
         {"string", "", "%1", "%1 = \"set\" + IntToStr(lvl)", "%1 = \"y\" + IntToStr(lvl)", "", setText, backText}},
        {&kZppOvuvir, "Integer",
         {"int", "", "IntToStr(%1)", "%1 = 10 + lvl", "%1 = 20 + lvl", "0", setNumber, backNumber}},
        {&kZppOvuvir, "object",
         {"TStringList", "", "Shown(%1)", "%1 = Made(\"set\" + IntToStr(lvl))", "%1 = Made(\"y\" + IntToStr(lvl))",
          "-", setText, backText},
         &kCObjects},
        {&kZppOvuvir, "enumeration",
         {"TDuplicates", "", "VarToStr(%1)", "%1 = dupError + 8 + lvl", "%1 = 20 + lvl", "", setNumber, backNumber}},
        {&kJScript, "Variant",
         {"", "", "VarToStr(%1)", "%1 = \"set\" + IntToStr(lvl)", "%1 = \"y\" + IntToStr(lvl)", "", setText,
          backText}},
        {&kJScript, "array",
         {"", "[1]", "VarToStr(%1[0])", "%1[0] = \"set\" + IntToStr(lvl)", "%1[0] = \"y\" + IntToStr(lvl)", "", setText,
          backText}},
        {&kJScript, "object",
         {"", "", "Shown(%1)", "%1 = Made(\"set\" + IntToStr(lvl))", "%1 = Made(\"y\" + IntToStr(lvl))", "-", setText,
          backText},
         &kJScriptObjects},
        {&kRadivEdurav, "Variant",
         {"", "", "VarToStr(%1)", "%1 = \"set\" & IntToStr(lvl)", "%1 = \"y\" & IntToStr(lvl)", "", setText,
          backText}},
        {&kRadivEdurav, "String",
         {" As String", "", "%1", "%1 = \"set\" & IntToStr(lvl)", "%1 = \"y\" & IntToStr(lvl)", "", setText,
          backText}},
        {&kRadivEdurav, "Integer",
         {" As Integer", "", "IntToStr(%1)", "%1 = 10 + lvl", "%1 = 20 + lvl", "0", setNumber, backNumber}},
        {&kRadivEdurav, "array",
         {" As String", "[1]", "VarToStr(%1[0])", "%1[0] = \"set\" & IntToStr(lvl)", "%1[0] = \"y\" & IntToStr(lvl)",
          "", setText, backText}},
        {&kRadivEdurav, "object",
         {" As TStringList", "", "Shown(%1)", "%1 = Made(\"set\" & IntToStr(lvl))", "%1 = Made(\"y\" & IntToStr(lvl))",
          "-", setText, backText},
         &kBasicObjects},
        {&kRadivEdurav, "enumeration",
         {" As TDuplicates", "", "VarToStr(%1)", "%1 = dupError + 8 + lvl", "%1 = 20 + lvl", "", setNumber,
          backNumber}},
    };
    for (const Case& c : cases) {
        const Language& lang = *c.language;
        for (const char* call : {lang.direct, lang.through, lang.global}) {
            const QString source = fill(QString::fromLatin1(lang.program), c, call);
            const Outcome o = runEveryWay(source, QStringLiteral("r"),
                                          [&](TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(lang.name)); });
            EXPECT_TRUE(o.compiled) << source.toStdString() << ": " << o.error.toStdString() << " at "
                                    << o.pos.toStdString();
            EXPECT_EQ(o.raised, QString()) << source.toStdString();
            EXPECT_EQ(o.result, handResult(c.local, call == lang.through, call == lang.global))
                << lang.name << ", " << c.kind << ":\n" << source.toStdString();
        }
    }
}
