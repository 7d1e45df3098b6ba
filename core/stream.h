// Byte streams with a sticky status: the abstract stream, files, and block memory.
#pragma once
#include <cstdint>
#include <cstdio>

#include "core/object.h"

// Stream status codes.
enum : int32_t {
    stOk = 0,
    stNoMemory = -1,   // a block could not be allocated (errorInfo 1)
    stPosition = -2,   // positioning failed, or a read would pass the end of the data
    stOpen = -3,       // opening the file failed
    stShort = -4,      // a read or write moved fewer bytes than asked
};

class cStream : public cObject {
public:
    int32_t status = 0;
    int32_t errorInfo = 0;

    cStream() = default;
    ~cStream() override = default;

    virtual void error(int32_t code, int32_t info);
    virtual void flush() {}
    virtual uint32_t getPos() { return 0; }
    virtual uint32_t getSize() { return 0; }
    virtual void read(void* buffer, uint32_t count) { (void)buffer; (void)count; }
    virtual void reset();
    virtual void seek(uint32_t pos) { (void)pos; }
    virtual void truncate() {}
    virtual void write(const void* buffer, uint32_t count) { (void)buffer; (void)count; }

    // Moves count bytes from source into this stream in pieces of 4096.
    void copyFrom(cStream* source, uint32_t count);
};

class cFileStream : public cStream {
public:
    std::FILE* file = nullptr;

    cFileStream(const char* fileName, const char* mode);
    ~cFileStream() override;

    void flush() override;
    uint32_t getPos() override;
    uint32_t getSize() override;
    void read(void* buffer, uint32_t count) override;
    void seek(uint32_t pos) override;
    void truncate() override {}
    void write(const void* buffer, uint32_t count) override;
};

class cMemoryStream : public cStream {
public:
    uint32_t blockSize = 4096;
    uint32_t blockCount = 0;
    uint32_t position = 0;
    uint32_t size = 0;
    uint8_t** blocks = nullptr;
    uint8_t* currentBlock = nullptr;

    cMemoryStream(uint32_t initialBlocks, uint32_t aBlockSize);
    ~cMemoryStream() override;

    uint32_t getPos() override { return position; }
    uint32_t getSize() override { return size; }
    void read(void* buffer, uint32_t count) override;
    void seek(uint32_t pos) override;
    void truncate() override;
    void write(const void* buffer, uint32_t count) override;
    void setBlockCount(uint32_t n);

    // The next count bytes where they lie, moved past as read() would move
    // past them, when all of them lie in one block; otherwise none, and
    // nothing moves (read them with read()).
    const uint8_t* readInPlace(uint32_t count) {
        if (status != 0 || count == 0 || position > size || count > size - position) return nullptr;
        const uint32_t offset = position % blockSize;
        if (count > blockSize - offset) return nullptr;
        currentBlock = blocks[position / blockSize];
        position += count;
        return currentBlock + offset;
    }
};
