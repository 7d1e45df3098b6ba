// The list of everything kelmoart writes, with the file each item goes to.
#include "pictures.h"

namespace art {

// Builds the table that main.cpp walks to list, check and write the output. Nothing is drawn here:
// each entry pairs a name and a path below the output folder with a callable, and the drawing
// happens when that callable is given the loaded fonts. Makers with extra arguments are wrapped in
// lambdas, and the button lambdas copy n because they run after the loop has ended. The order of
// the push_back calls is the order of listing and writing.
std::vector<tItem> allItems() {
    std::vector<tItem> items;
    items.push_back({"desktop", "IMAGES/desktop.bmp", makeDesktop});
    items.push_back({"logo", "IMAGES/logo.bmp", makeLogo});
    items.push_back({"bar", "IMAGES/bar.bmp", makeBar});
    for (int n = 1; n <= 5; ++n) {
        std::string p = "but" + std::to_string(n) + "p", a = "but" + std::to_string(n) + "a";
        items.push_back({p, "IMAGES/" + p + ".bmp", [n](const tFonts& f) { return makeMenuButton(f, n, false); }});
        items.push_back({a, "IMAGES/" + a + ".bmp", [n](const tFonts& f) { return makeMenuButton(f, n, true); }});
    }
    items.push_back({"back", "IMAGES/back.bmp", [](const tFonts& f) { return makeArrowButton(f, false, false); }});
    items.push_back({"backa", "IMAGES/backa.bmp", [](const tFonts& f) { return makeArrowButton(f, false, true); }});
    items.push_back({"forward", "IMAGES/forward.bmp", [](const tFonts& f) { return makeArrowButton(f, true, false); }});
    items.push_back(
        {"forwarda", "IMAGES/forwarda.bmp", [](const tFonts& f) { return makeArrowButton(f, true, true); }});
    items.push_back({"tomain", "IMAGES/tomain.bmp", [](const tFonts& f) { return makeToMainButton(f, false); }});
    items.push_back({"tomaina", "IMAGES/tomaina.bmp", [](const tFonts& f) { return makeToMainButton(f, true); }});
    items.push_back({"defnorm", "CURSORS/defnorm.cur", [](const tFonts&) { return makeNormalCursor(); }});
    items.push_back({"defhand", "CURSORS/defhand.cur", [](const tFonts&) { return makeHandCursor(); }});
    return items;
}

}  // namespace art
