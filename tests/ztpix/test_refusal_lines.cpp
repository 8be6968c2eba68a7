// Every call that returns a status other than ztSuccess has logged exactly
// one line saying what failed and why: a refusal at warn, a runtime failure
// passed on at err. One table of calls, each with its status and its line.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"
#include "ztruntime_test.h"

namespace {

using ztlog::ztLevel_enum;
using ztpixtest::LogCapture;
using ztpixtest::LogLine;
using ztpixtest::withAddress;

// Device memory for the surfaces and buffers of the table.
struct DeviceBuffer {
    // Holds the address ztMalloc writes; if allocation fails it stays null, and the destructor
    // still passes it to ztFree.
    void* p = nullptr;
    // Failures are reported with EXPECT rather than thrown, so the test carries on, and the memset
    // zeroes every byte so each surface starts from known contents.
    explicit DeviceBuffer(size_t bytes) {
        EXPECT_EQ(ztMalloc(&p, bytes), ztSuccess);
        EXPECT_EQ(ztMemset(p, 0, bytes), ztSuccess);
    }
    ~DeviceBuffer() { ztFree(p); }
    // Copying is deleted so that exactly one object calls ztFree on p.
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;
    // No bounds check: callers keep offset plus what they touch under the size they asked for; the
    // first test's highest base is 24576, whose 8 x 8 four-byte surface ends at 24832, well inside
    // 65536.
    uint8_t* at(size_t offset) const { return static_cast<uint8_t*>(p) + offset; }
};

// A single-buffer surface at `base` (size not declared).
struct Surface {
    // Stays null if ztSurfaceCreate fails; the destructor hands it to ztSurfaceDestroy either way.
    ztg2dSurface_t handle = nullptr;
    // Builds a linear, single-buffer description over memory the caller owns; the surface never
    // frees base, and forceStep only turns into forceStepValue 1 or 0.
    Surface(ztg2dFormat format, uint32_t w, uint32_t h, void* base, bool forceStep = false) {
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeQFSurfWithBuffer;
        d.width = w;
        d.height = h;
        d.format = format;
        d.tiling = ztg2dTilingLinear;
        d.buffer = base;
        d.forceStepValue = forceStep ? 1 : 0;
        EXPECT_EQ(ztSurfaceCreate(&handle, &d), ztSuccess);
    }
    ~Surface() { ztSurfaceDestroy(handle); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Corners are given as first and last pixel, matching how the expected lines print them, e.g.
// box(0,0,3,3) is printed "(0,0)-(3,3)".
ztg2dRectangle box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return {{x0, y0}, {x1, y1}}; }

// A nearest-filter blit record whose destination is cut by `sub`.
ztg2dSurfFilterBlitParamDesc filterRecord(ztg2dRectangle dst, ztg2dRectangle sub, ztg2dRectangle src) {
    // zttest::blitRecord takes the source rectangle before the destination, the reverse of this
    // helper's parameter order.
    ztg2dSurfFilterBlitParamDesc p = zttest::blitRecord(src, dst, FILTER_BLIT_NEAREST);
    // Set after the record is built so a case can place the sub-rectangle anywhere, even outside
    // dst.
    p.dstSubRectangle = sub;
    return p;
}

// "<what> failed: <status name> (<status>)", the line of a runtime failure.
std::string runtimeLine(const char* what, ztError_t status) {
    // For example, runtimeLine("kernel launch", ztErrorLaunchFailure) yields "kernel launch
    // failed: " plus that status's name, then its numeric value in parentheses and a newline, the
    // form the err lines must match.
    return std::string(what) + " failed: " + ztGetErrorName(status) + " (" + std::to_string(status) + ")\n";
}

// Disarms every fault when it goes out of scope.
struct FaultScope {
    // Re-arms each of the five fault kinds with count 0 when the scope ends, so a fault a case
    // armed but never consumed does not reach later calls or tests.
    ~FaultScope() {
        for (ztTestFault k : {ztTestFaultMalloc, ztTestFaultMallocAsync, ztTestFaultMemcpy,
                              ztTestFaultPushConfiguration, ztTestFaultLaunch})
            ztTestInjectFault(k, 0);
    }
};

// One row of the table: a label for the trace, the call to make, the status it must return and the
// one line it must log.
struct Case {
    const char* what;
    std::function<ztError_t()> call;
    ztError_t status;
    LogLine line;
};

TEST(RefusalLines, EveryFailedCallLogsOneLineSayingWhy) {
    // Declared first so it is destroyed last, after the surfaces and the device buffer.
    FaultScope faults;
    // 64 KiB carved at fixed offsets 0, 4096, 8192, 12289, 16384, 20480 and 24576, so no two
    // surfaces share bytes.
    DeviceBuffer memory(1 << 16);
    // 8 x 8 RGBA8888 surfaces and a BGRA8888 one (whose lines refuse
    // thickness 0), an 8 x 8 I420 source, a 4 x 4 RGB888Planar
    // float destination one byte off a float boundary, and an NV12 101 x 6
    // surface whose odd width the layout rejects at creation.
    Surface dst(ztg2dFormatRGBA8888, 8, 8, memory.at(0));
    Surface bgra(ztg2dFormatBGRA8888, 8, 8, memory.at(24576));
    Surface src(ztg2dFormatRGBA8888, 8, 8, memory.at(4096));
    Surface i420(ztg2dFormatI420, 8, 8, memory.at(8192));
    // 12289 is 12288 plus 1, one byte past a multiple of 4, which the float-boundary case expects
    // the normalising blit to refuse.
    Surface floats(ztg2dFormatRGB888Planar, 4, 4, memory.at(12289), true);
    // Built after the other surfaces so their creation logs nothing into it, but before oddNv12 so
    // that surface's rejection is captured.
    LogCapture log(ztLevel_enum::warn);
    Surface oddNv12(ztg2dFormatNV12, 101, 6, memory.at(16384));
    // Only checks that something was logged; the loop clears the capture before each case, so this
    // line never counts against a case.
    EXPECT_FALSE(log.lines().empty()) << "the layout logs its rejection at creation";

    ztg2dSurfFillParamDesc fill{};
    // Covers the whole 8 x 8 surface, since corners 0 and 7 are both included.
    fill.dstRectangle = box(0, 0, 7, 7);
    fill.blend = ztg2dBlendNone;
    ztg2dSurfLineParamDesc thinLine{};
    thinLine.start = {0, 0};
    thinLine.end = {7, 7};
    thinLine.clipRectangle = box(0, 0, 7, 7);
    thinLine.blend = ztg2dBlendNone;
    // Thickness 0 is what the "line, thickness 0" case expects to be refused on the BGRA surface.
    thinLine.lineThickness = 0;
    // Lives until the end of the test because boxRecord and its copies keep pointing at it while
    // the cases run.
    ztg2dRectangle boxes[1] = {box(1, 1, 5, 5)};
    ztg2dSurfBoxParamDesc boxRecord{};
    boxRecord.clipRectangle = box(0, 0, 7, 7);
    boxRecord.blend = ztg2dBlendNone;
    boxRecord.lineThickness = 1;
    boxRecord.boxNum = 1;
    boxRecord.pBoxRectangle = boxes;
    // A plain copy, so thinBox still points at boxes and differs only in thickness.
    ztg2dSurfBoxParamDesc thinBox = boxRecord;
    thinBox.lineThickness = 0;
    ztg2dSurfBoxParamDesc noBoxes = boxRecord;
    // Count 2 with a null array; the expected line quotes this 2 back.
    noBoxes.boxNum = 2;
    noBoxes.pBoxRectangle = nullptr;
    ztg2dSurfFilterBlitParamDesc whole = filterRecord(box(0, 0, 7, 7), box(0, 0, 7, 7), box(0, 0, 7, 7));
    // Destination x and y span 0 to 3 while the sub-rectangle spans 5 to 7, so the two share no
    // pixel and the blit must refuse.
    ztg2dSurfFilterBlitParamDesc apart = filterRecord(box(0, 0, 3, 3), box(5, 5, 7, 7), box(0, 0, 7, 7));
    // A 4 x 4 destination matching the 4 x 4 floats surface, so the only fault left for the
    // normalising cases is the plane address or a null array.
    ztg2dSurfFilterBlitParamDesc toFloats = filterRecord(box(0, 0, 3, 3), box(0, 0, 3, 3), box(0, 0, 7, 7));
    ztg2dSurfMultiSourceBlitParamDesc multi{};
    // Bit 0 selects entry 0, whose source is null, so the refusal names entry 0.
    multi.blitMask = 1;
    multi.multiSourceArgs[0].source = nullptr;
    multi.multiSourceArgs[0].filterArgs = whole;
    float mean[4] = {0, 0, 0, 0}, stdDev[4] = {1, 1, 1, 1};
    // Scratch area for the plain-buffer cases; each refuses from its step, pointer or size before
    // the data matters.
    uint8_t* const bytes = memory.at(20480);
    // One variable stands for every output pointer of the two queries, since both are expected to
    // refuse.
    uint32_t value = 0;
    ztg2dSurfResourceDesc attr{};
    ztg2dSurface_t created = nullptr;

    // Named once so each case's status and its runtimeLine text use the same value.
    const ztError_t launchFailure = ztErrorLaunchFailure, configuration = ztErrorInvalidConfiguration;
    // Every lambda captures by reference, so the table is only valid while these locals live,
    // which is the rest of this test.
    const std::vector<Case> cases = {
        // Null handles and records.
        {"fill, null surface", [&] { return ztSurfaceFill(nullptr, &fill, nullptr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "ztSurfaceFill: the surface handle is null\n"}},
        {"fill, null record", [&] { return ztSurfaceFill(dst.handle, nullptr, nullptr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "ztSurfaceFill: the parameter record is null\n"}},
        {"blit, null source",
         [&] { return ztSurfaceFilterBlitAsync(dst.handle, nullptr, &whole, nullptr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "ztSurfaceFilterBlit: the source surface handle is null\n"}},
        {"rotate, null destination", [&] { return ztSurfaceRotate(nullptr, src.handle, ztg2dRotation180Degree, 0); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "ztSurfaceRotate: the destination surface handle is null\n"}},
        {"multi-source, null entry source",
         [&] { return ztSurfaceMultiSourceBlit(dst.handle, &multi, nullptr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "ztSurfaceMultiSourceBlit: the source surface handle of entry 0 is null\n"}},
        {"multi-source, null record", [&] { return ztSurfaceMultiSourceBlit(dst.handle, nullptr, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "ztSurfaceMultiSourceBlit: the parameter record is null\n"}},
        {"create, null description", [&] { return ztSurfaceCreate(&created, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "ztSurfaceCreate: the resource description is null\n"}},
        {"attributes, null surface", [&] { return ztSurfaceGetAttr(nullptr, &attr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "ztSurfaceGetAttr: the surface handle is null\n"}},
        {"attributes, null description", [&] { return ztSurfaceGetAttr(src.handle, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "ztSurfaceGetAttr: the resource description is null\n"}},
        {"global alpha, null record", [&] { return ztSurfaceSetGlobalAlpha(nullptr, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "ztSurfaceSetGlobalAlpha: the parameter record is null\n"}},
        // Requests refused.
        {"normalising blit, null mean",
         [&] { return ztSurfaceFilterBlitNormalize(floats.handle, src.handle, &toFloats, nullptr, stdDev, 0); },
         ztErrorInvalidValue, {ztLevel_enum::warn, "normalising blit: the mean array is null\n"}},
        {"normalising blit, null std",
         [&] { return ztSurfaceFilterBlitNormalize(floats.handle, src.handle, &toFloats, mean, nullptr, 0); },
         ztErrorInvalidValue, {ztLevel_enum::warn, "normalising blit: the std array is null\n"}},
        {"normalising blit, float plane off a float boundary",
         [&] { return ztSurfaceFilterBlitNormalize(floats.handle, src.handle, &toFloats, mean, stdDev, 0); },
         ztErrorInvalidValue,
         {ztLevel_enum::warn,
          withAddress("normalising blit: destination plane 0 address %p does not start on a 4-byte float\n",
                      memory.at(12289))}},
        {"blit, dstRectangle and dstSubRectangle apart",
         [&] { return ztSurfaceFilterBlit(dst.handle, src.handle, &apart, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "dstRectangle (0,0)-(3,3) and dstSubRectangle (5,5)-(7,7) have no pixel in common\n"}},
        {"perf blit, dstRectangle and dstSubRectangle apart",
         [&] { return ztSurfaceFilterBlitPerf(dst.handle, i420.handle, &apart, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "dstRectangle (0,0)-(3,3) and dstSubRectangle (5,5)-(7,7) have no pixel in common\n"}},
        {"line, thickness 0", [&] { return ztSurfaceDrawLine(bgra.handle, &thinLine, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "line lineThickness is 0; a line is at least 1 pixel thick\n"}},
        {"box, thickness 0", [&] { return ztSurfaceDrawBox(dst.handle, &thinBox, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "box lineThickness is 0; an edge is at least 1 pixel thick\n"}},
        {"box, null array", [&] { return ztSurfaceDrawBox(dst.handle, &noBoxes, nullptr); }, ztErrorInvalidParameter,
         {ztLevel_enum::warn, "box array pBoxRectangle is null but boxNum is 2\n"}},
        {"text", [&] { return ztSurfaceDrawText(dst.handle, nullptr, {0, 0}, nullptr, {}, 8, nullptr); },
         ztErrorNotYetImplemented, {ztLevel_enum::warn, "text drawing is not implemented\n"}},
        {"NV12 101 x 6 destination",
         [&] { return ztSurfaceFill(oddNv12.handle, &fill, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "destination width 101 is not a multiple of the format's chroma block width 2\n"}},
        {"NV12 101 x 6 source",
         [&] { return ztSurfaceFilterBlit(dst.handle, oddNv12.handle, &whole, nullptr); }, ztErrorInvalidValue,
         {ztLevel_enum::warn, "source width 101 is not a multiple of the format's chroma block width 2\n"}},
        // Plain buffers and tiled conversion.
        {"mirror, short step",
         [&] { return ztSurfaceMirror8uC1(bytes, 4, bytes + 1024, 8, {8, 2}, HORIZONTAL_AXIS, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "mirror: source step 4 is shorter than its row of 8 bytes\n"}},
        {"transpose, short destination step",
         [&] { return ztSurfaceTranspose32uC1(reinterpret_cast<uint32_t*>(bytes), 32,
                                              reinterpret_cast<uint32_t*>(bytes + 1024), 4, {8, 2},
                                              TRANS_MAIN_DIAGONAL, nullptr); },
         ztErrorInvalidParameter,
         {ztLevel_enum::warn, "transpose: destination step 4 is shorter than its row of 8 bytes\n"}},
        {"transpose, null pointer",
         [&] { return ztSurfaceTranspose8uC1(nullptr, 8, bytes, 8, {8, 8}, TRANS_MAIN_DIAGONAL, nullptr); },
         ztErrorInvalidParameter, {ztLevel_enum::warn, "transpose: pSrc is null\n"}},
        {"tiled conversion, null source",
         [&] { return ztSurfaceConvertFromTiled(nullptr, 0, 0, ztg2dFormatTiledNV12, bytes, 0, ztg2dFormatNV12, 8, 8,
                                                nullptr); },
         ztErrorInvalidValue, {ztLevel_enum::warn, "tiled conversion: src is null\n"}},
        {"tiled conversion, odd width",
         [&] { return ztSurfaceConvertFromTiled(bytes, 3, 0, ztg2dFormatTiledNV12, bytes + 4096, 0, ztg2dFormatNV12,
                                                5, 8, nullptr); },
         ztErrorInvalidValue,
         {ztLevel_enum::warn, "tiled conversion: size 5x8 is not even, as its 4:2:0 chroma needs\n"}},
        {"tiled conversion, padded width not whole tiles",
         [&] { return ztSurfaceConvertFromTiled(bytes, 0, 0, ztg2dFormatTiledNV12, bytes + 4096, 0, ztg2dFormatNV12,
                                                6, 8, nullptr); },
         ztErrorInvalidValue,
         {ztLevel_enum::warn, "tiled conversion: width 6 plus srcPaddingWidth 0 is not a multiple of 4, the tiles' "
                              "width\n"}},
        // Queries.
        {"alignment, format 60",
         [&] { return ztSurfaceGetAlign(static_cast<ztg2dFormat>(60), ztg2dTilingLinear, &value, &value, &value); },
         ztErrorInvalidValue, {ztLevel_enum::warn, "format 60 has no alignment: it is not one of the 52 formats\n"}},
        {"aligned size, tiling 3",
         [&] { return ztSurfaceCalculateBufferSize(8, 8, ztg2dFormatNV12, ztg2dTilingMax, nullptr, &value); },
         ztErrorInvalidValue, {ztLevel_enum::warn, "tiling 3 has no alignment: tilings are 0 to 2\n"}},
        // Runtime failures passed on.
        {"fill, launch fails",
         [&] {
             // Armed inside the call, after log.clear, so the fault hits this fill's launch and no
             // earlier call.
             ztTestInjectFault(ztTestFaultLaunch, 1);
             return ztSurfaceFill(dst.handle, &fill, nullptr);
         },
         launchFailure, {ztLevel_enum::err, runtimeLine("kernel launch", launchFailure)}},
        {"generic blit, launch configuration refused",
         [&] {
             // A refused configuration is still reported as a failed "kernel launch", but with the
             // configuration status.
             ztTestInjectFault(ztTestFaultPushConfiguration, 1);
             return ztSurfaceFilterBlit(floats.handle, src.handle, &toFloats, nullptr);
         },
         configuration, {ztLevel_enum::err, runtimeLine("kernel launch", configuration)}},
        {"box, array allocation fails",
         [&] {
             // Fails the asynchronous allocation that carries the box array to the device, so no
             // launch follows and only that failure is logged.
             ztTestInjectFault(ztTestFaultMallocAsync, 1);
             return ztSurfaceDrawBox(dst.handle, &boxRecord, nullptr);
         },
         ztErrorMemoryAllocation,
         {ztLevel_enum::err, runtimeLine("allocation of the box array", ztErrorMemoryAllocation)}},
        {"box, array copy fails",
         [&] {
             // The injected copy fault surfaces as ztErrorInvalidDevicePointer, and that status is
             // what the line must quote.
             ztTestInjectFault(ztTestFaultMemcpy, 1);
             return ztSurfaceDrawBox(dst.handle, &boxRecord, nullptr);
         },
         ztErrorInvalidDevicePointer,
         {ztLevel_enum::err, runtimeLine("copy of the box array", ztErrorInvalidDevicePointer)}},
        {"blit in place, copy of the source fails",
         [&] {
             ztTestInjectFault(ztTestFaultMemcpy, 1);
             // Source and destination are the same surface, a path the expected line shows copying
             // the source into a temporary first; that copy is what fails here.
             return ztSurfaceFilterBlit(dst.handle, dst.handle, &whole, nullptr);
         },
         ztErrorInvalidDevicePointer,
         {ztLevel_enum::err, runtimeLine("copy of the source into its temporary copy", ztErrorInvalidDevicePointer)}},
        {"blit in place, allocation of the copy fails",
         [&] {
             // Same in-place blit, failing one step earlier, at the allocation of the temporary
             // copy.
             ztTestInjectFault(ztTestFaultMallocAsync, 1);
             return ztSurfaceFilterBlit(dst.handle, dst.handle, &whole, nullptr);
         },
         ztErrorMemoryAllocation,
         {ztLevel_enum::err, runtimeLine("allocation of the source's temporary copy", ztErrorMemoryAllocation)}},
    };
    for (const Case& c : cases) {
        // Tags any failure inside this iteration with the case label.
        SCOPED_TRACE(c.what);
        // Drops lines from earlier cases, so only this call's lines are compared.
        log.clear();
        EXPECT_EQ(c.call(), c.status);
        // Waits for work the call queued, so a line logged while it finishes is in the capture
        // before the comparison.
        ztDeviceSynchronize();
        // Exactly one line, with both its level and its full text matching; none or two lines fail
        // the case.
        EXPECT_EQ(log.lines(), std::vector<LogLine>{c.line});
    }
}

// Creation succeeds whatever the description, so it has nothing to report
// of the alignment it computes on the side: a tiling without one stays as
// silent as before, while the size query that is asked for it says why.
TEST(RefusalLines, CreationWithATilingWithoutAlignmentLogsNothing) {
    // 64 bytes is exactly 4 x 4 pixels of 4 bytes each.
    DeviceBuffer memory(64);
    ztg2dSurfResourceDesc d{};
    d.resType = ztResTypeQFSurfWithBuffer;
    d.width = 4;
    d.height = 4;
    d.format = ztg2dFormatRGBA8888;
    // Tiling 3 is past the 0 to 2 range that the size query's refusal line names, so no alignment
    // exists for it.
    d.tiling = static_cast<ztg2dTiling>(3);
    d.buffer = memory.p;
    // Captures from verbose up, so a line at any level, not just warn, would break the empty
    // expectation below.
    LogCapture log(ztLevel_enum::verbose);
    ztg2dSurface_t handle = nullptr;
    // Creation must succeed despite the tiling, and the next check requires that it logged
    // nothing.
    EXPECT_EQ(ztSurfaceCreate(&handle, &d), ztSuccess);
    EXPECT_EQ(log.lines(), std::vector<LogLine>{});
    // Destroyed by hand because this test does not wrap the handle in a Surface.
    ztSurfaceDestroy(handle);
}

}  // namespace
