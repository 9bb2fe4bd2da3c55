#pragma once
// A real file system that fills up: a tmpfs of a few kilobytes mounted over a folder in a
// mount namespace of a child process of its own, so nothing outlives the test and no
// other process sees it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <exception>
#include <functional>
#include <optional>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv::test {

// The reason to skip a test that needs it, when it cannot be made here.
inline const char* const kNoSmallDisk = "no tmpfs can be mounted here (needs root and a private mount namespace)";

// Runs `body` in a child process with a tmpfs of `kilobytes` mounted at `folder`.
// `body` returns what went wrong, empty when nothing did; that text comes back. Nothing
// comes back when the file system cannot be made here.
inline std::optional<QString> onSmallDisk(const QString& folder, int kilobytes, const std::function<QString()>& body)
{
    int out[2];
    if (::pipe(out) != 0) return QStringLiteral("no pipe");
    const QByteArray mountPoint = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + 'k';
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) != 0)
            ::_exit(77);
        QByteArray told;
        try {
            told = body().toUtf8();
        } catch (const std::exception& e) {
            told = QByteArray("exception: ") + e.what();
        } catch (...) {
            told = "exception";
        }
        for (qsizetype at = 0; at < told.size();) {
            const ssize_t n = ::write(out[1], told.constData() + at, size_t(told.size() - at));
            if (n <= 0) break;
            at += n;
        }
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray told;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        told.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return QStringLiteral("the child ended abnormally");
    return QString::fromUtf8(told);
}

} // namespace orv::test
