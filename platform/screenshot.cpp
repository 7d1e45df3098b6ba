// Saving the screenshot: the folder, a name nobody has, the PNG.
#include "platform/screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/png_file.h"

namespace platform {

namespace {

// Picks a folder for screenshots and saves a frame there under a name made from the time. The
// folder search takes the first candidate that exists as a directory, from the environment, then
// the user-dirs file, then the home folder. Saving first claims a free name by creating an empty
// file, then has the PNG writer fill that file, and removes it again if the writing fails.
bool isFolder(const std::string& path) {
    struct stat info = {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The pictures folder as user-dirs.dirs names it: XDG_PICTURES_DIR="$HOME/Pictures"
// or an absolute path, in double quotes.
std::string userDirsPictures(const std::string& home) {
    std::string config = environment("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME counts as unset; without a home folder either, there is no file
    // to look in.
    if (config.empty() || config[0] != '/') config = home.empty() ? "" : home + "/.config";
    if (config.empty()) return "";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    std::string found;
    while (std::getline(in, line)) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        // The length check keeps a lone quote, which is both first and last character, from
        // passing as a quoted value.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        // With HOME=/h, "$HOME/Pictures" becomes /h/Pictures. The test of the sixth character
        // leaves a longer name such as $HOMEDIR alone, and the check for a leading slash then
        // drops it.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            value = home.empty() ? "" : home + value.substr(5);
        if (!value.empty() && value[0] == '/') found = value;  // the last line of the key wins, as in the shell
    }
    return found;
}

void (*createdHook)(const std::string& path, int fd) = nullptr;

}  // namespace

std::string screenshotFolder() {
    const std::string home = environment("HOME");
    const std::string pictures = environment("XDG_PICTURES_DIR");
    if (isFolder(pictures)) return pictures;
    const std::string named = userDirsPictures(home);
    if (isFolder(named)) return named;
    if (isFolder(home)) return home;
    return ".";
}

std::string saveScreenshot(const uint16_t* pixels, int width, int height, const std::string& folder,
                           std::time_t when) {
    auto fail = [&](const std::string& why) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelmo: no screenshot saved in %s: %s\n", folder.c_str(), why.c_str());
        std::fflush(stderr);
        return std::string();
    };
    if (!pixels || width <= 0 || height <= 0) return fail("nothing on the screen");
    std::tm local = {};
    char stamp[32];
    if (!localtime_r(&when, &local) || !std::strftime(stamp, sizeof stamp, "kelmo-%Y%m%d-%H%M%S", &local))
        return fail("no time of day");
    // The name is taken by creating the file, so that an existing one is
    // never written over, even by a second reader saving at the same moment;
    // the picture goes through that same descriptor, so that whatever is put
    // at the name meanwhile (a link to another file) is never written.
    std::string path;
    int fd = -1;
    for (int counter = 0;; ++counter) {
        if (counter > 9999) return fail("every name for this second is taken");
        path = folder + "/" + stamp + (counter ? "-" + std::to_string(counter) : "") + ".png";
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) break;
        if (errno != EEXIST) return fail(std::strerror(errno));
    }
    struct stat created = {};
    ::fstat(fd, &created);
    if (createdHook) createdHook(path, fd);
    std::FILE* file = ::fdopen(fd, "wb");
    bool written = file && writePng565(file, pixels, width, height);
    if (file ? std::fclose(file) != 0 : ::close(fd) != 0) written = false;
    if (!written) {
        // Only the file made here goes; whatever was put in its place stays.
        struct stat now = {};
        if (::lstat(path.c_str(), &now) == 0 && now.st_dev == created.st_dev && now.st_ino == created.st_ino)
            ::unlink(path.c_str());
        return fail("cannot write " + path);
    }
    return path;
}

void setScreenshotCreatedHook(void (*hook)(const std::string& path, int fd)) { createdHook = hook; }

std::string saveScreenshot(const uint16_t* pixels, int width, int height) {
    return saveScreenshot(pixels, width, height, screenshotFolder(), std::time(nullptr));
}

}  // namespace platform
