// Log lines and console reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "core/log.h"
#include "graphics/display.h"
#include "platform/headless/headless.h"
#include "support/fatal.h"
#include "support/process.h"

namespace {

TEST(Log, LinesEndInCrLfAndNothingElse) {
    process::tTempDir dir;
    std::string path = dir.file("kelmo.log");
    logOpen(path.c_str());
    logLine("kelmo.dat opened");
    // An empty line is still written, as a bare CR LF.
    logLine("");
    // Flushed at once: on disk before the file is closed.
    EXPECT_EQ(dir.read("kelmo.log"), "kelmo.dat opened\r\n\r\n");
    logClose();
    EXPECT_EQ(dir.read("kelmo.log"), "kelmo.dat opened\r\n\r\n");
}

TEST(Log, OpenTruncates) {
    process::tTempDir dir;
    dir.write("kelmo.log", "old contents");
    logOpen(dir.file("kelmo.log").c_str());
    logClose();
    EXPECT_EQ(dir.read("kelmo.log"), "");
}

TEST(Log, LinesWithoutAnOpenLogGoNowhere) {
    // No log is open from here on, whatever ran before.
    logClose();
    logLine("dropped");  // no handle: nothing happens
    process::tTempDir dir;
    // The directory does not exist, so the open fails and must leave no handle behind: the line
    // and the close after it do nothing.
    logOpen((dir.path() + "/missing/kelmo.log").c_str());  // cannot be opened
    logLine("dropped too");
    logClose();
    EXPECT_FALSE(dir.exists("missing"));
}

TEST(Report, ErrorInTextModePrintsAndReturns) {
    testing::internal::CaptureStdout();
    reportError("disk full");
    // Reached only if reportError returns, as it must in text mode.
    reportWarning("low memory");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Error: disk full\nWarning: low memory\n");
}

TEST(Report, FatalEndsWith255InTextMode) { EXPECT_FATAL(reportFatal("Collection overflow"), "^Fatal: Collection overflow\n$"); }

TEST(Report, ErrorInGraphicsModeRestoresTextModeAndEnds) {
    // Death tests match stderr, but the report goes to stdout, so the child joins the two, after a
    // flush that keeps earlier buffered text out of the match. Exit code 7 would mean graphics
    // mode was never entered.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(2, 1);
            platform::headless::start();
            openDisplay(vmMode640);
            if (!isGraphicsMode()) std::_Exit(7);
            reportError("broken");
        },
        testing::ExitedWithCode(255), "^Error: broken\n$");
}

TEST(Report, JoinedFatalTextIsCutAt255) {
    std::string detail(400, 'x');
    // The prefix takes 30 characters, which leaves 225 of the 400 x's. The "Fatal: " in front is
    // not counted in the 255.
    std::string expected = "Unable to open archive file - " + std::string(255 - 30, 'x');
    EXPECT_FATAL(reportFatal("Unable to open archive file - ", detail.c_str()), "^Fatal: " + expected + "\n$");
}

TEST(Report, FatalHandlerTakesThePlaceOfTheConsoleLine) {
    // The handler gets the joined text without "Fatal: " or a line end, and its exit code 9
    // replaces 255. It is set in the child process only, so other tests are unaffected. In the
    // pattern, the dot after FONTS matches the backslash.
    EXPECT_EXIT(
        {
            setFatalHandler([](const char* text) {
                std::fprintf(stderr, "handled <%s>", text);
                std::_Exit(9);
            });
            reportFatal("Unable to open archive file - ", "FONTS\\x.sft");
        },
        testing::ExitedWithCode(9), "^handled <Unable to open archive file - FONTS.x.sft>$");
}

}  // namespace
