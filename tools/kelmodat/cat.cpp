// kelmodat cat: one member's bytes to standard output, found as the reader finds it.
#include <cstdio>
#include <cstring>
#include <string>

#include "kelmodat.h"

namespace {

const char usageText[] =
    "usage: kelmodat cat ARCHIVE NAME\n"
    "Writes the member NAME of ARCHIVE to standard output, decoded. NAME is found as\n"
    "the reader finds it: compared in upper case, the first record of a name wins.\n";

}  // namespace

int kelmodatCat(int argc, char** argv) {
    if (kelmodat::wantsHelp(argc, argv)) {
        std::fputs(usageText, stdout);
        return 0;
    }
    int first = 0;
    if (argc > 0 && std::string(argv[0]) == "--") first = 1;
    if (argc - first != 2) {
        std::fputs(usageText, stderr);
        return 2;
    }
    kelmodat::tOpenArchive archive;
    if (!archive.open(argv[first])) return 1;
    const kelmodat::tMember* member = archive.find(argv[first + 1]);
    if (!member) {
        kelmodat::error("%s: no member %s", archive.path.c_str(), argv[first + 1]);
        return 1;
    }
    const std::string bytes = archive.read(*member);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
        kelmodat::error("cat: cannot write to standard output");
        return 1;
    }
    return 0;
}
