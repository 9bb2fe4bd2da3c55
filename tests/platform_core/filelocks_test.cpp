// Folders where record locks do not reach the other workstations are told apart from
// those where they do: by the kind of mount, and on a real FUSE mount of a folder.
#include "platform/core/filelocks.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/mount.h>

using orv::platform::MountFacts;

namespace shared_locks {

constexpr long long kFuse = 0x65735546;
constexpr long long kExt4 = 0xEF53;
constexpr long long kNfs = 0x6969;
constexpr long long kSmb = 0xFE534D42;

TEST(SharedLocks, KindsOfMountAreToldApart)
{
    struct Case {
        MountFacts mount;
        bool shares;
    };
    const Case cases[] = {
        {{kExt4, "ext4", "rw,relatime"}, true},
        {{0x01021994, "tmpfs", "rw,size=64k"}, true},
        {{kNfs, "nfs4", "rw,vers=4.2,local_lock=none"}, true},
        {{kNfs, "nfs", "rw,vers=3,nolock"}, false},
        {{kNfs, "nfs", "rw,vers=3,local_lock=all"}, false},
        {{kNfs, "nfs4", "rw,local_lock=posix"}, false},
        {{kSmb, "cifs", "rw,vers=3.1.1,cache=strict"}, true},
        {{kSmb, "cifs", "rw,vers=3.0,nobrl"}, false},
        {{kSmb, "smb3", "rw,nobrlx"}, true},
        {{kFuse, "fuse.sshfs", "rw,user_id=0"}, false},
        {{kFuse, "fuse.bindfs", "rw"}, false},
        {{kFuse, "fuse", "rw"}, false},
        {{kFuse, "", ""}, false}, // a FUSE mount whose table entry could not be read
        {{kFuse, "fuse.glusterfs", "rw"}, true},
        {{kFuse, "fuse.ceph-fuse", "rw"}, true},
        {{kFuse, "fuseblk", "rw"}, true}, // a local disk, every client goes through this machine
    };
    for (const Case& c : cases)
        EXPECT_EQ(orv::platform::locksReachOtherClients(c.mount), c.shares)
            << c.mount.type.toStdString() << " " << c.mount.options.toStdString();
}

TEST(SharedLocks, AFolderOnALocalDiskSharesItsLocks)
{
    QTemporaryDir dir;
    const auto facts = orv::platform::mountOf(dir.path());
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->type.isEmpty());
    EXPECT_TRUE(orv::platform::folderSharesLocks(dir.path()));
    EXPECT_TRUE(orv::platform::folderSharesLocks(dir.filePath(QStringLiteral("missing"))));  // nothing known: no warning
}

// The folder seen through bindfs, the way a second workstation sees a folder through a
// FUSE share: the mount is found and said not to share locks, while the folder it shows
// still does.
TEST(SharedLocks, AFuseMountOfAFolderIsSaidNotToShareLocks)
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty())
        GTEST_SKIP() << "bindfs is not installed (scripts/setup installs it)";
    QTemporaryDir source, mountPoint;
    const int rc = QProcess::execute(bindfs, {source.path(), mountPoint.path()});
    if (rc != 0)
        GTEST_SKIP() << "this machine allows no FUSE mount here (bindfs exit " << rc << ")";
    const auto facts = orv::platform::mountOf(mountPoint.path());
    const bool shares = orv::platform::folderSharesLocks(mountPoint.path());
    const bool sourceShares = orv::platform::folderSharesLocks(source.path());
    ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
    ASSERT_TRUE(facts.has_value());
    EXPECT_EQ(facts->magic, kFuse);
    EXPECT_TRUE(facts->type.startsWith(QStringLiteral("fuse"))) << facts->type.toStdString();
    EXPECT_FALSE(shares);
    EXPECT_TRUE(sourceShares);
}

} // namespace shared_locks
