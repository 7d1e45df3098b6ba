// kelmodat's outputs: written beside the file they replace and renamed over
// it, or written through to a FIFO or a device, never renamed over anything
// but a regular file.
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "kelmodat.h"

namespace kelmodat {

namespace {

// The temporary file a signal removes: its folder and name, put here before
// the file is made, so that the handler does nothing but unlink it.
volatile sig_atomic_t armed = 0;
int armedFolder = -1;
char armedName[NAME_MAX + 1];

const int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void removeTemporary(int signal) {
    if (armed) ::unlinkat(armedFolder, armedName, 0);
    // The handler was reset on entry (SA_RESETHAND): the signal, raised
    // again, ends the tool as it would have without it.
    ::raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : endingSignals) {
        struct sigaction action = {};
        action.sa_handler = removeTemporary;
        sigemptyset(&action.sa_mask);
        for (int other : endingSignals) sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESETHAND;
        struct sigaction old;
        // A signal the tool was started ignoring (nohup) stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

// The ending signals held back while a temporary file is made, named or
// renamed, so that none comes between the file and its record here.
class tHeldSignals {
public:
    tHeldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int s : endingSignals) sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &old);
    }
    ~tHeldSignals() { sigprocmask(SIG_SETMASK, &old, nullptr); }

private:
    sigset_t old;
};

const char* notRegular(mode_t type) {
    if (S_ISDIR(type)) return "is a folder, not a file";
    if (S_ISSOCK(type)) return "is a socket, not a file";
    if (S_ISBLK(type)) return "is a block device, not a file";
    return "is not a regular file";
}

std::string randomSuffix() {
    static std::mt19937 random(std::random_device{}());
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string s = ".";
    for (int i = 0; i < 6; ++i) s += letters[random() % (sizeof letters - 1)];
    return s;
}

}  // namespace

bool tOutputFile::open(const std::string& path) {
    namespace fs = std::filesystem;
    shown = path;
    struct stat info;
    fs::path place = path;
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link: what it leads to decides, and a regular file is replaced
        // where it stands, the link kept.
        if (::stat(path.c_str(), &info) != 0) {
            error("%s: %s", path.c_str(), errno == ENOENT ? "a link to nothing" : std::strerror(errno));
            return false;
        }
        if (S_ISREG(info.st_mode)) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (!real) {
                error("%s: %s", path.c_str(), std::strerror(errno));
                return false;
            }
            place = real;
            std::free(real);
        } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
            through = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (through < 0) {
                error("%s: %s", path.c_str(), std::strerror(errno));
                return false;
            }
            return prepare(-1, "", false);
        } else {
            error("%s: %s", path.c_str(), notRegular(info.st_mode));
            return false;
        }
    }
    const std::string name = place.filename().string();
    if (name.empty() || name == "." || name == "..") {
        error("%s: %s", path.c_str(), "is a folder, not a file");
        return false;
    }
    const std::string dir = place.has_parent_path() ? place.parent_path().string() : ".";
    folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        error("%s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    ownFolder = true;
    return prepare(folder, name, false);
}

bool tOutputFile::openIn(int dir, const std::string& name, const std::string& shownName) {
    shown = shownName;
    folder = dir;
    ownFolder = false;
    return prepare(dir, name, true);
}

bool tOutputFile::prepare(int dir, const std::string& name, bool links) {
    installHandlers();
    leaf = name;
    replaceLinks = links;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
    if (dir >= 0) {
        struct stat info;
        if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISREG(info.st_mode)) {
                mode = info.st_mode & 0777;
            } else if (S_ISLNK(info.st_mode) && links) {
                // replaced by a new file
            } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
                through = ::openat(dir, name.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
                if (through < 0) {
                    error("%s: %s", shown.c_str(), std::strerror(errno));
                    return false;
                }
            } else {
                error("%s: %s", shown.c_str(), notRegular(info.st_mode));
                return false;
            }
        } else if (errno != ENOENT) {
            error("%s: %s", shown.c_str(), std::strerror(errno));
            return false;
        }
    }
    if (through >= 0) {
        // What was opened must still be a FIFO or a device.
        struct stat info;
        if (::fstat(through, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode))) {
            error("%s: %s", shown.c_str(), "changed while it was opened");
            abandon();
            return false;
        }
        // The scratch file: made and unlinked at once, so no signal can leave it.
        const char* tmp = std::getenv("TMPDIR");
        std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/kelmodat.XXXXXX";
        {
            tHeldSignals held;
            fd = ::mkostemp(scratch.data(), O_CLOEXEC);
            if (fd >= 0) ::unlink(scratch.c_str());
        }
        if (fd < 0) {
            error("%s: %s", scratch.c_str(), std::strerror(errno));
            abandon();
            return false;
        }
        return true;
    }
    int e = EEXIST;
    for (int attempt = 0; attempt < 100 && fd < 0 && e == EEXIST; ++attempt) {
        const std::string candidate = name + randomSuffix();
        if (candidate.size() > NAME_MAX) {
            e = ENAMETOOLONG;
            break;
        }
        tHeldSignals held;
        fd = ::openat(dir, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        e = errno;
        if (fd >= 0) {
            temp = candidate;
            armedFolder = dir;
            std::memcpy(armedName, candidate.c_str(), candidate.size() + 1);
            armed = 1;
        }
    }
    if (fd < 0) {
        error("%s: %s", shown.c_str(), std::strerror(e));
        abandon();
        return false;
    }
    return true;
}

bool tOutputFile::commit() {
    if (fd < 0) return false;
    auto fail = [&](int e) {
        error("%s: %s", shown.c_str(), std::strerror(e ? e : EIO));
        abandon();
        return false;
    };
    if (through >= 0) {
        if (::lseek(fd, 0, SEEK_SET) != 0) return fail(errno);
        std::string piece(1 << 18, '\0');
        for (;;) {
            const ssize_t n = ::read(fd, piece.data(), piece.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(errno);
            if (n == 0) break;
            piece.resize(static_cast<size_t>(n));
            if (!writeAll(through, piece)) return fail(errno);
            piece.resize(1 << 18);
        }
        const int target = through;
        through = -1;
        if (::close(target) != 0) return fail(errno);
        ::close(fd);
        fd = -1;
        return true;
    }
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) return fail(errno);
    const int written = fd;
    fd = -1;
    if (::close(written) != 0) return fail(errno);
    // What stands at the name now must still be something the rename may replace.
    struct stat info;
    if (::fstatat(folder, leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode) &&
        !(S_ISLNK(info.st_mode) && replaceLinks)) {
        error("%s: %s", shown.c_str(), notRegular(info.st_mode));
        abandon();
        return false;
    }
    int e = 0;
    {
        tHeldSignals held;
        if (::renameat(folder, temp.c_str(), folder, leaf.c_str()) == 0) {
            armed = 0;
            temp.clear();
        } else {
            e = errno;
        }
    }
    if (e) return fail(e);
    abandon();  // closes the folder
    return true;
}

void tOutputFile::abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (through >= 0) ::close(through);
    through = -1;
    if (!temp.empty()) {
        tHeldSignals held;
        ::unlinkat(folder, temp.c_str(), 0);
        armed = 0;
        temp.clear();
    }
    if (ownFolder && folder >= 0) ::close(folder);
    folder = -1;
    ownFolder = false;
}

}  // namespace kelmodat
