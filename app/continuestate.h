// Where the reader was in a section, kept between runs: one small text file
// per issue in the state folder, $XDG_STATE_HOME/kelmo/ (else
// ~/.local/state/kelmo/; platform/state_file.h), named from a hash of
// kelmo.dat so that another issue never inherits it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cReadingHost;
class tMemberIndex;

struct tReadingState {
    uint16_t section = 0;              // the section command
    std::vector<std::string> history;  // the browser's history, oldest first
    int32_t index = 0;                 // the page shown
    int32_t scroll = 0;                // its scroll position
};

// The longest history a state file may hold, and the longest file read.
constexpr size_t maxStateHistory = 10000;
constexpr size_t maxStateFileSize = 1 << 20;

// FNV-1a, 64 bits, over the whole file, read in pieces; false when it cannot
// be read or is not a regular file. The issue's own hash is taken the same
// way from the archive the reader has open (archiveFile), once.
bool hashFile(const char* path, uint64_t& hash);
// The state file of the issue with this hash, in the state folder.
std::string stateFileName(uint64_t hash);

// The file's text for the issue with this hash, and back. parse is false for
// anything but a well-formed state of a known section with its index inside
// the history; issueHash gets the issue's hash as the file writes it (hex).
std::string formatReadingState(const tReadingState& state, uint64_t issueHash);
bool parseReadingState(const std::string& text, tReadingState& state, std::string& issueHash);
// The state cut to the newest maxStateHistory entries (the shown one kept).
void trimReadingState(tReadingState& state);
// true when the section's pages and every page of the history are members.
bool readingStateFits(const tReadingState& state, const tMemberIndex& members);

// Writes the state of the issue the reader has open under a temporary name
// and renames it into place; false (and nothing left behind) when that
// fails, with why saying so in a line ("no reading position saved in ...").
bool writeReadingState(const tReadingState& state, std::string& why);
// Reads the state of the issue the reader has open; false when there is none
// or it is damaged, foreign, names a page the archive lacks, or is not a
// regular file of at most maxStateFileSize bytes.
bool readReadingState(tReadingState& state);

// The section the application shows, or 0 on the menu; kept up to date by
// noteReadingCommand.
extern uint16_t shownSection;
// What the reader had open, or false on the menu.
bool captureReadingState(cReadingHost& host, tReadingState& state);
// Opens the state's section with its history, page and scroll position
// (leaving the section open before, if any).
void showReadingState(cReadingHost& host, const tReadingState& state);
// Sees the application's commands before it acts on them: the section that
// opens, and the state of the one that closes.
void noteReadingCommand(cReadingHost& host, uint16_t command);
// At the end of the run: the open section's state, or that of the last
// section closed during the run, is written; nothing when none was open. A
// state that cannot be written is one line on standard error.
void writeReadingAtEnd(cReadingHost& host);
// The key C: the issue's saved state, shown when it is sound; false otherwise.
bool continueReading(cReadingHost& host);
