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

// Takes the place of the console line and the exit of a fatal report: tools and
// fuzzers that host the reader's code install their own. It is called with the
// report's text after the cursors and the graphics mode are gone, and must not
// return (exit, or jump back into its host). None restores the default.
using tFatalHandler = void (*)(const char* text);
void setFatalHandler(tFatalHandler handler);

// The screen's part in a report, installed by the display (the layers above
// are not known here): releasePointer frees the mouse pointer and its
// cursors; leaveGraphics puts the screen back into text mode and answers
// whether it was in graphics mode. A report leaves graphics mode before it
// prints; a fatal report releases the pointer first. Either may be none.
using tReleasePointerHook = void (*)();
using tLeaveGraphicsHook = bool (*)();
void setReportHooks(tReleasePointerHook releasePointer, tLeaveGraphicsHook leaveGraphics);
