// The allocator's knobs as glibc has them, over emscripten's allocator: the
// settings it does not know are taken and ignored, and its statistics are
// given in glibc's newer form.
#pragma once
#include_next <malloc.h>

#include <cstddef>

#ifndef M_TOP_PAD
#define M_TOP_PAD (-0x7001)
#endif
#ifndef M_ARENA_MAX
#define M_ARENA_MAX (-0x7002)
#endif

struct mallinfo2 {
    size_t arena, ordblks, smblks, hblks, hblkhd, usmblks, fsmblks, uordblks, fordblks, keepcost;
};

inline struct mallinfo2 mallinfo2() {
    const struct mallinfo m = mallinfo();
    struct mallinfo2 r = {};
    r.arena = static_cast<size_t>(m.arena);
    r.hblkhd = static_cast<size_t>(m.hblkhd);
    r.uordblks = static_cast<size_t>(m.uordblks);
    r.fordblks = static_cast<size_t>(m.fordblks);
    return r;
}
