// The reading state's file text and its limits, in this process.
#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "app/continuestate.h"

namespace {

// Checks in memory that a reading state survives being formatted and parsed, that the text is
// refused when a leading line is missing, and that trimming an overlong history keeps the page
// being shown. The history used here holds a repeated page, a space and a byte outside ASCII.
TEST(ReadingStateText, ComesBackAsItWasWritten) {
    tReadingState state;
    state.section = cmIviews;
    state.history = {"ARTICLES\\iview.#00", "ARTICLES\\caf\xE9 page.htm", "ARTICLES\\iview.#00"};
    state.index = 1;
    state.scroll = 4321;
    const std::string text = formatReadingState(state, 0x0123456789ABCDEFull);
    tReadingState back;
    std::string issue;
    ASSERT_TRUE(parseReadingState(text, back, issue)) << text;
    // The leading zero is kept: the hash is written as 16 lower case digits.
    EXPECT_EQ(issue, "0123456789abcdef");
    EXPECT_EQ(back.section, state.section);
    EXPECT_EQ(back.history, state.history);
    EXPECT_EQ(back.index, state.index);
    EXPECT_EQ(back.scroll, state.scroll);
    // Each of the five lines before the pages is needed.
    size_t at = 0;
    for (int line = 0; line < 5; ++line) {
        const size_t next = text.find('\n', at) + 1;
        // Cut from the full text in each round, so exactly one line is missing at a time.
        const std::string without = text.substr(0, at) + text.substr(next);
        EXPECT_FALSE(parseReadingState(without, back, issue)) << without;
        at = next;
    }
}

TEST(ReadingStateText, LongHistoryIsCutFromItsOldEnd) {
    tReadingState state;
    state.section = cmEditor;
    for (size_t i = 0; i < maxStateHistory + 5; ++i) state.history.push_back("P" + std::to_string(i));
    // Points at the newest entry, so the five oldest, P0 to P4, can go.
    state.index = static_cast<int32_t>(maxStateHistory + 4);
    tReadingState late = state;
    trimReadingState(late);
    EXPECT_EQ(late.history.size(), maxStateHistory);
    EXPECT_EQ(late.history.front(), "P5");
    EXPECT_EQ(late.history[static_cast<size_t>(late.index)], "P" + std::to_string(maxStateHistory + 4));
    // Shown near the old end: the page stays, the newest entries go instead.
    tReadingState early = state;
    early.index = 2;
    trimReadingState(early);
    EXPECT_EQ(early.history.size(), maxStateHistory);
    EXPECT_EQ(early.history[static_cast<size_t>(early.index)], "P2");
}

}  // namespace
