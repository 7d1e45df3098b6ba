// The upper-case name table.
#include "archive/name_table.h"

#include <cstring>

namespace {

// Stores names one after another in blocks and finds the first of those equal in upper case.
// Adding looks the name up first, stores its text under a new number either way, and takes a hash
// slot only when the lookup found none. Lookups and growth read names back through the slots'
// numbers.
inline char upperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

uint32_t cNameTable::hash(const char* name) {
    // FNV-1a over the upper-cased bytes.
    uint32_t h = 2166136261u;
    for (; *name; ++name) {
        h ^= static_cast<uint8_t>(upperChar(*name));
        h *= 16777619u;
    }
    return h;
}

bool cNameTable::sameUpper(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (upperChar(*a) != upperChar(*b)) return false;
    return *a == *b;
}

void cNameTable::grow() {
    // Doubling from 16 keeps the size a power of two, which the mask needs.
    std::vector<uint32_t> bigger(slots.empty() ? 16 : slots.size() * 2, 0);
    const uint32_t mask = static_cast<uint32_t>(bigger.size() - 1);
    for (uint32_t slot : slots) {
        if (!slot) continue;
        uint32_t at = hash(name(slot - 1)) & mask;
        while (bigger[at]) at = (at + 1) & mask;
        bigger[at] = slot;
    }
    slots.swap(bigger);
}

uint32_t cNameTable::find(const char* wanted) const {
    if (slots.empty()) return none;
    const uint32_t mask = static_cast<uint32_t>(slots.size() - 1);
    // The probe ends because add leaves at least half the slots empty.
    for (uint32_t at = hash(wanted) & mask; slots[at]; at = (at + 1) & mask)
        if (sameUpper(name(slots[at] - 1), wanted)) return slots[at] - 1;
    return none;
}

uint32_t cNameTable::add(const char* text) {
    const uint32_t first = find(text);
    const uint32_t number = size();
    const uint32_t length = static_cast<uint32_t>(::strnlen(text, kBlockSize - 1)) + 1;
    if (kBlockSize - used < length) {
        blocks.emplace_back(new char[kBlockSize]);
        used = 0;
    }
    char* to = blocks.back().get() + used;
    std::memcpy(to, text, length - 1);
    to[length - 1] = '\0';
    // Block 2 at offset 10 gives 131082.
    offsets.push_back(static_cast<uint32_t>(blocks.size() - 1) << kBlockBits | used);
    used += length;
    // A repeated name keeps its number but gets no slot, so find still gives the first.
    if (first != none) return first;
    // At most half the slots are taken.
    if (2 * (firsts + 1) > slots.size()) grow();
    const uint32_t mask = static_cast<uint32_t>(slots.size() - 1);
    uint32_t at = hash(text) & mask;
    while (slots[at]) at = (at + 1) & mask;
    slots[at] = number + 1;
    ++firsts;
    return number;
}

void cNameTable::shrink() { offsets.shrink_to_fit(); }

void cNameTable::clear() {
    blocks.clear();
    // Counts as full, so the next add makes a block before using blocks.back().
    used = kBlockSize;
    offsets.clear();
    slots.clear();
    firsts = 0;
}
