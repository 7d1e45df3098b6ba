// Placeholder until the archive walk lands.
#include "archive/archive.h"

cFileStream* archiveFile = nullptr;

cArchiveStream::cArchiveStream(const char*) { memberData = new cMemoryStream(0, 0x10000); }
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
