// The LZW codec's inside, shared by its three files: the codec's one state,
// the dictionary's entries, and the pieces that input and output go through.
// lzw.cpp holds the tables and what both sides use, lzw_decoder.cpp and
// lzw_encoder.cpp the two directions. Nothing outside archive/lzw*.cpp
// includes this.
//
// Where the codec differs in method (not in result) from the plain codec of
// the format, on both sides:
// - Bytes are read and written in pieces. Output pieces are written before
//   each call returns. Input is read ahead only as far as the input's
//   getSize says there is data, and the position is put back afterwards to
//   just behind the last byte the bit reader used; past that point the reads
//   are single bytes, as in the plain codec. So input position and status
//   after a call are those of one-byte reads. Once such a read has failed
//   the input's status sticks, every later read would fail alike, and a
//   piece of the last byte read stands for them.
// - Bits are handled with the bytes of each piece bit-reversed, which makes
//   the stream a plain LSB-first one: a code is one 8-byte load and a shift.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "archive/lzw.h"
#include "core/stream.h"

// The hot loops' helper lambdas must fold into their loops, or their state
// goes back to memory.
#define KELMO_INLINE __attribute__((always_inline))

namespace lzwCodec {

constexpr uint32_t kDefaultMaxCodes = 16383;
constexpr uint32_t kDefaultAlphabet = 256;
constexpr uint32_t kMaxCodesCap = 65535;  // entry numbers and none fit 16 bits
constexpr uint32_t kPieceSize = 65536;
constexpr uint32_t kStandIn = 4096;  // bytes of a stand-in piece after the input's end
// The decoder's window: the output of the current epoch, kept so that a long
// string is copied from where it was written before instead of walked up its
// parents a byte at a time. An epoch of kelmo.dat's text is a few hundred KB.
constexpr uint32_t kWindowSize = 1u << 20;
// The decoder writes its output in pieces of at least this much (but for
// the last piece of a call): short epochs (random bytes make ones of about
// 20 KB) go on behind each other in the window until this much waits. A file
// takes writes of this size several times as fast as writes of 20 KB. No
// larger: epochs of a few hundred KB (the sample issue's) would then go on
// behind each other too, and the part of the window in use outgrow the
// cache. The window holds this much before a whole epoch of kWindowSize.
constexpr uint32_t kOutputPiece = 1u << 18;
constexpr uint32_t kNoPlace = 0xFFFFFFFF;  // an entry whose string is not in the window

// A dictionary entry lives in two tables. Its head: the string's first 6
// bytes (all of it when shorter) in memory order, and its depth (length - 1)
// in the top 16 bits; short strings go out with one store, longer ones walk
// up the parents only for their bytes after the 6th, and the low byte is the
// first byte. Its link: the parent (the string without its last byte;
// maxCodes, none, for single bytes) and the last byte (value).
constexpr uint32_t kHeadBytes = 6;

inline uint32_t depthOf(uint64_t head) { return static_cast<uint32_t>(head >> 48); }
inline uint8_t firstOf(uint64_t head) { return static_cast<uint8_t>(head); }
inline uint32_t parentOf(uint32_t link) { return link & 0xFFFF; }
inline uint8_t valueOf(uint32_t link) { return static_cast<uint8_t>(link >> 16); }
inline uint32_t makeLink(uint32_t parent, uint8_t value) { return parent | static_cast<uint32_t>(value) << 16; }

// The head of the parent's string followed by c: one more in the depth, and
// c in the byte after the string's while that is one of the first 6.
inline uint64_t extendHead(uint64_t parent, uint8_t c) {
    const uint64_t shift = ((parent >> 45) & ~uint64_t{7}) + 8;  // 8 * length
    const uint64_t byte = shift < 8 * kHeadBytes ? static_cast<uint64_t>(c) << shift : 0;
    return (parent | byte) + (uint64_t{1} << 48);
}

// The head's bytes at p (8 bytes are written; those past the string are
// written over later or lie past the output).
inline void storeHead(uint8_t* p, uint64_t head) {
    if constexpr (std::endian::native == std::endian::big) head = __builtin_bswap64(head);
    std::memcpy(p, &head, 8);
}

// Bit order reversal: the stream's bits are taken from bit 7 down, codes are
// assembled from bit 0 up, so with reversed bytes it is a plain LSB-first stream.
struct tReverse {
    uint8_t table[256];
    constexpr tReverse() : table() {
        for (int i = 0; i < 256; ++i) {
            uint8_t r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b)) r |= static_cast<uint8_t>(0x80 >> b);
            table[i] = r;
        }
    }
};
inline constexpr tReverse reversed;

// Reverses the bits of each of n bytes.
void reverseBits(uint8_t* p, uint32_t n);

inline uint32_t bitLength(uint32_t n) {
    uint32_t bits = 0;
    while (n) {
        ++bits;
        n >>= 1;
    }
    return bits;
}

struct tCodec {
    uint32_t maxCodes = kDefaultMaxCodes;
    uint32_t alphabetSize = kDefaultAlphabet;
    uint32_t capacity = 0;  // entries allocated; 0: no tables
    uint64_t* heads = nullptr;
    uint32_t* links = nullptr;
    uint8_t* scratch = nullptr;  // maxCodes bytes: a string spelled out
    // Decoder: where in the window each entry's string was written whole
    // (the previous string and the next byte after it), or kNoPlace.
    uint32_t* places = nullptr;

    uint32_t entryCount = 0;
    uint32_t codeWidth = 0;
    uint32_t widthLimit = 1;

    // The bit buffer: the last byte read (decoder) and the bits not yet
    // taken from it, kept reversed in bits; or the bits of the partly filled
    // byte (encoder).
    uint8_t bitBuffer = 0;
    uint64_t bits = 0;
    uint32_t bitCount = 0;

    // The stream lzwFlush writes to: that of the last lzwEncode since the
    // codec was opened or restarted, else none.
    cStream* stream = nullptr;

    // Encoder.
    uint32_t prefix = 0;
    uint8_t lastInput = 0;  // what a failed one-byte read leaves in its byte
    // (parent, byte) -> entry for parents that are entries, open addressing
    // with linear probing: a slot holds an entry (0: none), whose link says
    // whether it is the one looked for. Four slots an entry: most lookups
    // find their entry in the first slot, and the table, 2 bytes a slot,
    // stays small.
    uint16_t* hash = nullptr;
    // The children of single bytes, looked up directly: rootChildren[parent
    // * 256 + byte] is the entry, or 0. After every code the next lookup is
    // one of these, and most lookups on data that does not compress.
    uint16_t* rootChildren = nullptr;
    uint32_t hashMask = 0;
    uint32_t hashBits = 0;

    // Decoder.
    bool haveCode = false;
    uint32_t previous = 0;
    uint32_t current = 0;
    uint32_t knownEntry = 0, knownPos = 0;  // known-string register
    uint32_t newEntry = 0, newPos = 0;      // new-string register
    // The window (kWindowSize bytes, then room for a whole string and a
    // copy's overrun), how much of it holds this stream's output, and where
    // the previous code's string starts in it (kNoPlace: not wholly there).
    uint8_t* window = nullptr;
    uint32_t windowFill = 0;
    uint32_t previousPlace = kNoPlace;

    // Pieces of input and of the encoder's output (the decoder writes into
    // the window). The input piece has 8 bytes before it
    // (the decoder keeps the byte read last there) and 8 after it (codes are
    // loaded 8 bytes at a time).
    uint8_t* inRaw = nullptr;
    uint8_t* inPiece = nullptr;
    uint8_t* outPiece = nullptr;
    uint32_t outPieceSize = 0;

    uint32_t none() const { return maxCodes; }
};

extern tCodec codec;

// calloc, or the fatal report when there is no memory.
void* allocate(size_t bytes);
void freeTables();
// The sizes the codec works with: alphabet 256, maxCodes held to 257..65535.
void setSizes(uint32_t maxCodes, uint32_t alphabetSize);
// Fresh tables for these sizes (any old ones are freed first).
void allocateTables(uint32_t maxCodes, uint32_t alphabetSize);
// Tables for these sizes, allocating them when the codec holds none (after
// lzwClose or lzwFinish) or holds smaller ones.
void ensureTables(uint32_t maxCodes, uint32_t alphabetSize);
// codeWidth and widthLimit for a count of entries.
void setWidth(uint32_t count);
// Only the single bytes remain.
void resetDictionary();

// ---- pieces of input and output ----

// Reads from a stream in pieces within the data its getSize reports, single
// bytes beyond it; finish() puts the position back behind the bytes used.
class tInput {
public:
    // reverseBits: the decoder takes its pieces with the bits of each byte
    // reversed, which makes the code stream a plain LSB-first one.
    tInput(cStream* s, bool reverseBits);

    // More bytes at [cur, end), at most `want` of them while within the
    // data; false when a one-byte read past the data failed. `last` is the
    // byte a read that moves nothing leaves in its buffer.
    bool refill(uint32_t want, uint8_t last) noexcept;
    // The decoder does not know how far it will read: pieces grow from small,
    // so that a small member costs a small read.
    bool refillGrowing(uint8_t last) noexcept;
    void finish();

    const uint8_t* cur;
    const uint8_t* end;

private:
    cStream* stream;
    bool reverse;
    uint32_t start = 0;
    uint32_t available = 0;  // bytes known to be there from start
    uint32_t fetched = 0;    // bytes read from the stream
    uint32_t grow = 1024;
};

// reverseBits: the encoder fills its pieces as a plain LSB-first stream;
// each byte's bits are reversed just before the piece is written.
class tOutput {
public:
    tOutput(cStream* s, bool reverseBits) : stream(s), reverse(reverseBits) {
        cur = codec.outPiece;
        end = cur + codec.outPieceSize;
    }
    ~tOutput() { flush(); }

    // Room for n contiguous bytes (n <= outPieceSize).
    inline void room(uint32_t n) {
        if (static_cast<uint32_t>(end - cur) < n) flush();
    }
    // Writes the piece out and starts it again.
    void flush() noexcept;

    uint8_t* cur;
    uint8_t* end;

private:
    cStream* stream;
    bool reverse;
};

}  // namespace lzwCodec
