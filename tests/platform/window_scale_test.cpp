// The frame in a window of another size: where it stands, how each window
// pixel is drawn from it, and where the mouse lands, for each mode in windows
// smaller than it, of its size and of 1.6, 2 and 3 times it, pixel-perfect
// and smooth.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/window_scale.h"

namespace {

using platform::cWindowScale;

struct tScaleCase {
    int frameW, frameH;
    double factor;  // of the window against the mode
    bool smooth;
};

void PrintTo(const tScaleCase& c, std::ostream* os) {
    *os << c.frameW << "x" << c.frameH << " in a window " << c.factor << " times it, "
        << (c.smooth ? "smooth" : "pixel-perfect");
}

std::vector<tScaleCase> scaleCases() {
    std::vector<tScaleCase> cases;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}})
        for (double f : {0.75, 1.0, 1.6, 2.0, 3.0})
            for (bool smooth : {false, true}) cases.push_back({w, h, f, smooth});
    return cases;
}

// A frame whose every pixel differs from its neighbours.
std::vector<uint16_t> noisyFrame(int w, int h) {
    std::vector<uint16_t> frame(static_cast<size_t>(w) * h);
    std::mt19937 random(7);
    for (auto& p : frame) p = static_cast<uint16_t>(random() | 1);
    return frame;
}

class WindowScale : public testing::TestWithParam<tScaleCase> {};

TEST_P(WindowScale, PlacesTheFrameByTheRuleAndBlacksTheBorder) {
    const tScaleCase& c = GetParam();
    // A window a little wider than the factor gives, so that the border is
    // on both axes in some cases.
    const int ww = static_cast<int>(std::lround(c.frameW * c.factor)) + 30;
    const int wh = static_cast<int>(std::lround(c.frameH * c.factor));
    cWindowScale s;
    s.place(c.frameW, c.frameH, ww, wh, c.smooth);

    const bool smaller = ww < c.frameW || wh < c.frameH;
    EXPECT_EQ(s.smooth(), c.smooth || smaller);
    if (!s.smooth()) {
        const int n = std::min(ww / c.frameW, wh / c.frameH);
        EXPECT_EQ(s.multiple(), n);
        EXPECT_EQ(s.width(), c.frameW * n);
        EXPECT_EQ(s.height(), c.frameH * n);
    } else {
        // The largest size of the frame's aspect: it touches two sides.
        EXPECT_TRUE(s.width() == ww || s.height() == wh) << s.width() << " x " << s.height();
        EXPECT_LE(s.width(), ww);
        EXPECT_LE(s.height(), wh);
        EXPECT_NEAR(static_cast<double>(s.width()) / s.height(), static_cast<double>(c.frameW) / c.frameH, 0.01);
    }
    // Centred.
    EXPECT_LE(std::abs((ww - s.width()) - 2 * s.left()), 1);
    EXPECT_LE(std::abs((wh - s.height()) - 2 * s.top()), 1);

    const std::vector<uint16_t> frame = noisyFrame(c.frameW, c.frameH);
    std::vector<uint16_t> window(static_cast<size_t>(ww) * wh, 0xFFFF);
    s.drawAll(frame.data(), window.data());
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
            const bool inside = x >= s.left() && y >= s.top() && x < s.left() + s.width() && y < s.top() + s.height();
            const uint16_t p = window[static_cast<size_t>(y) * ww + x];
            if (!inside) {
                ASSERT_EQ(p, 0) << "border pixel " << x << "," << y;
            } else if (!s.smooth()) {
                // Each frame pixel a solid block of n x n.
                const int n = s.multiple();
                const int fx = (x - s.left()) / n, fy = (y - s.top()) / n;
                ASSERT_EQ(p, frame[static_cast<size_t>(fy) * c.frameW + fx]) << x << "," << y;
            }
        }
}

class SmoothWindowScale : public testing::TestWithParam<tScaleCase> {};

TEST_P(SmoothWindowScale, KeepsEveryColumnAndEdgesSharp) {
    const tScaleCase& c = GetParam();
    const int ww = static_cast<int>(std::lround(c.frameW * c.factor));
    const int wh = static_cast<int>(std::lround(c.frameH * c.factor));
    cWindowScale s;
    s.place(c.frameW, c.frameH, ww, wh, true);
    // One white column and one white row on black: they are seen in the
    // window however it is scaled, and at a whole multiple they are exactly
    // as wide as the multiple, with no blur beside them.
    for (int column : {0, 1, c.frameW / 2 + 1, c.frameW - 1}) {
        std::vector<uint16_t> frame(static_cast<size_t>(c.frameW) * c.frameH, 0);
        for (int y = 0; y < c.frameH; ++y) frame[static_cast<size_t>(y) * c.frameW + column] = 0xFFFF;
        std::vector<uint16_t> window(static_cast<size_t>(ww) * wh, 0);
        s.drawAll(frame.data(), window.data());
        const int row = s.top() + s.height() / 2;
        int lit = 0, brightest = 0, blurred = 0;
        for (int x = s.left(); x < s.left() + s.width(); ++x) {
            const int green = (window[static_cast<size_t>(row) * ww + x] >> 5) & 63;
            brightest = std::max(brightest, green);
            lit += green == 63;
            blurred += green > 0 && green < 63;
        }
        EXPECT_GE(brightest, 31) << "column " << column << " was dropped";
        if (c.factor == std::floor(c.factor)) {
            EXPECT_EQ(lit, static_cast<int>(c.factor)) << "column " << column;
            EXPECT_EQ(blurred, 0) << "column " << column;
        } else if (c.factor > 1) {
            // Sharp: at most one soft pixel on each side.
            EXPECT_GE(lit, static_cast<int>(c.factor) - 1) << "column " << column;
            EXPECT_LE(blurred, 2) << "column " << column;
        }
    }
}

TEST_P(WindowScale, MapsTheMouseBackToFramePixelsAndNotFromTheBorder) {
    const tScaleCase& c = GetParam();
    const int ww = static_cast<int>(std::lround(c.frameW * c.factor)) + 30;
    const int wh = static_cast<int>(std::lround(c.frameH * c.factor));
    cWindowScale s;
    s.place(c.frameW, c.frameH, ww, wh, c.smooth);
    int fx = -1, fy = -1;
    // The corners and the centre of the frame's rectangle.
    const int l = s.left(), t = s.top(), r = s.left() + s.width() - 1, b = s.top() + s.height() - 1;
    ASSERT_TRUE(s.toFrame(l, t, fx, fy));
    EXPECT_EQ(fx, 0);
    EXPECT_EQ(fy, 0);
    ASSERT_TRUE(s.toFrame(r, b, fx, fy));
    EXPECT_EQ(fx, c.frameW - 1);
    EXPECT_EQ(fy, c.frameH - 1);
    ASSERT_TRUE(s.toFrame(l + s.width() / 2, t + s.height() / 2, fx, fy));
    EXPECT_NEAR(fx, c.frameW / 2, 1);
    EXPECT_NEAR(fy, c.frameH / 2, 1);
    // Just outside: the border.
    EXPECT_FALSE(s.toFrame(l - 1, t, fx, fy));
    EXPECT_FALSE(s.toFrame(r + 1, b, fx, fy));
    EXPECT_FALSE(s.toFrame(l, b + 1, fx, fy));
    // A frame pixel's centre in the window maps back to it, where the window
    // gives each frame pixel one of its own.
    if (s.width() < c.frameW) return;
    for (auto [px, py] : {std::pair{0, 0}, std::pair{c.frameW - 1, c.frameH - 1}, std::pair{c.frameW / 3, c.frameH / 5}}) {
        int wx = 0, wy = 0;
        s.toWindow(px, py, wx, wy);
        ASSERT_TRUE(s.toFrame(wx, wy, fx, fy));
        EXPECT_EQ(fx, px);
        EXPECT_EQ(fy, py);
    }
}

TEST_P(WindowScale, ARectangleDrawsWhatTheWholeFrameWouldThere) {
    const tScaleCase& c = GetParam();
    const int ww = static_cast<int>(std::lround(c.frameW * c.factor));
    const int wh = static_cast<int>(std::lround(c.frameH * c.factor));
    cWindowScale s;
    s.place(c.frameW, c.frameH, ww, wh, c.smooth);
    std::vector<uint16_t> frame = noisyFrame(c.frameW, c.frameH);
    std::vector<uint16_t> window(static_cast<size_t>(ww) * wh, 0);
    s.drawAll(frame.data(), window.data());
    // Part of the frame changes; only that part is drawn again.
    const platform::tArea a{c.frameW / 3, c.frameH / 4, c.frameW / 3 + 40, c.frameH / 4 + 17};
    for (int y = a.top; y <= a.bottom; ++y)
        for (int x = a.left; x <= a.right; ++x) frame[static_cast<size_t>(y) * c.frameW + x] ^= 0x5555;
    const platform::tArea drawn = s.draw(frame.data(), window.data(), a);
    EXPECT_LE(drawn.left, drawn.right);
    std::vector<uint16_t> whole(static_cast<size_t>(ww) * wh, 0);
    s.drawAll(frame.data(), whole.data());
    EXPECT_EQ(window, whole);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowScale, testing::ValuesIn(scaleCases()));

std::vector<tScaleCase> smoothCases() {
    std::vector<tScaleCase> cases;
    for (const tScaleCase& c : scaleCases())
        if (c.smooth) cases.push_back(c);
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Sizes, SmoothWindowScale, testing::ValuesIn(smoothCases()));

}  // namespace
