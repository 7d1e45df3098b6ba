// The LZW codec: the code bit for bit, round trips, cut strings, and input no
// writer makes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/lzw.h"
#include "archive/lzw_reference.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

std::string hex(const std::string& s) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < s.size() && i < 64; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (i) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    if (s.size() > 64) out += " ...";
    return out;
}

std::string contents(cMemoryStream& s) {
    std::string out(s.getSize(), '\0');
    s.seek(0);
    if (!out.empty()) s.read(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

void fill(cMemoryStream& s, const std::string& data) {
    if (!data.empty()) s.write(data.data(), static_cast<uint32_t>(data.size()));
    s.seek(0);
}

std::string encode(const std::string& input) {
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, input);
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &out, static_cast<uint32_t>(input.size()));
    lzwFinish();
    return contents(out);
}

std::string decode(const std::string& codes, uint32_t count) {
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, codes);
    lzwRestartDecoder(16383, 256);
    lzwDecode(&in, &out, count);
    lzwEndMember();
    return contents(out);
}

// The same count decoded by calls of at most `piece` bytes each.
std::string decodeInPieces(const std::string& codes, uint32_t count, uint32_t piece) {
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, codes);
    lzwRestartDecoder(16383, 256);
    for (uint32_t left = count; left > 0;) {
        const uint32_t n = piece < left ? piece : left;
        lzwDecode(&in, &out, n);
        left -= n;
    }
    return contents(out);
}

std::string randomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

std::string text(size_t n) {
    static const char* words[] = {"the ",     "magazine ", "reader ", "pages ",  "of ",     "Kelmo ",
                                  "archive ", "and ",      "fonts ",  "music\n", "links, ", "sections "};
    std::mt19937 gen(7);
    std::string s;
    while (s.size() < n) s += words[gen() % 12];
    s.resize(n);
    return s;
}

// Codes written least significant bit first into bytes filled from bit 7.
class tBitWriter {
public:
    void put(uint32_t code, uint32_t width) {
        for (uint32_t i = 0; i < width; ++i) {
            if ((code >> i) & 1) buffer |= mask;
            mask >>= 1;
            if (!mask) {
                out.push_back(static_cast<char>(buffer));
                buffer = 0;
                mask = 0x80;
            }
        }
    }
    std::string finish() {
        put(0, 7);
        return out;
    }

private:
    std::string out;
    uint8_t buffer = 0, mask = 0x80;
};

class tBitReader {
public:
    explicit tBitReader(const std::string& s) : data(s) {}
    uint32_t get(uint32_t width) {
        uint32_t code = 0;
        for (uint32_t i = 0; i < width; ++i, ++bit) {
            unsigned char byte = static_cast<unsigned char>(data[bit / 8]);
            if (byte & (0x80 >> (bit % 8))) code |= 1u << i;
        }
        return code;
    }
    size_t bitsLeft() const { return data.size() * 8 - bit; }

private:
    const std::string& data;
    size_t bit = 0;
};

// ---- the code bit for bit ----

struct tVector {
    const char* label;
    std::string input;
    std::string codes;
};
void PrintTo(const tVector& v, std::ostream* os) { *os << v.label; }

class LzwVector : public ::testing::TestWithParam<tVector> {};

TEST_P(LzwVector, Encodes) { EXPECT_EQ(hex(encode(GetParam().input)), hex(GetParam().codes)); }

TEST_P(LzwVector, Decodes) {
    const auto& v = GetParam();
    EXPECT_EQ(decode(v.codes, static_cast<uint32_t>(v.input.size())), v.input);
}

INSTANTIATE_TEST_SUITE_P(Lzw, LzwVector,
                         ::testing::Values(tVector{"a", "a", bytes({0x86, 0x00})},
                                           tVector{"ab", "ab", bytes({0x86, 0x23, 0x00})},
                                           // Code 256 arrives before the decoder has entry 256.
                                           tVector{"aaa", "aaa", bytes({0x86, 0x00, 0x40})},
                                           // No prefix: the none marker 16383 cut to 9 bits.
                                           tVector{"empty", "", bytes({0xFF, 0x80})}));

// ---- round trips ----

struct tRoundTrip {
    const char* label;
    std::string input;
};
void PrintTo(const tRoundTrip& r, std::ostream* os) { *os << r.label << " (" << r.input.size() << " bytes)"; }

class LzwRoundTrip : public ::testing::TestWithParam<tRoundTrip> {};

TEST_P(LzwRoundTrip, DecodesToTheInput) {
    const std::string& input = GetParam().input;
    std::string codes = encode(input);
    std::string back = decode(codes, static_cast<uint32_t>(input.size()));
    ASSERT_EQ(back.size(), input.size());
    EXPECT_TRUE(back == input);
}

TEST_P(LzwRoundTrip, SameCodesAsAPlainWriter) {
    const std::string& input = GetParam().input;
    std::string ours = encode(input);
    std::string theirs = reference::encode(input);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs);
    reference::tDecoder plain(ours);
    EXPECT_TRUE(plain.decode(static_cast<uint32_t>(input.size())) == input);
}

TEST_P(LzwRoundTrip, InputFedInPiecesGivesTheSameStream) {
    const std::string& input = GetParam().input;
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, input);
    lzwOpenEncoder(16383, 256);
    uint32_t left = static_cast<uint32_t>(input.size()), piece = 1;
    while (left > 0) {
        uint32_t n = piece < left ? piece : left;
        lzwEncode(&in, &out, n);
        left -= n;
        piece = piece * 3 + 1;
    }
    lzwEncode(&in, &out, 0);
    lzwFinish();
    EXPECT_TRUE(contents(out) == encode(input));
}

INSTANTIATE_TEST_SUITE_P(Lzw, LzwRoundTrip,
                         ::testing::Values(tRoundTrip{"empty", ""}, tRoundTrip{"one byte", "\x7F"},
                                           tRoundTrip{"zero byte", std::string(1, '\0')},
                                           tRoundTrip{"run", std::string(100000, 'x')},
                                           tRoundTrip{"two runs", std::string(3000, 'a') + std::string(3000, 'b')},
                                           tRoundTrip{"text", text(300000)},
                                           // Several epochs: random bytes fill the dictionary every ~20 KB.
                                           tRoundTrip{"random", randomBytes(200000, 1)},
                                           tRoundTrip{"all byte values", [] {
                                                          std::string s;
                                                          for (int r = 0; r < 300; ++r)
                                                              for (int b = 0; b < 256; ++b)
                                                                  s.push_back(static_cast<char>((b * 7 + r) & 0xFF));
                                                          return s;
                                                      }()}));

// The widths as an independent reader sees them: code k of an epoch has
// bitlength(255 + k) bits; the reset code is 16383 in 14 bits and the code
// after it a single byte in 9 bits.
TEST(Lzw, ResetCodeIs14BitsAndTheNextCode9) {
    const std::string codes = encode(randomBytes(120000, 2));
    tBitReader reader(codes);
    int resets = 0;
    bool afterReset = false;
    for (uint32_t k = 1, width = 9; reader.bitsLeft() >= width; width = reference::bitLength(255 + k)) {
        uint32_t code = reader.get(width);
        if (afterReset) {
            EXPECT_EQ(width, 9u);
            EXPECT_LT(code, 256u);
            afterReset = false;
        }
        if (k == 16128) {
            EXPECT_EQ(width, 14u);
            EXPECT_EQ(code, 16383u);
            ++resets;
            afterReset = true;
            k = 1;
        } else {
            // Before the reset only codes of single bytes and of entries made so far.
            EXPECT_LT(code, 255 + k) << "code " << k << " of epoch " << resets;
            ++k;
        }
    }
    EXPECT_GE(resets, 2);
    // Only the padding is left: fewer than 8 bits, all zero.
    EXPECT_LT(reader.bitsLeft(), 8u);
    EXPECT_EQ(reader.get(static_cast<uint32_t>(reader.bitsLeft())), 0u);
}

// An epoch whose output is longer than the decoder keeps of it (1 MiB): a
// run's long strings, text after the decoder has started its window over,
// then the run's strings again, made before that. Whole and in pieces.
TEST(Lzw, AnEpochLongerThanTheDecodersWindow) {
    const std::string input = std::string(2500000, 'y') + text(30000) + std::string(200000, 'y') + text(1000);
    const std::string codes = encode(input);
    EXPECT_TRUE(decode(codes, static_cast<uint32_t>(input.size())) == input);
    for (uint32_t piece : {4097u, 1000003u}) {
        EXPECT_TRUE(decodeInPieces(codes, static_cast<uint32_t>(input.size()), piece) == input) << "pieces of " << piece;
    }
}

// Short epochs (random bytes make ones of about 20 KB) go on behind each
// other in the decoder's window until a quarter MiB waits; then it starts over
// at the next epoch. Random bytes across several of those start-overs, with
// text and a run's long strings between them, whole and in pieces that cut
// strings and epochs anywhere.
TEST(Lzw, ShortEpochsBehindEachOtherInTheWindow) {
    const std::string input = randomBytes(1300000, 6) + text(200000) + std::string(300000, 'w') +
                              randomBytes(700000, 7) + text(5000);
    const std::string codes = encode(input);
    EXPECT_TRUE(decode(codes, static_cast<uint32_t>(input.size())) == input);
    for (uint32_t piece : {4099u, 65537u, 262143u, 262145u}) {
        EXPECT_TRUE(decodeInPieces(codes, static_cast<uint32_t>(input.size()), piece) == input) << "pieces of " << piece;
    }
}

// ---- cut strings, counts, what is read ----

TEST(Lzw, StopsAfterExactlyCountInsideAString) {
    const std::string input = std::string(500, 'q') + text(2000);
    const std::string codes = encode(input);
    for (uint32_t count : {1u, 2u, 5u, 31u, 32u, 33u, 499u, 500u, 501u, 2499u}) {
        EXPECT_TRUE(decode(codes, count) == input.substr(0, count)) << count;
    }
}

TEST(Lzw, ACutStringGoesOnInTheNextCall) {
    const std::string input = std::string(700, 'z') + text(50000) + randomBytes(30000, 3);
    const std::string codes = encode(input);
    for (uint32_t piece : {1u, 2u, 3u, 7u, 64u, 1000u, 65537u}) {
        EXPECT_TRUE(decodeInPieces(codes, static_cast<uint32_t>(input.size()), piece) == input) << "pieces of " << piece;
    }
}

TEST(Lzw, DecodingNothingReadsNothing) {
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, bytes({0x86, 0x00}));
    lzwRestartDecoder(16383, 256);
    lzwDecode(&in, &out, 0);
    EXPECT_EQ(in.getPos(), 0u);
    EXPECT_EQ(in.status, 0);
    EXPECT_EQ(out.getSize(), 0u);
    // Nor from an empty stream: its status stays good.
    cMemoryStream empty(0, 0);
    lzwDecode(&empty, &out, 0);
    EXPECT_EQ(empty.status, 0);
}

// The input stands just behind the last byte the codes used, with its status
// untouched, whatever the decoder read ahead; the bytes behind the member are
// left for the next reader.
TEST(Lzw, ReadsNoFurtherThanTheLastCodeNeeds) {
    const std::string input = text(40000) + randomBytes(40000, 4);
    const std::string codes = encode(input);
    const std::string trailer = "TRAILER";
    for (uint32_t count : {1u, 2u, 3u, 1000u, 39999u, 40000u, 79999u, 80000u}) {
        cMemoryStream in(0, 0), out(0, 0);
        fill(in, codes + trailer);
        lzwRestartDecoder(16383, 256);
        lzwDecode(&in, &out, count);
        reference::tDecoder plain(codes);
        plain.decode(count);
        EXPECT_EQ(in.getPos(), plain.consumed) << count;
        EXPECT_EQ(in.status, 0) << count;
    }
    // "aaa": one byte gives the first code's 9 bits with the second byte; the
    // second code needs the third.
    for (auto [count, pos] : {std::pair{1u, 2u}, {2u, 3u}, {3u, 3u}}) {
        cMemoryStream in(0, 0), out(0, 0);
        fill(in, bytes({0x86, 0x00, 0x40, 0x55}));
        lzwRestartDecoder(16383, 256);
        lzwDecode(&in, &out, count);
        EXPECT_EQ(in.getPos(), pos) << count;
    }
}

// A member that ends the file: decoding it whole makes no read past the end.
TEST(Lzw, MemberAtTheEndOfAFileLeavesItsStatusGood) {
    const std::string input = text(100000);
    const std::string codes = encode(input);
    char path[] = "/tmp/kelmo-lzw-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, codes.data(), codes.size()), static_cast<ssize_t>(codes.size()));
    close(fd);
    cFileStream file(path, "rb");
    cMemoryStream out(0, 0);
    lzwRestartDecoder(16383, 256);
    lzwDecode(&file, &out, static_cast<uint32_t>(input.size()));
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.getPos(), codes.size());
    EXPECT_TRUE(contents(out) == input);
    std::remove(path);
}

// An output in error takes nothing more; the input is still read as far as
// the codes go.
TEST(Lzw, OutputInErrorStillConsumesTheCodes) {
    const std::string input = text(5000);
    const std::string codes = encode(input);
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, codes);
    out.error(stPosition, 0);
    lzwRestartDecoder(16383, 256);
    lzwDecode(&in, &out, static_cast<uint32_t>(input.size()));
    EXPECT_EQ(out.getSize(), 0u);
    reference::tDecoder plain(codes);
    plain.decode(static_cast<uint32_t>(input.size()));
    EXPECT_EQ(in.getPos(), plain.consumed);
}

// ---- input no writer makes ----

struct tMalformed {
    const char* label;
    std::string codes;
    uint32_t count;
    std::string expected;  // checked when not empty
};
void PrintTo(const tMalformed& m, std::ostream* os) { *os << m.label << " (" << m.count << " bytes)"; }

std::string codeStream(std::initializer_list<std::pair<uint32_t, uint32_t>> codes) {
    tBitWriter w;
    for (auto [code, width] : codes) w.put(code, width);
    return w.finish();
}

// Many codes of one value, each at the width the decoder expects for it,
// without a reset: the dictionary fills up.
std::string manyCodes(uint32_t code, uint32_t n) {
    tBitWriter w;
    for (uint32_t k = 1; k <= n; ++k) {
        uint32_t entries = k == 1 ? 256 : (k - 2 + 256 < 16383 ? k - 2 + 256 : 16383);
        w.put(code, reference::bitLength(entries + 1));
    }
    return w.finish();
}

class LzwMalformed : public ::testing::TestWithParam<tMalformed> {};

TEST_P(LzwMalformed, GivesExactlyCountBytes) {
    const auto& m = GetParam();
    std::string out = decode(m.codes, m.count);
    ASSERT_EQ(out.size(), m.count);
    if (!m.expected.empty()) {
        EXPECT_EQ(hex(out), hex(m.expected));
    }
    reference::tDecoder plain(m.codes);
    EXPECT_TRUE(out == plain.decode(m.count)) << "differs from the plain decoder";
}

TEST_P(LzwMalformed, SameBytesInPieces) {
    const auto& m = GetParam();
    cMemoryStream in(0, 0), out(0, 0);
    fill(in, m.codes);
    lzwRestartDecoder(16383, 256);
    for (uint32_t left = m.count, piece = 1; left > 0; piece = piece * 2 + 1) {
        uint32_t n = piece < left ? piece : left;
        lzwDecode(&in, &out, n);
        left -= n;
    }
    EXPECT_TRUE(contents(out) == decode(m.codes, m.count));
}

INSTANTIATE_TEST_SUITE_P(
    Lzw, LzwMalformed,
    ::testing::Values(
        // A first code that is no single byte stands for its value mod 256.
        tMalformed{"first code is an entry", codeStream({{300, 9}}), 1, ","},
        tMalformed{"first code is the none marker", bytes({0xFF, 0x80}), 3, ""},
        // A code above the next entry is the next entry: the previous string
        // and its first byte; later codes find it under the next number.
        tMalformed{"code above the next entry", codeStream({{97, 9}, {400, 9}, {256, 9}}), 5, "aaaaa"},
        tMalformed{"code far above the next entry", codeStream({{98, 9}, {511, 9}, {511, 9}, {257, 9}}), 9,
                   "bbbbbbbbb"},
        tMalformed{"entry right after a reset",
                   [] {
                       tBitWriter w;
                       w.put(97, 9);
                       w.put(16383, 9);  // not the reset code at 9 bits: an entry number
                       return w.finish();
                   }(),
                   4, ""},
        // The stream ends after the padding: the last byte (zero) goes on
        // giving code 0.
        tMalformed{"ends after the padding", bytes({0x86, 0x00}), 4, bytes({'a', 0, 0, 0})},
        tMalformed{"ends inside the first code", bytes({0x86}), 20, ""},
        tMalformed{"no bytes at all", "", 10, std::string(10, '\0')},
        tMalformed{"all ones", std::string(64, '\xFF'), 60000, ""},
        tMalformed{"alternating bits", std::string(3000, '\x55'), 60000, ""},
        // No reset ever comes: the dictionary fills, then codes are 15 bits.
        tMalformed{"dictionary overflows", manyCodes(65, 17000), 30000, ""},
        tMalformed{"random bytes", randomBytes(5000, 5), 400000, ""},
        tMalformed{"count past the end of a good stream", encode(text(3000)), 10000, ""}));

// A stream whose reads past its end move nothing and set no status: the
// byte read last stays in the bit buffer just the same.
class tQuietStream : public cStream {
public:
    explicit tQuietStream(std::string b) : bytes(std::move(b)) {}
    uint32_t getPos() override { return pos; }
    uint32_t getSize() override { return static_cast<uint32_t>(bytes.size()); }
    void read(void* buffer, uint32_t count) override {
        for (uint32_t i = 0; i < count && pos < bytes.size(); ++i) static_cast<char*>(buffer)[i] = bytes[pos++];
    }
    void seek(uint32_t p) override { pos = p; }

private:
    std::string bytes;
    uint32_t pos = 0;
};

TEST(Lzw, QuietEndOfInputRepeatsTheLastByte) {
    const std::string codes = encode(text(2000)).substr(0, 700);
    tQuietStream in(codes);
    cMemoryStream out(0, 0);
    lzwRestartDecoder(16383, 256);
    lzwDecode(&in, &out, 6000);
    reference::tDecoder plain(codes);
    EXPECT_TRUE(contents(out) == plain.decode(6000));
    EXPECT_EQ(in.status, 0);
}

// Shared tables: a codec closed by lzwFinish or lzwClose is opened again by
// the next restart instead of working on freed tables.
TEST(Lzw, RestartAfterCloseHasTables) {
    lzwOpen(16383, 256);
    lzwClose();
    EXPECT_EQ(decode(bytes({0x86, 0x00, 0x40}), 3), "aaa");
    lzwOpenEncoder(16383, 256);
    lzwFinish();
    EXPECT_EQ(decode(bytes({0x86, 0x23, 0x00}), 2), "ab");
    lzwOpen(16383, 256);
}

// lzwFlush ends the stream the last lzwEncode wrote to, and only that one:
// after an open or a restart no stream is under way, so it writes nothing,
// also not to the stream of an earlier member.
TEST(Lzw, FlushWritesOnlyToAStreamUnderWay) {
    cMemoryStream in(0, 0), first(0, 0);
    fill(in, "ab");
    lzwOpenEncoder(16383, 256);
    lzwEncode(&in, &first, 2);
    lzwFlush();
    ASSERT_EQ(hex(contents(first)), "86 23 00");
    for (int step = 0; step < 3; ++step) {
        if (step == 0) lzwRestartEncoder(16383, 256);
        if (step == 1) lzwOpenEncoder(16383, 256);
        if (step == 2) lzwRestartDecoder(16383, 256);
        lzwFlush();
        EXPECT_EQ(hex(contents(first)), "86 23 00") << step;
    }
    // An empty input is still a stream of its own.
    cMemoryStream empty(0, 0), second(0, 0);
    lzwRestartEncoder(16383, 256);
    lzwEncode(&empty, &second, 0);
    lzwFinish();
    EXPECT_EQ(hex(contents(second)), "FF 80");
    EXPECT_EQ(hex(contents(first)), "86 23 00");
    lzwOpen(16383, 256);
}

// Other dictionary sizes follow the same rules: resets come sooner, the
// codes are those of a plain writer, and they decode back.
TEST(Lzw, OtherDictionarySizes) {
    const std::string input = text(30000) + randomBytes(30000, 9) + std::string(5000, 'r');
    for (uint32_t maxCodes : {257u, 300u, 511u, 512u, 4095u, 65535u}) {
        cMemoryStream in(0, 0), out(0, 0);
        fill(in, input);
        lzwOpenEncoder(maxCodes, 256);
        lzwEncode(&in, &out, static_cast<uint32_t>(input.size()));
        lzwFinish();
        const std::string codes = contents(out);
        reference::tEncoder plain(maxCodes, 256);
        plain.encode(input);
        EXPECT_TRUE(codes == plain.finish()) << maxCodes;
        cMemoryStream back(0, 0), decoded(0, 0);
        fill(back, codes);
        lzwOpen(maxCodes, 256);
        lzwDecode(&back, &decoded, static_cast<uint32_t>(input.size()));
        EXPECT_TRUE(contents(decoded) == input) << maxCodes;
    }
    lzwOpen(16383, 256);
}

TEST(Lzw, DecodedSizeLimit) {
    // Code k of an epoch yields at most k bytes, and none more than 16128.
    EXPECT_EQ(lzwMaxDecodedSize(0), 0u);
    EXPECT_EQ(lzwMaxDecodedSize(2), 1u);   // 16 bits: one 9-bit code
    EXPECT_EQ(lzwMaxDecodedSize(3), 3u);   // two codes: 1 + 2
    EXPECT_EQ(lzwMaxDecodedSize(18144), 16128ull * 16129 / 2);
    EXPECT_EQ(lzwMaxDecodedSize(18144 + 9), 16128ull * 16129 / 2 + 8 * 16128);
    // No legal stream decodes to more than its bound.
    for (const std::string& s : {std::string(200000, 'x'), text(100000), std::string()}) {
        EXPECT_LE(s.size(), lzwMaxDecodedSize(encode(s).size()));
    }
}

}  // namespace
