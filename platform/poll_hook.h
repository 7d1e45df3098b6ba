// What the backends do first at every poll, set by the parts of the
// platform that need it (the sound kit reads the modules loaded since). A hook rather than a call, so
// that a backend does not pull the sound kit into programs that never play
// music.
#pragma once

namespace platform {

using tPollHook = void (*)();
void setPollHook(tPollHook hook);
void runPollHook();

}  // namespace platform
