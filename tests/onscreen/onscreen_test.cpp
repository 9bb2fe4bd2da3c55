// The program's windows on a real X server, started for the test (Xvfb), with a window
// manager (openbox) and without one: this binary runs itself again on that server, where
// the walks open every window and box as a user does and read the screen (walks.cpp).
#include "walks.h"
#include "xserver.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace orv::test::onscreen {
namespace {

void runWalks(bool withWindowManager)
{
    XServer server;
    if (!server.start()) GTEST_SKIP() << "no X server can be started: " << server.whyNot().toStdString();
    if (withWindowManager) {
        ASSERT_TRUE(server.startWindowManager()) << server.whyNot().toStdString();
    }

    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"ORV_ONSCREEN_WALK"_qs, withWindowManager ? u"openbox"_qs : u"none"_qs);
    env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    env.insert(u"DISPLAY"_qs, server.display());
    env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
    QProcess walks;
    walks.setProcessEnvironment(env);
    // A window shown before its archive is chosen opens the archive its label names, in
    // the folder the program runs in: that stays with the run.
    walks.setWorkingDirectory(runtime.path());
    walks.setProcessChannelMode(QProcess::MergedChannels);
    // ORV_ONSCREEN_ONLY narrows the walks to those its patterns name (gtest's, split by
    // ':'), for a run that looks at a few; unset, every walk runs. ORV_ONSCREEN_REPEAT runs
    // them that many times over, for tracing a rare fault.
    const QString suite = QString::fromLatin1(kWalkSuite) + u'.';
    QStringList patterns = qEnvironmentVariable("ORV_ONSCREEN_ONLY").split(u':', Qt::SkipEmptyParts);
    if (patterns.isEmpty()) patterns = {u"*"_qs};
    for (QString& p : patterns) p.prepend(suite);
    QStringList arguments{u"--gtest_filter="_qs + patterns.join(u':'), u"--gtest_color=no"_qs};
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_REPEAT"))
        arguments << u"--gtest_repeat="_qs + qEnvironmentVariable("ORV_ONSCREEN_REPEAT");
    walks.start(QCoreApplication::applicationFilePath(), arguments);
    ASSERT_TRUE(walks.waitForStarted(60000));
    // A hang guard only: the walks bound every wait of their own.
    if (!walks.waitForFinished(1800000)) {
        walks.kill();
        walks.waitForFinished(60000);
        ADD_FAILURE() << "the walks did not end";
    }
    const QString out = QString::fromUtf8(walks.readAll());
    // ctest takes gtest's mark of a skipped test, wherever it stands in a test's output, for
    // a skip of the whole test: a failure here shows it neither in the words of its check
    // nor in the walks' output it prints, or the failure would pass for a skip.
    const QString skipMark = u"[  SKIPPED ]"_qs;
    const std::string said = QString(out).replace(skipMark, u"[ skipped  ]"_qs).toStdString();
    // A traced run shows its trace whatever its end.
    if (qEnvironmentVariableIsSet("ORV_ONSCREEN_TRACE")) std::fputs(said.c_str(), stdout);
    EXPECT_EQ(walks.exitStatus(), QProcess::NormalExit) << said;
    EXPECT_EQ(walks.exitCode(), 0) << said;
    // Every walk ran: none was skipped, and the run reached its end.
    const bool reachedTheEnd = out.contains(u"[  PASSED  ]"_qs), noneSkipped = !out.contains(skipMark);
    EXPECT_TRUE(reachedTheEnd && noneSkipped) << said;
    // A narrowed run that names no walk has shown nothing.
    EXPECT_FALSE(out.contains(u"Running 0 tests"_qs)) << "no walk is named so: " << said;
}

TEST(OnScreen, EveryWindowAndBoxPaintsWithoutAWindowManager) { runWalks(false); }

TEST(OnScreen, EveryWindowAndBoxPaintsUnderAWindowManager) { runWalks(true); }

} // namespace
} // namespace orv::test::onscreen
