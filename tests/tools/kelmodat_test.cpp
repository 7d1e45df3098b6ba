// kelmodat pack, list, extract and cat, run as the editors run them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/lzw.h"
#include "core/stream.h"
#include "support/fixtures.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace fs = std::filesystem;

namespace {

using fixture::tMember;

// Runs the built program as its own process and hands back exit status, standard output and
// standard error. The arguments go in as a vector, so the backslashes and spaces in member names
// need no quoting here. Across the tests, status 0 is success, 1 a failed operation and 2 a wrong
// command line.
process::tResult kelmodat(const std::vector<std::string>& args, const std::string& cwd = "") {
    std::vector<std::string> argv = {KELMODAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    process::tOptions options;
    options.cwd = cwd;
    return process::run(argv, options);
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a test
// comparing two results of this must also know that one of them is not empty.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Missing parent folders are made first. The stream is a temporary, closed at the end of its
// statement, so the bytes are written out before the next program run starts.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Every regular file below dir: relative path -> bytes.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // The iterator does not descend into linked folders, and empty folders leave no entry, so two
    // trees compare equal when their files and bytes agree. The map sorts the paths, so the order
    // in which the disk lists them does not matter.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().lexically_relative(dir).string()] = readFile(e.path());
    return files;
}

// The generator's sequence is fixed by the standard, so the same size and seed give the same bytes
// on each call. Tests rely on this and call it again for the expected value instead of keeping a
// copy.
std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// Repeats a 49-byte line and cuts the result to exactly n bytes: for 300, seven lines make 343
// bytes and the last 43 are dropped. The repetition makes it compress well, which the tests that
// expect LZW members depend on.
std::string text(size_t n) {
    std::string s;
    while (s.size() < n) s += "<p>The magazine's pages, pictures and fonts.</p>\n";
    return s.substr(0, n);
}

// A small issue tree with files of every kind.
void makeTree(const fs::path& dir) {
    writeFile(dir / "ARTICLES" / "articles.htm", text(20000));
    writeFile(dir / "ARTICLES" / "deep" / "er" / "page.htm", text(300));
    writeFile(dir / "IMAGES" / "logo.bmp", randomBytes(7000, 1));
    // The space and the mixed case must both survive the round trip, and the zero bytes would cut
    // the content short wherever it was handled as a C string.
    writeFile(dir / "IMAGES" / "Mixed Case.BMP", std::string(5000, '\0'));
    // An empty file must still get a record, or it would be absent after extraction.
    writeFile(dir / "FONTS" / "empty.sft", "");
    writeFile(dir / "readme.txt", "x");
}

TEST(Kelmodat, PackThenExtractGivesTheTreeBack) {
    process::tTempDir t;
    makeTree(t.file("tree"));
    auto packed = kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.out, "");
    EXPECT_EQ(packed.err, "");
    fs::create_directory(t.file("out"));
    auto extracted = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("out")});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    // Comparing whole maps catches lost files, extra files, changed names and changed bytes at
    // once.
    EXPECT_EQ(tree(t.file("out")), tree(t.file("tree")));
}

TEST(Kelmodat, ExtractsToTheCurrentFolderByDefault) {
    process::tTempDir t;
    makeTree(t.file("tree"));
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")}).status, 0);
    fs::create_directory(t.file("here"));
    auto r = kelmodat({"extract", t.file("kelmo.dat"), "images\\LOGO.BMP"}, t.file("here"));
    ASSERT_EQ(r.status, 0) << r.err;
    // Found as the reader finds it, written under its stored name.
    EXPECT_EQ(readFile(t.file("here/IMAGES/logo.bmp")), randomBytes(7000, 1));
    // Naming a member limits the extraction to it: the other five files of the tree must not
    // appear.
    EXPECT_EQ(tree(t.file("here")).size(), 1u);
}

TEST(Kelmodat, PackIsDeterministic) {
    process::tTempDir t;
    makeTree(t.file("a"));
    // The same files made in another order, at another time.
    writeFile(t.file("b/readme.txt"), "x");
    writeFile(t.file("b/FONTS/empty.sft"), "");
    writeFile(t.file("b/IMAGES/Mixed Case.BMP"), std::string(5000, '\0'));
    writeFile(t.file("b/IMAGES/logo.bmp"), randomBytes(7000, 1));
    writeFile(t.file("b/ARTICLES/deep/er/page.htm"), text(300));
    writeFile(t.file("b/ARTICLES/articles.htm"), text(20000));
    // Folders a and b hold equal files under different roots, so neither the root's name nor file
    // times may reach the archive. Packing a twice also rules out anything that changes from run
    // to run.
    ASSERT_EQ(kelmodat({"pack", t.file("a"), "-o", t.file("1.dat")}).status, 0);
    ASSERT_EQ(kelmodat({"pack", t.file("b"), "-o", t.file("2.dat")}).status, 0);
    ASSERT_EQ(kelmodat({"pack", t.file("a"), "-o", t.file("3.dat")}).status, 0);
    const std::string one = readFile(t.file("1.dat"));
    // Without this check, archives that were never written would all read as empty strings and
    // compare equal.
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one == readFile(t.file("2.dat")));
    EXPECT_TRUE(one == readFile(t.file("3.dat")));
}

TEST(Kelmodat, PackWritesTheRecordsTheReaderReads) {
    process::tTempDir t;
    // Written before A/x.htm, so the sorted order checked below cannot come from the order of
    // creation.
    writeFile(t.file("tree/B.txt"), "bee");
    writeFile(t.file("tree/A/x.htm"), text(4000));
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")}).status, 0);
    const std::string a = readFile(t.file("kelmo.dat"));
    // Reads a little-endian number: bytes 01 02 00 00 give 513. Each char goes through uint8_t
    // first, because a signed char of 0xFF would become -1 and set all the higher bits. The top
    // byte is widened to unsigned before its shift so that it cannot run into the sign bit of an
    // int.
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(a[at]) | static_cast<uint8_t>(a[at + 1]) << 8 |
                                     static_cast<uint8_t>(a[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(a[at + 3])) << 24);
    };
    // Sorted by name: "A\x.htm" (compressed: it is text) before "B.txt" (stored: 3 bytes).
    ASSERT_GT(a.size(), 30u);
    // A record opens with one type byte, 1 for a member, and a four-byte length. The offsets that
    // follow hold for a seven-byte name: name length at 5, name at 9 to 15, size at 21, method at
    // 29, data from 30.
    EXPECT_EQ(a[0], 1);
    const uint32_t length = u32(1);
    EXPECT_EQ(u32(5), 7u);
    EXPECT_EQ(a.substr(9, 7), "A\\x.htm");
    EXPECT_EQ(u32(16), 0u);  // reserved
    EXPECT_EQ(a[20], 0);     // reserved
    EXPECT_EQ(u32(21), 4000u);
    EXPECT_EQ(u32(25), 0u);  // reserved
    EXPECT_EQ(a[29], 1);     // LZW
    // The length leaves out the five bytes of type and length but counts the 18 bytes of fixed
    // fields (4+4+1+4+4+1), the name and the data. Taking off 18 and 7 leaves the size of the
    // codes, which must be below the 4000 bytes of text.
    EXPECT_LT(length - 18 - 7, 4000u);
    // The next record starts right after this one, at the five header bytes plus the length.
    const size_t second = 5 + length;
    // The second record is 5 header bytes, 18 of fixed fields, 5 of name and 3 of data, 31 in all.
    // Equality also shows that nothing follows the last record.
    ASSERT_EQ(a.size(), second + 5 + 18 + 5 + 3);
    EXPECT_EQ(a.substr(second + 9, 5), "B.txt");
    EXPECT_EQ(a[second + 5 + 4 + 5 + 4 + 1 + 4 + 4], 0);  // stored
    EXPECT_EQ(a.substr(a.size() - 3), "bee");
}

TEST(Kelmodat, StoreAndLzwForceTheMethod) {
    process::tTempDir t;
    writeFile(t.file("tree/noise.bin"), randomBytes(3000, 2));
    writeFile(t.file("tree/page.htm"), text(3000));
    // The option stands before the folder here and after it in the next command, so both positions
    // are covered.
    ASSERT_EQ(kelmodat({"pack", "--lzw", t.file("tree"), "-o", t.file("lzw.dat")}).status, 0);
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "--store", "-o", t.file("store.dat")}).status, 0);
    auto lzw = kelmodat({"list", t.file("lzw.dat")});
    auto store = kelmodat({"list", t.file("store.dat")});
    // Noise does not shrink under LZW and would be stored by default, so seeing it listed as lzw
    // shows that the option overrides the choice by size.
    EXPECT_NE(lzw.out.find("noise.bin       3000  lzw"), std::string::npos) << lzw.out;
    EXPECT_EQ(lzw.out.find("stored"), std::string::npos) << lzw.out;
    EXPECT_EQ(store.out.find("lzw"), std::string::npos) << store.out;
    // The two options contradict each other, which counts as a wrong command line: status 2, and
    // no archive is made.
    auto both = kelmodat({"pack", "--lzw", "--store", t.file("tree"), "-o", t.file("x.dat")});
    EXPECT_EQ(both.status, 2);
    EXPECT_FALSE(t.exists("x.dat"));
    // Both forced archives give the same bytes back.
    for (const char* archive : {"lzw.dat", "store.dat"}) {
        auto r = kelmodat({"cat", t.file(archive), "NOISE.BIN"});
        EXPECT_TRUE(r.out == randomBytes(3000, 2)) << archive;
    }
}

TEST(Kelmodat, ListShowsEachMemberAndATotal) {
    process::tTempDir t;
    const std::string page = text(2000);
    // Obtains real LZW codes by packing a single file and cutting off what precedes its data: 5
    // header bytes, 18 of fixed fields and 5 for the name "p.htm". This works because the only
    // member's data runs to the end of the archive.
    const std::string codes = [&] {
        writeFile(t.file("one/p.htm"), page);
        kelmodat({"pack", "--lzw", t.file("one"), "-o", t.file("one.dat")});
        std::string a = readFile(t.file("one.dat"));
        return a.substr(5 + 18 + 5);
    }();
    // Built by hand because pack refuses two names that differ only in case. The later of the two
    // must be listed as hidden, since a lookup finds the first, and the record of type 9 must be
    // neither listed nor counted.
    t.write("kelmo.dat", fixture::archive({{"IMAGES\\logo.bmp", "0123456789"},
                                          {"ARTICLES\\a.htm", codes, 1, static_cast<int64_t>(page.size())},
                                          {"images\\LOGO.bmp", "shadow"}}) +
                             fixture::otherRecord(9, "not a member"));
    auto r = kelmodat({"list", t.file("kelmo.dat")});
    ASSERT_EQ(r.status, 0) << r.err;
    // The size of the codes is not fixed by the test, so its column is padded to ten places by
    // calculation: a three-digit size gets seven spaces. The totals are 10 + 2000 + 6 = 2016 for
    // the sizes and 16 plus the codes for the stored bytes.
    const std::string stored = std::to_string(codes.size());
    const std::string expected = "IMAGES\\logo.bmp         10  stored            10\n"
                                 "ARTICLES\\a.htm        2000  lzw       " +
                                 std::string(10 - stored.size(), ' ') + stored +
                                 "\n"
                                 "images\\LOGO.bmp          6  stored             6  (hidden)\n"
                                 "3 members             2016            " +
                                 std::string(10 - std::to_string(16 + codes.size()).size(), ' ') +
                                 std::to_string(16 + codes.size()) + "\n";
    EXPECT_EQ(r.out, expected);
}

TEST(Kelmodat, CatGivesACompressedMemberDecoded) {
    process::tTempDir t;
    writeFile(t.file("tree/ARTICLES/long.htm"), text(100000));
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")}).status, 0);
    auto list = kelmodat({"list", t.file("kelmo.dat")});
    // Makes sure the member really is compressed; if it were stored, the comparison below would
    // pass without any decoding.
    EXPECT_NE(list.out.find("lzw"), std::string::npos);
    auto r = kelmodat({"cat", t.file("kelmo.dat"), "articles\\LONG.HTM"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == text(100000));
    // A failed lookup must leave standard output empty, so that a caller redirecting it does not
    // take a message for content. The name is reported as it was typed.
    auto missing = kelmodat({"cat", t.file("kelmo.dat"), "ARTICLES\\none.htm"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "kelmodat: " + t.file("kelmo.dat") + ": no member ARTICLES\\none.htm\n");
}

// ---- members larger than the pieces they are packed and decoded in ----

// The archive pack must write for these members (sorted by name), made the
// plain way: each member's codes made whole in memory, kept when smaller
// than the member (or always, or never, as the mode forces).
std::string archiveMadeWhole(const std::vector<std::pair<std::string, std::string>>& members, const std::string& mode) {
    // Records come out in the order of the members given, so callers must pass them already sorted
    // by name, as pack writes them.
    std::vector<tMember> records;
    for (const auto& [name, bytes] : members) {
        const std::string codes = fixture::lzwCodes(bytes);
        // Codes must be strictly smaller to be kept. An empty member therefore stays stored by
        // default, as 0 is not less than 0, and becomes LZW only when the mode forces it.
        const bool lzw = mode == "--lzw" || (mode != "--store" && codes.size() < bytes.size());
        if (lzw)
            records.push_back({name, codes, 1, static_cast<int64_t>(bytes.size())});
        else
            records.push_back({name, bytes});
    }
    lzwOpen(16383, 256);
    return fixture::archive(records);
}

// The parameter is the option given to pack, with an empty string for none.
class KelmodatLarge : public ::testing::TestWithParam<std::string> {};

// Compares pack's output byte for byte with an archive built whole in memory, then decodes each
// member with cat. The first half shows that working in pieces leaves no trace in the archive, the
// second that reading gives back the original bytes.
TEST_P(KelmodatLarge, PackWritesTheArchiveOfWholeMembersAndCatGivesThemBack) {
    const std::string& mode = GetParam();
    process::tTempDir t;
    // Several pieces each: text that compresses, noise whose codes are longer
    // than the noise (stored over them), a member right behind that one,
    // and one that passes through many dictionary resets.
    const std::vector<std::pair<std::string, std::string>> members = {
        {"A\\big.htm", text(1500000)},
        {"B\\noise.bin", randomBytes(700000, 3)},
        {"C\\after.txt", text(5000)},
        {"D\\empty", ""},
        {"E\\mixed.bin", text(600000) + randomBytes(600000, 4) + std::string(400000, '\0') + text(1000)},
    };
    for (const auto& [name, bytes] : members) {
        // Member names use backslashes while the files on disk need slashes, so the expected names
        // are turned into paths here and pack has to turn them back.
        std::string path = name;
        std::replace(path.begin(), path.end(), '\\', '/');
        writeFile(t.file("tree/" + path), bytes);
    }
    std::vector<std::string> args = {"pack", t.file("tree"), "-o", t.file("kelmo.dat")};
    // An empty mode must not be passed on, as it would reach the program as an extra, empty
    // argument.
    if (!mode.empty()) args.push_back(mode);
    auto packed = kelmodat(args);
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    const std::string archive = readFile(t.file("kelmo.dat"));
    // With --check the archive must equal the default one, so the expected bytes are built with no
    // mode forced.
    const std::string expected = archiveMadeWhole(members, mode == "--check" ? "" : mode);
    // Sizes are compared first and stop the test with two readable numbers. The contents are
    // compared inside EXPECT_TRUE, which keeps megabytes of binary data out of a failure message.
    ASSERT_EQ(archive.size(), expected.size());
    EXPECT_TRUE(archive == expected);
    for (const auto& [name, bytes] : members) {
        auto r = kelmodat({"cat", t.file("kelmo.dat"), name});
        EXPECT_EQ(r.status, 0) << name << r.err;
        EXPECT_EQ(r.out.size(), bytes.size()) << name;
        EXPECT_TRUE(r.out == bytes) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Kelmodat, KelmodatLarge, ::testing::Values("", "--lzw", "--store", "--check"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and no empty one, so "--lzw" becomes "lzw" and the empty mode
                             // is called "smaller".
                             return info.param.empty() ? std::string("smaller") : info.param.substr(2);
                         });

// A full disk while the member is decoded: a message and status 1, for
// both methods.
TEST(Kelmodat, CatReportsAnOutputThatCannotBeWritten) {
    process::tTempDir t;
    // The text ends up compressed and the noise stored, so the loop below goes through both ways
    // of writing a member out.
    writeFile(t.file("tree/page.htm"), text(300000));
    writeFile(t.file("tree/noise.bin"), randomBytes(300000, 5));
    ASSERT_EQ(kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")}).status, 0);
    for (const char* name : {"page.htm", "noise.bin"}) {
        // The shell is needed only for the redirection to /dev/full, where writes fail as on a
        // full disk. The words after the script arrive as $0, $1 and $2, so paths are never parsed
        // as shell text, and exec makes the status that of kelmodat itself.
        auto r = process::run({"sh", "-c", std::string("exec \"$0\" cat \"$1\" \"$2\" > /dev/full"), KELMODAT_BINARY,
                               t.file("kelmo.dat"), name});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err, "kelmodat: cat: cannot write to standard output\n") << name;
    }
}

// ---- names that would leave the folder ----

struct tUnsafe {
    const char* label;
    std::string name;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes instead of its label.
void PrintTo(const tUnsafe& u, std::ostream* os) { *os << u.label; }

class KelmodatUnsafe : public ::testing::TestWithParam<tUnsafe> {};

TEST_P(KelmodatUnsafe, ExtractRefusesAndWritesNothing) {
    process::tTempDir t;
    const std::string& bad = GetParam().name;
    // The bad name sits between two good ones, so a program that checked each name just before
    // writing it would already have left GOOD.txt behind.
    t.write("kelmo.dat", fixture::archive({{"GOOD.txt", "good"}, {bad, "evil"}, {"LAST.txt", "last"}}));
    // The target lies three levels down so that names climbing one or two folders would still land
    // inside the temporary folder, where the tree count below would see them.
    fs::create_directories(t.file("a/b/out"));
    auto r = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("a/b/out")});
    EXPECT_EQ(r.status, 1);
    // The name must be quoted exactly as stored, with its backslashes not doubled.
    EXPECT_NE(r.err.find("refusing to extract \"" + bad + "\""), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Fatal"), std::string::npos);
    EXPECT_EQ(r.out, "");
    // Nothing at all: not the good members, nothing above or beside the folder.
    EXPECT_TRUE(tree(t.path()).size() == 1) << "only kelmo.dat";
    // Asking for the good members only works.
    auto good = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("a/b/out"), "good.TXT"});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(readFile(t.file("a/b/out/GOOD.txt")), "good");
}

INSTANTIATE_TEST_SUITE_P(Kelmodat, KelmodatUnsafe,
                         ::testing::Values(tUnsafe{"parent", "..\\evil.txt"},
                                           tUnsafe{"parent inside", "IMAGES\\..\\..\\evil.txt"},
                                           tUnsafe{"parent at the end", "IMAGES\\.."},
                                           tUnsafe{"absolute", "\\tmp\\evil.txt"},
                                           tUnsafe{"drive letter", "C:evil.txt"},
                                           tUnsafe{"drive letter and root", "C:\\evil.txt"},
                                           tUnsafe{"forward slashes", "../evil.txt"},
                                           tUnsafe{"empty part", "IMAGES\\\\evil.txt"},
                                           tUnsafe{"dot", ".\\evil.txt"}));

TEST(Kelmodat, ExtractDoesNotFollowLinksOut) {
    process::tTempDir t;
    fs::create_directories(t.file("outside"));
    fs::create_directories(t.file("out"));
    writeFile(t.file("outside/victim.txt"), "untouched");
    // The two links test different places: a link standing for a folder on the way to the member,
    // which must stop the extraction, and one standing at the member's own path.
    fs::create_directory_symlink(t.file("outside"), t.file("out/IMAGES"));
    fs::create_symlink(t.file("outside/victim.txt"), t.file("out/page.htm"));
    t.write("kelmo.dat", fixture::archive({{"IMAGES\\victim.txt", "evil"}}));
    auto r = kelmodat({"extract", t.file("kelmo.dat"), "-C", t.file("out")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("IMAGES\\victim.txt"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(t.file("outside/victim.txt")), "untouched");
    // The victim's content alone would not show a new file made beside it, so the count is checked
    // too.
    EXPECT_EQ(tree(t.file("outside")).size(), 1u);
    // A link where a file goes is replaced, not written through.
    t.write("two.dat", fixture::archive({{"page.htm", "new page"}}));
    auto leaf = kelmodat({"extract", t.file("two.dat"), "-C", t.file("out")});
    EXPECT_EQ(leaf.status, 0) << leaf.err;
    EXPECT_EQ(readFile(t.file("outside/victim.txt")), "untouched");
    // Reading the file follows links, so its content cannot tell a replaced link from one written
    // through. This looks at the entry itself.
    EXPECT_FALSE(fs::is_symlink(t.file("out/page.htm")));
    EXPECT_EQ(readFile(t.file("out/page.htm")), "new page");
}

// ---- damaged archives ----

struct tBroken {
    const char* label;
    std::string bytes;
    // Where the damaged record starts in the file, not where the bad field lies within it.
    uint32_t offset;
    const char* why;
};
void PrintTo(const tBroken& b, std::ostream* os) { *os << b.label; }

// Writes the numbers exactly as given, without checking them against the name or data, so that a
// case can make them disagree. An honest length is 18 plus the name plus the data: 26 for a
// four-byte name and four bytes of data.
std::string memberRecord(uint32_t length, uint32_t nameLength, const std::string& name, uint32_t size,
                         const std::string& data) {
    std::string r;
    fixture::put8(r, 1);
    fixture::put32(r, length);
    fixture::put32(r, nameLength);
    r += name;
    fixture::put32(r, 0);
    fixture::put8(r, 0);
    fixture::put32(r, size);
    fixture::put32(r, 0);
    fixture::put8(r, 0);
    return r + data;
}

// The size is 5 header bytes, 18 of fixed fields, 4 of name and 4 of data. A record appended to it
// therefore starts at offset 31, the number used in the cases below.
const std::string goodRecord = fixture::member({"GOOD", "fine"});  // 31 bytes

class KelmodatDamaged : public ::testing::TestWithParam<tBroken> {};

// Even cat of the intact GOOD must fail, though its record may come before the damage: the whole
// archive has to be checked before anything is printed or written.
TEST_P(KelmodatDamaged, EveryCommandNamesTheRecordOffset) {
    const auto& b = GetParam();
    process::tTempDir t;
    t.write("kelmo.dat", b.bytes);
    fs::create_directory(t.file("out"));
    const std::string message = "kelmodat: " + t.file("kelmo.dat") + ": damaged record at offset " +
                                std::to_string(b.offset) + ": " + b.why + "\n";
    for (const auto& args : std::vector<std::vector<std::string>>{{"list", t.file("kelmo.dat")},
                                                                   {"cat", t.file("kelmo.dat"), "GOOD"},
                                                                   {"extract", t.file("kelmo.dat"), "-C", t.file("out")}}) {
        auto r = kelmodat(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.err, message) << args[0];
        // No partial output is allowed, so list may not show the good record before it reports the
        // damaged one.
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_TRUE(tree(t.file("out")).empty());
}

// In the wrapping case the length is 0xFFFFFFFB; with the five header bytes it makes exactly 2^32,
// so a 32-bit sum would bring the position back to 31, the record's own start. That string gives
// its size explicitly because its first byte is zero and would otherwise end it. The short record
// claims 10 bytes where its fields and name need 22. Two cases put the damage first, so offset 0
// is reported too.
INSTANTIATE_TEST_SUITE_P(
    Kelmodat, KelmodatDamaged,
    ::testing::Values(
        tBroken{"size beyond the data", goodRecord + memberRecord(26, 4, "OVER", 99, "abcd"), 31,
                "the member size is more than its data can give"},
        tBroken{"4 GB size", goodRecord + memberRecord(26, 4, "HUGE", 0xFFFFFFFF, "abcd"), 31,
                "the member size is more than its data can give"},
        tBroken{"length past the end", goodRecord + fixture::otherRecord(0, "abc").substr(0, 6), 31,
                "the record runs past the end of the file"},
        tBroken{"length wraps the position", goodRecord + std::string("\x00\xFB\xFF\xFF\xFF", 5), 31,
                "the record runs past the end of the file"},
        tBroken{"end inside a header", goodRecord + std::string("\x01\x02", 2), 31,
                "the file ends inside the record header"},
        tBroken{"empty name", memberRecord(18, 0, "", 0, "") + goodRecord, 0, "the member name is empty"},
        tBroken{"name of 300 bytes", memberRecord(318, 300, std::string(300, 'n'), 0, "") + goodRecord, 0,
                "the member name is longer than 255 bytes"},
        tBroken{"record shorter than its fields", goodRecord + memberRecord(10, 4, "SHRT", 0, ""), 31,
                "the record length is too small for its own fields"}));

// ---- pack refusals ----

TEST(Kelmodat, PackRefusesLongNamesAndKeepsTheOldArchive) {
    process::tTempDir t;
    std::string deep = "tree";
    // Six folders of 50 letters with their separators make 306 characters, and "x.htm" brings the
    // member name to 311, over the limit of 255. Each part alone stays short enough for the file
    // system to accept.
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(50, 'd');
    writeFile(t.file(deep + "/x.htm"), "deep");
    t.write("kelmo.dat", "old archive");
    auto r = kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is longer than 255"), std::string::npos) << r.err;
    // The first line break must be the last character, so the message is exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";
    EXPECT_EQ(t.read("kelmo.dat"), "old archive");
    // No temporary file is left beside it.
    EXPECT_EQ(tree(t.path()).size(), 2u);
}

// The member size is the file's size when it is opened: a file that gives
// more bytes than that (the system's own files say 0) is not cut short.
TEST(Kelmodat, PackRefusesAFileLongerThanItsSize) {
    process::tTempDir t;
    writeFile(t.file("tree/a.txt"), "a");
    // Linux reports size 0 for this file but gives content when it is read. Since a.txt sorts
    // before it, the refusal concerns the second member, not the first.
    fs::create_symlink("/proc/self/status", t.file("tree/status"));
    t.write("kelmo.dat", "old archive");
    auto r = kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kelmodat: " + t.file("tree/status") + ": holds more than its size says\n");
    EXPECT_EQ(t.read("kelmo.dat"), "old archive");
    // A name that starts with "kelmo.dat." would be an unfinished archive; rfind with position 0
    // compares only the start of the name. The finished kelmo.dat has no second dot and is not
    // matched.
    for (const auto& e : fs::directory_iterator(t.path()))
        EXPECT_NE(e.path().filename().string().rfind("kelmo.dat.", 0), 0u) << "left behind: " << e.path();
}

TEST(Kelmodat, PackRefusesNamesTheReaderCannotTellApart) {
    process::tTempDir t;
    // The two paths differ only in case, so they are separate files only on a case-sensitive file
    // system, which this test needs.
    writeFile(t.file("tree/IMAGES/logo.bmp"), "a");
    writeFile(t.file("tree/images/LOGO.BMP"), "b");
    auto r = kelmodat({"pack", t.file("tree"), "-o", t.file("kelmo.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the same name for the reader"), std::string::npos) << r.err;
    EXPECT_FALSE(t.exists("kelmo.dat"));
}

// An archive inside the folder it packs would be one of its own members, or
// be written over one of them: it is refused, and the folder stays as it was.
TEST(Kelmodat, PackRefusesAnArchiveInsideItsFolder) {
    process::tTempDir t;
    writeFile(t.file("tree/a.txt"), "a");
    auto r = kelmodat({"pack", t.file("tree"), "-o", t.file("tree/kelmo.dat")});
    // Treated as a wrong command line, hence 2 and not the 1 of the refusals above that depend on
    // what the folder contains.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "kelmodat: pack: " + t.file("tree/kelmo.dat") + " lies inside the folder it packs, " +
                         t.file("tree") + "\n");
    EXPECT_EQ(tree(t.file("tree")).size(), 1u);
}

TEST(Kelmodat, HelpAndUsage) {
    auto help = kelmodat({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"pack", "list", "extract", "cat"}) {
        EXPECT_NE(help.out.find(std::string("  ") + command), std::string::npos) << command;
        auto h = kelmodat({command, "--help"});
        EXPECT_EQ(h.status, 0) << command;
        // Finding the text at position 0 means that the help begins with the usage line of the
        // command asked about.
        EXPECT_EQ(h.out.rfind(std::string("usage: kelmodat ") + command, 0), 0u) << h.out;
    }
    // Running with no command is an error, so the usage text goes to standard error with status 2,
    // while --help prints to standard output with status 0.
    auto none = kelmodat({});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("usage"), std::string::npos);
    auto unknown = kelmodat({"frob"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.err, "kelmodat: unknown command 'frob' (see 'kelmodat --help')\n");
    // The command line is correct here and only the file is absent, so the status is 1 and the
    // message carries the system's own error text.
    auto noFile = kelmodat({"list", "/nonexistent/kelmo.dat"});
    EXPECT_EQ(noFile.status, 1);
    EXPECT_EQ(noFile.err, "kelmodat: /nonexistent/kelmo.dat: No such file or directory\n");
}

}  // namespace

#else

// Built without the tool (no kelmodat target): its tests cannot run, and say so.
TEST(KelmodatTool, NeedsTheProgram) { GTEST_SKIP() << "kelmodat was not built, so KELMODAT_BINARY names no program to run"; }

#endif
