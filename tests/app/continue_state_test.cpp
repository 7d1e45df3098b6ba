// The reading state's file text and its limits, and its file beside the
// archive the reader has open, in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/commands.h"
#include "app/continuestate.h"
#include "support/fixtures.h"
#include "support/process.h"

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

// The state folder under a folder of the test's own, and the current folder
// the archive's, for the life of the object.
class tStatePlace {
public:
    explicit tStatePlace(const std::string& archivePath) {
        const char* old = std::getenv("XDG_STATE_HOME");
        if (old) savedState = old;
        ::setenv("XDG_STATE_HOME", home.path().c_str(), 1);
        savedCwd = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(archivePath).parent_path());
    }
    ~tStatePlace() {
        std::filesystem::current_path(savedCwd);
        if (savedState)
            ::setenv("XDG_STATE_HOME", savedState->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }
    std::string file(uint64_t hash) const { return home.path() + "/kelmo/" + stateFileName(hash); }
    process::tTempDir home;

private:
    std::optional<std::string> savedState;
    std::filesystem::path savedCwd;
};

const std::vector<fixture::tMember> editorIssue = {{"ARTICLES\\blank2.htm", "<a href=\"editor.htm\">E</a>"},
                                                   {"ARTICLES\\editor.htm", "<title>Editorial</title>one"}};

tReadingState editorState() {
    tReadingState state;
    state.section = cmEditor;
    state.history = {"ARTICLES\\editor.htm"};
    return state;
}

// Another issue renamed over kelmo.dat while the reader has the first one
// open: the state is the open issue's, under its hash.
TEST(ReadingStateFile, BelongsToTheArchiveTheReaderHasOpen) {
    fixture::tArchive open(editorIssue);
    uint64_t openHash = 0, otherHash = 0;
    ASSERT_TRUE(hashFile(open.path.c_str(), openHash));
    tStatePlace place(open.path);
    std::vector<fixture::tMember> other = editorIssue;
    other[1].data += " and two";
    const std::string otherPath = open.path + ".new";
    {
        process::tTempDir scratch;
        scratch.write("kelmo.dat", fixture::archive(other));
        ASSERT_TRUE(hashFile(scratch.file("kelmo.dat").c_str(), otherHash));
        std::filesystem::copy_file(scratch.file("kelmo.dat"), otherPath);
    }
    ASSERT_NE(openHash, otherHash);
    std::filesystem::rename(otherPath, open.path);

    std::string why;
    ASSERT_TRUE(writeReadingState(editorState(), why)) << why;
    EXPECT_TRUE(std::filesystem::exists(place.file(openHash)));
    EXPECT_FALSE(std::filesystem::exists(place.file(otherHash)));
    tReadingState back;
    EXPECT_TRUE(readReadingState(back));
    EXPECT_EQ(back.history, editorState().history);
}

// A link at the state file's name is not followed; the file itself is read.
TEST(ReadingStateFile, ALinkAtItsNameIsNoState) {
    fixture::tArchive open(editorIssue);
    uint64_t hash = 0;
    ASSERT_TRUE(hashFile(open.path.c_str(), hash));
    tStatePlace place(open.path);
    std::string why;
    ASSERT_TRUE(writeReadingState(editorState(), why)) << why;
    tReadingState back;
    ASSERT_TRUE(readReadingState(back));
    std::filesystem::rename(place.file(hash), place.home.file("elsewhere.txt"));
    std::filesystem::create_symlink(place.home.file("elsewhere.txt"), place.file(hash));
    EXPECT_FALSE(readReadingState(back));
}

}  // namespace
