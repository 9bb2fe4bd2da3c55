// The shared file replacer and the settings file's writer over names that are not a plain
// file: through links they write the file the links lead to and keep every link; at
// anything else they refuse, saying the file's name and why, and change nothing. What
// takes the final name while a file is being made is not replaced either, and a write
// through links on a filling disk keeps the earlier file whole.
#include "platform/core/inifile.h"
#include "platform/core/replacefile.h"
#include "platform/core/systemreason.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

#include "filebytes.h"
#include "oddnames.h"
#include "smalldisk.h"
#include "qstring_printer.h"

using orv::platform::IniFile;
using orv::platform::IniFileError;
using orv::platform::ReplacingFile;

namespace odd_names {

// A write of the file at `path`; the text that tells its failure, empty when written.
struct Writer {
    const char* what;
    std::function<QString(const QString& path)> write;
    // The failure told for the file `name` refused for `reason`.
    QString (*refused)(const QString& name, const QString& reason);
};

QString replaceFile(const QString& path, ReplacingFile::Completion completion)
{
    ReplacingFile file(path, completion);
    if (!file.begin()) return file.errorString();
    file.write("[A]\r\nk=nuovo\r\n");
    return file.commit() ? QString() : file.errorString();
}

QString writeSettings(const QString& path)
{
    try {
        IniFile(path).writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("nuovo"));
    } catch (const IniFileError& e) {
        if (e.cause() != IniFileError::Cause::NotAFile) return QStringLiteral("(not told as no file) ") + QString::fromUtf8(e.what());
        return QString::fromUtf8(e.what());
    }
    return QString();
}

const Writer kWriters[] = {
    {"a file completed on the device", [](const QString& p) { return replaceFile(p, ReplacingFile::Completion::OnDevice); },
     orv::platform::cannotCreateFile},
    {"a file handed to the system", [](const QString& p) { return replaceFile(p, ReplacingFile::Completion::Handed); },
     orv::platform::cannotCreateFile},
    {"the settings file", writeSettings, orv::platform::cannotWriteFile},
};

} // namespace

TEST(OddNames, OnlyAFileIsWrittenAndThroughLinksTheFileTheyLeadTo)
{
    QStringList skipped;
    for (const odd_names::Writer& w : odd_names::kWriters) {
        SCOPED_TRACE(w.what);
        for (const orv::test::OddName& c : orv::test::oddNames()) {
            SCOPED_TRACE(c.what);
            QTemporaryDir program, elsewhere;
            orv::test::OddNameMade made(c, program.path(), elsewhere.path(), QStringLiteral("Orvanta.ini"));
            if (const QString why = made.make(); !why.isEmpty()) {
                skipped << why;
                continue;
            }
            auto before = orv::test::treeOf(program.path());
            before.insert(orv::test::treeOf(elsewhere.path()));
            const QString told = w.write(made.name());
            auto after = orv::test::treeOf(program.path());
            after.insert(orv::test::treeOf(elsewhere.path()));
            if (const QString target = made.written(); target.isEmpty()) {
                EXPECT_EQ(told, w.refused(made.name(), made.reason()));
            } else {
                EXPECT_EQ(told, QString());
                EXPECT_EQ(orv::test::readBytes(target), QByteArray("[A]\r\nk=nuovo\r\n"));
                before.remove(target);
                after.remove(target);
            }
            EXPECT_EQ(orv::test::treeChanges(before, after), QString());
        }
    }
    if (!skipped.isEmpty()) GTEST_SKIP() << "some cases not made: " << skipped.join(u"; ").toStdString();
}

// Whatever takes the final name while the new file is being made, a link, a pipe or a
// folder, is not replaced: the file is given up and the user told.
TEST(OddNames, WhatTakesTheNameMeanwhileIsNotReplaced)
{
    const struct {
        const char* what;
        std::function<bool(const QString& at)> make;
        const char* reason;
    } cases[] = {
        {"a link", [](const QString& at) { return QFile::link(QStringLiteral("altrove"), at); }, nullptr},
        {"a named pipe", [](const QString& at) { return ::mkfifo(QFile::encodeName(at).constData(), 0644) == 0; },
         "con quel nome c'\u00e8 una pipe con nome, non un file"},
        {"a folder", [](const QString& at) { return QDir().mkdir(at); }, "con quel nome c'\u00e8 una cartella"},
    };
    for (const auto completion : {ReplacingFile::Completion::OnDevice, ReplacingFile::Completion::Handed})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", completion " << int(completion));
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("DDT.pdf"));
            ReplacingFile file(path, completion);
            ASSERT_TRUE(file.begin());
            file.write("nuovo");
            ASSERT_TRUE(c.make(path));
            auto before = orv::test::treeOf(dir.path());
            before.remove(file.temporaryFileName());
            EXPECT_FALSE(file.commit());
            // A link at the name is refused as what it is, whatever it leads to.
            const QString reason = c.reason ? QString::fromUtf8(c.reason) : QStringLiteral("con quel nome c'\u00e8 un collegamento");
            EXPECT_EQ(file.errorString(), orv::platform::cannotWriteFile(path, reason));
            EXPECT_EQ(orv::test::treeChanges(before, orv::test::treeOf(dir.path())), QString());
        }
}

// A write through a chain of links onto a disk that fills keeps the earlier file at the
// chain's end whole, and the links, and tells the full disk, for the replacer and the
// settings file alike.
TEST(OddNames, AWriteThroughLinksOnAFillingDiskKeepsTheEarlierFileAndTheLinks)
{
    QTemporaryDir program, disk;
    const QString name = program.filePath(QStringLiteral("Orvanta.ini"));
    const QString chain = program.filePath(QStringLiteral("catena"));
    const QString shared = disk.filePath(QStringLiteral("condiviso/Orvanta.ini"));
    ASSERT_TRUE(QFile::link(QStringLiteral("catena"), name));
    ASSERT_TRUE(QFile::link(shared, chain));
    QByteArray earlier = "[A]\r\nk=vecchio\r\n";
    while (earlier.size() < 6000) earlier += "; riga di commento che occupa spazio nel file\r\n";
    QByteArray expected = earlier;
    expected.replace("k=vecchio", "k=nuovo");
    QString wrongly; // how a failed write was told, when not as a full disk
    const auto settings = [&] {
        try {
            IniFile(name).writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("nuovo"));
            return true;
        } catch (const IniFileError& e) {
            wrongly = e.cause() == IniFileError::Cause::DiskFull ? QString() : QString::fromUtf8(e.what());
            return false;
        }
    };
    const auto replaced = [&] {
        ReplacingFile file(name);
        if (file.begin() && file.write(expected) == expected.size() && file.commit()) return true;
        const QString full = QStringLiteral("il disco \u00e8 pieno");
        const bool told = file.errorString() == orv::platform::cannotWriteFile(name, full)
                          || file.errorString() == orv::platform::cannotCreateFile(name, full);
        wrongly = told ? QString() : file.errorString();
        return false;
    };
    for (const auto& write : {std::function<bool()>(settings), std::function<bool()>(replaced)}) {
        const auto wrong = orv::test::replaceOnFillingDisk(disk.path(), shared, earlier, expected, write, {},
                                                           orv::test::kSomeRooms, [&] { return wrongly; });
        if (!wrong) GTEST_SKIP() << orv::test::kNoSmallDisk;
        EXPECT_EQ(*wrong, QString());
        EXPECT_EQ(QFile::symLinkTarget(name), chain);
        EXPECT_EQ(QFile::symLinkTarget(chain), shared);
    }
}

// A key removed from a settings file whose link leads to no file, or into a folder that
// is not there, has nothing to be removed from: nothing is made anywhere.
TEST(OddNames, RemovingAKeyWhereTheLinksLeadToNoFileMakesNothing)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Orvanta.ini"));
    for (const QString& to : {QStringLiteral("nessuno.ini"), QStringLiteral("share/Orvanta.ini")}) {
        SCOPED_TRACE(to.toStdString());
        QFile::remove(name);
        ASSERT_TRUE(QFile::link(to, name));
        const auto before = orv::test::treeOf(dir.path());
        EXPECT_NO_THROW(IniFile(name).deleteKey(QStringLiteral("A"), QStringLiteral("k")));
        EXPECT_NO_THROW(IniFile(name).eraseSection(QStringLiteral("A")));
        EXPECT_EQ(orv::test::treeChanges(before, orv::test::treeOf(dir.path())), QString());
    }
}
