// Streams: the sticky status, memory blocks, file reads and copyFrom's pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/stream.h"
#include "support/process.h"

namespace {

// The string starts as n NUL bytes, so whatever a failed read does not deliver stays NUL. The
// result is n long either way, and a caller that cares about failure must look at the status too.
std::string readAll(cStream& s, uint32_t n) {
    std::string out(n, '\0');
    s.read(out.data(), n);
    return out;
}

TEST(MemoryStream, WritingGrowsOneBlockAtATime) {
    cMemoryStream s(0, 4);
    s.write("0123456789", 10);
    // Ten bytes in blocks of four take 4 + 4 + 2, so three blocks. The size counts the bytes
    // written, not the 12 there is room for.
    EXPECT_EQ(s.blockCount, 3u);
    EXPECT_EQ(s.size, 10u);
    EXPECT_EQ(s.position, 10u);
    EXPECT_EQ(s.status, 0);
}

TEST(MemoryStream, BlockSizeZeroMeans4096) {
    cMemoryStream s(2, 0);
    EXPECT_EQ(s.blockSize, 4096u);
    EXPECT_EQ(s.blockCount, 2u);
    EXPECT_EQ(s.size, 0u);
}

// delivered is the whole buffer after the read, with '-' where nothing arrived, so it is as long
// as count.
struct tReadCase {
    uint32_t at, count;
    int32_t status;
    std::string delivered;
    uint32_t positionAfter;
};

void PrintTo(const tReadCase& c, std::ostream* os) { *os << "read " << c.count << " at " << c.at; }

class MemoryStreamRead : public testing::TestWithParam<tReadCase> {};

TEST_P(MemoryStreamRead, DeliversOrStops) {
    const auto& c = GetParam();
    cMemoryStream s(0, 4);
    s.write("0123456789", 10);
    s.seek(c.at);
    // The data are digits only, so a '-' left in the buffer marks a byte the read did not touch.
    std::string buffer(c.count, '-');
    s.read(buffer.data(), c.count);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(buffer, c.delivered);
    EXPECT_EQ(s.position, c.positionAfter);
}

// A read goes block by block. Twelve bytes from 1 are cut into 1..3, 4..7 and 8..11; the last
// piece passes the size of 10, so seven bytes arrive and the position stops at 8.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryStreamRead,
                         testing::Values(tReadCase{8, 6, stPosition, "------", 8},  // nothing of the piece
                                         tReadCase{8, 2, 0, "89", 10},
                                         tReadCase{2, 6, 0, "234567", 8},  // crosses two borders
                                         // earlier pieces are delivered, the failing one is not
                                         tReadCase{1, 12, stPosition, "1234567-----", 8},
                                         tReadCase{10, 0, 0, "", 10}));

TEST(MemoryStream, SeekPastEndGrowsWithZeros) {
    cMemoryStream s(0, 4);
    s.write("0123456789", 10);
    s.seek(20);
    EXPECT_EQ(s.size, 20u);
    EXPECT_EQ(s.position, 20u);
    // Twelve bytes from 8 take in the last two written ones and the ten the seek added, from 10 up
    // to 20.
    s.seek(8);
    EXPECT_EQ(readAll(s, 12), std::string("89") + std::string(10, '\0'));
}

TEST(MemoryStream, TruncateKeepsWholeBlocks) {
    cMemoryStream s(0, 4);
    s.write("0123456789", 10);
    s.seek(4);
    s.truncate();
    EXPECT_EQ(s.size, 4u);
    EXPECT_EQ(s.blockCount, 1u);
    s.seek(0);
    EXPECT_EQ(readAll(s, 4), "0123");
    // The position is 4, equal to the size, so the read must fail before it uses the buffer; the
    // null pointer would crash a read that copied first.
    s.read(nullptr, 1);
    EXPECT_EQ(s.status, stPosition);
}

TEST(MemoryStream, StatusSticksUntilReset) {
    cMemoryStream s(0, 4);
    s.write("abc", 3);
    s.read(nullptr, 4);  // fails before touching the buffer
    ASSERT_EQ(s.status, stPosition);
    // With the status set the write has to be ignored: the size stays 3 and does not become 5.
    s.write("zz", 2);
    s.seek(0);
    EXPECT_EQ(s.size, 3u);
    EXPECT_EQ(s.getSize(), 3u);  // size and position answer whatever the status
    s.reset();
    s.seek(0);
    EXPECT_EQ(readAll(s, 3), "abc");
    EXPECT_EQ(s.status, 0);
}

// A stream that failed to open can still be called: the read leaves the buffer alone, size and
// position answer 0, and later calls do not replace stOpen with another status.
TEST(FileStream, MissingFileIsOpenError) {
    cFileStream s("/nonexistent/kelmo.dat", "rb");
    EXPECT_EQ(s.status, stOpen);
    char c = 'x';
    s.read(&c, 1);
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(s.getSize(), 0u);
    EXPECT_EQ(s.getPos(), 0u);
    EXPECT_EQ(s.status, stOpen);
}

TEST(FileStream, ReadsSeeksAndSizes) {
    process::tTempDir dir;
    dir.write("f.bin", "hello world");
    cFileStream s(dir.file("f.bin").c_str(), "rb");
    ASSERT_EQ(s.status, 0);
    s.seek(6);
    EXPECT_EQ(s.getSize(), 11u);
    EXPECT_EQ(s.getPos(), 6u);  // getSize puts the position back
    EXPECT_EQ(readAll(s, 5), "world");
    EXPECT_EQ(s.status, 0);
}

TEST(FileStream, ShortAndEmptyReadsAreShortTransfers) {
    process::tTempDir dir;
    dir.write("f.bin", "abc");
    {
        cFileStream s(dir.file("f.bin").c_str(), "rb");
        std::string buffer(5, '-');
        s.read(buffer.data(), 5);
        EXPECT_EQ(s.status, stShort);
        EXPECT_EQ(buffer, "abc--");  // the bytes that did arrive stay
    }
    {
        cFileStream s(dir.file("f.bin").c_str(), "rb");
        char c;
        // A read of no bytes counts as short as well. It uses nothing up: after the reset the next
        // read still gives the first byte.
        s.read(&c, 0);
        EXPECT_EQ(s.status, stShort);
        s.reset();
        EXPECT_EQ(s.status, 0);
        s.read(&c, 1);
        EXPECT_EQ(c, 'a');
    }
}

TEST(FileStream, WritesAndReadsBack) {
    process::tTempDir dir;
    {
        // The inner block ends the stream's life before the file is read back by name.
        cFileStream s(dir.file("w.bin").c_str(), "wb");
        s.write("kelmo", 5);
        s.flush();
        EXPECT_EQ(s.status, 0);
    }
    EXPECT_EQ(dir.read("w.bin"), "kelmo");
}

// Records the size of every read and write.
struct tSpy : cStream {
    std::vector<uint32_t> reads, writes;
    // Neither method sets the status, so copyFrom meets no error and runs through the whole count.
    void read(void*, uint32_t count) override { reads.push_back(count); }
    void write(const void*, uint32_t count) override { writes.push_back(count); }
};

TEST(Stream, CopyFromMovesPiecesOf4096) {
    tSpy source, destination;
    destination.copyFrom(&source, 10000);
    EXPECT_EQ(source.reads, (std::vector<uint32_t>{4096, 4096, 1808}));
    EXPECT_EQ(destination.writes, (std::vector<uint32_t>{4096, 4096, 1808}));
}

TEST(Stream, CopyFromDoesNothingWhenDestinationIsInError) {
    tSpy source, destination;
    // The destination's status has to be looked at before the first read, or the source would be
    // moved on for bytes that nobody takes.
    destination.error(stShort, 0);
    destination.copyFrom(&source, 10000);
    EXPECT_TRUE(source.reads.empty());
}

TEST(Stream, CopyFromKeepsGoingAfterASourceError) {
    // Block size 0 gives 4096 here. The copy asks for 4096 and then 904 bytes, and the source
    // holds only six, so the first piece already fails.
    cMemoryStream source(0, 0), destination(0, 0);
    source.write("abcdef", 6);
    source.seek(0);
    destination.copyFrom(&source, 5000);  // the source runs out in the first piece
    EXPECT_EQ(source.status, stPosition);
    // The destination still took the whole count: the buffer's bytes after the failed read.
    EXPECT_EQ(destination.size, 5000u);
}

}  // namespace
