// The arithmetic of the blit filters, written once: the nearest tap, the
// bilinear filter and the bicubic loop. Three blits use them: the generic
// kernels of the base class (format described at run time), the template
// kernels of the class formats (format fixed at compile time) and the perf
// blit (I420 planes). Each supplies a tap source `Taps`, which reads the
// components of one tap and states the rules in which the blits differ:
//
//   using Value       integer type of a component and of a filtered result.
//                     uint32_t (generic, template: what their readers give);
//                     int32_t (perf: its values lie in [0, 255], and float
//                     to int32 is one vector instruction, to uint32 is not).
//   kLanes            size of the component arrays: 4 (generic: any
//                     format), the class format's components (template),
//                     1 or 4 (perf: luma only, or Y, U, V and a fourth lane
//                     repeating Y, so that the lanes fill a vector).
//   lanes()           components filtered, at most kLanes: by the format at
//                     run time (generic), kLanes (template, perf).
//   width(), height() the source surface's size.
//   fetch(x, y, c)    the components of tap (x, y), c[0] to c[kLanes - 1].
//   kLaneLoop         the loop over the lanes kept a loop (perf: its four
//                     lanes then filter as one vector) or left to the
//                     compiler to unroll (generic, template: their lanes'
//                     taps then stay in registers).
//   kClampTaps        every tap index clamped into the surface. True for
//                     the generic and template blits (any rectangle, any
//                     surface); false for the perf blit, whose host admits
//                     only a source rectangle inside the surface (and, for
//                     bicubic, a surface of at least 4 x 4): its bilinear
//                     taps lie in the rectangle, its bicubic ones in
//                     [centre - 1, centre + 2] with the centre in
//                     [1, size - 3].
//   kTruncate         bilinear floors positions by truncation. True for the
//                     perf blit, where the clamped position and the
//                     rectangle's left and top are at least 0, so that the
//                     truncation is the floor (and cheaper than floorf);
//                     false for the others, whose rectangle may start left
//                     of or above the surface.
//   rowMask()         bilinear: mask of each row's value (the first stage).
//                     0xFF (template: 8 bits at each stage); all ones
//                     (generic, perf: no cut).
//   mask()            bilinear: mask of the result. 0xFF for 8-bit YUV and
//                     0xFFFF otherwise (generic); 0xFF (template); all ones
//                     (perf: its packing keeps the low 8 bits of a lane).
//   RowWeight         type the bicubic row weights are computed in before
//                     their rounding to float: double (perf), float (the
//                     others).
//   kKeepRowFraction  bicubic keeps the row fraction at the surface's
//                     borders (perf) or drops it (the others); the column
//                     fraction is dropped there by every blit.
//   saturation(k)     bicubic: the largest value of component k as filtered
//                     (the sum is saturated to [0, saturation(k)]): the
//                     largest value of the component's stored width (generic;
//                     255 for template and perf), or of a whole 16-bit sample
//                     (generic, the 10-bit 4:2:0 formats it filters whole:
//                     65535 or 1023).
//   wholeShift()      bicubic: right shift of the saturated sum that takes
//                     a whole sample to 8 bits (generic, whole samples: the
//                     format's depth field); 0 otherwise.
//
// Positions (x, y) are relative to the source rectangle S's leftTop.
#pragma once

#include <cmath>
#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "device/zt_z2i_pixel.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Coordinates
// ---------------------------------------------------------------------------

// A float source coordinate as an unsigned integer: truncated, negative
// values (which the mapping yields at the upper and left borders) give 0.
__device__ inline uint32_t truncToIndex(float v) { return v > 0.0f ? (uint32_t)v : 0u; }

// The same rounded to nearest, halves away from zero. v - trunc(v) is exact
// in single precision, so this equals roundf without a library call.
__device__ inline uint32_t roundToIndex(float v) {
    if (!(v > 0.0f)) return 0u;
    const uint32_t t = (uint32_t)v;
    return t + (v - (float)t >= 0.5f ? 1u : 0u);
}

// An index clamped to the last pixel of a surface side of `size` pixels.
__device__ inline uint32_t clampIndex(uint32_t v, int size) {
    const uint32_t last = size > 0 ? (uint32_t)size - 1u : 0u;
    return v > last ? last : v;
}

__device__ inline int clampTap(int v, int size) { return pixel::clampInt(v, 0, size > 0 ? size - 1 : 0); }

// Position clamp of nearest and bilinear: below 0 to 0, above the absolute
// right (bottom) edge of S to that edge.
__device__ inline float clampPosition(float v, int32_t edge) {
    const float c = v < 0.0f ? 0.0f : v;
    return c > (float)edge ? (float)edge : c;
}

// Tap index v along a surface side of `size` pixels, clamped into it when
// the blit clamps its taps (kClampTaps).
template <bool Clamp>
__device__ __forceinline__ uint32_t tapIndex(int v, int size) {
    if constexpr (Clamp)
        return (uint32_t)clampTap(v, size);
    else
        return (uint32_t)v;
}

// The floor of v as an integer and as a float: by truncation (kTruncate, for
// v >= 0) or by floorf.
template <bool Truncate>
__device__ __forceinline__ int floorIndex(float v) {
    if constexpr (Truncate)
        return (int32_t)v;
    else
        return (int)floorf(v);
}

template <bool Truncate>
__device__ __forceinline__ float floorValue(float v) {
    if constexpr (Truncate)
        return (float)(int32_t)v;
    else
        return floorf(v);
}

// Calls f(k) for every lane k below `lanes`: in a loop kept a loop
// (kLaneLoop), or in one the compiler may unroll.
template <bool Loop, typename F>
__device__ __forceinline__ void forEachLane(int lanes, const F& f) {
    if constexpr (Loop) {
#pragma GCC unroll 1
        for (int k = 0; k < lanes; ++k) f(k);
    } else {
        for (int k = 0; k < lanes; ++k) f(k);
    }
}

// ---------------------------------------------------------------------------
// Nearest
// ---------------------------------------------------------------------------

// The tap nearest to (x, y): the position clamped to [0, the absolute right
// or bottom edge of S], made absolute, rounded (halves up) and clamped into
// the width x height surface. The perf blit's nearest filter is a rule of
// its own (NearestPref in zt_z2i_perf_kernel.cpp): it maps positions
// differently and clamps the rounded index into S, not the position.
__device__ __forceinline__ void nearestTap(const ztg2dRectangle_st& S, int width, int height, float x, float y,
                                           uint32_t& px, uint32_t& py) {
    const float cx = clampPosition(x, S.rightDown.x), cy = clampPosition(y, S.rightDown.y);
    px = clampIndex(roundToIndex(cx + (float)S.leftTop.x), width);
    py = clampIndex(roundToIndex(cy + (float)S.leftTop.y), height);
}

// ---------------------------------------------------------------------------
// Bilinear
// ---------------------------------------------------------------------------

// The components v[0] to v[lanes() - 1] at (x, y): the four taps around the
// clamped position (x1 and y1 no further than S's right and bottom edge),
// each component interpolated in float along x (cut by rowMask), then along
// y (cut by mask).
template <typename Taps>
__device__ __forceinline__ void bilinearComponents(const Taps& taps, const ztg2dRectangle_st& S, float x, float y,
                                                   typename Taps::Value v[Taps::kLanes]) {
    using V = typename Taps::Value;
    constexpr bool kTruncate = Taps::kTruncate, kClamp = Taps::kClampTaps;
    const float cx = clampPosition(x, S.rightDown.x), cy = clampPosition(y, S.rightDown.y);
    const int x0 = floorIndex<kTruncate>(cx + (float)S.leftTop.x);
    const int y0 = floorIndex<kTruncate>(cy + (float)S.leftTop.y);
    const int x1 = S.rightDown.x > x0 ? x0 + 1 : S.rightDown.x;
    const int y1 = S.rightDown.y > y0 ? y0 + 1 : S.rightDown.y;
    const uint32_t X0 = tapIndex<kClamp>(x0, taps.width()), X1 = tapIndex<kClamp>(x1, taps.width());
    const uint32_t Y0 = tapIndex<kClamp>(y0, taps.height()), Y1 = tapIndex<kClamp>(y1, taps.height());
    const float ax = cx - floorValue<kTruncate>(cx), bx = 1.0f - ax;
    const float ay = cy - floorValue<kTruncate>(cy), by = 1.0f - ay;
    V c00[Taps::kLanes], c10[Taps::kLanes], c01[Taps::kLanes], c11[Taps::kLanes];
    taps.fetch(X0, Y0, c00);
    taps.fetch(X1, Y0, c10);
    taps.fetch(X0, Y1, c01);
    taps.fetch(X1, Y1, c11);
    const V rowMask = taps.rowMask(), mask = taps.mask();
    forEachLane<Taps::kLaneLoop>(taps.lanes(), [&](int k) {
        const V top = (V)(bx * (float)c00[k] + ax * (float)c10[k]) & rowMask;
        const V bottom = (V)(bx * (float)c01[k] + ax * (float)c11[k]) & rowMask;
        v[k] = (V)(by * (float)top + ay * (float)bottom) & mask;
    });
}

// ---------------------------------------------------------------------------
// Bicubic
// ---------------------------------------------------------------------------

// Keys cubic convolution weights (a = -0.75) of fraction t: w0 to w2
// computed in precision T and rounded to float, w3 in float from those.
template <typename T = float>
__device__ inline void bicubicWeights(T t, float w[4]) {
    const T u = t + T(1);
    w[0] = (float)(u * (u * (T(3.75) - T(0.75) * u) - T(6)) + T(3));
    w[1] = (float)(t * (t * (T(1.25) * t - T(2.25))) + T(1));
    const T s = T(1) - t;
    w[2] = (float)(s * (s * (T(1.25) * s - T(2.25))) + T(1));
    w[3] = ((1.0f - w[0]) - w[1]) - w[2];
}

// Centre tap and fraction along one axis of a surface `size` pixels long:
// unless `keepFraction` is set the fraction survives only for
// 0 < i < size - 3; the centre is clamped to at most size - 3, then to at
// least 1.
__device__ inline int bicubicCentre(float pos, int size, float& t, bool keepFraction = false) {
    int i = (int)floorf(pos);
    t = pos - (float)i;
    if (!keepFraction && (i <= 0 || i >= size - 3)) t = 0.0f;
    if (i > size - 3) i = size - 3;
    if (i < 1) i = 1;
    return i;
}

// The components q[0] to q[lanes() - 1] at (x, y): centre and fraction by
// the surface's size, not by S; the 4 x 4 taps around the absolute position;
// per component each column's sum over its rows, left to right and in
// float, then the columns' weighted sum; the result truncated and saturated
// to [0, saturation(k)], then shifted right by wholeShift().
template <typename Taps>
__device__ __forceinline__ void bicubicComponents(const Taps& taps, const ztg2dRectangle_st& S, float x, float y,
                                                  typename Taps::Value q[Taps::kLanes]) {
    using V = typename Taps::Value;
    constexpr bool kClamp = Taps::kClampTaps;
    float tx, ty;
    const int ix = bicubicCentre((float)S.leftTop.x + x, taps.width(), tx);
    const int iy = bicubicCentre((float)S.leftTop.y + y, taps.height(), ty, Taps::kKeepRowFraction);
    float wx[4], wy[4];
    bicubicWeights(tx, wx);
    bicubicWeights<typename Taps::RowWeight>(ty, wy);
    // Taps by column j, row i and lane.
    V tap[4][4][Taps::kLanes];
    for (int j = 0; j < 4; ++j) {
        const uint32_t col = tapIndex<kClamp>(ix - 1 + j, taps.width());
        for (int i = 0; i < 4; ++i) taps.fetch(col, tapIndex<kClamp>(iy - 1 + i, taps.height()), tap[j][i]);
    }
    const uint32_t shift = taps.wholeShift();
    forEachLane<Taps::kLaneLoop>(taps.lanes(), [&](int k) {
        float v = 0.0f;
        for (int j = 0; j < 4; ++j) {
            const float sum = ((wy[0] * (float)tap[j][0][k] + wy[1] * (float)tap[j][1][k]) +
                               wy[2] * (float)tap[j][2][k]) +
                              wy[3] * (float)tap[j][3][k];
            v = j == 0 ? wx[0] * sum : v + wx[j] * sum;
        }
        const float hi = (float)taps.saturation(k);
        q[k] = (V)(int32_t)(v < 0.0f ? 0.0f : (v > hi ? hi : v)) >> shift;
    });
}

}  // namespace ztg2d
