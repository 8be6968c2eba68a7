// Plain buffers at odd addresses, which the plain transforms and the tiled
// conversion accept: their 4-byte pixels and 16-bit samples are not aligned
// there, and the results are exactly those of aligned buffers. UBSan reports
// a typed access at such an address, so the sanitizer build also shows that
// the kernels make none.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plain_transform_test_util.h"

namespace {

using zttest::GuardedBuffer;

constexpr size_t kAligned = 64, kOdd = 65;  // guard bytes before each buffer

TEST(UnalignedBuffers, FourBytePixelTransformsAndTiledConversionAtOddAddresses) {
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
    EXPECT_EQ(dst.guardHit(), "");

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
    EXPECT_EQ(oddOut.contents(), alignedOut.contents());
    EXPECT_EQ(oddOut.guardHit(), "");
}

}  // namespace
