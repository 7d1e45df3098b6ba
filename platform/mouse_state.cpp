// The driver's mouse position, held in its ranges.
#include "platform/mouse_state.h"

#include <algorithm>

namespace platform {

void cMouseState::moveTo(int newX, int newY) {
    x = std::clamp(newX, minX, maxX);
    y = std::clamp(newY, minY, maxY);
}

void cMouseState::setRangeX(int a, int b) {
    minX = std::min(a, b);
    maxX = std::max(a, b);
    moveTo(x, y);
}

void cMouseState::setRangeY(int a, int b) {
    minY = std::min(a, b);
    maxY = std::max(a, b);
    moveTo(x, y);
}

void cMouseState::fitScreen(int width, int height) {
    minX = 0;
    // A width of 0 gives the range 0 to 0; a maximum of -1 would break std::clamp, which needs
    // minX <= maxX.
    maxX = std::max(width - 1, 0);
    minY = 0;
    maxY = std::max(height - 1, 0);
    moveTo(x, y);
}

void cMouseState::reset(int width, int height) {
    fitScreen(width, height);
    // Comes after fitScreen, since older, narrower ranges could hold the pointer off centre; 640 x
    // 480 gives (320, 240).
    moveTo(width / 2, height / 2);
}

}  // namespace platform
