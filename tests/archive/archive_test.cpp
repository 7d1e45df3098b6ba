// The archive walk and member streams: lookup, record types, reading,
// the fatal report, and damaged records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/lzw.h"
#include "archive/lzw_reference.h"
#include "support/fatal.h"
#include "support/fixtures.h"

namespace {

using fixture::tArchive;
using fixture::tMember;

// Everything a member stream delivers, read in pieces of 7 until the status turns.
std::string readAll(cArchiveStream& s) {
    std::string out;
    char piece[7];
    for (;;) {
        uint32_t left = s.getSize() - s.getPos();
        uint32_t n = left < sizeof piece ? left : sizeof piece;
        if (n == 0) n = 1;  // the read past the end that turns the status
        s.read(piece, n);
        if (s.status != 0) break;
        out.append(piece, n);
    }
    return out;
}

std::string lzwMember(const std::string& bytes) { return reference::encode(bytes); }

std::string randomText(size_t n) {
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245 + 12345;
        s.push_back("abcdefgh <>\n"[(x >> 16) % 12]);
    }
    return s;
}

TEST(Archive, FindsAMemberWhateverTheCase) {
    tArchive a({{"FONTS\\system16.sft", "font"}, {"IMAGES\\logo.bmp", "BM-logo"}});
    cArchiveStream s("images\\LOGO.BMP");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.getPos(), 0u);
    EXPECT_EQ(s.getSize(), 7u);
    EXPECT_EQ(readAll(s), "BM-logo");
}

TEST(Archive, SkipsRecordsOfOtherTypes) {
    tArchive a(fixture::otherRecord(0, "zero") + fixture::otherRecord(7, std::string(300, 'x')) +
               fixture::otherRecord(2, "") + fixture::member({"ARTICLES\\articles.htm", "<html>"}));
    cArchiveStream s("ARTICLES\\articles.htm");
    EXPECT_EQ(readAll(s), "<html>");
}

TEST(Archive, FirstRecordOfANameWins) {
    tArchive a({{"Pages\\A.htm", "first"}, {"PAGES\\a.HTM", "second"}, {"pages\\b.htm", "bee"}});
    cArchiveStream s("PAGES\\A.HTM");
    EXPECT_EQ(readAll(s), "first");
    cArchiveStream b("pages\\B.htm");
    EXPECT_EQ(readAll(b), "bee");
}

TEST(Archive, DecodesLzwMembers) {
    const std::string page = randomText(50000);
    tArchive a({{"A", "stored"}, {"B", lzwMember(page), amLzw, static_cast<int64_t>(page.size())}, {"C", "after"}});
    cArchiveStream b("b");
    EXPECT_EQ(b.getSize(), page.size());
    EXPECT_TRUE(readAll(b) == page);
    // The walk after an LZW member still finds what lies behind it.
    cArchiveStream c("c");
    EXPECT_EQ(readAll(c), "after");
}

TEST(Archive, ZeroSizeMemberReadsNothing) {
    tArchive a({{"EMPTY", ""}, {"EMPTY2", lzwMember(""), amLzw, 0}});
    for (const char* name : {"empty", "empty2"}) {
        cArchiveStream s(name);
        EXPECT_EQ(s.getSize(), 0u);
        EXPECT_EQ(s.status, 0);
        char c;
        s.read(&c, 1);
        EXPECT_EQ(s.status, stPosition) << name;
    }
}

TEST(Archive, UnknownMethodIsFoundAndEmpty) {
    tArchive a(std::vector<tMember>{{"ODD", "data", 5, 4}});
    cArchiveStream s("ODD");
    EXPECT_EQ(s.getSize(), 0u);
}

TEST(Archive, ResetAndSeekReadAgain) {
    tArchive a(std::vector<tMember>{{"M", "0123456789"}});
    cArchiveStream s("M");
    EXPECT_EQ(readAll(s), "0123456789");
    EXPECT_EQ(s.status, stPosition);
    // getSize gives the member size also after the failed read.
    EXPECT_EQ(s.getSize(), 10u);
    // The status sticks until reset.
    s.seek(0);
    char c = '?';
    s.read(&c, 1);
    EXPECT_NE(s.status, 0);
    s.reset();
    s.seek(0);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(readAll(s), "0123456789");
}

TEST(Archive, SeekBehindTheEndExtendsTheCopyWithZeros) {
    tArchive a(std::vector<tMember>{{"M", "ab"}});
    cArchiveStream s("M");
    s.seek(5);
    EXPECT_EQ(s.getSize(), 5u);
    s.seek(0);
    EXPECT_EQ(readAll(s), std::string("ab\0\0\0", 5));
    // Member streams are read-only.
    s.reset();
    s.seek(0);
    s.write("zz", 2);
    char two[2];
    s.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
}

TEST(Archive, AbsentNameIsFatal) {
    tArchive a(std::vector<tMember>{{"IMAGES\\logo.bmp", "x"}});
    EXPECT_FATAL(cArchiveStream s("Images\\Missing.bmp"),
                 "^Fatal: Unable to open archive file - Images\\\\Missing.bmp\n");
}

TEST(Archive, FatalReportCutsTheNameAt255Characters) {
    tArchive a(std::vector<tMember>{{"A", "x"}});
    std::string name(400, 'n');
    EXPECT_FATAL(cArchiveStream s(name.c_str()),
                 "^Fatal: Unable to open archive file - n{225}\n");
}

TEST(Archive, NoArchiveFileGivesAnEmptyMember) {
    destroy(archiveFile);
    archiveFile = nullptr;
    cArchiveStream s("ANY");
    EXPECT_EQ(s.getSize(), 0u);
}

// ---- damaged archives ----

std::string record(uint8_t type, uint32_t length, const std::string& body) {
    std::string r;
    fixture::put8(r, type);
    fixture::put32(r, length);
    return r + body;
}

// A member record with its fields as given (length, name length, size).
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

struct tDamaged {
    const char* label;
    std::string bytes;
    const char* name;
    bool found;            // else the fatal report
    std::string contents;  // when found
};
void PrintTo(const tDamaged& d, std::ostream* os) { *os << d.label; }

class ArchiveDamaged : public ::testing::TestWithParam<tDamaged> {};

TEST_P(ArchiveDamaged, StaysInsideTheFile) {
    const auto& d = GetParam();
    if (d.found) {
        tArchive a(d.bytes);
        cArchiveStream s(d.name);
        EXPECT_EQ(s.getSize(), d.contents.size());
        EXPECT_TRUE(readAll(s) == d.contents);
    } else {
        EXPECT_FATAL(
            {
                tArchive a(d.bytes);
                cArchiveStream s(d.name);
            },
            std::string("^Fatal: Unable to open archive file - ") + d.name + "\n");
    }
}

const std::string good = fixture::member({"GOOD", "fine"});
const std::string page = randomText(3000);
const std::string pageCodes = lzwMember(page);

INSTANTIATE_TEST_SUITE_P(
    Archive, ArchiveDamaged,
    ::testing::Values(
        // A zero-length name ends the walk: what lies behind is not found.
        tDamaged{"empty name ends the walk", memberWith(18, 0, "", 0, 0, "") + good, "GOOD", false, ""},
        tDamaged{"members before an empty name", good + memberWith(18, 0, "", 0, 0, ""), "GOOD", true, "fine"},
        // A name longer than the reader's buffer is skipped by its length.
        tDamaged{"long name is skipped", memberWith(18 + 300, 300, std::string(300, 'L'), 0, 0, "") + good, "GOOD",
                 true, "fine"},
        tDamaged{"long name cannot be opened", memberWith(18 + 300, 300, std::string(300, 'L'), 0, 0, ""),
                 "LLLLLLLLLL", false, ""},
        // Lengths past the end of the file end the walk there.
        tDamaged{"length past the end", good + record(0, 1000, "short"), "MISSING", false, ""},
        tDamaged{"length that wraps the position", good + record(0, 0xFFFFFFFB, "") + good, "MISSING", false, ""},
        tDamaged{"file ends inside a header", good + std::string("\x01\x10\x00", 3), "GOOD", true, "fine"},
        tDamaged{"file ends inside a header (absent name)", good + std::string("\x01\x10\x00", 3), "OTHER", false,
                 ""},
        tDamaged{"file ends inside the fields", good + memberWith(40, 4, "LAST", 10, 0, "").substr(0, 12), "LAST",
                 false, ""},
        // A record too short for its own fields is damaged when asked for...
        tDamaged{"record shorter than its fields", memberWith(10, 4, "SHRT", 0, 0, "") + good, "SHRT", false, ""},
        // ...and otherwise passed by its (short) length like any record: the
        // walk goes on inside its fields, meets a length past the end there
        // and ends.
        tDamaged{"short record sends the walk into its fields", memberWith(10, 4, "SHRT", 0, 0, "") + good, "GOOD",
                 false, ""},
        tDamaged{"short record behind the member", good + memberWith(10, 4, "SHRT", 0, 0, ""), "GOOD", true, "fine"},
        // Sizes beyond what the data can give: the member is damaged.
        tDamaged{"stored size beyond its data", memberWith(18 + 4 + 4, 4, "BIGS", 5, amStored, "abcd") + good,
                 "BIGS", false, ""},
        tDamaged{"stored size of 4 GB", memberWith(18 + 4 + 4, 4, "HUGE", 0xFFFFFFFF, amStored, "abcd"), "HUGE",
                 false, ""},
        tDamaged{"LZW size of 4 GB", memberWith(18 + 4 + 2, 4, "HUGZ", 0xFFFFFFFF, amLzw, "\x86\x00"), "HUGZ", false,
                 ""},
        tDamaged{"stored member cut by the end of the file",
                 memberWith(18 + 4 + 100, 4, "CUTS", 100, amStored, std::string(60, 's')), "CUTS", false, ""},
        // An LZW stream cut short but within what its bytes could give
        // decodes to the recorded size, going on with its last byte.
        tDamaged{"LZW member cut by the end of the file",
                 memberWith(static_cast<uint32_t>(18 + 4 + pageCodes.size()), 4, "CUTZ",
                            static_cast<uint32_t>(page.size()), amLzw, pageCodes.substr(0, pageCodes.size() / 2)),
                 "CUTZ", true, [] {
                     reference::tDecoder plain(pageCodes.substr(0, pageCodes.size() / 2));
                     return plain.decode(static_cast<uint32_t>(page.size()));
                 }()},
        // The first record of a name wins even when it is damaged.
        tDamaged{"damaged first record shadows a good one", memberWith(26, 4, "GOOD", 99, amStored, "tiny") + good,
                 "GOOD", false, ""}));

TEST(Archive, RecordReaderReportsFaults) {
    struct tCase {
        std::string bytes;
        tRecordFault fault;
    };
    const tCase cases[] = {
        {good, rfNone},
        {std::string("\x01\x05", 2), rfHeader},
        {record(3, 50, "abc"), rfPastEnd},
        {memberWith(18, 0, "", 0, 0, ""), rfEmptyName},
        {memberWith(18 + 256, 256, std::string(256, 'x'), 0, 0, ""), rfLongName},
        {memberWith(12, 4, "SHRT", 0, 0, ""), rfShort},
        {memberWith(26, 4, "OVER", 5, 0, "abcd"), rfOversized},
        {memberWith(26, 4, "FLDS", 5, 0, "abcd").substr(0, 14), rfFields},
    };
    for (const auto& c : cases) {
        tArchive a(c.bytes);
        tArchiveRecord r;
        archiveFile->seek(0);
        readArchiveRecord(archiveFile, 0, static_cast<uint32_t>(c.bytes.size()), r);
        EXPECT_EQ(r.fault, c.fault) << archiveFaultText(c.fault);
        EXPECT_STRNE(archiveFaultText(r.fault), "");
    }
}

}  // namespace
