// Text from outside (member names, a script's words, file names) made safe to
// print on a terminal.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// The text with every byte that a terminal could take as a control written
// as \xHH (tab, line feed and carriage return as \t, \n and \r): the C0
// controls, DEL, the bytes 0x80-0x9F (C1 controls on an 8-bit terminal: 0x9B
// starts a CSI sequence, 0x9D an OSC) and the UTF-8 forms of U+0080-U+009F
// (C2 80 to C2 9F, both bytes shown). Everything else is kept: printable
// ASCII, Latin-1 letters, and the UTF-8 sequences of other characters, so
// that names that were fine before read the same.
std::string terminalText(std::string_view text);

}  // namespace platform
