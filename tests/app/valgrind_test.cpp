// One headless run through every screen under valgrind's memcheck: no
// invalid access, no use of unset memory, nothing definitely lost.
#include <gtest/gtest.h>

#include <string>

#include "app/app_run.h"
#include "platform/sound_support.h"
#include "support/required_tool.h"

namespace {

using namespace apptest;

std::string click(int x, int y, const char* button = "left") {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\nclick " + button + "\nwait 50\n";
}
std::string clickIn(cRect r) { return click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TEST(Valgrind, EveryScreenWithoutMemoryErrorsOrLeaks) {
#ifdef KELMO_SANITIZE
    GTEST_SKIP() << "valgrind cannot run a program built with the address sanitizer";
#endif
    REQUIRE_TOOL("valgrind");
    if (!tTestIssue::available()) GTEST_SKIP() << "the build has not made the issue's pictures and fonts";
    tTestIssue dir;
    dir.write("kelmo#1.it", soundtest::beepModule({}));
    dir.write("kelmo#2.it", soundtest::beepModule({}));
    const tLayout L(800, 600);
    const std::string back = click(20, 30), forward = click(60, 30);
    const std::string script = "wait 100\n" +
                               // The editor: a page link, back, forward, to the menu.
                               clickIn(L.menuButton(1)) + click(20, 46) + back + forward + clickIn(L.toMain()) +
                               // The articles: contents and page links, the reading keys, the credits.
                               clickIn(L.menuButton(2)) + click(L.R - 110, 50) + "key down\nkey pgdn\nwheel up\n" +
                               back + click(20, 46) + "key n\nwait 50\nkey k\nwait 50\n" + click(300, 500, "right") +
                               // The iviews with the credits closed by a click; the chartz by the right button.
                               clickIn(L.menuButton(3)) + "key n\nwait 50\n" + click(L.credits().left + 150, L.credits().top + 184) +
                               clickIn(L.toMain()) + clickIn(L.menuButton(4)) + click(300, 500, "right") +
                               // The music keys, the credits over the menu, and the end.
                               "key 2\nwait 100\nkey 1\nwait 100\nkey n\nwait 50\nkey k\nsnap last.png\nkey alt-x\n";
    dir.write("script.txt", script);
    process::tOptions options;
    options.cwd = dir.path();
    options.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("script.txt")},
                   {"KELMO_AUDIO_OUT", dir.file("out.wav")}};
    options.unset = {"IMSSETUP", "KELMO_TIME"};
    options.timeoutSeconds = 600;
    const process::tResult r = process::run({"valgrind", "--error-exitcode=99", "--leak-check=full",
                                             "--errors-for-leak-kinds=definite", "--show-leak-kinds=definite",
                                             "--track-origins=yes", "-q", KELMO_BINARY},
                                            options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\nThank you for reading Kelmo...\n");
    EXPECT_TRUE(dir.exists("last.png")) << "the run did not get through its script";
}

}  // namespace
