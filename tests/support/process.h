// The tests' one way of running a program as a child process: started with
// spawn, watched as a tChild (its output kept in files, a signal sent when it
// shows it has reached a point, killed when it outlives its time), many at
// once with runAll, one to its end with runOne or run.
#pragma once
#include <sys/types.h>

#include <csignal>
#include <map>
#include <string>
#include <vector>

namespace process {

// How a child ended, and what it printed.
struct tResult {
    int status = -1;         // exit status, 128 + the signal's number, or 124 when it had to be killed
    int signal = 0;          // the signal that ended it, if one did (none after a timeout)
    std::string out;         // standard output
    std::string err;         // standard error
    bool signalled = false;  // the job's signal was sent before the child ended
    long peakKb = 0;         // peak resident size
};

// A program to run to its end.
struct tJob {
    std::vector<std::string> argv;           // argv[0] is searched in PATH when it has no slash
    std::string cwd;                         // working directory ("" = inherit)
    std::map<std::string, std::string> env;  // added to (or replacing in) the environment
    std::vector<std::string> unset;          // removed from the environment
    // The reader's own variables (KELMO_*, IMSSETUP) come from env alone,
    // never from whatever this process's environment holds.
    bool readerEnvFromJob = true;
    std::string input;      // standard input's bytes ("" = /dev/null)
    std::string stdinPath;  // a terminal as standard input, made the child's own as a shell would
    int timeoutMs = 30000;  // killed after this (four times as long under the sanitizers): status 124
    // A signal sent once the child shows it has reached the point a test is
    // about: when its standard output holds signalWhenOutput, or when the
    // file signalWhenFile (relative to cwd) exists, whichever is set. Never
    // after a fixed delay: how long a child takes to get anywhere depends on
    // the machine.
    int signal = SIGTERM;
    std::string signalWhenOutput;
    std::string signalWhenFile;
};

// At most `parallel` children at a time; outcomes in the jobs' order.
std::vector<tResult> runAll(const std::vector<tJob>& jobs, int parallel = 6);
tResult runOne(const tJob& job);

// The common case of runOne: this process's environment as it is, changed
// as given.
struct tOptions {
    std::string cwd;                          // working directory ("" = inherit)
    std::map<std::string, std::string> env;   // added to (or replacing in) the environment
    std::vector<std::string> unset;           // removed from the environment
    std::string input;                        // standard input ("" = /dev/null)
    int timeoutSeconds = 60;                  // killed after this, status 124
};
tResult run(const std::vector<std::string>& argv, const tOptions& options = {});

// A program started in the background, for tests that talk to it while it
// runs (signals, a window driven with xdotool); its standard output and error
// go to files of its own. Killed with its process group and reaped when it
// goes out of scope.
class tChild {
public:
    explicit tChild(const tJob& job, bool ownGroup = true);
    // argv in cwd, this process's environment changed as given.
    tChild(const std::vector<std::string>& argv, const std::string& cwd,
           const std::map<std::string, std::string>& env, const std::vector<std::string>& unset);
    ~tChild();
    tChild(const tChild&) = delete;
    tChild& operator=(const tChild&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // Whether it still runs; reaps it when it has ended.
    bool running();
    // Waits up to timeoutMs for the end; false (and the child still running)
    // when it did not end in time.
    bool wait(int timeoutMs);
    // Exit status, or 128 + the signal; -1 before the end.
    int status() const { return result.status; }
    // Sends a signal while it runs.
    void signal(int number);
    // Kills it with its group; the end is still to be waited for.
    void kill();
    std::string out() const;
    std::string err() const;
    // Everything known of the end: status, signal, peak, output.
    const tResult& outcome();

private:
    void start(const tJob& job, bool ownGroup);
    pid_t pid = -1;
    bool ownGroup = false;
    std::string dir, outPath, errPath;
    tResult result;
};

// The one way a test starts a child: argv[0] (searched in PATH when it has no
// slash) with standard input, output and error from the given descriptors,
// in cwd ("" = inherit), the environment changed as given, in a process
// group of its own when asked. The descriptors in `closing` are closed in
// the child. The pid, or -1 when fork failed.
struct tSpawn {
    std::vector<std::string> argv;
    std::string cwd;
    std::map<std::string, std::string> env;
    std::vector<std::string> unset;
    bool readerEnvFromJob = false;  // as in tJob
    int in = -1, out = -1, err = -1;
    std::vector<int> closing;
    bool ownGroup = false;
    bool terminal = false;  // `in` is a terminal, made the child's controlling one in a session of its own
};
pid_t spawn(const tSpawn& how);

// A whole file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// A status from waitpid as the tests report it: the exit status, or 128 +
// the signal's number.
int exitStatus(int raw);

// A fresh empty directory under /tmp, removed with its contents on destruction.
class tTempDir {
public:
    tTempDir();
    ~tTempDir();
    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string dir;
};

}  // namespace process
