// Placeholder until the music lands.
#include "app/music.h"

bool soundOff = true;
cMusicPlayer* currentPlayer = nullptr;

cMusicPlayer::cMusicPlayer(const char* name) { moduleFile = newString(name); }
cMusicPlayer::~cMusicPlayer() { freeString(moduleFile); }
void cMusicPlayer::startMusic() {}
void cMusicPlayer::stopMusic() {}
void startSound(bool) {}
void closeSound() {}
