# cmake -DINPUT=icon.png -DOUTPUT=file.cpp -P embed_icon.cmake: the icon's
# PNG bytes as the array of platform/window/window_icon.h.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Made by the build from kelmoart's 64-pixel icon.
#include \"platform/window/window_icon.h\"

namespace platform {
const unsigned char windowIconPng[] = {${bytes}};
const size_t windowIconPngSize = sizeof windowIconPng;
}  // namespace platform
")
