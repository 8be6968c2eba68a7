// Caller buffers at any byte address: planes that start at an odd address,
// so not aligned to their 16- or 32-bit samples nor to floats, give exactly
// the bytes that aligned planes give. (UBSan reports a typed access at such
// an address, so the sanitizer build also shows that kernels make none.)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "plain_transform_test_util.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

constexpr size_t kAligned = 64, kOdd = 65;  // guard bytes before each plane

// Every byte of every plane of `s`, without the guards.
std::vector<std::vector<uint8_t>> planes(TestSurface& s) {
    std::vector<std::vector<uint8_t>> out;
    for (int p = 0; p < TestSurface::kPlanes; ++p) out.emplace_back(s.data(p), s.data(p) + s.planeBytes(p));
    return out;
}

// A source whose bytes are a pattern, planes at the given offset.
void fillPattern(TestSurface& s) {
    for (int p = 0; p < TestSurface::kPlanes; ++p)
        for (size_t i = 0; i < s.planeBytes(p); ++i) s.data(p)[i] = static_cast<uint8_t>(i * 37u + 11u * p + 5u);
}

struct SurfaceCase {
    std::string name;
    ztg2dFormat srcFormat, dstFormat;
    int floatFactor;  // > 0: normalising blit into floats
    int operation;    // 0 fill (source format unused), 1 blit, 2 normalising blit
};

// The destination planes after the operation with planes `guard` bytes into
// their allocations.
std::vector<std::vector<uint8_t>> runOn(const SurfaceCase& c, size_t guard) {
    const int w = 8, h = 6;
    TestSurface src(c.srcFormat, w, h, 3, guard);
    fillPattern(src);
    TestSurface dst(c.dstFormat, w, h, 5, guard, 0x3C, c.floatFactor);
    const float mean[4] = {0.1f, 0.2f, 0.3f, 0.4f}, stdev[4] = {0.5f, 0.25f, 2.0f, 4.0f};
    switch (c.operation) {
        case 0: {
            ztg2dSurfFillParamDesc p{};
            p.dstRectangle = rect(1, 1, 5, 4);
            p.blend = ztg2dBlendSrcOver;  // reads the destination too
            p.color.rgba.R = 0xC8;
            p.color.rgba.G = 0x64;
            p.color.rgba.B = 0x32;
            p.color.rgba.A = 0x80;
            EXPECT_EQ(ztSurfaceFill(dst.handle(), &p, nullptr), ztSuccess);
            break;
        }
        case 1: {
            auto p = blitRecord(rect(0, 0, 5, 5), rect(2, 0, 7, 5), FILTER_BLIT_NEAREST, ztg2dRotation0Degree,
                                ztg2dBlendSrcOver);
            EXPECT_EQ(ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr), ztSuccess);
            break;
        }
        default: {
            auto p = blitRecord(rect(0, 0, 5, 5), rect(2, 0, 7, 5), FILTER_BLIT_NEAREST);
            EXPECT_EQ(ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p, const_cast<float*>(mean),
                                                   const_cast<float*>(stdev), nullptr),
                      ztSuccess);
            break;
        }
    }
    EXPECT_TRUE(dst.guardsIntact());
    return planes(dst);
}

TEST(UnalignedBuffers, SurfaceOperationsGiveTheBytesOfAlignedPlanes) {
    const SurfaceCase cases[] = {
        {"fill 32-bit packed", ztg2dFormatRGBA8888, ztg2dFormatRGBA8888, 0, 0},
        {"fill 16-bit packed", ztg2dFormatRGBA8888, ztg2dFormatBGR565, 0, 0},
        {"blit 32-bit to 16-bit packed", ztg2dFormatARGB8888, ztg2dFormatRGBA4444, 0, 1},
        {"blit 16-bit samples to 32-bit packed", ztg2dFormatP010LSB, ztg2dFormatABGR8888, 0, 1},
        {"blit 16-bit samples, planar", ztg2dFormatI010, ztg2dFormatRGB565, 0, 1},
        {"normalise to float records", ztg2dFormatRGBA8888, ztg2dFormatRGBA8888, 4, 2},
        {"normalise to float planes", ztg2dFormatBGRA8888, ztg2dFormatI420, 4, 2},
    };
    for (const SurfaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto aligned = runOn(c, kAligned);
        const auto odd = runOn(c, kOdd);
        EXPECT_EQ(odd, aligned);
    }
}

TEST(UnalignedBuffers, FourBytePixelTransformsAndTiledConversionAtOddAddresses) {
    using zttest::GuardedBuffer;
    const int w = 5, h = 3, srcStep = 4 * w + 4, dstStep = 4 * h + 8;
    // A 4-byte-pixel transpose between odd addresses moves whole pixels:
    // destination pixel (r, c) is source pixel (c, r).
    GuardedBuffer src(static_cast<size_t>(srcStep) * h, kOdd), dst(static_cast<size_t>(dstStep) * w, kOdd);
    for (size_t i = 0; i < src.size(); ++i) src.data()[i] = static_cast<unsigned char>(i * 7u + 1u);
    ASSERT_EQ(ztSurfaceTranspose8uC4(src.data(), srcStep, dst.data(), dstStep, ztg2dSize{w, h}, TRANS_MAIN_DIAGONAL,
                                     nullptr),
              ztSuccess);
    for (int r = 0; r < w; ++r)
        for (int c = 0; c < h; ++c)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(dst.data()[r * dstStep + 4 * c + k], src.data()[c * srcStep + 4 * r + k])
                    << r << "," << c << " byte " << k;
    EXPECT_TRUE(dst.guardsIntact());

    // Tiled P010 into a linear destination at an odd address: the same bytes
    // as into an aligned one.
    const uint32_t tw = 4, th = 4;
    GuardedBuffer tiled(static_cast<size_t>(tw) * th * 5 / 4 * 3 / 2);
    for (size_t i = 0; i < tiled.size(); ++i) tiled.data()[i] = static_cast<unsigned char>(i * 13u + 3u);
    const size_t linearBytes = static_cast<size_t>(tw) * th * 2 * 3 / 2;
    GuardedBuffer alignedOut(linearBytes, kAligned), oddOut(linearBytes, kOdd);
    for (GuardedBuffer* out : {&alignedOut, &oddOut})
        ASSERT_EQ(ztSurfaceConvertFromTiled(tiled.data(), 0, 0, ztg2dFormatTiledP010, out->data(), 0,
                                            ztg2dFormatP010LSB, tw, th, nullptr),
                  ztSuccess);
    EXPECT_EQ(oddOut.bytes(), alignedOut.bytes());
    EXPECT_TRUE(oddOut.guardsIntact());
}

}  // namespace
