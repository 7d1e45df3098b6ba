// The reading state: its file, its hash-derived name, and showing it again.
#include "app/continuestate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "app/application.h"
#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/pageview.h"
#include "app/pagewalk.h"
#include "archive/archive.h"
#include "core/collection.h"
#include "ui/scrollbar.h"

uint16_t shownSection = 0;

namespace {

constexpr const char* stateHeader = "kelmo reading state 1";

struct tSectionWord {
    uint16_t command;
    const char* word;
};
constexpr tSectionWord sectionWords[] = {
    {cmEditor, "editor"}, {cmArticles, "articles"}, {cmIviews, "iviews"}, {cmChartz, "chartz"}};

const char* sectionWord(uint16_t command) {
    for (const tSectionWord& s : sectionWords)
        if (s.command == command) return s.word;
    return nullptr;
}

uint16_t sectionOfWord(const std::string& word) {
    for (const tSectionWord& s : sectionWords)
        if (word == s.word) return s.command;
    return 0;
}

std::string hexHash(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A whole decimal number from 0 to most.
bool parseCount(const std::string& text, int64_t most, int64_t& value) {
    if (text.empty() || text.size() > 10) return false;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > most) return false;
    value = v;
    return true;
}

// A page name the file can hold on one line and the archive can carry.
bool usableName(const std::string& name) {
    if (name.empty() || name.size() > kArchiveNameMax) return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool makeFolders(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// FNV-1a over what a descriptor holds from its first byte; pread leaves the
// descriptor's own position (and a stream reading through it) untouched.
bool hashDescriptor(int fd, uint64_t& hash) {
    uint64_t h = 0xcbf29ce484222325ull;
    std::vector<unsigned char> buffer(1 << 16);
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            h ^= buffer[static_cast<size_t>(i)];
            h *= 0x100000001b3ull;
        }
        at += got;
    }
    hash = h;
    return true;
}

// Which file a hash belongs to: it stays valid while these stay the same.
struct tFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t changed = 0;
    long changedNs = 0;
    bool operator==(const tFileIdentity&) const = default;
};

// The archive the reader has open, its descriptor and identity.
bool openArchive(int& fd, tFileIdentity& identity) {
    if (!archiveFile || !archiveFile->file) return false;
    fd = ::fileno(archiveFile->file);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    return true;
}

// The issue's hash, known or being taken on a thread of its own.
struct tIssueHash {
    std::mutex lock;
    std::condition_variable finished;
    bool running = false;  // a thread is hashing `of`
    bool known = false;    // `hash` is the hash of `of`
    tFileIdentity of;
    uint64_t hash = 0;
};
// Never destroyed: a thread still hashing a large archive when the process
// ends goes on using it until the end.
tIssueHash& issueHash = *new tIssueHash;

// The issue is the archive the reader has open: it is hashed through that
// open file, never by its name again (whatever has been put at the name
// since, another issue or a FIFO, is not read), and only once while the file
// stays the same. A hash being taken on its thread is waited for.
bool currentIssueHash(uint64_t& hash) {
    int fd = -1;
    tFileIdentity identity;
    if (!openArchive(fd, identity)) return false;
    std::unique_lock<std::mutex> hold(issueHash.lock);
    issueHash.finished.wait(hold, [] { return !issueHash.running; });
    if (!issueHash.known || !(issueHash.of == identity)) {
        uint64_t h = 0;
        if (!hashDescriptor(fd, h)) return false;
        issueHash.known = true;
        issueHash.of = identity;
        issueHash.hash = h;
    }
    hash = issueHash.hash;
    return true;
}

// Starts taking the hash on a thread of its own, through a descriptor of its
// own, unless it is known or being taken: an archive of gigabytes takes
// seconds, which then pass while the section is read instead of at the end.
void hashIssueMeanwhile() {
    int fd = -1;
    tFileIdentity identity;
    if (!openArchive(fd, identity)) return;
    std::lock_guard<std::mutex> hold(issueHash.lock);
    if (issueHash.running || (issueHash.known && issueHash.of == identity)) return;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    issueHash.running = true;
    issueHash.known = false;
    issueHash.of = identity;
    try {
        std::thread([own] {
            uint64_t h = 0;
            const bool ok = hashDescriptor(own, h);
            ::close(own);
            {
                std::lock_guard<std::mutex> done(issueHash.lock);
                issueHash.running = false;
                issueHash.known = ok;
                issueHash.hash = h;
            }
            issueHash.finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the hash is taken when it is needed.
        issueHash.running = false;
        ::close(own);
    }
}

// The state of the section closed last during this run.
std::optional<tReadingState> lastClosed;

}  // namespace

bool hashFile(const char* path, uint64_t& hash) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && hashDescriptor(fd, hash);
    ::close(fd);
    return ok;
}

std::string stateFolder() {
    // A relative XDG_STATE_HOME is not to be used, as with every XDG variable.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/kelmo";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/kelmo";
    return "";
}

std::string stateFileName(uint64_t hash) { return "issue-" + hexHash(hash) + ".txt"; }

std::string formatReadingState(const tReadingState& state, uint64_t issueHash) {
    std::string text = std::string(stateHeader) + "\n";
    text += "issue " + hexHash(issueHash) + "\n";
    text += std::string("section ") + (sectionWord(state.section) ? sectionWord(state.section) : "?") + "\n";
    text += "index " + std::to_string(state.index) + "\n";
    text += "scroll " + std::to_string(state.scroll) + "\n";
    for (const std::string& page : state.history) text += "page " + page + "\n";
    return text;
}

void trimReadingState(tReadingState& state) {
    if (state.history.size() <= maxStateHistory) return;
    // The oldest entries go; the shown page and those after it stay if they can.
    size_t drop = state.history.size() - maxStateHistory;
    if (static_cast<size_t>(state.index) < drop) drop = static_cast<size_t>(state.index);
    state.history.erase(state.history.begin(), state.history.begin() + static_cast<std::ptrdiff_t>(drop));
    state.index -= static_cast<int32_t>(drop);
    if (state.history.size() > maxStateHistory) state.history.resize(maxStateHistory);
}

bool parseReadingState(const std::string& text, tReadingState& state, std::string& issue) {
    if (text.size() > maxStateFileSize) return false;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The file ends with a line end: a last line without one was cut short.
        if (end == std::string::npos) return false;
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    if (lines.size() < 6 || lines[0] != stateHeader) return false;
    auto field = [&](size_t i, const char* key, std::string& value) {
        const std::string prefix = std::string(key) + " ";
        if (lines[i].compare(0, prefix.size(), prefix) != 0) return false;
        value = lines[i].substr(prefix.size());
        return true;
    };
    std::string section, index, scroll;
    if (!field(1, "issue", issue) || !field(2, "section", section) || !field(3, "index", index) ||
        !field(4, "scroll", scroll))
        return false;
    tReadingState s;
    s.section = sectionOfWord(section);
    if (!s.section) return false;
    int64_t i = 0, y = 0;
    if (!parseCount(index, static_cast<int64_t>(maxStateHistory) - 1, i)) return false;
    if (!parseCount(scroll, 0x7FFFFFFF, y)) return false;
    for (size_t n = 5; n < lines.size(); ++n) {
        std::string page;
        if (!field(n, "page", page) || !usableName(page)) return false;
        if (s.history.size() == maxStateHistory) return false;
        s.history.push_back(page);
    }
    if (s.history.empty() || i >= static_cast<int64_t>(s.history.size())) return false;
    s.index = static_cast<int32_t>(i);
    s.scroll = static_cast<int32_t>(y);
    state = s;
    return true;
}

bool readingStateFits(const tReadingState& state, const tMemberIndex& members) {
    const tSection* s = findSection(state.section);
    if (!s || !members.has(s->contentsPage)) return false;
    for (const std::string& page : state.history)
        if (!members.has(page.c_str())) return false;
    return true;
}

bool writeReadingState(const tReadingState& whole, std::string& why) {
    tReadingState state = whole;
    trimReadingState(state);
    why = "no reading position saved: a page name in it cannot be written";
    if (!findSection(state.section) || state.history.empty() || state.index < 0 ||
        state.index >= static_cast<int32_t>(state.history.size()) || state.history.size() > maxStateHistory)
        return false;
    for (const std::string& page : state.history)
        if (!usableName(page)) return false;
    uint64_t hash = 0;
    why = "no reading position saved: the archive cannot be read";
    if (!currentIssueHash(hash)) return false;
    const std::string folder = stateFolder();
    why = "no reading position saved: neither XDG_STATE_HOME nor HOME names a folder";
    if (folder.empty()) return false;
    auto fail = [&](int code) {
        why = "no reading position saved in " + folder + ": " + std::strerror(code);
        return false;
    };
    if (!makeFolders(folder)) return fail(errno);
    const std::string path = folder + "/" + stateFileName(hash);
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const std::string text = formatReadingState(state, hash);
    // A file of ours left by a run that died here is replaced; nothing else is followed.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(errno);
    size_t done = 0;
    int code = 0;
    while (!code && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) code = n < 0 ? errno : EIO;
        else done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && !code) code = errno;
    if (!code && ::rename(temporary.c_str(), path.c_str()) != 0) code = errno;
    if (!code) return true;
    ::unlink(temporary.c_str());
    return fail(code);
}

bool readReadingState(tReadingState& state) {
    uint64_t hash = 0;
    if (!currentIssueHash(hash)) return false;
    const std::string folder = stateFolder();
    if (folder.empty()) return false;
    // Without blocking and without following a link: a FIFO at the name
    // would hold the open up for ever. Anything but a regular file of a
    // state's size is no state.
    const std::string path = folder + "/" + stateFileName(hash);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(maxStateFileSize)) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<size_t>(got));
        if (text.size() > maxStateFileSize) break;  // grown since: parse refuses it
    }
    ::close(fd);
    tReadingState s;
    std::string issue;
    if (!parseReadingState(text, s, issue) || issue != hexHash(hash)) return false;
    tMemberIndex members;
    members.build();
    if (!readingStateFits(s, members)) return false;
    state = s;
    return true;
}

bool captureReadingState(cApplication& app, tReadingState& state) {
    if (menuShown || !shownSection || !app.contentsView || !app.contentsView->browser) return false;
    cBrowserWindow* browser = app.contentsView->browser;
    tReadingState s;
    s.section = shownSection;
    for (int32_t i = 0; i < browser->history->count; ++i) s.history.emplace_back(browser->history->textAt(i));
    s.index = browser->historyIndex;
    s.scroll = browser->pageView && browser->pageView->scrollBar ? browser->pageView->scrollBar->value : 0;
    state = s;
    return true;
}

void showReadingState(cApplication& app, const tReadingState& state) {
    const tSection* s = findSection(state.section);
    if (!s || state.index < 0 || state.index >= static_cast<int32_t>(state.history.size())) return;
    lockRedraw();
    if (!menuShown) app.returnToMenu();
    app.openSection(s->contentsPage, state.history[state.index].c_str());
    shownSection = state.section;
    cBrowserWindow* browser = app.contentsView->browser;
    browser->history->disposeAll();
    for (const std::string& page : state.history) browser->history->insert(newString(page.c_str()));
    browser->historyIndex = state.index;
    if (browser->pageView && browser->pageView->scrollBar) browser->pageView->scrollBar->setValue(state.scroll);
    unlockRedraw(&app);
}

void noteReadingCommand(cApplication& app, uint16_t command) {
    if (findSection(command)) {
        if (menuShown) shownSection = command;
        // A section that opens is a state to keep at the end.
        hashIssueMeanwhile();
    } else if (command == cmToMain && !menuShown) {
        tReadingState state;
        if (captureReadingState(app, state)) lastClosed = state;
        shownSection = 0;
    }
}

void saveReadingAtEnd() {
    tReadingState state;
    std::string why;
    bool saved = true;
    if (application && captureReadingState(*application, state))
        saved = writeReadingState(state, why);
    else if (lastClosed)
        saved = writeReadingState(*lastClosed, why);
    if (!saved) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelmo: %s\n", why.c_str());
        std::fflush(stderr);
    }
}

bool continueReading(cApplication& app) {
    if (!menuShown) return false;
    tReadingState state;
    if (!readReadingState(state)) return false;
    showReadingState(app, state);
    return true;
}
