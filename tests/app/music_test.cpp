// Background music: the sound system's start and close and the module
// players, heard through the headless output file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/music.h"
#include "app/startup.h"
#include "core/collection.h"
#include "platform/sound/sound.h"
#include "platform/sound_support.h"
#include "support/cases.h"
#include "support/process.h"

using namespace soundtest;

namespace {

constexpr int32_t rate = 44100;
// Rounds to the nearest frame rather than cutting off. 0.7 * 44100 can land a hair under 30870 in
// floating point, and a cast alone would then give 30869 and shift every slice compared sample for
// sample.
size_t framesOf(double seconds) { return static_cast<size_t>(std::llround(seconds * rate)); }

class Music : public testing::Test {
protected:
    // The sound state lives in globals that outlast a test, so each test begins with music
    // allowed, no current player and no setup screen asked for.
    void SetUp() override {
        soundOff = false;
        currentPlayer = nullptr;
        soundSetup = false;
    }
    void TearDown() override {
        // closeSound returns without closing the kit once the music has been switched off for the
        // run, so soundClose follows to close it in that case too. Both come before soundOff is
        // reset, and both also run after tests that have already closed everything.
        closeSound();
        platform::soundClose();
        soundOff = false;
        currentPlayer = nullptr;
        soundSetup = false;
    }
    // Ends the run as shut-down does: players first, then the kit; then the
    // output as it was written.
    tWav finish(std::vector<cMusicPlayer*> players) {
        // The pointers passed in are dead after this loop, so callers read a player's fields
        // before calling finish. The file is read only once the kit has been closed.
        for (cMusicPlayer* p : players) destroy(p);
        closeSound();
        return readWav(session.wavPath());
    }
    // As a member it is built before SetUp and outlives TearDown, so the output path and the
    // folder stay valid while the kit is being closed.
    tHeadlessSound session;
};

TEST_F(Music, StartSoundHandsTheKitItsDefaultsWithThreeChanges) {
    startSound(false);
    EXPECT_FALSE(soundOff);
    EXPECT_TRUE(platform::soundIsOpen());
    // All thirteen entries are compared, so a default that drifts fails here as well as one of the
    // three changes.
    EXPECT_EQ(std::vector<int32_t>(soundSetupRecord, soundSetupRecord + 13),
              (std::vector<int32_t>{0, 0, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 65536, 61440}));
}

// Nobody to ask: the music plays on the default output instead, and standard
// error says why the screen was not shown.
TEST_F(Music, SoundSetupWithoutATerminalPlaysOnTheDefaultOutput) {
    soundSetup = true;
    // Standard input must be replaced before startSound, which decides there whether anybody can
    // be asked.
    tStdin input(tStdin::devNull);
    testing::internal::CaptureStderr();
    startSound(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "kelmo: /soundsetup needs a terminal to ask on; the music plays on the default sound device\n");
    EXPECT_EQ(soundSetupRecord[1], 1);
    EXPECT_FALSE(soundOff);
    EXPECT_TRUE(platform::soundIsOpen());
    // This player is a local, not a heap object as in most tests, so it is not passed to finish.
    // The closeSound below stops it while it still exists.
    cMusicPlayer p(session.file("a.it", beepModule({})).c_str());
    p.startMusic();
    EXPECT_NE(p.moduleRecord, nullptr);
    closeSound();
    EXPECT_TRUE(session.folder().exists("out.wav"));
}

TEST_F(Music, NoSoundNeverTouchesTheKit) {
    // A marker no normal start leaves behind: entries 1 and 11 become 1 and 65536 when the kit is
    // set up, so finding -1 in them later shows the record was not filled.
    std::fill(soundSetupRecord, soundSetupRecord + 13, -1);
    soundSetup = true;  // no effect: the kit is not started at all
    startSound(true);
    EXPECT_TRUE(soundOff);
    EXPECT_FALSE(platform::soundIsOpen());
    EXPECT_EQ(soundSetupRecord[1], -1);
    EXPECT_EQ(soundSetupRecord[11], -1);
    cMusicPlayer* p = new cMusicPlayer(session.file("a.it", beepModule({})).c_str());
    p->startMusic();
    EXPECT_EQ(currentPlayer, nullptr);
    EXPECT_EQ(p->playing, 0);
    EXPECT_EQ(p->moduleRecord, nullptr);
    EXPECT_EQ(p->playerRecord, nullptr);
    // Gives half a second in which output would appear if a kit were running, so the missing file
    // below means something.
    session.advance(500);
    finish({p});
    EXPECT_FALSE(session.folder().exists("out.wav"));
}

TEST_F(Music, ConstructionLoadsNothing) {
    // No file of this name is written for the test. The constructor keeps the name, and loading
    // waits for startMusic.
    cMusicPlayer p("kelmo#1.it");
    EXPECT_STREQ(p.moduleFile, "kelmo#1.it");
    EXPECT_EQ(p.playing, 0);
    EXPECT_EQ(p.moduleRecord, nullptr);
    EXPECT_EQ(p.playerRecord, nullptr);
    EXPECT_EQ(currentPlayer, nullptr);
}

TEST_F(Music, TheFirstModuleIsHeardFromTheStart) {
    startSound(false);
    cMusicPlayer* first = new cMusicPlayer(issueModule(1).c_str());
    first->startMusic();
    EXPECT_EQ(currentPlayer, first);
    EXPECT_EQ(first->playing, 1);
    EXPECT_NE(first->playerRecord, nullptr);
    session.advance(3000);
    const tWav w = finish({first});
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, rate);
    EXPECT_EQ(w.channels, 2);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.frames(), framesOf(3.0));
    // The song opens on a downbeat: sound within its first hundredth of a second.
    const auto firstSound = std::find_if(w.samples.begin(), w.samples.end(), [](int16_t v) { return v != 0; });
    // Samples alternate between the two channels, so the limit is 441 frames times 2, or 882
    // values. A silent file also fails, since the search then stops at the end, 264600 values in.
    EXPECT_LT(firstSound - w.samples.begin(), static_cast<long>(2 * framesOf(0.01)));
    EXPECT_GT(w.rms(0.0, 0.25), 0.02);
    EXPECT_GT(w.rms(0.0, 3.0), 0.05);
}

TEST_F(Music, PlayingPastTheEndLoopsToTheStart) {
    // One beep at the top of a pattern of 0.8 s.
    tBeeps beeps;
    beeps.rows = 16;
    const double length = patternSeconds(beeps.rows, beeps.speed, beeps.tempo);
    ASSERT_DOUBLE_EQ(length, 0.8);
    startSound(false);
    cMusicPlayer* p = new cMusicPlayer(session.file("beeps.it", beepModule(beeps)).c_str());
    p->startMusic();
    // Three full passes end at 2.4 s, which leaves 0.2 s to spare.
    session.advance(2600);
    const tWav w = finish({p});
    ASSERT_TRUE(w.ok);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        const double at = pass * length;
        EXPECT_GT(w.rms(at, at + 0.1), 0.03);
        // Exact silence in the second half of the pattern shows that the beep has died away, so
        // the sound at the top of the next pass is a new beep and not the tail of the old one.
        EXPECT_EQ(w.rms(at + 0.4, at + 0.8), 0.0);
        // Each pass sounds as the first did.
        EXPECT_EQ(w.slice(framesOf(at), framesOf(0.2)), w.slice(0, framesOf(0.2)));
    }
}

struct tSongCase {
    int song;
};
void PrintTo(const tSongCase& c, std::ostream* os) { *os << "kelmo#" << c.song << ".it"; }

// Adds a parameter to the plain Music fixture, which the TEST_F cases go on using without one.
class SongLoop : public Music, public testing::WithParamInterface<tSongCase> {};

TEST_P(SongLoop, KeepsSoundingAcrossTheLoopWithoutAClick) {
    platform::tSoundModuleInfo info;
    // The loop point is taken from the module itself, so the test holds for a song of any length.
    ASSERT_TRUE(platform::soundProbeModule(issueModule(GetParam().song).c_str(), info));
    const double loop = info.durationSeconds;
    startSound(false);
    cMusicPlayer* p = new cMusicPlayer(issueModule(GetParam().song).c_str());
    p->startMusic();
    // The loudness check needs one second after the loop point; the other second is margin.
    const uint32_t ms = static_cast<uint32_t>((loop + 2.0) * 1000);
    session.advance(ms, 100);
    const tWav w = finish({p});
    ASSERT_TRUE(w.ok);
    // The cast comes before the multiplication: in 32 bits, ms * 44100 would wrap for anything
    // longer than about 97 seconds.
    ASSERT_EQ(w.frames(), static_cast<size_t>(ms) * rate / 1000);
    // Still playing after the end of the order list, about as loud as at the start.
    const double opening = w.rms(0.0, 1.0);
    const double again = w.rms(loop, loop + 1.0);
    EXPECT_GT(again, 0.5 * opening);
    EXPECT_LT(again, 2.0 * opening);
    // No step between neighbouring samples around the loop point is larger
    // than the music makes anywhere in its first pass.
    auto largestStep = [&](size_t from, size_t to) {
        int step = 0;
        // Takes a range of frames, not samples. It starts at frame 1 at the earliest because each
        // frame is compared with the one before, and the index steps by two so that left is
        // compared with left and right with right.
        for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
            for (int ch = 0; ch < 2; ++ch)
                step = std::max(step, std::abs(w.samples[2 * i + ch] - w.samples[2 * (i - 1) + ch]));
        return step;
    };
    const size_t at = framesOf(loop);
    // The window is 882 frames on each side of the loop point. The reference range stops where the
    // window begins, so a click at the loop cannot raise the limit it is measured against.
    EXPECT_LE(largestStep(at - framesOf(0.02), at + framesOf(0.02)), largestStep(0, at - framesOf(0.02)));
}

INSTANTIATE_TEST_SUITE_P(Issue, SongLoop, testing::Values(tSongCase{1}, tSongCase{2}));

TEST_F(Music, StartingTheSecondModuleTwiceRestartsItFromItsBeginning) {
    tBeeps rising;  // a different note every eighth of a pattern
    rising.notes = {{0, 60}, {4, 62}, {8, 64}, {12, 65}, {16, 67}, {20, 69}, {24, 71}, {28, 72}};
    startSound(false);
    cMusicPlayer* one = new cMusicPlayer(session.file("one.it", beepModule({})).c_str());
    cMusicPlayer* two = new cMusicPlayer(session.file("two.it", beepModule(rising)).c_str());
    one->startMusic();
    session.advance(500);
    two->startMusic();  // key 2
    EXPECT_EQ(currentPlayer, two);
    // Starting one player stops the current one and releases both its records, so at most one
    // module is loaded at a time.
    EXPECT_EQ(one->playing, 0);
    EXPECT_EQ(one->moduleRecord, nullptr);
    EXPECT_EQ(one->playerRecord, nullptr);
    session.advance(700);
    two->startMusic();  // key 2 again
    EXPECT_EQ(currentPlayer, two);
    EXPECT_EQ(two->playing, 1);
    session.advance(700);
    const tWav w = finish({one, two});
    ASSERT_TRUE(w.ok);
    // The first module fills 0 to 0.5 s, the second runs from 0.5 to 1.2 s and, restarted, from
    // 1.2 to 1.9 s. The second argument of slice is a length, so both slices cover 0.7 s from a
    // start.
    const std::vector<int16_t> firstStart = w.slice(framesOf(0.5), framesOf(0.7));
    const std::vector<int16_t> secondStart = w.slice(framesOf(1.2), framesOf(0.7));
    // Without this, two silent stretches would pass as equal.
    EXPECT_GT(w.rms(1.2, 1.9), 0.02);
    EXPECT_EQ(firstStart, secondStart);
    // The module changes as it goes, so the match is its beginning.
    EXPECT_NE(w.slice(framesOf(0.5), framesOf(0.1)), w.slice(framesOf(0.9), framesOf(0.1)));
}

TEST_F(Music, StartingThePlayingModuleAgainRestartsIt) {
    tBeeps rising;
    rising.notes = {{0, 60}, {8, 64}, {16, 67}, {24, 72}};
    startSound(false);
    cMusicPlayer* p = new cMusicPlayer(session.file("rising.it", beepModule(rising)).c_str());
    p->startMusic();
    session.advance(600);
    p->startMusic();
    session.advance(600);
    const tWav w = finish({p});
    ASSERT_TRUE(w.ok);
    // Here the old and the new player are the same object. Had the second start been ignored, the
    // later half would carry on with the notes from 0.6 s instead of repeating the opening.
    EXPECT_EQ(w.slice(0, framesOf(0.6)), w.slice(framesOf(0.6), framesOf(0.6)));
    EXPECT_GT(w.rms(0.6, 1.2), 0.02);
}

// The name from the base comes first in the braces. bytes is used only when present is true.
struct tBadModuleCase : testcases::tNamedCase {
    bool present;
    std::string bytes;
};

class SecondModuleUnusable : public Music, public testing::WithParamInterface<tBadModuleCase> {};

TEST_P(SecondModuleUnusable, IsSkippedWhileTheFirstPlaysNormally) {
    const tBadModuleCase& c = GetParam();
    // session.file writes the bytes and returns the path; folder().file only forms the path, which
    // leaves the module missing.
    const std::string second = c.present ? session.file("kelmo#2.it", c.bytes) : session.folder().file("kelmo#2.it");
    startSound(false);
    cMusicPlayer* one = new cMusicPlayer(session.file("kelmo#1.it", beepModule({})).c_str());
    cMusicPlayer* two = new cMusicPlayer(second.c_str());
    one->startMusic();
    session.advance(800);
    two->startMusic();  // key 2: nothing to play
    EXPECT_FALSE(soundOff);
    // The unusable module still takes over as current and counts as playing, but has no player
    // record. Unlike a refusal by the device, this leaves soundOff false, so other modules can
    // still be started.
    EXPECT_EQ(currentPlayer, two);
    EXPECT_EQ(two->playing, 1);
    EXPECT_EQ(two->playerRecord, nullptr);
    session.advance(800);
    one->startMusic();  // key 1: the first module as before
    EXPECT_FALSE(soundOff);
    EXPECT_EQ(currentPlayer, one);
    EXPECT_EQ(two->playing, 0);
    EXPECT_EQ(two->moduleRecord, nullptr);
    session.advance(800);
    const tWav w = finish({one, two});
    ASSERT_TRUE(w.ok);
    EXPECT_GT(w.rms(0.0, 0.1), 0.03);
    // The first module was stopped when the second was started, so the 0.8 s in between are
    // exactly silent. Key 1 then starts it from its top, not from where it left off, which the
    // next comparison checks.
    EXPECT_EQ(w.rms(0.8, 1.6), 0.0);
    EXPECT_EQ(w.slice(framesOf(1.6), framesOf(0.8)), w.slice(0, framesOf(0.8)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondModuleUnusable,
    testing::Values(tBadModuleCase{"missing", false, ""},
                    tBadModuleCase{"a text file", true, "This is not a module.\n"},
                    tBadModuleCase{"the signature and nothing else", true, "IMPM"},
                    tBadModuleCase{"an empty file", true, ""}));

TEST_F(Music, AModuleTheDeviceRefusesSwitchesTheMusicOffForTheRun) {
    // A device with 1 KiB of sample memory; the module's beep needs 9 KiB.
    int32_t record[13];
    // The kit is opened by hand because startSound would fill in its own record. soundOff is still
    // false from SetUp, so startMusic does try to play.
    platform::soundSetupDefaults(record);
    record[1] = 0;
    record[8] = 1;
    ASSERT_NE(platform::soundInit(record), 0);
    tBeeps big;
    // 4608 frames of two bytes make 9216 bytes, the 9 KiB that does not fit.
    big.sampleFrames = 4608;
    cMusicPlayer* one = new cMusicPlayer(session.file("one.it", beepModule(big)).c_str());
    tBeeps tiny;
    // 256 frames take 512 bytes and would fit in 1 KiB, so when this one is not loaded either, the
    // cause is soundOff and not its size.
    tiny.sampleFrames = 256;
    cMusicPlayer* two = new cMusicPlayer(session.file("two.it", beepModule(tiny)).c_str());
    one->startMusic();
    EXPECT_TRUE(soundOff);
    EXPECT_EQ(one->playing, 1);
    EXPECT_NE(one->moduleRecord, nullptr);  // kept for the rest of the run
    EXPECT_NE(one->playerRecord, nullptr);
    two->startMusic();  // even a module the device would take
    EXPECT_EQ(two->moduleRecord, nullptr);
    // With soundOff set, startMusic returns before it stops the current player or loads anything,
    // so the first stays current.
    EXPECT_EQ(currentPlayer, one);
    session.advance(300);
    destroy(one);
    destroy(two);
    closeSound();
    // closeSound returned at once: the kit was left open.
    EXPECT_TRUE(platform::soundIsOpen());
    // The output has to be closed here by hand before it can be read, since closeSound did not do
    // it.
    platform::soundClose();
    const tWav closed = readWav(session.wavPath());
    ASSERT_TRUE(closed.ok);
    EXPECT_EQ(closed.rms(0.0, 0.3), 0.0);
}

TEST_F(Music, ShutDownWhileTheSecondPlaysStopsItThenClosesTheKit) {
    startSound(false);
    cCollection* players = new cCollection(5, 5);
    players->insert(new cMusicPlayer(session.file("one.it", beepModule({})).c_str()));
    players->insert(new cMusicPlayer(session.file("two.it", beepModule({})).c_str()));
    players->at<cMusicPlayer>(0)->startMusic();
    session.advance(200);
    players->at<cMusicPlayer>(1)->startMusic();
    session.advance(300);
    // The collection owns its players and destroys them with itself. Destroying the one that plays
    // stops it and clears currentPlayer, but the kit stays open until closeSound, which therefore
    // comes after.
    destroy(players);  // with the application
    EXPECT_EQ(currentPlayer, nullptr);
    EXPECT_TRUE(platform::soundIsOpen());
    closeSound();
    EXPECT_FALSE(platform::soundIsOpen());
    const tWav w = readWav(session.wavPath());
    ASSERT_TRUE(w.ok);
    // 200 ms and 300 ms make 22050 frames: stopping and closing add nothing to the output.
    EXPECT_EQ(w.frames(), framesOf(0.5));
    // A 44-byte header and the sample data, with nothing after them.
    EXPECT_EQ(w.fileSize, 44 + w.dataSize);
    EXPECT_GT(w.rms(0.2, 0.3), 0.03);
}

TEST_F(Music, CloseSoundStopsThePlayerStillPlaying) {
    startSound(false);
    cMusicPlayer* p = new cMusicPlayer(session.file("one.it", beepModule({})).c_str());
    p->startMusic();
    session.advance(100);
    closeSound();
    // closeSound stops and unloads the player but does not delete it. The object still belongs to
    // the test, which destroys it after the kit has gone.
    EXPECT_EQ(p->playing, 0);
    EXPECT_EQ(p->moduleRecord, nullptr);
    EXPECT_FALSE(platform::soundIsOpen());
    destroy(p);
    EXPECT_EQ(currentPlayer, nullptr);
}

// ---- the real program, headless ----

std::string slurp(const std::string& path) {
    // Reads in binary, as archives and modules hold zero bytes and line-end bytes that must
    // survive. A file that cannot be opened gives an empty string, the same as an empty file.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::string s;
    if (!f) return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// A folder with the sample issue: archive and both modules.
class Reader : public testing::Test {
protected:
    void SetUp() override {
        const std::string dat = std::string(KELMO_MAGAZINE_DIR) + "/kelmo.dat";
        // Skipping in SetUp also keeps the test body from running, so nothing is tried without the
        // archive.
        if (!std::filesystem::exists(dat)) GTEST_SKIP() << "the sample issue's archive is not built";
        dir.write("kelmo.dat", slurp(dat));
        dir.write("kelmo#1.it", slurp(issueModule(1)));
        dir.write("kelmo#2.it", slurp(issueModule(2)));
        // The script keeps the program running for 1.5 s, the length the sound check below relies
        // on.
        dir.write("script", "wait 1500\n");
    }
    process::tResult run(const std::vector<std::string>& switches) {
        process::tOptions options;
        // The program is given no paths to the archive or the modules; it finds them in its
        // working folder.
        options.cwd = dir.path();
        options.env = {{"KELMO_PLATFORM", "headless"},
                       {"KELMO_SCRIPT", dir.file("script")},
                       {"KELMO_AUDIO_OUT", dir.file("out.wav")}};
        // Removed from the child's environment so that settings in the shell running the tests
        // cannot change the result.
        options.unset = {"IMSSETUP", "KELMO_TIME"};
        std::vector<std::string> argv = {KELMO_BINARY};
        argv.insert(argv.end(), switches.begin(), switches.end());
        return process::run(argv, options);
    }
    process::tTempDir dir;
};

TEST_F(Reader, PlaysTheFirstModuleFromTheFirstScreenOn) {
    const process::tResult r = run({});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const tWav w = readWav(dir.file("out.wav"));
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.rate, rate);
    // A lower bound and not an exact count, unlike the tests above: here the program runs its own
    // start-up and shut-down around the scripted wait, and these may add frames to the 66150.
    EXPECT_GE(w.frames(), framesOf(1.5));
    EXPECT_GT(w.rms(0.0, 1.5), 0.05);
}

TEST_F(Reader, WithNoSoundWritesNothing) {
    const process::tResult r = run({"/nosound"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // KELMO_AUDIO_OUT is set for this run as well, so the missing file comes from the switch and
    // not from lack of a place to write.
    EXPECT_FALSE(dir.exists("out.wav"));
}

}  // namespace
