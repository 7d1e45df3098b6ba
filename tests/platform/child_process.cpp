// Background children for the platform's tests.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace testchild {
namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void exitStatusOf(int raw, int& status) {
    if (WIFEXITED(raw))
        status = WEXITSTATUS(raw);
    else if (WIFSIGNALED(raw))
        status = 128 + WTERMSIG(raw);
}

}  // namespace

tChild::tChild(const std::vector<std::string>& argv, const std::string& cwd,
               const std::map<std::string, std::string>& env, const std::vector<std::string>& unset) {
    static int serial = 0;
    ++serial;
    outPath = cwd + "/child" + std::to_string(serial) + ".out";
    errPath = cwd + "/child" + std::to_string(serial) + ".err";
    pid = fork();
    if (pid == 0) {
        // A process group of its own, so that everything it starts dies with it.
        setpgid(0, 0);
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        for (const auto& name : unset) unsetenv(name.c_str());
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

tChild::~tChild() {
    if (pid > 0 && exitStatus < 0) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        int raw = 0;
        waitpid(pid, &raw, 0);
    }
}

bool tChild::running() {
    if (pid <= 0 || exitStatus >= 0) return false;
    int raw = 0;
    if (waitpid(pid, &raw, WNOHANG) == pid) {
        exitStatusOf(raw, exitStatus);
        return false;
    }
    return true;
}

bool tChild::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitStatus >= 0;
}

void tChild::signal(int number) const {
    if (pid > 0 && exitStatus < 0) kill(pid, number);
}

std::string tChild::out() const { return slurp(outPath); }
std::string tChild::err() const { return slurp(errPath); }

std::string capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                    int timeoutMs, int& status) {
    char dir[] = "/tmp/kelmo-capture-XXXXXX";
    if (!mkdtemp(dir)) {
        status = -1;
        return "";
    }
    std::string out;
    {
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
