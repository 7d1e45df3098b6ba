// Sample synthesis: additive tones with seamless loops, noise-based drums and
// a small FM bell. All arithmetic is plain double precision with a seeded
// noise source, so every run makes the same samples.
#include "tools/kelmoit/synth.h"

#include <algorithm>
#include <cmath>

namespace kelmoit::synth {
namespace {

// Each builder fills a buffer of doubles sample by sample, then hands it to toPcm, which sets the
// level and turns it into 16-bit data. Drums, pluck and bell go through oneShot, with any filters
// run first and the edge fades last; makeTone instead sets loop points and a playback rate of its
// own. Because toPcm normalises, the gains inside a builder set only the balance between its
// layers, not the final loudness. Noise generators and filter memories are local to a call, so the
// builders can run in any order.
constexpr double pi = 3.14159265358979323846;
constexpr double middleC = 261.6255653;

// One-pole filters, run over a whole signal.
void highPass(std::vector<double>& x, double hz) {
    const double a = 1.0 / (1.0 + 2.0 * pi * hz / rate);
    double prevIn = 0, prevOut = 0;
    for (double& v : x) {
        const double out = a * (prevOut + v - prevIn);
        // The input must be saved before v is overwritten, since the filter works in place and the
        // next step needs the unfiltered sample.
        prevIn = v;
        prevOut = out;
        v = out;
    }
}
void lowPass(std::vector<double>& x, double hz) {
    // For a positive hz this lies between 0 and 1, so y moves part of the way to the input at each
    // step and can't overshoot it.
    const double a = 1.0 - std::exp(-2.0 * pi * hz / rate);
    double y = 0;
    for (double& v : x) {
        y += a * (v - y);
        v = y;
    }
}

// A short fade-in so that no one-shot starts with a step.
void softStart(std::vector<double>& x, int samples) {
    for (int i = 0; i < samples && i < static_cast<int>(x.size()); ++i) x[i] *= static_cast<double>(i) / samples;
}
// A short fade-out to silence at the end of a one-shot.
void softEnd(std::vector<double>& x, int samples) {
    const int n = static_cast<int>(x.size());
    // Counts back from the end, so the last sample becomes exactly zero. Run it after the filters:
    // their memory would smear the ending and leave it off zero.
    for (int i = 0; i < samples && i < n; ++i) x[n - 1 - i] *= static_cast<double>(i) / samples;
}

tSample oneShot(const char* name, const std::vector<double>& x, double peak = 0.95) {
    tSample s;
    s.name = name;
    s.pcm = toPcm(x, peak);
    // Stored at the synthesis rate, so a note at C-5 plays the signal at the pitch it was
    // computed.
    s.c5Speed = static_cast<uint32_t>(rate);
    return s;
}

}  // namespace

// The shifts never turn a nonzero state into zero, and zero would stay zero for good, which is why
// the constructor replaces a zero seed with 1.
double tNoise::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
}

std::vector<int16_t> toPcm(const std::vector<double>& signal, double peak) {
    double top = 0;
    for (double v : signal) top = std::max(top, std::fabs(v));
    // A silent or empty signal has no peak to divide by; scale 0 then gives silence.
    const double scale = top > 0 ? peak * 32767.0 / top : 0.0;
    std::vector<int16_t> pcm(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(signal[i] * scale, -32767.0, 32767.0)));
    return pcm;
}

tSample makeTone(const char* name, const tTone& t) {
    const int total = t.attack + t.loopLength;
    std::vector<double> x(total, 0.0);
    // The voice runs a whole number of cycles per loop; the pitch error is
    // taken back through the sample's C-5 rate.
    const double cycles = std::max(1.0, std::round(t.frequency * t.loopLength / rate));
    const double realFrequency = cycles * rate / t.loopLength;
    for (double detune : t.detuneCycles) {
        // Detune must be a whole number to keep the loop seamless. One extra cycle is rate /
        // loopLength hertz, so 1 Hz with the default length.
        const double voiceCycles = cycles + detune;
        // Each voice starts at its own phase so that the voices do not add
        // up to one spike at the start.
        const double phase0 = 2.0 * pi * std::fmod(detune * 0.618034 + 0.25, 1.0);
        for (int k = 1; k <= t.harmonics; ++k) {
            if (t.oddOnly && k % 2 == 0) continue;
            double amp = 1.0 / std::pow(k, t.rolloff);
            // The sine may be negative or zero: at width 0.5 the even partials vanish, leaving a
            // square-like tone.
            if (t.pulseWidth > 0) amp *= std::sin(pi * k * t.pulseWidth) * 2.0;
            const double w = 2.0 * pi * voiceCycles * k / t.loopLength;
            for (int i = 0; i < total; ++i) {
                // The cutoff moves only during the attack and is fixed in the loop.
                double cut = t.cutoff;
                if (i < t.attack) {
                    const double left = 1.0 - static_cast<double>(i) / t.attack;
                    // The cubic makes the sweep fast at first and slow near its end. With
                    // cutoffStart 40 and cutoff 8, halfway through the attack left is 0.5 and the
                    // cutoff is already 8 + 32 * 0.125 = 12. An attack of 0 skips this branch and
                    // its division.
                    cut = t.cutoff + (t.cutoffStart - t.cutoff) * left * left * left;
                }
                const double r = k / cut;
                // A partial at the cutoff keeps about 0.71 of its level, one at twice the cutoff
                // about 0.24.
                const double gain = 1.0 / std::sqrt(1.0 + r * r * r * r);
                // Multiplying phase0 by k shifts the whole voice in time, so its waveform keeps
                // its shape.
                x[i] += amp * gain * std::sin(w * i + phase0 * k);
            }
        }
    }
    if (t.body > 0) {
        // Uses the undetuned cycle count, which is whole, so the added sine closes at the loop
        // point too.
        const double w = 2.0 * pi * cycles / t.loopLength;
        for (int i = 0; i < total; ++i) x[i] += t.body * std::sin(w * i);
    }
    tSample s;
    s.name = name;
    s.pcm = toPcm(x, 0.9);
    s.c5Speed = static_cast<uint32_t>(std::lround(rate * middleC / realFrequency));
    s.loop = true;
    s.loopBegin = static_cast<uint32_t>(t.attack);
    // One past the last sample, so the loop is exactly loopLength long.
    s.loopEnd = static_cast<uint32_t>(total);
    return s;
}

tSample makeKick(const char* name, double startHz, double endHz, double decay, double click, double seconds) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(n);
    tNoise noise(0x1234567);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        const double f = endHz + (startHz - endHz) * std::exp(-t / 0.03);
        // Phase is summed step by step because the pitch is falling; sin(2 * pi * f * t) with a
        // changing f would give the wrong sweep. From 150 to 50 Hz, the pitch is near 87 Hz after
        // 30 ms.
        phase += 2.0 * pi * f / rate;
        double v = std::sin(phase) * std::exp(-t / decay);
        v += click * noise.next() * std::exp(-t / 0.002);
        // Soft clipping thickens the loud start and leaves the quiet tail nearly untouched.
        x[i] = std::tanh(1.6 * v);
    }
    softStart(x, 8);
    softEnd(x, 256);
    return oneShot(name, x);
}

tSample makeSnare(const char* name, double toneHz, double noiseDecay, double seconds) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> tone(n), noiz(n);
    tNoise noise(0xBEEF01);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        tone[i] = (std::sin(2 * pi * toneHz * t) + 0.5 * std::sin(2 * pi * toneHz * 1.62 * t)) * std::exp(-t / 0.045);
        noiz[i] = noise.next() * std::exp(-t / noiseDecay);
    }
    // Only the noise is filtered, before mixing, so the drum tone keeps its low end.
    highPass(noiz, 1200);
    lowPass(noiz, 9000);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 0.55 * tone[i] + 1.3 * noiz[i];
    softStart(x, 8);
    softEnd(x, 256);
    return oneShot(name, x);
}

tSample makeClap(const char* name) {
    const int n = static_cast<int>(0.35 * rate);
    std::vector<double> x(n);
    tNoise noise(0xC1A9);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        // Three quick hands, then the room.
        double env = 0;
        // Taking the maximum rather than the sum keeps the envelope at 1 or below, and each new
        // hand restarts it: at 11 ms it jumps from about 0.16 back to 1.
        for (double start : {0.0, 0.011, 0.023})
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.006));
        if (t >= 0.03) env = std::max(env, 0.7 * std::exp(-(t - 0.03) / 0.09));
        x[i] = noise.next() * env;
    }
    highPass(x, 900);
    lowPass(x, 5000);
    highPass(x, 700);
    softStart(x, 8);
    softEnd(x, 256);
    return oneShot(name, x);
}

tSample makeHat(const char* name, double decay, double seconds, uint32_t seed) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(n);
    tNoise noise(seed);
    // A metallic cluster of square waves under the noise, as analogue hats do.
    const double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double metal = 0;
        for (double f : partials) metal += std::sin(2 * pi * f * 1.7 * t) > 0 ? 1.0 : -1.0;
        x[i] = (0.7 * noise.next() + 0.12 * metal) * std::exp(-t / decay);
    }
    highPass(x, 6000);
    // A second pass doubles the steepness of the low cut, as one pole alone is gentle.
    highPass(x, 6000);
    softStart(x, 4);
    softEnd(x, 128);
    return oneShot(name, x);
}

tSample makeCymbal(const char* name, double decay, double seconds) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(n);
    tNoise noise(0xC4A5);
    const double partials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0, 1134.0, 1461.0};
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        double metal = 0;
        for (double f : partials) metal += std::sin(2 * pi * f * 2.3 * t);
        // The last factor rises from zero over a few milliseconds, so no softStart is needed here.
        x[i] = (0.8 * noise.next() + 0.08 * metal) * std::exp(-t / decay) * (1.0 - std::exp(-t / 0.002));
    }
    highPass(x, 3500);
    lowPass(x, 14000);
    softEnd(x, 2048);
    return oneShot(name, x);
}

tSample makeShaker(const char* name) {
    const int n = static_cast<int>(0.12 * rate);
    std::vector<double> x(n);
    tNoise noise(0x5AC3);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        // Rise and decay multiply into a soft swell that peaks near 13 ms instead of a hard hit.
        const double env = (1.0 - std::exp(-t / 0.008)) * std::exp(-t / 0.035);
        x[i] = noise.next() * env;
    }
    highPass(x, 4500);
    lowPass(x, 11000);
    softEnd(x, 128);
    return oneShot(name, x);
}

tSample makeRim(const char* name) {
    const int n = static_cast<int>(0.18 * rate);
    std::vector<double> x(n);
    tNoise noise(0x7111);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        x[i] = 0.6 * std::sin(2 * pi * 820 * t) * std::exp(-t / 0.018) +
               0.5 * std::sin(2 * pi * 1730 * t) * std::exp(-t / 0.01) + 0.25 * noise.next() * std::exp(-t / 0.012);
    }
    highPass(x, 300);
    softStart(x, 16);
    softEnd(x, 256);
    return oneShot(name, x);
}

tSample makePluck(const char* name, double decay, double seconds, double width) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(n, 0.0);
    for (int k = 1; k <= 16; ++k) {
        const double amp = std::sin(pi * k * width) / k;
        for (int i = 0; i < n; ++i) {
            const double t = i / rate;
            // Upper partials die first, as in a plucked string behind a filter.
            const double env = std::exp(-t * (1.0 / decay) * (1.0 + 0.35 * (k - 1)));
            x[i] += amp * env * std::sin(2 * pi * middleC * k * t);
        }
    }
    softStart(x, 32);
    softEnd(x, 512);
    return oneShot(name, x, 0.9);
}

tSample makeBell(const char* name, double seconds) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) {
        const double t = i / rate;
        // The index falls from 1.95 towards 0.35, so the tone starts bright and mellows. Modulator
        // and carrier share one frequency, which keeps the overtones harmonic.
        const double index = 0.35 + 1.6 * std::exp(-t / 0.25);
        const double body = std::sin(2 * pi * middleC * t + index * std::sin(2 * pi * middleC * t));
        // The tine: a high, fast-dying partial that gives the attack its ring.
        const double tine = 0.25 * std::sin(2 * pi * middleC * 7.0 * t) * std::exp(-t / 0.05);
        x[i] = (body * std::exp(-t / 1.1) + tine) * (1.0 - std::exp(-t / 0.001));
    }
    softEnd(x, 4096);
    return oneShot(name, x, 0.9);
}

}  // namespace kelmoit::synth
