// The walk over kelmo.dat's records and the member stream built from it.
#include "archive/archive.h"

#include <cstdio>
#include <cstring>

#include "archive/archive_index.h"
#include "archive/lzw.h"
#include "core/endian.h"
#include "core/log.h"
#include "platform/terminal_text.h"

cArchiveFile archiveFile;

namespace {

// The index of archiveFile's records, once it is built.
cArchiveIndex archiveIndex;

// Fixed part of a member record after the length field: N (4), reserved
// (4 + 1), size (4), reserved (4), method (1), besides the name itself.
constexpr uint32_t kMemberFields = 18;

// The most a member's data can give: a stored member its bytes, an LZW one
// what its codes can decode to.
uint64_t mostDecoded(uint8_t method, uint32_t dataBytes) {
    if (method == amStored) return dataBytes;
    if (method == amLzw) return lzwMaxDecodedSize(dataBytes);
    return UINT64_MAX;  // other methods decode nothing
}

}  // namespace

cArchiveFile& cArchiveFile::operator=(cFileStream* stream) {
    file = stream;
    archiveIndex.clear();
    return *this;
}

const char* archiveFaultText(tRecordFault fault) {
    switch (fault) {
        case rfNone: return "sound";
        case rfHeader: return "the file ends inside the record header";
        case rfFields: return "the file ends inside the member's fields";
        case rfPastEnd: return "the record runs past the end of the file";
        case rfEmptyName: return "the member name is empty";
        case rfLongName: return "the member name is longer than 255 bytes";
        case rfShort: return "the record length is too small for its own fields";
        case rfOversized: return "the member size is more than its data can give";
    }
    return "unknown fault";
}

void archiveUpperCase(char* text) {
    for (; *text; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}

bool readArchiveRecord(cStream* file, uint32_t start, uint32_t fileSize, tArchiveRecord& r) {
    r = tArchiveRecord{};
    r.start = start;
    r.type = readLe8(file);
    r.length = readLe32(file);
    if (file->status != 0) {
        r.fault = rfHeader;
        return false;
    }
    const uint64_t end = uint64_t{start} + 5 + r.length;
    if (end > fileSize) r.fault = rfPastEnd;
    if (r.type != artMember) {
        r.complete = true;
        return true;
    }
    r.nameLength = readLe32(file);
    if (file->status != 0) {
        r.fault = rfFields;
        return true;
    }
    if (r.nameLength == 0) {
        // The zero-byte read of a file stream fails: the walk ends here.
        char none;
        file->read(&none, 0);
        r.fault = rfEmptyName;
        return true;
    }
    if (r.nameLength > kArchiveNameMax) {
        // More than the name buffer holds: it can never be asked for, and
        // its bytes are not read; the walk goes on behind the record.
        r.fault = rfLongName;
        return true;
    }
    file->read(r.name, r.nameLength);
    r.name[r.nameLength] = '\0';
    readLe32(file);  // reserved
    readLe8(file);   // reserved
    r.memberSize = readLe32(file);
    readLe32(file);  // reserved
    r.method = readLe8(file);
    if (file->status != 0) {
        r.fault = rfFields;
        return true;
    }
    r.complete = true;
    const uint64_t dataStart = uint64_t{start} + 5 + kMemberFields + r.nameLength;
    r.dataStart = dataStart > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(dataStart);
    if (r.length < kMemberFields + r.nameLength) {
        r.fault = rfShort;
        return true;
    }
    r.dataLength = r.length - kMemberFields - r.nameLength;
    const uint64_t inFile = fileSize > dataStart ? fileSize - dataStart : 0;
    r.dataPresent = static_cast<uint32_t>(inFile < r.dataLength ? inFile : r.dataLength);
    if (r.memberSize > mostDecoded(r.method, r.dataPresent)) r.fault = rfOversized;
    return true;
}

bool nextArchiveRecord(const tArchiveRecord& record, uint32_t& next) {
    const uint64_t end = uint64_t{record.start} + 5 + record.length;
    if (end > UINT32_MAX) return false;
    next = static_cast<uint32_t>(end);
    return true;
}

tWalkEnd walkArchive(cStream* file, cArchiveVisitor& visitor) { return walkArchiveFrom(file, 0, visitor); }

tWalkEnd walkArchiveFrom(cStream* file, uint32_t start, cArchiveVisitor& visitor) {
    file->reset();
    file->seek(start);
    if (file->getPos() != start) {
        file->error(stPosition, 0);
        return wePosition;
    }
    // The file's length bounds what a member may claim (never trusted for
    // memory beyond what its data can give).
    const uint32_t fileSize = file->getSize();
    for (;;) {
        if (start >= fileSize) return weEnd;
        tArchiveRecord record;
        const bool read = readArchiveRecord(file, start, fileSize, record);
        if (!visitor.visit(file, record)) return weStopped;
        if (!read) return weBroken;
        if (record.fault == rfEmptyName) return weEmptyName;
        if (file->status != 0) return weBroken;
        uint32_t next;
        if (!nextArchiveRecord(record, next)) {
            // A position the file cannot be given.
            file->error(stPosition, 0);
            return wePosition;
        }
        file->seek(next);
        start = file->getPos();
        // A file that does not go where it is sent (a device, say, whose
        // position stays at 0) would give the same record for ever.
        if (start != next) {
            file->error(stPosition, 0);
            return wePosition;
        }
    }
}

bool cSoundArchiveVisitor::visit(cStream*, const tArchiveRecord& record) {
    if (record.fault != rfNone) {
        damagedSeen = true;
        damaged(record);
        return false;
    }
    if (record.type == artMember) member(record);
    return true;
}

namespace {

// Decodes the member whose fields `file` stands just behind into `data`.
void decodeMember(cStream* file, const tArchiveRecord& record, cMemoryStream* data) {
    if (record.method == amStored) {
        data->copyFrom(file, record.memberSize);
    } else if (record.method == amLzw) {
        lzwRestartDecoder(16383, 256);
        lzwDecode(file, data, record.memberSize);
        lzwEndMember();
    }
    // Any other method: found, and empty.
}

// The wanted name as the walk compares it: cut to the name buffer, upper-cased.
void wantedName(const char* memberName, char (&wanted)[kArchiveNameMax + 1]) {
    std::strncpy(wanted, memberName, kArchiveNameMax);
    wanted[kArchiveNameMax] = '\0';
    archiveUpperCase(wanted);
}

// Finds a member by its upper-cased name and decodes it into `data`. The
// first record of the name wins, damaged or not.
class cMemberFinder : public cArchiveVisitor {
public:
    cMemberFinder(const char* wantedName, cMemoryStream* into, uint32_t sizeLimit)
        : wanted(wantedName), data(into), limit(sizeLimit) {}
    bool found = false;
    bool oversized = false;
    uint32_t size = 0;

    bool visit(cStream* file, const tArchiveRecord& record) override {
        if (record.type != artMember || !record.complete || record.fault == rfEmptyName) return true;
        char name[kArchiveNameMax + 1];
        std::memcpy(name, record.name, sizeof name);
        archiveUpperCase(name);
        if (std::strcmp(name, wanted) != 0) return true;
        if (record.fault == rfShort || record.fault == rfOversized) return false;
        found = true;
        size = record.memberSize;
        if (record.memberSize > limit) {
            oversized = true;
            return false;
        }
        decodeMember(file, record, data);
        return false;
    }

private:
    const char* wanted;
    cMemoryStream* data;
    uint32_t limit;
};

}  // namespace

cArchiveStream::cArchiveStream(const char* memberName, uint32_t sizeLimit) {
    if (!memberName) memberName = "";
    memberData = new cMemoryStream(0, 0x10000);
    if (!archiveFile) return;
    char wanted[kArchiveNameMax + 1];
    wantedName(memberName, wanted);
    // A name the index gives as a sound member is opened at its record; any
    // other (none, or a damaged first record) is the walk's to answer.
    const cArchiveIndex::tFound found = archiveIndex.find(archiveFile, wanted);
    if (found.known && found.fault != rfShort && found.fault != rfOversized &&
        openAt(memberName, wanted, found.start, sizeLimit))
        return;
    openByWalk(memberName, sizeLimit);
}

cArchiveStream::cArchiveStream(const char* memberName, tAtRecord at, uint32_t sizeLimit) {
    if (!memberName) memberName = "";
    memberData = new cMemoryStream(0, 0x10000);
    if (!archiveFile) return;
    char wanted[kArchiveNameMax + 1];
    wantedName(memberName, wanted);
    if (!openAt(memberName, wanted, at.start, sizeLimit)) openByWalk(memberName, sizeLimit);
}

bool cArchiveStream::openAt(const char* memberName, const char* wanted, uint32_t start, uint32_t sizeLimit) {
    archiveFile->reset();
    archiveFile->seek(start);
    tArchiveRecord record;
    const uint32_t fileSize = archiveFile->getSize();
    // The record must still be a sound member of that name; anything else
    // (a position from another file) is answered by the walk, as ever.
    if (archiveFile->getPos() == start && start < fileSize &&
        readArchiveRecord(archiveFile, start, fileSize, record) && record.type == artMember &&
        record.complete && record.fault != rfEmptyName && record.fault != rfShort && record.fault != rfOversized &&
        archiveFile->status == 0) {
        archiveUpperCase(record.name);
        if (std::strcmp(record.name, wanted) == 0) {
            recordedSize = record.memberSize;
            if (record.memberSize > sizeLimit)
                refuseOversized(memberName, sizeLimit);
            else
                decodeMember(archiveFile, record, memberData);
            memberData->seek(0);
            return true;
        }
    }
    return false;
}

void cArchiveStream::openByWalk(const char* memberName, uint32_t sizeLimit) {
    char wanted[kArchiveNameMax + 1];
    wantedName(memberName, wanted);
    cMemberFinder finder(wanted, memberData, sizeLimit);
    walkArchive(archiveFile, finder);
    memberData->seek(0);
    recordedSize = finder.size;
    if (finder.oversized) refuseOversized(memberName, sizeLimit);
    if (!finder.found) {
        // Nothing of the member is kept: a host that comes back from the
        // report (a tool, a fuzzer) loses only this object.
        destroy(memberData);
        memberData = nullptr;
        reportFatal("Unable to open archive file - ", memberName);
    }
}

void cArchiveStream::refuseOversized(const char* memberName, uint32_t sizeLimit) {
    oversized = true;
    error(stNoMemory, 0);
    std::fprintf(stderr, "kelmo: %s is a member of %u bytes, more than the %u read of a page or picture: not read\n",
                 platform::terminalText(memberName).c_str(), static_cast<unsigned>(recordedSize),
                 static_cast<unsigned>(sizeLimit));
    std::fflush(stderr);
}

cArchiveStream::~cArchiveStream() { destroy(memberData); }

uint32_t cArchiveStream::getPos() { return memberData->getPos(); }

uint32_t cArchiveStream::getSize() { return memberData->getSize(); }

void cArchiveStream::read(void* buffer, uint32_t count) {
    memberData->read(buffer, count);
    status = memberData->status;
}

void cArchiveStream::reset() {
    cStream::reset();
    memberData->reset();
}

void cArchiveStream::seek(uint32_t pos) { memberData->seek(pos); }
