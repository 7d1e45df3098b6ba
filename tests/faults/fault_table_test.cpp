// The reader on damaged input: each row is the real program, run headless in
// a folder of its own, on one damage; it must end with the described result
// or a clear message of ours, and never crash or hang.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>

#include "app/continuestate.h"
#include "faults/test_issue.h"
#include "platform/address_sanitizer.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

// The checks compare the whole of the standard output with this text, so one stray line before or
// after it fails a row.
const std::string farewell = "\nThank you for reading Kelmo...\n";
const std::string unableToOpen = "Fatal: Unable to open file `kelmo.dat'\n";
// Frames in a second. The sample vectors hold two values for a frame, so one second is 2 * wavRate
// = 88200 entries.
constexpr int wavRate = 44100;

// One run: the issue and the folder as the row leaves them, the switches,
// the script and the environment.
struct tRun {
    tIssue issue = tIssue::standard();
    process::tTempDir dir;
    std::vector<std::string> args;
    std::string script = tourScript();
    std::map<std::string, std::string> env;
    bool audioOut = false;  // music written to m.wav
    tJob job() const {
        tJob j;
        j.argv = {readerPath()};
        j.argv.insert(j.argv.end(), args.begin(), args.end());
        j.cwd = dir.path();
        j.env = env;
        j.env["KELMO_PLATFORM"] = "headless";
        // A row may name a script of its own (a device, a FIFO).
        j.env.emplace("KELMO_SCRIPT", dir.file("script.txt"));
        if (audioOut) j.env["KELMO_AUDIO_OUT"] = dir.file("m.wav");
        return j;
    }
};

// Nothing a terminal could take as a command: no C0 control but the line
// ends, no DEL, no C1 control (0x80-0x9F, alone or in UTF-8).
void expectNoTerminalControls(const std::string& text) {
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && (c < 0x7F || c > 0x9F))) << int(c);
}

struct tRow {
    std::string name;
    // Damage to the members, before they are written.
    std::function<void(tRun&)> damageIssue;
    // Damage to the folder, after the issue is in it.
    std::function<void(tRun&)> damageFolder;
    // What the run must have done.
    std::function<void(const tRun&, const tResult&)> check;
    // A run of its own (signals, a terminal); the default runs the job as it is.
    std::function<tResult(tRun&)> runner = nullptr;
};

std::ostream& operator<<(std::ostream& os, const tRow& row) { return os << row.name; }

// ---- expected results ----

void endsNormally(const tResult& o) {
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, farewell);
}

void fatal(const tResult& o, const std::string& text) {
    EXPECT_EQ(o.status, 255) << o.err;
    EXPECT_EQ(o.out, "Fatal: " + text + "\n");
}

void notOpened(const tResult& o) {
    EXPECT_EQ(o.status, 255) << o.err;
    EXPECT_EQ(o.out, unableToOpen);
}

// A damaged archive: a normal end, or one fatal report line of ours.
void normalOrReport(const tResult& o) {
    if (o.status == 0) {
        EXPECT_EQ(o.out, farewell);
        return;
    }
    EXPECT_EQ(o.status, 255) << o.out << o.err;
    ASSERT_GE(o.out.size(), 8u);
    EXPECT_EQ(o.out.compare(0, 7, "Fatal: "), 0) << o.out;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1) << o.out;
}

// from and to count samples, not frames, and are cut to the length of the vector. An empty range
// is silent, so a check for silence proves something only together with a check of the length.
bool silent(const std::vector<int16_t>& s, size_t from, size_t to) {
    to = std::min(to, s.size());
    return std::all_of(s.begin() + static_cast<long>(std::min(from, to)), s.begin() + static_cast<long>(to),
                       [](int16_t v) { return v == 0; });
}

// Module 1 damaged: silence until key 2 starts module 2, which plays.
std::string musicScript() { return "wait 1000\nkey 2\nwait 1000\n"; }
void firstModuleSkipped(const tRun& run, const tResult& o) {
    endsNormally(o);
    const std::vector<int16_t> s = wavSamples(run.dir.file("m.wav"));
    ASSERT_GE(s.size(), 2u * wavRate * 2) << "the music file is too short";
    EXPECT_TRUE(silent(s, 0, 2 * wavRate)) << "module 1 played";
    EXPECT_FALSE(silent(s, 2 * wavRate * 11 / 10, s.size())) << "module 2 did not play";
}
tRow moduleRow(const std::string& name, std::function<void(tRun&)> damage) {
    return {"module 1 " + name, nullptr,
            [damage](tRun& r) {
                r.audioOut = true;
                r.script = musicScript();
                fs::remove(r.dir.file("kelmo#1.it"));
                damage(r);
            },
            firstModuleSkipped};
}

// ---- damage ----

std::string archiveBytes(const tRun& r) { return r.dir.read("kelmo.dat"); }

void replaceDat(tRun& r, std::function<void(const std::string&)> make) {
    // Creating a directory, a FIFO or a link fails while the name is taken, so the written archive
    // is removed before make gets the path.
    fs::remove(r.dir.file("kelmo.dat"));
    make(r.dir.file("kelmo.dat"));
}

std::string pageWith(const std::string& title, const std::string& body) {
    return "<title>" + title + "</title>" + body;
}

// The chartz section's first page, and a script that opens it and clicks its
// first link `clicks` times.
std::string chartzClicks(int clicks) {
    std::ostringstream s;
    const tPoint m = menuButton(4);
    s << "wait 100\nmove " << m.x << ' ' << m.y << "\nclick left\nwait 20\nmove " << pageLink.x << ' ' << pageLink.y
      << "\n";
    // The pointer is not moved between the clicks. Each page on the way must therefore have its
    // link at the same place, or the later clicks miss.
    for (int i = 0; i < clicks; ++i) s << "click left\n";
    s << "wait 20\n";
    return s.str();
}

// The issue's archive with some of its members written as the given
// records instead (the rest stored, in name order, as tIssue writes them).
std::string archiveWith(const tIssue& issue, const std::vector<fixture::tMember>& records) {
    std::vector<fixture::tMember> list;
    for (const auto& [name, data] : issue.members) {
        auto it = std::find_if(records.begin(), records.end(), [&](const fixture::tMember& m) { return m.name == name; });
        list.push_back(it != records.end() ? *it : fixture::tMember{name, data});
    }
    return fixture::archive(list);
}

// A generous bound on a run's peak memory, for pages and pictures whose
// bytes on disk are few and whose decoded size is not: the reader itself
// takes a few tens of megabytes, and the limits keep a page or picture to
// a few hundred more (a link followed on a page of 10 MB has that page
// twice for a moment: the new view is made before the old one goes).
constexpr long memoryBoundKb = 600 * 1024;

// A run's peak counts what the test process held when it forked the run:
// under AddressSanitizer (its shadow, and the test's freed memory held in
// quarantine) that alone can pass the bound, so it is checked without it.
void boundedMemory(const tResult& o) {
#ifdef KELMO_ASAN
    (void)o;
#else
    EXPECT_LT(o.peakKb, memoryBoundKb) << "peak " << o.peakKb << " kB";
#endif
}

std::vector<tRow> rows() {
    std::vector<tRow> table;
    auto add = [&](tRow row) { table.push_back(std::move(row)); };

    // ---- kelmo.dat ----
    add({"kelmo.dat missing", nullptr, [](tRun& r) { fs::remove(r.dir.file("kelmo.dat")); },
         [](const tRun&, const tResult& o) { notOpened(o); }});
    add({"kelmo.dat empty", nullptr, [](tRun& r) { r.dir.write("kelmo.dat", ""); },
         [](const tRun&, const tResult& o) { fatal(o, "Unable to open archive file - FONTS\\bgoth25b.sft"); }});
    add({"kelmo.dat a directory", nullptr,
         [](tRun& r) { replaceDat(r, [](const std::string& p) { fs::create_directory(p); }); },
         [](const tRun&, const tResult& o) { notOpened(o); }});
    add({"kelmo.dat a FIFO", nullptr,
         [](tRun& r) { replaceDat(r, [](const std::string& p) { mkfifo(p.c_str(), 0644); }); },
         [](const tRun&, const tResult& o) { notOpened(o); }});
    add({"kelmo.dat a link to /dev/zero", nullptr,
         [](tRun& r) { replaceDat(r, [](const std::string& p) { fs::create_symlink("/dev/zero", p); }); },
         [](const tRun&, const tResult& o) { notOpened(o); }});
    add({"kelmo.dat a link to the archive", nullptr,
         [](tRun& r) {
             fs::rename(r.dir.file("kelmo.dat"), r.dir.file("real.dat"));
             fs::create_symlink("real.dat", r.dir.file("kelmo.dat"));
         },
         [](const tRun&, const tResult& o) { endsNormally(o); }});
    add({"kelmo.dat unreadable", nullptr,
         [](tRun& r) {
             if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
             chmod(r.dir.file("kelmo.dat").c_str(), 0);
         },
         [](const tRun&, const tResult& o) { notOpened(o); }});
    for (double cut : {1.0 / 2000000, 3.0 / 2000000, 0.01, 0.25, 0.5, 0.75, 0.999}) {
        add({"kelmo.dat cut at " + std::to_string(cut), nullptr,
             [cut](tRun& r) {
                 const std::string bytes = archiveBytes(r);
                 const size_t at = std::max<size_t>(1, static_cast<size_t>(bytes.size() * cut));
                 r.dir.write("kelmo.dat", bytes.substr(0, at));
             },
             [](const tRun&, const tResult& o) { normalOrReport(o); }});
    }
    add({"kelmo.dat of more than 4 GiB: the members, then a sparse tail", nullptr,
         [](tRun& r) {
             r.script = "wait 100\n";
             const std::string path = r.dir.file("kelmo.dat");
             ASSERT_EQ(truncate(path.c_str(), (off_t{1} << 32) + (1 << 20)), 0);
         },
         [](const tRun&, const tResult& o) { endsNormally(o); }});

    // ---- every member the reader names ----
    for (const std::string& name : tIssue::requiredMembers()) {
        add({"member " + name + " missing", [name](tRun& r) { r.issue.members.erase(name); }, nullptr,
             [name](const tRun&, const tResult& o) { fatal(o, "Unable to open archive file - " + name); }});
    }
    add({"a page names a missing picture",
         [](tRun& r) {
             r.issue.members["ARTICLES\\article.#01"] =
                 pageWith("Pictureless", "<a href=\"x.htm\">x</a><img src=\"../images/none.bmp\">");
         },
         nullptr, [](const tRun&, const tResult& o) { fatal(o, "Unable to open archive file - images\\none.bmp"); }});

    // ---- the modules ----
    add(moduleRow("missing", [](tRun&) {}));
    add(moduleRow("empty", [](tRun& r) { r.dir.write("kelmo#1.it", ""); }));
    add(moduleRow("text", [](tRun& r) { r.dir.write("kelmo#1.it", "This is not music.\n"); }));
    add(moduleRow("cut short", [](tRun& r) { r.dir.write("kelmo#1.it", r.issue.module1.substr(0, 2000)); }));
    add(moduleRow("IMPM and junk",
                  [](tRun& r) { r.dir.write("kelmo#1.it", "IMPM" + std::string(3000, '\xA5')); }));
    add(moduleRow("IMPM in 256 bytes", [](tRun& r) {
        r.dir.write("kelmo#1.it", r.issue.module1.substr(0, 256));
    }));
    add(moduleRow("a directory", [](tRun& r) { fs::create_directory(r.dir.file("kelmo#1.it")); }));
    add(moduleRow("a FIFO", [](tRun& r) { mkfifo(r.dir.file("kelmo#1.it").c_str(), 0644); }));
    add(moduleRow("of 200 MB", [](tRun& r) {
        r.dir.write("kelmo#1.it", r.issue.module1);
        ASSERT_EQ(truncate(r.dir.file("kelmo#1.it").c_str(), 200 << 20), 0);
    }));
    add({"both modules missing, the music keys pressed", nullptr,
         [](tRun& r) {
             r.audioOut = true;
             r.script = "wait 300\nkey 2\nwait 300\nkey 1\nwait 300\n";
             fs::remove(r.dir.file("kelmo#1.it"));
             fs::remove(r.dir.file("kelmo#2.it"));
         },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             const auto s = wavSamples(r.dir.file("m.wav"));
             EXPECT_GE(s.size(), 2u * wavRate * 9 / 10);
             EXPECT_TRUE(silent(s, 0, s.size()));
         }});
    // The music file the run was asked for cannot be written: the run goes
    // on without sound and ends normally, but says so and ends with status 2.
    add({"the music file cannot be made: one line and status 2", nullptr,
         [](tRun& r) { r.env["KELMO_AUDIO_OUT"] = r.dir.file("no/such/folder/m.wav"); },
         [](const tRun& r, const tResult& o) {
             EXPECT_EQ(o.status, 2) << o.err;
             EXPECT_EQ(o.out, farewell);
             EXPECT_EQ(o.err, "kelmo: cannot write the music file '" + r.dir.file("no/such/folder/m.wav") +
                                  "' (No such file or directory)\n");
         }});
    add({"the music file on a full disk: one line and status 2", nullptr,
         [](tRun& r) {
             r.env["KELMO_AUDIO_OUT"] = "/dev/full";
             r.script = "wait 3000\n";
         },
         [](const tRun&, const tResult& o) {
             EXPECT_EQ(o.status, 2) << o.err;
             EXPECT_EQ(o.out, farewell);
             EXPECT_EQ(o.err, "kelmo: cannot write the music file '/dev/full' (No space left on device)\n");
         }});
    add({"the headless music holds the script's time exactly", nullptr,
         [](tRun& r) {
             r.audioOut = true;
             r.script = "wait 3000\n";
         },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             EXPECT_EQ(wavSamples(r.dir.file("m.wav")).size(), 2u * 132300);
         }});

    // ---- the log and the folder ----
    add({"kelmo.log an empty directory", nullptr, [](tRun& r) { fs::create_directory(r.dir.file("kelmo.log")); },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             EXPECT_TRUE(fs::is_directory(r.dir.file("kelmo.log")));
         }});
    add({"kelmo.log a link to another file", nullptr,
         [](tRun& r) {
             r.dir.write("other.txt", "keep me");
             fs::create_symlink("other.txt", r.dir.file("kelmo.log"));
         },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             EXPECT_EQ(r.dir.read("other.txt"), "keep me");
             EXPECT_TRUE(fs::is_symlink(r.dir.file("kelmo.log")));
         }});
    add({"kelmo.log a dangling link, and the run ends with a report", nullptr,
         [](tRun& r) {
             fs::create_symlink("made.txt", r.dir.file("kelmo.log"));
             r.dir.write("kelmo.dat", "");
         },
         [](const tRun& r, const tResult& o) {
             fatal(o, "Unable to open archive file - FONTS\\bgoth25b.sft");
             EXPECT_FALSE(r.dir.exists("made.txt"));
         }});
    add({"kelmo.log a second name of another file", nullptr,
         [](tRun& r) {
             r.dir.write("other.txt", "keep me");
             fs::create_hard_link(r.dir.file("other.txt"), r.dir.file("kelmo.log"));
             r.dir.write("kelmo.dat", "");
         },
         [](const tRun& r, const tResult& o) {
             fatal(o, "Unable to open archive file - FONTS\\bgoth25b.sft");
             EXPECT_EQ(r.dir.read("other.txt"), "keep me");
         }});
    add({"a report leaves the log of the start-up", nullptr,
         [](tRun& r) {
             r.issue.members.erase("IMAGES\\desktop.bmp");
             r.dir.write("kelmo.dat", r.issue.archive());
         },
         [](const tRun& r, const tResult& o) {
             fatal(o, "Unable to open archive file - IMAGES\\desktop.bmp");
             EXPECT_EQ(r.dir.read("kelmo.log"),
                       "kelmo.dat opened\r\nFonts loaded\r\nVESA mode set\r\nScreen buffer allocated\r\n");
         }});
    add({"the folder read-only", nullptr,
         [](tRun& r) {
             r.script = "wait 100\n";
             chmod(r.dir.path().c_str(), 0555);
         },
         [](const tRun& r, const tResult& o) {
             chmod(r.dir.path().c_str(), 0755);
             endsNormally(o);
         }});

    // ---- the command line ----
    add({"a switch of 100,000 characters", nullptr, [](tRun& r) { r.args = {"/" + std::string(100000, 'q')}; },
         [](const tRun&, const tResult& o) {
             EXPECT_EQ(o.status, 1);
             EXPECT_EQ(o.out, "FATAL: Bad switch: /" + std::string(100000, 'Q') + "\n");
         }});
    add({"non-ASCII switches", nullptr, [](tRun& r) { r.args = {"/nosound", "/n\xC3\xB6sound"}; },
         [](const tRun&, const tResult& o) {
             EXPECT_EQ(o.status, 1);
             EXPECT_EQ(o.out, "FATAL: Bad switch: /N\xC3\xB6SOUND\n");
         }});
    add({"a non-ASCII argument without a slash", nullptr, [](tRun& r) { r.args = {"\xE2\x82\xAC\xFF"}; },
         [](const tRun&, const tResult& o) {
             EXPECT_EQ(o.status, 1);
             EXPECT_EQ(o.out, "FATAL: Bad switch: \xE2\x82\xAC\xFF\n");
         }});

    // ---- pages ----
    add({"a history of 10,000 pages", nullptr,
         [](tRun& r) { r.script = chartzClicks(10000) + "move 20 30\nclick left\nclick left\nwait 20\n"; },
         [](const tRun&, const tResult& o) { endsNormally(o); }});
    // A resolved path has room for 79 characters: a longer name is cut there
    // (70 behind "ARTICLES\\"), and the cut name is what the link opens.
    const std::string cutName = "ARTICLES\\" + std::string(70, 'n');
    add({"a page name of 200 characters reached by a link",
         [cutName](tRun& r) {
             r.issue.members["ARTICLES\\chartz.htm"] =
                 pageWith("Long", "<a href=\"" + std::string(200, 'n') + "\">long</a>");
             r.issue.members[cutName] = pageWith("Reached", "<a href=\"chartz.htm\">back</a>");
             r.script = chartzClicks(2);
         },
         nullptr, [](const tRun&, const tResult& o) { endsNormally(o); }});
    add({"a page name of 300 characters reached by a link, the cut name missing",
         [](tRun& r) {
             r.issue.members["ARTICLES\\chartz.htm"] =
                 pageWith("Too long", "<a href=\"" + std::string(300, 'n') + "\">long</a>");
             r.script = chartzClicks(1);
         },
         nullptr,
         [cutName](const tRun&, const tResult& o) { fatal(o, "Unable to open archive file - " + cutName); }});
    add({"a page nesting 1,000 tags deep",
         [](tRun& r) {
             std::string body;
             for (int i = 0; i < 1000; ++i) body += i % 2 ? "<font color=\"#00FF00\">" : "<a href=\"chartz.htm\">";
             body += "deep";
             for (int i = 0; i < 1000; ++i) body += i % 2 ? "</font>" : "</a>";
             r.issue.members["ARTICLES\\chartz.htm"] = pageWith("Deep", body);
             r.script = chartzClicks(3);
         },
         nullptr, [](const tRun&, const tResult& o) { endsNormally(o); }});
    add({"a page of 10 MB",
         [](tRun& r) {
             std::string body = "<a href=\"chartz.htm\">again</a> ";
             while (body.size() < (10u << 20)) body += "words of the page <b>and</b> <a href=\"blank.htm\">links</a> ";
             r.issue.members["ARTICLES\\chartz.htm"] = pageWith("Big", body);
             r.script = chartzClicks(1) + "key pgdn\nkey down\nwait 20\n";
         },
         nullptr, [](const tRun&, const tResult& o) { endsNormally(o); }});

    // Memory that the page's or picture's size on disk does not bound.
    add({"a page of 10 MB of <p>",
         [](tRun& r) {
             std::string body = "<a href=\"chartz.htm\">again</a>";
             while (body.size() < (10u << 20)) body += "<p>";
             r.issue.members["ARTICLES\\chartz.htm"] = body;
             r.script = chartzClicks(1) + "key pgdn\nkey end\nwait 20\n";
         },
         nullptr,
         [](const tRun&, const tResult& o) {
             endsNormally(o);
             boundedMemory(o);
         }});
    add({"a page of 40 MB of <p> in a member of 312 KB", nullptr,
         [](tRun& r) {
             std::string body = "<a href=\"chartz.htm\">again</a>";
             while (body.size() < (40u << 20)) body += "<p>";
             const std::string codes = fixture::lzwCodes(body);
             r.dir.write("kelmo.dat", archiveWith(r.issue, {{"ARTICLES\\chartz.htm", codes, 1,
                                                             static_cast<int64_t>(body.size())}}));
             r.script = chartzClicks(1);
         },
         [](const tRun&, const tResult& o) {
             fatal(o, "Can't open HTML document: ARTICLES\\chartz.htm");
             EXPECT_NE(o.err.find("ARTICLES\\chartz.htm is a member of 41943"), std::string::npos) << o.err;
             boundedMemory(o);
         }});
    add({"a picture of 46,000 x 46,000 pixels in a member of 2 GB", nullptr,
         [](tRun& r) {
             r.issue.members["ARTICLES\\chartz.htm"] = "<a href=\"chartz.htm\">again</a><img src=\"../images/huge.bmp\">";
             r.issue.members["IMAGES\\huge.bmp"] = "";
             r.dir.write("kelmo.dat",
                         archiveWith(r.issue, {fixture::claimedLzwMember("IMAGES\\huge.bmp", 1078 + 46000u * 46000u)}));
             r.script = chartzClicks(1);
         },
         [](const tRun&, const tResult& o) {
             endsNormally(o);
             EXPECT_NE(o.err.find("images\\huge.bmp is a member of 2116001078 bytes"), std::string::npos) << o.err;
             boundedMemory(o);
         }});
    add({"a picture of 5,000 x 3,000 pixels", nullptr,
         [](tRun& r) {
             r.issue.members["ARTICLES\\chartz.htm"] = "<a href=\"chartz.htm\">again</a><img src=\"../images/wide.bmp\">";
             const std::string picture = fixture::bmp8(5000, 3000, {{1, 2, 3}}, {});
             r.issue.members["IMAGES\\wide.bmp"] = "";
             r.dir.write("kelmo.dat", archiveWith(r.issue, {{"IMAGES\\wide.bmp", fixture::lzwCodes(picture), 1,
                                                             static_cast<int64_t>(picture.size())}}));
             r.script = chartzClicks(1);
         },
         [](const tRun&, const tResult& o) {
             endsNormally(o);
             EXPECT_NE(o.err.find("images\\wide.bmp is a picture of 5000 x 3000 pixels, more than 4096 across or down"),
                       std::string::npos)
                 << o.err;
         }});

    // ---- signals ----
    add({"SIGTERM while the sound set-up waits at start-up ends it after its second of grace", nullptr,
         [](tRun& r) { r.args = {"/soundsetup"}; },
         [](const tRun&, const tResult& o) {
             EXPECT_TRUE(o.signalled) << "the set-up screen was never shown";
             EXPECT_NE(o.status, 124) << "still running";
             EXPECT_EQ(o.status, 1) << "the grace ends the process with status 1";
         },
         [](tRun& r) {
             int master = -1, slave = -1;
             char name[256] = {};
             if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return tResult{};
             close(slave);
             tJob j = r.job();
             j.stdinPath = name;
             j.signalWhenOutput = "Choose the sound output";
             j.timeoutMs = 60000;
             tResult o = runOne(j);
             close(master);
             return o;
         }});
    add({"SIGTERM in the event loop ends the run normally", nullptr,
         // The first snapshot shows that the event loop runs; the signal is
         // sent then. The script's end (and its last snapshot) lies two
         // hundred virtual hours later: a run that reaches it did not take
         // the signal.
         [](tRun& r) {
             r.script = "wait 10\nsnap loop.png\n";
             for (int i = 0; i < 200; ++i) r.script += "wait 3600000\n";
             r.script += "snap end.png\n";
         },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             EXPECT_TRUE(o.signalled) << "the run ended before the signal was sent";
             EXPECT_FALSE(r.dir.exists("end.png")) << "the run went on to the script's end";
         },
         [](tRun& r) {
             tJob j = r.job();
             j.signalWhenFile = "loop.png";
             j.timeoutMs = 120000;
             return runOne(j);
         }});

    // ---- the script ----
    struct tBadScript {
        const char* name;
        std::string line;
    };
    for (const tBadScript& bad : {tBadScript{"with a NUL byte", std::string("move 1\0 2", 9)},
                                  tBadScript{"of a 1 MB word", "key " + std::string(1 << 20, 'w')},
                                  tBadScript{"with escape sequences", "key \x1b[2J\x1b]0;owned\x07"},
                                  tBadScript{"with 8-bit CSI and OSC", "key \x9b" "2J\x9d" "0;owned\x07"},
                                  tBadScript{"with CSI and OSC in UTF-8", "key \xc2\x9b" "2J\xc2\x9d" "0;owned"}}) {
        add({std::string("a script line ") + bad.name, nullptr,
             [line = bad.line](tRun& r) { r.script = "wait 10\n" + line + "\n"; },
             [](const tRun&, const tResult& o) {
                 EXPECT_EQ(o.status, 2);
                 EXPECT_EQ(o.out, "");
                 EXPECT_LT(o.err.size(), 200u) << "the bad word is echoed whole";
                 EXPECT_NE(o.err.find("script.txt:2: "), std::string::npos) << o.err;
                 expectNoTerminalControls(o.err);
             }});
    }
    // The files of snap and memory are the script's text too.
    add({"snap and memory files with escape sequences that cannot be written", nullptr,
         [](tRun& r) { r.script = "wait 10\nsnap no\x1b]0;owned\x07/a.png\nmemory no\x9b" "2J/m.txt\n"; },
         [](const tRun&, const tResult& o) {
             EXPECT_NE(o.err.find("script.txt:2: cannot write the snapshot 'no\\x1b]0;owned\\x07/a.png'"),
                       std::string::npos)
                 << o.err;
             EXPECT_NE(o.err.find("script.txt:3: cannot append to 'no\\x9b2J/m.txt'"), std::string::npos) << o.err;
             expectNoTerminalControls(o.err);
         }});
    add({"a script whose name has escape sequences", nullptr, nullptr,
         [](const tRun&, const tResult& o) {
             EXPECT_EQ(o.status, 2);
             EXPECT_NE(o.err.find("s\\x1b]0;owned\\x07\\x9b.txt:1: unknown command 'jump'"), std::string::npos) << o.err;
             expectNoTerminalControls(o.err);
         },
         [](tRun& r) {
             r.dir.write("s\x1b]0;owned\x07\x9b.txt", "jump\n");
             tJob j = r.job();
             j.env["KELMO_SCRIPT"] = r.dir.file("s\x1b]0;owned\x07\x9b.txt");
             return runOne(j);
         }});
    // ---- the script file ----
    // Only a regular file of at most 64 MB is read as the script: a device
    // that never ends is not read until memory runs out, and a FIFO does not
    // hold the open up.
    auto refusedScript = [](const std::string& why) {
        return [why](const tRun& r, const tResult& o) {
            std::string err = r.env.at("KELMO_SCRIPT") + ": cannot read the script (" + why + ")\n";
            EXPECT_EQ(o.status, 2) << o.err;
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, err);
            EXPECT_FALSE(r.dir.exists("kelmo.log"));
        };
    };
    add({"the script the zero device", nullptr, [](tRun& r) { r.env["KELMO_SCRIPT"] = "/dev/zero"; },
         refusedScript("not a regular file")});
    add({"the script a FIFO", nullptr,
         [](tRun& r) {
             r.env["KELMO_SCRIPT"] = r.dir.file("fifo.txt");
             ASSERT_EQ(mkfifo(r.dir.file("fifo.txt").c_str(), 0644), 0);
         },
         refusedScript("not a regular file")});
    add({"the script larger than 64 MB", nullptr,
         [](tRun& r) {
             r.env["KELMO_SCRIPT"] = r.dir.file("big.txt");
             r.dir.write("big.txt", "wait 10\n");
             ASSERT_EQ(truncate(r.dir.file("big.txt").c_str(), (off_t{64} << 20) + 1), 0);
         },
         refusedScript("larger than 64 MB")});

    // ---- the reading state ----
    add({"the state file a FIFO: C finds no state", nullptr,
         [](tRun& r) {
             r.env["XDG_STATE_HOME"] = r.dir.file("state");
             fs::create_directories(r.dir.file("state/kelmo"));
             uint64_t hash = 0;
             ASSERT_TRUE(hashFile(r.dir.file("kelmo.dat").c_str(), hash));
             ASSERT_EQ(mkfifo(r.dir.file("state/kelmo/" + stateFileName(hash)).c_str(), 0644), 0);
             r.script = "wait 300\nkey c\nwait 300\n";
         },
         [](const tRun&, const tResult& o) { endsNormally(o); },
         [](tRun& r) {
             tJob j = r.job();
             j.timeoutMs = 20000;
             return runOne(j);
         }});

    // ---- the terminal closed ----
    // SIGHUP, sent once the reader has saved its snapshot in a section, ends
    // the run as SIGTERM does: normally, with the reading position kept and
    // the log removed.
    add({"SIGHUP in a section ends the run normally and keeps the reading position", nullptr,
         [](tRun& r) {
             r.env["XDG_STATE_HOME"] = r.dir.file("state");
             r.script = chartzClicks(0) + "snap up.png\n";
             // A thousand virtual hours (a minute of real time and more):
             // the run is still in its event loop when the signal comes, and
             // the last snapshot shows whether the script outlived it.
             for (int i = 0; i < 1000; ++i) r.script += "wait 3600000\n";
             r.script += "snap end.png\n";
         },
         [](const tRun& r, const tResult& o) {
             endsNormally(o);
             EXPECT_TRUE(o.signalled) << "the run ended before the signal was sent";
             EXPECT_FALSE(r.dir.exists("end.png")) << "the signal did not end the run";
             EXPECT_EQ(o.err, "");
             EXPECT_FALSE(r.dir.exists("kelmo.log"));
             uint64_t hash = 0;
             ASSERT_TRUE(hashFile(r.dir.file("kelmo.dat").c_str(), hash));
             EXPECT_TRUE(r.dir.exists("state/kelmo/" + stateFileName(hash))) << "the reading position was lost";
         },
         [](tRun& r) {
             tJob j = r.job();
             j.signalWhenFile = r.dir.file("up.png");
             j.signal = SIGHUP;
             j.timeoutMs = 180000;
             return runOne(j);
         }});
    return table;
}

class FaultTable : public testing::TestWithParam<tRow> {};

TEST_P(FaultTable, EndsAsDescribedAndNeverCrashesOrHangs) {
    const tRow& row = GetParam();
    tRun run;
    if (row.damageIssue) row.damageIssue(run);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
    run.issue.writeTo(run.dir);
    if (row.damageFolder) row.damageFolder(run);
    if (testing::Test::IsSkipped() || testing::Test::HasFatalFailure()) return;
    run.dir.write("script.txt", run.script);
    const tResult o = row.runner ? row.runner(run) : runOne(run.job());
    ASSERT_NE(o.status, 124) << "the run hung";
    ASSERT_EQ(o.signal, 0) << "the run died of a signal\n" << o.err;
    row.check(run, o);
}

// Test names may hold only letters, digits and underscores. The index keeps two names apart that
// become equal this way: "kelmo.dat empty" turns into kelmo_dat_empty_1.
INSTANTIATE_TEST_SUITE_P(Reader, FaultTable, testing::ValuesIn(rows()), [](const auto& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + std::to_string(info.index);
});

// A few hundred archives, each with a few bytes changed at random (half of
// the changes in record headers, where the walk looks): every run ends
// normally or with one report line.
TEST(FaultTableRandom, ArchivesWithBytesChangedEndNormallyOrWithAReport) {
    const tIssue issue = tIssue::standard();
    const std::string archive = issue.archive();
    // Where the records start, for the changes aimed at their headers.
    std::vector<size_t> starts;
    for (size_t at = 0; at + 5 <= archive.size();) {
        starts.push_back(at);
        const uint32_t length = static_cast<uint8_t>(archive[at + 1]) | static_cast<uint8_t>(archive[at + 2]) << 8 |
                                static_cast<uint8_t>(archive[at + 3]) << 16 |
                                static_cast<uint32_t>(static_cast<uint8_t>(archive[at + 4])) << 24;
        at += 5 + length;
    }
    constexpr int variants = 300;
    std::mt19937 random(20260101);
    std::vector<std::unique_ptr<process::tTempDir>> dirs;
    std::vector<tJob> jobs;
    const std::string script = tourScript();
    for (int v = 0; v < variants; ++v) {
        std::string bytes = archive;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int c = 0; c < changes; ++c) {
            size_t at;
            if (random() % 2) at = starts[random() % starts.size()] + random() % 40;
            else at = random() % bytes.size();
            if (at < bytes.size()) bytes[at] = static_cast<char>(random());
        }
        dirs.push_back(std::make_unique<process::tTempDir>());
        process::tTempDir& dir = *dirs.back();
        dir.write("kelmo.dat", bytes);
        dir.write("script.txt", script);
        tJob j;
        j.argv = {readerPath(), "/nosound"};
        j.cwd = dir.path();
        j.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", dir.file("script.txt")}};
        j.timeoutMs = 60000;
        jobs.push_back(j);
    }
    const std::vector<tResult> outcomes = runAll(jobs);
    int normal = 0;
    for (int v = 0; v < variants; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        const tResult& o = outcomes[v];
        ASSERT_NE(o.status, 124) << "the run hung";
        ASSERT_EQ(o.signal, 0) << "the run died of a signal\n" << o.err;
        normalOrReport(o);
        normal += o.status == 0;
    }
    // The damage must reach both kinds of end, or the table proves little.
    EXPECT_GT(normal, 0);
    EXPECT_LT(normal, variants);
}

// kelmodat list shows member names with their control characters escaped.
TEST(FaultTableTools, ListEscapesControlCharactersInNames) {
#ifndef KELMODAT_BINARY
    GTEST_SKIP() << "kelmodat is not built";
#else
    process::tTempDir dir;
    tIssue issue;
    // The literal is split because a hex escape takes in all hex digits that follow: \x07B would
    // be read as a single character.
    issue.members["A\x1b[2J\x1b]0;x\x07" "B\r\n.htm"] = "x";
    dir.write("kelmo.dat", issue.archive());
    const process::tResult r = process::run({KELMODAT_BINARY, "list", dir.file("kelmo.dat")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Newlines and tabs are let through as the list's own layout; the name's line break must not
    // be among them, which the next check settles.
    for (char c : r.out) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_NE(r.out.find("A\\x1b[2J\\x1b]0;x\\x07B\\r\\n.htm"), std::string::npos) << r.out;
#endif
}

}  // namespace
}  // namespace faults
