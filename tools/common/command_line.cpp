// The editors' tools' command lines.
#include "tools/common/command_line.h"

#include <cstdio>

#include "platform/terminal_text.h"

namespace tools {

int answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    // The flush pushes the buffered text out now, so a write that fails here can still change the
    // exit status.
    return std::fflush(stdout) == 0 ? exitDone : exitFailed;
}

// The three texts are kept as pointers, not copied, so they must outlive this object.
cCommandLine::cCommandLine(const char* program, const char* usageText, const char* commandName)
    : name(program), command(commandName), usage(usageText) {}

void cCommandLine::flag(const char* optionName, const char* alias, std::function<void()> take) {
    // With a count of 0, parse() moves past nothing but the flag itself, and the wrapper drops the
    // pointer it is handed.
    options.push_back({optionName, alias ? alias : "", 0, "", [take](char**) { take(); }});
}

void cCommandLine::value(const char* optionName, const char* alias, const char* needs,
                         std::function<void(const char*)> take) {
    options.push_back({optionName, alias ? alias : "", 1, needs, [take](char** v) { take(v[0]); }});
}

void cCommandLine::values(const char* optionName, int count, const char* needs, std::function<void(char**)> take) {
    options.push_back({optionName, "", count, needs, std::move(take)});
}

void cCommandLine::operands(std::function<void(const char*)> take) { takeOperand = std::move(take); }

// The result points into options, so it holds only until another option is registered. With a
// repeated name, the earlier registration wins.
const cCommandLine::tOption* cCommandLine::find(const std::string& argument) const {
    for (const tOption& o : options)
        if (argument == o.name || (!o.alias.empty() && argument == o.alias)) return &o;
    return nullptr;
}

bool cCommandLine::parse(int argc, char** argv, int first) {
    bool operandsOnly = false;
    // A taker may call refuse(), which ends the loop before the next argument is read.
    for (int i = first; i < argc && !refused; ++i) {
        const std::string a = argv[i];
        const bool option = !operandsOnly && a.size() > 1 && a[0] == '-';
        if (!option) {
            if (takeOperand)
                takeOperand(argv[i]);
            else
                refuse("unexpected argument " + a + " (try --help)");
            continue;
        }
        if (a == "--") {
            operandsOnly = true;
        } else if (a == "--help" || a == "-h") {
            // Takers of earlier arguments have already run by now; later arguments are not looked
            // at.
            finalStatus = answer(usage);
            return false;
        } else if (a == "--version") {
            finalStatus = answer(std::string(name) + " " KELMO_VERSION "\n");
            return false;
        } else {
            // "--name=value" for a long option of one value.
            const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
            // The first '=' splits the argument: "--out=a=b" gives the name "--out" and the value
            // "a=b", and "--out=" gives an empty value.
            const bool joined = equals != std::string::npos;
            const tOption* o = find(joined ? a.substr(0, equals) : a);
            if (!o || (joined && o->count != 1)) {
                refuse("unknown option " + a + " (try --help)");
            } else if (joined) {
                // The value points into argv itself, so a taker may keep it as long as argv lasts.
                char* value[] = {argv[i] + equals + 1};
                o->take(value);
            } else if (argc - 1 - i < o->count) {
                // With argc 4 and i 2, one argument is left, so an option of two values ends here.
                refuse(a + " needs " + o->needs);
            } else {
                o->take(argv + i + 1);
                // At i 1 with two values, i becomes 3 and the loop's own step goes on to 4.
                i += o->count;
            }
        }
    }
    // Covers a refusal by the last argument's taker too.
    return !refused;
}

void cCommandLine::say(const std::string& why) const {
    // Keeps earlier output ahead of the message when both streams share a terminal.
    std::fflush(stdout);
    const std::string text = command ? std::string(command) + ": " + why : why;
    std::fprintf(stderr, "%s: %s\n", name, platform::terminalText(text).c_str());
}

int cCommandLine::refuse(const std::string& why) {
    if (!refused) say(why);
    refused = true;
    finalStatus = exitUsage;
    return exitUsage;
}

int cCommandLine::usageError() {
    if (!refused) std::fputs(usage, stderr);
    refused = true;
    finalStatus = exitUsage;
    return exitUsage;
}

// Leaves status() as it was, so the caller must pass on the returned value.
int cCommandLine::fail(const std::string& why) const {
    say(why);
    return exitFailed;
}

}  // namespace tools
