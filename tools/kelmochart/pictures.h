// The issue's charts and diagrams: each a canvas drawn from the facts of the build.
#pragma once
#include <string>
#include <vector>

#include "tools/kelmochart/data.h"
#include "tools/kelmochart/draw.h"
#include "tools/kelmochart/words.h"

namespace chart {

struct tFont {
    std::string member;  // "FONTS\system16.sft"
    cSft sft;
};

struct tFacts {
    std::vector<tMember> members;  // the archive the charts describe
    std::vector<tFont> fonts;      // the issue's fonts, in the archive's order
    tModuleFacts modules[2];
    const cSft* text = nullptr;    // "System" 16
    const cSft* small = nullptr;   // "Sans Serif" 11
    const cSft* bold = nullptr;    // "Sans Serif" 11 bold
    const cSft* title = nullptr;   // "Bank Gothic" 25
    tIssueWords words;             // the pages' words (empty until they are counted)
};

// The sentence that the font chart sets in every font.
extern const char* const fontSentence;
// The width of the page view at 640 x 480, where rows are narrowest.
constexpr int narrowestRow = 495;
// Pages shorter than this are lists (the sections' contents) and stay out of the page chart.
constexpr long shortestCharted = 100;

struct tPicture {
    const char* file;  // below IMAGES/
    cCanvas (*draw)(const tFacts&);
};
extern const std::vector<tPicture> pictures;

// Numbers as the pages print them: 786,918 and 20.0.
std::string grouped(uint64_t n);
std::string percent(uint64_t part, uint64_t whole);
// The folder of a member name: "FONTS" of "FONTS\x.sft".
std::string folderOf(const std::string& name);

}  // namespace chart
