// kelmodat, the editors' tool for kelmo.dat: packs a folder into an archive
// and lists, extracts and checks archives, with the reader's own code.
//
// One subcommand per file, dispatched from the table below. To add one, say
// "frob": write tools/kelmodat/frob.cpp defining
//     int kelmodatFrob(int argc, char** argv);  // argv: the arguments after "frob"
// which prints its usage for --help and returns tools::exitDone,
// tools::exitFailed or tools::exitUsage (0, 1 or 2, as for every tool);
// declare it in kelmodat.h and add its row to `commands`. CMake builds every
// .cpp in this folder, so nothing else changes. Messages go to standard error
// as one line "kelmodat: ..."; kelmodat::error() writes them.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "tools/common/command_line.h"
#include "kelmodat.h"

namespace {

struct tCommand {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* summary;
};

const tCommand commands[] = {
    {"pack", kelmodatPack, "pack a folder into an archive"},
    {"list", kelmodatList, "list an archive's members"},
    {"extract", kelmodatExtract, "write an archive's members as files below a folder"},
    {"cat", kelmodatCat, "write one member to standard output"},
    {"dump", kelmodatDump, "print a page as the reader parses it, as JSON"},
    {"render", kelmodatRender, "draw a page as the reader shows it, as a PNG picture"},
    {"verify", kelmodatVerify, "check that the reader can show a whole issue"},
    {"build", kelmodatBuild, "make an issue from a folder of pages, pictures and fonts"},
    {"new", kelmodatNew, "write a small starting issue to build from"},
};

void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: kelmodat COMMAND [ARGUMENTS]\n"
                 "The editors' tool for kelmo.dat, the magazine's archive.\n\n"
                 "Commands:\n");
    for (const auto& c : commands) std::fprintf(out, "  %-9s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'kelmodat COMMAND --help' for a command's arguments.\n");
}

// The reader's fatal report (a member it cannot open) ends a command as an
// error of the tool, not as the reader's console line.
[[noreturn]] void toolFatal(const char* text) {
    kelmodat::error("%s", text);
    std::exit(tools::exitFailed);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage(stderr);
        return tools::exitUsage;
    }
    const char* name = argv[1];
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h")) {
        usage(stdout);
        return tools::answer("");
    }
    if (!std::strcmp(name, "--version")) {
        return tools::answer("kelmodat " KELMO_VERSION "\n");
    }
    if (!std::strcmp(name, "help")) {
        if (argc < 3) {
            usage(stdout);
            return tools::answer("");
        }
        name = argv[2];
        static char help[] = "--help";
        static char* helpArgs[] = {help, nullptr};
        for (const auto& c : commands)
            if (!std::strcmp(c.name, name)) return c.run(1, helpArgs);
    }
    setFatalHandler(toolFatal);
    for (const auto& c : commands)
        if (!std::strcmp(c.name, name)) return c.run(argc - 2, argv + 2);
    kelmodat::error("unknown command '%s' (see 'kelmodat --help')", name);
    return tools::exitUsage;
}
