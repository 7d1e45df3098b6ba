// A short soak: a few thousand seeded random events through every section
// of the sample issue (or of the test's issue while the build has none), and
// the reader ends normally with its heap where the first minute left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/soak_events.h"
#include "faults/test_issue.h"
#include "support/process.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

// The sample issue when the build made it with its pages.
void writeIssue(const process::tTempDir& dir) {
    const fs::path sample = KELMO_MAGAZINE_DIR;
    const std::string dat = slurp(sample / "kelmo.dat");
    if (dat.find("ARTICLES\\") != std::string::npos) {
        dir.write("kelmo.dat", dat);
        for (const char* m : {"kelmo#1.it", "kelmo#2.it"})
            if (fs::exists(sample / m)) dir.write(m, slurp(sample / m));
        return;
    }
    tIssue::standard().writeTo(dir);
}

tResult run(const process::tTempDir& dir, const std::string& script) {
    writeIssue(dir);
    dir.write("soak.txt", script);
    tJob j;
    j.argv = {readerPath()};
    j.cwd = dir.path();
    j.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("soak.txt")}};
    j.timeoutMs = 120000;
    return runOne(j);
}

// The memory is noted in the same state (on the main menu, the first module
// freshly started) after the first minute and at the end of one run: the
// heap in use must not have grown, and the peak resident size not by more
// than a megabyte. (Peaks of two separate runs would not compare: they
// depend on where address randomisation put the libraries.)
TEST(Soak, ThousandsOfRandomEventsEndNormallyWithoutGrowingMemory) {
    const std::string full = soak::script({20261220, 3000, 30 * 60 * 1000});
    process::tTempDir dir;
    const tResult all = run(dir, soak::noted(full, 60 * 1000, dir.file("heap.txt")));
    ASSERT_NE(all.status, 124) << "the soak hung";
    ASSERT_EQ(all.signal, 0) << all.err;
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_EQ(all.out, "\nThank you for reading Kelmo...\n");
    EXPECT_EQ(all.err, "");
    std::istringstream notes(dir.read("heap.txt"));
    std::string word[4];
    uint64_t heap[2] = {}, peakKb[2] = {};
    notes >> word[0] >> heap[0] >> word[1] >> peakKb[0] >> word[2] >> heap[1] >> word[3] >> peakKb[1];
    ASSERT_EQ(word[0], "heap");
    ASSERT_EQ(word[1], "peak");
    ASSERT_EQ(word[2], "heap");
    ASSERT_EQ(word[3], "peak");
#ifndef KELMO_SANITIZE
    // AddressSanitizer has an allocator of its own, which keeps freed memory
    // in quarantine; its leak check covers that build.
    // The heap grows a megabyte at a time (the allocator's top pad), so the
    // peak may stand one such step higher at the end without anything having
    // grown: two steps are allowed, and the heap itself is held closely below.
    EXPECT_LE(peakKb[1], peakKb[0] + 2048) << "peak after the first minute " << peakKb[0] << " KiB, at the end "
                                           << peakKb[1] << " KiB";
    EXPECT_GT(heap[0], 0u);
    EXPECT_LE(heap[1], heap[0] + 64 * 1024) << "after the first minute " << heap[0] << " bytes, at the end "
                                            << heap[1];
#endif
}

// The virtual milliseconds the waits of a script add up to, and the last one.
uint64_t waited(const std::string& script, uint64_t* last = nullptr) {
    std::istringstream in(script);
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line))
        if (line.rfind("wait ", 0) == 0) {
            const uint64_t ms = std::stoull(line.substr(5));
            total += ms;
            if (last) *last = ms;
        }
    return total;
}

// The script is the seed's: the same options give the same events; the
// memory is noted first where the first minute of virtual time ends.
TEST(Soak, ScriptIsSeededAndNotesTheMemoryAfterItsFirstMinuteAndAtItsEnd) {
    const soak::tOptions o{5, 400, 10 * 60 * 1000};
    const std::string a = soak::script(o);
    EXPECT_EQ(a, soak::script(o));
    EXPECT_NE(a, soak::script({6, 400, 10 * 60 * 1000}));
    // Every section's button is clicked, and never the quit button.
    for (int y : {240, 270, 300, 330}) EXPECT_NE(a.find("move 729 " + std::to_string(y) + "\n"), std::string::npos);
    std::istringstream in(a);
    std::string line;
    while (std::getline(in, line)) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2 && x >= 679 && x <= 788) {
            EXPECT_FALSE(y >= 350 && y <= 369) << line;
        }
    }
    EXPECT_NEAR(static_cast<double>(waited(a)), 10 * 60 * 1000, 60 * 1000);
    // Noted twice: the script's own lines up to the wait that ends its first
    // minute, the first note, the rest of the script, the second note.
    const std::string settle = soak::settleAndNote("h.txt");
    const std::string noted = soak::noted(a, 60 * 1000, "h.txt");
    const size_t first = noted.find(settle);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(noted.compare(0, first, a, 0, first), 0);
    uint64_t lastWait = 0;
    const uint64_t before = waited(noted.substr(0, first), &lastWait);
    EXPECT_GE(before, 60 * 1000u);
    EXPECT_LT(before - lastWait, 60 * 1000u);
    EXPECT_LT(first, a.size() / 2);
    EXPECT_EQ(noted.compare(first + settle.size(), a.size() - first, a, first, a.size() - first), 0);
    EXPECT_EQ(noted.substr(first + settle.size() + a.size() - first), settle);
}

}  // namespace
}  // namespace faults
