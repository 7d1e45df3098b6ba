// The LZW codec of kelmo.dat: dictionary, bit packing, encoder and decoder.
//
// Where this differs in method (not in result) from the plain codec:
// - Strings are spelled out at once into an output piece: each entry keeps
//   its first 6 bytes and its depth, so a short string goes out with one
//   store and a longer one walks up the parents only for the bytes after
//   the 6th (instead of one walk from the end per byte). The pending-string
//   registers are still kept, so a string cut by count goes on in the next
//   lzwDecode exactly where it stopped, and entries are made at the same
//   steps.
// - The encoder finds children of single bytes in a direct 256 x 256 table,
//   and other children first as the entry's child found last, then with a
//   hash of (parent, byte), instead of walking child lists. Entries are unique per (parent, byte), so the dictionary
//   and the codes written are the same.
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
//
// Input no writer makes (the decoder's answers; none reads or writes outside
// the tables, and every code yields at least one byte, so decoding always
// ends after count bytes):
// - The first code of an epoch that is not a single byte (an entry number,
//   or the reset code) stands for the single byte code mod alphabetSize.
// - A code above the next entry number is taken as the next entry: the
//   previous string followed by its own first byte. (The new-string rule
//   never looks at the code's value; it only needs the entry it makes to get
//   the number it was read as, so later codes find it.)
// - Once the dictionary holds maxCodes entries (only without reset codes), no
//   entries are added and a code that names none (other than the reset code)
//   is taken as the previous code. The width rule then reads codes one bit
//   wider, as it says.
#include "archive/lzw.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/log.h"

// The hot loops' helper lambdas must fold into their loops, or their state
// goes back to memory.
#define KELMO_INLINE __attribute__((always_inline))

namespace {

constexpr uint32_t kDefaultMaxCodes = 16383;
constexpr uint32_t kDefaultAlphabet = 256;
constexpr uint32_t kMaxCodesCap = 65535;  // entry numbers and none fit 16 bits
constexpr uint32_t kPieceSize = 65536;
constexpr uint32_t kStandIn = 4096;  // bytes of a stand-in piece after the input's end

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
constexpr tReverse reversed;

// Reverses the bits of each of n bytes, 8 bytes at a time.
void reverseBits(uint8_t* p, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        v = (v >> 1 & 0x5555555555555555) | (v & 0x5555555555555555) << 1;
        v = (v >> 2 & 0x3333333333333333) | (v & 0x3333333333333333) << 2;
        v = (v >> 4 & 0x0F0F0F0F0F0F0F0F) | (v & 0x0F0F0F0F0F0F0F0F) << 4;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i) p[i] = reversed.table[p[i]];
}

uint32_t bitLength(uint32_t n) {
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

    uint32_t entryCount = 0;
    uint32_t codeWidth = 0;
    uint32_t widthLimit = 1;

    // The bit buffer: the last byte read (decoder) and the bits not yet
    // taken from it, kept reversed in bits; or the bits of the partly filled
    // byte (encoder).
    uint8_t bitBuffer = 0;
    uint64_t bits = 0;
    uint32_t bitCount = 0;

    cStream* stream = nullptr;  // the stream being written (encoder)

    // Encoder.
    uint32_t prefix = 0;
    uint8_t lastInput = 0;  // what a failed one-byte read leaves in its byte
    // (parent, byte) -> entry, open addressing. A slot: the key (the
    // entry's link, 24 bits, under the epoch's stamp in bits 24..31; another
    // stamp is an empty slot) and the entry in bits 32..47.
    uint64_t* hash = nullptr;
    // The children of single bytes, looked up directly: rootChildren[parent
    // * 256 + byte] is the entry, or 0. Most lookups on data that does not
    // compress are of these.
    uint16_t* rootChildren = nullptr;
    // Each entry's child found or made last, as (byte + 1) << 16 | child,
    // or 0: runs and repeated text find the same child again without the
    // hash. Cleared for an entry when it is made.
    uint32_t* lastChild = nullptr;
    uint32_t hashMask = 0;
    uint32_t hashBits = 0;
    uint32_t hashStamp = 0;

    // Decoder.
    bool haveCode = false;
    uint32_t previous = 0;
    uint32_t current = 0;
    uint32_t knownEntry = 0, knownPos = 0;  // known-string register
    uint32_t newEntry = 0, newPos = 0;      // new-string register

    // Pieces of input and output. The input piece has 8 bytes before it
    // (the decoder keeps the byte read last there) and 8 after it (codes are
    // loaded 8 bytes at a time).
    uint8_t* inRaw = nullptr;
    uint8_t* inPiece = nullptr;
    uint8_t* outPiece = nullptr;
    uint32_t outPieceSize = 0;

    uint32_t none() const { return maxCodes; }
};

tCodec codec;

void* allocate(size_t bytes) {
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p) reportFatal("Out of memory");
    return p;
}

void freeTables() {
    std::free(codec.heads);
    std::free(codec.links);
    std::free(codec.scratch);
    std::free(codec.hash);
    std::free(codec.rootChildren);
    std::free(codec.lastChild);
    std::free(codec.inRaw);
    std::free(codec.outPiece);
    codec.heads = nullptr;
    codec.links = nullptr;
    codec.scratch = nullptr;
    codec.hash = nullptr;
    codec.rootChildren = nullptr;
    codec.lastChild = nullptr;
    codec.inRaw = nullptr;
    codec.inPiece = nullptr;
    codec.outPiece = nullptr;
    codec.capacity = 0;
}

void setSizes(uint32_t maxCodes, uint32_t alphabetSize) {
    // The codec works on bytes: with a smaller alphabet a byte could name
    // a single-byte entry that is not there.
    (void)alphabetSize;
    alphabetSize = 256;
    if (maxCodes > kMaxCodesCap) maxCodes = kMaxCodesCap;
    if (maxCodes <= alphabetSize) maxCodes = alphabetSize + 1;
    codec.maxCodes = maxCodes;
    codec.alphabetSize = alphabetSize;
}

void allocateTables(uint32_t maxCodes, uint32_t alphabetSize) {
    freeTables();
    setSizes(maxCodes, alphabetSize);
    codec.capacity = codec.maxCodes;
    codec.heads = static_cast<uint64_t*>(allocate(sizeof(uint64_t) * codec.capacity));
    codec.links = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * codec.capacity));
    codec.scratch = static_cast<uint8_t*>(allocate(codec.capacity));
    codec.hashBits = bitLength(codec.capacity) + 1;
    codec.hashMask = (1u << codec.hashBits) - 1;
    codec.hash = static_cast<uint64_t*>(allocate(sizeof(uint64_t) << codec.hashBits));
    codec.rootChildren = static_cast<uint16_t*>(allocate(sizeof(uint16_t) * 256 * 256));
    codec.lastChild = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * codec.capacity));
    codec.hashStamp = 0;
    codec.inRaw = static_cast<uint8_t*>(allocate(8 + kPieceSize + 8));
    codec.inPiece = codec.inRaw + 8;
    // A whole string fits in one output piece, with a full piece before it.
    codec.outPieceSize = kPieceSize + codec.capacity + 16;
    codec.outPiece = static_cast<uint8_t*>(allocate(codec.outPieceSize + 8));  // heads are stored whole
}

// Tables for these sizes, allocating them when the codec holds none (after
// lzwClose or lzwFinish) or holds smaller ones.
void ensureTables(uint32_t maxCodes, uint32_t alphabetSize) {
    setSizes(maxCodes, alphabetSize);
    if (codec.capacity < codec.maxCodes) allocateTables(maxCodes, alphabetSize);
}

void setWidth(uint32_t count) {
    codec.codeWidth = bitLength(count);
    codec.widthLimit = codec.codeWidth >= 32 ? 0xFFFFFFFFu : (1u << codec.codeWidth);
}

// Only the single bytes remain.
void resetDictionary() {
    const uint32_t none = codec.none();
    for (uint32_t b = 0; b < codec.alphabetSize; ++b) {
        codec.heads[b] = b;
        codec.links[b] = makeLink(none, static_cast<uint8_t>(b));
    }
    codec.entryCount = codec.alphabetSize;
    setWidth(codec.entryCount);
}

// The encoder forgets the children of the old epoch: a new stamp, and once
// in 255 epochs a cleared table.
void clearChildren() {
    std::memset(codec.rootChildren, 0, sizeof(uint16_t) * 256 * codec.alphabetSize);
    if (++codec.hashStamp > 0xFF) {
        std::memset(codec.hash, 0, sizeof(uint64_t) << codec.hashBits);
        codec.hashStamp = 1;
    }
}

inline uint32_t hashOf(uint32_t link, uint32_t shift) { return (link * 0x9E3779B1u) >> shift; }

// A new entry: parent's string followed by value. Nothing when the
// dictionary is full (a stream no writer makes).
inline bool addEntry(uint32_t parent, uint8_t value) {
    if (codec.entryCount >= codec.maxCodes) return false;
    codec.heads[codec.entryCount] = extendHead(codec.heads[parent], value);
    codec.links[codec.entryCount] = makeLink(parent, value);
    ++codec.entryCount;
    return true;
}

// ---- pieces of input and output ----

// Reads from a stream in pieces within the data its getSize reports, single
// bytes beyond it; finish() puts the position back behind the bytes used.
class tInput {
public:
    // reverseBits: the decoder takes its pieces with the bits of each byte
    // reversed, which makes the code stream a plain LSB-first one.
    tInput(cStream* s, bool reverseBits) : stream(s), reverse(reverseBits) {
        cur = end = codec.inPiece;
        if (stream->status == 0) {
            start = stream->getPos();
            uint32_t size = stream->getSize();
            if (stream->status == 0 && size > start) available = size - start;
        }
    }

    // More bytes at [cur, end), at most `want` of them while within the
    // data; false when a one-byte read past the data failed. `last` is the
    // byte a read that moves nothing leaves in its buffer.
    bool refill(uint32_t want, uint8_t last) noexcept {
        if (fetched < available) {
            uint32_t n = available - fetched;
            if (n > want) n = want;
            if (n > kPieceSize) n = kPieceSize;
            stream->read(codec.inPiece, n);
            if (stream->status == 0) {
                fetched += n;
                cur = codec.inPiece;
                end = cur + n;
                if (reverse) reverseBits(codec.inPiece, n);
                return true;
            }
            // Within the reported size reads succeed; should one not, what
            // arrived is not known, and the input counts as ended.
            available = fetched;
            return false;
        }
        uint8_t one = last;
        stream->read(&one, 1);
        if (stream->status != 0) return false;
        codec.inPiece[0] = reverse ? reversed.table[one] : one;
        ++fetched;
        cur = codec.inPiece;
        end = cur + 1;
        return true;
    }
    // The decoder does not know how far it will read: pieces grow from small,
    // so that a small member costs a small read.
    bool refillGrowing(uint8_t last) noexcept {
        bool ok = refill(grow, last);
        if (grow < kPieceSize) grow *= 2;
        return ok;
    }

    void finish() {
        if (end > cur && stream->status == 0) stream->seek(start + fetched - static_cast<uint32_t>(end - cur));
    }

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
    void flush() noexcept {
        const uint32_t n = static_cast<uint32_t>(cur - codec.outPiece);
        if (n) {
            if (reverse) reverseBits(codec.outPiece, n);
            stream->write(codec.outPiece, n);
        }
        cur = codec.outPiece;
    }

    uint8_t* cur;
    uint8_t* end;

private:
    cStream* stream;
    bool reverse;
};

// ---- decoder ----

// Bytes [from, from + n) of entry e's string, through the scratch buffer.
void spellPart(tOutput& out, uint32_t e, uint32_t from, uint32_t n) noexcept {
    const uint32_t length = depthOf(codec.heads[e]) + 1;
    uint8_t* p = codec.scratch + length;
    do {
        *--p = valueOf(codec.links[e]);
        e = parentOf(codec.links[e]);
    } while (p != codec.scratch);
    while (n > 0) {
        out.room(1);
        uint32_t piece = static_cast<uint32_t>(out.end - out.cur);
        if (piece > n) piece = n;
        std::memcpy(out.cur, codec.scratch + from, piece);
        out.cur += piece;
        from += piece;
        n -= piece;
    }
}

// The bit reader of the decoder. The piece's bytes are bit-reversed, so the
// stream is a plain LSB-first one; `pos` counts bits from inRaw, whose byte 7
// holds the byte read last before the piece. A code that lies wholly inside
// the piece is taken with one 8-byte load; this is the rest: codes across the
// end of a piece, and past the end of the input, where the last byte read
// goes on standing in the buffer, one failed one-byte read per 8 bits.
struct tBitReader {
    uint64_t pos;
    uint64_t limit;   // bits of inRaw that hold bytes read
    bool realPiece;   // the piece holds bytes read from the input (not a stand-in)
};

__attribute__((noinline)) uint32_t readCodeAcross(tInput& in, tBitReader& r, uint32_t width) noexcept {
    uint8_t* const raw = codec.inRaw;
    uint32_t code = 0, got = 0;
    while (got < width) {
        if (r.pos >= r.limit) {
            const uint8_t last = raw[r.limit / 8 - 1];
            if (r.realPiece) in.cur = in.end;
            if (in.refillGrowing(reversed.table[last])) {
                r.limit = 64 + 8 * static_cast<uint64_t>(in.end - in.cur);
                r.realPiece = true;
            } else {
                // The input has ended and its status sticks: every later read
                // would fail the same way, leaving the last byte in the
                // buffer. A piece of that byte stands for them.
                std::memset(raw + 8, last, kStandIn);
                r.limit = 64 + 8 * kStandIn;
                r.realPiece = false;
            }
            raw[7] = last;
            r.pos = 64;
        }
        uint64_t take = width - got;
        if (take > r.limit - r.pos) take = r.limit - r.pos;
        uint64_t v;
        std::memcpy(&v, raw + (r.pos >> 3), 8);
        if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
        code |= static_cast<uint32_t>((v >> (r.pos & 7)) & ((uint64_t{1} << take) - 1)) << got;
        got += static_cast<uint32_t>(take);
        r.pos += take;
    }
    return code;
}

// Reads codes and spells their strings whole while count allows. Returns
// with count spent; a string cut by count is left in a register. The state
// lives in locals here: stores through byte pointers would otherwise make
// the compiler reload it all after every output byte.
void decodeCodes(tInput& in, tOutput& out, uint32_t count) noexcept {
    uint64_t* const heads = codec.heads;
    uint32_t* const links = codec.links;
    uint8_t* const raw = codec.inRaw;
    uint32_t entryCount = codec.entryCount;
    uint32_t width = codec.codeWidth;
    uint64_t mask = (uint64_t{1} << width) - 1;
    uint32_t previous = codec.previous;
    uint8_t* op = out.cur;

    // The bit buffer comes in as the byte read last and its bits not taken.
    raw[7] = reversed.table[codec.bitBuffer];
    uint64_t pos = 64 - codec.bitCount, bitLimit = 64;
    bool realPiece = false;

    auto save = [&]() KELMO_INLINE {
        codec.entryCount = entryCount;
        codec.codeWidth = width;
        codec.widthLimit = 1u << width;
        codec.previous = previous;
        const uint64_t touched = (pos + 7) >> 3;  // bytes of inRaw read from
        const uint8_t last = raw[touched - 1];
        codec.bitBuffer = reversed.table[last];
        codec.bitCount = static_cast<uint32_t>(touched * 8 - pos);
        codec.bits = codec.bitCount ? last >> (8 - codec.bitCount) : 0;
        if (realPiece) in.cur = codec.inPiece + (touched - 8);
        out.cur = op;
    };
    auto room = [&](uint32_t n) KELMO_INLINE {
        if (static_cast<uint32_t>(out.end - op) < n) {
            out.cur = op;
            out.flush();
            op = out.cur;
        }
    };
    // The width rule, taken before each code: entryCount + 1 reaching
    // 2^width widens it. entryCount changes only where an entry is added or
    // the dictionary reset, so it is checked there.
    auto checkWidth = [&]() KELMO_INLINE {
        if ((entryCount + 1) >> width) {
            width = bitLength(entryCount + 1);
            mask = (uint64_t{1} << width) - 1;
        }
    };
    checkWidth();
    auto readCode = [&]() KELMO_INLINE -> uint32_t {
        if (pos + width <= bitLimit) {
            uint64_t v;
            std::memcpy(&v, raw + (pos >> 3), 8);
            if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
            v >>= pos & 7;
            pos += width;
            return static_cast<uint32_t>(v & mask);
        }
        // Kept out of the loop's registers: a copy goes to the slow path.
        tBitReader r{pos, bitLimit, realPiece};
        const uint32_t code = readCodeAcross(in, r, width);
        pos = r.pos;
        bitLimit = r.limit;
        realPiece = r.realPiece;
        return code;
    };
    // Entry e's string of `length` bytes into the output (room for
    // length + 8): its head, then its bytes after the head's from the last up
    // through the parents.
    auto spell = [&](uint32_t e, uint32_t length, uint64_t head) KELMO_INLINE {
        storeHead(op, head);
        if (length > kHeadBytes) {
            uint8_t* p = op + length - 1;
            uint8_t* const stop = op + kHeadBytes - 1;
            do {
                const uint32_t link = links[e];
                *p-- = valueOf(link);
                e = parentOf(link);
            } while (p != stop);
        }
        op += length;
    };
    // The first code of an epoch is a single byte.
    auto firstCode = [&](uint32_t code) KELMO_INLINE {
        if (code >= codec.alphabetSize) code %= codec.alphabetSize;
        previous = code;
        room(1);
        *op++ = static_cast<uint8_t>(code);
        --count;
    };

    if (!codec.haveCode) {
        codec.haveCode = true;
        firstCode(readCode());
    }
    // The common case in a tight loop: a code wholly inside the piece, a
    // known string that leaves count to spare and fits the output piece, an
    // entry that neither widens the code nor fills the dictionary. Anything
    // else puts the code back (pos) and goes through the full step below.
    auto run = [&]() KELMO_INLINE {
        if (entryCount >= codec.maxCodes) return;
        const uint32_t stopAt = ((1u << width) - 1) < codec.maxCodes ? (1u << width) - 1 : codec.maxCodes;
        const uint64_t bitSafe = bitLimit >= 16 ? bitLimit - 16 : 0;
        uint8_t* const opSafe = out.end - (codec.maxCodes + 8);
        while (pos <= bitSafe && entryCount < stopAt) {
            // This many codes certainly lie inside the piece and make no
            // code wider: no need to look at either for each.
            uint64_t n = (bitSafe - pos) / width + 1;
            if (n > stopAt - entryCount) n = stopAt - entryCount;
            do {
                if (op > opSafe) {
                    out.cur = op;
                    out.flush();
                    op = out.cur;
                }
                uint64_t v;
                std::memcpy(&v, raw + (pos >> 3), 8);
                if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
                const uint32_t code = static_cast<uint32_t>((v >> (pos & 7)) & mask);
                if (code >= entryCount) return;
                const uint64_t head = heads[code];
                const uint32_t length = depthOf(head) + 1;
                if (length >= count) return;
                pos += width;
                spell(code, length, head);
                count -= length;
                const uint8_t first = firstOf(head);
                heads[entryCount] = extendHead(heads[previous], first);
                links[entryCount] = makeLink(previous, first);
                ++entryCount;
                previous = code;
            } while (--n);
        }
        checkWidth();
    };
    while (count > 0) {
        run();
        if (count == 0) break;
        uint32_t code = readCode();
        if (code >= entryCount) [[unlikely]] {
            if (code == codec.maxCodes) {
                codec.entryCount = entryCount;
                resetDictionary();
                entryCount = codec.entryCount;
                width = 0;  // taken again for the next code: 9 bits
                checkWidth();
                firstCode(readCode());
                continue;
            }
            if (entryCount >= codec.maxCodes) {
                code = previous;
            } else {
                // The entry the encoder has just made: the previous string and
                // its own first byte, added as that byte goes out.
                const uint64_t previousHead = heads[previous];
                const uint32_t previousLength = depthOf(previousHead) + 1;
                if (previousLength >= count) {
                    codec.current = entryCount;
                    save();
                    spellPart(out, previous, 0, count);
                    codec.newEntry = previous;
                    codec.newPos = count;
                    return;
                }
                const uint8_t first = firstOf(previousHead);
                const uint64_t head = extendHead(previousHead, first);
                heads[entryCount] = head;
                links[entryCount] = makeLink(previous, first);
                previous = entryCount++;
                checkWidth();
                room(previousLength + 1 + 8);
                spell(previous, previousLength + 1, head);
                count -= previousLength + 1;
                continue;
            }
        }
        // A known string; its entry is added one step after its last byte.
        const uint64_t head = heads[code];
        const uint32_t length = depthOf(head) + 1;
        if (length >= count) [[unlikely]] {
            codec.current = code;
            if (length > count) {
                save();
                spellPart(out, code, 0, count);
                codec.knownEntry = code;
                codec.knownPos = count;
                return;
            }
            room(length + 8);
            spell(code, length, head);
            codec.knownEntry = code;
            codec.knownPos = length;
            break;
        }
        room(length + 8);
        spell(code, length, head);
        count -= length;
        if (entryCount < codec.maxCodes) {
            // The previous string's head was read one code ago: at hand.
            const uint8_t first = firstOf(head);
            heads[entryCount] = extendHead(heads[previous], first);
            links[entryCount] = makeLink(previous, first);
            ++entryCount;
            checkWidth();
        }
        previous = code;
    }
    // With no string pending the current code is the previous one.
    if (codec.knownEntry == codec.none() && codec.newEntry == codec.none()) codec.current = previous;
    save();
}

// A string under way from an earlier call, then codes.
void decode(tInput& in, tOutput& out, uint32_t count) {
    const uint32_t none = codec.none();
    while (count > 0) {
        if (codec.knownEntry != none) {
            const uint32_t length = depthOf(codec.heads[codec.knownEntry]) + 1;
            if (codec.knownPos < length) {
                uint32_t n = length - codec.knownPos < count ? length - codec.knownPos : count;
                spellPart(out, codec.knownEntry, codec.knownPos, n);
                codec.knownPos += n;
                count -= n;
                continue;
            }
            addEntry(codec.previous, firstOf(codec.heads[codec.knownEntry]));
            codec.previous = codec.current;
            codec.knownEntry = none;
        }
        if (codec.newEntry != none) {
            const uint32_t length = depthOf(codec.heads[codec.newEntry]) + 1;
            if (codec.newPos < length) {
                uint32_t n = length - codec.newPos < count ? length - codec.newPos : count;
                spellPart(out, codec.newEntry, codec.newPos, n);
                codec.newPos += n;
                count -= n;
                continue;
            }
            const uint8_t c = firstOf(codec.heads[codec.newEntry]);
            addEntry(codec.previous, c);
            codec.previous = codec.current;
            codec.newEntry = none;
            out.room(1);
            *out.cur++ = c;
            --count;
            continue;
        }
        decodeCodes(in, out, count);
        count = 0;
    }
}

// ---- encoder ----

// The dictionary is full: the reset code, then the prefix's string again in
// the new epoch. Slow path; codec state is current when it is called.
void restartEpoch(tOutput& out);
void encodeBytes(tOutput& out, const uint8_t* p, const uint8_t* end);

void putCode(tOutput& out, uint32_t code, uint32_t width) {
    uint64_t bits = codec.bits | (static_cast<uint64_t>(code) & ((uint64_t{1} << width) - 1)) << codec.bitCount;
    uint32_t count = codec.bitCount + width;
    while (count >= 8) {
        out.room(1);
        *out.cur++ = static_cast<uint8_t>(bits);
        bits >>= 8;
        count -= 8;
    }
    codec.bits = bits;
    codec.bitCount = count;
}

// Encodes bytes [p, end). Like the decoder, the state lives in locals; the
// hash sizes are constants for the program's dictionary (kHashBits).
template <uint32_t kHashBits>
void encodeRun(tOutput& out, const uint8_t* p, const uint8_t* end) {
    const uint32_t hashBits = kHashBits ? kHashBits : codec.hashBits;
    const uint32_t hashMask = (1u << hashBits) - 1;
    const uint32_t none = codec.none();
    if (p == end) return;
    if (codec.entryCount == codec.maxCodes) restartEpoch(out);
    // With no prefix the single byte is found.
    if (codec.prefix == none) codec.prefix = *p++;
    uint32_t* const links = codec.links;
    uint64_t* const hash = codec.hash;
    uint16_t* const rootChildren = codec.rootChildren;
    uint32_t* const lastChild = codec.lastChild;
    const uint32_t alphabetSize = codec.alphabetSize;
    uint32_t prefix, entryCount, width, bitCount, stamp;
    uint64_t bits;
    uint8_t* op;
    uint8_t* const oSafe = out.end - 8;

    auto load = [&]() KELMO_INLINE {
        stamp = codec.hashStamp << 24;
        prefix = codec.prefix;
        entryCount = codec.entryCount;
        width = codec.codeWidth;
        bits = codec.bits;
        bitCount = codec.bitCount;
        op = out.cur;
    };
    auto save = [&]() KELMO_INLINE {
        codec.prefix = prefix;
        codec.entryCount = entryCount;
        codec.codeWidth = width;
        codec.widthLimit = 1u << width;
        codec.bits = bits;
        codec.bitCount = bitCount;
        out.cur = op;
    };
    load();

    while (p != end) {
        const uint8_t b = *p++;
        const uint32_t key = makeLink(prefix, b);
        if (prefix < alphabetSize) {
            uint16_t& child = rootChildren[prefix << 8 | b];
            if (child) {
                prefix = child;
                continue;
            }
            child = static_cast<uint16_t>(entryCount);
        } else {
            const uint32_t last = lastChild[prefix];
            const uint32_t mark = static_cast<uint32_t>(b + 1) << 16;
            if ((last & 0xFFFF0000u) == mark) {
                prefix = last & 0xFFFF;
                continue;
            }
            const uint32_t tag = key | stamp;
            uint32_t i = hashOf(key, 32 - hashBits);
            uint64_t slot = hash[i];
            while (static_cast<uint32_t>(slot) != tag && (static_cast<uint32_t>(slot) & 0xFF000000u) == stamp) {
                i = (i + 1) & hashMask;
                slot = hash[i];
            }
            if (static_cast<uint32_t>(slot) == tag) {
                const uint32_t child = static_cast<uint32_t>(slot >> 32);
                lastChild[prefix] = mark | child;
                prefix = child;
                continue;
            }
            hash[i] = static_cast<uint64_t>(entryCount) << 32 | tag;
            lastChild[prefix] = mark | entryCount;
        }
        lastChild[entryCount] = 0;
        // Not found: a new entry, and the prefix's code goes out. (The
        // encoder keeps only links: its prefix is spelled from them at a
        // reset.)
        links[entryCount] = key;
        ++entryCount;
        bits |= static_cast<uint64_t>(prefix) << bitCount;
        bitCount += width;
        prefix = b;
        if (op > oSafe) {
            out.cur = op;
            out.flush();
            op = out.cur;
        }
        // At most 7 + 16 bits wait: 8 bytes are written, bitCount / 8 of
        // them kept (the rest is written again with the next code).
        {
            uint64_t le = bits;
            if constexpr (std::endian::native == std::endian::big) le = __builtin_bswap64(le);
            std::memcpy(op, &le, 8);
        }
        const uint32_t done = bitCount >> 3;
        op += done;
        bits >>= 8 * done;
        bitCount &= 7;
        // Entries change only here: the width, and the full dictionary that
        // the next byte meets.
        if (entryCount >> width) width = bitLength(entryCount);
        if (entryCount == codec.maxCodes && p != end) {
            save();
            restartEpoch(out);
            load();
        }
    }
    save();
}

void encodeBytes(tOutput& out, const uint8_t* p, const uint8_t* end) {
    if (codec.hashBits == 15)
        encodeRun<15>(out, p, end);  // 16383 codes
    else
        encodeRun<0>(out, p, end);
}

void restartEpoch(tOutput& out) {
    const uint32_t none = codec.none();
    putCode(out, codec.maxCodes, codec.codeWidth);
    uint32_t length = 0;
    // The encoder keeps no depths: count the way up first.
    for (uint32_t e = codec.prefix; e != none; e = parentOf(codec.links[e])) ++length;
    uint32_t e = codec.prefix;
    for (uint32_t i = length; i-- > 0;) {
        codec.scratch[i] = valueOf(codec.links[e]);
        e = parentOf(codec.links[e]);
    }
    codec.prefix = none;
    resetDictionary();
    clearChildren();
    if (length > 0) {
        codec.prefix = codec.scratch[0];
        encodeBytes(out, codec.scratch + 1, codec.scratch + length);
    }
}

void restartEncoder() {
    resetDictionary();
    clearChildren();
    codec.prefix = codec.none();
    codec.bits = 0;
    codec.bitCount = 0;
    codec.bitBuffer = 0;
    codec.lastInput = 0;
}

}  // namespace

void lzwOpen(uint32_t maxCodes, uint32_t alphabetSize) {
    allocateTables(maxCodes, alphabetSize);
    lzwRestartDecoder(maxCodes, alphabetSize);
}

void lzwRestartDecoder(uint32_t maxCodes, uint32_t alphabetSize) {
    ensureTables(maxCodes, alphabetSize);
    const uint32_t none = codec.none();
    codec.knownEntry = codec.newEntry = none;
    codec.knownPos = codec.newPos = 0;
    resetDictionary();
    setWidth(codec.entryCount);
    codec.bitBuffer = 0;
    codec.bits = 0;
    codec.bitCount = 0;
    codec.haveCode = false;
    codec.previous = codec.current = none;
}

void lzwDecode(cStream* input, cStream* output, uint32_t count) {
    if (count == 0) return;
    if (!codec.capacity) lzwRestartDecoder(kDefaultMaxCodes, kDefaultAlphabet);
    tInput in(input, true);
    {
        tOutput out(output, false);
        decode(in, out, count);
    }
    in.finish();
}

void lzwEndMember() {}

void lzwClose() { freeTables(); }

void lzwOpenEncoder(uint32_t maxCodes, uint32_t alphabetSize) {
    allocateTables(maxCodes, alphabetSize);
    restartEncoder();
}

void lzwRestartEncoder(uint32_t maxCodes, uint32_t alphabetSize) {
    ensureTables(maxCodes, alphabetSize);
    restartEncoder();
}

void lzwEncode(cStream* input, cStream* output, uint32_t count) {
    if (!codec.capacity) lzwRestartEncoder(kDefaultMaxCodes, kDefaultAlphabet);
    codec.stream = output;
    tInput in(input, false);
    {
        tOutput out(output, true);
        while (count > 0) {
            const uint8_t* p;
            uint32_t n;
            if (in.cur == in.end && !in.refill(count, codec.lastInput)) {
                // Past the input's data: a failed read leaves the byte as it was.
                p = &codec.lastInput;
                n = 1;
            } else {
                p = in.cur;
                n = static_cast<uint32_t>(in.end - in.cur);
                if (n > count) n = count;
                in.cur += n;
                codec.lastInput = p[n - 1];
            }
            count -= n;
            encodeBytes(out, p, p + n);
        }
    }
    in.finish();
}

void lzwFlush() {
    if (!codec.capacity || !codec.stream) return;
    tOutput out(codec.stream, true);
    // An empty input has no prefix: the none marker goes out, cut to the width.
    putCode(out, codec.prefix, codec.codeWidth);
    putCode(out, 0, 7);
}

void lzwFinish() {
    lzwFlush();
    freeTables();
    codec.stream = nullptr;
}

uint64_t lzwMaxDecodedSize(uint64_t dataBytes) {
    const uint64_t longest = kDefaultMaxCodes - kDefaultAlphabet + 1;  // 16128
    const uint64_t codes = dataBytes * 8 / 9;
    if (codes <= longest) return codes * (codes + 1) / 2;
    return longest * (longest + 1) / 2 + (codes - longest) * longest;
}
