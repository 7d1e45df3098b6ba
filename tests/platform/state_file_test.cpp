// The state folder's small files: made with their folders, written whole or
// not at all, and read only when they are regular files of a bounded size.
#include "platform/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// XDG_STATE_HOME and HOME as a case sets them, put back afterwards.
class tStateHome {
public:
    // A nullopt unsets the variable instead of leaving it alone, so a value from the environment
    // the tests were started in cannot reach the code under test.
    tStateHome(const std::optional<std::string>& state, const std::optional<std::string>& home) {
        set("XDG_STATE_HOME", state, savedState);
        set("HOME", home, savedHome);
    }
    // Runs as well when an ASSERT leaves the test body early, so the next case starts from the
    // original environment.
    ~tStateHome() {
        restore("XDG_STATE_HOME", savedState);
        restore("HOME", savedHome);
    }

private:
    // The old value is copied into a string before the change, because setenv may invalidate the
    // pointer getenv returned. If the variable was not set, `saved` stays empty, and restore()
    // then unsets it again. An empty string is set as such and is not the same as unset.
    static void set(const char* name, const std::optional<std::string>& value, std::optional<std::string>& saved) {
        if (const char* old = std::getenv(name)) saved = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    static void restore(const char* name, const std::optional<std::string>& saved) {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    std::optional<std::string> savedState, savedHome;
};

// What a folder holds, sorted: a folder's name ends in "/", a link's in "@".
std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    // With the error code the iterator does not throw on a folder that cannot be opened: it is at
    // its end at once and the list is empty. The ENOTDIR cases, where the folder's path is missing
    // or a plain file, expect exactly that.
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        std::string name = e.path().filename().string();
        // Asked before is_directory(), which follows links: a link to a folder would otherwise be
        // listed as a folder.
        if (e.is_symlink())
            name += "@";
        else if (e.is_directory())
            name += "/";
        names.push_back(name);
    }
    // The iterator gives no fixed order, while the tests compare the lists element by element.
    // Expected lists must therefore be in sorted order too, "f.txt" before "f.txt.tmp123/".
    std::sort(names.begin(), names.end());
    return names;
}

// For process 123 this is "f.txt.tmp123". The cases that occupy the name depend on the writer, in
// this same process, choosing the same one.
std::string temporaryName() { return "f.txt.tmp" + std::to_string(::getpid()); }

constexpr const char* newText = "smooth\n";

struct tWriteCase {
    const char* what;
    const char* stateHome;                       // under the test's folder; none: unset
    std::function<void(const process::tTempDir&)> before;  // what stands there first
    int error;                                   // 0: written
    std::vector<std::string> kelmo;              // what stateHome/kelmo holds after
    const char* oldText;                         // f.txt's bytes after a failure, if it is a file
};
// GoogleTest finds this by argument type and prints the case's label in its messages, instead of
// the struct's raw bytes.
void PrintTo(const tWriteCase& c, std::ostream* os) { *os << c.what; }

class StateFileWrite : public testing::TestWithParam<tWriteCase> {};

TEST_P(StateFileWrite, IsWholeOrNotAtAll) {
    const tWriteCase& c = GetParam();
    process::tTempDir root;
    if (c.before) c.before(root);
    std::optional<std::string> state;
    if (c.stateHome) state = root.file(c.stateHome);
    // HOME is unset in every case, so a case without a state home has nothing to fall back on and
    // must end in ENOENT. Declared after `root`, this object puts the variables back before the
    // temporary folder object is destroyed.
    tStateHome place(state, std::nullopt);
    // No errno value is -1, so a failing call that does not set the error is noticed below.
    int error = -1;
    const bool written = platform::writeStateFile("f.txt", newText, &error);
    EXPECT_EQ(written, c.error == 0);
    if (c.error) {
        EXPECT_EQ(error, c.error) << std::strerror(error);
    }
    // Only the link case makes this file. It is checked whether or not the write succeeded.
    if (root.exists("victim")) {
        EXPECT_EQ(root.read("victim"), "victim\n") << "a link was followed";
    }
    if (!c.stateHome) return;
    const std::string kelmo = root.file(std::string(c.stateHome) + "/kelmo");
    // Compared after failures too: a temporary file left behind would show up as an extra entry.
    EXPECT_EQ(entries(kelmo), c.kelmo);
    if (written) {
        EXPECT_EQ(process::readFile(kelmo + "/f.txt"), newText);
        struct stat st {};
        ASSERT_EQ(::stat((kelmo + "/f.txt").c_str(), &st), 0);
        // The mask removes the file type bits, leaving the permissions: read and write for the
        // owner, nothing for others. stat() follows links, but the listing above would already
        // have shown a link as "f.txt@".
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    } else if (c.oldText) {
        EXPECT_EQ(process::readFile(kelmo + "/f.txt"), c.oldText);
    }
}

void makeKelmo(const process::tTempDir& root) { fs::create_directories(root.file("s/kelmo")); }

INSTANTIATE_TEST_SUITE_P(
    Table, StateFileWrite,
    testing::Values(
        tWriteCase{"the missing folders are made", "deep/er", nullptr, 0, {"f.txt"}, nullptr},
        tWriteCase{"an old file is replaced whole", "s",
                   [](const process::tTempDir& root) {
                       makeKelmo(root);
                       // Longer than newText, so writing over it without cutting it off would
                       // leave a tail and fail the comparison of the contents.
                       root.write("s/kelmo/f.txt", "pixel-perfect and more\n");
                   },
                   0, {"f.txt"}, nullptr},
        tWriteCase{"a link at the temporary name is not followed", "s",
                   [](const process::tTempDir& root) {
                       makeKelmo(root);
                       root.write("victim", "victim\n");
                       fs::create_symlink(root.file("victim"), root.file("s/kelmo/" + temporaryName()));
                   },
                   0, {"f.txt"}, nullptr},
        tWriteCase{"a file stands where the folder would", "s",
                   [](const process::tTempDir& root) {
                       fs::create_directories(root.file("s"));
                       root.write("s/kelmo", "a file\n");
                   },
                   ENOTDIR, {}, nullptr},
        tWriteCase{"a file stands above the folder", "blocker/s",
                   [](const process::tTempDir& root) { root.write("blocker", "a file\n"); }, ENOTDIR, {}, nullptr},
        tWriteCase{"a folder stands at the file's name", "s",
                   [](const process::tTempDir& root) { fs::create_directories(root.file("s/kelmo/f.txt")); },
                   EISDIR, {"f.txt/"}, nullptr},
        tWriteCase{"the temporary name is taken by a folder", "s",
                   [](const process::tTempDir& root) {
                       // The folder in the way must survive and the old file must keep its bytes,
                       // so both are in the expected list and "old\n" is compared.
                       fs::create_directories(root.file("s/kelmo/" + temporaryName()));
                       root.write("s/kelmo/f.txt", "old\n");
                   },
                   EEXIST, {"f.txt", temporaryName() + "/"}, "old\n"},
        tWriteCase{"no variable names a folder", nullptr, nullptr, ENOENT, {}, nullptr}));

// The reading side: the file as it is, or nothing.
struct tReadCase {
    const char* what;
    std::function<void(const process::tTempDir&)> before;  // in the test's folder, the state home
    bool read;
};
void PrintTo(const tReadCase& c, std::ostream* os) { *os << c.what; }

constexpr size_t readLimit = 16;

class StateFileRead : public testing::TestWithParam<tReadCase> {};

TEST_P(StateFileRead, TakesOnlyARegularFileOfBoundedSize) {
    const tReadCase& c = GetParam();
    process::tTempDir root;
    // Made before the case's own setup, so that "no file" tests an existing but empty folder.
    fs::create_directories(root.file("kelmo"));
    if (c.before) c.before(root);
    tStateHome place(root.path(), std::nullopt);
    // Not empty on purpose: for the empty file, a call that returned true without touching `text`
    // would leave "before" here and fail.
    std::string text = "before";
    // A FIFO that the call waited on would hold the test until ctest's timeout.
    EXPECT_EQ(platform::readStateFile("f.txt", text, readLimit), c.read);
    if (c.read) {
        EXPECT_EQ(text, process::readFile(root.file("kelmo/f.txt")));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StateFileRead,
    testing::Values(
        tReadCase{"a file at the limit",
                  [](const process::tTempDir& root) { root.write("kelmo/f.txt", std::string(readLimit, 'x')); }, true},
        tReadCase{"an empty file", [](const process::tTempDir& root) { root.write("kelmo/f.txt", ""); }, true},
        tReadCase{"one byte over the limit",
                  [](const process::tTempDir& root) { root.write("kelmo/f.txt", std::string(readLimit + 1, 'x')); },
                  false},
        tReadCase{"no file", nullptr, false},
        tReadCase{"a link to a file",
                  [](const process::tTempDir& root) {
                      // Seven bytes, well within the limit of 16, so the refusal can only come
                      // from the link and not from the size.
                      root.write("elsewhere", "smooth\n");
                      fs::create_symlink(root.file("elsewhere"), root.file("kelmo/f.txt"));
                  },
                  false},
        tReadCase{"a FIFO",
                  [](const process::tTempDir& root) {
                      // Nothing opens the writing end, so a plain blocking open for reading would
                      // never return.
                      ASSERT_EQ(::mkfifo(root.file("kelmo/f.txt").c_str(), 0600), 0);
                  },
                  false},
        tReadCase{"a folder", [](const process::tTempDir& root) { fs::create_directories(root.file("kelmo/f.txt")); },
                  false}));

// The folder: XDG_STATE_HOME's when it is absolute, else HOME's
// .local/state, else none (a relative path is not used).
struct tFolderCase {
    // Optional, since unset and empty are separate inputs: the table has a row for each, and both
    // fall through to HOME.
    std::optional<std::string> state, home;
    const char* folder;
};
void PrintTo(const tFolderCase& c, std::ostream* os) {
    *os << "XDG_STATE_HOME=" << c.state.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
}

class StateFolder : public testing::TestWithParam<tFolderCase> {};

// "kelmo" is appended to the state home itself, but ".local/state/kelmo" to HOME. With "s" and
// "/h" the relative first value is passed over and the result is "/h/.local/state/kelmo"; with "s"
// and "h" neither counts and the result is empty.
TEST_P(StateFolder, ComesFromTheAbsoluteVariable) {
    const tFolderCase& c = GetParam();
    tStateHome place(c.state, c.home);
    EXPECT_EQ(platform::stateFolder(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Table, StateFolder,
                         testing::Values(tFolderCase{"/s", "/h", "/s/kelmo"},
                                         tFolderCase{std::nullopt, "/h", "/h/.local/state/kelmo"},
                                         tFolderCase{"s", "/h", "/h/.local/state/kelmo"},
                                         tFolderCase{"", "/h", "/h/.local/state/kelmo"},
                                         tFolderCase{"s", "h", ""},
                                         tFolderCase{std::nullopt, std::nullopt, ""}));

}  // namespace
