// Background music: the sound system's start and close, and the module
// players that load a module from its file and play it in an endless loop.
#include "app/music.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "core/log.h"
#include "platform/sound/reasons.h"
#include "platform/sound/sound.h"

bool soundOff = false;
cMusicPlayer* currentPlayer = nullptr;
int32_t soundSetupRecord[13] = {};

static_assert(platform::soundSetupFields == 13);

void startSound(bool noSound) {
    soundOff = noSound;
    // With /nosound the kit is never touched, so /soundsetup does nothing.
    if (noSound) return;
    platform::soundSetupDefaults(soundSetupRecord);
    soundSetupRecord[11] = 65536;
    soundSetupRecord[12] = 61440;
    soundSetupRecord[1] = soundSetup ? 1 : 0;
    if (platform::soundInit(soundSetupRecord) == 0) soundOff = true;
}

void closeSound() {
    // After a refused module the kit is left as it is: soundOff stops every
    // music operation, this one included.
    if (soundOff) return;
    if (currentPlayer) currentPlayer->stopMusic();
    platform::soundClose();
}

cMusicPlayer::cMusicPlayer(const char* name) { moduleFile = newString(name); }

cMusicPlayer::~cMusicPlayer() {
    freeString(moduleFile);
    moduleFile = nullptr;
    if (playing && !soundOff) stopMusic();
    if (currentPlayer == this) currentPlayer = nullptr;
    // A player the device refused keeps its records to the end of the run,
    // which for the player is now.
    if (playerRecord || moduleRecord) {
        platform::soundStop(playerRecord);
        platform::soundFreeModule(moduleRecord);
        delete playerRecord;
        delete moduleRecord;
        playerRecord = nullptr;
        moduleRecord = nullptr;
    }
}

void cMusicPlayer::startMusic() {
    if (soundOff) return;
    // Also when this very player is the current one: starting the module that
    // plays starts it again from its beginning.
    if (currentPlayer) currentPlayer->stopMusic();
    currentPlayer = this;
    errno = 0;
    platform::tSoundFile* file = platform::soundFileOpen(moduleFile, 0);
    const int openError = errno;
    playing = 1;
    moduleRecord = new tSoundModule;
    const int loaded = file ? platform::soundLoadModule(moduleRecord, file) : platform::soundLoaderError;
    platform::soundFileClose(file);
    // A module that cannot be opened or loaded is skipped: this player stays
    // silent until the next start, and the other module still plays.
    if (loaded != 0) {
        if (!file)
            sayOnce(std::string("cannot open ") + moduleFile + ": " +
                    (openError ? std::strerror(openError) : "not a file"));
        else
            sayOnce(std::string(moduleFile) + " is not a module the player can read");
        return;
    }
    playerRecord = new tSoundPlayer;
    if (platform::soundLoadSamples(playerRecord, moduleRecord) == 0) {
        // The device refused the samples: no music for the rest of the run.
        sayOnce(std::string("the sound device refused ") + moduleFile + "; no music for the rest of the run");
        soundOff = true;
        return;
    }
    platform::soundPlay(playerRecord, moduleRecord, 64);
}

void cMusicPlayer::sayOnce(const std::string& reason) {
    if (reasonSaid) return;
    reasonSaid = true;
    platform::sayAboutMusic("no music: " + reason);
}

void cMusicPlayer::stopMusic() {
    if (soundOff) return;
    playing = 0;
    platform::soundStop(playerRecord);
    platform::soundFreeModule(moduleRecord);
    delete moduleRecord;
    delete playerRecord;
    moduleRecord = nullptr;
    playerRecord = nullptr;
}
