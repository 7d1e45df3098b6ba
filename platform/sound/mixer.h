// The kit's mixer: the music of the one player that plays, rendered by the
// module library as 16-bit stereo frames for an output device (device.h) or
// the headless WAV file (headless/sound_out.h).
#pragma once
#include <cstddef>
#include <cstdint>

struct tSoundPlayerData;

namespace platform {

// Fills `frames` interleaved stereo frames from the player being mixed,
// silence where there is none or its module is not read (or refused). A
// device calls it on a thread of its own, never while the kit holds the
// device's lock; in the browser it is called on the program's thread, and
// reads a module still waiting to be read first.
void soundMix(int16_t* out, size_t frames);

namespace soundmixer {

// The player mixed from now on, or none for silence. Called by the kit with
// the device's lock held where there is a device.
void setPlayer(tSoundPlayerData* player);
tSoundPlayerData* player();
// The mixing rate in Hz (44100 until set); set while no device is open.
void setRate(int32_t rate);
int32_t rate();

}  // namespace soundmixer
}  // namespace platform
