// kelmodat list: one line a member (name, size, method, stored size) and a total.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kelmodat.h"
#include "platform/terminal_text.h"
#include "tools/common/command_line.h"

namespace {

// Opens the one archive named on the command line and prints a line for each of its members in
// file order, then the totals. The archive has to open without a damaged record before anything is
// listed, so a bad one gives a message and no partial listing. The members are gone through twice:
// once to find the width of the name column, once to print and add up.
const char usageText[] =
    "usage: kelmodat list ARCHIVE\n"
    "Lists the members of ARCHIVE in file order: name, size, method (stored or lzw)\n"
    "and the bytes the member takes in the archive, then a total line. A member\n"
    "marked (hidden) has the name of an earlier one: the reader never finds it.\n";

// A method without a name here is shown by its number: 7 gives "method 7". to_string takes the
// byte as an integer, so it is never printed as a character.
std::string methodName(uint8_t method) {
    if (method == amStored) return "stored";
    if (method == amLzw) return "lzw";
    return "method " + std::to_string(method);
}

}  // namespace

int kelmodatList(int argc, char** argv) {
    tools::cCommandLine line("kelmodat", usageText, "list");
    std::vector<const char*> operands;
    line.operands([&](const char* a) { operands.push_back(a); });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (operands.size() != 1) return line.usageError();
    const char* archivePath = operands[0];
    if (kelmodat::standardOutputIsArchive("list", archivePath)) return 2;
    kelmodat::tOpenArchive archive;
    if (!archive.open(archivePath)) return 1;
    const std::string totalLabel = std::to_string(archive.members.size()) +
                                   (archive.members.size() == 1 ? " member" : " members");
    // The column starts as wide as the total's label, so that the last line lines up too: with "12
    // members" and names of 8 bytes it is 10 wide. Names are measured as terminalText gives them,
    // since that is the form printed.
    size_t width = totalLabel.size();
    for (const auto& m : archive.members) width = std::max(width, platform::terminalText(m.name).size());
    // 64 bits, because the 32-bit sizes of several members can add up to more than 4 GiB.
    uint64_t size = 0, stored = 0;
    for (const auto& m : archive.members) {
        std::printf("%-*s %10u  %-9s %10u%s\n", static_cast<int>(width), platform::terminalText(m.name).c_str(), m.memberSize,
                    methodName(m.method).c_str(), m.dataLength, m.hidden ? "  (hidden)" : "");
        size += m.memberSize;
        stored += m.dataLength;
    }
    std::printf("%-*s %10llu  %-9s %10llu\n", static_cast<int>(width), totalLabel.c_str(),
                static_cast<unsigned long long>(size), "", static_cast<unsigned long long>(stored));
    // Buffered lines may reach the file only here, so a full disk can first show at this point;
    // the status must then be 1.
    if (std::fflush(stdout) != 0) {
        kelmodat::error("list: cannot write the listing");
        return 1;
    }
    return 0;
}
