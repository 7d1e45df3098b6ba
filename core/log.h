// The start-up log file and the console reports (error, warning, fatal).
#pragma once

void logOpen(const char* name);
void logClose();
void logLine(const char* text);

// Prints "level: text" on the standard output. In graphics mode the screen is
// put back into text mode first and the program then ends with status 255.
void report(const char* level, const char* text);
void reportError(const char* text);
void reportWarning(const char* text);
[[noreturn]] void reportFatal(const char* text);
// The joined text is cut at 255 characters.
[[noreturn]] void reportFatal(const char* text, const char* detail);

// Where the program ends after a report. The default is the standard library's
// exit with status -1; tools and fuzzers that host the reader's code install
// their own (it must not return).
using tFatalExit = void (*)();
void setFatalExit(tFatalExit handler);
