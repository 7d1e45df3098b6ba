// .sft font files through the reader's font reader.
#include "tools/common/font_file.h"

#include <cerrno>
#include <cstring>

#include "core/stream.h"
#include "graphics/sftfile.h"

namespace tools {

bool readFontFile(const std::string& path, tFontFile& font, std::string& error) {
    errno = 0;
    cFileStream file(path.c_str(), "rb");
    if (file.status != 0) {
        error = "cannot read " + path + (errno ? std::string(": ") + std::strerror(errno) : "");
        return false;
    }
    font = tFontFile();
    cFontReader reader(&file);
    font.face.assign(reader.face, reader.faceLength);
    font.style = reader.style;
    font.height = reader.height;
    uint8_t code = 0;
    int16_t width = 0;
    uint32_t bytes = 0;
    while (reader.nextGlyph(code, width, bytes)) {
        // A later record of the same code takes its place, as in the reader.
        font.width[code] = width;
        font.bits[code].assign(bytes, 0);
        if (bytes) file.read(font.bits[code].data(), bytes);
    }
    if (reader.fault() != ffNone || file.status != 0) {
        error = path + ": " + fontFaultText(reader.fault() != ffNone ? reader.fault() : ffRecords);
        return false;
    }
    return true;
}

}  // namespace tools
