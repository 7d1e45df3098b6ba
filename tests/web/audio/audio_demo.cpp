// The web audio test's program: the sound kit with its browser output and
// nothing else of the reader. It opens the kit as the reader does, plays
// /music/tone-1.it, and then waits in a loop as the reader does (poll, then
// sleep, the sleep yielding to the browser through Asyncify); key 1 or 2 on
// the page, read in that loop, plays that tone instead, as key 2 switches
// songs in the reader.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/poll_hook.h"
#include "platform/sound/sound.h"

// What the reader's platform layer gives the kit: this program has no
// headless backend, and its clock is the page's.
namespace platform {
bool isHeadless() { return false; }
void noteOutputFailed() {}
uint32_t clockMs() { return static_cast<uint32_t>(emscripten_get_now()); }
}  // namespace platform

// The next key the page has seen, 0 for none.
EM_JS(int, nextKey, (), {
    var keys = Module["demoKeys"];
    return keys && keys.length > 0 ? keys.shift() : 0;
});

namespace {

tSoundModule module;
tSoundPlayer player;

// Plays tone `song` (1 or 2) from its start: the song before is stopped and
// freed, as the reader's music player does. The kit reads the module at the
// next poll.
void play(int song) {
    platform::soundStop(&player);
    platform::soundFreeModule(&module);
    const std::string name = "/music/tone-" + std::to_string(song) + ".it";
    platform::tSoundFile* file = platform::soundFileOpen(name.c_str(), 0);
    if (!file) return;
    const int loaded = platform::soundLoadModule(&module, file);
    platform::soundFileClose(file);
    if (loaded == 0 && platform::soundLoadSamples(&player, &module)) platform::soundPlay(&player, &module, 32);
}

}  // namespace

int main() {
    int32_t record[platform::soundSetupFields];
    platform::soundSetupDefaults(record);
    // The reader's own record: no set-up screen, the mixing buffer of its
    // fields 11 and 12.
    record[1] = 0;
    record[11] = 65536;
    record[12] = 61440;
    if (!platform::soundInit(record)) {
        EM_ASM(document.title = "no sound");
        return 0;
    }
    play(1);
    EM_ASM(document.title = "playing");
    for (;;) {
        platform::runPollHook();
        const int key = nextKey();
        if (key == '1' || key == '2') play(key - '0');
        emscripten_sleep(10);
    }
}
