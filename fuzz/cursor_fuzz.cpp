// Fuzz target: the input is the "Normal" cursor's .cur member. The cursors are
// set up, the pointer is moved to and past the screen's edges, switched and
// taken away again; the presented picture must then be whole again. The
// cursor is refused exactly when the cursor reader finds a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics_input.h"
#include "ui/curfile.h"
#include "ui/cursor.h"
#include "ui/event.h"

namespace {

// "Default" / "Hand", 2 x 2 at offset (0, 0).
std::string handCursor() {
    std::string out;
    fuzz::put8(out, 7);
    out += "Default";
    fuzz::put8(out, 4);
    out += "Hand";
    for (uint32_t v : {0u, 0u, 2u, 2u}) fuzz::put16(out, v);
    fuzz::put32(out, 1);
    for (uint32_t p : {1u, 0u, 0xFFFFu, 0x1234u}) fuzz::put16(out, p);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::openScreen();
    fuzz::tMemberArchive archive(
        {{"CURSORS\\defhand.cur", handCursor()}, {"CURSORS\\defnorm.cur", fuzz::bytesOf(data, size)}});
    bool loaded = fuzz::survives([&] {
        initCursors();
        const cCursor* normal = findCursor("Normal");
        if (normal) {
            const int64_t area = static_cast<int64_t>(normal->width) * normal->height;
            fuzz::require(normal->width >= 0 && normal->height >= 0 && area <= 10000, "the save-under holds it");
            if (area > 0 && normal->imageCount > 0)
                fuzz::require(static_cast<uint64_t>(area) * normal->imageCount * 2 <= size, "pixels are in the member");
        }
        const int places[][2] = {{0, 0}, {639, 479}, {639, 0}, {0, 479}, {5000, -5000}, {-1, 700}, {320, 240}};
        for (const auto& p : places) {
            platform::headless::setMouse(p[0], p[1], 0);
            cEvent e;
            pollMouse(e);
        }
        setCursor("Hand");
        presentAll();
        setCursor("Normal");
        hideCursor();
        presentRect(cRect(600, 440, 700, 500));
        showCursor();
        doneCursors();
        fuzz::require(!std::memcmp(platform::headless::monitor(), screenBuffer, 640 * 480 * 2),
                      "the picture under the pointer is back");
    });
    tCursorHeader header;
    fuzz::tMemberBytes member(data, size);
    readCursorHeader(member.get(), header);
    fuzz::require(loaded == (header.fault == cfNone), "refused exactly for the reader's faults");
    // A refused file ends in the fatal report, which took the screen down;
    // the cursor read before it is still in the list.
    if (!loaded) freeCursors();
    return 0;
}
