// While a command waits for a lock another workstation holds, the window thread takes no
// input: the busy cursor says so for as long as the wait lasts, and goes when it ends,
// with the lock taken or given up.
#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/core/archivefile.h"
#include "platform/core/inifile.h"
#include "platform/core/waitnotice.h"

using namespace orv::platform;

namespace {

std::optional<Qt::CursorShape> overrideShape()
{
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? std::optional(c->shape()) : std::nullopt;
}

// Looks at the cursor as the program's own observer leaves it at each end of a wait.
class CursorSpy : public WaitObserver {
public:
    CursorSpy() : program_(waitObserver()) { setWaitObserver(this); }
    ~CursorSpy() override { setWaitObserver(program_); }
    void waitBegins() override
    {
        if (program_) program_->waitBegins();
        during.push_back(overrideShape());
    }
    void waitEnds() override
    {
        if (program_) program_->waitEnds();
        after.push_back(overrideShape());
    }
    bool installedByTheProgram() const { return program_ != nullptr; }
    std::vector<std::optional<Qt::CursorShape>> during, after;

private:
    WaitObserver* program_;
};

// Another workstation's write lock on the whole file, held by a descriptor of its own.
class HeldElsewhere {
public:
    explicit HeldElsewhere(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~HeldElsewhere() { release(); }
    bool held() const { return held_; }
    void release()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool held_ = false;
};

} // namespace

TEST(BusyCursor, ShownWhileACommandWaitsForAnotherWorkstationsLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Schede.pro"_qs);
    {
        ArchiveFile f(path, 8);
        f.open();
        f.append(QByteArray(8, 'a'));
    }
    CursorSpy spy;
    ASSERT_TRUE(spy.installedByTheProgram());
    setArchiveLockWait(std::chrono::milliseconds(200));
    ArchiveFile f(path, 8);
    f.open();
    f.read(); // free: no wait, no cursor
    EXPECT_TRUE(spy.during.empty());
    {
        HeldElsewhere other(path);
        ASSERT_TRUE(other.held());
        f.seek(0);
        EXPECT_THROW(f.read(), ArchiveError); // given up
        // Let go during the wait: the lock is taken and the read goes through.
        std::thread letGo([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            other.release();
        });
        setArchiveLockWait(std::chrono::milliseconds(60000)); // a hang guard only
        f.seek(0);
        EXPECT_EQ(f.read(), QByteArray(8, 'a'));
        letGo.join();
    }
    setArchiveLockWait(kArchiveLockWait);

    // The settings file's lock is waited for the same way.
    const QString ini = dir.filePath(u"Orvanta.ini"_qs);
    IniFile(ini).writeStrings(u"A"_qs, {{u"k"_qs, u"1"_qs}});
    {
        HeldElsewhere other(ini);
        ASSERT_TRUE(other.held());
        IniFile::setLockWaitMs(200);
        EXPECT_THROW(IniFile(ini).writeStrings(u"A"_qs, {{u"k"_qs, u"2"_qs}}), IniFileError);
        IniFile::setLockWaitMs(10000);
    }
    using Shapes = std::vector<std::optional<Qt::CursorShape>>;
    EXPECT_EQ(spy.during, (Shapes{Qt::WaitCursor, Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(spy.after, (Shapes{std::nullopt, std::nullopt, std::nullopt}));
}
