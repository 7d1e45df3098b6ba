// Blocks that are about to be written all over: any size, writable from end
// to end, zeros where asked for even on memory used before, and freed with
// freeWritten. The large ones lie in whole huge pages, which is what lets
// the system map them with huge pages, and share them while they fit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/address_sanitizer.h"
#include "platform/platform.h"
#include "support/cases.h"

namespace {

struct tWrittenCase : testcases::tNamedCase {
    size_t bytes;
    bool large;
};

class AllocateWritten : public testing::TestWithParam<tWrittenCase> {};

TEST_P(AllocateWritten, GivesAWholeBlockThatStartsAsZerosWhenAsked) {
    const tWrittenCase& c = GetParam();
    // Twice over: the second block may be the first one's memory again.
    for (int round = 0; round < 2; ++round) {
        auto* block = static_cast<uint8_t*>(platform::allocateWritten(c.bytes, 1, true));
        ASSERT_NE(block, nullptr);
        size_t nonZero = 0;
        for (size_t i = 0; i < c.bytes; ++i) nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u) << "round " << round;
        if (c.large) {
            // Alone, a large block starts its own huge page.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2u << 20), 0u);
        }
        std::memset(block, 0xA5, c.bytes);
        platform::freeWritten(block);
    }
}

TEST_P(AllocateWritten, GivesAWritableBlockWithoutZeroing) {
    const tWrittenCase& c = GetParam();
    auto* block = static_cast<uint8_t*>(platform::allocateWritten(c.bytes, 1, false));
    ASSERT_NE(block, nullptr);
    for (size_t i = 0; i < c.bytes; ++i) block[i] = static_cast<uint8_t>(i * 7);
    size_t wrong = 0;
    for (size_t i = 0; i < c.bytes; ++i) wrong += block[i] != static_cast<uint8_t>(i * 7);
    EXPECT_EQ(wrong, 0u);
    platform::freeWritten(block);
}

constexpr size_t frameBytes = 800 * 600 * 2;
constexpr uintptr_t hugePage = 2u << 20;

uintptr_t hugePageOf(const void* p) { return reinterpret_cast<uintptr_t>(p) / hugePage; }

TEST(AllocateWrittenSharing, TwoFramesShareOneHugePageAndAThirdStartsAnother) {
    auto* frame = static_cast<uint8_t*>(platform::allocateWritten(frameBytes / 2, 2, true));
    auto* buffer = static_cast<uint8_t*>(platform::allocateWritten(frameBytes / 2, 2, true));
    auto* third = static_cast<uint8_t*>(platform::allocateWritten(frameBytes, 1, false));
    ASSERT_TRUE(frame && buffer && third);
    EXPECT_EQ(hugePageOf(frame), hugePageOf(buffer + frameBytes - 1));
    EXPECT_GE(buffer, frame + frameBytes);
    EXPECT_NE(hugePageOf(third), hugePageOf(frame));
    // Writing one to its last byte leaves the others as they were.
    std::memset(frame, 0x11, frameBytes);
    std::memset(third, 0x33, frameBytes);
    size_t touched = 0;
    for (size_t i = 0; i < frameBytes; ++i) touched += buffer[i] != 0;
    EXPECT_EQ(touched, 0u);
    platform::freeWritten(frame);
    platform::freeWritten(buffer);
    platform::freeWritten(third);
}

TEST(AllocateWrittenSharing, MemoryGivenBackIsZeroAgainWhenAskedAndTheLastBlockMakesRoom) {
    auto* kept = static_cast<uint8_t*>(platform::allocateWritten(frameBytes, 1, false));
    auto* first = static_cast<uint8_t*>(platform::allocateWritten(frameBytes, 1, false));
    ASSERT_TRUE(kept && first);
    std::memset(kept, 0x5A, frameBytes);
    std::memset(first, 0xA5, frameBytes);
    // The block above `kept` is given back: the next one takes its place,
    // and starts as zeros although the memory was written.
    platform::freeWritten(first);
    auto* again = static_cast<uint8_t*>(platform::allocateWritten(frameBytes, 1, true));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first);
    size_t nonZero = 0;
    for (size_t i = 0; i < frameBytes; ++i) nonZero += again[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    size_t changed = 0;
    for (size_t i = 0; i < frameBytes; ++i) changed += kept[i] != 0x5A;
    EXPECT_EQ(changed, 0u);
    platform::freeWritten(kept);
    platform::freeWritten(again);
}

// The regions are the program's own mappings, which AddressSanitizer does not
// watch by itself: the bytes outside the blocks given out are marked for it.
TEST(AllocateWrittenSharing, AByteWrittenPastALargeBlockIsCaughtUnderAddressSanitizer) {
#ifdef KELMO_ASAN
    EXPECT_DEATH(
        {
            auto* block = static_cast<volatile uint8_t*>(platform::allocateWritten(frameBytes, 1, false));
            block[frameBytes] = 1;
        },
        "use-after-poison");
#else
    GTEST_SKIP() << "only an AddressSanitizer build can tell";
#endif
}

TEST(AllocateWrittenSharing, TakesHeapBlocksAndNullToo) {
    platform::freeWritten(nullptr);
    // A picture whose pixels came from malloc is freed the same way.
    void* heap = std::malloc(frameBytes);
    ASSERT_NE(heap, nullptr);
    platform::freeWritten(heap);
}

TEST(AllocateWrittenSize, ThatDoesNotFitGivesNothing) {
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX / 2 + 1, 2, true), nullptr);
    EXPECT_EQ(platform::allocateWritten(SIZE_MAX, SIZE_MAX, false), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AllocateWritten,
    testing::Values(tWrittenCase{"nothing", 0, false}, tWrittenCase{"one byte", 1, false},
                    tWrittenCase{"a page and a bit", 4097, false},
                    tWrittenCase{"just under half a megabyte", 512 * 1024 - 2, false},
                    tWrittenCase{"half a megabyte", 512 * 1024, true},
                    tWrittenCase{"an 800 x 600 frame", 800 * 600 * 2, true},
                    tWrittenCase{"a 1024 x 768 picture", 1024 * 768 * 2, true},
                    tWrittenCase{"a huge page and a byte", (2u << 20) + 1, true}),
    [](const testing::TestParamInfo<tWrittenCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
