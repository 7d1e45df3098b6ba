// The reader's member lookup at scale: the same page opened from an archive
// of 100 members and from one of 100,000 (both built here, the page the last
// member of each, so that a walk from the first record would pass them all).
// Goal: the page opens in the large archive within 10% of the small one.
//
// Each round opens the page (member stream and parsed document) 1000 times in
// each archive, each in a fresh process, interleaved; the ratio large /
// small is printed with its min, median and max over the rounds. Beside it:
// the first open of each archive (which makes the record index, a walk of
// every record before the page) and the open by a walk from the first
// record, as every open was before the index. The rounds are made twice:
// with glibc's malloc as the reader has it, and with its heap trimming set
// off, because where the heap's top happens to lie decides whether freeing
// a page gives its memory back to the system (and the next open faults it
// in again), which can double a page open in either archive.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/stream.h"
#include "html/htmldocument.h"
#include "platform/platform.h"
#include "support/fixtures.h"

namespace {

constexpr const char* pageMember = "ARTICLES\\page.htm";
using tClock = std::chrono::steady_clock;

double seconds(tClock::time_point from) { return std::chrono::duration<double>(tClock::now() - from).count(); }

std::string page() {
    std::string p = "<title>Page</title>\n";
    for (int i = 0; p.size() < 20000; ++i) p += "<p>A paragraph of the page, number " + std::to_string(i) + ".</p>\n";
    return p;
}

std::string build(const std::filesystem::path& folder, int members) {
    std::vector<fixture::tMember> list;
    list.reserve(static_cast<size_t>(members));
    char name[64];
    for (int i = 0; i + 1 < members; ++i) {
        std::snprintf(name, sizeof name, "ARTICLES\\f%06d.htm", i);
        list.push_back({name, "<p>filler</p>"});
    }
    list.push_back({pageMember, page()});
    const std::string path = (folder / ("kelmo" + std::to_string(members) + ".dat")).string();
    std::ofstream(path, std::ios::binary) << fixture::archive(list);
    return path;
}

// Opens the page `times` times in the archive set up (archiveFile, which is
// not set again here: setting it starts a new index, made again by the next
// open); seconds per open.
double openPage(int times, bool byWalk) {
    const auto from = tClock::now();
    for (int i = 0; i < times; ++i) {
        if (byWalk) {
            cArchiveStream s(pageMember, cArchiveStream::tAtRecord{UINT32_MAX});
        } else {
            destroy(new cHtmlDocument(pageMember));
        }
    }
    return seconds(from) / times;
}


// One round in this process: the first open (which makes the index), the
// open by a walk, then `times` opens; prints the three in seconds.
int measure(const char* path, int times) {
    lzwOpen(16383, 256);
    auto* file = new cFileStream(path, "rb");
    archiveFile = file;
    const auto from = tClock::now();
    destroy(new cHtmlDocument(pageMember));
    const double first = seconds(from);
    // The opens by name first (the walks below run through the whole file),
    // after 100 unmeasured ones.
    openPage(100, false);
    const double open = openPage(times, false);
    const double walk = openPage(3, true);
    std::printf("%.9f %.9f %.9f\n", first, walk, open);
    archiveFile = nullptr;
    destroy(file);
    lzwClose();
    return 0;
}

struct tRound {
    double first = 0, walk = 0, open = 0;
};

tRound runOne(const std::string& self, const std::string& path, bool trimOff) {
    const std::string command = std::string(trimOff ? "MALLOC_TRIM_THRESHOLD_=268435456 MALLOC_MMAP_THRESHOLD_=268435456 " : "") +
                                "'" + self + "' --one '" + path + "' 1000";
    tRound r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    if (std::fscanf(p, "%lf %lf %lf", &r.first, &r.walk, &r.open) != 3) r = {};
    pclose(p);
    return r;
}

void row(const char* label, std::vector<double> v, double scale, const char* unit) {
    std::sort(v.begin(), v.end());
    std::printf("  %-34s min %9.3f  median %9.3f  max %9.3f %s\n", label, v.front() * scale, v[v.size() / 2] * scale,
                v.back() * scale, unit);
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    if (argc == 4 && std::string(argv[1]) == "--one") return measure(argv[2], std::atoi(argv[3]));
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("member_lookup." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string smallPath = build(folder, 100), largePath = build(folder, 100000);
    std::printf("a page of %zu bytes, the last member of each archive; %d rounds, each a fresh process per archive,\n"
                "interleaved, of 1000 opens (member stream and parsed document)\n",
                page().size(), rounds);
    bool met = true;
    for (bool trimOff : {false, true}) {
        std::vector<double> ratios, small, large, firstSmall, firstLarge, walkSmall, walkLarge;
        for (int r = 0; r < rounds; ++r) {
            const tRound l = runOne(self, largePath, trimOff), s = runOne(self, smallPath, trimOff);
            if (s.open <= 0 || l.open <= 0) {
                std::fprintf(stderr, "member_lookup_bench: a measuring process failed\n");
                return 1;
            }
            small.push_back(s.open);
            large.push_back(l.open);
            ratios.push_back(l.open / s.open);
            firstSmall.push_back(s.first);
            firstLarge.push_back(l.first);
            walkSmall.push_back(s.walk);
            walkLarge.push_back(l.walk);
        }
        std::printf("%s\n", trimOff ? "with glibc's heap trimming set off (MALLOC_TRIM_THRESHOLD_, MALLOC_MMAP_THRESHOLD_):"
                                    : "as the reader runs (glibc's malloc as it comes):");
        row("first open, 100 members", firstSmall, 1e3, "ms");
        row("first open, 100,000 members", firstLarge, 1e3, "ms");
        row("open by a walk, 100 members", walkSmall, 1e3, "ms");
        row("open by a walk, 100,000 members", walkLarge, 1e3, "ms");
        row("page open, 100 members", small, 1e3, "ms");
        row("page open, 100,000 members", large, 1e3, "ms");
        row("ratio 100,000 / 100", ratios, 1, "");
        std::sort(ratios.begin(), ratios.end());
        const bool ok = ratios[ratios.size() / 2] <= 1.10;
        met = met && ok;
        std::printf("  goal: the median ratio at most 1.10: %s\n", ok ? "met" : "NOT met");
    }
    if (!std::getenv("KELMO_BENCH_KEEP")) std::filesystem::remove_all(folder);
    return met ? 0 : 3;
}
