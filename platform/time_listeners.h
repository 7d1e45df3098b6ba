// The listeners told about every step of the headless backend's virtual clock.
#pragma once
#include <cstdint>

namespace platform {

void notifyTimeListeners(uint32_t nowMs);
void clearTimeListeners();

}  // namespace platform
