// Fuzz target: the input is a reading-state file. Whatever it holds, parsing
// ends, and a state it accepts is one the reader can show: a known section, a
// history of usable names with the index inside it; written again and read
// back, it is the same state.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/continuestate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tReadingState state;
    std::string issue;
    if (!parseReadingState(text, state, issue)) return 0;
    if (!findSection(state.section) || state.history.empty() || state.index < 0 ||
        static_cast<size_t>(state.index) >= state.history.size() || state.scroll < 0 ||
        state.history.size() > maxStateHistory)
        std::abort();
    tReadingState again;
    std::string issueAgain;
    if (!parseReadingState(formatReadingState(state, 0x1234), again, issueAgain)) std::abort();
    if (again.section != state.section || again.history != state.history || again.index != state.index ||
        again.scroll != state.scroll || issueAgain != "0000000000001234")
        std::abort();
    return 0;
}
