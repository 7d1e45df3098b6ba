// What the packaging tests share: an install of this build into a temporary
// DESTDIR, the desktop entry's keys, and the programs that should be there.
#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"

namespace packaging {

// Holds a lock on the build folder for its life: cmake --install and cpack
// both write the build's install manifest, so two tests never run them at once.
class tBuildLock {
public:
    tBuildLock();
    ~tBuildLock();
    tBuildLock(const tBuildLock&) = delete;
    tBuildLock& operator=(const tBuildLock&) = delete;

private:
    int fd = -1;
};

// This build installed with `cmake --install --prefix PREFIX` into a fresh
// DESTDIR, removed again with the object.
struct tInstall {
    explicit tInstall(const std::string& prefix = "/usr/local");
    process::tTempDir dest;
    std::string prefix;
    process::tResult result;  // of cmake --install
    // DESTDIR + prefix + path: where an installed file landed.
    std::string at(const std::string& path) const { return dest.path() + prefix + "/" + path; }
    // Every file and link below DESTDIR + prefix, relative to it.
    std::set<std::string> files() const;
};

// The programs below tools/ (each folder with a CMakeLists.txt is one,
// named after it), sorted.
std::vector<std::string> toolNames();
// True when the build made the sample issue (it can be switched off).
bool issueBuilt();

// Key=value lines of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> desktopKeys(const std::string& text);

// The cmake or cpack that configured this build, from its cache.
std::string buildTool(const std::string& name);

// The path of a program on the machine's PATH, or "".
std::string onPath(const std::string& program);

std::string slurp(const std::filesystem::path& path);

// The Debian packages built by debhelper from a copy of the sources, as
// ./build.sh package builds them. Built once into the build folder
// (packaging/debian-packages) and reused while the sources are unchanged.
struct tDebianPackages {
    bool ok = false;
    std::string log;                           // of dpkg-buildpackage, when it failed
    std::map<std::string, std::string> files;  // package name -> .deb
    std::string changes;                       // the .changes file
};
const tDebianPackages& debianPackages();

}  // namespace packaging
