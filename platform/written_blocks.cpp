// Blocks that are about to be written all over: from the heap, their pages
// mapped in one go. (A large block is a mapping of its own, as the reader
// sets up the allocator: its pages are the system's zeros, mapped one fault
// at a time unless asked for at once.)
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "platform/written_blocks.h"

namespace platform {
namespace {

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

}  // namespace

void* allocateWritten(size_t count, size_t size, bool zeroed) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    const size_t bytes = count * size;
    void* block = zeroed ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
    prefault(block, bytes);
    return block;
}

void freeWritten(void* block) { std::free(block); }

}  // namespace platform
