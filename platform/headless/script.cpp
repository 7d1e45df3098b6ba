// Reading and checking the headless input script.
#include "platform/headless/script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/pc_keys.h"
#include "platform/screenshot.h"
#include "platform/terminal_text.h"
#include "platform/utf8.h"

namespace platform {
namespace {

using namespace pckeys;

// An entry with charCode 0 is an extended key, told by its scan code alone; any other entry also
// carries the character it types.
struct tKeyName {
    const char* name;
    uint8_t charCode;
    uint8_t scanCode;
};

// The names must be in lower case, because parseKey lowers the script's word before comparing.
// Only names with no pattern stand here; alt- and ctrl- with a letter, and f1 to f10, are worked
// out in parseKey. shift-tab shares scanTab with tab and differs from it only by charCode 0
// instead of 9.
const tKeyName keyNames[] = {
    {"enter", 13, scanEnter}, {"esc", 27, scanEsc},     {"space", ' ', scanSpace},  {"tab", 9, scanTab},
    {"backspace", 8, scanBackspace},                    {"up", 0, scanUp},          {"down", 0, scanDown},
    {"left", 0, scanLeft},    {"right", 0, scanRight},  {"home", 0, scanHome},      {"end", 0, scanEnd},
    {"pgup", 0, scanPgUp},    {"pgdn", 0, scanPgDn},    {"ins", 0, scanIns},        {"del", 0, scanDel},
    {"shift-space", 0, scanShiftSpace},                 {"shift-tab", 0, scanTab},  {"alt-left", 0, scanAltLeft},
    {"alt-right", 0, scanAltRight},
    // Taken by the platform itself: it saves the screen, the program never sees it.
    {"print", screenshotCharCode, screenshotScanCode},
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A run of blanks separates words just as one blank does, and blanks at either end give no empty
// word: "  move 10   20 " becomes "move", "10", "20".
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        // Nothing was collected when only trailing blanks were left, so no empty word is added.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Changes ASCII letters only, whatever the locale, so the bytes of a UTF-8 character pass through
// untouched.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A whole decimal number, optionally negative, within [least, most].
bool parseNumber(const std::string& text, long long least, long long most, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    // Refuses an empty text and a lone "-". The limit of ten digits keeps v at 9999999999 or
    // below, so the sum cannot overflow before the range is checked; leading zeros count towards
    // the ten.
    if (i == text.size() || text.size() - i > 10) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < least || v > most) return false;
    // Written only on success, so a caller's default survives a refused text.
    value = v;
    return true;
}

// The values are the bits of tScriptCommand::button. The match is exact, so "Left" is refused, and
// button is left alone then.
bool parseButton(const std::string& text, uint16_t& button) {
    if (text == "left") button = 1;
    else if (text == "right") button = 2;
    else return false;
    return true;
}

// A word of a bad line as the message shows it: with its control characters
// escaped (terminalText), and no more than a short piece of a long word, cut
// where a character starts.
std::string shown(const std::string& word) {
    // Counted in bytes, not characters, and before escaping, so the text returned can be longer.
    constexpr size_t most = 32;
    size_t length = word.size();
    const bool cut = length > most;
    if (cut) {
        // word[length] is the first byte left out. While it is a UTF-8 continuation byte the cut
        // would split a character, so it moves back: with a two-byte character at bytes 31 and 32,
        // length goes from 32 to 31.
        length = most;
        while (length > 0 && (static_cast<unsigned char>(word[length]) & 0xC0) == 0x80) --length;
    }
    return terminalText(std::string_view(word).substr(0, length)) + (cut ? "..." : "");
}

bool endsWithPng(const std::string& file) {
    // The size must exceed 4, so a bare ".png" without a name is refused; "A.PNG" passes.
    return file.size() > 4 && lowerCase(file.substr(file.size() - 4)) == ".png";
}

}  // namespace

bool cScript::parseKey(const std::string& text, uint8_t& charCode, uint8_t& scanCode) {
    // A single character, written in UTF-8 but typeable in Latin-1.
    std::vector<uint32_t> cps;
    // Tried before the names and before lowering the case, so "F" types a capital F and "5" the
    // digit. Text that is not valid UTF-8 falls through to the names, where it finds no match.
    if (decodeUtf8(text, cps) && cps.size() == 1) {
        if (cps[0] < 0x20 || cps[0] > 0xFF || cps[0] == 0x7F) return false;
        charCode = static_cast<uint8_t>(cps[0]);
        scanCode = 0;
        return true;
    }
    const std::string name = lowerCase(text);
    for (const tKeyName& k : keyNames)
        if (name == k.name) {
            charCode = k.charCode;
            scanCode = k.scanCode;
            return true;
        }
    // letterScanCode gives 0 for anything but a letter, which refuses "alt-1" here. For "alt-x" it
    // gives 0x2C + 1 = 0x2D.
    if (name.size() == 5 && name.compare(0, 4, "alt-") == 0 && letterScanCode(name[4])) {
        charCode = 0;
        scanCode = letterScanCode(name[4]);
        return true;
    }
    if (name.size() == 6 && name.compare(0, 5, "ctrl-") == 0 && letterScanCode(name[5])) {
        // Ctrl with a letter types the control characters 1 to 26: "ctrl-c" gives 'c' - 'a' + 1 =
        // 3.
        charCode = static_cast<uint8_t>(name[5] - 'a' + 1);
        scanCode = letterScanCode(name[5]);
        return true;
    }
    long long f = 0;
    // The function keys' scan codes are taken as consecutive, so "f10" is scanF1 + 9. The range
    // check refuses "f0" and "f11".
    if (name.size() >= 2 && name[0] == 'f' && parseNumber(name.substr(1), 1, 10, f)) {
        charCode = 0;
        scanCode = static_cast<uint8_t>(scanF1 + f - 1);
        return true;
    }
    return false;
}

bool cScript::parse(const std::string& name, const std::string& text, std::string& error) {
    scriptName = name;
    list.clear();
    int lineNumber = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Steps over the newline. For a last line without one this lands past the end of the text,
        // which ends the loop.
        at = end + 1;
        // Counted before blank and comment lines are skipped, so that messages match the line
        // numbers an editor shows.
        ++lineNumber;
        // Accepts files with CR LF line ends; otherwise the CR would stick to the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();

        // Returns false so that a branch can report and leave in one statement. The list is
        // emptied, so a bad script leaves no half of its commands behind.
        auto fail = [&](const std::string& message) {
            error = terminalText(name) + ":" + std::to_string(lineNumber) + ": " + message;
            list.clear();
            return false;
        };

        size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        // Past this test the line has at least one word, which makes words[0] valid and keeps args
        // from wrapping below zero. A '#' further along does not start a comment.
        if (first == line.size() || line[first] == '#') continue;

        const std::vector<std::string> words = splitWords(line);
        const std::string& command = words[0];
        const size_t args = words.size() - 1;
        // A new command for each line, so fields its kind does not use keep their defaults.
        tScriptCommand c;
        c.line = lineNumber;

        if (command == "wait") {
            long long ms = 0;
            if (args != 1) return fail("'wait' takes one argument, the milliseconds");
            if (!parseNumber(words[1], 0, longestWait, ms))
                return fail("'wait': '" + shown(words[1]) + "' is not a number of milliseconds from 0 to " +
                            std::to_string(longestWait));
            c.kind = tScriptCommand::wait;
            c.ms = static_cast<uint32_t>(ms);
            list.push_back(c);
        } else if (command == "move") {
            // Positions are held to the signed 16-bit range, not to the screen, so negative ones
            // are accepted here.
            long long x = 0, y = 0;
            if (args != 2) return fail("'move' takes two arguments, X and Y");
            for (int i = 1; i <= 2; ++i)
                if (!parseNumber(words[i], -32768, 32767, i == 1 ? x : y))
                    return fail("'move': '" + shown(words[i]) + "' is not a pixel position");
            c.kind = tScriptCommand::move;
            c.x = static_cast<int32_t>(x);
            c.y = static_cast<int32_t>(y);
            list.push_back(c);
        } else if (command == "press" || command == "release" || command == "click") {
            if (args != 1) return fail("'" + command + "' takes one argument, left or right");
            if (!parseButton(words[1], c.button))
                return fail("'" + command + "': unknown button '" + shown(words[1]) + "' (left or right)");
            c.kind = command == "release" ? tScriptCommand::release : tScriptCommand::press;
            list.push_back(c);
            // push_back stored a copy, so c can be turned into the release with the same button
            // and line.
            if (command == "click") {
                c.kind = tScriptCommand::release;
                list.push_back(c);
            }
        } else if (command == "key") {
            if (args != 1) return fail("'key' takes one argument, a character or a key name");
            if (!parseKey(words[1], c.charCode, c.scanCode))
                return fail("'key': unknown key '" + shown(words[1]) + "'");
            c.kind = tScriptCommand::key;
            list.push_back(c);
        } else if (command == "text") {
            // Everything after the command and one blank is typed, blanks included.
            const size_t start = first + 4 + 1;
            // For "  text  hi" first is 2 and start is 7, so " hi" is typed with its second blank.
            // "text" alone, or with a single blank after it, is refused.
            if (line.size() <= start) return fail("'text' needs something to type");
            std::vector<uint32_t> cps;
            if (!decodeUtf8(std::string_view(line).substr(start), cps)) return fail("'text': not valid UTF-8");
            for (uint32_t cp : cps) {
                // Only Latin-1 fits in charCode. Control characters are refused except the tab,
                // which is typed as character 9.
                if (cp > 0xFF || (cp < 0x20 && cp != '\t') || cp == 0x7F) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
                    return fail(std::string("'text': ") + code + " cannot be typed");
                }
                c.kind = tScriptCommand::key;
                c.charCode = static_cast<uint8_t>(cp);
                c.scanCode = 0;
                list.push_back(c);
            }
        } else if (command == "wheel") {
            if (args < 1 || args > 2) return fail("'wheel' takes up or down and an optional count");
            const std::string& way = words[1];
            if (way != "up" && way != "down") return fail("'wheel': '" + shown(words[1]) + "' is neither up nor down");
            long long n = 1;
            // Without a count n stays 1. A negative count is refused, as the direction word alone
            // sets the sign: "wheel down 3" gives steps -3.
            if (args == 2 && !parseNumber(words[2], 1, mostWheelSteps, n))
                return fail("'wheel': '" + shown(words[2]) + "' is not a count from 1 to " +
                            std::to_string(mostWheelSteps));
            c.kind = tScriptCommand::wheel;
            c.steps = static_cast<int32_t>(way == "up" ? n : -n);
            list.push_back(c);
        } else if (command == "snap") {
            if (args != 1) return fail("'snap' takes one argument, the PNG file's name");
            // The name is a single word, so a file name with blanks in it fails the argument count
            // above.
            if (!endsWithPng(words[1])) return fail("'snap': '" + shown(words[1]) + "' does not end in .png");
            c.kind = tScriptCommand::snap;
            c.file = words[1];
            list.push_back(c);
        } else if (command == "await") {
            if (args != 1) return fail("'await' takes one argument, the file to wait for");
            c.kind = tScriptCommand::await;
            c.file = words[1];
            list.push_back(c);
        } else if (command == "memory") {
            if (args != 1) return fail("'memory' takes one argument, the file to append to");
            c.kind = tScriptCommand::memory;
            c.file = words[1];
            list.push_back(c);
        } else {
            return fail("unknown command '" + shown(command) + "'");
        }
    }
    error.clear();
    return true;
}

// The descriptor is closed on every way out after the open. If reading fails, the name and
// commands of an earlier parse stay, since only parse replaces them.
bool cScript::load(const std::string& path, std::string& error) {
    auto fail = [&](int code) {
        error = terminalText(path) + ": cannot read the script (" + std::strerror(code) + ")";
        return false;
    };
    auto refuse = [&](const char* why) {
        error = path + ": cannot read the script (" + why + ")";
        return false;
    };
    // Without blocking, so that a FIFO cannot hold the open up; only a
    // regular file of a sane size is read, not a device that never ends.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail(errno);
    struct stat info = {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        // A directory opens without an error, so errno says nothing useful and EISDIR is given
        // instead. The code is saved before close, which may change errno.
        const int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(code);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse("not a regular file");
    }
    // A first check that avoids reading a file already too large; exactly 64 MB is still accepted.
    if (info.st_size > static_cast<off_t>(largestScript)) {
        ::close(fd);
        return refuse("larger than 64 MB");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(code);
        }
        if (n == 0) break;
        // Appended by length, so zero bytes in the file do not cut the text short.
        text.append(buffer, static_cast<size_t>(n));
        // A file that grows while it is read is held to the same size.
        if (text.size() > largestScript) {
            ::close(fd);
            return refuse("larger than 64 MB");
        }
    }
    ::close(fd);
    // The path serves as the script's name, so parse's messages begin with it.
    return parse(path, text, error);
}

}  // namespace platform
