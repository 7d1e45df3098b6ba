// The sound kit's set-up screen: a numbered list on the terminal, read key by
// key with the terminal's line editing switched off for the while.
#include "platform/sound/setup.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/close_request.h"

namespace platform::soundsetup {
namespace {

// Keys as the terminal sends them without line editing.
constexpr char keyEsc = 27;
constexpr char keyEndOfInput = 4;  // Ctrl-D
constexpr char keyBackspace = 127;
constexpr char keyCtrlH = 8;

// Puts the terminal back the way it was, however the screen ends.
class tRawTerminal {
public:
    tRawTerminal() {
        if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        noteRawTerminal(&saved);
        active = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
        if (!active) noteRawTerminal(nullptr);
    }
    ~tRawTerminal() {
        if (!active) return;
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        noteRawTerminal(nullptr);
    }

private:
    termios saved{};
    bool active = false;
};

void say(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

bool haveTerminal() { return isatty(STDIN_FILENO) != 0; }

int choose(const std::vector<std::string>& outputs) {
    // Without a terminal there is nobody to ask.
    if (!isatty(STDIN_FILENO)) return -1;
    const int count = static_cast<int>(outputs.size()) + 1;  // and "No sound"
    std::string screen = "\nKelmo sound set-up\n\n";
    for (int i = 0; i < count; ++i)
        screen += "  " + std::to_string(i + 1) + ". " + (i + 1 < count ? outputs[i] : std::string("No sound")) + "\n";
    screen += "\nChoose the sound output (Enter for 1, Esc to go without sound): ";
    say(screen);

    tRawTerminal raw;
    std::string typed;
    int choice = -1;
    for (;;) {
        char c = 0;
        const ssize_t got = read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == keyEndOfInput || c == keyEsc) break;
        if (c >= '0' && c <= '9') {
            if (typed.size() < 3) {
                typed += c;
                say(std::string(1, c));
            }
        } else if ((c == keyBackspace || c == keyCtrlH) && !typed.empty()) {
            typed.pop_back();
            say("\b \b");
        } else if (c == '\r' || c == '\n') {
            const int n = typed.empty() ? 1 : std::stoi(typed);
            if (n >= 1 && n <= count) {
                choice = n - 1;
                break;
            }
            say("\nThere is no output " + typed + "; choose 1 to " + std::to_string(count) + ": ");
            typed.clear();
        }
    }
    say("\n");
    // The last entry is "No sound": a choice, but not of a device.
    return choice >= 0 && choice < count - 1 ? choice : -1;
}

}  // namespace platform::soundsetup
