// Child processes for tests that run the real programs.
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Runs a program as a child with chosen streams, folder and environment, and collects what it
// prints. The run function makes the pipes, spawns the child, then reads both outputs together
// until they end or the deadline passes, and finally reaps it and turns the raw wait status into
// one number. The temporary folder class gives such a program a place to work in and removes it
// afterwards.
extern char** environ;

namespace process {

// Returns in the parent alone, with fork's result, which is -1 on failure. The child ends in
// execvp or _exit, so it does not run the test program's exit handlers.
pid_t spawn(const tSpawn& how) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A process group of its own, so that everything it starts dies with it.
    if (how.ownGroup) setpgid(0, 0);
    if (how.in < 0 || how.out < 0 || how.err < 0) _exit(126);
    dup2(how.in, 0);
    dup2(how.out, 1);
    dup2(how.err, 2);
    // Descriptors 0 to 2 are spared because they are the streams just put in place.
    for (int fd : how.closing)
        if (fd > 2) close(fd);
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(126);
    // Unsetting comes first, so a name that is in both lists ends up with the value from env.
    for (const auto& name : how.unset) unsetenv(name.c_str());
    for (const auto& [k, v] : how.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : how.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Follows the shell's convention: a child killed by SIGKILL (9) gives 137.
int exitStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

tResult run(const std::vector<std::string>& argv, const tOptions& options) {
    tResult result;
    int outPipe[2], errPipe[2], inPipe[2];
    if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) return result;
    const int devnull = options.input.empty() ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
    // The child must drop its copy of the input pipe's write end, or it would wait for an end of
    // input that its own copy holds back.
    const tSpawn how = {.argv = argv,
                        .cwd = options.cwd,
                        .env = options.env,
                        .unset = options.unset,
                        .in = options.input.empty() ? devnull : inPipe[0],
                        .out = outPipe[1],
                        .err = errPipe[1],
                        .closing = {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}};
    pid_t pid = spawn(how);
    if (devnull >= 0) close(devnull);
    // The parent's copies of the write ends have to go, or the reads below would not reach end of
    // file after the child ends.
    close(outPipe[1]);
    close(errPipe[1]);
    close(inPipe[0]);
    if (!options.input.empty()) {
        // A child that exits without reading its input would otherwise kill the test with SIGPIPE.
        // The setting stays in force for the process afterwards.
        signal(SIGPIPE, SIG_IGN);
        ssize_t ignored = write(inPipe[1], options.input.data(), options.input.size());
        (void)ignored;
    }
    close(inPipe[1]);

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    bool timedOut = false;
    char buffer[65536];
    // Both pipes are watched at once, so a child that fills one while the other is quiet does not
    // block.
    while (open > 0) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // A timeout or an interrupted poll goes back to the top, where the remaining time is
        // worked out afresh.
        if (poll(fds, 2, left) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe drops out while the other
                // is still read.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // A timeout is reported as 124 whatever the killed child's own status, and output read before
    // it is kept.
    result.status = timedOut ? 124 : exitStatus(status);
    return result;
}

tTempDir::tTempDir() {
    char name[] = "/tmp/kelmo-run-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    dir = name;
}

tTempDir::~tTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void tTempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, just like an empty one; exists() tells them
// apart.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tTempDir::read(const std::string& name) const { return readFile(file(name)); }

bool tTempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

}  // namespace process
