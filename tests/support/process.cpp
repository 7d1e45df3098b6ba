// Child processes for tests that run the real programs.
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

// Runs programs as child processes and gathers their exit status, output and peak memory. A tJob
// becomes a tChild, which sends the output to files in a temporary folder and lets spawn() fork
// and execute the program. A negative result.status marks a child that has not been collected;
// running() collects it without blocking, and wait(), signal() and outcome() all go through it.
// runAll() polls several children at once, sending signals and enforcing time limits, and runOne()
// and run() are single-job forms of it.
extern char** environ;

namespace process {

namespace {

using tClock = std::chrono::steady_clock;

// The sanitizers slow a run several times over, and a loaded machine more:
// a hang is still a hang at four times the limit.
#ifdef KELMO_SANITIZE
constexpr int timeoutScale = 4;
#else
constexpr int timeoutScale = 1;
#endif

// rfind with position 0 can match only at the start, so this is a prefix test.
bool readersVariable(const std::string& name) { return name.rfind("KELMO_", 0) == 0 || name == "IMSSETUP"; }

// This process's environment changed as the child is to have it.
std::vector<std::string> environment(const tSpawn& how) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Names the job sets are dropped here and appended at the end, so none appears twice. A
        // name in both env and unset is therefore set: with SDL_VIDEODRIVER in both, the inherited
        // value goes and the job's stays.
        if (how.env.count(name)) continue;
        if (how.readerEnvFromJob && readersVariable(name)) continue;
        bool removed = false;
        for (const auto& u : how.unset) removed = removed || u == name;
        if (!removed) entries.push_back(entry);
    }
    for (const auto& [k, v] : how.env) entries.push_back(k + "=" + v);
    return entries;
}

// argv[0] as execvp would find it, in the PATH the child gets.
std::string programPath(const std::string& name, const std::vector<std::string>& env) {
    // A name with a slash is not searched for. spawn() changes folder before execve, so a relative
    // one is resolved from the child's working folder.
    if (name.empty() || name.find('/') != std::string::npos) return name;
    std::string path = "/usr/local/bin:/usr/bin:/bin";
    for (const auto& e : env)
        if (e.rfind("PATH=", 0) == 0) path = e.substr(5);
    size_t from = 0;
    // The comparison includes the end so that an empty last entry counts: "/bin:" gives "/bin" and
    // then ".", the current folder.
    while (from <= path.size()) {
        size_t to = path.find(':', from);
        if (to == std::string::npos) to = path.size();
        const std::string dir = to > from ? path.substr(from, to - from) : ".";
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        // Folders can carry the execute permission too, hence the test for a regular file.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        from = to + 1;
    }
    return name;
}

// The job has shown what it waits for before its signal.
bool reached(const tJob& job, const tChild& child) {
    // Output text takes precedence: when it is set, the file is not looked at. With neither set
    // the answer stays false and runAll() sends no signal.
    if (!job.signalWhenOutput.empty()) return child.out().find(job.signalWhenOutput) != std::string::npos;
    if (!job.signalWhenFile.empty()) {
        // A relative path is taken from the job's working folder, where the child would create it.
        const std::string path = job.signalWhenFile[0] == '/' || job.cwd.empty() ? job.signalWhenFile
                                                                                 : job.cwd + "/" + job.signalWhenFile;
        return access(path.c_str(), F_OK) == 0;
    }
    return false;
}

}  // namespace

// Only the parent returns from here, with the child's pid or with -1 when fork failed. The child
// leaves through execve or _exit: 126 when its set-up fails, 127 when the program cannot be
// executed. The caller still has to close its descriptors and collect the child.
pid_t spawn(const tSpawn& how) {
    // Everything the child needs is built before the fork: after it only
    // calls that are safe in a forked child are made.
    std::vector<std::string> envStrings = environment(how);
    const std::string program = how.argv.empty() ? std::string() : programPath(how.argv[0], envStrings);
    // These arrays point into the strings of how.argv and envStrings, which must not change or go
    // away before execve.
    std::vector<char*> args, envp;
    for (const auto& a : how.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // A process group of its own, so that everything it starts dies with it.
    if (how.ownGroup && !how.terminal) setpgid(0, 0);
    if (how.in < 0 || how.out < 0 || how.err < 0 || program.empty()) _exit(126);
    if (how.terminal) {
        // The terminal becomes the child's own, as a shell would give it.
        setsid();
        // Only a session leader without a terminal can take one, so setsid comes first. setsid
        // fails for the leader of a process group, which is why setpgid is left out for a
        // terminal.
        ioctl(how.in, TIOCSCTTY, 0);
    }
    // The copies made by dup2 stay open across execve even when the originals are marked
    // close-on-exec.
    dup2(how.in, 0);
    dup2(how.out, 1);
    dup2(how.err, 2);
    for (int fd : how.closing)
        if (fd > 2) close(fd);
    if (!how.cwd.empty() && chdir(how.cwd.c_str()) != 0) _exit(126);
    execve(program.c_str(), args.data(), envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be written twice.
    _exit(127);
}

// Death by a signal is reported as a shell does it: SIGKILL, 9, gives 137. A program may also exit
// with 137 itself, so running() records the signal separately.
int exitStatus(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}

// ---- a child in the background ----

tChild::tChild(const tJob& job, bool ownGroup) { start(job, ownGroup); }

tChild::tChild(const std::vector<std::string>& argv, const std::string& cwd,
               const std::map<std::string, std::string>& env, const std::vector<std::string>& unset) {
    tJob job;
    job.argv = argv;
    job.cwd = cwd;
    job.env = env;
    job.unset = unset;
    // Inherited reader variables are kept in this form, except those named in unset or replaced by
    // env.
    job.readerEnvFromJob = false;
    start(job, true);
}

// Output goes to files, not pipes, so a child with much to say does not block and its text can be
// read while it runs. On failure pid is not set, and the other methods then treat the child as not
// running.
void tChild::start(const tJob& job, bool group) {
    ownGroup = group;
    char name[] = "/tmp/kelmo-child-XXXXXX";
    if (!mkdtemp(name)) return;
    dir = name;
    outPath = dir + "/out";
    errPath = dir + "/err";
    int in = -1;
    // stdinPath wins over input and is treated as a terminal; O_NOCTTY keeps it from becoming this
    // process's own. With neither, /dev/null gives an immediate end of input.
    if (!job.stdinPath.empty()) {
        in = open(job.stdinPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    } else if (!job.input.empty()) {
        std::ofstream(dir + "/in", std::ios::binary) << job.input;
        in = open((dir + "/in").c_str(), O_RDONLY | O_CLOEXEC);
    } else {
        in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // Close-on-exec keeps these descriptors out of other children started meanwhile.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in >= 0 && out >= 0 && err >= 0) {
        pid = spawn({.argv = job.argv,
                     .cwd = job.cwd,
                     .env = job.env,
                     .unset = job.unset,
                     .readerEnvFromJob = job.readerEnvFromJob,
                     .in = in,
                     .out = out,
                     .err = err,
                     .ownGroup = ownGroup,
                     .terminal = !job.stdinPath.empty()});
    }
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
}

tChild::~tChild() {
    // A child still uncollected is killed and waited for, so that no zombie remains, before its
    // folder is removed.
    if (pid > 0 && result.status < 0) {
        kill();
        int raw = 0;
        waitpid(pid, &raw, 0);
    }
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

bool tChild::running() {
    // Once collected, the pid may belong to another process, so a known status ends the matter
    // here.
    if (pid <= 0 || result.status >= 0) return false;
    int raw = 0;
    rusage usage{};
    if (wait4(pid, &raw, WNOHANG, &usage) != pid) return true;
    result.status = exitStatus(raw);
    if (WIFSIGNALED(raw)) result.signal = WTERMSIG(raw);
    // Linux gives ru_maxrss in kilobytes.
    result.peakKb = usage.ru_maxrss;
    return false;
}

// The child is polled before the deadline is checked, so a timeout of 0 still notices one that has
// ended. A child that never started gives false as well.
bool tChild::wait(int timeoutMs) {
    const auto deadline = tClock::now() + std::chrono::milliseconds(timeoutMs);
    while (running()) {
        if (tClock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return result.status >= 0;
}

void tChild::signal(int number) {
    // running() collects a child that has just ended, so the signal does not go to a stale pid.
    if (pid <= 0 || !running()) return;
    ::kill(pid, number);
    result.signalled = true;
}

void tChild::kill() {
    if (pid <= 0 || result.status >= 0) return;
    // A negative pid addresses the whole group. The child is also killed directly, since its group
    // may not exist yet right after the fork. Neither call collects it; running() or wait() must
    // follow.
    if (ownGroup) ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

std::string tChild::out() const { return readFile(outPath); }
std::string tChild::err() const { return readFile(errPath); }

const tResult& tChild::outcome() {
    // The texts are filled in only after the child has ended; out() and err() give what there is
    // so far.
    if (!running() && result.status >= 0) {
        result.out = out();
        result.err = err();
    }
    return result;
}

// ---- children to their end ----

std::vector<tResult> runAll(const std::vector<tJob>& jobs, int parallel) {
    // Outcomes keep the order of the jobs, whatever order they end in. parallel must be at least
    // 1, or no job would start and the loop would not end.
    std::vector<tResult> outcomes(jobs.size());
    std::vector<std::unique_ptr<tChild>> children(jobs.size());
    std::vector<tClock::time_point> started(jobs.size());
    std::vector<bool> killed(jobs.size(), false), signalSent(jobs.size(), false);
    size_t nextJob = 0, running = 0, done = 0;
    while (done < jobs.size()) {
        while (running < static_cast<size_t>(parallel) && nextJob < jobs.size()) {
            const size_t i = nextJob++;
            // These children stay in the test's own process group, so kill() reaches the child
            // alone.
            children[i] = std::make_unique<tChild>(jobs[i], false);
            started[i] = tClock::now();
            if (!children[i]->started()) {
                // Not started at all: say so rather than wait for it.
                children[i].reset();
                // The same status that spawn()'s child gives when its set-up fails. The job counts
                // as done without having taken a running slot.
                outcomes[i].status = 126;
                outcomes[i].err = "the program could not be started";
                ++done;
                continue;
            }
            ++running;
        }
        for (size_t i = 0; i < nextJob; ++i) {
            tChild* c = children[i].get();
            if (!c) continue;
            if (!c->running()) {
                outcomes[i] = c->outcome();
                if (killed[i]) {
                    // Killed for outliving its time: the hang is what it says.
                    outcomes[i].status = 124;
                    // Cleared so that the time limit's own SIGKILL does not look like a crash of
                    // the program.
                    outcomes[i].signal = 0;
                }
                children[i].reset();
                --running;
                ++done;
                continue;
            }
            // Sent once only; the time limit goes on counting afterwards.
            if (!signalSent[i] && reached(jobs[i], *c)) {
                c->signal(jobs[i].signal);
                signalSent[i] = true;
            }
            const long long since =
                std::chrono::duration_cast<std::chrono::milliseconds>(tClock::now() - started[i]).count();
            // With the scale of 4, a limit of 15000 ms becomes 60000. The killed child is
            // collected in a later round.
            if (!killed[i] && since >= static_cast<long long>(jobs[i].timeoutMs) * timeoutScale) {
                c->kill();
                killed[i] = true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return outcomes;
}

tResult runOne(const tJob& job) { return runAll({job}, 1).front(); }

tResult run(const std::vector<std::string>& argv, const tOptions& options) {
    tJob job;
    job.argv = argv;
    job.cwd = options.cwd;
    job.env = options.env;
    job.unset = options.unset;
    job.readerEnvFromJob = false;
    job.input = options.input;
    job.timeoutMs = options.timeoutSeconds * 1000;
    return runOne(job);
}

// ---- files ----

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

// A file that cannot be opened reads as an empty string, so only exists() tells a missing file
// from an empty one. Binary mode leaves line ends as they are.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tTempDir::read(const std::string& name) const { return readFile(file(name)); }

bool tTempDir::exists(const std::string& name) const { return std::filesystem::exists(file(name)); }

}  // namespace process
