// Every program the tests run keeps its reading state in a folder of the test
// run, never under the real home: XDG_STATE_HOME is set for this process (and
// so for its children) to a fresh temporary folder, removed at the end.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

struct tStateHome {
    std::string dir;
    tStateHome() {
        char name[] = "/tmp/kelmo-tests-state-XXXXXX";
        if (mkdtemp(name)) {
            dir = name;
            setenv("XDG_STATE_HOME", name, 1);
        } else {
            // No folder of our own: a relative value makes the reader keep no state.
            setenv("XDG_STATE_HOME", "unused", 1);
            setenv("HOME", "unused", 1);
        }
    }
    ~tStateHome() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

const tStateHome stateHome;

}  // namespace
