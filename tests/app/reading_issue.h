// A small issue for runs of the real reader: the sample issue's fonts,
// pictures and cursors with pages of our own, packed into kelmo.dat in a
// fresh folder; runs headless with their state under that folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/issue_dir.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace readingtest {

// "Line 1 of the editorial" and so on, one line each, from `first` to `last`.
inline std::string numberedLines(const std::string& words, int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += words + " " + std::to_string(i) + "<br>\n";
    return out;
}

// The pages: the editorial (a link to the second page on its first line,
// then 80 numbered lines, "needle" on line 41 and "Café Crème" on line 21),
// a second page of 60 lines, and a page with "many" on 60 lines in the
// chartz section.
inline std::map<std::string, std::string> defaultPages() {
    std::map<std::string, std::string> pages;
    std::string editor = "<title>Editorial</title>\n<a href=\"article.#01\">Go on</a><br>\n";
    for (int i = 1; i <= 80; ++i) {
        if (i == 41)
            editor += "the needle stands here<br>\n";
        else if (i == 21)
            editor += "Caf\xE9 Cr\xE8me au lait<br>\n";
        else
            editor += "Line " + std::to_string(i) + " of the editorial<br>\n";
    }
    pages["ARTICLES\\editor.htm"] = editor;
    pages["ARTICLES\\article.#01"] = "<title>Second</title>\n" + numberedLines("Second page line", 1, 60);
    pages["ARTICLES\\blank2.htm"] = "<a href=\"editor.htm\">Editorial</a><br>\n";
    pages["ARTICLES\\articles.htm"] = "<a href=\"article.#00\">First</a><br>\n<a href=\"article.#01\">Second</a><br>\n";
    pages["ARTICLES\\article.#00"] = "<title>Articles</title>\n" + numberedLines("Article line", 1, 10);
    pages["ARTICLES\\iviews.htm"] = "<a href=\"iview.#00\">Talk</a><br>\n";
    pages["ARTICLES\\iview.#00"] = "<title>Talk</title>\n" + numberedLines("CAF\xC9 talk", 1, 3);
    pages["ARTICLES\\blank.htm"] = "<br>\n";
    pages["ARTICLES\\chartz.htm"] = "<title>Charts</title>\n" + numberedLines("many charts", 1, 60);
    return pages;
}

// The sample issue's FONTS, IMAGES and CURSORS as members, read from the
// build's tree; empty when the build has not made it.
inline std::vector<fixture::tMember> sampleAssets() {
    std::vector<fixture::tMember> members;
    const std::filesystem::path tree = std::filesystem::path(KELMO_MAGAZINE_DIR) / ".." / "tree";
    for (const char* folder : {"FONTS", "IMAGES", "CURSORS"}) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(tree / folder, ec)) {
            if (!entry.is_regular_file()) continue;
            members.push_back({std::string(folder) + "\\" + entry.path().filename().string(),
                               platformtest::slurp(entry.path())});
        }
    }
    return members;
}

inline std::string issueArchive(const std::map<std::string, std::string>& pages) {
    std::vector<fixture::tMember> members = sampleAssets();
    for (const auto& [name, text] : pages) members.push_back({name, text});
    return fixture::archive(members);
}

struct tReadingIssue : process::tTempDir {
    explicit tReadingIssue(const std::map<std::string, std::string>& pages = defaultPages()) {
        write("kelmo.dat", issueArchive(pages));
        std::filesystem::create_directory(stateHome());
    }
    std::string stateHome() const { return file("state"); }
    bool ready() const { return !sampleAssets().empty(); }

    // Runs the reader headless on the script with the state under this folder.
    // args go after "/nosound" (a mode's switch, say).
    process::tResult run(const std::string& script, std::map<std::string, std::string> env = {},
                         const std::vector<std::string>& args = {}) const {
        write("s.txt", script);
        process::tOptions options;
        options.cwd = path();
        options.env = {{"KELMO_PLATFORM", "headless"}, {"KELMO_SCRIPT", file("s.txt")},
                       {"KELMO_TIME", "10:00:00"}, {"XDG_STATE_HOME", stateHome()}};
        for (const auto& [k, v] : env) options.env[k] = v;
        options.unset = {"KELMO_AUDIO_OUT", "IMSSETUP"};
        std::vector<std::string> command = {KELMO_BINARY, "/nosound"};
        command.insert(command.end(), args.begin(), args.end());
        return process::run(command, options);
    }
};

// A snapshot's pixels, as red, green and blue bytes.
struct tShot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool load(const std::string& file) { return platform::headless::readPng(file, width, height, rgb); }
    // The pixels of a rectangle, both corners included.
    std::vector<uint8_t> region(int left, int top, int right, int bottom) const {
        std::vector<uint8_t> out;
        for (int y = top; y <= bottom && y < height; ++y)
            for (int x = left; x <= right && x < width; ++x)
                for (int c = 0; c < 3; ++c) out.push_back(rgb[(static_cast<size_t>(y) * width + x) * 3 + c]);
        return out;
    }
};

// In 800 x 600: the browser window, where every page shows with its title
// bar; the screen above the status line; the places to click.
struct tArea {
    int left, top, right, bottom;
};
constexpr tArea browserArea{0, 0, 669, 574};
constexpr tArea aboveStatusLine{0, 0, 799, 574};
inline const char* const openEditor = "move 734 239\nclick left\nwait 200\n";
inline const char* const openChartz = "move 734 329\nclick left\nwait 200\n";
inline const char* const clickBack = "move 20 30\nclick left\nwait 200\n";
inline const char* const clickForward = "move 60 30\nclick left\nwait 200\n";
inline const char* const clickFirstLink = "move 12 47\nclick left\nwait 200\n";
// The pointer where no snapshot comparison looks.
inline const char* const pointerAway = "move 799 599\nwait 100\n";

inline std::vector<uint8_t> regionOf(const tShot& shot, tArea a) { return shot.region(a.left, a.top, a.right, a.bottom); }

}  // namespace readingtest
