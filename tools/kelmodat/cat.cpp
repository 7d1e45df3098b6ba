// kelmodat cat: one member's bytes to standard output, found as the reader finds it.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "archive/lzw.h"
#include "kelmodat.h"
#include "tools/common/command_line.h"

namespace {

const char usageText[] =
    "usage: kelmodat cat ARCHIVE NAME\n"
    "Writes the member NAME of ARCHIVE to standard output, decoded. NAME is found as\n"
    "the reader finds it: compared in upper case, the first record of a name wins.\n";

}  // namespace

int kelmodatCat(int argc, char** argv) {
    if (kelmodat::wantsHelp(argc, argv)) {
        return tools::answer(usageText);
    }
    int first = 0;
    if (argc > 0 && std::string(argv[0]) == "--") first = 1;
    if (argc - first != 2) {
        std::fputs(usageText, stderr);
        return 2;
    }
    if (kelmodat::standardOutputIsArchive("cat", argv[first])) return 2;
    kelmodat::tOpenArchive archive;
    if (!archive.open(argv[first])) return 1;
    const kelmodat::tMember* member = archive.find(argv[first + 1]);
    if (!member) {
        kelmodat::error("%s: no member %s", archive.path.c_str(), argv[first + 1]);
        return 1;
    }
    // Decoded straight to standard output in pieces, from where the reader's
    // walk leaves the archive file: the bytes the reader gets, never held whole.
    const kelmodat::tMember& record = *member;
    kelmodat::tDescriptorOutput out(STDOUT_FILENO);
    archiveFile->reset();
    archiveFile->seek(record.dataStart);
    if (record.method == amStored) {
        out.copyFrom(archiveFile, record.memberSize);
    } else if (record.method == amLzw) {
        lzwRestartDecoder(16383, 256);
        lzwDecode(archiveFile, &out, record.memberSize);
        lzwEndMember();
    }
    if (out.status != 0) {
        kelmodat::error("cat: cannot write to standard output");
        return 1;
    }
    return 0;
}
