// A small issue for whole runs of the reader: the sample issue's fonts,
// pictures and cursors as the build made them, pages of our own, and the
// sample's two modules; written into a fresh folder with its damage.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process.h"

namespace faults {

// Screen places of the default mode (800 x 600).
struct tPoint {
    int x, y;
};
// The main menu's buttons, 1 to 5, and the section's controls.
tPoint menuButton(int n);
constexpr tPoint backButton = {20, 30};
constexpr tPoint forwardButton = {60, 30};
constexpr tPoint toMainButton = {733, 542};
// The first row of the page in the browser, and of the contents page: every
// page of the issue starts with a link there.
constexpr tPoint pageLink = {24, 50};
constexpr tPoint contentsLink = {700, 18};

// The members of the issue, by name.
struct tIssue {
    std::map<std::string, std::string> members;
    std::string module1, module2;  // empty when the build made none

    // The issue as the test builds it: every member the reader names, and
    // the pages of the four sections.
    static tIssue standard();
    // The member names the reader asks for by itself (fonts, pictures,
    // cursors, section pages).
    static std::vector<std::string> requiredMembers();

    // Packs the members (stored, in name order) into kelmo.dat in dir and
    // copies the modules beside it.
    void writeTo(const process::tTempDir& dir) const;
    std::string archive() const;
};

// A script that goes through every screen of the issue: the four sections
// with a link, back and forward in each, the credits over a section and
// over the menu, both modules; and ends on the main menu.
std::string tourScript();

// The path of the reader to run.
std::string readerPath();
// A whole file's bytes; empty when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// 16-bit stereo frames of a WAV file as the headless sound output writes it
// (a 44-byte header); empty when there is no such file.
std::vector<int16_t> wavSamples(const std::string& path);

// The whole runs go through the tests' one process runner.
using process::runAll;
using process::runOne;
using process::tJob;
using process::tResult;

}  // namespace faults
