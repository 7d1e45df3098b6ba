// Our two songs: instruments, chord progressions, bass lines, drums and
// melodies, laid out on one long sheet and cut into 64-row patterns.
#include "tools/kelmoit/songs.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/kelmoit/synth.h"

namespace kelmoit {
namespace {

constexpr int rowsPerBeat = 4;
constexpr int rowsPerBar = 16;
constexpr int rowsPerPattern = 64;

// The whole song as one track sheet; cut into patterns at the end, so that
// echoes and held notes cross pattern edges freely.
class tSheet {
public:
    tSheet(int channelCount, int patternCount)
        : channels(channelCount), rows(patternCount * rowsPerPattern),
          cells(static_cast<size_t>(rows) * channelCount) {}

    void play(int row, int ch, int note, int instrument, int volume = -1) {
        if (row < 0 || row >= rows) return;
        tCell& c = at(row, ch);
        c.note = note;
        c.instrument = instrument;
        c.volume = volume;
    }
    // Ends the channel's note, unless another note already starts there.
    void off(int row, int ch) {
        if (row < 0 || row >= rows) return;
        tCell& c = at(row, ch);
        if (c.note < 0) c.note = noteOff;
    }
    void effect(int row, int ch, uint8_t command, uint8_t param) {
        if (row < 0 || row >= rows) return;
        at(row, ch).command = command;
        at(row, ch).param = param;
    }

    void cutInto(tModule& m) const {
        for (int p = 0; p * rowsPerPattern < rows; ++p) {
            tPattern pattern(rowsPerPattern, channels);
            for (int r = 0; r < rowsPerPattern; ++r)
                for (int ch = 0; ch < channels; ++ch) pattern.at(r, ch) = at(p * rowsPerPattern + r, ch);
            m.patterns.push_back(pattern);
            m.orders.push_back(static_cast<uint8_t>(p));
        }
    }

private:
    tCell& at(int row, int ch) { return cells[static_cast<size_t>(row) * channels + ch]; }
    const tCell& at(int row, int ch) const { return cells[static_cast<size_t>(row) * channels + ch]; }

    int channels;
    int rows;
    std::vector<tCell> cells;
};

// "C4" is middle C (60), "F#5" 78, "Bb3" 58.
int noteNumber(const std::string& name) {
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const int letter = std::toupper(static_cast<unsigned char>(name[0])) - 'A';
    int n = steps[letter];
    size_t i = 1;
    if (i < name.size() && name[i] == '#') ++n, ++i;
    else if (i < name.size() && name[i] == 'b') --n, ++i;
    const int octave = std::atoi(name.c_str() + i);
    return (octave + 1) * 12 + n;
}

struct tEvent {
    int offset;  // rows from the start of the phrase
    int note;    // -1 for a rest
    int length;  // rows
};

// A phrase written as "E5:6 D5:2 -:4": note (or - for a rest) and length in rows.
std::vector<tEvent> phrase(const char* text) {
    std::vector<tEvent> events;
    int at = 0;
    const std::string s(text);
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        const size_t colon = s.find(':', i);
        const std::string name = s.substr(i, colon - i);
        size_t end = s.find(' ', colon);
        if (end == std::string::npos) end = s.size();
        const int length = std::atoi(s.substr(colon + 1, end - colon - 1).c_str());
        events.push_back({at, name == "-" ? -1 : noteNumber(name), length});
        at += length;
        i = end;
    }
    return events;
}

// A melody on one channel, each note ended where a rest follows or the
// phrase ends; with an echo channel, the same again `delay` rows later and
// softer, the way trackers make a delay line.
struct tVoice {
    int channel;
    int instrument;
    int volume;
    int echoChannel = -1;
    int echoDelay = 3;
    int echoVolume = 16;
};
void melody(tSheet& sheet, int start, const tVoice& v, const char* text, int transpose = 0) {
    const std::vector<tEvent> events = phrase(text);
    for (size_t i = 0; i < events.size(); ++i) {
        const tEvent& e = events[i];
        if (e.note < 0) continue;
        const bool ends = i + 1 == events.size() || events[i + 1].note < 0;
        sheet.play(start + e.offset, v.channel, e.note + transpose, v.instrument, v.volume);
        if (ends) sheet.off(start + e.offset + e.length, v.channel);
        if (v.echoChannel >= 0) {
            sheet.play(start + e.offset + v.echoDelay, v.echoChannel, e.note + transpose, v.instrument, v.echoVolume);
            if (ends) sheet.off(start + e.offset + e.length + v.echoDelay, v.echoChannel);
        }
    }
}

struct tChord {
    int bass;                 // the root in the bass register
    std::vector<int> pad;     // the held voicing
    std::vector<int> arp;     // four tones for broken chords
};

tEnvelope envelope(std::vector<tEnvelopeNode> nodes, int sustainNode) {
    tEnvelope e;
    e.on = true;
    e.nodes = std::move(nodes);
    if (sustainNode >= 0) {
        e.sustain = true;
        e.sustainBegin = e.sustainEnd = static_cast<uint8_t>(sustainNode);
    }
    return e;
}

tInstrument instrument(const char* name, int sample, uint8_t nna, uint16_t fadeOut, tEnvelope env = {}) {
    tInstrument ins;
    ins.name = name;
    ins.sample = sample;
    ins.newNoteAction = nna;
    ins.fadeOut = fadeOut;
    ins.volumeEnvelope = std::move(env);
    return ins;
}

enum : uint8_t { nnaCut = 0, nnaContinue = 1, nnaOff = 2, nnaFade = 3 };

// ---------------------------------------------------------------------------
// Song one: late-nineties groove, D major, 125 beats a minute.

namespace one {

enum { chKick, chSnare, chClap, chHat, chBass, chPad1, chPad2, chPad3, chLead, chEcho, chArp, chCrash, channelCount };
enum { inKick = 1, inSnare, inClap, inClosedHat, inOpenHat, inCrash, inBass, inPad, inLead, inPluck };

void addInstruments(tModule& m) {
    using namespace synth;
    m.samples.push_back(makeKick("kick", 150, 46, 0.16, 0.35, 0.40));
    m.samples.push_back(makeSnare("snare", 190, 0.08, 0.28));
    m.samples.push_back(makeClap("clap"));
    m.samples.push_back(makeHat("closed hat", 0.018, 0.09, 0x4A7));
    m.samples.push_back(makeHat("open hat", 0.11, 0.32, 0x0B3));
    m.samples.push_back(makeCymbal("crash", 0.55, 1.8));

    tTone bass;
    bass.frequency = 130.81;  // C3, played an octave or two lower and higher
    bass.loopLength = 4410;
    bass.attack = 8820;
    bass.harmonics = 40;
    bass.rolloff = 1.0;
    bass.cutoffStart = 22;
    bass.cutoff = 5;
    bass.body = 0.5;
    m.samples.push_back(makeTone("bass", bass));

    tTone pad;
    pad.frequency = 261.63;
    pad.detuneCycles = {-2, -1, 0, 1, 2};
    pad.loopLength = 44100;
    pad.harmonics = 22;
    pad.rolloff = 1.2;
    pad.cutoff = 7;
    pad.cutoffStart = 7;
    m.samples.push_back(makeTone("strings", pad));

    tTone lead;
    lead.frequency = 523.25;
    lead.detuneCycles = {-2, 0, 2};
    lead.loopLength = 44100;
    lead.harmonics = 16;
    lead.rolloff = 1.0;
    lead.cutoff = 9;
    lead.cutoffStart = 9;
    tSample leadSample = makeTone("lead", lead);
    // A vibrato that grows in over a second, so only held notes sway.
    leadSample.vibratoSpeed = 12;
    leadSample.vibratoDepth = 5;
    leadSample.vibratoRate = 24;
    m.samples.push_back(leadSample);

    m.samples.push_back(makePluck("pluck", 0.16, 0.55, 0.3));

    m.instruments.push_back(instrument("Kick", 1, nnaCut, 0));
    m.instruments.push_back(instrument("Snare", 2, nnaCut, 0));
    m.instruments.push_back(instrument("Clap", 3, nnaCut, 0));
    m.instruments.push_back(instrument("Closed hat", 4, nnaCut, 0));
    m.instruments.push_back(instrument("Open hat", 5, nnaCut, 0));
    m.instruments.push_back(instrument("Crash", 6, nnaContinue, 8));
    // A tick is 20 ms at this tempo.
    m.instruments.push_back(instrument("Bass", 7, nnaCut, 128, envelope({{0, 64}, {5, 50}, {30, 38}, {33, 0}}, 2)));
    m.instruments.push_back(instrument("Strings", 8, nnaOff, 32, envelope({{0, 0}, {14, 64}, {40, 54}, {75, 0}}, 2)));
    m.instruments.push_back(instrument("Lead", 9, nnaOff, 64, envelope({{0, 0}, {2, 64}, {12, 52}, {20, 0}}, 2)));
    m.instruments.push_back(instrument("Pluck", 10, nnaContinue, 16));
}

// D, A, Bm, G; G, A, F#m, Bm; Em, F#m, G, A.
const tChord D{38, {57, 62, 66}, {66, 69, 74, 78}};
const tChord A{33, {57, 61, 64}, {64, 69, 73, 76}};
const tChord Bm{35, {59, 62, 66}, {66, 71, 74, 78}};
const tChord G{31, {59, 62, 67}, {67, 71, 74, 79}};
const tChord Fsm{42, {57, 61, 66}, {66, 69, 73, 78}};
const tChord Em{40, {59, 64, 67}, {64, 67, 71, 76}};

struct tSection {
    std::vector<const tChord*> chords;  // one a bar
    bool kick;          // four to the floor
    bool kickLate;      // the kick comes in at bar three (the break)
    bool openHats;      // open hats on the off-beats
    bool fill;          // a snare run in the last bar
    bool crash;         // a crash on the first beat
    int arpVolume;
    const char* lead;   // melody, or none
    bool noDrums = false;  // the quiet half of the break: pads, arpeggio and a slow line
};

void drums(tSheet& s, int at, const tSection& sec) {
    if (sec.noDrums) return;
    for (int bar = 0; bar < 4; ++bar) {
        const int b = at + bar * rowsPerBar;
        const bool fillBar = sec.fill && bar == 3;
        const bool kickHere = sec.kick || (sec.kickLate && bar >= 2);
        for (int beat = 0; beat < 4; ++beat) {
            const int r = b + beat * rowsPerBeat;
            if (kickHere) s.play(r, chKick, 60, inKick, 64);
            if (!fillBar && (beat == 1 || beat == 3) && (kickHere || bar >= 1)) {
                s.play(r, chSnare, 60, inSnare, 58);
                s.play(r, chClap, 60, inClap, 50);
            }
        }
        // A pick-up kick before the next bar, every second bar.
        if (kickHere && bar % 2 == 1 && !fillBar) s.play(b + 14, chKick, 60, inKick, 40);
        for (int step = 0; step < rowsPerBar; ++step) {
            const int r = b + step;
            if (fillBar && step >= 8) continue;
            if (step % 4 == 2) {
                if (sec.openHats)
                    s.play(r, chHat, 60, inOpenHat, 34);
                else
                    s.play(r, chHat, 60, inClosedHat, 44);
            } else if (sec.kick || sec.kickLate) {
                s.play(r, chHat, 60, inClosedHat, step % 2 ? 18 : 26);
            }
        }
        if (fillBar) {
            // A snare run that speeds up and grows towards the next section.
            const int rows[] = {0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15};
            int vol = 22;
            for (int r : rows) {
                s.play(b + r, chSnare, 60, inSnare, vol);
                vol += 3;
            }
            s.play(b + 12, chClap, 60, inClap, 36);
            s.play(b + 14, chClap, 60, inClap, 44);
        }
    }
    if (sec.crash) s.play(at, chCrash, 60, inCrash, 40);
}

void bassLine(tSheet& s, int at, const tSection& sec) {
    for (int bar = 0; bar < 4; ++bar) {
        const int b = at + bar * rowsPerBar;
        const int root = sec.chords[bar]->bass;
        // The octave bass: root on the beat, the octave above off the beat,
        // and a turn through the fifth at the end of every second bar.
        for (int step = 0; step < rowsPerBar; step += 2) {
            int note = root + (step % 4 == 2 ? 12 : 0);
            int vol = step % 4 == 0 ? 60 : 46;
            if (bar % 2 == 1 && step == 12) note = root + 7, vol = 52;
            if (bar % 2 == 1 && step == 14) note = root + 12, vol = 50;
            s.play(b + step, chBass, note, inBass, vol);
        }
    }
}

void padsAndArp(tSheet& s, int at, const tSection& sec) {
    const int padChannels[] = {chPad1, chPad2, chPad3};
    const tChord* before = nullptr;
    for (int bar = 0; bar < 4; ++bar) {
        const int b = at + bar * rowsPerBar;
        const tChord* c = sec.chords[bar];
        for (int v = 0; v < 3; ++v) {
            // A voice that keeps its note across a chord change in the
            // section is held; each section strikes its first chord afresh.
            if (before && before->pad[v] == c->pad[v]) continue;
            s.play(b, padChannels[v], c->pad[v], inPad, 48);
        }
        before = c;
        if (sec.arpVolume > 0) {
            static const int order[] = {0, 1, 2, 3, 2, 1, 2, 3};
            for (int step = 0; step < rowsPerBar; ++step) {
                const int vol = sec.arpVolume - (step % 2 ? 8 : 0);
                s.play(b + step, chArp, c->arp[order[step % 8]], inPluck, vol);
            }
        }
    }
}

}  // namespace one

// ---------------------------------------------------------------------------
// Song two: slow and dreamy, A minor, 76 beats a minute.

namespace two {

enum { chPad1, chPad2, chPad3, chPad4, chBass, chBell, chLead, chEcho, chKick, chRim, chShaker, channelCount };
enum { inPad = 1, inBass, inBell, inLead, inKick, inRim, inShaker };

void addInstruments(tModule& m) {
    using namespace synth;
    tTone pad;
    pad.frequency = 261.63;
    // A two-second loop: a cycle of detune is half a hertz of slow beating.
    pad.loopLength = 88200;
    pad.harmonics = 14;
    pad.rolloff = 1.7;
    pad.cutoff = 5;
    pad.cutoffStart = 5;
    pad.detuneCycles = {-3, -1, 1, 3};
    m.samples.push_back(makeTone("warm pad", pad));

    tTone bass;
    bass.frequency = 130.81;
    bass.loopLength = 4410;
    bass.harmonics = 6;
    bass.rolloff = 2.0;
    bass.cutoff = 3;
    bass.cutoffStart = 3;
    m.samples.push_back(makeTone("round bass", bass));

    m.samples.push_back(makeBell("bell piano", 2.4));

    tTone lead;
    lead.frequency = 523.25;
    lead.detuneCycles = {-1, 1};
    lead.loopLength = 44100;
    lead.harmonics = 6;
    lead.rolloff = 2.2;
    lead.oddOnly = true;
    lead.cutoff = 4;
    lead.cutoffStart = 4;
    tSample leadSample = makeTone("soft lead", lead);
    leadSample.vibratoSpeed = 8;
    leadSample.vibratoDepth = 6;
    leadSample.vibratoRate = 24;
    m.samples.push_back(leadSample);

    m.samples.push_back(makeKick("soft kick", 90, 48, 0.22, 0.0, 0.45));
    m.samples.push_back(makeRim("rim"));
    m.samples.push_back(makeShaker("shaker"));

    // A tick is about 33 ms at this tempo.
    m.instruments.push_back(instrument("Warm pad", 1, nnaOff, 12, envelope({{0, 0}, {36, 64}, {70, 56}, {120, 0}}, 2)));
    m.instruments.push_back(instrument("Round bass", 2, nnaOff, 64, envelope({{0, 0}, {2, 64}, {40, 52}, {56, 0}}, 2)));
    m.instruments.push_back(instrument("Bell piano", 3, nnaContinue, 6));
    m.instruments.push_back(instrument("Soft lead", 4, nnaOff, 32, envelope({{0, 0}, {6, 64}, {24, 56}, {44, 0}}, 2)));
    m.instruments.push_back(instrument("Soft kick", 5, nnaCut, 0));
    m.instruments.push_back(instrument("Rim", 6, nnaCut, 0));
    m.instruments.push_back(instrument("Shaker", 7, nnaCut, 0));
}

const tChord Am9{45, {57, 60, 64, 71}, {69, 71, 72, 76}};
const tChord Fmaj7{41, {57, 60, 64, 65}, {65, 69, 72, 76}};
const tChord Cmaj7{48, {55, 59, 60, 64}, {67, 71, 72, 76}};
const tChord G6{43, {55, 59, 62, 64}, {67, 71, 74, 76}};
const tChord Dm7{38, {53, 57, 60, 62}, {65, 69, 72, 74}};
const tChord Am7{45, {55, 57, 60, 64}, {69, 72, 76, 79}};
const tChord E7{40, {56, 59, 62, 64}, {68, 71, 74, 76}};
const tChord Em7{40, {55, 59, 62, 64}, {67, 71, 74, 79}};
const tChord Dm9{38, {53, 57, 60, 64}, {65, 69, 72, 76}};

struct tSection {
    std::vector<const tChord*> chords;
    int percussion;     // 0 none, 1 shaker and kick, 2 with the rim
    const char* lead;
    bool bells = true;  // the bell piano's broken chords (not in the first half of the break)
};

void section(tSheet& s, int at, const tSection& sec) {
    const int padChannels[] = {chPad1, chPad2, chPad3, chPad4};
    const tChord* before = nullptr;
    for (int bar = 0; bar < 4; ++bar) {
        const int b = at + bar * rowsPerBar;
        const tChord* c = sec.chords[bar];
        for (int v = 0; v < 4; ++v) {
            if (before && before->pad[v] == c->pad[v]) continue;
            s.play(b, padChannels[v], c->pad[v], inPad, 44);
        }
        before = c;
        // Bass: the root held, a soft repeat on the "and" of two.
        s.play(b, chBass, c->bass, inBass, 56);
        s.play(b + 6, chBass, c->bass, inBass, 40);
        s.play(b + 12, chBass, c->bass + (bar % 2 ? 7 : 12), inBass, 36);
        // Bell piano: broken chord in eighths rising and turning back.
        static const int order[] = {0, 1, 2, 3, 2, 1, 3, 2};
        if (sec.bells)
            for (int i = 0; i < 8; ++i) s.play(b + 2 * i, chBell, c->arp[order[i]], inBell, i % 2 ? 22 : 30);
        if (sec.percussion > 0) {
            s.play(b, chKick, 60, inKick, 36);
            s.play(b + 10, chKick, 60, inKick, 26);
            for (int i = 0; i < 8; ++i) s.play(b + 2 * i, chShaker, 60, inShaker, i % 2 ? 30 : 18);
            if (sec.percussion > 1) s.play(b + 8, chRim, 60, inRim, 56);
        }
    }
}

}  // namespace two

}  // namespace

tModule songOne() {
    using namespace one;
    tModule m;
    m.name = "paper planes";
    m.speed = 6;
    m.tempo = 125;
    m.mixVolume = 58;
    addInstruments(m);
    m.channelPan = std::vector<uint8_t>(64, 32);
    m.channelPan[chHat] = 40;
    m.channelPan[chClap] = 28;
    m.channelPan[chPad1] = 16;
    m.channelPan[chPad2] = 32;
    m.channelPan[chPad3] = 48;
    m.channelPan[chLead] = 28;
    m.channelPan[chEcho] = 50;
    m.channelPan[chArp] = 42;
    m.channelPan[chCrash] = 24;
    m.channelVolume = std::vector<uint8_t>(64, 64);
    m.channelVolume[chPad1] = m.channelVolume[chPad2] = m.channelVolume[chPad3] = 34;
    m.channelVolume[chHat] = 48;
    m.channelVolume[chEcho] = 48;

    const char* themeA =
        "A4:2 D5:2 F#5:3 E5:1 D5:2 E5:2 F#5:4 "
        "E5:2 C#5:2 A4:4 -:2 E5:2 F#5:2 E5:2 "
        "D5:3 C#5:1 B4:4 D5:2 F#5:2 B5:4 "
        "A5:3 G5:1 F#5:2 E5:2 D5:4 -:4";
    const char* themeB =
        "A4:2 D5:2 F#5:3 E5:1 D5:2 E5:2 A5:4 "
        "G5:2 F#5:2 E5:4 -:2 C#5:2 E5:2 A5:2 "
        "F#5:4 D5:2 B4:2 C#5:2 D5:2 F#5:4 "
        "E5:3 D5:1 E5:2 F#5:2 D5:6 -:2";
    const char* bridgeA =
        "B4:2 D5:2 G5:4 F#5:2 G5:2 A5:4 "
        "E5:4 A5:2 G5:2 F#5:4 E5:4 "
        "F#5:2 A5:2 C#6:4 B5:2 A5:2 F#5:4 "
        "D6:4 C#6:2 B5:2 F#5:6 -:2";
    const char* bridgeB =
        "G5:2 F#5:2 E5:4 B4:2 E5:2 G5:4 "
        "A5:2 G5:2 F#5:4 C#5:2 F#5:2 A5:4 "
        "B5:2 A5:2 G5:4 D5:2 G5:2 B5:4 "
        "C#6:4 E6:4 C#6:2 A5:2 E5:2 -:2";

    // The variations: the same chords, the tunes ornamented and turned higher.
    const char* themeA2 =
        "A4:1 B4:1 D5:2 F#5:2 A5:1 F#5:1 E5:2 D5:2 F#5:2 A5:2 "
        "G5:2 E5:2 C#5:2 A4:2 -:2 C#5:2 E5:2 A5:2 "
        "F#5:2 D5:2 B4:2 D5:2 F#5:2 B5:2 A5:2 F#5:2 "
        "G5:2 F#5:2 E5:2 C#5:2 D5:6 -:2";
    const char* themeB2 =
        "A4:2 D5:2 F#5:3 E5:1 D5:2 E5:2 A5:4 "
        "B5:2 A5:2 G5:2 E5:2 -:2 C#5:2 E5:2 A5:2 "
        "B5:4 F#5:2 D5:2 C#5:2 D5:2 F#5:4 "
        "G5:3 F#5:1 E5:2 C#5:2 D5:6 -:2";
    const char* bridgeA2 =
        "D5:2 G5:2 B5:4 A5:2 B5:2 D6:4 "
        "C#6:4 A5:2 E5:2 A5:4 C#6:4 "
        "A5:2 F#5:2 C#5:4 F#5:2 A5:2 C#6:4 "
        "B5:4 A5:2 F#5:2 D5:6 -:2";
    // The break's slow line: one long note or two a bar over the verse's chords.
    const char* breakLine =
        "F#5:8 E5:8 "
        "E5:12 -:4 "
        "D5:8 F#5:8 "
        "B4:12 -:4";

    const std::vector<const tChord*> verse = {&D, &A, &Bm, &G};
    const std::vector<const tChord*> bridge = {&G, &A, &Fsm, &Bm};
    const std::vector<const tChord*> rise = {&Em, &Fsm, &G, &A};
    // Twenty-five sections of four bars, 7.68 s each at 125 beats a minute. The crash
    // marks only the starts of the large parts: the song, the themes, the kick's return.
    const std::vector<tSection> sections = {
        // Intro: the groove builds, the kick comes in at the third bar, then the open hats.
        {verse, false, true, false, false, true, 24, nullptr},
        {verse, true, false, false, false, false, 30, nullptr},
        {verse, true, false, true, true, false, 30, nullptr},
        // The first theme, then its variation.
        {verse, true, false, false, false, true, 18, themeA},
        {verse, true, false, false, true, false, 18, themeB},
        {verse, true, false, true, false, false, 20, themeA2},
        {verse, true, false, true, true, false, 20, themeB2},
        // The second theme over other chords, then its variation.
        {bridge, true, false, true, false, true, 22, bridgeA},
        {rise, true, false, true, true, false, 22, bridgeB},
        {bridge, true, false, true, false, false, 22, bridgeA2},
        {rise, true, false, true, true, false, 22, bridgeB},
        // The break: no drums, then the kick finding its way back.
        {verse, false, false, false, false, false, 26, breakLine, true},
        {verse, false, false, false, false, false, 32, nullptr, true},
        {verse, false, true, false, true, true, 32, nullptr},
        // The first theme's variation again, louder.
        {verse, true, false, true, false, false, 20, themeA2},
        {verse, true, false, true, true, false, 20, themeB},
        {bridge, true, false, true, false, false, 22, bridgeA},
        {rise, true, false, true, true, false, 22, bridgeB},
        // The return: the first theme as it began, the second once more, and round.
        {verse, true, false, false, false, true, 18, themeA},
        {verse, true, false, false, true, false, 18, themeB2},
        {bridge, true, false, true, false, false, 22, bridgeA2},
        {rise, true, false, true, true, false, 22, bridgeB},
        {verse, true, false, false, false, false, 18, themeA},
        {verse, true, false, false, true, false, 18, themeB},
        {verse, false, true, false, false, false, 30, nullptr},
    };
    tSheet sheet(channelCount, static_cast<int>(sections.size()));
    const tVoice lead{chLead, inLead, 64, chEcho, 3, 28};
    for (size_t i = 0; i < sections.size(); ++i) {
        const int at = static_cast<int>(i) * rowsPerPattern;
        drums(sheet, at, sections[i]);
        bassLine(sheet, at, sections[i]);
        padsAndArp(sheet, at, sections[i]);
        if (sections[i].lead) melody(sheet, at, lead, sections[i].lead);
    }
    sheet.cutInto(m);
    return m;
}

tModule songTwo() {
    using namespace two;
    tModule m;
    m.name = "night glass";
    m.speed = 6;
    m.tempo = 76;
    m.mixVolume = 66;
    addInstruments(m);
    m.channelPan = std::vector<uint8_t>(64, 32);
    m.channelPan[chPad1] = 12;
    m.channelPan[chPad2] = 26;
    m.channelPan[chPad3] = 38;
    m.channelPan[chPad4] = 52;
    m.channelPan[chBell] = 40;
    m.channelPan[chLead] = 26;
    m.channelPan[chEcho] = 46;
    m.channelPan[chShaker] = 44;
    m.channelPan[chRim] = 22;
    m.channelVolume = std::vector<uint8_t>(64, 64);
    m.channelVolume[chPad1] = m.channelVolume[chPad2] = m.channelVolume[chPad3] = m.channelVolume[chPad4] = 40;
    m.channelVolume[chBass] = 38;
    m.channelVolume[chBell] = 48;
    m.channelVolume[chLead] = 52;
    m.channelVolume[chEcho] = 44;
    m.channelVolume[chShaker] = 40;

    const char* lineA =
        "E5:6 D5:2 C5:4 B4:4 "
        "A4:8 C5:4 E5:4 "
        "G5:6 E5:2 D5:4 C5:4 "
        "D5:12 -:4";
    const char* lineB =
        "F5:6 E5:2 D5:4 A4:4 "
        "C5:8 E5:4 A5:4 "
        "G5:4 F5:4 E5:4 C5:4 "
        "E5:4 D5:4 B4:6 -:2";
    const char* lineC =
        "A5:6 G5:2 F5:4 E5:4 "
        "G5:6 E5:2 D5:4 B4:4 "
        "C5:4 E5:4 A5:4 G5:4 "
        "G#5:12 -:4";
    const char* lineD =
        "A5:12 -:4 "
        "E5:6 F5:2 E5:4 C5:4 "
        "D5:8 F5:4 A4:4 "
        "B4:14 -:2";

    // The variations: the same chords, the lines turned over and ornamented.
    const char* lineA2 =
        "E5:4 G5:2 E5:2 D5:2 C5:2 B4:4 "
        "A4:6 C5:2 E5:4 A5:4 "
        "G5:4 B5:2 G5:2 E5:4 C5:4 "
        "D5:6 E5:2 D5:8";
    const char* lineB2 =
        "A5:6 F5:2 D5:4 F5:4 "
        "E5:8 C5:4 A4:4 "
        "C5:4 F5:4 A5:4 G5:4 "
        "G#5:4 E5:4 B4:6 -:2";
    const char* lineC2 =
        "F5:4 A5:4 C6:4 A5:4 "
        "G5:4 E5:4 B4:4 D5:4 "
        "C5:6 E5:2 F5:4 A5:4 "
        "G#5:8 B5:4 -:4";
    // The break's line: long notes over pads alone.
    const char* breakLine =
        "C5:16 "
        "E5:12 -:4 "
        "F5:8 A5:8 "
        "G#5:12 -:4";

    const std::vector<const tChord*> home = {&Am9, &Fmaj7, &Cmaj7, &G6};
    const std::vector<const tChord*> answer = {&Dm7, &Am7, &Fmaj7, &E7};
    const std::vector<const tChord*> away = {&Dm9, &Em7, &Fmaj7, &E7};
    const std::vector<const tChord*> turn = {&Am9, &Fmaj7, &Dm7, &E7};
    const std::vector<const tChord*> still = {&Fmaj7, &Cmaj7, &Dm9, &E7};
    // Fifteen sections of four bars, about 12.6 s each at 76 beats a minute.
    const std::vector<tSection> sections = {
        // Intro: pads and bells, then the shaker and kick.
        {home, 0, nullptr},
        {home, 1, nullptr},
        // The first theme and its variation.
        {home, 2, lineA},
        {answer, 2, lineB},
        {home, 2, lineA2},
        {answer, 2, lineB2},
        // The second theme and its variation.
        {away, 2, lineC},
        {turn, 1, lineD},
        {away, 2, lineC2},
        // The break: pads and the lead alone, then the bells come back.
        {still, 0, breakLine, false},
        {still, 1, nullptr},
        // The return, and back to the start.
        {home, 2, lineA},
        {answer, 2, lineB},
        {away, 2, lineC},
        {turn, 1, lineD},
    };
    tSheet sheet(channelCount, static_cast<int>(sections.size()));
    const tVoice lead{chLead, inLead, 48, chEcho, 6, 20};
    for (size_t i = 0; i < sections.size(); ++i) {
        const int at = static_cast<int>(i) * rowsPerPattern;
        section(sheet, at, sections[i]);
        if (sections[i].lead) melody(sheet, at, lead, sections[i].lead);
    }
    sheet.cutInto(m);
    return m;
}

}  // namespace kelmoit
