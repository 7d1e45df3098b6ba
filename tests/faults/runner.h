// Runs the real reader many times at once, each run in its own folder with
// its output kept in files there, each killed when it outlives its time.
#pragma once
#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace faults {

struct tJob {
    std::vector<std::string> argv;           // argv[0] is the program's path
    std::string cwd;                         // the run's folder
    std::map<std::string, std::string> env;  // the KELMO_ variables and IMSSETUP, and others added
    std::string stdinPath;                   // "" for /dev/null
    int timeoutMs = 30000;                   // killed after this: status 124
    // A signal sent once the child shows it has reached the point a row is
    // about: when its standard output holds signalWhenOutput, or when the
    // file signalWhenFile (in the run's folder) exists, whichever is set.
    // Never after a fixed delay: how long a child takes to get anywhere
    // depends on the machine.
    int signal = SIGTERM;
    std::string signalWhenOutput;
    std::string signalWhenFile;
};

struct tOutcome {
    int status = -1;  // exit status, or 124 when it had to be killed
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
    bool signalled = false;  // the signal was sent before the child ended
    long peakKb = 0;         // peak resident size
};

// At most `parallel` children at a time; outcomes in the jobs' order.
std::vector<tOutcome> runAll(const std::vector<tJob>& jobs, int parallel = 6);
tOutcome runOne(const tJob& job);

// 16-bit stereo frames of a WAV file as the headless sound output writes it
// (a 44-byte header); empty when there is no such file.
std::vector<int16_t> wavSamples(const std::string& path);

}  // namespace faults
