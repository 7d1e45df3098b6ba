// The headless music file when the disk will not take it: every write is
// checked, the first failure is one line on standard error, and the header
// never counts more than reached the disk.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/sound_wav.h"
#include "support/process.h"

namespace {

using platform::soundwav::tWavFile;

uint32_t get32(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

// Files of this process may grow to `bytes` only (a disk that fills up), for
// the life of the object; a write past it fails instead of raising SIGXFSZ.
class tFileSizeLimit {
public:
    explicit tFileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~tFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit saved{};
    void (*oldHandler)(int) = SIG_DFL;
};

TEST(WavFile, ADiskThatFillsUpIsOneLineAndTheHeaderNeverCountsTooMuch) {
    process::tTempDir dir;
    const std::string path = dir.file("m.wav");
    const std::vector<int16_t> frames(2 * 4096, 1000);
    bool failed = false;
    testing::internal::CaptureStderr();
    {
        tFileSizeLimit limit(100000);
        tWavFile wav;
        ASSERT_TRUE(wav.open(path.c_str(), 44100));
        // Three seconds of sound, far more than the disk takes.
        for (int i = 0; i < 33; ++i) wav.write(frames.data(), 4096);
        wav.close();
        failed = wav.failed();
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_EQ(err, "kelmo: cannot write the music file '" + path + "' (File too large)\n");
    const std::string bytes = dir.read("m.wav");
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_LE(bytes.size(), 100000u);
    EXPECT_LE(get32(bytes, 40), bytes.size() - 44) << "the header counts sound the file does not hold";
    EXPECT_LE(get32(bytes, 4), bytes.size() - 8);
}

TEST(WavFile, ThatTheDiskTakesIsNotAFailure) {
    process::tTempDir dir;
    const std::vector<int16_t> frames(2 * 4096, 1000);
    testing::internal::CaptureStderr();
    tWavFile wav;
    ASSERT_TRUE(wav.open(dir.file("m.wav").c_str(), 44100));
    for (int i = 0; i < 33; ++i) wav.write(frames.data(), 4096);
    wav.close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(wav.failed());
    const std::string bytes = dir.read("m.wav");
    EXPECT_EQ(bytes.size(), 44u + 33u * 4096 * 4);
    EXPECT_EQ(get32(bytes, 40), 33u * 4096 * 4);
}

}  // namespace
