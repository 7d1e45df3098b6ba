// An archive's members (through the tools' walk) and Impulse Tracker modules, for kelmochart.
#include "tools/kelmochart/data.h"

#include <fstream>
#include <iterator>

namespace chart {

namespace {

// Reads files into memory and turns Impulse Tracker modules into the plain facts that charts are
// drawn from; archives go straight to the tools' own walk. readModule loads the whole file with
// readFile, then picks fields out of the string through u8, u16, u32 and text. It works from the
// header to the order list, instruments and samples, and last replays the patterns in playing
// order, since the note and effect counts depend on how often each pattern is heard.
bool readFile(const std::string& path, std::string& bytes, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

// Past the end this reads as 0, which the callers rely on: offsets stored in the module are
// followed without a check of their own.
uint32_t u8(const std::string& b, size_t at) { return at < b.size() ? static_cast<uint8_t>(b[at]) : 0; }
// Low byte first: the bytes 34 12 (hex) give 0x1234.
uint32_t u16(const std::string& b, size_t at) { return u8(b, at) | u8(b, at + 1) << 8; }
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

// Stops at n bytes, a zero byte or the end of b, whichever comes first, then drops trailing
// blanks.
std::string text(const std::string& b, size_t at, size_t n) {
    std::string s;
    for (size_t i = 0; i < n && at + i < b.size() && b[at + i] != '\0'; ++i) s.push_back(b[at + i]);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

bool readArchive(const std::string& path, std::vector<tMember>& members, std::string& error) {
    return tools::readArchiveMembers(path, members, error);
}

// Counts channels with at least one note, while notes() adds them up: counts of 5, 0 and 2 give 2
// channels and 7 notes.
int tModuleFacts::channelsUsed() const {
    int n = 0;
    for (int c : notesPerChannel) n += c > 0;
    return n;
}

int tModuleFacts::notes() const {
    int n = 0;
    for (int c : notesPerChannel) n += c;
    return n;
}

// Lists are appended to and counters added to, so f must come in fresh. After a failure it may be
// partly filled, as the title is set before the offset tables are checked.
bool readModule(const std::string& path, tModuleFacts& f, std::string& error) {
    std::string b;
    if (!readFile(path, b, error)) return false;
    if (b.size() < 0xC0 || b.compare(0, 4, "IMPM") != 0) {
        error = path + " is not an Impulse Tracker module";
        return false;
    }
    f.title = text(b, 4, 26);
    f.fileSize = b.size();
    uint32_t orderCount = u16(b, 0x20), insCount = u16(b, 0x22), smpCount = u16(b, 0x24), patCount = u16(b, 0x26);
    f.speed = static_cast<int>(u8(b, 0x32));
    f.tempo = static_cast<int>(u8(b, 0x33));
    f.patterns = static_cast<int>(patCount);
    // The order list takes one byte per entry right after the 0xC0 header bytes; the offsets of
    // instruments, samples and patterns follow, four bytes each.
    size_t table = 0xC0 + orderCount;
    if (table + 4ull * (insCount + smpCount + patCount) > b.size()) {
        error = path + ": the offset tables run past the end";
        return false;
    }
    for (uint32_t i = 0; i < orderCount; ++i) {
        int o = static_cast<int>(u8(b, 0xC0 + i));
        if (o == 255) break;
        // Dropping numbers that have no pattern also keeps the index into patternAt valid later.
        if (o < static_cast<int>(patCount)) f.orders.push_back(o);
    }
    for (uint32_t i = 0; i < insCount; ++i) {
        uint32_t at = u32(b, table + 4 * i);
        f.instruments.push_back(text(b, at + 0x20, 26));
    }
    for (uint32_t i = 0; i < smpCount; ++i) {
        uint32_t at = u32(b, table + 4 * (insCount + i));
        tItSample s;
        s.name = text(b, at + 0x14, 26);
        uint32_t flags = u8(b, at + 0x12);
        s.sixteenBit = (flags & 2) != 0;
        s.length = u32(b, at + 0x30);
        uint32_t data = u32(b, at + 0x48);
        uint64_t bytes = static_cast<uint64_t>(s.length) * (s.sixteenBit ? 2 : 1);
        // Without sample data, or when it would run past the end, pcm stays empty though length
        // keeps the stated value.
        if ((flags & 1) && data + bytes <= b.size()) {
            for (uint32_t k = 0; k < s.length; ++k)
                s.pcm.push_back(s.sixteenBit ? static_cast<int16_t>(u16(b, data + 2 * k))
                                             : static_cast<int16_t>(static_cast<int8_t>(u8(b, data + k)) * 256));
        }
        f.samples.push_back(s);
    }
    // Patterns unpacked with the per-channel masks and remembered values of the format.
    std::vector<uint32_t> patternAt(patCount);
    // With 2 instruments and 3 samples, the first pattern's offset is at table + 20.
    for (uint32_t i = 0; i < patCount; ++i) patternAt[i] = u32(b, table + 4 * (insCount + smpCount + i));
    bool first = true;
    // The instrument of a channel lasts from one pattern into the next.
    std::array<uint8_t, 64> lastInstrument{};
    for (int o : f.orders) {
        uint32_t at = patternAt[static_cast<size_t>(o)];
        // Offset 0 stands for an empty pattern of 64 rows. It leaves first set, so firstPattern
        // comes from the first order with stored data.
        if (at == 0) {
            f.rowsPlayed += 64;
            continue;
        }
        uint32_t packed = u16(b, at), rows = u16(b, at + 2);
        size_t p = at + 8, end = std::min<size_t>(b.size(), p + packed);
        // Unlike the instrument, these start from zero in each pattern.
        std::array<uint8_t, 64> lastMask{}, lastNote{}, lastCommand{};
        int row = 0;
        while (p < end && row < static_cast<int>(rows)) {
            uint8_t channelByte = static_cast<uint8_t>(b[p++]);
            if (channelByte == 0) {
                ++row;
                continue;
            }
            // The low bits name the channel and the top bit says that a new mask follows. 131
            // gives (131 - 1) & 63 = 2 and reads a mask; 3 gives channel 2 again with its previous
            // mask.
            int ch = (channelByte - 1) & 63;
            uint8_t mask = lastMask[ch];
            if (channelByte & 128) mask = lastMask[ch] = static_cast<uint8_t>(u8(b, p++));
            int note = -1, command = 0;
            if (mask & 1) note = lastNote[ch] = static_cast<uint8_t>(u8(b, p++));
            if (mask & 2) lastInstrument[ch] = static_cast<uint8_t>(u8(b, p++));
            if (mask & 4) {
                ++p;
                ++f.volumeCells;
            }
            if (mask & 64) ++f.volumeCells;
            if (mask & 8) {
                command = lastCommand[ch] = static_cast<uint8_t>(u8(b, p));
                // Steps over the command and its parameter; only the command is kept.
                p += 2;
            }
            if (mask & 16) note = lastNote[ch];
            if (mask & 128) command = lastCommand[ch];
            // Excludes -1, for a cell without a note, and the codes above 119 such as note off.
            // Notes struck before any instrument is named are counted under 0.
            if (note >= 0 && note <= 119) {
                ++f.notesPerChannel[static_cast<size_t>(ch)];
                // A note plays the instrument last named on its channel.
                ++f.instrumentNotes[lastInstrument[ch]];
                if (first) f.firstPattern.push_back({row, ch, note});
            }
            // 1 is counted as 'A' and 26 as 'Z'; 0 means no command.
            if (command >= 1 && command <= 26) ++f.effects[static_cast<char>('A' + command - 1)];
        }
        // The stated row count is added even if the packed data ended sooner.
        f.rowsPlayed += static_cast<int>(rows);
        if (first) f.firstPatternRows = static_cast<int>(rows);
        first = false;
    }
    return true;
}

}  // namespace chart
