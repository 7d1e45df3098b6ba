// The archive kelmo.dat and the read-only stream that delivers one member.
#pragma once
#include <cstdint>

#include "core/stream.h"

// The one file stream over "kelmo.dat" (opened by start-up), or none.
extern cFileStream* archiveFile;

enum : uint8_t { amStored = 0, amLzw = 1 };

class cArchiveStream : public cStream {
public:
    cMemoryStream* memberData = nullptr;

    // Opens the member; a name that no record carries is fatal.
    explicit cArchiveStream(const char* memberName);
    ~cArchiveStream() override;

    uint32_t getPos() override;
    uint32_t getSize() override;
    void read(void* buffer, uint32_t count) override;
    void reset() override;
    void seek(uint32_t pos) override;
    void truncate() override {}
    void write(const void* buffer, uint32_t count) override { (void)buffer; (void)count; }
};
