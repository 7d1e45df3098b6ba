// kelmoart --icon: the reader's application icon as an RGBA PNG of the size asked for.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/png_file.h"
#include "support/process.h"

namespace {

// Runs the built kelmoart program as a child process and judges it by its exit status, its two
// output streams and the file it leaves. A table of bad calls goes through one parameterised test,
// which wants a single prefixed error line and no picture. A second test draws three accepted
// sizes, looks at the PNG header bytes, decodes the file through the platform's reader and draws
// it again to compare. Each test works in a temporary folder of its own.
const std::string artTool = std::string(KELMO_BUILD_DIR) + "/tools/kelmoart/kelmoart";

struct tBadCall {
    std::vector<std::string> args;  // "OUT" stands for a file in the test's folder
    std::string message;            // part of the one line on standard error
    int status = 2;                 // a usage error, unless the work failed (1)
};

std::ostream& operator<<(std::ostream& os, const tBadCall& c) {
    for (const auto& a : c.args) os << a << " ";
    return os;
}

class KelmoartIconRefuses : public testing::TestWithParam<tBadCall> {};

TEST_P(KelmoartIconRefuses, WithOneLineAndNoFile) {
    process::tTempDir dir;
    std::vector<std::string> argv{artTool};
    // Only an argument equal to OUT becomes a path in the folder. The case with
    // /nonexistent-folder is passed on as it stands, so the tool meets a place it cannot write to.
    for (const auto& a : GetParam().args) argv.push_back(a == "OUT" ? dir.file("icon.png") : a);
    const process::tResult r = process::run(argv);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // A reverse search started at position 0 can match only at the very beginning, so a result of
    // 0 means the line opens with the prefix.
    EXPECT_EQ(r.err.rfind("kelmoart: ", 0), 0u) << r.err;
    // The first newline must also be the last character. On empty output both sides would be npos,
    // so it is the prefix check above that rules this out.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_FALSE(dir.exists("icon.png"));
}

// 15 and 1025 lie one step outside the range at either end. Only the last case sets status 1: its
// call is well formed and it is the write that fails.
INSTANTIATE_TEST_SUITE_P(
    Calls, KelmoartIconRefuses,
    testing::Values(tBadCall{{"--icon", "15", "-o", "OUT"}, "not a size from 16 to 1024"},
                    tBadCall{{"--icon", "1025", "-o", "OUT"}, "not a size from 16 to 1024"},
                    tBadCall{{"--icon", "4x4", "-o", "OUT"}, "not a size"},
                    tBadCall{{"--icon", "-48", "-o", "OUT"}, "not a size"},
                    tBadCall{{"--icon", "00048000", "-o", "OUT"}, "not a size"},
                    tBadCall{{"--icon", "48"}, "needs -o"},
                    tBadCall{{"-o", "OUT"}, "-o is used with --icon"},
                    tBadCall{{"--icon"}, "--icon needs a size"},
                    tBadCall{{"--icon", "48", "-o"}, "-o needs a file"},
                    tBadCall{{"--icon", "48", "-o", "OUT", "--out", "x"}, "used alone"},
                    tBadCall{{"--icon", "48", "-o", "/nonexistent-folder/icon.png"}, "cannot write", 1}));

TEST(KelmoartIcon, WritesTheSizeAskedForTheSameEachTime) {
    process::tTempDir dir;
    for (int size : {16, 48, 200}) {
        SCOPED_TRACE(size);
        const std::string file = dir.file(std::to_string(size) + ".png");
        const process::tResult r = process::run({artTool, "--icon", std::to_string(size), "-o", file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");
        const std::string bytes = dir.read(std::to_string(size) + ".png");
        // A PNG starts with 8 signature bytes, then 4 of chunk length, 4 of chunk type, 4 of width
        // and 4 of height. That makes 24, so the bit depth is at 24 and the colour type at 25.
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8) << "8 bits a component";
        EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 6) << "RGBA";
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(platform::readPngRgb(file, w, h, rgb));
        EXPECT_EQ(w, size);
        EXPECT_EQ(h, size);
        // The middle is drawn; the file is the same when drawn again.
        const uint8_t* centre = &rgb[(static_cast<size_t>(h / 2) * w + w / 2) * 3];
        // For size 16 the centre is column 8 of row 8, pixel 8 * 16 + 8 = 136, byte 408 of the RGB
        // data. A sum above 0 means it is not black.
        EXPECT_GT(centre[0] + centre[1] + centre[2], 0);
        ASSERT_EQ(process::run({artTool, "--icon", std::to_string(size), "-o", dir.file("again.png")}).status, 0);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two binary files.
        EXPECT_TRUE(dir.read("again.png") == bytes);
    }
}

}  // namespace
