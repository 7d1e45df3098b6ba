// kelmodat verify on small issues that each show one problem: the members the
// reader opens by name, the pages reachable from the sections, the modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/address_sanitizer.h"
#include "support/fixtures.h"
#include "support/process.h"

#ifdef KELMODAT_BINARY

namespace {

using fixture::tMember;

// Builds a font member whose face, style and height are the three values the check compares.
// Glyphs 0 and 'A' share the same two-wide rows, one row for each unit of height. The height must
// not be negative, because the cast to size_t would turn it into a huge row count.
std::string font(const std::string& face, uint8_t style, int16_t height) {
    std::vector<std::string> rows(static_cast<size_t>(height), "#.");
    return fixture::sft(face, style, height, {{0, rows}, {'A', rows}});
}

// An 8-bit picture with a two-colour palette and no pixel list. The cases below alter its size,
// its header byte 28 or its length, so its pixels do not matter to them.
std::string picture(int32_t w, int32_t h) { return fixture::bmp8(w, h, {{10, 20, 30}, {200, 100, 50}}, {}); }

// A whole small issue that the reader can show: the fonts, cursors and
// pictures it opens by name and the eight section pages, linked in a ring
// and to one more page with a picture.
std::vector<tMember> goodIssue() {
    // The names and properties here are what the check compares with. The faces, heights and
    // styles must stay as they are, and so must the cursor names in the set "Default". The bar is
    // 670 wide because a width of 669 is reported as too small.
    std::vector<tMember> m = {
        {"FONTS\\bgoth25b.sft", font("Bank Gothic", 2, 25)},
        {"FONTS\\sanss11.sft", font("Sans Serif", 0, 11)},
        {"FONTS\\sanssb11.sft", font("Sans Serif", 2, 11)},
        {"FONTS\\system16.sft", font("System", 0, 16)},
        {"CURSORS\\defhand.cur", fixture::cur("Default", "Hand", 0, 0, 2, 2, {1, 2, 3, 4})},
        {"CURSORS\\defnorm.cur", fixture::cur("Default", "Normal", 0, 0, 2, 2, {1, 2, 3, 4})},
        {"IMAGES\\bar.bmp", picture(670, 40)},
        {"IMAGES\\pic.bmp", picture(3, 2)},
    };
    // These eighteen pictures are opened by name without any page linking to them, so removing one
    // gives a "missing" error for the member itself and no error for a page.
    for (const char* p : {"logo", "desktop", "but1p", "but1a", "but2p", "but2a", "but3p", "but3a", "but4p", "but4a",
                          "but5p", "but5a", "tomain", "tomaina", "back", "backa", "forward", "forwarda"})
        m.push_back({std::string("IMAGES\\") + p + ".bmp", picture(4, 4)});
    // The order fixes who links to whom. For example iviews.htm comes just before iview.#00, so
    // removing the latter gives two errors: the missing section page and the dead link in
    // iviews.htm.
    const char* pages[] = {"blank2.htm", "editor.htm", "articles.htm", "article.#00",
                           "iviews.htm", "iview.#00",  "blank.htm",    "chartz.htm"};
    for (size_t i = 0; i < 8; ++i)
        m.push_back({std::string("ARTICLES\\") + pages[i],
                     std::string("<title>Page</title>\n<a href=") + pages[(i + 1) % 8] + ">next</a> <a href=more.htm>more</a>"});
    // This page is no section page and is reached only through links, so the cases use it to test
    // what the check finds by following them. It links to itself, so even the good issue contains
    // a cycle of one page.
    m.push_back({"ARTICLES\\more.htm", "<p align=center><img src=../images/pic.bmp></p>\n<a href=more.htm>again</a>"});
    return m;
}

// Changes to the good issue.
using tChange = std::function<void(std::vector<tMember>&)>;

// Removes the members whose name matches exactly, case included. The name is captured by value
// because the returned change runs after this call has ended and its argument is gone.
tChange without(const std::string& name) {
    return [name](std::vector<tMember>& m) {
        m.erase(std::remove_if(m.begin(), m.end(), [&](const tMember& x) { return x.name == name; }), m.end());
    };
}
// Swaps the data alone and leaves the member's other fields as they were. If no member has the
// name, nothing changes and nothing reports it, so a misspelt name would leave the good issue
// untouched.
tChange replace(const std::string& name, const std::string& data) {
    return [name, data](std::vector<tMember>& m) {
        for (auto& x : m)
            if (x.name == name) x.data = data;
    };
}
// Appends without looking for a member of the same name. The duplicate case relies on this to put
// articles\MORE.HTM after ARTICLES\more.htm, two names that differ only in case.
tChange add(const std::string& name, const std::string& data) {
    return [name, data](std::vector<tMember>& m) { m.push_back({name, data}); };
}
// The member of that name as another record (its method and size too).
tChange record(const tMember& other) {
    // Assigns the whole member, where replace would keep the old method and size. The name must
    // already be present, so a record for a new name needs an add before it.
    return [other](std::vector<tMember>& m) {
        for (auto& x : m)
            if (x.name == other.name) x = other;
    };
}
tChange both(tChange a, tChange b) {
    return [a, b](std::vector<tMember>& m) {
        a(m);
        b(m);
    };
}

// One run of the program, with its standard output also cut into lines so that a test can count
// the problems and compare them one by one.
struct tRun {
    process::tResult result;
    std::vector<std::string> lines;
};

// Writes the members as an archive into a fresh temporary folder, runs the check on it and splits
// what it printed. The folder belongs to this call, so runs do not see each other's files.
tRun verify(const std::vector<tMember>& members, std::vector<std::string> extra = {},
            const std::function<void(const process::tTempDir&)>& beside = {}) {
    process::tTempDir dir;
    dir.write("kelmo.dat", fixture::archive(members));
    // Runs before the program starts, so files written here already lie next to the archive when
    // the check looks for them. An empty function is skipped.
    if (beside) beside(dir);
    std::vector<std::string> argv = {KELMODAT_BINARY, "verify"};
    // Extra options go between the command and the archive path, giving for example "verify
    // --strict" followed by the path.
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(dir.file("kelmo.dat"));
    tRun run;
    run.result = process::run(argv);
    std::string out = run.result.out;
    // The newline ending the last line adds no empty entry: "a\nb\n" gives "a" and "b", then start
    // is 4, equal to the size, and the loop stops. A last line without a newline is kept too.
    for (size_t start = 0; start < out.size();) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        run.lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return run;
}

// Guards the starting point of the other tests. They count output lines exactly, so a problem in
// the good issue itself would upset them as well. Problems go to standard output and the summary
// to standard error, which is why the output can be empty here.
TEST(KelmodatVerify, AGoodIssueHasNoProblems) {
    tRun run = verify(goodIssue());
    EXPECT_EQ(run.result.status, 0) << run.result.out << run.result.err;
    EXPECT_EQ(run.result.out, "");
    EXPECT_NE(run.result.err.find("0 errors, 0 warnings"), std::string::npos) << run.result.err;
}

// One row of the table: a change to the good issue and what the check must then say about it.
struct tCase {
    const char* what;
    tChange change;
    std::vector<std::string> expected;  // lines of the output, in order, each as its beginning
    // The exit status, 1 as soon as one error is expected and 0 when there are just warnings or
    // nothing.
    int status;
};

// Lets the failure messages below name the row by its description.
std::ostream& operator<<(std::ostream& os, const tCase& c) { return os << c.what; }

TEST(KelmodatVerify, EachProblemIsOneLineNamingItsMember) {
    // The name has 64 characters, and with the nine of "ARTICLES\" in front it has 73, which is
    // over the limit of 64 that the warning speaks of.
    const std::string longName = std::string(60, 'n') + ".htm";
    const tCase table[] = {
        {"a missing font", without("FONTS\\sanss11.sft"), {"error: FONTS\\sanss11.sft: missing"}, 1},
        {"a font of the wrong face", replace("FONTS\\system16.sft", font("Sys", 0, 16)),
         {"error: FONTS\\system16.sft: font \"Sys\" 16 style 0, the reader looks for \"System\" 16 style 0"}, 1},
        {"a font of the wrong height", replace("FONTS\\bgoth25b.sft", font("Bank Gothic", 2, 24)),
         {"error: FONTS\\bgoth25b.sft: font \"Bank Gothic\" 24 style 2"}, 1},
        {"a font of the wrong style", replace("FONTS\\sanssb11.sft", font("Sans Serif", 0, 11)),
         {"error: FONTS\\sanssb11.sft: font \"Sans Serif\" 11 style 0"}, 1},
        {"a font with bytes after its last glyph", replace("FONTS\\sanss11.sft", font("Sans Serif", 0, 11) + "xy"),
         {"error: FONTS\\sanss11.sft: glyph records do not end with the member"}, 1},
        {"a missing cursor", without("CURSORS\\defhand.cur"), {"error: CURSORS\\defhand.cur: missing"}, 1},
        {"a cursor of another name",
         replace("CURSORS\\defnorm.cur", fixture::cur("Default", "Arrow", 0, 0, 2, 2, {1, 2, 3, 4})),
         {"error: CURSORS\\defnorm.cur: cursor \"Arrow\" of the set \"Default\""}, 1},
        {"a cursor of another set",
         replace("CURSORS\\defhand.cur", fixture::cur("Mine", "Hand", 0, 0, 2, 2, {1, 2, 3, 4})),
         {"error: CURSORS\\defhand.cur: cursor \"Hand\" of the set \"Mine\""}, 1},
        {"a cursor too large for the pointer",
         replace("CURSORS\\defhand.cur", fixture::cur("Default", "Hand", 0, 0, 101, 100, std::vector<uint16_t>(10100, 1))),
         {"error: CURSORS\\defhand.cur: cursor of 101 x 100 is larger"}, 1},
        {"a menu picture missing", without("IMAGES\\but3a.bmp"), {"error: IMAGES\\but3a.bmp: missing"}, 1},
        {"a picture that is not 8-bit", replace("IMAGES\\logo.bmp", [] {
             std::string b = picture(4, 4);
             // Byte 28 of a BMP file is the low byte of its bits per pixel. Only the header
             // changes, so the message must come from the declared depth.
             b[28] = 24;
             return b;
         }()),
         {"error: IMAGES\\logo.bmp: 24-bit BMP"}, 1},
        {"a picture cut short", replace("IMAGES\\desktop.bmp", picture(4, 4).substr(0, 60)),
         {"error: IMAGES\\desktop.bmp: pixel rows end past the member"}, 1},
        {"a title bar too small", replace("IMAGES\\bar.bmp", picture(669, 40)),
         {"error: IMAGES\\bar.bmp: title bar of 669 x 40"}, 1},
        {"a section page missing", without("ARTICLES\\iview.#00"),
         {"error: ARTICLES\\iview.#00: missing: the first page of the iviews section",
          "error: ARTICLES\\iviews.htm:2: link to missing page ARTICLES\\iview.#00"}, 1},
        {"a link to a missing page", replace("ARTICLES\\chartz.htm", "a\n\n<a href=gone.htm>x</a>"),
         {"error: ARTICLES\\chartz.htm:3: link to missing page ARTICLES\\gone.htm"}, 1},
        {"a missing picture on a reachable page",
         replace("ARTICLES\\more.htm", "<img src=../images/pic.bmp>\n<img src=\"../images/none.bmp\">"),
         {"error: ARTICLES\\more.htm:2: missing picture images\\none.bmp"}, 1},
        {"a page picture that is not a BMP",
         both(add("IMAGES\\p.png", "PNG"), replace("ARTICLES\\more.htm", "<img src=../images/p.png>")),
         {"error: ARTICLES\\more.htm:1: picture images\\p.png: name does not end in BMP"}, 1},
        {"a page picture that is not 8-bit", both(add("ARTICLES\\x.bmp", [] {
             std::string b = picture(4, 4);
             // The same depth byte as in the logo case, but on a picture that a page shows, so the
             // error names the page and its line first.
             b[28] = 4;
             return b;
         }()), replace("ARTICLES\\more.htm", "<img src=x.bmp>")),
         {"error: ARTICLES\\more.htm:1: picture ARTICLES\\x.bmp: 4-bit BMP"}, 1},
        {"problems of pages reached only through links",
         both(replace("ARTICLES\\more.htm", "<a href=deeper.htm>d</a>"),
              add("ARTICLES\\deeper.htm", "<br/>\n<a href=gone.htm>x</a>")),
         {"warning: ARTICLES\\deeper.htm:1: br/ breaks nothing", "error: ARTICLES\\deeper.htm:2: link to missing page"}, 1},
        {"a page nobody links to is not read", add("ARTICLES\\orphan.htm", "<a href=gone.htm>x</a>"), {}, 0},
        {"warnings alone leave the status 0",
         replace("ARTICLES\\editor.htm",
                 "<font color=#FF0000>a</font>\n<body link=#00FF00>\n<p style=\"color:rgb(1,2,3)\">\n<img alt=x>\n<a name=x>y</a>"
                 "\n<title>" + std::string(130, 't') + "</title>"),
         {"warning: ARTICLES\\editor.htm:1: colour written in capitals but not quoted",
          "warning: ARTICLES\\editor.htm:2: link colour not quoted",
          "warning: ARTICLES\\editor.htm:3: style declaration without a space after its colon",
          "warning: ARTICLES\\editor.htm:4: img without src", "warning: ARTICLES\\editor.htm:5: a without href",
          "warning: ARTICLES\\editor.htm:6: title longer than 127"},
         0},
        {"nesting deeper than the stacks", replace("ARTICLES\\blank.htm", [] {
             std::string s;
             // Nine font tags are opened and none is closed, so the nesting reaches nine, which is
             // one line of output however many tags go over the limit.
             for (int i = 0; i < 9; ++i) s += "<font color=\"#00FF00\">";
             return s;
         }()),
         {"warning: ARTICLES\\blank.htm:1: nesting deeper than the colour stack"}, 0},
        {"a page name too long for the status line",
         both(replace("ARTICLES\\more.htm", "<a href=" + longName + ">x</a>"), add("ARTICLES\\" + longName, "long")),
         {"warning: ARTICLES\\more.htm:1: page name ARTICLES\\" + longName + " is longer than the 64 characters"}, 0},
        {"a second record of one name", add("articles\\MORE.HTM", "other"),
         {"warning: articles\\MORE.HTM: a second record of this name"}, 0},
        // The limits of what the reader decodes.
        {"a page of more than 16 MB", record(fixture::claimedLzwMember("ARTICLES\\more.htm", 16777217)),
         {"warning: ARTICLES\\more.htm: member of 16777217 bytes, more than the 16 MB (16777216 bytes) that the reader "
          "decodes of a page or picture",
          "error: ARTICLES\\more.htm: page of 16777217 bytes, more than the 16 MB (16777216 bytes) that the reader "
          "decodes of a page or picture: the reader ends with \"Can't open HTML document\" when it opens it"},
         1},
        {"a page picture of more than 16 MB",
         both(record(fixture::claimedLzwMember("IMAGES\\pic.bmp", 2116001078u)),
              replace("ARTICLES\\more.htm", "<img src=../images/pic.bmp>")),
         {"warning: IMAGES\\pic.bmp: member of 2116001078 bytes",
          "error: ARTICLES\\more.htm:1: picture images\\pic.bmp: member of 2116001078 bytes, more than the 16 MB "
          "(16777216 bytes) that the reader decodes of a page or picture: the reader shows an empty picture"},
         1},
        {"a page picture wider than 4096 pixels",
         both(add("ARTICLES\\w.bmp", picture(5000, 1)), replace("ARTICLES\\more.htm", "<img src=w.bmp>")),
         {"error: ARTICLES\\more.htm:1: picture ARTICLES\\w.bmp: BMP of 5000 x 1, more than 4096 pixels across or down: "
          "the reader shows an empty picture"},
         1},
        {"a menu picture higher than 4096 pixels", replace("IMAGES\\logo.bmp", picture(4, 4097)),
         {"error: IMAGES\\logo.bmp: BMP of 4 x 4097, more than 4096 pixels across or down"}, 1},
        {"a member of more than 16 MB that nothing names",
         both(add("ARTICLES\\unused.htm", ""), record(fixture::claimedLzwMember("ARTICLES\\unused.htm", 20000000))),
         {"warning: ARTICLES\\unused.htm: member of 20000000 bytes, more than the 16 MB"}, 0},
    };
    for (const auto& c : table) {
        // A fresh issue for each row, so that one row's change cannot leak into the next.
        std::vector<tMember> members = goodIssue();
        c.change(members);
        tRun run = verify(members);
        EXPECT_EQ(run.result.status, c.status) << c << "\n" << run.result.out << run.result.err;
        // The exact count catches problems that no row expects. It does not stop the test on a
        // mismatch, so the loop after it has to respect both lengths.
        EXPECT_EQ(run.lines.size(), c.expected.size()) << c << "\n" << run.result.out;
        // Compares beginnings, so a row may leave out the tail of a message. The order counts:
        // line i of the output must match entry i.
        for (size_t i = 0; i < c.expected.size() && i < run.lines.size(); ++i)
            EXPECT_EQ(run.lines[i].substr(0, c.expected[i].size()), c.expected[i]) << c;
    }
}

// What the reader would not decode, the check does not decode either: an
// editorial page of 40 MB in a member of a few hundred kilobytes and a picture
// claiming 2 GB take it no more memory than a small issue.
TEST(KelmodatVerify, MembersLargerThanTheReaderDecodesAreNotDecoded) {
    process::tTempDir dir;
    {
        std::vector<tMember> members = goodIssue();
        // The page starts with 25 characters and grows by 3 at a time: 25 + 3 x 13981005 =
        // 41943040, exactly 40 MB. The expected text below needs just the leading digits 41943.
        std::string page = "<a href=more.htm>more</a>";
        while (page.size() < (40u << 20)) page += "<p>";
        // Real compressed data this time, with the decoded length given as the size, so a check
        // that did decode the page would really use the memory.
        record({"ARTICLES\\editor.htm", fixture::lzwCodes(page), 1, static_cast<int64_t>(page.size())})(members);
        // The claimed size is 1078 + 46000 x 46000 = 2116001078 bytes, the number expected in the
        // message below. The product still fits in 32 bits.
        record(fixture::claimedLzwMember("IMAGES\\desktop.bmp", 1078 + 46000u * 46000u))(members);
        dir.write("kelmo.dat", fixture::archive(members));
    }
    // The page is gone from this process before the check is forked from it:
    // the check's peak counts what its parent held then.
    process::tJob job;
    job.argv = {KELMODAT_BINARY, "verify", dir.file("kelmo.dat")};
    job.cwd = dir.path();
    // Run as a job because its result carries the peak memory that the last expectation reads.
    const process::tResult o = process::runOne(job);
    EXPECT_EQ(o.status, 1) << o.out << o.err;
    // Both oversized members must be reported as errors. Without these two lines a check that
    // skipped them silently would pass the memory limit as well.
    EXPECT_NE(o.out.find("error: ARTICLES\\editor.htm: page of 41943"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("error: IMAGES\\desktop.bmp: member of 2116001078 bytes"), std::string::npos) << o.out;
#ifndef KELMO_ASAN
    // Under AddressSanitizer this process's freed memory stays in quarantine.
    EXPECT_LT(o.peakKb, 100 * 1024) << "peak " << o.peakKb << " kB";
#endif
}

TEST(KelmodatVerify, StrictMakesWarningsFail) {
    std::vector<tMember> members = goodIssue();
    // Changes the issue in place, and the same members then go through both runs, so the option is
    // the sole difference between status 0 and status 1.
    replace("ARTICLES\\blank.htm", "a<br/>b")(members);
    EXPECT_EQ(verify(members).result.status, 0);
    tRun strict = verify(members, {"--strict"});
    EXPECT_EQ(strict.result.status, 1);
    // Stops here if there is no line or more than one, since the next line indexes the first. The
    // line still begins with "warning:", so strict mode changes the status and not the wording.
    ASSERT_EQ(strict.lines.size(), 1u);
    EXPECT_EQ(strict.lines[0], "warning: ARTICLES\\blank.htm:1: br/ breaks nothing: write <br> or <br /> [br-slash]");
}

TEST(KelmodatVerify, ModulesBesideTheArchive) {
    // The four letters of the mark and 60 zero bytes, a file of 64 bytes. That is enough for the
    // check to accept it, so it does not play or parse the module further than its start.
    auto module = [](const char* magic) { return std::string(magic) + std::string(60, '\0'); };
    // Neither module: an archive on its own, nothing to say.
    EXPECT_EQ(verify(goodIssue()).result.out, "");
    tRun both = verify(goodIssue(), {}, [&](const process::tTempDir& d) {
        d.write("kelmo#1.it", module("IMPM"));
        d.write("kelmo#2.it", module("IMPM"));
    });
    EXPECT_EQ(both.result.status, 0) << both.result.out;
    EXPECT_EQ(both.result.out, "");
    // A single module makes the other one an error, whereas having neither is accepted above. The
    // message names the absent file, not the one that is there.
    tRun one = verify(goodIssue(), {}, [&](const process::tTempDir& d) { d.write("kelmo#2.it", module("IMPM")); });
    EXPECT_EQ(one.result.status, 1);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_NE(one.lines[0].find("kelmo#1.it: missing"), std::string::npos) << one.lines[0];
    // Both files exist, so nothing is missing, but the second begins with the mark of a MIDI file.
    // The single error must name that file alone.
    tRun bad = verify(goodIssue(), {}, [&](const process::tTempDir& d) {
        d.write("kelmo#1.it", module("IMPM"));
        d.write("kelmo#2.it", module("MThd"));
    });
    EXPECT_EQ(bad.result.status, 1);
    ASSERT_EQ(bad.lines.size(), 1u);
    EXPECT_NE(bad.lines[0].find("kelmo#2.it: not an Impulse Tracker module"), std::string::npos) << bad.lines[0];
}

TEST(KelmodatVerify, CyclesEndAndEveryMissingTargetIsReported) {
    // more.htm and ring.htm link to themselves and to each other. If the check did not remember
    // the pages it has read, it would run forever or repeat the errors; exactly two lines show
    // that it reads each of them once.
    std::vector<tMember> members = goodIssue();
    // Pages linking to themselves and each other, and two targets that are gone.
    replace("ARTICLES\\more.htm", "<a href=more.htm>a</a><a href=ring.htm>b</a><a href=gone1.htm>c</a>")(members);
    add("ARTICLES\\ring.htm", "<a href=more.htm>a</a><a href=ring.htm>b</a><a href=gone2.htm>c</a>")(members);
    tRun run = verify(members);
    EXPECT_EQ(run.result.status, 1);
    ASSERT_EQ(run.lines.size(), 2u) << run.result.out;
    // The order follows the links: more.htm is reached first and leads to ring.htm.
    EXPECT_EQ(run.lines[0], "error: ARTICLES\\more.htm:1: link to missing page ARTICLES\\gone1.htm");
    EXPECT_EQ(run.lines[1], "error: ARTICLES\\ring.htm:1: link to missing page ARTICLES\\gone2.htm");
}

TEST(KelmodatVerify, ADamagedRecordEndsTheCheck) {
    // The last record says it is longer than what the file holds.
    std::string bytes = fixture::archive(goodIssue()) + fixture::otherRecord(7, "abc");
    // The record added last takes eight bytes, so this is its second byte, part of its length.
    // Setting it to 100 makes the record claim more than the few bytes left in the file.
    bytes[bytes.size() - 7] = 100;
    process::tTempDir dir;
    dir.write("kelmo.dat", bytes);
    process::tResult r = process::run({KELMODAT_BINARY, "verify", dir.file("kelmo.dat")});
    EXPECT_EQ(r.status, 1);
    // The offset in the message is where the damaged record starts, eight bytes before the end,
    // and not where the file runs out.
    EXPECT_EQ(r.out.rfind("error: archive: damaged record at offset " + std::to_string(bytes.size() - 8) + ": ", 0), 0u)
        << r.out;
    // The first newline is also the last character, so the damage gives one line and no further
    // findings follow it. For an empty output both sides would wrap to the same value, which the
    // check of the beginning above excludes.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

TEST(KelmodatVerify, UsageAndUnreadableArchive) {
    // A command line without an archive is a usage error with status 2, while an archive that
    // cannot be opened gives status 1, the same as an issue with errors.
    EXPECT_EQ(process::run({KELMODAT_BINARY, "verify"}).status, 2);
    process::tResult missing = process::run({KELMODAT_BINARY, "verify", "/nonexistent/kelmo.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent/kelmo.dat"), std::string::npos);
}

}  // namespace

#else

// Built without the tool (no kelmodat target): its tests cannot run, and say so.
TEST(KelmodatVerifyTool, NeedsTheProgram) { GTEST_SKIP() << "kelmodat was not built, so KELMODAT_BINARY names no program to run"; }

#endif
