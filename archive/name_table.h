// Member names as the reader compares them: ASCII upper case (a-z only), the
// first record of a name wins. Every name added keeps its number (0, 1, 2...
// in the order added), later ones of the same name too; a lookup gives the
// first. The names are kept in blocks of 64 KiB, terminated (a name never
// crosses a block, and a name stays where it was put), with a hash table of
// the first numbers beside them: a few bytes a name besides its text, and
// no copy of all the names as the table grows.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

class cNameTable {
public:
    static constexpr uint32_t none = UINT32_MAX;

    // Adds the name (up to its zero byte, at most 65,535 bytes of it: longer
    // ones are cut there) as the next number. Returns the
    // number of the first name equal to it in upper case: its own when it is
    // the first.
    uint32_t add(const char* name);
    // The number of the first name equal to `name` in upper case, or none.
    uint32_t find(const char* name) const;
    // The name of a number, as added.
    const char* name(uint32_t number) const {
        return blocks[offsets[number] >> kBlockBits].get() + (offsets[number] & (kBlockSize - 1));
    }
    uint32_t size() const { return static_cast<uint32_t>(offsets.size()); }
    // Gives back what the buffers hold beyond their contents.
    void shrink();
    void clear();

private:
    static constexpr uint32_t kBlockBits = 16, kBlockSize = 1u << kBlockBits;
    std::vector<std::unique_ptr<char[]>> blocks;  // every name, each with its zero byte
    uint32_t used = kBlockSize;                   // bytes taken in the last block
    std::vector<uint32_t> offsets;  // where each number's name starts: block << 16 | offset
    std::vector<uint32_t> slots;    // open addressing: first numbers + 1, 0 empty
    uint32_t firsts = 0;            // how many slots are taken

    static uint32_t hash(const char* name);
    static bool sameUpper(const char* a, const char* b);
    void grow();
};
