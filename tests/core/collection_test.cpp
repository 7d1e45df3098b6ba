// Collections: growth, index checks, disposal order.
#include <gtest/gtest.h>

#include <vector>

#include "core/collection.h"
#include "support/fatal.h"

namespace {

// Checks how a collection grows, guards its indexes and gives up its items, and how often idleTick
// lets idle run. Each tItem reports its id on destruction through the shared pointer disposed, and
// stays silent while that is null. A test that watches disposal therefore points it at a local
// vector first and clears it before that vector goes out of scope.
std::vector<int>* disposed = nullptr;

struct tItem : cObject {
    int id;
    explicit tItem(int i) : id(i) {}
    ~tItem() override {
        if (disposed) disposed->push_back(id);
    }
};

// The limit moves only when an insert finds the collection full: items 1 to 5 fit the first limit
// of 5, the sixth raises it to 10 and the eleventh to 15.
TEST(Collection, GrowsByDelta) {
    cCollection c(5, 5);
    std::vector<int> limits;
    for (int i = 0; i < 11; ++i) {
        c.insert(new tItem(i));
        limits.push_back(c.limit);
    }
    EXPECT_EQ(limits[4], 5);
    EXPECT_EQ(limits[5], 10);
    EXPECT_EQ(limits[9], 10);
    EXPECT_EQ(limits[10], 15);
    EXPECT_EQ(c.count, 11);
}

TEST(Collection, ZeroDeltaOverflows) {
    EXPECT_FATAL(
        {
            cCollection c(0, 0);
            c.insert(nullptr);
        },
        "Fatal: Collection overflow");
}

TEST(Collection, InsertAtBounds) {
    cCollection c(5, 5);
    c.insertAt(0, new tItem(1));
    // An index equal to count appends; one more than that is already out of range.
    c.insertAt(c.count, new tItem(2));
    EXPECT_EQ(c.at<tItem>(1)->id, 2);
    EXPECT_FATAL(c.insertAt(c.count + 1, nullptr), "Fatal: Collection index out of range");
    EXPECT_FATAL(c.insertAt(-1, nullptr), "Collection index out of range");
}

TEST(Collection, IndexChecks) {
    cCollection c(5, 5);
    tItem stranger(9);
    c.insert(new tItem(1));
    EXPECT_FATAL(c.itemAt(1), "Collection index out of range");
    EXPECT_FATAL(c.itemAt(-1), "Collection index out of range");
    // An item that was never inserted ends in the same fatal error as a bad index.
    EXPECT_FATAL(c.remove(&stranger), "Collection index out of range");
}

TEST(Collection, IndexOfFindsLowerOfTwo) {
    cCollection c(5, 5);
    int a = 0, b = 0;
    c.insert(&b);
    c.insert(&a);
    c.insert(&a);
    EXPECT_EQ(c.indexOf(&a), 1);
    EXPECT_EQ(c.indexOf(nullptr), -1);
    c.count = 0;  // the ints are not objects: leave them alone
}

TEST(Collection, SetLimitNeverBelowCount) {
    cCollection c(5, 5);
    for (int i = 0; i < 3; ++i) c.insert(new tItem(i));
    c.setLimit(0);
    EXPECT_EQ(c.limit, 3);
    EXPECT_EQ(c.at<tItem>(2)->id, 2);
}

TEST(Collection, DisposeAllInIndexOrder) {
    std::vector<int> order;
    // The inner scope destroys the collection while disposals are still recorded, so an item
    // reported again by its destructor would show as an extra id.
    disposed = &order;
    {
        cCollection c(5, 5);
        c.disposeAll();
        EXPECT_TRUE(order.empty());
        for (int i = 0; i < 5; ++i) c.insert(new tItem(i));
        c.disposeAll();
        EXPECT_EQ(c.count, 0);
    }
    disposed = nullptr;
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Collection, RemoveKeepsItemDisposeFreesIt) {
    std::vector<int> order;
    disposed = &order;
    cCollection c(5, 5);
    auto* a = new tItem(1);
    auto* b = new tItem(2);
    c.insert(a);
    c.insert(b);
    c.remove(a);
    EXPECT_TRUE(order.empty());
    c.dispose(b);
    EXPECT_EQ(order, (std::vector<int>{2}));
    EXPECT_EQ(c.count, 0);
    // After remove the collection no longer owns the item, so the test has to free it.
    destroy(a);
    disposed = nullptr;
}

TEST(StringCollection, OwnsTexts) {
    cStringCollection c(100, 100);
    c.insert(newString("ARTICLES\\a.htm"));
    c.insert(newString("ARTICLES\\b.htm"));
    EXPECT_STREQ(c.textAt(1), "ARTICLES\\b.htm");
    // Disposing of index 0 moves the later text down by one.
    c.disposeAt(0);
    EXPECT_STREQ(c.textAt(0), "ARTICLES\\b.htm");
}

struct tCounter : cObject {
    int calls = 0;
    void idle() override { ++calls; }
};

TEST(IdlePacing, PriorityTwoWithInputWaiting) {
    tCounter o;
    o.idlePriority = 2;
    std::vector<int> callsAfter;
    for (int tick = 0; tick < 12; ++tick) {
        o.idleTick(true);
        callsAfter.push_back(o.calls);
    }
    // With input waiting, priority 2 gives two calls in every six ticks, and they are the last
    // two: ticks 5 and 6, then 11 and 12.
    EXPECT_EQ(callsAfter, (std::vector<int>{0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 3, 4}));
}

TEST(IdlePacing, EdgesOfPriority) {
    struct tCase {
        int priority;
        bool input;
        int expected;
    };
    // With input waiting, priority 0 gets no call and 6 or more gets one on every tick; without
    // input even priority 0 runs each time.
    for (tCase c : {tCase{0, true, 0}, tCase{6, true, 12}, tCase{9, true, 12}, tCase{0, false, 12}}) {
        tCounter o;
        o.idlePriority = c.priority;
        for (int i = 0; i < 12; ++i) o.idleTick(c.input);
        EXPECT_EQ(o.calls, c.expected) << "priority " << c.priority << " input " << c.input;
    }
}

}  // namespace
