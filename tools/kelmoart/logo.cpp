// The logo of the loading screen: KELMO in gold chrome with an extruded shadow, on black.
#include <cmath>

#include "bmpfile.h"
#include "pictures.h"

namespace art {

namespace {

const int logoWidth = 512, logoHeight = 200;

}  // namespace

// Gold chrome: light sky above the horizon at mid-height, dark ground just below it
// rising to a warm glow at the bottom.
tPaint chrome(double top, double height) {
    return [=](double, double y) {
        double t = (y - top) / height;
        if (t < 0.5) {
            double u = std::max(0.0, t) / 0.5;
            return mix(rgb(255, 252, 232), rgb(255, 196, 40), static_cast<float>(u * u));
        }
        double u = std::min(1.0, (t - 0.5) / 0.5);
        return mix(rgb(128, 62, 0), rgb(255, 178, 30), static_cast<float>(std::sqrt(u)));
    };
}

// A four-pointed glint, as light catches an edge.
void glint(cCanvas& c, double x, double y, double size) {
    // The halo fades outwards: stacked discs, each a little brighter than the last.
    for (int i = 6; i >= 1; --i) {
        double r = size * 0.16 * i;
        c.fill(ellipse(x, y, r, r), rgb(255, 236, 170), 0.12f);
    }
    c.fill(polygon({{x - size * 2.2, y}, {x, y - size * 0.16}, {x + size * 2.2, y}, {x, y + size * 0.16}}),
           rgb(255, 255, 240));
    c.fill(polygon({{x, y - size * 1.5}, {x + size * 0.14, y}, {x, y + size * 1.5}, {x - size * 0.14, y}}),
           rgb(255, 255, 240));
}

std::string makeLogo(const tFonts& fonts) {
    cCanvas c(logoWidth, logoHeight, rgb(0, 0, 0));
    const double cap = 92, lean = 0.16;
    double width = 0;
    wordmark(0, 0, cap, lean, width);
    const double x = std::floor((logoWidth - width) / 2), y = 38;
    const cShape face = wordmark(x, y, cap, lean, width);

    // The extrusion: the word stepped down and right, darkening into the distance.
    const int depth = 7;
    for (int i = depth; i >= 1; --i) {
        float t = static_cast<float>(i) / depth;
        c.fill(face.transformed(tTransform::translate(i, i)), mix(rgb(112, 126, 70), rgb(30, 36, 18), t));
    }
    // A dark rim keeps the gold off the extrusion, then the chrome face.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) c.fill(face.transformed(tTransform::translate(dx, dy)), rgb(40, 22, 0));
    c.fill(face, chrome(y, cap));
    // The horizon line of the chrome catches a thin bright edge.
    c.fill(face.clipped(0, y + cap * 0.5, logoWidth, y + cap * 0.5 + 1.2), rgb(255, 236, 170), 0.8f);

    glint(c, x + width - 34, y + 4, 13);

    // Tagline between two rules.
    const double tagY = y + cap + depth + 22;
    const cSftFont& f = *fonts.label;
    const std::string tag = "Electronic Magazine  \xB7  Issue 1  \xB7  2000";
    int tagWidth = f.textWidth(tag);
    int tagX = (logoWidth - tagWidth) / 2;
    int base = static_cast<int>(tagY);
    textOnBaseline(c, f, tagX, base, tag, rgb(196, 206, 150));
    int ruleY = base - 5;
    c.fill(rect(x + 6, ruleY, tagX - 12, ruleY + 2), horizontalGradient(x + 6, rgb(0, 0, 0), tagX - 12, accentColour));
    c.fill(rect(tagX + tagWidth + 10, ruleY, x + width - 6, ruleY + 2),
           horizontalGradient(tagX + tagWidth + 10, accentColour, x + width - 6, rgb(0, 0, 0)));

    return encodeBmp(c, {});
}

}  // namespace art
