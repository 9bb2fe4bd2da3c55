#include "platform/core/packedlines.h"

#include "platform/core/cp1252.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::platform {

namespace {

// The first block of a list; the blocks after it are larger, for a list that grows long.
constexpr qsizetype kBlockSize = 1 << 20;
constexpr qsizetype kLargeBlockSize = 8 << 20;


inline char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

// A one-byte line holds Windows-1252 bytes, the archives' own code page: a line built from
// stored fields takes one byte a character whatever letters it holds. The characters of
// the bytes, and each byte's place in the order of its character with a-z counted as
// A-Z (the code page gives each byte a character of its own, so 256 places suffice).
struct CodePage {
    std::array<char16_t, 256> unicode;
    std::array<unsigned char, 256> place;
};
const CodePage& codePage()
{
    static const CodePage t = [] {
        CodePage c{};
        std::array<unsigned char, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            c.unicode[size_t(b)] = cp1252::toUnicode(static_cast<unsigned char>(b));
            bytes[size_t(b)] = static_cast<unsigned char>(b);
        }
        std::sort(bytes.begin(), bytes.end(),
                  [&](unsigned char x, unsigned char y) { return c.unicode[x] < c.unicode[y]; });
        for (int i = 0; i < 256; ++i)
            c.place[bytes[size_t(i)]] = static_cast<unsigned char>(i);
        for (int b = 'a'; b <= 'z'; ++b)
            c.place[size_t(b)] = c.place[size_t(b - 32)];
        return c;
    }();
    return t;
}

// The bytes 0x80-0x9F are the code page's own characters (the euro sign, typographic
// quotes, Š and Ž): true when a one-byte line holds none, so that it reads as Latin-1.
bool latin1Bytes(const char* p, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        // A byte 100xxxxx: its top three bits, compared with 100, leave a zero byte.
        const quint64 t = (x & 0xE0E0E0E0E0E0E0E0ull) ^ 0x8080808080808080ull;
        if ((t - 0x0101010101010101ull) & ~t & 0x8080808080808080ull)
            break;
    }
    for (; i < n; ++i)
        if ((static_cast<unsigned char>(p[i]) & 0xE0) == 0x80)
            return false;
    return true;
}

// Characters of one line, one or two bytes each.
struct Narrow {
    const unsigned char* p;
    char16_t operator[](qsizetype i) const { return codePage().unicode[p[i]]; }
};
struct Wide {
    const char* p;
    char16_t operator[](qsizetype i) const
    {
        char16_t c;
        std::memcpy(&c, p + 2 * i, 2);
        return c;
    }
};

struct Utf16 {
    const char16_t* p;
    char16_t operator[](qsizetype i) const { return p[i]; }
};

template <class A, class B>
int compareAZ(A a, qsizetype na, B b, qsizetype nb)
{
    const qsizetype n = std::min(na, nb);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i], y = b[i];
        if (x != y) {
            const char16_t ux = upper(x), uy = upper(y);
            if (ux != uy)
                return ux < uy ? -1 : 1;
        }
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The common case of two one-byte lines: equal stretches are passed over eight bytes at
// a time, the case of a-z is looked at only where the bytes differ.
int compareNarrow(const unsigned char* a, qsizetype na, const unsigned char* b, qsizetype nb)
{
    const qsizetype n = std::min(na, nb);
    qsizetype i = 0;
    while (i < n) {
        while (i + 8 <= n) {
            quint64 x, y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y)
                break;
            i += 8;
        }
        while (i < n && a[i] == b[i])
            ++i;
        if (i == n)
            break;
        const auto& place = codePage().place;
        if (place[a[i]] != place[b[i]])
            return place[a[i]] < place[b[i]] ? -1 : 1;
        ++i;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

template <class A>
bool containsIn(A hay, qsizetype h, QStringView needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    const char16_t first = upper(needle[0].unicode());
    for (qsizetype i = 0; i + n <= h; ++i) {
        if (upper(hay[i]) != first)
            continue;
        qsizetype k = 1;
        while (k < n && upper(hay[i + k]) == upper(needle[k].unicode()))
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- the lines kept aside

namespace {

// The bytes of a long line kept in memory once the list is long: the fixed columns of a
// finder's line (112 characters) and the beginning of what follows them, enough to show
// and sort nearly every line without reading the rest back. Even, so that a line of two
// bytes a character is cut between characters.
constexpr qsizetype kHeldBytes = 128;
// Only a line longer than this goes aside: a line a little longer than what is held
// would save memory that does not matter and cost a read from the file for every use
// of it (a row drawn, each line a find-in-list passes over).
constexpr qsizetype kAsideOver = 192;
constexpr qsizetype kAsideAt = sizeof(qint64); // where the rest is, after the held bytes
constexpr qsizetype kDefaultAsideFrom = 32 << 20;
qsizetype gAsideFrom = kDefaultAsideFrom;

// What the temporary file is written through: a buffer of this size, one write a fill.
constexpr qsizetype kAsideBuffer = 1 << 20;

} // namespace

void PackedLines::setAsideFrom(qsizetype bytes) { gAsideFrom = bytes > 0 ? bytes : kDefaultAsideFrom; }

namespace {

// The temporary file of a list that is done, kept for the next list. A file's pages are
// what writing it costs most: a new file takes fresh pages for every byte (on the virtual
// machines the program meets, pages the host must hand over first), while the pages of a
// kept file are written over in place, at a fraction of that. A later search, or the list
// of a window opened again, then writes its lines where the last one did. One file is
// kept, in the temporary folder it was made in, and no more of it than this.
constexpr qint64 kFileKeptAtMost = qint64(512) << 20;
// Nor is it kept where the disk is getting full: there its space is worth more to the
// user's own files (an export, the archive) than the speed of the next search.
constexpr qint64 kDefaultKeepWhileFree = qint64(2) << 30;
qint64 gKeepWhileFree = kDefaultKeepWhileFree;

struct KeptFile {
    std::mutex lock;
    int fd = -1;
    QByteArray folder;
};

KeptFile& keptFile()
{
    static KeptFile* k = new KeptFile; // never destroyed: lists may be freed after main() returns
    return *k;
}

// The kept file if it lies in `folder`, else -1.
int takeKeptFile(const QByteArray& folder)
{
    KeptFile& k = keptFile();
    const std::lock_guard<std::mutex> hold(k.lock);
    if (k.fd < 0 || k.folder != folder)
        return -1;
    return std::exchange(k.fd, -1);
}

// Keeps a list's file, of which `end` bytes were written, for the next list; the file is
// closed when another is kept already or the disk is short of room.
void giveBackFile(int fd, const QByteArray& folder, qint64 end)
{
    struct statvfs disk{};
    const bool roomy = ::fstatvfs(fd, &disk) == 0 && qint64(disk.f_bavail) * qint64(disk.f_frsize) >= gKeepWhileFree;
    KeptFile& k = keptFile();
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        if (k.fd < 0 && roomy) {
            // What lies past the bound goes now: it is the disk the kept file holds.
            if (end > kFileKeptAtMost)
                (void)::ftruncate(fd, off_t(kFileKeptAtMost));
            k.fd = fd;
            k.folder = folder;
            return;
        }
    }
    ::close(fd);
}

} // namespace

void PackedLines::setKeepFileWhileFree(qint64 bytes) { gKeepWhileFree = bytes > 0 ? bytes : kDefaultKeepWhileFree; }

// The temporary file of a list's long lines. Its bytes are written a buffer at a time at
// the place they are numbered by; a buffer the file refused (the device full) stays in
// memory as it is, and the lines after it are kept whole in memory.
struct PackedLines::Aside {
    int fd = -1;
    bool usable = true; // false once no file could be made or a write failed
    qint64 bufferStart = 0; // the place of buffer[0]
    PackedLines::Bytes buffer;
    qsizetype used = 0;
    struct Kept {
        qint64 start;
        qsizetype size;
        PackedLines::Bytes data;
    };
    std::vector<Kept> kept; // in the order of their places
    QByteArray folder;

    Aside()
    {
        // A file without a name: nobody else can open it, and the system takes it back
        // when it is closed, also when the program ends abruptly.
        folder = QFile::encodeName(QDir::tempPath());
        if (folder.isEmpty()) { // no temporary folder at all: the lines stay in memory
            usable = false;
            return;
        }
        // The bytes an earlier list left in a kept file are never read: a list reads only
        // what it wrote.
        fd = takeKeptFile(folder);
        if (fd < 0)
            fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A file system without unnamed files: a named one, unlinked at once.
            QByteArray name = folder + "/orvanta-righe-XXXXXX";
            fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd >= 0)
                ::unlink(name.constData());
        }
        usable = fd >= 0;
    }
    ~Aside()
    {
        if (fd >= 0)
            giveBackFile(fd, folder, end());
    }
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    qint64 end() const { return bufferStart + used; }

    bool writeAll(const char* p, qsizetype n, qint64 at) const
    {
        while (n > 0) {
            const ssize_t w = ::pwrite(fd, p, size_t(n), off_t(at));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            n -= w;
            at += w;
        }
        return true;
    }

    // Writes the buffer out; a buffer the file refuses is kept as it is.
    void flush()
    {
        if (used == 0)
            return;
        if (!writeAll(buffer.get(), used, bufferStart)) {
            kept.push_back({bufferStart, used, std::move(buffer)});
            usable = false;
        }
        bufferStart += used;
        used = 0;
    }

    // Puts `n` bytes aside and returns their place, or -1 when they must stay in memory.
    qint64 put(const char* p, qsizetype n)
    {
        if (!usable)
            return -1;
        if (!buffer)
            buffer = PackedLines::Bytes(kAsideBuffer);
        if (used + n > kAsideBuffer) {
            flush();
            if (!usable)
                return -1;
        }
        const qint64 at = bufferStart + used;
        if (n > kAsideBuffer) {
            // Longer than the buffer: written straight away.
            if (!writeAll(p, n, at)) {
                usable = false;
                return -1;
            }
            bufferStart += n;
            return at;
        }
        std::memcpy(buffer.get() + used, p, size_t(n));
        used += n;
        return at;
    }

    // Reads `n` bytes from place `at`: from the buffer, a buffer kept in memory or the file.
    void read(qint64 at, qsizetype n, char* into) const
    {
        while (n > 0) {
            if (at >= bufferStart) {
                std::memcpy(into, buffer.get() + (at - bufferStart), size_t(n));
                return;
            }
            // The first kept buffer that ends after `at`.
            const auto k = std::upper_bound(kept.begin(), kept.end(), at,
                                            [](qint64 a, const Kept& c) { return a < c.start + c.size; });
            qsizetype part;
            if (k != kept.end() && k->start <= at) {
                part = std::min<qsizetype>(n, k->start + k->size - at);
                std::memcpy(into, k->data.get() + (at - k->start), size_t(part));
            } else {
                const qint64 next = k != kept.end() ? k->start : bufferStart;
                part = std::min<qsizetype>(n, next - at);
                const ssize_t r = ::pread(fd, into, size_t(part), off_t(at));
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0)
                    throw std::runtime_error("Impossibile rileggere le righe dell'elenco dal file temporaneo.");
                part = r;
            }
            into += part;
            at += part;
            n -= part;
        }
    }

    // Forgets every byte from place `end` on.
    void cut(qint64 end)
    {
        while (!kept.empty() && kept.back().start >= end)
            kept.pop_back();
        if (end >= bufferStart) {
            used = std::min<qsizetype>(used, end - bufferStart);
            return;
        }
        used = 0;
        // A kept buffer reaching past `end` keeps its bytes: what comes next goes after it.
        bufferStart = kept.empty() ? end : std::max<qint64>(end, kept.back().start + kept.back().size);
        if (fd >= 0)
            (void)::ftruncate(fd, off_t(bufferStart));
    }
};

// A window over the temporary file that moves forward: for the passes that read the parts
// of many lines in the order the lines went aside (the sort, find-in-list), so that the
// file is read a large piece at a time and never a line at a time.
class PackedLines::AsideReader {
public:
    explicit AsideReader(const Aside* aside) : aside_(aside), window_(kAsideBuffer) {}
    // `n` bytes from place `at`, valid until the next call.
    const char* get(qint64 at, qsizetype n)
    {
        if (at < start_ || at + n > start_ + length_) {
            if (n > kAsideBuffer) { // longer than the window: read on its own
                large_.resize(size_t(n));
                aside_->read(at, n, large_.data());
                return large_.data();
            }
            length_ = std::min<qsizetype>(kAsideBuffer, aside_->end() - at);
            aside_->read(at, length_, window_.get());
            start_ = at;
        }
        return window_.get() + (at - start_);
    }

private:
    const Aside* aside_;
    Bytes window_;
    std::vector<char> large_;
    qint64 start_ = 0;
    qsizetype length_ = 0;
};

// ---------------------------------------------------------------- storing

PackedLines::PackedLines() = default;
PackedLines::~PackedLines() = default;
PackedLines::PackedLines(PackedLines&&) noexcept = default;
PackedLines& PackedLines::operator=(PackedLines&&) noexcept = default;

namespace {

// The places lines can have: beyond them a list would hold sixteen gigabytes in memory.
constexpr quint64 kPlaces = quint64(1) << 34;

} // namespace

char* PackedLines::roomFor(qsizetype bytes)
{
    // Also an empty line has a place within its block: one at a block's very end would
    // be the place of the next block's first byte.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < std::max<qsizetype>(bytes, 1)) {
        const bool large = !blocks_.empty();
        const qsizetype size = std::max(large ? kLargeBlockSize : kBlockSize, bytes);
        // A block starts a slot of its own and takes as many as it spans.
        const quint64 place = quint64(slots_.size()) << kSlotBits;
        const size_t spans = size_t((size + (qsizetype(1) << kSlotBits) - 1) >> kSlotBits);
        if (place + (quint64(spans) << kSlotBits) > kPlaces)
            throw std::length_error("Elenco troppo grande per la memoria.");
        blocks_.emplace_back(Bytes(size), size, place);
        slots_.resize(slots_.size() + spans, quintptr(blocks_.back().data.get()) - quintptr(place));
    }
    return blocks_.back().data.get() + blocks_.back().used;
}

void PackedLines::store(const char* bytes, qsizetype length, bool wide, qint64 tag)
{
    // A line's length has twenty-eight bits: a longer one (a quarter of a gigabyte of text)
    // is refused whole rather than kept cut.
    if (length >= (qsizetype(1) << 28))
        throw std::length_error("Riga troppo lunga per l'elenco.");
    const qsizetype n = wide ? 2 * length : length;
    qint64 asideAt = -1;
    if (n > kAsideOver && heldBytes_ >= gAsideFrom) {
        if (!aside_)
            aside_ = std::make_unique<Aside>();
        asideAt = aside_->put(bytes + kHeldBytes, n - kHeldBytes);
    }
    const bool split = asideAt >= 0;
    const qsizetype inMemory = split ? kHeldBytes + kAsideAt : n;
    char* out = roomFor(inMemory);
    // An empty line may come with no bytes at all (a null view), and a line written in
    // place is where it goes: nothing to copy.
    if (const qsizetype held = split ? kHeldBytes : n; held > 0 && out != bytes)
        std::memcpy(out, bytes, size_t(held));
    if (split)
        std::memcpy(out + kHeldBytes, &asideAt, sizeof asideAt);
    Block& b = blocks_.back();
    const size_t chunk = size_t(size_ >> kChunkBits);
    const size_t at = slot(size_);
    if (at == 0 && chunks_.size() <= chunk) // not zeroed: each line's place is written before it is read
        chunks_.push_back({Bytes(kTagsAt + kChunkLines * qsizetype(sizeof(qint32))), tag, Chunk::Tags::Counting});
    Chunk& c = chunks_[chunk];
    const auto narrow = [](qint64 t) { return t == qint64(qint32(t)); };
    if (c.tags == Chunk::Tags::Counting && quint64(tag) != quint64(c.first) + at) {
        bool wider = !narrow(tag);
        for (size_t i = 0; i < at && !wider; ++i)
            wider = !narrow(qint64(quint64(c.first) + i));
        spellTags(c, at, wider);
    } else if (c.tags == Chunk::Tags::Narrow && !narrow(tag)) {
        spellTags(c, at, true);
    }
    reinterpret_cast<Entry*>(c.data.get())[at] = {b.place + quint64(b.used), quint64(length), wide ? 1u : 0u,
                                                  split ? 1u : 0u};
    if (c.tags == Chunk::Tags::Wide)
        reinterpret_cast<qint64*>(c.data.get() + kTagsAt)[at] = tag;
    else if (c.tags == Chunk::Tags::Narrow)
        reinterpret_cast<qint32*>(c.data.get() + kTagsAt)[at] = qint32(tag);
    ++size_;
    b.used += inMemory;
    heldBytes_ += inMemory;
    anyWide_ = anyWide_ || wide;
}

void PackedLines::spellTags(Chunk& c, size_t lines, bool wide)
{
    const auto was = [&c](size_t i) {
        if (c.tags == Chunk::Tags::Counting)
            return qint64(quint64(c.first) + i);
        return qint64(reinterpret_cast<const qint32*>(c.data.get() + kTagsAt)[i]);
    };
    if (!wide) { // the piece has room for four bytes a line
        for (size_t i = 0; i < lines; ++i)
            reinterpret_cast<qint32*>(c.data.get() + kTagsAt)[i] = qint32(was(i));
        c.tags = Chunk::Tags::Narrow;
        return;
    }
    Chunk wider{Bytes(kTagsAt + kChunkLines * qsizetype(sizeof(qint64))), c.first, Chunk::Tags::Wide};
    std::memcpy(wider.data.get(), c.data.get(), lines * sizeof(Entry));
    for (size_t i = 0; i < lines; ++i)
        reinterpret_cast<qint64*>(wider.data.get() + kTagsAt)[i] = was(i);
    c = std::move(wider);
}

void PackedLines::append(QStringView text, qint64 tag)
{
    const qsizetype n = text.size();
    // One pass copies the line as one byte a character and learns whether it needed more.
    if (qsizetype(scratch_.size()) < n)
        scratch_.resize(size_t(n));
    char* out = scratch_.data();
    const char16_t* in = text.utf16();
    char16_t all = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen characters a step: a character past 255 saturates in the packing, but then
    // the line is copied again anyway.
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8));
        any = _mm_or_si128(any, _mm_or_si128(x, y));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(x, y));
    }
    alignas(16) char16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), any);
    for (char16_t c : lanes)
        all |= c;
#endif
    for (; i < n; ++i) {
        all |= in[i];
        out[i] = char(in[i]);
    }
    if (all >= 0x80 && (all > 0xFF || !latin1Bytes(out, n))) {
        // Past ASCII: each character to its byte of the code page, or the line as it is
        // when one has none.
        for (i = 0; i < n; ++i) {
            const int b = cp1252::fromUnicode(in[i]);
            if (b < 0) {
                store(reinterpret_cast<const char*>(in), n, true, tag);
                return;
            }
            out[i] = char(b);
        }
    }
    store(out, n, false, tag);
}

void PackedLines::appendStored(QByteArrayView bytes, qint64 tag) { store(bytes.data(), bytes.size(), false, tag); }

char* PackedLines::room(qsizetype bytes, qsizetype kept)
{
    const char* before = blocks_.empty() ? nullptr : blocks_.back().data.get() + blocks_.back().used;
    char* at = roomFor(std::max(bytes, kept));
    if (at != before && kept > 0)
        std::memcpy(at, before, size_t(kept)); // a new block: what was written moves along
    return at;
}

void PackedLines::appendWritten(qsizetype length, qint64 tag)
{
    store(blocks_.back().data.get() + blocks_.back().used, length, false, tag);
}

void PackedLines::clear()
{
    anyWide_ = false;
    blocks_.clear();
    blocks_.shrink_to_fit();
    slots_.clear();
    slots_.shrink_to_fit();
    chunks_.clear();
    chunks_.shrink_to_fit();
    size_ = 0;
    heldBytes_ = 0;
    aside_.reset();
    scratch_.clear();
    scratch_.shrink_to_fit();
}

void PackedLines::truncate(qsizetype lines)
{
    if (lines >= size())
        return;
    lines = std::max<qsizetype>(lines, 0);
    const auto memoryOf = [](const Entry& e) {
        return e.split ? kHeldBytes + kAsideAt : qsizetype(e.length) * (e.wide ? 2 : 1);
    };
    // The blocks past the last line kept go; the text of the lines taken back from the
    // last block kept stays unused until the block is.
    if (lines == 0) {
        blocks_.clear();
        slots_.clear();
    } else {
        const Entry& e = entry(lines - 1);
        // The block of the line: the last that starts at or before its place.
        const auto b = std::upper_bound(blocks_.begin(), blocks_.end(), quint64(e.place),
                                        [](quint64 place, const Block& block) { return place < block.place; });
        blocks_.erase(b, blocks_.end());
        Block& last = blocks_.back();
        last.used = qsizetype(e.place - last.place) + memoryOf(e);
        slots_.resize(size_t((last.place >> kSlotBits) + ((last.size + (qsizetype(1) << kSlotBits) - 1) >> kSlotBits)));
    }
    if (aside_) {
        // The rest of the last line kept aside ends what the file keeps.
        qint64 end = 0;
        for (qsizetype i = lines - 1; i >= 0; --i) {
            const View v = view(i);
            if (v.held < v.length) {
                end = v.asideAt + (v.length - v.held) * (v.wide ? 2 : 1);
                break;
            }
        }
        aside_->cut(end);
    }
    size_ = lines;
    chunks_.resize(size_t((lines + kChunkLines - 1) >> kChunkBits));
    heldBytes_ = 0;
    for (const Block& b : blocks_)
        heldBytes_ += b.used;
}

// ---------------------------------------------------------------- reading

PackedLines::View PackedLines::view(qsizetype i) const
{
    const Entry& e = entry(i);
    const char* data = at(e);
    View v{data, qsizetype(e.length), e.wide != 0, qsizetype(e.length), -1};
    if (e.split) {
        v.held = kHeldBytes / (e.wide ? 2 : 1);
        std::memcpy(&v.asideAt, data + kHeldBytes, sizeof v.asideAt);
    }
    return v;
}

PackedLines::View PackedLines::whole(const View& v, std::vector<char>& whole) const
{
    if (v.held == v.length)
        return v;
    const qsizetype width = v.wide ? 2 : 1;
    whole.resize(size_t(v.length * width));
    std::memcpy(whole.data(), v.data, size_t(v.held * width));
    aside_->read(v.asideAt, (v.length - v.held) * width, whole.data() + v.held * width);
    return {whole.data(), v.length, v.wide, v.length, -1};
}

namespace {

// Two lines whose characters are all in memory.
int compareViews(const char* a, qsizetype na, bool wa, const char* b, qsizetype nb, bool wb)
{
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    if (!wa && !wb)
        return compareNarrow(ua, na, ub, nb);
    if (!wa)
        return compareAZ(Narrow{ua}, na, Wide{b}, nb);
    if (!wb)
        return compareAZ(Wide{a}, na, Narrow{ub}, nb);
    return compareAZ(Wide{a}, na, Wide{b}, nb);
}

} // namespace

QString PackedLines::text(qsizetype i) const
{
    std::vector<char> buffer;
    const View v = whole(view(i), buffer);
    if (v.wide) {
        QString s(v.length, Qt::Uninitialized);
        std::memcpy(s.data(), v.data, size_t(2 * v.length));
        return s;
    }
    if (latin1Bytes(v.data, v.length))
        return QString::fromLatin1(v.data, v.length);
    return cp1252::decode(v.data, v.length);
}

int PackedLines::compare(qsizetype i, qsizetype j) const
{
    const View a = view(i), b = view(j);
    if (a.held < a.length || b.held < b.length) {
        // The beginnings in memory nearly always decide.
        const qsizetype n = std::min(a.held, b.held);
        if (const int c = compareViews(a.data, n, a.wide, b.data, n, b.wide))
            return c;
        std::vector<char> ba, bb;
        const View wa = whole(a, ba), wb = whole(b, bb);
        return compareViews(wa.data, wa.length, wa.wide, wb.data, wb.length, wb.wide);
    }
    return compareViews(a.data, a.length, a.wide, b.data, b.length, b.wide);
}

int PackedLines::compare(qsizetype i, QStringView text) const
{
    const Utf16 t{text.utf16()};
    const auto with = [&](const View& a, qsizetype na, qsizetype nt) {
        if (a.wide)
            return compareAZ(Wide{a.data}, na, t, nt);
        return compareAZ(Narrow{reinterpret_cast<const unsigned char*>(a.data)}, na, t, nt);
    };
    const View a = view(i);
    if (a.held < a.length) {
        const qsizetype n = std::min(a.held, text.size());
        if (const int c = with(a, n, n))
            return c;
        std::vector<char> buffer;
        const View w = whole(a, buffer);
        return with(w, w.length, text.size());
    }
    return with(a, a.length, text.size());
}

bool PackedLines::containsAZ(qsizetype i, QStringView needle) const
{
    std::vector<char> buffer;
    const View v = whole(view(i), buffer);
    if (v.wide)
        return containsIn(Wide{v.data}, v.length, needle);
    return containsIn(Narrow{reinterpret_cast<const unsigned char*>(v.data)}, v.length, needle);
}

namespace {

inline unsigned char upperByte(unsigned char b) { return (b >= 'a' && b <= 'z') ? b - 32 : b; }

// Whether `needle` (Windows-1252 bytes, A-Z upper-cased) is in the `n` bytes at `hay`, A-Z
// folded. The first byte of the needle is looked for sixteen bytes at a time, in both
// cases where it is a letter; only where it is found are the others compared.
bool holdsNarrow(const unsigned char* hay, qsizetype n, const QByteArray& needle)
{
    const qsizetype m = needle.size();
    if (m == 0 || m > n)
        return m == 0;
    const auto* want = reinterpret_cast<const unsigned char*>(needle.constData());
    const unsigned char first = want[0];
    const unsigned char other = (first >= 'A' && first <= 'Z') ? first + 32 : first;
    const auto rest = [&](qsizetype at) {
        qsizetype k = 1;
        while (k < m && upperByte(hay[at + k]) == want[k])
            ++k;
        return k == m;
    };
    const qsizetype last = n - m; // the last place the needle may start
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi8(char(first)), b = _mm_set1_epi8(char(other));
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, a), _mm_cmpeq_epi8(x, b))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (rest(i + bit))
                return true;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i)
        if ((hay[i] == first || hay[i] == other) && rest(i))
            return true;
    return false;
}

} // namespace

qsizetype PackedLines::findAZ(const Order& rows, qsizetype from, QStringView needle) const
{
    const qsizetype count = qsizetype(rows.size());
    if (needle.isEmpty() || count == 0)
        return -1;
    from = ((from % count) + count) % count;
    // The needle as the lines keep it: A-Z upper-cased, in the code page for the lines of
    // one byte a character (none of which can hold a character the code page lacks).
    QString wide(needle.size(), Qt::Uninitialized);
    QByteArray narrow(needle.size(), Qt::Uninitialized);
    bool narrowPossible = true;
    for (qsizetype k = 0; k < needle.size(); ++k) {
        const char16_t c = upper(needle[k].unicode());
        wide[k] = QChar(c);
        const int b = c < 0x80 ? int(c) : cp1252::fromUnicode(c);
        narrowPossible = narrowPossible && b >= 0;
        narrow[k] = char(b);
    }
    const auto holds = [&](const View& v) {
        if (!v.wide)
            return narrowPossible && holdsNarrow(reinterpret_cast<const unsigned char*>(v.data), v.length, narrow);
        return containsIn(Wide{v.data}, v.length, wide);
    };
    // The row of each line (none for a line no row shows).
    constexpr quint32 kNoRow = ~quint32(0);
    const Bytes rowMemory(size_ * qsizetype(sizeof(quint32)));
    auto* rowOf = reinterpret_cast<quint32*>(rowMemory.get());
    std::fill(rowOf, rowOf + size_, kNoRow);
    for (qsizetype r = 0; r < count; ++r)
        rowOf[rows[size_t(r)]] = quint32(r);

    std::unique_ptr<AsideReader> reader;
    std::vector<char> whole; // a line kept partly aside, put together
    qsizetype best = -1, bestDistance = count;
    for (qsizetype i = 0; i < size_ && bestDistance > 0; ++i) {
        if (rowOf[i] == kNoRow)
            continue;
        View v = view(i);
        if (v.held < v.length) {
            if (!reader)
                reader = std::make_unique<AsideReader>(aside_.get());
            const qsizetype width = v.wide ? 2 : 1;
            whole.resize(size_t(v.length * width));
            std::memcpy(whole.data(), v.data, size_t(v.held * width));
            const qsizetype rest = (v.length - v.held) * width;
            std::memcpy(whole.data() + v.held * width, reader->get(v.asideAt, rest), size_t(rest));
            v = {whole.data(), v.length, v.wide, v.length, -1};
        }
        if (!holds(v))
            continue;
        const qsizetype distance = (qsizetype(rowOf[i]) - from + count) % count;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = rowOf[i];
        }
    }
    return best;
}

// ---------------------------------------------------------------- sorting

// The sort goes a few characters at a time: each line's next characters, A-Z folded,
// become a key kept beside its number, the keys are sorted, and each run of lines with
// equal keys goes on with the characters after them. Comparing lines one pair at a time
// would touch the whole buffer at random for every comparison; a key is read once per
// line and level, and a run's lines are soon few enough to stay in the cache. A key holds
// its characters one byte each, or two bytes each when some line has characters outside
// the code page, in the order they compare. Short runs are finished by comparing whole
// lines. Each key carries where its line is, so that a level past the first reads the
// line's bytes directly rather than first looking the line up in the list of lines at
// random. Every level reads each line of its runs once, and a run whose lines go on
// agreeing passes over the levels they agree in reading each line once, so lines equal
// for a long way cost their length and no more.
//
// Keys hold sixteen characters: the first level reads the lines in the order they lie,
// and a name column and what follows it take a level or two after it; a longer key would
// cost a list of a million lines tens of megabytes more, all of it memory never touched
// before, which is dear on a virtual machine. Lines that wait for the temporary file, when
// their rests do not fit what one pass may copy, go on with keys of forty-eight characters
// in the memory of the short ones (a list with lines aside takes room for them, entered
// only when they are used), and a pass over the file writes each waiting line's next
// characters straight into its key: the keys are then all the memory such a pass needs,
// rather than keys and a window of copied characters as large again, and the levels past
// what is held are a third as many.
namespace {
// The lines of a run are all over memory: going through them, the ones this many keys
// ahead are asked for early.
constexpr qsizetype kAhead = 32;
constexpr qsizetype kShortRun = 24; // a run shorter than this is finished by comparing whole lines
// The keys the sort moves through a buffer of their own rather than in place: a buffer
// that stays in the processor's cache.
constexpr qsizetype kSpareKeys = 16384;
// A pass over the file looks for what the lines of a run this large all agree in, at most
// so many characters past its depth.
constexpr qsizetype kSkipFrom = 256;
constexpr qsizetype kSkipMost = 240;
// The lines of a large run whose agreement tells whether it is worth measuring in memory.
constexpr qsizetype kProbe = 16;
// The memory a pass over the temporary file may take beside the narrowest keys, for the
// waiting lines' characters: the rest of every waiting line where it fits, so that no
// further pass is needed. It grows with the lines waiting, up to a bound that keeps a long
// list's sort within the memory its lines take; the memory that longer keys take counts
// against it.
constexpr qsizetype kSortWindowPerLine = 32;
constexpr qsizetype kNarrowestKey = 32;
constexpr qsizetype kDefaultSortWindowLeast = 32 << 20;
constexpr qsizetype kDefaultSortWindowMost = 64 << 20;
qsizetype gSortWindowLeast = kDefaultSortWindowLeast;
qsizetype gSortWindowMost = kDefaultSortWindowMost;

template <int Words>
struct SortKey {
    static constexpr int kBytes = 8 * Words;
    unsigned char chars[kBytes]; // the next characters, in the order they compare, 0 past the end
    const char* data;            // the line's characters in memory
    quint32 line;
    quint32 length : 30, wide : 1, split : 1;
};

inline quint64 wordOf(const unsigned char* chars, int w)
{
    quint64 v;
    std::memcpy(&v, chars + 8 * w, 8);
    return v;
}

// Characters left from `depth`, up to one more than a key holds: keys equal in their
// characters order a line that ends before one that goes on.
inline quint32 restOf(quint32 length, qsizetype depth, qsizetype step)
{
    const qsizetype rest = qsizetype(length) - depth;
    return quint32(rest > step ? step + 1 : std::max<qsizetype>(rest, 0));
}

// Byte `d` of a key, most significant first: the bytes of its characters, then how many
// characters are left (a line that ends before the key is full comes first).
template <class Key>
inline unsigned digitOf(const Key& k, int d, qsizetype depth, qsizetype step)
{
    if (d < Key::kBytes)
        return k.chars[d];
    return restOf(k.length, depth, step);
}

// How many of the first `n` bytes at `a` and `b` are the same.
inline qsizetype commonBytes(const char* a, const char* b, qsizetype n)
{
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return i + __builtin_ctzll(x ^ y) / 8;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

constexpr qsizetype kFewKeys = 64; // keys sorted by insertion rather than by a radix level

// Sorts the `n` keys at `keys`, fewer than kFewKeys that agree before `digit`, by insertion
// into `out` (which may be `keys`). What the insertion moves is the word the keys are told
// apart in and where each key is, not the keys themselves, which move once, to their
// places, at the end.
template <class Key, class Less>
void sortFew(const Key* keys, qsizetype n, int digit, const Less& less, Key* out)
{
    constexpr int kWords = Key::kBytes / 8;
    // The first word in which they differ: a tie there is a tie in every word before.
    int word = digit / 8;
    for (; word < kWords; ++word) {
        const quint64 w0 = wordOf(keys->chars, word);
        quint64 differ = 0;
        for (qsizetype i = 1; i < n; ++i)
            differ |= wordOf(keys[i].chars, word) ^ w0;
        if (differ != 0)
            break;
    }
    struct Leaf {
        quint64 word; // in the order the characters compare
        quint32 at;
    } leaves[kFewKeys];
    for (qsizetype i = 0; i < n; ++i) // past the characters: the same for all
        leaves[i] = {word < kWords ? __builtin_bswap64(wordOf(keys[i].chars, word)) : 0, quint32(i)};
    for (qsizetype i = 1; i < n; ++i) {
        const Leaf k = leaves[i];
        qsizetype j = i;
        for (; j > 0; --j) {
            const Leaf& before = leaves[j - 1];
            if (k.word != before.word ? k.word > before.word : !less(keys[k.at], keys[before.at], word + 1))
                break;
            leaves[j] = before;
        }
        leaves[j] = k;
    }
    if (out != keys) {
        for (qsizetype i = 0; i < n; ++i)
            out[i] = keys[leaves[i].at];
        return;
    }
    Key sorted[kFewKeys];
    for (qsizetype i = 0; i < n; ++i)
        sorted[i] = keys[leaves[i].at];
    std::copy(sorted, sorted + n, out);
}

// The first byte from `digit` on in which the keys differ (the byte past the characters is
// how many are left), with the keys counted by it into `count` (count[b + 1] of byte b); past
// the last byte when every key is the same. The bytes every key of a bucket shares (the rest
// of a column of blanks, a name common to the bucket) are passed over without moving a key.
template <class Key>
int differingDigit(const Key* first, const Key* last, int digit, qsizetype depth, qsizetype step,
                   qsizetype (&count)[257])
{
    constexpr int kWords = Key::kBytes / 8;
    constexpr int kRestDigit = Key::kBytes;
    // Which bytes of this word vary, and the keys counted by this byte in the same reading:
    // it is the one sorted by unless every key has the same there. A later word is looked at
    // only when this one is the same in every key from here on.
    const int counted = digit;
    std::fill(count, count + 257, 0);
    quint64 differ = 0;
    int word = digit < kRestDigit ? digit / 8 : kWords;
    if (word < kWords) {
        const quint64 w0 = wordOf(first->chars, word);
        for (const Key* k = first; k != last; ++k) {
            differ |= wordOf(k->chars, word) ^ w0;
            ++count[digitOf(*k, counted, depth, step) + 1];
        }
    } else {
        for (const Key* k = first; k != last; ++k)
            ++count[digitOf(*k, counted, depth, step) + 1];
    }
    // The words hold the bytes in memory order: byte `digit` of the key is byte
    // `digit % 8` of its word as the machine reads it.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    while (digit <= kRestDigit) {
        bool varies;
        if (digit < kRestDigit) {
            if (digit / 8 != word) {
                word = digit / 8;
                const quint64 w0 = wordOf(first->chars, word);
                differ = 0;
                for (const Key* k = first; k != last; ++k)
                    differ |= wordOf(k->chars, word) ^ w0;
            }
            varies = ((differ >> (8 * (digit % 8))) & 0xFF) != 0;
        } else {
            const quint32 rest0 = restOf(first->length, depth, step);
            varies = std::any_of(first, last, [&](const Key& k) { return restOf(k.length, depth, step) != rest0; });
        }
        if (varies)
            break;
        if (digit < kRestDigit && (differ >> (8 * (digit % 8))) == 0)
            digit = (digit / 8 + 1) * 8; // the rest of the word is the same too
        else
            ++digit;
    }
    if (digit <= kRestDigit && digit != counted) {
        std::fill(count, count + 257, 0);
        for (const Key* k = first; k != last; ++k)
            ++count[digitOf(*k, digit, depth, step) + 1];
    }
    for (int b = 0; b < 256; ++b)
        count[b + 1] += count[b];
    return digit;
}

// Sorts the `n` keys at `keys`, which agree before `digit`, with `room` for as many: the keys
// go to their buckets in `room`, each bucket is sorted from there back into the keys' place,
// and so on, so that each level moves a key once. The keys end up sorted at `keys` where
// `home` is true, else in `room`. Each call goes a byte further into the keys: the calls
// nest no deeper than a key is long.
template <class Key, class Less>
void sortThrough(Key* keys, Key* room, qsizetype n, int digit, qsizetype depth, qsizetype step, const Less& less,
                 bool home)
{
    if (n < kFewKeys) {
        sortFew(keys, n, digit, less, home ? keys : room);
        return;
    }
    qsizetype count[257];
    digit = differingDigit(keys, keys + n, digit, depth, step, count);
    if (digit > Key::kBytes) { // every key the same
        if (!home)
            std::copy(keys, keys + n, room);
        return;
    }
    qsizetype next[256];
    std::copy(count, count + 256, next);
    for (const Key* k = keys; k != keys + n; ++k)
        room[next[digitOf(*k, digit, depth, step)]++] = *k;
    for (int b = 0; b < 256; ++b) {
        const qsizetype at = count[b], size = count[b + 1] - count[b];
        if (size > 1 && digit < Key::kBytes)
            sortThrough(room + at, keys + at, size, digit + 1, depth, step, less, !home);
        else if (size > 0 && home) // one key, or equal keys after the last digit
            std::copy(room + at, room + at + size, keys + at);
    }
}

// Sorts keys by their characters and the characters left: by one byte at a time from the
// first, each bucket on its own. Keys equal in every byte may come out in any order; the
// caller puts equal lines back in the order they were added. A bucket no larger than
// `spare` keys is moved through it (sortThrough), each key written straight to its place,
// rather than each key found where the one before it goes, which waits on memory at every
// key; larger buckets are sorted in place (a buffer as large as the keys would be memory
// entered afresh).
template <class Key, class Less>
void radixSort(Key* first, Key* last, int digit, qsizetype depth, qsizetype step, const Less& less,
               Key* spare, qsizetype spareKeys)
{
    constexpr int kRestDigit = Key::kBytes;
    for (;;) {
        const qsizetype n = last - first;
        if (n < kFewKeys) {
            sortFew(first, n, digit, less, first);
            return;
        }
        if (n <= spareKeys) {
            sortThrough(first, spare, n, digit, depth, step, less, true);
            return;
        }
        qsizetype count[257];
        digit = differingDigit(first, last, digit, depth, step, count);
        if (digit > kRestDigit)
            return; // every key the same
        qsizetype next[256];
        std::copy(count, count + 256, next);
        // Each key goes to the next free place of its bucket, and the key found there goes
        // on to its own bucket in turn, until a key of this bucket comes back.
        for (int b = 0; b < 256; ++b) {
            while (next[b] < count[b + 1]) {
                Key k = first[next[b]];
                unsigned d = digitOf(k, digit, depth, step);
                while (d != unsigned(b)) {
                    std::swap(k, first[next[d]++]);
                    d = digitOf(k, digit, depth, step);
                }
                first[next[b]++] = k;
            }
        }
        if (digit == kRestDigit)
            return; // the last digit: each bucket holds equal keys
        // Every bucket but the largest by recursion, the largest by the loop, so that the
        // stack stays shallow whatever the keys.
        int largest = 0;
        for (int b = 1; b < 256; ++b)
            if (count[b + 1] - count[b] > count[largest + 1] - count[largest])
                largest = b;
        for (int b = 0; b < 256; ++b)
            if (b != largest && count[b + 1] - count[b] > 1)
                radixSort(first + count[b], first + count[b + 1], digit + 1, depth, step, less, spare, spareKeys);
        last = first + count[largest + 1];
        first += count[largest];
        ++digit;
    }
}

} // namespace

void PackedLines::setSortWindow(qsizetype least, qsizetype most)
{
    gSortWindowLeast = least > 0 ? least : kDefaultSortWindowLeast;
    gSortWindowMost = std::max(gSortWindowLeast, most > 0 ? most : kDefaultSortWindowMost);
}

namespace {
constexpr int kShortKeyWords = 2; // sixteen characters
constexpr int kLongKeyWords = 6;  // forty-eight characters
} // namespace

// The sort of one list's lines on keys of `Words` words of characters.
template <int Words>
class LineSorter {
public:
    explicit LineSorter(const PackedLines& lines)
        : lines_(lines), keyWidth_(lines.anyWide_ ? 2 : 1), step_(kBytes / keyWidth_)
    {
    }
    // Every line.
    PackedLines::Order sortAll();

private:
    using Key = SortKey<Words>;
    using View = PackedLines::View;
    static constexpr int kBytes = Key::kBytes;

    // Keys from `first` to `last` whose lines agree before `depth`. Their `data` holds the
    // characters from `from` on: the line itself where `upTo` is -1 (the part in memory of
    // a line kept aside), else a copy of the characters up to `upTo`. A run a pass over the
    // file has `filled` holds its characters from `depth` in its keys already.
    struct Run {
        Key *first, *last;
        qsizetype depth;
        qsizetype from = 0;
        qsizetype upTo = -1;
        bool filled = false;
        // Whether the characters of a key up to `end` are at its `data`.
        bool holds(const Key& k, qsizetype end) const
        {
            end = std::min<qsizetype>(k.length, end);
            if (upTo >= 0)
                return end <= upTo;
            return !k.split || end <= kHeldBytes / (k.wide ? 2 : 1);
        }
        // Characters from `depth` on in which every line agrees with the first, as far as
        // their characters are at its `data`; stops counting once it is below `least`.
        qsizetype agreeing(qsizetype least) const
        {
            const Key& a = *first;
            const qsizetype width = a.wide ? 2 : 1;
            const auto at = [&](const Key& k) { return k.data + (depth - from) * width; };
            const auto atHand = [&](const Key& k) {
                const qsizetype end = upTo >= 0 ? std::min<qsizetype>(k.length, upTo)
                                                : (k.split ? kHeldBytes / width : qsizetype(k.length));
                return end - depth;
            };
            qsizetype agree = atHand(a);
            for (const Key* k = first + 1; k != last && agree >= least; ++k) {
                if (last - k > kAhead) {
                    // Every cache line of what the line ahead will be compared in, so far.
                    const char* ahead = at(k[kAhead]);
                    const qsizetype span = std::min<qsizetype>(agree * width, 256);
                    for (qsizetype b = 0; b < span; b += 64)
                        __builtin_prefetch(ahead + b);
                    __builtin_prefetch(ahead + std::max<qsizetype>(span, 1) - 1);
                }
                if (k->wide != a.wide)
                    return 0;
                agree = std::min(agree, atHand(*k));
                agree = commonBytes(at(a), at(*k), agree * width) / width;
            }
            return agree;
        }
    };

    // `count` characters at `p` (at most a key's), one or two bytes each as `wide` says,
    // into `out` as a key holds them.
    void fold(unsigned char* out, const char* p, qsizetype count, bool wide) const
    {
        qsizetype c = 0;
        if (keyWidth_ == 1) {
            const auto* n = reinterpret_cast<const unsigned char*>(p);
#if defined(__SSE2__)
            // Sixteen characters a step while they are ASCII, whose places are their codes
            // with a-z taken as A-Z.
            const __m128i beforeA = _mm_set1_epi8('a' - 1), afterZ = _mm_set1_epi8('z' + 1);
            const __m128i caseBit = _mm_set1_epi8(0x20);
            for (; c + 16 <= count; c += 16) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + c));
                if (_mm_movemask_epi8(x) != 0)
                    break;
                const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, beforeA), _mm_cmpgt_epi8(afterZ, x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), _mm_sub_epi8(x, _mm_and_si128(lower, caseBit)));
            }
#endif
            const auto& place = codePage().place;
            for (; c < count; ++c)
                out[c] = place[n[c]];
        } else {
            for (; c < count; ++c) {
                const char16_t ch = upper(wide ? Wide{p}[c] : Narrow{reinterpret_cast<const unsigned char*>(p)}[c]);
                out[2 * c] = static_cast<unsigned char>(ch >> 8);
                out[2 * c + 1] = static_cast<unsigned char>(ch & 0xFF);
            }
            c *= 2;
        }
        std::memset(out + c, 0, size_t(kBytes - c));
    }
    void fill(Key& k, qsizetype depth, qsizetype from) const
    {
        const qsizetype count = std::max<qsizetype>(std::min<qsizetype>(k.length, depth + step_) - depth, 0);
        fold(k.chars, k.data + (depth - from) * (k.wide ? 2 : 1), count, k.wide);
    }
    void start(Key& k, quint32 line) const
    {
        const PackedLines::Entry& e = lines_.entry(line);
        k.data = lines_.at(e);
        k.line = line;
        k.length = e.length;
        k.wide = e.wide;
        k.split = e.split;
    }
    // Memory for `count` keys, and room for as many longer ones when the list has lines
    // kept aside: the longer keys take the same memory, and where they are never needed
    // the pages past the short keys are never entered.
    void takeKeys(qsizetype count)
    {
        const qsizetype bytes = count * qsizetype(sizeof(Key));
        if (keyRoom_ < bytes) {
            const qsizetype room = lines_.aside_ ? count * qsizetype(sizeof(SortKey<kLongKeyWords>)) : bytes;
            // Not zeroed: every key is filled before it is read.
            keyMemory_ = PackedLines::Bytes();
            keyMemory_ = PackedLines::Bytes(std::max(room, bytes));
            keyRoom_ = std::max(room, bytes);
            keysWritten_ = 0;
        }
        keysWritten_ = std::max(keysWritten_, bytes);
        keyMemory_.setWritten(keysWritten_);
        keys_ = reinterpret_cast<Key*>(keyMemory_.get());
        keyCount_ = count;
    }
    // Sorts keys by their lines, which agree before `depth` and whose characters from
    // `from` on are all at their `data`.
    void sortWhole(Key* first, Key* last, qsizetype depth, qsizetype from) const;
    // Sorts the runs, then those waiting; false when the runs waiting are to go on with
    // longer keys (they are left in `waiting_`).
    bool sortKeys(std::vector<Run> runs, std::vector<Run> waiting);
    // What the rests of the waiting lines kept aside take; whether they fit the memory of
    // one pass over the file.
    static qsizetype restBytes(const std::vector<Run>& waiting);
    bool restsFit(const std::vector<Run>& waiting) const;
    // A pass over the file for the runs waiting; their lines, run after run, are `lines`
    // where their keys are not yet made.
    void passOverFile(std::vector<Run>& waiting, std::vector<Run>& runs, PackedLines::Bytes& window,
                      const quint32* lines = nullptr) const;
    // Whether these keys' memory has room for as many longer ones.
    bool canLengthen() const
    {
        return Words < kLongKeyWords && keyRoom_ >= keyCount_ * qsizetype(sizeof(SortKey<kLongKeyWords>));
    }
    // The lines of the runs waiting go on with longer keys, in the memory of these.
    void lengthenKeys();
    // Sorts the lines `lines` (at the end of the memory of the keys), in runs of the
    // lengths and depths of `runs`, then writes their numbers in order at its start.
    void sortLines(const quint32* lines, const std::vector<std::pair<qsizetype, qsizetype>>& runs);

    template <int> friend class LineSorter;

    const PackedLines& lines_;
    PackedLines::Order order_;
    const int keyWidth_; // bytes a character takes in a key
    const qsizetype step_; // characters a key holds
    PackedLines::Bytes keyMemory_;
    qsizetype keyRoom_ = 0, keysWritten_ = 0;
    Key* keys_ = nullptr;
    qsizetype keyCount_ = 0;
    std::vector<Run> waiting_; // the runs left to longer keys
};

template <int Words>
void LineSorter<Words>::sortWhole(Key* first, Key* last, qsizetype depth, qsizetype from) const
{
    // The lines of a run agree before its depth, so comparing them from there on is
    // comparing them whole. The run is short: sorted by insertion, in place.
    const auto less = [depth, from](const Key& a, const Key& b) {
        const qsizetype wa = a.wide ? 2 : 1, wb = b.wide ? 2 : 1;
        const int c = compareViews(a.data + (depth - from) * wa, a.length - depth, a.wide,
                                   b.data + (depth - from) * wb, b.length - depth, b.wide);
        return c != 0 ? c < 0 : a.line < b.line;
    };
    // An empty run may have no keys at all: no pointer to step from.
    if (last - first < 2) return;
    for (Key* i = first + 1; i < last; ++i) {
        Key k = *i;
        Key* j = i;
        for (; j > first && less(k, j[-1]); --j)
            *j = j[-1];
        *j = k;
    }
}

template <int Words>
bool LineSorter<Words>::sortKeys(std::vector<Run> runs, std::vector<Run> waiting)
{
    // Equal keys with rest up to a key's length are equal lines (a line that ends is a
    // prefix of the longer ones with the same key); line numbers keep equal lines in order.
    const qsizetype step = step_;
    const auto less = [step](qsizetype depth) {
        // Keys known to agree in their first words are compared from `word` on.
        return [depth, step](const Key& a, const Key& b, int word = 0) {
            for (int w = word; w < Words; ++w) {
                const quint64 x = wordOf(a.chars, w), y = wordOf(b.chars, w);
                if (x != y)
                    return __builtin_bswap64(x) < __builtin_bswap64(y);
            }
            const quint32 ra = restOf(a.length, depth, step), rb = restOf(b.length, depth, step);
            if (ra != rb)
                return ra < rb;
            return a.line < b.line;
        };
    };
    // The runs still to sort: a list rather than recursion, since lines may agree for
    // many levels. A run whose next characters lie partly in the temporary file waits
    // until every run that needs no file is done; then the file is read once, forward,
    // for all the runs waiting, whatever their depth (see passOverFile).
    PackedLines::Bytes window; // the characters copied by the last pass over the file
    // The buffer the radix sort moves keys through: as large as the order of the lines the
    // sort gives back, which is taken only once it is gone, and as the memory a pass over
    // the file takes for its work, which it gives back before each pass. It adds nothing
    // to what the sort takes at its most, and large runs (a building's cards, the lines of
    // one surname) are moved through it rather than in place.
    PackedLines::Bytes spareMemory;
    Key* spare = nullptr;
    const qsizetype spareKeys =
        std::min(keyCount_, std::max(kSpareKeys, lines_.size_ * qsizetype(sizeof(quint32)) / qsizetype(sizeof(Key))));
    while (!runs.empty() || !waiting.empty()) {
        if (runs.empty()) {
            spareMemory = PackedLines::Bytes();
            spare = nullptr;
            if (canLengthen() && !restsFit(waiting)) {
                waiting_ = std::move(waiting);
                return false;
            }
            passOverFile(waiting, runs, window);
            continue;
        }
        const Run run = runs.back();
        runs.pop_back();
        const qsizetype depth = run.depth;
        if (!run.filled) {
            if (run.last - run.first < kShortRun
                && std::all_of(run.first, run.last, [&](const Key& k) { return run.holds(k, k.length); })) {
                sortWhole(run.first, run.last, depth, run.from);
                continue;
            }
            if (!std::all_of(run.first, run.last, [&](const Key& k) { return run.holds(k, depth + step); })) {
                waiting.push_back(run);
                continue;
            }
            // A large run whose first lines agree as far as what is held of them will want
            // the file anyway: the pass over it measures how far its lines agree, reading
            // them in the order they lie rather than at random here.
            if (run.upTo < 0 && run.first->split && run.last - run.first >= kSkipFrom) {
                Run probe = run;
                probe.last = run.first + kProbe;
                if (depth + probe.agreeing(step + 1) >= kHeldBytes / (run.first->wide ? 2 : 1)) {
                    waiting.push_back(run);
                    continue;
                }
            }
            // Lines that go on agreeing (a building's cards: one name, empty columns, the
            // same beginning of a note) are passed over at once as far as they agree,
            // reading each line forward once, rather than level by level with a pass over
            // every line for each key's characters. They go on from where they first differ
            // or the characters at hand end, so that a pass over the file starts there.
            if (const qsizetype agree = run.agreeing(step + 1); agree > step) {
                runs.push_back({run.first, run.last, depth + agree, run.from, run.upTo});
                continue;
            }
            // The first lines, which measuring the agreement may not have reached.
            for (const Key* k = run.first; k != run.last && k - run.first < kAhead; ++k)
                __builtin_prefetch(k->data + (k->wide ? 2 : 1) * (depth - run.from));
            for (Key* k = run.first; k != run.last; ++k) {
                if (run.last - k > kAhead) {
                    // Both ends of the characters a key takes: they may lie in two cache lines.
                    const qsizetype width = k[kAhead].wide ? 2 : 1;
                    const char* at = k[kAhead].data + width * (depth - run.from);
                    __builtin_prefetch(at);
                    __builtin_prefetch(at + width * step - 1);
                }
                fill(*k, depth, run.from);
            }
        }
        const auto lessHere = less(depth);
        // A run often comes out of the level above in line order; when its lines also
        // agree in these characters (a column that is the same all down the run) it is
        // sorted.
        if (!std::is_sorted(run.first, run.last, lessHere)) {
            if (!spare) {
                spareMemory = PackedLines::Bytes(spareKeys * qsizetype(sizeof(Key)));
                spare = reinterpret_cast<Key*>(spareMemory.get());
            }
            radixSort(run.first, run.last, 0, depth, step, lessHere, spare, spareKeys);
        }
        const auto sameKey = [depth, step](const Key& a, const Key& b) {
            return std::memcmp(a.chars, b.chars, kBytes) == 0
                   && restOf(a.length, depth, step) == restOf(b.length, depth, step);
        };
        for (Key* from = run.first; from != run.last;) {
            Key* end = from + 1;
            while (end != run.last && sameKey(*from, *end))
                ++end;
            if (end - from > 1) {
                if (restOf(from->length, depth, step) == quint32(step + 1))
                    runs.push_back({from, end, depth + step, run.from, run.upTo});
                else // equal lines, in the order they were added
                    std::sort(from, end, [](const Key& a, const Key& b) { return a.line < b.line; });
            }
            from = end;
        }
    }
    return true;
}

template <int Words>
qsizetype LineSorter<Words>::restBytes(const std::vector<Run>& waiting)
{
    qsizetype bytes = 0;
    for (const Run& run : waiting)
        for (const Key* k = run.first; k != run.last; ++k)
            if (k->split)
                bytes += std::max<qsizetype>(qsizetype(k->length) - run.depth, 0) * (k->wide ? 2 : 1);
    return bytes;
}

template <int Words>
bool LineSorter<Words>::restsFit(const std::vector<Run>& waiting) const
{
    qsizetype count = 0;
    for (const Run& run : waiting)
        count += run.last - run.first;
    const qsizetype room = std::clamp(count * kSortWindowPerLine, gSortWindowLeast, gSortWindowMost)
                           - keyCount_ * qsizetype(sizeof(Key) - kNarrowestKey);
    return restBytes(waiting) <= room;
}

template <int Words>
void LineSorter<Words>::lengthenKeys()
{
    if constexpr (Words < kLongKeyWords) {
        // Every line not waiting is in its place. The numbers of the lines waiting go to the
        // end of the keys' memory, out of the way of the longer keys written from its start;
        // those of the others are kept in the order they are in.
        std::sort(waiting_.begin(), waiting_.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
        qsizetype count = 0;
        for (const Run& run : waiting_)
            count += run.last - run.first;
        PackedLines::Order settled(size_t(keyCount_ - count));
        quint32* const lines = reinterpret_cast<quint32*>(keyMemory_.get() + keyRoom_) - count;
        std::vector<std::pair<qsizetype, qsizetype>> runs; // length and depth
        runs.reserve(waiting_.size());
        qsizetype at = 0;
        size_t kept = 0;
        quint32* line = lines;
        for (const Run& run : waiting_) {
            for (; keys_ + at < run.first; ++at)
                settled[kept++] = keys_[at].line;
            for (; keys_ + at < run.last; ++at)
                *line++ = keys_[at].line;
            runs.push_back({run.last - run.first, run.depth});
        }
        for (; at < keyCount_; ++at)
            settled[kept++] = keys_[at].line;

        LineSorter<kLongKeyWords> longer(lines_);
        longer.keyMemory_ = std::move(keyMemory_);
        longer.keyRoom_ = keyRoom_;
        longer.keysWritten_ = keyRoom_;
        longer.sortLines(lines, runs);
        const auto* sorted = reinterpret_cast<const quint32*>(longer.keyMemory_.get());
        order_.resize(size_t(keyCount_));
        at = 0;
        kept = 0;
        for (const Run& run : waiting_) {
            for (; keys_ + at < run.first; ++at)
                order_[size_t(at)] = settled[kept++];
            for (; keys_ + at < run.last; ++at)
                order_[size_t(at)] = *sorted++;
        }
        for (; at < keyCount_; ++at)
            order_[size_t(at)] = settled[kept++];
        keys_ = nullptr;
        waiting_.clear();
    }
}

template <int Words>
PackedLines::Order LineSorter<Words>::sortAll()
{
    const qsizetype size = lines_.size_;
    takeKeys(size);
    for (qsizetype i = 0; i < size; ++i)
        start(keys_[i], quint32(i));
    if (!sortKeys({{keys_, keys_ + size, 0}}, {})) {
        lengthenKeys();
        return std::move(order_);
    }
    PackedLines::Order order(static_cast<size_t>(size));
    for (qsizetype i = 0; i < size; ++i)
        order[size_t(i)] = keys_[i].line;
    return order;
}

template <int Words>
void LineSorter<Words>::sortLines(const quint32* lines, const std::vector<std::pair<qsizetype, qsizetype>>& runs)
{
    qsizetype count = 0;
    for (const auto& run : runs)
        count += run.first;
    // The keys fill the memory from its start and the line numbers lie at its end: the
    // pass reads the numbers before it makes the keys.
    takeKeys(count);
    std::vector<Run> waiting;
    waiting.reserve(runs.size());
    Key* k = keys_;
    for (const auto& [length, depth] : runs) {
        waiting.push_back({k, k + length, depth});
        k += length;
    }
    std::vector<Run> sorting;
    PackedLines::Bytes window;
    passOverFile(waiting, sorting, window, lines);
    sortKeys(std::move(sorting), {});
    // The numbers in order at the start of the memory: each written over keys already read.
    auto* out = reinterpret_cast<quint32*>(keyMemory_.get());
    for (qsizetype i = 0; i < count; ++i) {
        const quint32 line = keys_[i].line;
        out[i] = line;
    }
    keys_ = nullptr;
}

template <int Words>
void LineSorter<Words>::passOverFile(std::vector<Run>& waiting, std::vector<Run>& runs, PackedLines::Bytes& window,
                                     const quint32* lines) const
{
    // The lines are taken in the order they were added, which is the order their parts lie
    // in the file, so that the reader goes forward through it a large piece at a time.
    // When the rests of all the waiting lines fit the memory a pass may take, they are
    // copied whole and no further pass is needed; else each waiting line's next characters
    // go straight into its key, and its run goes on from them. Each run's keys are written
    // anew as its lines come, one after the other: the keys' memory is written forward
    // rather than at random.
    const qsizetype size = lines_.size_;
    const bool whole = !lines && restsFit(waiting);

    // Each waiting line's run (0: none).
    const PackedLines::Bytes memory(size * qsizetype(sizeof(quint32)));
    auto* place = reinterpret_cast<quint32*>(memory.get());
    std::fill(place, place + size, 0u);
    for (size_t r = 0; r < waiting.size(); ++r) {
        const quint32 mark = quint32(r) + 1;
        if (lines) {
            for (qsizetype i = waiting[r].last - waiting[r].first; i > 0; --i)
                place[*lines++] = mark;
        } else {
            for (const Key* k = waiting[r].first; k != waiting[r].last; ++k)
                place[k->line] = mark;
        }
    }
    std::vector<Key*> next(waiting.size()); // where each run's next key goes
    for (size_t r = 0; r < waiting.size(); ++r)
        next[r] = waiting[r].first;
    const auto keyOf = [&](qsizetype line, quint32 r, const View& v) -> Key& {
        Key& k = *next[r]++;
        k.data = v.data;
        k.line = quint32(line);
        k.length = quint32(v.length);
        k.wide = v.wide;
        k.split = v.held < v.length;
        return k;
    };
    std::unique_ptr<PackedLines::AsideReader> reader;
    std::vector<char> joined; // characters from the part in memory and the part aside
    // `n` characters of line `v` from `depth` on, all in one place.
    const auto charactersOf = [&](const View& v, qsizetype depth, qsizetype n) -> const char* {
        const qsizetype width = v.wide ? 2 : 1;
        if (depth + n <= v.held)
            return v.data + depth * width;
        if (!reader)
            reader = std::make_unique<PackedLines::AsideReader>(lines_.aside_.get());
        if (depth >= v.held)
            return reader->get(v.asideAt + (depth - v.held) * width, n * width);
        joined.resize(size_t(n * width));
        const qsizetype inMemory = v.held - depth;
        std::memcpy(joined.data(), v.data + depth * width, size_t(inMemory * width));
        std::memcpy(joined.data() + inMemory * width, reader->get(v.asideAt, (n - inMemory) * width),
                    size_t((n - inMemory) * width));
        return joined.data();
    };

    // A large run first passes over what all its lines agree in (a building's cards: the
    // rest of one long beginning of a note), as far as its first line in the file shows:
    // each line is compared with that one as the pass reaches it, and its key takes the
    // characters from where the run still agrees. A key filled before a later line agreed
    // less is moved along afterwards, the first line's characters (the same as its own
    // there) put in front.
    struct Skip {
        bool seen = false, wide = false;
        qsizetype agree = 0;    // characters every line read so far agrees in with the first
        std::vector<char> head; // the first line's characters
        quint32 line = 0;       // the first line
        // From which line on each smaller agreement held: where a key was filled from.
        std::vector<std::pair<quint32, quint32>> fell;
    };
    std::vector<Skip> skips;
    std::vector<qint32> skipOf(waiting.size(), -1);
    qsizetype used = 0; // of the window
    if (whole) {
        window = PackedLines::Bytes(); // what an earlier pass copied is in no run still waiting
        window = PackedLines::Bytes(std::max<qsizetype>(restBytes(waiting), 1));
    } else {
        for (size_t r = 0; r < waiting.size(); ++r)
            if (waiting[r].last - waiting[r].first >= kSkipFrom) {
                skipOf[r] = qint32(skips.size());
                skips.emplace_back();
            }
    }
    constexpr qsizetype kLinesAhead = 8;
    for (qsizetype line = 0; line < size; ++line) {
        if (!whole && line + kLinesAhead < size && place[line + kLinesAhead] != 0) {
            // What is held of a line ahead, which is compared with the run's first line.
            const PackedLines::Entry& e = lines_.entry(line + kLinesAhead);
            const char* ahead = lines_.at(e);
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + 64);
            __builtin_prefetch(ahead + kHeldBytes + kAsideAt - 1); // where its rest lies aside
        }
        if (place[line] == 0)
            continue;
        const quint32 r = place[line] - 1;
        const qsizetype depth = waiting[r].depth;
        const View v = lines_.view(line);
        Key& k = keyOf(line, r, v);
        const qsizetype width = v.wide ? 2 : 1;
        const qsizetype rest = std::max<qsizetype>(v.length - depth, 0);
        if (whole) {
            if (rest == 0 || depth + rest <= v.held) { // all in memory: read where it is
                k.data = v.data + std::min(depth, v.length) * width;
                continue;
            }
            std::memcpy(window.get() + used, charactersOf(v, depth, rest), size_t(rest * width));
            k.data = window.get() + used;
            used += rest * width;
            continue;
        }
        if (skipOf[r] < 0) {
            const qsizetype n = std::min(rest, step_);
            fold(k.chars, n > 0 ? charactersOf(v, depth, n) : nullptr, n, v.wide);
            continue;
        }
        Skip& skip = skips[size_t(skipOf[r])];
        if (!skip.seen) {
            skip.seen = true;
            skip.wide = v.wide;
            skip.line = quint32(line);
            const qsizetype held = std::min(rest, step_ + kSkipMost);
            if (held > 0) {
                const char* p = charactersOf(v, depth, held);
                skip.head.assign(p, p + held * width);
            }
            skip.agree = std::min(held, kSkipMost);
            skip.fell.push_back({quint32(line), quint32(skip.agree)});
        }
        // The characters are compared and folded where they lie, the part in memory and the
        // part aside each on its own: putting them together first would copy every line.
        const qsizetype n = std::min(rest, skip.agree + step_);
        const qsizetype inMemory = std::clamp<qsizetype>(v.held - depth, 0, n);
        const char* const mine = v.data + std::min(depth, v.held) * width;
        const char* aside = nullptr;
        if (n > inMemory) {
            if (!reader)
                reader = std::make_unique<PackedLines::AsideReader>(lines_.aside_.get());
            aside = reader->get(v.asideAt + (std::max(depth, v.held) - v.held) * width, (n - inMemory) * width);
        }
        qsizetype agree = 0;
        if (v.wide == skip.wide) {
            const qsizetype most = std::min(n, skip.agree);
            const qsizetype first = std::min(most, inMemory);
            agree = commonBytes(mine, skip.head.data(), first * width) / width;
            if (agree == first && most > first)
                agree += commonBytes(aside, skip.head.data() + first * width, (most - first) * width) / width;
        }
        if (agree < skip.agree) {
            skip.agree = agree;
            skip.fell.push_back({quint32(line), quint32(agree)});
        }
        const qsizetype keyed = std::min(n - agree, step_);
        const char* p = nullptr;
        char across[kBytes]; // a key's characters that begin in memory and end aside
        if (keyed > 0) {
            if (agree + keyed <= inMemory) {
                p = mine + agree * width;
            } else if (agree >= inMemory) {
                p = aside + (agree - inMemory) * width;
            } else {
                const qsizetype before = (inMemory - agree) * width;
                std::memcpy(across, mine + agree * width, size_t(before));
                std::memcpy(across + before, aside, size_t(keyed * width - before));
                p = across;
            }
        }
        fold(k.chars, p, keyed, v.wide);
    }
    if (whole) {
        for (const Run& run : waiting)
            runs.push_back({run.first, run.last, run.depth, run.depth, std::numeric_limits<qint32>::max()});
        waiting.clear();
        return;
    }
    for (size_t r = 0; r < waiting.size(); ++r) {
        const Run& run = waiting[r];
        qsizetype agree = 0;
        if (skipOf[r] >= 0) {
            const Skip& skip = skips[size_t(skipOf[r])];
            agree = skip.agree;
            const qsizetype width = skip.wide ? 2 : 1;
            // The keys are in the order of their lines, as the agreement fell.
            auto fell = skip.fell.begin();
            for (Key* k = run.first; k != run.last; ++k) {
                while (fell + 1 != skip.fell.end() && fell[1].first <= k->line)
                    ++fell;
                // Filled from further on than the run agrees: moved along, the first line's
                // characters put in front.
                const qsizetype passed = fell->second;
                if (passed <= agree)
                    continue;
                const qsizetype moved = std::min(passed - agree, step_);
                unsigned char key[kBytes];
                fold(key, skip.head.data() + agree * width, moved, skip.wide);
                const qsizetype kept = kBytes - moved * keyWidth_;
                std::memcpy(key + moved * keyWidth_, k->chars, size_t(kept));
                std::memcpy(k->chars, key, kBytes);
            }
        }
        runs.push_back({run.first, run.last, run.depth + agree, 0, -1, true});
    }
    waiting.clear();
}

PackedLines::Order PackedLines::sortedOrder() const
{
    return LineSorter<kShortKeyWords>(*this).sortAll();
}

qsizetype PackedLines::bytes() const
{
    qsizetype n = qsizetype(scratch_.capacity());
    for (const Chunk& c : chunks_)
        n += kTagsAt + kChunkLines * qsizetype(c.tags == Chunk::Tags::Wide ? sizeof(qint64) : sizeof(qint32));
    for (const Block& b : blocks_)
        n += b.size;
    if (aside_) {
        n += aside_->buffer ? kAsideBuffer : 0;
        for (const Aside::Kept& k : aside_->kept)
            n += k.size;
    }
    return n;
}

qint64 PackedLines::bytesAside() const
{
    if (!aside_)
        return 0;
    qint64 n = aside_->end();
    for (const Aside::Kept& k : aside_->kept)
        n -= k.size;
    return n;
}

} // namespace orv::platform
