#include "platform/core/reusedmemory.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace orv::platform {

namespace {

// Smaller pieces come from malloc(), which reuses its own.
constexpr qsizetype kLeast = 256 << 10;
// Pieces are made in whole steps of this, so that a piece given back fits the next
// taker of about the same size.
constexpr qsizetype kStep = 1 << 20;
// The size of the system's large pages on the machines the program runs on.
constexpr qsizetype kLargePage = 2 << 20;
// What is kept at most: the memory of a search over two million cards.
constexpr qsizetype kDefaultKeep = qsizetype(512) << 20;

struct Piece {
    char* data;
    qsizetype size;
    qsizetype entered; // bytes from the start that have been written: their pages are in
};

struct Kept {
    std::mutex lock;
    QHash<char*, Piece> taken; // every piece handed out
    std::vector<Piece> spare;  // pieces given back
    qsizetype spareBytes = 0;
    qsizetype bound = kDefaultKeep;
};

Kept& kept()
{
    static Kept* k = new Kept; // never destroyed: lists may be freed after main() returns
    return *k;
}

qsizetype stepsFor(qsizetype bytes) { return (bytes + kStep - 1) / kStep * kStep; }

} // namespace

char* takeMemory(qsizetype bytes)
{
    if (bytes < kLeast) {
        void* p = std::malloc(size_t(std::max<qsizetype>(bytes, 1)));
        if (!p)
            throw std::bad_alloc();
        return static_cast<char*>(p);
    }
    Kept& k = kept();
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        // The smallest spare piece that is large enough (a search asks for the same sizes
        // as the search before it). Of those, one whose pages already hold every byte asked
        // for, the least entered such, so that a piece entered further stays for a taker
        // that asks more of it (the places of a list and the buffer of its temporary file
        // take pieces of one size, entered to different lengths); else the most entered.
        const auto better = [bytes](const Piece& a, const Piece& b) {
            if (a.size != b.size)
                return a.size < b.size;
            const bool aHolds = a.entered >= bytes, bHolds = b.entered >= bytes;
            if (aHolds != bHolds)
                return aHolds;
            return aHolds ? a.entered < b.entered : a.entered > b.entered;
        };
        auto best = k.spare.end();
        for (auto s = k.spare.begin(); s != k.spare.end(); ++s)
            if (s->size >= bytes && (best == k.spare.end() || better(*s, *best)))
                best = s;
        if (best != k.spare.end()) {
            const Piece piece = *best;
            *best = k.spare.back();
            k.spare.pop_back();
            k.spareBytes -= piece.size;
            k.taken.insert(piece.data, piece);
            return piece.data;
        }
    }
    const qsizetype size = stepsFor(bytes);
    void* p = ::mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    // Large pages where the system lends them: a megabyte of lines then costs one fault
    // instead of hundreds, which is most of what a list's first search waits for. A refusal
    // only leaves the small pages.
    if (size >= kLargePage)
        (void)::madvise(p, size_t(size), MADV_HUGEPAGE);
    const std::lock_guard<std::mutex> hold(k.lock);
    k.taken.insert(static_cast<char*>(p), {static_cast<char*>(p), size, 0});
    return static_cast<char*>(p);
}

void giveBackMemory(char* memory, qsizetype bytes, qsizetype written)
{
    if (!memory)
        return;
    if (bytes < kLeast) {
        std::free(memory);
        return;
    }
    Kept& k = kept();
    Piece piece{};
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        piece = k.taken.take(memory);
        piece.entered = std::max(piece.entered, std::min(written < 0 ? bytes : written, piece.size));
        if (k.spareBytes + piece.size <= k.bound) {
            k.spare.push_back(piece);
            k.spareBytes += piece.size;
            return;
        }
    }
    ::munmap(piece.data, size_t(piece.size));
}

qsizetype memoryKept()
{
    Kept& k = kept();
    const std::lock_guard<std::mutex> hold(k.lock);
    return k.spareBytes;
}

void setMemoryKeptAtMost(qsizetype bytes)
{
    Kept& k = kept();
    std::vector<Piece> drop;
    {
        const std::lock_guard<std::mutex> hold(k.lock);
        k.bound = bytes > 0 ? bytes : kDefaultKeep;
        while (k.spareBytes > k.bound) {
            drop.push_back(k.spare.back());
            k.spareBytes -= k.spare.back().size;
            k.spare.pop_back();
        }
    }
    for (const Piece& p : drop)
        ::munmap(p.data, size_t(p.size));
}

void keepFreedHeapMemory()
{
#ifdef __GLIBC__
    // Past the threshold the library returns the free top of its heap to the system; the top
    // pad it keeps ahead when it grows the heap costs address space only. Blocks it maps
    // apart are left at the library's own size: raising that too kept some 30 MB more at
    // the peak of a long search, while a script's lists entered hardly fewer pages for it.
    mallopt(M_TOP_PAD, int(kHeapKept));
    mallopt(M_TRIM_THRESHOLD, int(kHeapKept));
#endif
}

void adviseLargePages(const void* data, qsizetype bytes)
{
    // A block smaller than one large page could never lie on one.
    if (!data || bytes < kLargePage)
        return;
    // The whole pages the block lies on: a block the library maps apart begins and ends
    // its mapping on those pages, so the advice covers the mapping whole (advice over part
    // of it would split it in two, and the library could no longer grow the block by moving
    // its mapping).
    const auto pageSize = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data) / pageSize * pageSize;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(bytes) + pageSize - 1) / pageSize * pageSize;
    (void)::madvise(reinterpret_cast<void*>(first), size_t(end - first), MADV_HUGEPAGE);
}

} // namespace orv::platform
