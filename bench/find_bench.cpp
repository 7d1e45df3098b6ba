// Speed of find: a search of the sample issue (goal: at most 50 ms), of a
// generated issue of about 10 MB, walked whole (no hit) and stopped at 50 hits,
// and of generated issues of 1,000 and 10,000 short pages walked whole, whose
// times should grow with the number of pages and no faster.
//
//   find_bench [--benchmark_...]   (Google Benchmark's options)
//
// The sample issue is the build's magazine/issue/kelmo.dat; without it that
// benchmark reports an error and the others run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/pagesearch.h"
#include "archive/archive.h"
#include "archive/lzw.h"
#include "core/stream.h"
#include "platform/platform.h"

namespace {

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// One stored member record.
std::string member(const std::string& name, const std::string& data) {
    std::string body;
    put32(body, static_cast<uint32_t>(name.size()));
    body += name;
    body.append(5, '\0');
    put32(body, static_cast<uint32_t>(data.size()));
    body.append(4, '\0');
    body += '\0';  // stored
    body += data;
    std::string record(1, '\1');
    put32(record, static_cast<uint32_t>(body.size()));
    return record + body;
}

// The four sections' pages, the articles' contents linking `pages` pages of
// about 50 KB of numbered lines each.
std::string largeIssue(int pages) {
    std::string archive;
    std::string contents;
    for (int p = 0; p < pages; ++p) contents += "<a href=\"page" + std::to_string(p) + ".htm\">Page</a><br>\n";
    archive += member("ARTICLES\\articles.htm", contents);
    for (const char* name : {"ARTICLES\\blank2.htm", "ARTICLES\\editor.htm", "ARTICLES\\article.#00",
                             "ARTICLES\\iviews.htm", "ARTICLES\\iview.#00", "ARTICLES\\blank.htm",
                             "ARTICLES\\chartz.htm"})
        archive += member(name, "<title>Section</title>\nA short page<br>\n");
    for (int p = 0; p < pages; ++p) {
        std::string page = "<title>Page " + std::to_string(p) + "</title>\n";
        for (int line = 0; page.size() < 50000; ++line)
            page += "This is line " + std::to_string(line) + " of a long page of the issue, with some words<br>\n";
        archive += member("ARTICLES\\page" + std::to_string(p) + ".htm", page);
    }
    return archive;
}

// The four sections' pages and `pages` short pages (about 600 bytes each),
// all linked from the articles' contents page.
std::string manyPagesIssue(int pages) {
    std::string archive;
    std::string contents;
    for (int p = 0; p < pages; ++p) contents += "<a href=\"page" + std::to_string(p) + ".htm\">Page</a><br>\n";
    archive += member("ARTICLES\\articles.htm", contents);
    for (const char* name : {"ARTICLES\\blank2.htm", "ARTICLES\\editor.htm", "ARTICLES\\article.#00",
                             "ARTICLES\\iviews.htm", "ARTICLES\\iview.#00", "ARTICLES\\blank.htm",
                             "ARTICLES\\chartz.htm"})
        archive += member(name, "<title>Section</title>\nA short page<br>\n");
    for (int p = 0; p < pages; ++p) {
        std::string page = "<title>Page " + std::to_string(p) + "</title>\n";
        for (int line = 0; line < 8; ++line)
            page += "This is line " + std::to_string(line) + " of a short page of the issue<br>\n";
        archive += member("ARTICLES\\page" + std::to_string(p) + ".htm", page);
    }
    return archive;
}

// A temporary file holding bytes, removed when the bench ends; empty on failure.
std::string temporaryIssue(const std::string& bytes) {
    char name[] = "/tmp/kelmo-find-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return "";
    const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    close(fd);
    if (!written) {
        std::remove(name);
        return "";
    }
    static std::vector<std::string> made;
    if (made.empty()) std::atexit([] {
            for (const std::string& file : made) std::remove(file.c_str());
        });
    made.push_back(name);
    return name;
}

// archiveFile over a file for the life of the object.
struct tOpenIssue {
    explicit tOpenIssue(const std::string& path) {
        archiveFile = new cFileStream(path.c_str(), "rb");
        ok = archiveFile->status == 0;
        lzwOpen(16383, 256);
    }
    ~tOpenIssue() {
        lzwClose();
        destroy(archiveFile);
        archiveFile = nullptr;
    }
    bool ok = false;
};

// The issue at path opened, and query found in it once per iteration.
void findIn(benchmark::State& state, const std::string& path, const char* query) {
    tOpenIssue issue(path);
    size_t hits = 0;
    for (auto _ : state) {
        tFindResult result = searchIssue(query);
        hits = result.hits.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

void BM_FindSampleIssue(benchmark::State& state, const char* query) {
    const std::string path = KELMO_SAMPLE_ISSUE;
    if (access(path.c_str(), R_OK) != 0) {
        state.SkipWithError("the build has not made the sample issue");
        return;
    }
    findIn(state, path, query);
}
// A word on many pages (stops at 50 hits) and one on none (every page walked).
BENCHMARK_CAPTURE(BM_FindSampleIssue, common_word, "the")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindSampleIssue, no_hit, "xyzzy")->Unit(benchmark::kMillisecond);

void BM_FindLargeIssue(benchmark::State& state, const char* query) {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/kelmo-find-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            state.SkipWithError("no temporary file");
            return;
        }
        const std::string bytes = largeIssue(200);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("short write");
        close(fd);
        path = name;
        // The generated issue goes when the bench ends.
        std::atexit([] { std::remove(path.c_str()); });
    }
    findIn(state, path, query);
    state.counters["MB"] = 10.0;
}
BENCHMARK_CAPTURE(BM_FindLargeIssue, walked_whole, "zebra")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindLargeIssue, stopped_at_50_hits, "long page")->Unit(benchmark::kMillisecond);

// A query found nowhere: every page of the issue is read.
void BM_FindManyPages(benchmark::State& state) {
    static std::map<int, std::string> paths;
    const int pages = static_cast<int>(state.range(0));
    std::string& path = paths[pages];
    if (path.empty()) path = temporaryIssue(manyPagesIssue(pages));
    if (path.empty()) {
        state.SkipWithError("no temporary file");
        return;
    }
    findIn(state, path, "zebra");
    state.counters["pages"] = pages;
}
BENCHMARK(BM_FindManyPages)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
