// Runtime failures in the middle of an operation, injected through the
// stand-in runtime's test controls: the N-th allocation, stream-ordered
// allocation, copy, launch-configuration push or launch fails. For every operation
// that queues work: the status the library passes on reaches the caller,
// nothing is drawn from a half-prepared queue, and every device allocation
// the operation made is released (and LeakSanitizer, in the ASan build,
// finds no host leak).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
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
                              ztTestFaultPushConfiguration, ztTestFaultLaunch})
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

using Snapshot = std::vector<std::vector<uint8_t>>;

// One exported call that launches kernels, in its synchronous or Async form,
// over images of its own: `written` snapshots what it writes, `guardHit`
// names a guard byte around it that was hit ("" when none was), `launches`
// counts the kernels it launches.
struct LaunchingCall {
    std::string name;
    std::function<ztError_t(ztStream_t, bool isAsync)> call;
    std::function<Snapshot()> written;
    std::function<std::string()> guardHit;
    unsigned launches;
};

// A 16 x 16 surface whose planes hold a pattern of `seed`.
std::shared_ptr<TestSurface> patterned(ztg2dFormat format, unsigned seed, int floatFactor = 0) {
    auto s = std::make_shared<TestSurface>(format, 16, 16, 8, 64, 0, floatFactor);
    for (int p = 0; p < TestSurface::kPlanes; ++p)
        for (size_t k = 0; k < s->planeBytes(p); ++k) s->data(p)[k] = static_cast<uint8_t>(k * seed + p * 29 + 1);
    return s;
}

// Two boxes, 2 pixels thick, drawn over a 16 x 16 surface; `boxes` holds two
// rectangles.
ztg2dSurfBoxParamDesc boxRequest(ztg2dRectangle* boxes) {
    boxes[0] = {{2, 2}, {12, 12}};
    boxes[1] = {{4, 1}, {9, 14}};
    ztg2dSurfBoxParamDesc box{};
    box.clipRectangle = {{0, 0}, {15, 15}};
    box.blend = ztg2dBlendNone;
    box.color.color = 0xFF00FF00u;
    box.lineThickness = 2;
    box.boxNum = 2;
    box.pBoxRectangle = boxes;
    return box;
}

LaunchingCall writing(std::string name, std::shared_ptr<TestSurface> dst,
                      std::function<ztError_t(ztStream_t, bool)> call, unsigned launches = 1) {
    return {std::move(name), std::move(call), [dst] { return dst->snapshot(); },
            [dst] { return dst->guardHit(); }, launches};
}

LaunchingCall writing(std::string name, std::shared_ptr<GuardedBuffer> dst,
                      std::function<ztError_t(ztStream_t, bool)> call) {
    return {std::move(name), std::move(call), [dst] { return Snapshot{dst->contents()}; },
            [dst] { return dst->guardHit(); }, 1};
}

// Every exported call that launches kernels, through each launch path: the
// base class and the specialised classes, sources sharing memory with the
// destination (read from a stream-ordered copy), the box staging buffer, the
// plain-buffer transforms and the tiled conversion.
std::vector<LaunchingCall> launchingCalls() {
    using SurfacePtr = std::shared_ptr<TestSurface>;
    const ztg2dRectangle whole{{0, 0}, {15, 15}};
    const ztg2dRectangle corner{{0, 0}, {11, 11}}, shifted{{4, 4}, {15, 15}};
    const ztg2dRect wholeRect{0, 0, 16, 16};
    ztg2dSurfFilterBlitParamDesc filter{whole, whole, whole, ztg2dBlendNone, ztg2dRotation0Degree,
                                              FILTER_BLIT_BILINEAR, ztg2dColorStdBT601LimitRange};
    ztg2dSurfFilterBlitParamDesc turned{whole, whole, whole, ztg2dBlendNone, ztg2dRotation180Degree,
                                              FILTER_BLIT_NEAREST, ztg2dColorStdBT601LimitRange};
    ztg2dSurfBlitParamDesc plain{whole, whole, ztg2dBlendNone, ztg2dRotationRight90Degree,
                                       ztg2dColorStdBT601LimitRange};
    ztg2dSurfBlitParamDesc copy{whole, whole, ztg2dBlendNone, ztg2dRotation0Degree,
                                      ztg2dColorStdBT601LimitRange};
    ztg2dSurfFillParamDesc fill{whole, ztg2dBlendNone, {}};
    fill.color.color = 0x80402010u;
    ztg2dSurfLineParamDesc line{whole, {1, 2}, {14, 12}, ztg2dBlendNone, {}, 2};
    line.color.color = 0xFF10E020u;
    ztg2dSurfOverlayParamDesc overlay{shifted, corner, ztg2dBlendNone};

    std::vector<LaunchingCall> calls;
    const auto fillOn = [&](const char* name, SurfacePtr d) {
        calls.push_back(writing(name, d, [d, fill](ztStream_t s, bool a) mutable {
            return (a ? ztSurfaceFillAsync : ztSurfaceFill)(d->handle(), &fill, s);
        }));
    };
    fillOn("fill", patterned(ztg2dFormatYUYV, 3));
    fillOn("fill (RGBA8888 class)", patterned(ztg2dFormatRGBA8888, 3));
    const auto lineOn = [&](const char* name, SurfacePtr d) {
        calls.push_back(writing(name, d, [d, line](ztStream_t s, bool a) mutable {
            return (a ? ztSurfaceDrawLineAsync : ztSurfaceDrawLine)(d->handle(), &line, s);
        }));
    };
    lineOn("line", patterned(ztg2dFormatYUYV, 5));
    lineOn("line (NV12 class)", patterned(ztg2dFormatNV12, 5));
    const auto boxOn = [&](const char* name, SurfacePtr d) {
        auto boxes = std::make_shared<std::vector<ztg2dRectangle>>(2);
        calls.push_back(writing(name, d, [d, boxes](ztStream_t s, bool a) {
            ztg2dSurfBoxParamDesc box = boxRequest(boxes->data());
            return (a ? ztSurfaceDrawBoxAsync : ztSurfaceDrawBox)(d->handle(), &box, s);
        }));
    };
    boxOn("box", patterned(ztg2dFormatYUYV, 7));
    boxOn("box (I420 class)", patterned(ztg2dFormatI420, 7));

    // Blits: d from s; the same surface twice reads a copy of the source.
    const auto filterBlit = [&](const char* name, SurfacePtr d, SurfacePtr s,
                                ztg2dSurfFilterBlitParamDesc rec) {
        calls.push_back(writing(name, d, [d, s, rec](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceFilterBlitAsync : ztSurfaceFilterBlit)(d->handle(), s->handle(), &rec, st);
        }));
    };
    filterBlit("filter blit", patterned(ztg2dFormatYUYV, 11), patterned(ztg2dFormatBGRA8888, 13), filter);
    filterBlit("filter blit (RGBA8888 class)", patterned(ztg2dFormatBGRA8888, 11),
               patterned(ztg2dFormatRGBA8888, 13), filter);
    {
        const SurfacePtr same = patterned(ztg2dFormatBGRA8888, 17);
        filterBlit("filter blit in place", same, same, turned);
        const SurfacePtr sameClass = patterned(ztg2dFormatRGBA8888, 17);
        filterBlit("filter blit in place (RGBA8888 class)", sameClass, sameClass, turned);
    }
    const auto blit = [&](const char* name, SurfacePtr d, SurfacePtr s, ztg2dSurfBlitParamDesc rec) {
        calls.push_back(writing(name, d, [d, s, rec](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceBlitAsync : ztSurfaceBlit)(d->handle(), s->handle(), &rec, st);
        }));
    };
    blit("blit (NV12 class)", patterned(ztg2dFormatRGBA8888, 19), patterned(ztg2dFormatNV12, 23), plain);
    blit("NV12 to I420 copy", patterned(ztg2dFormatI420, 19), patterned(ztg2dFormatNV12, 23), copy);
    {
        const SurfacePtr d = patterned(ztg2dFormatBGRA8888, 29), s = patterned(ztg2dFormatI420, 31);
        ztg2dSurfBlitParamROI rec{wholeRect, wholeRect, ztg2dBlendNone, ztg2dRotationLeft90Degree,
                                        ztg2dColorStdBT601LimitRange};
        calls.push_back(writing("blit ROI (I420 class)", d, [d, s, rec](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceBlitROIAsync : ztSurfaceBlitROI)(d->handle(), s->handle(), &rec, st);
        }));
    }
    {
        const SurfacePtr d = patterned(ztg2dFormatNV16, 29), s = patterned(ztg2dFormatBGRA8888, 31);
        ztg2dSurfFilterBlitParamROI rec{wholeRect, wholeRect, wholeRect, ztg2dBlendNone,
                                              ztg2dRotation0Degree, FILTER_BLIT_BICUBIC,
                                              ztg2dColorStdBT601LimitRange};
        calls.push_back(writing("filter blit ROI", d, [d, s, rec](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceFilterBlitROIAsync : ztSurfaceFilterBlitROI)(d->handle(), s->handle(), &rec, st);
        }));
    }
    {
        const SurfacePtr d = patterned(ztg2dFormatRGBA8888, 37), s = patterned(ztg2dFormatI420, 41);
        calls.push_back(writing("perf blit", d, [d, s, filter](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceFilterBlitPerfAsync : ztSurfaceFilterBlitPerf)(d->handle(), s->handle(), &filter,
                                                                                st);
        }));
    }
    {
        const SurfacePtr d = patterned(ztg2dFormatRGBA8888, 43, 4), s = patterned(ztg2dFormatBGRA8888, 47);
        calls.push_back(writing("normalising blit", d, [d, s, filter](ztStream_t st, bool a) mutable {
            float mean[4] = {0.5f, 0.5f, 0.5f, 0.5f}, stdev[4] = {0.25f, 0.25f, 0.25f, 0.25f};
            return (a ? ztSurfaceFilterBlitNormalizeAsync : ztSurfaceFilterBlitNormalize)(
                d->handle(), s->handle(), &filter, mean, stdev, st);
        }));
    }
    {
        // Three sources, one launch each.
        const SurfacePtr d = patterned(ztg2dFormatNV16, 53);
        const SurfacePtr s[3] = {patterned(ztg2dFormatBGRA8888, 59), patterned(ztg2dFormatNV12, 61),
                                 patterned(ztg2dFormatYUYV, 67)};
        auto rec = std::make_shared<ztg2dSurfMultiSourceBlitParamDesc>();
        *rec = {};
        rec->blitMask = 0x13;
        const ztg2dRectangle parts[3] = {{{0, 0}, {7, 15}}, {{8, 0}, {15, 7}}, {{8, 8}, {15, 15}}};
        const int entries[3] = {0, 1, 4};
        for (int i = 0; i < 3; ++i) {
            ztg2dMultiSourceParamDesc& e = rec->multiSourceArgs[entries[i]];
            e.filterArgs = filter;
            e.filterArgs.dstRectangle = e.filterArgs.dstSubRectangle = parts[i];
            e.source = s[i]->handle();
        }
        const std::vector<SurfacePtr> keep(std::begin(s), std::end(s));
        calls.push_back(writing(
            "multi-source blit", d,
            [d, rec, keep](ztStream_t st, bool a) {
                return (a ? ztSurfaceMultiSourceBlitAsync : ztSurfaceMultiSourceBlit)(d->handle(), rec.get(), st);
            },
            3));
    }
    const auto overlayOn = [&](const char* name, SurfacePtr d, SurfacePtr s) {
        calls.push_back(writing(name, d, [d, s, overlay](ztStream_t st, bool a) mutable {
            return (a ? ztSurfaceOverlayAsync : ztSurfaceOverlay)(d->handle(), s->handle(), &overlay, st);
        }));
    };
    overlayOn("overlay", patterned(ztg2dFormatBGRA8888, 71), patterned(ztg2dFormatBGRA8888, 73));
    overlayOn("overlay (RGBA8888 class)", patterned(ztg2dFormatNV12, 71), patterned(ztg2dFormatRGBA8888, 73));
    {
        const SurfacePtr same = patterned(ztg2dFormatBGRA8888, 79);
        overlayOn("overlay in place", same, same);
        const SurfacePtr sameClass = patterned(ztg2dFormatRGBA8888, 79);
        overlayOn("overlay in place (RGBA8888 class)", sameClass, sameClass);
    }
    const auto rotate = [&](const char* name, ztg2dFormat format, ztg2dRotation rot) {
        const SurfacePtr d = patterned(format, 83), s = patterned(format, 89);
        calls.push_back(writing(name, d, [d, s, rot](ztStream_t st, bool a) {
            return (a ? ztSurfaceRotateAsync : ztSurfaceRotate)(d->handle(), s->handle(), rot, st);
        }));
    };
    rotate("rotate", ztg2dFormatBGRA8888, ztg2dRotationRight90Degree);
    rotate("rotate (RGBA8888 class)", ztg2dFormatRGBA8888, ztg2dRotation180Degree);
    rotate("rotate (NV12 class)", ztg2dFormatNV12, ztg2dRotationLeft90Degree);
    const auto transpose = [&](const char* name, ztg2dFormat format) {
        const SurfacePtr d = patterned(format, 97), s = patterned(format, 101);
        calls.push_back(writing(name, d, [d, s](ztStream_t st, bool a) {
            return (a ? ztSurfaceTransposeAsync : ztSurfaceTranspose)(d->handle(), s->handle(), st);
        }));
    };
    transpose("transpose RGBA", ztg2dFormatBGRA8888);
    transpose("transpose I420", ztg2dFormatI420);
    transpose("transpose NV12", ztg2dFormatNV12);

    // Plain-buffer transforms: kPlainForms lists each form, then its Async twin.
    for (size_t i = 0; i + 1 < sizeof(zttest::kPlainForms) / sizeof(zttest::kPlainForms[0]); i += 2) {
        const zttest::PlainForm& form = zttest::kPlainForms[i];
        const int32_t step = static_cast<int32_t>(16 * form.pixelBytes);
        auto src = std::make_shared<GuardedBuffer>(static_cast<size_t>(16 * step));
        auto dst = std::make_shared<GuardedBuffer>(static_cast<size_t>(16 * step));
        for (size_t k = 0; k < src->size(); ++k) src->data()[k] = static_cast<unsigned char>(k * 7 + 3);
        calls.push_back(writing(form.name, dst, [i, src, dst, step](ztStream_t st, bool a) {
            return zttest::kPlainForms[a ? i + 1 : i].call(src->data(), step, dst->data(), step, ztg2dSize{16, 16},
                                                           0, st);
        }));
    }
    {
        auto src = std::make_shared<GuardedBuffer>(16 * 16 * 3 / 2);
        auto dst = std::make_shared<GuardedBuffer>(16 * 16 * 3 / 2);
        for (size_t k = 0; k < src->size(); ++k) src->data()[k] = static_cast<unsigned char>(k * 3 + 1);
        calls.push_back(writing("tiled conversion", dst, [src, dst](ztStream_t st, bool a) {
            return (a ? ztSurfaceConvertFromTiledAsync : ztSurfaceConvertFromTiled)(
                src->data(), 0, 0, ztg2dFormatTiledNV12, dst->data(), 0, ztg2dFormatNV12, 16, 16, st);
        }));
    }
    return calls;
}

// A launch the runtime refuses (its configuration, or the launch itself)
// fails the call with the runtime's status, in both forms: the failing
// launch and those after it draw nothing, nothing stays allocated (box
// staging buffer, copy of a source that shares the destination's memory)
// and no guard byte is written. Without the fault the same call draws.
TEST(RuntimeFaults, AFailedLaunchIsReportedAndLeavesNothingAllocated) {
    FaultScope scope;
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::err);
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    const struct {
        ztTestFault kind;
        ztError_t status;
    } faults[] = {{ztTestFaultPushConfiguration, ztErrorInvalidConfiguration},
                  {ztTestFaultLaunch, ztErrorLaunchFailure}};

    for (const LaunchingCall& op : launchingCalls()) {
        const Snapshot before = op.written();
        const size_t live = ztTestLiveAllocations();
        for (unsigned n = 1; n <= op.launches; ++n) {
            for (bool async : {false, true}) {
                for (const auto& f : faults) {
                    SCOPED_TRACE(op.name + (async ? " async" : "") + ", fault " + std::to_string(f.kind) +
                                 " at launch " + std::to_string(n));
                    ztTestInjectFault(f.kind, n);
                    const ztError_t status = op.call(stream, async);
                    ztTestInjectFault(f.kind, 0);
                    ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
                    EXPECT_EQ(status, f.status);
                    EXPECT_EQ(ztTestLiveAllocations(), live);
                    EXPECT_EQ(op.guardHit(), "");
                    // The entries of a multi-source blit after a failing one
                    // are still drawn.
                    if (op.launches == 1) {
                        EXPECT_EQ(op.written(), before) << "drawn without a launch";
                    }
                }
            }
        }
        SCOPED_TRACE(op.name);
        // The same call without the fault draws: the fault is what stopped it.
        EXPECT_EQ(op.call(stream, false), ztSuccess);
        EXPECT_NE(op.written(), before) << "the call draws nothing even without a fault";
        EXPECT_EQ(ztTestLiveAllocations(), live);
    }
    EXPECT_EQ(ztStreamDestroy(stream), ztSuccess);
}

// A source that shares memory with the destination is read from a
// stream-ordered copy; when that copy fails, the call fails with the
// runtime's status and draws nothing (the kernel would read unfilled
// memory), and the copy's buffer is released.
TEST(RuntimeFaults, AFailedSourceCopyIsReportedAndDrawsNothing) {
    FaultScope scope;
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::err);
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    int inPlace = 0;
    for (const LaunchingCall& op : launchingCalls()) {
        if (op.name.find("in place") == std::string::npos) continue;
        ++inPlace;
        const Snapshot before = op.written();
        const size_t live = ztTestLiveAllocations();
        for (bool async : {false, true}) {
            SCOPED_TRACE(op.name + (async ? " async" : ""));
            ztTestInjectFault(ztTestFaultMemcpy, 1);
            const ztError_t status = op.call(stream, async);
            ztTestInjectFault(ztTestFaultMemcpy, 0);
            ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
            EXPECT_EQ(status, ztErrorInvalidDevicePointer);
            EXPECT_EQ(ztTestLiveAllocations(), live);
            EXPECT_EQ(op.guardHit(), "");
            EXPECT_EQ(op.written(), before) << "drawn from a copy that failed";
        }
    }
    EXPECT_GE(inPlace, 4);
    EXPECT_EQ(ztStreamDestroy(stream), ztSuccess);
}

// Box drawing stages the caller's boxes in a device buffer: allocation,
// copy, kernel and release, all on the caller's stream. A failed allocation,
// copy or launch is returned and nothing is drawn; the buffer is released in
// every case.
TEST(RuntimeFaults, BoxDrawingPassesOnStagingFailuresAndReleasesItsBuffer) {
    FaultScope scope;
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::err);
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    ztg2dRectangle boxes[2];
    ztg2dSurfBoxParamDesc box = boxRequest(boxes);

    struct Case {
        const char* what;
        ztTestFault kind;
        unsigned n;
        ztError_t status;
    };
    const Case cases[] = {
        {"stream-ordered allocation fails", ztTestFaultMallocAsync, 1, ztErrorMemoryAllocation},
        {"copy of the boxes fails", ztTestFaultMemcpy, 1, ztErrorInvalidDevicePointer},
        {"launch configuration refused", ztTestFaultPushConfiguration, 1, ztErrorInvalidConfiguration},
        {"launch fails", ztTestFaultLaunch, 1, ztErrorLaunchFailure},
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
