// The headless sound output: a 16-bit stereo WAV file that grows as the mix
// is rendered, with a header that always matches what has reached the disk.
// Every write is checked: the first that fails (a full disk) is said in one
// line on standard error, and nothing more is written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace platform::soundwav {

class tWavFile {
public:
    tWavFile() = default;
    tWavFile(const tWavFile&) = delete;
    tWavFile& operator=(const tWavFile&) = delete;
    ~tWavFile() { close(); }

    // Creates (or empties) the file and writes a header for no data yet;
    // false, after the line on standard error, when that cannot be done.
    bool open(const char* path, int32_t rate);
    bool isOpen() const { return file != nullptr; }
    // Appends interleaved left/right frames. The header is brought up to date
    // (and the file flushed) once a second of sound has been added.
    void write(const int16_t* frames, size_t count);
    // Final header, then the file is closed.
    void close();
    uint64_t framesWritten() const { return frames; }
    // A write, the final header or the close failed since open.
    bool failed() const { return failure; }

private:
    void updateHeader();
    void fail(int code);

    std::FILE* file = nullptr;
    std::string path;
    bool failure = false;
    int32_t rate = 44100;
    uint64_t frames = 0;
    uint64_t framesAtLastHeader = 0;
};

}  // namespace platform::soundwav
