// Pictures of X windows through ImageMagick's import.
#include "support/window_shot.h"

#include "platform/png_file.h"
#include "support/process.h"

namespace windowshot {

// Has import write the file, then decodes it; a non-zero status, which includes the 124 of a run
// past 15 seconds, or a failed decode gives an empty picture.
tPicture take(const std::map<std::string, std::string>& displayEnv, const std::string& window,
              const std::string& path) {
    tPicture p;
    if (process::run({"import", "-window", window, path}, {.env = displayEnv, .timeoutSeconds = 15}).status != 0)
        return p;
    if (!platform::readPngRgb(path, p.w, p.h, p.rgb)) p = {};
    return p;
}

}  // namespace windowshot
