// Fill of the base surface class: stored bytes of every format, block
// alignment per chroma layout, nothing written outside the rectangle's blocks,
// blends with the global alpha, and the corrections of the parameters.
#include <string>

#include <gtest/gtest.h>

#include "ztpix_log_capture.h"
#include "plane_image.h"
#include "stream_gate.h"
#include "host/zt_z2i_class.h"

using ztpixtest::PlaneGroup;
using zttest::TestSurface;
using zttest::UniformPlanes;
using ztpixtest::WriteMask;

namespace {

// The surface over the planes of a test image.
class Surface {
public:
    explicit Surface(TestSurface& img) : s_(img.handle()) {}
    ztg2dSurface_t get() const { return s_; }

    // The base class's fill, whatever the surface's class, then a wait.
    ztError_t baseFill(ztg2dSurfFillParamDesc* p) {
        s_->setStream(nullptr);
        const ztError_t status = s_->ztg2dSurfaceBase::fill(p);
        EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
        return status;
    }

private:
    ztg2dSurface_t s_ = nullptr;
};

ztg2dColor colour8(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    ztg2dColor c;
    c.rgba.R = r;
    c.rgba.G = g;
    c.rgba.B = b;
    c.rgba.A = a;
    return c;
}

// kUniformColour before its widening.
const ztg2dColor kColour8 = colour8(0xC8, 0x64, 0x32, 0x80);

ztg2dSurfFillParamDesc fillParams(int x0, int y0, int x1, int y1, int blend, ztg2dColor c = kColour8) {
    ztg2dSurfFillParamDesc p{};
    p.dstRectangle = {{x0, y0}, {x1, y1}};
    p.blend = static_cast<ztg2dBlend>(blend);
    p.color = c;
    return p;
}

bool refused(int format) { return format == 22 || format == 23 || (format >= 44 && format <= 49); }

using ztpixtest::BlockSize;
using ztpixtest::blockOf;

// Marks the blocks that tile the painted area [x0, x1] x [y0, y1].
void markArea(WriteMask& mask, int format, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    const BlockSize b = blockOf(format);
    for (uint32_t y = y0; y + b.h <= y1 + 1; y += b.h)
        for (uint32_t x = x0; x + b.w <= x1 + 1; x += b.w) mask.markBlock(ztpixtest::uniformGroups(format), x, y, b.w, b.h);
}

// Every format: a fill of the whole 8 x 8 surface under None stores the
// colour's samples in every pixel and chroma sample and nothing in the guard
// bytes or the row padding; the refused formats store nothing.
TEST(FillKernel, EveryFormatStoresTheColourEverywhere) {
    for (int format = 0; format < 52; ++format) {
        SCOPED_TRACE("format " + std::to_string(format));
        TestSurface img(format, 8, 8, UniformPlanes{48, 0x5A});
        Surface s(img);
        ztg2dSurfFillParamDesc p = fillParams(0, 0, 7, 7, ztg2dBlendNone);
        EXPECT_EQ(s.baseFill(&p), ztSuccess);
        WriteMask mask(img);
        if (!refused(format)) markArea(mask, format, 0, 0, 7, 7);
        ztpixtest::expectWritten(img, ztpixtest::uniformGroups(format), mask, "whole surface");
    }
}

// Rectangles and the area they paint: block-aligned origins, whole blocks
// only, corners clamped into the surface, nothing for an inverted rectangle.
struct AreaCase {
    const char* what;
    int format;
    uint32_t width, height;
    int32_t stride;
    int x0, y0, x1, y1;
    bool paints;
    uint32_t px0, py0, px1, py1;  // painted area when `paints`
};

const AreaCase kAreaCases[] = {
    {"BGRA8888 exact rectangle", 4, 8, 8, 48, 2, 3, 6, 5, true, 2, 3, 6, 5},
    {"RGB888 exact rectangle", 18, 8, 8, 48, 1, 1, 3, 6, true, 1, 1, 3, 6},
    {"BGR888Planar clamped to the surface", 20, 8, 8, 48, 5, 5, 100, 100, true, 5, 5, 7, 7},
    {"GRAY10 one pixel", 51, 8, 8, 48, 7, 7, 7, 7, true, 7, 7, 7, 7},
    {"YV12 from an odd column", 35, 8, 8, 48, 3, 0, 6, 3, true, 2, 0, 5, 3},
    {"YV12 one column wide paints nothing", 35, 8, 8, 48, 3, 0, 3, 3, false, 0, 0, 0, 0},
    {"I420 negative corner raised to 0", 36, 8, 8, 48, -3, -3, 2, 2, true, 0, 0, 1, 1},
    {"NV12 odd rows", 37, 8, 8, 48, 1, 3, 4, 6, true, 0, 2, 3, 5},
    {"P010MSB", 41, 8, 8, 48, 2, 2, 5, 5, true, 2, 2, 5, 5},
    {"I010 odd origin", 43, 8, 8, 48, 1, 1, 4, 4, true, 0, 0, 3, 3},
    {"NV16 clamped right edge", 39, 8, 8, 48, 3, 1, 8, 2, true, 2, 1, 5, 2},
    {"YUYV from an odd column", 33, 8, 8, 48, 1, 0, 4, 0, true, 0, 0, 3, 0},
    {"UYVY three columns paint one pair", 34, 8, 8, 48, 4, 2, 6, 2, true, 4, 2, 5, 2},
    {"YUV16 pairs of rows from the even row above", 29, 8, 8, 48, 1, 3, 4, 6, true, 1, 2, 4, 5},
    {"YVU16", 30, 8, 8, 48, 0, 1, 7, 2, true, 0, 0, 7, 1},
    // Runs of four start on the chroma grid: from column 2 the two runs are
    // columns 0 to 3 and 4 to 7, each with its own chroma sample.
    {"YUV411P from column 2 starts at 0", 25, 12, 4, 48, 2, 1, 9, 2, true, 0, 1, 7, 2},
    {"YUV411P from column 5 starts at 4", 25, 12, 4, 48, 5, 0, 8, 0, true, 4, 0, 7, 0},
    {"YUV410P 8 x 8 from (5, 6)", 26, 16, 16, 48, 5, 6, 12, 13, true, 4, 4, 11, 11},
    {"YUV410VP", 27, 16, 16, 48, 0, 0, 7, 3, true, 0, 0, 7, 3},
    {"YUV444P left edge beyond the surface", 24, 8, 8, 48, 10, 0, 12, 3, false, 0, 0, 0, 0},
    {"YUV444P reversed corners", 24, 8, 8, 48, 5, 5, 2, 2, false, 0, 0, 0, 0},
    {"YV12 top edge beyond the surface", 35, 8, 8, 48, 0, 9, 7, 12, false, 0, 0, 0, 0},
    // Block origins keep all 32 bits: surfaces 65536 or more pixels wide or
    // high are painted where asked, not at the coordinate modulo 65536.
    {"I420 beyond column 65535", 36, 65544, 2, 65544, 65536, 0, 65539, 1, true, 65536, 0, 65539, 1},
    {"YUYV beyond column 65535", 33, 65540, 1, 131080, 65537, 0, 65539, 0, true, 65536, 0, 65537, 0},
    {"YUV411P beyond column 65535", 25, 65548, 1, 65548, 65541, 0, 65544, 0, true, 65540, 0, 65543, 0},
    {"YUV410P beyond row 65535", 26, 4, 65544, 8, 0, 65537, 3, 65540, true, 0, 65536, 3, 65539},
    {"YUV16 beyond row 65535", 29, 2, 65540, 8, 0, 65537, 1, 65539, true, 0, 65536, 1, 65537},
};

TEST(FillKernel, PaintsWholeBlocksOfTheRectangleOnly) {
    for (const AreaCase& ac : kAreaCases) {
        for (uint8_t sentinel : {0x5A, 0xA5}) {
            SCOPED_TRACE(ac.what);
            TestSurface img(ac.format, ac.width, ac.height, UniformPlanes{ac.stride, sentinel});
            Surface s(img);
            ztg2dSurfFillParamDesc p = fillParams(ac.x0, ac.y0, ac.x1, ac.y1, ztg2dBlendNone);
            EXPECT_EQ(s.baseFill(&p), ztSuccess);
            WriteMask mask(img);
            if (ac.paints) markArea(mask, ac.format, ac.px0, ac.py0, ac.px1, ac.py1);
            ztpixtest::expectWritten(img, ztpixtest::uniformGroups(ac.format), mask, ac.what);
        }
    }
}

// Clear stores transparent black, and on YUV the YUV of black.
TEST(FillKernel, ClearStoresBlack) {
    {
        TestSurface img(ztg2dFormatBGRA8888, 4, 4, UniformPlanes{16, 0x5A});
        Surface s(img);
        ztg2dSurfFillParamDesc p = fillParams(0, 0, 3, 3, ztg2dBlendClear);
        EXPECT_EQ(s.baseFill(&p), ztSuccess);
        for (size_t k = 0; k < img.planeBytes(); ++k) EXPECT_EQ(int(img.at(0, static_cast<std::ptrdiff_t>(k))), 0) << k;
    }
    {
        TestSurface img(ztg2dFormatYV12, 4, 4, UniformPlanes{16, 0x5A});
        Surface s(img);
        ztg2dSurfFillParamDesc p = fillParams(0, 0, 3, 3, ztg2dBlendClear);
        EXPECT_EQ(s.baseFill(&p), ztSuccess);
        for (int k = 0; k < 4 * 16; k += 16)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(int(img.at(0, k + i)), 16);
        for (int p2 : {1, 2})
            for (int k : {0, 1, 16, 17}) EXPECT_EQ(int(img.at(p2, k)), 128) << "plane " << p2 << " byte " << k;
    }
}

// Clear and None store what they store without reading the destination; the
// same results reached through blends that read it must give the same bytes
// in every format: blend 3 (D x (1 - srcAlpha)) of an opaque colour is 0
// like Clear, SrcOver of an opaque colour is the colour like None.
TEST(FillKernel, BlendsWithoutTheDestinationStoreWhatReadingBlendsStore) {
    struct Pair {
        const char* what;
        int direct, viaDestination;
    };
    const Pair kPairs[] = {{"Clear", ztg2dBlendClear, 3}, {"None", ztg2dBlendNone, ztg2dBlendSrcOver}};
    const ztg2dColor opaque = colour8(0xC8, 0x64, 0x32, 0xFF);
    for (int format = 0; format < 52; ++format) {
        for (const Pair& pair : kPairs) {
            SCOPED_TRACE("format " + std::to_string(format) + ", " + pair.what);
            TestSurface direct(format, 8, 8, UniformPlanes{48, 0x5A}), viaDestination(format, 8, 8, UniformPlanes{48, 0x5A});
            for (int p = 0; p < TestSurface::kPlanes; ++p)
                for (size_t k = 0; k < direct.planeBytes(); ++k) {
                    const auto v = static_cast<unsigned char>(k * 37 + p * 91 + 11);
                    direct.at(p, static_cast<std::ptrdiff_t>(k)) = v;
                    viaDestination.at(p, static_cast<std::ptrdiff_t>(k)) = v;
                }
            Surface a(direct), b(viaDestination);
            ztg2dSurfFillParamDesc pa = fillParams(1, 1, 6, 6, pair.direct, opaque);
            ztg2dSurfFillParamDesc pb = fillParams(1, 1, 6, 6, pair.viaDestination, opaque);
            EXPECT_EQ(a.baseFill(&pa), ztSuccess);
            EXPECT_EQ(b.baseFill(&pb), ztSuccess);
            for (int p = 0; p < TestSurface::kPlanes; ++p)
                for (size_t k = 0; k < direct.allocBytes(); ++k)
                    ASSERT_EQ(int(direct.raw(p)[k]), int(viaDestination.raw(p)[k])) << "plane " << p << " byte " << k;
        }
    }
}

using ztpixtest::setGlobalAlpha;
using FillBlend = ztpixtest::GlobalAlphaReset;

// BGRA8888 destination pixel, colour R 0x20, G 0x40, B 0x60, A 0x80.
struct BlendFillCase {
    const char* what;
    int blend;
    uint32_t dstMode, dstValue, srcMode, srcValue;
    const char* before;  // B, G, R, A
    const char* after;
};

const BlendFillCase kBlendFillCases[] = {
    {"SrcOver, pixel alphas", 19, 0, 0, 0, 0, "4080C0FF", "807F7FFF"},
    {"SrcOver, source global alpha on 64", 19, 0, 0, 1, 64, "4080C0FF", "90A0AFFF"},
    {"SrcOver, source alpha scaled by 0", 19, 0, 0, 2, 0, "4080C0FF", "A0C0E0FF"},
    {"SrcOver, source alpha scaled by 200", 19, 0, 0, 2, 200, "4080C0FF", "878D94FF"},
    {"SrcIn, destination alpha 0x40", 32, 0, 0, 0, 0, "4080C040", "18100820"},
    {"SrcIn, destination global alpha on 0", 32, 1, 0, 0, 0, "4080C040", "00000000"},
    {"SrcIn, destination alpha scaled by 255", 32, 2, 255, 0, 0, "4080C040", "18100820"},
    {"DstIn, source alpha 0x80", 2, 0, 0, 0, 0, "4080C0FF", "20406080"},
    {"DstIn, source global alpha on 64", 2, 0, 0, 1, 64, "4080C0FF", "10203040"},
    {"DstIn, source global alpha on 0", 2, 0, 0, 1, 0, "4080C0FF", "00000000"},
};

TEST_F(FillBlend, BlendsWithTheGlobalAlphaModes) {
    for (const BlendFillCase& bc : kBlendFillCases) {
        SCOPED_TRACE(bc.what);
        setGlobalAlpha(bc.dstMode, bc.dstValue, bc.srcMode, bc.srcValue);
        TestSurface img(ztg2dFormatBGRA8888, 2, 2, UniformPlanes{8, 0});
        const auto before = ztpixtest::fromHex(bc.before);
        for (size_t k = 0; k < img.planeBytes(); ++k) img.at(0, static_cast<std::ptrdiff_t>(k)) = before[k % 4];
        Surface s(img);
        ztg2dSurfFillParamDesc p = fillParams(0, 0, 1, 1, bc.blend, colour8(0x20, 0x40, 0x60, 0x80));
        EXPECT_EQ(s.baseFill(&p), ztSuccess);
        const auto after = ztpixtest::fromHex(bc.after);
        for (size_t k = 0; k < img.planeBytes(); ++k) EXPECT_EQ(int(img.at(0, static_cast<std::ptrdiff_t>(k))), int(after[k % 4])) << k;
    }
}

// A fill queued on a held stream before the global alpha changes uses the
// value it finds when it runs.
TEST_F(FillBlend, QueuedFillUsesTheGlobalAlphaOfItsRun) {
    ztStream_t stream = nullptr;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    zttest::Gate gate;
    ASSERT_EQ(ztLaunchHostFunc(stream, zttest::Gate::waitFn, &gate), ztSuccess);
    TestSurface img(ztg2dFormatBGRA8888, 2, 2, UniformPlanes{8, 0});
    const auto before = ztpixtest::fromHex("4080C0FF");
    for (size_t k = 0; k < img.planeBytes(); ++k) img.at(0, static_cast<std::ptrdiff_t>(k)) = before[k % 4];
    Surface s(img);
    ztg2dSurfFillParamDesc p = fillParams(0, 0, 1, 1, ztg2dBlendDstIn, colour8(0x20, 0x40, 0x60, 0x80));
    ASSERT_EQ(ztSurfaceFillAsync(s.get(), &p, stream), ztSuccess);
    setGlobalAlpha(0, 0, 1, 0);
    gate.release();
    ASSERT_EQ(ztStreamSynchronize(stream), ztSuccess);
    for (size_t k = 0; k < img.planeBytes(); ++k) EXPECT_EQ(int(img.at(0, static_cast<std::ptrdiff_t>(k))), 0) << k;
    ASSERT_EQ(ztStreamDestroy(stream), ztSuccess);
}

TEST(FillKernel, NullParametersAreRefused) {
    TestSurface img(ztg2dFormatBGRA8888, 2, 2, UniformPlanes{8, 0x5A});
    Surface s(img);
    EXPECT_EQ(s.baseFill(nullptr), ztErrorInvalidParameter);
    for (size_t i = 0; i < img.allocBytes(); ++i) EXPECT_EQ(int(img.raw(0)[i]), 0x5A);
}

// Formats without a generic writer are refused with one info message and
// nothing written; the call still succeeds.
TEST(FillKernel, DeepFormatsAreNotSupported) {
    for (int format : {22, 23, 44, 45, 46, 47, 48, 49}) {
        SCOPED_TRACE("format " + std::to_string(format));
        TestSurface img(format, 4, 4, UniformPlanes{16, 0x5A});
        Surface s(img);
        ztpixtest::LogCapture log;
        ztg2dSurfFillParamDesc p = fillParams(0, 0, 3, 3, ztg2dBlendNone);
        EXPECT_EQ(ztSurfaceFill(s.get(), &p, nullptr), ztSuccess);
        EXPECT_EQ(log.lines(), (std::vector<ztpixtest::LogLine>{{ztlog::ztLevel_enum::info, "Not support image format\n"}}));
        WriteMask mask(img);
        ztpixtest::expectWritten(img, ztpixtest::uniformGroups(format), mask, "refused format");
    }
}

// End to end through the exported call on a format without a class of its
// own.
TEST(FillKernel, ExportedFillOnBaseClassFormat) {
    TestSurface img(ztg2dFormatYUV444P, 4, 4, UniformPlanes{16, 0x5A});
    Surface s(img);
    ztg2dSurfFillParamDesc p = fillParams(0, 0, 3, 3, ztg2dBlendNone, colour8(0xFF, 0xFF, 0xFF, 0xFF));
    EXPECT_EQ(ztSurfaceFill(s.get(), &p, nullptr), ztSuccess);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(int(img.at(0, row * 16 + i)), 235);
            EXPECT_EQ(int(img.at(1, row * 16 + i)), 128);
            EXPECT_EQ(int(img.at(2, row * 16 + i)), 128);
        }
}

}  // namespace
