// Background music: the sound system's start and close, and the module players.
#pragma once
#include <cstdint>
#include <string>

#include "core/object.h"

struct tSoundPlayer;   // the sound layer's player record
struct tSoundModule;   // the sound layer's module record

class cMusicPlayer : public cObject {
public:
    tSoundPlayer* playerRecord = nullptr;
    tSoundModule* moduleRecord = nullptr;
    uint8_t playing = 0;
    char* moduleFile = nullptr;

    explicit cMusicPlayer(const char* name);
    ~cMusicPlayer() override;
    void startMusic();
    void stopMusic();

private:
    bool reasonSaid = false;
    // Why this player plays nothing, once a run on standard error.
    void sayOnce(const std::string& reason);
};

extern bool soundOff;
extern cMusicPlayer* currentPlayer;
// The set-up record handed to the sound kit's initialisation.
extern int32_t soundSetupRecord[13];

void startSound(bool noSound);
void closeSound();
