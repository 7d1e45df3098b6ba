// Blocks about to be written all over, in the browser: WebAssembly's memory
// has neither huge pages nor pages to map ahead, so they come from the heap.
#include <cstdlib>

#include "platform/written_blocks.h"

namespace platform {

void* allocateWritten(size_t count, size_t size, bool zeroed) {
    if (count == 0 || size == 0 || count > static_cast<size_t>(-1) / size) return nullptr;
    return zeroed ? std::calloc(count, size) : std::malloc(count * size);
}

void freeWritten(void* block) { std::free(block); }

}  // namespace platform
