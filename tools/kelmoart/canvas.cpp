// The artwork generator's rasteriser: non-zero filling with exact horizontal coverage on sub-scanlines.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Contours gathered in a cShape become per-pixel coverage here, and coverage becomes blended
// colour on a cCanvas. The contour makers return bare point lists; solid() and hole() give them
// opposite windings, which transformed() and clipped() preserve. rasterise() then turns the edges
// into coverage one pixel row at a time and hands each touched pixel to a callback. Both fill()
// versions pass that coverage, times an opacity, to blend(), while clear() only compares it with a
// threshold. Text bypasses the rasteriser and blends glyph bits directly.
const double pi = 3.14159265358979323846;
// Sub-scanlines per pixel row; across a row the coverage is exact.
const int subRows = 8;

// Shoelace sum over the closed contour. With y growing downwards, top-left, top-right,
// bottom-right, bottom-left comes out positive: a 2 x 1 box in that order gives (0 + 2 + 2 + 0) /
// 2 = 2.
double signedArea(const tContour& c) {
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        const tPoint& p = c[i];
        const tPoint& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

// Makes the winding independent of the order in which the caller listed the points, so solids
// count +1 and holes -1 in rasterise().
tContour oriented(tContour c, bool positive) {
    if ((signedArea(c) > 0) != positive) std::reverse(c.begin(), c.end());
    return c;
}

// One half-plane step of polygon clipping: keeps the side where `inside` holds.
template <typename Inside, typename Cut>
tContour clipHalf(const tContour& in, Inside inside, Cut cut) {
    // Walks each edge p to q, including the closing one. A point is kept if inside, and a cut
    // point is added where the edge changes sides, so point order and therefore winding survive.
    // An empty contour yields an empty one.
    tContour out;
    for (size_t i = 0; i < in.size(); ++i) {
        const tPoint& p = in[i];
        const tPoint& q = in[(i + 1) % in.size()];
        bool pIn = inside(p), qIn = inside(q);
        if (pIn) out.push_back(p);
        if (pIn != qIn) out.push_back(cut(p, q));
    }
    return out;
}

// The divisor cannot be zero when called from clipHalf(), because p and q then lie on different
// sides of the line. Returning x itself rather than a computed value puts the point exactly on the
// border.
tPoint atX(const tPoint& p, const tPoint& q, double x) {
    double t = (x - p.x) / (q.x - p.x);
    return {x, p.y + t * (q.y - p.y)};
}

tPoint atY(const tPoint& p, const tPoint& q, double y) {
    double t = (y - p.y) / (q.y - p.y);
    return {p.x + t * (q.x - p.x), y};
}

// Segment count grows with the radius so that large curves stay smooth: radius 10 gives 15, and
// anything up to 4 gets the minimum of 6.
int arcSteps(double radius) { return std::max(6, static_cast<int>(std::ceil(radius * 1.5))); }

}  // namespace

tColour rgb(int r, int g, int b) { return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b)}; }

// t is not limited here; the gradients clamp it before calling.
tColour mix(tColour a, tColour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

tColour scale(tColour c, float f) { return {c.r * f, c.g * f, c.b * f}; }

// Matrix product with o on the left, so order matters: scale(2, 2).then(translate(5, 0)) sends x =
// 1 to 7, while the reverse order sends it to 12.
tTransform tTransform::then(const tTransform& o) const {
    return {o.a * a + o.b * d, o.a * b + o.b * e, o.a * c + o.b * f + o.c,
            o.d * a + o.e * d, o.d * b + o.e * e, o.d * c + o.e * f + o.f};
}

// Fewer than three points enclose no area, so such a contour is dropped silently and the shape
// stays as it was.
cShape& cShape::solid(tContour contour) {
    if (contour.size() >= 3) parts.push_back(oriented(std::move(contour), true));
    return *this;
}

cShape& cShape::hole(tContour contour) {
    if (contour.size() >= 3) parts.push_back(oriented(std::move(contour), false));
    return *this;
}

cShape& cShape::add(const cShape& other) {
    parts.insert(parts.end(), other.parts.begin(), other.parts.end());
    return *this;
}

cShape cShape::transformed(const tTransform& t) const {
    cShape out;
    // A mirroring map turns every contour round; keep solids and holes as they were.
    bool flips = t.a * t.e - t.b * t.d < 0;
    for (const tContour& c : parts) {
        tContour m;
        m.reserve(c.size());
        for (const tPoint& p : c) m.push_back(t.apply(p));
        // Without this a mirrored solid would count -1 and cancel against an unmirrored solid
        // later joined to it with add().
        if (flips) std::reverse(m.begin(), m.end());
        out.parts.push_back(std::move(m));
    }
    return out;
}

// Each contour is cut on its own by four half-planes in turn, each working on the previous result.
// Holes are cut the same way and keep cancelling their solids; a contour left with fewer than
// three points lies outside and is dropped.
cShape cShape::clipped(double x0, double y0, double x1, double y1) const {
    cShape out;
    for (const tContour& c : parts) {
        tContour k = clipHalf(
            c, [&](const tPoint& p) { return p.x >= x0; },
            [&](const tPoint& p, const tPoint& q) { return atX(p, q, x0); });
        k = clipHalf(
            k, [&](const tPoint& p) { return p.x <= x1; },
            [&](const tPoint& p, const tPoint& q) { return atX(p, q, x1); });
        k = clipHalf(
            k, [&](const tPoint& p) { return p.y >= y0; },
            [&](const tPoint& p, const tPoint& q) { return atY(p, q, y0); });
        k = clipHalf(
            k, [&](const tPoint& p) { return p.y <= y1; },
            [&](const tPoint& p, const tPoint& q) { return atY(p, q, y1); });
        if (k.size() >= 3) out.parts.push_back(std::move(k));
    }
    return out;
}

tContour rectContour(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

tContour roundRectContour(double x0, double y0, double x1, double y1, double radius) {
    // The radius is limited to half the shorter side, so opposite corner arcs can meet but not
    // overlap.
    radius = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
    if (radius <= 0) return rectContour(x0, y0, x1, y1);
    tContour c;
    int steps = arcSteps(radius) / 4 + 2;
    const double cx[4] = {x1 - radius, x1 - radius, x0 + radius, x0 + radius};
    const double cy[4] = {y0 + radius, y1 - radius, y1 - radius, y0 + radius};
    for (int corner = 0; corner < 4; ++corner) {
        // Corners run top right, bottom right, bottom left, top left, each arc starting a quarter
        // turn after the last. The straight sides need no points of their own: they join the end
        // of one arc to the start of the next.
        double start = -pi / 2 + corner * pi / 2;
        for (int i = 0; i <= steps; ++i) {
            double a = start + (pi / 2) * i / steps;
            c.push_back({cx[corner] + radius * std::cos(a), cy[corner] + radius * std::sin(a)});
        }
    }
    return c;
}

tContour ellipseContour(double cx, double cy, double rx, double ry) {
    tContour c;
    int steps = arcSteps(std::max(rx, ry)) * 3;
    // Stops short of the full turn, since contours close themselves from the last point to the
    // first.
    for (int i = 0; i < steps; ++i) {
        double a = 2 * pi * i / steps;
        c.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return c;
}

// Eight points, two per corner. With cut = 0 the pairs coincide, and rasterise() skips the
// resulting zero-length edges.
tContour chamferContour(double x0, double y0, double x1, double y1, double cut) {
    return {{x0 + cut, y0}, {x1 - cut, y0}, {x1, y0 + cut}, {x1, y1 - cut},
            {x1 - cut, y1}, {x0 + cut, y1}, {x0, y1 - cut}, {x0, y0 + cut}};
}

cShape rect(double x0, double y0, double x1, double y1) { return cShape().solid(rectContour(x0, y0, x1, y1)); }

cShape roundRect(double x0, double y0, double x1, double y1, double radius) {
    return cShape().solid(roundRectContour(x0, y0, x1, y1, radius));
}

cShape ellipse(double cx, double cy, double rx, double ry) { return cShape().solid(ellipseContour(cx, cy, rx, ry)); }

// r is the middle of the band: r = 150 with thickness 5 covers radii 147.5 to 152.5. The hole's -1
// cancels the disc's +1 inside.
cShape ring(double cx, double cy, double r, double thickness) {
    cShape s;
    s.solid(ellipseContour(cx, cy, r + thickness / 2, r + thickness / 2));
    s.hole(ellipseContour(cx, cy, r - thickness / 2, r - thickness / 2));
    return s;
}

cShape polygon(tContour points) { return cShape().solid(std::move(points)); }

cShape line(double x0, double y0, double x1, double y1, double width) {
    double dx = x1 - x0, dy = y1 - y0;
    double length = std::hypot(dx, dy);
    // A zero-length stroke has no direction, and the division below needs a length, so the result
    // is an empty shape.
    if (length == 0) return {};
    // Half the width along the normal, added on one side of the stroke and subtracted on the
    // other.
    double nx = -dy / length * width / 2, ny = dx / length * width / 2;
    return polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
}

tPaint solidPaint(tColour c) {
    return [c](double, double) { return c; };
}

// y0 and y1 must differ, as their difference is the divisor. Outside that range the nearer end
// colour continues.
tPaint verticalGradient(double y0, tColour c0, double y1, tColour c1) {
    return [=](double, double y) {
        double t = std::clamp((y - y0) / (y1 - y0), 0.0, 1.0);
        return mix(c0, c1, static_cast<float>(t));
    };
}

tPaint horizontalGradient(double x0, tColour c0, double x1, tColour c1) {
    return [=](double x, double) {
        double t = std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
        return mix(c0, c1, static_cast<float>(t));
    };
}

// For each of the eight sub-scanlines in a row, finds where edges cross it, sorts the crossings
// and sums their directions; stretches with a non-zero sum are inside. Their lengths accumulate in
// `cover`, one float per column, which is reported and zeroed before the next row.
void rasterise(const cShape& shape, int w, int h, const std::function<void(int x, int y, float coverage)>& visit) {
    struct tEdge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<tEdge> edges;
    double top = 1e30, bottom = -1e30;
    for (const tContour& c : shape.contours()) {
        for (size_t i = 0; i < c.size(); ++i) {
            tPoint p = c[i], q = c[(i + 1) % c.size()];
            // Horizontal edges never cross a sub-scanline, and would divide by zero in the
            // crossing formula.
            if (p.y == q.y) continue;
            int dir = p.y < q.y ? 1 : -1;
            // Edges are stored top to bottom so the range test is simple; dir remembers the
            // original direction for the winding sum.
            if (dir < 0) std::swap(p, q);
            edges.push_back({p.x, p.y, q.x, q.y, dir});
            top = std::min(top, p.y);
            bottom = std::max(bottom, q.y);
        }
    }
    if (edges.empty()) return;
    int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    // A bottom of exactly 20 ends at row 19, while 20.2 still reaches row 20.
    int lastRow = std::min(h - 1, static_cast<int>(std::ceil(bottom)) - 1);
    std::vector<float> cover(static_cast<size_t>(w) + 1, 0.0f);
    std::vector<std::pair<double, int>> crossings;
    const float share = 1.0f / subRows;
    for (int y = firstRow; y <= lastRow; ++y) {
        // This empty range makes the reporting loop below do nothing when no span lands on the
        // canvas.
        int minX = w, maxX = -1;
        for (int s = 0; s < subRows; ++s) {
            // Samples the middle of each sub-row: row 3 starts at 3.0625. The half-open test below
            // counts a vertex shared by two edges once, so the winding returns to zero at the end
            // of the line.
            double sy = y + (s + 0.5) / subRows;
            crossings.clear();
            for (const tEdge& e : edges)
                if (sy >= e.y0 && sy < e.y1)
                    crossings.emplace_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            double start = 0;
            for (const auto& [x, dir] : crossings) {
                int before = winding;
                winding += dir;
                if (before == 0 && winding != 0) {
                    start = x;
                } else if (before != 0 && winding == 0) {
                    // The span [start, x) of this sub-scanline, shared out over the pixels.
                    double a = std::max(start, 0.0), b = std::min(x, static_cast<double>(w));
                    // The span lies wholly off the canvas. The winding is already updated, so
                    // skipping it is harmless to later crossings.
                    if (b <= a) continue;
                    int ia = static_cast<int>(std::floor(a)), ib = static_cast<int>(std::floor(b));
                    if (ib >= w) ib = w - 1;  // b = w: the last pixel is covered to its right edge
                    minX = std::min(minX, ia);
                    maxX = std::max(maxX, ib);
                    if (ia == ib) {
                        cover[ia] += static_cast<float>(b - a) * share;
                    } else {
                        // Partial first pixel, full middle ones, partial last: a span from 2.25 to
                        // 4.5 adds 0.75, 1 and 0.5 shares to pixels 2, 3 and 4.
                        cover[ia] += static_cast<float>(ia + 1 - a) * share;
                        for (int i = ia + 1; i < ib; ++i) cover[i] += share;
                        cover[ib] += static_cast<float>(b - ib) * share;
                    }
                }
            }
        }
        for (int x = minX; x <= maxX; ++x) {
            float c = std::min(cover[x], 1.0f);
            // Must be cleared even when the pixel is not reported, or its remainder would leak
            // into the next row.
            cover[x] = 0;
            if (c > 1e-4f) visit(x, y, c);
        }
    }
}

cCanvas::cCanvas(int width, int height, tColour background, float opacity)
    : w(width),
      h(height),
      pixels(static_cast<size_t>(width) * height, background),
      alpha(static_cast<size_t>(width) * height, opacity) {}

// Colours are stored without being multiplied by opacity, hence the division by the new total.
// Blending at 0.5 over opacity 0.5 gives 0.75, with the old colour weighing 1/3 and the new 2/3.
// Over a fully transparent pixel the old colour weighs nothing.
void cCanvas::blend(int x, int y, tColour c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h || a <= 0) return;
    a = std::min(a, 1.0f);
    size_t i = index(x, y);
    float da = alpha[i];
    float out = a + da * (1 - a);
    if (out <= 0) return;
    tColour& d = pixels[i];
    float keep = da * (1 - a) / out, take = a / out;
    d = {d.r * keep + c.r * take, d.g * keep + c.g * take, d.b * keep + c.b * take};
    alpha[i] = out;
}

void cCanvas::set(int x, int y, tColour c, float a) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    pixels[index(x, y)] = c;
    alpha[index(x, y)] = a;
}

void cCanvas::clear(const cShape& shape) {
    rasterise(shape, w, h, [&](int x, int y, float coverage) {
        // All or nothing at half coverage, so the cut leaves no soft rim. The colour stays stored;
        // only the opacity goes.
        if (coverage >= 0.5f) alpha[index(x, y)] = 0;
    });
}

// Separate fills blend rather than add: two shapes each covering half a pixel leave 0.75, not 1.
// Join touching parts with add() and fill once to avoid a seam.
void cCanvas::fill(const cShape& shape, tColour c, float opacity) {
    rasterise(shape, w, h, [&](int x, int y, float coverage) { blend(x, y, c, coverage * opacity); });
}

void cCanvas::fill(const cShape& shape, const tPaint& paint, float opacity) {
    rasterise(shape, w, h,
              [&](int x, int y, float coverage) { blend(x, y, paint(x + 0.5, y + 0.5), coverage * opacity); });
}

// The painter gets a reference to the stored colour, so it can read the old value as well as
// replace it. Opacity is untouched.
void cCanvas::paintAll(const std::function<void(int x, int y, tColour& c)>& painter) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) painter(x, y, pixels[index(x, y)]);
}

void cCanvas::text(const cSftFont& font, int x, int y, const std::string& text, tColour c, float opacity) {
    for (char ch : text) {
        // The cast keeps characters above 127, such as \xB7, from becoming negative where char is
        // signed. A character without a glyph draws nothing and does not advance.
        const tGlyph* g = font.glyph(static_cast<uint8_t>(ch));
        if (!g) continue;
        for (int r = 0; r < font.height(); ++r)
            for (int col = 0; col < g->width; ++col)
                if (g->bits[static_cast<size_t>(r) * g->width + col]) blend(x + col, y + r, c, opacity);
        // x is a by-value copy serving as the pen position, so the caller's value does not move.
        x += g->width;
    }
}

}  // namespace art
