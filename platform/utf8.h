// UTF-8 text (what keyboards and script files give) into code points.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// Appends the text's code points; false at the first malformed sequence
// (overlong forms, surrogates and values past U+10FFFF included), with the
// code points before it appended.
bool decodeUtf8(std::string_view text, std::vector<uint32_t>& codePoints);

}  // namespace platform
