// Impulse Tracker module writer: the song as data, and its bytes as an .it file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kelmoit {

// Note values of a pattern cell: 0..119 are C-0..B-9 (60 is middle C and
// equals the MIDI note number); the two special notes end a sounding note.
constexpr int noteCut = 254;
constexpr int noteOff = 255;

// Effect numbers of the effect column (A = 1 ... Z = 26).
enum : uint8_t {
    fxSpeed = 1,         // Axx
    fxJump = 2,          // Bxx
    fxBreak = 3,         // Cxx
    fxVolumeSlide = 4,   // Dxy
    fxVibrato = 8,       // Hxy
    fxSpecial = 19,      // Sxy
    fxTempo = 20,        // Txx
    fxPanning = 24,      // Xxx
};

struct tCell {
    int note = -1;        // none, 0..119, noteCut or noteOff
    int instrument = 0;   // none, or 1..99
    int volume = -1;      // none, or 0..64 (volume column)
    uint8_t command = 0;  // none, or an effect number
    uint8_t param = 0;

    bool empty() const { return note < 0 && instrument == 0 && volume < 0 && command == 0; }
};

struct tPattern {
    int rows = 64;
    int channels = 0;
    std::vector<tCell> cells;  // row after row, `channels` cells a row

    tPattern() = default;
    tPattern(int rowCount, int channelCount)
        : rows(rowCount), channels(channelCount), cells(static_cast<size_t>(rowCount) * channelCount) {}
    tCell& at(int row, int channel) { return cells[static_cast<size_t>(row) * channels + channel]; }
    const tCell& at(int row, int channel) const { return cells[static_cast<size_t>(row) * channels + channel]; }
};

struct tEnvelopeNode {
    uint16_t tick;
    int8_t value;  // 0..64 for volume, -32..32 for panning and pitch
};

struct tEnvelope {
    bool on = false;
    bool loop = false;
    bool sustain = false;
    uint8_t loopBegin = 0, loopEnd = 0;
    uint8_t sustainBegin = 0, sustainEnd = 0;
    std::vector<tEnvelopeNode> nodes;  // at most 25
};

struct tSample {
    std::string name;
    std::vector<int16_t> pcm;     // mono, signed
    bool sixteenBit = true;       // else stored as 8-bit (the high byte)
    uint32_t c5Speed = 44100;     // playback rate of note C-5
    uint8_t globalVolume = 64;    // 0..64
    uint8_t volume = 64;          // default volume 0..64
    bool loop = false;
    bool pingPong = false;
    uint32_t loopBegin = 0, loopEnd = 0;  // loopEnd is the sample after the loop
    // Auto-vibrato: speed, depth, rate (sweep) and waveform.
    uint8_t vibratoSpeed = 0, vibratoDepth = 0, vibratoRate = 0, vibratoType = 0;
};

struct tInstrument {
    std::string name;
    int sample = 1;               // every note plays this sample (1-based)
    uint8_t newNoteAction = 0;    // 0 cut, 1 continue, 2 note off, 3 note fade
    uint16_t fadeOut = 0;         // 0..256
    uint8_t globalVolume = 128;   // 0..128
    int defaultPan = -1;          // none, or 0..64
    uint8_t randomVolume = 0;     // percent
    tEnvelope volumeEnvelope;
};

struct tModule {
    std::string name;
    uint8_t speed = 6;            // ticks a row
    uint8_t tempo = 125;          // with speed 6 and four rows a beat: beats a minute
    uint8_t globalVolume = 128;   // 0..128
    uint8_t mixVolume = 48;       // 0..128
    uint8_t separation = 128;     // 0..128
    uint8_t highlightMinor = 4, highlightMajor = 16;
    std::vector<uint8_t> channelPan = std::vector<uint8_t>(64, 32);     // 0..64
    std::vector<uint8_t> channelVolume = std::vector<uint8_t>(64, 64);  // 0..64
    std::vector<uint8_t> orders;  // pattern numbers; the end-of-song mark is added
    std::vector<tInstrument> instruments;  // empty: cells name samples
    std::vector<tSample> samples;
    std::vector<tPattern> patterns;
};

// The pattern's packed form (IT pattern packing with the per-channel masks
// and last values), without the 8-byte pattern header.
std::string packPattern(const tPattern& pattern);

// The whole module as the bytes of an .it file. Values the format cannot hold
// are cut to its limits (64 channels, 200 rows, 25 envelope nodes, 26-byte
// names).
std::string writeModule(const tModule& module);

}  // namespace kelmoit
