// kelmoit: writes the sample issue's music modules, "kelmoit 1 -o kelmo#1.it".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/common/command_line.h"
#include "tools/kelmoit/itwriter.h"
#include "tools/kelmoit/songs.h"

namespace {

const char usageText[] =
    "Usage: kelmoit SONG -o FILE\n"
    "Writes one of the sample issue's Impulse Tracker modules.\n"
    "\n"
    "  SONG      1  an upbeat groove in D major (kelmo#1.it)\n"
    "            2  slow, dreamy pads in A minor (kelmo#2.it)\n"
    "  -o FILE   where to write the module\n"
    "  --help    this text\n"
    "  --version the program's version\n";

}  // namespace

// The lambdas registered on line capture song and output by reference, so both strings must
// outlive the parse call and mean nothing before it.
int main(int argc, char** argv) {
    tools::cCommandLine line("kelmoit", usageText);
    std::string song;
    std::string output;
    line.value("-o", nullptr, "a file name", [&](const char* v) { output = v; });
    line.operands([&](const char* a) {
        if (song.empty())
            song = a;
        else
            line.refuse("one song at a time (try --help)");
    });
    if (!line.parse(argc, argv)) return line.status();
    if (song.empty() || output.empty()) return line.usageError();
    // From here on song is "1" or "2", so the choice below can take whatever is not "1" as song
    // two. The argument checks stand before fopen because mode "wb" empties an existing file.
    if (song != "1" && song != "2") return line.refuse("no song " + song + "; there are 1 and 2");
    // The file is made before the song, so that a place it cannot go is told at once.
    std::FILE* out = std::fopen(output.c_str(), "wb");
    if (!out) return line.fail("cannot write " + output + ": " + std::strerror(errno));
    const std::string bytes = kelmoit::writeModule(song == "1" ? kelmoit::songOne() : kelmoit::songTwo());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Saved at once, since fclose may overwrite the errno of a failed write.
    const int writeErrno = errno;
    // fclose stands first so that it runs even after a short write; it also flushes buffered
    // bytes, so a full disk may show only here.
    if (std::fclose(out) != 0 || !written) {
        std::remove(output.c_str());
        return line.fail("cannot write " + output + ": " + std::strerror(written ? errno : writeErrno));
    }
    return tools::exitDone;
}
