// A program without a window: the editors' tools draw only on the headless
// backend, and do not load SDL's video, X11 and the rest with it.
#include "platform/backend.h"

namespace platform {

cBackend* windowBackend() { return nullptr; }

}  // namespace platform
