// The sound kit's set-up screen on the terminal: the reader picks the output.
#pragma once
#include <string>
#include <vector>

namespace platform::soundsetup {

// Lists the outputs and "No sound", numbered from 1, and reads the reader's
// choice from the standard input (a number and Enter; Enter alone picks the
// first). Returns the index into `outputs`, or -1 when the screen ended
// without one: Esc, end of input, a standard input that is not a terminal,
// or "No sound".
int choose(const std::vector<std::string>& outputs);
// Whether the standard input is a terminal the screen can ask on.
bool haveTerminal();

}  // namespace platform::soundsetup
