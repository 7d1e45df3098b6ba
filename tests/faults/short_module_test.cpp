// Modules too short for an Impulse Tracker header and the tables behind it,
// and module names that are not regular files: refused by the kit itself,
// before the library reads anything.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sound/sound.h"
#include "support/cases.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace {

// A header of 0xC0 bytes that counts the given orders, instruments, samples
// and patterns, followed by `tail` bytes.
std::string header(uint32_t orders, uint32_t instruments, uint32_t samples, uint32_t patterns, size_t tail) {
    std::string h = "IMPM" + std::string(0xC0 - 4, '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        h[at] = static_cast<char>(v & 0xFF);
        h[at + 1] = static_cast<char>(v >> 8);
    };
    put16(0x20, orders);
    put16(0x22, instruments);
    put16(0x24, samples);
    put16(0x26, patterns);
    return h + std::string(tail, '\0');
}

struct tShortCase : testcases::tNamedCase {
    std::string bytes;
};

class ShortModule : public testing::TestWithParam<tShortCase> {};

TEST_P(ShortModule, IsRefusedBeforeTheLibrarySeesIt) {
    process::tTempDir dir;
    dir.write("m.it", GetParam().bytes);
    platform::tSoundFile* file = platform::soundFileOpen(dir.file("m.it").c_str(), 0);
    ASSERT_NE(file, nullptr);
    tSoundModule module;
    EXPECT_EQ(platform::soundLoadModule(&module, file), platform::soundLoaderError);
    EXPECT_EQ(module.data, nullptr);
    platform::soundFileClose(file);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ShortModule,
    testing::Values(tShortCase{"the signature alone", "IMPM"},
                    tShortCase{"a header one byte short", header(0, 0, 0, 0, 0).substr(0, 0xBF)},
                    tShortCase{"256 bytes of a header that counts 100 orders and 10 of each table",
                               header(100, 10, 10, 10, 256 - 0xC0)},
                    tShortCase{"tables one byte short", header(4, 1, 2, 3, 4 + 4 * 6 - 1)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The first 256 bytes of the sample issue's module: its header, and tables it
// does not hold.
TEST(ShortModuleFiles, TheSampleModulesFirst256BytesAreRefused) {
    const std::string path = std::string(KELMO_BUILD_DIR) + "/magazine/music/kelmo-1.it";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "the build made no modules";
    process::tTempDir dir;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(256, '\0');
    in.read(bytes.data(), 256);
    ASSERT_EQ(bytes.compare(0, 4, "IMPM"), 0);
    dir.write("m.it", bytes);
    platform::tSoundFile* file = platform::soundFileOpen(dir.file("m.it").c_str(), 0);
    ASSERT_NE(file, nullptr);
    tSoundModule module;
    EXPECT_EQ(platform::soundLoadModule(&module, file), platform::soundLoaderError);
    platform::soundFileClose(file);
}

// Not every name is a file: a folder and a FIFO are not opened at all (the
// FIFO would block the open), like a module that is missing.
TEST(ShortModuleFiles, ANameThatIsNoRegularFileIsNotOpened) {
    process::tTempDir dir;
    std::filesystem::create_directory(dir.file("folder.it"));
    ASSERT_EQ(mkfifo(dir.file("fifo.it").c_str(), 0644), 0);
    EXPECT_EQ(platform::soundFileOpen(dir.file("folder.it").c_str(), 0), nullptr);
    EXPECT_EQ(platform::soundFileOpen(dir.file("fifo.it").c_str(), 0), nullptr);
    dir.write("file.it", header(0, 0, 0, 0, 0));
    platform::tSoundFile* file = platform::soundFileOpen(dir.file("file.it").c_str(), 0);
    EXPECT_NE(file, nullptr);
    platform::soundFileClose(file);
}

}  // namespace
