// Writes the web audio test's two modules: one endless sine tone each, at
// 440 Hz in tone-1.it and at 660 Hz in tone-2.it, so that the browser's
// analyser can tell which one plays.
//   web_audio_tones DIR
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "tools/kelmoit/itwriter.h"

namespace {

// One looped sine of `periods` periods in `frames` frames: note C-5 plays it
// at c5Speed × periods / frames Hz.
constexpr int frames = 1000;
constexpr int periods = 10;

kelmoit::tModule tone(uint32_t c5Speed) {
    kelmoit::tModule m;
    m.name = "Web audio test tone";
    kelmoit::tSample s;
    s.name = "sine";
    s.pcm.resize(frames);
    for (int i = 0; i < frames; ++i)
        s.pcm[i] = static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * periods * i / frames)));
    s.c5Speed = c5Speed;
    s.loop = true;
    s.loopBegin = 0;
    s.loopEnd = frames;
    m.samples.push_back(s);
    kelmoit::tPattern p(64, 1);
    p.at(0, 0).note = 60;  // C-5
    p.at(0, 0).instrument = 1;
    p.at(0, 0).volume = 64;
    m.patterns.push_back(p);
    m.orders = {0};
    return m;
}

bool write(const std::string& path, const kelmoit::tModule& m) {
    const std::string bytes = kelmoit::writeModule(m);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: web_audio_tones DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    // 44000 × 10 / 1000 = 440 Hz, 66000 × 10 / 1000 = 660 Hz.
    if (!write(dir + "/tone-1.it", tone(44000)) || !write(dir + "/tone-2.it", tone(66000))) {
        std::fprintf(stderr, "web_audio_tones: cannot write the modules in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
