// Scripts using the host's classes through the bridges: lists, string lists, streams,
// INI files, and drawing on a canvas that records the calls.
#include "engine.h"
#include "filebytes.h"
#include "smalldisk.h"
#include "unprivileged.h"

#include "platform/core/canvas.h"
#include "platform/core/inifile.h"
#include "script/bridges/classlib.h"
#include "script/bridges/graphics.h"
#include "script/bridges/register.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>

#include <unistd.h>

using namespace orv::script;

using namespace scripttest;

namespace {

// The bridges join the module registry for these tests only: other tests register
// classes of the same names themselves.
class Bridges : public ::testing::Test {
protected:
    void SetUp() override
    {
        fsRegisterHostBridges();
        fsRegisterFileBridges();
    }
    void TearDown() override { fsUnregisterBridges(); }

    struct Case {
        const char* source;
        const char* result;
    };
    static void expectResults(std::initializer_list<Case> cases, const scripttest::Setup& setup = {})
    {
        for (const Case& c : cases) {
            const Outcome o = run(q(c.source), QStringLiteral("r"), setup);
            EXPECT_TRUE(o.compiled) << c.source << ": " << o.error.toStdString() << " at " << o.pos.toStdString();
            EXPECT_EQ(o.raised, QString()) << c.source;
            EXPECT_EQ(o.result, q(c.result)) << c.source;
        }
    }
    static QString raised(const char* source, const scripttest::Setup& setup = {})
    {
        const Outcome o = run(q(source), QStringLiteral("r"), setup);
        EXPECT_TRUE(o.compiled) << source << ": " << o.error.toStdString();
        return o.raised;
    }
};

} // namespace

TEST_F(Bridges, StringLists)
{
    expectResults({
        // A new string list: not sorted, duplicates ignored.
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; r := (not l.Sorted) and (l.Duplicates = dupIgnore) "
         "and (l.ClassName = 'TStringList'); l.Free end.",
         "True"},
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; l.Add('uno'); l.Add('due'); l.Insert(1, 'x'); "
         "l.Delete(0); r := l.Text + IntToStr(l.Count) + IntToStr(l.IndexOf('DUE')) + l[0]; l.Free end.",
         "x\r\ndue\r\n21x"},
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; l.Add('a=1'); l.Add('b=2'); "
         "r := l.Values['b']; l.Values['c'] := '3'; r := r + '|' + l.CommaText + '|' + l.Names[2]; l.Free end.",
         "2|a=1,b=2,c=3|c"},
        {"var r: Variant; l: TStringList; i: Integer; begin l := TStringList.Create; l.Sorted := True; "
         "l.Add('c'); l.Add('a'); r := l.Find('b', i); r := VarToStr(r) + IntToStr(i) + l.CommaText; "
         "l.Free end.",
         "False1a,c"},
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; l.CommaText := 'uno,\"due tre\", \"a\"\"b\"'; "
         "r := IntToStr(l.Count) + l[1] + l[2] + '|' + l.CommaText; l.Free end.",
         "3due trea\"b|uno,\"due tre\",\"a\"\"b\""},
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; l.Sorted := True; l.Add('b'); l.Add('B'); "
         "l.Add('a'); r := l.CommaText; l.Free end.",
         "a,b"},
        {"var r: Variant; l, m: TStringList; begin l := TStringList.Create; m := TStringList.Create; "
         "l.AddObject('x', m); r := (l.Objects[0] = m) and (l.IndexOfObject(m) = 0); m.Assign(l); "
         "r := VarToStr(r) + m.Text; l.Free; m.Free end.",
         "Truex\r\n"},
    });
    EXPECT_EQ(raised("var r: Variant; l: TStringList; begin l := TStringList.Create; try r := l[5] finally l.Free end "
                     "end."),
              q("List index out of bounds (5)"));
    // Move names the index that is out of bounds, whichever of the two it is.
    EXPECT_EQ(raised("var r: Variant; l: TStringList; begin l := TStringList.Create; l.Add('a'); "
                     "try l.Move(0, 99) finally l.Free end end."),
              q("List index out of bounds (99)"));
    EXPECT_EQ(raised("var r: Variant; l: TStringList; begin l := TStringList.Create; l.Add('a'); "
                     "try l.Move(7, 0) finally l.Free end end."),
              q("List index out of bounds (7)"));
    EXPECT_EQ(raised("var r: Variant; l: TStringList; begin l := TStringList.Create; l.Sorted := True; "
                     "try l.Insert(0, 'x') finally l.Free end end."),
              q("Operation not allowed on sorted list"));
}

// A member of an object a variable holds, read and written: properties, indexed
// properties with their index, methods with one argument or none, and a variable that
// holds no object.
TEST_F(Bridges, MembersOfVariablesReadAndWritten)
{
    expectResults({
        {"var r: Variant; l: TStringList; i: Integer; begin l := TStringList.Create; l.Text := 'a' + #13#10 + 'b'; "
         "l.Strings[1] := 'c'; l[0] := 'd'; i := 0; l.Strings[i] := l.Strings[i + 1] + 'x'; l.Sorted := True; "
         "r := l.CommaText + IntToStr(l.Count) + IntToStr(l.IndexOf('C')) + VarToStr(l.Sorted); l.Clear; "
         "r := r + IntToStr(l.Count); l.Free end.",
         "c,cx20True0"},
        {"var r, v: Variant; begin v := TStringList.Create; v.Add('p'); v.Strings[0] := v.Strings[0] + 'q'; "
         "r := v.Text + IntToStr(v.Count); v.Free end.",
         "pq\r\n1"},
    });
    EXPECT_EQ(raised("var r: Variant; l: TStringList; begin l := nil; r := l.Count end."),
              raised("var r: Variant; l: TStringList; begin l := nil; r := l.Strings[0] end."));
    EXPECT_NE(raised("var r: Variant; l: TStringList; begin l := nil; r := l.Count end."), QString());
}

TEST_F(Bridges, WithAndMembersOfVariablesReadAsTheWalkReadsThem)
{
    // A with statement keeps its object, and members of what a variable holds are read with
    // the variable read first and every argument computed before the member takes one, in
    // every way the engine runs, a value provider watching or not.
    const LanguageCase cases[] = {
        {"VoriroVoreva",
         "var i, r: Integer; l: TStringList; begin l := TStringList.Create; r := 0; for i := 1 to 20 do with l do "
         "begin Add('ab'); r := r + Count mod 7; end; r := r * 100 + l.Count; l.Free; end.",
         "6320"},
        {"JScript",
         "var l = TStringList.Create(); var s = 0; for (var i = 1; i <= 20; i++) with (l) { Add(\"ab\"); "
         "s = s + Count % 7; } r = s * 100 + l.Count; l.Free();",
         "6320"},
        {"RadivEdurav",
         "Dim l, i, s\nl = TStringList.Create\ns = 0\nFor i = 1 To 20\nWith l\nAdd(\"ab\")\ns = s + Count Mod 7\n"
         "End With\nNext\nr = s * 100 + l.Count\nl.Free",
         "6320"},
        // Arguments read from variables and computed by calls, an indexed property, a
        // member called inside its own argument.
        {"VoriroVoreva",
         "var i: Integer; r: String; l: TStringList; begin l := TStringList.Create; for i := 1 to 3 do "
         "l.Add(IntToStr(i * 7)); l.Add(IntToStr(l.Count) + l.Strings[0]); r := l.CommaText + '/' + IntToStr(l.IndexOf('14')); "
         "l.Free end.",
         "7,14,21,37/1"},
        // The object changed while the arguments are computed, and inside the with body:
        // the member reaches the object read first, the with statement's object.
        {"VoriroVoreva",
         "var r: String; l, m: TStringList; function Swap: String; begin l := m; Result := 'x' end; "
         "begin l := TStringList.Create; m := TStringList.Create; l.Add(Swap); r := IntToStr(l.Count) + IntToStr(m.Count); "
         "l := TStringList.Create; with l do begin l := m; Add('y'); r := r + IntToStr(Count) + IntToStr(m.Count) end end.",
         "0010"},
        // A with statement in a routine called twice; a member of nil.
        {"VoriroVoreva",
         "var r: Integer; procedure P(l: TStringList); begin with l do begin Add('a'); r := r + Count end end; "
         "var l: TStringList; begin l := TStringList.Create; r := 0; P(l); P(l); l.Free end.",
         "3"},
        {"VoriroVoreva", "var r: Integer; l: TStringList; begin r := 1; l := nil; with l do r := Count end.", "1",
         "Invalid object reference"},
    };
    expectWatched(cases);
    // A line handler sees the with statement's line at each turn, then its body's.
    QStringList seen[2];
    for (const bool compiled : {true, false}) {
        orv::script::vm::setEnabled(compiled);
        TfsScript s;
        s.AddRTTI();
        s.SetLines(fsTextToLines(q("var i, r: Integer; l: TStringList;\nbegin\nl := TStringList.Create;\n"
                                   "for i := 1 to 2 do\nwith l do\nr := Count + Add('x');\nl.Free\nend.")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString();
        s.SetOnRunLine([&](TfsScript*, const QString&, const QString& pos) { seen[compiled ? 0 : 1] << pos; });
        s.Execute();
        s.SetOnRunLine(nullptr);
        EXPECT_EQ(s.Variables(QStringLiteral("r")).toInt(), 2) << compiled;
    }
    orv::script::vm::setEnabled(true);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0].join(u' '), q("3:1 4:1 5:1 6:1 5:1 6:1 7:1"));
}

// Lines moved, put in, deleted and sorted take their objects along, whether the first
// object came before the lines or after them.
TEST_F(Bridges, StringListLinesKeepTheirObjects)
{
    const char* const lines =
        "function Lines(l: TStringList): String; var i: Integer; o: Variant; begin Result := ''; "
        "for i := 0 to l.Count - 1 do begin o := l.Objects[i]; Result := Result + l[i] + VarToStr(o) + ' '; end; end; ";
    const auto program = [&](const char* body) {
        // Objects are numbers here, handed over in Variants.
        return QByteArray("var r, n0, n3, n5, n7, n9: Variant; l: TStringList; ") + lines +
               "begin n0 := 0; n3 := 3; n5 := 5; n7 := 7; n9 := 9; l := TStringList.Create; " + body +
               " l.Free end.";
    };
    const struct {
        const char* body;
        const char* result;
    } cases[] = {
        {"l.CommaText := 'a,b,c,d,e'; l.Move(0, 3); r := Lines(l); l.Move(4, 1); r := r + Lines(l);",
         "b0 c0 d0 a0 e0 b0 e0 c0 d0 a0 "},
        {"l.CommaText := 'a,b,c,d,e'; l.Objects[2] := n7; l.Move(2, 4); r := Lines(l); l.Move(4, 0); "
         "r := r + Lines(l) + IntToStr(l.IndexOfObject(n7)) + IntToStr(l.IndexOfObject(n0));",
         "a0 b0 d0 e0 c7 c7 a0 b0 d0 e0 01"},
        {"l.AddObject('x', n5); l.Add('y'); l.InsertObject(1, 'z', n9); l.Insert(0, 'w'); l.Delete(1); "
         "r := Lines(l); l.Sort; r := r + Lines(l);",
         "w0 z9 y0 w0 y0 z9 "},
        {"l.CommaText := 'c,b,a'; l.Objects[1] := n0; l.Sort; r := Lines(l) + IntToStr(l.IndexOfObject(n0)) + "
         "IntToStr(l.IndexOfObject(n3));",
         "a0 b0 c0 0-1"},
    };
    for (const auto& c : cases) {
        const Outcome o = run(QString::fromLatin1(program(c.body)));
        EXPECT_TRUE(o.compiled) << c.body << ": " << o.error.toStdString();
        EXPECT_EQ(o.raised, QString()) << c.body;
        EXPECT_EQ(o.result, q(c.result)) << c.body;
    }
}

// Move through a list variable, a Variant holding the list and a with block, and an
// indexed read by two arguments: indexes out of bounds name the index at fault (the
// current one first) and leave the lines as they were, equal indexes change nothing, a
// sorted list moves as any other, and a freed list is an invalid reference.
TEST_F(Bridges, MoveThroughEveryHolderOfTheList)
{
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"Move(0, 2)", "|b,c,a"},
        {"Move(2, 0)", "|c,a,b"},
        {"Move(1, 1)", "|a,b,c"},
        {"Move(9, 9)", "|a,b,c"},
        {"Move(-1, 0)", "List index out of bounds (-1)|a,b,c"},
        {"Move(3, 0)", "List index out of bounds (3)|a,b,c"},
        {"Move(0, 3)", "List index out of bounds (3)|a,b,c"},
        {"Move(0, -1)", "List index out of bounds (-1)|a,b,c"},
        {"Move(5, 7)", "List index out of bounds (5)|a,b,c"},
    };
    const char* const holders[] = {
        "var r: Variant; l: TStringList; begin r := ''; l := TStringList.Create; l.CommaText := 'a,b,c'; "
        "try l.%1 except r := ExceptionMessage end; r := r + '|' + l.CommaText; l.Free end.",
        "var r, l: Variant; begin r := ''; l := TStringList.Create; l.CommaText := 'a,b,c'; "
        "try l.%1 except r := ExceptionMessage end; r := r + '|' + l.CommaText; l.Free end.",
        "var r: Variant; l: TStringList; begin r := ''; l := TStringList.Create; l.CommaText := 'a,b,c'; "
        "try with l do %1 except r := ExceptionMessage end; r := r + '|' + l.CommaText; l.Free end.",
    };
    for (const char* holder : holders)
        for (const auto& c : cases) {
            const QString source = q(holder).arg(q(c.call));
            const Outcome o = run(source);
            EXPECT_TRUE(o.compiled) << source.toStdString() << ": " << o.error.toStdString();
            EXPECT_EQ(o.raised, QString()) << source.toStdString();
            EXPECT_EQ(o.result, q(c.result)) << source.toStdString();
        }
    expectResults({
        {"var r: Variant; l: TStringList; begin l := TStringList.Create; l.CommaText := 'c,a,b'; "
         "l.Sorted := True; l.Move(0, 2); r := l.CommaText + IntToStr(l.IndexOf('a')); l.Free end.",
         "b,c,a2"},
        // An argument that calls the same member first: each call takes its own arguments.
        {"var r: Variant; l: TStringList; function F: Integer; begin l.Move(2, 0); Result := 1 end; "
         "begin l := TStringList.Create; l.CommaText := 'a,b,c'; l.Move(0, F); r := l.CommaText; l.Free end.",
         "a,c,b"},
    });
    for (const char* freed : {"l.Move(0, 1)", "r := l[0]", "r := l.Count", "l.Objects[0] := nil"}) {
        for (const char* declared : {"l: TStringList", "l: Variant"}) {
            const QString source =
                q("var r: Variant; %1; begin r := ''; l := TStringList.Create; l.CommaText := 'a,b'; l.Free; "
                  "try %2 except r := ExceptionMessage end end.")
                    .arg(q(declared), q(freed));
            EXPECT_EQ(run(source).result, q("Invalid object reference")) << source.toStdString();
        }
    }
}

TEST_F(Bridges, MembersOfObjectsFoundAtRunTime)
{
    // A list gives TObject; the members of what it holds are found in the object's class
    // when the line runs, for reading, writing and chains of members.
    expectResults({
        {"var r: Variant; l: TList; a: TStringList; begin l := TList.Create; a := TStringList.Create; a.Add('x'); "
         "l.Add(a); r := l[0].Text + IntToStr(l[0].Count); l[0].Text := 'y'; r := r + a[0] + l[0].ClassName; "
         "a.Free; l.Free end.",
         "x\r\n1yTStringList"},
    });
    EXPECT_EQ(raised("var r: Variant; l: TList; a: TStringList; begin l := TList.Create; a := TStringList.Create; "
                     "l.Add(a); try r := l[0].Nothing finally a.Free; l.Free end end."),
              q("Undeclared identifier: 'Nothing'"));
    EXPECT_EQ(raised("var r: Variant; l: TList; begin l := TList.Create; l.Add(nil); "
                     "try r := l[0].Text finally l.Free end end."),
              q("Invalid object reference"));
}

TEST_F(Bridges, ListsOfObjectsKeepHandles)
{
    expectResults({
        {"var r: Variant; l: TList; a, b: TStringList; begin l := TList.Create; a := TStringList.Create; "
         "b := TStringList.Create; r := IntToStr(l.Add(a)) + IntToStr(l.Add(b)) + IntToStr(l.Remove(l)) + "
         "IntToStr(l.Count) + IntToStr(l.IndexOf(b)); TStringList(l[1]).Add('z'); r := r + b.Text; "
         "a.Free; b.Free; l.Free end.",
         "01-121z\r\n"},
        // A list keeps the handle, not the object: a freed object can no longer be used.
        {"var r: Variant; l: TList; a: TStringList; begin l := TList.Create; a := TStringList.Create; l.Add(a); "
         "a.Free; try TStringList(l[0]).Add('x'); r := 'used' except r := ExceptionMessage end; l.Free end.",
         "Invalid object reference"},
    });
}

TEST_F(Bridges, ComponentsCollectionsAndUnservedNames)
{
    expectResults({
        {"var r: Variant; c: TCollection; o, p: TComponent; begin c := TCollection.Create; o := TComponent.Create(nil); "
         "p := TComponent.Create(o); r := IntToStr(c.Count) + VarToStr(o.Owner = nil) + VarToStr(p.Owner = o); "
         "c.Free; o.Free end.",
         "0TrueTrue"},
    });
    // A class or a member the module does not serve gives 0 and does nothing.
    TfsScript script;
    orv::script::bridges::classlib::TFunctions module(&script);
    orv::script::bridges::List list;
    EXPECT_EQ(module.InvokeMethod(&list, &orv::script::bridges::BitmapObject::staticClassInfo(), q("ADD"), nullptr).toInt(), 0);
    EXPECT_EQ(module.InvokeMethod(&list, &orv::script::bridges::List::staticClassInfo(), q("NOTHING"), nullptr).toInt(), 0);
    EXPECT_EQ(module.ReadProperty(&list, &orv::script::bridges::List::staticClassInfo(), q("NOTHING")).toInt(), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(Bridges, XmlDocuments)
{
    expectResults({
        {"var r: Variant; d, e: TfsXMLDocument; i: TfsXMLItem; m: TMemoryStream; begin d := TfsXMLDocument.Create; "
         "d.Root.Name := 'report'; i := d.Root.Add; i.Name := 'page'; i.Prop['width'] := '210'; "
         "d.Root.FindItem('band').Prop['h'] := '5'; d.Root.Root.Free; "
         "m := TMemoryStream.Create; d.SaveToStream(m); m.Position := 0; e := TfsXMLDocument.Create; "
         "e.LoadFromStream(m); r := e.Root.Name + IntToStr(e.Root.Count) + e.Root[0].Prop['width'] + "
         "IntToStr(e.Root.Find('BAND')) + e.Root.Items[1].Prop['h'] + VarToStr(e.Root[1].Parent = e.Root); "
         "d.Free; e.Free; m.Free end.",
         "report22101" "5True"},
        // An element goes with its document: a handle to it no longer works.
        {"var r: Variant; d: TfsXMLDocument; i: TfsXMLItem; begin d := TfsXMLDocument.Create; i := d.Root.Add; "
         "d.Free; try i.Name := 'x' except r := ExceptionMessage end end.",
         "Invalid object reference"},
        // A tree never closes into a ring.
        {"var r: Variant; a, b: TfsXMLItem; begin a := TfsXMLItem.Create; b := a.Add; "
         "try b.AddItem(a) except r := ExceptionMessage end; a.Free end.",
         "An element cannot contain itself"},
        {"var r: Variant; a, b: TfsXMLItem; begin a := TfsXMLItem.Create; b := TfsXMLItem.Create; b.Data := 42; "
         "a.InsertItem(0, b); r := IntToStr(a.Count) + IntToStr(a[0].Data); b.Free; r := r + IntToStr(a.Count); "
         "a.Free end.",
         "1420"},
    });
}

TEST_F(Bridges, Streams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dati.bin"));
    const auto setup = [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); };
    expectResults(
        {
            // Two bytes make one character; a read past the end gets what is left.
            {"var r: Variant; m: TMemoryStream; b: String; begin m := TMemoryStream.Create; "
             "r := IntToStr(m.Write('abcd', 8)); m.Position := 4; r := r + IntToStr(m.Read(b, 10)) + "
             "IntToStr(Length(b)) + Copy(b, 1, 2) + IntToStr(m.Seek(0, soFromEnd)) + IntToStr(m.Size); m.Free end.",
             "844cd88"},
            // Never more than the text holds.
            {"var r: Variant; m: TMemoryStream; begin m := TMemoryStream.Create; r := m.Write('ab', 100); "
             "m.Free end.",
             "4"},
            {"var r: Variant; f: TFileStream; l: TStringList; begin f := TFileStream.Create(Path, fmCreate); "
             "l := TStringList.Create; l.Add('riga €'); l.SaveToStream(f); f.Free; l.Clear; "
             "f := TFileStream.Create(Path, fmOpenRead); l.LoadFromStream(f); r := l[0] + IntToStr(f.Size); "
             "f.Free; l.Free end.",
             "riga €8"},
        },
        setup);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("riga \x80\r\n"));
    EXPECT_EQ(raised("var r: Variant; f: TFileStream; begin f := TFileStream.Create(Path + 'x', fmOpenRead) end.",
                     setup)
                  .left(18),
              q("Cannot open file \""));
}

TEST_F(Bridges, StringListFilesKeepEveryCharacter)
{
    QTemporaryDir dir;
    const auto setup = [&](TfsScript& s) {
        s.AddVariable(QStringLiteral("Dir"), QStringLiteral("String"), Value(dir.path() + u'/'));
    };
    expectResults({{"var r: Variant; l: TStringList; begin l := TStringList.Create; l.Add('Perché'); l.Add('Łódź'); "
                    "l.SaveToFile(Dir + 'a.txt'); l.Clear; l.LoadFromFile(Dir + 'a.txt'); r := l.Text; l.Free end.",
                    "Perché\r\nŁódź\r\n"}},
                  setup);
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xEF\xBB\xBF"));
}

TEST_F(Bridges, IniFilesRoundTrip)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prova.ini"));
    const auto setup = [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); };
    expectResults(
        {
            {"var r: Variant; i: TIniFile; l: TStringList; begin i := TIniFile.Create(Path); l := TStringList.Create; "
             "i.WriteString('Ditta', 'Nome', 'Rossi'); i.WriteInteger('Ditta', 'Numero', 7); "
             "i.WriteBool('Ditta', 'Attiva', True); i.WriteFloat('Ditta', 'Aliquota', 22.5); "
             "l.Add('uno'); l.Add('due'); i.WriteTStrings('Lista', l, True); "
             "r := i.ReadString('Ditta', 'Nome', '') + IntToStr(i.ReadInteger('Ditta', 'Numero', 0)) + "
             "VarToStr(i.ReadBool('Ditta', 'Attiva', False)) + FloatToStr(i.ReadFloat('Ditta', 'Aliquota', 0)) + "
             "i.ReadString('Ditta', 'Manca', 'def') + IntToStr(i.ReadInteger('Ditta', 'Nome', -1)) + '|' + "
             "VarToStr(i.FileName = Path); l.Free; i.Free end.",
             "Rossi7True22,5def-1|True"},
            {"var r: Variant; i: TIniFile; l: TStringList; begin i := TIniFile.Create(Path); l := TStringList.Create; "
             "r := i.ReadTStrings('Lista', l, True); r := l.CommaText; i.ReadSections(l); r := r + '|' + l.CommaText; "
             "i.ReadSection('Ditta', l); r := r + '|' + l.CommaText; i.ReadTStrings('Nessuna', l, True); "
             "r := r + '|' + IntToStr(l.Count); l.Free; i.Free end.",
             "uno,due|Ditta,Lista|Nome,Numero,Attiva,Aliquota|0"},
            // The in-memory file changes only its copy.
            {"var r: Variant; i: TMemIniFile; l: TStringList; begin i := TMemIniFile.Create(Path); "
             "l := TStringList.Create; i.WriteString('Nuova', 'a', '1'); i.WriteString('Nuova', 'b', '2'); "
             "i.WriteString('Nuova', 'a', '3'); i.ReadSectionValuesEx('Nuova', l); r := l.CommaText; "
             "i.EraseSection('Ditta'); i.DeleteKey('Nuova', 'b'); i.ReadSections(l); r := r + '|' + l.CommaText; "
             "i.ReadSectionValues('Nuova', l); r := r + '|' + l.CommaText; l.Free; i.Free end.",
             "3,2|Lista,Nuova|a=3"},
        },
        setup);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Ditta]\r\nNome=Rossi\r\nNumero=7\r\nAttiva=1\r\nAliquota=22,5\r\n"
                                      "[Lista]\r\nItems0=uno\r\nItems1=due\r\nCount=2\r\n"));
}

namespace {

// A script run on a settings file that holds `before` (the script's Path), its writes
// counted as flushes to the device; with `failWith` set every write fails so.
struct IniRun {
    Outcome outcome;
    int flushes = 0;
    QByteArray after;
};

IniRun runOnIni(const QString& path, const QByteArray& before, const QString& source, int failWith = 0)
{
    static int flushes = 0, failing = 0;
    static const orv::platform::IniWriteCalls counting{[](int fd, const void* d, size_t n, off_t at) -> ssize_t {
                                                           if (failing)
                                                               return errno = failing, -1;
                                                           return ::pwrite(fd, d, n, at);
                                                       },
                                                       [](int fd) {
                                                           ++flushes;
                                                           return ::fsync(fd);
                                                       }};
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(before);
    f.close();
    flushes = 0;
    failing = failWith;
    orv::platform::setIniWriteCalls(&counting);
    IniRun run;
    run.outcome = runOnce(source, QStringLiteral("r"),
                          [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); },
                          true);
    orv::platform::setIniWriteCalls(nullptr);
    failing = 0;
    run.flushes = flushes;
    if (f.open(QIODevice::ReadOnly))
        run.after = f.readAll();
    return run;
}

} // namespace

// A list stored in a section reaches the file as one replacement, with the bytes an erase
// and the single writes would have left: the other sections byte for byte, the section
// cleared or written over as asked.
TEST_F(Bridges, AListIsWrittenToAnIniFileInOneReplacement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.ini"));
    const QByteArray before = "[A]\r\nx=1\r\n[Lista]\r\nItems0=vecchio\r\nItems1=altro\r\nCount=2\r\n; nota\r\n[B]\r\ny=2\r\n";
    struct ListCase {
        const char* clear;
        QByteArray after;
    };
    const ListCase cases[] = {
        {"True", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[Lista]\r\nItems0=uno\r\nCount=1\r\n"},
        {"False", "[A]\r\nx=1\r\n[Lista]\r\nItems0=uno\r\nItems1=altro\r\nCount=1\r\n; nota\r\n[B]\r\ny=2\r\n"},
    };
    for (const ListCase& c : cases) {
        const IniRun run = runOnIni(path, before,
                                    QStringLiteral("var r: Variant; i: TIniFile; l: TStringList; begin i := TIniFile.Create(Path); "
                                                   "l := TStringList.Create; l.Add('uno'); i.WriteTStrings('Lista', l, %1); "
                                                   "r := 1; l.Free; i.Free end.")
                                        .arg(QLatin1String(c.clear)));
        EXPECT_TRUE(run.outcome.compiled && run.outcome.raised.isEmpty())
            << run.outcome.error.toStdString() << run.outcome.raised.toStdString();
        EXPECT_EQ(run.flushes, 1) << c.clear;
        EXPECT_EQ(run.after, c.after) << c.clear;
    }
}

// Each settings write of a script reaches the file before the call returns, one
// replacement of the file each: what the writes leave is what writing key by key leaves,
// whichever object wrote, whether or not it is ever freed.
TEST_F(Bridges, EachSettingsWriteOfAScriptReachesTheFileAtTheCall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.ini"));
    const QByteArray before = "[A]\r\nx=1\r\n";
    const struct {
        const char* body; // between the objects' creation and the end
        const char* result;
        int flushes;
        QByteArray after;
    } cases[] = {
        {"for n := 1 to 13 do a.WriteString('Ditta', 'K' + IntToStr(n), IntToStr(n)); a.WriteInteger('a', 'X', 5); "
         "a.WriteBool('Ditta', 'K2', False); a.Free; b.Free; r := 1",
         "1", 15,
         "[A]\r\nX=5\r\n[Ditta]\r\nK1=1\r\nK2=0\r\nK3=3\r\nK4=4\r\nK5=5\r\nK6=6\r\nK7=7\r\nK8=8\r\nK9=9\r\n"
         "K10=10\r\nK11=11\r\nK12=12\r\nK13=13\r\n"},
        {"a.WriteString('A', 'x', 'a'); r := b.ReadString('A', 'x', '?'); b.WriteString('A', 'x', 'b'); "
         "r := r + a.ReadString('A', 'x', '?'); a.Free; b.Free",
         "ab", 2, "[A]\r\nx=b\r\n"},
        {"a.WriteString('A', 'y', '7'); a.EraseSection('A'); a.Free; b.Free; r := 0", "0", 2, ""},
        // Never freed: the write is in the file all the same.
        {"a.WriteString('A', 'x', 'sola'); r := 0", "0", 1, "[A]\r\nx=sola\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const IniRun run = runOnIni(path, before,
                                    QStringLiteral("var r: Variant; n: Integer; a, b: TIniFile; begin a := TIniFile.Create(Path); "
                                                   "b := TIniFile.Create(Path); %1 end.")
                                        .arg(QLatin1String(c.body)));
        EXPECT_TRUE(run.outcome.compiled && run.outcome.raised.isEmpty())
            << run.outcome.error.toStdString() << run.outcome.raised.toStdString();
        EXPECT_EQ(run.outcome.result, q(c.result));
        EXPECT_EQ(run.flushes, c.flushes);
        EXPECT_EQ(run.after, c.after);
    }
}

namespace {

// A script whose third line changes the settings file; r is 1 only when that line
// returned.
QString writingOnLineThree(const char* write)
{
    return QStringLiteral("var r: Variant; a: TIniFile; m: TMemIniFile; l: TStringList; s: TMemoryStream;\n"
                          "begin r := 0; a := TIniFile.Create(Path); l := TStringList.Create; l.Add('z'); "
                          "s := TMemoryStream.Create; s.Write('ab', 4); s.Position := 0; m := TMemIniFile.Create(Path); try\n"
                          "%1;\n"
                          "r := 1 finally l.Free; s.Free; a.Free; m.Free end end.")
        .arg(QLatin1String(write));
}

// Every way a script changes a settings file.
const char* const kSettingsWrites[] = {
    "a.WriteString('A', 'x', '9')",
    "a.WriteInteger('A', 'x', 9)",
    "a.WriteBool('A', 'x', False)",
    "a.WriteFloat('A', 'x', 9.5)",
    "a.WriteDate('A', 'x', Date)",
    "a.WriteDateTime('A', 'x', Now)",
    "a.WriteTime('A', 'x', Now)",
    "a.WriteBinaryStream('A', 'x', s)",
    "a.WriteTStrings('A', l, True)",
    "a.WriteTStrings('A', l, False)",
    "a.DeleteKey('A', 'x')",
    "a.EraseSection('A')",
};

} // namespace

// A settings write that does not reach the disk is the script's error at the line that
// wrote, with the file as it was; an in-memory file's writes that its private copy does
// not take are the error of the line that next uses it, never a read of the old value.
TEST_F(Bridges, ASettingsWriteThatFailsIsTheErrorOfItsLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pieno.ini"));
    // Another section: what an erase leaves still has to be written.
    const QByteArray before = "[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
    std::vector<const char*> writes(std::begin(kSettingsWrites), std::end(kSettingsWrites));
    writes.push_back("m.WriteString('A', 'x', '9'); r := m.ReadString('A', 'x', '?')");
    for (const int error : {ENOSPC, EIO}) {
        for (const char* write : writes) {
            SCOPED_TRACE(testing::Message() << write << ", errno " << error);
            const IniRun run = runOnIni(path, before, writingOnLineThree(write), error);
            // The file named is the one written: the script's own, or the private copy.
            EXPECT_TRUE(run.outcome.raised.contains(write[0] == 'a' ? path : QStringLiteral("cannot write")))
                << run.outcome.raised.toStdString();
            EXPECT_TRUE(run.outcome.raisedAt.startsWith(QStringLiteral("3:"))) << run.outcome.raisedAt.toStdString();
            EXPECT_EQ(run.outcome.result, q("0"));
            EXPECT_EQ(run.after, before);
        }
    }
}

// The same with a file the user may not write and on a disk that is full: the script
// ends at the write with its error, and the file keeps its value.
TEST_F(Bridges, ASettingsWriteToAFileTheUserMayNotWriteOrOnAFullDisk)
{
    const QByteArray before = "[A]\r\nx=1\r\n";
    const auto check = [&](const QString& path, const char* write) -> QString {
        const Outcome o = runOnce(writingOnLineThree(write), QStringLiteral("r"),
                                  [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); },
                                  true);
        const QByteArray now = orv::test::readBytes(path);
        if (o.raised.isEmpty() || !o.raisedAt.startsWith(QStringLiteral("3:")) || o.result != q("0") || now != before)
            return QStringLiteral("%1: raised \"%2\" at %3, r = %4, the file holds \"%5\"")
                .arg(QLatin1String(write), o.raised, o.raisedAt, o.result, QString::fromLatin1(now));
        return QString();
    };
    const char* const writes[] = {"a.WriteString('A', 'x', '9')", "a.WriteInteger('A', 'x', 9)"};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sola_lettura.ini"));
    ASSERT_TRUE(orv::test::writeBytes(path, before));
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    {
        const orv::test::Unprivileged nobody;
        for (const char* write : writes)
            EXPECT_EQ(check(path, write).toStdString(), "");
    }

    QTemporaryDir disk;
    for (const char* write : writes) {
        const auto told = orv::test::onSmallDisk(disk.path(), 64, [&]() -> QString {
            const QString full = disk.path() + QStringLiteral("/pieno.ini");
            if (!orv::test::writeBytes(full, before))
                return QStringLiteral("no room for the file");
            QFile filler(disk.path() + QStringLiteral("/riempitivo"));
            if (!filler.open(QIODevice::WriteOnly))
                return QStringLiteral("no filler");
            while (filler.write(QByteArray(1024, 'p')) == 1024 && filler.flush()) {
            }
            return check(full, write);
        });
        if (!told)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(told->toStdString(), "");
    }
}

// Another workstation reading the settings file: answers each "section<TAB>key" line of
// its input with "=" and the value it reads there at that moment.
TEST(SettingsReaderProcess, Reader)
{
    const QString path = qEnvironmentVariable("ORV_SETTINGS_READ");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the helper process of Bridges.AnotherProcessReadsEachSettingsWriteAsSoonAsItReturns";
    QFile in, out;
    ASSERT_TRUE(in.open(stdin, QIODevice::ReadOnly) && out.open(stdout, QIODevice::WriteOnly));
    for (QByteArray line; !(line = in.readLine()).isEmpty();) {
        const QList<QByteArray> asked = line.trimmed().split('\t');
        ASSERT_EQ(asked.size(), 2);
        const QString value = orv::platform::IniFile(path).readString(QString::fromUtf8(asked[0]), QString::fromUtf8(asked[1]),
                                                                       QStringLiteral("(manca)"));
        out.write("=" + value.toUtf8() + "\n");
        out.flush();
    }
}

// A script writing keys, its object kept all along as a window's script keeps it: a
// second process finds each value in the file as soon as the write returns.
TEST_F(Bridges, AnotherProcessReadsEachSettingsWriteAsSoonAsItReturns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("condiviso.ini"));
    ASSERT_TRUE(orv::test::writeBytes(path, "[A]\r\nk0=1\r\n"));
    QProcess reader;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORV_SETTINGS_READ"), path);
    reader.setProcessEnvironment(env);
    reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SettingsReaderProcess.Reader")});
    ASSERT_TRUE(reader.waitForStarted());
    const auto peer = [&](TfsObject, TfsClass, const QString&, TfsMethodHelper* c) {
        reader.write((c->GetVParam(0).toString() + u'\t' + c->GetVParam(1).toString() + u'\n').toUtf8());
        for (;;) {
            while (!reader.canReadLine())
                if (!reader.waitForReadyRead(60000)) // a hang guard only
                    return Value(QStringLiteral("(no answer)"));
            const QByteArray line = reader.readLine();
            if (line.startsWith('='))
                return Value(QString::fromUtf8(line.mid(1).chopped(1)));
        }
    };
    const Outcome o = runOnce(
        q("var r: Variant; a: TIniFile; n: Integer; k: String;\n"
          "begin r := ''; a := TIniFile.Create(Path); for n := 1 to 12 do begin k := 'k' + IntToStr(n mod 3);\n"
          "  case n mod 4 of 0: a.WriteString('A', k, 'v' + IntToStr(n)); 1: a.WriteInteger('A', k, n);\n"
          "    2: a.WriteBool('A', k, n mod 8 = 2); 3: a.WriteFloat('A', k, n + 0.5) end;\n"
          "  r := r + Peer('A', k) + ';' end; a.Free end."),
        QStringLiteral("r"),
        [&](TfsScript& s) {
            s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path));
            s.AddMethod(QStringLiteral("function Peer(Section, Key: String): String"), peer);
        },
        true);
    reader.closeWriteChannel();
    EXPECT_TRUE(reader.waitForFinished(60000)); // a hang guard only
    EXPECT_EQ(o.raised, QString());
    EXPECT_EQ(o.result, q("1;1;3,5;v4;5;0;7,5;v8;9;1;11,5;v12;"));
}

TEST_F(Bridges, IniFilesThroughStreams)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    const auto setup = [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); };
    expectResults({{"var r: Variant; m: TMemoryStream; a: TIniFile; b: TMemIniFile; begin m := TMemoryStream.Create; "
                    "a := TIniFile.Create(Path); a.WriteString('S', 'k', 'v'); a.SaveIniFileToStream(m); "
                    "m.Position := 0; b := TMemIniFile.Create(''); b.LoadIniFileFromStream(m); "
                    "r := b.ReadString('S', 'k', '?') + IntToStr(m.Size); a.Free; b.Free; m.Free end.",
                    "v10"}},
                  setup);
}

TEST_F(Bridges, LoadingAnIniFileFromAStreamReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ini"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Vecchia]\r\nk=1\r\n");
    }
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const auto setup = [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); };
    const char* load = "var r: Variant; m: TMemoryStream; l: TStringList; a: TIniFile; begin m := TMemoryStream.Create; "
                       "l := TStringList.Create; l.Add('[Nuova]'); l.Add('k=2'); l.SaveToStream(m); m.Position := 0; "
                       "a := TIniFile.Create(Path); a.LoadIniFileFromStream(m); r := a.ReadString('Nuova', 'k', '?'); "
                       "a.Free; l.Free; m.Free end.";
    expectResults({{load, "2"}}, setup);
    // A program reading the old file meanwhile reads it whole: it was replaced, not rewritten.
    EXPECT_EQ(before.readAll(), QByteArray("[Vecchia]\r\nk=1\r\n"));
    // A file that cannot be written is the script's error, with the file's name.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("c.ini")));
    const auto inFolder = [&](TfsScript& s) {
        s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(dir.filePath(QStringLiteral("c.ini"))));
    };
    EXPECT_EQ(raised(load, inFolder).left(18), q("Cannot create file"));
}

namespace {

// A canvas that records what it is asked to draw, with the colours in use.
class RecordingCanvas : public orv::platform::Canvas {
public:
    QStringList calls;
    void drawLine(const QPointF& a, const QPointF& b, double) override
    {
        calls << QStringLiteral("line %1,%2-%3,%4 %5").arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y()).arg(strokeColor, 0, 16);
    }
    void fillRect(const QRectF& r, double rx, double, double) override
    {
        calls << QStringLiteral("fillrect %1,%2,%3,%4 r%5 %6")
                     .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(rx).arg(fillColor, 0, 16);
    }
    void fillPolygon(const QPolygonF& p, double) override
    {
        QStringList pts;
        for (const QPointF& pt : p)
            pts << QStringLiteral("%1,%2").arg(pt.x()).arg(pt.y());
        calls << QStringLiteral("polygon ") + pts.join(u' ') + QStringLiteral(" %1").arg(fillColor, 0, 16);
    }
    void fillEllipse(const QRectF& r, double) override
    {
        calls << QStringLiteral("ellipse %1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
};

} // namespace

TEST_F(Bridges, DrawingOnACanvas)
{
    RecordingCanvas recording;
    orv::script::bridges::CanvasObject canvas(&recording);
    const auto setup = [&](TfsScript& s) { s.AddObject(QStringLiteral("Canvas"), &canvas); };
    expectResults(
        {
            {"var r: Variant; p: array[0..2] of Variant; i: Integer; begin "
             "Canvas.Fill.Color := claRed; Canvas.Stroke.Color := claBlue; "
             "Canvas.FillRect(TfsRectF.Create, 0, 0, 0, 1, ctRound); "
             "for i := 0 to 2 do begin p[i] := TfsPointF.Create; TfsPointF(p[i]).pX := i * 10; "
             "TfsPointF(p[i]).pY := 5 * (i mod 2) end; Canvas.FillPolygon(p, 1); "
             "Canvas.DrawLine(p[0], p[2], 1); for i := 0 to 2 do TfsPointF(p[i]).Free; r := 0 end.",
             "0"},
        },
        setup);
    // Once compiled, once through the statement objects.
    const QStringList once = {"fillrect 0,0,0,0 r0 ffff0000", "polygon 0,0 10,5 20,0 ffff0000", "line 0,0-20,0 ff0000ff"};
    EXPECT_EQ(recording.calls, once + once);
    expectResults(
        {
            {"var r: Variant; begin r := claBlack end.", "-16777216"},
            {"var r: Variant; begin r := IntToStr(claWhite) + ' ' + IntToStr(claNull) end.", "-1 0"},
            {"var r: Variant; begin r := IntToStr(fsBold) + IntToStr(fsItalic) + IntToStr(fsUnderline) + "
             "IntToStr(fsStrikeout) end.",
             "1248"},
            {"var r: Variant; b: TBitmap; begin b := TBitmap.Create(10, 20); r := IntToStr(b.Width) + 'x' + "
             "IntToStr(b.Height) + VarToStr(b.IsEmpty); b.Free end.",
             "10x20False"},
            // No bitmap names a style resource, so none is found behind it.
            {"var r: Variant; b, c: TBitmap; begin b := TBitmap.Create(3, 3); c := b.ResourceBitmap; "
             "r := VarToStr(c = nil) + VarToStr(b.ResourceBitmap <> nil); b.Free end.",
             "TrueFalse"},
            // The drawing classes without members are still types a script can name.
            {"var r: Variant; a: TGradientPoint; b: TGradientPoints; c: TGradient; d: TBrushBitmap; "
             "e: TBrushResource; f: TSpline; g: TBounds; h: TTransform; l: TLineMetricInfo; "
             "begin a := nil; c := nil; r := VarToStr(TObject(a) is TCollectionItem) + VarToStr(c = nil) end.",
             "FalseTrue"},
            {"var r: Variant; b: TBrush; begin b := TBrush.Create(bkSolid, claRed); r := IntToStr(b.Kind) + ' ' + "
             "IntToStr(b.Color) + ' ' + IntToStr(b.DefaultColor); b.Free end.",
             "1 -65536 -65536"},
            // The rectangle given is the one that receives the measure.
            {"var r: Variant; m: TfsRectF; begin m := TfsRectF.Create; m.Right := 1000; m.Bottom := 1000; "
             "Canvas.MeasureText(m, 'Orvanta', False, 0, 1, 1); r := (m.Right > 10) and (m.Right < 1000) and "
             "(m.Bottom > 5) and (m.Bottom < 100); m.Free end.",
             "True"},
        },
        setup);
    // Drawing on a bitmap between BeginScene and EndScene reaches its pixels; the
    // bitmap's canvas is its own, which a script's Free leaves alone.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("b.png"));
    expectResults({{"var r: Variant; b: TBitmap; c: TCanvas; e: TfsRectF; begin b := TBitmap.Create(4, 4); "
                    "c := b.Canvas; e := TfsRectF.Create; e.Left := 2; e.Right := 4; e.Bottom := 4; c.Free; "
                    "if c.BeginScene then begin c.Fill.Color := claLime; c.FillRect(e, 0, 0, 0, 1, 0); "
                    "c.EndScene end; r := IntToStr(b.Canvas.Width) + VarToStr(b.Canvas = c); b.SaveToFile(Png); "
                    "e.Free; b.Free end.",
                    "4True"}},
                  [&](TfsScript& s) { s.AddVariable(QStringLiteral("Png"), QStringLiteral("String"), Value(png)); });
    const QImage image(png);
    EXPECT_EQ(image.pixel(3, 1), 0xFF00FF00u);
    EXPECT_EQ(qAlpha(image.pixel(0, 1)), 0);
}

// Every way a script writes a file, on a disk that fills before, while and after the
// file is written: what does not fit is the script's error, a file written over keeps
// its earlier bytes whole, no temporary file stays, and a stream's Write counts only the
// bytes the file took.
TEST_F(Bridges, AFullDiskIsTheScriptsErrorAndKeepsTheEarlierFile)
{
    const struct {
        const char* writer;
        const char* body;
        bool replaces; // over an earlier file, which must stay whole when it fails
    } writers[] = {
        {"TStringList", "l := TStringList.Create; l.Text := Text; l.SaveToFile(Path); l.Free", true},
        {"TMemoryStream", "m := TMemoryStream.Create; m.Write(Text, Length(Text) * 2); m.SaveToFile(Path); m.Free", true},
        {"TfsXMLDocument", "d := TfsXMLDocument.Create; d.Root.Name := 'dati'; d.Root.Prop['testo'] := Text; "
                           "d.SaveToFile(Path); d.Free", true},
        {"TFileStream", "f := TFileStream.Create(Path, fmCreate); n := f.Write(Text, Length(Text) * 2); f.Free", false},
        // Kept below the size whose conversion goes to other threads, which a forked child
        // has not.
        {"TBitmap", "n := Length(Text) div 25; if n > 1200 then n := 1200; b := TBitmap.Create(n, 25); "
                    "b.Clear($7F2040FF); b.SaveToFile(Path); b.Free; n := -1", true},
    };
    const auto source = [](const char* body) {
        return QStringLiteral("var r: Variant; n: Integer; l: TStringList; m: TMemoryStream; d: TfsXMLDocument; "
                              "f: TFileStream; b: TBitmap; begin n := -1; r := 0; %1; r := n end.")
            .arg(QLatin1String(body));
    };
    const auto setupAt = [](const QString& path, const QString& text) {
        return [path, text](TfsScript& s) {
            s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path));
            s.AddVariable(QStringLiteral("Text"), QStringLiteral("String"), Value(text));
        };
    };
    const QByteArray earlier(8192, 'e');
    // A 64 KB disk holding the earlier file and a filler: the file is written into the
    // room left, of characters one or two bytes each, small enough to wait in a buffer
    // or large enough to go to the disk at once.
    const struct {
        int filler, characters;
    } sizes[] = {{0, 1000},     {0, 27000},     {0, 29000},     {0, 54000},     {0, 58000},     {0, 200000},
                 {49152, 500},  {49152, 2000},  {49152, 3500},  {49152, 4500},  {49152, 7000},  {49152, 9000},
                 {57344, 500},  {57344, 3000},  {57344, 4500}};
    QTemporaryDir roomy, disk;
    for (const auto& size : sizes) {
        const QString text(size.characters, u'a');
        for (const auto& w : writers) {
            SCOPED_TRACE(QStringLiteral("%1, %2 characters beside %3 bytes")
                             .arg(QLatin1String(w.writer))
                             .arg(size.characters)
                             .arg(size.filler)
                             .toStdString());
            // What the file holds when there is room.
            const QString model = roomy.filePath(QStringLiteral("modello.bmp"));
            ASSERT_EQ(runOnce(source(w.body), QStringLiteral("r"), setupAt(model, text), true).raised, QString());
            QFile modelFile(model);
            ASSERT_TRUE(modelFile.open(QIODevice::ReadOnly));
            const QByteArray whole = modelFile.readAll();
            const auto told = orv::test::onSmallDisk(disk.path(), 64, [&]() -> QString {
                const QString path = disk.path() + QStringLiteral("/dati.bmp");
                for (const auto& [name, bytes] : {std::pair{path, earlier}, {disk.path() + QStringLiteral("/pieno"), QByteArray(size.filler, 'p')}}) {
                    QFile f(name);
                    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
                        return QStringLiteral("no room for the earlier files");
                }
                const Outcome o = runOnce(source(w.body), QStringLiteral("r"), setupAt(path, text), true);
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    return QStringLiteral("the file is gone");
                const QByteArray now = f.readAll();
                const QStringList left = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                if (left != QStringList{QStringLiteral("dati.bmp"), QStringLiteral("pieno")})
                    return QStringLiteral("files left: ") + left.join(u' ');
                if (!w.replaces) {
                    // Nothing is told here: the count is what the file took.
                    const qint64 counted = o.result.toLongLong();
                    if (!o.raised.isEmpty())
                        return QStringLiteral("raised ") + o.raised;
                    if (counted != now.size() || now != whole.left(now.size()))
                        return QStringLiteral("Write said %1 bytes, the file holds %2").arg(counted).arg(now.size());
                    return QString();
                }
                if (o.raised.isEmpty())
                    return now == whole ? QString() : QStringLiteral("told saved, the file holds %1 of %2 bytes").arg(now.size()).arg(whole.size());
                if (now != earlier)
                    return QStringLiteral("failed (%1) and the earlier file holds %2 bytes").arg(o.raised).arg(now.size());
                return QString();
            });
            if (!told)
                GTEST_SKIP() << orv::test::kNoSmallDisk;
            EXPECT_EQ(told->toStdString(), "");
        }
    }
}

// A TMemIniFile reads a private copy of its file: a copy the temporary folder does not
// take whole is the script's error, never a file that seems to lack its last keys.
TEST_F(Bridges, AnIniFileInMemoryIsReadWholeOrNotAtAll)
{
    QTemporaryDir disk;
    // A 64 KB disk holding the file (about 17 bytes a key) and a filler.
    const struct {
        int keys, filler;
    } sizes[] = {{100, 0}, {1000, 0}, {1500, 0}, {2000, 0}, {3000, 0}, {100, 53248}, {300, 53248}, {600, 45056}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.keys << " keys beside " << size.filler << " bytes");
        const auto told = orv::test::onSmallDisk(disk.path(), 64, [&]() -> QString {
            qputenv("TMPDIR", QFile::encodeName(disk.path()));
            const QString path = disk.path() + QStringLiteral("/dati.ini");
            QByteArray ini = "[Chiavi]\r\n";
            for (int k = 0; k < size.keys; ++k)
                ini += "Chiave" + QByteArray::number(k) + "=valore\r\n";
            ini += "[Fine]\r\nk=ultimo\r\n";
            for (const auto& [name, bytes] : {std::pair{path, ini}, {disk.path() + QStringLiteral("/pieno"), QByteArray(size.filler, 'p')}}) {
                QFile f(name);
                if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
                    return QStringLiteral("no room for the files");
            }
            const Outcome o = runOnce(q("var r: Variant; i: TMemIniFile; begin r := '?'; i := TMemIniFile.Create(Path); "
                                        "r := i.ReadString('Fine', 'k', 'manca'); i.Free end."),
                                      QStringLiteral("r"),
                                      [&](TfsScript& s) { s.AddVariable(QStringLiteral("Path"), QStringLiteral("String"), Value(path)); },
                                      true);
            if (o.raised.isEmpty() ? o.result != q("ultimo") : o.result != q("?"))
                return QStringLiteral("read %1 (raised: %2)").arg(o.result, o.raised);
            return QString();
        });
        if (!told)
            GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(told->toStdString(), "");
    }
}
