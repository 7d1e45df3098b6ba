// Memory a page costs, per byte of the page: the peak resident size that
// opening it takes above what the process held before, for pages of 10 MB.
// Each figure comes from a process of its own (the bench runs itself again),
// so that no page finds memory that an earlier one freed.
//
//   page_memory_bench            all the pages, the document alone and the view
//   page_memory_bench --one FILE KIND   one measurement (used by the bench itself)
//
// The pages: "<p>" over and over; ordinary article text (words of 2 to 10
// letters in lines of about 70 characters, paragraphs, a link now and then);
// the same words with each paragraph written on one line; and two pages
// beyond the goal, one-letter words and a single word of 10 MB. KIND is
// "document" (the page parsed) or "view" (the page view of the 800 x 600
// browser window opened on it: parsed and laid out, then drawn).
//
// Bytes per page byte, document / view, on the machine the limit was set on:
// before empty lines were held once and texts took 80 bytes, "<p>" 93.6 /
// 110.1 and article text 31.8 / 32.4; after, 5.2 / 14.7 and 27.2 / 27.6. The
// reader's goal is at most 32 for a page of 10 MB.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/stream.h"
#include "graphics/display.h"
#include "html/htmldocument.h"
#include "html/htmlfont.h"
#include "html/htmlview.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "support/fixtures.h"
#include "ui/group.h"
#include "ui/scrollbar.h"

namespace {

constexpr size_t pageBytes = 10u << 20;
constexpr const char* pageMember = "ARTICLES\\page.htm";

std::string floodPage() {
    std::string page;
    page.reserve(pageBytes);
    while (page.size() + 3 <= pageBytes) page += "<p>";
    return page;
}

// Article text; oneLine leaves out the line ends inside a paragraph.
std::string textPage(bool oneLine) {
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    std::string page = "<title>Text</title>\n";
    page.reserve(pageBytes + 4096);
    while (page.size() < pageBytes) {
        page += "<p>";
        const int words = 40 + pick(80);
        size_t column = 0;
        for (int i = 0; i < words; ++i) {
            std::string w;
            const int n = 2 + pick(9);
            for (int k = 0; k < n; ++k) w += static_cast<char>('a' + pick(26));
            if (pick(40) == 0) w = "<a href=\"page" + std::to_string(pick(50)) + ".htm\">" + w + "</a>";
            page += w;
            column += w.size() + 1;
            if (!oneLine && column > 70) {
                page += '\n';
                column = 0;
            } else {
                page += ' ';
            }
        }
        page += "</p>\n";
    }
    page.resize(pageBytes);
    return page;
}

// "System" 16 with glyphs 5 to 11 pixels wide, the space 4.
std::string textFont() {
    std::vector<std::pair<uint8_t, std::vector<std::string>>> glyphs;
    for (int c = 33; c < 256; ++c) {
        const int w = 5 + c % 7;
        std::vector<std::string> rows(16, std::string(static_cast<size_t>(w), '.'));
        rows[3] = rows[12] = std::string(static_cast<size_t>(w - 1), '#') + ".";
        glyphs.push_back({static_cast<uint8_t>(c), rows});
    }
    glyphs.push_back({' ', std::vector<std::string>(16, "....")});
    return fixture::sft("System", 0, 16, glyphs);
}

// A field of /proc/self/status in kB.
long statusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

// One measurement in this process: prints the kB above the start and the
// page's size in bytes.
int measure(const char* archivePath, const std::string& kind) {
    platform::headless::start();
    archiveFile = new cFileStream(archivePath, "rb");
    openDisplay(vmMode800);
    auto* window = new cGroup(0, 0, 669, 574);
    auto* bar = new cScrollBar(665, 40, 669, 574);
    window->insert(bar);
    findHtmlFont();
    uint32_t size = 0;
    {
        cArchiveStream probe(pageMember);
        size = probe.getSize();
    }
    const long before = statusKb("VmRSS");
    // The peak from here on.
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    if (kind == "document") {
        auto* document = new cHtmlDocument(pageMember);
        const long peak = statusKb("VmHWM");
        std::printf("%ld %u\n", peak - before, size);
        destroy(document);
    } else {
        auto* view = new cHtmlView(cRect(5, 40, 659, 569), pageMember, bar);
        window->insert(view);
        view->drawView();
        const long peak = statusKb("VmHWM");
        std::printf("%ld %u\n", peak - before, size);
    }
    return 0;
}

std::string runOne(const std::string& self, const std::string& archive, const char* kind) {
    const std::string command = "'" + self + "' --one '" + archive + "' " + kind;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return "";
    char line[128] = {};
    if (!std::fgets(line, sizeof line, p)) line[0] = '\0';
    pclose(p);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    if (argc == 4 && std::strcmp(argv[1], "--one") == 0) return measure(argv[2], argv[3]);

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("page_memory." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct tPage {
        const char* name;
        std::string (*make)();
    };
    const tPage pages[] = {
        {"<p> over and over", floodPage},
        {"article text in lines", [] { return textPage(false); }},
        {"article text, paragraphs on one line", [] { return textPage(true); }},
        // Not within the goal: every one-letter word and every space is an element.
        {"one-letter words (\"x x x\")", [] {
             std::string page;
             while (page.size() < pageBytes) page += "x ";
             return page;
         }},
        {"one word of 10 MB", [] { return std::string(pageBytes, 'w'); }},
    };
    std::printf("%-38s %10s %14s %14s\n", "page of 10 MB", "bytes", "document B/B", "view B/B");
    int index = 0;
    for (const tPage& page : pages) {
        const std::string path = (folder / ("kelmo" + std::to_string(index++) + ".dat")).string();
        {
            const std::string bytes = fixture::archive({{"FONTS\\system16.sft", textFont()},
                                                 {"FONTS\\bgoth25b.sft", ""},
                                                 {"FONTS\\sanss11.sft", ""},
                                                 {"FONTS\\sanssb11.sft", ""},
                                                 {pageMember, page.make()}});
            std::ofstream(path, std::ios::binary) << bytes;
        }
        double perByte[2] = {0, 0};
        long size = 0;
        const char* kinds[2] = {"document", "view"};
        for (int k = 0; k < 2; ++k) {
            long kb = 0;
            if (std::sscanf(runOne(self, path, kinds[k]).c_str(), "%ld %ld", &kb, &size) != 2 || size <= 0) {
                std::fprintf(stderr, "%s: the %s measurement failed (%s)\n", page.name, kinds[k], path.c_str());
                return 1;
            }
            perByte[k] = static_cast<double>(kb) * 1024.0 / static_cast<double>(size);
        }
        std::printf("%-38s %10ld %14.1f %14.1f\n", page.name, size, perByte[0], perByte[1]);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
