#pragma once
// A real file system that fills up: a tmpfs of a few kilobytes mounted over a folder in a
// mount namespace of a child process of its own, so nothing outlives the test and no
// other process sees it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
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

// Runs `body` in a child process with a tmpfs of `kilobytes` mounted at `folder`, with
// `options` of the mount added (e.g. "nr_inodes=3": no room for a further file).
// `body` returns what went wrong, empty when nothing did; that text comes back. Nothing
// comes back when the file system cannot be made here.
inline std::optional<QString> onSmallDisk(const QString& folder, int kilobytes, const std::function<QString()>& body,
                                          const QByteArray& options = {})
{
    int out[2];
    if (::pipe(out) != 0) return QStringLiteral("no pipe");
    const QByteArray mountPoint = QFile::encodeName(folder);
    const QByteArray mountOptions = "size=" + QByteArray::number(kilobytes) + 'k' + (options.isEmpty() ? "" : "," + options);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(out[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, mountOptions.constData()) != 0)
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

// The room a filling disk leaves beside the earlier file by default: none, some pages, or
// more than most files need.
inline const QList<int> kSomeRooms{0, 4096, 12288, 32768, 61440, 126976};

// Runs `write`, a write of `target` in `folder`, on a 256 KB disk mounted at `folder` that
// holds the `earlier` file at `target` (at most 8 KB) and a filler leaving each of `rooms`
// bytes free in turn: it must fail with the earlier file whole, or say it succeeded with
// `expected` in the file; either way no other file is left, and with the filler gone the
// same write must succeed. `same` tells the file's bytes from those expected where they
// may differ (a file made with a fresh identity); `failure`, called after a write that
// failed, tells what is wrong with how it was told. What went wrong, empty when nothing;
// nothing when the disk cannot be made here.
inline std::optional<QString> replaceOnFillingDisk(const QString& folder, const QString& target, const QByteArray& earlier,
                                                   const QByteArray& expected, const std::function<bool()>& write,
                                                   const std::function<bool(const QByteArray&, const QByteArray&)>& same = {},
                                                   const QList<int>& rooms = kSomeRooms,
                                                   const std::function<QString()>& failure = {})
{
    const auto alike = [&](const QByteArray& a, const QByteArray& b) { return same ? same(a, b) : a == b; };
    const auto put = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
    };
    const auto bytesOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    // One disk for every room: mounting a disk of its own for each costs a fork and a
    // mount, many times what most writes cost.
    return onSmallDisk(folder, 256, [&]() -> QString {
        const QString filler = folder + QStringLiteral("/pieno");
        const auto left = [&] { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' '); };
        for (const int room : rooms) {
            const QString at = QStringLiteral("with %1 bytes of room: ").arg(room);
            if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !put(target, earlier)
                || !put(filler, QByteArray(256 * 1024 - 8192 - room, 'p')))
                return at + QStringLiteral("no room for the earlier files");
            const QString before = left();
            const bool written = write();
            const QByteArray now = bytesOf(target);
            if (written ? !alike(now, expected) : now != earlier)
                return at + QStringLiteral("%1, the file holds %2 bytes").arg(written ? "told written" : "failed").arg(now.size());
            if (!written && failure)
                if (const QString wrong = failure(); !wrong.isEmpty())
                    return at + wrong;
            if (left() != before)
                return at + QStringLiteral("files left: ") + left();
            QFile::remove(filler);
            if (!write() || !alike(bytesOf(target), expected))
                return at + QStringLiteral("with room again, not written");
        }
        return QString();
    });
}

} // namespace orv::test
