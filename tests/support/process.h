// Runs a program as a child process and collects what it printed.
#pragma once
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
