// Sample synthesis for our modules: drums, basses, leads, pads and bells,
// computed from scratch and the same on every run.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/kelmoit/itwriter.h"

namespace kelmoit::synth {

constexpr double rate = 44100.0;

// A deterministic noise source (xorshift), values in [-1, 1).
class tNoise {
public:
    explicit tNoise(uint32_t seed) : state(seed ? seed : 1) {}
    double next();

private:
    uint32_t state;
};

// Scales a signal to the given peak (of full scale) and rounds it to 16 bits.
std::vector<int16_t> toPcm(const std::vector<double>& signal, double peak = 0.95);

// A looped tone made of partials. Every partial runs a whole number of cycles
// in `loopLength` samples, so the loop [attack, attack + loopLength) joins
// without a seam. Brightness may fall during the attack (a filter sweep that
// settles exactly when the loop begins).
struct tTone {
    double frequency = 261.6256;         // what the sample sounds at C-5
    std::vector<double> detuneCycles = {0};  // extra cycles a loop for each voice
    int loopLength = 44100;
    int attack = 0;                      // samples before the loop
    int harmonics = 24;
    // Partial k has amplitude shape(k) / k^rolloff (saw: 1, 1/k).
    double rolloff = 1.0;
    bool oddOnly = false;                // square-like
    double pulseWidth = 0.0;             // nonzero: pulse partials sin(pi k w)
    // Brightness: harmonics above `cutoff` (in partials) are attenuated; during
    // the attack the cutoff starts at `cutoffStart` and settles at `cutoff`.
    double cutoff = 1000.0;
    double cutoffStart = 1000.0;
    // Level of an extra sine on the fundamental (bass body).
    double body = 0.0;
};
tSample makeTone(const char* name, const tTone& tone);

// One-shot percussion, 16-bit.
tSample makeKick(const char* name, double startHz, double endHz, double decay, double click, double seconds);
tSample makeSnare(const char* name, double toneHz, double noiseDecay, double seconds);
tSample makeClap(const char* name);
tSample makeHat(const char* name, double decay, double seconds, uint32_t seed);
tSample makeCymbal(const char* name, double decay, double seconds);
tSample makeShaker(const char* name);
tSample makeRim(const char* name);

// A one-shot that decays: a plucked pulse (bright, short) for arpeggios.
tSample makePluck(const char* name, double decay, double seconds, double width);
// An electric-piano bell (two-operator FM with a falling index), one-shot.
tSample makeBell(const char* name, double seconds);

}  // namespace kelmoit::synth
