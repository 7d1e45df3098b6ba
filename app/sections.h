// The four sections of the magazine, each a pair of archive members: the
// contents page shown at the right and the first page of the browser.
#pragma once
#include <cstdint>

// The contents page and first page of each section command, or none for other commands.
struct tSection {
    uint16_t command;
    const char* contentsPage;
    const char* firstPage;
};
const tSection* findSection(uint16_t command);
