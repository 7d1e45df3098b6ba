// A short soak: a few thousand seeded random events through every section
// of the sample issue (or of the test's issue while the build has none), and
// the reader ends normally with its memory where the first minute left it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "bench/soak_events.h"
#include "faults/runner.h"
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

tOutcome run(const std::string& script) {
    process::tTempDir dir;
    writeIssue(dir);
    dir.write("soak.txt", script);
    tJob j;
    j.argv = {readerPath()};
    j.cwd = dir.path();
    j.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("soak.txt")}};
    j.timeoutMs = 120000;
    return runOne(j);
}

TEST(Soak, ThousandsOfRandomEventsEndNormallyWithoutGrowingMemory) {
    const std::string full = soak::script({20261220, 3000, 30 * 60 * 1000});
    const std::string farewell = "\nThank you for reading Kelmo...\n";
    const tOutcome first = run(soak::prefix(full, 60 * 1000));
    ASSERT_NE(first.status, 124) << "the first minute hung";
    ASSERT_EQ(first.signal, 0);
    const tOutcome all = run(full);
    ASSERT_NE(all.status, 124) << "the soak hung";
    ASSERT_EQ(all.signal, 0) << all.err;
    EXPECT_EQ(all.status, 0) << all.out << all.err;
    EXPECT_EQ(all.out, farewell);
    EXPECT_EQ(first.out, farewell);
#ifndef KELMO_SANITIZE
    // AddressSanitizer keeps freed memory in quarantine, so the resident size
    // says nothing about leaks there; its own leak check covers that build.
    EXPECT_LE(all.peakKb - first.peakKb, 1024) << "first minute " << first.peakKb << " KiB, all " << all.peakKb
                                                << " KiB";
#endif
}

// The script is the seed's: the same options give the same events, and the
// first minute is the start of the whole.
TEST(Soak, ScriptIsSeededAndItsFirstMinuteIsItsStart) {
    const soak::tOptions o{5, 400, 10 * 60 * 1000};
    const std::string a = soak::script(o);
    EXPECT_EQ(a, soak::script(o));
    EXPECT_NE(a, soak::script({6, 400, 10 * 60 * 1000}));
    // The first minute: the same lines up to its last wait, then idle ones.
    const std::string head = soak::prefix(a, 60 * 1000);
    const size_t idleFrom = head.find("wait 0 ");
    ASSERT_NE(idleFrom, std::string::npos);
    EXPECT_EQ(a.compare(0, idleFrom, head, 0, idleFrom), 0);
    EXPECT_LT(idleFrom, a.size() / 2);
    EXPECT_GE(head.size(), a.size());
    // Every section's button is clicked, and never the quit button.
    for (int y : {240, 270, 300, 330}) EXPECT_NE(a.find("move 729 " + std::to_string(y) + "\n"), std::string::npos);
    std::istringstream in(a);
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        if (line.rfind("wait ", 0) == 0) total += std::stoull(line.substr(5));
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), "move %d %d", &x, &y) == 2 && x >= 679 && x <= 788)
            EXPECT_FALSE(y >= 350 && y <= 369) << line;
    }
    EXPECT_NEAR(static_cast<double>(total), 10 * 60 * 1000, 60 * 1000);
}

}  // namespace
}  // namespace faults
