// Child processes of the whole-run tests, started many at a time.
#include "faults/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace faults {

namespace {
// The sanitizers slow a run several times over, and a loaded machine more:
// a hang is still a hang at four times the limit.
#ifdef KELMO_SANITIZE
constexpr int timeoutScale = 4;
#else
constexpr int timeoutScale = 1;
#endif
}  // namespace

namespace {

using tClock = std::chrono::steady_clock;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct tChild {
    pid_t pid = -1;
    tClock::time_point started;
    bool signalSent = false;
};

// Everything the child needs is built before the fork: after it only calls
// that are safe in a forked child are made.
struct tPrepared {
    std::vector<std::string> envStrings;
    std::vector<char*> argv, envp;
    std::string outPath, errPath;
};

void prepare(const tJob& job, tPrepared& p) {
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The reader's own variables come from the job alone, never from
        // whatever earlier tests left in this process's environment.
        const bool readers = name.rfind("KELMO_", 0) == 0 || name == "IMSSETUP";
        if (!readers && !job.env.count(name)) p.envStrings.push_back(entry);
    }
    for (const auto& [k, v] : job.env) p.envStrings.push_back(k + "=" + v);
    for (const auto& a : job.argv) p.argv.push_back(const_cast<char*>(a.c_str()));
    p.argv.push_back(nullptr);
    for (auto& s : p.envStrings) p.envp.push_back(s.data());
    p.envp.push_back(nullptr);
    p.outPath = job.cwd + "/.stdout";
    p.errPath = job.cwd + "/.stderr";
}

pid_t start(const tJob& job, tPrepared& p) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int in = open(job.stdinPath.empty() ? "/dev/null" : job.stdinPath.c_str(), O_RDWR);
    const int out = open(p.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(p.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(job.cwd.c_str()) != 0) _exit(126);
    if (!job.stdinPath.empty()) {
        // The terminal becomes the child's own, as a shell would give it.
        setsid();
        ioctl(in, TIOCSCTTY, 0);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execve(p.argv[0], p.argv.data(), p.envp.data());
    _exit(127);
}

// The child has shown what its job waits for before the signal.
bool reached(const tJob& job, const tPrepared& p) {
    if (!job.signalWhenOutput.empty()) return slurp(p.outPath).find(job.signalWhenOutput) != std::string::npos;
    if (!job.signalWhenFile.empty()) {
        const std::string path = job.signalWhenFile[0] == '/' ? job.signalWhenFile : job.cwd + "/" + job.signalWhenFile;
        return access(path.c_str(), F_OK) == 0;
    }
    return false;
}

int since(tClock::time_point t) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - t).count());
}

}  // namespace

std::vector<tOutcome> runAll(const std::vector<tJob>& jobs, int parallel) {
    std::vector<tOutcome> outcomes(jobs.size());
    std::vector<tPrepared> prepared(jobs.size());
    std::vector<tChild> children(jobs.size());
    size_t nextJob = 0, running = 0, done = 0;
    while (done < jobs.size()) {
        while (running < static_cast<size_t>(parallel) && nextJob < jobs.size()) {
            prepare(jobs[nextJob], prepared[nextJob]);
            children[nextJob].pid = start(jobs[nextJob], prepared[nextJob]);
            children[nextJob].started = tClock::now();
            if (children[nextJob].pid <= 0) {
                // Not started at all: say so rather than wait for it.
                outcomes[nextJob].status = 126;
                outcomes[nextJob].err = "the reader could not be started";
                ++nextJob;
                ++done;
                continue;
            }
            ++nextJob;
            ++running;
        }
        for (size_t i = 0; i < nextJob; ++i) {
            tChild& c = children[i];
            if (c.pid <= 0) continue;
            int status = 0;
            rusage usage{};
            const pid_t got = wait4(c.pid, &status, WNOHANG, &usage);
            if (got == c.pid) {
                tOutcome& o = outcomes[i];
                if (o.status != 124) {
                    if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
                    else if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
                }
                o.signalled = c.signalSent;
                o.peakKb = usage.ru_maxrss;
                o.out = slurp(prepared[i].outPath);
                o.err = slurp(prepared[i].errPath);
                c.pid = -1;
                --running;
                ++done;
                continue;
            }
            if (!c.signalSent && reached(jobs[i], prepared[i])) {
                kill(c.pid, jobs[i].signal);
                c.signalSent = true;
            }
            if (since(c.started) >= static_cast<long long>(jobs[i].timeoutMs) * timeoutScale &&
                outcomes[i].status != 124) {
                kill(c.pid, SIGKILL);
                outcomes[i].status = 124;
            }
        }
        usleep(2000);
    }
    return outcomes;
}

tOutcome runOne(const tJob& job) { return runAll({job}, 1).front(); }

std::vector<int16_t> wavSamples(const std::string& path) {
    const std::string bytes = slurp(path);
    std::vector<int16_t> samples;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) return samples;
    for (size_t i = 44; i + 1 < bytes.size(); i += 2)
        samples.push_back(
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return samples;
}

}  // namespace faults
