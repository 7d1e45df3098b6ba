// What the editors' tools write, and over what: an output replaces only a
// regular file (keeping its permission bits), is written through to a FIFO
// or a device, is refused when it is anything else or one of the tool's own
// inputs, and an interrupted pack leaves no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fixtures.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace fs = std::filesystem;

namespace {

const std::string buildDir = KELMO_BUILD_DIR;
const std::string sampleArchive = std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat";

process::tResult run(std::vector<std::string> argv) { return process::run(argv); }

process::tResult kelmodat(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KELMODAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return process::run(argv);
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A small tree to pack, and the archive it gives.
void makeTree(const process::tTempDir& t) {
    writeFile(t.file("tree/ARTICLES/editor.htm"), "<p>The editor's page.</p>");
    writeFile(t.file("tree/IMAGES/logo.bmp"), std::string(3000, 'x'));
}

bool isType(const std::string& path, mode_t type) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// Every name in a folder, its own files only.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- outputs that are not regular files ----

// The reading end of a FIFO, opened before the tool runs and read after it
// ends: the FIFO holds what was written to it (up to a megabyte), and a tool
// that put a file in its place instead leaves it empty, without a wait.
class tFifoReader {
public:
    explicit tFifoReader(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK)) {
        if (fd >= 0) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
    }
    ~tFifoReader() {
        if (fd >= 0) ::close(fd);
    }
    std::string drain() {
        std::string got;
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, n);
        return got;
    }

private:
    int fd;
};

struct tOutputKind {
    const char* label;
    bool needsRoot;
    // Makes the output at path; false when it cannot (the case is skipped).
    std::function<void(const process::tTempDir&, const std::string& path)> make;
    mode_t type;          // what must stand at the path afterwards
    const char* refusal;  // the message's end when the output is refused, or nullptr when it is written
};
void PrintTo(const tOutputKind& k, std::ostream* os) { *os << k.label; }

class PackOutputs : public ::testing::TestWithParam<tOutputKind> {};

TEST_P(PackOutputs, ReplaceOnlyARegularFile) {
    const tOutputKind& kind = GetParam();
    if (kind.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "device nodes are made by root only";
    process::tTempDir t;
    makeTree(t);
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "-o", t.file("plain.dat")}).status, 0);
    const std::string archive = process::readFile(t.file("plain.dat"));
    const std::string out = t.file("out");
    kind.make(t, out);
    if (HasFatalFailure()) return;
    struct stat info;
    const bool fifo = ::stat(out.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    std::unique_ptr<tFifoReader> reader;
    if (fifo) reader = std::make_unique<tFifoReader>(out);
    const process::tResult r = kelmodat({"pack", t.file("tree"), "-o", out});
    EXPECT_TRUE(isType(out, kind.type)) << "the output is no longer what it was";
    if (kind.refusal) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kelmodat: " + out + ": " + kind.refusal + "\n");
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (fifo) {
            const std::string got = reader->drain();
            EXPECT_TRUE(got == archive) << got.size() << " bytes";
        }
    }
    // Nothing is left beside it.
    std::vector<std::string> left = names(t.path());
    left.erase(std::remove(left.begin(), left.end(), "target"), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"out", "plain.dat", "tree"}));
}

void makeFifo(const process::tTempDir&, const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }
void makeNull(const process::tTempDir&, const std::string& path) {
    ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << std::strerror(errno);
}

INSTANTIATE_TEST_SUITE_P(
    Kelmodat, PackOutputs,
    ::testing::Values(
        tOutputKind{"a FIFO", false, makeFifo, S_IFIFO, nullptr},
        tOutputKind{"a link to a FIFO", false,
                    [](const process::tTempDir& t, const std::string& path) {
                        makeFifo(t, t.file("target"));
                        fs::create_symlink(t.file("target"), path);
                    },
                    S_IFLNK, nullptr},
        tOutputKind{"a character device", true, makeNull, S_IFCHR, nullptr},
        tOutputKind{"a link to a character device", true,
                    [](const process::tTempDir& t, const std::string& path) {
                        makeNull(t, t.file("target"));
                        fs::create_symlink(t.file("target"), path);
                    },
                    S_IFLNK, nullptr},
        tOutputKind{"a folder", false, [](const process::tTempDir&, const std::string& path) { fs::create_directory(path); },
                    S_IFDIR, "is a folder, not a file"},
        tOutputKind{"a socket", false,
                    [](const process::tTempDir&, const std::string& path) {
                        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                        sockaddr_un address = {};
                        address.sun_family = AF_UNIX;
                        ASSERT_LT(path.size(), sizeof address.sun_path);
                        std::strcpy(address.sun_path, path.c_str());
                        ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                        ::close(s);
                    },
                    S_IFSOCK, "is a socket, not a file"},
        tOutputKind{"a block device", true,
                    [](const process::tTempDir&, const std::string& path) {
                        ASSERT_EQ(::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)), 0);
                    },
                    S_IFBLK, "is a block device, not a file"},
        tOutputKind{"a link to nothing", false,
                    [](const process::tTempDir& t, const std::string& path) { fs::create_symlink(t.file("target"), path); },
                    S_IFLNK, "a link to nothing"}));

// A regular file is replaced with its permission bits kept; through a link,
// the file is replaced and the link stays.
TEST(KelmodatOutput, AReplacedArchiveKeepsItsPermissionBits) {
    for (mode_t mode : {0600, 0640, 0604}) {
        SCOPED_TRACE(mode);
        process::tTempDir t;
        makeTree(t);
        t.write("kelmo.dat", "old archive");
        ASSERT_EQ(::chmod(t.file("kelmo.dat").c_str(), mode), 0);
        fs::create_symlink(t.file("kelmo.dat"), t.file("link.dat"));
        for (const char* out : {"kelmo.dat", "link.dat"}) {
            const process::tResult r = kelmodat({"pack", t.file("tree"), "-o", t.file(out)});
            ASSERT_EQ(r.status, 0) << r.err;
            struct stat info;
            ASSERT_EQ(::stat(t.file("kelmo.dat").c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, mode) << out;
            EXPECT_NE(process::readFile(t.file("kelmo.dat")), "old archive") << out;
            EXPECT_TRUE(isType(t.file("link.dat"), S_IFLNK));
        }
        EXPECT_EQ(names(t.path()), (std::vector<std::string>{"kelmo.dat", "link.dat", "tree"}));
    }
}

// render writes through to a FIFO too, and a failed write leaves a device alone.
TEST(KelmodatOutput, RenderWritesThroughAFifo) {
    process::tTempDir t;
    ASSERT_EQ(::mkfifo(t.file("out.png").c_str(), 0600), 0);
    std::string png;
    std::thread reader([&] {
        const int fd = ::open(t.file("out.png").c_str(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) png.append(buffer, n);
        if (fd >= 0) ::close(fd);
    });
    const process::tResult r = kelmodat({"render", sampleArchive, "ARTICLES\\blank.htm", "-o", t.file("out.png")});
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(isType(t.file("out.png"), S_IFIFO));
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(names(t.path()), (std::vector<std::string>{"out.png"}));
}

// extract: a FIFO where a member goes is written to, a folder is refused.
TEST(KelmodatOutput, ExtractReplacesOnlyRegularFiles) {
    process::tTempDir t;
    t.write("kelmo.dat", fixture::archive({{"fifo.txt", "through the FIFO"}, {"plain.txt", "new"}}));
    fs::create_directory(t.file("out"));
    ASSERT_EQ(::mkfifo(t.file("out/fifo.txt").c_str(), 0600), 0);
    t.write("out/plain.txt", "old");
    ASSERT_EQ(::chmod(t.file("out/plain.txt").c_str(), 0600), 0);
    tFifoReader reader(t.file("out/fifo.txt"));
    const process::tResult r = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("out")});
    const std::string got = reader.drain();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(got, "through the FIFO");
    EXPECT_TRUE(isType(t.file("out/fifo.txt"), S_IFIFO));
    EXPECT_EQ(t.read("out/plain.txt"), "new");
    struct stat info;
    ASSERT_EQ(::stat(t.file("out/plain.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    fs::create_directory(t.file("out2"));
    fs::create_directory(t.file("out2/plain.txt"));
    const process::tResult folder = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("out2"), "plain.txt"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "kelmodat: plain.txt: is a folder, not a file\n");
    EXPECT_TRUE(isType(t.file("out2/plain.txt"), S_IFDIR));
    EXPECT_EQ(names(t.file("out2")), (std::vector<std::string>{"plain.txt"}));
}

// ---- an output that is one of the inputs ----

struct tSelfOutput {
    const char* label;
    // Makes the files below t and gives the command line; the files named in
    // `kept` must come through unchanged.
    std::function<std::vector<std::string>(const process::tTempDir& t)> make;
    std::vector<std::string> kept;
    int status;
    const char* message;  // a part of the one line on standard error
};
void PrintTo(const tSelfOutput& s, std::ostream* os) { *os << s.label; }

class OutputIsInput : public ::testing::TestWithParam<tSelfOutput> {};

TEST_P(OutputIsInput, IsRefusedAndNothingIsWritten) {
    const tSelfOutput& c = GetParam();
    process::tTempDir t;
    const std::vector<std::string> argv = c.make(t);
    if (HasFatalFailure()) return;
    std::vector<std::string> before;
    for (const auto& k : c.kept) before.push_back(process::readFile(t.file(k)));
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(t.path())) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());

    const process::tResult r = run(argv);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (size_t i = 0; i < c.kept.size(); ++i) EXPECT_TRUE(process::readFile(t.file(c.kept[i])) == before[i]) << c.kept[i];
    std::vector<std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(t.path())) after.push_back(e.path().string());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, files) << "nothing is made or removed";
}

std::vector<std::string> packTo(const process::tTempDir& t, const std::string& out) {
    return {KELMODAT_BINARY, "pack", t.file("tree"), "-o", out};
}

std::vector<std::string> sample(const process::tTempDir& t) {
    fs::copy_file(sampleArchive, t.file("kelmo.dat"));
    return {};
}

const std::string artFonts[] = {buildDir + "/magazine/art-fonts/label16.sft", buildDir + "/magazine/tree/FONTS/sanss11.sft",
                                buildDir + "/magazine/tree/FONTS/sanssb11.sft", buildDir + "/magazine/tree/FONTS/system16.sft"};

std::vector<std::string> chart(const process::tTempDir& t, const std::string& templ, const std::string& out) {
    std::vector<std::string> argv = {buildDir + "/tools/kelmochart/kelmochart", "--archive", t.file("kelmo.dat")};
    for (const char* f : {"bgoth25b.sft", "sanss11.sft", "sanssb11.sft", "system16.sft"})
        argv.insert(argv.end(), {"--font", buildDir + "/magazine/tree/FONTS/" + f});
    for (const char* m : {"kelmo-1.it", "kelmo-2.it"}) argv.insert(argv.end(), {"--module", buildDir + "/magazine/music/" + m});
    argv.insert(argv.end(), {"--page", templ, out});
    return argv;
}

std::string dejavuSans() {
    for (const char* dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF"})
        if (fs::exists(std::string(dir) + "/DejaVuSans.ttf")) return std::string(dir) + "/DejaVuSans.ttf";
    return "";
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OutputIsInput,
    ::testing::Values(
        tSelfOutput{"render over its archive",
                    [](const process::tTempDir& t) {
                        sample(t);
                        return std::vector<std::string>{KELMODAT_BINARY, "render", t.file("kelmo.dat"),
                                                        "ARTICLES\\blank.htm", "-o", t.file("kelmo.dat")};
                    },
                    {"kelmo.dat"}, 2, "is the archive it reads"},
        tSelfOutput{"render through a symbolic link to its archive",
                    [](const process::tTempDir& t) {
                        sample(t);
                        fs::create_symlink(t.file("kelmo.dat"), t.file("out.png"));
                        return std::vector<std::string>{KELMODAT_BINARY, "render", t.file("kelmo.dat"),
                                                        "ARTICLES\\blank.htm", "-o", t.file("out.png")};
                    },
                    {"kelmo.dat"}, 2, "is the archive it reads"},
        tSelfOutput{"render through a hard link to its archive",
                    [](const process::tTempDir& t) {
                        sample(t);
                        fs::create_hard_link(t.file("kelmo.dat"), t.file("out.png"));
                        return std::vector<std::string>{KELMODAT_BINARY, "render", t.file("kelmo.dat"),
                                                        "ARTICLES\\blank.htm", "-o", t.file("out.png")};
                    },
                    {"kelmo.dat"}, 2, "is the archive it reads"},
        tSelfOutput{"pack over a page of its folder",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        return packTo(t, t.file("tree/ARTICLES/editor.htm"));
                    },
                    {"tree/ARTICLES/editor.htm"}, 2, "lies inside the folder it packs"},
        tSelfOutput{"pack to a new name inside its folder",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        return packTo(t, t.file("tree/NEW/deeper/kelmo.dat"));
                    },
                    {}, 2, "lies inside the folder it packs"},
        tSelfOutput{"pack to its folder itself",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        return packTo(t, t.file("tree"));
                    },
                    {}, 2, "lies inside the folder it packs"},
        tSelfOutput{"pack through a link into its folder",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        fs::create_directory_symlink(t.file("tree/IMAGES"), t.file("images"));
                        return packTo(t, t.file("images/../ARTICLES/kelmo.dat"));
                    },
                    {}, 2, "lies inside the folder it packs"},
        tSelfOutput{"pack over a hard link to one of its files",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        fs::create_hard_link(t.file("tree/ARTICLES/editor.htm"), t.file("kelmo.dat"));
                        return packTo(t, t.file("kelmo.dat"));
                    },
                    {"kelmo.dat"}, 2, "one of the files it packs"},
        tSelfOutput{"pack over the target of a link in its folder",
                    [](const process::tTempDir& t) {
                        makeTree(t);
                        t.write("kelmo.dat", "old archive");
                        fs::create_symlink(t.file("kelmo.dat"), t.file("tree/old.dat"));
                        return packTo(t, t.file("kelmo.dat"));
                    },
                    {"kelmo.dat"}, 2, "one of the files it packs"},
        tSelfOutput{"extract a member over its archive",
                    [](const process::tTempDir& t) {
                        t.write("kelmo.dat", fixture::archive({{"a.txt", "a"}, {"kelmo.dat", "not an archive"}}));
                        return std::vector<std::string>{KELMODAT_BINARY, "extract", t.file("kelmo.dat"), "-C", t.path()};
                    },
                    {"kelmo.dat"}, 2, "extract: kelmo.dat would be written over the archive it reads"},
        tSelfOutput{"kelmosft over its font",
                    [](const process::tTempDir& t) {
                        const std::string font = dejavuSans();
                        if (font.empty()) ADD_FAILURE() << "no DejaVu Sans";
                        fs::copy_file(font, t.file("font.ttf"));
                        return std::vector<std::string>{buildDir + "/tools/kelmosft/kelmosft", t.file("font.ttf"),
                                                        "--height", "16", "--face", "Sans", "-o", t.file("font.ttf")};
                    },
                    {"font.ttf"}, 2, "is the font file it reads"},
        tSelfOutput{"kelmoart over one of its fonts",
                    [](const process::tTempDir& t) {
                        fs::create_directories(t.file("fonts"));
                        for (const auto& f : artFonts) fs::copy_file(f, t.file("fonts/" + fs::path(f).filename().string()));
                        fs::create_directories(t.file("out/IMAGES"));
                        fs::create_hard_link(t.file("fonts/label16.sft"), t.file("out/IMAGES/logo.bmp"));
                        return std::vector<std::string>{buildDir + "/tools/kelmoart/kelmoart", "--out", t.file("out"),
                                                        "--fonts", t.file("fonts")};
                    },
                    {"fonts/label16.sft"}, 2, "is the font file"},
        tSelfOutput{"kelmochart over its template",
                    [](const process::tTempDir& t) {
                        sample(t);
                        t.write("page.in", "{{members_count}} members");
                        return chart(t, t.file("page.in"), t.file("page.in"));
                    },
                    {"page.in"}, 2, "one of the files it reads"},
        tSelfOutput{"kelmochart over its archive",
                    [](const process::tTempDir& t) {
                        sample(t);
                        t.write("page.in", "{{members_count}} members");
                        return chart(t, t.file("page.in"), t.file("kelmo.dat"));
                    },
                    {"kelmo.dat"}, 2, "one of the files it reads"}));

// Standard output appended to the archive itself: what a command prints
// would damage it, so it prints nothing.
TEST(KelmodatOutput, NoCommandPrintsIntoItsOwnArchive) {
    for (const std::vector<std::string> args : {std::vector<std::string>{"list"}, {"cat", "a.txt"},
                                                {"dump", "ARTICLES\\blank.htm"}, {"verify"}}) {
        SCOPED_TRACE(args[0]);
        process::tTempDir t;
        fs::copy_file(sampleArchive, t.file("kelmo.dat"));
        const std::string before = process::readFile(t.file("kelmo.dat"));
        process::tSpawn how;
        how.argv = {KELMODAT_BINARY, args[0], t.file("kelmo.dat")};
        how.argv.insert(how.argv.end(), args.begin() + 1, args.end());
        how.out = ::open(t.file("kelmo.dat").c_str(), O_WRONLY | O_APPEND);
        how.err = ::open(t.file("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        how.in = ::open("/dev/null", O_RDONLY);
        const pid_t child = process::spawn(how);
        ::close(how.in);
        ::close(how.out);
        ::close(how.err);
        ASSERT_GT(child, 0);
        int raw = 0;
        ::waitpid(child, &raw, 0);
        EXPECT_EQ(process::exitStatus(raw), 2);
        EXPECT_EQ(t.read("err.txt"), "kelmodat: " + args[0] + ": standard output is " + t.file("kelmo.dat") +
                                         ", the archive it reads\n");
        EXPECT_TRUE(process::readFile(t.file("kelmo.dat")) == before);
    }
}

// ---- an interrupted pack ----

class PackInterrupted : public ::testing::TestWithParam<int> {};

// The pack is held inside its work by a lease on one of the files it packs:
// opening that file waits until the test lets go of the lease, so the
// signal finds the temporary file there, however fast the machine is.
TEST_P(PackInterrupted, LeavesNoTemporaryFileAndTheOldArchive) {
    const int signalNumber = GetParam();
    process::tTempDir t;
    writeFile(t.file("tree/A.bin"), std::string(1 << 20, 'a'));
    writeFile(t.file("tree/B.bin"), std::string(1 << 16, 'b'));
    t.write("kelmo.dat", "old archive");
    // The lease's break would signal the test; it need not know.
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGIO, &ignore, &old);
    const int held = ::open(t.file("tree/B.bin").c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    if (::fcntl(held, F_SETLEASE, F_WRLCK) != 0) {
        ::close(held);
        sigaction(SIGIO, &old, nullptr);
        GTEST_SKIP() << "no lease on this file system: " << std::strerror(errno);
    }
    // The child starts with the signal's default action even where the
    // tests were started ignoring it (in the background, under nohup).
    struct sigaction byDefault = {}, before = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(signalNumber, &byDefault, &before);
    sigset_t unblocked, mask;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblocked, &mask);
    process::tSpawn how;
    how.argv = {KELMODAT_BINARY, "pack", t.file("tree"), "-o", t.file("kelmo.dat")};
    const int devnull = ::open("/dev/null", O_RDWR);
    how.in = how.out = how.err = devnull;
    const pid_t child = process::spawn(how);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(signalNumber, &before, nullptr);
    ::close(devnull);
    ASSERT_GT(child, 0);
    // The temporary file appears beside the archive.
    std::string temp;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (temp.empty() && std::chrono::steady_clock::now() < giveUp) {
        for (const auto& name : names(t.path()))
            if (name.rfind("kelmo.dat.", 0) == 0) temp = name;
        if (temp.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(temp.empty()) << "no temporary file appeared";
    ::kill(child, signalNumber);
    int raw = 0;
    ::waitpid(child, &raw, 0);
    ::fcntl(held, F_SETLEASE, F_UNLCK);
    ::close(held);
    sigaction(SIGIO, &old, nullptr);
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == signalNumber) << "status " << raw;
    EXPECT_EQ(names(t.path()), (std::vector<std::string>{"kelmo.dat", "tree"}));
    EXPECT_EQ(t.read("kelmo.dat"), "old archive");
}

INSTANTIATE_TEST_SUITE_P(Kelmodat, PackInterrupted, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace

#endif
