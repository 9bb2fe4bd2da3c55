#include "platform/core/replacefile.h"

#include "platform/core/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orv::platform {

namespace {

int systemRename(const char* from, const char* to, unsigned flags) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags); }

constexpr ReplaceCalls kSystemCalls{::write, ::fsync, ::close, systemRename};
std::atomic<const ReplaceCalls*> gCalls{&kSystemCalls};

const ReplaceCalls& calls() { return *gCalls.load(); }

// Writes gathered up to this size reach the system in one call.
constexpr qsizetype kBufferBytes = 64 * 1024;
// Written bytes handed on to the device in pieces of this size.
constexpr qint64 kStartWriteBytes = qint64(8) << 20;
// A file past this size has its room on the disk taken this far ahead of what is written:
// the file system then finds the blocks of many writes at once, not page by page (a large
// export takes some 4% less). Smaller files never pay the call.
constexpr qint64 kReserveFromBytes = qint64(8) << 20;
constexpr qint64 kReserveAheadBytes = qint64(64) << 20;

constexpr char kTempMark[] = ".~orvtmp~";
constexpr int kTempRandom = 6;
// The longest file name most file systems take.
constexpr qsizetype kNameMax = 255;

// The earlier file, once its name is gone, is freed when its last descriptor closes: for
// a large file that takes long (every cached page and block is let go, and a disk told of
// freed blocks is waited for), and nobody needs to wait for it. It is closed on a thread
// of its own; the next file begun waits for it, so that its space is free again first.
struct Release {
    std::mutex lock;
    std::thread closing;
};

Release& release()
{
    static Release* r = new Release; // never destroyed: a closing left running at exit ends with the process
    return *r;
}

void waitForRelease()
{
    Release& r = release();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (r.closing.joinable()) r.closing.join();
}

void releaseLater(int fd)
{
    Release& r = release();
    const std::lock_guard<std::mutex> hold(r.lock);
    if (r.closing.joinable()) r.closing.join();
    try {
        r.closing = std::thread([fd] { ::close(fd); });
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

QByteArray temporaryPrefix(const QByteArray& base)
{
    // A long name is cut, so that the temporary name still fits where the name does.
    const qsizetype room = kNameMax - 1 - qsizetype(sizeof kTempMark - 1) - kTempRandom;
    return '.' + base.left(room) + kTempMark;
}

bool isTemporaryOf(const QByteArray& base, const char* name)
{
    const QByteArray prefix = temporaryPrefix(base);
    const size_t n = std::strlen(name);
    if (n != size_t(prefix.size()) + kTempRandom || std::memcmp(name, prefix.constData(), size_t(prefix.size())) != 0)
        return false;
    for (size_t i = size_t(prefix.size()); i < n; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

namespace {

// Links followed one after another before a name counts as a loop, as the system counts.
constexpr int kMostLinks = 40;

// A name as the user reads it.
QString shown(const QByteArray& name) { return QDir::toNativeSeparators(QDir::cleanPath(QFile::decodeName(name))); }

QByteArray folderOf(const QByteArray& name)
{
    const qsizetype slash = name.lastIndexOf('/');
    return slash > 0 ? name.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
}

// What stands at a name that is no file to write over, to follow "c'è".
QString standing(mode_t mode)
{
    if (S_ISDIR(mode)) return QStringLiteral("una cartella");
    if (S_ISLNK(mode)) return QStringLiteral("un collegamento");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("un dispositivo, non un file");
    if (S_ISFIFO(mode)) return QStringLiteral("una pipe con nome, non un file");
    if (S_ISSOCK(mode)) return QStringLiteral("un socket, non un file");
    return QStringLiteral("qualcosa che non \u00e8 un file");
}

} // namespace

QString notAFileReason(mode_t mode, const QString& linkedTo)
{
    if (linkedTo.isEmpty()) return QStringLiteral("con quel nome c'\u00e8 ") + standing(mode);
    return QStringLiteral("il collegamento porta a \"%1\", dove c'\u00e8 %2").arg(linkedTo, standing(mode));
}

WriteTarget writeTarget(const QString& path)
{
    WriteTarget t;
    QByteArray name = QFile::encodeName(path);
    bool linked = false;
    const auto refuse = [&](int error, const QString& reason) {
        t.error = error;
        t.reason = reason;
        return t;
    };
    // Nothing is opened on the way: a device or a pipe is only looked at.
    for (int links = 0;;) {
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0) {
            int error = errno;
            const QByteArray folder = folderOf(name);
            if (error == ENOENT) {
                struct stat in {};
                const bool there = ::stat(folder.constData(), &in) == 0;
                // No file yet, in a folder that is there: made, where the user named it.
                // At the end of links it is no file the user meant to make there: the
                // folder of a share that is not mounted is there, and empty.
                if (there && S_ISDIR(in.st_mode) && !linked) break;
                if (there && S_ISDIR(in.st_mode))
                    return refuse(ENOENT, QStringLiteral("il collegamento porta a \"%1\", che non esiste").arg(shown(name)));
                error = there ? ENOTDIR : errno;
            }
            // A name this user may not look at is one no file can be made or replaced at
            // either: the write fails there, and tells so.
            if (error == EACCES) break;
            if (error == ENOENT) {
                const QString missing = QStringLiteral("la cartella \"%1\" non esiste").arg(shown(folder));
                return refuse(error, linked ? QStringLiteral("il collegamento porta a \"%1\", ma %2").arg(shown(name), missing)
                                            : missing);
            }
            const QString why = systemReason(error);
            return refuse(error, linked && error != ELOOP ? QStringLiteral("%1 (il collegamento porta a \"%2\")").arg(why, shown(name))
                                                          : why);
        }
        if (S_ISREG(st.st_mode)) break;
        if (!S_ISLNK(st.st_mode))
            return refuse(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, notAFileReason(st.st_mode, linked ? shown(name) : QString()));
        if (++links > kMostLinks) return refuse(ELOOP, systemReason(ELOOP));
        QByteArray to(qsizetype(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(name.constData(), to.data(), size_t(to.size()))) == ssize_t(to.size())) to.resize(to.size() * 2);
        if (n < 0) return refuse(errno, systemReason(errno));
        to.resize(n);
        name = to.startsWith('/') ? to : folderOf(name) + '/' + to;
        linked = true;
    }
    if (!linked) {
        t.path = path;
        return t;
    }
    // Named by its folder's own name, without the links and dots on the way there.
    const QByteArray folder = folderOf(name);
    char real[PATH_MAX];
    t.path = QFile::decodeName(::realpath(folder.constData(), real) ? QByteArray(real).append(name.mid(folder.size())) : name);
    return t;
}

namespace {

// A read lock over the whole file, owned by the open file (not the process), so that
// every descriptor of it holds it and the last close lets it go. Refused where the file
// system keeps no locks: the file then only lacks that protection.
void lockTemporary(int fd)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    static_cast<void>(::fcntl(fd, F_OFD_SETLK, &fl));
}

QByteArray freshName(const QByteArray& prefix)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (int i = 0; i < kTempRandom; ++i) name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    return name;
}

} // namespace

int makeTemporaryBeside(const QByteArray& target, QByteArray& name, mode_t mode)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray();
    const QByteArray prefix = folder + temporaryPrefix(target.mid(slash + 1));
    // Made without a name and locked before it is given one, the file is never seen
    // unlocked by a writer looking for what killed writers left.
    const int unnamed = ::open(folder.isEmpty() ? "." : folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (unnamed >= 0) {
        lockTemporary(unnamed);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = freshName(prefix);
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                // Opened again by its name, the file shows as what it is to whoever looks
                // at the process's files; locked before the first descriptor lets go.
                const int named = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
                struct stat a {}, b {};
                if (named >= 0 && ::fstat(named, &a) == 0 && ::fstat(unnamed, &b) == 0 && a.st_ino == b.st_ino
                    && a.st_dev == b.st_dev) {
                    lockTemporary(named);
                    ::close(unnamed);
                    return named;
                }
                if (named >= 0) ::close(named);
                return unnamed;
            }
            if (errno != EEXIST) break;
        }
        const int error = errno;
        ::close(unnamed);
        // Without the system's list of descriptors the file cannot be named: it is made
        // by its name instead.
        if (error != ENOENT) {
            errno = error;
            return -1;
        }
    } else if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) {
        // A file system that makes no unnamed files says so with one of those.
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = freshName(prefix);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0) lockTemporary(fd);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void removeLeftovers(const QByteArray& target, bool othersExcluded)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash >= 0 ? target.left(slash + 1) : QByteArray(".");
    const QByteArray base = target.mid(slash + 1);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    const int dfd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryOf(base, e->d_name)) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat st {};
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        bool gone = false;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (::fcntl(fd, F_OFD_GETLK, &fl) == 0) gone = fl.l_type == F_UNLCK;
            else gone = othersExcluded;
        }
        if (gone) ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

void keepIdentity(int fd, const QByteArray& earlier, const struct stat& st)
{
    // The owner only the system's administrator may give, the group a member of it.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) static_cast<void>(::fchown(fd, uid_t(-1), st.st_gid));
    // After the owner: a change of owner takes the set-id bits away.
    static_cast<void>(::fchmod(fd, st.st_mode & 07777));
    // The extended attributes go last: an ACL sets the permissions of the group anew.
    QByteArray names;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(earlier.constData(), nullptr, 0);
        if (size <= 0) break;
        names.resize(size);
        const ssize_t got = ::listxattr(earlier.constData(), names.data(), size_t(size));
        if (got >= 0) {
            names.resize(got);
            break;
        }
        names.clear();
        if (errno != ERANGE) break;
    }
    static constexpr char kAccessAcl[] = "system.posix_acl_access";
    bool hadAcl = false;
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty()) continue;
        QByteArray value;
        for (int attempt = 0; attempt < 4; ++attempt) {
            const ssize_t size = ::getxattr(earlier.constData(), name.constData(), nullptr, 0);
            if (size < 0) break;
            value.resize(size);
            const ssize_t got = size ? ::getxattr(earlier.constData(), name.constData(), value.data(), size_t(size)) : 0;
            if (got >= 0) {
                value.resize(got);
                if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) == 0 && name == kAccessAcl)
                    hadAcl = true;
                break;
            }
            if (errno != ERANGE) break;
        }
    }
    // An ACL the folder hands every new file is not one the earlier file had.
    if (!hadAcl && ::fremovexattr(fd, kAccessAcl) == 0) static_cast<void>(::fchmod(fd, st.st_mode & 07777));
}

void setReplaceCalls(const ReplaceCalls* calls) { gCalls = calls ? calls : &kSystemCalls; }

ReplacingFile::ReplacingFile(QString path, Completion completion) : path_(std::move(path)), completion_(completion)
{
    target_ = writeTarget(path_).path;
    if (target_.isEmpty()) target_ = path_;
}

ReplacingFile::~ReplacingFile() { discard(); }

QString ReplacingFile::temporaryFileName() const { return QFile::decodeName(temp_); }

bool ReplacingFile::fail(bool creating, int error, const QString& reason)
{
    discard();
    error_ = error;
    QString why = reason;
    if (why.isEmpty()) why = pathReason(target_);
    if (why.isEmpty()) why = systemReason(error);
    reason_ = why;
    const QString name = QDir::toNativeSeparators(path_);
    setErrorString(creating ? cannotCreateFile(name, why) : cannotWriteFile(name, why));
    return false;
}

QString ReplacingFile::linkedTo() const { return target_ == path_ ? QString() : QDir::toNativeSeparators(target_); }

bool ReplacingFile::failNotAFile(bool creating, mode_t mode)
{
    return fail(creating, S_ISDIR(mode) ? EISDIR : EINVAL, notAFileReason(mode, linkedTo()));
}

bool ReplacingFile::begin()
{
    waitForRelease();
    discard();
    error_ = 0;
    reason_.clear();
    written_ = started_ = reserved_ = 0;
    const WriteTarget where = writeTarget(path_);
    if (where.refused()) return fail(true, where.error, where.reason);
    target_ = where.path;
    const QByteArray target = QFile::encodeName(target_);
    struct stat earlier {};
    const bool exists = ::lstat(target.constData(), &earlier) == 0;
    if (exists && !S_ISREG(earlier.st_mode)) return failNotAFile(true, earlier.st_mode);
    // A file the user made read-only is one the program is not to replace. Opening it for
    // writing asks what the system would allow this user, and changes nothing.
    if (exists) {
        const int probe = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
        if (probe < 0) {
            const int error = errno;
            return fail(true, error, error == EACCES || error == EPERM ? QStringLiteral("il file \u00e8 di sola lettura") : QString());
        }
        ::close(probe);
    }
    // A large export killed on the way would otherwise keep its room on the disk for good.
    removeLeftovers(target);
    fd_ = makeTemporaryBeside(target, temp_, 0666);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        const QString folder = QDir::toNativeSeparators(QFileInfo(target_).absolutePath());
        if (error == EACCES || error == EPERM)
            return fail(true, error, QStringLiteral("non \u00e8 permesso creare file nella cartella \"%1\"").arg(folder));
        return fail(true, error);
    }
    held_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (exists) keepIdentity(fd_, target, earlier);
    buffer_.reserve(kBufferBytes);
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return true;
}

bool ReplacingFile::writeOut(const char* data, qint64 size)
{
    if (written_ + size > reserved_ && written_ + size > kReserveFromBytes) {
        // Room the disk cannot give, or a file system that reserves none, is no failure:
        // the writes themselves say what the disk takes.
        const qint64 from = std::max(reserved_, written_);
        reserved_ = written_ + size + kReserveAheadBytes;
        static_cast<void>(::fallocate(fd_, FALLOC_FL_KEEP_SIZE, from, reserved_ - from));
    }
    while (size > 0) {
        const ssize_t n = calls().write(fd_, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
        written_ += n;
    }
    // A large file goes to the device while the rest of it is being made, so that the
    // flush that completes it finds little left to do.
    if (completion_ == Completion::OnDevice && written_ - started_ >= kStartWriteBytes) {
        static_cast<void>(::sync_file_range(fd_, started_, written_ - started_, SYNC_FILE_RANGE_WRITE));
        started_ = written_;
    }
    return true;
}

bool ReplacingFile::flushBuffer()
{
    const bool ok = writeOut(buffer_.constData(), buffer_.size());
    buffer_.resize(0);
    return ok;
}

qint64 ReplacingFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0) return -1;
    if (buffer_.size() + size > kBufferBytes) {
        if (!flushBuffer()) return fail(false, errno), -1;
        if (size >= kBufferBytes) return writeOut(data, size) ? size : (fail(false, errno), -1);
    }
    buffer_.append(data, size);
    return size;
}

bool ReplacingFile::commit()
{
    if (fd_ < 0) return false;
    if (!flushBuffer()) return fail(false, errno);
    // The room taken past the end goes back to the disk. Should that be refused, the file
    // is still whole; it only keeps the room until it is replaced.
    if (reserved_ > written_) static_cast<void>(::ftruncate(fd_, written_));
    // A disk that fills, or a share that refuses, may say so only when the file is
    // flushed or closed.
    if (completion_ == Completion::OnDevice && calls().fsync(fd_) != 0) return fail(false, errno);
    const int fd = fd_;
    fd_ = -1;
    if (calls().close(fd) != 0) return fail(false, errno);
    const QByteArray target = QFile::encodeName(target_);
    // What took the name meanwhile and is no file (a link, a pipe, a folder) stays: a
    // rename, or an exchange, would replace it as readily as a file.
    struct stat st {};
    if (::lstat(target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) return failNotAFile(false, st.st_mode);
    if (completion_ == Completion::Handed) {
        // Renamed over the earlier file, the new one would be written to the device at
        // once while the program waits (file systems do so to keep a file renamed over
        // another whole). Exchanged with it, it is not; the earlier file then goes.
        if (calls().rename(temp_.constData(), target.constData(), RENAME_EXCHANGE) == 0) {
            struct stat held {};
            const int earlier = ::lstat(temp_.constData(), &held) == 0 && S_ISREG(held.st_mode)
                                    ? ::open(temp_.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY)
                                    : -1;
            ::unlink(temp_.constData());
            if (earlier >= 0) releaseLater(earlier);
            temp_.clear();
            letGo();
            QIODevice::close();
            return true;
        }
        // No earlier file, or a file system that exchanges nothing: a rename.
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return fail(false, errno);
    }
    if (calls().rename(temp_.constData(), target.constData(), 0) != 0) return fail(false, errno);
    temp_.clear();
    letGo();
    if (completion_ == Completion::OnDevice) {
        // The rename reaches the device with its folder.
        const QByteArray folder = QFile::encodeName(QFileInfo(target_).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            static_cast<void>(::fsync(dir));
            ::close(dir);
        }
    }
    QIODevice::close();
    return true;
}

void ReplacingFile::letGo()
{
    if (held_ >= 0) ::close(held_);
    held_ = -1;
}

void ReplacingFile::discard()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.isEmpty()) ::unlink(temp_.constData());
    temp_.clear();
    letGo();
    buffer_.clear();
    if (isOpen()) QIODevice::close();
}

} // namespace orv::platform
