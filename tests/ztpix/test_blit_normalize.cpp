// The normalising blit: the float layout of every destination format, the
// component order and the mean and reciprocal standard deviation of each
// position, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "guarded_allocation.h"
#include "surface_over.h"
#include "host/zt_z2i_class.h"
#include "ztpix_log_capture.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;
using ztpixtest::PlaneList;
using ztpixtest::SurfaceOver;

const float kMean[4] = {0.1f, 0.2f, 0.3f, 0.4f};
const float kStd[4] = {0.5f, 0.25f, 2.0f, 4.0f};

// q / (2^bits - 1) as the writer rounds it: the product in double, then float.
float unitOf(uint32_t q, int bits) { return (float)((double)q * (1.0 / (double)((1u << bits) - 1u))); }

float normalized(float unit, int i) { return (unit - kMean[i]) * (1.0f / kStd[i]); }

// Where one expected float lies for pixel (x, y): plane, the divisor that
// turns the byte stride into the pitch, record length and slot, and how
// chroma is addressed (0: per pixel, 1: I420 chroma, 2: NV12 chroma).
struct Expect {
    int plane, pitchDiv, recordLength, slot, position;
    float unit;
    int chroma;
};

Expect rec(int div, int len, int slot, float unit) { return Expect{0, div, len, slot, slot, unit, 0}; }
Expect plane(int p, int div, int position, float unit) { return Expect{p, div, 1, 0, position, unit, 0}; }

// Source colour: R 0xF0, G 0x80, B 0x20, A 0x80 as read: colour bytes
// left-aligned, alpha widened by 257.
constexpr uint32_t R16 = 0xF000, G16 = 0x8000, B16 = 0x2000;

TEST(BlitNormalize, EveryFloatLayoutInTheFormatsOwnOrder) {
    const float r8 = unitOf(0xF0, 8), g8 = unitOf(0x80, 8), b8 = unitOf(0x20, 8), a8 = unitOf(0x80, 8);
    const float r5 = unitOf(R16 >> 11, 5), g5 = unitOf(G16 >> 11, 5), b5 = unitOf(B16 >> 11, 5);
    const float r4 = unitOf(R16 >> 12, 4), g4 = unitOf(G16 >> 12, 4), b4 = unitOf(B16 >> 12, 4);
    const float a4 = unitOf(7, 4);  // floor(0x8080 x 15 / 65535)
    const float g6 = unitOf(G16 >> 10, 6);
    const float r10 = unitOf(R16 >> 6, 10), g10 = unitOf(G16 >> 6, 10), b10 = unitOf(B16 >> 6, 10);
    const float a2 = unitOf(1, 2), one = 1.0f;
    // Limited-range Y, U, V of (240, 128, 32): 146, 69, 183; full range:
    // 151, 61, 192; 10-bit: 581, 277, 736; 12-bit: 2325, 1108, 2944; GRAY10 602.
    const float y8 = unitOf(146, 8), u8 = unitOf(69, 8), v8 = unitOf(183, 8);
    struct Case {
        ztg2dFormat format;
        int floatFactor;
        ztg2dColorStd std;
        std::vector<Expect> expect;
    } cases[] = {
        {ztg2dFormatRGBA8888, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, r8), rec(4, 4, 1, g8), rec(4, 4, 2, b8), rec(4, 4, 3, a8)}},
        {ztg2dFormatBGRA8888, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, b8), rec(4, 4, 1, g8), rec(4, 4, 2, r8), rec(4, 4, 3, a8)}},
        {ztg2dFormatBGRX8888, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, b8), rec(4, 4, 1, g8), rec(4, 4, 2, r8), rec(4, 4, 3, one)}},
        {ztg2dFormatABGR8888, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, a8), rec(4, 4, 1, b8), rec(4, 4, 2, g8), rec(4, 4, 3, r8)}},
        {ztg2dFormatARGB8888, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, a8), rec(4, 4, 1, r8), rec(4, 4, 2, g8), rec(4, 4, 3, b8)}},
        {ztg2dFormatB10G10R10A2, 4, ztg2dColorStdBT601LimitRange, {rec(4, 4, 0, b10), rec(4, 4, 1, g10), rec(4, 4, 2, r10), rec(4, 4, 3, a2)}},
        {ztg2dFormatR5G5B5A1, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, r5), rec(2, 4, 1, g5), rec(2, 4, 2, b5), rec(2, 4, 3, one)}},
        {ztg2dFormatB5G5R5X1, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, b5), rec(2, 4, 1, g5), rec(2, 4, 2, r5), rec(2, 4, 3, one)}},
        {ztg2dFormatA1R5G5B5, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, one), rec(2, 4, 1, r5), rec(2, 4, 2, g5), rec(2, 4, 3, b5)}},
        {ztg2dFormatRGBA4444, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, r4), rec(2, 4, 1, g4), rec(2, 4, 2, b4), rec(2, 4, 3, a4)}},
        {ztg2dFormatBGRX4444, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, b4), rec(2, 4, 1, g4), rec(2, 4, 2, r4), rec(2, 4, 3, one)}},
        {ztg2dFormatABGR4444, 8, ztg2dColorStdBT601LimitRange, {rec(2, 4, 0, a4), rec(2, 4, 1, b4), rec(2, 4, 2, g4), rec(2, 4, 3, r4)}},
        {ztg2dFormatBGR565, 6, ztg2dColorStdBT601LimitRange, {rec(2, 3, 0, b5), rec(2, 3, 1, g6), rec(2, 3, 2, r5)}},
        {ztg2dFormatRGB565, 6, ztg2dColorStdBT601LimitRange, {rec(2, 3, 0, r5), rec(2, 3, 1, g6), rec(2, 3, 2, b5)}},
        {ztg2dFormatRGB888, 4, ztg2dColorStdBT601LimitRange, {rec(3, 3, 0, r8), rec(3, 3, 1, g8), rec(3, 3, 2, b8)}},
        {ztg2dFormatBGR888, 4, ztg2dColorStdBT601LimitRange, {rec(3, 3, 0, b8), rec(3, 3, 1, g8), rec(3, 3, 2, r8)}},
        {ztg2dFormatRGB888Planar, 4, ztg2dColorStdBT601LimitRange, {plane(0, 1, 0, r8), plane(1, 1, 1, g8), plane(2, 1, 2, b8)}},
        {ztg2dFormatBGR888Planar, 4, ztg2dColorStdBT601LimitRange, {plane(0, 1, 0, b8), plane(1, 1, 1, g8), plane(2, 1, 2, r8)}},
        {ztg2dFormatRGBP10, 2, ztg2dColorStdBT601LimitRange, {plane(0, 2, 0, r10), plane(1, 2, 1, g10), plane(2, 2, 2, b10)}},
        {ztg2dFormatRGBP12, 2, ztg2dColorStdBT601LimitRange,
         {plane(0, 2, 0, unitOf(R16 >> 4, 12)), plane(1, 2, 1, unitOf(G16 >> 4, 12)), plane(2, 2, 2, unitOf(B16 >> 4, 12))}},
        {ztg2dFormatYUV444P, 4, ztg2dColorStdBT601LimitRange, {plane(0, 1, 0, y8), plane(1, 1, 1, u8), plane(2, 1, 2, v8)}},
        {ztg2dFormatYUV444P, 4, ztg2dColorStdBT601FullRange,
         {plane(0, 1, 0, unitOf(151, 8)), plane(1, 1, 1, unitOf(61, 8)), plane(2, 1, 2, unitOf(192, 8))}},
        {ztg2dFormatYUV444P10, 2, ztg2dColorStdBT601LimitRange,
         {plane(0, 2, 0, unitOf(581, 10)), plane(1, 2, 1, unitOf(277, 10)), plane(2, 2, 2, unitOf(736, 10))}},
        {ztg2dFormatYUV444P12, 2, ztg2dColorStdBT601LimitRange,
         {plane(0, 2, 0, unitOf(2325, 12)), plane(1, 2, 1, unitOf(1108, 12)), plane(2, 2, 2, unitOf(2944, 12))}},
        {ztg2dFormatGRAY8, 4, ztg2dColorStdBT601LimitRange, {plane(0, 1, 0, y8)}},
        {ztg2dFormatYUV400, 4, ztg2dColorStdBT601LimitRange, {plane(0, 1, 0, y8)}},
        {ztg2dFormatGRAY10, 2, ztg2dColorStdBT601LimitRange, {plane(0, 2, 0, unitOf(602, 10))}},
        {ztg2dFormatI420, 4, ztg2dColorStdBT601LimitRange,
         {plane(0, 1, 0, y8), Expect{1, 1, 1, 0, 1, u8, 1}, Expect{2, 1, 1, 0, 2, v8, 1}}},
        {ztg2dFormatNV12, 4, ztg2dColorStdBT601LimitRange,
         {plane(0, 1, 0, y8), Expect{1, 1, 1, 0, 1, u8, 2}, Expect{1, 1, 1, 1, 2, v8, 2}}},
    };
    const int w = 6, h = 4;
    for (const ztg2dFormat sourceFormat : {ztg2dFormatBGRA8888, ztg2dFormatRGBA8888}) {
        TestSurface src(sourceFormat, 4, 4, 8, 0);
        const uint32_t colour = sourceFormat == ztg2dFormatBGRA8888 ? 0x80F08020u : 0x802080F0u;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) src.word32(x, y) = colour;
        for (const Case& c : cases) {
            // RGB888 rows: a stride that is a multiple of 3 bytes.
            TestSurface dst(c.format, w, h, c.format == ztg2dFormatRGB888 || c.format == ztg2dFormatBGR888 ? 6 : 8,
                            64, 0, c.floatFactor);
            const auto before = dst.snapshot();
            // The region is (2, 0)-(5, 3) of the 6 x 4 destination.
            auto p = blitRecord(rect(0, 0, 3, 3), rect(2, 0, 5, 3), FILTER_BLIT_NEAREST, ztg2dRotation0Degree,
                                ztg2dBlendNone, c.std);
            ASSERT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, const_cast<float*>(kMean),
                                                   const_cast<float*>(kStd), nullptr),
                      ztSuccess)
                << c.format;
            for (int y = 0; y < h; ++y)
                for (int x = 2; x < w; ++x)
                    for (const Expect& e : c.expect) {
                        const int pitch = dst.stride(e.plane) / e.pitchDiv;
                        size_t index;
                        if (e.chroma == 0)
                            index = ((size_t)y * pitch + x) * e.recordLength + e.slot;
                        else
                            index = (size_t)(y >> 1) * pitch + (e.chroma == 1 ? (x >> 1) : (x & ~1)) + e.slot;
                        EXPECT_EQ(dst.floats(e.plane)[index], normalized(e.unit, e.position))
                            << "format " << c.format << " source " << sourceFormat << " at " << x << "," << y
                            << " position " << e.position;
                    }
            EXPECT_TRUE(dst.guardsIntact()) << c.format;
            // Columns 0 and 1 are outside the region: their floats are untouched.
            const std::vector<std::vector<uint8_t>> after = dst.snapshot();
            const Expect& first = c.expect[0];
            const int pitch = dst.stride(first.plane) / first.pitchDiv;
            const size_t o = (size_t)(2 * pitch) * first.recordLength * sizeof(float) + 64;
            EXPECT_EQ(after[(size_t)first.plane][o], before[(size_t)first.plane][o]) << c.format;
        }
    }
}

TEST(BlitNormalize, FormatsWithoutFloatLayoutAreLeftUntouched) {
    TestSurface src(ztg2dFormatBGRA8888, 4, 4, 8, 0, 0x66);
    const float mean[4] = {0, 0, 0, 0}, std[4] = {1, 1, 1, 1};
    for (ztg2dFormat f : {ztg2dFormatYV12, ztg2dFormatNV21, ztg2dFormatYU16, ztg2dFormatYUV411P, ztg2dFormatYUV410P,
                          ztg2dFormatYUV16, ztg2dFormatP010MSB, ztg2dFormatYUYV}) {
        TestSurface dst(f, 8, 8, 8, 64, 0x3C, 4);
        const auto before = dst.snapshot();
        auto p = blitRecord(rect(0, 0, 3, 3), rect(0, 0, 7, 7), FILTER_BLIT_BILINEAR);
        EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, const_cast<float*>(mean),
                                               const_cast<float*>(std), nullptr),
                  ztSuccess)
            << f;
        EXPECT_EQ(dst.snapshot(), before) << f;
    }
}

// Floats lie at whole-float offsets from each plane's base: a destination
// whose float planes do not start on a 4-byte boundary is refused before
// anything is queued. A single-buffer YUV444P10 surface 3 x 3 places its
// planes 18 bytes apart; with forceStepValue 36 bytes apart.
TEST(BlitNormalize, FloatPlanesOffA4ByteBoundaryAreRefused) {
    TestSurface src(ztg2dFormatBGRA8888, 3, 3, 8, 0, 0x66);
    for (uint32_t force : {0u, 1u}) {
        void* buffer = nullptr;
        ASSERT_EQ(ztMalloc(&buffer, 512), ztSuccess);
        std::memset(buffer, 0x5A, 512);
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeQFSurfWithBuffer;
        d.width = 3;
        d.height = 3;
        d.format = ztg2dFormatYUV444P10;
        d.tiling = ztg2dTilingLinear;
        d.buffer = buffer;
        d.size = 512;
        d.forceStepValue = force;
        ztg2dSurface_t dst = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&dst, &d), ztSuccess);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(dst->buffer(1)) % 4, force ? 0u : 2u);
        auto p = blitRecord(rect(0, 0, 2, 2), rect(0, 0, 2, 2), FILTER_BLIT_NEAREST);
        EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst, src.handle(), &p, const_cast<float*>(kMean),
                                               const_cast<float*>(kStd), nullptr),
                  force ? ztSuccess : ztErrorInvalidValue);
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        if (!force) {
            EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 512), std::vector<uint8_t>(512, 0x5A));
            // The format's own 16-bit samples are aligned: the surface itself is usable.
            EXPECT_TRUE(ztg2d::imgutils::SurfaceUsable(*dst));
        } else {
            const float* v = reinterpret_cast<const float*>(dst->buffer(2));
            EXPECT_TRUE(std::isfinite(v[0]));
        }
        ztSurfaceDestroy(dst);
        ztFree(buffer);
    }
}

// A declared buffer size must hold the floats: a single-buffer destination
// whose float planes end past its `size` is refused before anything is
// queued, with one warn line naming the plane and both figures; a size that
// holds them, or none, is written. The buffer is one guarded allocation
// exactly `size` bytes long, its guards after it long enough to hold the
// floats that would overrun it.
// Normalises the whole w x h image of `src` into `dst`, whose memory is
// `buffer`, and checks the outcome: with a `message`, refused
// (ztErrorInvalidValue, nothing written, that one warn line); without, written
// without a line. True when it was written.
bool normalizesWhole(ztg2dSurface_t dst, ztg2dSurface_t src, uint32_t w, uint32_t h,
                     const ztpixtest::GuardedAllocation& buffer, const char* message) {
    const std::vector<uint8_t> before = buffer.contents();
    auto p = blitRecord(rect(0, 0, w - 1, h - 1), rect(0, 0, w - 1, h - 1), FILTER_BLIT_NEAREST);
    ztpixtest::LogCapture log(ztlog::ztLevel_enum::warn);
    const ztError_t status =
        ztSurfaceFilterBlitNormalize(dst, src, &p, const_cast<float*>(kMean), const_cast<float*>(kStd), nullptr);
    EXPECT_EQ(buffer.guardHit(), "");
    if (message == nullptr) {
        EXPECT_EQ(status, ztSuccess);
        EXPECT_TRUE(log.lines().empty());
        return status == ztSuccess;
    }
    EXPECT_EQ(status, ztErrorInvalidValue);
    EXPECT_TRUE(buffer.contents() == before) << "a refused blit wrote";
    const std::vector<ztpixtest::LogLine> expected = {{ztlog::ztLevel_enum::warn, message}};
    EXPECT_EQ(log.lines(), expected);
    return false;
}

TEST(BlitNormalize, FloatsPastADeclaredSizeAreRefused) {
    const uint32_t W = 32, H = 32;
    struct Case {
        const char* what;
        ztg2dFormat format;
        uint32_t force, size, bytes;  // bytes: of the allocation (the size, or the floats for size 0)
        const char* message;          // nullptr: written
    } cases[] = {
        {"RGBA8888, the size query's 4096", ztg2dFormatRGBA8888, 0, 4096, 4096,
         "destination floats of plane 0 end 16384 bytes into the buffer, past its size of 4096 bytes\n"},
        {"RGBA8888, 16384", ztg2dFormatRGBA8888, 0, 16384, 16384, nullptr},
        {"RGBA8888 without a size", ztg2dFormatRGBA8888, 0, 0, 16384, nullptr},
        {"RGB888Planar with forceStepValue, 9 W H", ztg2dFormatRGB888Planar, 1, 9 * W * H, 9 * W * H,
         "destination floats of plane 2 end 12288 bytes into the buffer, past its size of 9216 bytes\n"},
        {"RGB888Planar with forceStepValue, 12 W H", ztg2dFormatRGB888Planar, 1, 12 * W * H, 12 * W * H, nullptr},
    };
    TestSurface src(ztg2dFormatBGRA8888, W, H, 8, 0, 0x66);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ztpixtest::GuardedAllocation buffer(c.bytes, ztpixtest::Guards{64, 16384, 0xC3, true}, ztpixtest::MemoryKind::Device);
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeQFSurfWithBuffer;
        d.width = W;
        d.height = H;
        d.format = c.format;
        d.tiling = ztg2dTilingLinear;
        d.buffer = buffer.data();
        d.size = c.size;
        d.forceStepValue = c.force;
        ztg2dSurface_t dst = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&dst, &d), ztSuccess);
        if (normalizesWhole(dst, src.handle(), W, H, buffer, c.message)) {
            // The buffer's last float: the last component of the last pixel
            // (A of RGBA8888, plane 2's B of RGB888Planar), all 0x66.
            float last = 0;
            std::memcpy(&last, buffer.data() + c.bytes - sizeof(float), sizeof(float));
            EXPECT_EQ(last, normalized(unitOf(0x66, 8), c.format == ztg2dFormatRGBA8888 ? 3 : 2));
        }
        ztSurfaceDestroy(dst);
    }
}

// Planes that share no byte as pixels may share bytes as floats, which grow
// by the record over the sample: planes back to back, or side by side in
// the rows of one buffer. Such a destination is refused before anything is
// written; planes whose floats lie apart are written.
TEST(BlitNormalize, FloatPlanesSharingBytesAreRefused) {
    struct Case {
        const char* what;
        ztg2dFormat format;
        uint32_t width, height;
        uint32_t offset[3];  // plane starts in the buffer
        int32_t stride[3];
        const char* message;  // nullptr: written
    } cases[] = {
        {"RGB888Planar planes back to back", ztg2dFormatRGB888Planar, 8, 8, {0, 64, 128}, {8, 8, 8},
         "destination floats of plane 0 row 2 and destination floats of plane 1 row 0 share bytes\n"},
        {"RGB888Planar planes a float plane apart", ztg2dFormatRGB888Planar, 8, 8, {0, 256, 512}, {8, 8, 8},
         nullptr},
        {"I420, U and V side by side in rows of 16", ztg2dFormatI420, 16, 4, {0, 256, 264}, {16, 16, 16},
         "destination floats of plane 1 row 0 and destination floats of plane 2 row 0 share bytes\n"},
        {"I420, U and V in rows of their own", ztg2dFormatI420, 16, 4, {0, 256, 384}, {16, 16, 16}, nullptr},
    };
    const size_t bytes = 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSurface src(ztg2dFormatBGRA8888, c.width, c.height, 8, 0, 0x66);
        ztpixtest::GuardedAllocation buffer(bytes, ztpixtest::Guards{64, 64, 0xC3, true},
                                            ztpixtest::MemoryKind::Device);
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeMultiPlane;
        d.width = c.width;
        d.height = c.height;
        d.format = c.format;
        d.tiling = ztg2dTilingLinear;
        for (int i = 0; i < 3; ++i) {
            d.planeBuffer[i] = buffer.data() + c.offset[i];
            d.planeStride[i] = c.stride[i];
        }
        ztg2dSurface_t dst = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&dst, &d), ztSuccess);
        if (normalizesWhole(dst, src.handle(), c.width, c.height, buffer, c.message)) {
            // The last float of plane 2, from grey 0x66: B of RGB888Planar,
            // or V (128) of I420.
            const bool i420 = c.format == ztg2dFormatI420;
            const uint32_t rows = i420 ? c.height / 2 : c.height, cols = i420 ? c.width / 2 : c.width;
            float last = 0;
            std::memcpy(&last, buffer.data() + c.offset[2] + sizeof(float) * ((rows - 1) * c.stride[2] + cols - 1),
                        sizeof(float));
            EXPECT_EQ(last, normalized(unitOf(i420 ? 128 : 0x66, 8), 2));
        }
        ztSurfaceDestroy(dst);
    }
}

// The destination planes hold floats: a blend that reads the destination
// sees an empty (transparent black) one, not the floats' bytes taken as
// pixels, which other work items write.
TEST(BlitNormalize, BlendsSeeAnEmptyDestination) {
    TestSurface src(ztg2dFormatBGRA8888, 2, 2, 8, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) src.word32(x, y) = 0xFF008040u;  // R 0, G 0x80, B 0x40, opaque
    float zero[4] = {0, 0, 0, 0}, unit[4] = {1, 1, 1, 1};
    struct Case {
        ztg2dBlend blend;
        float expect[4];
    } cases[] = {
        {ztg2dBlendAdditive, {0.0f, unitOf(0x80, 8), unitOf(0x40, 8), 1.0f}},
        {ztg2dBlendDstIn, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        TestSurface dst(ztg2dFormatRGBA8888, 2, 2, 8, 64, 0x3F, 4);
        auto p = blitRecord(rect(0, 0, 1, 1), rect(0, 0, 1, 1), FILTER_BLIT_NEAREST, ztg2dRotation0Degree, c.blend);
        ztpixtest::LogCapture quiet;
        ASSERT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, zero, unit, nullptr), ztSuccess);
        const int pitch = dst.stride(0) / 4;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                for (int k = 0; k < 4; ++k)
                    EXPECT_EQ(dst.floats(0)[((size_t)y * pitch + x) * 4 + k], c.expect[k])
                        << "blend " << c.blend << " at " << x << "," << y << " slot " << k;
    }
}

TEST(BlitNormalize, ZeroDeviationNullArraysAndBlendWarning) {
    TestSurface src(ztg2dFormatBGRA8888, 2, 2, 8, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) src.word32(x, y) = 0xFF008040u;  // R 0, G 0x80, B 0x40
    TestSurface dst(ztg2dFormatRGBA8888, 2, 2, 8, 64, 0, 4);
    auto p = blitRecord(rect(0, 0, 1, 1), rect(0, 0, 1, 1), FILTER_BLIT_NEAREST);

    // std 0: an infinite reciprocal; a centred value of 0 gives NaN.
    float mean[4] = {-1.0f, 0.0f, unitOf(0x40, 8), 0.0f};
    float std[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, mean, std, nullptr), ztSuccess);
    EXPECT_TRUE(std::isinf(dst.floats(0)[0]) && dst.floats(0)[0] > 0);
    EXPECT_EQ(dst.floats(0)[1], unitOf(0x80, 8));
    EXPECT_TRUE(std::isnan(dst.floats(0)[2]));

    // Null arrays: refused before anything is queued.
    const auto before = dst.snapshot();
    EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, nullptr, std, nullptr), ztErrorInvalidValue);
    EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, mean, nullptr, nullptr), ztErrorInvalidValue);
    EXPECT_EQ(dst.snapshot(), before);

    // A blend other than None warns once and still runs.
    ztpixtest::LogCapture log;
    p.blend = ztg2dBlendSrcOver;
    float unitStd[4] = {1, 1, 1, 1}, zero[4] = {0, 0, 0, 0};
    ASSERT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, zero, unitStd, nullptr), ztSuccess);
    const std::vector<ztpixtest::LogLine> expected = {
        {ztlog::ztLevel_enum::warn, "warning: blitAndNormalize with blend type except ztg2dBlendNone may cause issues\n"}};
    EXPECT_EQ(log.lines(), expected);

    // The warning precedes the region: an empty region still warns, then
    // fails, saying why, with nothing written.
    ztpixtest::LogCapture emptyLog;
    const auto beforeEmpty = dst.snapshot();
    p.dstSubRectangle = rect(0, 0, 0, 0);
    p.dstRectangle = rect(1, 1, 1, 1);
    EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, zero, unitStd, nullptr),
              ztErrorInvalidValue);
    const std::vector<ztpixtest::LogLine> warnedThenRefused = {
        expected[0],
        {ztlog::ztLevel_enum::warn,
         "dstRectangle (1,1)-(1,1) and dstSubRectangle (0,0)-(0,0) have no pixel in common\n"}};
    EXPECT_EQ(emptyLog.lines(), warnedThenRefused);
    EXPECT_EQ(dst.snapshot(), beforeEmpty);
}

// A source sharing memory with the float planes is read from a copy taken
// in stream order, so the result is that of a blit from an untouched copy:
// a surface blitted onto itself, and a separate source lying in the floats
// past the destination's pixels. Without the copy, work items would read
// source pixels that other work items' floats have already overwritten.
TEST(BlitNormalize, ASourceSharingTheFloatPlanesIsReadAsItWas) {
    const int w = 4, h = 4;
    auto p = blitRecord(rect(0, 0, w - 1, h - 1), rect(0, 0, w - 1, h - 1), FILTER_BLIT_NEAREST);
    for (bool inPlace : {true, false}) {
        SCOPED_TRACE(inPlace ? "in place" : "source inside the floats, outside the pixels");
        // RGBA8888 with stride 16: pixels in bytes [0, 64), floats in [0, 256).
        TestSurface dst(ztg2dFormatRGBA8888, w, h, 0, TestSurface::kGuard, 0, 4);
        TestSurface expected(ztg2dFormatRGBA8888, w, h, 0, TestSurface::kGuard, 0, 4);
        for (size_t i = 0; i < dst.planeBytes(0); ++i) dst.data(0)[i] = static_cast<uint8_t>(i * 73u + 29u);
        std::memcpy(expected.data(0), dst.data(0), dst.planeBytes(0));
        // The source: the destination itself, or a surface over bytes [128, 192).
        const ztg2dFormat srcFormat = inPlace ? ztg2dFormatRGBA8888 : ztg2dFormatBGRA8888;
        uint8_t* srcPixels = dst.data(0) + (inPlace ? 0 : 128);
        std::unique_ptr<SurfaceOver> over;
        if (!inPlace) over = std::make_unique<SurfaceOver>(srcFormat, w, h, PlaneList{{srcPixels, 16}});
        const ztg2dSurface_t src = inPlace ? dst.handle() : over->handle;
        TestSurface copy(srcFormat, w, h, 0);
        std::memcpy(copy.data(0), srcPixels, copy.planeBytes(0));

        ASSERT_EQ(ztSurfaceFilterBlitNormalize(expected.handle(), copy.handle(), &p, const_cast<float*>(kMean),
                                               const_cast<float*>(kStd), nullptr),
                  ztSuccess);
        ASSERT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src, &p, const_cast<float*>(kMean),
                                               const_cast<float*>(kStd), nullptr),
                  ztSuccess);
        EXPECT_EQ(dst.snapshot(), expected.snapshot());
        EXPECT_TRUE(dst.guardsIntact());
    }
}

}  // namespace
