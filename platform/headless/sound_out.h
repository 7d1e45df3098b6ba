// The sound kit's headless output: the mix written to a 16-bit stereo WAV
// file (sound_wav.h) in step with the headless backend's virtual clock.
// After t ms of virtual time since open the file holds exactly
// t x rate / 1000 frames, from the music's first frame on: a module still
// waiting to be read is read before its frames are mixed. Only the kit
// (sound/sound.cpp) calls in, on the program's thread.
#pragma once
#include <cstdint>

namespace platform::headlesssound {

// Creates the file for `rate` Hz and starts following the virtual clock;
// false, after the one line on standard error, when it cannot be created.
bool open(const char* path, int32_t rate);
bool isOpen();
// Stops following the clock and finishes the file (its final header); a
// write that failed on the way is noted as a failed output (platform.h).
// Nothing happens when no file is open.
void close();

}  // namespace platform::headlesssound
