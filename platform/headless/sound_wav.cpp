// The headless sound output: a 16-bit stereo WAV file whose header sizes are
// fixed up as it grows and when it is closed.
#include "platform/headless/sound_wav.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform::soundwav {
namespace {

constexpr uint32_t bytesPerFrame = 4;
// A RIFF file cannot describe more; the output stops growing there (about
// six and a half hours at 44100 Hz).
constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - 36 - 1;

void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

void header(unsigned char* h, int32_t rate, uint32_t dataBytes) {
    const uint32_t r = static_cast<uint32_t>(rate);
    h[0] = 'R', h[1] = 'I', h[2] = 'F', h[3] = 'F';
    put32(h + 4, 36 + dataBytes);
    h[8] = 'W', h[9] = 'A', h[10] = 'V', h[11] = 'E';
    h[12] = 'f', h[13] = 'm', h[14] = 't', h[15] = ' ';
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 2);  // stereo
    put32(h + 24, r);
    put32(h + 28, r * bytesPerFrame);
    put16(h + 32, bytesPerFrame);
    put16(h + 34, 16);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    put32(h + 40, dataBytes);
}

}  // namespace

bool tWavFile::open(const char* name, int32_t sampleRate) {
    close();
    path = name;
    failure = false;
    rate = sampleRate;
    frames = 0;
    framesAtLastHeader = 0;
    file = std::fopen(name, "wb");
    if (!file) {
        fail(errno);
        return false;
    }
    unsigned char h[44];
    header(h, rate, 0);
    if (std::fwrite(h, 1, sizeof h, file) != sizeof h || std::fflush(file) != 0) {
        fail(errno);
        std::fclose(file);
        file = nullptr;
        return false;
    }
    return true;
}

void tWavFile::fail(int code) {
    if (failure) return;
    failure = true;
    std::fflush(stdout);
    std::fprintf(stderr, "kelmo: cannot write the music file '%s' (%s)\n", path.c_str(), std::strerror(code));
    std::fflush(stderr);
}

void tWavFile::write(const int16_t* data, size_t count) {
    if (!file || failure) return;
    const uint64_t room = maxDataBytes / bytesPerFrame - frames;
    if (count > room) count = static_cast<size_t>(room);
    if (count == 0) return;
    // Little-endian on disk whatever the machine.
    std::vector<unsigned char> bytes(count * bytesPerFrame);
    for (size_t i = 0; i < count * 2; ++i) put16(&bytes[2 * i], static_cast<uint16_t>(data[i]));
    const size_t put = std::fwrite(bytes.data(), bytesPerFrame, count, file);
    frames += put;
    if (put < count) {
        fail(errno);
        return;
    }
    if (frames - framesAtLastHeader >= static_cast<uint64_t>(rate)) updateHeader();
}

void tWavFile::updateHeader() {
    if (!file || failure) return;
    // The data goes to the disk before the header that counts it, so that a
    // run that dies between the two leaves a header that is never too long.
    if (std::fflush(file) != 0) return fail(errno);
    const long end = std::ftell(file);
    if (end < 0) return fail(errno);
    unsigned char h[44];
    header(h, rate, static_cast<uint32_t>(frames * bytesPerFrame));
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fwrite(h, 1, sizeof h, file) != sizeof h ||
        std::fseek(file, end, SEEK_SET) != 0 || std::fflush(file) != 0)
        return fail(errno);
    framesAtLastHeader = frames;
}

void tWavFile::close() {
    if (!file) return;
    updateHeader();
    if (std::fclose(file) != 0) fail(errno);
    file = nullptr;
}

}  // namespace platform::soundwav
