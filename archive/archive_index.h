// The record index of an archive file: the member records a walk from the
// first record sees, by name. The index makes that walk once, and only as far
// as the names asked for need: a name not yet seen takes the walk on from
// where it stopped, until the name's first record or the walk's end.
#pragma once
#include <cstdint>
#include <vector>

#include "archive/archive.h"
#include "archive/name_table.h"

class cArchiveIndex {
public:
    // What the walk finds first under a name.
    struct tFound {
        bool known = false;  // some record has the name
        uint32_t start = 0;  // the first such record's start
        tRecordFault fault = rfNone;
    };
    // The first record of the upper-cased name `wanted` in `file` (the same
    // file every time, until clear()), as the walk gives it.
    tFound find(cStream* file, const char* wanted);
    // Walks the rest of the file: every record is in the index.
    void complete(cStream* file);
    uint32_t records() const { return names.size(); }
    bool walked() const { return ended; }
    void clear();

private:
    cNameTable names;
    std::vector<uint32_t> starts;  // by name number
    std::vector<uint8_t> faults;
    bool ended = false;       // the walk has reached its end
    uint32_t resume = 0;      // where it stopped: a record start
    bool resumeKept = false;  // the record there is in the index already

    // Walks on from `resume` until a record of `wanted` (none: to the end).
    void walkOn(cStream* file, const char* wanted);
    tFound at(uint32_t number) const;
};
