// The KELMO letters: wide, square-shouldered capitals drawn as outlines on a cap height of 100.
#include <string>

#include "pictures.h"

namespace art {

namespace {

// Stems are 24 units wide, bars 20 high: horizontals a little lighter than verticals,
// as in a real typeface.
const double stem = 24, bar = 20, gap = 15;

cShape letterK(double& advance) {
    advance = 86;
    // clang-format off
    return polygon({{0, 0}, {stem, 0}, {stem, 41}, {55, 0}, {86, 0}, {47, 49},
                    {88, 100}, {57, 100}, {stem, 56}, {stem, 100}, {0, 100}});
    // clang-format on
}

cShape letterE(double& advance) {
    advance = 72;
    cShape s = rect(0, 0, stem, 100);
    s.add(rect(0, 0, 72, bar));
    s.add(rect(0, 50 - bar / 2, 62, 50 + bar / 2));
    s.add(rect(0, 100 - bar, 72, 100));
    return s;
}

cShape letterL(double& advance) {
    advance = 66;
    cShape s = rect(0, 0, stem, 100);
    s.add(rect(0, 100 - bar, 66, 100));
    return s;
}

cShape letterM(double& advance) {
    advance = 110;
    // clang-format off
    return polygon({{0, 100}, {0, 0}, {27, 0}, {55, 57}, {83, 0}, {110, 0}, {110, 100},
                    {110 - stem, 100}, {110 - stem, 40}, {63, 86}, {47, 86}, {stem, 40}, {stem, 100}});
    // clang-format on
}

cShape letterO(double& advance) {
    advance = 102;
    cShape s;
    s.solid(roundRectContour(0, 0, 102, 100, 28));
    s.hole(roundRectContour(stem, bar, 102 - stem, 100 - bar, 9));
    return s;
}

}  // namespace

cShape wordmark(double x, double y, double capHeight, double lean, double& width) {
    cShape word;
    double pen = 0;
    const std::string letters = "KELMO";
    for (size_t i = 0; i < letters.size(); ++i) {
        double advance = 0;
        cShape letter;
        // clang-format off
        switch (letters[i]) {
            case 'K': letter = letterK(advance); break;
            case 'E': letter = letterE(advance); break;
            case 'L': letter = letterL(advance); break;
            case 'M': letter = letterM(advance); break;
            default: letter = letterO(advance); break;
        }
        // clang-format on
        word.add(letter.transformed(tTransform::translate(pen, 0)));
        pen += advance + (i + 1 < letters.size() ? gap : 0);
    }
    double k = capHeight / 100;
    width = pen * k + lean * capHeight;
    // Leaning forward: the top row moves right by lean x height, the bottom row stays.
    tTransform t =
        tTransform::scale(k, k).then(tTransform::shear(-lean)).then(tTransform::translate(x + lean * capHeight, y));
    return word.transformed(t);
}

}  // namespace art
