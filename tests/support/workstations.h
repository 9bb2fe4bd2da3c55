#pragma once
// Tests of several workstations on one folder: helper processes of the test program itself,
// each running one helper test as one workstation, and the marks by which they meet.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

namespace orv::test {

// The workstation a helper test runs as: the shared folder, its own name ("a", "b") and
// the other's. Nothing when the test runs on its own, as the suite runs it: it then skips.
struct Workstation {
    QString folder, me, other;
};
inline std::optional<Workstation> thisWorkstation(const char* folderVariable, const char* nameVariable)
{
    const QString folder = qEnvironmentVariable(folderVariable);
    if (folder.isEmpty()) return std::nullopt;
    const QString me = qEnvironmentVariable(nameVariable);
    return Workstation{folder, me, me == u"a" ? u"b"_qs : u"a"_qs};
}

// Leaves the mark `mark` + `me` in the folder and waits for `mark` + `other`, so that two
// workstations go on together; false past the hang guard.
inline bool meetAt(const QString& folder, const QString& mark, const QString& me, const QString& other)
{
    QFile f(folder + u'/' + mark + me);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.close();
    for (int i = 0; i < 90000; ++i) { // a hang guard only
        if (QFile::exists(folder + u'/' + mark + other)) return true;
        QThread::msleep(1);
    }
    return false;
}

// Runs the helper test `filter` of this program once per workstation name, all at once,
// each told the folder in `folderVariable` and its name in `nameVariable`, and checks that
// every one passed.
inline void runWorkstations(const QString& filter, const QString& folderVariable, const QString& folder,
                            const QString& nameVariable, const QStringList& names)
{
    std::vector<std::unique_ptr<QProcess>> helpers;
    for (const QString& name : names) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(folderVariable, folder);
        env.insert(nameVariable, name);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_qs + filter});
        ASSERT_TRUE(p->waitForStarted());
        helpers.push_back(std::move(p));
    }
    for (const auto& p : helpers) {
        EXPECT_TRUE(p->waitForFinished(600000)); // a hang guard only
        const QByteArray out = p->readAll();
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    }
}

// The lines a workstation wrote into its log file.
inline QStringList logLines(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace orv::test
