// The command line of an editors' tool: its options, each with the values it
// takes, and its operands. Every tool answers --help (and -h) with its usage
// text on standard output and --version with "TOOL VERSION", both with status
// 0; a usage error is one line "TOOL: why" on standard error and status 2.
//
//     tools::cCommandLine line("kelmoit", usageText);
//     line.value("-o", nullptr, "a file name", [&](const char* v) { output = v; });
//     line.operands([&](const char* a) { ... line.refuse("one song at a time (try --help)"); });
//     if (!line.parse(argc, argv)) return line.status();
//
// An argument that starts with '-' (other than "-" itself) is an option, and
// after "--" every argument is an operand. An option's values are the
// arguments after it, whatever they look like; a long option of one value
// also takes it as "--name=value". Messages reach the terminal with their
// control characters escaped.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tools/common/exit_status.h"

namespace tools {

// Writes text (a usage text, a version line) on standard output: exitDone,
// or exitFailed when it could not be written.
int answer(const std::string& text);

class cCommandLine {
public:
    // command: a subcommand's name ("pack"), which then starts every message
    // after the program's ("kelmodat: pack: unknown option -x").
    cCommandLine(const char* program, const char* usage, const char* command = nullptr);

    // An option without a value.
    void flag(const char* name, const char* alias, std::function<void()> take);
    // An option with `count` values (one by default); each time it is given,
    // take() has them. Missing values are the usage error "NAME needs
    // <needs>" ("--out needs a folder").
    void value(const char* name, const char* alias, const char* needs, std::function<void(const char*)> take);
    void values(const char* name, int count, const char* needs, std::function<void(char** values)> take);
    // The operands, in order. Without a taker, an operand is a usage error.
    void operands(std::function<void(const char*)> take);

    // Reads argv[first...]: true when the tool goes on to its work; false
    // when it ends now with status(): after --help or --version, or a usage
    // error.
    bool parse(int argc, char** argv, int first = 1);
    int status() const { return finalStatus; }

    // Called by a taker, or after parse(): the command line is refused with
    // one line "program: why" on standard error (the first refusal counts).
    // Returns exitUsage.
    int refuse(const std::string& why);
    // The usage text on standard error, for a command line that lacks what
    // the tool needs; returns exitUsage.
    int usageError();
    // One line "program: why" on standard error; returns exitFailed.
    int fail(const std::string& why) const;

private:
    struct tOption {
        std::string name, alias;
        int count = 0;
        std::string needs;
        std::function<void(char**)> take;
    };
    const tOption* find(const std::string& argument) const;
    void say(const std::string& why) const;

    const char* name;
    const char* command;
    const char* usage;
    std::vector<tOption> options;
    std::function<void(const char*)> takeOperand;
    bool refused = false;
    int finalStatus = exitDone;
};

}  // namespace tools
