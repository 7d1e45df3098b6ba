// The archive kelmo.dat and the read-only stream that delivers one member.
//
// The file is a sequence of records from offset 0 to its end: type (1 byte),
// length L (4 bytes, little-endian), then L bytes of body. A record of type 1
// is a member: name length N, the name, 4 + 1 reserved bytes, the member size,
// 4 reserved bytes, the method (0 stored, 1 LZW), then the data.
#pragma once
#include <cstdint>
#include <string>

#include "core/stream.h"

// The one file stream over "kelmo.dat" (opened by start-up), or none. It is
// used as the stream itself; setting it (to another file or to none) drops
// the record index of the one before, and the index of the new one is built
// by the first member stream opened by name.
class cArchiveFile {
public:
    cArchiveFile() = default;
    cArchiveFile(const cArchiveFile&) = delete;
    cArchiveFile& operator=(const cArchiveFile&) = delete;
    cArchiveFile& operator=(cFileStream* stream);
    operator cFileStream*() const { return file; }
    cFileStream* operator->() const { return file; }

private:
    cFileStream* file = nullptr;
};
extern cArchiveFile archiveFile;

enum : uint8_t { amStored = 0, amLzw = 1 };
enum : uint8_t { artMember = 1 };

// Names are compared in upper case; the reader's name buffers hold 255 characters.
constexpr uint32_t kArchiveNameMax = 255;

// What is wrong with a record, as far as the walk can tell.
enum tRecordFault : uint8_t {
    rfNone = 0,
    rfHeader,     // the file ends inside the record's type or length
    rfFields,     // the file ends inside the member's fields
    rfPastEnd,    // the record's length runs past the end of the file
    rfEmptyName,  // a member name of 0 bytes: the walk ends there
    rfLongName,   // a member name longer than 255 bytes: never found, skipped
    rfShort,      // the length is too small for the member's own fields
    rfOversized,  // the member size is more than the data in the file can give
};
const char* archiveFaultText(tRecordFault fault);

// One record as the walk reads it.
struct tArchiveRecord {
    uint32_t start = 0;  // offset of the type byte
    uint8_t type = 0;
    uint32_t length = 0;  // L
    // Members (type 1):
    uint32_t nameLength = 0;
    char name[kArchiveNameMax + 1] = {};  // as stored, terminated; empty unless 1..255 bytes
    uint32_t memberSize = 0;
    uint8_t method = 0;
    uint32_t dataStart = 0;    // offset of the data
    uint32_t dataLength = 0;   // L - 18 - N (0 when the record is too short)
    uint32_t dataPresent = 0;  // how much of that the file holds
    // All fields were read: the member can be compared by name (faults aside).
    bool complete = false;
    // The most serious fault: the reader treats rfShort and rfOversized of
    // the member it opens as damage; the others decide how the walk goes on.
    tRecordFault fault = rfNone;
};

// Reads the record at `start`, where `file` stands, with the reader's reads:
// one per field, in the record's order. fileSize is the file's length.
// Returns false when not even the type and length could be read.
bool readArchiveRecord(cStream* file, uint32_t start, uint32_t fileSize, tArchiveRecord& record);
// Where the next record starts; false when that lies beyond a 32-bit position.
bool nextArchiveRecord(const tArchiveRecord& record, uint32_t& next);
// Visits the records of an archive one after another.
class cArchiveVisitor {
public:
    virtual ~cArchiveVisitor() = default;
    // One record as readArchiveRecord left it (an unreadable one with rfHeader
    // too), with `file` just behind its fields. false ends the walk.
    virtual bool visit(cStream* file, const tArchiveRecord& record) = 0;
};

// How a walk ended.
enum tWalkEnd : uint8_t {
    weEnd,        // the last record ended with the file
    weStopped,    // the visitor ended it
    weBroken,     // a record could not be read, or the file's status went bad
    weEmptyName,  // a member name of 0 bytes: nothing behind it is seen
    wePosition,   // the next record would start beyond a 32-bit position, or
                  // the file did not move there
};

// A visitor for the editors' tools, to whom every record must be sound: the
// first record with any fault ends the walk and goes to damaged(); each sound
// member record goes to member().
class cSoundArchiveVisitor : public cArchiveVisitor {
public:
    bool damagedSeen = false;
    virtual void member(const tArchiveRecord& record) = 0;
    virtual void damaged(const tArchiveRecord& record) = 0;
    bool visit(cStream* file, const tArchiveRecord& record) final;
};

// The one walk over the records, from the first: each is read with the
// reader's reads and handed to the visitor, then the file is moved to the
// next. Every record is visited before the walk decides whether to go on.
tWalkEnd walkArchive(cStream* file, cArchiveVisitor& visitor);
// The same walk, taken up at `start`: the start of a record that a walk from
// the first record reached (the record index goes on from where it stopped).
tWalkEnd walkArchiveFrom(cStream* file, uint32_t start, cArchiveVisitor& visitor);

// The largest page or picture member the reader decodes: 16 MB. A larger
// one is read as a page or picture that cannot be read.
constexpr uint32_t memberSizeLimit = 16u << 20;

// ASCII upper case in place (a-z only, as the reader compares names).
void archiveUpperCase(char* text);

// A member stream. Opening finds the member by its upper-cased name as a walk
// of the archive from its first record finds it (the first record of a name
// wins) and decodes it whole into memberData. The walk is made once per
// archive file, building the record index (cArchiveIndex) as far as the
// names asked for need it; each open is then a lookup there, and a name the
// index does not give as a sound member is answered by the walk itself. reads, seeks and size queries are served from
// there. A name that no record carries, or whose first record is damaged (see
// tRecordFault), ends the program with "Unable to open archive file - " and
// the name as the caller gave it.
class cArchiveStream : public cStream {
public:
    cMemoryStream* memberData = nullptr;
    // The member was found, but its recorded size is more than the limit it
    // was opened with: nothing of it is decoded, and the stream opens with
    // status stNoMemory (its reads find no bytes).
    bool oversized = false;
    uint32_t recordedSize = 0;  // the found member's size, decoded or not

    // sizeLimit: the largest member size that is decoded (pages and pictures
    // open with memberSizeLimit; by default every size is).
    explicit cArchiveStream(const char* memberName, uint32_t sizeLimit = UINT32_MAX);
    // The member whose record starts at at.start, as a walk of the archive
    // found it (tMemberIndex keeps these), decoded without walking again. A
    // record there that is not a sound member of that name sends the open to
    // the walk above.
    struct tAtRecord {
        uint32_t start;
    };
    cArchiveStream(const char* memberName, tAtRecord at, uint32_t sizeLimit = UINT32_MAX);
    ~cArchiveStream() override;

    uint32_t getPos() override;
    uint32_t getSize() override;
    void read(void* buffer, uint32_t count) override;
    void reset() override;
    void seek(uint32_t pos) override;
    void truncate() override {}
    void write(const void* buffer, uint32_t count) override { (void)buffer; (void)count; }

private:
    // Opens the member whose record starts at `start`, when that is a sound
    // member of the wanted name; false (nothing done) otherwise.
    bool openAt(const char* memberName, const char* wanted, uint32_t start, uint32_t sizeLimit);
    // Walks from the first record; a name not found ends with the fatal report.
    void openByWalk(const char* memberName, uint32_t sizeLimit);
    // The member is larger than sizeLimit: nothing of it is decoded, and one
    // line on standard error says so.
    void refuseOversized(const char* memberName, uint32_t sizeLimit);
};
