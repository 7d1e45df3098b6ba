// The LZW codec of kelmo.dat: its one state and tables, the dictionary both
// directions share, and opening and closing the codec. The decoder is in
// lzw_decoder.cpp, the encoder in lzw_encoder.cpp.
#include <cstdlib>
#include <cstring>

#include "archive/lzw_internal.h"
#include "core/log.h"

namespace lzwCodec {

// Keeps the one codec state and does the work around the coding itself: sizing and freeing the
// tables, resetting the dictionary, and moving bytes between streams and buffers. tInput fetches
// pieces into inPiece and tOutput empties outPiece, both reversing the bits of each byte when
// asked. Tables and buffers are shared by every user of the codec, so two codings cannot be
// interleaved. lzwOpen allocates before it restarts the decoder, while ensureTables allocates only
// if the present tables are too small.
tCodec codec;

void* allocate(size_t bytes) {
    // Zero bytes are asked for as one, because calloc(1, 0) may return null and would pass for a
    // lack of memory.
    void* p = std::calloc(1, bytes ? bytes : 1);
    if (!p) reportFatal("Out of memory");
    return p;
}

void freeTables() {
    std::free(codec.heads);
    std::free(codec.links);
    std::free(codec.scratch);
    std::free(codec.places);
    std::free(codec.window);
    std::free(codec.hash);
    std::free(codec.rootChildren);
    std::free(codec.inRaw);
    std::free(codec.outPiece);
    codec.heads = nullptr;
    codec.links = nullptr;
    codec.scratch = nullptr;
    codec.places = nullptr;
    codec.window = nullptr;
    codec.windowFill = 0;
    codec.hash = nullptr;
    codec.rootChildren = nullptr;
    codec.inRaw = nullptr;
    // This points into inRaw, so it is only cleared and must not be freed itself.
    codec.inPiece = nullptr;
    codec.outPiece = nullptr;
    // Zero capacity makes the next ensureTables allocate afresh.
    codec.capacity = 0;
    codec.stream = nullptr;
}

void setSizes(uint32_t maxCodes, uint32_t alphabetSize) {
    // The codec works on bytes: with a smaller alphabet a byte could name
    // a single-byte entry that is not there.
    (void)alphabetSize;
    alphabetSize = 256;
    if (maxCodes > kMaxCodesCap) maxCodes = kMaxCodesCap;
    // Leaves room for at least one entry beyond the single bytes: a request for 100 codes becomes
    // 257.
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
    codec.places = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * codec.capacity));
    codec.window = static_cast<uint8_t*>(allocate(kOutputPiece + kWindowSize + codec.capacity + 32));
    codec.hashBits = bitLength(codec.capacity) + 2;
    codec.hashMask = (1u << codec.hashBits) - 1;
    codec.hash = static_cast<uint16_t*>(allocate(sizeof(uint16_t) << codec.hashBits));
    codec.rootChildren = static_cast<uint16_t*>(allocate(sizeof(uint16_t) * 256 * 256));
    codec.inRaw = static_cast<uint8_t*>(allocate(8 + kPieceSize + 8));
    codec.inPiece = codec.inRaw + 8;
    // A whole string fits in one output piece, with a full piece before it.
    codec.outPieceSize = kPieceSize + codec.capacity + 16;
    codec.outPiece = static_cast<uint8_t*>(allocate(codec.outPieceSize + 8));  // heads are stored whole
}

void ensureTables(uint32_t maxCodes, uint32_t alphabetSize) {
    // The sizes are clamped first, so the comparison uses what would really be allocated. Larger
    // tables from before are kept and only maxCodes shrinks.
    setSizes(maxCodes, alphabetSize);
    if (codec.capacity < codec.maxCodes) allocateTables(maxCodes, alphabetSize);
}

void setWidth(uint32_t count) {
    codec.codeWidth = bitLength(count);
    // The first count that no longer fits the width: 512 at 9 bits. A shift by 32 would be
    // undefined, hence the separate case.
    codec.widthLimit = codec.codeWidth >= 32 ? 0xFFFFFFFFu : (1u << codec.codeWidth);
}

void resetDictionary() {
    const uint32_t none = codec.none();
    for (uint32_t b = 0; b < codec.alphabetSize; ++b) {
        codec.heads[b] = b;
        codec.links[b] = makeLink(none, static_cast<uint8_t>(b));
    }
    // Entries above the single bytes are not wiped; lowering the count puts them out of use.
    codec.entryCount = codec.alphabetSize;
    setWidth(codec.entryCount);
}

// ---- pieces of input and output ----

// Reverses the bits of each of n bytes, 8 bytes at a time.
void reverseBits(uint8_t* p, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        // Swaps neighbouring bits, then pairs, then halves: 0x01 becomes 0x02, 0x08, 0x80. The
        // masks keep bits inside their byte, so the machine's byte order does not matter.
        v = (v >> 1 & 0x5555555555555555) | (v & 0x5555555555555555) << 1;
        v = (v >> 2 & 0x3333333333333333) | (v & 0x3333333333333333) << 2;
        v = (v >> 4 & 0x0F0F0F0F0F0F0F0F) | (v & 0x0F0F0F0F0F0F0F0F) << 4;
        std::memcpy(p + i, &v, 8);
    }
    for (; i < n; ++i) p[i] = reversed.table[p[i]];
}

tInput::tInput(cStream* s, bool reverseBits) : stream(s), reverse(reverseBits) {
    // An empty range, so the first byte wanted causes a refill.
    cur = end = codec.inPiece;
    if (stream->status == 0) {
        start = stream->getPos();
        uint32_t size = stream->getSize();
        // Without the size test, a position past the end would wrap the unsigned difference to a
        // huge count.
        if (stream->status == 0 && size > start) available = size - start;
    }
}

bool tInput::refill(uint32_t want, uint8_t last) noexcept {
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
    // Past the reported size the stream is tried one byte at a time. Presetting the byte to `last`
    // means a read that reports success but stores nothing repeats that byte; it is given
    // unreversed, as the reversal follows.
    uint8_t one = last;
    stream->read(&one, 1);
    if (stream->status != 0) return false;
    codec.inPiece[0] = reverse ? reversed.table[one] : one;
    ++fetched;
    cur = codec.inPiece;
    end = cur + 1;
    return true;
}

bool tInput::refillGrowing(uint8_t last) noexcept {
    bool ok = refill(grow, last);
    // Requests double up to a full piece, so a short input does not fetch far more than it uses.
    if (grow < kPieceSize) grow *= 2;
    return ok;
}

void tInput::finish() {
    // Gives back the bytes fetched but not used: from start 100 with 64 fetched and 10 left, the
    // stream goes to 154.
    if (end > cur && stream->status == 0) stream->seek(start + fetched - static_cast<uint32_t>(end - cur));
}

void tOutput::flush() noexcept {
    const uint32_t n = static_cast<uint32_t>(cur - codec.outPiece);
    if (n) {
        // The reversal is done in place, which is fine because the buffer is refilled from its
        // start afterwards.
        if (reverse) reverseBits(codec.outPiece, n);
        stream->write(codec.outPiece, n);
    }
    cur = codec.outPiece;
}

}  // namespace lzwCodec

using namespace lzwCodec;

void lzwOpen(uint32_t maxCodes, uint32_t alphabetSize) {
    allocateTables(maxCodes, alphabetSize);
    lzwRestartDecoder(maxCodes, alphabetSize);
}

void lzwClose() { freeTables(); }

// An upper bound, not the real size: the first code gives one byte and each later one at most a
// byte more than the code before, up to the longest string.
uint64_t lzwMaxDecodedSize(uint64_t dataBytes) {
    const uint64_t longest = kDefaultMaxCodes - kDefaultAlphabet + 1;  // 16128
    // Nine bits is the narrowest code, so this is the most codes the data can hold: 9 bytes give 8
    // codes, and at most 8 * 9 / 2 = 36 bytes.
    const uint64_t codes = dataBytes * 8 / 9;
    if (codes <= longest) return codes * (codes + 1) / 2;
    // Once the longest string is reached, each further code adds at most that length.
    return longest * (longest + 1) / 2 + (codes - longest) * longest;
}
