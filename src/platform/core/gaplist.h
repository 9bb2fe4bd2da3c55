#pragma once
// A list whose free room sits where it was last changed, not at its end. A line put in or
// taken out moves only the lines between that place and the place changed before, so a
// script that fills a list at its front, or keeps putting lines in its middle, or empties
// it from the front, moves each line a few times in all instead of once per change. Any
// place is read directly.
#include <QTypeInfo>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace orv::platform {

// Told nothing of where items are kept.
struct NotPlaced {
    template <class T>
    void operator()(T&, std::size_t) const
    {
    }
};

// Placed(item, place) is called whenever an item comes to be kept at `place` of the
// storage (see indexOf()), for items that want to know their index without a search.
template <class T, class Vector = std::vector<T>, class Placed = NotPlaced>
class GapList {
public:
    GapList() = default;
    // The items of `items`, in their order.
    explicit GapList(Vector items) : items_(std::move(items)) {}

    std::size_t size() const { return items_.size() - room_; }
    bool empty() const { return size() == 0; }
    const T& operator[](std::size_t i) const { return items_[placeOf(i)]; }
    T& operator[](std::size_t i) { return items_[placeOf(i)]; }
    // Where item i is kept, and the index of the item kept at a place.
    std::size_t placeOf(std::size_t i) const { return i < at_ ? i : i + room_; }
    std::size_t indexOf(std::size_t place) const { return place < at_ ? place : place - room_; }

    void insert(std::size_t i, T item)
    {
        if (room_ == 0)
            grow(i);
        else
            moveRoomTo(i);
        items_[at_] = std::move(item);
        Placed()(items_[at_], at_);
        ++at_;
        --room_;
    }
    void push_back(T item) { insert(size(), std::move(item)); }
    void erase(std::size_t i)
    {
        moveRoomTo(i);
        // The room holds nothing: what the item held goes now.
        items_[at_ + room_] = T();
        ++room_;
    }
    // Item `from` comes to stand at index `to`, the items between shifting one place
    // toward `from`. Only those items move, not the room: reordering a list's lines one
    // at a time costs what reordering a plain array costs, where erase and insert would
    // move the room there and back. Items Qt may move as plain bytes move as one block.
    void move(std::size_t from, std::size_t to)
    {
        if (from == to)
            return;
        const std::size_t lo = std::min(from, to), hi = std::max(from, to);
        // The room out of the span, to its nearer end: the span is then one block.
        if (at_ > lo && at_ <= hi)
            moveRoomTo(at_ - lo <= hi + 1 - at_ ? lo : hi + 1);
        const std::size_t first = placeOf(lo), last = placeOf(hi);
        T* const base = items_.data();
        if constexpr (QTypeInfo<T>::isRelocatable && std::is_same_v<Placed, NotPlaced>) {
            alignas(T) unsigned char held[sizeof(T)];
            const std::size_t source = from < to ? first : last, target = from < to ? last : first;
            std::memcpy(held, static_cast<const void*>(base + source), sizeof(T));
            if (from < to)
                std::memmove(static_cast<void*>(base + first), static_cast<const void*>(base + first + 1),
                             (last - first) * sizeof(T));
            else
                std::memmove(static_cast<void*>(base + first + 1), static_cast<const void*>(base + first),
                             (last - first) * sizeof(T));
            std::memcpy(static_cast<void*>(base + target), held, sizeof(T));
        } else {
            if (from < to) {
                T item = std::move(base[first]);
                std::move(base + first + 1, base + last + 1, base + first);
                base[last] = std::move(item);
            } else {
                T item = std::move(base[last]);
                std::move_backward(base + first, base + last, base + last + 1);
                base[first] = std::move(item);
            }
            placeRange(first, last + 1);
        }
    }
    // Items added or dropped at the end.
    void resize(std::size_t n)
    {
        while (size() < n)
            push_back(T());
        while (size() > n)
            erase(size() - 1);
    }
    void clear()
    {
        items_.clear();
        at_ = room_ = 0;
    }
    // The items in order with no room among them, as the storage it keeps them in.
    const Vector& items() const
    {
        close();
        return items_;
    }

    class const_iterator {
    public:
        const_iterator(const GapList* list, std::size_t i) : list_(list), i_(i) {}
        const T& operator*() const { return (*list_)[i_]; }
        const_iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const GapList* list_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // Moves the room to just before item i: the items between its place and i move once.
    void moveRoomTo(std::size_t i) const
    {
        if (i < at_) {
            std::move_backward(items_.begin() + std::ptrdiff_t(i), items_.begin() + std::ptrdiff_t(at_),
                               items_.begin() + std::ptrdiff_t(at_ + room_));
            const std::size_t from = i + room_, to = at_ + room_;
            at_ = i;
            placeRange(from, to);
        } else if (i > at_) {
            std::move(items_.begin() + std::ptrdiff_t(at_ + room_), items_.begin() + std::ptrdiff_t(i + room_),
                      items_.begin() + std::ptrdiff_t(at_));
            const std::size_t from = at_, to = i;
            at_ = i;
            placeRange(from, to);
        }
    }
    // Room for as many items again, opened before item i: the storage grows as its
    // container grows, and the items after i move once more.
    void grow(std::size_t i)
    {
        const std::size_t n = size(), room = std::max<std::size_t>(n, 8);
        items_.resize(n + room);
        std::move_backward(items_.begin() + std::ptrdiff_t(i), items_.begin() + std::ptrdiff_t(n), items_.end());
        at_ = i;
        room_ = room;
        placeRange(i + room, n + room);
    }
    void close() const
    {
        moveRoomTo(size());
        items_.resize(at_);
        room_ = 0;
    }
    void placeRange(std::size_t from, std::size_t to) const
    {
        if constexpr (!std::is_same_v<Placed, NotPlaced>)
            for (std::size_t p = from; p < to; ++p)
                if (p < at_ || p >= at_ + room_)
                    Placed()(items_[p], p);
    }

    // Reading the items in order closes the room, which leaves them as they are.
    mutable Vector items_;
    mutable std::size_t at_ = 0;   // the first place of the room
    mutable std::size_t room_ = 0; // places free
};

} // namespace orv::platform
