/*
 * Gives scripts the TCustomIniFile, TMemIniFile and TIniFile classes and serves their calls.
 * CustomIniFile holds a platform IniFile opened on the name given to Create, and every member
 * works through it. MemIniFile points its IniFile at a temporary copy filled from the named file,
 * and queues key writes until some other member is called. InvokeMethod maps each member name to
 * IniFile calls, settling any queued writes first unless the member is itself a queued write.
 * Failures of the settings writer surface as EFileError.
 */
#include "script/bridges/inifiles.h"

#include "platform/core/cp1252.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/text.h"
#include "script/bridges/register.h"

#include <QFile>

#include <utility>

namespace orv::script {
using namespace orv::platform;
} // namespace orv::script

namespace orv::script::bridges {

// Each class is registered with the name scripts know it by; MemIniFile and IniFileObject derive
// from CustomIniFile, as their script classes derive from TCustomIniFile.
ORV_RTTI_DEFINE_NAMED(CustomIniFile, platform::rtti::Object, "TCustomIniFile") {}
ORV_RTTI_DEFINE_NAMED(MemIniFile, CustomIniFile, "TMemIniFile") {}
ORV_RTTI_DEFINE_NAMED(IniFileObject, CustomIniFile, "TIniFile") {}

namespace {

// An empty path or a file that cannot be opened gives an empty list rather than an error, so a
// missing file reads as an empty one.
QStringList readAllLines(const QString& path)
{
    if (path.isEmpty())
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    Strings lines;
    // The bytes are taken as Windows-1252 text, and Strings splits the text into lines.
    lines.SetText(platform::cp1252::decode(f.readAll()));
    return lines.lines();
}

void writeAllLines(const QString& path, const QStringList& lines)
{
    QFile f(path);
    QString text;
    // Every line, the last included, ends in CRLF; an empty list writes an empty file.
    for (const QString& l : lines)
        text += l + QLatin1String("\r\n");
    const QByteArray bytes = platform::cp1252::encode(text);
    // Flushed here, so that a copy the disk does not take whole is told rather than read.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(path));
}

} // namespace

namespace {

// A run this long goes in part by part, so what an in-memory file holds back stays small.
constexpr qsizetype kMostHeld = 4096;

// A settings write that did not reach the disk is a file error of the script, with the
// file's name and the reason the system gave.
template <class F>
void tellFailure(F&& write)
{
    // Only IniFileError is translated; any other exception passes through unchanged.
    try {
        write();
    } catch (const IniFileError& e) {
        // The message is decoded with the local 8-bit codec, matching what() as a narrow string.
        throw EFileError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

void CustomIniFile::Open(const QString& fileName)
{
    // A second Create replaces the IniFile and the name that FileName reports.
    m_fileName = fileName;
    m_ini = std::make_unique<IniFile>(fileName);
}

void CustomIniFile::Write(const QString& section, const QString& key, const QString& value)
{
    // Taken before the lambda, so an unopened object raises its invalid-reference error as it is,
    // not as a file error.
    IniFile& file = ini();
    tellFailure([&] { file.writeString(section, key, value); });
}

IniFile& CustomIniFile::ini()
{
    // Any member called before Create ran reaches this throw.
    if (!m_ini)
        throw orv::platform::Exception(invalidObjectReferenceText());
    return *m_ini;
}

// Reads whatever file the IniFile is on, which for MemIniFile is the private copy, not the named
// file.
QStringList CustomIniFile::Lines() { return readAllLines(ini().fileName()); }

void CustomIniFile::SetLines(const QStringList& lines)
{
    // Through the settings file's own writer: another program writing a key meanwhile
    // waits for the lock, and a failure half-way leaves the old file whole.
    IniFile& file = ini();
    try {
        file.setLines(lines);
    } catch (const IniFileError&) {
        // Any writer failure is reported as the one message naming the file, whatever the writer
        // said.
        throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(file.fileName()));
    }
}

void MemIniFile::Open(const QString& fileName)
{
    m_fileName = fileName;
    // Writes queued for a previously opened file are dropped, not carried over to the new one.
    m_held.clear();
    m_copy = std::make_unique<QTemporaryFile>();
    // Opening makes the temporary file exist on disk; it is closed again so that the IniFile and
    // writeAllLines open it by name.
    if (!m_copy->open())
        throw EFileError(QStringLiteral("Cannot create file \"%1\"").arg(m_copy->fileTemplate()));
    m_copy->close();
    m_ini = std::make_unique<IniFile>(m_copy->fileName());
    // A named file that is missing or unreadable leaves the copy empty; the named file itself is
    // never written here.
    writeAllLines(m_copy->fileName(), readAllLines(fileName));
}

void MemIniFile::Write(const QString& section, const QString& key, const QString& value)
{
    // Called only for its check, so a write on an unopened object fails at once instead of being
    // queued.
    ini();
    // Keeps the queue at most kMostHeld long: the 4097th write first settles the 4096 already
    // held, then starts a new run with itself.
    if (m_held.size() >= kMostHeld)
        Settle();
    m_held.append({section, key, value});
}

void MemIniFile::Settle()
{
    if (m_held.isEmpty())
        return;
    // Handed on once, whatever comes of it: a failure is told once.
    const QList<IniValue> values = std::exchange(m_held, {});
    tellFailure([&] { ini().writeValues(values); });
}

namespace inifiles {

namespace {

// Written as 1 or 0, which ReadBool reads back as an integer.
QString boolText(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

// which selects the format: 0 a date, 1 a date and time, 2 a time; an absent, blank or unparsable
// value gives def.
double readDate(IniFile& ini, const QString& section, const QString& name, double def, int which)
{
    const QString s = trimmed(ini.readString(section, name, QString()));
    if (s.isEmpty())
        return def;
    TDateTime d = 0, t = 0;
    if (which == 0)
        return tryStrToDate(s, d, currentYear()) ? d : def;
    if (which == 2)
        return tryStrToTime(s, t) ? t : def;
    // A date-time value holding only a date is taken as that date at midnight.
    if (tryStrToDate(s, d, currentYear()))
        return d;
    const qsizetype blank = s.indexOf(u' ');
    // The date is read before the first blank and the time after it; both must parse, or def is
    // returned.
    if (blank > 0 && tryStrToDate(s.left(blank), d, currentYear()) && tryStrToTime(trimmed(s.mid(blank + 1)), t))
        return d < 0 ? d - t : d + t;
    return def;
}

} // namespace

TFunctions::TFunctions(TfsScript* AScript) : BridgeModule(AScript)
{
    const TfsCallMethodNewEvent call = callback();
    TfsScript* s = AScript;
    // The members here are typed reads and writes; the untyped key members are registered on the
    // two derived classes below.
    if (auto* c = s->AddClass(&CustomIniFile::staticClassInfo(), QStringLiteral("TObject"))) {
        c->AddConstructor(QStringLiteral("constructor Create(const FileName: String)"), call);
        for (const char* m : {
                 "function ReadInteger(const Section, Ident: String; Default: LongInt): LongInt",
                 "procedure WriteInteger(const Section, Ident: String; Value: LongInt)",
                 "function ReadBool(const Section, Ident: String; Default: Boolean): Boolean",
                 "procedure WriteBool(const Section, Ident: String; Value: Boolean)",
                 "function ReadDate(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteDate(const Section, Name: String; Value: TDateTime)",
                 "function ReadDateTime(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteDateTime(const Section, Name: String; Value: TDateTime)",
                 "function ReadFloat(const Section, Name: String; Default: Double): Double",
                 "procedure WriteFloat(const Section, Name: String; Value: Double)",
                 "function ReadTime(const Section, Name: String; Default: TDateTime): TDateTime",
                 "procedure WriteTime(const Section, Name: String; Value: TDateTime);",
                 "function ReadBinaryStream(const Section, Name: String; Value: TStream): Integer",
                 "procedure WriteBinaryStream(const Section, Name: String; Value: TStream)",
                 "function SectionExists(const Section: String): Boolean",
                 "function ValueExists(const Section, Ident: String): Boolean",
                 "procedure WriteTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True)",
                 "function ReadTStrings(const Section :String; Value :TStrings; IsClear :Boolean = True): String;",
             })
            c->AddMethod(QString::fromLatin1(m), call);
        // FileName has a getter only; WriteProperty ignores every write.
        c->AddProperty(QStringLiteral("FileName"), QStringLiteral("String"), getter());
    }
    // Shared by TMemIniFile and TIniFile; only TMemIniFile also gets Clear, GetStrings and
    // SetStrings.
    const char* fileMembers[] = {
        "procedure WriteString(const Section, Ident, Value: String)",
        "function ReadString(const Section, Ident, Default: String): String;",
        "procedure ReadSectionValuesEx(const Section: String; Strings: TStrings)",
        "procedure DeleteKey(const Section, Ident: String)",
        "procedure ReadSection(const Section: String; Strings: TStrings)",
        "procedure ReadSections(Strings: TStrings)",
        "procedure ReadSectionValues(const Section: String; Strings: TStrings)",
        "procedure EraseSection(const Section: String)",
    };
    if (auto* c = s->AddClass(&MemIniFile::staticClassInfo(), QStringLiteral("TCustomIniFile"))) {
        c->AddConstructor(QStringLiteral("constructor Create(const FileName: String)"), call);
        for (const char* m : fileMembers)
            c->AddMethod(QString::fromLatin1(m), call);
        for (const char* m : {"procedure Clear", "procedure GetStrings(List: TStrings)",
                              "procedure SetStrings(List: TStrings)", "procedure SaveIniFileToStream(oStream: TStream)",
                              "procedure LoadIniFileFromStream(oStream: TStream)"})
            c->AddMethod(QString::fromLatin1(m), call);
    }
    // No constructor is registered for TIniFile in this module.
    if (auto* c = s->AddClass(&IniFileObject::staticClassInfo(), QStringLiteral("TCustomIniFile"))) {
        for (const char* m : fileMembers)
            c->AddMethod(QString::fromLatin1(m), call);
        for (const char* m : {"procedure SaveIniFileToStream(oStream: TStream)",
                              "procedure LoadIniFileFromStream(oStream: TStream)"})
            c->AddMethod(QString::fromLatin1(m), call);
    }
}

Value TFunctions::InvokeMethod(TfsObject Instance, TfsClass ClassType, const QString& MethodName,
                               TfsMethodHelper* c)
{
    const QString& m = MethodName;
    const bool custom = ClassType == &CustomIniFile::staticClassInfo();
    // Calls for any other class are answered with 0 and touch no object.
    if (!custom && ClassType != &MemIniFile::staticClassInfo() && ClassType != &IniFileObject::staticClassInfo())
        return Value(0);
    auto& file = self<CustomIniFile>(Instance);
    if (is(m, "CREATE")) {
        // Create returns the instance, so the script gets the object it constructs.
        file.Open(argString(c, 0));
        return objectValue(Instance);
    }
    // The members that go through Write; any other member settles queued writes first, so it reads
    // or changes a file that already holds them.
    const bool writes = custom ? is(m, "WRITEINTEGER") || is(m, "WRITEBOOL") || is(m, "WRITEDATE") ||
                                     is(m, "WRITEDATETIME") || is(m, "WRITETIME") || is(m, "WRITEFLOAT") ||
                                     is(m, "WRITEBINARYSTREAM")
                               : is(m, "WRITESTRING");
    if (!writes)
        file.Settle();
    IniFile& ini = file.ini();
    // Goes through the virtual Write: MemIniFile queues the value, the other classes write it at
    // once.
    const auto write = [&file](const QString& section, const QString& key, const QString& value) {
        file.Write(section, key, value);
    };
    if (custom) {
        const QString section = argString(c, 0);
        if (is(m, "READINTEGER"))
            return Value(ini.readInteger(section, argString(c, 1), argInt(c, 2)));
        if (is(m, "WRITEINTEGER"))
            write(section, argString(c, 1), QString::number(argInt(c, 2)));
        else if (is(m, "READBOOL"))
            return Value(ini.readInteger(section, argString(c, 1), argBool(c, 2) ? 1 : 0) != 0);
        else if (is(m, "WRITEBOOL"))
            write(section, argString(c, 1), boolText(argBool(c, 2)));
        else if (is(m, "READDATE"))
            return Value::fromDate(readDate(ini, section, argString(c, 1), argValue(c, 2).toDate(), 0));
        else if (is(m, "READDATETIME"))
            return Value::fromDate(readDate(ini, section, argString(c, 1), argValue(c, 2).toDate(), 1));
        else if (is(m, "READTIME"))
            return Value::fromDate(readDate(ini, section, argString(c, 1), argValue(c, 2).toDate(), 2));
        else if (is(m, "WRITEDATE"))
            write(section, argString(c, 1), dateToStr(argValue(c, 2).toDate()));
        else if (is(m, "WRITEDATETIME"))
            write(section, argString(c, 1), dateTimeToStr(argValue(c, 2).toDate()));
        else if (is(m, "WRITETIME"))
            write(section, argString(c, 1), timeToStr(argValue(c, 2).toDate()));
        else if (is(m, "READFLOAT")) {
            double v = 0;
            // The text is trimmed before parsing; a missing or unparsable value gives the script's
            // default.
            return Value(tryStrToFloat(trimmed(ini.readString(section, argString(c, 1), QString())), v)
                             ? v
                             : argFloat(c, 2));
        } else if (is(m, "WRITEFLOAT"))
            write(section, argString(c, 1), floatToStr(argFloat(c, 2)));
        else if (is(m, "READBINARYSTREAM")) {
            // The stored text is read as hex, so "0AFF" gives two bytes; the byte count is
            // returned even when no stream was passed.
            const QByteArray bytes = QByteArray::fromHex(ini.readString(section, argString(c, 1), QString()).toLatin1());
            if (auto* st = argAs<Stream>(c, 2))
                st->Write(bytes.constData(), bytes.size());
            return Value(int(bytes.size()));
        } else if (is(m, "WRITEBINARYSTREAM")) {
            auto* st = argAs<Stream>(c, 2);
            // The rest of the stream from its current position is written as upper-case hex;
            // without a stream an empty value is written.
            write(section, argString(c, 1), st ? QString::fromLatin1(st->ReadRest().toHex().toUpper()) : QString());
        } else if (is(m, "SECTIONEXISTS"))
            return Value(ini.sectionExists(section));
        else if (is(m, "VALUEEXISTS"))
            return Value(ini.valueExists(section, argString(c, 1)));
        else if (is(m, "WRITETSTRINGS")) {
            // The erase, the lines and the count reach the file as one replacement: another
            // program never sees the list half written, and a long list on a large file
            // costs one write of it, not one per line.
            auto* list = argAs<Strings>(c, 1);
            // A missing list writes no items and a Count of 0.
            const int count = list ? list->Count() : 0;
            QList<std::pair<QString, QString>> keys;
            for (int i = 0; i < count; ++i)
                keys.append({QStringLiteral("Items%1").arg(i), list->Get(i)});
            // Two lines give Items0, Items1 and Count=2; Count goes last in the list of keys.
            keys.append({QStringLiteral("Count"), QString::number(count)});
            const bool clear = argBool(c, 2);
            tellFailure([&] {
                // With IsClear the section is replaced by exactly these keys; without it they are
                // written over or added beside what the section holds.
                if (clear)
                    ini.rewriteSection(section, keys);
                else
                    ini.writeStrings(section, keys);
            });
        } else if (is(m, "READTSTRINGS")) {
            // Gives the list's text back as well, so the declared String result means
            // something.
            auto* list = argAs<Strings>(c, 1);
            // Without a list nothing is read and an empty text is returned.
            if (!list)
                return Value(QString());
            // Count decides how many ItemsN keys are read; an absent ItemsN adds an empty line.
            const int count = ini.readInteger(section, QStringLiteral("Count"), 0);
            if (argBool(c, 2))
                list->Clear();
            for (int i = 0; i < count; ++i)
                list->Add(ini.readString(section, QStringLiteral("Items%1").arg(i), QString()));
            return Value(list->Text());
        }
        // Unmatched names and every write member end here with 0.
        return Value(0);
    }
    // TMemIniFile and TIniFile.
    if (is(m, "WRITESTRING"))
        write(argString(c, 0), argString(c, 1), argString(c, 2));
    else if (is(m, "READSTRING"))
        return Value(ini.readString(argString(c, 0), argString(c, 1), argString(c, 2)));
    else if (is(m, "READSECTIONVALUESEX")) {
        // Only the values, in order; a name given twice yields its first value each time.
        if (auto* list = argAs<Strings>(c, 1)) {
            Strings pairs;
            // The section's raw lines are parsed into name/value pairs so each value can be looked
            // up by its name.
            pairs.setLines(ini.sectionValues(argString(c, 0)));
            // The target list is cleared even when the section has no lines.
            list->Clear();
            for (int i = 0; i < pairs.Count(); ++i)
                list->Add(pairs.ValueOf(pairs.Name(i)));
        }
    } else if (is(m, "DELETEKEY"))
        tellFailure([&] { ini.deleteKey(argString(c, 0), argString(c, 1)); });
    else if (is(m, "READSECTION")) {
        if (auto* list = argAs<Strings>(c, 1)) {
            list->Clear();
            for (const QString& line : ini.sectionValues(argString(c, 0)))
                list->Add(line.left(line.indexOf(u'=')));
        }
    } else if (is(m, "READSECTIONS")) {
        if (auto* list = argAs<Strings>(c, 0))
            list->setLines(ini.sections());
    } else if (is(m, "READSECTIONVALUES")) {
        if (auto* list = argAs<Strings>(c, 1))
            list->setLines(ini.sectionValues(argString(c, 0)));
    } else if (is(m, "ERASESECTION"))
        tellFailure([&] { ini.eraseSection(argString(c, 0)); });
    else if (ClassType == &MemIniFile::staticClassInfo() && is(m, "CLEAR"))
        file.SetLines({});
    else if (ClassType == &MemIniFile::staticClassInfo() && is(m, "GETSTRINGS")) {
        if (auto* list = argAs<Strings>(c, 0))
            list->setLines(file.Lines());
    } else if (ClassType == &MemIniFile::staticClassInfo() && is(m, "SETSTRINGS")) {
        if (auto* list = argAs<Strings>(c, 0))
            file.SetLines(list->lines());
    } else if (is(m, "SAVEINIFILETOSTREAM")) {
        if (auto* st = argAs<Stream>(c, 0)) {
            Strings text;
            // The stream receives the file's current text as Strings saves it.
            text.setLines(file.Lines());
            text.SaveToStream(*st);
        }
    } else if (is(m, "LOADINIFILEFROMSTREAM")) {
        if (auto* st = argAs<Stream>(c, 0)) {
            Strings text;
            text.LoadFromStream(*st);
            // For TIniFile this replaces the named file on disk; for TMemIniFile only the private
            // copy.
            file.SetLines(text.lines());
        }
    }
    // Every procedure returns 0 to the script.
    return Value(0);
}

Value TFunctions::ReadProperty(TfsObject Instance, TfsClass ClassType, const QString& PropName)
{
    // Answers only for the TCustomIniFile class, with the name given to Create, never the
    // temporary copy's.
    if (ClassType == &CustomIniFile::staticClassInfo() && is(PropName, "FILENAME"))
        return Value(self<CustomIniFile>(Instance).FileName());
    return Value(0);
}

// Intentionally empty: FileName has no setter, so property writes change nothing.
void TFunctions::WriteProperty(TfsObject, TfsClass, const QString&, const Value&) {}

} // namespace inifiles

} // namespace orv::script::bridges
