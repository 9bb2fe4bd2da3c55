// A list filled at its front or in its middle, or emptied from its front, moves each item
// a few times in all, whatever its length; and it holds what a plain vector would.
#include <gtest/gtest.h>

#include <QString>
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

// An item moved from one index to another lands where a vector would put it, wherever the
// room stands (before, inside or after the span, at either end of it), for items moved as
// bytes (QString), moved one by one, and items told their new place; and only the items
// of the span move, not the room.
TEST(GapList, MoveReordersLikeAVectorWhereverTheRoomIs)
{
    constexpr int n = 11;
    for (int room = 0; room <= n; ++room) {
        for (int from = 0; from < n; ++from) {
            for (int to = 0; to < n; ++to) {
                SCOPED_TRACE(testing::Message() << "room " << room << " from " << from << " to " << to);
                std::vector<int> expected;
                GapList<QString> texts;
                GapList<Counted> counted;
                GapList<std::unique_ptr<Tracked>, std::vector<std::unique_ptr<Tracked>>, TrackedPlaced> tracked;
                for (int i = 0; i < n; ++i) {
                    expected.push_back(i);
                    texts.push_back(QString::number(i).repeated(i % 3 + 1));
                    counted.push_back(Counted(i));
                    tracked.push_back(std::make_unique<Tracked>(Tracked{i, 0}));
                }
                // Put the room just before index `room`.
                texts.insert(std::size_t(room), QString());
                texts.erase(std::size_t(room));
                counted.insert(std::size_t(room), Counted());
                counted.erase(std::size_t(room));
                tracked.insert(std::size_t(room), nullptr);
                tracked.erase(std::size_t(room));

                const int item = expected[std::size_t(from)];
                expected.erase(expected.begin() + from);
                expected.insert(expected.begin() + to, item);
                Counted::moves = 0;
                texts.move(std::size_t(from), std::size_t(to));
                counted.move(std::size_t(from), std::size_t(to));
                tracked.move(std::size_t(from), std::size_t(to));
                const int lo = std::min(from, to), hi = std::max(from, to);
                const long roomMoves = room > lo && room <= hi ? std::min(room - lo, hi + 1 - room) : 0;
                EXPECT_LE(Counted::moves, long(hi - lo) + 2 + roomMoves);

                ASSERT_EQ(texts.size(), std::size_t(n));
                for (std::size_t i = 0; i < std::size_t(n); ++i) {
                    EXPECT_EQ(texts[i], QString::number(expected[i]).repeated(expected[i] % 3 + 1));
                    EXPECT_EQ(counted[i].value, expected[i]);
                    EXPECT_EQ(tracked[i]->value, expected[i]);
                    EXPECT_EQ(tracked.indexOf(tracked[i]->place), i);
                }
                // The room still takes lines where it stands after the move.
                texts.insert(std::size_t(n / 2), QStringLiteral("x"));
                EXPECT_EQ(texts[std::size_t(n / 2)], QStringLiteral("x"));
                EXPECT_EQ(texts.size(), std::size_t(n + 1));
            }
        }
    }
}
