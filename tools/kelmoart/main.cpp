// kelmoart: draws the sample issue's pictures and mouse cursors and writes them as the reader reads them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pictures.h"
#include "tools/file_identity.h"

namespace {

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
    "  -h, --help    this text\n";

[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "kelmoart: %s\n", text.c_str());
    std::exit(1);
}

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
    std::string out, iconFile, iconText;
    std::vector<std::string> fontDirs, wanted;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(usageText, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("kelmoart " KELMO_VERSION);
            return 0;
        } else if (a == "--out" || a == "--fonts") {
            if (i + 1 >= argc) fail(a + " needs a folder");
            (a == "--out" ? out : fontDirs.emplace_back()) = argv[++i];
        } else if (a == "--icon" || a == "-o") {
            if (i + 1 >= argc) fail(a + (a == "-o" ? " needs a file" : " needs a size"));
            (a == "-o" ? iconFile : iconText) = argv[++i];
        } else if (a == "--list") {
            list = true;
        } else if (!a.empty() && a[0] == '-') {
            fail("unknown option " + a + " (try --help)");
        } else {
            wanted.push_back(a);
        }
    }

    if (!iconText.empty() || !iconFile.empty()) {
        if (!out.empty() || !fontDirs.empty() || !wanted.empty() || list)
            fail("--icon is used alone, with -o (try --help)");
        const int size = iconSize(iconText);
        if (iconText.empty()) fail("-o is used with --icon (try --help)");
        if (!size) fail("--icon: '" + iconText + "' is not a size from 16 to 1024");
        if (iconFile.empty()) fail("--icon needs -o FILE.png");
        std::string error;
        if (!art::writePngRgba(art::makeIcon(size), iconFile, error)) fail(error);
        return 0;
    }

    std::vector<art::tItem> items = art::allItems();
    if (list) {
        for (const art::tItem& item : items) std::printf("%-10s %s\n", item.name.c_str(), item.member.c_str());
        return 0;
    }
    if (out.empty()) fail("--out is required (try --help)");
    for (const std::string& name : wanted) {
        bool known = false;
        for (const art::tItem& item : items) known = known || item.name == name;
        if (!known) fail("no item called " + name + " (try --list)");
    }

    art::cSftFont label, sans, sansBold, system;
    std::vector<std::string> fontFiles;  // the files read, which no output may be
    auto loadFont = [&](art::cSftFont& font, const char* file) {
        std::string error;
        for (const std::string& dir : fontDirs) {
            std::string path = dir + "/" + file;
            if (std::ifstream(path).good()) {
                if (!font.load(path, error)) fail(error);
                fontFiles.push_back(path);
                return;
            }
        }
        fail(std::string("font ") + file + " not found (give its folder with --fonts)");
    };
    loadFont(label, art::labelFontFile);
    loadFont(sans, art::sansFontFile);
    loadFont(sansBold, art::sansBoldFontFile);
    loadFont(system, art::systemFontFile);
    const art::tFonts fonts{&label, &sans, &sansBold, &system};

    auto isWanted = [&](const art::tItem& item) {
        bool asked = wanted.empty();
        for (const std::string& name : wanted) asked = asked || name == item.name;
        return asked;
    };
    for (const art::tItem& item : items) {
        if (!isWanted(item)) continue;
        const std::string path = out + "/" + item.member;
        for (const std::string& font : fontFiles)
            if (tools::sameFile(path, font)) fail(path + " is the font file " + font + " it reads");
    }
    for (const art::tItem& item : items) {
        if (!isWanted(item)) continue;
        std::string bytes = item.make(fonts);
        std::string path = out + "/" + item.member;
        if (!makeFolders(path)) fail("cannot make the folder for " + path + ": " + std::strerror(errno));
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) fail("cannot write " + path);
    }
    return 0;
}
