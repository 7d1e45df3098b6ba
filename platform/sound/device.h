// The sound kit's output device, under sound.cpp: the SDL audio device on
// the desktop (device_sdl.cpp), Web Audio in the browser (web/web_audio.cpp).
// Either pulls interleaved 16-bit stereo frames from the kit's mixer,
// soundMix (mixer.h), whenever it wants more; the kit holds the device's
// lock while it changes what the mixer reads. Only the kit calls in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/mixer.h"

namespace platform::sounddevice {

// Makes the outputs known: false when there is no sound system at all.
bool start();
// The outputs the set-up screen lists, the default output first (after
// start).
std::vector<std::string> outputNames();
// Opens output `pick` of `names` (0: the default output) for `rate` Hz, with
// a buffer of `frames` frames, and starts it pulling from soundMix. `rate`
// becomes the rate the device mixes at, where the device has its own. False
// when no output could be opened.
bool open(int pick, const std::vector<std::string>& names, int32_t& rate, uint16_t frames);
// Stops the output, if one is open, and releases it and what start took;
// soundMix is not called after.
void close();
// While locked, soundMix is not called. Only while a device is open.
void lock();
void unlock();
// Why the last start or open failed, in the sound system's words.
std::string lastError();
// The mix takes another course (another player, or none): what the device
// holds mixed ahead is dropped, so that the change is heard at once.
void restart();

}  // namespace platform::sounddevice
