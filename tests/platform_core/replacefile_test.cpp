// A file replaced only by a complete one: whichever step fails, the earlier file stays as
// it was, no temporary file is left, and the failure says why in Italian.
#include "platform/core/inifile.h"
#include "platform/core/replacefile.h"
#include "platform/core/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "filebytes.h"
#include "fileidentity.h"
#include "smalldisk.h"
#include "qstring_printer.h"

using orv::platform::ReplacingFile;

namespace replacing_file {

// The step that fails (0 none, 1 write, 2 flush to the device, 3 close, 4 rename) and how.
int gStep = 0, gError = 0;

const orv::platform::ReplaceCalls kFailing{
    [](int fd, const void* data, size_t size) -> ssize_t {
        if (gStep == 1) return errno = gError, -1;
        return ::write(fd, data, size);
    },
    [](int fd) {
        if (gStep == 2) return errno = gError, -1;
        return ::fsync(fd);
    },
    [](int fd) {
        const int rc = ::close(fd);
        if (gStep == 3) return errno = gError, -1;
        return rc;
    },
    [](const char* from, const char* to, unsigned flags) {
        if (gStep == 4) return errno = gError, -1;
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
    },
};

TEST(ReplacingFile, AFailureAtAnyStepKeepsTheEarlierFileAndSaysWhy)
{
    const struct {
        int step, error;
        const char* reason;
    } cases[] = {
        {1, ENOSPC, "il disco \u00e8 pieno"},
        {2, ENOSPC, "il disco \u00e8 pieno"},
        {2, EIO, "errore di lettura o scrittura sul disco"},
        {3, EDQUOT, "il disco \u00e8 pieno"},
        {4, EBUSY, "il file \u00e8 in uso"},
        {1, EFBIG, "il file supera la dimensione massima consentita"},
    };
    orv::platform::setReplaceCalls(&kFailing);
    for (const auto completion : {ReplacingFile::Completion::OnDevice, ReplacingFile::Completion::Handed})
    for (const auto& c : cases) {
        // A file only handed to the system is not flushed.
        if (completion == ReplacingFile::Completion::Handed && c.step == 2) continue;
        for (const qsizetype size : {10, 70000, 300000}) { // handed on at the end, at once, piece by piece
            SCOPED_TRACE(testing::Message() << "completion " << int(completion) << ", step " << c.step << " errno "
                                            << c.error << ", " << size << " bytes");
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("Clienti.xls"));
            ASSERT_TRUE(orv::test::writeBytes(path, "earlier"));
            gStep = 0;
            ReplacingFile file(path, completion);
            ASSERT_TRUE(file.begin());
            gStep = c.step;
            gError = c.error;
            bool ok = true;
            for (qsizetype at = 0; at < size && ok; at += 1000)
                ok = file.write(QByteArray(std::min<qsizetype>(1000, size - at), 'x')) >= 0;
            ok = ok && file.commit();
            gStep = 0;
            EXPECT_FALSE(ok);
            EXPECT_EQ(file.error(), c.error);
            EXPECT_EQ(file.errorString(), orv::platform::cannotWriteFile(path, QString::fromUtf8(c.reason)));
            EXPECT_EQ(orv::test::readBytes(path), QByteArray("earlier"));
            EXPECT_EQ(orv::test::entriesOf(dir.path()), QStringList{QStringLiteral("Clienti.xls")});
        }
    }
    orv::platform::setReplaceCalls(nullptr);
}

// The file takes the earlier one's place and permissions; a link keeps pointing at it; what
// stands at the name by the time of the rename, a folder, refuses the file, and a name
// that cannot be made is told before anything is written.
TEST(ReplacingFile, TheFileTakesThePlaceOfTheEarlierOne)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("vero.pdf"));
    const QString link = dir.filePath(QStringLiteral("DDT.pdf"));
    ASSERT_TRUE(orv::test::writeBytes(real, "earlier"));
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0604), 0);
    ASSERT_TRUE(QFile::link(real, link));
    {
        ReplacingFile file(link);
        ASSERT_TRUE(file.begin());
        file.write("new");
        // Nothing shows at the name until the file is complete.
        EXPECT_EQ(orv::test::readBytes(real), QByteArray("earlier"));
        ASSERT_TRUE(file.commit());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(orv::test::readBytes(link), QByteArray("new"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(orv::test::entriesOf(dir.path()), (QStringList{QStringLiteral("DDT.pdf"), QStringLiteral("vero.pdf")}));

    // A file given up leaves nothing.
    {
        ReplacingFile file(dir.filePath(QStringLiteral("nuovo.pdf")));
        ASSERT_TRUE(file.begin());
        file.write("partial");
    }
    EXPECT_EQ(orv::test::entriesOf(dir.path()), (QStringList{QStringLiteral("DDT.pdf"), QStringLiteral("vero.pdf")}));

    const QString late = dir.filePath(QStringLiteral("Scheda.pdf"));
    for (const auto completion : {ReplacingFile::Completion::OnDevice, ReplacingFile::Completion::Handed}) {
        SCOPED_TRACE(int(completion));
        QDir(late).removeRecursively();
        ReplacingFile file(late, completion);
        ASSERT_TRUE(file.begin());
        file.write("new");
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Scheda.pdf/dentro")));
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.errorString(), orv::platform::cannotWriteFile(late, QStringLiteral("con quel nome c'\u00e8 una cartella")));
        EXPECT_EQ(orv::test::entriesOf(dir.path()), (QStringList{QStringLiteral("DDT.pdf"), QStringLiteral("Scheda.pdf"), QStringLiteral("vero.pdf")}));
        EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Scheda.pdf/dentro"))).isDir());
    }
    // Handed to the system, the file takes the earlier one's place as well.
    {
        ReplacingFile file(link, ReplacingFile::Completion::Handed);
        ASSERT_TRUE(file.begin());
        file.write("newer");
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(orv::test::readBytes(link), QByteArray("newer"));
        ReplacingFile fresh(dir.filePath(QStringLiteral("nuovo.xls")), ReplacingFile::Completion::Handed);
        ASSERT_TRUE(fresh.begin());
        fresh.write("first");
        ASSERT_TRUE(fresh.commit());
        EXPECT_EQ(orv::test::readBytes(dir.filePath(QStringLiteral("nuovo.xls"))), QByteArray("first"));
    }
    EXPECT_EQ(orv::test::entriesOf(dir.path()), (QStringList{QStringLiteral("DDT.pdf"), QStringLiteral("Scheda.pdf"),
                                                QStringLiteral("nuovo.xls"), QStringLiteral("vero.pdf")}));

    const QString missing = dir.filePath(QStringLiteral("manca/Cliente.pdf"));
    ReplacingFile none(missing);
    EXPECT_FALSE(none.begin());
    EXPECT_EQ(none.errorString(), orv::platform::cannotCreateFile(
                                      missing, QStringLiteral("la cartella \"%1\" non esiste").arg(dir.filePath(QStringLiteral("manca")))));

    // A link to a name where no file is: the file it was made for is elsewhere (a share
    // not mounted), so nothing is made, and the link stays.
    QTemporaryDir other;
    const QString dangling = other.filePath(QStringLiteral("DDT.pdf"));
    ASSERT_TRUE(QFile::link(QStringLiteral("vero.pdf"), dangling));
    ReplacingFile first(dangling);
    EXPECT_FALSE(first.begin());
    EXPECT_EQ(first.errorString(),
              orv::platform::cannotCreateFile(dangling, QStringLiteral("il collegamento porta a \"%1\", che non esiste")
                                                            .arg(other.filePath(QStringLiteral("vero.pdf")))));
    EXPECT_EQ(QFile::symLinkTarget(dangling), other.filePath(QStringLiteral("vero.pdf")));
    EXPECT_EQ(orv::test::entriesOf(other.path()), QStringList{QStringLiteral("DDT.pdf")});
}

// The earlier file a handed file took the place of is let go on its own (a large one takes
// long to free), and is gone, space and all, before the next file begins: no descriptor
// of the process still holds it.
TEST(ReplacingFile, TheEarlierFileIsLetGoBeforeTheNextFileBegins)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clienti.xls"));
    const auto heldDeleted = [&] {
        QStringList held;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = fd.symLinkTarget();
            if (target.startsWith(dir.path()) && target.endsWith(QStringLiteral(" (deleted)"))) held += target;
        }
        return held;
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(orv::test::writeBytes(path, QByteArray(4 << 20, char('a' + round))));
        ReplacingFile file(path, ReplacingFile::Completion::Handed);
        ASSERT_TRUE(file.begin());
        EXPECT_EQ(heldDeleted(), QStringList()) << round;
        file.write("nuovo");
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(orv::test::readBytes(path), QByteArray("nuovo"));
        EXPECT_EQ(orv::test::entriesOf(dir.path()), QStringList{QStringLiteral("Clienti.xls")});
    }
    ReplacingFile next(dir.filePath(QStringLiteral("Altro.xls")), ReplacingFile::Completion::Handed);
    ASSERT_TRUE(next.begin());
    EXPECT_EQ(heldDeleted(), QStringList());
}

namespace replacing_file {

// The bytes of a file of `size` bytes, known at every place without holding them.
char patternAt(qint64 at) { return char('a' + (at * 7 + at / 4093) % 26); }

// Writes `size` bytes of the pattern in pieces of uneven sizes, small ones gathered and
// large ones handed on at once, as the exports and PDF files write.
bool writePattern(ReplacingFile& file, qint64 size)
{
    static const qint64 pieces[] = {262144, 100003, 17, 65536, 4096, 1048576 + 5};
    QByteArray piece;
    for (qint64 at = 0, i = 0; at < size; ++i) {
        piece.resize(qsizetype(std::min(pieces[i % 6], size - at)));
        for (qsizetype k = 0; k < piece.size(); ++k) piece[k] = patternAt(at + k);
        if (file.write(piece) != piece.size()) return false;
        at += piece.size();
    }
    return true;
}

// What differs between the file at `path` and the pattern of `size` bytes; empty when
// nothing does.
QString differenceFromPattern(const QString& path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("cannot read");
    if (f.size() != size) return QStringLiteral("size %1 for %2").arg(f.size()).arg(size);
    for (qint64 at = 0; at < size;) {
        const QByteArray chunk = f.read(1 << 20);
        if (chunk.isEmpty()) return QStringLiteral("short read");
        for (qsizetype k = 0; k < chunk.size(); ++k)
            if (chunk[k] != patternAt(at + k)) return QStringLiteral("byte %1 differs").arg(at + k);
        at += chunk.size();
    }
    return QString();
}

qint64 blocksBytes(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

} // namespace replacing_file

// A large file takes its room on the disk ahead of its writes: once complete it holds no
// more of the disk than its bytes, whatever its size around the point where the room is
// first taken and past the room taken ahead.
TEST(ReplacingFile, ALargeFileHoldsNoRoomPastItsEnd)
{
    using namespace replacing_file;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clienti.xls"));
    constexpr qint64 kMB = qint64(1) << 20;
    for (const qint64 size : {8 * kMB - 1, 8 * kMB, 8 * kMB + 1, 20 * kMB + 12345, 73 * kMB + 7}) {
        SCOPED_TRACE(size);
        for (const auto completion : {ReplacingFile::Completion::Handed, ReplacingFile::Completion::OnDevice}) {
            ReplacingFile file(path, completion);
            ASSERT_TRUE(file.begin());
            ASSERT_TRUE(writePattern(file, size));
            ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
            EXPECT_EQ(differenceFromPattern(path, size), QString());
            // The file system's own blocks for a file of this size, and no more.
            EXPECT_LE(blocksBytes(path), size + kMB);
        }
    }
    EXPECT_EQ(orv::test::entriesOf(dir.path()), QStringList{QStringLiteral("Clienti.xls")});
}

// On a disk with no room for what is taken ahead, a large file that fits is written whole;
// one that does not fit fails when the disk is full, says so, and leaves the earlier file
// as it was and no temporary file.
TEST(ReplacingFile, ALargeFileOnAFullDiskKeepsTheEarlierFile)
{
    using namespace replacing_file;
    QTemporaryDir disk;
    const auto told = orv::test::onSmallDisk(disk.path(), 24 * 1024, [&] {
        const QString path = disk.filePath(QStringLiteral("Clienti.xls"));
        const QByteArray earlier(2 << 20, 'e');
        constexpr qint64 kMB = qint64(1) << 20;
        QString wrong;
        // Beside the earlier file, the disk takes the first three and none of the others.
        const std::pair<qint64, bool> cases[] = {{8 * kMB + 1, true},  {12 * kMB, true},  {20 * kMB, true},
                                                 {22 * kMB + 3, false}, {30 * kMB, false}, {90 * kMB, false}};
        for (const auto& [size, fits] : cases) {
            const QString at = QStringLiteral(" at %1 bytes; ").arg(size);
            if (!orv::test::writeBytes(path, earlier)) return QStringLiteral("cannot write the earlier file");
            ReplacingFile file(path, ReplacingFile::Completion::Handed);
            if (!file.begin()) return at + file.errorString();
            const bool ok = writePattern(file, size) && file.commit();
            if (ok != fits) wrong += at + (ok ? QStringLiteral("written") : QStringLiteral("failed: ") + file.errorString());
            if (ok) {
                if (const QString d = differenceFromPattern(path, size); !d.isEmpty()) wrong += at + d;
            } else {
                if (orv::test::readBytes(path) != earlier) wrong += at + QStringLiteral("the earlier file changed");
                if (file.error() != ENOSPC) wrong += at + QStringLiteral("error %1").arg(file.error());
            }
            if (orv::test::entriesOf(disk.path()) != QStringList{QStringLiteral("Clienti.xls")})
                wrong += at + QStringLiteral("files left: ") + orv::test::entriesOf(disk.path()).join(u',');
        }
        return wrong;
    });
    if (!told) GTEST_SKIP() << orv::test::kNoSmallDisk;
    EXPECT_EQ(*told, QString());
}

// The program's temporary names are of a shape no user gives a file, and fit wherever the
// name itself fits.
TEST(ReplacingFile, TemporaryNamesAreToldApartFromTheUsersFiles)
{
    using orv::platform::isTemporaryOf;
    EXPECT_TRUE(isTemporaryOf("Orvanta.ini", ".Orvanta.ini.~orvtmp~aZ09xy"));
    for (const char* other : {"Orvanta.ini.~copia1", "Orvanta.ini.~aZ09xy", ".Orvanta.ini.~orvtmp~aZ09x", ".Orvanta.ini.~orvtmp~aZ09xyz",
                              ".Orvanta.ini.~orvtmp~aZ-9xy", ".Altro.ini.~orvtmp~aZ09xy", ".orvanta.ini.~orvtmp~aZ09xy"})
        EXPECT_FALSE(isTemporaryOf("Orvanta.ini", other)) << other;
    QTemporaryDir dir;
    const QByteArray longName(250, 'n');
    QByteArray made;
    const int fd = orv::platform::makeTemporaryBeside(QFile::encodeName(dir.path()) + '/' + longName, made, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(isTemporaryOf(longName, made.mid(made.lastIndexOf('/') + 1).constData()));
}

// What the earlier file had beside its bytes stays with the file that takes its place:
// its group, its permissions, its ACL (a named user who may write, the owning group that
// may only read under a mask that would let it write) and its other attributes, whichever
// writer replaces it.
TEST(ReplacingFile, TheNewFileKeepsTheEarlierFilesGroupPermissionsAndAcl)
{
    using namespace orv::test;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Orvanta.ini"));
    const QByteArray acl = aclBytes({{kAclUserObj, 6}, {kAclUser, 6, 1001}, {kAclGroupObj, 4}, {kAclMask, 6}, {kAclOther, 0}});
    const auto replacing = [&](ReplacingFile::Completion completion) {
        return [&path, completion] {
            ReplacingFile file(path, completion);
            return file.begin() && file.write("[A]\r\nx=2\r\n") > 0 && file.commit();
        };
    };
    const struct {
        const char* name;
        std::function<bool()> write;
    } writers[] = {
        {"replacing, on the device", replacing(ReplacingFile::Completion::OnDevice)},
        {"replacing, handed", replacing(ReplacingFile::Completion::Handed)},
        {"settings", [&] {
             orv::platform::IniFile(path).writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2"));
             return true;
         }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(writeBytes(path, "[A]\r\nx=1\r\n"));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), otherGroup()), 0);
        if (const QString why = setAcl(path, acl); !why.isEmpty())
            GTEST_SKIP() << "the file system of the temporary folder keeps no ACL: " << why.toStdString();
        const bool userAttribute = ::setxattr(QFile::encodeName(path).constData(), "user.orvanta", "nota", 4, 0) == 0;
        const struct stat before = statusOf(path);
        ASSERT_TRUE(w.write());
        EXPECT_EQ(readBytes(path), QByteArray("[A]\r\nx=2\r\n"));
        const struct stat after = statusOf(path);
        EXPECT_NE(after.st_ino, before.st_ino) << "written over in place";
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(aclOf(path), acl);
        char value[16] = {};
        if (userAttribute) {
            EXPECT_EQ(QByteArray(value, int(::getxattr(QFile::encodeName(path).constData(), "user.orvanta", value, sizeof value))),
                      QByteArray("nota"));
        }
        EXPECT_EQ(entriesOf(dir.path()), QStringList{QStringLiteral("Orvanta.ini")});
    }
}

// A writer killed on the way leaves its temporary file beside the file (a large export, a
// large one); the next write of the file takes it away, while a write still going on keeps
// its own and completes, and what was left beside another file stays for that file.
TEST(ReplacingFile, WhatAKilledWriterLeftGoesWithTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Clienti.xls"));
    const QString other = dir.filePath(QStringLiteral("Magazzino.xls"));
    ASSERT_TRUE(orv::test::writeBytes(path, "earlier"));
    const auto killedWriting = [](const QString& target) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ReplacingFile file(target);
            if (file.begin() && file.write(QByteArray(300000, 'k')) > 0) ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status);
    };
    ASSERT_TRUE(killedWriting(path));
    ASSERT_TRUE(killedWriting(other));
    const auto leftBeside = [&](const char* base) {
        QStringList left;
        for (const QString& name : orv::test::entriesOf(dir.path()))
            if (orv::platform::isTemporaryOf(base, QFile::encodeName(name).constData())) left << name;
        return left;
    };
    ASSERT_EQ(leftBeside("Clienti.xls").size(), 1);
    ASSERT_EQ(leftBeside("Magazzino.xls").size(), 1);
    const QStringList otherLeft = leftBeside("Magazzino.xls");

    for (const auto completion : {ReplacingFile::Completion::OnDevice, ReplacingFile::Completion::Handed}) {
        SCOPED_TRACE(int(completion));
        ReplacingFile going(path, completion);
        ASSERT_TRUE(going.begin());
        going.write("going");
        // Begun after the killed writers, the live one has removed theirs.
        EXPECT_EQ(leftBeside("Clienti.xls"), QStringList{QFileInfo(going.temporaryFileName()).fileName()});
        ReplacingFile next(path, completion);
        ASSERT_TRUE(next.begin());
        next.write("next");
        ASSERT_TRUE(next.commit());
        EXPECT_EQ(leftBeside("Clienti.xls"), QStringList{QFileInfo(going.temporaryFileName()).fileName()});
        ASSERT_TRUE(going.commit());
        EXPECT_EQ(orv::test::readBytes(path), QByteArray("going"));
        EXPECT_EQ(leftBeside("Clienti.xls"), QStringList());
        EXPECT_EQ(leftBeside("Magazzino.xls"), otherLeft);
    }
    // The settings writer takes what its own killed writers left away in the same way.
    const QString settings = dir.filePath(QStringLiteral("Orvanta.ini"));
    ASSERT_TRUE(killedWriting(settings));
    ASSERT_EQ(leftBeside("Orvanta.ini").size(), 1);
    orv::platform::IniFile(settings).writeString(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(leftBeside("Orvanta.ini"), QStringList());
}

} // namespace replacing_file
