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
    int signalAfterMs = -1;                  // SIGTERM after this long, if not -1
    // The signal is sent once this file exists (the reader's own output, such
    // as a script's snap), if not "": an event of the run, not a time.
    std::string signalWhenFileExists;
    int signalNumber = SIGTERM;              // the signal sent
};

struct tOutcome {
    int status = -1;  // exit status, or 124 when it had to be killed
    int signal = 0;   // the signal that ended it, if one did
    std::string out, err;
    int msAfterSignal = -1;  // how long it lived on after the signal
    long peakKb = 0;         // peak resident size
};

// At most `parallel` children at a time; outcomes in the jobs' order.
std::vector<tOutcome> runAll(const std::vector<tJob>& jobs, int parallel = 6);
tOutcome runOne(const tJob& job);

// 16-bit stereo frames of a WAV file as the headless sound output writes it
// (a 44-byte header); empty when there is no such file.
std::vector<int16_t> wavSamples(const std::string& path);

}  // namespace faults
