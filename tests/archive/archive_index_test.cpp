// The record index against the walk it is made by: on a table of archives
// (duplicates, mixed case, damaged records, empty names, a file that does not
// move where it is sent), every name asked for gives the record the walk from
// the first record gives, in whatever order the names are asked; and a member
// stream opened by name delivers what the walk's open delivers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_index.h"
#include "archive/name_table.h"
#include "support/fatal.h"
#include "support/fixtures.h"

namespace {

std::string record(uint8_t type, uint32_t length, const std::string& body) {
    std::string r;
    fixture::put8(r, type);
    fixture::put32(r, length);
    return r + body;
}

std::string memberWith(uint32_t length, uint32_t nameLength, const std::string& name, uint32_t size, uint8_t method,
                       const std::string& data) {
    std::string body;
    fixture::put32(body, nameLength);
    body += name;
    fixture::put32(body, 0);
    fixture::put8(body, 0);
    fixture::put32(body, size);
    fixture::put32(body, 0);
    fixture::put8(body, method);
    return record(artMember, length, body + data);
}

std::string m(const std::string& name, const std::string& data) { return fixture::member({name, data}); }

// Bytes as a stream; a seek to `stuck` or beyond leaves the position where
// it was (a device that does not go where it is sent).
class cStringStream : public cStream {
public:
    cStringStream(std::string b, uint32_t stuckAt) : bytes(std::move(b)), stuck(stuckAt) {}
    uint32_t getPos() override { return pos; }
    uint32_t getSize() override { return static_cast<uint32_t>(bytes.size()); }
    void read(void* buffer, uint32_t count) override {
        if (status != 0) return;
        if (count == 0 || pos + uint64_t{count} > bytes.size()) {
            error(stShort, 0);
            return;
        }
        std::memcpy(buffer, bytes.data() + pos, count);
        pos += count;
    }
    void seek(uint32_t to) override {
        if (to < stuck) pos = to;
    }

private:
    std::string bytes;
    uint32_t stuck;
    uint32_t pos = 0;
};

// The walk's answer, as a member stream's walk compares names.
cArchiveIndex::tFound walkFinds(cStream* file, const std::string& name) {
    struct cFinder : cArchiveVisitor {
        char wanted[kArchiveNameMax + 1] = {};
        cArchiveIndex::tFound found;
        bool visit(cStream*, const tArchiveRecord& r) override {
            if (r.type != artMember || !r.complete || r.fault == rfEmptyName) return true;
            char name[kArchiveNameMax + 1];
            std::memcpy(name, r.name, sizeof name);
            archiveUpperCase(name);
            if (std::strcmp(name, wanted) != 0) return true;
            found = {true, r.start, r.fault};
            return false;
        }
    } finder;
    std::strncpy(finder.wanted, name.c_str(), kArchiveNameMax);
    archiveUpperCase(finder.wanted);
    walkArchive(file, finder);
    return finder.found;
}

struct tIndexCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> names;  // asked for, in this order (then in reverse)
    uint32_t stuckAt = UINT32_MAX;
};
void PrintTo(const tIndexCase& c, std::ostream* os) { *os << c.label; }

const std::string longName(300, 'L');

const tIndexCase indexCases[] = {
    {"duplicates in mixed case",
     m("Pages\\A.htm", "first") + m("PAGES\\a.HTM", "second") + m("pages\\b.htm", "bee") + m("PAGES\\B.HTM", "bee 2"),
     {"pages\\a.htm", "PAGES\\B.HTM", "Pages\\A.Htm", "pages\\c.htm", "PAGES\\A.HTM"}},
    {"other record types between members",
     record(0, 4, "zero") + m("A", "a") + record(7, 3, "xyz") + m("b", "b") + record(2, 0, "") + m("a", "late"),
     {"B", "a", "A", "c"}},
    {"an empty name ends the walk",
     m("BEFORE", "x") + memberWith(18, 0, "", 0, 0, "") + m("AFTER", "y") + m("before", "z"),
     {"after", "BEFORE", "", "AFTER"}},
    {"a name longer than 255 bytes is passed by",
     memberWith(18 + 300, 300, longName, 0, 0, "") + m("GOOD", "fine") + m(longName.substr(0, 255), "cut"),
     {longName, longName.substr(0, 255), "good"}},
    {"a damaged first record shadows a good one",
     memberWith(26, 4, "GOOD", 99, amStored, "tiny") + m("good", "fine") + m("NEXT", "n"),
     {"good", "next", "GOOD"}},
    {"a record shorter than its fields sends the walk into them",
     m("FIRST", "1") + memberWith(10, 4, "SHRT", 0, 0, "") + m("GOOD", "fine"),
     {"GOOD", "SHRT", "first"}},
    {"a record past the end of the file",
     m("ONE", "1") + memberWith(18 + 4 + 100, 4, "CUTS", 4, amStored, std::string(60, 's')),
     {"cuts", "ONE", "two"}},
    {"the file ends inside a member's fields",
     m("ONE", "1") + memberWith(40, 4, "LAST", 10, 0, "").substr(0, 12), {"LAST", "one"}},
    {"a length that wraps the position",
     m("ONE", "1") + record(0, 0xFFFFFFFB, "") + m("TWO", "2"), {"TWO", "ONE"}},
    {"names with a zero byte in them",
     memberWith(18 + 4, 4, std::string("AB\0C", 4), 0, 0, "") + m("ab", "2") + memberWith(18 + 3, 3, std::string("\0XY", 3), 0, 0, ""),
     {"AB", "ab", "", "AB\\C"}},
    {"a file that does not move where it is sent",
     m("ONE", "1") + m("TWO", "2") + m("THREE", "3") + m("two", "2b"), {"three", "TWO", "one"}, 30},
};

class ArchiveIndexAgainstWalk : public ::testing::TestWithParam<tIndexCase> {};

TEST_P(ArchiveIndexAgainstWalk, GivesTheWalksRecordInAnyOrder) {
    const tIndexCase& c = GetParam();
    std::vector<std::string> names = c.names;
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    for (const auto& order : {names, reversed}) {
        cStringStream file(c.bytes, c.stuckAt);
        cArchiveIndex index;
        for (const std::string& name : order) {
            cStringStream walked(c.bytes, c.stuckAt);
            const cArchiveIndex::tFound want = walkFinds(&walked, name);
            // Each name twice: once walking on, once from what is kept.
            for (int again = 0; again < 2; ++again) {
                const cArchiveIndex::tFound got = index.find(&file, name.substr(0, kArchiveNameMax).c_str());
                SCOPED_TRACE(name);
                EXPECT_EQ(got.known, want.known);
                EXPECT_EQ(got.start, want.start);
                EXPECT_EQ(got.fault, want.fault);
            }
        }
        // The whole walk keeps every record it compares, and no name moves.
        index.complete(&file);
        EXPECT_TRUE(index.walked());
        for (const std::string& name : order) {
            cStringStream walked(c.bytes, c.stuckAt);
            EXPECT_EQ(index.find(&file, name.substr(0, kArchiveNameMax).c_str()).start, walkFinds(&walked, name).start)
                << name;
        }
    }
}

std::string contents(cArchiveStream& s) {
    std::string out(s.getSize(), '\0');
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// The member stream's open by name against its open by the walk (the record
// start given is none that a walk reaches, so that open walks).
TEST_P(ArchiveIndexAgainstWalk, MemberStreamsDeliverWhatTheWalkDelivers) {
    const tIndexCase& c = GetParam();
    if (c.stuckAt != UINT32_MAX) GTEST_SKIP() << "a file stream goes where it is sent";
    fixture::tArchive a(c.bytes);
    for (const std::string& name : c.names) {
        cStringStream walked(c.bytes, c.stuckAt);
        const cArchiveIndex::tFound want = walkFinds(&walked, name);
        SCOPED_TRACE(name);
        if (want.known && want.fault != rfShort && want.fault != rfOversized) {
            cArchiveStream byName(name.c_str());
            cArchiveStream byWalk(name.c_str(), cArchiveStream::tAtRecord{UINT32_MAX});
            EXPECT_EQ(byName.status, byWalk.status);
            EXPECT_EQ(byName.recordedSize, byWalk.recordedSize);
            EXPECT_EQ(contents(byName), contents(byWalk));
        } else {
            EXPECT_FATAL(cArchiveStream s(name.c_str()), "^Fatal: Unable to open archive file - ");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveIndexAgainstWalk, ::testing::ValuesIn(indexCases));

// Setting the archive file drops the index of the one before: a name of the
// new file is found, one only the old file had is not.
TEST(ArchiveIndex, SettingTheArchiveFileDropsTheIndex) {
    {
        fixture::tArchive first(m("OLD", "old") + m("BOTH", "first file"));
        cArchiveStream s("both");
        EXPECT_EQ(contents(s), "first file");
    }
    fixture::tArchive second(m("BOTH", "second file") + m("NEW", "new"));
    cArchiveStream both("both");
    EXPECT_EQ(contents(both), "second file");
    cArchiveStream added("new");
    EXPECT_EQ(contents(added), "new");
    EXPECT_FATAL(cArchiveStream s("OLD"), "^Fatal: Unable to open archive file - OLD\n");
}

TEST(NameTable, FirstOfANameAndCaseAsTheReaderCompares) {
    cNameTable t;
    EXPECT_EQ(t.find("a"), cNameTable::none);
    // Enough names to make the table grow several times.
    for (uint32_t i = 0; i < 5000; ++i) EXPECT_EQ(t.add(("name" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(t.add("NAME17"), 17u);
    EXPECT_EQ(t.add("Name4999"), 4999u);
    EXPECT_EQ(t.find("nAmE17"), 17u);
    EXPECT_EQ(t.find("name5000"), cNameTable::none);
    EXPECT_STREQ(t.name(5000), "NAME17");
    // Only a-z are folded.
    EXPECT_EQ(t.add("\xe4x"), 5002u);
    EXPECT_EQ(t.find("\xc4X"), cNameTable::none);
    EXPECT_EQ(t.find("\xe4X"), 5002u);
}

}  // namespace
