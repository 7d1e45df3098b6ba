// Blocks that are about to be written all over (a frame, a picture).
#pragma once
#include <cstddef>

namespace platform {

// A block of count elements of `size` bytes from the heap, its pages mapped
// in one go instead of one fault at a time as the writing reaches them;
// freed with freeWritten, null without the memory or when count x size does
// not fit. zeroed: it starts as zeros, as from calloc.
void* allocateWritten(size_t count, size_t size, bool zeroed);
// Frees a block from allocateWritten, or from malloc or calloc; null does
// nothing.
void freeWritten(void* block);

}  // namespace platform
