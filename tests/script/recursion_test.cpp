// A routine's parameters and locals are one copy for all its activations: a call of the
// routine from inside itself (directly or through another routine) saves them before it
// and restores them after, so the inner activation starts from the values the outer one
// left there. Handing a local on by reference to that call changes nothing of this, of
// any kind, in any language, however the program runs.
#include "engine.h"

using namespace orv::script;
using namespace scripttest;

namespace {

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

// A kind of local, written in VoriroVoreva (the other languages assign with "=" and quote
// with '"'): %1 is the variable; the statements run at the level lvl.
struct Kind {
    const char* name;
    const char* show; // the local as a text
    const char* set;  // gives the local the routine's value of this level
    const char* setY; // gives the parameter passed by reference the value it goes back with
    // What the program shows: before anything is set, and the values of level n.
    const char* empty;
    QString (*value)(int n);
    QString (*back)(int n);
};

const Kind kVariant{"Variant", "VarToStr(%1)", "%1 := 'set' + IntToStr(lvl)", "%1 := 'y' + IntToStr(lvl)", "",
                    setText, backText};
const Kind kString{"String", "%1", "%1 := 'set' + IntToStr(lvl)", "%1 := 'y' + IntToStr(lvl)", "", setText, backText};
const Kind kInteger{"Integer", "IntToStr(%1)", "%1 := 10 + lvl", "%1 := 20 + lvl", "0", setNumber, backNumber};
const Kind kArray{"array", "VarToStr(%1[0])", "%1[0] := 'set' + IntToStr(lvl)", "%1[0] := 'y' + IntToStr(lvl)", "",
                  setText, backText};
// The objects are kept in a list that the program frees at its end.
const Kind kObject{"object", "Shown(%1)", "%1 := Made('set' + IntToStr(lvl))", "%1 := Made('y' + IntToStr(lvl))", "-",
                   setText, backText};
const Kind kEnumeration{"enumeration", "VarToStr(%1)", "%1 := dupError + 8 + lvl", "%1 := 20 + lvl", "", setNumber,
                        backNumber};

// How a language writes the program: $T the type, $A an array's bounds, <x> the local x
// shown as a text, $SET, $SETY and $CALL the kind's statements and the call of the
// shape; for objects, $GLOBALS, $HELPERS, $PRE and $POST: the list, the routines that make
// and show them, and what the main program does around the call. A routine P notes what
// it sees on entering and on leaving; it gives its local a value and hands it on by
// reference to a call of itself, directly or through Q, together with the count of
// calls, a parameter of its own or the program's Integer.
struct Language {
    const char* name;
    const char* program;
    const char* objects[4];
};

const Language kVoriroVoreva = {
    "VoriroVoreva",
    "var r: Variant; g: $A$T; n: Integer;$GLOBALS\n"
    "procedure Note(s: String); begin r := VarToStr(r) + s end;\n$HELPERS"
    "procedure Q(var z: $A$T; lvl: Integer; var c: Integer); begin Note('Q' + <z> + ' '); P(z, lvl, c) end;\n"
    "procedure P(var y: $A$T; lvl: Integer; var calls: Integer); var loc: $A$T; begin\n"
    "  calls := calls + 1; Note(IntToStr(lvl) + ':[' + <loc> + '|' + <y> + '] ');\n"
    "  $SET; if lvl < 2 then $CALL;\n"
    "  Note(IntToStr(lvl) + '<' + <loc> + '> '); $SETY\n"
    "end;\n"
    "begin $PRE n := 0; P(g, 0, n); Note(<g> + ' ' + IntToStr(n))$POST end.",
    {" all: TList;",
     "function Shown(x: TStringList): String; begin if x = nil then Result := '-' else Result := x.CommaText end;\n"
     "function Made(s: String): TStringList; begin Result := TStringList.Create; Result.Add(s); all.Add(Result) end;\n",
     "all := TList.Create;", "; while all.Count > 0 do begin all[0].Free; all.Delete(0) end; all.Free"},
};

const Language kZppOvuvir = {
    "Z++Ovuvir",
    "variant r; $T g$A; int n;$GLOBALS\n"
    "void Note(string s) { r = VarToStr(r) + s; }\n$HELPERS"
    "void Q($T &z, int lvl, int &c) { Note(\"Q\" + <z> + \" \"); P(z, lvl, c); }\n"
    "void P($T &y, int lvl, int &calls) { $T loc$A;\n"
    "  calls = calls + 1; Note(IntToStr(lvl) + \":[\" + <loc> + \"|\" + <y> + \"] \");\n"
    "  $SET; if (lvl < 2) $CALL;\n"
    "  Note(IntToStr(lvl) + \"<\" + <loc> + \"> \"); $SETY;\n"
    "}\n"
    "{ $PRE n = 0; P(g, 0, n); Note(<g> + \" \" + IntToStr(n));$POST }",
    {" TList all;",
     "string Shown(TStringList x) { if (x == nil) return \"-\"; return x.CommaText; }\n"
     "TStringList Made(string s) { TStringList o; o = new TStringList; o.Add(s); all.Add(o); return o; }\n",
     "all = new TList;", " while (all.Count > 0) { all[0].Free; all.Delete(0); } all.Free;"},
};

const Language kJScript = {
    "JScript",
    "var r = \"\"; var g$A; var n = 0;$GLOBALS\n"
    "function Note(s) { r = r + s; }\n$HELPERS"
    "function Q(&z, lvl, &c) { Note(\"Q\" + <z> + \" \"); P(z, lvl, c); }\n"
    "function P(&y, lvl, &calls) { var loc$A;\n"
    "  calls = calls + 1; Note(IntToStr(lvl) + \":[\" + <loc> + \"|\" + <y> + \"] \");\n"
    "  $SET; if (lvl < 2) $CALL;\n"
    "  Note(IntToStr(lvl) + \"<\" + <loc> + \"> \"); $SETY;\n"
    "}\n"
    "$PRE P(g, 0, n); Note(<g> + \" \" + IntToStr(n));$POST",
    {" var all = new TList;",
     "function Shown(x) { if (VarToStr(x) == \"\") return \"-\"; return x.CommaText; }\n"
     "function Made(s) { var o = new TStringList; o.Add(s); all.Add(o); return o; }\n",
     "", " while (all.Count > 0) { all[0].Free; all.Delete(0); } all.Free;"},
};

const Language kRadivEdurav = {
    "RadivEdurav",
    "Dim r\nDim g$A$T\nDim n As Integer$GLOBALS\n"
    "Sub Note(s)\nr = r & s\nEnd Sub\n$HELPERS"
    "Sub Q(ByRef z$A$T, lvl, ByRef c)\nNote(\"Q\" & <z> & \" \")\nP(z, lvl, c)\nEnd Sub\n"
    "Sub P(ByRef y$A$T, lvl, ByRef calls)\nDim loc$A$T\n"
    "calls = calls + 1\nNote(IntToStr(lvl) & \":[\" & <loc> & \"|\" & <y> & \"] \")\n"
    "$SET\nIf lvl < 2 Then\n$CALL\nEnd If\n"
    "Note(IntToStr(lvl) & \"<\" & <loc> & \"> \")\n$SETY\nEnd Sub\n"
    "$PRE\nn = 0\nP(g, 0, n)\nNote(<g> & \" \" & IntToStr(n))$POST",
    {"\nDim all As TList",
     "Function Shown(x As TStringList) As String\nIf x = nil Then\nReturn \"-\"\nEnd If\nReturn x.CommaText\n"
     "End Function\n"
     "Function Made(s As String) As TStringList\nDim o As TStringList\no = New TStringList\no.Add(s)\nall.Add(o)\n"
     "Return o\nEnd Function\n",
     "all = New TList", "\nWhile all.Count > 0\nall[0].Free\nall.Delete(0)\nWend\nall.Free"},
};

// The shapes of the call: directly, through Q, and directly counting in the program's
// variable, which the outermost call's end overwrites.
const char* const kDirect = "P(loc, lvl + 1, calls)";
const char* const kThrough = "Q(loc, lvl + 1, calls)";
const char* const kCountingInProgram = "P(loc, lvl + 1, n)";

struct Case {
    const Language* language;
    const Kind* kind;
    const char* type;  // the type as the declarations write it (empty: none)
    const char* array; // the bounds of an array, or the words before its type
};

// A statement of a kind written in VoriroVoreva, in the case's language.
QString statement(const char* pascal, const Case& c, const char* variable)
{
    QString text = QString::fromLatin1(pascal).arg(QString::fromLatin1(variable));
    if (c.language != &kVoriroVoreva)
        text.replace(QStringLiteral(":="), QStringLiteral("=")).replace(u'\'', u'"');
    return text;
}

QString fill(const Case& c, const char* call)
{
    QString text = QString::fromLatin1(c.language->program);
    const char* const placeholders[] = {"$GLOBALS", "$HELPERS", "$PRE", "$POST"};
    for (int i = 0; i < 4; ++i)
        text.replace(QString::fromLatin1(placeholders[i]),
                     c.kind == &kObject ? QString::fromLatin1(c.language->objects[i]) : QString());
    text.replace(QStringLiteral("$CALL"), QString::fromLatin1(call));
    text.replace(QStringLiteral("$SETY"), statement(c.kind->setY, c, "y"));
    text.replace(QStringLiteral("$SET"), statement(c.kind->set, c, "loc"));
    text.replace(QStringLiteral("$T"), QString::fromLatin1(c.type));
    text.replace(QStringLiteral("$A"), QString::fromLatin1(c.array));
    for (const char* name : {"loc", "y", "z", "g"})
        text.replace(u'<' + QString::fromLatin1(name) + u'>',
                     QString::fromLatin1(c.kind->show).arg(QString::fromLatin1(name)));
    return text;
}

// What every shape gives: P at levels 0, 1 and 2, each seeing the local as the level
// before left it; on the way back each local gets what the inner call's parameter went
// back with. The count of calls ends at 3 when each call hands on its own parameter, at
// 1 when each hands on the program's variable.
QString handResult(const Kind& k, const char* call)
{
    const QString e = QString::fromLatin1(k.empty);
    const bool through = call == kThrough;
    const QString q0 = through ? QStringLiteral("Q") + k.value(0) + u' ' : QString();
    const QString q1 = through ? QStringLiteral("Q") + k.value(1) + u' ' : QString();
    return QStringLiteral("0:[%1|%1] %2").arg(e, q0) + QStringLiteral("1:[%1|%1] %2").arg(k.value(0), q1)
           + QStringLiteral("2:[%1|%1] 2<%2> 1<%3> 0<%4> %5 %6")
                 .arg(k.value(1), k.value(2), k.back(2), k.back(1), k.back(0), call == kCountingInProgram ? u"1" : u"3");
}

// The locals of kind object and enumeration come from the class library.
using Recursion = WithHostBridges;

} // namespace

TEST_F(Recursion, ALocalHandedByReferenceToACallOfItsOwnRoutineKeepsTheRuleForLocals)
{
    const Case cases[] = {
        {&kVoriroVoreva, &kVariant, "Variant", ""},
        {&kVoriroVoreva, &kString, "String", ""},
        {&kVoriroVoreva, &kInteger, "Integer", ""},
        {&kVoriroVoreva, &kArray, "String", "array of "},
        {&kVoriroVoreva, &kObject, "TStringList", ""},
        {&kVoriroVoreva, &kEnumeration, "TDuplicates", ""},
        {&kZppOvuvir, &kVariant, "variant", ""},
        {&kZppOvuvir, &kString, "string", ""},
        {&kZppOvuvir, &kInteger, "int", ""},
        {&kZppOvuvir, &kObject, "TStringList", ""},
        {&kZppOvuvir, &kEnumeration, "TDuplicates", ""},
        {&kJScript, &kVariant, "", ""},
        {&kJScript, &kArray, "", "[1]"},
        {&kJScript, &kObject, "", ""},
        {&kRadivEdurav, &kVariant, "", ""},
        {&kRadivEdurav, &kString, " As String", ""},
        {&kRadivEdurav, &kInteger, " As Integer", ""},
        {&kRadivEdurav, &kArray, " As String", "[1]"},
        {&kRadivEdurav, &kObject, " As TStringList", ""},
        {&kRadivEdurav, &kEnumeration, " As TDuplicates", ""},
    };
    for (const Case& c : cases)
        for (const char* call : {kDirect, kThrough, kCountingInProgram}) {
            const QString source = fill(c, call);
            const Outcome o = runEveryWay(source, QStringLiteral("r"),
                                          [&](TfsScript& s) { s.SetSyntaxType(QString::fromLatin1(c.language->name)); });
            EXPECT_TRUE(o.compiled) << source.toStdString() << ": " << o.error.toStdString() << " at "
                                    << o.pos.toStdString();
            EXPECT_EQ(o.raised, QString()) << source.toStdString();
            EXPECT_EQ(o.result, handResult(*c.kind, call))
                << c.language->name << ", " << c.kind->name << ":\n" << source.toStdString();
        }
}
