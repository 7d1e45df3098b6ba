// cHtmlLineList: the lines of a page, in which one line may stand at several
// places in a row.
#pragma once
#include <cstdint>

#include "core/collection.h"

class cHtmlLine;

// A run of empty paragraphs or breaks makes the same line of one space over
// and over; the list holds such a line once, at every place it stands, and
// frees it with its last place. Readers see a line at each index as before.
class cHtmlLineList : public cCollection {
public:
    using cCollection::cCollection;
    ~cHtmlLineList() override;
    void disposeItem(void* item) override;

    // Puts the last line at one more place, after itself.
    void repeatLast();
};
