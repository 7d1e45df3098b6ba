// The application icon: the first letter of the logo, chrome and extrusion as on the
// loading screen, on a dark rounded tile with a thin gold rim.
#include <cmath>

#include "pictures.h"

namespace art {

cCanvas makeIcon(int size) {
    // Drawn on a grid of 256 and scaled, so that every size is the same drawing.
    const double k = size / 256.0;
    cCanvas c(size, size, rgb(0, 0, 0), 0);

    const double inset = 8 * k, radius = 44 * k, rim = 5 * k;
    c.fill(roundRect(inset, inset, size - inset, size - inset, radius), accentColour);
    c.fill(roundRect(inset + rim, inset + rim, size - inset - rim, size - inset - rim, radius - rim),
           verticalGradient(inset, rgb(46, 54, 30), size - inset, rgb(4, 5, 2)));

    // The K, centred with its extrusion.
    const double cap = 150 * k, lean = 0.16;
    const int depth = 10;
    const double step = 1.1 * k;
    double width = 0;
    wordmarkLetter('K', 0, 0, cap, lean, width);
    const double x = (size - width - depth * step) / 2, y = (size - cap - depth * step) / 2;
    const cShape face = wordmarkLetter('K', x, y, cap, lean, width);

    for (int i = depth; i >= 1; --i) {
        float t = static_cast<float>(i) / depth;
        c.fill(face.transformed(tTransform::translate(i * step, i * step)), mix(rgb(112, 126, 70), rgb(30, 36, 18), t));
    }
    const double edge = std::max(0.6, 1.4 * k);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy) c.fill(face.transformed(tTransform::translate(dx * edge, dy * edge)), rgb(40, 22, 0));
    c.fill(face, chrome(y, cap));
    c.fill(face.clipped(0, y + cap * 0.5, size, y + cap * 0.5 + std::max(0.8, 1.6 * k)), rgb(255, 236, 170), 0.8f);

    // The glint sits on the upper arm, as it sits on the O of the logo.
    if (size >= 32) glint(c, x + width - 36 * k, y + 6 * k, 16 * k);
    return c;
}

}  // namespace art
