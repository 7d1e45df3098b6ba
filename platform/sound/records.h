// What the kit's records hold: a module as the library read it, and the
// player of its samples. Shared by the kit (sound.cpp), its mixer and the
// headless output; the callers of the kit see them only as pointers.
#pragma once
#include <libopenmpt/libopenmpt.h>

#include <cstdint>

struct tSoundPlayerData;

struct tSoundModuleData {
    openmpt_module* mod = nullptr;       // none until the library has read the file, or when it refused it
    uint64_t sampleBytes = 0;            // sample data, as the file's headers count it
    tSoundPlayerData* player = nullptr;  // the player holding its samples
    // Until it is read (at the program's next poll), the module's file: a
    // handle of its own and its size.
    int fd = -1;
    uint64_t size = 0;
};

struct tSoundPlayerData {
    tSoundModuleData* module = nullptr;  // none once the module is freed
    bool started = false;                // has been played since the samples were taken
};

namespace platform {

// Reads a module that is still waiting to be read: the library reads the
// file, and the module takes what was asked of it meanwhile (the mixer's
// settings once its samples were taken, the endless loop once it was
// played). A module already read, or none, is left as it is. On the
// program's thread only.
void readWaitingModule(tSoundModuleData* module);

}  // namespace platform
