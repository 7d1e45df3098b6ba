// The sound kit: its set-up defaults, the loader's signature check, the
// device's refusals, the set-up screen and the headless output file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/sound/sound.h"
#include "platform/sound_support.h"
#include "support/cases.h"
#include "support/fixtures.h"

using namespace soundtest;

namespace {

// The kit's defaults without its set-up screen (field 1), which a test run
// from a terminal would otherwise wait on.
std::vector<int32_t> defaults() {
    std::vector<int32_t> r(platform::soundSetupFields);
    platform::soundSetupDefaults(r.data());
    r[1] = 0;
    return r;
}

// A ProTracker module ("M.K." at 1080): one sample, one pattern, one note.
// The module library plays it, but it is no Impulse Tracker module.
std::string proTrackerModule() {
    // The title takes 20 bytes, the 31 sample headers 930, and the order count, the byte after it
    // and the order table 130. That adds up to 1080, where the format expects its "M.K." mark, so
    // no length here may change alone.
    std::string m(20, '\0');
    for (int s = 0; s < 31; ++s) {
        std::string header(30, '\0');
        if (s == 0) {
            // The length is a big-endian count of 16-bit words, so 100 stands for the 200 bytes of
            // sample data appended at the end.
            header[22] = 0, header[23] = 100;  // 100 words
            header[25] = 64;                   // volume
        }
        header[29] = 1;  // no repeat
        m += header;
    }
    m += '\x01';  // one order
    m += '\x7F';
    m.append(128, '\0');
    m += "M.K.";
    // 64 rows of 4 channels with 4 bytes each make 1024 bytes.
    std::string pattern(1024, '\0');
    // Row 0, channel 0: sample 1, period 428 (C-2).
    pattern[0] = 0x01;
    // The period spans two bytes: the low half of the first and all of the second, so 01 AC is
    // 0x1AC, or 428. The sample number's low half sits in the upper half of the third byte, hence
    // 0x10 for sample 1.
    pattern[1] = static_cast<char>(0xAC);
    pattern[2] = 0x10;
    m += pattern;
    // A square wave of signed 8-bit values, switching between 60 and -60 at each byte.
    for (int i = 0; i < 200; ++i) m += static_cast<char>(i % 2 ? 60 : -60);
    return m;
}

class SoundKit : public testing::Test {
protected:
    // Runs before `session` is destroyed, so the kit lets go of its output file while the
    // temporary folder still exists. Many tests have closed the kit themselves by then, so a
    // second soundClose has to be harmless.
    void TearDown() override { platform::soundClose(); }
    tHeadlessSound session;
};

TEST_F(SoundKit, SetupDefaultsAreTheKitsOwn) {
    // The -7 is a marker: a field that soundSetupDefaults left unwritten would keep it and fail
    // the comparison.
    std::vector<int32_t> r(platform::soundSetupFields, -7);
    platform::soundSetupDefaults(r.data());
    EXPECT_EQ(r, (std::vector<int32_t>{0, 1, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 8192, 0}));
}

struct tLoadCase : testcases::tNamedCase {
    std::string bytes;
    int result;
};

class ModuleLoad : public SoundKit, public testing::WithParamInterface<tLoadCase> {};

TEST_P(ModuleLoad, GivesTheLoadersResult) {
    const tLoadCase& c = GetParam();
    platform::tSoundFile* file = platform::soundFileOpen(session.file("m.it", c.bytes).c_str(), 0);
    ASSERT_NE(file, nullptr);
    tSoundModule module;
    EXPECT_EQ(platform::soundLoadModule(&module, file), c.result);
    platform::soundFileClose(file);
    // A failed load must leave the record empty. The free that follows therefore also runs on
    // records without a module, and has to leave them empty as well.
    EXPECT_EQ(module.data != nullptr, c.result == 0);
    platform::soundFreeModule(&module);
    EXPECT_EQ(module.data, nullptr);
}

// Only the first four bytes change and the rest stays a complete module, so a refusal can come
// from nothing but the signature.
std::string withSignature(std::string bytes, const char* signature) {
    bytes.replace(0, 4, signature);
    return bytes;
}

// The cases run from too short for a signature, through wrong ones, to the right one. "IMPM" alone
// gets past the signature check and fails later, in the loader, which is why its result code
// differs from the others.
INSTANTIATE_TEST_SUITE_P(
    Signature, ModuleLoad,
    testing::Values(tLoadCase{"an empty file", "", platform::soundBadSignature},
                    tLoadCase{"three bytes of the signature", "IMP", platform::soundBadSignature},
                    tLoadCase{"the signature in lower case", withSignature(beepModule({}), "impm"),
                              platform::soundBadSignature},
                    tLoadCase{"a module with another signature", withSignature(beepModule({}), "IMPS"),
                              platform::soundBadSignature},
                    tLoadCase{"a ProTracker module", proTrackerModule(), platform::soundBadSignature},
                    tLoadCase{"the signature and nothing else", "IMPM", platform::soundLoaderError},
                    tLoadCase{"an Impulse Tracker module", beepModule({}), 0}));

TEST_F(SoundKit, RefusesAModuleTheLibraryWouldPlayWhenItLacksTheSignature) {
    // The library takes the ProTracker module...
    const std::string path = session.file("pt.mod", proTrackerModule());
    platform::tSoundModuleInfo info;
    // The library has to accept the file here, or the refusal below would prove nothing about the
    // kit's own check.
    ASSERT_TRUE(platform::soundProbeModule(path.c_str(), info));
    EXPECT_EQ(info.type, "mod");
    // ...the kit never hands it over.
    platform::tSoundFile* file = platform::soundFileOpen(path.c_str(), 0);
    tSoundModule module;
    EXPECT_LT(platform::soundLoadModule(&module, file), 0);
    platform::soundFileClose(file);
    EXPECT_EQ(module.data, nullptr);
}

TEST_F(SoundKit, OpensExistingFilesReadOnlyInModeZeroOnly) {
    const std::string path = session.file("m.it", beepModule({}));
    platform::tSoundFile* file = platform::soundFileOpen(path.c_str(), 0);
    EXPECT_NE(file, nullptr);
    platform::soundFileClose(file);
    EXPECT_EQ(platform::soundFileOpen(path.c_str(), 1), nullptr);
    EXPECT_EQ(platform::soundFileOpen(session.folder().file("missing.it").c_str(), 0), nullptr);
    EXPECT_EQ(platform::soundFileOpen(nullptr, 0), nullptr);
    // Closing a null file must be harmless, so callers need not check whether the open succeeded.
    platform::soundFileClose(nullptr);
}

// Loads the beep module into fresh records.
struct tLoaded {
    explicit tLoaded(const std::string& path) {
        platform::tSoundFile* file = platform::soundFileOpen(path.c_str(), 0);
        result = platform::soundLoadModule(&module, file);
        // The file is closed as soon as the load returns, so nothing that happens to the module
        // later may depend on this handle.
        platform::soundFileClose(file);
    }
    ~tLoaded() {
        // Stops the player before its module is freed. Both calls also run after a test has closed
        // the kit, stopped the player or freed the module itself, so they have to put up with all
        // of these states.
        platform::soundStop(&player);
        platform::soundFreeModule(&module);
    }
    tSoundModule module;
    tSoundPlayer player;
    int result = -100;
};

TEST_F(SoundKit, TakesNoSamplesWithoutADevice) {
    tLoaded m(session.file("m.it", beepModule({})));
    ASSERT_EQ(m.result, 0);
    // No soundInit has run in this test, so the load succeeds but there is no device to take the
    // samples.
    EXPECT_EQ(platform::soundLoadSamples(&m.player, &m.module), 0);
    EXPECT_EQ(m.player.data, nullptr);
}

TEST_F(SoundKit, TakesNoSamplesFromAnEmptyModuleRecord) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    // This record never went through soundLoadModule. The device is open, so the refusal is down
    // to the empty record alone.
    tSoundModule empty;
    tSoundPlayer player;
    EXPECT_EQ(platform::soundLoadSamples(&player, &empty), 0);
    EXPECT_EQ(player.data, nullptr);
}

struct tMemoryCase {
    int32_t kib;  // field 8
    int taken;
};
void PrintTo(const tMemoryCase& c, std::ostream* os) { *os << "sample memory " << c.kib << " KiB"; }

class SampleMemory : public SoundKit, public testing::WithParamInterface<tMemoryCase> {};

TEST_P(SampleMemory, LimitsTheModulesTheDeviceTakes) {
    std::vector<int32_t> r = defaults();
    r[8] = GetParam().kib;
    ASSERT_NE(platform::soundInit(r.data()), 0);
    tBeeps beeps;
    // 4608 frames of 2 bytes are exactly 9 * 1024 bytes, which puts the module right on the limit
    // that the cases probe.
    beeps.sampleFrames = 4608;  // 9216 bytes of 16-bit sample data: 9 KiB
    tLoaded m(session.file("m.it", beepModule(beeps)));
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(platform::soundLoadSamples(&m.player, &m.module) != 0, GetParam().taken != 0);
    EXPECT_EQ(m.player.data != nullptr, GetParam().taken != 0);
}

// A limit of 8 KiB is one too small for the 9 KiB sample and 9 KiB just fits, so the limit itself
// is still allowed. A limit of 0 takes the module too: it does not mean that there is no memory.
INSTANTIATE_TEST_SUITE_P(Field8, SampleMemory,
                         testing::Values(tMemoryCase{0, 1}, tMemoryCase{8, 0}, tMemoryCase{9, 1},
                                         tMemoryCase{1024, 1}));

TEST_F(SoundKit, PlaysOnlyWhatItsPlayerTookAndWithAVoiceCountItHas) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    tLoaded a(session.file("a.it", beepModule({})));
    tLoaded b(session.file("b.it", beepModule({})));
    ASSERT_NE(platform::soundLoadSamples(&a.player, &a.module), 0);
    // Both modules are loaded, but a's player took the samples of a's module only, so the pairing
    // is refused although each record is valid in itself.
    EXPECT_EQ(platform::soundPlay(&a.player, &b.module, 64), 0);
    EXPECT_EQ(platform::soundPlay(&a.player, &a.module, 0), 0);
    // 257 is refused as too many voices and 0 as too few. The same call with 64 succeeds next,
    // which shows that the refusals came from the count and did not spoil the player.
    EXPECT_EQ(platform::soundPlay(&a.player, &a.module, 257), 0);
    EXPECT_NE(platform::soundPlay(&a.player, &a.module, 64), 0);
    EXPECT_EQ(platform::soundPlay(&b.player, &b.module, 64), 0);  // took no samples
}

TEST_F(SoundKit, FreesAModuleThatStillPlaysSafely) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    tLoaded m(session.file("m.it", beepModule({})));
    ASSERT_NE(platform::soundLoadSamples(&m.player, &m.module), 0);
    ASSERT_NE(platform::soundPlay(&m.player, &m.module, 64), 0);
    session.advance(100);
    // The player is deliberately not stopped first. Freeing the module has to detach it from the
    // mixer, which goes on rendering in the next advance.
    platform::soundFreeModule(&m.module);
    EXPECT_EQ(m.module.data, nullptr);
    session.advance(100);  // the mixer renders silence, not a freed module
    EXPECT_EQ(platform::soundPlay(&m.player, &m.module, 64), 0);
    platform::soundClose();
    tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    EXPECT_GT(w.rms(0.0, 0.1), 0.01);
    // The module was freed after exactly 100 ms of virtual time, frame 4410, so from there on each
    // sample has to be exactly zero and not merely quiet.
    EXPECT_EQ(w.rms(0.1, 0.2), 0.0);
}

// ---- the headless output file ----

struct tClockCase : testcases::tNamedCase {
    int32_t rate;
    std::vector<uint32_t> steps;  // milliseconds, in order
};

class HeadlessOutput : public SoundKit, public testing::WithParamInterface<tClockCase> {};

TEST_P(HeadlessOutput, HoldsExactlyTheFramesOfTheTimeThatPassed) {
    const tClockCase& c = GetParam();
    std::vector<int32_t> r = defaults();
    r[2] = c.rate;
    ASSERT_NE(platform::soundInit(r.data()), 0);
    uint64_t total = 0;
    for (uint32_t step : c.steps) {
        // Passing the step as stepMs too makes each entry a single jump of the clock; with the
        // default, 333 ms would be split into pieces of 10.
        session.advance(step, step);
        total += step;
    }
    platform::soundClose();
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, c.rate);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    // The total is rounded down once, not at each step. 1500 steps of 1 ms at 44100 Hz must give
    // 66150 frames; dropping the fraction of 44.1 each time would give only 66000.
    EXPECT_EQ(w.frames(), total * static_cast<uint64_t>(c.rate) / 1000);
    EXPECT_EQ(w.dataSize, w.frames() * 4);
    // The file has a 44-byte header, and the RIFF size leaves out the first 8 bytes of it, hence
    // 36. A frame is two 16-bit samples, or 4 bytes.
    EXPECT_EQ(w.riffSize, 36 + w.dataSize);
    EXPECT_EQ(w.fileSize, 44 + w.dataSize);
}

std::vector<uint32_t> repeated(uint32_t ms, int times) { return std::vector<uint32_t>(times, ms); }

INSTANTIATE_TEST_SUITE_P(
    Clock, HeadlessOutput,
    testing::Values(tClockCase{"one millisecond at a time", 44100, repeated(1, 1500)},
                    tClockCase{"seven milliseconds at a time", 44100, repeated(7, 143)},
                    tClockCase{"a third of a second at a time", 44100, repeated(333, 4)},
                    tClockCase{"three single milliseconds", 44100, repeated(1, 3)},
                    tClockCase{"no time at all", 44100, {}},
                    tClockCase{"uneven steps at 22050 Hz", 22050, {1, 2, 3, 5, 8, 13, 21, 34, 55, 89}},
                    tClockCase{"single milliseconds at 48000 Hz", 48000, repeated(1, 777)}));

TEST_F(SoundKit, HeadlessOutputIsSilentUntilSomethingPlays) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    session.advance(500);
    platform::soundClose();
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    // Checked before the level, because rms gives 0 for a file without samples and an empty file
    // would pass as silence.
    ASSERT_EQ(w.frames(), 22050u);
    EXPECT_EQ(w.rms(0, 0.5), 0.0);
}

TEST_F(SoundKit, HeadlessOutputCutShortStillReads) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    session.advance(2500);
    // Not closed: the header counts what has reached the disk.
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    // 2.5 seconds have passed, yet only 2 are demanded, so up to half a second may still be
    // waiting to be written when the file is read.
    EXPECT_GE(w.dataSize, 2u * 44100 * 4);
    EXPECT_LE(44 + w.dataSize, w.fileSize);
    // readWav cuts the samples at the end of the file, so equal sizes mean that the header
    // promised no sound that is not there.
    EXPECT_EQ(w.samples.size() * 2, w.dataSize);
    EXPECT_EQ(w.riffSize, 36 + w.dataSize);
}

TEST_F(SoundKit, HeadlessRunsOnANullDeviceWithoutAnOutputFile) {
    // The fixture has already named an output file in its constructor, so the variable has to go
    // before soundInit.
    unsetenv("KELMO_AUDIO_OUT");
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    tLoaded m(session.file("m.it", beepModule({})));
    ASSERT_EQ(m.result, 0);
    EXPECT_NE(platform::soundLoadSamples(&m.player, &m.module), 0);
    EXPECT_NE(platform::soundPlay(&m.player, &m.module, 64), 0);
    session.advance(200);
    platform::soundClose();
    EXPECT_FALSE(session.folder().exists("out.wav"));
}

TEST_F(SoundKit, HasNoDeviceWhenTheOutputFileCannotBeMade) {
    // The folders in this path do not exist, so the file cannot be created. The kit must then
    // report that it has no device rather than run without the file.
    setenv("KELMO_AUDIO_OUT", session.folder().file("no/such/folder/out.wav").c_str(), 1);
    EXPECT_EQ(platform::soundInit(defaults().data()), 0);
    EXPECT_FALSE(platform::soundIsOpen());
}

TEST_F(SoundKit, HasNoDeviceForAMixingRateOutOfRange) {
    std::vector<int32_t> r = defaults();
    r[1] = 0;
    // 7999 and 192001 are tried as near misses on either side of the range, 0 and -44100 as values
    // that make no sense as a rate.
    for (int32_t rate : {0, 7999, 192001, -44100}) {
        r[2] = rate;
        EXPECT_EQ(platform::soundInit(r.data()), 0) << rate;
    }
    // The rate has to be refused before the output file is created, or a rejected set-up would
    // leave a file behind.
    EXPECT_FALSE(session.folder().exists("out.wav"));
}

// ---- the set-up screen ----

struct tSetupCase : testcases::tNamedCase {
    bool environment;   // IMSSETUP present
    int32_t field0;
    int32_t field1;
    tStdin::tKind input;
    std::string typed;  // typed into the terminal at the prompt
    bool hangUp;        // the terminal goes away after the typing
    bool ready;
};

class SetupScreen : public SoundKit, public testing::WithParamInterface<tSetupCase> {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a variable left set would reach beyond
        // this test.
        unsetenv("IMSSETUP");
        SoundKit::TearDown();
    }
};

TEST_P(SetupScreen, PicksTheOutputOrEndsWithout) {
    const tSetupCase& c = GetParam();
    if (c.environment) setenv("IMSSETUP", "", 1);
    std::vector<int32_t> r = defaults();
    r[0] = c.field0;
    r[1] = c.field1;
    tStdin input(c.input);
    // soundInit blocks on this thread while it reads the prompt, so the typing has to be arranged
    // beforehand and happen on another thread.
    if (!c.typed.empty()) input.typeAtPrompt(c.typed);
    // The hang-up comes before soundInit, so the kit meets a terminal that is already dead, not
    // one that dies at the prompt.
    if (c.hangUp) input.hangUp();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int ready = platform::soundInit(r.data());
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ready != 0, c.ready);
    EXPECT_EQ(platform::soundIsOpen(), c.ready);
    // The file appears only when a device was opened, so choosing no sound or leaving with Esc
    // must not create one.
    EXPECT_EQ(session.folder().exists("out.wav"), c.ready);
    // A terminal that has hung up is no terminal any more.
    const bool shown = (c.environment || c.field1) && c.input == tStdin::terminal && !c.hangUp;
    if (shown) {
        EXPECT_NE(screen.find("1. Headless output"), std::string::npos) << screen;
        EXPECT_NE(screen.find("2. No sound"), std::string::npos) << screen;
    } else {
        EXPECT_EQ(screen, "");
    }
    // Asked for with nobody to ask: the default output, and one line that says so.
    const bool asked = c.environment || c.field1;
    EXPECT_EQ(said, asked && !shown ? "kelmo: /soundsetup needs a terminal to ask on; the music plays on the default "
                                      "sound device\n"
                                    : "");
}

// In "7\r1\r" the bad number has to bring the prompt back, since only then does the second line
// count. The literal "2\x7f" "1\r" is split because a hex escape takes in all hex digits that
// follow, and the 1 would become part of it. Without a screen field 0 picks the output: 0 and 1
// open one, 2 is refused.
INSTANTIATE_TEST_SUITE_P(
    Choices, SetupScreen,
    testing::Values(
        tSetupCase{"Enter picks the first output", false, 0, 1, tStdin::terminal, "\r", false, true},
        tSetupCase{"1 and Enter", false, 0, 1, tStdin::terminal, "1\r", false, true},
        tSetupCase{"No sound", false, 0, 1, tStdin::terminal, "2\r", false, false},
        tSetupCase{"a number out of range, then 1", false, 0, 1, tStdin::terminal, "7\r1\r", false, true},
        tSetupCase{"a number mended with backspace", false, 0, 1, tStdin::terminal, "2\x7f" "1\r", false, true},
        tSetupCase{"Esc", false, 0, 1, tStdin::terminal, "\x1b", false, false},
        tSetupCase{"end of input", false, 0, 1, tStdin::terminal, "\x04", false, false},
        tSetupCase{"the terminal hangs up", false, 0, 1, tStdin::terminal, "", true, true},
        tSetupCase{"IMSSETUP asks for the screen too", true, 0, 0, tStdin::terminal, "\x1b", false, false},
        tSetupCase{"IMSSETUP and Enter", true, 0, 0, tStdin::terminal, "\r", false, true},
        tSetupCase{"no terminal at all", false, 0, 1, tStdin::devNull, "", false, true},
        tSetupCase{"IMSSETUP with no terminal", true, 0, 0, tStdin::devNull, "", false, true},
        tSetupCase{"no screen: the first output", false, 1, 0, tStdin::devNull, "", false, true},
        tSetupCase{"no screen: an output there is not", false, 2, 0, tStdin::devNull, "", false, false}));


// ---- modules read in the background ----

// What may follow at once on a load, while the library may still be reading
// the module: each ends with nothing leaked or touched after it was freed
// (the sanitizer build sees to that) and the kit in a usable state.
struct tRightAfterLoadCase : testcases::tNamedCase {
    // A plain function pointer is enough because the lambdas in the cases capture nothing.
    void (*after)(tSoundModule& module, tSoundPlayer& player);
};

class RightAfterLoad : public SoundKit, public testing::WithParamInterface<tRightAfterLoadCase> {};

TEST_P(RightAfterLoad, LeavesTheKitSound) {
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    // Whether the library is still reading when `after` runs depends on timing, so eight rounds
    // give an overlap more chances to show.
    for (int round = 0; round < 8; ++round) {
        // The case that closes the kit leaves no device for the next round; the other cases keep
        // theirs.
        if (!platform::soundIsOpen()) {
            ASSERT_NE(platform::soundInit(defaults().data()), 0);
        }
        tLoaded m(session.file("m.it", beepModule({})));
        ASSERT_EQ(m.result, 0);
        // When the round ends, the tLoaded destructor stops and frees once more, so each case is
        // also tested with that repeated clean-up.
        GetParam().after(m.module, m.player);
    }
    // A module loaded afterwards plays as ever.
    ASSERT_NE(platform::soundInit(defaults().data()), 0);
    {
        // The clock stood still during the rounds, so these 100 ms are the only time that passes
        // in the test. The inner block stops and frees the module while the kit is still open.
        tLoaded m(session.file("m.it", beepModule({})));
        ASSERT_NE(platform::soundLoadSamples(&m.player, &m.module), 0);
        ASSERT_NE(platform::soundPlay(&m.player, &m.module, 64), 0);
        session.advance(100);
    }
    platform::soundClose();
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    EXPECT_GT(w.rms(0.0, 0.1), 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RightAfterLoad,
    testing::Values(
        tRightAfterLoadCase{"the module freed", [](tSoundModule& m, tSoundPlayer&) { platform::soundFreeModule(&m); }},
        tRightAfterLoadCase{"its samples taken and the module freed",
                            [](tSoundModule& m, tSoundPlayer& p) {
                                // A failed ASSERT leaves only the lambda: the test is marked as
                                // failed, but its rounds go on.
                                ASSERT_NE(platform::soundLoadSamples(&p, &m), 0);
                                // The player still holds the samples it took from the module at
                                // this point; the destructor stops it only afterwards.
                                platform::soundFreeModule(&m);
                            }},
        tRightAfterLoadCase{"played and stopped",
                            [](tSoundModule& m, tSoundPlayer& p) {
                                ASSERT_NE(platform::soundLoadSamples(&p, &m), 0);
                                ASSERT_NE(platform::soundPlay(&p, &m, 64), 0);
                                platform::soundStop(&p);
                            }},
        tRightAfterLoadCase{"played and the kit closed",
                            [](tSoundModule& m, tSoundPlayer& p) {
                                ASSERT_NE(platform::soundLoadSamples(&p, &m), 0);
                                ASSERT_NE(platform::soundPlay(&p, &m, 64), 0);
                                // Closes the kit under a playing module, so the stop and the free
                                // in the destructor come after the device has gone.
                                platform::soundClose();
                            }},
        tRightAfterLoadCase{"the kit opened anew", [](tSoundModule&, tSoundPlayer&) {
                                // Opens the kit a second time without closing it, while a module
                                // loaded under the first opening is still alive.
                                ASSERT_NE(platform::soundInit(defaults().data()), 0);
                            }}));

// Played at once after its load, the module is heard from the first frame
// of the output, with the settings the samples were taken with (here the
// mono mix: both channels alike).
TEST_F(SoundKit, AModulePlayedAtOnceIsHeardFromTheFirstFrameWithItsSettings) {
    std::vector<int32_t> r = defaults();
    // Field 3 is 1 by default; 0 asks for the mono mix that the channel comparison below relies
    // on.
    r[3] = 0;
    ASSERT_NE(platform::soundInit(r.data()), 0);
    tLoaded m(session.file("m.it", beepModule({})));
    ASSERT_EQ(m.result, 0);
    ASSERT_NE(platform::soundLoadSamples(&m.player, &m.module), 0);
    ASSERT_NE(platform::soundPlay(&m.player, &m.module, 64), 0);
    const double loop = patternSeconds(32, 3, 150);
    // One pass of the pattern is 1.6 s, so 1800 ms are rendered, enough for the beep to be struck
    // a second time.
    session.advance(static_cast<uint32_t>(loop * 1000) + 200);
    platform::soundClose();
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    ASSERT_GT(w.frames(), 100u);
    const std::vector<int16_t> first = w.slice(0, 100);
    // The whole stretch of 100 frames is compared with silence, because the beep is a sine that
    // starts at zero and its first frame alone could be silent.
    EXPECT_NE(first, std::vector<int16_t>(first.size(), 0));
    EXPECT_GT(w.rms(0.0, 0.05), 0.01);
    // The samples are interleaved, so i and i + 1 are the two channels of one frame. ASSERT stops
    // at the first difference instead of reporting thousands.
    for (size_t i = 0; i + 1 < w.samples.size(); i += 2) ASSERT_EQ(w.samples[i], w.samples[i + 1]) << "frame " << i / 2;
    // And it loops: the one pattern comes round again.
    EXPECT_GT(w.rms(loop, loop + 0.05), 0.01);
}

// A report that ends the program while a module waits to be read ends it
// with the report's status, not a crash.
TEST(SoundKitDeathTest, AFatalReportWhileAModuleIsReadEndsTheRunCleanly) {
    // The threadsafe style starts the test program afresh for the child process. A bare fork would
    // copy only the calling thread, and this test depends on what other threads are doing when the
    // program ends.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    // The session, the device and the load are all set up inside the statement because it runs in
    // the child process, which is the one that has to end with status 255.
    EXPECT_EXIT(
        {
            tHeadlessSound session;
            ASSERT_NE(platform::soundInit(defaults().data()), 0);
            // The sample issue's module, the largest there is.
            const std::string path = std::filesystem::exists(issueModule(1)) ? issueModule(1)
                                                                               : session.file("m.it", beepModule({}));
            tLoaded m(path);
            ASSERT_EQ(m.result, 0);
            reportFatal("Out of memory");
        },
        testing::ExitedWithCode(255), "");
}

}  // namespace
