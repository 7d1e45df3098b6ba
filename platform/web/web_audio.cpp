// The sound kit's output in the browser: Web Audio, through kelmo_audio.js.
// The page asks for blocks of frames (from its AudioWorklet, or its
// ScriptProcessorNode) and renders them with kelmo_audio_render, which runs
// the kit's mixer; the program has one thread, so this happens whenever the
// program waits and the browser runs the page's handlers.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/sound/device.h"

// The page's side, in kelmo_audio.js (Module.kelmoAudio); without it there is
// no output.
EM_JS(int, kelmoAudioOpen, (int rate, int frames), {
    var audio = Module["kelmoAudio"];
    return audio ? audio["open"](rate, frames) : 0;
});
EM_JS(void, kelmoAudioClose, (), {
    var audio = Module["kelmoAudio"];
    if (audio) audio["close"]();
});
EM_JS(void, kelmoAudioRestart, (), {
    var audio = Module["kelmoAudio"];
    if (audio) audio["restart"]();
});

namespace {

// The largest block the page may ask for at once.
constexpr int maxFrames = 32768;

bool opened = false;
int locks = 0;
std::vector<int16_t> mixed;
std::vector<float> rendered;

}  // namespace

// Renders `frames` frames (1..32768) of the mix as interleaved stereo floats
// in -1..1, in a buffer of the program's that stays valid until the next
// call; none when no output is open or the count is out of range.
extern "C" EMSCRIPTEN_KEEPALIVE float* kelmo_audio_render(int frames) {
    if (!opened || frames < 1 || frames > maxFrames) return nullptr;
    const size_t samples = 2 * static_cast<size_t>(frames);
    mixed.resize(samples);
    rendered.resize(samples);
    // The kit holds the lock only inside its own calls, which the page
    // cannot interrupt; silence all the same, should it ever be asked then.
    if (locks > 0)
        std::fill(mixed.begin(), mixed.end(), int16_t{0});
    else
        platform::soundMix(mixed.data(), static_cast<size_t>(frames));
    for (size_t i = 0; i < samples; ++i) rendered[i] = static_cast<float>(mixed[i]) / 32768.0f;
    return rendered.data();
}

namespace platform::sounddevice {

bool start() { return true; }

std::vector<std::string> outputNames() { return {"Browser audio output"}; }

bool open(int, const std::vector<std::string>&, int32_t& rate, uint16_t frames) {
    const int got = kelmoAudioOpen(rate, frames);
    if (got <= 0) return false;
    rate = got;
    opened = true;
    return true;
}

void close() {
    if (!opened) return;
    opened = false;
    kelmoAudioClose();
}

void lock() { ++locks; }

void unlock() { --locks; }

void restart() {
    if (opened) kelmoAudioRestart();
}

std::string lastError() { return "the browser has no Web Audio"; }

}  // namespace platform::sounddevice
