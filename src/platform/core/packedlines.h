#pragma once
// Many lines of text kept in one buffer, each with a number of the caller's (the record a
// result line was built from). A list of a million lines as one QString each costs a heap
// block, a header and two bytes per character apiece; here a line of Windows-1252
// characters (as every line built from records) takes one byte a character, the rest two.
//
// A long list keeps only the beginning of each long line in memory: what a list shows
// first and sorts by. The rest of the line goes to a temporary file of its own, which no
// other program sees and which disappears with the list, and is read back when the whole
// line is wanted (a row drawn, a search through the list, a print). A list with lines of
// long notes would otherwise hold hundreds of megabytes.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/reusedmemory.h"

namespace orv::platform {

class PackedLines {
public:
    // Lines in an order of the caller's: indices of lines.
    using Order = std::vector<quint32, ReusedAllocator<quint32>>;

    PackedLines();
    ~PackedLines();
    PackedLines(PackedLines&&) noexcept;
    PackedLines& operator=(PackedLines&&) noexcept;

    void append(QStringView text, qint64 tag = -1);
    // A line of Windows-1252 bytes, the archives' own code page: kept as it is.
    void appendStored(QByteArrayView bytes, qint64 tag = -1);
    // Room for a line of Windows-1252 bytes written in place, at the end of the lines: at
    // least `bytes`, with the first `kept` bytes of the room given before at its start.
    // appendWritten() adds the line written there; a room not added is given again.
    char* room(qsizetype bytes, qsizetype kept = 0);
    void appendWritten(qsizetype length, qint64 tag = -1);
    void clear();
    // Keeps the first `lines` lines.
    void truncate(qsizetype lines);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    // The whole line. Throws std::runtime_error when the part kept in the temporary file
    // cannot be read back.
    QString text(qsizetype i) const;
    qint64 tag(qsizetype i) const
    {
        const Chunk& c = chunks_[size_t(i >> kChunkBits)];
        switch (c.tags) {
        case Chunk::Tags::Counting:
            return qint64(quint64(c.first) + slot(i));
        case Chunk::Tags::Narrow:
            return reinterpret_cast<const qint32*>(c.data.get() + kTagsAt)[slot(i)];
        case Chunk::Tags::Wide:
            break;
        }
        return reinterpret_cast<const qint64*>(c.data.get() + kTagsAt)[slot(i)];
    }

    // The lists' comparison (compareTextAZ): code unit by code unit with a-z counted as
    // A-Z, a line before the longer lines it begins.
    int compare(qsizetype i, qsizetype j) const;
    int compare(qsizetype i, QStringView text) const;
    // Whether the line holds `needle`, ignoring the case of A-Z only.
    bool containsAZ(qsizetype i, QStringView needle) const;
    // The first of `rows` (lines in the caller's order), from row `from` on and round past
    // the last, whose line holds `needle` ignoring the case of A-Z only; -1 when none does
    // (an empty needle is held by none). The lines are gone through in the order they were
    // appended, so that the parts kept aside are read back in one pass over the file.
    qsizetype findAZ(const Order& rows, qsizetype from, QStringView needle) const;
    // The lines' indices in ascending order by compare(); equal lines in the order
    // they were appended.
    Order sortedOrder() const;

    // Bytes held in memory, for the callers that watch their memory.
    qsizetype bytes() const;
    // Bytes of lines kept in the temporary file.
    qint64 bytesAside() const;

    // Lines go on whole in memory until the list holds this many bytes of them; after
    // that a long line keeps its beginning in memory and the rest aside. Tests make it
    // small; the program keeps the default (0: the default).
    static void setAsideFrom(qsizetype bytes);
    // A list that is done leaves its temporary file to the next list only while the disk
    // it lies on has this many bytes free. Tests change it; the program keeps the default
    // (0: the default).
    static void setKeepFileWhileFree(qint64 bytes);
    // What the sort may copy into memory of the lines kept aside, at one pass over the
    // temporary file, so as to need no further pass: some bytes for each line waiting, at
    // least `least` and at most `most` in all, less what its keys take past the smallest.
    // Tests make them small; the program keeps the defaults (0: the default).
    static void setSortWindow(qsizetype least, qsizetype most = 0);

    struct Aside;
    // Memory of takeMemory(), with its size.
    struct Bytes {
        Bytes() = default;
        explicit Bytes(qsizetype size) : data_(takeMemory(size)), size_(size) {}
        Bytes(Bytes&& o) noexcept : data_(o.data_), size_(o.size_), written_(o.written_) { o.data_ = nullptr; }
        Bytes& operator=(Bytes&& o) noexcept
        {
            std::swap(data_, o.data_);
            std::swap(size_, o.size_);
            std::swap(written_, o.written_);
            return *this;
        }
        ~Bytes() { giveBackMemory(data_, size_, written_); }
        char* get() const { return data_; }
        explicit operator bool() const { return data_ != nullptr; }
        // How far it was written, when not to the end.
        void setWritten(qsizetype bytes) { written_ = bytes; }

    private:
        char* data_ = nullptr;
        qsizetype size_ = 0;
        qsizetype written_ = -1;
    };

private:
    // Where a line's characters are: `held` of them in memory at `data`, the rest (up to
    // `length`) in the temporary file at `asideAt`.
    struct View {
        const char* data;
        qsizetype length; // characters
        bool wide;        // two bytes per character
        qsizetype held;   // characters in memory
        qint64 asideAt;   // where the rest starts in the temporary file
    };
    // Where a line's bytes are, as a place among the blocks' bytes numbered in slots of
    // 8 MB: each block starts a slot of its own (a larger block takes several), so that a
    // place leads to its block without a block number, and eight bytes hold the place,
    // the length and the kind of a line.
    struct Entry {
        quint64 place : 34, length : 28, wide : 1, split : 1;
    };
    static_assert(sizeof(Entry) == 8);
    static constexpr int kSlotBits = 23;
    const char* at(const Entry& e) const
    {
        return reinterpret_cast<const char*>(slots_[size_t(e.place >> kSlotBits)] + e.place);
    }
    // Lines are numbered in chunks of fixed size, so that a growing list never copies
    // what it already holds. A chunk holds its lines' places, then their tags: none while
    // they count up from the first (the records of a list of every record), four bytes
    // each (a record's number) until a tag needs eight. A chunk (768 KB) stays under a
    // large page of the system, which would be entered whole (2 MB), and every chunk asks
    // for the same memory, so that a later list enters no page of it afresh.
    static constexpr int kChunkBits = 16;
    static constexpr qsizetype kChunkLines = qsizetype(1) << kChunkBits;
    static constexpr qsizetype kTagsAt = kChunkLines * qsizetype(sizeof(Entry));
    static size_t slot(qsizetype i) { return size_t(i & (kChunkLines - 1)); }
    struct Chunk {
        Bytes data;
        qint64 first = 0; // the tag of its first line
        enum class Tags : quint8 { Counting, Narrow, Wide } tags = Tags::Counting;
    };
    const Entry& entry(qsizetype i) const
    {
        return reinterpret_cast<const Entry*>(chunks_[size_t(i >> kChunkBits)].data.get())[slot(i)];
    }
    View view(qsizetype i) const;
    // The line's characters all in one place: in memory where they are, else read into
    // `whole`.
    View whole(const View& v, std::vector<char>& whole) const;
    void store(const char* bytes, qsizetype length, bool wide, qint64 tag);
    // Room for `bytes` more in the last of the blocks, a new block when it has not.
    char* roomFor(qsizetype bytes);
    // The tags of the chunk's first `lines` lines written out, in four bytes or eight.
    static void spellTags(Chunk& c, size_t lines, bool wide);

    class AsideReader;
    // The sort of sortedOrder(), on keys of so many words of characters.
    template <int Words> friend class LineSorter;

    // Lines go into blocks that are never moved once filled, so that the list grows
    // without ever holding two copies of its text.
    struct Block {
        Bytes data;
        qsizetype size = 0, used = 0;
        quint64 place = 0; // the place of its first byte
        Block() = default;
        Block(Bytes d, qsizetype s, quint64 p) : data(std::move(d)), size(s), place(p) {}
        Block(Block&&) noexcept = default;
        Block& operator=(Block&&) noexcept = default;
        ~Block() { data.setWritten(used); }
    };
    std::vector<Block> blocks_;
    std::vector<quintptr> slots_; // for each slot of places, the address of place 0 in its block
    std::vector<Chunk> chunks_;
    qsizetype size_ = 0;
    qsizetype heldBytes_ = 0; // bytes of lines in memory
    std::unique_ptr<Aside> aside_;
    std::vector<char> scratch_; // a line being converted
    bool anyWide_ = false;
};

} // namespace orv::platform
