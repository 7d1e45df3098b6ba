// The desktop picture behind the menu and the pages: dark olive night with a faint KELMO.
#include <cmath>

#include "bmpfile.h"
#include "pictures.h"

namespace art {

namespace {

const int deskWidth = 1024, deskHeight = 768;

// What every mode shows: the picture is centred, so 640 x 480 sees x 192-831, y 144-623.
const int safeLeft = 192, safeTop = 144;

}  // namespace

std::string makeDesktop(const tFonts& fonts) {
    cCanvas c(deskWidth, deskHeight, rgb(0, 0, 0));
    // Night sky over olive: dark at the bottom where the status line sits, a soft warm
    // glow up and left where the eye starts reading.
    c.paintAll([](int x, int y, tColour& p) {
        double t = static_cast<double>(y) / (deskHeight - 1);
        tColour base = mix(rgb(34, 41, 30), rgb(12, 15, 12), static_cast<float>(t));
        double dx = (x - 360.0) / 620.0, dy = (y - 250.0) / 480.0;
        double glow = std::exp(-(dx * dx + dy * dy) * 1.6);
        p = {base.r + static_cast<float>(18 * glow), base.g + static_cast<float>(20 * glow),
             base.b + static_cast<float>(8 * glow)};
        // A fine diagonal weave, barely there: texture without noise under the text.
        if ((x + y) % 6 == 0) p = {p.r * 1.07f + 1, p.g * 1.07f + 1, p.b * 1.07f + 1};
    });

    // Large arcs in the lower left, like the rings of a lens.
    const double ringX = safeLeft + 70, ringY = 600;
    for (int i = 0; i < 4; ++i) {
        double r = 150 + i * 58;
        c.fill(ring(ringX, ringY, r, i == 1 ? 5 : 1.6), accentColour, i == 1 ? 0.05f : 0.07f);
    }

    // Rulers along the top and the bottom of the reading area, with ticks every 16 pixels.
    for (int rulerY : {safeTop + 24, deskHeight - safeTop - 40}) {
        c.fill(rect(0, rulerY, 700, rulerY + 1), rgb(150, 166, 100), 0.16f);
        for (int x = 0; x < 700; x += 16) {
            int len = (x % 64 == 0) ? 7 : 3;
            c.fill(rect(x, rulerY - len, x + 1, rulerY), rgb(150, 166, 100), 0.16f);
        }
    }

    // The word itself, big and faint, above the band where the menu panel stands (the
    // panel's rows are the same in every mode: 314 to 453 of the picture). Pages are read
    // over this part of the picture in every mode, so the word and the issue line are
    // only a shade off the ground: light text keeps well over 4.5:1 on every pixel.
    const double cap = 120, lean = 0.16;
    const double wx = safeLeft + 14, wy = safeTop + 44;
    double width = 0;
    const cShape word = wordmark(wx, wy, cap, lean, width);
    c.fill(word.transformed(tTransform::translate(4, 4)), rgb(0, 0, 0), 0.14f);
    c.fill(word, verticalGradient(wy, rgb(96, 110, 64), wy + cap, rgb(48, 56, 32)), 0.2f);
    // Its top edges catch a little light.
    c.fill(word.clipped(0, wy, deskWidth, wy + 2), rgb(160, 176, 110), 0.1f);

    // The issue line under the word, small and quiet.
    const cSftFont& f = *fonts.label;
    textOnBaseline(c, f, static_cast<int>(wx + 8), static_cast<int>(wy + cap + 34),
                   "Electronic Magazine \xB7 Issue 1 \xB7 2000", rgb(150, 166, 100), 0.16f);

    tBmpOptions o;
    o.dither = true;
    return encodeBmp(c, o);
}

}  // namespace art
