// Fuzz target: the input is a count (its first 3 bytes: 20 bits of value,
// little-endian, shifted right by the top 4 bits of the first, so that small
// and large counts up to 1 MB both come often), a split byte, and a code
// stream (the rest). lzwDecode must give exactly count bytes,
// the same in one call as in two, the same as the plain decoder for counts it
// can afford, and read no further than its codes; the input's bytes
// themselves must come back through the encoder and decoder.
#include <cstring>
#include <string>

#include "archive/lzw.h"
#include "archive/lzw_reference.h"
#include "fuzz_support.h"

namespace {

constexpr uint32_t kMaxCount = 1u << 20;
constexpr uint32_t kPlainCount = 1u << 12;  // the plain codec walks parents and child lists per byte

std::string contents(cMemoryStream& s) {
    std::string out(s.getSize(), '\0');
    s.seek(0);
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

void fill(cMemoryStream& s, const std::string& bytes) {
    if (!bytes.empty()) s.write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    s.seek(0);
}

// Decodes in pieces of the given sizes (the last piece takes the rest).
std::string decodeInPieces(const std::string& codes, uint32_t count, uint32_t split, uint32_t& position) {
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, codes);
    lzwRestartDecoder(16383, 256);
    if (split > 0 && split < count) {
        lzwDecode(&in, &out, split);
        lzwDecode(&in, &out, count - split);
    } else {
        lzwDecode(&in, &out, count);
    }
    lzwEndMember();
    position = in.getPos();
    return contents(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const uint32_t count = ((data[0] & 0x0F) | data[1] << 4 | data[2] << 12) >> (data[0] >> 4);
    static_assert(kMaxCount == 1u << 20);
    const std::string codes(reinterpret_cast<const char*>(data + 4), size - 4);
    const uint32_t split = count ? data[3] * (count / 256 + 1) % count : 0;

    uint32_t wholePos = 0, piecesPos = 0;
    const std::string whole = decodeInPieces(codes, count, 0, wholePos);
    fuzz::require(whole.size() == count, "exactly count bytes");
    fuzz::require(wholePos <= codes.size(), "no read past the input");
    const std::string pieces = decodeInPieces(codes, count, split, piecesPos);
    fuzz::require(pieces == whole, "the same bytes in two calls");
    fuzz::require(piecesPos == wholePos, "the same input read in two calls");
    if (count <= kPlainCount) {
        reference::tDecoder plain(codes);
        fuzz::require(plain.decode(count) == whole, "the same bytes as the plain decoder");
        fuzz::require(plain.consumed == wholePos, "the same input read as the plain decoder");
    }

    // Round trip of the input's own bytes.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    cMemoryStream src(0, 0), packed(0, 0);
    fill(src, raw);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&src, &packed, static_cast<uint32_t>(raw.size()));
    lzwFinish();
    const std::string stream = contents(packed);
    if (raw.size() <= kPlainCount) fuzz::require(stream == reference::encode(raw), "the plain encoder's codes");
    uint32_t backPos = 0;
    fuzz::require(decodeInPieces(stream, static_cast<uint32_t>(raw.size()), split % (raw.size() + 1), backPos) == raw,
                  "encoded bytes decode back");
    return 0;
}
