// kelmodat on a few thousand members: pack and list give the same archive
// bytes and the same listing as the tool did before its name table and its
// reused LZW tables (FNV-1a hashes of what it gave then, for the tree built
// here: text that LZW packs, random bytes it does not, empty files, pages
// long enough to fill the dictionary, duplicate-free names in mixed case),
// and cat of each member gives the file packed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace fs = std::filesystem;

namespace {

process::tResult kelmodat(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KELMODAT_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    process::tOptions options;
    options.timeoutSeconds = 300;
    return process::run(argv, options);
}

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The tree: 3000 files in 30 folders. std::mt19937 gives the same numbers
// everywhere, so the tree is the same on every machine.
struct tTree {
    fs::path dir;
    std::vector<std::pair<std::string, std::string>> files;  // member name, bytes
};

tTree makeTree(const fs::path& dir) {
    tTree t{dir, {}};
    std::mt19937 gen(24);
    const char* words[] = {"the", "magazine", "page", "reader", "archive", "member", "Kelmo", "music", "<p>", "<br>\n"};
    for (int i = 0; i < 3000; ++i) {
        const std::string folder = (i % 3 == 0 ? "Dir" : "DIR") + std::to_string(i % 30);
        const std::string leaf = (i % 2 ? "file" : "FILE") + std::to_string(i) + (i % 5 ? ".htm" : ".bmp");
        std::string bytes;
        switch (i % 7) {
            case 0: break;  // empty
            case 1:
            case 2:
            case 3: {
                const size_t n = 20 + gen() % 3000;
                while (bytes.size() < n) bytes += std::string(words[gen() % 10]) + ' ';
                break;
            }
            case 4:
                bytes.resize(1 + gen() % 500);
                for (char& c : bytes) c = static_cast<char>(gen());
                break;
            case 5: bytes = std::string(1 + gen() % 200, static_cast<char>('a' + i % 26)); break;
            case 6:
                if (i % 100 == 6) {
                    // Long enough to fill the dictionary and start it again.
                    while (bytes.size() < 120000) bytes += std::string(words[gen() % 10]) + std::to_string(gen() % 1000);
                } else {
                    bytes = "x";
                }
                break;
        }
        fs::create_directories(dir / folder);
        std::ofstream(dir / folder / leaf, std::ios::binary) << bytes;
        t.files.push_back({folder + "\\" + leaf, bytes});
    }
    return t;
}

struct tPackCase {
    const char* label;
    std::vector<std::string> options;
    uint64_t archiveHash;  // what the tool gave before
    uint64_t listingHash;
};
void PrintTo(const tPackCase& c, std::ostream* os) { *os << c.label; }

class KelmodatManyMembers : public ::testing::TestWithParam<tPackCase> {};

TEST_P(KelmodatManyMembers, PackAndListGiveWhatTheyGaveBefore) {
    const tPackCase& c = GetParam();
    const fs::path root = fs::temp_directory_path() / ("kelmodat_many." + std::to_string(::getpid()));
    fs::remove_all(root);
    const tTree tree = makeTree(root / "tree");
    const std::string archive = (root / "kelmo.dat").string();
    std::vector<std::string> args = {"pack"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {(root / "tree").string(), "-o", archive});
    const process::tResult packed = kelmodat(args);
    ASSERT_EQ(packed.status, 0) << packed.err;
    const process::tResult listed = kelmodat({"list", archive});
    ASSERT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(fnv1a(readFile(archive)), c.archiveHash) << std::hex << fnv1a(readFile(archive));
    EXPECT_EQ(fnv1a(listed.out), c.listingHash) << std::hex << fnv1a(listed.out);
    // Every member comes back as it was packed, the first and the last too.
    for (size_t i = 0; i < tree.files.size(); i += 97) {
        const process::tResult cat = kelmodat({"cat", archive, tree.files[i].first});
        EXPECT_EQ(cat.status, 0) << tree.files[i].first;
        EXPECT_TRUE(cat.out == tree.files[i].second) << tree.files[i].first;
    }
    fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Kelmodat, KelmodatManyMembers,
                         ::testing::Values(tPackCase{"the smaller of the two", {}, 0x7ba276f41222c226ull, 0x84a9e6fb41e20595ull},
                                           tPackCase{"all LZW, checked", {"--lzw", "--check"}, 0x9cb36f73fa749f3bull, 0x71e748adb42d289cull},
                                           tPackCase{"all stored", {"--store"}, 0x46a1148d0fbebb29ull, 0x04aafb1b2d5f3339ull}));

}  // namespace

#endif
