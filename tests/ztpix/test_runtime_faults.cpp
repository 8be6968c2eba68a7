// Runtime failures in the middle of an operation, injected through the
// stand-in runtime's test controls: the N-th allocation, stream-ordered
// allocation, copy or launch-configuration push fails. For every operation
// that queues work: the status the library passes on reaches the caller,
// nothing is drawn from a half-prepared queue, and every device allocation
// the operation made is released (and LeakSanitizer, in the ASan build,
// finds no host leak).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "guarded_surface.h"
#include "plain_transform_test_util.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"
#include "ztruntime_test.h"

namespace {

using zttest::GuardedBuffer;
using zttest::TestSurface;

// Disarms every fault when a test ends, whatever happened.
struct FaultScope {
    ~FaultScope() {
        for (ztTestFault k : {ztTestFaultMalloc, ztTestFaultMallocAsync, ztTestFaultMemcpy,
                              ztTestFaultPushConfiguration})
            ztTestInjectFault(k, 0);
    }
};

// The runtime controls themselves: the N-th call of a kind fails once.
TEST(RuntimeFaults, TheNthCallOfAKindFailsOnce) {
    FaultScope scope;
    ztStream_t s;
    ASSERT_EQ(ztStreamCreate(&s), ztSuccess);
    const size_t live = ztTestLiveAllocations();
    void* p[3] = {};
    ztTestInjectFault(ztTestFaultMallocAsync, 2);
    EXPECT_EQ(ztMallocAsync(&p[0], 64, s), ztSuccess);
    EXPECT_EQ(ztMallocAsync(&p[1], 64, s), ztErrorMemoryAllocation);
    EXPECT_EQ(p[1], nullptr);
    EXPECT_EQ(ztMallocAsync(&p[2], 64, s), ztSuccess);
    EXPECT_EQ(ztTestLiveAllocations(), live + 2);

    ztTestInjectFault(ztTestFaultMemcpy, 1);
    unsigned char host[64] = {1};
    EXPECT_EQ(ztMemcpyAsync(p[0], host, 64, ztMemcpyHostToDevice, s), ztErrorInvalidDevicePointer);
    EXPECT_EQ(ztMemcpyAsync(p[0], host, 64, ztMemcpyHostToDevice, s), ztSuccess);

    ztTestInjectFault(ztTestFaultMalloc, 1);
    void* q = nullptr;
    EXPECT_EQ(ztMalloc(&q, 64), ztErrorMemoryAllocation);

    ztTestInjectFault(ztTestFaultPushConfiguration, 1);
    EXPECT_NE(__ztPushCallConfiguration(dim3(1), dim3(1), 0, s), 0u);
    EXPECT_EQ(__ztPushCallConfiguration(dim3(1), dim3(1), 0, s), 0u);
    dim3 g, b;
    size_t shared;
    ztStream_t popped;
    EXPECT_EQ(__ztPopCallConfiguration(&g, &b, &shared, &popped), ztSuccess);

    EXPECT_EQ(ztFreeAsync(p[0], s), ztSuccess);
    EXPECT_EQ(ztFreeAsync(p[2], s), ztSuccess);
    EXPECT_EQ(ztStreamDestroy(s), ztSuccess);
    EXPECT_EQ(ztTestLiveAllocations(), live);
}

// One operation that queues work, as a call over prepared images; `dst` is
// the snapshot of what it writes.
struct QueuedOperation {
    const char* name;
    std::function<ztError_t(ztStream_t)> call;
    std::function<std::vector<std::vector<uint8_t>>()> dst;
};

// Operations whose work is kernels only: a failed launch-configuration push
// queues nothing, so nothing is drawn and nothing stays allocated; the
// library reports such a failure nowhere, so the status is the one of the
// call without the fault. Without the fault the same call draws.
TEST(RuntimeFaults, AFailedLaunchDrawsNothingAndLeavesNothingAllocated) {
    FaultScope scope;
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::err);
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);

    TestSurface rgba(ztg2dFormatRGBA8888, 16, 16, 8, 64, 0x11);
    TestSurface bgra(ztg2dFormatBGRA8888, 16, 16, 8, 64, 0x22);
    TestSurface nv12(ztg2dFormatNV12, 16, 16, 8, 64, 0x33);
    TestSurface i420(ztg2dFormatI420, 16, 16, 8, 64, 0x44);
    TestSurface yuyv(ztg2dFormatYUYV, 16, 16, 8, 64, 0x55);
    TestSurface nv16(ztg2dFormatNV16, 16, 16, 8, 64, 0x57);
    TestSurface floats(ztg2dFormatRGBA8888, 16, 16, 8, 64, 0x66, 4);
    for (int p = 0; p < 3; ++p) {
        if (nv12.planeBytes(p) == 0) continue;
        for (size_t k = 0; k < nv12.planeBytes(p); ++k) nv12.data(p)[k] = static_cast<uint8_t>(k * 7 + p);
    }
    for (size_t k = 0; k < bgra.planeBytes(0); ++k) bgra.data(0)[k] = static_cast<uint8_t>(k * 13);

    const ztg2dRectangle whole{{0, 0}, {15, 15}};
    ztg2dSurfFillParamDesc fill{whole, ztg2dBlendNone, {}};
    fill.color.color = 0x80402010u;
    ztg2dSurfFilterBlitParamDesc filter{whole, whole, whole, ztg2dBlendNone, ztg2dRotation0Degree,
                                        FILTER_BLIT_BILINEAR, ztg2dColorStdBT601LimitRange};
    ztg2dSurfBlitParamDesc plain{whole, whole, ztg2dBlendNone, ztg2dRotationRight90Degree,
                                 ztg2dColorStdBT601LimitRange};
    float mean[4] = {0.5f, 0.5f, 0.5f, 0.5f}, stdev[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    auto mask = std::make_unique<ztg2dSurfMultiSourceBlitParamDesc>();
    *mask = {};
    mask->blitMask = 1;
    mask->multiSourceArgs[0] = {filter, bgra.handle()};

    GuardedBuffer plainSrc(16 * 16), plainDst(16 * 16), tiledSrc(16 * 16 * 3 / 2), tiledDst(16 * 16 * 3 / 2);
    for (size_t k = 0; k < plainSrc.size(); ++k) plainSrc.data()[k] = static_cast<unsigned char>(k);
    for (size_t k = 0; k < tiledSrc.size(); ++k) tiledSrc.data()[k] = static_cast<unsigned char>(k * 3 + 1);
    const auto bytesOf = [](GuardedBuffer& b) { return std::vector<std::vector<uint8_t>>{b.bytes()}; };

    const QueuedOperation ops[] = {
        {"fill", [&](ztStream_t s) { return ztSurfaceFill(yuyv.handle(), &fill, s); }, [&] { return yuyv.snapshot(); }},
        {"fill (RGBA8888 class)", [&](ztStream_t s) { return ztSurfaceFill(rgba.handle(), &fill, s); },
         [&] { return rgba.snapshot(); }},
        {"filter blit", [&](ztStream_t s) { return ztSurfaceFilterBlit(yuyv.handle(), bgra.handle(), &filter, s); },
         [&] { return yuyv.snapshot(); }},
        {"blit (NV12 source)", [&](ztStream_t s) { return ztSurfaceBlit(rgba.handle(), nv12.handle(), &plain, s); },
         [&] { return rgba.snapshot(); }},
        {"multi-source blit", [&](ztStream_t s) { return ztSurfaceMultiSourceBlit(nv16.handle(), mask.get(), s); },
         [&] { return nv16.snapshot(); }},
        {"NV12 to I420 copy",
         [&](ztStream_t s) {
             ztg2dSurfBlitParamDesc copy{whole, whole, ztg2dBlendNone, ztg2dRotation0Degree,
                                         ztg2dColorStdBT601LimitRange};
             return ztSurfaceBlit(i420.handle(), nv12.handle(), &copy, s);
         },
         [&] { return i420.snapshot(); }},
        {"normalising blit",
         [&](ztStream_t s) {
             return ztSurfaceFilterBlitNormalize(floats.handle(), bgra.handle(), &filter, mean, stdev, s);
         },
         [&] { return floats.snapshot(); }},
        {"transpose 8uC1",
         [&](ztStream_t s) {
             return ztSurfaceTranspose8uC1(plainSrc.data(), 16, plainDst.data(), 16, ztg2dSize{16, 16},
                                           TRANS_MAIN_DIAGONAL, s);
         },
         [&] { return bytesOf(plainDst); }},
        {"tiled conversion",
         [&](ztStream_t s) {
             return ztSurfaceConvertFromTiled(tiledSrc.data(), 0, 0, ztg2dFormatTiledNV12, tiledDst.data(), 0,
                                              ztg2dFormatNV12, 16, 16, s);
         },
         [&] { return bytesOf(tiledDst); }},
    };
    for (const QueuedOperation& op : ops) {
        SCOPED_TRACE(op.name);
        const auto before = op.dst();
        const size_t live = ztTestLiveAllocations();
        ztTestInjectFault(ztTestFaultPushConfiguration, 1);
        EXPECT_EQ(op.call(stream), ztSuccess);
        ztTestInjectFault(ztTestFaultPushConfiguration, 0);
        ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
        EXPECT_EQ(op.dst(), before) << "drawn without a launch";
        EXPECT_EQ(ztTestLiveAllocations(), live);
        // The same call without the fault draws: the fault is what stopped it.
        EXPECT_EQ(op.call(stream), ztSuccess);
        ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
        EXPECT_NE(op.dst(), before) << "the call draws nothing even without a fault";
        EXPECT_EQ(ztTestLiveAllocations(), live);
    }
    EXPECT_EQ(ztStreamDestroy(stream), ztSuccess);
}

// Box drawing stages the caller's boxes in a device buffer: allocation,
// copy, kernel and release, all on the caller's stream. A failed allocation
// or copy is returned and nothing is drawn; a failed launch draws nothing;
// the buffer is released in every case.
TEST(RuntimeFaults, BoxDrawingPassesOnStagingFailuresAndReleasesItsBuffer) {
    FaultScope scope;
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::err);
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    ztg2dRectangle boxes[2] = {{{2, 2}, {12, 12}}, {{4, 1}, {9, 14}}};
    ztg2dSurfBoxParamDesc box{};
    box.clipRectangle = {{0, 0}, {15, 15}};
    box.blend = ztg2dBlendNone;
    box.color.color = 0xFF00FF00u;
    box.lineThickness = 2;
    box.boxNum = 2;
    box.pBoxRectangle = boxes;

    struct Case {
        const char* what;
        ztTestFault kind;
        unsigned n;
        ztError_t status;
    };
    const Case cases[] = {
        {"stream-ordered allocation fails", ztTestFaultMallocAsync, 1, ztErrorMemoryAllocation},
        {"copy of the boxes fails", ztTestFaultMemcpy, 1, ztErrorInvalidDevicePointer},
        {"launch configuration refused", ztTestFaultPushConfiguration, 1, ztSuccess},
    };
    // One surface of each class that draws boxes: base (YUYV, 4:2:0 I420
    // through its own class, RGBA8888, NV12).
    for (ztg2dFormat format : {ztg2dFormatYUYV, ztg2dFormatBGRA8888, ztg2dFormatRGBA8888, ztg2dFormatNV12,
                               ztg2dFormatI420}) {
        for (bool async : {false, true}) {
            TestSurface s(format, 16, 16, 8, 64, 0x5A);
            const auto draw = [&] {
                return async ? ztSurfaceDrawBoxAsync(s.handle(), &box, stream)
                             : ztSurfaceDrawBox(s.handle(), &box, stream);
            };
            const auto untouched = s.snapshot();
            const size_t live = ztTestLiveAllocations();
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format) +
                             (async ? ", async" : ""));
                ztTestInjectFault(c.kind, c.n);
                const ztError_t status = draw();
                ztTestInjectFault(c.kind, 0);
                ASSERT_EQ(ztStreamSynchronize(stream), ztSuccess);
                if (status == ztErrorNotYetImplemented) GTEST_SKIP() << "box drawing is not built";
                EXPECT_EQ(status, c.status);
                EXPECT_EQ(s.snapshot(), untouched) << "drawn after a failed staging step";
                EXPECT_EQ(ztTestLiveAllocations(), live) << "the box buffer was not released";
            }
            EXPECT_EQ(draw(), ztSuccess);
            ASSERT_EQ(ztStreamSynchronize(stream), ztSuccess);
            EXPECT_NE(s.snapshot(), untouched) << "the boxes are not drawn even without a fault";
            EXPECT_EQ(ztTestLiveAllocations(), live);
        }
    }
    EXPECT_EQ(ztStreamDestroy(stream), ztSuccess);
}

}  // namespace
