// A program started in the background, for tests that talk to it while it
// runs (signals, a window driven with xdotool); always killed and reaped.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace testchild {

class tChild {
public:
    // Starts argv[0] in cwd with the environment changed as given; standard
    // output and error go to files in cwd (outName, errName).
    tChild(const std::vector<std::string>& argv, const std::string& cwd,
           const std::map<std::string, std::string>& env, const std::vector<std::string>& unset);
    ~tChild();
    tChild(const tChild&) = delete;
    tChild& operator=(const tChild&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // Waits up to timeoutMs for the end; false (and the child still running)
    // when it did not end in time.
    bool wait(int timeoutMs);
    // Exit status, or 128 + the signal; -1 before the end.
    int status() const { return exitStatus; }
    bool running();
    void signal(int number) const;
    std::string out() const;
    std::string err() const;

private:
    pid_t pid = -1;
    int exitStatus = -1;
    std::string outPath, errPath;
};

// Runs a short command to its end (killed after timeoutMs) and returns its
// standard output; status gets the exit status (124 after a timeout).
std::string capture(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                    int timeoutMs, int& status);

}  // namespace testchild
