// The reading state: its file, its hash-derived name, and showing it again.
#include "app/continuestate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/browserwindow.h"
#include "app/commands.h"
#include "app/pageview.h"
#include "app/pagewalk.h"
#include "app/readinghost.h"
#include "app/sections.h"
#include "archive/archive.h"
#include "core/collection.h"
#include "platform/state_file.h"
#include "ui/desktop.h"
#include "ui/scrollbar.h"

// Saves the reader's place as lines of text and brings it back in a later run. On the way out
// captureReadingState copies the open browser's state, writeReadingState trims and checks it, and
// formatReadingState makes the text; on the way in readReadingState parses the file and checks its
// pages against the archive, and showReadingState rebuilds the section. The hash of the open
// archive names the file and is repeated inside it. noteReadingCommand has to run before the
// application acts on a command, because it captures a closing section while its browser still
// exists.
uint16_t shownSection = 0;

namespace {

// Compared whole when a file is read, so changing this text makes the files already saved
// unreadable.
constexpr const char* stateHeader = "kelmo reading state 1";

struct tSectionWord {
    uint16_t command;
    const char* word;
};
// Files hold these words and not the command numbers: the numbers may change, the words may not
// without losing saved states. A new section needs a row here, or it is written as "?", which
// parseReadingState rejects.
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
    // Sixteen digits and the closing zero. The padding matters because hashes are compared as
    // text: 255 becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A whole decimal number from 0 to most.
bool parseCount(const std::string& text, int64_t most, int64_t& value) {
    // At most ten digits keep v below 10,000,000,000, so it cannot overflow 64 bits before it is
    // held against most.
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
    // Unsigned, so that bytes from 0x80 up pass; as negative values of a signed char they would be
    // taken for control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// FNV-1a over what a descriptor holds from its first byte; pread leaves the
// descriptor's own position (and a stream reading through it) untouched.
bool hashDescriptor(int fd, uint64_t& hash) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Static keeps 64 KiB off the stack, but it also means that two threads must not hash at the
    // same time.
    static unsigned char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            // FNV-1a mixes the byte in before it multiplies. The other order gives other hashes,
            // and the files saved so far would no longer be found.
            h ^= buffer[i];
            h *= 0x100000001b3ull;
        }
        at += got;
    }
    // Set only once everything has been read; a failed read leaves the caller's value alone.
    hash = h;
    return true;
}

// The issue is the archive the reader has open: it is hashed through that
// open file, never by its name again (whatever has been put at the name
// since, another issue or a FIFO, is not read), and only once while the file
// stays the same (device, inode, size and time of change).
bool currentIssueHash(uint64_t& hash) {
    struct tSeen {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t changed;
        long changedNs;
        uint64_t hash;
    };
    static std::optional<tSeen> seen;
    if (!archiveFile || !archiveFile->file) return false;
    // The descriptor still belongs to the archive's stream and must not be closed here.
    const int fd = ::fileno(archiveFile->file);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (seen && seen->device == st.st_dev && seen->inode == st.st_ino && seen->size == st.st_size &&
        seen->changed == st.st_mtim.tv_sec && seen->changedNs == st.st_mtim.tv_nsec) {
        hash = seen->hash;
        return true;
    }
    if (!hashDescriptor(fd, hash)) return false;
    // Remembered only after a complete hash, so a failed read is tried again on the next call.
    seen = tSeen{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, hash};
    return true;
}

// The state of the section closed last during this run.
std::optional<tReadingState> lastClosed;

}  // namespace

bool hashFile(const char* path, uint64_t& hash) {
    // O_NONBLOCK keeps a FIFO at this path from holding up the open; the S_ISREG test then turns
    // it away before anything is read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && hashDescriptor(fd, hash);
    ::close(fd);
    return ok;
}

std::string stateFileName(uint64_t hash) { return "issue-" + hexHash(hash) + ".txt"; }

// The order of the lines is fixed: parseReadingState expects each key at its own line number and
// takes everything from the sixth line on as history.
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
    // With 10050 entries and index 10049, drop is 50 and the index becomes 9999. With index 20
    // only 20 entries go, the shown page becomes entry 0, and the resize below cuts the remaining
    // 30 from the newest end.
    if (static_cast<size_t>(state.index) < drop) drop = static_cast<size_t>(state.index);
    state.history.erase(state.history.begin(), state.history.begin() + static_cast<std::ptrdiff_t>(drop));
    state.index -= static_cast<int32_t>(drop);
    if (state.history.size() > maxStateHistory) state.history.resize(maxStateHistory);
}

// The caller's state is set only when the whole text holds. The issue may already be filled in
// when a later line fails, so it means something only after true.
bool parseReadingState(const std::string& text, tReadingState& state, std::string& issue) {
    if (text.size() > maxStateFileSize) return false;
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The file ends with a line end: a last line without one was cut short.
        if (end == std::string::npos) return false;
        std::string line = text.substr(at, end - at);
        // Line ends of the form CR LF are accepted too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    // Five fixed lines and at least one page make six.
    if (lines.size() < 6 || lines[0] != stateHeader) return false;
    auto field = [&](size_t i, const char* key, std::string& value) {
        const std::string prefix = std::string(key) + " ";
        if (lines[i].compare(0, prefix.size(), prefix) != 0) return false;
        // Everything after the first space is the value, so a page name with spaces in it comes
        // back whole.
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
    // This bound is what lets the value be cast to int32_t below.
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
    // The contents page is checked as well, since openSection shows it beside the history's page.
    if (!s || !members.has(s->contentsPage)) return false;
    for (const std::string& page : state.history)
        if (!members.has(page.c_str())) return false;
    return true;
}

bool writeReadingState(const tReadingState& whole, std::string& why) {
    // Trimming works on a copy, so the caller's history keeps its full length.
    tReadingState state = whole;
    trimReadingState(state);
    // The reason is set ahead of each check, so whichever return comes next already has the right
    // text. After success a leftover reason remains, so it is to be read only on false.
    why = "no reading position saved: a page name in it cannot be written";
    if (!findSection(state.section) || state.history.empty() || state.index < 0 ||
        state.index >= static_cast<int32_t>(state.history.size()) || state.history.size() > maxStateHistory)
        return false;
    for (const std::string& page : state.history)
        if (!usableName(page)) return false;
    uint64_t hash = 0;
    why = "no reading position saved: the archive cannot be read";
    if (!currentIssueHash(hash)) return false;
    const std::string folder = platform::stateFolder();
    why = "no reading position saved: neither XDG_STATE_HOME nor HOME names a folder";
    if (folder.empty()) return false;
    int code = 0;
    if (platform::writeStateFile(stateFileName(hash), formatReadingState(state, hash), &code)) return true;
    why = "no reading position saved in " + folder + ": " + std::strerror(code);
    return false;
}

bool readReadingState(tReadingState& state) {
    uint64_t hash = 0;
    if (!currentIssueHash(hash)) return false;
    // Read without blocking and without following a link (a FIFO at the
    // name would hold the open up for ever); anything but a regular file of
    // a state's size is no state.
    std::string text;
    if (!platform::readStateFile(stateFileName(hash), text, maxStateFileSize)) return false;
    tReadingState s;
    std::string issue;
    // The hash inside the file is compared too, which catches another issue's file renamed or
    // copied to this name.
    if (!parseReadingState(text, s, issue) || issue != hexHash(hash)) return false;
    tMemberIndex members;
    members.build();
    if (!readingStateFits(s, members)) return false;
    state = s;
    return true;
}

bool captureReadingState(cReadingHost& host, tReadingState& state) {
    cContentsView* contents = host.shownContents();
    if (!contents || !shownSection || !contents->browser) return false;
    cBrowserWindow* browser = contents->browser;
    tReadingState s;
    s.section = shownSection;
    // The names are copied because the state outlives the browser: lastClosed is used after the
    // section has closed, and showReadingState may close the section the state came from.
    for (int32_t i = 0; i < browser->history->count; ++i) s.history.emplace_back(browser->history->textAt(i));
    s.index = browser->historyIndex;
    s.scroll = browser->pageView && browser->pageView->scrollBar ? browser->pageView->scrollBar->value : 0;
    state = s;
    return true;
}

void showReadingState(cReadingHost& host, const tReadingState& state) {
    const tSection* s = findSection(state.section);
    if (!s || state.index < 0 || state.index >= static_cast<int32_t>(state.history.size())) return;
    lockRedraw();
    if (host.shownContents()) host.returnToMenu();
    // Opening at the saved page loads just that one. The browser then has a history of one entry,
    // which is replaced below without loading a page again.
    host.openSection(s->contentsPage, state.history[state.index].c_str());
    // openSection does not set this itself, and a later capture gives up while it is 0.
    shownSection = state.section;
    cBrowserWindow* browser = host.shownContents()->browser;
    browser->history->disposeAll();
    for (const std::string& page : state.history) browser->history->insert(newString(page.c_str()));
    browser->historyIndex = state.index;
    // The position can be set only now, as the page view and its bar come into being with
    // openSection.
    if (browser->pageView && browser->pageView->scrollBar) browser->pageView->scrollBar->setValue(state.scroll);
    unlockRedraw(&host.desktop());
}

void noteReadingCommand(cReadingHost& host, uint16_t command) {
    if (findSection(command)) {
        if (!host.shownContents()) shownSection = command;
    } else if (command == cmToMain && host.shownContents()) {
        tReadingState state;
        if (captureReadingState(host, state)) lastClosed = state;
        shownSection = 0;
    }
}

void writeReadingAtEnd(cReadingHost& host) {
    tReadingState state;
    std::string why;
    bool saved = true;
    // An open section wins over one closed earlier in the run; with neither, saved stays true and
    // nothing is written or reported.
    if (captureReadingState(host, state))
        saved = writeReadingState(state, why);
    else if (lastClosed)
        saved = writeReadingState(*lastClosed, why);
    if (!saved) {
        // Flushed first, so that the message comes after earlier output when both streams go to
        // the same place.
        std::fflush(stdout);
        std::fprintf(stderr, "kelmo: %s\n", why.c_str());
        std::fflush(stderr);
    }
}

bool continueReading(cReadingHost& host) {
    // Works from the menu only: a section that is already open is left as it is.
    if (host.shownContents()) return false;
    tReadingState state;
    if (!readReadingState(state)) return false;
    showReadingState(host, state);
    return true;
}
