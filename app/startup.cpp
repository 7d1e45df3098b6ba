// Command line, start-up and shut-down in their fixed order.
#include "app/startup.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/continuestate.h"
#include "app/music.h"
#include "app/preview.h"
#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/collection.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/close_request.h"
#include "ui/cursor.h"
#include "ui/event.h"

uint16_t videoMode = vmMode800;
bool noSound = false;
bool soundSetup = false;
cImage* desktopImage = nullptr;

namespace {

void upperCase(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

// Only a regular file (or a link to one) is opened as the archive: a folder
// would pass the open and fail on the first font, a device would never end
// the walk, and a FIFO would block the open itself.
bool isRegularFile(const char* name) {
    struct stat st;
    return stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// The log is deleted only when it is a file: a folder or a link of that name
// is not ours.
void removeLogFile(const char* name) {
    struct stat st;
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) std::remove(name);
}

int badSwitch(const char* arg) {
    std::printf("FATAL: Bad switch: %s\n", arg);
    std::fflush(stdout);
    return 1;
}

}  // namespace

void printUsage() {
    std::printf("Kelmo - the electronic magazine of the Ferravox group, (c) 2000\n");
    std::printf("Syntax:  KELMO [options]\n");
    std::printf("   /640    work mode - 640x480x16 bits (on your risk)\n");
    std::printf("   /800    work mode - 800x600x16 bits (default)\n");
    std::printf("   /1024   work mode - 1024x768x16 bits (on your risk)\n");
    std::printf("   /nosound    disable sound\n");
    std::printf("   /soundsetup manualy configure sound system\n");
    std::printf("\n");
    std::fflush(stdout);
}

int parseCommandLine(int argc, char** argv) {
    if (argc < 2) return -1;
    upperCase(argv[1]);
    const char* first = argv[1];
    if (!std::strcmp(first, "/?") || !std::strcmp(first, "-?") || !std::strcmp(first, "/H") ||
        !std::strcmp(first, "-H")) {
        printUsage();
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (arg[0] != '/' && arg[0] != '-') return badSwitch(arg);
        char* rest = arg + 1;
        if (!std::strcmp(rest, "640")) {
            videoMode = vmMode640;
        } else if (!std::strcmp(rest, "800")) {
            videoMode = vmMode800;
        } else if (!std::strcmp(rest, "1024")) {
            videoMode = vmMode1024;
        } else {
            upperCase(rest);
            if (!std::strcmp(rest, "NOSOUND"))
                noSound = true;
            else if (!std::strcmp(rest, "SOUNDSETUP"))
                soundSetup = true;
            else
                return badSwitch(arg);
        }
    }
    return -1;
}

void startUpToLoadingScreen() {
    logOpen("kelmo.log");
    archiveFile = isRegularFile("kelmo.dat") ? new cFileStream("kelmo.dat", "rb") : nullptr;
    if (!archiveFile || archiveFile->status != 0) reportFatal("Unable to open file `kelmo.dat'");
    logLine("kelmo.dat opened");
    lzwOpen(16383, 256);
    startSound(noSound);
    openDisplay(videoMode);

    const int32_t w = screenWidth();
    const int32_t h = screenHeight();
    cFont* font = findFont("Bank Gothic", 25, 2);
    drawText((w - textWidth("LOADING...", font)) / 2, (h - 25) / 2, "LOADING...", font, 0xFFFF);
    presentAll();
    {
        cImage logo("IMAGES\\logo.bmp");
        logo.draw((w - logo.width) / 2, (h - logo.height) / 2);
    }
    drawText((w - textWidth("LOADING...", font)) / 2, h - 25, "LOADING...", font, 0xFFFF);
    presentAll();

    desktopImage = new cImage("IMAGES\\desktop.bmp");
    initCursors();
}

void buildApplication() {
    application = new cApplication();
    buildMainMenu();
    application->drawView();
}

void startUp() {
    startUpToLoadingScreen();
    buildApplication();
}

void runApplication() {
    // From here a close request becomes Alt-X; before, it ends the run at once.
    platform::eventLoopStarted();
    application->execute();
}

void shutDown() {
    destroy(application);
    application = nullptr;
    closeSound();
    doneCursors();
    restoreTextMode();
    std::printf("\nThank you for reading Kelmo...\n");
    std::fflush(stdout);
    delete desktopImage;
    desktopImage = nullptr;
    lzwClose();
    destroy(archiveFile);
    archiveFile = nullptr;
    logClose();
    removeLogFile("kelmo.log");
}

int kelmoMain(int argc, char** argv) {
    int status = startPreview(argc, argv);
    if (status >= 0) return status;
    status = parseCommandLine(argc, argv);
    if (status >= 0) return status;
    startUp();
    watchPreview();
    runApplication();
    saveReadingAtEnd();
    shutDown();
    return 0;
}
