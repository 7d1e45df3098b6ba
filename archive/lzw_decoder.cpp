// The LZW decoder: codes in, the strings they stand for out, a member at a time.
//
// Where this differs in method (not in result) from the plain decoder:
// - Strings are spelled out at once into the window, the epoch's output
//   kept in memory: each entry keeps its first 6 bytes and its depth, so a
//   short string goes out with one store. An entry's string is the previous
//   string and the byte after it, so it already stands whole in the window
//   where the previous string was written: a longer string is copied from
//   there, 16 bytes at a time, instead of walked up its parents a byte at a
//   time. Only a string written before the window started over (an epoch
//   longer than the window) is walked, and then only for its bytes after
//   the 6th. The pending-string registers are still kept, so a string cut by
//   count goes on in the next lzwDecode exactly where it stopped, and
//   entries are made at the same steps.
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
#include <cstring>

#include "archive/lzw_internal.h"

namespace lzwCodec {
namespace {

// A new entry: parent's string followed by value. Nothing when the
// dictionary is full (a stream no writer makes).
// (Made on the way of a cut string, whose place is not followed: walked.)
inline bool addEntry(uint32_t parent, uint8_t value) {
    if (codec.entryCount >= codec.maxCodes) return false;
    codec.heads[codec.entryCount] = extendHead(codec.heads[parent], value);
    codec.links[codec.entryCount] = makeLink(parent, value);
    codec.places[codec.entryCount] = kNoPlace;
    ++codec.entryCount;
    return true;
}

// The decoder's output: strings are written at cur in the window, and what
// is not yet written goes to the stream in pieces (flush) and before each
// call returns. The window starts over (wrap) at a new epoch once a piece's
// worth waits, and when a whole string might not fit behind cur; the strings
// before that are no longer there to copy.
class tWindowOutput {
public:
    explicit tWindowOutput(cStream* s) : stream(s) { cur = flushed = codec.window + codec.windowFill; }
    ~tWindowOutput() {
        flush();
        codec.windowFill = static_cast<uint32_t>(cur - codec.window);
    }
    void flush() noexcept {
        if (cur > flushed) stream->write(flushed, static_cast<uint32_t>(cur - flushed));
        flushed = cur;
    }
    // Past this a string of the longest length might not fit.
    uint8_t* limit() const { return codec.window + kOutputPiece + kWindowSize; }
    // Flushes, and starts the window over when past its limit, or at a new
    // epoch once a piece's worth waits (short epochs go on behind each
    // other): an epoch's strings then stay in the window unless the epoch is
    // longer than kWindowSize, and the part in use stays small, in the
    // cache. Returns whether it started over: the places of the entries made
    // so far are forgotten, and the caller forgets its own.
    bool wrap(bool newEpoch = false) noexcept {
        if (newEpoch && cur < codec.window + kOutputPiece) return false;
        flush();
        if (cur <= limit() && !newEpoch) return false;
        cur = flushed = codec.window;
        for (uint32_t e = codec.alphabetSize; e < codec.entryCount; ++e) codec.places[e] = kNoPlace;
        codec.previousPlace = kNoPlace;
        return true;
    }
    // Room for one string.
    void room() noexcept {
        if (cur > limit()) wrap();
    }

    uint8_t* cur;
    uint8_t* flushed;

private:
    cStream* stream;
};

// Bytes [from, from + n) of entry e's string, through the scratch buffer.
void spellPart(tWindowOutput& out, uint32_t e, uint32_t from, uint32_t n) noexcept {
    const uint32_t length = depthOf(codec.heads[e]) + 1;
    uint8_t* p = codec.scratch + length;
    do {
        *--p = valueOf(codec.links[e]);
        e = parentOf(codec.links[e]);
    } while (p != codec.scratch);
    out.room();
    std::memcpy(out.cur, codec.scratch + from, n);
    out.cur += n;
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
void decodeCodes(tInput& in, tWindowOutput& out, uint32_t count) noexcept {
    uint64_t* const heads = codec.heads;
    uint32_t* const links = codec.links;
    uint32_t* const places = codec.places;
    uint8_t* const window = codec.window;
    uint8_t* const raw = codec.inRaw;
    uint32_t entryCount = codec.entryCount;
    uint32_t width = codec.codeWidth;
    uint64_t mask = (uint64_t{1} << width) - 1;
    uint32_t previous = codec.previous;
    uint32_t previousPlace = codec.previousPlace;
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
        codec.previousPlace = previousPlace;
        const uint64_t touched = (pos + 7) >> 3;  // bytes of inRaw read from
        const uint8_t last = raw[touched - 1];
        codec.bitBuffer = reversed.table[last];
        codec.bitCount = static_cast<uint32_t>(touched * 8 - pos);
        codec.bits = codec.bitCount ? last >> (8 - codec.bitCount) : 0;
        if (realPiece) in.cur = codec.inPiece + (touched - 8);
        out.cur = op;
    };
    // The output is written out at each new epoch, when the window is full
    // and before the call returns: a file takes a few large writes much
    // faster than many small ones. Checked once per code: behind the limit
    // there is room for the longest string.
    uint8_t* const limit = out.limit();
    auto flush = [&](bool newEpoch = false) {
        out.cur = op;
        codec.entryCount = entryCount;
        if (out.wrap(newEpoch)) previousPlace = kNoPlace;
        op = out.cur;
    };
    auto room = [&]() KELMO_INLINE {
        if (op > limit) flush();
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
    // Entry e's string of `length` bytes at op (room() was called): its head,
    // then, when longer, the whole string copied from its place in the
    // window, or its bytes after the head's walked up through the parents.
    // The copy runs forward 16 bytes at a time and may write past the string
    // (the window has room behind its limit). Its source ends before op, but
    // for the entry made at this very step (the previous string and its own
    // first byte), whose last byte is op[0]: the head has put it there first.
    auto spell = [&](uint32_t e, uint32_t length, uint64_t head) KELMO_INLINE {
        storeHead(op, head);
        if (length > kHeadBytes) {
            const uint32_t place = places[e];
            if (place != kNoPlace) [[likely]] {
                const uint8_t* from = window + place;
                uint8_t* to = op;
                uint8_t* const end = op + length;
                do {
                    uint8_t chunk[16];
                    std::memcpy(chunk, from, 16);
                    std::memcpy(to, chunk, 16);
                    from += 16;
                    to += 16;
                } while (to < end);
            } else {
                uint8_t* p = op + length - 1;
                uint8_t* const stop = op + kHeadBytes - 1;
                do {
                    const uint32_t link = links[e];
                    *p-- = valueOf(link);
                    e = parentOf(link);
                } while (p != stop);
            }
        }
        op += length;
    };
    // A new entry: the previous string and `first`, found whole where the
    // previous string starts.
    auto addEntry = [&](uint64_t previousHead, uint8_t first) KELMO_INLINE {
        heads[entryCount] = extendHead(previousHead, first);
        links[entryCount] = makeLink(previous, first);
        places[entryCount] = previousPlace;
        ++entryCount;
    };
    // The first code of an epoch is a single byte.
    auto firstCode = [&](uint32_t code) KELMO_INLINE {
        if (code >= codec.alphabetSize) code %= codec.alphabetSize;
        previous = code;
        room();
        previousPlace = static_cast<uint32_t>(op - window);
        *op++ = static_cast<uint8_t>(code);
        --count;
    };

    if (!codec.haveCode) {
        codec.haveCode = true;
        firstCode(readCode());
    }
    // The common case in a tight loop: a code wholly inside the piece, a
    // known string that leaves count to spare, an entry that neither widens
    // the code nor fills the dictionary. Anything else puts the code back
    // (pos) and goes through the full step below.
    auto run = [&]() KELMO_INLINE {
        if (entryCount >= codec.maxCodes || op > limit) return;
        const uint32_t stopAt = ((1u << width) - 1) < codec.maxCodes ? (1u << width) - 1 : codec.maxCodes;
        const uint64_t bitSafe = bitLimit >= 16 ? bitLimit - 16 : 0;
        // The loop writes at an offset in the window, and the strings it
        // writes end before `stop`: what count leaves, and no further than
        // one string past the window's limit. One check a code for both.
        const uint32_t space = static_cast<uint32_t>(limit - op) + 1;
        const uint32_t start = static_cast<uint32_t>(op - window);
        uint32_t o = start;
        const uint32_t stop = start + (count < space ? count : space);
        // The previous string's head, carried from code to code rather than
        // loaded again after the store of the new entry.
        uint64_t previousHead = heads[previous];
        [&]() KELMO_INLINE {
            while (pos <= bitSafe && entryCount < stopAt) {
                // This many codes certainly lie inside the piece and make no
                // code wider: no need to look at either for each. The loop
                // runs until pos has passed the last of them.
                uint64_t n = (bitSafe - pos) / width + 1;
                if (n > stopAt - entryCount) n = stopAt - entryCount;
                const uint64_t last = pos + (n - 1) * width;
                do {
                    uint64_t v;
                    std::memcpy(&v, raw + (pos >> 3), 8);
                    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
                    const uint32_t code = static_cast<uint32_t>((v >> (pos & 7)) & mask);
                    if (code >= entryCount) return;
                    const uint64_t head = heads[code];
                    const uint32_t length = depthOf(head) + 1;
                    if (o + length >= stop) return;
                    pos += width;
                    storeHead(window + o, head);
                    if (length > kHeadBytes) [[unlikely]] {
                        op = window + o;
                        spell(code, length, head);
                    }
                    heads[entryCount] = extendHead(previousHead, firstOf(head));
                    links[entryCount] = makeLink(previous, firstOf(head));
                    places[entryCount] = previousPlace;
                    ++entryCount;
                    previous = code;
                    previousPlace = o;
                    previousHead = head;
                    o += length;
                } while (pos <= last);
            }
        }();
        op = window + o;
        count -= o - start;
        checkWidth();
    };
    while (count > 0) {
        run();
        if (count == 0) break;
        uint32_t code = readCode();
        room();
        if (code >= entryCount) [[unlikely]] {
            if (code == codec.maxCodes) {
                codec.entryCount = entryCount;
                resetDictionary();
                entryCount = codec.entryCount;
                width = 0;  // taken again for the next code: 9 bits
                checkWidth();
                // Every string of the new epoch is written behind this
                // point: the window starts over when a piece's worth waits.
                flush(true);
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
                const uint32_t place = static_cast<uint32_t>(op - window);
                addEntry(previousHead, firstOf(previousHead));
                previous = entryCount - 1;
                checkWidth();
                spell(previous, previousLength + 1, heads[previous]);
                previousPlace = place;
                count -= previousLength + 1;
                continue;
            }
        }
        // A known string; its entry is added one step after its last byte.
        const uint64_t head = heads[code];
        const uint32_t length = depthOf(head) + 1;
        const uint32_t place = static_cast<uint32_t>(op - window);
        if (length >= count) [[unlikely]] {
            codec.current = code;
            if (length > count) {
                save();
                spellPart(out, code, 0, count);
                codec.knownEntry = code;
                codec.knownPos = count;
                return;
            }
            spell(code, length, head);
            codec.knownEntry = code;
            codec.knownPos = length;
            break;
        }
        spell(code, length, head);
        count -= length;
        if (entryCount < codec.maxCodes) {
            addEntry(heads[previous], firstOf(head));
            checkWidth();
        }
        previous = code;
        previousPlace = place;
    }
    // With no string pending the current code is the previous one.
    if (codec.knownEntry == codec.none() && codec.newEntry == codec.none()) codec.current = previous;
    save();
}

// A string under way from an earlier call, then codes. The entries made
// here and the strings whose steps end here are not followed in the window.
void decode(tInput& in, tWindowOutput& out, uint32_t count) {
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
            codec.previousPlace = kNoPlace;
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
            codec.previousPlace = kNoPlace;
            codec.newEntry = none;
            out.room();
            *out.cur++ = c;
            --count;
            continue;
        }
        decodeCodes(in, out, count);
        count = 0;
    }
}

}  // namespace
}  // namespace lzwCodec

using namespace lzwCodec;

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
    codec.previousPlace = kNoPlace;
    codec.windowFill = 0;
    codec.stream = nullptr;  // an encoder's stream under way is lost
}

void lzwDecode(cStream* input, cStream* output, uint32_t count) {
    if (count == 0) return;
    if (!codec.capacity) lzwRestartDecoder(kDefaultMaxCodes, kDefaultAlphabet);
    tInput in(input, true);
    {
        tWindowOutput out(output);
        decode(in, out, count);
    }
    in.finish();
}

void lzwEndMember() {}
