// The artwork generator's drawing surface: colour pixels with coverage, filled shapes, bitmap text.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sftfont.h"

namespace art {

// A colour with components from 0 to 255, kept as floats so that blends do not band
// before the picture is reduced to its palette.
struct tColour {
    float r = 0, g = 0, b = 0;
};

tColour rgb(int r, int g, int b);
tColour mix(tColour a, tColour b, float t);  // t = 0 gives a, t = 1 gives b
tColour scale(tColour c, float f);

struct tPoint {
    double x = 0, y = 0;
};
using tContour = std::vector<tPoint>;

// A 2-D affine map: x' = a x + b y + c, y' = d x + e y + f.
struct tTransform {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0;
    static tTransform translate(double x, double y) { return {1, 0, x, 0, 1, y}; }
    static tTransform scale(double sx, double sy) { return {sx, 0, 0, 0, sy, 0}; }
    static tTransform shear(double kx) { return {1, kx, 0, 0, 1, 0}; }  // x grows with y
    tTransform then(const tTransform& o) const;                         // this first, then o
    tPoint apply(tPoint p) const { return {a * p.x + b * p.y + c, d * p.x + e * p.y + f}; }
};

// An area made of closed contours, filled by the non-zero winding rule. Solid parts wind
// one way and holes the other, so overlapping solids simply add up.
class cShape {
public:
    cShape& solid(tContour contour);
    cShape& hole(tContour contour);
    cShape& add(const cShape& other);
    cShape transformed(const tTransform& t) const;
    // Cut to the box [x0, x1] x [y0, y1].
    cShape clipped(double x0, double y0, double x1, double y1) const;
    const std::vector<tContour>& contours() const { return parts; }
    bool empty() const { return parts.empty(); }

private:
    std::vector<tContour> parts;
};

// Shape makers. Coordinates are pixel edges: the pixel (x, y) covers [x, x+1) x [y, y+1).
tContour rectContour(double x0, double y0, double x1, double y1);
tContour roundRectContour(double x0, double y0, double x1, double y1, double radius);
tContour ellipseContour(double cx, double cy, double rx, double ry);
tContour chamferContour(double x0, double y0, double x1, double y1, double cut);
cShape rect(double x0, double y0, double x1, double y1);
cShape roundRect(double x0, double y0, double x1, double y1, double radius);
cShape ellipse(double cx, double cy, double rx, double ry);
cShape ring(double cx, double cy, double r, double thickness);
cShape polygon(tContour points);
// A straight stroke of the given width with square ends cut flat at the end points.
cShape line(double x0, double y0, double x1, double y1, double width);

// A paint gives the colour at a point (pixel centres are at x + 0.5, y + 0.5).
using tPaint = std::function<tColour(double x, double y)>;
tPaint solidPaint(tColour c);
tPaint verticalGradient(double y0, tColour c0, double y1, tColour c1);
tPaint horizontalGradient(double x0, tColour c0, double x1, tColour c1);

class cCanvas {
public:
    cCanvas(int width, int height, tColour background, float opacity = 1);

    int width() const { return w; }
    int height() const { return h; }
    tColour colour(int x, int y) const { return pixels[index(x, y)]; }
    float opacity(int x, int y) const { return alpha[index(x, y)]; }

    // Source-over blending of one pixel; outside the canvas nothing happens.
    void blend(int x, int y, tColour c, float a);
    void set(int x, int y, tColour c, float a = 1);
    // Makes pixels fully transparent again (the see-through parts of buttons).
    void clear(const cShape& shape);

    void fill(const cShape& shape, tColour c, float opacity = 1);
    void fill(const cShape& shape, const tPaint& paint, float opacity = 1);
    // Every pixel, painted by a function of its position.
    void paintAll(const std::function<void(int x, int y, tColour& c)>& painter);

    // One-bit text from a Kelmo font, top-left corner of the first cell at (x, y).
    void text(const cSftFont& font, int x, int y, const std::string& text, tColour c, float opacity = 1);

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y) * w + x; }
    int w, h;
    std::vector<tColour> pixels;
    std::vector<float> alpha;
};

// Coverage of a shape over a w x h grid, calling `visit(x, y, coverage)` for every pixel
// with coverage above 0, row by row.
void rasterise(const cShape& shape, int w, int h, const std::function<void(int x, int y, float coverage)>& visit);

}  // namespace art
