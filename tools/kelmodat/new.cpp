// kelmodat new: a small starting issue in a new folder, laid out as build
// takes it: the section pages, an editorial, one article with one picture,
// fonts.txt and a README of one page. It builds as it is, with what it does
// not have (fonts, cursors, the interface's pictures, the music) taken from
// the sample issue.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kelmodat.h"
#include "tools/common/command_line.h"

namespace {

// Makes a new folder with four subfolders, writes a table of text files into them and last a
// picture that it computes itself. starterFiles() holds all the text, with page() putting the
// common head on each HTML page, and writePhoto() draws and encodes the PNG in memory before it
// creates the file. Folders come before files, because creating a file does not create its folder.
// Files are created with O_EXCL, so an existing one is never overwritten. The first failure ends
// the command with a message and status 1, and what was written until then stays.
const char usageText[] =
    "usage: kelmodat new DIR\n"
    "Writes a small starting issue into the new folder DIR: the section pages, an\n"
    "editorial, one article with one picture (a PNG), fonts.txt and README.txt.\n"
    "'kelmodat build DIR -o kelmo.dat' makes an issue of it at once. DIR must not\n"
    "exist yet, or be an empty folder.\n";

const char pageHead[] = "<body style=\"color: rgb(236,232,212)\" link=\"#FFC800\">\n";

// The path is relative to the new folder, and any subfolder in it must be one that kelmodatNew
// makes. It points at a string literal, so nothing has to free it.
struct tStarterFile {
    const char* path;
    std::string text;
};

// Title and body go in as they are, without escaping, so both must already be valid HTML. The body
// element is opened by pageHead and not closed.
std::string page(const char* title, const std::string& body) {
    return std::string("<title>") + title + "</title>\n<meta name=\"author\" content=\"the editor\">\n" + pageHead +
           body;
}

// The names in these texts depend on each other: blank2.htm links to editor.htm, editor.htm and
// articles.htm link to article.#00, and that page shows photo.bmp, which build makes from the
// photo.png of writePhoto(). Renaming one means changing the pages that name it, and the README
// where it lists it.
std::vector<tStarterFile> starterFiles() {
    return {
        {"README.txt",
         "A new issue\n"
         "===========\n"
         "\n"
         "This folder is the source of an issue. Make the issue with\n"
         "\n"
         "    kelmodat build . -o ../kelmo.dat\n"
         "\n"
         "and read it with kelmo from the folder of kelmo.dat. While you write,\n"
         "\n"
         "    kelmo --preview .\n"
         "\n"
         "shows the issue and shows each page again as soon as you save it.\n"
         "\n"
         "ARTICLES/  the pages. The reader opens these by name, two for each section\n"
         "           of the main menu (the contents column on the left, the first\n"
         "           page on the right):\n"
         "             Editorial   blank2.htm    editor.htm\n"
         "             Articles    articles.htm  article.#00\n"
         "             Interviews  iviews.htm    iview.#00\n"
         "             Chartz      blank.htm     chartz.htm\n"
         "           Any other page is reached by a link (<a href=\"article.#01\">).\n"
         "IMAGES/    pictures: PNG, JPEG or BMP. build makes each an 8-bit BMP of the\n"
         "           same name ending in .bmp, and pages name that one:\n"
         "           <img src=\"../images/photo.bmp\"> for IMAGES/photo.png.\n"
         "FONTS/     .sft fonts, or TrueType fonts named in fonts.txt.\n"
         "CURSORS/   the pointer's two cursors, defhand.cur and defnorm.cur.\n"
         "\n"
         "What the reader needs and this folder lacks (its fonts, cursors, the\n"
         "pictures of the desktop and the buttons, the two songs kelmo#1.it and\n"
         "kelmo#2.it) is taken from the sample issue; build says which. Put a file\n"
         "of the same name here to use your own.\n"
         "\n"
         "build checks every page as 'kelmodat verify' does and names the file and\n"
         "line of each problem; with --strict a warning fails the build too.\n"
         "See kelmodat(1), section BUILD, for all the rules.\n"},
        {"fonts.txt",
         "# The TrueType or OpenType fonts of this issue, one a line:\n"
         "#   FILE  SIZE  STYLE  FACE\n"
         "# FILE below this folder (or an absolute path), SIZE the cell height in\n"
         "# pixels, STYLE plain or bold, FACE the name the reader looks the font up\n"
         "# by. The reader loads \"Sans Serif\" 11 plain and bold, \"System\" 16\n"
         "# plain and \"Bank Gothic\" 25 bold; a line for one of them replaces the\n"
         "# sample issue's font. For example:\n"
         "# FONTS/MyFace.ttf  11  plain  Sans Serif\n"},
        {"ARTICLES/blank2.htm",
         page("Editorial", "<p align=center><a href=\"editor.htm\">The editorial</a></p>\n")},
        {"ARTICLES/editor.htm",
         page("Welcome",
              "<p align=center><font color=\"#A8E0FF\">WELCOME</font></p>\n"
              "<p>This is the editorial of a new issue. Write here what the issue is about,\n"
              "and link to its pages: the first article is <a href=\"article.#00\">here</a>.</p>\n"
              "<p>Every page is a small HTML file below ARTICLES. Save it, build the issue\n"
              "again, and the reader shows the new text.</p>\n")},
        {"ARTICLES/articles.htm",
         page("Articles",
              "<p align=center><font color=\"#A8E0FF\">ARTICLES</font></p>\n"
              "<p><a href=\"article.#00\">The first article</a></p>\n")},
        {"ARTICLES/article.#00",
         page("The first article",
              "<p align=center><font color=\"#A8E0FF\">THE FIRST ARTICLE</font></p>\n"
              "<p>An article is text in paragraphs, with a picture where it helps:</p>\n"
              "<p align=center><img src=\"../images/photo.bmp\"></p>\n"
              "<p>The picture is IMAGES/photo.png; build turned it into the 8-bit BMP that\n"
              "the reader shows, with a palette of its own.</p>\n")},
        {"ARTICLES/iviews.htm",
         page("Interviews",
              "<p align=center><font color=\"#A8E0FF\">INTERVIEWS</font></p>\n"
              "<p><a href=\"iview.#00\">The first interview</a></p>\n")},
        {"ARTICLES/iview.#00",
         page("The first interview",
              "<p><font color=\"#B8F0A0\">Editor: What is this page?</font></p>\n"
              "<p>The first page of the interviews section.</p>\n")},
        {"ARTICLES/blank.htm", page("Chartz", "<p align=center><a href=\"chartz.htm\">The chart</a></p>\n")},
        {"ARTICLES/chartz.htm",
         page("Chartz", "<p align=center><font color=\"#A8E0FF\">CHARTZ</font></p>\n"
                        "<p>The first page of the chartz section.</p>\n")},
    };
}

// The article's picture: a sunset of smooth gradients, more colours than a
// palette holds, so that build has to choose one.
bool writePhoto(const std::string& path) {
    const int w = 240, h = 160;
    // Three bytes a pixel and no padding between rows, 240 * 160 * 3 = 115200 bytes in all. The
    // row stride of 0 given to libpng below relies on this.
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For x = 10, y = 2 the pixel starts at byte (2 * 240 + 10) * 3 = 1470.
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            const double dx = x - 150.0, dy = y - 100.0;
            // A round glow centred on (150, 100): 1 at the centre, about 0.37 at 30 pixels from
            // it, and close to 0 far away.
            const double sun = std::exp(-(dx * dx + dy * dy) / 900.0);
            const double sky = static_cast<double>(y) / h;
            // Rows 111 to 159 are sea. Their colours leave out the glow, so the sun is cut off at
            // the horizon.
            const bool sea = y > 110;
            const double r = sea ? 20 + 60 * sky : 250 - 80 * sky + 5 * sun;
            // The sine makes upright bands in the sea about 44 pixels apart, stronger towards the
            // bottom as sky grows.
            const double g = sea ? 40 + 50 * sky + 30 * std::sin(x / 7.0) * sky : 120 + 60 * sky + 120 * sun;
            const double b = sea ? 90 + 80 * sky : 80 + 100 * (1 - sky) + 40 * sun;
            // The sums can leave the range of a byte: at the sun's centre green is 120 + 37.5 +
            // 120 = 277.5 and becomes 255. Converting such a value without the limits would be
            // undefined behaviour.
            p[0] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, r)));
            p[1] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, g)));
            p[2] = static_cast<uint8_t>(std::fmin(255, std::fmax(0, b)));
        }
    png_image image;
    // libpng's simplified interface wants the structure zeroed, with the version set, before its
    // first use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer given, this call only works out how many bytes the PNG needs; the second call
    // writes them.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    // The second call sets size to the bytes it really wrote, and only those belong in the file.
    bytes.resize(size);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = kelmodat::writeAll(fd, bytes);
    // close() comes first in the condition so that the descriptor is closed even when the write
    // failed. An error from either makes the result false.
    return ::close(fd) == 0 && ok;
}

}  // namespace

int kelmodatNew(int argc, char** argv) {
    tools::cCommandLine line("kelmodat", usageText, "new");
    std::vector<std::string> operands;
    line.operands([&](const char* a) { operands.emplace_back(a); });
    if (!line.parse(argc, argv, 0)) return line.status();
    if (operands.size() != 1) return line.usageError();
    const std::string dir = operands[0];
    if (::mkdir(dir.c_str(), 0755) != 0) {
        if (errno != EEXIST) {
            kelmodat::error("new: %s: %s", dir.c_str(), std::strerror(errno));
            return 1;
        }
        struct stat info;
        // rmdir() is the test for emptiness, as it removes only an empty folder; the folder is
        // then made afresh, with new permissions. lstat() does not follow links, so a link to an
        // empty folder is refused, as is a plain file.
        if (::lstat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::rmdir(dir.c_str()) != 0 ||
            ::mkdir(dir.c_str(), 0755) != 0) {
            kelmodat::error("new: %s already exists and is not an empty folder", dir.c_str());
            return 1;
        }
    }
    // All four are made even though FONTS and CURSORS stay empty, so that the places the README
    // describes exist.
    for (const char* sub : {"ARTICLES", "IMAGES", "FONTS", "CURSORS"})
        if (::mkdir((dir + "/" + sub).c_str(), 0755) != 0) {
            kelmodat::error("new: %s/%s: %s", dir.c_str(), sub, std::strerror(errno));
            return 1;
        }
    for (const auto& f : starterFiles()) {
        const std::string path = dir + "/" + f.path;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 && kelmodat::writeAll(fd, f.text);
        // The order matters: a failed open is caught before close() could get -1, and close() runs
        // before ok is looked at, so a failed write does not leak the descriptor.
        if (fd < 0 || ::close(fd) != 0 || !ok) {
            kelmodat::error("new: %s: %s", path.c_str(), std::strerror(errno));
            return 1;
        }
    }
    if (!writePhoto(dir + "/IMAGES/photo.png")) {
        // A failure inside libpng need not set errno. Zero would be worded as a success, so EIO is
        // reported in its place.
        kelmodat::error("new: %s/IMAGES/photo.png: %s", dir.c_str(), std::strerror(errno ? errno : EIO));
        return 1;
    }
    std::printf("A new issue in %s: build it with 'kelmodat build %s -o kelmo.dat'.\n", dir.c_str(), dir.c_str());
    return 0;
}
