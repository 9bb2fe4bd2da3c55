// A list filled at its front or in its middle, or emptied from its front, moves each item
// a few times in all, whatever its length; and it holds what a plain vector would.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/gaplist.h"

using orv::platform::GapList;

namespace {

// An item that counts how often it is moved or copied.
struct Counted {
    static inline long moves = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v) : value(v) {}
    Counted(const Counted& o) : value(o.value) { ++moves; }
    Counted(Counted&& o) noexcept : value(o.value) { ++moves; }
    Counted& operator=(const Counted& o)
    {
        value = o.value;
        ++moves;
        return *this;
    }
    Counted& operator=(Counted&& o) noexcept
    {
        value = o.value;
        ++moves;
        return *this;
    }
};

// An item that knows where the list keeps it.
struct Tracked {
    int value = 0;
    std::size_t place = 0;
};
struct TrackedPlaced {
    void operator()(std::unique_ptr<Tracked>& item, std::size_t place) const
    {
        if (item) item->place = place;
    }
};

} // namespace

TEST(GapList, ChangesAtTheFrontOrInOnePlaceMoveEachItemAFewTimes)
{
    struct Shape {
        const char* name;
        void (*change)(GapList<Counted>& list, int n);
    };
    const Shape shapes[] = {
        {"insert at the front", [](GapList<Counted>& l, int n) { for (int i = 0; i < n; ++i) l.insert(0, Counted(i)); }},
        {"insert in the middle",
         [](GapList<Counted>& l, int n) { for (int i = 0; i < n; ++i) l.insert(l.size() / 2, Counted(i)); }},
        {"erase at the front",
         [](GapList<Counted>& l, int n) {
             for (int i = 0; i < n; ++i) l.push_back(Counted(i));
             for (int i = 0; i < n; ++i) l.erase(0);
         }},
        {"insert at the end", [](GapList<Counted>& l, int n) { for (int i = 0; i < n; ++i) l.push_back(Counted(i)); }},
    };
    for (const Shape& shape : shapes) {
        for (const int n : {1000, 4000, 16000, 64000}) {
            SCOPED_TRACE(std::string(shape.name) + " " + std::to_string(n));
            GapList<Counted> list;
            Counted::moves = 0;
            shape.change(list, n);
            // Each item goes in once, moves once or twice as the room grows, and the room
            // moves by at most one item a change.
            EXPECT_LE(Counted::moves, 6L * n);
        }
    }
}

TEST(GapList, HoldsWhatAVectorHoldsAndItemsKnowTheirIndex)
{
    GapList<std::unique_ptr<Tracked>, std::vector<std::unique_ptr<Tracked>>, TrackedPlaced> list;
    std::vector<int> expected;
    quint32 seed = 7;
    const auto next = [&seed](std::size_t below) {
        seed = seed * 1103515245u + 12345u;
        return std::size_t((seed >> 8) % below);
    };
    const auto check = [&] {
        ASSERT_EQ(list.size(), expected.size());
        std::size_t i = 0;
        for (const auto& item : list) {
            ASSERT_EQ(item->value, expected[i]);
            ASSERT_EQ(list.indexOf(item->place), i);
            ++i;
        }
    };
    for (int step = 0; step < 5000; ++step) {
        const std::size_t n = expected.size();
        // Mostly in one place (the front, the middle, the end), sometimes anywhere.
        const std::size_t places[] = {0, n / 2, n, next(n + 1)};
        const std::size_t at = places[next(4)];
        if (n > 0 && next(3) == 0) {
            const std::size_t i = std::min(at, n - 1);
            list.erase(i);
            expected.erase(expected.begin() + std::ptrdiff_t(i));
        } else {
            list.insert(at, std::make_unique<Tracked>(Tracked{step, 0}));
            expected.insert(expected.begin() + std::ptrdiff_t(at), step);
        }
        if (step % 97 == 0) check();
    }
    check();
    // Read in order, closed up; and put in again after.
    const auto& items = list.items();
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->value, expected[i]);
    list.insert(1, std::make_unique<Tracked>(Tracked{-1, 0}));
    expected.insert(expected.begin() + 1, -1);
    check();
    list.resize(3);
    expected.resize(3);
    check();
    list.clear();
    expected.clear();
    check();
}
