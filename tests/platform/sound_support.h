// Helpers for the sound tests: the headless output file read back, small
// modules made with our writer, and a standard input the test controls.
#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/process.h"

namespace soundtest {

// A WAV file as the headless output writes it.
struct tWav {
    bool ok = false;             // a RIFF/WAVE file with "fmt " and "data" chunks
    int32_t rate = 0;
    int channels = 0;
    int bits = 0;
    uint32_t riffSize = 0;       // as the header says
    uint32_t dataSize = 0;
    std::vector<int16_t> samples;  // interleaved, as many as the header counts
    size_t fileSize = 0;

    size_t frames() const { return channels ? samples.size() / channels : 0; }
    // Root mean square over both channels between two times, 0..1.
    double rms(double fromSeconds, double toSeconds) const;
    // The frames [first, first + count) as they are.
    std::vector<int16_t> slice(size_t firstFrame, size_t frameCount) const;
};
tWav readWav(const std::string& path);

// A tiny module in sample mode: one decaying beep, struck at the given rows
// with the given notes. One pattern; the song loops back to it.
struct tBeeps {
    int rows = 32;
    int speed = 3;
    int tempo = 150;
    std::vector<std::pair<int, int>> notes = {{0, 60}};  // row, note
    int sampleFrames = 4410;                             // length of the beep
};
std::string beepModule(const tBeeps& beeps);
// Seconds a pattern of `rows` rows lasts.
double patternSeconds(int rows, int speed, int tempo);

// The sample issue's modules, as the build makes them.
std::string issueModule(int song);

// A headless run of the sound kit: the headless backend selected, IMSSETUP
// unset, and KELMO_AUDIO_OUT naming "out.wav" in a fresh folder (or unset).
class tHeadlessSound {
public:
    explicit tHeadlessSound(bool withOutput = true);
    ~tHeadlessSound();
    // Lets virtual time pass in steps, as a running reader does.
    void advance(uint32_t ms, uint32_t stepMs = 10);
    std::string wavPath() const { return dir.file("out.wav"); }
    std::string file(const std::string& name, const std::string& bytes) const;
    const process::tTempDir& folder() const { return dir; }

private:
    process::tTempDir dir;
};

// Replaces the standard input for the object's life: with /dev/null, or with
// a pseudo-terminal whose other end the test types into.
class tStdin {
public:
    enum tKind { devNull, terminal };
    explicit tStdin(tKind kind);
    ~tStdin();
    // Types into the terminal as soon as the reader has switched its line
    // editing off (as a person types at a prompt), from a second thread.
    void typeAtPrompt(const std::string& keys);
    // Closes the typing end, so that the terminal reports end of input.
    void hangUp();

private:
    int saved = -1;
    int master = -1;
    std::thread typist;
};

}  // namespace soundtest
