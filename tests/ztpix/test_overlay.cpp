// Overlay: the base class's four kernels (RGB blend, YUV-space blend of 8-bit
// samples), the compiled instances of the NV12, RGBA8888 and I420 classes
// and their selection, the shared clipping of both rectangles, and what is
// refused.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "plane_image.h"
#include "ztpix_log_capture.h"
#include "host/zt_z2i_overlay_specialised.h"

namespace {

using zttest::rect;
using zttest::TestSurface;

ztg2dSurfOverlayParamDesc record(ztg2dRectangle dst, ztg2dRectangle src, int blend = ztg2dBlendNone) {
    return ztg2dSurfOverlayParamDesc{dst, src, static_cast<ztg2dBlend>(blend)};
}

// Overlay through the public call (the source's class decides), or through
// the base class whatever the source's class.
ztError_t overlay(TestSurface& dst, TestSurface& src, ztg2dSurfOverlayParamDesc p, bool base = false) {
    if (!base) return ztSurfaceOverlay(dst.handle(), src.handle(), &p, nullptr);
    src.handle()->setStream(nullptr);
    const ztError_t status = src.handle()->ztg2dSurfaceBase::overlay(dst.handle(), &p);
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
    return status;
}

// Sets every byte of plane p from f(column byte, row).
void fillPlane(TestSurface& s, int p, const std::function<uint8_t(int, int)>& f) {
    const zttest::PlaneGeometry g = zttest::planeGeometry(s.format(), s.width(), s.height(), p);
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < g.rowBytes; ++x) s.row(p, y)[x] = f(x, y);
}

void fillPlanes(TestSurface& s, uint8_t v0, uint8_t v1, uint8_t v2) {
    const uint8_t v[3] = {v0, v1, v2};
    for (int p = 0; p < 3; ++p)
        if (zttest::planeGeometry(s.format(), s.width(), s.height(), p).rows) fillPlane(s, p, [&](int, int) { return v[p]; });
}

// A 32-bit word naming its position, with an alpha byte that varies too.
uint32_t positionWord(int x, int y) {
    return (uint32_t)(0x10 + x) | (uint32_t)(0x20 + y) << 8 | (uint32_t)(x * 16 + y) << 16 | (uint32_t)(0x80 + 3 * x + y) << 24;
}

void fillWords(TestSurface& s) {
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.word32(x, y) = positionWord(x, y);
}

// Limited-range RGB to YUV, as the library's writers and the base kernels'
// reader compute it.
int lumaOf(int r, int g, int b) { return (66 * r + 129 * g + 25 * b + 4224) >> 8; }
int uOf(int r, int g, int b) { return ((112 * b - 38 * r - 74 * g) >> 8) + 128; }
int vOf(int r, int g, int b) { return ((112 * r - 94 * g - 18 * b) >> 8) + 128; }

// Whole-word copies between two 32-bit formats of the same layout: with the
// source and destination rectangles given, destination pixel (x, y) inside
// `drawn` holds the source word at (x + dx, y + dy), every other byte is
// unchanged.
struct WordCase {
    const char* what;
    ztg2dFormat format;  // of both surfaces
    bool base;           // through the base class
};
const WordCase kWordCases[] = {
    {"base BGRA8888", ztg2dFormatBGRA8888, false},
    {"base RGBA8888", ztg2dFormatRGBA8888, true},
    {"template RGBA8888", ztg2dFormatRGBA8888, false},
};

void expectWordCopy(const WordCase& c, ztg2dRectangle dstRect, ztg2dRectangle srcRect, ztg2dRectangle drawn, int dx,
                    int dy, int srcW = 12, int srcH = 6, int srcGuard = 64) {
    TestSurface src(c.format, srcW, srcH, 0, srcGuard);
    TestSurface dst(c.format, 8, 6, 8, 64, 0x5A);
    fillWords(src);
    const auto before = dst.snapshot();
    ASSERT_EQ(overlay(dst, src, record(dstRect, srcRect), c.base), ztSuccess) << c.what;
    for (int y = drawn.leftTop.y; y <= drawn.rightDown.y; ++y)
        for (int x = drawn.leftTop.x; x <= drawn.rightDown.x; ++x)
            EXPECT_EQ(dst.word32(x, y), positionWord(x + dx, y + dy)) << c.what << " at " << x << "," << y;
    EXPECT_TRUE(dst.untouchedOutside(before, drawn.leftTop.x, drawn.leftTop.y, drawn.rightDown.x, drawn.rightDown.y))
        << c.what;
}

TEST(OverlayRegion, ClippedDestinationTakesTheSourceMovedAlong) {
    // (-4, 0)-(5, 3) on an 8-wide destination: columns 0 to 5 drawn from
    // source columns 4 to 9.
    for (const WordCase& c : kWordCases)
        expectWordCopy(c, rect(-4, 0, 5, 3), rect(0, 0, 9, 3), rect(0, 0, 5, 3), 4, 0);
}

TEST(OverlayRegion, OnePixelWideRectangleIsDrawn) {
    for (const WordCase& c : kWordCases) expectWordCopy(c, rect(2, 1, 2, 3), rect(5, 0, 5, 2), rect(2, 1, 2, 3), 3, -1);
}

TEST(OverlayRegion, SourceBeyondEveryEdgeIsClippedWithTheDestination) {
    // A 4 x 2 source with exactly sized planes, its rectangle reaching past
    // every edge: only the part inside the source is drawn, at the same
    // offsets.
    for (const WordCase& c : kWordCases)
        expectWordCopy(c, rect(0, 0, 10, 8), rect(-3, -3, 7, 5), rect(3, 3, 6, 4), -3, -3, 4, 2, 0);
}

TEST(OverlayRegion, RectanglesOfDifferentSizesDrawNothing) {
    struct Case {
        ztg2dFormat src, dst;
    } cases[] = {{ztg2dFormatBGRA8888, ztg2dFormatRGBA8888}, {ztg2dFormatRGBA8888, ztg2dFormatRGBA8888},
                 {ztg2dFormatNV12, ztg2dFormatI420},         {ztg2dFormatYV12, ztg2dFormatNV12}};
    for (const Case& c : cases) {
        TestSurface src(c.src, 16, 16, 8, 64, 0x33), dst(c.dst, 16, 16);
        const auto before = dst.snapshot();
        EXPECT_EQ(overlay(dst, src, record(rect(0, 0, 9, 9), rect(0, 0, 9, 10))), ztSuccess) << c.src;
        EXPECT_EQ(overlay(dst, src, record(rect(0, 0, 9, 9), rect(2, 0, 12, 9))), ztSuccess) << c.src;
        EXPECT_EQ(dst.snapshot(), before) << c.src << " onto " << c.dst;
    }
}

TEST(OverlayRegion, StatusesReachTheCaller) {
    const ztg2dFormat sources[] = {ztg2dFormatBGRA8888, ztg2dFormatRGBA8888, ztg2dFormatNV12, ztg2dFormatI420};
    for (ztg2dFormat f : sources) {
        TestSurface src(f, 8, 8), dst(ztg2dFormatRGBA8888, 8, 8);
        ztg2dSurfOverlayParamDesc p = record(rect(0, 0, 7, 7), rect(0, 0, 7, 7));
        EXPECT_EQ(ztSurfaceOverlay(dst.handle(), src.handle(), nullptr, nullptr), ztErrorInvalidParameter) << f;
        EXPECT_EQ(ztSurfaceOverlay(nullptr, src.handle(), &p, nullptr), ztErrorInvalidParameter) << f;
        src.handle()->setStream(nullptr);
        EXPECT_EQ(src.handle()->overlay(nullptr, &p), ztErrorInvalidParameter) << f;
        EXPECT_EQ(src.handle()->overlay(dst.handle(), nullptr), ztErrorInvalidParameter) << f;
        // A surface created from attributes only has no planes to read or write.
        ztg2dSurfResourceDesc attr{};
        attr.resType = ztResTypeSurAttr;
        attr.width = 8;
        attr.height = 8;
        attr.format = ztg2dFormatRGBA8888;
        attr.tiling = ztg2dTilingLinear;
        ztg2dSurface_t bare = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&bare, &attr), ztSuccess);
        EXPECT_EQ(ztSurfaceOverlay(bare, src.handle(), &p, nullptr), ztErrorInvalidValue) << f;
        EXPECT_EQ(ztSurfaceOverlay(dst.handle(), bare, &p, nullptr), ztErrorInvalidValue) << f;
        ztSurfaceDestroy(bare);
    }
}

// ---- Base class ----------------------------------------------------------

TEST(OverlayBase, PackedRgbSourcesOntoRgba8888) {
    // None copies the source pixel into the destination's byte order, alpha
    // included; a YUV source is opaque.
    TestSurface dst(ztg2dFormatRGBA8888, 2, 1);
    TestSurface bgra(ztg2dFormatBGRA8888, 2, 1);
    bgra.word32(0, 0) = 0x80112233;  // B 0x33, G 0x22, R 0x11, A 0x80
    bgra.word32(1, 0) = 0x00FEDCBA;
    ASSERT_EQ(overlay(dst, bgra, record(rect(0, 0, 1, 0), rect(0, 0, 1, 0))), ztSuccess);
    EXPECT_EQ(dst.word32(0, 0), 0x80332211u);
    EXPECT_EQ(dst.word32(1, 0), 0x00BADCFEu);

    TestSurface yuyv(ztg2dFormatYUYV, 2, 1);
    const uint8_t pair[4] = {81, 90, 235, 240};  // Y0 U Y1 V
    std::memcpy(yuyv.row(0, 0), pair, 4);
    ASSERT_EQ(overlay(dst, yuyv, record(rect(0, 0, 1, 0), rect(0, 0, 1, 0))), ztSuccess);
    // (81, 90, 240) is (254, 0, 0); (235, 90, 240) is saturated red-white.
    EXPECT_EQ(dst.word32(0, 0), 0xFF0000FEu);
    EXPECT_EQ(dst.word32(1, 0) >> 24, 0xFFu);
}

TEST(OverlayBase, Yv12OntoI420ExchangesTheChromaPlanes) {
    TestSurface src(ztg2dFormatYV12, 4, 4), dst(ztg2dFormatI420, 4, 4);
    fillPlane(src, 0, [](int x, int y) { return (uint8_t)(10 * y + x); });
    fillPlane(src, 1, [](int x, int y) { return (uint8_t)(200 + 2 * y + x); });  // V
    fillPlane(src, 2, [](int x, int y) { return (uint8_t)(100 + 2 * y + x); });  // U
    ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 3, 3), rect(0, 0, 3, 3))), ztSuccess);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.row(0, y)[x], 10 * y + x);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(dst.row(1, y)[x], 100 + 2 * y + x);
            EXPECT_EQ(dst.row(2, y)[x], 200 + 2 * y + x);
        }
}

TEST(OverlayBase, RgbSourceOntoYuvUsesTheIntegerFormulas) {
    // Four different colours in one 2 x 2 block of an NV21 destination: each
    // luma from its own colour, the chroma the rounded average of the four
    // pixels' own U and V.
    const int rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {10, 20, 250}, {128, 64, 32}};
    TestSurface src(ztg2dFormatBGRA8888, 2, 2), dst(ztg2dFormatNV21, 2, 2);
    for (int k = 0; k < 4; ++k)
        src.word32(k & 1, k >> 1) = (uint32_t)rgb[k][2] | (uint32_t)rgb[k][1] << 8 | (uint32_t)rgb[k][0] << 16 | 0x7Fu << 24;
    ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1))), ztSuccess);
    int u[4], v[4];
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dst.row(0, k >> 1)[k & 1], lumaOf(rgb[k][0], rgb[k][1], rgb[k][2])) << k;
        u[k] = uOf(rgb[k][0], rgb[k][1], rgb[k][2]);
        v[k] = vOf(rgb[k][0], rgb[k][1], rgb[k][2]);
    }
    const auto avg4 = [](const int* c) { return (((c[0] + 1 + c[1]) >> 1) + 1 + ((c[2] + 1 + c[3]) >> 1)) >> 1; };
    EXPECT_EQ(dst.row(1, 0)[0], avg4(v));
    EXPECT_EQ(dst.row(1, 0)[1], avg4(u));
}

TEST(OverlayBase, PackedPairsTakeTheirOwnLuma) {
    // YUYV onto UYVY: each luma byte of a pair is its own pixel's; the pair's
    // chroma is the rounded average of its two pixels' chroma.
    TestSurface src(ztg2dFormatYUYV, 4, 1), dst(ztg2dFormatUYVY, 4, 1);
    const uint8_t in[8] = {11, 100, 22, 200, 33, 51, 44, 61};
    std::memcpy(src.row(0, 0), in, 8);
    ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 3, 0), rect(0, 0, 3, 0))), ztSuccess);
    const uint8_t out[8] = {100, 11, 200, 22, 51, 33, 61, 44};
    EXPECT_EQ(std::vector<uint8_t>(dst.row(0, 0), dst.row(0, 0) + 8), std::vector<uint8_t>(out, out + 8));
}

TEST(OverlayBase, OddLastColumnOfASubsampledDestinationIsLeft) {
    TestSurface src(ztg2dFormatYV12, 10, 2), dst(ztg2dFormatNV12, 10, 2);
    fillPlanes(src, 90, 100, 110);
    ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 8, 1), rect(0, 0, 8, 1))), ztSuccess);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.row(0, y)[x], x < 8 ? 90 : 0) << x << "," << y;
    for (int x = 0; x < 10; ++x) EXPECT_EQ(dst.row(1, 0)[x], x < 8 ? (x & 1 ? 100 : 110) : 0) << x;
}

TEST(OverlayBase, PlanarRgbPlanesKeepTheirOwnStrides) {
    // BGR888Planar onto RGB888Planar, every plane with a stride of its own
    // and exactly sized.
    const int w = 3, h = 2;
    const int32_t srcStrides[3] = {3, 7, 12}, dstStrides[3] = {9, 4, 5};
    std::vector<uint8_t> sp[3], dp[3];
    ztg2dSurfResourceDesc sd{}, dd{};
    for (ztg2dSurfResourceDesc* d : {&sd, &dd}) {
        d->resType = ztResTypeMultiPlane;
        d->width = w;
        d->height = h;
        d->tiling = ztg2dTilingLinear;
    }
    sd.format = ztg2dFormatBGR888Planar;
    dd.format = ztg2dFormatRGB888Planar;
    for (int p = 0; p < 3; ++p) {
        sp[p].assign((size_t)srcStrides[p] * h, 0);
        dp[p].assign((size_t)dstStrides[p] * h, 0xEE);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) sp[p][(size_t)y * srcStrides[p] + x] = (uint8_t)(50 * p + 10 * y + x + 1);
        sd.planeBuffer[p] = sp[p].data();
        sd.planeStride[p] = srcStrides[p];
        dd.planeBuffer[p] = dp[p].data();
        dd.planeStride[p] = dstStrides[p];
    }
    ztg2dSurface_t s = nullptr, d = nullptr;
    ASSERT_EQ(ztSurfaceCreate(&s, &sd), ztSuccess);
    ASSERT_EQ(ztSurfaceCreate(&d, &dd), ztSuccess);
    ztg2dSurfOverlayParamDesc p = record(rect(0, 0, w - 1, h - 1), rect(0, 0, w - 1, h - 1));
    ASSERT_EQ(ztSurfaceOverlay(d, s, &p, nullptr), ztSuccess);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)  // R, G, B: source planes 2, 1, 0
                EXPECT_EQ(dp[c][(size_t)y * dstStrides[c] + x], 50 * (2 - c) + 10 * y + x + 1) << c;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = w; x < dstStrides[c]; ++x) EXPECT_EQ(dp[c][(size_t)y * dstStrides[c] + x], 0xEE);
    ztSurfaceDestroy(s);
    ztSurfaceDestroy(d);
}

TEST(OverlayBase, UnsupportedDestinationsAndUnreadableSourcesAreLoggedAndLeft) {
    struct Case {
        ztg2dFormat src, dst;
    } cases[] = {
        {ztg2dFormatBGRA8888, ztg2dFormatRGB565},  {ztg2dFormatBGRA8888, ztg2dFormatYUV444P},
        {ztg2dFormatYV12, ztg2dFormatBGR565},      {ztg2dFormatGRAY8, ztg2dFormatNV12},
        {ztg2dFormatYV12, ztg2dFormatRGBA8888},    {ztg2dFormatP010LSB, ztg2dFormatBGRA8888},
        {ztg2dFormatYUV444P10, ztg2dFormatI420},   {ztg2dFormatRGB565, ztg2dFormatYUYV},
        {ztg2dFormatYUV16, ztg2dFormatRGB888Planar},
    };
    for (const Case& c : cases) {
        TestSurface src(c.src, 8, 8, 8, 64, 0x44), dst(c.dst, 8, 8);
        const auto before = dst.snapshot();
        ztpixtest::LogCapture log;
        EXPECT_EQ(overlay(dst, src, record(rect(0, 0, 7, 7), rect(0, 0, 7, 7))), ztSuccess);
        const std::vector<ztpixtest::LogLine> expected = {{ztlog::ztLevel_enum::info, "Not support image format\n"}};
        EXPECT_EQ(log.lines(), expected) << c.src << " onto " << c.dst;
        EXPECT_EQ(dst.snapshot(), before) << c.src << " onto " << c.dst;
    }
}

TEST(OverlayBase, BlendFieldsBeyondTheTablesBlendAsNone) {
    const int blends[] = {20, 0x43, 64, 255, -1, INT_MIN};
    for (int b : blends) {
        TestSurface src(ztg2dFormatBGRA8888, 4, 2), dst(ztg2dFormatBGRA8888, 4, 2, 8, 64, 0x66);
        fillWords(src);
        ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 3, 1), rect(0, 0, 3, 1), b)), ztSuccess);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.word32(x, y), positionWord(x, y)) << "blend " << b;
    }
}

TEST(OverlayBase, YuvSumsSaturateInsteadOfWrapping) {
    // Additive: 200 + 100 is stored as 255 in every sample, and as 255
    // shifted into place in 16-bit samples.
    TestSurface src(ztg2dFormatYV12, 2, 2);
    fillPlanes(src, 200, 200, 200);
    TestSurface i420(ztg2dFormatI420, 2, 2);
    fillPlanes(i420, 100, 100, 100);
    ASSERT_EQ(overlay(i420, src, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1), ztg2dBlendAdditive)), ztSuccess);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(i420.row(p, 0)[0], 255) << p;
    EXPECT_EQ(i420.row(0, 1)[1], 255);

    TestSurface p010(ztg2dFormatP010MSB, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) p010.word16(0, x, y) = 100 << 8;
    p010.word16(1, 0, 0) = p010.word16(1, 1, 0) = 100 << 8;
    ASSERT_EQ(overlay(p010, src, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1), ztg2dBlendAdditive)), ztSuccess);
    EXPECT_EQ(p010.word16(0, 1, 1), 0xFF00);
    EXPECT_EQ(p010.word16(1, 0, 0), 0xFF00);
    EXPECT_EQ(p010.word16(1, 1, 0), 0xFF00);
}

TEST(OverlayBase, BlocksAtAnOddOriginReadOnlyTheChromaTheyWrite) {
    // DstOver of opaque pixels keeps the destination. Blocks that start at
    // odd columns (4:2:0, 4:2:2) or rows (4:2:0, 4:4:0) write the chroma
    // under their first pixel and read no other, so the chroma of each
    // block stays as it was, whatever order the work items run in.
    struct Case {
        ztg2dFormat dst;
        ztg2dRectangle r;
    } cases[] = {{ztg2dFormatI420, rect(1, 0, 6, 1)},
                 {ztg2dFormatNV12, rect(1, 1, 6, 4)},
                 {ztg2dFormatNV16, rect(1, 0, 6, 3)},
                 {ztg2dFormatYUYV, rect(3, 0, 6, 3)},
                 {ztg2dFormatYUV16, rect(0, 1, 7, 4)}};
    for (const Case& c : cases) {
        TestSurface src(ztg2dFormatYV12, 8, 6, 8, 64, 0x30), dst(c.dst, 8, 6);
        for (int p = 0; p < 3; ++p)
            if (zttest::planeGeometry(c.dst, 8, 6, p).rows)
                fillPlane(dst, p, [](int x, int y) { return (uint8_t)(40 + 7 * x + 13 * y); });
        const auto before = dst.snapshot();
        ASSERT_EQ(overlay(dst, src, record(c.r, c.r, ztg2dBlendDstOver)), ztSuccess);
        EXPECT_EQ(dst.snapshot(), before) << c.dst;
    }
}

// ---- Template instances of the NV12, RGBA8888 and I420 classes -------------

template <ztg2dFormat S>
void expectSelection() {
    const ztg2dFormat dsts[] = {ztg2dFormatRGBA8888, ztg2dFormatNV12, ztg2dFormatYUYV, ztg2dFormatYU16};
    const int own[] = {2, 17, 19, 32, 49};
    const int asNone[] = {16, 0, 1, 18, 50, -1, 33, INT_MIN};
    for (ztg2dFormat d : dsts) {
        const ztg2d::OverlayTemplateHandle none = ChooseDstFormatOverlay<S>(d, ztg2dBlendNone);
        EXPECT_NE(none, nullptr);
        std::vector<ztg2d::OverlayTemplateHandle> seen = {none};
        for (int b : own) {
            const ztg2d::OverlayTemplateHandle k = ChooseDstFormatOverlay<S>(d, static_cast<ztg2dBlend>(b));
            EXPECT_NE(k, nullptr);
            for (ztg2d::OverlayTemplateHandle other : seen) EXPECT_NE(k, other) << S << " " << d << " blend " << b;
            seen.push_back(k);
        }
        for (int b : asNone) EXPECT_EQ(ChooseDstFormatOverlay<S>(d, static_cast<ztg2dBlend>(b)), none) << b;
    }
    // Values outside 0 to 51 select the instances of -1.
    for (int b : {16, 19}) {
        const ztg2d::OverlayTemplateHandle minus1 = ChooseBlendOverlay<S, ztg2dFormatNone>(static_cast<ztg2dBlend>(b));
        for (int d : {-1, 52, 53, 1000, -7, INT_MIN})
            EXPECT_EQ(ChooseDstFormatOverlay<S>(static_cast<ztg2dFormat>(d), static_cast<ztg2dBlend>(b)), minus1) << d;
        EXPECT_NE(minus1, ChooseDstFormatOverlay<S>(ztg2dFormatRGB888, static_cast<ztg2dBlend>(b)));
    }
}

TEST(OverlayTemplate, SelectorsPickTheBlendsInstanceOrNone) {
    expectSelection<ztg2dFormatRGBA8888>();
    expectSelection<ztg2dFormatI420>();
    expectSelection<ztg2dFormatNV12>();
}

TEST(OverlayTemplate, EveryInstanceSetHasTwentyWritingDestinations) {
    int writing = 0;
    for (int f = -1; f <= 51; ++f) writing += ztg2d::overlayDstClass(f) != ztg2d::OverlayDstClass::Empty;
    EXPECT_EQ(writing, 20);
}

TEST(OverlayTemplate, CompiledBlendsOnRgba8888) {
    // Source over destination, both RGBA8888 (R, G, B, A bytes), global
    // alpha off; values chosen so that each blend's result is exact.
    struct Case {
        int blend;
        uint32_t s, d, out;
    } cases[] = {
        {ztg2dBlendNone, 0x80326496, 0xFF0A141E, 0x80326496},
        {ztg2dBlendClear, 0x80326496, 0xFF0A141E, 0x80326496},
        {51, 0x80326496, 0xFF0A141E, 0x80326496},
        {ztg2dBlendSrcOver, 0xFF326496, 0x400A141E, 0xFF326496},   // opaque source: S
        {ztg2dBlendSrcOver, 0x00326496, 0x400A141E, 0x403C78B4},   // clear source: S + D
        {ztg2dBlendDstOver, 0x80326496, 0xFF0A141E, 0xFF0A141E},   // opaque destination: D
        {ztg2dBlendSrcIn, 0x80326496, 0x000A141E, 0x00000000},     // clear destination: 0
        {ztg2dBlendDstIn, 0x00326496, 0xFF0A141E, 0x00000000},     // clear source: 0
        {ztg2dBlendAdditive, 0x00C86496, 0x0064141E, 0x00FF78B4},  // 200 + 100 saturates
        {ztg2dBlendAdditive, 0xFF010203, 0xFF010203, 0xFF020406},  // alpha 1 + 1 saturates
    };
    for (const Case& c : cases) {
        TestSurface src(ztg2dFormatRGBA8888, 2, 2), dst(ztg2dFormatRGBA8888, 2, 2);
        for (int k = 0; k < 4; ++k) {
            src.word32(k & 1, k >> 1) = c.s;
            dst.word32(k & 1, k >> 1) = c.d;
        }
        ASSERT_EQ(overlay(dst, src, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1), c.blend)), ztSuccess);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(dst.word32(k & 1, k >> 1), c.out) << "blend " << c.blend << std::hex << " got " << dst.word32(k & 1, k >> 1);
    }
}

TEST(OverlayTemplate, EmptyDestinationClassesAreLeftWithoutAMessage) {
    const ztg2dFormat sources[] = {ztg2dFormatRGBA8888, ztg2dFormatI420, ztg2dFormatNV12};
    const ztg2dFormat empty[] = {ztg2dFormatYU16, ztg2dFormatYUV16, ztg2dFormatBGR565, ztg2dFormatYUV444P10,
                                 ztg2dFormatB10G10R10A2, ztg2dFormatNV12P12};
    for (ztg2dFormat s : sources)
        for (ztg2dFormat d : empty) {
            TestSurface src(s, 8, 8, 8, 64, 0x77), dst(d, 8, 8);
            const auto before = dst.snapshot();
            ztpixtest::LogCapture log;
            EXPECT_EQ(overlay(dst, src, record(rect(0, 0, 7, 7), rect(0, 0, 7, 7), ztg2dBlendSrcOver)), ztSuccess);
            EXPECT_TRUE(log.lines().empty()) << s << " onto " << d;
            EXPECT_EQ(dst.snapshot(), before) << s << " onto " << d;
        }
}

TEST(OverlayTemplate, SubsampledBlocksAlignToEvenCoordinates) {
    // NV12 white onto I420 at (3, 5)-(10, 12): blocks cover columns 2 to 9
    // and rows 4 to 11.
    TestSurface src(ztg2dFormatNV12, 16, 16), dst(ztg2dFormatI420, 16, 16);
    fillPlanes(src, 235, 128, 0);
    ASSERT_EQ(overlay(dst, src, record(rect(3, 5, 10, 12), rect(3, 5, 10, 12))), ztSuccess);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool in = x >= 2 && x <= 9 && y >= 4 && y <= 11;
            EXPECT_EQ(dst.row(0, y)[x], in ? 235 : 0) << x << "," << y;
            if ((x & 1) == 0 && (y & 1) == 0) {
                EXPECT_EQ(dst.row(1, y / 2)[x / 2], in ? 128 : 0) << x << "," << y;
                EXPECT_EQ(dst.row(2, y / 2)[x / 2], in ? 128 : 0) << x << "," << y;
            }
        }
}

TEST(OverlayTemplate, ConversionsOfTheClassFormats) {
    // None: RGBA8888 drops its alpha into RGB888; NV12 reaches RGBA8888 by the
    // limited range, opaque; YUV reaches YUV through RGB, so V 240 of pure
    // red comes back as 239.
    TestSurface rgba(ztg2dFormatRGBA8888, 2, 2), rgb(ztg2dFormatRGB888, 2, 2, 0);
    for (int k = 0; k < 4; ++k) rgba.word32(k & 1, k >> 1) = 0x40302010u + (uint32_t)k;
    ASSERT_EQ(overlay(rgb, rgba, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1))), ztSuccess);
    for (int k = 0; k < 4; ++k) {
        const uint8_t* px = rgb.row(0, k >> 1) + 3 * (k & 1);
        EXPECT_EQ(px[0], 0x10 + k);
        EXPECT_EQ(px[1], 0x20);
        EXPECT_EQ(px[2], 0x30);
    }

    TestSurface nv12(ztg2dFormatNV12, 2, 2), out(ztg2dFormatRGBA8888, 2, 2);
    fillPlane(nv12, 0, [](int x, int) { return (uint8_t)(x ? 16 : 235); });
    fillPlane(nv12, 1, [](int, int) { return (uint8_t)128; });
    ASSERT_EQ(overlay(out, nv12, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1))), ztSuccess);
    EXPECT_EQ(out.word32(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(out.word32(1, 1), 0xFF000000u);

    TestSurface red(ztg2dFormatNV12, 2, 2), back(ztg2dFormatNV12, 2, 2);
    fillPlane(red, 0, [](int, int) { return (uint8_t)81; });
    fillPlane(red, 1, [](int x, int) { return (uint8_t)(x ? 240 : 90); });
    ASSERT_EQ(overlay(back, red, record(rect(0, 0, 1, 1), rect(0, 0, 1, 1))), ztSuccess);
    EXPECT_EQ(back.row(0, 1)[1], 81);
    EXPECT_EQ(back.row(1, 0)[0], 90);
    EXPECT_EQ(back.row(1, 0)[1], 239);
}

TEST(OverlayTemplate, NinePixelsOntoYuyvWriteEight) {
    TestSurface src(ztg2dFormatI420, 12, 1 + 1), dst(ztg2dFormatYUYV, 12, 2);
    fillPlanes(src, 235, 128, 128);
    ASSERT_EQ(overlay(dst, src, record(rect(2, 0, 10, 0), rect(2, 0, 10, 0))), ztSuccess);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(dst.row(0, 0)[2 * x], x >= 2 && x <= 9 ? 235 : 0) << x;
}

// ---- Reads stay inside exactly sized sources ---------------------------------

TEST(OverlayRegion, ExactlySizedSourcesAreReadInsideOnly) {
    // Every source plane ends where its last row ends; the source rectangle
    // reaches past all four edges. AddressSanitizer reports any read outside;
    // the destination changes only around the clipped rectangle.
    struct Case {
        ztg2dFormat src, dst;
        bool base;
    } cases[] = {
        {ztg2dFormatBGRA8888, ztg2dFormatNV12, false},  {ztg2dFormatYUYV, ztg2dFormatI420, false},
        {ztg2dFormatYV12, ztg2dFormatYVU16, false},     {ztg2dFormatNV21, ztg2dFormatUYVY, false},
        {ztg2dFormatP010MSB, ztg2dFormatBGRX8888, false}, {ztg2dFormatRGB888Planar, ztg2dFormatP010LSB, false},
        {ztg2dFormatNV12, ztg2dFormatRGBA8888, false},  {ztg2dFormatNV12, ztg2dFormatNV21, false},
        {ztg2dFormatI420, ztg2dFormatYUYV, false},      {ztg2dFormatRGBA8888, ztg2dFormatI010, false},
        {ztg2dFormatRGBA8888, ztg2dFormatBGR888, false}, {ztg2dFormatI420, ztg2dFormatNV16, true},
    };
    for (const Case& c : cases)
        for (int blend : {ztg2dBlendNone, ztg2dBlendSrcOver}) {
            TestSurface src(c.src, 6, 6, 0, 0, 0x9C), dst(c.dst, 16, 16, 12);
            const auto before = dst.snapshot();
            // Destination (2, 2)-(15, 15) against source (-3, -3)-(10, 10):
            // what is inside the source lands on (5, 5)-(10, 10).
            ASSERT_EQ(overlay(dst, src, record(rect(2, 2, 15, 15), rect(-3, -3, 10, 10), blend), c.base), ztSuccess);
            EXPECT_NE(dst.snapshot(), before) << c.src << " onto " << c.dst;
            EXPECT_TRUE(dst.untouchedOutside(before, 4, 4, 10, 10)) << c.src << " onto " << c.dst;
            EXPECT_TRUE(dst.guardsIntact()) << c.src << " onto " << c.dst;
        }
}

// A surface overlaid onto itself with shifted rectangles gives what an
// overlay from an unchanged copy gives, on the base and the template kernels.
TEST(OverlayAliasing, ASurfaceOverlaidOntoItselfReadsItsPixelsAsTheyWere) {
    const int w = 64, h = 64;
    for (ztg2dFormat f : {ztg2dFormatBGRA8888, ztg2dFormatNV21, ztg2dFormatRGBA8888, ztg2dFormatNV12}) {
        TestSurface self(f, w, h, 4, 64), copy(f, w, h, 4, 64), expected(f, w, h, 4, 64);
        uint32_t x = static_cast<uint32_t>(f) * 2654435761u + 1u;
        for (int p = 0; p < 3; ++p)
            for (size_t i = 0; i < self.planeBytes(p); ++i) {
                x = x * 1664525u + 1013904223u;
                self.data(p)[i] = static_cast<uint8_t>(x >> 24);
            }
        for (int p = 0; p < 3; ++p) {
            std::memcpy(copy.data(p), self.data(p), self.planeBytes(p));
            std::memcpy(expected.data(p), self.data(p), self.planeBytes(p));
        }
        ztg2dSurfOverlayParamDesc p{};
        p.dstRectangle = rect(2, 2, w - 1, h - 1);
        p.srcRectangle = rect(0, 0, w - 3, h - 3);
        p.blend = ztg2dBlendSrcOver;
        ASSERT_EQ(ztSurfaceOverlay(expected.handle(), copy.handle(), &p, nullptr), ztSuccess);
        ASSERT_EQ(ztSurfaceOverlay(self.handle(), self.handle(), &p, nullptr), ztSuccess);
        EXPECT_EQ(self.snapshot(), expected.snapshot()) << f;
        EXPECT_NE(self.snapshot(), copy.snapshot()) << f << ": the overlay drew nothing";
    }
}

}  // namespace
