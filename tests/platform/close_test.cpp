// Close requests (signals, the end of a script) and the guards that keep a
// headless run from hanging.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/process.h"

namespace {

namespace headless = platform::headless;

// In a death test's child: the platform as the program starts it, headless,
// with the script text (none when empty).
void startAsTheProgram(const std::string& scriptText) {
    setenv("KELMO_PLATFORM", "headless", 1);
    unsetenv("KELMO_TIME");
    unsetenv("KELMO_SCRIPT");
    if (!scriptText.empty()) {
        static process::tTempDir dir;
        dir.write("s.txt", scriptText);
        setenv("KELMO_SCRIPT", dir.file("s.txt").c_str(), 1);
    }
    platform::init();
}

TEST(CloseRequestDeathTest, SignalIsAltXAndASecondOneEndsTheProcess) {
    EXPECT_EXIT(
        {
            startAsTheProgram("wait 100000\n");
            std::raise(SIGTERM);
            if (!platform::keyWaiting()) std::_Exit(7);
            if (platform::keyRead() != 0 || platform::keyRead() != 0x2D) std::_Exit(8);
            std::raise(SIGINT);
            std::_Exit(9);
        },
        testing::ExitedWithCode(1), "");
}

// The terminal closing is a close request as SIGTERM is: the program's own
// shut-down runs instead of the process dying of the signal.
TEST(CloseRequestDeathTest, HangUpIsAltXAsTerminationIs) {
    EXPECT_EXIT(
        {
            startAsTheProgram("wait 100000\n");
            std::raise(SIGHUP);
            if (!platform::keyWaiting()) std::_Exit(7);
            if (platform::keyRead() != 0 || platform::keyRead() != 0x2D) std::_Exit(8);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(CloseRequestDeathTest, SignalAfterTheScriptsEndEndsTheProcess) {
    EXPECT_EXIT(
        {
            startAsTheProgram("");
            if (!platform::keyWaiting()) std::_Exit(7);  // the end of the (empty) script asked first
            std::raise(SIGINT);
            std::_Exit(9);
        },
        testing::ExitedWithCode(1), "");
}

TEST(CloseRequestDeathTest, ProgramThatGoesOnAfterTheCloseRequestIsEnded) {
    EXPECT_EXIT(
        {
            std::string error;
            headless::startScript("t.txt", "", error);
            // Reads the Alt-X, then goes on polling as if nothing had happened.
            for (;;) {
                int x = 0;
                int y = 0;
                uint16_t b;
                if (platform::keyWaiting()) platform::keyRead();
                platform::mouseState(x, y, b);
            }
        },
        testing::ExitedWithCode(3), "^kelmo: the program did not end after the close request\n$");
}

TEST(CloseRequestDeathTest, ProgramThatNeverTakesTheScriptsInputIsEnded) {
    EXPECT_EXIT(
        {
            std::string error;
            headless::startScript("t.txt", "wait 2\n# never read\nkey a\n", error);
            for (;;) {
                int x = 0;
                int y = 0;
                uint16_t b;
                platform::mouseState(x, y, b);
            }
        },
        testing::ExitedWithCode(3), "^t.txt:3: the program stopped taking the script's input\n$");
}

TEST(CloseRequest, WaitsForRoomInAFullBuffer) {
    std::string error;
    ASSERT_TRUE(headless::startScript("t.txt", "", error));
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(headless::queueKey(static_cast<uint8_t>('a' + i), 0));
    std::string keys;
    while (platform::keyWaiting() && keys.size() < 40) {
        const int c = platform::keyRead();
        keys += c == 0 ? "<" + std::to_string(platform::keyRead()) + ">" : std::string(1, static_cast<char>(c));
    }
    EXPECT_EQ(keys, "abcdefghijklmnop<45>");
    headless::start();
}

}  // namespace
