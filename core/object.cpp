// cObject, destroy and the heap texts that objects keep.
#include "core/object.h"

#include <cstdlib>
#include <cstring>

#include "core/log.h"

// The name must come from newString or be null, since it ends in free.
cObject::~cObject() { freeString(name); }

void cObject::idleTick(bool inputPending) {
    if (idleSkips + idleCalls == 6) {
        idleSkips = 0;
        idleCalls = 0;
    }
    // Skips come first in each round of six ticks: with priority 2 and input always waiting, four
    // are skipped, then two idle; priority 0 skips all six.
    if (inputPending && idleSkips < 6 - idlePriority) {
        ++idleSkips;
        return;
    }
    ++idleCalls;
    idle();
}

void destroy(cObject* obj) { delete obj; }

char* newString(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    // reportFatal does not return, so the copy below never sees null.
    if (!copy) reportFatal("Out of memory");
    std::memcpy(copy, text, n);
    return copy;
}

void freeString(char* text) { std::free(text); }
