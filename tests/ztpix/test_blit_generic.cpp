// The base class's generic blit: block sampling per destination chroma
// layout, refused destinations, empty and negative regions, blends with the
// global alpha, and the plain, ROI and multi-source forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "plane_image.h"
#include "ztpix_log_capture.h"
#include "host/zt_z2i_log.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

// A 16 x 16 grey source whose value names its position: 16 y + x.
void fillPositions(TestSurface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.row(0, y)[x] = (uint8_t)(16 * y + x);
}

// Luma byte of pixel (x, y) of an 8-bit planar or semi-planar YUV format.
uint8_t luma(TestSurface& s, int x, int y) { return s.row(0, y)[x]; }

TEST(BlitKernelLayouts, BlocksSampleTheirSourcePositions) {
    // A 16 x 16 source halved into an 8 x 8 region: the first pixel of a
    // block maps to (2 dx + 0.5, 2 dy + 0.5). Full-range luma of a grey
    // value is the value, so every luma names the source pixel it sampled
    // (nearest filter: halves round up).
    struct Case {
        ztg2dFormat dst;
        ztg2dRotation r;
        // Source position (column, row) of destination pixel (x, y).
        std::function<std::pair<int, int>(int x, int y)> pos;
    } cases[] = {
        // One pixel per item: round(2x + 0.5) = 2x + 1.
        {ztg2dFormatYUV444P, ztg2dRotation0Degree, [](int x, int y) { return std::make_pair(2 * x + 1, 2 * y + 1); }},
        // 4:2:0: the even position at or below the rounded one, plus the
        // pixel's place in the block.
        {ztg2dFormatYV12, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(2 * (x & ~1) + (x & 1), 2 * (y & ~1) + (y & 1)); }},
        {ztg2dFormatNV21, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(2 * (x & ~1) + (x & 1), 2 * (y & ~1) + (y & 1)); }},
        // 4:2:2: an aligned pair across, the row still filtered.
        {ztg2dFormatYU16, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(2 * (x & ~1) + (x & 1), 2 * y + 1); }},
        {ztg2dFormatUYVY, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(2 * (x & ~1) + (x & 1), 2 * y + 1); }},
        // 4:2:2 with a quarter turn: the pair runs down the source. Pixel
        // (x, y) of the region maps to source column 2 y + 0.5 and row
        // 8 - 1.5 - ... for its block's first pixel.
        {ztg2dFormatNV16, ztg2dRotationRight90Degree,
         [](int x, int y) {
             const float fy = 2.0f * 7.0f - 2.0f * ((float)(x & ~1) + 0.5f);
             return std::make_pair(2 * y + 1, (int)(((unsigned)fy) & ~1u) + (x & 1));
         }},
        // 4:4:0: the first pixel of the pair at its mapped position, the
        // second at the aligned odd row.
        {ztg2dFormatYUV16, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(2 * x + 1, (y & 1) ? (2 * (y & ~1)) + 1 : 2 * y + 1); }},
        // 4:4:0 with a quarter turn: the pair's second pixel takes the
        // aligned odd source column; here both land on column 2 (y & ~1) + 1
        // of source row 13 - 2 x (clamped to 0).
        {ztg2dFormatYVU16, ztg2dRotationRight90Degree,
         [](int x, int y) { return std::make_pair(2 * (y & ~1) + 1, std::max(13 - 2 * x, 0)); }},
        // 4:1:1 with a counter-clockwise turn: the run of four goes down the
        // source from row 2 (x & ~3), in column 13 - 2 y (clamped to 0).
        {ztg2dFormatYUV411P, ztg2dRotationLeft90Degree,
         [](int x, int y) { return std::make_pair(std::max(13 - 2 * y, 0), 2 * (x & ~3) + (x & 3)); }},
        // 4:1:1: a run of four aligned columns, the row filtered.
        {ztg2dFormatYUV411P, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair((2 * (x & ~3) & ~3) + (x & 3), 2 * y + 1); }},
        // 4:1:0: a 4 x 4 block from the multiple of 4 at or below the
        // truncated position.
        {ztg2dFormatYUV410P, ztg2dRotation0Degree,
         [](int x, int y) { return std::make_pair(((2 * (x & ~3)) & ~3) + (x & 3), ((2 * (y & ~3)) & ~3) + (y & 3)); }},
    };
    TestSurface src(ztg2dFormatGRAY8, 16, 16, 8, 0);
    fillPositions(src);
    for (const Case& c : cases) {
        TestSurface dst(c.dst, 8, 8);
        const auto before = dst.snapshot();
        auto p = blitRecord(rect(0, 0, 15, 15), rect(0, 0, 7, 7), FILTER_BLIT_NEAREST, c.r, ztg2dBlendNone,
                            ztg2dColorStdBT601FullRange);
        ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const auto s = c.pos(x, y);
                const int lumaAt = c.dst == ztg2dFormatUYVY ? dst.row(0, y)[2 * x + 1] : luma(dst, x, y);
                EXPECT_EQ(lumaAt, 16 * s.second + s.first)
                    << "format " << c.dst << " rotation " << c.r << " at " << x << "," << y;
            }
        EXPECT_TRUE(dst.untouchedOutside(before, 0, 0, 7, 7)) << c.dst;
        EXPECT_TRUE(dst.guardsIntact()) << c.dst;
    }
}

TEST(BlitKernelLayouts, GreySourceWritesNeutralChromaEveryBlock) {
    // Chroma of every block is written once from the averaged colour: for a
    // grey source it is 128 in every chroma sample of the region.
    const ztg2dFormat formats[] = {ztg2dFormatI420, ztg2dFormatYV16, ztg2dFormatYVU16, ztg2dFormatYUV411P,
                                   ztg2dFormatYUV410VP};
    TestSurface src(ztg2dFormatGRAY8, 16, 16, 8, 0);
    fillPositions(src);
    for (ztg2dFormat f : formats) {
        TestSurface dst(f, 8, 8);
        auto p = blitRecord(rect(0, 0, 15, 15), rect(0, 0, 7, 7), FILTER_BLIT_BILINEAR, ztg2dRotation0Degree,
                            ztg2dBlendNone, ztg2dColorStdBT601FullRange);
        ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
        const zttest::PlaneGeometry g = zttest::planeGeometry(f, 8, 8, 1);
        for (int pl = 1; pl < 3; ++pl)
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.rowBytes; ++x) EXPECT_EQ(dst.row(pl, y)[x], 128) << f << " plane " << pl;
    }
}

TEST(BlitKernelRefusals, DeepDestinationsAreRefusedAndUntouched) {
    TestSurface src(ztg2dFormatBGRA8888, 8, 8, 8, 0, 0x77);
    const ztg2dFormat refused[] = {ztg2dFormatRGBP10,    ztg2dFormatRGBP12,    ztg2dFormatYUV444P10,
                                   ztg2dFormatYUV422P10, ztg2dFormatYUV444P12, ztg2dFormatNV12P12,
                                   ztg2dFormatYUV420P12, ztg2dFormatYUV422P12};
    for (ztg2dFormat f : refused) {
        TestSurface dst(f, 8, 8);
        const auto before = dst.snapshot();
        ztpixtest::LogCapture log;
        auto p = blitRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), FILTER_BLIT_NEAREST);
        EXPECT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess) << f;
        const std::vector<ztpixtest::LogLine> expected = {{ztlog::ztLevel_enum::info, "Not support image format\n"}};
        EXPECT_EQ(log.lines(), expected) << f;
        EXPECT_EQ(dst.snapshot(), before) << f;
    }
}

TEST(BlitKernelRefusals, EmptyOrNegativeRegionsWriteNothing) {
    const std::string coordinates =
        "The coordinates of the selected srcRectangle/dstRectangle/dstSubRectangle in the image are incorrect. "
        "Please check!\n";
    struct Case {
        const char* what;
        ztg2dRectangle src, dst, sub;
        bool warns;  // the coordinates warning; else the region's line
    } cases[] = {
        {"disjoint sub-rectangle", rect(0, 0, 7, 7), rect(0, 0, 3, 3), rect(5, 5, 7, 7), false},
        {"negative source x", rect(-2, 0, 7, 7), rect(0, 0, 7, 7), rect(0, 0, 7, 7), true},
        {"negative source y", rect(0, -1, 7, 7), rect(0, 0, 7, 7), rect(0, 0, 7, 7), true},
        {"negative destination x", rect(0, 0, 7, 7), rect(-4, 0, 7, 7), rect(0, 0, 7, 7), true},
        {"negative destination y", rect(0, 0, 7, 7), rect(0, -2, 7, 7), rect(-8, -8, 7, 7), true},
        {"negative sub-rectangle", rect(0, 0, 7, 7), rect(0, 0, 7, 7), rect(-2, -2, 3, 3), true},
        // Refused before the chroma-block correction, which would move an
        // odd negative corner to 0 on YUV destinations.
        {"odd negative destination corner", rect(0, 0, 7, 7), rect(-1, -1, 7, 7), rect(0, 0, 7, 7), true},
        {"odd negative sub-rectangle corner", rect(0, 0, 7, 7), rect(0, 0, 7, 7), rect(-1, 0, 7, 7), true},
        {"inverted source", rect(5, 0, 2, 7), rect(0, 0, 7, 7), rect(0, 0, 7, 7), true},
    };
    TestSurface src(ztg2dFormatBGRA8888, 8, 8, 8, 0, 0x77);
    for (const ztg2dFormat f : {ztg2dFormatBGRA8888, ztg2dFormatYV12}) {
        for (const Case& c : cases) {
            TestSurface dst(f, 8, 8);
            const auto before = dst.snapshot();
            ztpixtest::LogCapture log;
            ztg2dSurfFilterBlitParamDesc p = blitRecord(c.src, c.dst, FILTER_BLIT_BILINEAR);
            p.dstSubRectangle = c.sub;
            EXPECT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztErrorInvalidValue) << c.what;
            const float mean[4] = {0, 0, 0, 0}, std[4] = {1, 1, 1, 1};
            EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, const_cast<float*>(mean),
                                                   const_cast<float*>(std), nullptr),
                      ztErrorInvalidValue)
                << c.what;
            // The disjoint sub-rectangle as the check corrected it: to whole
            // chroma blocks on YV12.
            const std::string disjoint = f == ztg2dFormatYV12
                                             ? "dstRectangle (0,0)-(3,3) and dstSubRectangle (6,6)-(7,7) have no "
                                               "pixel in common\n"
                                             : "dstRectangle (0,0)-(3,3) and dstSubRectangle (5,5)-(7,7) have no "
                                               "pixel in common\n";
            const ztpixtest::LogLine warning{ztlog::ztLevel_enum::warn, c.warns ? coordinates : disjoint};
            const std::vector<ztpixtest::LogLine> expected = {warning, warning};
            EXPECT_EQ(log.lines(), expected) << c.what;
            EXPECT_EQ(dst.snapshot(), before) << c.what;
        }
    }
}

TEST(BlitKernelFilters, LinearFilterIsServedByBilinear) {
    // The same colours in an ABGR8888 and an RGBA8888 source: the linear
    // filter of either gives the bilinear result (an RGBA8888 source is
    // read, not taken as black).
    TestSurface abgr(ztg2dFormatABGR8888, 11, 7, 8, 0), rgba(ztg2dFormatRGBA8888, 11, 7, 8, 0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 11; ++x) {
            const uint32_t r = 17u * (uint32_t)x, g = 200u - 9u * (uint32_t)y, b = 3u * (uint32_t)(x * y), a = 255u - (uint32_t)x;
            abgr.word32(x, y) = a | b << 8 | g << 16 | r << 24;
            rgba.word32(x, y) = r | g << 8 | b << 16 | a << 24;
        }
    TestSurface linear(ztg2dFormatBGRA8888, 17, 5), bilinear(ztg2dFormatBGRA8888, 17, 5),
        linearRgba(ztg2dFormatBGRA8888, 17, 5);
    auto p = blitRecord(rect(0, 0, 10, 6), rect(0, 0, 16, 4), FILTER_BLIT_LINEAR);
    ASSERT_EQ(ztSurfaceFilterBlit(linear.handle(), abgr.handle(), &p, nullptr), ztSuccess);
    ASSERT_EQ(ztSurfaceFilterBlit(linearRgba.handle(), rgba.handle(), &p, nullptr), ztSuccess);
    p.filterType = FILTER_BLIT_BILINEAR;
    ASSERT_EQ(ztSurfaceFilterBlit(bilinear.handle(), abgr.handle(), &p, nullptr), ztSuccess);
    EXPECT_EQ(linear.snapshot(), bilinear.snapshot());
    EXPECT_EQ(linearRgba.snapshot(), bilinear.snapshot());
    EXPECT_NE(bilinear.word32(8, 2), 0u);
}

// Puts the process-wide global alpha back after each blend test.
class BlitKernelBlends : public ztpixtest::GlobalAlphaReset {};

TEST_F(BlitKernelBlends, BlendsWithThePixelsAndTheGlobalAlpha) {
    // Source BGRA (0x20, 0x80, 0xF0, 0x80), destination (0xC0, 0x40, 0x30,
    // 0xFF), read as colour bytes left-aligned and alpha widened by 257;
    // results truncated and saturated.
    const uint32_t S[4] = {0x2000, 0x8000, 0xF000, 0x80 * 257};
    const uint32_t D[4] = {0xC000, 0x4000, 0x3000, 0xFF * 257};
    // Colour bytes keep the high byte; the alpha byte is floor(A x 255 / 65535).
    auto mix = [](float fs, float fd, uint32_t s, uint32_t d, bool alpha) {
        const float v = fs * (float)s + fd * (float)d;
        const uint32_t c = (uint32_t)(v >= 65535.0f ? 65535.0f : v);
        return alpha ? (uint32_t)((float)c * 255.0f / 65535.0f) : c >> 8;
    };
    const float sa = (float)S[3] / 65535.0f;
    struct Case {
        const char* what;
        ztg2dBlend blend;
        uint32_t ga[4];  // dstMode, dstValue, srcMode, srcValue
        float fs, fd;
    } cases[] = {
        {"None", ztg2dBlendNone, {0, 0, 0, 0}, 1.0f, 0.0f},
        {"SrcOver own alpha", ztg2dBlendSrcOver, {0, 0, 0, 0}, 1.0f, 1.0f - sa},
        {"SrcOver global on", ztg2dBlendSrcOver, {0, 0, ztGlobalAlphaOn, 64}, 1.0f, 1.0f - 64.0f / 255.0f},
        {"DstIn global scaled", ztg2dBlendDstIn, {0, 0, ztGlobalAlphaScale, 128}, 0.0f, sa * (128.0f / 255.0f)},
        {"SrcIn global destination off", ztg2dBlendSrcIn, {ztGlobalAlphaOn, 0, 0, 0}, 0.0f, 0.0f},
        {"Additive saturates", ztg2dBlendAdditive, {0, 0, 0, 0}, 1.0f, 1.0f},
        {"Clear", ztg2dBlendClear, {0, 0, 0, 0}, 0.0f, 0.0f},
    };
    TestSurface src(ztg2dFormatBGRA8888, 4, 4, 8, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.word32(x, y) = 0x80F08020u;
    for (const Case& c : cases) {
        ztpixtest::setGlobalAlpha(c.ga[0], c.ga[1], c.ga[2], c.ga[3]);
        TestSurface dst(ztg2dFormatBGRA8888, 6, 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) dst.word32(x, y) = 0xFF3040C0u;
        auto p = blitRecord(rect(0, 0, 3, 3), rect(1, 1, 4, 4), FILTER_BLIT_BILINEAR, ztg2dRotation0Degree, c.blend);
        ASSERT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
        uint32_t want = 0;
        for (int k = 0; k < 4; ++k) want |= mix(c.fs, c.fd, S[k], D[k], k == 3) << (8 * k);
        EXPECT_EQ(dst.word32(2, 3), want) << c.what;
        EXPECT_EQ(dst.word32(0, 0), 0xFF3040C0u) << c.what;
        EXPECT_EQ(dst.word32(5, 4), 0xFF3040C0u) << c.what;
    }
}

TEST(BlitKernelForms, PlainRoiAndMultiSourceFormsDraw) {
    TestSurface red(ztg2dFormatBGRX8888, 4, 4, 8, 0), blue(ztg2dFormatRGB565, 4, 4, 8, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            red.word32(x, y) = 0x00FF0000u;
            blue.word16(0, x, y) = 0xF800u;  // RGB565: blue in the top five bits
        }
    const uint32_t background = 0x11223344u;
    auto fresh = [&](TestSurface& d) {
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) d.word32(x, y) = background;
    };
    const uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000F8u;

    {  // Plain blit: nearest, destination rectangle as the sub-rectangle.
        TestSurface dst(ztg2dFormatBGRA8888, 8, 8);
        fresh(dst);
        ztg2dSurfBlitParamDesc p{};
        p.srcRectangle = rect(0, 0, 3, 3);
        p.dstRectangle = rect(2, 2, 5, 5);
        p.blend = ztg2dBlendNone;
        ASSERT_EQ(ztSurfaceBlit(dst.handle(), red.handle(), &p, nullptr), ztSuccess);
        EXPECT_EQ(dst.word32(2, 2), kRed);
        EXPECT_EQ(dst.word32(5, 5), kRed);
        EXPECT_EQ(dst.word32(6, 5), background);
    }
    {  // ROI forms: x, y, width, height.
        TestSurface dst(ztg2dFormatBGRA8888, 8, 8);
        fresh(dst);
        ztg2dSurfBlitParamROI p{};
        p.srcRectangle = ztg2dRect{0, 0, 4, 4};
        p.dstRectangle = ztg2dRect{0, 6, 8, 2};
        p.blend = ztg2dBlendNone;
        ASSERT_EQ(ztSurfaceBlitROI(dst.handle(), blue.handle(), &p, nullptr), ztSuccess);
        EXPECT_EQ(dst.word32(7, 7), kBlue);
        EXPECT_EQ(dst.word32(7, 5), background);
        ztg2dSurfFilterBlitParamROI f{};
        f.srcRectangle = ztg2dRect{0, 0, 4, 4};
        f.dstRectangle = ztg2dRect{0, 0, 8, 8};
        f.dstSubRectangle = ztg2dRect{0, 0, 1, 1};  // one pixel
        f.blend = ztg2dBlendNone;
        f.filterType = FILTER_BLIT_BICUBIC;
        ASSERT_EQ(ztSurfaceFilterBlitROI(dst.handle(), red.handle(), &f, nullptr), ztSuccess);
        EXPECT_EQ(dst.word32(0, 0), kRed);
        EXPECT_EQ(dst.word32(1, 0), background);
    }
    {  // Multi-source: entries 0 and 2 drawn, entry 1 not selected.
        TestSurface dst(ztg2dFormatBGRA8888, 8, 8);
        fresh(dst);
        ztg2dSurfMultiSourceBlitParamDesc m{};
        m.blitMask = 0x5;
        m.multiSourceArgs[0].source = red.handle();
        m.multiSourceArgs[0].filterArgs = blitRecord(rect(0, 0, 3, 3), rect(0, 0, 3, 7), FILTER_BLIT_BILINEAR);
        m.multiSourceArgs[1].source = red.handle();
        m.multiSourceArgs[1].filterArgs = blitRecord(rect(0, 0, 3, 3), rect(0, 0, 7, 7), FILTER_BLIT_BILINEAR);
        m.multiSourceArgs[2].source = blue.handle();
        m.multiSourceArgs[2].filterArgs = blitRecord(rect(0, 0, 3, 3), rect(4, 0, 7, 7), FILTER_BLIT_NEAREST);
        ASSERT_EQ(ztSurfaceMultiSourceBlit(dst.handle(), &m, nullptr), ztSuccess);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.word32(x, y), x < 4 ? kRed : kBlue) << x << "," << y;
        EXPECT_TRUE(dst.guardsIntact());
    }
}

// A surface blitted onto itself (or onto a surface over the same planes)
// gives what a blit from an unchanged copy gives: without a snapshot of the
// source, work items would read pixels that others have already written.
TEST(BlitKernelAliasing, ASurfaceBlittedOntoItselfReadsItsPixelsAsTheyWere) {
    const int w = 64, h = 64;
    for (ztg2dFormat f : {ztg2dFormatBGRA8888, ztg2dFormatNV21, ztg2dFormatYUYV, ztg2dFormatYUV444P}) {
        TestSurface self(f, w, h, 4, 64), copy(f, w, h, 4, 64), expected(f, w, h, 4, 64);
        std::mt19937 rng(static_cast<uint32_t>(f) * 31u + 7u);
        for (int p = 0; p < 3; ++p)
            for (size_t i = 0; i < self.planeBytes(p); ++i) self.data(p)[i] = static_cast<uint8_t>(rng());
        for (int p = 0; p < 3; ++p) {
            std::copy(self.data(p), self.data(p) + self.planeBytes(p), copy.data(p));
            std::copy(self.data(p), self.data(p) + self.planeBytes(p), expected.data(p));
        }
        for (ztg2dRotation r : {ztg2dRotation0Degree, ztg2dRotationRight90Degree}) {
            auto p = blitRecord(rect(0, 0, w - 3, h - 3), rect(2, 2, w - 1, h - 1), FILTER_BLIT_NEAREST, r);
            p.blend = ztg2dBlendSrcOver;
            ASSERT_EQ(ztSurfaceFilterBlit(expected.handle(), copy.handle(), &p, nullptr), ztSuccess);
            ASSERT_EQ(ztSurfaceFilterBlit(self.handle(), self.handle(), &p, nullptr), ztSuccess);
            EXPECT_EQ(self.snapshot(), expected.snapshot()) << f << " rotation " << r;
            for (int q = 0; q < 3; ++q)
                std::copy(self.data(q), self.data(q) + self.planeBytes(q), copy.data(q));
        }
    }
}

}  // namespace
