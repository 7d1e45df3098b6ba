// The walk over a file that does not move where it is sent: it ends there
// instead of reading the same record for ever.
#include <gtest/gtest.h>

#include <cstring>

#include "archive/archive.h"

namespace {

// Reads as zeros (records of type 0 and length 0) and stays at position 0
// whatever seek asks, as a character device does.
class cStuckStream : public cStream {
public:
    uint32_t getPos() override { return 0; }
    uint32_t getSize() override { return 1 << 20; }
    void read(void* buffer, uint32_t count) override {
        ++reads;
        std::memset(buffer, 0, count);
        if (reads > 1000000) error(stShort, 0);  // far past any sound walk
    }
    int reads = 0;
};

class cCounter : public cArchiveVisitor {
public:
    bool visit(cStream*, const tArchiveRecord&) override {
        ++records;
        return true;
    }
    int records = 0;
};

TEST(ArchiveWalk, EndsWhenARecordDoesNotMoveThePositionOn) {
    cStuckStream file;
    cCounter counter;
    EXPECT_EQ(walkArchive(&file, counter), wePosition);
    EXPECT_EQ(counter.records, 1);
    EXPECT_NE(file.status, 0);
}

}  // namespace
