// The program's spine: command line, start-up, the run and shut-down.
#pragma once
#include <cstdint>
#include <string>

class cFileStream;
class cImage;

extern uint16_t videoMode;
extern bool noSound;
extern bool soundSetup;
extern cImage* desktopImage;

// Parses the command line; returns -1 to go on, else the exit status to end with.
int parseCommandLine(int argc, char** argv);
void printUsage();
// The issue's archive: kelmo.dat in the current folder, the one named on the
// command line, or the installed issue's.
const char* issueArchivePath();
// A file of the issue beside its archive (the modules).
std::string issueFile(const char* name);
void startUp();
// The two halves of startUp: everything up to the loading screen with the
// desktop picture and the pointer, then the application with its main menu.
void startUpToLoadingScreen();
void buildApplication();
void runApplication();
void shutDown();
// The whole program after the platform is up: returns the exit status.
int kelmoMain(int argc, char** argv);
