// The reader's state folder and its small files.
#include "platform/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

// An unset, empty or relative XDG_STATE_HOME falls through to HOME, which must pass the same
// leading-slash test. Both functions below give up on the empty result before building a path.
std::string stateFolder() {
    // A relative XDG_STATE_HOME is not to be used, as with every XDG variable.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/kelmo";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/kelmo";
    return "";
}

namespace {

// Makes the folder and those above it, as mkdir -p does.
bool makeFolders(const std::string& path) {
    // Starting at 1 skips the leading slash, so no empty part is made: "/a/b" gives "/a" at 2,
    // then "/a/b" at 4, the end of the string.
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        // EEXIST also comes back for a plain file, so the stat after the loop decides whether the
        // whole path is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    // The stat succeeded, so errno is set by hand for the caller to report.
    errno = ENOTDIR;
    return false;
}

}  // namespace

bool readStateFile(const std::string& name, std::string& text, size_t maxBytes) {
    const std::string folder = stateFolder();
    if (folder.empty()) return false;
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer.
    const int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= maxBytes;
    text.clear();
    char buffer[4096];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        // The file may have grown since fstat, so the limit is checked again. On false, text may
        // hold part of the file.
        if (text.size() > maxBytes) ok = false;
    }
    ::close(fd);
    return ok;
}

bool writeStateFile(const std::string& name, const std::string& text, int* error) {
    auto fail = [&](int code) {
        if (error) *error = code;
        return false;
    };
    const std::string folder = stateFolder();
    if (folder.empty()) return fail(ENOENT);
    if (!makeFolders(folder)) return fail(errno);
    const std::string path = folder + "/" + name;
    // The same folder keeps the rename within one file system; the process id keeps two running
    // programs apart.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    // A file of ours left by a run that died here is replaced; nothing else is followed.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno);
    size_t done = 0;
    int code = 0;
    while (!code && done < text.size()) {
        // A write may take only part of the text, so the next one starts at done.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            code = n < 0 ? errno : EIO;
        else
            done += static_cast<size_t>(n);
    }
    // Closing can report a late write error; an earlier code is kept.
    if (::close(fd) != 0 && !code) code = errno;
    if (!code && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (!code) return true;
    ::unlink(temporary.c_str());
    return fail(code);
}

}  // namespace platform
