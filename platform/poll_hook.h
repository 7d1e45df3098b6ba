// What the backends do first at every poll, set by the parts of the
// platform that need it (the sound kit reads the modules loaded since). A hook rather than a call, so
// that a backend does not pull the sound kit into programs that never play
// music.
#pragma once

namespace platform {

using tPollHook = void (*)();
// The hook from now on, in place of any before; nullptr for none.
void setPollHook(tPollHook hook);
// Calls the hook, if one is set (each backend, as a poll begins).
void runPollHook();

}  // namespace platform
