#pragma once
// A file that takes the place of an earlier one only once it is complete: it is written
// under a temporary name beside the earlier file, flushed to the device, and renamed over
// it. Whatever fails on the way (the folder takes no new file, the disk fills, the flush
// or the rename is refused, the writer gives up), the earlier file stays as it was and
// the temporary file goes. The spreadsheet exports and the PDF files are written this way.
//
// Failures are told as the program's sentences ("Impossibile creare il file ...",
// "Impossibile scrivere il file ...") naming the file as the writer was given it and
// ending with the reason in Italian, through errorString(). The new file keeps what the
// earlier one had beside its bytes (owner, group, permissions, extended attributes such as
// its ACL) where the system allows it. The temporary files a writer that was killed left
// beside the file go with the next write of it.
//
// Only a regular file is ever replaced (writeTarget below): a link, or a chain of links,
// keeps pointing where it did and the file it leads to is written; a device, a pipe, a
// socket or a folder at the name, or at the end of its links, is refused and left as it
// was, and so is a loop of links or a link that leads to no file (the file of a share
// that is not mounted).
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace orv::platform {

// Where a write of the file named `path` goes: the name itself, or the name its links end
// at, relative links read from the folder of the link. Written may be a regular file, or
// a name that is no link where no file is yet, in a folder that is there; anything else
// is refused.
struct WriteTarget {
    QString path;   // the name to write, with its folder's own name when reached by links;
                    // empty when refused
    int error = 0;  // the system error number that stands for the refusal, 0 when none
    QString reason; // why it is refused, in Italian, to follow a colon
    bool refused() const { return error != 0; }
};
WriteTarget writeTarget(const QString& path);
// Why a writer does not replace the thing of `mode` (not a regular file) standing at the
// name, to follow a colon; `linkedTo`, when not empty, is the name the links led to.
QString notAFileReason(mode_t mode, const QString& linkedTo = QString());

class ReplacingFile : public QIODevice {
public:
    // How far the file is completed before it takes the earlier one's place.
    enum class Completion {
        // On the device: the file survives a power cut as soon as it is in place.
        OnDevice,
        // Handed whole to the system, which writes it to the device in its own time: for
        // a file the program makes again at will (a spreadsheet export of an archive),
        // where waiting for the disk would take as long again as making it. Every other
        // program sees the earlier file or the new one whole all the same.
        Handed,
    };
    explicit ReplacingFile(QString path, Completion completion = Completion::OnDevice);
    // Drops the file when it was not committed.
    ~ReplacingFile() override;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The name the file will have (where the links lead when the name is a link).
    const QString& fileName() const { return target_; }
    // Where the new content goes until the file is complete, for a writer that opens a
    // file by its name (a printer's engine) rather than writing through this device; empty
    // outside begin() and commit().
    QString temporaryFileName() const;

    // Makes the temporary file and opens the device for writing. False, with
    // errorString() telling why, when no file can be made there or the earlier file may
    // not be written.
    bool begin();
    // Hands on what is buffered, completes the file (flushed to the device, or closed,
    // as asked) and puts it in the earlier file's place. False, with errorString()
    // telling why, when any step fails; the earlier file is then as it was, and no
    // temporary file is left.
    bool commit();
    // Gives the file up: the temporary file goes, the earlier file stays.
    void discard();
    // The system error number of the failure told, 0 when there was none.
    int error() const { return error_; }
    // The reason errorString() ends with, to follow a colon; empty when nothing failed.
    const QString& reason() const { return reason_; }

    bool isSequential() const override { return false; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(bool creating, int error, const QString& reason = QString());
    // Fails for the thing of `mode`, not a regular file, found at the name written.
    bool failNotAFile(bool creating, mode_t mode);
    // Where the links led, when the name was a link; empty otherwise.
    QString linkedTo() const;
    bool writeOut(const char* data, qint64 size);
    bool flushBuffer();
    // Lets the lock of the temporary file go.
    void letGo();

    QString path_, target_, reason_;
    Completion completion_;
    QByteArray temp_;
    int fd_ = -1;
    // A second descriptor of the temporary file: its lock outlasts the close that
    // completes the file, until the rename.
    int held_ = -1;
    int error_ = 0;
    // Bytes written, bytes already handed on to the device, and the end of the room taken
    // on the disk ahead of the writes.
    qint64 written_ = 0, started_ = 0, reserved_ = 0;
    // Small writes (a PDF writes line by line) are gathered before they reach the system.
    QByteArray buffer_;
};

// The temporary files of the program beside a file named `base` (its name without
// folder) start with this; no user names a file so. Settings files clean up theirs.
QByteArray temporaryPrefix(const QByteArray& base);
// Whether `name` is one of the program's temporary files beside `base`.
bool isTemporaryOf(const QByteArray& base, const char* name);
// Makes a new file with a fresh temporary name beside `target` (a full path), mode
// `mode` as the umask leaves it; its name goes into `name`. The descriptor, open for
// reading and writing, or -1 with errno set. The file is locked from before it has its
// name for as long as a descriptor of it stays open: that tells it from a file a killed
// writer left (removeLeftovers).
int makeTemporaryBeside(const QByteArray& target, QByteArray& name, mode_t mode);
// Removes the temporary files that writers of `target` (a full path) left beside it when
// they were killed: those nobody holds locked. Where the file system keeps no locks a
// live writer cannot be told from a gone one and the files stay, unless `othersExcluded`:
// the caller holds a lock that keeps every other writer of the file away.
void removeLeftovers(const QByteArray& target, bool othersExcluded = false);
// Gives the new file open at `fd`, which is to take the place of the file `earlier` of
// status `st`, the earlier file's owner and group, permissions and extended attributes
// (its ACL among them), as far as the system lets this user: what it refuses stays as
// the new file was made.
void keepIdentity(int fd, const QByteArray& earlier, const struct stat& st);

// The calls through which a replacing file writes and flushes; tests replace them to play
// a device that fails at a given step. nullptr puts the system's calls back.
struct ReplaceCalls {
    ssize_t (*write)(int fd, const void* data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    // renameat2 in the current folder: a rename, or with RENAME_EXCHANGE an exchange.
    int (*rename)(const char* from, const char* to, unsigned flags);
};
void setReplaceCalls(const ReplaceCalls* calls);

} // namespace orv::platform
