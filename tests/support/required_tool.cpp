// The programs the tests run and the packages that bring them.
#include "support/required_tool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testtool {

// Ties programs to the Debian packages that bring them and checks whether they can be run here.
// missing() looks the base name up in the table from known() before it asks find(), so a program
// without a row is reported even on a machine that has it. An empty string means opposite things:
// absent from find(), present from missing().
const std::vector<tTool>& known() {
    static const std::vector<tTool> tools = {
        {"Xvfb", "xvfb"},
        {"xdotool", "xdotool"},
        {"xprop", "x11-utils"},
        {"import", "imagemagick"},
        {"openbox", "openbox"},
        {"valgrind", "valgrind"},
        {"groff", "groff-base"},
        {"gzip", "gzip"},
        {"ldd", "libc-bin"},
        {"setpriv", "util-linux"},
        {"desktop-file-validate", "desktop-file-utils"},
        {"update-desktop-database", "desktop-file-utils"},
        {"update-mime-database", "shared-mime-info"},
        {"xdg-mime", "xdg-utils"},
        {"xdg-open", "xdg-utils"},
        {"mimetype", "libfile-mimeinfo-perl"},
        {"appstreamcli", "appstream"},
        {"lintian", "lintian"},
        {"dpkg-buildpackage", "dpkg-dev"},
        {"dh", "debhelper"},
    };
    return tools;
}

namespace {

// A folder usually has its execute bit set, so access() alone would accept one; stat follows
// links, so a link to a program passes.
bool runnable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string baseName(const std::string& program) {
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

}  // namespace

std::string find(const std::string& program) {
    if (program.empty()) return "";
    if (program.find('/') != std::string::npos) return runnable(program) ? program : "";
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry, as in "/bin::/usr/bin", means the current folder and gives "./groff".
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        if (runnable(candidate)) return candidate;
    }
    return "";
}

std::string missing(const std::string& program) {
    // The table holds bare names: "/nonexistent/groff" finds groff's row, while find() below still
    // gets the full path.
    const std::string name = baseName(program);
    const char* package = nullptr;
    for (const tTool& t : known())
        if (name == t.program) package = t.package;
    if (!package) return "the tests know no package for " + program + " (add it to tests/support/required_tool.cpp)";
    if (!find(program).empty()) return "";
    return "missing " + program + ": install the Debian package " + package;
}

bool underCi() {
    const char* ci = std::getenv("CI");
    // Other values, "yes" or "TRUE" for instance, do not count as CI.
    return ci && (std::strcmp(ci, "true") == 0 || std::strcmp(ci, "1") == 0);
}

}  // namespace testtool
