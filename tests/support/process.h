// Runs a program as a child process and collects what it printed.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace process {

struct tResult {
    int status = -1;      // exit status, or 128 + signal number
    std::string out;      // standard output
    std::string err;      // standard error
};

struct tOptions {
    std::string cwd;                          // working directory ("" = inherit)
    std::map<std::string, std::string> env;   // added to (or replacing in) the environment
    std::vector<std::string> unset;           // removed from the environment
    std::string input;                        // standard input ("" = /dev/null)
    int timeoutSeconds = 60;                  // killed after this, status 124
};

tResult run(const std::vector<std::string>& argv, const tOptions& options = {});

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
    int in = -1, out = -1, err = -1;
    std::vector<int> closing;
    bool ownGroup = false;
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
