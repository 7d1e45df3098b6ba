// The LZW encoder: bytes in, codes out, fed as often as the caller likes.
//
// Where this differs in method (not in result) from the plain encoder: it
// finds the children of single bytes in a direct 256 x 256 table, and those
// of longer strings with a hash of (parent, byte), instead of walking child
// lists. Entries are unique per (parent, byte), so the
// dictionary and the codes written are the same.
#include <cstring>

#include "archive/lzw_internal.h"

namespace lzwCodec {
namespace {

// The encoder forgets the children of the old epoch (both tables whole: 256
// KiB for the program's dictionary, once in some 16,000 codes).
void clearChildren() {
    std::memset(codec.hash, 0, sizeof(uint16_t) << codec.hashBits);
    std::memset(codec.rootChildren, 0, sizeof(uint16_t) * 256 * 256);
}

// The first slot of (parent, byte): the byte in the top bits over nine times
// the parent, as ncompress puts the byte over its code. Two instructions in
// the chain from one byte's entry to the next one's lookup, and the children
// of entries made one after another lie nine slots apart rather than side by
// side, where linear probing would crowd them into runs.
inline uint32_t slotOf(uint32_t parent, uint8_t b, uint32_t bits, uint32_t mask) {
    return ((parent * 9) ^ (static_cast<uint32_t>(b) << (bits - 8))) & mask;
}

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
// hash sizes are constants for the program's dictionary (kHashBits). A byte
// that extends the prefix costs one hash and, mostly, one load; the rest
// (a new entry and its code) happens about once in every three bytes of
// text.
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
    uint16_t* const hash = codec.hash;
    uint16_t* const rootChildren = codec.rootChildren;
    const uint32_t maxCodes = codec.maxCodes;
    uint32_t prefix, entryCount, width, bitCount, nextEvent;
    uint64_t bits;
    uint8_t* op;
    uint8_t* const oSafe = out.end - 8;

    auto load = [&]() KELMO_INLINE {
        prefix = codec.prefix;
        entryCount = codec.entryCount;
        width = codec.codeWidth;
        bits = codec.bits;
        bitCount = codec.bitCount;
        op = out.cur;
        // The entry count at which the width grows or the dictionary is full.
        nextEvent = width < 32 && (1u << width) < maxCodes ? 1u << width : maxCodes;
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
        if (prefix < 256) {
            // A single byte's child: looked up directly.
            uint16_t& child = rootChildren[prefix << 8 | b];
            if (child) {
                prefix = child;
                continue;
            }
            child = static_cast<uint16_t>(entryCount);
        } else {
            uint32_t i = slotOf(prefix, b, hashBits, hashMask);
            uint32_t entry = hash[i];
            // The next byte's lookup can start from the entry while its
            // link is checked.
            if (entry && links[entry] == key) {
                prefix = entry;
                continue;
            }
            // Another key's entry: probe on to this key's, or to an empty
            // slot, where the new entry goes.
            while (entry) {
                i = (i + 1) & hashMask;
                entry = hash[i];
                if (entry && links[entry] == key) break;
            }
            if (entry) {
                prefix = entry;
                continue;
            }
            hash[i] = static_cast<uint16_t>(entryCount);
        }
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
        if (entryCount == nextEvent) {
            if (entryCount >> width) width = bitLength(entryCount);
            if (entryCount == maxCodes && p != end) {
                save();
                restartEpoch(out);
                load();
            } else {
                nextEvent = width < 32 && (1u << width) < maxCodes ? 1u << width : maxCodes;
            }
        }
    }
    save();
}

void encodeBytes(tOutput& out, const uint8_t* p, const uint8_t* end) {
    if (codec.hashBits == 16)
        encodeRun<16>(out, p, end);  // 16383 codes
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
    codec.stream = nullptr;  // lzwFlush writes only where an lzwEncode since wrote
}

}  // namespace
}  // namespace lzwCodec

using namespace lzwCodec;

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
}
