// Background children for the platform's tests.
#include "child_process.h"

#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace testchild {

// Runs programs in the background with their output in files, so that a test can watch, signal and
// read them meanwhile. A negative exitStatus marks a child not yet reaped; it is looked at before
// any wait or signal, because a reaped pid may be given to another process. running() does the
// reaping, wait() polls it, and the destructor kills what is left.
tChild::tChild(const std::vector<std::string>& argv, const std::string& cwd,
               const std::map<std::string, std::string>& env, const std::vector<std::string>& unset) {
    // The number keeps the output files of several children in one folder apart.
    static int serial = 0;
    ++serial;
    outPath = cwd + "/child" + std::to_string(serial) + ".out";
    errPath = cwd + "/child" + std::to_string(serial) + ".err";
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid = process::spawn(
        {.argv = argv, .cwd = cwd, .env = env, .unset = unset, .in = in, .out = out, .err = err, .ownGroup = true});
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
}

tChild::~tChild() {
    if (pid > 0 && exitStatus < 0) {
        // The negative pid reaches the whole group, including processes the child started, since
        // it was spawned with a group of its own. The waitpid below then leaves no zombie.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        int raw = 0;
        waitpid(pid, &raw, 0);
    }
}

bool tChild::running() {
    if (pid <= 0 || exitStatus >= 0) return false;
    int raw = 0;
    // WNOHANG returns 0 while the child still runs, so only its own pid means that it has ended.
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        exitStatus = process::exitStatus(raw);
        return false;
    }
    return true;
}

bool tChild::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Asked before the deadline is looked at, so even a timeout of 0 notices a child that has
    // ended.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitStatus >= 0;
}

// Goes to the child alone, unlike the group kill in the destructor.
void tChild::signal(int number) const {
    if (pid > 0 && exitStatus < 0) kill(pid, number);
}

std::string tChild::out() const { return process::readFile(outPath); }
std::string tChild::err() const { return process::readFile(errPath); }

std::string capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                    int timeoutMs, int& status) {
    // mkdtemp writes the folder's name over the X's, so this must be an array and not a literal.
    char dir[] = "/tmp/kelmo-capture-XXXXXX";
    if (!mkdtemp(dir)) {
        status = -1;
        return "";
    }
    std::string out;
    {
        // The inner block ends the child, killing it after a timeout, before its folder is
        // removed. The output is read inside it, so a run that timed out still returns what it had
        // written.
        tChild child(argv, dir, env, {});
        if (!child.wait(timeoutMs)) {
            status = 124;
        } else {
            status = child.status();
        }
        out = child.out();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return out;
}

}  // namespace testchild
