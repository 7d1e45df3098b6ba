// Member names as the reader compares them: ASCII upper case (a-z only), the
// first record of a name wins. Every name added keeps its number (0, 1, 2...
// in the order added), later ones of the same name too; a lookup gives the
// first. The names are kept in one buffer, terminated, with a hash table of
// the first numbers beside them: a few bytes a name besides its text.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class cNameTable {
public:
    static constexpr uint32_t none = UINT32_MAX;

    // Adds the name (up to its zero byte) as the next number. Returns the
    // number of the first name equal to it in upper case: its own when it is
    // the first.
    uint32_t add(const char* name);
    // The number of the first name equal to `name` in upper case, or none.
    uint32_t find(const char* name) const;
    // The name of a number, as added.
    const char* name(uint32_t number) const { return names.data() + offsets[number]; }
    uint32_t size() const { return static_cast<uint32_t>(offsets.size()); }
    // Gives back what the buffers hold beyond their contents.
    void shrink();
    void clear();

private:
    std::string names;              // every name, each with its zero byte
    std::vector<uint32_t> offsets;  // where each number's name starts
    std::vector<uint32_t> slots;    // open addressing: first numbers + 1, 0 empty
    uint32_t firsts = 0;            // how many slots are taken

    static uint32_t hash(const char* name);
    static bool sameUpper(const char* a, const char* b);
    void grow();
};
