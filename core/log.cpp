// Log file lines and console reports.
#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// "w+b" on a plain file: created or emptied. A link of that name is not
// followed (its target, or a dangling link's, is not ours to write), and
// nothing but a regular file with no other name is emptied: a folder, a FIFO
// or a second name of another file means no log.
void logOpen(const char* name) {
    logHandle = nullptr;
    if (!name) return;
    const int fd = open(name, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat st;
    // A new log is empty already; only an old one is cut back.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (st.st_size != 0 && ftruncate(fd, 0) != 0)) {
        close(fd);
        return;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    logHandle = fdopen(fd, "w+b");
    if (!logHandle) close(fd);
}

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
