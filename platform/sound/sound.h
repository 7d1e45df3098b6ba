// The sound kit: set-up record, output device, disk files, Impulse Tracker
// modules and their playback, shaped like the DOS kit it stands in for.
// Its parts: this interface (sound.cpp), the output devices (device.h), the
// mixer (mixer.h), the checks of a module file (module_checks.h), the set-up
// screen (setup.h), the one-line reasons (reasons.h), and the headless WAV
// output (headless/sound_out.h).
//
// Rules for every call here:
//  - Only the program's one thread calls in. Nothing here throws, prints
//    (except the set-up screen and the one-line reasons of
//    reasons.h) or logs.
//  - soundLoadModule checks the file and returns at once: the module
//    library reads the module at the program's next poll (in the window as
//    headless), so that the first module of a run, which also waits for
//    the library's one-time set-up, does not hold up the frame drawn before
//    that poll. The calls that follow behave as if the module were read:
//    what they ask of it is done once it is. A module the library then
//    refuses plays silence. The headless output, whose file holds the music
//    from its first frame, reads a module not read yet before it mixes, and
//    so does the browser when the page asks for frames before the poll.
//  - The kit mixes in the background: on an SDL audio device in its own
//    thread, in the headless backend in step with the virtual clock, or in
//    the browser whenever the page asks for frames while the program waits
//    (device.h).
//    The module of a playing player is touched by the mixer and by this
//    interface only under the device's audio lock, so no call here races the
//    mixer.
//  - Records are the caller's: it creates a tSoundModule and a tSoundPlayer,
//    hands them in to be filled, and deletes them after soundFreeModule and
//    soundStop have emptied them. An empty record (data none) is accepted by
//    every call and left alone.
//
// Set-up record, thirteen 32-bit fields (soundSetupDefaults fills them):
//   0  device: 0 = detect (the system's default output), n = the n-th output
//      of the set-up screen's list
//   1  nonzero: run the set-up screen in soundInit
//   2  mixing rate in Hz (44100)
//   3  stereo output: 1 = full stereo separation, 0 = mono mix
//   4  volume ramping: 1 = the mixer's default, 0 = none
//   5  interpolation: 1 = cubic spline, 0 = nearest sample
//   6, 7  music level and master level, in percent (the gain is their product)
//   8  device sample memory in KiB: modules with more sample data are refused
//      by soundLoadSamples; 0 = no limit
//   9, 10  reserved (0)
//   11 − 12  the mixing buffer, in frames (11 alone when 12 is not below it)
//
// The set-up screen is run when field 1 is nonzero or the environment holds
// IMSSETUP. It lists the outputs and "No sound" on the terminal and reads the
// reader's choice (a number, Enter for the first); Esc, end of input or
// "No sound" end it without a device. With a standard input that is not a
// terminal there is nobody to ask: the default output is opened, and
// standard error says so.
//
// Headless (platform::isHeadless()): there is no audio device. When
// KELMO_AUDIO_OUT names a file, the mix is written there as a 16-bit stereo
// WAV at the mixing rate, rendered in step with the virtual clock (after t ms
// of virtual time since soundInit the file holds exactly t × rate / 1000
// frames); its header is kept up to date as it grows, so a file cut short
// still reads, and is final after soundClose. Without KELMO_AUDIO_OUT the kit
// runs on a null device that plays nothing but otherwise behaves the same.
#pragma once
#include <cstdint>
#include <string>

struct tSoundModuleData;
struct tSoundPlayerData;

// The module record: what the loader allocated for one module.
struct tSoundModule {
    tSoundModuleData* data = nullptr;
};

// The player record: the device's copy of a module's samples and the state of
// its playback.
struct tSoundPlayer {
    tSoundPlayerData* data = nullptr;
};

namespace platform {

constexpr int soundSetupFields = 13;

// Results of soundLoadModule.
constexpr int soundBadSignature = -1;  // no "IMPM" at the start of the file
constexpr int soundNoMemory = -2;      // too little memory (or a file too big to hold)
constexpr int soundLoaderError = -3;   // the loader refused the file, or it could not be read

// Fills the record with the kit's defaults:
// 0, 1, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 8192, 0.
void soundSetupDefaults(int32_t record[soundSetupFields]);

// Opens the output the record asks for, running the set-up screen first when
// asked. Nonzero when a device is ready for playback; 0 when there is none
// (no output, a mixing rate outside 8000..192000 Hz, a KELMO_AUDIO_OUT file
// that cannot be created, or a set-up screen that ended without a choice).
// An open kit is closed first.
int soundInit(const int32_t record[soundSetupFields]);
// Stops any playback and releases the device; the headless output file is
// finished. Nothing happens when the kit is not open.
void soundClose();
// True between a successful soundInit and soundClose.
bool soundIsOpen();

// A disk file for the loader.
struct tSoundFile;
// Opens a file. Mode 0: an existing file, read-only, as bytes. none when the
// file cannot be opened or the mode is not 0.
tSoundFile* soundFileOpen(const char* name, int mode);
// Closes a file; none is ignored.
void soundFileClose(tSoundFile* file);

// Loads an Impulse Tracker module from an open file into an empty record:
// 0 on success, else soundBadSignature, soundNoMemory or soundLoaderError
// (the record stays empty). A file without the signature, or too short for
// its header and tables, never reaches the module library (module_checks.h).
// The library reads the module at the program's next poll; the headless
// output that needs it before then reads it there. A module the library
// refuses is kept as one that plays silence; one freed before its poll is
// never read.
int soundLoadModule(tSoundModule* module, tSoundFile* file);
// Hands the module's samples to the device, filling the player record.
// Nonzero when the device took them; 0 when it refused (no device open, an
// empty module record, or more sample data than field 8 allows, as the
// file's sample headers count it).
int soundLoadSamples(tSoundPlayer* player, tSoundModule* module);
// Starts playback from the first order, looping back to the first order after
// the last one for ever. `voices` (1..256) is the voice count asked of the
// mixer; the module library keeps its own voice pool, which holds at least
// that many. Only one player plays at a time: a player already playing is
// replaced. Nonzero when playback started; 0 for a record that did not come
// from soundLoadSamples on this module, or a voice count out of range.
int soundPlay(tSoundPlayer* player, tSoundModule* module, int voices);
// Ends the player's playback and frees its buffers; the record becomes empty.
void soundStop(tSoundPlayer* player);
// Frees everything the loader allocated for the module; the record becomes
// empty. Its player, if still playing, is stopped first.
void soundFreeModule(tSoundModule* module);

// What the module library makes of a module file, for tools and tests.
struct tSoundModuleInfo {
    std::string type;       // "it" for Impulse Tracker
    std::string title;
    int channels = 0;
    int orders = 0;
    int patterns = 0;
    int instruments = 0;
    int samples = 0;
    double durationSeconds = 0;  // one pass through the order list
};
// false when the file cannot be read or is not a module the library knows.
bool soundProbeModule(const char* path, tSoundModuleInfo& info);

}  // namespace platform
