// Blit geometry and the generic samplers, through the base class's filter
// blit: the three matrices, identity blits per filter and format, quarter
// and half turns, bicubic borders, and scaled blits of a generated picture
// against a reference written here in plain loops from the formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "blit_test_util.h"
#include "host/zt_z2i_class.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

TEST(BlitGeometry, MatricesForEveryRotation) {
    // A 100 x 50 source into an 80 x 40 region (40 x 80 for quarter turns):
    // every scale is 1.25.
    const ztg2dRectangle S = rect(10, 20, 109, 69);
    const ztg2dRectangle flat = rect(0, 0, 79, 39), tall = rect(3, 4, 42, 83);
    struct Case {
        ztg2dRotation r;
        ztg2dRectangle D;
        float rotation[6], translation[6];  // m00 m01 m02 m10 m11 m12
    } cases[] = {
        {ztg2dRotation0Degree, flat, {1, 0, 0, -0.0f, 1, 0}, {1, 0, -0.5f, 0, 1, -0.5f}},
        {ztg2dRotationRight90Degree, tall, {0, 1, 0, -1, 0, 0}, {1, 0, -0.5f, 0, 1, 1.25f * 39}},
        {ztg2dRotation180Degree, flat, {-1, 0, 0, -0.0f, -1, 0}, {1, 0, 99.5f, 0, 1, 49.5f}},
        {ztg2dRotationLeft90Degree, tall, {0, -1, 0, 1, 0, 0}, {1, 0, 1.25f * 79, 0, 1, -0.5f}},
    };
    const float scale[6] = {1.25f, 0, 0, 0, 1.25f, 0};
    auto expectMatrix = [](const ztg2d::AffineMatrix& m, const float (&e)[6], const char* what, int r) {
        for (int i = 0; i < 6; ++i) EXPECT_EQ(m.mat[i / 3][i % 3], e[i]) << what << " rotation " << r << " entry " << i;
    };
    for (const Case& c : cases) {
        const float mw = (float)(c.D.rightDown.x - c.D.leftTop.x), mh = (float)(c.D.rightDown.y - c.D.leftTop.y);
        expectMatrix(ztg2dSurfaceBase::getResizeMatrix(c.r, S, c.D), scale, "scale", c.r);
        expectMatrix(ztg2dSurfaceBase::getRotationMatrix(c.r), c.rotation, "rotation", c.r);
        expectMatrix(ztg2dSurfaceBase::getTranslationMatrix(c.r, mw, mh, S, c.D), c.translation, "translation", c.r);
    }
    // Quarter turns pair the source width with the region height: a
    // 100 x 50 source into a 50 x 100 region is unscaled.
    const ztg2d::AffineMatrix u = ztg2dSurfaceBase::getResizeMatrix(ztg2dRotationRight90Degree, rect(0, 0, 99, 49),
                                                                    rect(0, 0, 49, 99));
    EXPECT_EQ(u.mat[0][0], 1.0f);
    EXPECT_EQ(u.mat[1][1], 1.0f);
}

void fillRandom(TestSurface& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < s.planeBytes(p); ++i) s.data(p)[i] = (uint8_t)rng();
}

// Bytes of pixel (x, y) of an RGB or grey format in plane p.
std::vector<uint8_t> pixelBytes(TestSurface& s, int x, int y) {
    const ztg2d::pixel::FormatDesc* d = ztg2d::pixel::formatDesc(s.format());
    std::vector<uint8_t> out;
    for (int k = 0; k < 3; ++k) {
        const ztg2d::pixel::Sample& smp = d->comp[k];
        if (smp.unit == 0 || (k > 0 && d->kind == ztg2d::pixel::Kind::Grey8)) continue;
        const int bytes = smp.unit;
        const uint8_t* p = s.row(smp.plane, y) + (size_t)x * bytes;
        out.insert(out.end(), p, p + bytes);
        if (d->kind == ztg2d::pixel::Kind::Packed || d->comp[0].unit == 3) break;
    }
    return out;
}

TEST(BlitGeometry, IdentityBlitCopiesEveryFormatWithEveryFilter) {
    // Same-size blits at rotation 0 sample integer positions: nearest and
    // bilinear (and the bilinear that serves FILTER_BLIT_LINEAR) copy every
    // pixel, bicubic every pixel away from the first row and column and the
    // last two.
    const ztg2dFormat formats[] = {ztg2dFormatBGRA8888,  ztg2dFormatR5G5B5A1, ztg2dFormatRGB565,
                                   ztg2dFormatB10G10R10A2, ztg2dFormatARGB4444, ztg2dFormatA1R5G5B5,
                                   ztg2dFormatRGB888,    ztg2dFormatBGR888Planar, ztg2dFormatGRAY8};
    const ztg2dFilterBlitType filters[] = {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR, FILTER_BLIT_LINEAR,
                                           FILTER_BLIT_BICUBIC};
    const int w = 9, h = 7;
    for (ztg2dFormat f : formats) {
        for (ztg2dFilterBlitType filter : filters) {
            // Three-byte pixels: a stride that is a multiple of 3 keeps the
            // sampler's and the writer's addressing on the same bytes.
            const int pad = f == ztg2dFormatRGB888 ? 9 : 8;
            TestSurface src(f, w, h, pad, 0);
            TestSurface dst(f, w, h, pad);
            fillRandom(src, 7u + (uint32_t)f);
            const auto before = dst.snapshot();
            // GRAY8 is written back through the full-range luma, which is
            // the grey value itself.
            auto p = blitRecord(rect(0, 0, w - 1, h - 1), rect(0, 0, w - 1, h - 1), filter, ztg2dRotation0Degree,
                                ztg2dBlendNone, ztg2dColorStdBT601FullRange);
            ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
            const bool cubic = filter == FILTER_BLIT_BICUBIC;
            for (int y = cubic ? 1 : 0; y < (cubic ? h - 2 : h); ++y)
                for (int x = cubic ? 1 : 0; x < (cubic ? w - 2 : w); ++x)
                    ASSERT_EQ(pixelBytes(dst, x, y), pixelBytes(src, x, y))
                        << "format " << f << " filter " << filter << " at " << x << "," << y;
            EXPECT_TRUE(dst.untouchedOutside(before, 0, 0, w - 1, h - 1)) << f;
        }
    }
}

// A BGRA8888 picture whose every pixel is distinct.
void fillDistinct(TestSurface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.word32(x, y) = 0x80000000u | (uint32_t)(y << 8) | (uint32_t)x;
}

TEST(BlitGeometry, QuarterAndHalfTurnsWithNearestRotateExactly) {
    const int W = 6, H = 4;
    TestSurface src(ztg2dFormatBGRA8888, W, H, 8, 0);
    fillDistinct(src);
    struct Case {
        ztg2dRotation r;
        int dw, dh;
        // Source pixel of destination (x, y).
        int (*sx)(int x, int y);
        int (*sy)(int x, int y);
    } cases[] = {
        {ztg2dRotation0Degree, W, H, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {ztg2dRotationRight90Degree, H, W, [](int, int y) { return y; }, [](int x, int) { return H - 1 - x; }},
        {ztg2dRotation180Degree, W, H, [](int x, int) { return W - 1 - x; }, [](int, int y) { return H - 1 - y; }},
        {ztg2dRotationLeft90Degree, H, W, [](int, int y) { return W - 1 - y; }, [](int x, int) { return x; }},
    };
    for (const Case& c : cases) {
        TestSurface dst(ztg2dFormatBGRA8888, c.dw + 2, c.dh + 2);
        const auto before = dst.snapshot();
        // The region starts at (1, 1): positions are relative to it.
        auto p = blitRecord(rect(0, 0, W - 1, H - 1), rect(1, 1, c.dw, c.dh), FILTER_BLIT_NEAREST, c.r);
        ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                EXPECT_EQ(dst.word32(x + 1, y + 1), src.word32(c.sx(x, y), c.sy(x, y)))
                    << "rotation " << c.r << " at " << x << "," << y;
        EXPECT_TRUE(dst.untouchedOutside(before, 1, 1, c.dw, c.dh));
        EXPECT_TRUE(dst.guardsIntact());
    }
}

TEST(BlitGeometry, QuarterTurnWithBilinearAveragesNeighbouringRows) {
    // Rotation 1 maps destination column x to source row H - 1.5 - x: the
    // bilinear filter averages rows H - 2 - x and H - 1 - x (rounding down),
    // and the last column, clamped to row 0, takes row 0 alone.
    const int W = 3, H = 4;
    TestSurface src(ztg2dFormatBGRA8888, W, H, 8, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) src.word32(x, y) = 0xFF000000u | (uint32_t)((10 * y + x) * 0x010101);
    TestSurface dst(ztg2dFormatBGRA8888, H, W);
    auto p = blitRecord(rect(0, 0, W - 1, H - 1), rect(0, 0, H - 1, W - 1), FILTER_BLIT_BILINEAR,
                        ztg2dRotationRight90Degree);
    ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < H; ++x) {
            const int a = 10 * (H - 1 - x) + y;
            const int b = x == H - 1 ? a : 10 * (H - 2 - x) + y;
            EXPECT_EQ(dst.word32(x, y), 0xFF000000u | (uint32_t)(((a + b) / 2) * 0x010101)) << x << "," << y;
        }
}

TEST(BlitGeometry, BicubicAtSurfaceBordersTakesTheClampedCentre) {
    // Identity bicubic on an 8-pixel-wide grey ramp: column 0 returns column
    // 1, columns 5 and 6 and 7 return column 5 (width - 3), and likewise for
    // rows; interior pixels are exact.
    const int n = 8;
    TestSurface src(ztg2dFormatGRAY8, n, n, 8, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) src.row(0, y)[x] = (uint8_t)(16 * x + y + 3);
    TestSurface dst(ztg2dFormatGRAY8, n, n);
    auto p = blitRecord(rect(0, 0, n - 1, n - 1), rect(0, 0, n - 1, n - 1), FILTER_BLIT_BICUBIC,
                        ztg2dRotation0Degree, ztg2dBlendNone, ztg2dColorStdBT601FullRange);
    ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
    const int expectedCentre[n] = {1, 1, 2, 3, 4, 5, 5, 5};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            EXPECT_EQ(dst.row(0, y)[x], 16 * expectedCentre[x] + expectedCentre[y] + 3) << x << "," << y;
}

TEST(BlitGeometry, TinySourcesStayInsideTheSurfaceWithEveryFilter) {
    // Sources smaller than the bicubic's 4 x 4 taps, and block kernels that
    // add a column or row to a position at the source's last one, read only
    // inside the source planes (exactly sized: AddressSanitizer would
    // report a read past them). The result of a uniform source is that
    // colour everywhere.
    const int sizes[][2] = {{1, 1}, {2, 3}, {3, 3}, {5, 2}};
    const ztg2dFormat dests[] = {ztg2dFormatBGRA8888, ztg2dFormatYV12, ztg2dFormatYUV410P, ztg2dFormatYUV411P,
                                 ztg2dFormatYVU16, ztg2dFormatNV61};
    const ztg2dFilterBlitType filters[] = {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR, FILTER_BLIT_BICUBIC};
    for (const auto& sz : sizes)
        for (ztg2dFormat f : dests)
            for (ztg2dFilterBlitType filter : filters) {
                TestSurface src(ztg2dFormatGRAY8, sz[0], sz[1], 0, 0, 200);
                TestSurface dst(f, 8, 8);
                auto p = blitRecord(rect(0, 0, sz[0] - 1, sz[1] - 1), rect(0, 0, 7, 7), filter,
                                    ztg2dRotation0Degree, ztg2dBlendNone, ztg2dColorStdBT601FullRange);
                ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
                const uint8_t expected = f == ztg2dFormatBGRA8888 ? 200 : 200;  // full-range luma of grey 200
                EXPECT_EQ(dst.row(0, 7)[f == ztg2dFormatBGRA8888 ? 28 : 7], expected)
                    << sz[0] << "x" << sz[1] << " format " << f << " filter " << filter;
                EXPECT_TRUE(dst.guardsIntact());
            }
}

TEST(BlitGeometry, YuvSourcesAreFilteredInYuvThenConverted) {
    // Limited-range colours worked out by hand from the interpolated Y, U, V;
    // averaging the converted colours instead gives the values in comments.
    struct Case {
        const char* what;
        ztg2dFormat format;
        int w, h;
        ztg2dFilterBlitType filter;
        ztg2dRectangle S, D;
        int x;  // destination pixel checked
        uint32_t want;
    } cases[] = {
        // A 4 x 2 source into one pixel samples half-way between x = 1 and
        // x = 2, which lie in different chroma blocks: Y 80, U 120, V 125 give RGB (70, 80, 58); the average of
        // the two converted pixels would be (90, 80, 97).
        {"NV21 bilinear", ztg2dFormatNV21, 4, 2, FILTER_BLIT_BILINEAR, rect(0, 0, 3, 1), rect(0, 0, 0, 0), 0,
         0xFF46503Au},
        // Taps 0x2000, 0x30F0, 0x30F0, 0x2000 at fraction 0.5 filter to
        // 13341 as whole samples, 52 after >> 8 (grey 42); reducing them
        // first would give 51 (grey 41).
        {"P010MSB bicubic", ztg2dFormatP010MSB, 8, 2, FILTER_BLIT_BICUBIC, rect(0, 0, 7, 1), rect(0, 0, 3, 0), 1,
         0xFF2A2A2Au},
    };
    for (const Case& c : cases) {
        TestSurface src(c.format, c.w, c.h, 8, 0);
        if (c.format == ztg2dFormatNV21) {
            const uint8_t luma[4] = {60, 60, 100, 100}, vu[4] = {70, 200, 180, 40};  // V before U
            for (int y = 0; y < 2; ++y) std::copy(luma, luma + 4, src.row(0, y));
            std::copy(vu, vu + 4, src.row(1, 0));
        } else {
            const uint16_t luma[8] = {0x2000, 0x2000, 0x30F0, 0x30F0, 0x2000, 0x2000, 0x2000, 0x2000};
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 8; ++x) src.word16(0, x, y) = luma[x];
            for (int x = 0; x < 8; ++x) src.word16(1, x, 0) = 0x8000;
        }
        const int dw = c.D.rightDown.x + 1;
        TestSurface dst(ztg2dFormatBGRA8888, dw, 1);
        auto p = blitRecord(c.S, c.D, c.filter);
        ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess) << c.what;
        EXPECT_EQ(dst.word32(c.x, 0), c.want) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Reference: a scaled blit of a gradient with a checkerboard, computed in
// plain loops from the formulas, for every filter.

struct Rgba {
    int c[4];  // B, G, R, A bytes of BGRA8888
};

Rgba at(const std::vector<Rgba>& img, int w, int x, int y) { return img[(size_t)y * (size_t)w + (size_t)x]; }

Rgba refNearest(const std::vector<Rgba>& img, int w, int h, float fx, float fy) {
    float cx = fx < 0 ? 0 : fx, cy = fy < 0 ? 0 : fy;
    if (cx > (float)(w - 1)) cx = (float)(w - 1);
    if (cy > (float)(h - 1)) cy = (float)(h - 1);
    return at(img, w, (int)std::round(cx), (int)std::round(cy));
}

Rgba refBilinear(const std::vector<Rgba>& img, int w, int h, float fx, float fy) {
    float cx = fx < 0 ? 0 : fx, cy = fy < 0 ? 0 : fy;
    if (cx > (float)(w - 1)) cx = (float)(w - 1);
    if (cy > (float)(h - 1)) cy = (float)(h - 1);
    const int x0 = (int)std::floor(cx), y0 = (int)std::floor(cy);
    const int x1 = x0 < w - 1 ? x0 + 1 : w - 1, y1 = y0 < h - 1 ? y0 + 1 : h - 1;
    const float ax = cx - std::floor(cx), ay = cy - std::floor(cy);
    Rgba out{};
    for (int k = 0; k < 4; ++k) {
        const unsigned top = (unsigned)((1 - ax) * (float)at(img, w, x0, y0).c[k] + ax * (float)at(img, w, x1, y0).c[k]);
        const unsigned bot = (unsigned)((1 - ax) * (float)at(img, w, x0, y1).c[k] + ax * (float)at(img, w, x1, y1).c[k]);
        out.c[k] = (int)(unsigned)((1 - ay) * (float)top + ay * (float)bot);
    }
    return out;
}

void keys(float t, float w[4]) { zttest::keysWeights(t, w); }

Rgba refBicubic(const std::vector<Rgba>& img, int w, int h, float fx, float fy) {
    auto centre = [](float pos, int size, float& t) {
        int i = (int)std::floor(pos);
        t = pos - (float)i;
        if (i <= 0 || i >= size - 3) t = 0;
        i = std::min(i, size - 3);
        return std::max(i, 1);
    };
    float tx, ty;
    const int ix = centre(fx, w, tx), iy = centre(fy, h, ty);
    float wx[4], wy[4];
    keys(tx, wx);
    keys(ty, wy);
    Rgba out{};
    for (int k = 0; k < 4; ++k) {
        float v = 0;
        for (int j = 0; j < 4; ++j) {
            const int x = ix - 1 + j;
            float col = 0;
            for (int r = 0; r < 4; ++r) {
                const float term = wy[r] * (float)at(img, w, x, iy - 1 + r).c[k];
                col = r == 0 ? term : col + term;
            }
            v = j == 0 ? wx[0] * col : v + wx[j] * col;
        }
        out.c[k] = std::min(std::max((int)v, 0), 255);
    }
    return out;
}

TEST(BlitGeometry, ScaledPictureMatchesReferenceForEveryFilter) {
    const int sw = 37, sh = 29;
    std::vector<Rgba> img((size_t)sw * sh);
    TestSurface src(ztg2dFormatBGRA8888, sw, sh, 8, 0);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const bool dark = ((x / 4) + (y / 4)) % 2 == 0;
            Rgba p{{(x * 255) / (sw - 1), (y * 255) / (sh - 1), dark ? 30 : 220, 255 - (x + y)}};
            img[(size_t)y * sw + x] = p;
            src.word32(x, y) = (uint32_t)p.c[0] | (uint32_t)p.c[1] << 8 | (uint32_t)p.c[2] << 16 | (uint32_t)p.c[3] << 24;
        }
    const int sizes[][2] = {{50, 41}, {23, 17}};
    struct Filter {
        ztg2dFilterBlitType type;
        Rgba (*ref)(const std::vector<Rgba>&, int, int, float, float);
    } filters[] = {{FILTER_BLIT_NEAREST, refNearest}, {FILTER_BLIT_BILINEAR, refBilinear},
                   {FILTER_BLIT_BICUBIC, refBicubic}};
    for (const auto& size : sizes)
        for (const Filter& f : filters) {
            const int dw = size[0], dh = size[1];
            TestSurface dst(ztg2dFormatBGRA8888, dw, dh);
            auto p = blitRecord(rect(0, 0, sw - 1, sh - 1), rect(0, 0, dw - 1, dh - 1), f.type);
            ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
            const float sx = (float)sw / (float)dw, sy = (float)sh / (float)dh;
            int mismatches = 0;
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    const Rgba e = f.ref(img, sw, sh, sx * ((float)x + 0.5f) - 0.5f, sy * ((float)y + 0.5f) - 0.5f);
                    const uint32_t want = (uint32_t)e.c[0] | (uint32_t)e.c[1] << 8 | (uint32_t)e.c[2] << 16 |
                                          (uint32_t)e.c[3] << 24;
                    if (dst.word32(x, y) != want && ++mismatches < 5)
                        ADD_FAILURE() << "filter " << f.type << " " << dw << "x" << dh << " at " << x << "," << y
                                      << ": " << std::hex << dst.word32(x, y) << " want " << want;
                }
            EXPECT_EQ(mismatches, 0);
            EXPECT_TRUE(dst.guardsIntact());
        }
}

}  // namespace
