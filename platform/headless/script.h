// The headless backend's input script: one command a line, read and checked
// completely before the program starts.
//
//   wait MS            MS milliseconds of virtual time pass
//   move X Y           the pointer moves to (X, Y) in screen pixels
//   press BUTTON       left or right goes down; release BUTTON: up again
//   click BUTTON       press, then release at a later poll
//   key K              one key: a character (key n) or a name (alt-x, up, f1...)
//   text WORDS         types the rest of the line after one blank
//   wheel up|down [N]  the wheel turns N notches (1 if not given) in one go,
//                      which gives arrow keys as the real wheel does
//   snap FILE.png      writes what the monitor shows as a PNG
//   await FILE         stops the program until FILE exists (in real time, up to
//                      a minute): a test changes files the program watches
//                      and then makes FILE, at a known step of the script
//   memory FILE        appends the heap bytes the program has in use and its
//                      peak resident size so far to FILE, one line
//                      "heap BYTES peak KIB" (for leak checks of long runs)
//
// Lines whose first non-blank character is '#' and blank lines are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct tScriptCommand {
    enum tKind : uint8_t { wait, move, press, release, key, snap, wheel, memory, await };
    tKind kind = wait;
    int line = 0;              // where it was written (click and text make several)
    uint32_t ms = 0;           // wait
    int32_t x = 0, y = 0;      // move
    uint16_t button = 0;       // press, release: bit 0 left, bit 1 right
    uint8_t charCode = 0;      // key: 0 for an extended key...
    uint8_t scanCode = 0;      // ...whose scan code this is
    std::string file;          // snap, memory, await
    int32_t steps = 0;         // wheel: notches, > 0 up (away from the reader)
};

class cScript {
public:
    static constexpr uint32_t longestWait = 3600000;  // one hour of virtual time
    static constexpr int32_t mostWheelSteps = 1000;
    // The largest script file read (64 MB); a larger one is refused.
    static constexpr size_t largestScript = size_t{64} << 20;

    // Parses the text of a script called name (for messages). false on the
    // first bad line, with error "name:line: message".
    bool parse(const std::string& name, const std::string& text, std::string& error);
    // Reads and parses a file; an unreadable file is an error too, and so is
    // anything but a regular file (a FIFO, a device) and a file larger than
    // largestScript.
    bool load(const std::string& path, std::string& error);

    // The name given to parse (the file's path for load), and the commands
    // in the order they run (click and text already split into several).
    const std::string& name() const { return scriptName; }
    const std::vector<tScriptCommand>& commands() const { return list; }

    // One key as the key command names it; false when the name is unknown.
    static bool parseKey(const std::string& name, uint8_t& charCode, uint8_t& scanCode);

private:
    std::string scriptName;
    std::vector<tScriptCommand> list;
};

}  // namespace platform
