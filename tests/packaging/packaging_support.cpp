// Installing the build for the packaging tests.
#include "packaging/packaging_support.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace packaging {

namespace fs = std::filesystem;

// Installs the build into a temporary DESTDIR and reads what the packaging tests compare it with:
// the tools/ folders, CMakeCache.txt, the PATH and desktop entries. An exclusive flock on a file
// in the build folder makes installs and cpack runs take turns, also between test processes. It is
// held only while the command runs, so an installed tree can be read afterwards without it.
tBuildLock::tBuildLock() {
    const std::string path = std::string(KELMO_BUILD_DIR) + "/packaging/.install-lock";
    // O_CLOEXEC keeps the descriptor out of the programs started under the lock; one that lived on
    // would otherwise keep the lock held.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A signal can interrupt the wait for the lock, so EINTR means try again.
    if (fd >= 0)
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

// Closing the only descriptor releases the lock. The file itself stays for the next holder.
tBuildLock::~tBuildLock() {
    if (fd >= 0) ::close(fd);
}

tInstall::tInstall(const std::string& installPrefix) : prefix(installPrefix) {
    tBuildLock lock;
    process::tOptions options;
    options.env["DESTDIR"] = dest.path();
    options.timeoutSeconds = 120;
    result = process::run({buildTool("cmake"), "--install", KELMO_BUILD_DIR, "--prefix", prefix}, options);
}

std::set<std::string> tInstall::files() const {
    std::set<std::string> out;
    // Joined as strings on purpose: the path operator / would drop the DESTDIR, because the prefix
    // is absolute.
    const fs::path root = dest.path() + prefix;
    std::error_code ec;
    // With the error code a missing root gives an end iterator, and so an empty set instead of an
    // exception.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        // is_directory() follows links, so a link to a folder needs the second test to be listed.
        if (!it->is_directory() || it->is_symlink()) out.insert(fs::relative(it->path(), root).string());
    }
    return out;
}

// The set does the sorting, as a directory iterator promises no order.
std::vector<std::string> toolNames() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(KELMO_SOURCE_DIR) / "tools"))
        if (entry.is_directory() && fs::exists(entry.path() / "CMakeLists.txt"))
            names.insert(entry.path().filename().string());
    return {names.begin(), names.end()};
}

bool issueBuilt() { return fs::exists(fs::path(KELMO_MAGAZINE_DIR) / "kelmo.dat"); }

std::map<std::string, std::string> desktopKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inEntry = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        // Split at the first equals sign, so a value may contain more of them. A key given twice
        // keeps its last value.
        const size_t eq = line.find('=');
        if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// Every name but cpack looks up the cmake entry. The PATH is the fallback when the cache has no
// such line.
std::string buildTool(const std::string& name) {
    const std::string key = name == "cpack" ? "CMAKE_CPACK_COMMAND:INTERNAL=" : "CMAKE_COMMAND:INTERNAL=";
    std::istringstream cache(slurp(fs::path(KELMO_BUILD_DIR) / "CMakeCache.txt"));
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return onPath(name);
}

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH means the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace packaging
