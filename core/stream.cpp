// cStream, cFileStream and cMemoryStream.
#include "core/stream.h"

#include <cstdlib>
#include <cstring>
#include <new>

void cStream::error(int32_t code, int32_t info) {
    status = code;
    errorInfo = info;
}

void cStream::reset() {
    status = 0;
    errorInfo = 0;
}

void cStream::copyFrom(cStream* source, uint32_t count) {
    if (status != 0) return;
    // A failed read leaves the buffer as it was: zeros, not stack garbage.
    uint8_t buffer[4096] = {};
    while (count > 0) {
        uint32_t n = count < 4096 ? count : 4096;
        count -= n;
        source->read(buffer, n);
        write(buffer, n);
    }
}

// ---- file stream ----

cFileStream::cFileStream(const char* fileName, const char* mode) {
    file = std::fopen(fileName, mode);
    if (!file) error(stOpen, 0);
}

cFileStream::~cFileStream() {
    if (file) std::fclose(file);
}

void cFileStream::flush() {
    if (status == 0) std::fflush(file);
}

namespace {
// Positions and sizes are 32-bit: a file larger than that is as long as 32
// bits can say, never its length cut to the low 32 bits (which would make a
// file of 4 GiB and a little look a little long).
uint32_t fileOffset(long offset) {
    if (offset < 0) return 0;
    return static_cast<unsigned long>(offset) > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(offset);
}
}  // namespace

uint32_t cFileStream::getPos() {
    if (status != 0) return 0;
    return fileOffset(std::ftell(file));
}

uint32_t cFileStream::getSize() {
    if (status != 0) return 0;
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long end = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return fileOffset(end);
}

void cFileStream::read(void* buffer, uint32_t count) {
    if (status != 0) return;
    // One item of count bytes: a read of 0 bytes counts as a failed read.
    if (std::fread(buffer, count, 1, file) != 1) error(stShort, 0);
}

void cFileStream::seek(uint32_t pos) {
    if (status != 0) return;
    if (std::fseek(file, static_cast<long>(pos), SEEK_SET) != 0) error(stPosition, 0);
}

void cFileStream::write(const void* buffer, uint32_t count) {
    if (status != 0) return;
    if (std::fwrite(buffer, count, 1, file) != 1) error(stShort, 0);
}

// ---- memory stream ----

cMemoryStream::cMemoryStream(uint32_t initialBlocks, uint32_t aBlockSize) {
    blockSize = aBlockSize ? aBlockSize : 4096;
    setBlockCount(initialBlocks);
}

cMemoryStream::~cMemoryStream() { setBlockCount(0); }

void cMemoryStream::read(void* buffer, uint32_t count) {
    if (status != 0) return;
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        uint32_t off = position % blockSize;
        uint32_t piece = count < blockSize - off ? count : blockSize - off;
        if (static_cast<uint64_t>(position) + piece > size) {
            error(stPosition, 0);
            return;
        }
        currentBlock = blocks[position / blockSize];
        std::memcpy(out, currentBlock + off, piece);
        position += piece;
        out += piece;
        count -= piece;
    }
}

void cMemoryStream::seek(uint32_t pos) {
    if (status != 0) return;
    if (pos <= size) {
        position = pos;
        uint32_t index = position / blockSize;
        if (index < blockCount) currentBlock = blocks[index];
        return;
    }
    seek(size);
    // The gap reads as zeros. Written in whole pieces; the bytes are the same
    // as writing single zero bytes.
    static const uint8_t zeros[4096] = {};
    while (size < pos && status == 0) {
        uint32_t n = pos - size;
        if (n > sizeof zeros) n = sizeof zeros;
        write(zeros, n);
    }
}

void cMemoryStream::truncate() {
    if (status != 0) return;
    size = position;
    setBlockCount(size / blockSize + (size % blockSize ? 1 : 0));
}

void cMemoryStream::write(const void* buffer, uint32_t count) {
    if (status != 0) return;
    auto* in = static_cast<const uint8_t*>(buffer);
    while (count > 0 && status == 0) {
        uint32_t off = position % blockSize;
        uint32_t index = position / blockSize;
        uint32_t piece = count < blockSize - off ? count : blockSize - off;
        if (index >= blockCount) {
            setBlockCount(blockCount + 1);
            if (status != 0 || index >= blockCount) return;
        }
        currentBlock = blocks[index];
        std::memcpy(currentBlock + off, in, piece);
        position += piece;
        if (position > size) size = position;
        in += piece;
        count -= piece;
    }
}

void cMemoryStream::setBlockCount(uint32_t n) {
    if (n == blockCount) return;
    uint8_t** fresh = nullptr;
    if (n > 0) {
        fresh = static_cast<uint8_t**>(std::calloc(n, sizeof(uint8_t*)));
        if (!fresh) {
            // The old blocks stay in place.
            error(stNoMemory, 1);
            return;
        }
    }
    uint32_t keep = blockCount < n ? blockCount : n;
    for (uint32_t i = 0; i < keep; ++i) fresh[i] = blocks[i];
    for (uint32_t i = n; i < blockCount; ++i) std::free(blocks[i]);
    for (uint32_t i = blockCount; i < n; ++i) {
        fresh[i] = static_cast<uint8_t*>(std::malloc(blockSize));
        if (!fresh[i]) error(stNoMemory, 1);
    }
    std::free(blocks);
    blocks = fresh;
    blockCount = n;
    uint32_t index = position / blockSize;
    currentBlock = index < blockCount ? blocks[index] : nullptr;
}
