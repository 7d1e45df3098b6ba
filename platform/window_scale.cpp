// The frame's place in the window and the window's picture drawn from it.
#include "platform/window_scale.h"

#include <algorithm>
#include <cmath>

namespace platform {

void cWindowScale::place(int fw, int fh, int ww, int wh, bool smoothAsked) {
    frameW = std::max(fw, 1);
    frameH = std::max(fh, 1);
    windowW = std::max(ww, 1);
    windowH = std::max(wh, 1);
    filtered = smoothAsked || windowW < frameW || windowH < frameH;
    if (!filtered) {
        n = std::min(windowW / frameW, windowH / frameH);
        w = frameW * n;
        h = frameH * n;
    } else {
        n = 1;
        // The largest size of the frame's aspect that the window holds.
        if (static_cast<int64_t>(windowW) * frameH <= static_cast<int64_t>(windowH) * frameW) {
            w = windowW;
            h = std::max(1, static_cast<int>(static_cast<int64_t>(windowW) * frameH / frameW));
        } else {
            h = windowH;
            w = std::max(1, static_cast<int>(static_cast<int64_t>(windowH) * frameW / frameH));
        }
    }
    x = (windowW - w) / 2;
    y = (windowH - h) / 2;
    columns = filtered ? taps(frameW, w) : std::vector<tTap>{};
    rows = filtered ? taps(frameH, h) : std::vector<tTap>{};
}

std::vector<cWindowScale::tTap> cWindowScale::taps(int frameSize, int shownSize) {
    // The frame is first blown up by the smallest whole multiple that is at
    // least the shown size, then filtered down to it: a sample takes from two
    // pixels of the blown-up frame, which are one frame pixel except at an
    // edge between two, so an edge is soft by one window pixel at most.
    const int k = std::max(1, (shownSize + frameSize - 1) / frameSize);
    const double upscaled = static_cast<double>(frameSize) * k;
    std::vector<tTap> out(static_cast<size_t>(shownSize));
    for (int d = 0; d < shownSize; ++d) {
        const double u = (d + 0.5) * upscaled / shownSize - 0.5;
        double whole = std::floor(u);
        double fraction = u - whole;
        int i0 = static_cast<int>(whole), i1 = i0 + 1;
        if (i0 < 0) i0 = 0, fraction = 0;
        if (i1 > frameSize * k - 1) i1 = frameSize * k - 1;
        tTap t{i0 / k, i1 / k, static_cast<int>(std::lround(fraction * 256))};
        if (t.first == t.second) t.weight = 0;
        out[static_cast<size_t>(d)] = t;
    }
    return out;
}

bool cWindowScale::toFrame(int wx, int wy, int& fx, int& fy) const {
    if (wx < x || wy < y || wx >= x + w || wy >= y + h) return false;
    // The frame pixel that the window pixel's centre falls in.
    fx = static_cast<int>((static_cast<int64_t>(wx - x) * 2 + 1) * frameW / (2 * static_cast<int64_t>(w)));
    fy = static_cast<int>((static_cast<int64_t>(wy - y) * 2 + 1) * frameH / (2 * static_cast<int64_t>(h)));
    return true;
}

void cWindowScale::toWindow(int fx, int fy, int& wx, int& wy) const {
    wx = x + static_cast<int>((static_cast<int64_t>(fx) * 2 + 1) * w / (2 * static_cast<int64_t>(frameW)));
    wy = y + static_cast<int>((static_cast<int64_t>(fy) * 2 + 1) * h / (2 * static_cast<int64_t>(frameH)));
}

bool cWindowScale::reach(const tArea& a, tArea& from, tArea& to) const {
    from = {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, frameW - 1), std::min(a.bottom, frameH - 1)};
    if (from.left > from.right || from.top > from.bottom) return false;
    if (!filtered) {
        to = {x + from.left * n, y + from.top * n, x + (from.right + 1) * n - 1, y + (from.bottom + 1) * n - 1};
        return true;
    }
    // The window columns and rows whose samples take from the area.
    auto span = [](const std::vector<tTap>& t, int lo, int hi, int& first, int& last) {
        first = -1;
        last = -2;
        for (int d = 0; d < static_cast<int>(t.size()); ++d) {
            const tTap& s = t[static_cast<size_t>(d)];
            const bool touches = (s.first >= lo && s.first <= hi) || (s.weight && s.second >= lo && s.second <= hi);
            if (!touches) continue;
            if (first < 0) first = d;
            last = d;
        }
    };
    int c0, c1, r0, r1;
    span(columns, from.left, from.right, c0, c1);
    span(rows, from.top, from.bottom, r0, r1);
    if (c0 < 0 || r0 < 0) return false;
    to = {x + c0, y + r0, x + c1, y + r1};
    return true;
}

namespace {

// The 5-6-5 picture's own colours.
inline uint16_t asItIs(uint16_t colour) { return colour; }

}  // namespace

tArea cWindowScale::draw(const uint16_t* frame, uint16_t* window, const tArea& a) const {
    return drawAs<uint16_t>(frame, reinterpret_cast<uint8_t*>(window), static_cast<size_t>(windowW) * sizeof(uint16_t),
                            a, asItIs);
}

void cWindowScale::drawAll(const uint16_t* frame, uint16_t* window) const {
    drawAllAs<uint16_t>(frame, reinterpret_cast<uint8_t*>(window), static_cast<size_t>(windowW) * sizeof(uint16_t),
                        asItIs);
}

}  // namespace platform

#include "platform/state_file.h"

namespace platform {

namespace {
constexpr const char* scalingFile = "scaling";
}

bool smoothScalingKept() {
    std::string text;
    return readStateFile(scalingFile, text, 64) && text == "smooth\n";
}

void keepSmoothScaling(bool smooth) { writeStateFile(scalingFile, smooth ? "smooth\n" : "pixel-perfect\n"); }

}  // namespace platform
