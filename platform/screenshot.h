// The screenshot key: what the monitor shows saved as a PNG in the reader's
// pictures folder.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

// The screenshot key as the headless script names it ("key print"): PrintScreen's
// make code with no character. The BIOS gives no key for PrintScreen, so no
// program's key can look like it; it never goes into the key buffer.
constexpr uint8_t screenshotCharCode = 0;
constexpr uint8_t screenshotScanCode = 0x37;

// Where screenshots go: the XDG pictures folder when it exists (the variable
// XDG_PICTURES_DIR, else the one user-dirs.dirs names below XDG_CONFIG_HOME or
// ~/.config), else the home folder, else the current folder.
std::string screenshotFolder();

// Saves width x height 5-6-5 pixels as FOLDER/kelmo-YYYYMMDD-HHMMSS.png for
// the local time `when`, with "-1", "-2"... added when that name is taken;
// an existing file is never replaced. Returns the file's path, or "" after
// one line on standard error saying why nothing was saved.
std::string saveScreenshot(const uint16_t* pixels, int width, int height, const std::string& folder,
                           std::time_t when);
// The same in screenshotFolder() at the present time.
std::string saveScreenshot(const uint16_t* pixels, int width, int height);

// For tests: called with the file's name and descriptor once the file is
// created and before the picture is written into it; nullptr for none.
void setScreenshotCreatedHook(void (*hook)(const std::string& path, int fd));

}  // namespace platform
