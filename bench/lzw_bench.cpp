// Speed of our LZW codec against ncompress's compress -b14 and its
// decompressor (compress -d) on the same data.
//
//   lzw_bench [--tree DIR] [--rounds N] [--text MB] [--random MB]
//
// Data sets: text (the project's own sources, repeated), the sample issue's
// members (every file below the magazine tree, one after the other) when the
// tree exists, and random bytes. Each set is compressed and decompressed as one
// stream, N rounds, best time kept, the two sides taking turns. compress runs
// as a child process on files in a temporary folder, writing to a file (and,
// decompressing, to /dev/null); our codec works from memory stream to memory
// stream. MB/s counts
// the uncompressed bytes (1 MB = 10^6 bytes).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzw.h"
#include "core/stream.h"

namespace fs = std::filesystem;
extern char** environ;

namespace {

using tClock = std::chrono::steady_clock;

double seconds(tClock::time_point a, tClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const fs::path& p, const std::string& data) { std::ofstream(p, std::ios::binary) << data; }

std::string sourceText(size_t want) {
    std::vector<fs::path> files;
    for (const char* dir : {"core", "archive", "graphics", "ui", "html", "app", "tools", "tests", "magazine"}) {
        fs::path d = fs::path(KELMO_SOURCE_DIR) / dir;
        if (!fs::is_directory(d)) continue;
        for (const auto& e : fs::recursive_directory_iterator(d)) {
            auto ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".htm" || ext == ".html" ||
                                        ext == ".md" || ext == ".txt" || ext == ".cmake"))
                files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::string one;
    for (const auto& f : files) one += readFile(f);
    if (one.empty()) one = "no sources found ";
    std::string text;
    while (text.size() < want) text += one;
    text.resize(want);
    return text;
}

std::string treeMembers(const fs::path& tree) {
    std::vector<fs::path> files;
    if (fs::is_directory(tree))
        for (const auto& e : fs::recursive_directory_iterator(tree))
            if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::string all;
    for (const auto& f : files) all += readFile(f);
    return all;
}

std::string randomBytes(size_t n) {
    std::mt19937_64 gen(12345);
    std::string s(n, '\0');
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t v = gen();
        std::memcpy(&s[i], &v, 8);
    }
    return s;
}

std::string contents(cMemoryStream& s) {
    std::string out(s.getSize(), '\0');
    s.seek(0);
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

struct tTimes {
    double encode = 1e30, decode = 1e30;
    size_t packed = 0;
    bool ok = true;
};

// Runs argv with standard input and output redirected; returns the time.
double runChild(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out, bool& ok) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    auto a = tClock::now();
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        ok = false;
        return 0;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    auto b = tClock::now();
    posix_spawn_file_actions_destroy(&actions);
    // compress exits 2 when the output is larger than the input; the file is still written.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)) ok = false;
    return seconds(a, b);
}

// Both sides on one data set, taking turns round by round so that a busy
// machine weighs on both alike.
void compare(const std::string& data, int rounds, const fs::path& dir, tTimes& us, tTimes& them) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    cMemoryStream input(0, 0x10000);
    input.write(data.data(), n);
    std::string codes;
    const fs::path raw = dir / "data", packed = dir / "data.Z", back = dir / "back";
    writeFile(raw, data);
    lzwOpen(16383, 256);
    for (int r = 0; r < rounds; ++r) {
        input.seek(0);
        cMemoryStream out(0, 0x10000);
        auto a = tClock::now();
        lzwOpenEncoder(16383, 256);
        lzwEncode(&input, &out, n);
        lzwFinish();
        us.encode = std::min(us.encode, seconds(a, tClock::now()));
        if (r == 0) codes = contents(out);

        them.encode = std::min(them.encode, runChild({"compress", "-b14", "-c", "-f"}, raw, packed, them.ok));

        cMemoryStream in(0, 0x10000);
        in.write(codes.data(), static_cast<uint32_t>(codes.size()));
        in.seek(0);
        cMemoryStream decoded(0, 0x10000);
        a = tClock::now();
        lzwRestartDecoder(16383, 256);
        lzwDecode(&in, &decoded, n);
        lzwEndMember();
        us.decode = std::min(us.decode, seconds(a, tClock::now()));
        if (r == 0 && contents(decoded) != data) us.ok = false;

        them.decode = std::min(them.decode, runChild({"compress", "-d", "-c"}, packed, "/dev/null", them.ok));
    }
    lzwClose();
    us.packed = codes.size();
    them.packed = fs::file_size(packed);
    runChild({"compress", "-d", "-c"}, packed, back, them.ok);
    if (readFile(back) != data) them.ok = false;
    fs::remove(raw);
    fs::remove(packed);
    fs::remove(back);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path tree = KELMO_MAGAZINE_TREE;
    int rounds = 3;
    size_t textMb = 14, randomMb = 12;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tree" && i + 1 < argc) tree = argv[++i];
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--text" && i + 1 < argc) textMb = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--random" && i + 1 < argc) randomMb = std::strtoul(argv[++i], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: lzw_bench [--tree DIR] [--rounds N] [--text MB] [--random MB]\n");
            return 2;
        }
    }

    struct tSet {
        std::string name, data;
    };
    std::vector<tSet> sets;
    sets.push_back({"text", sourceText(textMb * 1000000)});
    std::string issue = treeMembers(tree);
    if (!issue.empty()) {
        // Repeated up to at least 8 MB: the dictionary holds no more than one
        // pass anyway, so this only steadies the timing.
        std::string more;
        while (more.size() < 8000000) more += issue;
        sets.push_back({"issue members", more});
    } else {
        std::printf("(no sample issue at %s: build the magazine target to include its members)\n", tree.c_str());
    }
    sets.push_back({"random", randomBytes(randomMb * 1000000)});
    size_t total = 0;
    for (const auto& s : sets) total += s.data.size();
    if (total < 32000000) sets.back().data = randomBytes(sets.back().data.size() + 32000000 - total), total = 32000000;

    char dirTemplate[] = "/tmp/lzw-bench-XXXXXX";
    if (!mkdtemp(dirTemplate)) return 1;
    fs::path dir = dirTemplate;

    std::printf("%zu MB in all, best of %d rounds; MB/s of uncompressed bytes\n\n", total / 1000000, rounds);
    std::printf("%-14s %7s | %9s %9s | %9s %9s %6s | %9s %9s %6s\n", "data", "MB", "ours %", "theirs %", "enc ours",
                "theirs", "ratio", "dec ours", "theirs", "ratio");
    bool allOk = true;
    double ourEnc = 0, ourDec = 0, theirEnc = 0, theirDec = 0;
    for (const auto& s : sets) {
        tTimes a, b;
        compare(s.data, rounds, dir, a, b);
        double mb = s.data.size() / 1e6;
        ourEnc += a.encode, ourDec += a.decode, theirEnc += b.encode, theirDec += b.decode;
        std::printf("%-14s %7.1f | %8.1f%% %8.1f%% | %9.1f %9.1f %5.2fx | %9.1f %9.1f %5.2fx%s\n", s.name.c_str(), mb,
                    100.0 * a.packed / s.data.size(), 100.0 * b.packed / s.data.size(), mb / a.encode, mb / b.encode,
                    b.encode / a.encode, mb / a.decode, mb / b.decode, b.decode / a.decode,
                    a.ok && b.ok ? "" : "  (ROUND TRIP FAILED)");
        allOk = allOk && a.ok && b.ok;
    }
    double mb = total / 1e6;
    std::printf("%-14s %7.1f | %9s %9s | %9.1f %9.1f %5.2fx | %9.1f %9.1f %5.2fx\n", "all", mb, "", "", mb / ourEnc,
                mb / theirEnc, theirEnc / ourEnc, mb / ourDec, mb / theirDec, theirDec / ourDec);
    std::printf("\ngoal: decoding at least 2x uncompress (%s), encoding at least 1x compress (%s)\n",
                theirDec / ourDec >= 2 ? "met" : "NOT met", theirEnc / ourEnc >= 1 ? "met" : "NOT met");
    fs::remove_all(dir);
    return allOk ? 0 : 1;
}
