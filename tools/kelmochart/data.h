// What the charts describe, read from the build's own files: an archive's
// members, Impulse Tracker modules and the .sft fonts (see draw.h).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/common/archive_members.h"

namespace chart {

// The members of an archive, in record order, as the reader's walk finds
// them; false with a reason in error.
using tMember = tools::tArchiveMember;
bool readArchive(const std::string& path, std::vector<tMember>& members, std::string& error);

struct tItSample {
    std::string name;
    uint32_t length = 0;  // sample frames
    bool sixteenBit = false;
    std::vector<int16_t> pcm;  // the frames, 8-bit ones scaled to 16 bits
};

struct tModuleFacts {
    std::string title;
    uint64_t fileSize = 0;  // bytes of the module file
    int speed = 0, tempo = 0;
    std::vector<int> orders;  // pattern numbers as played (skip and end marks left out)
    int patterns = 0;
    std::vector<std::string> instruments;
    std::vector<tItSample> samples;
    // Counted over the order list, each pattern as often as it is played.
    std::array<int, 64> notesPerChannel{};  // notes struck (C-0 to B-9)
    std::map<char, int> effects;            // effect letter -> cells using it
    std::map<int, int> instrumentNotes;     // instrument number -> notes struck with it
    int volumeCells = 0;                    // cells with a volume column entry
    int rowsPlayed = 0;
    int channelsUsed() const;
    int notes() const;
    // The first played pattern as (row, channel, note) of every note struck.
    struct tNote {
        int row, channel, note;
    };
    std::vector<tNote> firstPattern;
    int firstPatternRows = 0;
};
bool readModule(const std::string& path, tModuleFacts& facts, std::string& error);

}  // namespace chart
