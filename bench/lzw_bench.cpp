// Speed of our LZW codec against ncompress's compress -b14 and its
// decompressor (compress -d) on the same data; with --kelmodat, also the
// archive tool against them as whole processes, with their peak memory.
//
//   lzw_bench [--tree DIR] [--rounds N] [--text MB] [--random MB] [--man MB]
//             [--kelmodat PATH] [--process-rounds N] [--large FACTOR]
//
// Data sets: text (the project's own sources, repeated), the machine's
// manual pages (decompressed from /usr/share/man at bench time, the first
// 52 MB in path order; --man 0 leaves them out), the sample issue's
// members (every file below the magazine tree, one after the other) when the
// tree exists, and random bytes. Each set is compressed and decompressed as
// one stream, N rounds, the two sides taking turns within each round.
//
// The peer in process: ncompress's own compress() and decompress(), built
// from Debian's source package of the installed version with the flags of
// Debian's package build (bench/build_ncompress.sh, when the build has
// KELMO_NCOMPRESS_PEER on, as bench/lzw_vs_compress.sh sets it), reading
// and writing memory files (memfd) where our codec works from memory stream
// to memory stream. Without it the peer is compress run as a child process
// on files in a temporary folder, and the rows say so. MB/s counts the
// uncompressed bytes (1 MB = 10^6 bytes), from each side's best round;
// ratios (theirs / ours in time: above 1 we are faster) are taken round by
// round and printed with their min, median and max. The goal is judged on
// the worst set's median, not on the total.
//
// Whole processes (--kelmodat): each data set as one file, in a folder of
// its own, and then all of them as one file. `kelmodat pack --lzw FOLDER`
// against `compress -b14 -c FILE > FILE.Z`, and `kelmodat cat ARCHIVE NAME
// > OUT` against `compress -d -c FILE.Z > OUT`, every output a file in the
// temporary folder. Each is timed from its start to its exit (its start-up
// and, for pack, the sync of the archive before it is renamed into place,
// included; compress's output is synced to disk after it ends, within its
// time, so that both sides pay for the same durability); cpu is the child's
// user + system time and peak its largest
// resident size, both from the system's own accounting (wait4). The sides
// take turns, medians of the rounds and the ratios' min, median and max are
// printed. Then pack and cat run once more on a file FACTOR times as large
// (3 by default), to show that their memory does not grow with the member.
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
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
#include "platform/platform.h"

namespace fs = std::filesystem;
extern char** environ;

#ifdef KELMO_NCOMPRESS_PEER
// ncompress's compress42.c as bench/build_ncompress.sh builds it: the two
// directions between file descriptors, and the settings they read.
extern "C" {
void ncompress_compress(int fdin, int fdout);
void ncompress_decompress(int fdin, int fdout);
extern int maxbits;
extern int block_mode;
extern char* ifname;
}
#endif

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

// The machine's manual pages, decompressed, in the order of their paths, up
// to `want` bytes (all of them when there are fewer).
std::string manualPages(size_t want) {
    std::string text;
    FILE* p = popen("find /usr/share/man -name '*.gz' -type f -print0 2>/dev/null | LC_ALL=C sort -z | "
                    "xargs -0 -r gzip -dc 2>/dev/null",
                    "r");
    if (!p) return text;
    text.reserve(want);
    std::vector<char> piece(1 << 16);
    while (text.size() < want) {
        const size_t n = std::fread(piece.data(), 1, std::min(piece.size(), want - text.size()), p);
        if (n == 0) break;
        text.append(piece.data(), n);
    }
    pclose(p);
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
    std::vector<double> encode, decode;  // seconds, round by round
    size_t packed = 0;
    bool ok = true;
    double bestEncode() const { return *std::min_element(encode.begin(), encode.end()); }
    double bestDecode() const { return *std::min_element(decode.begin(), decode.end()); }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Round by round, theirs / ours.
struct tSpread {
    double min = 0, median = 0, max = 0;
};
tSpread spread(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i) r.push_back(theirs[i] / ours[i]);
    if (r.empty()) return {};
    return {*std::min_element(r.begin(), r.end()), median(r), *std::max_element(r.begin(), r.end())};
}

// One finished child: wall time from start to exit, its own user + system
// time and peak resident size as the system accounted them.
struct tRun {
    double wall = 0, cpu = 0;
    double peakMiB = 0;
    bool ok = false;
};

// Runs argv with standard input and output redirected; with syncOut the
// output file is synced to disk after the child's end, within the wall time.
tRun spawnChild(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out,
                bool syncOut = false) {
    tRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    auto a = tClock::now();
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    bool synced = true;
    if (syncOut) {
        const int fd = ::open(out.c_str(), O_WRONLY);
        synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
    }
    run.wall = seconds(a, tClock::now());
    run.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
    run.peakMiB = usage.ru_maxrss / 1024.0;  // KiB on Linux
    // compress exits 2 when the output is larger than the input; the file is still written.
    run.ok = synced && WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
    return run;
}

// Whole processes are started by a small process forked at the start, before
// the data sets are made: the system counts a child's peak from the memory
// of the process that started it (its exec takes over that high-water mark),
// so children of the bench itself would all show the bench's own size. The
// launcher's own peak is the floor of every figure.
class tLauncher {
public:
    void start() {
        int request[2], reply[2];
        if (pipe(request) != 0 || pipe(reply) != 0) return;
        pid = fork();
        if (pid == 0) {
            ::close(request[1]);
            ::close(reply[0]);
            serve(request[0], reply[1]);
            _exit(0);
        }
        ::close(request[0]);
        ::close(reply[1]);
        toLauncher = request[1];
        fromLauncher = reply[0];
    }
    // Runs argv there, with nothing waiting to be written to disk first, so
    // that a sync in one command does not wait for the files of another.
    // syncOut: the output file is synced to disk once the child has ended,
    // within its wall time, as kelmodat pack syncs its archive itself.
    tRun run(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out, bool syncOut = false) {
        tRun result;
        if (pid <= 0) return spawnChild(argv, in, out, syncOut);
        std::vector<std::string> words = argv;
        words.push_back(in.string());
        words.push_back(out.string());
        words.push_back(syncOut ? "sync" : "");
        std::string message;
        for (const auto& w : words) message += w + '\0';
        const uint32_t length = static_cast<uint32_t>(message.size());
        if (!writeAll(toLauncher, &length, 4) || !writeAll(toLauncher, message.data(), length) ||
            !readAll(fromLauncher, &result, sizeof result))
            return tRun{};
        return result;
    }
    // The launcher's own peak, in MiB.
    double floorMiB() {
        const tRun none = run({"true"}, "/dev/null", "/dev/null");
        return none.peakMiB;
    }
    ~tLauncher() {
        if (pid > 0) {
            ::close(toLauncher);
            waitpid(pid, nullptr, 0);
        }
    }

private:
    static bool writeAll(int fd, const void* p, size_t n) {
        return ::write(fd, p, n) == static_cast<ssize_t>(n);
    }
    static bool readAll(int fd, void* p, size_t n) {
        auto* c = static_cast<char*>(p);
        while (n > 0) {
            const ssize_t got = ::read(fd, c, n);
            if (got <= 0) return false;
            c += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }
    static void serve(int in, int out) {
        uint32_t length;
        while (readAll(in, &length, 4)) {
            std::string message(length, '\0');
            if (!readAll(in, message.data(), length)) return;
            std::vector<std::string> words;
            for (size_t from = 0; from < message.size();) {
                const size_t to = message.find('\0', from);
                words.push_back(message.substr(from, to - from));
                from = to + 1;
            }
            if (words.size() < 4) return;
            const bool syncOut = words.back() == "sync";
            words.pop_back();
            const fs::path outPath = words.back();
            words.pop_back();
            const fs::path inPath = words.back();
            words.pop_back();
            ::sync();
            const tRun result = spawnChild(words, inPath, outPath, syncOut);
            if (!writeAll(out, &result, sizeof result)) return;
        }
    }

    pid_t pid = -1;
    int toLauncher = -1, fromLauncher = -1;
};

tLauncher launcher;

// Runs argv with standard input and output redirected; returns the time.
[[maybe_unused]] double runChild(const std::vector<std::string>& argv, const fs::path& in, const fs::path& out, bool& ok) {
    const tRun run = spawnChild(argv, in, out);
    if (!run.ok) ok = false;
    return run.wall;
}

#ifdef KELMO_NCOMPRESS_PEER
constexpr bool kPeerInProcess = true;

// ncompress in this process, between memory files: the data, its codes, and
// the codes decoded again.
class tPeer {
public:
    explicit tPeer(const std::string& data) {
        raw = memfd_create("lzw-bench-data", 0);
        packed = memfd_create("lzw-bench-packed", 0);
        back = memfd_create("lzw-bench-back", 0);
        ok = raw >= 0 && packed >= 0 && back >= 0 &&
             ::write(raw, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    }
    ~tPeer() {
        for (int fd : {raw, packed, back})
            if (fd >= 0) ::close(fd);
    }
    double encode() {
        lseek(raw, 0, SEEK_SET);
        ok = ok && ftruncate(packed, 0) == 0;
        lseek(packed, 0, SEEK_SET);
        ifname = name;
        maxbits = 14;       // compress -b14
        block_mode = 0x80;  // its default
        const auto a = tClock::now();
        ncompress_compress(raw, packed);
        return seconds(a, tClock::now());
    }
    double decode() {
        lseek(packed, 0, SEEK_SET);
        ok = ok && ftruncate(back, 0) == 0;
        lseek(back, 0, SEEK_SET);
        ifname = name;
        const auto a = tClock::now();
        ncompress_decompress(packed, back);
        return seconds(a, tClock::now());
    }
    size_t packedSize() const { return static_cast<size_t>(lseek(packed, 0, SEEK_END)); }
    bool decodedMatches(const std::string& data) const {
        std::string got(data.size() + 1, '\0');
        const ssize_t n = pread(back, got.data(), got.size(), 0);
        return n == static_cast<ssize_t>(data.size()) && got.compare(0, data.size(), data) == 0;
    }
    bool ok = false;

private:
    int raw = -1, packed = -1, back = -1;
    char name[1] = {'\0'};
};
#else
constexpr bool kPeerInProcess = false;

// compress as a child process on files in the temporary folder.
class tPeer {
public:
    tPeer(const std::string& data, const fs::path& dir) : raw(dir / "data"), packed(dir / "data.Z"), back(dir / "back") {
        writeFile(raw, data);
    }
    ~tPeer() {
        fs::remove(raw);
        fs::remove(packed);
        fs::remove(back);
    }
    double encode() { return runChild({"compress", "-b14", "-c", "-f"}, raw, packed, ok); }
    double decode() { return runChild({"compress", "-d", "-c"}, packed, back, ok); }
    size_t packedSize() const { return fs::file_size(packed); }
    bool decodedMatches(const std::string& data) const { return readFile(back) == data; }
    bool ok = true;

private:
    fs::path raw, packed, back;
};
#endif

// Both sides on one data set, taking turns round by round so that a busy
// machine weighs on both alike.
void compare(const std::string& data, int rounds, const fs::path& dir, tTimes& us, tTimes& them) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    cMemoryStream input(0, 0x10000);
    input.write(data.data(), n);
    std::string codes;
#ifdef KELMO_NCOMPRESS_PEER
    (void)dir;
    tPeer peer(data);
#else
    tPeer peer(data, dir);
#endif
    lzwOpen(16383, 256);
    for (int r = 0; r < rounds; ++r) {
        input.seek(0);
        cMemoryStream out(0, 0x10000);
        auto a = tClock::now();
        lzwOpenEncoder(16383, 256);
        lzwEncode(&input, &out, n);
        lzwFinish();
        us.encode.push_back(seconds(a, tClock::now()));
        if (r == 0) codes = contents(out);

        them.encode.push_back(peer.encode());

        cMemoryStream in(0, 0x10000);
        in.write(codes.data(), static_cast<uint32_t>(codes.size()));
        in.seek(0);
        cMemoryStream decoded(0, 0x10000);
        a = tClock::now();
        lzwRestartDecoder(16383, 256);
        lzwDecode(&in, &decoded, n);
        lzwEndMember();
        us.decode.push_back(seconds(a, tClock::now()));
        if (r == 0 && contents(decoded) != data) us.ok = false;

        them.decode.push_back(peer.decode());
        if (r == 0 && !peer.decodedMatches(data)) them.ok = false;
    }
    lzwClose();
    us.packed = codes.size();
    them.packed = peer.packedSize();
    them.ok = them.ok && peer.ok;
}

// The rounds of one command: times round by round, the largest peak.
struct tSide {
    std::vector<double> wall, cpu;
    double peakMiB = 0;
    bool ok = true;

    void add(const tRun& run) {
        wall.push_back(run.wall);
        cpu.push_back(run.cpu);
        peakMiB = std::max(peakMiB, run.peakMiB);
        ok = ok && run.ok;
    }
    double medianWall() const { return median(wall); }
    double medianCpu() const { return median(cpu); }
};

struct tProcessRows {
    tSpread pack, cat;
    double peakMiB = 0;
    bool ok = true;
};

// kelmodat pack and cat against compress and compress -d, whole processes on
// data as one file; prints the two rows, labelled with the set's name.
tProcessRows compareProcesses(const std::string& kelmodat, const std::string& name, const std::string& data,
                              int rounds, const fs::path& dir) {
    const fs::path tree = dir / "tree", file = tree / "mixed.bin", archive = dir / "kelmo.dat",
                   packed = dir / "mixed.Z", catOut = dir / "cat.out", decompressed = dir / "decompressed";
    fs::create_directories(tree);
    writeFile(file, data);
    tSide pack, compress, cat, decompress;
    for (int r = 0; r < rounds; ++r) {
        pack.add(launcher.run({kelmodat, "pack", "--lzw", tree.string(), "-o", archive.string()}, "/dev/null",
                            "/dev/null"));
        compress.add(launcher.run({"compress", "-b14", "-c"}, file, packed, true));
        cat.add(launcher.run({kelmodat, "cat", archive.string(), "mixed.bin"}, "/dev/null", catOut));
        decompress.add(launcher.run({"compress", "-d", "-c"}, packed, decompressed));
    }
    cat.ok = cat.ok && readFile(catOut) == data;
    decompress.ok = decompress.ok && readFile(decompressed) == data;
    fs::remove_all(tree);
    fs::remove(archive);
    fs::remove(packed);
    fs::remove(catOut);
    fs::remove(decompressed);

    tProcessRows rows;
    rows.pack = spread(pack.wall, compress.wall);
    rows.cat = spread(cat.wall, decompress.wall);
    rows.peakMiB = std::max(pack.peakMiB, cat.peakMiB);
    rows.ok = pack.ok && compress.ok && cat.ok && decompress.ok;
    auto row = [&](const char* what, const tSide& us, const tSide& them, const tSpread& ratio) {
        std::printf("%-14s %-26s | %7.3f %7.3f %8.1f | %7.3f %7.3f %8.1f | %5.2fx %5.2fx %5.2fx | %5.2fx%s\n",
                    name.c_str(), what, us.medianWall(), us.medianCpu(), us.peakMiB, them.medianWall(),
                    them.medianCpu(), them.peakMiB, ratio.min, ratio.median, ratio.max,
                    them.medianCpu() / us.medianCpu(), us.ok && them.ok ? "" : "  (FAILED)");
    };
    row("pack --lzw | compress -b14", pack, compress, rows.pack);
    row("cat | compress -d", cat, decompress, rows.cat);
    return rows;
}

// Memory whatever the size: pack and cat once on `data` repeated `factor`
// times; the larger of their peaks, or a negative number when one failed.
double largePeak(const std::string& kelmodat, const std::string& data, int factor, const fs::path& dir) {
    const fs::path tree = dir / "tree", file = tree / "mixed.bin", archive = dir / "kelmo.dat", catOut = dir / "cat.out";
    fs::create_directories(tree);
    std::string large;
    large.reserve(data.size() * factor);
    for (int i = 0; i < factor; ++i) large += data;
    writeFile(file, large);
    tSide largePack, largeCat;
    largePack.add(launcher.run({kelmodat, "pack", "--lzw", tree.string(), "-o", archive.string()}, "/dev/null",
                             "/dev/null"));
    largeCat.add(launcher.run({kelmodat, "cat", archive.string(), "mixed.bin"}, "/dev/null", catOut));
    largeCat.ok = largeCat.ok && fs::file_size(catOut) == large.size() && readFile(catOut) == large;
    std::printf("%-41s | peak %.1f MiB (pack), %.1f MiB (cat)%s\n",
                ("once on " + std::to_string(large.size() / 1000000) + " MB").c_str(), largePack.peakMiB,
                largeCat.peakMiB, largePack.ok && largeCat.ok ? "" : "  (FAILED)");
    fs::remove_all(tree);
    fs::remove(archive);
    fs::remove(catOut);
    if (!largePack.ok || !largeCat.ok) return -1;
    return std::max(largePack.peakMiB, largeCat.peakMiB);
}

}  // namespace

int main(int argc, char** argv) {
    // The allocator as the reader sets it up.
    platform::tuneAllocator();
    launcher.start();
    fs::path tree = KELMO_MAGAZINE_TREE;
    int rounds = 3, processRounds = 5, largeFactor = 3;
    std::string kelmodat;
    size_t textMb = 14, randomMb = 12, manMb = 52;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tree" && i + 1 < argc) tree = argv[++i];
        else if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--text" && i + 1 < argc) textMb = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--random" && i + 1 < argc) randomMb = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--man" && i + 1 < argc) manMb = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--kelmodat" && i + 1 < argc) kelmodat = argv[++i];
        else if (a == "--process-rounds" && i + 1 < argc) processRounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--large" && i + 1 < argc) largeFactor = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: lzw_bench [--tree DIR] [--rounds N] [--text MB] [--random MB] [--man MB]\n"
                         "                 [--kelmodat PATH] [--process-rounds N] [--large FACTOR]\n");
            return 2;
        }
    }

    struct tSet {
        std::string name, data;
    };
    std::vector<tSet> sets;
    sets.push_back({"text", sourceText(textMb * 1000000)});
    if (manMb > 0) {
        std::string man = manualPages(manMb * 1000000);
        if (man.size() < manMb * 1000000)
            std::printf("(the manual pages give %.1f MB, not the %zu MB asked for)\n", man.size() / 1e6, manMb);
        if (!man.empty()) sets.push_back({"man pages", std::move(man)});
    }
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

    std::printf("%zu MB in all, %d rounds; MB/s of uncompressed bytes from each side's best round; ratios theirs / "
                "ours in time, round by round (min median max)\n",
                total / 1000000, rounds);
    std::printf("peer: %s\n\n",
                kPeerInProcess ? "ncompress's compress() and decompress() in this process (Debian's source, Debian's "
                                 "flags), on memory files"
                               : "compress -b14 and compress -d as child processes (build with "
                                 "-DKELMO_NCOMPRESS_PEER=ON for the peer in process)");
    std::printf("%-14s %6s | %6s %6s | %7s %7s %19s | %7s %7s %19s\n", "data", "MB", "ours %", "theirs", "enc us",
                "theirs", "ratio min/med/max", "dec us", "theirs", "ratio min/med/max");
    bool allOk = true;
    double worstEnc = 1e30, worstDec = 1e30;
    std::string worstEncSet, worstDecSet;
    for (const auto& s : sets) {
        tTimes a, b;
        compare(s.data, rounds, dir, a, b);
        const double mb = s.data.size() / 1e6;
        const tSpread enc = spread(a.encode, b.encode), dec = spread(a.decode, b.decode);
        std::printf("%-14s %6.1f | %5.1f%% %5.1f%% | %7.1f %7.1f %5.2fx %5.2fx %5.2fx | %7.1f %7.1f %5.2fx %5.2fx %5.2fx%s\n",
                    s.name.c_str(), mb, 100.0 * a.packed / s.data.size(), 100.0 * b.packed / s.data.size(),
                    mb / a.bestEncode(), mb / b.bestEncode(), enc.min, enc.median, enc.max, mb / a.bestDecode(),
                    mb / b.bestDecode(), dec.min, dec.median, dec.max, a.ok && b.ok ? "" : "  (ROUND TRIP FAILED)");
        std::fflush(stdout);
        allOk = allOk && a.ok && b.ok;
        if (enc.median < worstEnc) worstEnc = enc.median, worstEncSet = s.name;
        if (dec.median < worstDec) worstDec = dec.median, worstDecSet = s.name;
    }
    // Judged on the worst set, not the total: a user packs one kind of data.
    std::printf("\ngoal, on the worst set's median: decoding at least 2x uncompress (%s: %.2fx, %s), encoding at least "
                "1x compress (%s: %.2fx, %s)\n",
                worstDecSet.c_str(), worstDec, worstDec >= 2 ? "met" : "NOT met", worstEncSet.c_str(), worstEnc,
                worstEnc >= 1 ? "met" : "NOT met");
    if (!kelmodat.empty()) {
        std::printf("\nwhole processes, each set as one file and then all of them, median of %d rounds taking turns "
                    "(peaks from a floor of %.1f MiB); speed: theirs / ours in wall time, round by round; both packed "
                    "outputs synced to disk\n",
                    processRounds, launcher.floorMiB());
        std::printf("%-14s %-26s | %7s %7s %8s | %7s %7s %8s | %19s | %6s\n", "data", "ours | ncompress", "wall s",
                    "cpu s", "peak MiB", "wall s", "cpu s", "peak MiB", "speed min/med/max", "(cpu)");
        std::string mixed;
        mixed.reserve(total);
        for (const auto& s : sets) mixed += s.data;
        double worstPack = 1e30, worstCat = 1e30, peak = 0;
        std::string worstPackSet, worstCatSet;
        auto judge = [&](const std::string& name, const tProcessRows& rows) {
            allOk = allOk && rows.ok;
            peak = std::max(peak, rows.peakMiB);
            if (rows.pack.median < worstPack) worstPack = rows.pack.median, worstPackSet = name;
            if (rows.cat.median < worstCat) worstCat = rows.cat.median, worstCatSet = name;
        };
        for (const auto& s : sets) judge(s.name, compareProcesses(kelmodat, s.name, s.data, processRounds, dir));
        judge("all", compareProcesses(kelmodat, "all", mixed, processRounds, dir));
        const double large = largePeak(kelmodat, mixed, largeFactor, dir);
        if (large < 0) allOk = false;
        peak = std::max(peak, large);
        std::printf("\ngoal, on the worst set's median: pack at least 1x compress -b14 (%s: %.2fx, %s), cat at least 2x "
                    "compress -d (%s: %.2fx, %s), peak memory under 16 MiB at any size (%.1f MiB, %s)\n",
                    worstPackSet.c_str(), worstPack, worstPack >= 1 ? "met" : "NOT met", worstCatSet.c_str(), worstCat,
                    worstCat >= 2 ? "met" : "NOT met", peak, peak < 16 && large >= 0 ? "met" : "NOT met");
    }
    fs::remove_all(dir);
    return allOk ? 0 : 1;
}
