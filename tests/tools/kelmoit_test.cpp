// kelmoit: the Impulse Tracker writer's bytes, what the module library makes
// of them, our two songs, and the program's command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "platform/sound/sound.h"
#include "support/cases.h"
#include "support/process.h"
#include "tools/kelmoit/itwriter.h"
#include "tools/kelmoit/songs.h"

namespace {

using kelmoit::tCell;
using kelmoit::tModule;
using kelmoit::tPattern;

// Takes ints so that values such as 255 and 0x81 can be written plainly, and keeps the low byte of
// each. Zero bytes are kept, which a string literal without a length would lose.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Reads a little-endian 16-bit number: the bytes 0x40 0x1F give 0x1F40, or 8000. The casts stop
// bytes from 128 up being sign-extended. Both bytes must lie inside the string, because nothing is
// checked here.
uint32_t le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8;
}
// The low half comes first. The halves are unsigned 32-bit values, so shifting the upper one by 16
// cannot overflow.
uint32_t le32(const std::string& s, size_t at) { return le16(s, at) | le16(s, at + 2) << 16; }

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which then fails the comparison and not the reading.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- pattern packing ----

struct tPackCase : testcases::tNamedCase {
    int rows;
    int channels;
    std::vector<std::pair<std::pair<int, int>, tCell>> cells;  // (row, channel), cell
    // Each used cell is the channel plus one, with 0x80 added when a mask byte follows, then the
    // new values; a 0 ends the row. In the mask 1, 2, 4 and 8 announce a note, instrument, volume
    // and effect, and 16, 32 and 128 repeat the channel's last note, instrument and effect.
    std::string packed;
};

// Instrument 0 and volume -1 stand for "not given": note(61) packs with mask 1 alone, so neither
// of them is written.
tCell note(int n, int instrument = 0, int volume = -1) {
    tCell c;
    c.note = n;
    c.instrument = instrument;
    c.volume = volume;
    return c;
}
// A cell with an effect and no note, instrument or volume, so its mask is 8 alone.
tCell fx(uint8_t command, uint8_t param) {
    tCell c;
    c.command = command;
    c.param = param;
    return c;
}

class PackPattern : public testing::TestWithParam<tPackCase> {};

TEST_P(PackPattern, WritesMasksAndRemembersLastValues) {
    const tPackCase& c = GetParam();
    tPattern p(c.rows, c.channels);
    // Cells not listed keep their default and must take no bytes, so three empty rows pack to
    // three zeros.
    for (const auto& [at, cell] : c.cells) p.at(at.first, at.second) = cell;
    EXPECT_EQ(kelmoit::packPattern(p), c.packed);
}

// The reused mask, traced: row 0 writes 0x81, mask 3, 60, 1. Row 1 has a new note but the same
// instrument, so 0x81, mask 33, 62. Row 2 needs mask 33 again, so the channel byte drops its 0x80
// and is 0x01, followed by 64 alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackPattern,
    testing::Values(
        tPackCase{"empty rows end at once", 3, 4, {}, bytes({0, 0, 0})},
        tPackCase{"a note with its instrument and volume",
                  1,
                  1,
                  {{{0, 0}, note(60, 1, 48)}},
                  bytes({0x81, 1 | 2 | 4, 60, 1, 48, 0})},
        tPackCase{
            "the channel number is one more than the channel", 1, 8, {{{0, 7}, note(61)}}, bytes({0x88, 1, 61, 0})},
        tPackCase{"the same note again: last note and last instrument",
                  2,
                  1,
                  {{{0, 0}, note(60, 1)}, {{1, 0}, note(60, 1)}},
                  bytes({0x81, 1 | 2, 60, 1, 0, 0x81, 16 | 32, 0})},
        tPackCase{"a new note with the last instrument reuses the mask",
                  3,
                  1,
                  {{{0, 0}, note(60, 1)}, {{1, 0}, note(62, 1)}, {{2, 0}, note(64, 1)}},
                  bytes({0x81, 1 | 2, 60, 1, 0, 0x81, 1 | 32, 62, 0, 0x01, 64, 0})},
        tPackCase{"note off and note cut",
                  2,
                  1,
                  {{{0, 0}, note(kelmoit::noteOff)}, {{1, 0}, note(kelmoit::noteCut)}},
                  bytes({0x81, 1, 255, 0, 0x01, 254, 0})},
        tPackCase{"an effect, then the same effect",
                  2,
                  1,
                  {{{0, 0}, fx(kelmoit::fxTempo, 125)}, {{1, 0}, fx(20, 125)}},
                  bytes({0x81, 8, 20, 125, 0, 0x81, 128, 0})},
        tPackCase{"channels keep their own memory",
                  2,
                  2,
                  {{{0, 0}, note(60, 1)}, {{0, 1}, note(60, 1)}, {{1, 1}, note(60, 1)}},
                  bytes({0x81, 3, 60, 1, 0x82, 3, 60, 1, 0, 0x82, 48, 0})}));

// ---- the module's bytes ----

tModule smallModule() {
    // A module small enough to work out its bytes by hand. The tests below depend on its numbers,
    // so a change here must be carried over to their offsets, counts and duration.
    tModule m;
    m.name = "small";
    m.speed = 4;
    m.tempo = 120;
    kelmoit::tSample s;
    s.name = "square";
    // A square wave with a period of 50: 25 samples at 8000, then 25 at -8000. The 200 samples
    // hold four whole periods, so the loop over all of them joins cleanly.
    for (int i = 0; i < 200; ++i) s.pcm.push_back(i % 50 < 25 ? 8000 : -8000);
    s.loop = true;
    s.loopBegin = 0;
    s.loopEnd = 200;
    m.samples.push_back(s);
    kelmoit::tInstrument ins;
    ins.name = "square";
    // Samples are numbered from 1 here, so this is the first and sole one.
    ins.sample = 1;
    ins.volumeEnvelope.on = true;
    ins.volumeEnvelope.nodes = {{0, 64}, {10, 0}};
    m.instruments.push_back(ins);
    for (int n = 0; n < 2; ++n) {
        tPattern p(32, 3);
        // The first note is 60 in one pattern and 61 in the other, so the two are not alike. The
        // cell in channel 2 makes the third channel a used one.
        p.at(0, 0) = note(60 + n, 1, 64);
        p.at(4, 2) = note(67, 1, 32);
        m.patterns.push_back(p);
    }
    // Pattern 0 is played twice, so the three orders cannot be confused with the two patterns when
    // the counts are checked.
    m.orders = {0, 1, 0};
    return m;
}

TEST(ItWriter, LaysOutHeaderOffsetsAndData) {
    const std::string it = kelmoit::writeModule(smallModule());
    // The fixed header takes 0xC0 bytes. A shorter result ends the test before the reads below go
    // past its end.
    ASSERT_GE(it.size(), 0xC0u);
    EXPECT_EQ(it.substr(0, 4), "IMPM");
    EXPECT_EQ(it.substr(4, 6), std::string("small\0", 6));
    EXPECT_EQ(le16(it, 0x20), 4u);  // three orders and the end mark
    EXPECT_EQ(le16(it, 0x22), 1u);
    EXPECT_EQ(le16(it, 0x24), 1u);
    EXPECT_EQ(le16(it, 0x26), 2u);
    EXPECT_EQ(le16(it, 0x2C) & 4, 4u);  // instruments in use
    EXPECT_EQ(static_cast<uint8_t>(it[0x32]), 4);
    EXPECT_EQ(static_cast<uint8_t>(it[0x33]), 120);
    EXPECT_EQ(it.substr(0xC0, 4), bytes({0, 1, 0, 255}));
    // The table of offsets follows the four order bytes: 4-byte entries for the instrument, the
    // sample and then the two patterns, hence the steps of 4, 8 and 12.
    const size_t table = 0xC0 + 4;
    const size_t instrument = le32(it, table), sample = le32(it, table + 4);
    const size_t pattern0 = le32(it, table + 8), pattern1 = le32(it, table + 12);
    EXPECT_EQ(it.substr(instrument, 4), "IMPI");
    EXPECT_EQ(sample - instrument, 554u);
    EXPECT_EQ(it.substr(sample, 4), "IMPS");
    // Length and loop are counted in samples and not in bytes: 200 here, though the data takes 400
    // bytes.
    EXPECT_EQ(le32(it, sample + 0x30), 200u);                        // length
    EXPECT_EQ(le32(it, sample + 0x38), 200u);                        // loop end
    EXPECT_EQ(static_cast<uint8_t>(it[sample + 0x12]), 1 | 2 | 16);  // data, 16-bit, loop
    EXPECT_EQ(static_cast<uint8_t>(it[sample + 0x2E]), 1);           // signed
    EXPECT_EQ(pattern0, sample + 80);
    // The pattern's header has 8 bytes and starts with the packed length, which does not include
    // those 8. The next pattern therefore begins at the offset plus 8 plus that length.
    const size_t packed0 = le16(it, pattern0);
    EXPECT_EQ(le16(it, pattern0 + 2), 32u);
    EXPECT_EQ(pattern1, pattern0 + 8 + packed0);
    const size_t data = le32(it, sample + 0x48);
    EXPECT_EQ(data, pattern1 + 8 + le16(it, pattern1));
    // The sample data comes last and nothing follows it: 200 samples of two bytes each are 400
    // bytes.
    EXPECT_EQ(it.size(), data + 400);
    EXPECT_EQ(le16(it, data), 8000u);
    // Byte 50 is sample 25, the first of the low half of the wave. As an unsigned 16-bit number
    // -8000 reads as 57536.
    EXPECT_EQ(le16(it, data + 50), static_cast<uint16_t>(-8000));
}

// An independent check of the writer: the library that reads modules must find the same title,
// counts and length. The length works out at 8 seconds.
TEST(ItWriter, WritesWhatTheModuleLibraryReadsBack) {
    process::tTempDir dir;
    dir.write("small.it", kelmoit::writeModule(smallModule()));
    platform::tSoundModuleInfo info;
    ASSERT_TRUE(platform::soundProbeModule(dir.file("small.it").c_str(), info));
    EXPECT_EQ(info.type, "it");
    EXPECT_EQ(info.title, "small");
    EXPECT_EQ(info.channels, 3);
    // The library counts the three played orders, while the header holds four because it includes
    // the end mark.
    EXPECT_EQ(info.orders, 3);
    EXPECT_EQ(info.patterns, 2);
    EXPECT_EQ(info.instruments, 1);
    EXPECT_EQ(info.samples, 1);
    // Three patterns of 32 rows, 4 ticks each, at 2.5 / 120 s a tick.
    EXPECT_NEAR(info.durationSeconds, 3 * 32 * 4 * 2.5 / 120, 0.01);
}

TEST(ItWriter, CutsTextsToTheirFields) {
    tModule m = smallModule();
    m.name = std::string(40, 'n');
    m.samples[0].name = std::string(40, 's');
    const std::string it = kelmoit::writeModule(m);
    // The field has 26 bytes, so 25 letters remain and the last byte is the closing zero. A name
    // one byte longer would run into offset 0x1E, checked next.
    EXPECT_EQ(it.substr(4, 26), std::string(25, 'n') + '\0');
    EXPECT_EQ(it[0x1E], 4);  // the row highlight follows untouched
}

// ---- our songs ----

// Each song is made once for all the tests that look at it.
const tModule& song(int number) {
    // Both songs are made on the first call, whichever is asked for. A number other than 1 gives
    // the second song.
    static const tModule one = kelmoit::songOne();
    static const tModule two = kelmoit::songTwo();
    return number == 1 ? one : two;
}
const std::string& songBytes(int number) {
    static const std::string one = kelmoit::writeModule(song(1));
    static const std::string two = kelmoit::writeModule(song(2));
    return number == 1 ? one : two;
}

struct tSongCase {
    int number;
    // Makes the song anew, so that a fresh result can be compared with the shared one from song().
    tModule (*make)();
};
// GoogleTest uses this to print the parameter, which otherwise would show as raw bytes.
void PrintTo(const tSongCase& c, std::ostream* os) { *os << "song " << c.number; }

class Song : public testing::TestWithParam<tSongCase> {};

TEST_P(Song, PlaysThreeMinutesOrMoreOnManyChannelsBeforeItLoops) {
    process::tTempDir dir;
    dir.write("song.it", songBytes(GetParam().number));
    platform::tSoundModuleInfo info;
    ASSERT_TRUE(platform::soundProbeModule(dir.file("song.it").c_str(), info));
    EXPECT_EQ(info.type, "it");
    EXPECT_GE(info.channels, 8);
    EXPECT_GE(info.instruments, 4);
    EXPECT_GE(info.durationSeconds, 180.0);
    EXPECT_LE(info.durationSeconds, 300.0);
    // A plain title, without the file's name in front.
    EXPECT_EQ(info.title.find('#'), std::string::npos) << info.title;
    EXPECT_EQ(info.title.find("kelmo"), std::string::npos) << info.title;
    EXPECT_FALSE(info.title.empty());
}

// A song in sections, not one pattern played over and over: most of the patterns
// it plays differ, and its lead line changes from section to section.
TEST_P(Song, IsBuiltOfSectionsThatDiffer) {
    const tModule& m = song(GetParam().number);
    // Turns a pattern into text so that a set can tell patterns apart. Effects are left out, so
    // two patterns that differ only in effects count as the same.
    auto cells = [&](const kelmoit::tPattern& p, bool leadOnly) {
        std::string out;
        for (int row = 0; row < p.rows; ++row)
            for (int ch = 0; ch < p.channels; ++ch) {
                const kelmoit::tCell& c = p.at(row, ch);
                // Searching for "ead" matches both "Lead" and "lead". Instruments are numbered
                // from 1, and a cell without one is looked up as the first, since index -1 would
                // be outside the list.
                if (leadOnly && m.instruments[static_cast<size_t>(std::max(c.instrument, 1) - 1)].name.find("ead") ==
                                    std::string::npos)
                    continue;
                out += std::to_string(row) + ":" + std::to_string(ch) + ":" + std::to_string(c.note) + ":" +
                       std::to_string(c.instrument) + ":" + std::to_string(c.volume) + ";";
            }
        return out;
    };
    std::set<std::string> patterns, leads;
    for (uint8_t o : m.orders) {
        // The order is used as an index on the next lines, so one that is too large has to end the
        // test first.
        ASSERT_LT(o, m.patterns.size());
        patterns.insert(cells(m.patterns[o], false));
        leads.insert(cells(m.patterns[o], true));
    }
    EXPECT_GE(m.orders.size(), 15u);
    // Written with whole numbers to avoid a division: with 20 orders, at least 14 different
    // patterns are needed, because 14 x 10 = 20 x 7.
    EXPECT_GE(patterns.size() * 10, m.orders.size() * 7) << "at most three patterns in ten are repeats";
    EXPECT_GE(leads.size(), 7u) << "lead lines: none, two themes, their variations, the break's";
}

TEST_P(Song, IsTheSameOnEveryRunAndInTheBuiltIssue) {
    const std::string& once = songBytes(GetParam().number);
    // Compared inside EXPECT_TRUE, so a failure does not print two whole binary modules.
    EXPECT_TRUE(kelmoit::writeModule(GetParam().make()) == once);
    // The module in the built issue has to be made again whenever a song or the writer changes, or
    // this comparison fails.
    const std::string built =
        slurp(std::string(KELMO_MAGAZINE_DIR) + "/kelmo#" + std::to_string(GetParam().number) + ".it");
    EXPECT_TRUE(built == once) << "the issue's module differs from the song (" << built.size() << " bytes)";
}

TEST_P(Song, LoopsItsSamplesWithoutASeam) {
    const tModule& m = song(GetParam().number);
    int looped = 0;
    for (const kelmoit::tSample& s : m.samples) {
        if (!s.loop) continue;
        ++looped;
        SCOPED_TRACE(s.name);
        // These two checks must come first: they make the loop non-empty and keep its indexes
        // inside the sample data.
        ASSERT_LT(s.loopBegin, s.loopEnd);
        ASSERT_LE(s.loopEnd, s.pcm.size());
        int largest = 0;
        for (size_t i = s.loopBegin + 1; i < s.loopEnd; ++i)
            largest = std::max(largest, std::abs(s.pcm[i] - s.pcm[i - 1]));
        // The step heard when playback jumps from the last looped sample back to the first. It may
        // be as large as the largest step inside the loop but no larger: if that is 900, a jump of
        // 900 passes and 901 fails.
        const int join = std::abs(s.pcm[s.loopBegin] - s.pcm[s.loopEnd - 1]);
        EXPECT_LE(join, largest);
    }
    // Without a minimum, a song with no looped samples would pass without a single comparison.
    EXPECT_GE(looped, 3);
}

INSTANTIATE_TEST_SUITE_P(Issue, Song, testing::Values(tSongCase{1, kelmoit::songOne}, tSongCase{2, kelmoit::songTwo}));

TEST(Songs, DifferInTempoAndKey) {
    const tModule &one = song(1), &two = song(2);
    // The limits keep the tempos at least 30 apart, the first song being the fast one.
    EXPECT_GE(one.tempo, 120);
    EXPECT_LE(two.tempo, 90);
    EXPECT_NE(one.name, two.name);
}

// ---- the program ----

struct tCommandCase : testcases::tNamedCase {
    std::vector<std::string> args;
    int status;
    std::string outStart;  // what standard output starts with
    std::string err;       // standard error
};

class Command : public testing::TestWithParam<tCommandCase> {};

TEST_P(Command, AnswersAsAUnixToolDoes) {
    const tCommandCase& c = GetParam();
    process::tTempDir dir;
    std::vector<std::string> argv = {KELMOIT_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    process::tOptions options;
    // The relative name x.it in the arguments then points into the temporary folder, where the
    // last check looks for it.
    options.cwd = dir.path();
    const process::tResult r = process::run(argv, options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, c.outStart.size()), c.outStart);
    // Success demands an empty standard error, while a failure needs just the right beginning.
    if (c.status == 0)
        EXPECT_EQ(r.err, "");
    else
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // None of these commands may leave a file behind, not even those that name x.it and fail for
    // another reason.
    EXPECT_FALSE(dir.exists("x.it"));
}

// Status 2 stands for a wrong command line and 1 for a correct one whose file cannot be written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Command,
    testing::Values(tCommandCase{"--help", {"--help"}, 0, "Usage: kelmoit SONG -o FILE\n", ""},
                    tCommandCase{"no song", {"3", "-o", "x.it"}, 2, "", "kelmoit: no song 3; there are 1 and 2\n"},
                    tCommandCase{"no output", {"1"}, 2, "", "Usage: kelmoit"},
                    tCommandCase{"-o without a name", {"1", "-o"}, 2, "", "kelmoit: -o needs a file name\n"},
                    tCommandCase{"an unknown option", {"-x", "1", "-o", "x.it"}, 2, "", "kelmoit: unknown option -x"},
                    tCommandCase{"two songs", {"1", "2", "-o", "x.it"}, 2, "", "kelmoit: one song at a time"},
                    tCommandCase{"a folder that is not there",
                                 {"1", "-o", "no/x.it"},
                                 1,
                                 "",
                                 "kelmoit: cannot write no/x.it: No such file or directory\n"}));

TEST(Command, WritesTheSongAsked) {
    process::tTempDir dir;
    for (int number : {1, 2}) {
        const std::string out = dir.file("kelmo#" + std::to_string(number) + ".it");
        const process::tResult r = process::run({KELMOIT_BINARY, std::to_string(number), "-o", out});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        // The program must write the same bytes that the writer gives inside this process, so the
        // command line adds nothing of its own.
        EXPECT_TRUE(slurp(out) == songBytes(number));
    }
}

}  // namespace
