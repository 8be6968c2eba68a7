// The filters of device/zt_z2i_sampler.h over a small grid of taps, with the
// rules of a tap source set per case: the exact values each rule gives, and
// that taps clamped into the surface never leave it.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/zt_z2i_sampler.h"

namespace {

using ztg2d::bicubicComponents;
using ztg2d::bilinearComponents;
using ztg2d::nearestTap;

ztg2dRectangle_st rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y1}}; }

// A width x height surface of two lanes, lane k of tap (x, y) at
// values[(y * width + x) * 2 + k]. Masks, saturation and shift are set per
// case; the compile-time rules by the template arguments. A tap outside the
// surface is not read: it is counted in `outside`.
template <bool ClampTaps, bool Truncate = false, bool KeepRowFraction = false>
struct GridTaps {
    const std::vector<uint32_t>& values;
    int w, h;
    uint32_t rowMaskValue = ~0u, maskValue = ~0u, saturationValue = 65535u, shift = 0u;
    mutable int outside = 0;

    using Value = uint32_t;
    using RowWeight = float;
    static constexpr int kLanes = 2;
    static constexpr bool kLaneLoop = false;
    static constexpr bool kClampTaps = ClampTaps;
    static constexpr bool kTruncate = Truncate;
    static constexpr bool kKeepRowFraction = KeepRowFraction;

    int lanes() const { return kLanes; }
    int width() const { return w; }
    int height() const { return h; }
    void fetch(uint32_t x, uint32_t y, uint32_t c[kLanes]) const {
        const bool inside = x < (uint32_t)w && y < (uint32_t)h;
        outside += inside ? 0 : 1;
        for (int k = 0; k < kLanes; ++k) c[k] = inside ? values[(y * (uint32_t)w + x) * 2 + (uint32_t)k] : 0u;
    }
    uint32_t rowMask() const { return rowMaskValue; }
    uint32_t mask() const { return maskValue; }
    uint32_t saturation(int) const { return saturationValue; }
    uint32_t wholeShift() const { return shift; }
};

// 3 x 2 taps: lane 0 1000, 3000, 9000 / 5000, 7000, 9000 (wider than 8
// bits), lane 1 a hundredth of that.
const std::vector<uint32_t> kTaps = {1000, 10, 3000, 30, 9000, 90, 5000, 50, 7000, 70, 9000, 90};

struct BilinearCase {
    const char* what;
    bool truncate;
    uint32_t rowMask, mask;
    ztg2dRectangle_st S;
    float x, y;
    uint32_t lane0, lane1;
};

TEST(Sampler, BilinearRulesGiveTheirExactValues) {
    const BilinearCase cases[] = {
        {"centre, no cut", false, ~0u, ~0u, rect(0, 0, 1, 1), 0.5f, 0.5f, 4000, 40},
        // Rows 2000 and 6000 cut to 208 and 112 before the second stage.
        {"rows cut to 8 bits", false, 0xFFu, ~0u, rect(0, 0, 1, 1), 0.5f, 0.5f, 160, 40},
        {"result cut to 8 bits", false, ~0u, 0xFFu, rect(0, 0, 1, 1), 0.5f, 0.5f, 4000 & 0xFFu, 40},
        // Position clamped to S's absolute right edge, 1: tap column 1 alone.
        {"beyond the right edge", false, ~0u, ~0u, rect(0, 0, 1, 1), 5.0f, 0.0f, 3000, 30},
        // Position clamped to 0: column 1 alone, not half of column 0.
        {"left of S", false, ~0u, ~0u, rect(1, 0, 1, 1), -0.5f, 0.0f, 3000, 30},
        // Column 1 is S's last: the right tap stays there, not column 2.
        {"right tap at S's last column", false, ~0u, ~0u, rect(1, 0, 1, 1), 0.5f, 0.0f, 3000, 30},
        // S starting left of the surface: 0.5 - 1 floors to column -1 (x1 0,
        // both clamped to 0), truncates to column 0 (x1 1).
        {"floor left of the surface", false, ~0u, ~0u, rect(-1, 0, 1, 1), 0.5f, 0.0f, 1000, 10},
        {"truncation left of the surface", true, ~0u, ~0u, rect(-1, 0, 1, 1), 0.5f, 0.0f, 2000, 20},
    };
    for (const BilinearCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t v[2] = {0, 0};
        if (c.truncate) {
            GridTaps<true, true> taps{kTaps, 3, 2, c.rowMask, c.mask};
            bilinearComponents(taps, c.S, c.x, c.y, v);
        } else {
            GridTaps<true, false> taps{kTaps, 3, 2, c.rowMask, c.mask};
            bilinearComponents(taps, c.S, c.x, c.y, v);
        }
        EXPECT_EQ(v[0], c.lane0);
        EXPECT_EQ(v[1], c.lane1);
    }
}

// 6 x 8 taps: lane 0 is 20 + 10 r + 4 c in row r and column c, lane 1 is 0
// in rows 0 to 2 and 255 below (a step that the bicubic weights overshoot
// on both sides).
std::vector<uint32_t> bicubicGrid() {
    std::vector<uint32_t> v;
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t c = 0; c < 6; ++c) {
            v.push_back(20u + 10u * r + 4u * c);
            v.push_back(r < 3 ? 0u : 255u);
        }
    return v;
}

struct BicubicCase {
    const char* what;
    bool keepRowFraction;
    uint32_t saturation, shift;
    float y;  // absolute row position
    uint32_t lane0, lane1;
};

// Column 2 at a whole position; rows around y. At fraction 0.5 the weights
// are -0.09375, 0.59375, 0.59375, -0.09375: exact in float, and so are the
// sums below. S starts at (1, 1): positions relative to it.
TEST(Sampler, BicubicRulesGiveTheirExactValues) {
    const BicubicCase cases[] = {
        {"whole position: the centre tap", false, 255, 0, 2.0f, 48, 0},
        // Row 0 drops its fraction (centre 1, row 1) unless it is kept
        // (centre 1, fraction 0.5: rows 0 to 3).
        {"border row, fraction dropped", false, 255, 0, 0.5f, 38, 0},
        {"border row, fraction kept", true, 255, 0, 0.5f, 43, 0},
        // Rows 0 to 3 of lane 1 sum to -23.90625: saturated to 0.
        {"below 0 saturates to 0", false, 255, 0, 1.5f, 43, 0},
        // Rows 2 to 5 of lane 1 sum to 278.90625.
        {"above the saturation", false, 255, 0, 3.5f, 63, 255},
        {"wider saturation", false, 65535, 0, 3.5f, 63, 278},
        {"whole sample shifted", false, 1023, 2, 3.5f, 63 >> 2, 278 >> 2},
    };
    const std::vector<uint32_t> grid = bicubicGrid();
    for (const BicubicCase& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t q[2] = {0, 0};
        if (c.keepRowFraction) {
            GridTaps<true, false, true> taps{grid, 6, 8, ~0u, ~0u, c.saturation, c.shift};
            bicubicComponents(taps, rect(1, 1, 5, 7), 1.0f, c.y - 1.0f, q);
        } else {
            GridTaps<true, false, false> taps{grid, 6, 8, ~0u, ~0u, c.saturation, c.shift};
            bicubicComponents(taps, rect(1, 1, 5, 7), 1.0f, c.y - 1.0f, q);
        }
        EXPECT_EQ(q[0], c.lane0);
        EXPECT_EQ(q[1], c.lane1);
    }
}

// The nearest tap: position clamped to [0, S's absolute far edge], made
// absolute, rounded with halves up, clamped into the surface.
TEST(Sampler, NearestTapClampsThePositionThenTheIndex) {
    struct Case {
        float x;
        uint32_t px;
    } const cases[] = {{-0.4f, 2}, {0.49f, 2}, {0.5f, 3}, {6.5f, 9}, {20.0f, 11}};
    const ztg2dRectangle_st S = rect(2, 1, 9, 8);
    for (const Case& c : cases) {
        uint32_t px = 0, py = 0;
        nearestTap(S, 12, 10, c.x, 0.0f, px, py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, 1u) << c.x;
    }
}

// With kClampTaps no filter reads outside the surface, whatever the
// rectangle and the position, down to a 1 x 1 surface. Without it the taps
// follow the rectangle (the perf blit's host keeps its rectangle inside).
TEST(Sampler, ClampedTapsStayInsideTheSurface) {
    const std::vector<uint32_t> grid(5 * 4 * 2, 7u);
    const int sizes[][2] = {{1, 1}, {2, 3}, {5, 4}};
    const ztg2dRectangle_st rects[] = {rect(0, 0, 0, 0), rect(-3, -2, 1, 1), rect(2, 1, 40, 30),
                                       rect(-100, -100, 100, 100)};
    const float positions[] = {-1e6f, -0.5f, 0.0f, 0.49f, 0.5f, 1.5f, 2.99f, 1e6f};
    for (const auto& size : sizes)
        for (const ztg2dRectangle_st& S : rects)
            for (float x : positions)
                for (float y : positions) {
                    SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]) + " at " +
                                 std::to_string(x) + ", " + std::to_string(y) + " in S from " +
                                 std::to_string(S.leftTop.x) + ", " + std::to_string(S.leftTop.y));
                    uint32_t v[2];
                    const GridTaps<true> taps{grid, size[0], size[1]};
                    bilinearComponents(taps, S, x, y, v);
                    bicubicComponents(taps, S, x, y, v);
                    EXPECT_EQ(taps.outside, 0);
                    uint32_t px = 0, py = 0;
                    nearestTap(S, size[0], size[1], x, y, px, py);
                    EXPECT_LT(px, (uint32_t)size[0]);
                    EXPECT_LT(py, (uint32_t)size[1]);
                }
    const GridTaps<false, true> unclamped{grid, 2, 2};
    uint32_t v[2];
    bilinearComponents(unclamped, rect(0, 0, 5, 5), 4.0f, 0.0f, v);
    EXPECT_GT(unclamped.outside, 0);
}

}  // namespace
