// Why the music is off, told on standard error in one line each, and the
// sound libraries that would otherwise print their own complaints on the
// terminal kept quiet.
#pragma once
#include <string>

namespace platform {

// "kelmo: " and the reason, one line on standard error.
void sayAboutMusic(const std::string& reason);
// ALSA's library prints its errors on standard error by itself (a machine
// without a sound card gets several lines from it): when it is there, its
// error handler is replaced by one that drops them. Called before the audio
// system is started.
void quietSoundLibraries();

}  // namespace platform
