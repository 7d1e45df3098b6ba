// The button pictures: the main menu's five, back and forward on the title bar, and to-main.
#include <algorithm>
#include <cmath>
#include <string>

#include "bmpfile.h"
#include "pictures.h"

namespace art {

namespace {

// The rows that the capitals of a font fill: from `top` to its baseline row.
void capitalRows(const cSftFont& font, int& top, int& baseline) {
    baseline = font.baselineRow();
    top = baseline;
    if (const tGlyph* g = font.glyph('H'))
        for (int y = 0; y < font.height() && top == baseline; ++y)
            for (int x = 0; x < g->width; ++x)
                if (g->bits[static_cast<size_t>(y) * g->width + x]) {
                    top = y;
                    break;
                }
}

// The baseline that centres the capitals of a font between two rows (bottom exclusive).
int centredBaseline(const cSftFont& font, int top, int bottom) {
    int capTop = 0, base = 0;
    capitalRows(font, capTop, base);
    int capHeight = base - capTop + 1;
    return top + (bottom - top - capHeight) / 2 + capHeight - 1;
}

// A bevelled plate: a vertical gradient with a light top-left edge and a dark bottom-right
// one, corners cut by `cut` pixels.
void plate(cCanvas& c, double x0, double y0, double x1, double y1, double cut, tColour top, tColour bottom,
           tColour light, tColour dark) {
    c.fill(cShape().solid(chamferContour(x0, y0, x1, y1, cut)), dark);
    c.fill(cShape().solid(chamferContour(x0, y0, x1 - 1, y1 - 1, cut)), light);
    c.fill(cShape().solid(chamferContour(x0 + 1, y0 + 1, x1 - 1, y1 - 1, std::max(0.0, cut - 0.5))),
           verticalGradient(y0 + 1, top, y1 - 1, bottom));
}

struct tLook {
    tColour top, bottom, light, dark, ink, mark;
};

// The dark gunmetal of buttons at rest, and the accent gold under the pointer.
const tLook restLook = {{64, 72, 60}, {30, 34, 28}, {120, 130, 106}, {10, 12, 10}, {255, 200, 0}, {150, 164, 110}};
const tLook hotLook = {{255, 228, 110}, {236, 158, 0}, {255, 246, 200}, {120, 70, 0}, {24, 18, 6}, {110, 60, 0}};

const char* const menuLabels[5] = {"Editorial", "Articles", "Interviews", "Chartz", "Exit"};

}  // namespace

int textOnBaseline(cCanvas& canvas, const cSftFont& font, int x, int baseline, const std::string& text, tColour c,
                   float opacity) {
    canvas.text(font, x, baseline - font.baselineRow(), text, c, opacity);
    return x + font.textWidth(text);
}

std::string makeMenuButton(const tFonts& fonts, int number, bool highlighted) {
    const int w = 110, h = 20;
    cCanvas c(w, h, panelColour, 0);
    if (highlighted) {
        plate(c, 0, 0, w, h, 3, hotLook.top, hotLook.bottom, hotLook.light, hotLook.dark);
    } else {
        // At rest the button is a slot sunk into the panel: dark above, lit below.
        plate(c, 0, 0, w, h, 3, {42, 49, 28}, {54, 63, 36}, {28, 33, 18}, {112, 126, 78});
    }
    const cSftFont& label = *fonts.label;
    const cSftFont& digits = *fonts.sansBold;
    int base = centredBaseline(label, 0, h);
    // The section number in front, as a magazine numbers its departments.
    char num[4] = {'0', static_cast<char>('0' + number), 0, 0};
    tColour numberColour = highlighted ? hotLook.mark : rgb(150, 166, 104);
    int x = textOnBaseline(c, digits, 6, base, num, numberColour);
    // A thin upright rule between number and name.
    c.fill(rect(x + 3, 5, x + 4, h - 5), highlighted ? rgb(176, 100, 0) : rgb(100, 114, 68));
    tColour ink = highlighted ? hotLook.ink : rgb(238, 234, 212);
    textOnBaseline(c, label, x + 8, base, menuLabels[number - 1], ink);
    tBmpOptions o;
    o.transparent = true;
    o.matte = panelColour;
    return encodeBmp(c, o);
}

std::string makeArrowButton(const tFonts&, bool forward, bool highlighted) {
    const int w = 40, h = 20;
    const tLook& look = highlighted ? hotLook : restLook;
    cCanvas c(w, h, look.bottom);
    plate(c, 0, 0, w, h, 0, look.top, look.bottom, look.light, look.dark);
    // A solid arrow: head and shaft, pointing back (left) or forward (right).
    const double cy = h / 2.0;
    cShape arrow;
    arrow.add(polygon({{12, cy}, {20, cy - 6}, {20, cy + 6}}));
    arrow.add(rect(19.5, cy - 2, 28, cy + 2));
    if (forward) arrow = arrow.transformed({-1, 0, w, 0, 1, 0});
    // A shadow under the arrow lifts it off the plate.
    c.fill(arrow.transformed(tTransform::translate(1, 1)), highlighted ? rgb(255, 244, 190) : rgb(8, 10, 8), 0.7f);
    c.fill(arrow, look.ink);
    tBmpOptions o;
    o.transparent = true;
    return encodeBmp(c, o);
}

std::string makeToMainButton(const tFonts& fonts, bool highlighted) {
    const int w = 72, h = 35;
    const tLook& look = highlighted ? hotLook : restLook;
    cCanvas c(w, h, look.bottom);
    plate(c, 0, 0, w, h, 0, look.top, look.bottom, look.light, look.dark);
    // A small house: the way home to the main menu.
    const double hx = 8, hy = 9;
    cShape house;
    house.add(polygon({{hx - 1, hy + 7}, {hx + 7.5, hy - 1}, {hx + 16, hy + 7}}));
    cShape body;
    body.solid(rectContour(hx + 2, hy + 6, hx + 13, hy + 17));
    body.hole(rectContour(hx + 6, hy + 10, hx + 9, hy + 17));
    house.add(body);
    c.fill(house.transformed(tTransform::translate(1, 1)), highlighted ? rgb(255, 244, 190) : rgb(8, 10, 8), 0.7f);
    c.fill(house, look.ink);
    const cSftFont& label = *fonts.label;
    int capTop = 0, base = 0;
    capitalRows(label, capTop, base);
    int capHeight = base - capTop + 1;
    int gapRows = 4;
    int top = (h - (2 * capHeight + gapRows)) / 2;
    int textX = 29;
    tColour ink = highlighted ? look.ink : rgb(238, 234, 212);
    textOnBaseline(c, label, textX, top + capHeight - 1, "Main", ink);
    textOnBaseline(c, label, textX, top + 2 * capHeight + gapRows - 1, "Menu", ink);
    tBmpOptions o;
    o.transparent = true;
    return encodeBmp(c, o);
}

std::string makeBar(const tFonts& fonts) {
    const int w = 670, h = 40;
    cCanvas c(w, h, rgb(20, 24, 16));
    // The upper half carries the title in the accent gold: a dark olive band, lighter
    // towards its top edge.
    c.fill(rect(0, 0, w, 20), verticalGradient(0, rgb(50, 58, 34), 19, rgb(18, 22, 12)));
    c.fill(rect(0, 0, w, 1), rgb(112, 126, 78));
    // The lower half carries the author in blue: pale paper, so that blue reads.
    c.fill(rect(0, 20, w, 40), verticalGradient(20, rgb(236, 232, 212), 39, rgb(206, 200, 172)));
    c.fill(rect(0, 20, w, 21), rgb(120, 100, 30));
    c.fill(rect(0, 39, w, 40), rgb(110, 104, 80));
    c.fill(rect(0, 38, w, 39), accentColour, 0.6f);

    // The magazine's tab in the top-left corner, left of the title.
    c.fill(polygon({{0, 1}, {43, 1}, {37, 20}, {0, 20}}),
           verticalGradient(1, rgb(255, 226, 100), 19, rgb(232, 150, 0)));
    const cSftFont& bold = *fonts.sansBold;
    textOnBaseline(c, bold, 2, centredBaseline(bold, 1, 20), "KELMO", rgb(40, 24, 0));

    // "written by" in front of the author, ending where the author begins.
    const cSftFont& small = *fonts.sans;
    const cSftFont& system = *fonts.system;
    int authorBaseline = 22 + system.baselineRow();
    std::string by = "written by";
    textOnBaseline(c, small, 210 - 6 - small.textWidth(by), authorBaseline, by, rgb(112, 106, 84));
    // The issue's mark at the right end of the paper strip.
    std::string issue = "KELMO  \xB7  ISSUE 1  \xB7  2000";
    textOnBaseline(c, bold, w - 10 - bold.textWidth(issue), authorBaseline, issue, rgb(150, 140, 100));
    // Fine stripes under the right end of the title band, the kind of detail a late
    // night at the layout table leaves behind.
    for (int i = 0; i < 14; ++i) {
        double x = w - 16 - i * 6;
        c.fill(polygon({{x, 4}, {x + 3, 4}, {x - 1, 16}, {x - 4, 16}}), panelColour, 0.55f - i * 0.035f);
    }
    tBmpOptions o;
    o.transparent = true;
    return encodeBmp(c, o);
}

}  // namespace art
