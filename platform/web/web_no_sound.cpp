// The sound kit of a web reader built without its music: no output device,
// so the reader runs as with /nosound. Files still open and modules are
// still checked, so that what the reader does with them stays the same.
#include <cstdio>
#include <cstring>

#include "platform/sound/sound.h"

struct tSoundModuleData {};
struct tSoundPlayerData {};

namespace platform {

struct tSoundFile {
    std::FILE* file;
};

void soundSetupDefaults(int32_t record[soundSetupFields]) {
    const int32_t defaults[soundSetupFields] = {0, 1, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 8192, 0};
    std::memcpy(record, defaults, sizeof defaults);
}

int soundInit(const int32_t*) { return 0; }
void soundClose() {}
bool soundIsOpen() { return false; }

tSoundFile* soundFileOpen(const char* name, int mode) {
    if (mode != 0 || !name) return nullptr;
    std::FILE* file = std::fopen(name, "rb");
    return file ? new tSoundFile{file} : nullptr;
}

void soundFileClose(tSoundFile* file) {
    if (!file) return;
    std::fclose(file->file);
    delete file;
}

int soundLoadModule(tSoundModule* module, tSoundFile* file) {
    if (!module || !file) return soundLoaderError;
    char signature[4] = {};
    if (std::fread(signature, 1, 4, file->file) != 4 || std::memcmp(signature, "IMPM", 4) != 0)
        return soundBadSignature;
    module->data = new tSoundModuleData;
    return 0;
}

int soundLoadSamples(tSoundPlayer*, tSoundModule*) { return 0; }
int soundPlay(tSoundPlayer*, tSoundModule*, int) { return 0; }

void soundStop(tSoundPlayer* player) {
    if (!player) return;
    delete player->data;
    player->data = nullptr;
}

void soundFreeModule(tSoundModule* module) {
    if (!module) return;
    delete module->data;
    module->data = nullptr;
}

bool soundProbeModule(const char*, tSoundModuleInfo&) { return false; }

}  // namespace platform
