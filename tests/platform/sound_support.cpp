// Helpers for the sound tests: reading the headless WAV output, writing tiny
// modules with our own writer, and standing in for the standard input.
#include "platform/sound_support.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/headless/headless.h"
#include "tools/kelmoit/itwriter.h"

namespace soundtest {
namespace {

// The casts to uint8_t matter where plain char is signed: a byte such as 0xAC would otherwise
// spread its sign over the upper bits. The bytes 44 AC give 0xAC44, which is 44100.
uint32_t le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
uint32_t le32(const std::string& s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

// A path that cannot be opened gives an empty string, which readWav turns into a result with ok
// false and fileSize 0.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

tWav readWav(const std::string& path) {
    tWav w;
    const std::string s = slurp(path);
    w.fileSize = s.size();
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return w;
    w.riffSize = le32(s, 4);
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= s.size()) {
        const std::string id = s.substr(at, 4);
        const uint32_t size = le32(s, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= s.size()) {
            w.channels = static_cast<int>(le16(s, body + 2));
            w.rate = static_cast<int32_t>(le32(s, body + 4));
            w.bits = static_cast<int>(le16(s, body + 14));
            // Format tag 1 is integer PCM; a file with another tag keeps ok false even if it has
            // both chunks.
            haveFormat = le16(s, body) == 1;
        } else if (id == "data") {
            w.dataSize = size;
            // The header may promise more than the file holds. The samples stop at the end of the
            // file while dataSize keeps the promised number, so a test can compare the two.
            const size_t available = std::min<size_t>(size, s.size() - body);
            w.samples.resize(available / 2);
            for (size_t i = 0; i < w.samples.size(); ++i)
                w.samples[i] = static_cast<int16_t>(le16(s, body + 2 * i));
            w.ok = haveFormat;
            return w;
        }
        // RIFF pads a chunk of odd size with one byte: a body of 5 bytes takes up 6.
        at = body + size + (size & 1);
    }
    return w;
}

double tWav::rms(double fromSeconds, double toSeconds) const {
    if (channels == 0) return 0;
    // Times become whole frames before the channels are multiplied in, so the range starts on a
    // frame boundary: 0.5 s at 44100 Hz in stereo is frame 22050, index 44100.
    const size_t a = static_cast<size_t>(std::max(0.0, fromSeconds) * rate) * channels;
    const size_t b = std::min(samples.size(), static_cast<size_t>(toSeconds * rate) * channels);
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += (samples[i] / 32768.0) * (samples[i] / 32768.0);
    return std::sqrt(sum / static_cast<double>(b - a));
}

std::vector<int16_t> tWav::slice(size_t firstFrame, size_t frameCount) const {
    const size_t a = std::min(samples.size(), firstFrame * channels);
    const size_t b = std::min(samples.size(), (firstFrame + frameCount) * channels);
    return std::vector<int16_t>(samples.begin() + static_cast<long>(a), samples.begin() + static_cast<long>(b));
}

std::string beepModule(const tBeeps& beeps) {
    kelmoit::tModule m;
    m.name = "beeps";
    m.speed = static_cast<uint8_t>(beeps.speed);
    m.tempo = static_cast<uint8_t>(beeps.tempo);
    m.mixVolume = 64;
    kelmoit::tSample s;
    s.name = "beep";
    s.pcm.resize(beeps.sampleFrames);
    for (int i = 0; i < beeps.sampleFrames; ++i) {
        const double t = i / 44100.0;
        // The fade falls in a straight line from 1 to nearly 0, so the beep ends without a click;
        // halfway through, the peak is 12000 instead of 24000.
        const double fade = 1.0 - static_cast<double>(i) / beeps.sampleFrames;
        s.pcm[i] = static_cast<int16_t>(std::lround(24000.0 * fade * std::sin(2 * 3.14159265358979 * 261.6256 * t)));
    }
    m.samples.push_back(s);
    kelmoit::tPattern p(beeps.rows, 1);
    for (auto [row, note] : beeps.notes) {
        p.at(row, 0).note = note;
        p.at(row, 0).instrument = 1;
    }
    m.patterns.push_back(p);
    m.orders.push_back(0);
    return kelmoit::writeModule(m);
}

// A tick lasts 2.5 / tempo seconds and a row takes `speed` ticks: 32 rows at speed 3 and tempo 150
// last 1.6 s.
double patternSeconds(int rows, int speed, int tempo) { return rows * speed * 2.5 / tempo; }

std::string issueModule(int song) {
    return std::string(KELMO_MAGAZINE_DIR) + "/kelmo#" + std::to_string(song) + ".it";
}

tHeadlessSound::tHeadlessSound(bool withOutput) {
    unsetenv("IMSSETUP");
    if (withOutput)
        setenv("KELMO_AUDIO_OUT", wavPath().c_str(), 1);
    else
        unsetenv("KELMO_AUDIO_OUT");
    platform::headless::start();
}

tHeadlessSound::~tHeadlessSound() { unsetenv("KELMO_AUDIO_OUT"); }

void tHeadlessSound::advance(uint32_t ms, uint32_t stepMs) {
    // The last step is only what is left: 25 ms in steps of 10 pass as 10, 10 and 5. A step of 0
    // would never end the loop.
    while (ms > 0) {
        const uint32_t step = std::min(ms, stepMs);
        platform::headless::advanceClock(step);
        ms -= step;
    }
}

std::string tHeadlessSound::file(const std::string& name, const std::string& bytes) const {
    dir.write(name, bytes);
    return dir.file(name);
}

tStdin::tStdin(tKind kind) {
    saved = dup(STDIN_FILENO);
    int replacement = -1;
    if (kind == devNull) {
        replacement = open("/dev/null", O_RDONLY);
    } else {
        int slave = -1;
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) replacement = slave;
    }
    if (replacement >= 0) {
        dup2(replacement, STDIN_FILENO);
        close(replacement);
    }
}

tStdin::~tStdin() {
    // The thread has to end first: it polls the standard input and writes to the master end, and
    // both are about to be changed or closed.
    if (typist.joinable()) typist.join();
    if (saved >= 0) {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
    if (master >= 0) close(master);
}

void tStdin::typeAtPrompt(const std::string& keys) {
    if (master < 0) return;
    const int fd = master;
    // Waiting for raw mode keeps the terminal's own line editing away from the keys, which would
    // turn "\r" into a newline and act on backspace itself. Call this once per object, since
    // assigning over a thread that is still joinable ends the program.
    typist = std::thread([fd, keys] {
        // Waits (a few seconds at most) for the prompt's raw mode.
        for (int i = 0; i < 5000; ++i) {
            termios t{};
            if (tcgetattr(STDIN_FILENO, &t) == 0 && !(t.c_lflag & ICANON)) {
                ssize_t ignored = write(fd, keys.data(), keys.size());
                (void)ignored;
                return;
            }
            usleep(1000);
        }
    });
}

void tStdin::hangUp() {
    if (master >= 0) close(master);
    // The -1 keeps the destructor from closing the descriptor a second time and makes a later
    // typeAtPrompt do nothing.
    master = -1;
}

}  // namespace soundtest
