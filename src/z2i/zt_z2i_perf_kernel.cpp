// Kernels of the perf blit and the host function that queues them. Each
// kernel is one filter composed with one output family: the filter gives the
// 8-bit Y, U, V of an output pixel, the family stores them (converted to RGB,
// or as I420). One work item per output pixel, rows of the output packed
// from the first byte of the destination planes.
#include "host/zt_z2i_perf.h"

#include <cmath>

#include "common/zt_z2i_rectangle.h"
#include "device/zt_z2i_blit.h"
#include "device/zt_z2i_sampler.h"
#include "device/zt_z2i_divisor.h"
#include "host/zt_z2i_launch.h"
#include "device/zt_z2i_pixel.h"

namespace ztg2d {

namespace {

// The three planes of an I420 source, its size and the source rectangle.
struct PerfSource {
    const uint8_t* plane[3];
    uint32_t stride[3];
    int32_t width, height;
    ztg2dRectangle_st sr;

    // Component c (Y, U, V) at luma position (x, y); for U and V the chroma
    // sample under it.
    __device__ __forceinline__ uint32_t at(int c, int32_t x, int32_t y) const {
        const int shift = c == 0 ? 0 : 1;
        return plane[c][(uint32_t)(y >> shift) * stride[c] + (uint32_t)(x >> shift)];
    }
};

// The tap source of the perf filters (rules of zt_z2i_sampler.h): the first
// `Comps` components of a tap (Y, U, V) side by side in lanes, a fourth,
// unused lane repeating Y so that the compiler can filter the lanes
// together as one vector, in int32_t. The host admits only a source
// rectangle inside the surface (of at least 4 x 4 for bicubic), so the taps
// lie inside the surface unclamped and the positions, clamped to at least 0,
// are floored by truncation. Bilinear cuts nothing (every sum lies in
// [0, 255]; the packing keeps the low 8 bits of each lane); bicubic keeps
// the row fraction at the borders and computes the row weights in double.
template <int Comps>
struct PerfTaps {
    const PerfSource& s;

    using Value = int32_t;
    using RowWeight = double;
    static constexpr int kLanes = Comps == 1 ? 1 : 4;
    static constexpr bool kLaneLoop = true;
    static constexpr bool kClampTaps = false;
    static constexpr bool kTruncate = true;
    static constexpr bool kKeepRowFraction = true;

    __device__ static int lanes() { return kLanes; }
    __device__ int width() const { return s.width; }
    __device__ int height() const { return s.height; }
    __device__ __forceinline__ void fetch(uint32_t x, uint32_t y, int32_t c[kLanes]) const {
        for (int k = 0; k < kLanes; ++k) c[k] = (int32_t)s.at(k < Comps ? k : 0, (int32_t)x, (int32_t)y);
    }
    __device__ static int32_t rowMask() { return ~0; }
    __device__ static int32_t mask() { return ~0; }
    __device__ static int32_t saturation(int) { return 255; }
    __device__ static uint32_t wholeShift() { return 0u; }
};

// Filtered samples travel packed as Y << 16 | U << 8 | V; a luma-only
// sample leaves U and V 0.
__device__ __forceinline__ uint32_t packed(int c, uint32_t v) { return v << (16 - 8 * c); }
__device__ __forceinline__ uint32_t component(uint32_t yuv, int c) { return (yuv >> (16 - 8 * c)) & 0xFFu; }

// The first `Comps` lanes packed, the low 8 bits of each (bicubic's lanes
// are saturated to [0, 255] already).
template <int Comps>
__device__ __forceinline__ uint32_t packedLanes(const int32_t v[PerfTaps<Comps>::kLanes]) {
    uint32_t out = 0;
    for (int c = 0; c < Comps; ++c) out |= packed(c, (uint32_t)v[c] & 0xFFu);
    return out;
}

// Bilinear filter of the first `Comps` components at (fx, fy) relative to
// the top-left of sr (bilinearComponents).
template <int Comps>
__device__ __forceinline__ uint32_t bilinearPref(const PerfSource& s, float fx, float fy) {
    int32_t v[PerfTaps<Comps>::kLanes];
    bilinearComponents(PerfTaps<Comps>{s}, s.sr, fx, fy, v);
    return packedLanes<Comps>(v);
}

// Bicubic filter of the first `Comps` components at (fx, fy) relative to
// the top-left of sr (bicubicComponents).
template <int Comps>
__device__ __forceinline__ uint32_t bicubicPref(const PerfSource& s, float fx, float fy) {
    int32_t q[PerfTaps<Comps>::kLanes];
    bicubicComponents(PerfTaps<Comps>{s}, s.sr, fx, fy, q);
    return packedLanes<Comps>(q);
}

}  // namespace

__device__ uint32_t BilinearScalerPref(const uint8_t* ydata, const uint8_t* udata, const uint8_t* vdata,
                                       uint32_t ystride, uint32_t ustride, uint32_t vstride, uint32_t width,
                                       uint32_t height, float fx, float fy, ztg2dRectangle_st sr) {
    const PerfSource s{{ydata, udata, vdata}, {ystride, ustride, vstride}, (int32_t)width, (int32_t)height, sr};
    return bilinearPref<3>(s, fx, fy);
}

__device__ uint32_t BicubicScalerPref(const uint8_t* ydata, const uint8_t* udata, const uint8_t* vdata,
                                      uint32_t ystride, uint32_t ustride, uint32_t vstride, uint32_t width,
                                      uint32_t height, float fx, float fy, ztg2dRectangle_st sr) {
    const PerfSource s{{ydata, udata, vdata}, {ystride, ustride, vstride}, (int32_t)width, (int32_t)height, sr};
    return bicubicPref<3>(s, fx, fy);
}

namespace {

// ---------------------------------------------------------------------------
// Filters: the sample of output pixel (dx, dy) under scale factors (sx, sy),
// all three components or (Comps 1) the luma only.
// ---------------------------------------------------------------------------

// v rounded to the nearest integer, halves away from zero, for |v| < 2^31:
// the fraction left by truncation is exact in float.
__device__ __forceinline__ int32_t roundHalfAway(float v) {
    const int32_t i = (int32_t)v;
    const float f = v - (float)i;
    return i + (f >= 0.5f ? 1 : 0) - (f <= -0.5f ? 1 : 0);
}

// Position of the nearest and bicubic filters along one axis.
__device__ __forceinline__ float centredPosition(float scale, uint32_t d) {
    return scale * (float)d + (scale - 1.0f) * 0.5f;
}

// Nearest is a rule of its own, not the blits' nearestTap (zt_z2i_sampler.h):
// the rounded index is clamped into sr, where nearestTap clamps the position
// to [0, the far edge] and the index into the surface. A position that
// rounds one past sr's last column takes that column here, and the column
// past it in the blits.
struct NearestPref {
    template <int Comps>
    __device__ static __forceinline__ uint32_t sample(const PerfSource& s, float sx, float sy, uint32_t dx,
                                                      uint32_t dy) {
        const ztg2dRectangle_st& r = s.sr;
        // Rounded halves away from zero. In float, a position just short of
        // the rectangle's far edge plus a large leftTop can round onto the
        // edge and then one past the last column or row: such positions take
        // the last one.
        const int32_t x = pixel::clampInt(roundHalfAway(centredPosition(sx, dx) + (float)r.leftTop.x),
                                          r.leftTop.x, r.rightDown.x);
        const int32_t y = pixel::clampInt(roundHalfAway(centredPosition(sy, dy) + (float)r.leftTop.y),
                                          r.leftTop.y, r.rightDown.y);
        uint32_t out = 0;
        for (int c = 0; c < Comps; ++c) out |= packed(c, s.at(c, x, y));
        return out;
    }
};

// The bilinear and bicubic filters of all three components are
// BilinearScalerPref and BicubicScalerPref.
struct BilinearPref {
    template <int Comps>
    __device__ static __forceinline__ uint32_t sample(const PerfSource& s, float sx, float sy, uint32_t dx,
                                                      uint32_t dy) {
        return bilinearPref<Comps>(s, ((float)dx + 0.5f) * sx - 0.5f, ((float)dy + 0.5f) * sy - 0.5f);
    }
};

struct BicubicPref {
    template <int Comps>
    __device__ static __forceinline__ uint32_t sample(const PerfSource& s, float sx, float sy, uint32_t dx,
                                                      uint32_t dy) {
        return bicubicPref<Comps>(s, centredPosition(sx, dx), centredPosition(sy, dy));
    }
};

// ---------------------------------------------------------------------------
// Output families: where output pixel t = dy x dw + dx goes.
// ---------------------------------------------------------------------------

// BT.601 limited range, the integer formula of the pixel reader.
struct RGB8 {
    uint32_t r, g, b;
};
__device__ __forceinline__ RGB8 toRGB8(uint32_t yuv) {
    const ztg2dColor64_st c = pixel::yuv8ToRGBA16((int)component(yuv, 0), (int)component(yuv, 1),
                                                  (int)component(yuv, 2), ztg2dColorStdBT601LimitRange);
    return RGB8{(uint32_t)c.rgba.R >> 8, (uint32_t)c.rgba.G >> 8, (uint32_t)c.rgba.B >> 8};
}

// One 32-bit word per pixel, bytes R, G, B, 0xFF in memory order.
struct ToRGBA8 {
    uint32_t* word;
    __device__ static bool chromaAt(uint32_t, uint32_t) { return true; }
    __device__ void store(uint32_t t, uint32_t, uint32_t, uint32_t yuv) const {
        const RGB8 c = toRGB8(yuv);
        word[t] = c.r | c.g << 8 | c.b << 16 | 0xFF000000u;
    }
    __device__ void storeLuma(uint32_t, uint32_t, uint32_t) const {}
};

// R, G and B at byte t of planes 0, 1 and 2.
struct ToRGB8P {
    uint8_t* plane[3];
    __device__ static bool chromaAt(uint32_t, uint32_t) { return true; }
    __device__ void store(uint32_t t, uint32_t, uint32_t, uint32_t yuv) const {
        const RGB8 c = toRGB8(yuv);
        plane[0][t] = (uint8_t)c.r;
        plane[1][t] = (uint8_t)c.g;
        plane[2][t] = (uint8_t)c.b;
    }
    __device__ void storeLuma(uint32_t, uint32_t, uint32_t) const {}
};

// Y of every pixel; U and V of the chroma sample whose top-left luma position
// is (dx, dy), by the work item of that position only, so each chroma byte
// has one writer.
struct ToI420 {
    uint8_t* plane[3];
    uint32_t stride[3];
    __device__ static bool chromaAt(uint32_t dx, uint32_t dy) { return ((dx | dy) & 1u) == 0; }
    __device__ void storeLuma(uint32_t dx, uint32_t dy, uint32_t yuv) const {
        plane[0][dy * stride[0] + dx] = (uint8_t)component(yuv, 0);
    }
    __device__ void store(uint32_t, uint32_t dx, uint32_t dy, uint32_t yuv) const {
        storeLuma(dx, dy, yuv);
        plane[1][(dy >> 1) * stride[1] + (dx >> 1)] = (uint8_t)component(yuv, 1);
        plane[2][(dy >> 1) * stride[2] + (dx >> 1)] = (uint8_t)component(yuv, 2);
    }
};

// The body of every kernel. The host guarantees a non-empty dr no larger
// than the destination surface, so dw x dh fits in 32 bits and every output
// pixel has a work item; work items past the output do nothing.
template <typename Filter, typename Out>
__device__ __forceinline__ void perfScale(const PerfSource& src, const ztg2dRectangle_st& dr, const Out& out) {
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    const int32_t dw = rectWidth<int32_t>(dr);
    const int32_t dh = rectHeight<int32_t>(dr);
    // The scale factors and the row divisor come before the test of t: the
    // same for every work item, so a block's loop computes them once.
    const float sx = (float)rectWidth<int32_t>(src.sr) / (float)dw;
    const float sy = (float)rectHeight<int32_t>(src.sr) / (float)dh;
    const LaunchDivisor perRow = launchDivisor((uint32_t)dw);
    if (t >= (uint32_t)dw * (uint32_t)dh) return;
    const RowColumn rc = rowColumn(t, perRow);
    const uint32_t dy = rc.row, dx = rc.col;
    if (Out::chromaAt(dx, dy))
        out.store(t, dx, dy, Filter::template sample<3>(src, sx, sy, dx, dy));
    else
        out.storeLuma(dx, dy, Filter::template sample<1>(src, sx, sy, dx, dy));
}

}  // namespace

// ---------------------------------------------------------------------------
// The nine kernels.
// ---------------------------------------------------------------------------

#define ZT_PERF_SOURCE PerfSource{{data0, data1, data2}, {stride0, stride1, stride2}, (int32_t)width, (int32_t)height, sr}

#define ZT_PERF_KERNELS(Filter, Policy)                                                                              \
    __global__ void Filter##ScaleKernelI420toRGBA8(                                                                  \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint32_t width, uint32_t height, ztg2dFormat format, uint32_t* rgba16, ztg2dRectangle_st sr, \
        ztg2dRectangle_st dr) {                                                                                      \
        (void)format;                                                                                                \
        perfScale<Policy>(ZT_PERF_SOURCE, dr, ToRGBA8{rgba16});                                                      \
    }                                                                                                                \
    __global__ void Filter##ScaleKernelI420toRGB8P(                                                                  \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint8_t* ddata0, uint8_t* ddata1, uint8_t* ddata2, uint32_t width, uint32_t height,        \
        ztg2dFormat format, ztg2dRectangle_st sr, ztg2dRectangle_st dr) {                                            \
        (void)format;                                                                                                \
        perfScale<Policy>(ZT_PERF_SOURCE, dr, ToRGB8P{{ddata0, ddata1, ddata2}});                                    \
    }                                                                                                                \
    __global__ void Filter##ScaleKernelI420toI420(                                                                   \
        const uint8_t* data0, const uint8_t* data1, const uint8_t* data2, uint32_t stride0, uint32_t stride1,        \
        uint32_t stride2, uint8_t* ddata0, uint8_t* ddata1, uint8_t* ddata2, uint32_t dstride0, uint32_t dstride1,   \
        uint32_t dstride2, uint32_t width, uint32_t height, ztg2dRectangle_st sr, ztg2dRectangle_st dr) {            \
        perfScale<Policy>(ZT_PERF_SOURCE, dr, ToI420{{ddata0, ddata1, ddata2}, {dstride0, dstride1, dstride2}});     \
    }

ZT_PERF_KERNELS(Nearest, NearestPref)
ZT_PERF_KERNELS(Bilinear, BilinearPref)
ZT_PERF_KERNELS(Cubic, BicubicPref)
#undef ZT_PERF_KERNELS
#undef ZT_PERF_SOURCE

namespace {

// Launches the kernel of `filter` among the three of one family.
template <auto KNearest, auto KBilinear, auto KCubic, typename... A>
ztError_t launchFiltered(PerfFilter filter, uint32_t n, ztStream_t stream, const A&... args) {
    const dim3 grid = gridFor(n), block = blockFor();
    switch (filter) {
        case PerfFilter::Nearest: return launchKernel<KNearest>(grid, block, 0, stream, args...);
        case PerfFilter::Bilinear: return launchKernel<KBilinear>(grid, block, 0, stream, args...);
        case PerfFilter::Cubic: return launchKernel<KCubic>(grid, block, 0, stream, args...);
    }
    return ztSuccess;
}

}  // namespace

ztError_t launchPerfBlit(PerfFamily family, PerfFilter filter, uint32_t n, const PerfLaunch& a, ztStream_t stream) {
    const uint8_t* const* s = a.src;
    const uint32_t* ss = a.srcStride;
    switch (family) {
        case PerfFamily::RGBA8:
            return launchFiltered<NearestScaleKernelI420toRGBA8, BilinearScaleKernelI420toRGBA8,
                                  CubicScaleKernelI420toRGBA8>(
                filter, n, stream, s[0], s[1], s[2], ss[0], ss[1], ss[2], a.width, a.height, a.dstFormat,
                reinterpret_cast<uint32_t*>(a.dst[0]), a.sr, a.dr);
        case PerfFamily::RGB8P:
            return launchFiltered<NearestScaleKernelI420toRGB8P, BilinearScaleKernelI420toRGB8P,
                                  CubicScaleKernelI420toRGB8P>(
                filter, n, stream, s[0], s[1], s[2], ss[0], ss[1], ss[2], a.dst[0], a.dst[1], a.dst[2], a.width,
                a.height, a.dstFormat, a.sr, a.dr);
        case PerfFamily::I420:
            return launchFiltered<NearestScaleKernelI420toI420, BilinearScaleKernelI420toI420,
                                  CubicScaleKernelI420toI420>(
                filter, n, stream, s[0], s[1], s[2], ss[0], ss[1], ss[2], a.dst[0], a.dst[1], a.dst[2],
                a.dstStride[0], a.dstStride[1], a.dstStride[2], a.width, a.height, a.sr, a.dr);
    }
    return ztSuccess;
}

}  // namespace ztg2d
