// kelmoit: writes the sample issue's music modules, "kelmoit 1 -o kelmo#1.it".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/kelmoit/itwriter.h"
#include "tools/kelmoit/songs.h"

namespace {

void usage(std::FILE* to) {
    std::fprintf(to,
                 "Usage: kelmoit SONG -o FILE\n"
                 "Writes one of the sample issue's Impulse Tracker modules.\n"
                 "\n"
                 "  SONG      1  an upbeat groove in D major (kelmo#1.it)\n"
                 "            2  slow, dreamy pads in A minor (kelmo#2.it)\n"
                 "  -o FILE   where to write the module\n"
                 "  --help    this text\n");
}

int fail(const std::string& message) {
    std::fprintf(stderr, "kelmoit: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string song;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::puts("kelmoit " KELMO_VERSION);
            return 0;
        }
        if (arg == "-o") {
            if (i + 1 >= argc) return fail("-o needs a file name");
            output = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg + " (try --help)");
        } else if (song.empty()) {
            song = arg;
        } else {
            return fail("one song at a time (try --help)");
        }
    }
    if (song.empty() || output.empty()) {
        usage(stderr);
        return 1;
    }
    if (song != "1" && song != "2") return fail("no song " + song + "; there are 1 and 2");
    // The file is made before the song, so that a place it cannot go is told at once.
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out) return fail("cannot write " + output + ": " + std::strerror(errno));
    const std::string bytes = kelmoit::writeModule(song == "1" ? kelmoit::songOne() : kelmoit::songTwo());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const int writeErrno = errno;
    if (std::fclose(out) != 0 || !written) {
        std::remove(output.c_str());
        return fail("cannot write " + output + ": " + std::strerror(written ? errno : writeErrno));
    }
    return 0;
}
