// The bus-error guard of file maps: a file cut under a map reads as zeros and is told,
// while every bus error that is not such a cut takes the action it had without the guard.
// Each case runs in a child process, since a bus error may end it; the test process cuts
// the child's file and sends it signals as another program would.
#include "platform/core/filemap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using orv::platform::FileMap;

namespace filemap_guard {

constexpr qint64 kFileSize = 64 * 1024;
constexpr qint64 kCutTo = 4096;

volatile sig_atomic_t gOwnHandlerCalls = 0;

// What the child process was before the guard came: its own SIGBUS handler, the signal
// ignored, or the system's default.
enum class Before { Handler, Ignored, Default };

void countBusError(int, siginfo_t*, void*) { gOwnHandlerCalls = gOwnHandlerCalls + 1; }

void setBefore(Before before)
{
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (before == Before::Handler) {
        action.sa_sigaction = countBusError;
        action.sa_flags = SA_SIGINFO;
    } else {
        action.sa_handler = before == Before::Ignored ? SIG_IGN : SIG_DFL;
    }
    ::sigaction(SIGBUS, &action, nullptr);
}

// A handler that hands every bus error on to the action it replaced, as crash reporters do.
struct sigaction gReplaced {};
void handOn(int signal, siginfo_t* info, void* context)
{
    if (gReplaced.sa_flags & SA_SIGINFO)
        gReplaced.sa_sigaction(signal, info, context);
}
void handBack()
{
    struct sigaction action {};
    action.sa_sigaction = handOn;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    ::sigaction(SIGBUS, &action, &gReplaced);
}

// One byte each way: the steps of the child and of the test in turn.
void say(int fd) { static_cast<void>(::send(fd, "x", 1, MSG_NOSIGNAL) == 1); }

// Waits for the other side; false when it has gone (or after a minute: a hang guard).
bool hear(int fd)
{
    // A signal handled meanwhile interrupts the wait, which goes on.
    pollfd p {fd, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&p, 1, 120000)) < 0 && errno == EINTR) {
    }
    if (ready != 1)
        return false;
    char c;
    ssize_t n;
    while ((n = ::read(fd, &c, 1)) < 0 && errno == EINTR) {
    }
    return n == 1;
}

struct Child {
    pid_t pid = -1;
    int toChild = -1, fromChild = -1;

    // Runs `body(in, out)` in a child process that ends with the code body returns.
    explicit Child(const std::function<int(int in, int out)>& body)
    {
        // Sockets rather than pipes: telling a child that has ended must not end the test.
        int down[2], up[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, down) != 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, up) != 0)
            return;
        pid = ::fork();
        if (pid == 0) {
            ::close(down[1]);
            ::close(up[0]);
            ::_exit(body(down[0], up[1]));
        }
        ::close(down[0]);
        ::close(up[1]);
        toChild = down[1];
        fromChild = up[0];
    }
    ~Child()
    {
        ::close(toChild);
        ::close(fromChild);
    }
    // The wait status of the child once it has ended.
    int status()
    {
        ::close(toChild);
        toChild = -1;
        int s = 0;
        ::waitpid(pid, &s, 0);
        return s;
    }
};

QByteArray makeFile(const QString& path)
{
    QFile f(path);
    const QByteArray bytes(kFileSize, 'k');
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return {};
    return QFile::encodeName(path);
}

// The codes a child of the second test ends with when it lived on past the bus error, and
// when it could not set itself up.
constexpr int kLived = 3, kLivedPastCut = 4, kSetUp = 10;


// kill -BUS from another process, then a file cut under a search: the signal takes the
// action the child had before (its handler runs, or it is ignored) and the guard, still
// in place, turns the cut into zeros that the map reports.
TEST(FileMapGuard, ASentBusErrorTakesItsOwnActionAndTheGuardStillCatchesACut)
{
    QTemporaryDir dir;
    for (const Before before : {Before::Handler, Before::Ignored}) {
        SCOPED_TRACE(before == Before::Handler ? "own handler" : "ignored");
        const QByteArray name = makeFile(dir.filePath(QStringLiteral("cut.ini")));
        ASSERT_FALSE(name.isEmpty());
        Child child([&](int in, int out) {
            setBefore(before);
            const int fd = ::open(name.constData(), O_RDONLY);
            {
                const FileMap first(fd, 0, kFileSize); // the guard comes with the first map
                if (!first.ok() || first.data()[0] != 'k')
                    return 10;
            }
            say(out);
            if (!hear(in)) // the signal arrives before this byte
                return 11;
            if (gOwnHandlerCalls != (before == Before::Handler ? 1 : 0))
                return 12;
            const FileMap map(fd, 0, kFileSize);
            if (!map.ok())
                return 13;
            say(out);
            if (!hear(in)) // the file is cut now
                return 14;
            long sum = 0;
            for (qint64 i = 0; i < kFileSize; i += 512)
                sum += map.data()[i];
            if (sum != 'k' * (kCutTo / 512) || map.intact())
                return 15;
            return gOwnHandlerCalls == (before == Before::Handler ? 1 : 0) ? 0 : 16;
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(hear(child.fromChild));
        ASSERT_EQ(::kill(child.pid, SIGBUS), 0);
        say(child.toChild);
        ASSERT_TRUE(hear(child.fromChild));
        ASSERT_EQ(::truncate(name.constData(), kCutTo), 0);
        say(child.toChild);
        const int status = child.status();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ", signal "
            << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
}

// Where nothing else handles a bus error, the guard lets none pass: one sent by another
// process, one raised by the process itself, and a real one on a map of the process's
// own that no guard watches, each end the process as they would without it.
TEST(FileMapGuard, UnhandledBusErrorsStillEndTheProcess)
{
    QTemporaryDir dir;
    // HandedBack: a handler set after the guard hands the signal on to what it found, the
    // guard, which comes back on top of it with the next map.
    enum Kind { Sent, Raised, UnwatchedMap, HandedBack };
    for (const Kind kind : {Sent, Raised, UnwatchedMap, HandedBack}) {
        SCOPED_TRACE(kind == Sent ? "sent" : kind == Raised ? "raised" : kind == UnwatchedMap ? "unwatched map" : "handed back");
        const QByteArray name = makeFile(dir.filePath(QStringLiteral("own.ini")));
        ASSERT_FALSE(name.isEmpty());
        Child child([&](int in, int out) {
            setBefore(Before::Default);
            const int fd = ::open(name.constData(), O_RDONLY);
            if (kind == HandedBack) {
                const FileMap first(fd, 0, kFileSize);
                handBack();
            }
            const FileMap watched(fd, 0, kFileSize);
            if (!watched.ok())
                return kSetUp;
            const auto* own = static_cast<const volatile char*>(
                ::mmap(nullptr, size_t(kFileSize), PROT_READ, MAP_SHARED, fd, 0));
            if (own == MAP_FAILED)
                return kSetUp;
            say(out);
            if (!hear(in))
                return kSetUp;
            if (kind == Raised)
                ::raise(SIGBUS);
            if (kind == UnwatchedMap) {
                long sum = 0;
                for (qint64 i = 0; i < kFileSize; i += 512)
                    sum += own[i];
                return sum > 0 ? kLived : kLivedPastCut;
            }
            return kLived;
        });
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(hear(child.fromChild));
        if (kind == Sent || kind == HandedBack) {
            ASSERT_EQ(::kill(child.pid, SIGBUS), 0);
        }
        if (kind == UnwatchedMap) {
            ASSERT_EQ(::truncate(name.constData(), kCutTo), 0);
        }
        say(child.toChild);
        const int status = child.status();
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EXPECT_NE(code, kSetUp);
        EXPECT_TRUE(code != kLived && code != kLivedPastCut) << "the child lived on past the bus error";
        // Under a sanitizer its own handler reports the error and ends the process its own way.
        if (WIFSIGNALED(status) && WTERMSIG(status) != SIGABRT) {
            EXPECT_EQ(WTERMSIG(status), SIGBUS);
        }
    }
}

} // namespace filemap_guard
