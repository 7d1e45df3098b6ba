// The sound kit's reasons on standard error, and ALSA kept quiet.
#include "platform/sound/reasons.h"

#include <dlfcn.h>

#include <cstdio>

namespace platform {
namespace {

// The shape of ALSA's error handler: file, line, function, error, format, ...
void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void sayAboutMusic(const std::string& reason) {
    std::fprintf(stderr, "kelmo: %s\n", reason.c_str());
    std::fflush(stderr);
}

void quietSoundLibraries() {
    // Loaded here for good: SDL loads the same library later and finds the
    // handler in place. Without ALSA there is nothing to quiet.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    using tHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
        reinterpret_cast<int (*)(tHandler)>(set)(dropAlsaError);
}

}  // namespace platform
