#pragma once
// Large working memory handed on from one list to the next. A page of memory that the
// process enters for the first time costs the system a fault, and on the virtual machines
// the program meets a fault costs tens of microseconds: many times what filling the page
// costs. A search that lists a million cards needs some two hundred megabytes for its
// lines, its sort and its order; entering them afresh for every search would cost more
// than the search itself. Memory a list is done with is kept, its pages entered, for the
// next one, up to a bound, rather than handed back to the system and asked for again.
#include <QtGlobal>

#include <cstddef>
#include <new>

namespace orv::platform {

// At least `bytes` of memory, not zeroed, aligned for any type: memory given back earlier
// where a piece of it is large enough, else new. Throws std::bad_alloc.
char* takeMemory(qsizetype bytes);
// Gives back memory from takeMemory(), with the size asked for and how much of it was
// written (all of it when not told): kept for the next taker while what is kept stays
// under a bound, else returned to the system. A taker gets the smallest piece large
// enough; of those, the least entered one whose pages hold every byte asked for, else
// the one with the most bytes entered.
void giveBackMemory(char* memory, qsizetype bytes, qsizetype written = -1);
// Bytes kept for the next taker, and the bound (tests change it; 0: the default).
qsizetype memoryKept();
void setMemoryKeptAtMost(qsizetype bytes);

// Has the C library keep freed memory of its heap for the next allocation, up to
// kHeapKept, rather than hand it back to the system as soon as it is free: a script that
// fills a list of some hundred thousand lines and frees it would otherwise enter every
// page of that list afresh on each run. Called once at start-up.
constexpr qsizetype kHeapKept = qsizetype(32) << 20;
void keepFreedHeapMemory();

// Asks the system for large pages under a block from the C library that has grown past a
// large page (a text a script builds a piece at a time): each large page then costs one
// fault instead of hundreds. Smaller blocks are left alone; a system that lends no large
// pages leaves the small ones.
void adviseLargePages(const void* data, qsizetype bytes);

// An allocator over takeMemory() for the vectors of a large list (its order).
template <class T>
struct ReusedAllocator {
    using value_type = T;
    ReusedAllocator() = default;
    template <class U>
    ReusedAllocator(const ReusedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return reinterpret_cast<T*>(takeMemory(qsizetype(n * sizeof(T)))); }
    void deallocate(T* p, std::size_t n) noexcept { giveBackMemory(reinterpret_cast<char*>(p), qsizetype(n * sizeof(T))); }
    template <class U>
    bool operator==(const ReusedAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace orv::platform
