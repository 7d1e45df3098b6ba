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

cShape letterShape(char letter, double& advance) {
    // clang-format off
    switch (letter) {
        case 'K': return letterK(advance);
        case 'E': return letterE(advance);
        case 'L': return letterL(advance);
        case 'M': return letterM(advance);
        default: return letterO(advance);
    }
    // clang-format on
}

// Cap height 100 to capHeight, then leaning forward: the top row moves right by
// lean x height, the bottom row stays.
tTransform placement(double x, double y, double capHeight, double lean) {
    double k = capHeight / 100;
    return tTransform::scale(k, k).then(tTransform::shear(-lean)).then(tTransform::translate(x + lean * capHeight, y));
}

}  // namespace

cShape wordmark(double x, double y, double capHeight, double lean, double& width) {
    cShape word;
    double pen = 0;
    const std::string letters = "KELMO";
    for (size_t i = 0; i < letters.size(); ++i) {
        double advance = 0;
        cShape letter = letterShape(letters[i], advance);
        word.add(letter.transformed(tTransform::translate(pen, 0)));
        pen += advance + (i + 1 < letters.size() ? gap : 0);
    }
    const double k = capHeight / 100;
    width = pen * k + lean * capHeight;
    const tTransform t = placement(x, y, capHeight, lean);
    return word.transformed(t);
}

cShape wordmarkLetter(char letter, double x, double y, double capHeight, double lean, double& width) {
    double advance = 0;
    cShape shape = letterShape(letter, advance);
    const double k = capHeight / 100;
    width = advance * k + lean * capHeight;
    return shape.transformed(placement(x, y, capHeight, lean));
}

}  // namespace art
