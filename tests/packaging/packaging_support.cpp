// Installing the build for the packaging tests.
#include "packaging/packaging_support.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <sstream>

namespace packaging {

namespace fs = std::filesystem;

// Opening creates the lock file when it is missing, but not the folder it lies in. flock() blocks
// until the holder lets go, and the loop starts the wait again when a signal breaks it off.
tBuildLock::tBuildLock() {
    const std::string path = std::string(KELMO_BUILD_DIR) + "/packaging/.install-lock";
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

tBuildLock::~tBuildLock() {
    // Closing the descriptor is what gives up the flock. O_CLOEXEC keeps programs started
    // meanwhile from inheriting it and holding the lock on.
    if (fd >= 0) ::close(fd);
}

// The lock is a local, so it lasts until cmake has ended and is gone before the object is used. A
// failed install does not throw: callers find it in result. DESTDIR is put before the prefix, so
// with /usr/local the files land in dest.path() + "/usr/local".
tInstall::tInstall(const std::string& installPrefix) : prefix(installPrefix) {
    tBuildLock lock;
    process::tOptions options;
    options.env["DESTDIR"] = dest.path();
    options.timeoutSeconds = 600;
    result = process::run({buildTool("cmake"), "--install", KELMO_BUILD_DIR, "--prefix", prefix}, options);
}

std::set<std::string> tInstall::files() const {
    std::set<std::string> out;
    const fs::path root = dest.path() + prefix;
    std::error_code ec;
    // With an error code instead of exceptions, a root that does not exist gives the end iterator
    // at once, and the answer is an empty set.
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (ec) break;
        if (!it->is_directory() || it->is_symlink()) out.insert(fs::relative(it->path(), root).string());
    }
    return out;
}

std::vector<std::string> toolNames() {
    // Folders come in no fixed order; the set does the sorting.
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
            // Any other group header, such as [Desktop Action New], switches collecting off again,
            // so its Name or Exec cannot overwrite the entry's own.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        const size_t eq = line.find('=');
        // Only the first = splits, so "Exec=kelmo --size=2" gives the key Exec and the value
        // "kelmo --size=2". A key given twice keeps its last value.
        if (inEntry && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

std::string buildTool(const std::string& name) {
    // Every name but cpack looks for cmake's entry. The key runs up to and including the =, so
    // what follows it on the line is the whole path. Without such a line in the cache, PATH
    // decides.
    const std::string key = name == "cpack" ? "CMAKE_CPACK_COMMAND:INTERNAL=" : "CMAKE_COMMAND:INTERNAL=";
    std::istringstream cache(slurp(fs::path(KELMO_BUILD_DIR) / "CMakeCache.txt"));
    std::string line;
    while (std::getline(cache, line))
        if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
    return onPath(name);
}

std::string onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH still searches the usual two folders.
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty element between two colons means the current folder.
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    // A file that cannot be opened adds nothing to the stream, so it reads as "".
    // buildDebianPackages() counts on this when there is no stamp yet.
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// What the package is built from: every file of the sources but the git
// folder and the build folders, by name, size and time of change.
std::string sourceFingerprint() {
    uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&](const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 0x100000001b3ull;
        }
    };
    const fs::path root = KELMO_SOURCE_DIR;
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string name = fs::relative(it->path(), root).string();
        // Only names at the top are left out: docs/build would still count, and so does a
        // top-level build.sh. Keep this in step with the tar excludes in buildDebianPackages(), or
        // the fingerprint covers other files than the copy.
        if (it.depth() == 0 && (name == ".git" || name == "build" || name.rfind("build-", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file()) continue;
        const auto time = fs::last_write_time(it->path(), ec).time_since_epoch().count();
        names.push_back(name + " " + std::to_string(it->file_size(ec)) + " " + std::to_string(time));
    }
    // The hash depends on the order of its input and the folder walk promises none, so the same
    // sources need sorting to give the same number.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) mix(n + "\n");
    return std::to_string(h);
}

tDebianPackages buildDebianPackages() {
    tDebianPackages out;
    const fs::path dir = fs::path(KELMO_BUILD_DIR) / "packaging" / "debian-packages";
    // Taken before the copy, so a source changed during the build no longer matches the stamp and
    // leads to a new build next time.
    const std::string fingerprint = sourceFingerprint();
    const fs::path stamp = dir / "fingerprint";
    // A missing stamp reads as "", which no fingerprint equals, so the first run builds.
    if (slurp(stamp) != fingerprint) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::create_directories(dir / "src");
        // As ./build.sh package does it.
        process::tOptions options;
        // Long enough for a machine of two cores busy with the other tests: the
        // limit only catches a build that hangs.
        options.timeoutSeconds = 1100;
        // hardware_concurrency() may return 0 when it does not know; that becomes 1 job, and 16
        // cores become 8.
        const unsigned jobs = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
        options.env["DEB_BUILD_OPTIONS"] = "nocheck parallel=" + std::to_string(jobs);
        // The folders are passed as $1 and $2 and quoted in the script, so spaces in a path do no
        // harm. The second "sh" only fills $0.
        const process::tResult copy = process::run(
            {"sh", "-c",
             "cd \"$1\" && tar --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -xf - -C \"$2\"",
             "sh", KELMO_SOURCE_DIR, (dir / "src").string()});
        if (copy.status != 0) {
            out.log = copy.err;
            return out;
        }
        options.cwd = (dir / "src").string();
        // dpkg-buildpackage puts its results in the parent of the source folder, so building in
        // dir/src leaves them in dir, where the loop below looks. -b builds binary packages only,
        // -us and -uc leave them unsigned.
        const process::tResult built = process::run({"dpkg-buildpackage", "-b", "-us", "-uc"}, options);
        if (built.status != 0) {
            out.log = built.out + built.err;
            return out;
        }
        fs::remove_all(dir / "src", ec);
        // Written last: a build that failed or was cut short leaves no stamp and is made again.
        std::ofstream(stamp) << fingerprint;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        // The package name ends at the first underscore: kelmo_1.0_amd64.deb is filed under kelmo.
        if (entry.path().extension() == ".deb") out.files[name.substr(0, name.find('_'))] = entry.path().string();
        if (entry.path().extension() == ".changes") out.changes = entry.path().string();
    }
    out.ok = !out.files.empty() && !out.changes.empty();
    if (!out.ok) out.log = "no packages in " + dir.string();
    return out;
}

}  // namespace

const tDebianPackages& debianPackages() {
    // The static runs this once per process, and a failed result is kept too. The file lock is for
    // other test processes, which then find a matching stamp.
    static const tDebianPackages packages = [] {
        // One build at a time; a test that waited finds it made.
        const std::string path = std::string(KELMO_BUILD_DIR) + "/packaging/.debian-lock";
        // The lock file lies beside debian-packages, not in it, because buildDebianPackages()
        // deletes that whole folder.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0)
            while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        tDebianPackages built = buildDebianPackages();
        if (fd >= 0) ::close(fd);
        return built;
    }();
    return packages;
}

}  // namespace packaging
