#include "platform/core/inifile.h"

#include "platform/core/cp1252.h"
#include "platform/core/filemap.h"
#include "platform/core/filelocks.h"
#include "platform/core/formats.h"
#include "platform/core/replacefile.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "platform/core/waitnotice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace orv::platform {

namespace {

std::atomic<int> lockWait {10000};
std::atomic<const IniWriteCalls*> writeCalls {nullptr};

ssize_t doPwrite(int fd, const void* data, size_t size, off_t offset)
{
    const IniWriteCalls* c = writeCalls.load();
    return c ? c->pwrite(fd, data, size, offset) : ::pwrite(fd, data, size, offset);
}

int doFsync(int fd)
{
    const IniWriteCalls* c = writeCalls.load();
    return c ? c->fsync(fd) : ::fsync(fd);
}

// Closes a descriptor on every way out; closing the settings file also drops its lock.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { if (fd >= 0) ::close(fd); }
};

[[noreturn]] void fail(const char* what, const QString& path, int error)
{
    using Cause = IniFileError::Cause;
    const Cause cause = error == ENOSPC || error == EDQUOT ? Cause::DiskFull : Cause::Other;
    throw IniFileError(std::string(what) + ' ' + path.toStdString() + ": " + std::strerror(error), cause);
}

// The name is no file to write over: told in the program's words.
[[noreturn]] void refuse(const QString& path, const QString& reason)
{
    throw IniFileError(cannotWriteFile(QDir::toNativeSeparators(path), reason).toStdString(), IniFileError::Cause::NotAFile);
}

// Opens without waiting: a FIFO or a device standing at the settings file's name would
// otherwise block the open itself. Regular files ignore the flag.
constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// The whole of an open regular file; false on a read failure.
bool readWhole(int fd, const struct stat& st, QByteArray& bytes)
{
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) bytes.resize(bytes.size() * 2);  // the file grew since fstat
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(bytes.size() - got), got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        got += n;
    }
    bytes.truncate(got);
    return true;
}

// ------------------------------------------------------------------ lines as bytes
//
// Windows-1252 gives every byte one character, blanks (codes up to 32) and the letters A-Z
// and a-z keep their codes, and no other character folds to A-Z: trimming, classifying and
// comparing names ignoring the case of A-Z give the same on the bytes as on the text, so
// the file is parsed without being decoded.

inline bool blank(char c) { return uchar(c) <= 32; }
inline uchar foldAZ(uchar c) { return c >= 'a' && c <= 'z' ? uchar(c - 32) : c; }

struct Span {
    qsizetype at = 0, size = 0;
};

// One line's content, trimmed, and what it is.
struct Classified {
    enum Kind { Blank, Other, Section, Key } kind = Blank;
    Span name, value;  // offsets in the file
};

Classified classify(const char* d, qsizetype b, qsizetype e)
{
    Classified c;
    while (b < e && blank(d[b])) ++b;
    while (e > b && blank(d[e - 1])) --e;
    if (b == e) return c;
    c.kind = Classified::Other;
    const auto trim = [d](qsizetype from, qsizetype to) {
        while (from < to && blank(d[from])) ++from;
        while (to > from && blank(d[to - 1])) --to;
        return Span {from, to - from};
    };
    if (d[b] == '[') {
        const void* close = std::memchr(d + b + 1, ']', size_t(e - b - 1));
        c.kind = Classified::Section;
        c.name = trim(b + 1, close ? static_cast<const char*>(close) - d : e);
        return c;
    }
    if (d[b] == ';') return c;
    const void* eq = std::memchr(d + b, '=', size_t(e - b));
    if (!eq || eq == d + b) return c;
    const qsizetype at = static_cast<const char*>(eq) - d;
    c.kind = Classified::Key;
    c.name = trim(b, at);
    Span v = trim(at + 1, e);
    if (v.size >= 2 && (d[v.at] == '"' || d[v.at] == '\'') && d[v.at + v.size - 1] == d[v.at]) v = {v.at + 1, v.size - 2};
    c.value = v;
    return c;
}

// A name as the file would hold it, or nothing when one of its characters has no byte
// (then no name in the file can equal it).
std::optional<QByteArray> nameBytes(const QString& name)
{
    bool lossless = true;
    QByteArray b = platform::cp1252::encode(name, &lossless);
    if (!lossless) return std::nullopt;
    return b;
}

bool sameName(const char* a, qsizetype an, const char* b, qsizetype bn)
{
    if (an != bn) return false;
    for (qsizetype i = 0; i < an; ++i)
        if (foldAZ(uchar(a[i])) != foldAZ(uchar(b[i]))) return false;
    return true;
}

size_t hashName(const char* d, qsizetype n, size_t seed)
{
    size_t h = seed ^ 0xcbf29ce484222325ULL;
    for (qsizetype i = 0; i < n; ++i) h = (h ^ foldAZ(uchar(d[i]))) * 0x100000001b3ULL;
    // Names differing in their last characters only ("S1", "S2", ...) spread over the
    // whole table, not over neighbouring slots.
    h *= 0x9E3779B97F4A7C15ULL;
    return h ^ (h >> 32);
}

// ------------------------------------------------------------------ reading, cached

// What reads need of a file, kept compact: its sections in file order with their keys,
// their names and values as bytes in one block. Comments and blank lines take no room;
// parsing is one pass without an allocation per line and without a table: an editor
// opening reads a dozen keys, and filling a table for a file of a million keys costs a
// cache miss per key, far more than looking along the names a few times. The first
// section of a name and the first key of a name in it count, so looking along the names
// in file order finds the right one; once the looking has cost about what filling the
// tables would, they are filled, keeping the first of each name.
struct Parsed {
    struct SectionEntry {
        Span name;
        size_t hash;
        qsizetype firstKey = 0, endKey = 0;
    };
    // A key takes 24 bytes: a file of a million keys fills its table at the speed of
    // reading it, without the memory of a wider entry to be found and cleared first.
    struct KeyEntry {
        qint64 at;  // the name in the text, the value right after it
        quint32 nameSize, valueSize;
        quint32 hash;  // of the name alone
        qint32 section;
        Span name() const { return {qsizetype(at), qsizetype(nameSize)}; }
        Span value() const { return {qsizetype(at + nameSize), qsizetype(valueSize)}; }
    };
    // The part of a name's hash that a key keeps.
    static quint32 keyPart(size_t hash) { return quint32(hash); }
    std::string text;
    std::vector<SectionEntry> sections;  // repeats included: only the first of a name is found
    std::vector<KeyEntry> keys;

    // The keys of a section this small are always found by looking through them, side by
    // side in memory; only larger sections have their keys in the table.
    static constexpr qsizetype kScanned = 8;
    // Names looked at, per name a table would hold, before the table is filled: looking
    // along the names runs through memory in order, filling a table jumps at random.
    static constexpr quint64 kScansPerEntry = 16;

    const char* at(const Span& s) const { return text.data() + s.at; }
    // The memory the parse holds, near enough.
    qint64 bytes() const
    {
        return qint64(text.capacity() + keys.capacity() * sizeof(KeyEntry) + sections.capacity() * sizeof(SectionEntry));
    }
    QString decoded(const Span& s) const { return platform::cp1252::decode(at(s), s.size); }

    const SectionEntry* section(const QString& name) const
    {
        const auto b = nameBytes(name);
        return b ? section(b->constData(), b->size(), hashName(b->constData(), b->size(), 0)) : nullptr;
    }
    const KeyEntry* key(const QString& sectionName, const QString& name) const
    {
        return key(section(sectionName), name);
    }
    const KeyEntry* key(const SectionEntry* s, const QString& name) const
    {
        const auto b = nameBytes(name);
        if (!s || !b) return nullptr;
        const char* d = b->constData();
        const qsizetype n = b->size();
        const quint32 h = keyPart(hashName(d, n, 0));
        const qsizetype count = s->endKey - s->firstKey;
        if (count > kScanned && tables(false, quint64(count))) {
            const qsizetype k = lookUp(keySlots, keyHash(s - sections.data(), h), [&](qsizetype i) {
                const KeyEntry& e = keys[size_t(i)];
                return e.section == s - sections.data() && sameName(at(e.name()), e.name().size, d, n);
            });
            return k < 0 ? nullptr : &keys[size_t(k)];
        }
        for (qsizetype k = s->firstKey; k < s->endKey; ++k) {
            const KeyEntry& e = keys[size_t(k)];
            if (e.hash == h && sameName(at(e.name()), e.name().size, d, n)) return &e;
        }
        return nullptr;
    }
    // The first section of each name, in file order.
    std::vector<const SectionEntry*> firstSections() const
    {
        std::vector<const SectionEntry*> out;
        for (const SectionEntry& s : sections)
            if (section(at(s.name), s.name.size, s.hash) == &s) out.push_back(&s);
        return out;
    }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype index = -1;  // -1 free
    };
    static size_t keyHash(qsizetype section, size_t nameHash)
    {
        size_t h = (nameHash ^ (size_t(section) * 0x9E3779B97F4A7C15ULL)) * 0xFF51AFD7ED558CCDULL;
        return h ^ (h >> 32);
    }
    template <class Same>
    static qsizetype lookUp(const std::vector<Slot>& table, size_t h, Same&& same)
    {
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot& slot = table[i];
            if (slot.index < 0) return -1;
            if (slot.hash == h && same(slot.index)) return slot.index;
        }
    }
    // Puts `index` under `h` unless an equal name is there already.
    template <class Same>
    static void insert(std::vector<Slot>& table, size_t h, qsizetype index, Same&& same)
    {
        const size_t mask = table.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = table[i];
            if (slot.index < 0) {
                slot = {h, index};
                return;
            }
            if (slot.hash == h && same(slot.index)) return;
        }
    }
    static size_t tableSize(size_t entries)
    {
        size_t size = 16;
        while (size < entries * 2) size *= 2;
        return size;
    }

    const SectionEntry* section(const char* d, qsizetype n, size_t h) const
    {
        if (tables(true, sections.size())) {
            const qsizetype s = lookUp(sectionSlots, h, [&](qsizetype i) {
                return sameName(at(sections[size_t(i)].name), sections[size_t(i)].name.size, d, n);
            });
            return s < 0 ? nullptr : &sections[size_t(s)];
        }
        for (const SectionEntry& s : sections)
            if (s.hash == h && sameName(at(s.name), s.name.size, d, n)) return &s;
        return nullptr;
    }

    // Whether the tables are there to look in, counting `looked` names that would be
    // looked at without them (of sections, or else of keys) and filling them once enough
    // have been.
    bool tables(bool ofSections, quint64 looked) const
    {
        std::atomic<bool>& ready = ofSections ? sectionsTabled : keysTabled;
        if (ready.load(std::memory_order_acquire)) return true;
        std::atomic<quint64>& spent = ofSections ? sectionLooks : keyLooks;
        const quint64 entries = ofSections ? sections.size() : keys.size();
        if (spent.fetch_add(looked, std::memory_order_relaxed) + looked <= kScansPerEntry * entries) return false;
        const std::lock_guard lock(tablesMutex);
        if (ready.load(std::memory_order_relaxed)) return true;
        if (ofSections) {
            sectionSlots.assign(tableSize(sections.size()), {});
            for (size_t i = 0; i < sections.size(); ++i) {
                const SectionEntry& s = sections[i];
                insert(sectionSlots, s.hash, qsizetype(i), [&](qsizetype j) {
                    return sameName(at(sections[size_t(j)].name), sections[size_t(j)].name.size, at(s.name), s.name.size);
                });
            }
        } else {
            size_t tabled = 0;
            for (const SectionEntry& s : sections)
                if (s.endKey - s.firstKey > kScanned) tabled += size_t(s.endKey - s.firstKey);
            keySlots.assign(tableSize(tabled), {});
            for (size_t k = 0; k < keys.size(); ++k) {
                const KeyEntry& e = keys[k];
                const SectionEntry& s = sections[size_t(e.section)];
                if (s.endKey - s.firstKey <= kScanned) continue;
                insert(keySlots, keyHash(e.section, e.hash), qsizetype(k), [&](qsizetype j) {
                    const KeyEntry& o = keys[size_t(j)];
                    return o.section == e.section && sameName(at(o.name()), o.name().size, at(e.name()), e.name().size);
                });
            }
        }
        ready.store(true, std::memory_order_release);
        return true;
    }

    // Filled once, under the mutex, then only read: a parsed file is shared by every
    // reader of the file, on any thread.
    mutable std::mutex tablesMutex;
    mutable std::atomic<bool> sectionsTabled {false}, keysTabled {false};
    mutable std::atomic<quint64> sectionLooks {0}, keyLooks {0};
    mutable std::vector<Slot> sectionSlots, keySlots;
};

Span keep(std::string& text, const char* d, const Span& s)
{
    const Span kept {qsizetype(text.size()), s.size};
    text.append(d + s.at, s.size);
    return kept;
}

// Parses the file's bytes as they arrive, block after block: a line cut by the end of a
// block is kept until its end arrives.
class Parser {
public:
    Parser() : p_(std::make_shared<Parsed>()) {}

    void add(const char* d, qsizetype n)
    {
        qsizetype b = 0;
        if (!carry_.isEmpty()) {
            const void* nl = std::memchr(d, '\n', size_t(n));
            if (!nl) {
                carry_.append(d, n);
                return;
            }
            const qsizetype e = static_cast<const char*>(nl) - d;
            carry_.append(d, e);
            line(carry_.constData(), 0, carry_.size());
            carry_.resize(0);
            b = e + 1;
        }
        while (b < n) {
            const void* nl = std::memchr(d + b, '\n', size_t(n - b));
            if (!nl) {
                carry_.append(d + b, n - b);
                return;
            }
            const qsizetype e = static_cast<const char*>(nl) - d;
            line(d, b, e);
            b = e + 1;
        }
    }

    std::shared_ptr<const Parsed> finish()
    {
        if (!carry_.isEmpty()) line(carry_.constData(), 0, carry_.size());  // the last line, without a line feed
        carry_.clear();
        p_->text.shrink_to_fit();
        return std::move(p_);
    }

private:
    void line(const char* d, qsizetype b, qsizetype e)
    {
        // A comment is known by its first character, most often the line's first.
        qsizetype first = b;
        while (first < e && blank(d[first])) ++first;
        if (first == e || d[first] == ';') return;
        const Classified c = classify(d, first, e);
        if (c.kind == Classified::Section) {
            current_ = qsizetype(p_->sections.size());
            const qsizetype k = qsizetype(p_->keys.size());
            p_->sections.push_back({keep(p_->text, d, c.name), hashName(d + c.name.at, c.name.size, 0), k, k});
        } else if (c.kind == Classified::Key && current_ >= 0) {
            // A name or value of 4 GB is no key the program wrote: it stays out of the table.
            if (quint64(c.name.size) > 0xFFFFFFFFu || quint64(c.value.size) > 0xFFFFFFFFu) return;
            const Span name = keep(p_->text, d, c.name);
            keep(p_->text, d, c.value);
            p_->keys.push_back({qint64(name.at), quint32(name.size), quint32(c.value.size),
                                Parsed::keyPart(hashName(d + c.name.at, c.name.size, 0)), qint32(current_)});
            p_->sections[size_t(current_)].endKey = qsizetype(p_->keys.size());
        }
    }

    std::shared_ptr<Parsed> p_;
    qsizetype current_ = -1;  // the section the lines belong to; -1 before the first
    QByteArray carry_;
};

// The state of a file on disk; any change of it means the file may have changed.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtime = 0, ctime = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
};

qint64 nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

Stamp stampOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

// A file changed shortly before it was read may change again without its size or time
// showing it (file-system clocks tick coarsely; FAT sticks keep two seconds): it is read
// afresh until its change lies this far back. A file system that keeps times finer than
// seconds ticks at least every few milliseconds, and a change after the tick that follows
// the last one shows; one that keeps whole seconds may tick every two.
constexpr qint64 kSettleNs = 3000000000;
constexpr qint64 kFineSettleNs = 50000000;

qint64 settleTime(const Stamp& s)
{
    const auto whole = [](qint64 ns) { return ns % 1000000000 == 0; };
    return whole(s.mtime) && whole(s.ctime) ? kSettleNs : kFineSettleNs;
}

struct Digest {
    qsizetype size = -1;
    size_t hash = 0;
    bool taken = false;  // false: the bytes were only counted
    bool operator==(const Digest&) const = default;
};

// A fingerprint of the bytes at the speed of reading them: four independent multiply
// chains over 8-byte words, so a change anywhere, or bytes moved, changes it. It guards
// against a file rewritten in place within the settle time, not against an adversary.
// The bytes arrive block after block; the fingerprint does not depend on where the
// blocks end.
class Digester {
public:
    // `take` false: the bytes are only counted, for a file that will not be read again soon.
    explicit Digester(bool take = true) : take_(take) {}

    void add(const char* d, qsizetype n)
    {
        size_ += n;
        if (!take_) return;
        if (pending_ > 0) {
            const qsizetype take = std::min<qsizetype>(n, 32 - pending_);
            std::memcpy(block_ + pending_, d, size_t(take));
            pending_ += int(take);
            d += take;
            n -= take;
            if (pending_ < 32) return;
            mix(block_);
            pending_ = 0;
        }
        qsizetype i = 0;
        for (; i + 32 <= n; i += 32) mix(d + i);
        pending_ = int(n - i);
        std::memcpy(block_, d + i, size_t(pending_));
    }

    Digest finish() const
    {
        quint64 h = quint64(size_);
        for (quint64 l : lane_) h = ((h ^ l) * kMul) ^ (h >> 29);
        for (int i = 0; i < pending_; ++i) h = ((h ^ uchar(block_[i])) * kMul) ^ (h >> 29);
        return take_ ? Digest {size_, size_t(h), true} : Digest {size_, 0, false};
    }

private:
    static constexpr quint64 kMul = 0x9E3779B97F4A7C15ULL;
    void mix(const char* d)
    {
        for (int l = 0; l < 4; ++l) {
            quint64 w;
            std::memcpy(&w, d + 8 * l, 8);
            lane_[l] = ((lane_[l] ^ w) * kMul);
            lane_[l] ^= lane_[l] >> 31;
        }
    }

    bool take_ = true;
    quint64 lane_[4] = {1, 2, 3, 4};
    char block_[32] {};
    int pending_ = 0;
    qsizetype size_ = 0;
};

// Hands the file's bytes from its start to `block`, a block at a time, through one buffer
// the thread keeps: the bytes are copied once into memory that stays in the processor's
// cache, where a map or a buffer of the whole file would touch a fresh page every 4 KB.
// Returns false on a read failure.
template <typename F>
bool readBlocks(int fd, F&& block)
{
    constexpr size_t kBlock = 128 * 1024;
    thread_local const std::unique_ptr<char[]> buffer(new char[kBlock]);
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.get(), kBlock, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        block(buffer.get(), qsizetype(n));
        at += n;
    }
}

struct CacheEntry {
    Stamp stamp;
    bool settled = false;
    Digest digest;  // of the bytes parsed: a file read afresh with the same bytes is not parsed again
    std::shared_ptr<const Parsed> parsed;
};

std::mutex cacheMutex;
QHash<QString, CacheEntry>& cache()
{
    static QHash<QString, CacheEntry> c;
    return c;
}

// Readers and a writer that has to rewrite the file in place (its folder takes no new
// file) meet at a byte far past any end of the file, the gate: the writer holds it
// exclusively while the file's bytes change, and every reader shares it while it reads,
// so no reader sees half a write. Writers among themselves lock the bytes before it, so
// readers never wait for a write that replaces the file by a new one: they read the old
// file or the new one whole either way. A writer waiting for the gate first takes the
// turnstile beside it, where readers look before entering, so a stream of readers cannot
// keep it out.
constexpr off_t kGate = off_t(1) << 62;
constexpr off_t kTurnstile = kGate + 1;

bool lockRange(int fd, short type, off_t start, off_t length, int& error)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) {
            error = errno;
            return false;
        }
    }
    return true;
}

bool noLocksHere(int error) { return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP; }

// Whether a writer holds the turnstile.
bool turnstileTaken(int fd)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kTurnstile;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Shares the gate for a read of `fd`. A writer that keeps it past the lock wait is
// stalled: the file is then read as it stands rather than not at all.
void enterGate(int fd)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        int error = 0;
        if (!turnstileTaken(fd)) {
            if (lockRange(fd, F_RDLCK, kGate, 1, error) || noLocksHere(error)) return;
            if (error != EAGAIN && error != EACCES) return;
        }
        if (waited.elapsed() > lockWait.load()) return;
        QThread::usleep(200);
    }
}

// Closes the gate for a write in place of `fd`, once the readers inside have left. False
// when they do not leave within the lock wait; then nothing is held.
bool closeGate(int fd)
{
    int error = 0;
    if (!lockRange(fd, F_WRLCK, kTurnstile, 1, error) && !noLocksHere(error)) return false;
    if (noLocksHere(error)) return true;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (lockRange(fd, F_WRLCK, kGate, 1, error) || noLocksHere(error)) return true;
        if ((error != EAGAIN && error != EACCES) || waited.elapsed() > lockWait.load()) {
            lockRange(fd, F_UNLCK, kTurnstile, 1, error);
            return false;
        }
        QThread::usleep(200);
    }
}

void openGate(int fd)
{
    int error = 0;
    lockRange(fd, F_UNLCK, kGate, 2, error);
}

// The parsed file, nullptr when it cannot be read or is not a regular file.
std::shared_ptr<const Parsed> load(const QString& path)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | kOpenFlags));
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const std::lock_guard lock(cacheMutex);
        cache().remove(path);
        return nullptr;
    }
    const Stamp stamp = stampOf(st);
    // Where a file's times do not show its changes, what was parsed is never taken on their
    // word: the bytes are read every time (and parsed again only when they changed).
    struct statfs fs {};
    const bool timesTell = ::fstatfs(file.fd, &fs) != 0 || timesShowChanges(static_cast<long long>(fs.f_type));
    CacheEntry known;
    {
        const std::lock_guard lock(cacheMutex);
        const auto it = cache().constFind(path);
        if (it != cache().cend()) {
            if (timesTell && it->settled && it->stamp == stamp) return it->parsed;
            known = *it;
        }
    }
    // A write in place may be under way: wait for it, then look at the file as it left it.
    enterGate(file.fd);
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    Stamp current = stampOf(st);
    timespec now {};
    Digest digest;
    std::shared_ptr<const Parsed> parsed;
    // A file changed while it was read (by a program that ignores the gate) is read again.
    for (int attempt = 0;; ++attempt) {
        ::clock_gettime(CLOCK_REALTIME, &now);
        parsed.reset();
        // Reading the bytes again costs little; parsing them is what is worth keeping, so the
        // file parsed before, of the same size, is first only read. A file replaced by
        // another is taken for changed.
        if (known.parsed && known.digest.taken && known.digest.size == st.st_size && known.stamp.dev == current.dev
            && known.stamp.ino == current.ino) {
            Digester again;
            if (!readBlocks(file.fd, [&](const char* d, qsizetype n) { again.add(d, n); })) return nullptr;
            digest = again.finish();
            if (digest == known.digest) parsed = known.parsed;
        }
        if (!parsed) {
            // Only a file that changed a moment ago is read again soon, and only then is its
            // fingerprint worth taking.
            const qint64 settledBefore = nanoseconds(now) - settleTime(current);
            Digester digester(!timesTell || current.mtime >= settledBefore || current.ctime >= settledBefore);
            Parser parser;
            const bool read = readBlocks(file.fd, [&](const char* d, qsizetype n) {
                digester.add(d, n);
                parser.add(d, n);
            });
            if (!read) return nullptr;
            digest = digester.finish();
            parsed = parser.finish();
        }
        struct stat after {};
        if (::fstat(file.fd, &after) != 0) return nullptr;
        if (stampOf(after) == current && digest.size == after.st_size) break;
        st = after;
        current = stampOf(after);
        if (attempt == 2) {
            current = {};  // kept, but never taken for the file as it is now
            break;
        }
    }
    const qint64 settledBefore = nanoseconds(now) - settleTime(current);
    const std::lock_guard lock(cacheMutex);
    // A handful of settings files in a run, a few kilobytes each: a file far larger than that
    // is kept alone, so that a run that reads many large files never holds them all.
    constexpr qint64 kKeptBytes = 64 << 20;
    qint64 kept = parsed->bytes();
    for (const CacheEntry& e : std::as_const(cache())) kept += e.parsed ? e.parsed->bytes() : 0;
    if (cache().size() > 32 || kept > kKeptBytes) cache().clear();
    cache().insert(path, {current, timesTell && current.mtime < settledBefore && current.ctime < settledBefore, digest, parsed});
    return parsed;
}

// ------------------------------------------------------------------ writing

// Waits for the write lock on the whole file, a few seconds at most; then the file is in
// use by another program. Returns false on a file system without record locks, which is
// written unlocked, as it would be anyway.
bool lockForWriting(int fd, const QString& path)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_len = kGate;  // up to the readers' gate, which a write by replacement leaves open
    QElapsedTimer waited;
    waited.start();
    std::optional<WaitNotice> notice; // from the first refusal on, the window shows that it waits
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == ENOLCK || error == EINVAL || error == EOPNOTSUPP) return false;
        if (error != EAGAIN && error != EACCES) fail("cannot lock", path, error);
        if (!notice) notice.emplace();
        if (waited.elapsed() > lockWait.load())
            throw IniFileError("cannot lock " + path.toStdString() + ": in use by another program", IniFileError::Cause::InUse);
        QThread::usleep(500);
    }
}

bool writeAll(int fd, const char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = doPwrite(fd, data, size_t(size), offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// What a write puts in the file's place: the old bytes before `keepHead`, then `middle`,
// then the old bytes from `keepTail` on (none when keepTail is the old size), then `after`.
struct Replacement {
    qsizetype keepHead = 0;
    QByteArray middle;
    qsizetype keepTail = 0;
    QByteArray after;
    qint64 size(qsizetype old) const { return keepHead + middle.size() + (old - keepTail) + after.size(); }
};

// Replaces the locked file `held` (named `target`, its bytes `old`) as `r` says: a
// temporary file in the same folder, flushed, then renamed over it. A folder where no file
// can be made gets the file rewritten in place.
void replace(const QString& target, int held, const struct stat& st, const QByteArray& bytes, const Replacement& r,
             const std::function<bool()>& intact)
{
    // A program that ignores the lock may have cut the file while it was looked at: the
    // bytes then are not the file's, and nothing is written from them.
    const auto check = [&] {
        if (!intact()) throw IniFileError("cannot read " + target.toStdString() + ": cut short while read");
    };
    const auto writePieces = [&](int fd, const QByteArray& old) {
        qint64 at = 0;
        const auto piece = [&](const char* data, qint64 size) {
            if (!writeAll(fd, data, size, at)) return false;
            at += size;
            return true;
        };
        return piece(old.constData(), r.keepHead) && piece(r.middle.constData(), r.middle.size())
            && piece(old.constData() + r.keepTail, old.size() - r.keepTail) && piece(r.after.constData(), r.after.size());
    };
    // Made private at first: it gets the file's permissions once it holds nothing else.
    QByteArray temp;
    const Descriptor out(makeTemporaryBeside(QFile::encodeName(target), temp, 0600));
    if (out.fd < 0) {
        const int error = errno;
        if (error != EACCES && error != EPERM) fail("cannot write", target, error);
        // Written over in place, the file cannot be its own source: its bytes are copied first.
        const QByteArray old(bytes.constData(), bytes.size());
        check();
        // The file changes under the name readers open: they wait at the gate meanwhile.
        if (!closeGate(held))
            throw IniFileError("cannot write " + target.toStdString() + ": being read by another program", IniFileError::Cause::InUse);
        const qint64 size = r.size(old.size());
        const bool written = writePieces(held, old) && ::ftruncate(held, size) == 0 && doFsync(held) == 0;
        const int writeError = errno;
        if (!written) {
            // The old bytes go back where they were, as far as the device takes them, so a
            // write reported failed leaves the file as it found it.
            if (writeAll(held, old.constData(), old.size(), 0) && ::ftruncate(held, old.size()) == 0)
                static_cast<void>(doFsync(held));
        }
        openGate(held);
        if (!written) fail("cannot write", target, writeError);
        return;
    }
    const auto discard = [&](int error) {
        ::unlink(temp.constData());
        fail("cannot write", target, error);
    };
    // A file system that keeps no modes (FAT, some shares) refuses the change: the file
    // then has the modes it gives every file, never more open than the private ones the
    // temporary file was made with where modes are kept.
    keepIdentity(out.fd, QFile::encodeName(target), st);
    if (!writePieces(out.fd, bytes)) discard(errno);
    if (doFsync(out.fd) != 0) discard(errno);
    if (!intact()) discard(EIO);
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0) discard(errno);
    // The rename itself reaches the device with the folder.
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    const Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// Reads the whole file under its write lock, lets `edit` say what replaces it and
// replaces the file when edit returns true. A missing file is created first when
// `create`, otherwise left alone.
void modify(const QString& path, bool create, const std::function<bool(const QByteArray&, Replacement&)>& edit)
{
    for (int attempt = 0;; ++attempt) {
        // Only a regular file is written: through links, the file they lead to, the links
        // kept; a device, a pipe, a folder, a loop of links or a link into a missing folder
        // is refused before anything is opened.
        const WriteTarget where = writeTarget(path);
        if (where.refused()) {
            if (!create && where.error == ENOENT) return;
            if (where.error == EIO) fail("cannot write", path, where.error);
            refuse(path, where.reason);
        }
        const QString& target = where.path;
        const QString linkedTo = target == path ? QString() : QDir::toNativeSeparators(target);
        const QByteArray name = QFile::encodeName(target);
        // A link put at the name meanwhile is not followed: the name is looked at afresh.
        const Descriptor file(::open(name.constData(), O_RDWR | O_NOFOLLOW | kOpenFlags | (create ? O_CREAT : 0), 0666));
        if (file.fd < 0) {
            if (!create && errno == ENOENT) return;
            if (errno == ELOOP && attempt < 1000) continue;
            fail("cannot write", path, errno);
        }
        struct stat held {}, named {};
        if (::fstat(file.fd, &held) != 0) fail("cannot read", path, errno);
        if (!S_ISREG(held.st_mode)) refuse(path, notAFileReason(held.st_mode, linkedTo));
        const bool locked = lockForWriting(file.fd, path);
        // Another program may have replaced the file while this one waited: the lock
        // counts only on the file the name still stands for.
        if (::fstat(file.fd, &held) != 0) fail("cannot read", path, errno);
        if (::lstat(name.constData(), &named) != 0 || held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            if (attempt > 1000) throw IniFileError("cannot lock " + path.toStdString(), IniFileError::Cause::InUse);
            continue;
        }
        // The bytes are looked at where the system keeps them: a large file is neither
        // copied into fresh memory to be searched nor copied twice to be written out.
        const FileMap map(file.fd, 0, held.st_size);
        QByteArray old;
        if (map.ok()) old = QByteArray::fromRawData(map.data(), qsizetype(map.length()));
        else if (!readWhole(file.fd, held, old)) fail("cannot read", path, errno);
        Replacement r;
        r.keepTail = old.size();
        if (!edit(old, r)) return;
        // Every write of ours that is still running holds the lock on the file this one
        // holds: what is found beside it belongs to a write that is gone.
        if (locked) removeLeftovers(QFile::encodeName(target), true);
        replace(target, file.fd, held, old, r, [&map] { return map.intact(); });
        return;
    }
}

// An edit of the file as a list of decoded lines: the whole file is rewritten from them.
std::function<bool(const QByteArray&, Replacement&)> byLines(const std::function<bool(QStringList&)>& edit)
{
    return [edit](const QByteArray& old, Replacement& r) {
        QString text = platform::cp1252::decode(old);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QStringList raw = text.split(QLatin1Char('\n'));
        if (!raw.isEmpty() && raw.back().isEmpty()) raw.pop_back();
        if (!edit(raw)) return false;
        r.keepHead = 0;
        r.keepTail = old.size();
        r.middle = platform::cp1252::encode(raw.isEmpty() ? QString() : raw.join(QLatin1String("\r\n")) + QLatin1String("\r\n"));
        return true;
    };
}

// Where the first section of a name lies in the file's bytes: its header line from
// `start` to `headerEnd` (past the line feed), its lines up to `bodyEnd`, the start of the
// next section line or the end of the file. `start` is -1 when there is no such section.
struct SectionPlace {
    qsizetype start = -1, headerEnd = -1, bodyEnd = -1;
};

SectionPlace findSection(const QByteArray& old, const std::optional<QByteArray>& wanted)
{
    const char* d = old.constData();
    const qsizetype size = old.size();
    // Only section lines matter, and a line is a section line exactly when its first
    // character past the blanks is "[": the file is searched for that character rather
    // than classified line by line.
    const auto nextSectionLine = [&](qsizetype from) {
        for (qsizetype at = from; at < size;) {
            const void* found = std::memchr(d + at, '[', size_t(size - at));
            if (!found) break;
            const qsizetype x = static_cast<const char*>(found) - d;
            qsizetype start = x;
            while (start > 0 && d[start - 1] != '\n' && blank(d[start - 1])) --start;
            if (start == 0 || d[start - 1] == '\n') return start;
            at = x + 1;
        }
        return qsizetype(-1);
    };
    SectionPlace place;
    for (qsizetype b = nextSectionLine(0); b >= 0 && wanted;) {
        const void* nl = std::memchr(d + b, '\n', size_t(size - b));
        const qsizetype e = nl ? static_cast<const char*>(nl) - d : size;
        const Classified c = classify(d, b, e);
        if (sameName(d + c.name.at, c.name.size, wanted->constData(), wanted->size())) {
            place.start = b;
            place.headerEnd = nl ? e + 1 : size;
            const qsizetype next = place.headerEnd < size ? nextSectionLine(place.headerEnd) : -1;
            place.bodyEnd = next >= 0 ? next : size;
            break;
        }
        b = nl ? nextSectionLine(e + 1) : -1;
    }
    return place;
}

// The keys written into one section of the file's bytes, in order: a key's first line in
// the section is replaced, a new key goes after the section's last non-blank line, a
// missing section is added at the end. Only the section's own lines are rebuilt; the
// bytes before and after it are kept as they are. `place` is where findSection() found
// the section.
bool writeKeysAt(const QByteArray& old, Replacement& r, const QString& section, const SectionPlace& place,
                 const QList<std::pair<QString, QByteArray>>& entries)
{
    const char* d = old.constData();
    // The section's header line and the lines after it up to the next section.
    qsizetype headerEnd = -1, bodyEnd = old.size();
    struct BodyLine {
        qsizetype begin = 0, end = 0, next = 0;  // end excludes the line feed
        Classified kind;
        QByteArray replaced;  // the line's new text, when it was written or is new
        bool isNew = false, changed = false;
    };
    std::vector<BodyLine> body;
    const qsizetype size = old.size();
    headerEnd = place.headerEnd;
    if (headerEnd >= 0) {
        bodyEnd = place.bodyEnd;
        for (qsizetype b = headerEnd; b < bodyEnd;) {
            const void* nl = std::memchr(d + b, '\n', size_t(bodyEnd - b));
            const qsizetype e = nl ? static_cast<const char*>(nl) - d : bodyEnd;
            const qsizetype following = e < size ? e + 1 : size;
            body.push_back({b, e, following, classify(d, b, e), {}, false, false});
            b = following;
        }
    }
    const auto lineOf = [](const std::pair<QString, QByteArray>& kv) { return platform::cp1252::encode(kv.first) + '=' + kv.second; };
    if (headerEnd < 0) {
        // A new section at the end of the file; a key given twice keeps its last value.
        QList<std::pair<QString, QByteArray>> unique;
        for (const auto& kv : entries) {
            auto it = std::find_if(unique.begin(), unique.end(), [&](const auto& u) { return sameTextAZ(u.first, kv.first); });
            if (it != unique.end()) it->second = kv.second;
            else unique.append(kv);
        }
        r.keepHead = old.size();
        r.keepTail = old.size();
        if (!old.isEmpty() && !old.endsWith('\n')) r.middle += "\r\n";
        r.middle += '[' + platform::cp1252::encode(section) + "]\r\n";
        for (const auto& kv : unique) {
            // The name as first given, as a key written on its own would keep it.
            const auto first = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return sameTextAZ(e.first, kv.first); });
            r.middle += lineOf({first->first, kv.second}) + "\r\n";
        }
        return true;
    }
    for (const auto& kv : entries) {
        const std::optional<QByteArray> key = nameBytes(kv.first);
        qsizetype found = -1, lastFilled = -1;
        for (size_t i = 0; i < body.size(); ++i) {
            const BodyLine& l = body[i];
            if (l.kind.kind != Classified::Blank) lastFilled = qsizetype(i);
            if (found >= 0 || l.kind.kind != Classified::Key || !key) continue;
            const bool same = l.isNew ? sameTextAZ(platform::cp1252::decode(l.replaced.left(l.replaced.indexOf('='))), kv.first)
                                      : sameName(d + l.kind.name.at, l.kind.name.size, key->constData(), key->size());
            if (same) found = qsizetype(i);
        }
        if (found >= 0) {
            BodyLine& l = body[size_t(found)];
            l.changed = true;
            // The line is written as the caller names the key.
            l.replaced = lineOf(kv);
        } else {
            BodyLine l;
            l.kind.kind = Classified::Key;
            l.isNew = l.changed = true;
            l.replaced = lineOf(kv);
            body.insert(body.begin() + (lastFilled + 1), l);
        }
    }
    r.keepHead = headerEnd;
    if (headerEnd == old.size() && !old.endsWith('\n')) r.middle += "\r\n";  // the header was the file's last line
    for (const BodyLine& l : body) {
        if (l.changed) {
            r.middle += l.replaced;
            r.middle += "\r\n";
        } else {
            r.middle.append(d + l.begin, l.next - l.begin);
            if (l.next == l.end) r.middle += "\r\n";  // the file's last line had no line feed
        }
    }
    r.keepTail = bodyEnd;
    return true;
}

bool writeKeys(const QByteArray& old, Replacement& r, const QString& section, const QList<std::pair<QString, QByteArray>>& entries)
{
    return writeKeysAt(old, r, section, findSection(old, nameBytes(section)), entries);
}

// The values as the file holds them. A line break in a value would start a line of its
// own and corrupt the file: the value is kept on its one line, each break written as a blank.
QList<std::pair<QString, QByteArray>> oneLineEntries(const QList<std::pair<QString, QString>>& values)
{
    QList<std::pair<QString, QByteArray>> entries;
    for (const auto& [key, value] : values) {
        QString oneLine = value;
        for (QChar& c : oneLine)
            if (c == u'\r' || c == u'\n') c = u' ';
        entries.append({key, platform::cp1252::encode(oneLine)});
    }
    return entries;
}

} // namespace

IniFile::IniFile(QString path) : path_(std::move(path)) {}

void IniFile::setLockWaitMs(int ms) { lockWait = ms; }
int IniFile::lockWaitMs() { return lockWait; }

void setIniWriteCalls(const IniWriteCalls* calls) { writeCalls = calls; }

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto parsed = load(path_);
    const Parsed::KeyEntry* k = parsed ? parsed->key(section, key) : nullptr;
    return k ? parsed->decoded(k->value()) : defaultValue;
}

QStringList IniFile::readStrings(const QString& section, const QStringList& keys, const QString& defaultValue) const
{
    const auto parsed = load(path_);
    const Parsed::SectionEntry* s = parsed ? parsed->section(section) : nullptr;
    QStringList values;
    for (const QString& key : keys) {
        const Parsed::KeyEntry* k = s ? parsed->key(s, key) : nullptr;
        values << (k ? parsed->decoded(k->value()) : defaultValue);
    }
    return values;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int v = 0;
    return tryStrToInt(readString(section, key, QString()), v) ? v : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    const auto parsed = load(path_);
    return parsed && parsed->section(section);
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const auto parsed = load(path_);
    return parsed && parsed->key(section, key);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    writeStrings(section, {{key, value}});
}

void IniFile::writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    if (values.isEmpty()) return;
    const QList<std::pair<QString, QByteArray>> entries = oneLineEntries(values);
    modify(path_, true, [&](const QByteArray& old, Replacement& r) { return writeKeys(old, r, section, entries); });
}

void IniFile::writeValues(const QList<IniValue>& values)
{
    // The keys of each section in the order given, the sections in the order they are first
    // named: what writing them one after the other leaves.
    QList<std::pair<QString, QList<std::pair<QString, QByteArray>>>> sections;
    for (const IniValue& v : values) {
        // A name the file cannot hold is never found again: each of its writes adds a section.
        auto it = !nameBytes(v.section) ? sections.end() : std::find_if(sections.begin(), sections.end(), [&](const auto& s) {
            return sameTextAZ(s.first, v.section);
        });
        if (it == sections.end()) it = sections.insert(sections.end(), {v.section, {}});
        it->second.append(oneLineEntries({{v.key, v.value}}));
    }
    if (sections.isEmpty()) return;
    // The sections' edits all fall on the bytes as they were, each within its own section,
    // when a section added at the end is found again under its own name alone (a name the
    // file holds as given); else each edit goes on the text the one before left.
    const bool apart = std::all_of(sections.cbegin(), sections.cend(), [](const auto& s) {
        const std::optional<QByteArray> name = nameBytes(s.first);
        if (!name) return false;
        const QByteArray header = '[' + *name + ']';
        const Classified c = classify(header.constData(), 0, header.size());
        return c.kind == Classified::Section && QByteArrayView(header.constData() + c.name.at, c.name.size) == *name;
    });
    modify(path_, true, [&](const QByteArray& old, Replacement& r) {
        if (!apart) {
            QByteArray text(old.constData(), old.size());
            for (const auto& [section, entries] : sections) {
                Replacement step;
                step.keepTail = text.size();
                writeKeys(text, step, section, entries);
                text = text.left(step.keepHead) + step.middle + text.mid(step.keepTail) + step.after;
            }
            r.keepHead = 0;
            r.middle = text;
            r.keepTail = old.size();
            return true;
        }
        // One pass: the edits of the sections there in file order with the bytes between
        // them, the new sections after the end.
        std::vector<Replacement> edits;
        QByteArray added;
        for (const auto& [section, entries] : sections) {
            Replacement step;
            const SectionPlace place = findSection(old, nameBytes(section));
            if (place.start < 0) {
                writeKeysAt(QByteArray(), step, section, place, entries);
                added += step.middle;
                continue;
            }
            step.keepTail = old.size();
            writeKeysAt(old, step, section, place, entries);
            edits.push_back(std::move(step));
        }
        std::sort(edits.begin(), edits.end(), [](const Replacement& a, const Replacement& b) { return a.keepHead < b.keepHead; });
        r.keepHead = r.keepTail = old.size();
        if (!edits.empty()) {
            r.keepHead = edits.front().keepHead;
            for (size_t i = 0; i < edits.size(); ++i) {
                if (i > 0) r.middle.append(old.constData() + edits[i - 1].keepTail, edits[i].keepHead - edits[i - 1].keepTail);
                r.middle += edits[i].middle;
            }
            r.keepTail = edits.back().keepTail;
        }
        if (!added.isEmpty()) {
            // The text so far ends where the old bytes end, or else with the last edit.
            const bool lineEnded = r.keepTail < old.size() || r.middle.isEmpty()
                                       ? old.isEmpty() || old.endsWith('\n')
                                       : r.middle.endsWith('\n');
            r.after = (lineEnded ? QByteArray() : QByteArray("\r\n")) + added;
        }
        return true;
    });
}

void IniFile::rewriteSection(const QString& section, const QList<std::pair<QString, QString>>& values)
{
    const QList<std::pair<QString, QByteArray>> entries = oneLineEntries(values);
    const std::optional<QByteArray> wanted = nameBytes(section);
    modify(path_, true, [&](const QByteArray& old, Replacement& r) {
        const SectionPlace place = findSection(old, wanted);
        if (place.start < 0) return entries.isEmpty() ? false : writeKeys(old, r, section, entries);
        // The section goes with every line in it, then gets the keys anew, as an erase and
        // the writes one after the other would leave it. Without a later section of the
        // name the keys make a new section at the end, written after the kept bytes.
        const QByteArray later = QByteArray::fromRawData(old.constData() + place.bodyEnd, old.size() - place.bodyEnd);
        if (findSection(later, wanted).start < 0) {
            r.keepHead = place.start;
            r.keepTail = place.bodyEnd;
            if (entries.isEmpty()) return true;
            const bool endsOpen = place.bodyEnd < old.size() ? !old.endsWith('\n') : place.start > 0 && old[place.start - 1] != '\n';
            Replacement fresh;
            writeKeys(QByteArray(), fresh, section, entries);
            r.after = (endsOpen ? QByteArray("\r\n") : QByteArray()) + fresh.middle;
            return true;
        }
        const QByteArray erased = old.left(place.start) + old.mid(place.bodyEnd);
        Replacement rest;
        rest.keepTail = erased.size();
        if (!entries.isEmpty()) writeKeys(erased, rest, section, entries);
        else rest.keepHead = erased.size();
        r.keepHead = 0;
        r.middle = erased.left(rest.keepHead) + rest.middle + erased.mid(rest.keepTail);
        r.keepTail = old.size();
        return true;
    });
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::setLines(const QStringList& lines)
{
    modify(path_, true, byLines([&](QStringList& raw) {
        raw = lines;
        return true;
    }));
}

QStringList IniFile::sections() const
{
    QStringList names;
    if (const auto parsed = load(path_))
        for (const Parsed::SectionEntry* s : parsed->firstSections()) names << parsed->decoded(s->name);
    return names;
}

QStringList IniFile::sectionValues(const QString& section) const
{
    QStringList values;
    const auto parsed = load(path_);
    if (const Parsed::SectionEntry* s = parsed ? parsed->section(section) : nullptr)
        for (qsizetype k = s->firstKey; k < s->endKey; ++k) {
            const Parsed::KeyEntry& e = parsed->keys[size_t(k)];
            values << parsed->decoded(e.name()) + QLatin1Char('=') + parsed->decoded(e.value());
        }
    return values;
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const std::optional<QByteArray> wanted = nameBytes(section), name = nameBytes(key);
    if (!wanted || !name) return;
    // The key's line goes, found in the bytes as a write finds it: the rest of the file is
    // copied once, as it is.
    modify(path_, false, [&](const QByteArray& old, Replacement& r) {
        const SectionPlace place = findSection(old, wanted);
        if (place.start < 0) return false;
        const char* d = old.constData();
        for (qsizetype b = place.headerEnd; b < place.bodyEnd;) {
            const void* nl = std::memchr(d + b, '\n', size_t(place.bodyEnd - b));
            const qsizetype e = nl ? static_cast<const char*>(nl) - d : place.bodyEnd;
            const qsizetype next = nl ? e + 1 : place.bodyEnd;
            const Classified c = classify(d, b, e);
            if (c.kind == Classified::Key && sameName(d + c.name.at, c.name.size, name->constData(), name->size())) {
                r.keepHead = b;
                r.keepTail = next;
                return true;
            }
            b = next;
        }
        return false;
    });
}

void IniFile::eraseSection(const QString& section)
{
    const std::optional<QByteArray> wanted = nameBytes(section);
    if (!wanted) return;
    // The section runs to the next section line; blank lines and comments inside go too.
    modify(path_, false, [&](const QByteArray& old, Replacement& r) {
        const SectionPlace place = findSection(old, wanted);
        if (place.start < 0) return false;
        r.keepHead = place.start;
        r.keepTail = place.bodyEnd;
        return true;
    });
}

} // namespace orv::platform
