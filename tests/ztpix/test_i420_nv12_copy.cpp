// The I420 <-> NV12 sample copy of the base class.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "blit_test_util.h"
#include "host/zt_z2i_class.h"

namespace {

using zttest::TestSurface;

// Runs the class's I420/NV12 conversion from the source's channel into the destination's. It then
// synchronizes the whole device so the tests can read the destination planes straight after. The
// value returned is the conversion call's status, not the synchronization's.
ztError_t copy(TestSurface& src, TestSurface& dst) {
    const ztError_t status = src.handle()->I420ConvertNV12(src.handle()->getChannel(), dst.handle()->getChannel());
    ztDeviceSynchronize();
    return status;
}

// The 4 x 2 image has a single chroma row holding two samples per chroma plane. This shows where
// each U and V byte lands once they are interleaved.
TEST(I420NV12CopyKernel, InterleavesAndSplitsChromaSampleForSample) {
    TestSurface i420(ztg2dFormatI420, 4, 2, 8, 0), nv12(ztg2dFormatNV12, 4, 2, 4);
    const uint8_t Y[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) i420.row(0, y)[x] = Y[y][x];
    i420.row(1, 0)[0] = 0x10;  // U0
    i420.row(1, 0)[1] = 0x11;  // U1
    i420.row(2, 0)[0] = 0x20;  // V0
    i420.row(2, 0)[1] = 0x21;  // V1
    ASSERT_EQ(copy(i420, nv12), ztSuccess);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(nv12.row(0, y)[x], Y[y][x]);
    // NV12 chroma interleaves U then V for each sample. So I420's U0, U1 and V0, V1 become U0 V0
    // U1 V1 in one row.
    const uint8_t uv[4] = {0x10, 0x20, 0x11, 0x21};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(nv12.row(1, 0)[i], uv[i]) << i;
    EXPECT_TRUE(nv12.guardsIntact());
}

TEST(I420NV12CopyKernel, RoundTripRestoresEveryByteAndLeavesPaddingAlone) {
    // Different strides on each side; the padding of every row is filled
    // with a marker that must survive on the destinations.
    std::mt19937 rng(42);
    // NV12 luma is h rows of w bytes. Its interleaved chroma is h / 2 rows of w bytes, which is
    // why the chroma loop below also runs x up to w.
    const int w = 38, h = 22;  // neither a multiple of 4 nor of 1024 work items
    TestSurface a(ztg2dFormatNV12, w, h, 8, 0), b(ztg2dFormatI420, w, h, 24, 64, 0xEE),
        c(ztg2dFormatNV12, w, h, 40, 64, 0xDD);
    // Fills the NV12 luma and interleaved chroma planes with random bytes. The round trip NV12 ->
    // I420 -> NV12 must then give them back unchanged.
    for (int p = 0; p < 2; ++p)
        for (size_t i = 0; i < a.planeBytes(p); ++i) a.data(p)[i] = (uint8_t)rng();
    // Taken before the copies, so that bytes outside the image (padding and guards) can later be
    // compared against what they held.
    const auto bBefore = b.snapshot(), cBefore = c.snapshot();
    ASSERT_EQ(copy(a, b), ztSuccess);
    ASSERT_EQ(copy(b, c), ztSuccess);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(c.row(0, y)[x], a.row(0, y)[x]) << x << "," << y;
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(c.row(1, y)[x], a.row(1, y)[x]) << "chroma " << x << "," << y;
    // The I420 step itself holds U and V in their own planes.
    EXPECT_EQ(b.row(1, 3)[5], a.row(1, 3)[10]);
    // Chroma sample 5 of row 3 sits at bytes 10 (U) and 11 (V) of the NV12 interleaved row. The
    // I420 planes 1 and 2 must hold them at index 5.
    EXPECT_EQ(b.row(2, 3)[5], a.row(1, 3)[11]);
    // The rectangle is the whole w x h image. Any changed byte outside it, on either destination,
    // fails the check.
    EXPECT_TRUE(b.untouchedOutside(bBefore, 0, 0, w - 1, h - 1));
    EXPECT_TRUE(c.untouchedOutside(cBefore, 0, 0, w - 1, h - 1));
}

// Each case is a source/destination pair the copy must reject with ztErrorInvalidValue. The
// destination must be left byte-for-byte as it was.
TEST(I420NV12CopyKernel, PairsTheCopyCannotServeAreRefused) {
    struct Case {
        const char* what;
        ztg2dFormat sf;
        int sw, sh;
        ztg2dFormat df;
        int dw, dh;
    } cases[] = {
        {"odd width", ztg2dFormatI420, 5, 4, ztg2dFormatNV12, 5, 4},
        {"odd height", ztg2dFormatNV12, 4, 3, ztg2dFormatI420, 4, 3},
        {"one column", ztg2dFormatI420, 1, 8, ztg2dFormatNV12, 1, 8},
        {"sizes differ", ztg2dFormatI420, 4, 4, ztg2dFormatNV12, 8, 4},
        {"same format", ztg2dFormatNV12, 4, 4, ztg2dFormatNV12, 4, 4},
        {"other format", ztg2dFormatYV12, 4, 4, ztg2dFormatNV12, 4, 4},
    };
    for (const Case& c : cases) {
        TestSurface src(c.sf, c.sw, c.sh, 8, 0, 0x55), dst(c.df, c.dw, c.dh);
        const auto before = dst.snapshot();
        // Refusal must happen before any write. The snapshot comparison on the next line catches a
        // partial write that still returned the error.
        EXPECT_EQ(copy(src, dst), ztErrorInvalidValue) << c.what;
        EXPECT_EQ(dst.snapshot(), before) << c.what;
    }
}

}  // namespace
