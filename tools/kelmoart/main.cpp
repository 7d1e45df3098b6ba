// kelmoart: draws the sample issue's pictures and mouse cursors and writes them as the reader reads them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pictures.h"
#include "tools/common/command_line.h"
#include "tools/file_identity.h"

namespace {

// Draws the artwork in one of two modes: a single PNG icon, or the items of art::allItems()
// written below an output folder. main collects the options through handlers that fill its own
// variables, then checks their combination. The item path goes in a fixed order: names checked,
// four fonts loaded, output paths compared with the font files, and only then anything written.
// Each item's make function returns the whole file as a string, so writing knows nothing of its
// format.
const char usageText[] =
    "usage: kelmoart --out DIR --fonts DIR [--fonts DIR...] [ITEM...]\n"
    "       kelmoart --icon SIZE -o FILE.png\n"
    "       kelmoart --list\n"
    "\n"
    "Writes the pictures (IMAGES/*.bmp, 8-bit BMP) and mouse cursors (CURSORS/*.cur)\n"
    "of the sample issue below DIR, every item or only those named. The same\n"
    "fonts always give the same bytes.\n"
    "\n"
    "  --out DIR     the folder that receives IMAGES/ and CURSORS/\n"
    "  --fonts DIR   a folder holding label16.sft, sanss11.sft, sanssb11.sft and\n"
    "                system16.sft (searched in the order given)\n"
    "  --icon SIZE   draw the reader's application icon, SIZE x SIZE pixels\n"
    "                (16 to 1024), as an RGBA PNG; needs no fonts\n"
    "  -o FILE       the icon's file\n"
    "  --list        print every item's name and file, then stop\n"
    "  -h, --help    this text\n"
    "  --version     the program's version\n";

// Takes the path of a file, not of a folder: what follows the last slash is never made.
// "out/IMAGES/a.bmp" makes "out", then "out/IMAGES". The search starts at 1 so that the root of an
// absolute path isn't tried as an empty name. On failure errno is still mkdir's, and main prints
// it.
bool makeFolders(const std::string& path) {
    // Every folder on the way to the file, like mkdir -p.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// A whole decimal number from 16 to 1024, or 0.
int iconSize(const std::string& text) {
    // Four digits at most keep v below 10000, so it cannot overflow. Leading zeros pass: "0256"
    // gives 256.
    if (text.empty() || text.size() > 4) return 0;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v >= 16 && v <= 1024 ? v : 0;
}

}  // namespace

int main(int argc, char** argv) {
    tools::cCommandLine line("kelmoart", usageText);
    std::string out, iconFile, iconText;
    std::vector<std::string> fontDirs, wanted;
    bool list = false;
    // The handlers write to these locals by reference while parse runs, so none of the values may
    // be read before it.
    line.value("--out", nullptr, "a folder", [&](const char* v) { out = v; });
    line.value("--fonts", nullptr, "a folder", [&](const char* v) { fontDirs.emplace_back(v); });
    line.value("--icon", nullptr, "a size", [&](const char* v) { iconText = v; });
    line.value("-o", nullptr, "a file", [&](const char* v) { iconFile = v; });
    line.flag("--list", nullptr, [&] { list = true; });
    line.operands([&](const char* a) { wanted.emplace_back(a); });
    if (!line.parse(argc, argv)) return line.status();

    // Either option selects the icon mode, so that -o alone gets its own message below instead of
    // a complaint about --out.
    if (!iconText.empty() || !iconFile.empty()) {
        if (!out.empty() || !fontDirs.empty() || !wanted.empty() || list)
            return line.refuse("--icon is used alone, with -o (try --help)");
        const int size = iconSize(iconText);
        // Must come before the test of size: a missing --icon also gives size 0 and would be
        // reported as '' not being a size.
        if (iconText.empty()) return line.refuse("-o is used with --icon (try --help)");
        if (!size) return line.refuse("--icon: '" + iconText + "' is not a size from 16 to 1024");
        if (iconFile.empty()) return line.refuse("--icon needs -o FILE.png");
        std::string error;
        if (!art::writePngRgba(art::makeIcon(size), iconFile, error)) return line.fail(error);
        return tools::exitDone;
    }

    std::vector<art::tItem> items = art::allItems();
    if (list) {
        for (const art::tItem& item : items) std::printf("%-10s %s\n", item.name.c_str(), item.member.c_str());
        return tools::exitDone;
    }
    if (out.empty()) return line.refuse("--out is required (try --help)");
    // Unknown names stop the run before a font is read or a file written.
    for (const std::string& name : wanted) {
        bool known = false;
        for (const art::tItem& item : items) known = known || item.name == name;
        if (!known) return line.refuse("no item called " + name + " (try --list)");
    }

    art::cSftFont label, sans, sansBold, system;
    std::vector<std::string> fontFiles;  // the files read, which no output may be
    // False after the one line that says why.
    auto loadFont = [&](art::cSftFont& font, const char* file) {
        std::string error;
        // The first folder where the file opens decides. If that file doesn't load, later folders
        // are not tried. With no --fonts at all the loop is empty and the message below asks for
        // one.
        for (const std::string& dir : fontDirs) {
            std::string path = dir + "/" + file;
            if (std::ifstream(path).good()) {
                if (!font.load(path, error)) {
                    line.fail(error);
                    return false;
                }
                fontFiles.push_back(path);
                return true;
            }
        }
        line.fail(std::string("font ") + file + " not found (give its folder with --fonts)");
        return false;
    };
    // The || stops at the first font that fails, so only one reason is printed.
    if (!loadFont(label, art::labelFontFile) || !loadFont(sans, art::sansFontFile) ||
        !loadFont(sansBold, art::sansBoldFontFile) || !loadFont(system, art::systemFontFile))
        return tools::exitFailed;
    // Holds pointers to the locals above, in the field order of tFonts; they must outlive every
    // make call.
    const art::tFonts fonts{&label, &sans, &sansBold, &system};

    auto isWanted = [&](const art::tItem& item) {
        bool asked = wanted.empty();
        for (const std::string& name : wanted) asked = asked || name == item.name;
        return asked;
    };
    // A pass of its own, ahead of the writing: opening an output truncates it, so a clash on the
    // last item has to be found before the first is written.
    for (const art::tItem& item : items) {
        if (!isWanted(item)) continue;
        const std::string path = out + "/" + item.member;
        for (const std::string& font : fontFiles)
            if (tools::sameFile(path, font)) return line.refuse(path + " is the font file " + font + " it reads");
    }
    for (const art::tItem& item : items) {
        if (!isWanted(item)) continue;
        std::string bytes = item.make(fonts);
        std::string path = out + "/" + item.member;
        if (!makeFolders(path)) return line.fail("cannot make the folder for " + path + ": " + std::strerror(errno));
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes may reach the disk only here, so the stream is tested after closing, not
        // after write.
        file.close();
        if (!file) return line.fail("cannot write " + path);
    }
    return tools::exitDone;
}
