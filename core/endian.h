// Little-endian fields, the byte order of every file the reader and its tools
// read and write: from bytes in memory, and from and to a stream, one field a
// call, byte by byte (never by casting a record); and appended to bytes that
// are being made in memory (the tools' files, the tests' fixtures).
//
// The stream readers read the field's bytes with one read; when that fails
// (the stream's status turns non-zero) the bytes it did not give count as 0.
#pragma once
#include <cstdint>
#include <string>

#include "core/stream.h"

inline uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

inline uint8_t readLe8(cStream* s) {
    uint8_t b = 0;
    s->read(&b, 1);
    return b;
}
inline uint16_t readLe16(cStream* s) {
    uint8_t b[2] = {};
    s->read(b, 2);
    return le16(b);
}
inline uint32_t readLe32(cStream* s) {
    uint8_t b[4] = {};
    s->read(b, 4);
    return le32(b);
}
inline void writeLe16(cStream* s, uint16_t v) {
    uint8_t b[2];
    putLe16(b, v);
    s->write(b, 2);
}
inline void writeLe32(cStream* s, uint32_t v) {
    uint8_t b[4];
    putLe32(b, v);
    s->write(b, 4);
}

// The low 8, 16 or 32 bits of v at the end of out.
inline void appendLe8(std::string& out, uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }
inline void appendLe16(std::string& out, uint32_t v) {
    appendLe8(out, v);
    appendLe8(out, v >> 8);
}
inline void appendLe32(std::string& out, uint32_t v) {
    appendLe16(out, v);
    appendLe16(out, v >> 16);
}
