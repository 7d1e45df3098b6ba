// Command line, start-up and shut-down in their fixed order.
#include "app/startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/applicationhost.h"
#include "app/music.h"
#include "app/preview.h"
#include "app/readingfeatures.h"
#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/collection.h"
#include "core/log.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "platform/close_request.h"
#include "platform/state_file.h"
#include "ui/cursor.h"
#include "ui/event.h"

uint16_t videoMode = vmMode800;
bool noSound = false;
bool soundSetup = false;
cImage* desktopImage = nullptr;

// The way from the executable's folder to the installed issue (set by the
// build from the install folders).
#ifndef KELMO_ISSUE_FROM_BIN
#define KELMO_ISSUE_FROM_BIN "../share/kelmo/issue"
#endif

namespace {

constexpr const char* archiveName = "kelmo.dat";
constexpr const char* logName = "kelmo.log";

// The issue the run reads: its archive, and the folder its modules lie in
// ("" for the current folder, else ending in "/"). The usual case, as on DOS, is
// kelmo.dat in the current folder.
std::string issueArchive = archiveName;
std::string issueFolder;
bool issueNamed = false;     // given on the command line
std::string logPath;         // "" for no log
std::vector<std::string> madeFolders;  // for the log, deepest first

bool exists(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0;
}

bool isFolder(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The issue installed with this program: share/kelmo/issue under the prefix
// the executable lies in, so that another prefix or a moved tree finds its own.
std::string installedIssueFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return "";
    return (self.parent_path() / KELMO_ISSUE_FROM_BIN).lexically_normal().string();
}

// An argument that names an existing file (the archive, whatever its name)
// or a folder holding kelmo.dat is the issue to read.
bool takeIssue(const std::string& path) {
    if (path.empty() || !exists(path)) return false;
    if (isFolder(path)) {
        std::string folder = path.back() == '/' ? path : path + "/";
        if (!exists(folder + archiveName)) return false;
        issueFolder = folder;
        issueArchive = folder + archiveName;
    } else {
        const size_t slash = path.rfind('/');
        issueFolder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        issueArchive = path;
    }
    issueNamed = true;
    return true;
}

// Without an issue on the command line: kelmo.dat here, else the installed one.
void findIssue() {
    if (issueNamed || exists(archiveName)) return;
    const std::string installed = installedIssueFolder();
    if (!installed.empty() && exists(installed + "/" + archiveName)) {
        issueFolder = installed + "/";
        issueArchive = issueFolder + archiveName;
    }
}

// kelmo.log goes beside the issue when it is read from the current folder
// and that folder may be written, as on DOS; never into the installed issue.
// Otherwise it goes to the state folder, made when missing; without one
// there is no log.
std::string chooseLogPath() {
    const std::string installed = installedIssueFolder();
    const bool here = !issueNamed && issueFolder.empty() && exists(archiveName);
    if (here && access(".", W_OK) == 0 && (installed.empty() || !sameFolder(".", installed))) return logName;
    const std::string state = platform::stateFolder();
    if (state.empty()) return "";
    // The folders made here go again at a normal end when they are empty.
    for (std::filesystem::path p = state; !p.empty() && p != p.root_path() && !exists(p.string()); p = p.parent_path())
        madeFolders.push_back(p.string());
    std::error_code ec;
    std::filesystem::create_directories(state, ec);
    if (!isFolder(state)) return "";
    return state + "/" + logName;
}

// After the fatal report of a missing archive: how to name an issue, and
// where the installed one would be.
void sayHowToNameAnIssue() {
    const std::string installed = installedIssueFolder();
    std::fprintf(stderr, "kelmo: no kelmo.dat here and no issue installed in %s; name one with: kelmo PATH\n",
                 installed.empty() ? "share/kelmo/issue" : installed.c_str());
    std::fflush(stderr);
}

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

namespace {

// A switch of the table: sets what it names. The rest of a switch that is
// not a mode is upper-cased in place, as it is echoed when it is bad.
bool applySwitch(char* arg) {
    if (arg[0] != '/' && arg[0] != '-') return false;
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
            return false;
    }
    return true;
}

}  // namespace

int parseCommandLine(int argc, char** argv) {
    if (argc < 2) return -1;
    if (!std::strcmp(argv[1], "--help")) {
        printUsage();
        return 0;
    }
    if (!std::strcmp(argv[1], "--version")) {
        std::printf("kelmo %s\n", KELMO_VERSION);
        std::fflush(stdout);
        return 0;
    }
    // A path is looked for as typed, before the upper-casing.
    const std::string firstTyped = argv[1];
    upperCase(argv[1]);
    const char* first = argv[1];
    if (!std::strcmp(first, "/?") || !std::strcmp(first, "-?") || !std::strcmp(first, "/H") ||
        !std::strcmp(first, "-H")) {
        printUsage();
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        const std::string typed = i == 1 ? firstTyped : std::string(arg);
        if (applySwitch(arg)) continue;
        if (!issueNamed && takeIssue(typed)) continue;
        return badSwitch(arg);
    }
    return -1;
}

const char* issueArchivePath() { return issueArchive.c_str(); }

std::string issueFile(const char* name) { return issueFolder + name; }

void startUpToLoadingScreen() {
    findIssue();
    logPath = chooseLogPath();
    logOpen(logPath.empty() ? nullptr : logPath.c_str());
    const char* archive = issueArchive.c_str();
    archiveFile = isRegularFile(archive) ? new cFileStream(archive, "rb") : nullptr;
    if (!archiveFile || archiveFile->status != 0) {
        // Said after the report, on the way out.
        if (!issueNamed && !exists(issueArchive)) std::atexit(sayHowToNameAnIssue);
        reportFatal("Unable to open file `kelmo.dat'");
    }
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
    if (!logPath.empty()) removeLogFile(logPath.c_str());
    for (const std::string& folder : madeFolders) rmdir(folder.c_str());
}

int kelmoMain(int argc, char** argv) {
    int status = startPreview(argc, argv);
    if (status >= 0) return status;
    status = parseCommandLine(argc, argv);
    if (status >= 0) return status;
    startUp();
    watchPreview();
    runApplication();
    {
        cApplicationHost host(*application);
        saveReadingAtEnd(host);
    }
    shutDown();
    return 0;
}
