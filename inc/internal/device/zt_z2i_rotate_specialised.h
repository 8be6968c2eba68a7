// Device side of surface rotation: the per-plane quarter and half turns, the
// whole-surface rotation of each layout family, and the kernel template the
// specialised surface classes launch.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_divisor.h"
#include "device/zt_z2i_plain.h"
#include "device/zt_z2i_rotate.h"
#include "zt_z2i_types.h"

namespace ztg2d {

// Quarter turns of one plane of w x h elements, strides in elements. A 16 x
// 16 block covers 16 x 16 source elements; threadIdx.y picks the source
// column and threadIdx.x the row, so that consecutive threadIdx.x write
// consecutive elements of one destination row. Only elements inside the
// plane move.

// Clockwise: source (x, y) to destination row x, column h - 1 - y.
template <typename T>
__device__ __forceinline__ void rotate90Degrees(const T* src, int32_t srcStride, T* dst, int32_t dstStride,
                                                int32_t width, int32_t height) {
    const uint32_t x = 16u * blockIdx.x + threadIdx.y;
    const uint32_t y = 16u * blockIdx.y + 15u - threadIdx.x;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    if (x < w && y < h) dst[x * static_cast<uint32_t>(dstStride) + (h - 1u - y)] = src[y * static_cast<uint32_t>(srcStride) + x];
}

// Counter-clockwise: source (x, y) to destination row w - 1 - x, column y.
template <typename T>
__device__ __forceinline__ void rotate270Degrees(const T* src, int32_t srcStride, T* dst, int32_t dstStride,
                                                 int32_t width, int32_t height) {
    const uint32_t x = 16u * blockIdx.x + 15u - threadIdx.y;
    const uint32_t y = 16u * blockIdx.y + threadIdx.x;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    if (x < w && y < h) dst[(w - 1u - x) * static_cast<uint32_t>(dstStride) + y] = src[y * static_cast<uint32_t>(srcStride) + x];
}

// Half turn of element t (t < w x h, w the divisor's value): destination
// (r, c) receives source (h - 1 - r, w - 1 - c).
template <typename T>
__device__ __forceinline__ void rotate180Degrees(uint32_t t, const T* src, int32_t srcStride, T* dst, int32_t dstStride,
                                                 const LaunchDivisor& w, uint32_t h) {
    const RowColumn rc = rowColumn(t, w);
    const uint32_t r = rc.row, c = rc.col;
    dst[r * static_cast<uint32_t>(dstStride) + c] =
        src[plainDstOffset<kPlainMirrorOrigin>(r, c, static_cast<uint32_t>(srcStride), w.d, h)];
}

// Plane k of a surface as elements of T, and its stride in elements.
template <typename T>
__device__ __forceinline__ T* turnPlane(const channelDescription_st& cd, int k) {
    return static_cast<T*>(cd.buffer[k]);
}
template <typename T>
__device__ __forceinline__ int32_t turnStride(const channelDescription_st& cd, int k) {
    return cd.stride[k] / static_cast<int32_t>(sizeof(T));
}

// Rotation `Rot` (1 to 3) of every plane of a surface of layout family F,
// plane k of the source into plane k of the destination; chroma planes at
// half width and height are moved by the work items of the same (x, y).
template <int F, int Rot>
__device__ __forceinline__ void rotateSurfacePlanes(const channelDescription_st& src, const channelDescription_st& dst) {
    constexpr TurnLayout L = kTurnLayouts[F];
    static_assert(L.chromaPlanes == 0 || L.chromaHalved, "rotation moves 4:2:0 chroma only");
    using TY = typename TurnElement<L.lumaBytes>::type;
    using TC = typename TurnElement<L.chromaPlanes ? L.chromaBytes : 1>::type;
    const int32_t w = src.width, h = src.height;
    if constexpr (Rot == 2) {
        const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
        const uint32_t uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
        // Elements per row of luma and chroma, ahead of the early returns:
        // the same for every work item.
        const LaunchDivisor lumaRow = launchDivisor(uw), chromaRow = launchDivisor(uw >> 1);
        if (t >= uw * uh) return;
        rotate180Degrees(t, turnPlane<TY>(src, 0), turnStride<TY>(src, 0), turnPlane<TY>(dst, 0),
                         turnStride<TY>(dst, 0), lumaRow, uh);
        if (t >= (uw >> 1) * (uh >> 1)) return;
        for (int k = 1; k <= L.chromaPlanes; ++k)
            rotate180Degrees(t, turnPlane<TC>(src, k), turnStride<TC>(src, k), turnPlane<TC>(dst, k),
                             turnStride<TC>(dst, k), chromaRow, uh >> 1);
    } else {
        const auto turn = [](const auto* s, int32_t ss, auto* d, int32_t ds, int32_t pw, int32_t ph) {
            if constexpr (Rot == 1)
                rotate90Degrees(s, ss, d, ds, pw, ph);
            else
                rotate270Degrees(s, ss, d, ds, pw, ph);
        };
        turn(turnPlane<TY>(src, 0), turnStride<TY>(src, 0), turnPlane<TY>(dst, 0), turnStride<TY>(dst, 0), w, h);
        for (int k = 1; k <= L.chromaPlanes; ++k)
            turn(turnPlane<TC>(src, k), turnStride<TC>(src, k), turnPlane<TC>(dst, k), turnStride<TC>(dst, k), w >> 1,
                 h >> 1);
    }
}

// The rotation kernel of the specialised classes: class format F (0, 36 or
// 37) and rotation R (1 to 3). Computes what the rotateImage kernel of F's
// family computes for R.
template <ztg2dFormat F, ztg2dRotation R>
__global__ void rotateTemplate(channelDescription_st src, channelDescription_st dst) {
    static_assert(rotationFamilyOf(F) >= 0 && R >= 1 && R <= 3, "no rotation kernel for this format");
    rotateSurfacePlanes<rotationFamilyOf(F), R>(src, dst);
}

}  // namespace ztg2d
