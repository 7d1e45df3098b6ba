// The editors' tools' command lines.
#include "tools/common/command_line.h"

#include <cstdio>

namespace tools {

int answer(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? exitDone : exitFailed;
}

cCommandLine::cCommandLine(const char* program, const char* usageText) : name(program), usage(usageText) {}

void cCommandLine::flag(const char* optionName, const char* alias, std::function<void()> take) {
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

const cCommandLine::tOption* cCommandLine::find(const std::string& argument) const {
    for (const tOption& o : options)
        if (argument == o.name || (!o.alias.empty() && argument == o.alias)) return &o;
    return nullptr;
}

bool cCommandLine::parse(int argc, char** argv) {
    bool operandsOnly = false;
    for (int i = 1; i < argc && !refused; ++i) {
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
            finalStatus = answer(usage);
            return false;
        } else if (a == "--version") {
            finalStatus = answer(std::string(name) + " " KELMO_VERSION "\n");
            return false;
        } else if (const tOption* o = find(a)) {
            if (argc - 1 - i < o->count) {
                refuse(a + " needs " + o->needs);
                break;
            }
            o->take(argv + i + 1);
            i += o->count;
        } else {
            refuse("unknown option " + a + " (try --help)");
        }
    }
    return !refused;
}

int cCommandLine::refuse(const std::string& why) {
    if (!refused) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    }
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

int cCommandLine::fail(const std::string& why) const {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    return exitFailed;
}

}  // namespace tools
