#include "platform/core/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using orv::platform::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("Orvanta.ini")); }
    void put(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(IniFileTest, MissingFileSectionOrKeyYieldsTheDefault)
{
    IniFile ini(path());
    EXPECT_EQ(ini.readString("Accesso", "Valore", "dflt"), "dflt");
    put("[Accesso]\r\nAltro=1\r\n");
    EXPECT_EQ(ini.readString("Accesso", "Valore", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Altra", "Altro", "dflt"), "dflt");
    EXPECT_FALSE(QFile::exists(dir.filePath("nothing.ini")));
}

TEST_F(IniFileTest, ReadsIgnoringCaseBlanksAndQuotes)
{
    put("; comment\r\n[accesso]\r\n  valore =  ABC12  \r\nVuoto=\r\nQ=\"  spaced \"\r\n[Other]\r\nValore=X\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString("ACCESSO", "VALORE", "d"), "ABC12");
    EXPECT_EQ(ini.readString("Accesso", "Vuoto", "d"), "");
    EXPECT_EQ(ini.readString("Accesso", "Q", "d"), "  spaced ");
    EXPECT_EQ(ini.readString("other", "valore", "d"), "X");
}

TEST_F(IniFileTest, LineFeedsAloneAndWindows1252AreRead)
{
    put("[Ditta Emittente]\nNome=Societ\xE0 \x80 1\n");
    EXPECT_EQ(IniFile(path()).readString("Ditta Emittente", "Nome", ""), QString::fromUtf8("Società € 1"));
}

TEST_F(IniFileTest, WriteCreatesTheFileWithCrLfAndWindows1252)
{
    IniFile ini(path());
    ini.writeString("Accesso", "Valore", QString::fromUtf8("Più€"));
    EXPECT_EQ(bytes(), QByteArray("[Accesso]\r\nValore=Pi\xF9\x80\r\n"));
    EXPECT_EQ(ini.readString("Accesso", "Valore", ""), QString::fromUtf8("Più€"));
}

TEST_F(IniFileTest, WriteKeepsEverythingElse)
{
    put("; head\r\n[A]\r\nk1=1\r\nk2=2\r\n\r\n[B]\r\nx=9\r\n");
    IniFile ini(path());
    ini.writeString("a", "K2", "22");     // replaced in place, other keys kept
    ini.writeString("A", "k3", "3");      // added at the end of its section
    ini.writeString("C", "y", "new");     // new section at the end
    EXPECT_EQ(bytes(), QByteArray("; head\r\n[A]\r\nk1=1\r\nK2=22\r\nk3=3\r\n\r\n[B]\r\nx=9\r\n[C]\r\ny=new\r\n"));
    EXPECT_EQ(ini.readString("B", "x", ""), "9");
}

TEST_F(IniFileTest, AValueWithLineBreaksStaysOnItsLine)
{
    IniFile ini(path());
    ini.writeString("Ditta", "Sede", "Via Roma 1\r\n[Altro]\nk=v");
    ini.writeString("Ditta", "Cap", "00100");
    EXPECT_EQ(bytes(), QByteArray("[Ditta]\r\nSede=Via Roma 1  [Altro] k=v\r\nCap=00100\r\n"));
    EXPECT_FALSE(ini.sectionExists("Altro"));
}

TEST_F(IniFileTest, IntegersFallBackToTheDefault)
{
    put("[Numerazione Preventivi]\r\nInizio=25\r\nBad=xx\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger("Numerazione Preventivi", "Inizio", 1), 25);
    EXPECT_EQ(ini.readInteger("Numerazione Preventivi", "Bad", 1), 1);
    EXPECT_EQ(ini.readInteger("Numerazione Preventivi", "Missing", 1), 1);
}

TEST_F(IniFileTest, AWriteThatCannotReachTheDiskThrows)
{
    // A folder standing where the file should be cannot be written, not even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Orvanta.ini"));
    EXPECT_THROW(IniFile(path()).writeString("A", "k", "v"), orv::platform::IniFileError);
    EXPECT_THROW(IniFile(dir.filePath("missing/dir.ini")).writeString("A", "k", "v"), orv::platform::IniFileError);
}

TEST_F(IniFileTest, SetLinesReplacesTheWholeFileAtOnce)
{
    // A large file goes whole.
    put("[Vecchia]\r\nChiave=1\r\n" + QByteArray((1 << 20) + 100, 'x') + "\r\n");
    QFile before(path());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    IniFile(path()).setLines({"[Nuova]", "Citt\u00e0=Forl\u00ec"});
    EXPECT_EQ(bytes(), QByteArray("[Nuova]\r\nCitt\xe0=Forl\xec\r\n"));
    EXPECT_EQ(IniFile(path()).readString("Nuova", "Citt\u00e0", ""), "Forl\u00ec");
    // The old file was replaced, not rewritten in place: who still reads it reads it whole.
    EXPECT_TRUE(before.readAll().startsWith("[Vecchia]\r\nChiave=1\r\nxxx"));
    IniFile(path()).setLines({});
    EXPECT_EQ(bytes(), QByteArray());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Cartella.ini"));
    EXPECT_THROW(IniFile(dir.filePath("Cartella.ini")).setLines({"a"}), orv::platform::IniFileError);
}

} // namespace

// Where a write finds its section: only a line whose first character past the blanks is
// "[" starts one, wherever else that character stands, and whatever ends the file.
TEST_F(IniFileTest, AWriteFindsItsSectionAmongBracketsElsewhere)
{
    struct Case {
        QByteArray before, after;
    };
    const Case cases[] = {
        // brackets in values and comments before the section are no section
        {"[A]\r\nk=[S]\r\n; [S]\r\nx[S]\r\n[S]\r\nk=1\r\n", "[A]\r\nk=[S]\r\n; [S]\r\nx[S]\r\n[S]\r\nk=2\r\n"},
        // an indented header, blanks and a tab before it
        {"[A]\r\n \t [S] \r\nk=1\r\n[B]\r\n", "[A]\r\n \t [S] \r\nk=2\r\n[B]\r\n"},
        // the header is the last line, without a line feed
        {"[A]\r\nk=1\r\n[S]", "[A]\r\nk=1\r\n[S]\r\nk=2\r\n"},
        // the first section of the name counts; the next section ends it, indented or not
        {"[S]\r\nj=0\r\n  [T]\r\n[S]\r\nk=1\r\n", "[S]\r\nj=0\r\nk=2\r\n  [T]\r\n[S]\r\nk=1\r\n"},
        // a name that only starts like it, and no section at all: a new one, named as written
        {"[SS]\r\nk=1\r\n", "[SS]\r\nk=1\r\n[s]\r\nk=2\r\n"},
        {"; solo commenti [S\r\nk=1", "; solo commenti [S\r\nk=1\r\n[s]\r\nk=2\r\n"},
        // the last line of the section has no line feed
        {"[S]\r\nj=0", "[S]\r\nj=0\r\nk=2\r\n"},
    };
    for (const Case& c : cases) {
        put(c.before);
        IniFile(path()).writeString(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2"));
        EXPECT_EQ(bytes(), c.after) << c.before.toStdString();
    }
}

// A section rewritten whole leaves the file as erasing it and writing its keys one by one
// would: the section goes, lines and comments in it too, and its keys come back at the end
// of the file, or into a later section of the same name.
TEST_F(IniFileTest, ASectionRewrittenWholeLeavesWhatAnEraseAndWritesWould)
{
    struct Case {
        QByteArray before, after;
    };
    const Case cases[] = {
        {"[A]\r\n[L]\r\nk=0\r\n; nota\r\n[B]\r\ny=2", "[A]\r\n[B]\r\ny=2\r\n[L]\r\nk=1\r\nCount=1\r\n"},
        {"[A]\r\n[L]\r\nk=0\r\n", "[A]\r\n[L]\r\nk=1\r\nCount=1\r\n"},
        {"[L]\r\nk=0", "[L]\r\nk=1\r\nCount=1\r\n"},
        {"[L]\r\nk=0\r\n[B]\r\n[l]\r\nj=5\r\n", "[B]\r\n[l]\r\nj=5\r\nk=1\r\nCount=1\r\n"},
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n[L]\r\nk=1\r\nCount=1\r\n"},
    };
    for (const Case& c : cases) {
        put(c.before);
        IniFile(path()).rewriteSection(QStringLiteral("L"), {{QStringLiteral("k"), QStringLiteral("1")}, {QStringLiteral("Count"), QStringLiteral("1")}});
        EXPECT_EQ(bytes(), c.after) << c.before.toStdString();
    }
}

// A key's line, or a section with every line in it up to the next section, goes; every
// other byte of the file stays as it was, line ends included. Only the first section of a
// name is looked in, and a name compares ignoring the case of A-Z.
TEST_F(IniFileTest, DeletingAKeyOrErasingASectionLeavesEveryOtherByte)
{
    struct Case {
        const char* section;
        const char* key; // none: the section is erased
        QByteArray before, after;
    };
    const Case cases[] = {
        {"S", "k", "[A]\nk=0\n[s]\r\nj=1\r\n K = 2\r\nk=3\r\n[S]\nk=4\n", "[A]\nk=0\n[s]\r\nj=1\r\nk=3\r\n[S]\nk=4\n"},
        {"S", "k", "[S]\r\nj=1\r\nk=2", "[S]\r\nj=1\r\n"},
        {"S", "k", "[S]\r\nj=1\r\n; k=2\r\n[T]\r\nk=3\r\n", "[S]\r\nj=1\r\n; k=2\r\n[T]\r\nk=3\r\n"},
        {"Manca", "k", "[S]\r\nk=1\r\n", "[S]\r\nk=1\r\n"},
        {"S", nullptr, "[A]\nx=1\n[S]\r\nk=1\r\n\r\n; nota\r\n  [B]\r\ny=2\r\n[s]\r\nz=3\r\n",
         "[A]\nx=1\n  [B]\r\ny=2\r\n[s]\r\nz=3\r\n"},
        {"s", nullptr, "[A]\r\nx=1\r\n[S]\r\nk=1", "[A]\r\nx=1\r\n"},
        {"Manca", nullptr, "[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        put(c.before);
        IniFile ini(path());
        if (c.key)
            ini.deleteKey(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
        else
            ini.eraseSection(QString::fromLatin1(c.section));
        EXPECT_EQ(bytes(), c.after);
    }
    // A file that is not there stays away.
    QFile::remove(path());
    IniFile(path()).eraseSection(QStringLiteral("S"));
    IniFile(path()).deleteKey(QStringLiteral("S"), QStringLiteral("k"));
    EXPECT_FALSE(QFile::exists(path()));
}

// Keys of several sections written together leave what writing them one by one leaves:
// edited sections, sections added at the end, a file whose last line has no line feed, a
// section named again in another case, and names the file cannot hold as given.
TEST_F(IniFileTest, KeysOfSeveralSectionsWrittenTogetherLeaveWhatWritingThemOneByOneLeaves)
{
    using V = orv::platform::IniValue;
    const QByteArray files[] = {
        "",
        "[A]\r\nx=1\r\n; nota\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=3",
        "[C]\r\nz=3\r\n[A]\r\nx=1\r\n[B]",
        "; solo un commento",
        "[ A ]\nx=1\n[B]\ny=2\n",
    };
    const QList<V> runs[] = {
        {{"B", "y", "nuovo"}, {"A", "x", "9"}, {"Nuova", "k", "1"}, {"a", "w", "8"}, {"C", "z", "4"}, {"Altra", "j", "2"}},
        {{"Nuova", "k", "1"}, {"NUOVA", "k", "2"}, {"B", "b", "3"}, {"nuova", "j", "4"}},
        {{"C", "z", "4"}, {"Zeta", "k", "1"}},
        {{"A", "x", "riga\r\nspezzata"}, {" A", "x", "2"}, {"A ", "y", "3"}, {QString::fromUtf8("Città €"), "k", "4"},
         {QString::fromUtf8("名前"), "k", "5"}, {QString::fromUtf8("名前"), "j", "6"}},
    };
    for (const QByteArray& file : files) {
        for (const QList<V>& run : runs) {
            SCOPED_TRACE(file.toStdString() + " / " + run.first().section.toStdString());
            put(file);
            for (const V& v : run)
                IniFile(path()).writeString(v.section, v.key, v.value);
            const QByteArray oneByOne = bytes();
            QFile::remove(path());
            put(file);
            IniFile(path()).writeValues(run);
            EXPECT_EQ(bytes().toStdString(), oneByOne.toStdString());
        }
    }
}
