// Blocks that are about to be written all over.
//
// A large block is cut from a region: whole huge pages of 2 MiB mapped by
// the system, marked for huge pages. Blocks follow one another in their
// region while they fit, so that the frame and the screen buffer of an
// 800 x 600 mode share one huge page, which the system clears once instead
// of twice. A region is given back when its last block is freed. Memory
// past the highest block a region ever gave out is still the system's zeros
// and is not cleared again.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/address_sanitizer.h"
#include "platform/platform.h"

namespace platform {
namespace {

constexpr size_t hugeFrom = 512 * 1024;
constexpr size_t huge = 2 * 1024 * 1024;
// Blocks start on a cache line.
constexpr size_t blockAlign = 64;

struct tBlock {
    size_t offset;
    size_t end;
};

struct tRegion {
    char* base = nullptr;
    size_t size = 0;
    // Where the next block goes: the end of the highest block still given out.
    size_t top = 0;
    // Everything from here on has never been given out: the system's zeros.
    size_t fresh = 0;
    std::vector<tBlock> blocks;
};

// Never destroyed: a static object's destructor may still free a block
// (a frame) while the program ends.
struct tRegions {
    std::mutex lock;
    std::vector<tRegion> list;
};
tRegions& regionTable() {
    static tRegions* table = new tRegions;
    return *table;
}

// Maps the pages of a block in one go; only a hint: where the system cannot,
// nothing happens.
void prefault(void* block, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (!block || bytes == 0) return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // Only the whole pages inside the block: the partial ones at its ends
    // may hold other blocks.
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

// A new region of `size` bytes (whole huge pages) on a huge-page boundary.
bool mapRegion(size_t size, tRegion& region) {
    // Mapped a huge page larger, then trimmed to the boundary.
    void* mapped = mmap(nullptr, size + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return false;
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + huge - 1) & ~(huge - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t tail = aligned + size;
    const uintptr_t mappedEnd = start + size + huge;
    if (mappedEnd > tail) munmap(reinterpret_cast<void*>(tail), mappedEnd - tail);
    region.base = reinterpret_cast<char*>(aligned);
    region.size = size;
#ifdef MADV_HUGEPAGE
    madvise(region.base, size, MADV_HUGEPAGE);
#endif
    KELMO_POISON(region.base, size);
    return true;
}

void* carve(tRegion& region, size_t bytes, size_t need, bool zeroed) {
    const size_t offset = region.top;
    char* block = region.base + offset;
    try {
        region.blocks.push_back({offset, offset + need});
    } catch (...) {
        return nullptr;
    }
    region.top = offset + need;
    KELMO_UNPOISON(block, bytes);
    // Only the block's own bytes are populated: where the system gives no
    // huge page, the rest of the region is never mapped.
    prefault(block, bytes);
    if (zeroed && offset < region.fresh) std::memset(block, 0, bytes);
    if (region.top > region.fresh) region.fresh = region.top;
    return block;
}

}  // namespace

void* allocateWritten(size_t count, size_t size, bool zeroed) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const size_t bytes = count * size;
    if (bytes >= hugeFrom && bytes <= SIZE_MAX / 2) {
        const size_t need = (bytes + blockAlign - 1) & ~(blockAlign - 1);
        tRegions& table = regionTable();
        std::lock_guard<std::mutex> hold(table.lock);
        void* block = nullptr;
        for (auto it = table.list.rbegin(); !block && it != table.list.rend(); ++it)
            if (it->size - it->top >= need) block = carve(*it, bytes, need, zeroed);
        if (block) return block;
        tRegion region;
        if (mapRegion((need + huge - 1) & ~(huge - 1), region)) {
            char* const base = region.base;
            const size_t regionSize = region.size;
            try {
                table.list.push_back(std::move(region));
                block = carve(table.list.back(), bytes, need, zeroed);
                if (!block) table.list.pop_back();
            } catch (...) {
            }
            if (block) return block;
            KELMO_UNPOISON(base, regionSize);
            munmap(base, regionSize);
        }
        // Without a region, the block comes from the heap.
    }
    void* block = zeroed ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    if (block) prefault(block, bytes);
    return block;
}

void freeWritten(void* block) {
    if (!block) return;
    {
        tRegions& table = regionTable();
        std::lock_guard<std::mutex> hold(table.lock);
        char* p = static_cast<char*>(block);
        for (auto it = table.list.begin(); it != table.list.end(); ++it) {
            if (p < it->base || p >= it->base + it->size) continue;
            const size_t offset = static_cast<size_t>(p - it->base);
            size_t top = 0;
            for (auto b = it->blocks.begin(); b != it->blocks.end();) {
                if (b->offset == offset) {
                    KELMO_POISON(p, b->end - b->offset);
                    b = it->blocks.erase(b);
                    continue;
                }
                if (b->end > top) top = b->end;
                ++b;
            }
            it->top = top;
            if (it->blocks.empty()) {
                KELMO_UNPOISON(it->base, it->size);
                munmap(it->base, it->size);
                table.list.erase(it);
            }
            return;
        }
    }
    std::free(block);
}

}  // namespace platform
