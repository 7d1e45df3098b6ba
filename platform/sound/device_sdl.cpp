// The sound kit's output on an SDL audio device: SDL's audio thread calls
// the kit's mixer for every buffer it plays.
#include <SDL.h>

#include "platform/sound/device.h"
#include "platform/sound/reasons.h"

namespace platform::sounddevice {
namespace {

SDL_AudioDeviceID device = 0;

void SDLCALL deviceCallback(void*, Uint8* stream, int length) {
    soundMix(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 4);
}

}  // namespace

bool start() {
    // ALSA would print its own complaints on the terminal; the kit says why
    // in one line of its own.
    quietSoundLibraries();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

std::vector<std::string> outputNames() {
    std::vector<std::string> names;
    names.push_back("Default output");
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        names.push_back(name ? name : "Output " + std::to_string(i + 1));
    }
    return names;
}

bool open(int pick, const std::vector<std::string>& names, int32_t& rate, uint16_t frames) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = frames;
    want.callback = deviceCallback;
    SDL_AudioSpec have{};
    // SDL converts to what the hardware takes, so the mixer always sees the
    // format asked for.
    device = SDL_OpenAudioDevice(pick == 0 ? nullptr : names[pick].c_str(), 0, &want, &have, 0);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void close() {
    if (device) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void lock() {
    if (device) SDL_LockAudioDevice(device);
}

void unlock() {
    if (device) SDL_UnlockAudioDevice(device);
}

// SDL holds no more than the buffer it is playing.
void restart() {}

std::string lastError() {
    const char* why = SDL_GetError();
    return why && *why ? why : "unknown";
}

}  // namespace platform::sounddevice
