// The preview: the issue built by kelmodat (the program beside the reader)
// into a scratch folder, built again when inotify tells of a save under the
// source folder, and the page on screen shown again from the new archive.
#include "app/preview.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/pageview.h"
#include "app/statusline.h"
#include "archive/archive.h"
#include "core/stream.h"
#include "ui/desktop.h"
#include "ui/view.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct tPreview {
    bool on = false;
    fs::path src;      // absolute
    fs::path scratch;  // the scratch folder: kelmo.dat, the modules, kelmo.log
    fs::path tool;     // kelmodat
    int watch = -1;    // the inotify descriptor
};
tPreview preview;

void removeScratch() {
    std::error_code ec;
    if (!preview.scratch.empty()) fs::remove_all(preview.scratch, ec);
}

// kelmodat beside the reader: installed in the same folder, or in the build tree's tools/kelmodat.
fs::path findTool() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    for (const fs::path& p : {self.parent_path() / "kelmodat", self.parent_path() / "tools" / "kelmodat" / "kelmodat"})
        if (::access(p.c_str(), X_OK) == 0) return p;
    return {};
}

// Runs kelmodat build --strict on the source folder into the scratch folder;
// its messages in `messages`. An issue that fails leaves the last one in place.
bool build(std::string& messages) {
    const fs::path log = preview.scratch / "build.txt";
    std::vector<std::string> args = {preview.tool.string(),
                                     "build",
                                     preview.src.string(),
                                     "-o",
                                     (preview.scratch / "kelmo.dat").string(),
                                     "--strict"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        messages = preview.tool.string() + ": " + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) continue;
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    messages = text.str();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The first problem of a failed build, its source named below SRC, for the status line.
std::string firstProblem(const std::string& messages) {
    std::istringstream lines(messages);
    std::string line, fallback;
    const std::string prefix = preview.src.string() + "/";
    while (std::getline(lines, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
        if (line.find("taken from the sample") != std::string::npos || line.find("verify: ") != std::string::npos)
            continue;
        if (fallback.empty()) {
            fallback = line;
            const size_t at = fallback.find(prefix);
            if (at != std::string::npos) fallback.erase(at, prefix.size());
        }
    }
    return fallback.empty() ? "the issue does not build" : fallback;
}

// Every folder below SRC watched (inotify_add_watch gives a folder watched already its old number).
void watchFolders() {
    const uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF;
    inotify_add_watch(preview.watch, preview.src.c_str(), mask);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(preview.src, fs::directory_options::none, ec), end; it != end;
         it.increment(ec)) {
        if (ec) break;
        if (it->is_directory(ec) && !it->is_symlink(ec)) inotify_add_watch(preview.watch, it->path().c_str(), mask);
    }
}

// Reads every event waiting; true when any was.
bool drainEvents() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(preview.watch, buffer, sizeof buffer);
        if (n <= 0) return any;
        any = true;
    }
}

void setStatus(const std::string& text) {
    if (!application || !application->statusLine) return;
    std::string shown = text.substr(0, statusMessageSize - 1);
    application->statusLine->setStatusText(shown.c_str());
}

// The section on screen (its page at the same place, and its contents page) read anew.
void showAgain() {
    cContentsView* contents = application ? application->contentsView : nullptr;
    if (!contents) return;
    cBrowserWindow* browser = contents->browser;
    if (browser) browser->reloadCurrent();
    {
        const std::string name = contents->page;
        const cRect bounds = contents->getBounds();
        lockRedraw();
        auto* fresh = new cContentsView(bounds, name.c_str(), browser);
        application->insert(fresh);
        destroy(contents);
        application->contentsView = fresh;
        unlockRedraw(application);
    }
}

class cPreviewWatcher : public cObject {
public:
    cPreviewWatcher() { idlePriority = 6; }
    void idle() override {
        if (!drainEvents()) return;
        watchFolders();
        std::string messages;
        if (!build(messages)) {
            // The last good issue stays open and on screen.
            setStatus(firstProblem(messages));
            return;
        }
        auto* file = new cFileStream("kelmo.dat", "rb");
        if (file->status != 0) {
            destroy(file);
            setStatus("the new kelmo.dat cannot be opened");
            return;
        }
        destroy(archiveFile);
        archiveFile = file;
        showAgain();
        setStatus("Ready");
    }
};

}  // namespace

int startPreview(int& argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--preview") != 0) return -1;
    if (argc < 3) {
        std::fprintf(stderr, "kelmo: --preview needs the source folder of an issue\n");
        return 2;
    }
    std::error_code ec;
    preview.src = fs::absolute(argv[2], ec).lexically_normal();
    if (ec || !fs::is_directory(preview.src, ec)) {
        std::fprintf(stderr, "kelmo: --preview: %s is not a folder\n", argv[2]);
        return 1;
    }
    preview.tool = findTool();
    if (preview.tool.empty()) {
        std::fprintf(stderr, "kelmo: --preview: kelmodat is not installed beside kelmo\n");
        return 1;
    }
    std::string scratch = (fs::temp_directory_path(ec) / "kelmo-preview.XXXXXX").string();
    if (!::mkdtemp(scratch.data())) {
        std::fprintf(stderr, "kelmo: --preview: a scratch folder: %s\n", std::strerror(errno));
        return 1;
    }
    preview.scratch = scratch;
    std::atexit(removeScratch);
    preview.watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (preview.watch < 0) {
        std::fprintf(stderr, "kelmo: --preview: inotify: %s\n", std::strerror(errno));
        return 1;
    }
    watchFolders();
    std::string messages;
    if (!build(messages)) {
        std::fputs(messages.c_str(), stderr);
        std::fprintf(stderr, "kelmo: --preview: %s does not build into an issue\n", argv[2]);
        return 1;
    }
    if (::chdir(preview.scratch.c_str()) != 0) {
        std::fprintf(stderr, "kelmo: --preview: %s: %s\n", preview.scratch.c_str(), std::strerror(errno));
        return 1;
    }
    preview.on = true;
    for (int i = 3; i <= argc; ++i) argv[i - 2] = argv[i];
    argc -= 2;
    return -1;
}

void watchPreview() {
    if (!preview.on) return;
    drainEvents();  // the first build's own doing
    static cPreviewWatcher* watcher = new cPreviewWatcher();
    registerIdle(watcher);
}

#else  // the browser has no folders to watch

#include <cstdio>
#include <cstring>

int startPreview(int& argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--preview") != 0) return -1;
    std::fprintf(stderr, "kelmo: --preview works on a desktop machine only\n");
    return 2;
}

void watchPreview() {}

#endif
