// The kit's mixer on libopenmpt.
#include "platform/sound/mixer.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

#include "platform/sound/records.h"

namespace platform {
namespace {

tSoundPlayerData* mixed = nullptr;
int32_t mixRate = 44100;

}  // namespace

void soundMix(int16_t* out, size_t frames) {
#ifdef KELMO_WEB
    // The browser asks for frames on the program's own thread, while the
    // program waits: like the headless output, it reads a module not read
    // yet rather than mixing silence for it.
    if (mixed) readWaitingModule(mixed->module);
#endif
    size_t done = 0;
    tSoundPlayerData* p = mixed;
    if (p && p->module && p->module->mod) {
        while (done < frames) {
            const size_t got =
                openmpt_module_read_interleaved_stereo(p->module->mod, mixRate, frames - done, out + 2 * done);
            if (got == 0) break;
            done += got;
        }
    }
    std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
}

namespace soundmixer {

void setPlayer(tSoundPlayerData* player) { mixed = player; }
tSoundPlayerData* player() { return mixed; }
void setRate(int32_t rate) { mixRate = rate; }
int32_t rate() { return mixRate; }

}  // namespace soundmixer
}  // namespace platform
