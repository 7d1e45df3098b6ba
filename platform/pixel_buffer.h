// A block of 16-bit pixels that starts black. Its memory comes zeroed from
// the system, so that the pages of a frame nobody has written yet cost
// nothing (a vector would write every one of them first); one that will be
// written at once is mapped in one go.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/written_blocks.h"

namespace platform {

class cPixelBuffer {
public:
    // count black pixels in place of the old ones; false (and empty) when
    // the memory is not there. A buffer that is about to be written all
    // over is mapped at once (allocateWritten).
    bool assignBlack(size_t count, bool aboutToBeWritten = false) {
        pixels.reset(nullptr);
        pixels.reset(static_cast<uint16_t*>(aboutToBeWritten ? allocateWritten(count, sizeof(uint16_t), true)
                                                               : std::calloc(count, sizeof(uint16_t))));
        length = pixels ? count : 0;
        return pixels != nullptr || count == 0;
    }
    void clear() {
        pixels.reset();
        length = 0;
    }
    uint16_t* data() { return pixels.get(); }
    const uint16_t* data() const { return pixels.get(); }
    size_t size() const { return length; }

private:
    struct tFree {
        void operator()(uint16_t* p) const { freeWritten(p); }
    };
    std::unique_ptr<uint16_t[], tFree> pixels;
    size_t length = 0;
};

}  // namespace platform
