// The warning at start about a program folder where record locks do not reach the other
// workstations: shown over the login window for a folder seen through FUSE, never for a
// folder on a local disk.
#include "shell_fixture.h"

#include "platform/core/services.h"
#include "shell/sharedfolder.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/mount.h>

using orv::test::AppTest;
using orv::test::MessageCall;

namespace shared_folder {

class SharedFolderTest : public AppTest {};

TEST_F(SharedFolderTest, AFolderOnALocalDiskGivesNoWarning)
{
    startAtLogin();
    EXPECT_FALSE(orv::shell::warnIfLocksNotShared());
    EXPECT_TRUE(messages.calls.empty());
}

TEST_F(SharedFolderTest, AFolderSeenThroughFuseIsWarnedAboutOnce)
{
    const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
    if (bindfs.isEmpty())
        GTEST_SKIP() << "bindfs is not installed (scripts/setup installs it)";
    QTemporaryDir mountPoint;
    const int rc = QProcess::execute(bindfs, {programFolder(), mountPoint.path()});
    if (rc != 0)
        GTEST_SKIP() << "this machine allows no FUSE mount here (bindfs exit " << rc << ")";
    orv::platform::setProgramFolder(mountPoint.path());
    startAtLogin();
    const bool warned = orv::shell::warnIfLocksNotShared();
    orv::platform::setProgramFolder(folder.path());
    ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
    EXPECT_TRUE(warned);
    ASSERT_EQ(messages.calls.size(), 1u);
    EXPECT_EQ(messages.last().kind, MessageCall::Warning);
    EXPECT_EQ(messages.last().text, orv::shell::kUnsharedLocksWarning);
    EXPECT_TRUE(messages.last().text.startsWith(QStringLiteral("Attenzione: ")));
}

} // namespace shared_folder
