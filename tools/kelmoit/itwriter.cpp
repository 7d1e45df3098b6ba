// Impulse Tracker module writer: header, instruments, sample headers, packed
// patterns and sample data, little-endian and byte by byte.
#include "tools/kelmoit/itwriter.h"

#include <algorithm>

#include "core/endian.h"

namespace kelmoit {
namespace {

// Where a field already written lies, to be filled in.
uint8_t* at(std::string& out, size_t offset) { return reinterpret_cast<uint8_t*>(out.data() + offset); }
// A fixed-size text field, cut to leave room for its terminator.
void putText(std::string& out, const std::string& text, size_t size) {
    // Exactly size bytes are added. With size 26, a name of 30 characters keeps 25 and gets one
    // zero, and a name of 4 gets 22. size must be at least 1, or size - 1 would wrap round.
    std::string t = text.substr(0, size - 1);
    out += t;
    out.append(size - t.size(), '\0');
}

// The bounds must lie within 0 to 255, or the cast would cut the clamped value.
uint8_t clampU8(int v, int lo, int hi) { return static_cast<uint8_t>(std::clamp(v, lo, hi)); }

// Takes 82 bytes whatever the number of nodes: 6 for flags, count and loop points, 25 slots of 3
// bytes, and a closing zero. putInstrument() relies on this fixed size.
void putEnvelope(std::string& out, const tEnvelope& env) {
    const size_t count = std::min<size_t>(env.nodes.size(), 25);
    uint8_t flags = 0;
    // An envelope without nodes is never marked as on, even if env.on is set.
    if (env.on && count > 0) flags |= 1;
    if (env.loop) flags |= 2;
    if (env.sustain) flags |= 4;
    appendLe8(out, flags);
    appendLe8(out, static_cast<uint32_t>(count));
    appendLe8(out, env.loopBegin);
    appendLe8(out, env.loopEnd);
    appendLe8(out, env.sustainBegin);
    appendLe8(out, env.sustainEnd);
    // Slots beyond count are filled with zeros, as the format has room for 25 nodes in every
    // envelope.
    for (size_t i = 0; i < 25; ++i) {
        if (i < count) {
            appendLe8(out, static_cast<uint8_t>(env.nodes[i].value));
            appendLe16(out, env.nodes[i].tick);
        } else {
            appendLe8(out, 0);
            appendLe16(out, 0);
        }
    }
    appendLe8(out, 0);
}

void putInstrument(std::string& out, const tInstrument& ins) {
    const size_t start = out.size();
    out += "IMPI";
    putText(out, "", 12);  // DOS file name
    appendLe8(out, 0);
    appendLe8(out, clampU8(ins.newNoteAction, 0, 3));
    appendLe8(out, 0);  // duplicate check off
    appendLe8(out, 0);
    appendLe16(out, std::min<uint16_t>(ins.fadeOut, 256));
    appendLe8(out, 0);   // pitch-pan separation
    appendLe8(out, 60);  // pitch-pan centre
    appendLe8(out, clampU8(ins.globalVolume, 0, 128));
    // A negative pan means the instrument has none: the high bit tells the player to ignore the
    // field, and 32 is the centre.
    appendLe8(out, ins.defaultPan < 0 ? 0x80 | 32 : clampU8(ins.defaultPan, 0, 64));
    appendLe8(out, clampU8(ins.randomVolume, 0, 100));
    appendLe8(out, 0);          // random panning
    appendLe16(out, 0x0214);    // tracker version
    appendLe8(out, 1);          // samples of the instrument
    appendLe8(out, 0);
    putText(out, ins.name, 26);
    appendLe8(out, 0);  // no filter cut-off
    appendLe8(out, 0);  // no filter resonance
    appendLe8(out, 0);  // MIDI channel
    appendLe8(out, 0xFF);  // MIDI program
    appendLe16(out, 0xFFFF);  // MIDI bank
    // One pair for each of 120 notes: the note to play, here the key itself, and the sample, the
    // same for all keys. Samples count from 1, and 0 stands for none.
    for (int note = 0; note < 120; ++note) {
        appendLe8(out, static_cast<uint32_t>(note));
        appendLe8(out, clampU8(ins.sample, 0, 99));
    }
    putEnvelope(out, ins.volumeEnvelope);
    putEnvelope(out, tEnvelope{});  // panning
    putEnvelope(out, tEnvelope{});  // pitch
    // The fields before the note table take 64 bytes, the table 240 and the envelopes 3 * 82 =
    // 246, together 550, so 4 zeros are added. If the fields ever took more than 554 bytes, the
    // subtraction would wrap round.
    out.append(554 - (out.size() - start), '\0');
}

void putSampleHeader(std::string& out, const tSample& s, uint32_t dataOffset) {
    // Counted in samples, not bytes; loop points use the same unit. A 16-bit sample of 100 values
    // has length 100 and 200 bytes of data.
    const uint32_t length = static_cast<uint32_t>(s.pcm.size());
    uint8_t flags = 0;
    if (length > 0) flags |= 1;
    if (s.sixteenBit) flags |= 2;
    // loopEnd is exclusive and may equal the length. With 100 samples a loop of 20 to 100 is kept,
    // while 20 to 101 is dropped as a whole, not shortened.
    const bool loop = s.loop && s.loopBegin < s.loopEnd && s.loopEnd <= length;
    if (loop) flags |= 16;
    if (loop && s.pingPong) flags |= 64;
    out += "IMPS";
    putText(out, "", 12);
    appendLe8(out, 0);
    appendLe8(out, clampU8(s.globalVolume, 0, 64));
    appendLe8(out, flags);
    appendLe8(out, clampU8(s.volume, 0, 64));
    putText(out, s.name, 26);
    appendLe8(out, 1);  // signed samples
    appendLe8(out, 32);  // default pan, not used
    appendLe32(out, length);
    appendLe32(out, loop ? s.loopBegin : 0);
    appendLe32(out, loop ? s.loopEnd : 0);
    appendLe32(out, std::min<uint32_t>(s.c5Speed, 9999999));
    appendLe32(out, 0);  // no sustain loop
    appendLe32(out, 0);
    appendLe32(out, dataOffset);
    appendLe8(out, clampU8(s.vibratoSpeed, 0, 64));
    appendLe8(out, clampU8(s.vibratoDepth, 0, 64));
    appendLe8(out, clampU8(s.vibratoRate, 0, 64));
    appendLe8(out, clampU8(s.vibratoType, 0, 3));
}

void putSampleData(std::string& out, const tSample& s) {
    for (int16_t v : s.pcm) {
        // pcm holds 16-bit values in either case. For 8 bits the upper byte is kept, sign
        // included: 0x1234 becomes 0x12, and -256 (0xFF00) becomes 0xFF, which is -1.
        if (s.sixteenBit)
            appendLe16(out, static_cast<uint16_t>(v));
        else
            appendLe8(out, static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
}

}  // namespace

// Each non-empty cell becomes a channel byte, a mask if it changed, and the values that differ
// from the channel's last ones. Note 60 with instrument 1 on the first channel in three successive
// rows gives 129 3 60 1, then 129 48, then just 1, each row closed by a 0.
std::string packPattern(const tPattern& pattern) {
    std::string out;
    // The arrays below have 64 entries, so this limit also keeps ch within them.
    const int channels = std::min(pattern.channels, 64);
    const int rows = std::min(pattern.rows, 200);
    // What the reader remembers for each channel between cells.
    int lastMask[64], lastNote[64], lastInstrument[64], lastVolume[64], lastCommand[64], lastParam[64];
    // -1 equals no mask or value that can be written, so a channel's first cell is spelled out in
    // full.
    std::fill(std::begin(lastMask), std::end(lastMask), -1);
    std::fill(std::begin(lastNote), std::end(lastNote), -1);
    std::fill(std::begin(lastInstrument), std::end(lastInstrument), -1);
    std::fill(std::begin(lastVolume), std::end(lastVolume), -1);
    std::fill(std::begin(lastCommand), std::end(lastCommand), -1);
    std::fill(std::begin(lastParam), std::end(lastParam), -1);
    for (int row = 0; row < rows; ++row) {
        for (int ch = 0; ch < channels; ++ch) {
            const tCell& c = pattern.at(row, ch);
            if (c.empty()) continue;
            int mask = 0;
            const int note = c.note < 0 ? -1 : std::clamp(c.note, 0, 255);
            const int ins = std::clamp(c.instrument, 0, 99);
            const int vol = c.volume < 0 ? -1 : std::clamp(c.volume, 0, 212);
            // Bits 1, 2, 4 and 8 announce a value that follows; 16, 32, 64 and 128 tell the reader
            // to repeat the one it remembers.
            if (note >= 0) mask |= note == lastNote[ch] ? 16 : 1;
            if (ins > 0) mask |= ins == lastInstrument[ch] ? 32 : 2;
            if (vol >= 0) mask |= vol == lastVolume[ch] ? 64 : 4;
            // Command and parameter are stored as a pair, so a change in either writes both again.
            if (c.command != 0) mask |= (c.command == lastCommand[ch] && c.param == lastParam[ch]) ? 128 : 8;
            if (mask == lastMask[ch]) {
                appendLe8(out, static_cast<uint32_t>(ch + 1));
            } else {
                appendLe8(out, static_cast<uint32_t>((ch + 1) | 128));
                appendLe8(out, static_cast<uint32_t>(mask));
                lastMask[ch] = mask;
            }
            // The order note, instrument, volume, command is fixed, since the mask tells only
            // which values are present. Memory changes only for values written, keeping it in step
            // with the reader's.
            if (mask & 1) {
                appendLe8(out, static_cast<uint32_t>(note));
                lastNote[ch] = note;
            }
            if (mask & 2) {
                appendLe8(out, static_cast<uint32_t>(ins));
                lastInstrument[ch] = ins;
            }
            if (mask & 4) {
                appendLe8(out, static_cast<uint32_t>(vol));
                lastVolume[ch] = vol;
            }
            if (mask & 8) {
                appendLe8(out, c.command);
                appendLe8(out, c.param);
                lastCommand[ch] = c.command;
                lastParam[ch] = c.param;
            }
        }
        // Ends the row. Channel bytes start at 1, so 0 cannot be mistaken for a cell; an empty row
        // is this byte alone.
        appendLe8(out, 0);
    }
    return out;
}

std::string writeModule(const tModule& m) {
    // At most 255 orders are kept, and the end mark 255 is added after them, so the list has 1 to
    // 256 entries.
    std::vector<uint8_t> orders(m.orders.begin(), m.orders.begin() + std::min<size_t>(m.orders.size(), 255));
    orders.push_back(255);
    const size_t insCount = std::min<size_t>(m.instruments.size(), 99);
    const size_t smpCount = std::min<size_t>(m.samples.size(), 99);
    const size_t patCount = std::min<size_t>(m.patterns.size(), 200);

    std::string out;
    out += "IMPM";
    putText(out, m.name, 26);
    appendLe8(out, m.highlightMinor);
    appendLe8(out, m.highlightMajor);
    appendLe16(out, static_cast<uint32_t>(orders.size()));
    appendLe16(out, static_cast<uint32_t>(insCount));
    appendLe16(out, static_cast<uint32_t>(smpCount));
    appendLe16(out, static_cast<uint32_t>(patCount));
    appendLe16(out, 0x0214);  // made with
    appendLe16(out, 0x0214);  // format version
    uint16_t flags = 1 | 8;  // stereo, linear slides
    // Tells the player to go through the instruments; without any, notes refer to samples
    // directly.
    if (insCount > 0) flags |= 4;
    appendLe16(out, flags);
    appendLe16(out, 0);  // no message, no edit history
    appendLe8(out, clampU8(m.globalVolume, 0, 128));
    appendLe8(out, clampU8(m.mixVolume, 0, 128));
    appendLe8(out, std::max<uint8_t>(m.speed, 1));
    appendLe8(out, std::max<uint8_t>(m.tempo, 32));
    appendLe8(out, clampU8(m.separation, 0, 128));
    appendLe8(out, 0);   // pitch wheel depth
    appendLe16(out, 0);  // message length
    appendLe32(out, 0);  // message offset
    appendLe32(out, 0);
    // Channels the module does not describe get the centre, 32. The upper bound is 100 rather than
    // 64 because 100 stands for surround.
    for (size_t i = 0; i < 64; ++i) appendLe8(out, i < m.channelPan.size() ? clampU8(m.channelPan[i], 0, 100) : 32);
    for (size_t i = 0; i < 64; ++i) appendLe8(out, i < m.channelVolume.size() ? clampU8(m.channelVolume[i], 0, 64) : 64);
    for (uint8_t o : orders) appendLe8(out, o);

    // Offsets are known only once each block is placed, so the table is reserved now and filled as
    // blocks are added. The header takes 192 bytes: with 3 orders and the end mark the table
    // starts at 196.
    const size_t offsetTable = out.size();
    out.append(4 * (insCount + smpCount + patCount), '\0');

    for (size_t i = 0; i < insCount; ++i) {
        // The position is kept as an offset and turned into a pointer just for this write, because
        // out may move in memory whenever it grows.
        putLe32(at(out, offsetTable + 4 * i), static_cast<uint32_t>(out.size()));
        putInstrument(out, m.instruments[i]);
    }
    std::vector<size_t> sampleHeaderAt(smpCount);
    for (size_t i = 0; i < smpCount; ++i) {
        sampleHeaderAt[i] = out.size();
        putLe32(at(out, offsetTable + 4 * (insCount + i)), static_cast<uint32_t>(out.size()));
        // The data offset is 0 for now; the last loop fills it in through sampleHeaderAt.
        putSampleHeader(out, m.samples[i], 0);
    }
    for (size_t i = 0; i < patCount; ++i) {
        putLe32(at(out, offsetTable + 4 * (insCount + smpCount + i)), static_cast<uint32_t>(out.size()));
        const tPattern& p = m.patterns[i];
        const std::string packed = packPattern(p);
        // The length covers the packed rows only, not the 8 bytes of this pattern header.
        appendLe16(out, static_cast<uint32_t>(packed.size()));
        appendLe16(out, static_cast<uint32_t>(std::clamp(p.rows, 1, 200)));
        appendLe32(out, 0);
        out += packed;
    }
    for (size_t i = 0; i < smpCount; ++i) {
        // 0x48 is where putSampleHeader() puts dataOffset: 72 bytes come before it. A change to
        // the fields ahead of it must change this number too.
        putLe32(at(out, sampleHeaderAt[i] + 0x48), static_cast<uint32_t>(out.size()));
        putSampleData(out, m.samples[i]);
    }
    return out;
}

}  // namespace kelmoit
