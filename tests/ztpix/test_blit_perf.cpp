// The perf blit: I420 scaled by its own nearest, bilinear and bicubic filters
// into packed RGBA8888, RGB888Planar or I420, written from the first byte of
// the destination planes. Each kernel is compared byte for byte with a plain
// loop over the filter and output formulas written here; sources are exactly
// sized (no guard, no padding unless a case says so), so AddressSanitizer
// sees any read past a plane, and destinations are compared whole, guards
// and padding included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "guarded_allocation.h"
#include "surface_over.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_perf.h"
#include "ztpix_log_capture.h"

namespace {

using zttest::rect;
using zttest::TestSurface;
using ztpixtest::SurfaceOver;

constexpr size_t kGuard = 64;
constexpr uint8_t kUnwritten = 0x5A;

ztg2dSurfFilterBlitParamDesc perfRecord(ztg2dRectangle src, ztg2dRectangle dst, ztg2dFilterBlitType filter,
                                        ztg2dRectangle sub) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = src;
    p.dstRectangle = dst;
    p.dstSubRectangle = sub;
    // Ignored by the perf blit: values that would change a generic blit.
    p.blend = ztg2dBlendSrcOver;
    p.rotation = ztg2dRotationRight90Degree;
    p.colorstd = ztg2dColorStdBT601FullRange;
    p.filterType = filter;
    return p;
}
ztg2dSurfFilterBlitParamDesc perfRecord(ztg2dRectangle src, ztg2dRectangle dst, ztg2dFilterBlitType filter) {
    return perfRecord(src, dst, filter, dst);
}

ztError_t perfBlit(TestSurface& dst, TestSurface& src, ztg2dSurfFilterBlitParamDesc& p) {
    return ztSurfaceFilterBlitPerf(dst.handle(), src.handle(), &p, nullptr);
}

// An exactly sized I420 source (pad bytes of padding per row, no guard).
std::unique_ptr<TestSurface> i420Source(int w, int h, int pad = 0) {
    return std::make_unique<TestSurface>(ztg2dFormatI420, w, h, pad, 0);
}

// Sample c (Y, U, V) of luma position (x, y) of an I420 surface.
uint8_t& sampleAt(TestSurface& s, int c, int x, int y) {
    return c == 0 ? s.row(0, y)[x] : s.row(c, y >> 1)[x >> 1];
}

void fillRandom(TestSurface& s, unsigned seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < s.planeBytes(p); ++i) s.data(p)[i] = (uint8_t)rng();
}

// ---------------------------------------------------------------------------
// Reference: the filters and the outputs as plain loops.
// ---------------------------------------------------------------------------

struct Yuv {
    int c[3];
};

int clampTo(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// BT.601 limited range, 8-bit integer formula.
void limitedRGB(const Yuv& s, uint8_t rgb[3]) {
    const int c = (int)(((uint32_t)s.c[0] * 4882229u) >> 16) - 1160;
    const int u = s.c[1] - 128, v = s.c[2] - 128;
    rgb[0] = (uint8_t)clampTo((c + 102 * v) >> 6, 0, 255);
    rgb[1] = (uint8_t)clampTo((c - 25 * u - 52 * v) >> 6, 0, 255);
    rgb[2] = (uint8_t)clampTo((c + 128 * u) >> 6, 0, 255);
}

struct Scale {
    float sx, sy;
};

Yuv refNearest(TestSurface& s, const ztg2dRectangle& sr, Scale k, int dx, int dy) {
    const float fx = k.sx * (float)(unsigned)dx + (k.sx - 1.0f) * 0.5f;
    const float fy = k.sy * (float)(unsigned)dy + (k.sy - 1.0f) * 0.5f;
    const int x = clampTo((int)std::round(fx + (float)sr.leftTop.x), sr.leftTop.x, sr.rightDown.x);
    const int y = clampTo((int)std::round(fy + (float)sr.leftTop.y), sr.leftTop.y, sr.rightDown.y);
    Yuv out;
    for (int c = 0; c < 3; ++c) out.c[c] = sampleAt(s, c, x, y);
    return out;
}

// At (fx, fy) relative to the top-left of sr.
Yuv refBilinearAt(TestSurface& s, const ztg2dRectangle& sr, float fx, float fy) {
    fx = std::min(std::max(fx, 0.0f), (float)sr.rightDown.x);
    fy = std::min(std::max(fy, 0.0f), (float)sr.rightDown.y);
    const int x0 = (int)std::floor(fx + (float)sr.leftTop.x);
    const int x1 = sr.rightDown.x > x0 ? x0 + 1 : sr.rightDown.x;
    const int y0 = (int)std::floor(fy + (float)sr.leftTop.y);
    const int y1 = sr.rightDown.y > y0 ? y0 + 1 : sr.rightDown.y;
    const float ax = fx - std::floor(fx), bx = 1.0f - ax;
    const float ay = fy - std::floor(fy), by = 1.0f - ay;
    Yuv out;
    for (int c = 0; c < 3; ++c) {
        const uint8_t top = (uint8_t)(int)(bx * sampleAt(s, c, x0, y0) + ax * sampleAt(s, c, x1, y0));
        const uint8_t bottom = (uint8_t)(int)(bx * sampleAt(s, c, x0, y1) + ax * sampleAt(s, c, x1, y1));
        out.c[c] = (uint8_t)(int)(by * top + ay * bottom);
    }
    return out;
}

Yuv refBilinear(TestSurface& s, const ztg2dRectangle& sr, Scale k, int dx, int dy) {
    return refBilinearAt(s, sr, ((float)dx + 0.5f) * k.sx - 0.5f, ((float)dy + 0.5f) * k.sy - 0.5f);
}

template <typename T>
void keysWeights(T t, float w[4]) {
    const T u = t + 1;
    w[0] = (float)(((T(-0.75) * u + T(3.75)) * u - 6) * u + 3);
    w[1] = (float)((T(1.25) * t - T(2.25)) * t * t + 1);
    const T s = 1 - t;
    w[2] = (float)((T(1.25) * s - T(2.25)) * s * s + 1);
    w[3] = 1.0f - w[0] - w[1] - w[2];
}

// At (fx, fy) relative to the top-left of sr.
Yuv refBicubicAt(TestSurface& s, const ztg2dRectangle& sr, float fx, float fy) {
    const int W = s.width(), H = s.height();
    const float X = (float)sr.leftTop.x + fx;
    const float Y = (float)sr.leftTop.y + fy;
    int ix = (int)std::floor(X);
    float tx = X - (float)ix;
    if (!(0 < ix && ix < W - 3)) tx = 0.0f;
    ix = clampTo(ix, 1, W - 3);
    int iy = (int)std::floor(Y);
    const float ty = Y - (float)iy;
    iy = clampTo(iy, 1, H - 3);
    float wx[4], wy[4];
    keysWeights<float>(tx, wx);
    keysWeights<double>((double)ty, wy);
    Yuv out;
    for (int c = 0; c < 3; ++c) {
        float v = 0.0f;
        for (int j = 0; j < 4; ++j) {
            float col = 0.0f;
            for (int i = 0; i < 4; ++i) col = col + wy[i] * (float)sampleAt(s, c, ix - 1 + j, iy - 1 + i);
            v = v + wx[j] * col;
        }
        out.c[c] = (int)std::min(std::max(v, 0.0f), 255.0f);
    }
    return out;
}

Yuv refBicubic(TestSurface& s, const ztg2dRectangle& sr, Scale k, int dx, int dy) {
    return refBicubicAt(s, sr, k.sx * (float)(unsigned)dx + (k.sx - 1.0f) * 0.5f,
                        k.sy * (float)(unsigned)dy + (k.sy - 1.0f) * 0.5f);
}

Yuv refSample(ztg2dFilterBlitType f, TestSurface& s, const ztg2dRectangle& sr, Scale k, int dx, int dy) {
    switch (f) {
        case FILTER_BLIT_NEAREST: return refNearest(s, sr, k, dx, dy);
        case FILTER_BLIT_BILINEAR: return refBilinear(s, sr, k, dx, dy);
        default: return refBicubic(s, sr, k, dx, dy);
    }
}

// The destination's planes (as TestSurface::snapshot gives them, guards
// included) after a perf blit of sr into a dw x dh output.
std::vector<std::vector<uint8_t>> expectedPlanes(TestSurface& dst, TestSurface& src, const ztg2dRectangle& sr,
                                                 int dw, int dh, ztg2dFilterBlitType f, size_t guard) {
    auto out = dst.snapshot();
    const Scale k{(float)(sr.rightDown.x + 1 - sr.leftTop.x) / (float)dw,
                  (float)(sr.rightDown.y + 1 - sr.leftTop.y) / (float)dh};
    for (int dy = 0; dy < dh; ++dy)
        for (int dx = 0; dx < dw; ++dx) {
            const Yuv v = refSample(f, src, sr, k, dx, dy);
            const size_t t = (size_t)dy * dw + dx;
            uint8_t rgb[3];
            limitedRGB(v, rgb);
            switch (dst.format()) {
                case ztg2dFormatRGBA8888:
                    for (int b = 0; b < 3; ++b) out[0][guard + 4 * t + b] = rgb[b];
                    out[0][guard + 4 * t + 3] = 0xFF;
                    break;
                case ztg2dFormatRGB888Planar:
                    for (int p = 0; p < 3; ++p) out[p][guard + t] = rgb[p];
                    break;
                default:
                    out[0][guard + (size_t)dy * dst.stride(0) + dx] = (uint8_t)v.c[0];
                    if (dx % 2 == 0 && dy % 2 == 0)
                        for (int p = 1; p < 3; ++p)
                            out[p][guard + (size_t)(dy / 2) * dst.stride(p) + dx / 2] = (uint8_t)v.c[p];
            }
        }
    return out;
}

const char* filterName(ztg2dFilterBlitType f) {
    return f == FILTER_BLIT_NEAREST ? "nearest" : f == FILTER_BLIT_BILINEAR ? "bilinear" : "bicubic";
}

constexpr ztg2dFilterBlitType kFilters[] = {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR, FILTER_BLIT_BICUBIC};
constexpr ztg2dFormat kOutputs[] = {ztg2dFormatRGBA8888, ztg2dFormatRGB888Planar, ztg2dFormatI420};

// ---------------------------------------------------------------------------

TEST(BlitPerf, EveryKernelMatchesThePlainLoops) {
    struct Case {
        const char* what;
        int sw, sh, pad;     // source surface and its row padding
        ztg2dRectangle sr;
        int dwSurf, dhSurf;  // destination surface
        ztg2dRectangle dst, sub;
        int dw, dh;          // size of their intersection
    } cases[] = {
        {"downscale to odd sizes", 16, 12, 0, rect(0, 0, 15, 11), 8, 6, rect(0, 0, 6, 4), rect(0, 0, 6, 4), 7, 5},
        {"upscale of an inner rectangle, output rectangle not at the origin", 10, 8, 3, rect(1, 2, 8, 6), 20, 16,
         rect(3, 4, 19, 14), rect(3, 4, 19, 14), 17, 11},
        {"uneven ratios, output smaller than the destination", 32, 32, 1, rect(5, 3, 20, 30), 14, 42,
         rect(0, 0, 10, 39), rect(0, 0, 12, 40), 11, 40},
        {"same size", 8, 8, 0, rect(0, 0, 7, 7), 8, 8, rect(0, 0, 7, 7), rect(0, 0, 7, 7), 8, 8},
        {"rectangle at the far corner of the source", 10, 10, 0, rect(6, 6, 9, 9), 10, 10, rect(0, 0, 8, 8),
         rect(0, 0, 8, 8), 9, 9},
        {"one column of overlap gives a one-pixel-wide output", 12, 12, 0, rect(0, 0, 11, 11), 6, 12,
         rect(0, 0, 10, 10), rect(10, 0, 20, 10), 1, 11},
        // Over 1024 work items: a run in parallel blocks, which split rows
        // (and row pairs sharing I420 chroma) between them.
        {"several blocks, odd output", 64, 60, 2, rect(3, 1, 62, 58), 48, 48, rect(0, 0, 46, 46),
         rect(0, 0, 46, 46), 47, 47},
        {"one row of overlap gives a one-pixel-high output", 12, 12, 0, rect(2, 2, 9, 9), 12, 6,
         rect(0, 0, 10, 10), rect(0, 10, 10, 20), 11, 1},
    };
    for (const Case& c : cases)
        for (ztg2dFormat out : kOutputs)
            for (ztg2dFilterBlitType f : kFilters) {
                SCOPED_TRACE(std::string(c.what) + ", output format " + std::to_string(out) + ", " + filterName(f));
                auto src = i420Source(c.sw, c.sh, c.pad);
                fillRandom(*src, 1234u + (unsigned)c.sw);
                TestSurface dst(out, c.dwSurf, c.dhSurf, 4, kGuard, kUnwritten);
                auto p = perfRecord(c.sr, c.dst, f, c.sub);
                const auto srcBefore = src->snapshot();
                const auto expected = expectedPlanes(dst, *src, c.sr, c.dw, c.dh, f, kGuard);
                ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
                EXPECT_TRUE(dst.snapshot() == expected);
                EXPECT_TRUE(src->snapshot() == srcBefore);
            }
}

TEST(BlitPerf, ScalerFunctionsPackTheFilteredYuv) {
    // The two device functions (plain functions here) at positions relative
    // to the rectangle, inside it and beyond its edges: Y << 16 | U << 8 | V
    // of the filters above.
    auto src = i420Source(12, 10);
    fillRandom(*src, 99u);
    const ztg2dRectangle sr = rect(2, 1, 9, 8);
    const float positions[][2] = {{0.0f, 0.0f}, {1.25f, 3.5f}, {6.75f, 7.9f}, {-0.4f, 2.2f}, {9.5f, -0.3f}};
    for (const auto& pos : positions) {
        SCOPED_TRACE(std::to_string(pos[0]) + ", " + std::to_string(pos[1]));
        const auto pack = [](const Yuv& v) { return (uint32_t)(v.c[0] << 16 | v.c[1] << 8 | v.c[2]); };
        const uint32_t bil = ztg2d::BilinearScalerPref(src->data(0), src->data(1), src->data(2),
                                                       (uint32_t)src->stride(0), (uint32_t)src->stride(1),
                                                       (uint32_t)src->stride(2), 12, 10, pos[0], pos[1], sr);
        const uint32_t cub = ztg2d::BicubicScalerPref(src->data(0), src->data(1), src->data(2),
                                                      (uint32_t)src->stride(0), (uint32_t)src->stride(1),
                                                      (uint32_t)src->stride(2), 12, 10, pos[0], pos[1], sr);
        EXPECT_EQ(bil, pack(refBilinearAt(*src, sr, pos[0], pos[1])));
        EXPECT_EQ(cub, pack(refBicubicAt(*src, sr, pos[0], pos[1])));
    }
}

TEST(BlitPerf, NearestDoublingRepeatsEveryColumnAndRow) {
    // 4 x 4 to 8 x 8: output column dx takes source column round(dx / 2 -
    // 0.25), that is 0, 0, 1, 1, 2, 2, 3, 3; rows likewise.
    const int kSource[8] = {0, 0, 1, 1, 2, 2, 3, 3};
    auto src = i420Source(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src->row(0, y)[x] = (uint8_t)(20 + 10 * (4 * y + x));
    for (int p = 1; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), 128);
    TestSurface dst(ztg2dFormatRGBA8888, 8, 8, 0, kGuard, kUnwritten);
    auto p = perfRecord(rect(0, 0, 3, 3), rect(0, 0, 7, 7), FILTER_BLIT_NEAREST);
    ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
    for (int dy = 0; dy < 8; ++dy)
        for (int dx = 0; dx < 8; ++dx) {
            uint8_t rgb[3];
            limitedRGB(Yuv{{20 + 10 * (4 * kSource[dy] + kSource[dx]), 128, 128}}, rgb);
            const uint8_t* px = dst.row(0, dy) + 4 * dx;
            EXPECT_EQ(px[0], rgb[0]) << dx << "," << dy;
            EXPECT_EQ(px[1], rgb[1]) << dx << "," << dy;
            EXPECT_EQ(px[3], 0xFF);
        }
}

TEST(BlitPerf, LimitedRangeColoursInBothRgbOutputs) {
    // Same-size blits: every filter takes the source sample unchanged.
    struct Case {
        uint8_t y, u, v;
        uint8_t r, g, b;
    } cases[] = {
        {235, 128, 128, 0xFF, 0xFF, 0xFF},
        {16, 128, 128, 0x00, 0x00, 0x00},
        {81, 90, 240, 254, 0, 0},  // U and V in their planes: a red
    };
    for (const Case& c : cases)
        for (ztg2dFilterBlitType f : kFilters) {
            SCOPED_TRACE(std::string(filterName(f)) + " Y " + std::to_string(c.y));
            auto src = i420Source(8, 8);
            const uint8_t yuv[3] = {c.y, c.u, c.v};
            for (int p = 0; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), yuv[p]);
            TestSurface rgba(ztg2dFormatRGBA8888, 8, 8, 0, kGuard, kUnwritten);
            TestSurface planar(ztg2dFormatRGB888Planar, 8, 8, 0, kGuard, kUnwritten);
            auto p = perfRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), f);
            ASSERT_EQ(perfBlit(rgba, *src, p), ztSuccess);
            ASSERT_EQ(perfBlit(planar, *src, p), ztSuccess);
            for (int i = 0; i < 64; ++i) {
                const uint8_t* px = rgba.data(0) + 4 * i;
                ASSERT_EQ((px[0] << 24) | (px[1] << 16) | (px[2] << 8) | px[3],
                          (c.r << 24) | (c.g << 16) | (c.b << 8) | 0xFF)
                    << "pixel " << i;
                ASSERT_EQ(planar.data(0)[i], c.r);
                ASSERT_EQ(planar.data(1)[i], c.g);
                ASSERT_EQ(planar.data(2)[i], c.b);
            }
        }
}

TEST(BlitPerf, OutputStartsAtTheFirstByteWithoutPadding) {
    // A 64 x 64 rectangle at (100, 100) of a 1920 x 1080 destination fills
    // exactly the first 64 x 64 x 4 bytes of its plane.
    auto src = i420Source(64, 64);
    std::fill(src->data(0), src->data(0) + src->planeBytes(0), 235);
    for (int p = 1; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), 128);
    TestSurface dst(ztg2dFormatRGBA8888, 1920, 1080, 0, kGuard, kUnwritten);
    auto p = perfRecord(rect(0, 0, 63, 63), rect(100, 100, 163, 163), FILTER_BLIT_BILINEAR);
    ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
    const uint8_t* plane = dst.data(0);
    EXPECT_EQ(std::count(plane, plane + 16384, 0xFF), 16384);
    EXPECT_EQ(std::count(plane + 16384, plane + dst.planeBytes(0), kUnwritten), (long)(dst.planeBytes(0) - 16384));
    EXPECT_TRUE(dst.guardsIntact());
}

TEST(BlitPerf, BicubicKeepsTheRowFractionAndDropsTheColumnOneAtTheBorder) {
    // A 2x upscale of the top-left 8 x 8 pixels: output (0, 0) maps to
    // (-0.25, -0.25). The column is clamped to 1 with its fraction dropped:
    // exactly source column 1. The row is clamped to 1 with the fraction
    // 0.75 kept: rows 0 to 3 weighted -0.03515625, 0.26171875, 0.87890625,
    // -0.10546875.
    struct Case {
        const char* what;
        bool byColumn;
        uint8_t values[4];  // of columns (or rows) 0 to 3
        uint8_t expected;
    } cases[] = {
        {"columns differ", true, {10, 77, 200, 40}, 77},
        {"rows differ", false, {10, 20, 200, 40}, 176},  // 176.4453125
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = i420Source(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) src->row(0, y)[x] = c.values[std::min(c.byColumn ? x : y, 3)];
        for (int p = 1; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), 128);
        TestSurface dst(ztg2dFormatI420, 16, 16, 0, kGuard, kUnwritten);
        auto p = perfRecord(rect(0, 0, 7, 7), rect(0, 0, 15, 15), FILTER_BLIT_BICUBIC);
        ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
        EXPECT_EQ(dst.row(0, 0)[0], c.expected);
        EXPECT_EQ(dst.row(1, 0)[0], 128);
        EXPECT_EQ(dst.row(2, 0)[0], 128);
    }
}

TEST(BlitPerf, BicubicOvershootIsClamped) {
    // A hard edge from 0 to 255 upscaled: the cubic rings below 0 and above
    // 255 beside the edge, which must saturate rather than wrap.
    auto src = i420Source(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) src->row(0, y)[x] = x < 8 ? 0 : 255;
    for (int p = 1; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), 128);
    TestSurface dst(ztg2dFormatI420, 48, 4, 0, kGuard, kUnwritten);
    auto p = perfRecord(rect(0, 0, 15, 3), rect(0, 0, 47, 3), FILTER_BLIT_BICUBIC);
    ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
    const uint8_t* row = dst.row(0, 1);
    // Left of the edge the values never rise before it; right of it they
    // never fall after it: a wrapped overshoot would show as a jump.
    for (int x = 0; x < 23; ++x) EXPECT_EQ(row[x], 0) << x;
    EXPECT_GT(row[23], 0);
    EXPECT_LT(row[24], 255);
    for (int x = 25; x < 48; ++x) EXPECT_EQ(row[x], 255) << x;
    EXPECT_TRUE(dst.snapshot() == expectedPlanes(dst, *src, p.srcRectangle, 48, 4, FILTER_BLIT_BICUBIC, kGuard));
}

TEST(BlitPerf, I420ChromaComesFromTheEvenWorkItemOnly) {
    // A quarter-size nearest blit: output (dx, dy) samples luma position
    // (4 dx + 2, 4 dy + 2), so output chroma (i, j), written by the work item
    // of (2 i, 2 j), is source chroma (4 i + 1, 4 j + 1). Odd widths and
    // heights end in a chroma sample of their own that nothing else writes.
    struct Case {
        int dw, dh;
    } cases[] = {{7, 5}, {7, 4}, {6, 5}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dw) + " x " + std::to_string(c.dh));
        auto src = i420Source(4 * c.dw, 4 * c.dh);
        for (int y = 0; y < 4 * c.dh; ++y)
            for (int x = 0; x < 4 * c.dw; ++x) {
                sampleAt(*src, 0, x, y) = (uint8_t)(x + y);
                sampleAt(*src, 1, x, y) = (uint8_t)(3 * (x / 2) + 7 * (y / 2));
                sampleAt(*src, 2, x, y) = (uint8_t)(200 - 3 * (x / 2) - 7 * (y / 2));
            }
        TestSurface dst(ztg2dFormatI420, 8, 6, 2, kGuard, kUnwritten);
        auto p = perfRecord(rect(0, 0, 4 * c.dw - 1, 4 * c.dh - 1), rect(0, 0, c.dw - 1, c.dh - 1),
                            FILTER_BLIT_NEAREST);
        ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) {
                const bool written = i < (c.dw + 1) / 2 && j < (c.dh + 1) / 2;
                const int u = 3 * (4 * i + 1) + 7 * (4 * j + 1);
                EXPECT_EQ(dst.row(1, j)[i], written ? u : kUnwritten) << i << "," << j;
                EXPECT_EQ(dst.row(2, j)[i], written ? 200 - u : kUnwritten) << i << "," << j;
            }
        EXPECT_TRUE(dst.snapshot() == expectedPlanes(dst, *src, p.srcRectangle, c.dw, c.dh, FILTER_BLIT_NEAREST, kGuard));
    }
}

TEST(BlitPerf, UnsupportedRequestsSucceedAndLeaveTheDestination) {
    struct Case {
        const char* what;
        ztg2dFormat src, dst;
        int filter;
    } cases[] = {
        {"NV12 source", ztg2dFormatNV12, ztg2dFormatRGBA8888, FILTER_BLIT_BILINEAR},
        {"YV12 source", ztg2dFormatYV12, ztg2dFormatRGBA8888, FILTER_BLIT_NEAREST},
        {"NV12 destination", ztg2dFormatI420, ztg2dFormatNV12, FILTER_BLIT_BILINEAR},
        {"BGRA8888 destination", ztg2dFormatI420, ztg2dFormatBGRA8888, FILTER_BLIT_BICUBIC},
        {"linear filter", ztg2dFormatI420, ztg2dFormatRGBA8888, FILTER_BLIT_LINEAR},
        {"filter out of range", ztg2dFormatI420, ztg2dFormatI420, 7},
        {"negative filter", ztg2dFormatI420, ztg2dFormatRGB888Planar, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSurface src(c.src, 8, 8, 0, 0, 100);
        TestSurface dst(c.dst, 8, 8, 4, kGuard, kUnwritten);
        auto p = perfRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), (ztg2dFilterBlitType)c.filter);
        const auto before = dst.snapshot();
        ztpixtest::LogCapture log;
        EXPECT_EQ(perfBlit(dst, src, p), ztSuccess);
        EXPECT_TRUE(dst.snapshot() == before);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(BlitPerf, RefusedRequestsWriteNothing) {
    // Every refusal reaches the caller as ztErrorInvalidValue and leaves the
    // destination as it was, and says why in one warn line.
    struct Case {
        const char* what;
        int sw, sh;
        ztg2dRectangle sr, dst, sub;
        int filter;
        const char* message;
    } cases[] = {
        {"rectangles without overlap", 8, 8, rect(0, 0, 7, 7), rect(0, 0, 99, 99), rect(200, 200, 299, 299),
         FILTER_BLIT_BILINEAR,
         "dstRectangle (0,0)-(99,99) and dstSubRectangle (200,200)-(299,299) have no pixel in common\n"},
        {"output wider than the destination", 8, 8, rect(0, 0, 7, 7), rect(0, 0, 16, 7), rect(0, 0, 16, 7),
         FILTER_BLIT_NEAREST, "destination rectangle of 17x8 is larger than the 16x16 destination\n"},
        {"output taller than the destination", 8, 8, rect(0, 0, 7, 7), rect(5, 5, 9, 21), rect(5, 5, 9, 21),
         FILTER_BLIT_BILINEAR, "destination rectangle of 5x17 is larger than the 16x16 destination\n"},
        {"inverted source rectangle", 8, 8, rect(5, 2, 4, 6), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_NEAREST, "source rectangle (5,2)-(4,6) is empty or not inside the 8x8 source\n"},
        {"source left of the surface", 8, 8, rect(-1, 0, 3, 3), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_BILINEAR, "source rectangle (-1,0)-(3,3) is empty or not inside the 8x8 source\n"},
        {"source above the surface", 8, 8, rect(0, -2, 3, 3), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_BICUBIC, "source rectangle (0,-2)-(3,3) is empty or not inside the 8x8 source\n"},
        {"source past the right edge", 8, 8, rect(0, 0, 8, 7), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_NEAREST, "source rectangle (0,0)-(8,7) is empty or not inside the 8x8 source\n"},
        {"source past the bottom edge", 8, 8, rect(0, 4, 7, 8), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_BILINEAR, "source rectangle (0,4)-(7,8) is empty or not inside the 8x8 source\n"},
        {"bicubic on a source narrower than 4", 2, 8, rect(0, 0, 1, 7), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_BICUBIC, "source of 2x8 is smaller than the 4x4 the bicubic filter needs\n"},
        {"bicubic on a source lower than 4", 8, 2, rect(0, 0, 7, 1), rect(0, 0, 7, 7), rect(0, 0, 7, 7),
         FILTER_BLIT_BICUBIC, "source of 8x2 is smaller than the 4x4 the bicubic filter needs\n"},
    };
    for (const Case& c : cases)
        for (ztg2dFormat out : kOutputs) {
            SCOPED_TRACE(std::string(c.what) + ", output format " + std::to_string(out));
            auto src = i420Source(c.sw, c.sh);
            fillRandom(*src, 7u);
            TestSurface dst(out, 16, 16, 4, kGuard, kUnwritten);
            auto p = perfRecord(c.sr, c.dst, (ztg2dFilterBlitType)c.filter, c.sub);
            const auto before = dst.snapshot();
            ztpixtest::LogCapture log;
            EXPECT_EQ(perfBlit(dst, *src, p), ztErrorInvalidValue);
            const std::vector<ztpixtest::LogLine> said = {{ztlog::ztLevel_enum::warn, c.message}};
            EXPECT_EQ(log.lines(), said);
            EXPECT_EQ(ztSurfaceFilterBlitPerfAsync(dst.handle(), src->handle(), &p, nullptr), ztErrorInvalidValue);
            ztDeviceSynchronize();
            EXPECT_TRUE(dst.snapshot() == before);
        }
}

TEST(BlitPerf, SmallSourcesServeNearestAndBilinear) {
    // Only the bicubic filter needs 4 x 4 source pixels; the others read
    // inside the source rectangle, down to a single pixel.
    auto src = i420Source(2, 2);
    fillRandom(*src, 3u);
    for (ztg2dFilterBlitType f : {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR}) {
        TestSurface dst(ztg2dFormatRGB888Planar, 5, 3, 0, kGuard, kUnwritten);
        auto p = perfRecord(rect(1, 1, 1, 1), rect(0, 0, 4, 2), f);
        const auto expected = expectedPlanes(dst, *src, p.srcRectangle, 5, 3, f, kGuard);
        ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
        EXPECT_TRUE(dst.snapshot() == expected) << filterName(f);
    }
}

TEST(BlitPerf, NearestNeverStepsPastTheSourceRectangle) {
    // One source column (row) spread over 8192 output pixels, far from the
    // origin: sx = 1 / 8192 and the last positions, 8191 + 0.4999..., round
    // in float to 8191.5 and then to 8192, one past the rectangle. The pixel
    // past it is black, the rectangle white: every output must be white.
    struct Case {
        const char* what;
        int sw, sh;
        ztg2dRectangle sr;
        int dw, dh;
    } cases[] = {
        {"last column", 8194, 2, rect(8191, 0, 8191, 1), 8192, 2},
        {"last row", 2, 8194, rect(0, 8191, 1, 8191), 2, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto src = i420Source(c.sw, c.sh);
        std::fill(src->data(0), src->data(0) + src->planeBytes(0), 16);
        for (int y = c.sr.leftTop.y; y <= c.sr.rightDown.y; ++y)
            for (int x = c.sr.leftTop.x; x <= c.sr.rightDown.x; ++x) src->row(0, y)[x] = 235;
        for (int p = 1; p < 3; ++p) std::fill(src->data(p), src->data(p) + src->planeBytes(p), 128);
        TestSurface dst(ztg2dFormatRGBA8888, c.dw, c.dh, 0, kGuard, kUnwritten);
        auto p = perfRecord(c.sr, rect(0, 0, c.dw - 1, c.dh - 1), FILTER_BLIT_NEAREST);
        ASSERT_EQ(perfBlit(dst, *src, p), ztSuccess);
        const size_t bytes = (size_t)c.dw * c.dh * 4;
        EXPECT_EQ(std::count(dst.data(0), dst.data(0) + bytes, 0xFF), (long)bytes);
    }
}

TEST(BlitPerf, RefusesDestinationsThatShareBytesWithTheSourceOrThemselves) {
    // Work items would read bytes that others write, or two would write one
    // byte: ztErrorInvalidValue, nothing written.
    auto src = i420Source(16, 16);
    fillRandom(*src, 21u);
    TestSurface spare(ztg2dFormatRGB888Planar, 16, 16, 0, kGuard, kUnwritten);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<SurfaceOver>()> dest;  // null: the source itself
        ztg2dRectangle out;
        const char* message;
    };
    const Case cases[] = {
        {"the source itself, halved", nullptr, rect(0, 0, 7, 7), "destination plane 0 row 0 and source plane 0 row 0 share bytes\n"},
        {"RGBA8888 over the source's U plane", [&] {
             return std::make_unique<SurfaceOver>(ztg2dFormatRGBA8888, 2, 2,
                                                  ztpixtest::PlaneList{
                                                      {src->data(1) + 8, 8}});
         },
         rect(0, 0, 1, 1), "destination plane 0 row 0 and source plane 1 row 1 share bytes\n"},
        {"I420 whose V plane ends in the source's luma", [&] {
             return std::make_unique<SurfaceOver>(
                 ztg2dFormatI420, 4, 4,
                 ztpixtest::PlaneList{
                     {spare.data(0), 4}, {spare.data(1), 2}, {src->data(0) + 16 * 16 - 4, 2}});
         },
         rect(0, 0, 3, 3), "destination plane 2 row 0 and source plane 0 row 15 share bytes\n"},
        {"RGB888Planar whose planes 0 and 1 share bytes", [&] {
             return std::make_unique<SurfaceOver>(ztg2dFormatRGB888Planar, 4, 4,
                                                  ztpixtest::PlaneList{
                                                      {spare.data(0), 4}, {spare.data(0) + 15, 4}, {spare.data(2), 4}});
         },
         rect(0, 0, 3, 3), "destination plane 0 row 3 and destination plane 1 row 0 share bytes\n"},
    };
    for (const Case& c : cases)
        for (ztg2dFilterBlitType f : kFilters) {
            SCOPED_TRACE(std::string(c.what) + ", " + filterName(f));
            std::unique_ptr<SurfaceOver> over = c.dest ? c.dest() : nullptr;
            const ztg2dSurface_t dst = over ? over->handle : src->handle();
            const auto srcBefore = src->snapshot(), spareBefore = spare.snapshot();
            auto p = perfRecord(rect(0, 0, 15, 15), c.out, f);
            ztpixtest::LogCapture log;
            EXPECT_EQ(ztSurfaceFilterBlitPerf(dst, src->handle(), &p, nullptr), ztErrorInvalidValue);
            const std::vector<ztpixtest::LogLine> said = {{ztlog::ztLevel_enum::warn, c.message}};
            EXPECT_EQ(log.lines(), said);
            EXPECT_TRUE(src->snapshot() == srcBefore);
            EXPECT_TRUE(spare.snapshot() == spareBefore);
        }
}

// Source and destination planes side by side in the rows of one buffer
// share no byte: the blit is carried out, writes there what it writes into
// planes of their own, row for row, and changes no other byte.
TEST(BlitPerf, PlanesSideBySideInTheRowsOfOneBufferAreBlitted) {
    // Rows of 16 bytes: luma of the source, then of the destination; chroma
    // rows of source U, destination U, source V, destination V.
    const size_t srcAt[3] = {0, 128, 136}, dstAt[3] = {8, 132, 140}, rows[3] = {8, 4, 4}, rowBytes[3] = {8, 4, 4};
    // The destination laid out apart.
    const size_t apartAt[3] = {0, 64, 80}, apartStride[3] = {8, 4, 4};
    for (ztg2dFilterBlitType f : kFilters) {
        SCOPED_TRACE(filterName(f));
        std::mt19937 rng(31u), sameRng(31u);
        ztpixtest::GuardedAllocation shared(192, rng), copy(192, sameRng), apart(96, rng);
        const auto planesAt = [](ztpixtest::GuardedAllocation& m, const size_t at[3], const size_t stride[3]) {
            return std::make_unique<SurfaceOver>(
                ztg2dFormatI420, 8, 8,
                ztpixtest::PlaneList{{m.data() + at[0], static_cast<int32_t>(stride[0])},
                                     {m.data() + at[1], static_cast<int32_t>(stride[1])},
                                     {m.data() + at[2], static_cast<int32_t>(stride[2])}});
        };
        const size_t rowsOf16[3] = {16, 16, 16};
        auto src = planesAt(shared, srcAt, rowsOf16), dst = planesAt(shared, dstAt, rowsOf16);
        auto copySrc = planesAt(copy, srcAt, rowsOf16), apartDst = planesAt(apart, apartAt, apartStride);
        const auto before = shared.contents();
        auto p = perfRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), f);
        ztpixtest::LogCapture log(ztlog::ztLevel_enum::warn);
        ASSERT_EQ(ztSurfaceFilterBlitPerf(dst->handle, src->handle, &p, nullptr), ztSuccess);
        ASSERT_EQ(ztSurfaceFilterBlitPerf(apartDst->handle, copySrc->handle, &p, nullptr), ztSuccess);
        EXPECT_TRUE(log.lines().empty());
        std::vector<uint8_t> expected = before;
        for (int k = 0; k < 3; ++k)
            for (size_t r = 0; r < rows[k]; ++r)
                std::memcpy(expected.data() + dstAt[k] + 16 * r, apart.data() + apartAt[k] + apartStride[k] * r,
                            rowBytes[k]);
        EXPECT_TRUE(shared.contents() == expected);
        EXPECT_EQ(shared.guardHit(), "");
    }
}

TEST(BlitPerf, TheOperationRefusesMissingArgumentsAndUnusableSurfaces) {
    auto src = i420Source(8, 8);
    TestSurface dst(ztg2dFormatRGBA8888, 8, 8, 0, kGuard, kUnwritten);
    auto p = perfRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), FILTER_BLIT_BILINEAR);
    EXPECT_EQ(src->handle()->blitperf(nullptr, &p), ztErrorInvalidValue);
    EXPECT_EQ(src->handle()->blitperf(dst.handle(), nullptr), ztErrorInvalidValue);
    // The implementation layer refuses a null record before the operation.
    EXPECT_EQ(ztSurfaceFilterBlitPerf(dst.handle(), src->handle(), nullptr, nullptr), ztErrorInvalidParameter);

    // A surface described by attributes only has no memory to read or write:
    // the implementation layer refuses it on either side, before the
    // operation (which relies on that admission) runs.
    ztg2dSurfResourceDesc d{};
    d.resType = ztResTypeSurAttr;
    d.width = 8;
    d.height = 8;
    d.format = ztg2dFormatI420;
    d.tiling = ztg2dTilingLinear;
    ztg2dSurface_t bare = nullptr;
    ASSERT_EQ(ztSurfaceCreate(&bare, &d), ztSuccess);
    const auto before = dst.snapshot();
    EXPECT_EQ(ztSurfaceFilterBlitPerf(dst.handle(), bare, &p, nullptr), ztErrorInvalidValue);
    EXPECT_EQ(ztSurfaceFilterBlitPerf(bare, src->handle(), &p, nullptr), ztErrorInvalidValue);
    ztDeviceSynchronize();
    EXPECT_TRUE(dst.snapshot() == before);
    ztSurfaceDestroy(bare);
}

}  // namespace
