// Rectangle and parameter checks: intersection, chroma-block correction,
// block counts and the corrections of the blit and drawing checks, with the
// exact warnings they log.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "ztpix_log_capture.h"
#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_functions_internal.h"

namespace {

using ztg2d::imgutils::AdjustBlock;
using ztg2d::imgutils::BlitParameterCheck;
using ztg2d::imgutils::CommonParameterCheck;
using ztg2d::imgutils::merge_rectangle;
using ztg2d::imgutils::RectangleCorrection;
using ztg2d::imgutils::RectangleEmpty;
using Warn = std::vector<std::string>;

// The only lines logged are these warnings, in order.
std::vector<ztpixtest::LogLine> warnings(const Warn& texts) {
    // Each expected line carries the warn level, so comparing with the captured lines checks the
    // level, the text and the order, and that nothing else was logged.
    std::vector<ztpixtest::LogLine> out;
    for (const std::string& t : texts) out.push_back({ztlog::ztLevel_enum::warn, t});
    return out;
}

// Both corners are inclusive: R(0, 0, 639, 479) is 640 pixels wide, as the extent cases below
// show.
ztg2dRectangle R(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return ztg2dRectangle{{x0, y0}, {x1, y1}}; }

// Rectangles are compared through this text, so a failed expectation prints both sets of corners.
std::string show(const ztg2dRectangle& r) {
    return "(" + std::to_string(r.leftTop.x) + "," + std::to_string(r.leftTop.y) + ")-(" +
           std::to_string(r.rightDown.x) + "," + std::to_string(r.rightDown.y) + ")";
}

// A format value the checks do not list. The cases expect it to be handled as ztg2dFormatNone is:
// no chroma correction, and one block per pixel.
const ztg2dFormat kOutside = static_cast<ztg2dFormat>(60);

// Corners are inclusive, so rectangles sharing only column 10 still overlap in a one-pixel-wide
// strip. Every empty result is expected to be exactly R(0, 0, -1, -1), whatever the inputs.
TEST(Checks, MergeRectangleKeepsThinOverlapsAndInvertsEmptyResults) {
    const ztg2dRectangle empty = R(0, 0, -1, -1);
    struct Case {
        const char* what;
        ztg2dRectangle a, b, expected;
        bool isEmpty;
    } cases[] = {
        {"overlap", R(0, 0, 99, 99), R(50, 50, 200, 200), R(50, 50, 99, 99), false},
        {"one column", R(0, 0, 10, 10), R(10, 0, 20, 10), R(10, 0, 10, 10), false},
        {"one row", R(0, 0, 10, 10), R(0, 10, 10, 20), R(0, 10, 10, 10), false},
        {"one pixel", R(5, 5, 5, 5), R(0, 0, 10, 10), R(5, 5, 5, 5), false},
        {"disjoint", R(0, 0, 10, 10), R(20, 20, 30, 30), empty, true},
        {"touching columns", R(0, 0, 10, 10), R(11, 0, 20, 10), empty, true},
        {"disjoint rows only", R(0, 0, 10, 10), R(0, 11, 10, 20), empty, true},
        {"inverted input", R(10, 10, 0, 0), R(0, 0, 20, 20), empty, true},
        {"extremes", R(INT_MIN, INT_MIN, INT_MAX, INT_MAX), R(-5, -5, 5, 5), R(-5, -5, 5, 5), false},
    };
    for (const Case& c : cases) {
        const ztg2dRectangle m = merge_rectangle(c.a, c.b);
        EXPECT_EQ(show(m), show(c.expected)) << c.what;
        EXPECT_EQ(RectangleEmpty(m), c.isEmpty) << c.what;
        // The result must not depend on the order of the arguments.
        EXPECT_EQ(show(merge_rectangle(c.b, c.a)), show(c.expected)) << c.what << " (swapped)";
    }
}

// The extent is last - first + 1. For INT_MIN..INT_MAX that is exactly 2^32, which wraps to 0 in
// 32 bits. Reversed, INT_MIN - INT_MAX + 1 = -4294967294, which is 2 modulo 2^32.
TEST(Checks, RectangleExtentIsExactIn64BitsAndModulo2To32In32) {
    // Hostile corners reach an extent of 2^32, or one below 1 when reversed.
    struct Case {
        int32_t first, last;
        int64_t exact;
        uint32_t wrapped;
    } cases[] = {
        {0, 639, 640, 640u},
        {5, 5, 1, 1u},
        {-7, 2, 10, 10u},
        {5, 4, 0, 0u},
        {0, -1, 0, 0u},
        {INT_MIN, INT_MAX, 4294967296LL, 0u},
        {INT_MIN + 1, INT_MAX, 4294967295LL, 4294967295u},
        {-1, INT_MAX, 2147483649LL, 2147483649u},
        {INT_MAX, INT_MIN, -4294967294LL, 2u},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.first) + ".." + std::to_string(c.last);
        const ztg2dRectangle across = R(c.first, 3, c.last, 3), down = R(3, c.first, 3, c.last);
        EXPECT_EQ(ztg2d::rectWidth<int64_t>(across), c.exact) << what;
        EXPECT_EQ(ztg2d::rectHeight<int64_t>(down), c.exact) << what;
        EXPECT_EQ(ztg2d::rectWidth<uint32_t>(across), c.wrapped) << what;
        EXPECT_EQ(ztg2d::rectHeight<uint32_t>(down), c.wrapped) << what;
        // The signed 32-bit extent is the wrapped unsigned one, reinterpreted, so -1..INT_MAX
        // gives a negative width.
        EXPECT_EQ(ztg2d::rectWidth<int32_t>(across), static_cast<int32_t>(c.wrapped)) << what;
        EXPECT_EQ(ztg2d::rectHeight<int32_t>(down), static_cast<int32_t>(c.wrapped)) << what;
        // Each side is read from its own corners only.
        EXPECT_EQ(ztg2d::rectHeight<int64_t>(across), 1) << what;
        EXPECT_EQ(ztg2d::rectWidth<int64_t>(down), 1) << what;
    }
}

// Left and top move up to the first pixel of a chroma block, and right and bottom move down to the
// last. For I420, (3,5)-(10,8) becomes (4,6)-(9,7). A single pixel at (0,0) becomes (0,0)-(-1,-1),
// an empty rectangle. YUV411P blocks are 4 wide and 1 tall, YUV410P blocks are 4x4, YUV16 blocks
// are 1 wide and 2 tall, and YUYV blocks are 2 wide and 1 tall.
TEST(Checks, RectangleCorrectionShrinksToWholeChromaBlocks) {
    struct Case {
        ztg2dFormat format;
        ztg2dRectangle in, expected;
    } cases[] = {
        {ztg2dFormatI420, R(3, 5, 10, 8), R(4, 6, 9, 7)},
        {ztg2dFormatI420, R(0, 0, 0, 0), R(0, 0, -1, -1)},
        {ztg2dFormatNV12, R(2, 2, 5, 5), R(2, 2, 5, 5)},
        {ztg2dFormatYUV411P, R(1, 0, 8, 3), R(4, 0, 7, 3)},
        {ztg2dFormatYUV410P, R(1, 1, 9, 9), R(4, 4, 7, 7)},
        {ztg2dFormatYUV16, R(1, 1, 4, 4), R(1, 2, 4, 3)},
        {ztg2dFormatYUYV, R(1, 1, 4, 4), R(2, 1, 3, 4)},
        {ztg2dFormatRGBA8888, R(3, 5, 10, 8), R(3, 5, 10, 8)},
        {kOutside, R(3, 5, 10, 8), R(3, 5, 10, 8)},
        {ztg2dFormatNone, R(3, 5, 10, 8), R(3, 5, 10, 8)},
        // Negative corners move onto the same grid; the extremes saturate.
        {ztg2dFormatI420, R(-3, -3, 5, 5), R(-2, -2, 5, 5)},
        {ztg2dFormatI420, R(INT_MIN + 1, 0, INT_MIN, 1), R(INT_MIN + 2, 0, INT_MIN, 1)},
        {ztg2dFormatI420, R(0, 0, INT_MAX - 1, INT_MAX), R(0, 0, INT_MAX - 2, INT_MAX)},
    };
    for (const Case& c : cases) {
        ztg2dRectangle r = c.in;
        RectangleCorrection(&r, c.format);
        EXPECT_EQ(show(r), show(c.expected)) << "format " << c.format << " " << show(c.in);
    }
}

// The count is whole chroma blocks: 16x8 I420 holds 32 blocks of 2x2, and a 1x1 I420 holds none.
// The product is taken in 32 bits, so 0xFFFFFFFF x 2 wraps to 0xFFFFFFFE.
TEST(Checks, AdjustBlockCountsWholeBlocks) {
    struct Case {
        uint32_t w, h;
        ztg2dFormat format;
        uint32_t expected;
    } cases[] = {
        {16, 8, ztg2dFormatI420, 32},
        {1, 1, ztg2dFormatI420, 0},
        {7, 3, ztg2dFormatRGBA8888, 21},
        {8, 8, ztg2dFormatYUV410P, 4},
        {8, 8, ztg2dFormatYUV411P, 16},
        {8, 8, ztg2dFormatYUV16, 32},
        {8, 8, kOutside, 64},
        {8, 8, ztg2dFormatNone, 64},
        {0xFFFFFFFFu, 2, ztg2dFormatGRAY8, 0xFFFFFFFEu},  // unsigned wrap
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdjustBlock(c.w, c.h, c.format), c.expected) << c.w << "x" << c.h << " format " << c.format;
    }
}

// The record is zeroed, then its enumerations are set to values the check keeps. Cases then differ
// only in what they change, and these are the values out-of-range fields are expected to fall back
// to.
ztg2dSurfFilterBlitParamDesc blitRecord(ztg2dRectangle dst, ztg2dRectangle sub, ztg2dRectangle src) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.dstRectangle = dst;
    p.dstSubRectangle = sub;
    p.srcRectangle = src;
    p.blend = ztg2dBlendNone;
    p.rotation = ztg2dRotation0Degree;
    p.filterType = FILTER_BLIT_BILINEAR;
    p.colorstd = ztg2dColorStdBT601LimitRange;
    return p;
}

// The check writes a corrected copy into its second argument, and the caller's record must stay as
// it was. Warnings come in a fixed order: dst right, dst bottom, src right, src bottom, then the
// coordinates message when any rectangle is left inverted. Right edges are clamped to width - 1.
// The sub-rectangle is never clamped.
TEST(Checks, BlitParameterCheckCorrectsOrRefuses) {
    const std::string coords =
        "The coordinates of the selected srcRectangle/dstRectangle/dstSubRectangle in the image are incorrect. "
        "Please check!\n";
    const ztg2dRectangle whole = R(0, 0, 99, 99);
    struct Case {
        const char* what;
        ztg2dSurfFilterBlitParamDesc in;
        int32_t dw, dh;
        ztg2dFormat df;
        int32_t sw, sh;
        ztg2dFormat sf;
        ztError_t status;
        ztg2dSurfFilterBlitParamDesc out;
        Warn warnings;
    };
    // Each of the four out-of-range enumerations is reset to blitRecord's default, with one
    // warning each, in the order blend, rotation, filterType, colorstd.
    ztg2dSurfFilterBlitParamDesc enums = blitRecord(whole, whole, whole);
    enums.blend = static_cast<ztg2dBlend>(60);
    enums.rotation = static_cast<ztg2dRotation>(-1);
    enums.filterType = static_cast<ztg2dFilterBlitType>(7);
    enums.colorstd = static_cast<ztg2dColorStd>(3);
    // These values pass through with no warning.
    ztg2dSurfFilterBlitParamDesc blend5 = blitRecord(whole, whole, whole);
    blend5.blend = static_cast<ztg2dBlend>(5);
    blend5.rotation = ztg2dRotationLeft90Degree;
    blend5.filterType = FILTER_BLIT_BICUBIC;
    blend5.colorstd = ztg2dColorStdBT601FullRange;

    // In "chroma correction before the clamp", NV12 first turns (1,1)-(9,9) into (2,2)-(9,9). The
    // clamp to a 7x7 image then gives (2,2)-(6,6). In "one pixel on NV12", the correction alone
    // inverts (1,1)-(1,1) into (2,2)-(1,1), so the check refuses it. In "destination outside the
    // image", the clamp leaves left 200 past right 99.
    const Case cases[] = {
        {"enumerations out of range", enums, 100, 100, ztg2dFormatRGBA8888, 100, 100, ztg2dFormatRGBA8888,
         ztSuccess, blitRecord(whole, whole, whole),
         {"incorrect input parameter blend 60\n", "incorrect input parameter rotation -1\n",
          "incorrect input parameter filterType 7\n", "incorrect input parameter colorstd 3\n"}},
        {"last valid values kept", blend5, 100, 100, ztg2dFormatRGBA8888, 100, 100, ztg2dFormatRGBA8888, ztSuccess,
         blend5, {}},
        {"all four edges clamped, sub-rectangle not",
         blitRecord(R(0, 0, 5000, 3000), R(0, 0, 5000, 3000), R(0, 0, 700, 600)), 1920, 1080, ztg2dFormatRGBA8888,
         640, 480, ztg2dFormatRGBA8888, ztSuccess,
         blitRecord(R(0, 0, 1919, 1079), R(0, 0, 5000, 3000), R(0, 0, 639, 479)),
         {"dst image should be rightDown.x < width, rightDown.x: 5000 width: 1920\n",
          "dst image should be rightDown.y < height, rightDown.y: 3000 height: 1080\n",
          "src image should be rightDown.x < width, rightDown.x: 700 width: 640\n",
          "src image should be rightDown.y < height, rightDown.y: 600 height: 480\n"}},
        {"chroma correction before the clamp", blitRecord(R(1, 1, 9, 9), R(0, 0, 9, 9), whole), 7, 7,
         ztg2dFormatNV12, 100, 100, ztg2dFormatRGBA8888, ztSuccess,
         blitRecord(R(2, 2, 6, 6), R(0, 0, 9, 9), whole),
         {"dst image should be rightDown.x < width, rightDown.x: 9 width: 7\n",
          "dst image should be rightDown.y < height, rightDown.y: 9 height: 7\n"}},
        {"inverted source", blitRecord(whole, whole, R(10, 10, 5, 20)), 100, 100, ztg2dFormatRGBA8888, 100, 100,
         ztg2dFormatRGBA8888, ztErrorInvalidValue, blitRecord(whole, whole, R(10, 10, 5, 20)), {coords}},
        {"one pixel on 4:4:4", blitRecord(whole, whole, R(10, 10, 10, 10)), 100, 100, ztg2dFormatRGBA8888, 100, 100,
         ztg2dFormatYUV444P, ztSuccess, blitRecord(whole, whole, R(10, 10, 10, 10)), {}},
        {"one pixel on NV12", blitRecord(whole, whole, R(1, 1, 1, 1)), 100, 100, ztg2dFormatRGBA8888, 100, 100,
         ztg2dFormatNV12, ztErrorInvalidValue, blitRecord(whole, whole, R(2, 2, 1, 1)), {coords}},
        {"one pixel on an unknown format", blitRecord(whole, whole, R(1, 1, 1, 1)), 100, 100, ztg2dFormatRGBA8888,
         100, 100, kOutside, ztSuccess, blitRecord(whole, whole, R(1, 1, 1, 1)), {}},
        {"inverted sub-rectangle", blitRecord(whole, R(50, 0, 40, 10), whole), 100, 100, ztg2dFormatRGBA8888, 100,
         100, ztg2dFormatRGBA8888, ztErrorInvalidValue, blitRecord(whole, R(50, 0, 40, 10), whole), {coords}},
        {"destination outside the image", blitRecord(R(200, 0, 300, 10), whole, whole), 100, 100,
         ztg2dFormatRGBA8888, 100, 100, ztg2dFormatRGBA8888, ztErrorInvalidValue,
         blitRecord(R(200, 0, 99, 10), whole, whole),
         {"dst image should be rightDown.x < width, rightDown.x: 300 width: 100\n", coords}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case, so each case's warnings are compared on their own.
        ztpixtest::LogCapture log;
        ztg2dSurfFilterBlitParamDesc src = c.in;
        ztg2dSurfFilterBlitParamDesc dst;
        // The output record is filled with 0xA5 bytes, so a field the check fails to write shows
        // up as a mismatch.
        std::memset(&dst, 0xA5, sizeof dst);
        EXPECT_EQ(BlitParameterCheck(&src, &dst, c.dw, c.dh, c.df, c.sw, c.sh, c.sf), c.status) << c.what;
        // The check works on a copy, so the input record must be byte-for-byte unchanged.
        EXPECT_EQ(std::memcmp(&src, &c.in, sizeof src), 0) << c.what << ": the caller's record changed";
        EXPECT_EQ(show(dst.dstRectangle), show(c.out.dstRectangle)) << c.what;
        EXPECT_EQ(show(dst.dstSubRectangle), show(c.out.dstSubRectangle)) << c.what;
        EXPECT_EQ(show(dst.srcRectangle), show(c.out.srcRectangle)) << c.what;
        EXPECT_EQ(dst.blend, c.out.blend) << c.what;
        EXPECT_EQ(dst.rotation, c.out.rotation) << c.what;
        EXPECT_EQ(dst.filterType, c.out.filterType) << c.what;
        EXPECT_EQ(dst.colorstd, c.out.colorstd) << c.what;
        EXPECT_EQ(log.lines(), warnings(c.warnings)) << c.what;
    }
}

// The rectangle is clamped in place into a 1920x1080 image. Warnings come in the order right,
// bottom, left, top. The cases keep blend 19, 16 and 49, and reset 50 and -1 to 16 with a warning.
TEST(Checks, CommonParameterCheckClampsIntoTheImage) {
    struct Case {
        const char* what;
        ztg2dRectangle in;
        int32_t blend;
        ztg2dRectangle out;
        int32_t blendOut;
        Warn warnings;
    } cases[] = {
        {"every edge", R(-5, -3, 5000, 5000), 19, R(0, 0, 1919, 1079), 19,
         {"image size should be rightDown.x < width, rightDown.x: 5000 width: 1920\n",
          "image size should be rightDown.y < height, rightDown.y: 5000 height: 1080\n",
          "image size should be leftTop.x >= 0, leftTop.x: -5\n",
          "image size should be leftTop.y >= 0, leftTop.y: -3\n"}},
        {"outside stays inverted", R(2000, 0, 2100, 10), 16, R(2000, 0, 1919, 10), 16,
         {"image size should be rightDown.x < width, rightDown.x: 2100 width: 1920\n"}},
        {"blend 50", R(0, 0, 9, 9), 50, R(0, 0, 9, 9), 16, {"incorrect input parameter blend 50\n"}},
        {"negative blend", R(0, 0, 9, 9), -1, R(0, 0, 9, 9), 16, {"incorrect input parameter blend -1\n"}},
        {"blend 49 kept", R(0, 0, 1919, 1079), 49, R(0, 0, 1919, 1079), 49, {}},
    };
    for (const Case& c : cases) {
        ztpixtest::LogCapture log;
        ztg2dRectangle r = c.in;
        ztg2dBlend blend = static_cast<ztg2dBlend>(c.blend);
        // Success is expected even when clamping leaves the rectangle inverted, as in "outside
        // stays inverted", where left 2000 ends past right 1919.
        EXPECT_EQ(CommonParameterCheck(&r, &blend, 1920, 1080), ztSuccess) << c.what;
        EXPECT_EQ(show(r), show(c.out)) << c.what;
        EXPECT_EQ(blend, c.blendOut) << c.what;
        EXPECT_EQ(log.lines(), warnings(c.warnings)) << c.what;
    }
}

}  // namespace
