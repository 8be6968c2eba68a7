// The perf blit: dedicated scaling of an I420 image (or a rectangle of it)
// into a packed RGBA8888 image, three 8-bit R, G, B planes or another I420
// image, with a nearest, bilinear or bicubic filter of its own. No blend, no
// rotation, BT.601 limited range, output from the first byte of the
// destination planes (the RGB outputs without row padding).
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

class ztg2dSurfaceBase;

namespace ztg2d {

// The perf blit from surface `src` (kernel on its stream), both surfaces
// admitted by the implementation layer. Null arguments, an empty
// intersection of the destination rectangle and
// sub-rectangle, a merged rectangle larger than the destination surface and
// a source rectangle that is empty or not inside the source surface (or a
// source smaller than 4 x 4 for the bicubic filter), and output bytes that
// share a byte with the source's planes or with each other give
// ztErrorInvalidValue with nothing queued. A source other than I420, a
// destination other than RGBA8888, RGB888Planar and I420, and a filter other
// than bilinear, nearest and bicubic succeed and queue nothing.
ztError_t perfBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc);

// Filtered source sample at (fx, fy), positions relative to the top-left of
// `sr`, as Y << 16 | U << 8 | V (U and V: the chroma sample under each luma
// tap).
__device__ uint32_t BilinearScalerPref(const uint8_t* ydata, const uint8_t* udata, const uint8_t* vdata,
                                       uint32_t ystride, uint32_t ustride, uint32_t vstride, uint32_t width,
                                       uint32_t height, float fx, float fy, ztg2dRectangle_st sr);
__device__ uint32_t BicubicScalerPref(const uint8_t* ydata, const uint8_t* udata, const uint8_t* vdata,
                                      uint32_t ystride, uint32_t ustride, uint32_t vstride, uint32_t width,
                                      uint32_t height, float fx, float fy, ztg2dRectangle_st sr);

// The nine kernels: one work item per pixel of the destination surface,
// those below dw x dh of `dr` write output pixel t. `width`, `height` are the
// source surface's size; `format` the destination's.
#define ZT_PERF_KERNELS(Filter)                                                                                      \
    __global__ void Filter##ScaleKernelI420toRGBA8(                                                                  \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint32_t width, uint32_t height, ztg2dFormat format, uint32_t* rgba16, ztg2dRectangle_st sr, \
        ztg2dRectangle_st dr);                                                                                       \
    __global__ void Filter##ScaleKernelI420toRGB8P(                                                                  \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint8_t* ddata0, uint8_t* ddata1, uint8_t* ddata2, uint32_t width, uint32_t height,        \
        ztg2dFormat format, ztg2dRectangle_st sr, ztg2dRectangle_st dr);                                             \
    __global__ void Filter##ScaleKernelI420toI420(                                                                   \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint8_t* ddata0, uint8_t* ddata1, uint8_t* ddata2, uint32_t dstride0, uint32_t dstride1,   \
        uint32_t dstride2, uint32_t width, uint32_t height, ztg2dRectangle_st sr, ztg2dRectangle_st dr);

ZT_PERF_KERNELS(Nearest)
ZT_PERF_KERNELS(Bilinear)
ZT_PERF_KERNELS(Cubic)
#undef ZT_PERF_KERNELS

// Output family (by destination format) and filter of a perf blit.
enum class PerfFamily { RGBA8, RGB8P, I420 };
enum class PerfFilter { Nearest, Bilinear, Cubic };

// Planes and byte strides of the source (Y, U, V) and of the destination
// (planes 0 to 2), and the sizes and rectangles the kernels take.
struct PerfLaunch {
    const uint8_t* src[3];
    uint32_t srcStride[3];
    uint8_t* dst[3];
    uint32_t dstStride[3];
    uint32_t width, height;  // source surface
    ztg2dFormat dstFormat;
    ztg2dRectangle_st sr, dr;
};

// Queues the kernel of `family` and `filter` for n work items on `stream`;
// returns the runtime's status of the launch.
ztError_t launchPerfBlit(PerfFamily family, PerfFilter filter, uint32_t n, const PerfLaunch& a, ztStream_t stream);

}  // namespace ztg2d
