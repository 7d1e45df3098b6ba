// Log file lines and console reports.
#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/display.h"
#include "ui/cursor.h"

namespace {
std::FILE* logHandle = nullptr;
tFatalHandler fatalHandler = nullptr;

[[noreturn]] void endProgram() {
    std::fflush(stdout);
    std::exit(-1);
}
}  // namespace

void setFatalHandler(tFatalHandler handler) { fatalHandler = handler; }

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
    bool graphics = isGraphicsMode();
    if (graphics) restoreTextMode();
    std::printf("%s: %s\n", level, text);
    if (graphics) endProgram();
}

void reportError(const char* text) { report("Error", text); }

void reportWarning(const char* text) { report("Warning", text); }

void reportFatal(const char* text) {
    if (fatalHandler) {
        doneCursors();
        restoreTextMode();
        fatalHandler(text);
        std::exit(-1);
    }
    report("Fatal", text);
    doneCursors();
    restoreTextMode();
    endProgram();
}

void reportFatal(const char* text, const char* detail) {
    char joined[256];
    std::snprintf(joined, sizeof joined, "%s%s", text ? text : "", detail ? detail : "");
    reportFatal(joined);
}
