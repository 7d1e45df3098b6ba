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

namespace {

// a and b, 5-6-5, mixed with b's weight out of 256.
inline uint16_t mix(uint16_t a, uint16_t b, int weight) {
    if (weight == 0 || a == b) return a;
    const int keep = 256 - weight;
    const int r = (((a >> 11) & 31) * keep + ((b >> 11) & 31) * weight + 128) >> 8;
    const int g = (((a >> 5) & 63) * keep + ((b >> 5) & 63) * weight + 128) >> 8;
    const int bl = ((a & 31) * keep + (b & 31) * weight + 128) >> 8;
    return static_cast<uint16_t>(r << 11 | g << 5 | bl);
}

}  // namespace

tArea cWindowScale::draw(const uint16_t* frame, uint16_t* window, const tArea& a) const {
    tArea out{0, 0, -1, -1};
    const int left = std::max(a.left, 0), right = std::min(a.right, frameW - 1);
    const int top = std::max(a.top, 0), bottom = std::min(a.bottom, frameH - 1);
    if (left > right || top > bottom) return out;
    if (!filtered) {
        for (int fy = top; fy <= bottom; ++fy) {
            uint16_t* row = window + static_cast<size_t>(y + fy * n) * windowW + x;
            const uint16_t* from = frame + static_cast<size_t>(fy) * frameW;
            for (int fx = left; fx <= right; ++fx) std::fill_n(row + fx * n, n, from[fx]);
            for (int k = 1; k < n; ++k)
                std::copy_n(row + left * n, (right - left + 1) * n, row + static_cast<size_t>(k) * windowW + left * n);
        }
        return {x + left * n, y + top * n, x + (right + 1) * n - 1, y + (bottom + 1) * n - 1};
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
    span(columns, left, right, c0, c1);
    span(rows, top, bottom, r0, r1);
    if (c0 < 0 || r0 < 0) return out;
    for (int dy = r0; dy <= r1; ++dy) {
        const tTap& ty = rows[static_cast<size_t>(dy)];
        const uint16_t* upper = frame + static_cast<size_t>(ty.first) * frameW;
        const uint16_t* lower = frame + static_cast<size_t>(ty.second) * frameW;
        uint16_t* row = window + static_cast<size_t>(y + dy) * windowW + x;
        for (int dx = c0; dx <= c1; ++dx) {
            const tTap& tx = columns[static_cast<size_t>(dx)];
            const uint16_t a0 = mix(upper[tx.first], upper[tx.second], tx.weight);
            const uint16_t b0 = mix(lower[tx.first], lower[tx.second], tx.weight);
            row[dx] = mix(a0, b0, ty.weight);
        }
    }
    return {x + c0, y + r0, x + c1, y + r1};
}

void cWindowScale::drawAll(const uint16_t* frame, uint16_t* window) const {
    std::fill_n(window, static_cast<size_t>(windowW) * windowH, uint16_t{0});
    draw(frame, window, {0, 0, frameW - 1, frameH - 1});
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
