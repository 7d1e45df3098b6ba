// Log file lines and console reports.
#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::FILE* logHandle = nullptr;
tFatalHandler fatalHandler = nullptr;
tReleasePointerHook releasePointerHook = nullptr;
tLeaveGraphicsHook leaveGraphicsHook = nullptr;

// Leaves graphics mode; true when it was on.
bool leaveGraphics() { return leaveGraphicsHook && leaveGraphicsHook(); }

// The cursors go before the mode, so that the pointer is taken off the frame
// while there is one.
void releaseScreen() {
    if (releasePointerHook) releasePointerHook();
    leaveGraphics();
}

[[noreturn]] void endProgram() {
    std::fflush(stdout);
    std::exit(-1);
}
}  // namespace

void setFatalHandler(tFatalHandler handler) { fatalHandler = handler; }

void setReportHooks(tReleasePointerHook releasePointer, tLeaveGraphicsHook leaveGraphics) {
    releasePointerHook = releasePointer;
    leaveGraphicsHook = leaveGraphics;
}

void logOpen(const char* name) { logHandle = std::fopen(name, "w+b"); }

void logClose() {
    if (logHandle) std::fclose(logHandle);
    logHandle = nullptr;
}

void logLine(const char* text) {
    if (!logHandle) return;
    std::fputs(text, logHandle);
    std::fputc(0x0D, logHandle);
    std::fputc(0x0A, logHandle);
    std::fflush(logHandle);
}

void report(const char* level, const char* text) {
    const bool graphics = leaveGraphics();
    std::printf("%s: %s\n", level, text);
    if (graphics) endProgram();
}

void reportError(const char* text) { report("Error", text); }

void reportWarning(const char* text) { report("Warning", text); }

void reportFatal(const char* text) {
    if (fatalHandler) {
        releaseScreen();
        fatalHandler(text);
        std::exit(-1);
    }
    report("Fatal", text);
    releaseScreen();
    endProgram();
}

void reportFatal(const char* text, const char* detail) {
    char joined[256];
    std::snprintf(joined, sizeof joined, "%s%s", text ? text : "", detail ? detail : "");
    reportFatal(joined);
}
