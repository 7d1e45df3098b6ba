// The headless output of the sound kit.
#include "platform/headless/sound_out.h"

#include <algorithm>
#include <vector>

#include "platform/headless/sound_wav.h"
#include "platform/platform.h"
#include "platform/sound/mixer.h"
#include "platform/sound/records.h"
#include "platform/time_listeners.h"

namespace platform::headlesssound {
namespace {

soundwav::tWavFile wav;
int32_t wavRate = 44100;
uint32_t lastMs = 0;
uint64_t elapsedMs = 0;
std::vector<int16_t> scratch;

// The file's frames computed from the total time, so that no rounding adds up.
void clockAdvanced(uint32_t nowMs) {
    if (!wav.isOpen()) return;
    // Forward steps count even across the 32-bit wrap; a clock set back
    // (a fresh headless start) is a new origin, not 49 days ahead.
    const int32_t step = static_cast<int32_t>(nowMs - lastMs);
    lastMs = nowMs;
    if (step <= 0) return;
    // The file holds the music from its first frame on: a module not read
    // yet is read now rather than silence written for it.
    if (tSoundPlayerData* p = soundmixer::player()) readWaitingModule(p->module);
    elapsedMs += static_cast<uint32_t>(step);
    const uint64_t target = elapsedMs * static_cast<uint64_t>(wavRate) / 1000;
    constexpr size_t chunk = 4096;
    scratch.resize(2 * chunk);
    while (wav.framesWritten() < target) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, target - wav.framesWritten()));
        soundMix(scratch.data(), n);
        const uint64_t before = wav.framesWritten();
        wav.write(scratch.data(), n);
        if (wav.framesWritten() == before) break;  // the file is full, or failed
    }
}

}  // namespace

bool open(const char* path, int32_t rate) {
    if (!wav.open(path, rate)) return false;
    wavRate = rate;
    lastMs = clockMs();
    elapsedMs = 0;
    addTimeListener(clockAdvanced);
    return true;
}

bool isOpen() { return wav.isOpen(); }

void close() {
    if (!wav.isOpen()) return;
    removeTimeListener(clockAdvanced);
    wav.close();
    if (wav.failed()) noteOutputFailed();
}

}  // namespace platform::headlesssound
