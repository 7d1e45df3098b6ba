// The changed parts of the frame that the window uploads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dirty_region.h"

namespace {

using platform::cDirtyRegion;
using platform::tArea;

// Each area becomes "left,top-right,bottom", and the list is sorted as text, so the tests compare
// which areas are held and not the order the region keeps them in.
std::vector<std::string> areasOf(const cDirtyRegion& region) {
    std::vector<std::string> out;
    for (int i = 0; i < region.size(); ++i) {
        const tArea& a = region[i];
        out.push_back(std::to_string(a.left) + "," + std::to_string(a.top) + "-" + std::to_string(a.right) + "," +
                      std::to_string(a.bottom));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(DirtyRegion, KeepsApartWhatIsApartAndMergesWhatTouches) {
    cDirtyRegion r;
    r.add({0, 0, 9, 9});
    r.add({100, 100, 109, 109});
    EXPECT_EQ(areasOf(r), (std::vector<std::string>{"0,0-9,9", "100,100-109,109"}));
    // The merged area is the rectangle around both, so it also takes in pixels neither of them
    // drew, such as 15,0.
    r.add({5, 5, 20, 6});  // overlaps the first
    EXPECT_EQ(areasOf(r), (std::vector<std::string>{"0,0-20,9", "100,100-109,109"}));
    // Edges are inclusive: column 21 is the one right after 20, so the two share no pixel and
    // still become one.
    r.add({21, 0, 30, 0});  // touches it on the right
    EXPECT_EQ(areasOf(r), (std::vector<std::string>{"0,0-30,9", "100,100-109,109"}));
}

TEST(DirtyRegion, MergeThatReachesAnotherAreaTakesItIn) {
    cDirtyRegion r;
    r.add({0, 0, 9, 9});
    r.add({50, 0, 59, 9});
    r.add({5, 0, 52, 0});  // bridges both
    EXPECT_EQ(areasOf(r), (std::vector<std::string>{"0,0-59,9"}));
}

TEST(DirtyRegion, TooManyAreasBecomeOne) {
    cDirtyRegion r;
    // These two-pixel squares lie on a diagonal with eight pixels between them, so none merge and
    // the region is exactly full.
    for (int i = 0; i < cDirtyRegion::maxAreas; ++i) r.add({i * 10, i * 10, i * 10 + 1, i * 10 + 1});
    EXPECT_EQ(r.size(), cDirtyRegion::maxAreas);
    // One area too many collapses the lot into the rectangle around them. The expected corner
    // 200,300 holds only while the squares stay short of it, that is, up to a maxAreas of 20.
    r.add({200, 300, 200, 300});
    EXPECT_EQ(areasOf(r), (std::vector<std::string>{"0,0-200,300"}));
}

TEST(DirtyRegion, IgnoresEmptyRectanglesAndEmptiesOnClear) {
    cDirtyRegion r;
    r.add({5, 5, 4, 9});
    r.add({5, 5, 9, 4});
    EXPECT_TRUE(r.empty());
    // With inclusive edges, equal corners are one pixel; a rectangle is empty only when right <
    // left or bottom < top.
    r.add({1, 1, 1, 1});
    EXPECT_FALSE(r.empty());
    r.clear();
    EXPECT_TRUE(r.empty());
}

// What a backend keeps of a drawn rectangle: the part on its screen.
TEST(DirtyRegion, OnScreenKeepsOnlyThePartOnTheScreen) {
    struct tCase {
        tArea drawn;
        std::vector<std::string> kept;
    };
    const tCase cases[] = {
        {{10, 10, 20, 20}, {"10,10-20,20"}},
        {{-5, -3, 4, 2}, {"0,0-4,2"}},
        {{790, 590, 900, 700}, {"790,590-799,599"}},
        {{-1, -1, 800, 600}, {"0,0-799,599"}},
        {{800, 0, 810, 10}, {}},
        {{0, -20, 10, -1}, {}},
        {{5, 5, 4, 9}, {}},
    };
    for (const tCase& c : cases) {
        cDirtyRegion r;
        // The result must agree with what was kept: false when nothing of the rectangle is on the
        // screen, as for one starting at column 800, just past the last.
        EXPECT_EQ(r.addOnScreen(c.drawn, 800, 600), !c.kept.empty());
        EXPECT_EQ(areasOf(r), c.kept) << c.drawn.left << "," << c.drawn.top << "-" << c.drawn.right << ","
                                      << c.drawn.bottom;
    }
}

}  // namespace
