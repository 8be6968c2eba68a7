// Kernels on plain pitched buffers, outside the surface model: transpose and
// mirror of 1-, 2-, 3- and 4-byte pixels, and the tiled-to-linear conversion
// of NV12/P010 images (launched through host/zt_z2i_plain.h).
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "device/zt_z2i_divisor.h"
#include "device/zt_z2i_unaligned.h"

// ---------------------------------------------------------------------------
// Plain-buffer transpose and mirror
//
// Each kernel moves one pixel per work item, source row r and column c, to
// the destination offset of its family. Steps are in elements of the moved
// unit; the C3 kernels move single bytes, take steps in bytes and find pixel
// (r, c) at byte r x step + 3 x c, so that a step need not be a multiple of
// 3. Offsets are formed in unsigned 32-bit arithmetic; the host refuses
// images whose offsets would not fit.

namespace ztg2d {

enum PlainTransformOp : int {
    kPlainTransposeMain = 0,      // source (r, c) -> destination (c, r)
    kPlainTransposeNegative = 1,  // source (r, c) -> destination (W-1-c, H-1-r)
    kPlainMirrorHori = 2,         // row order reversed
    kPlainMirrorVert = 3,         // column order reversed
    kPlainMirrorOrigin = 4,       // both
};

// Offset of the destination pixel of source (r, c) with a step of ds, each
// pixel `Pixel` elements wide.
template <int Op, uint32_t Pixel = 1u>
__device__ inline uint32_t plainDstOffset(uint32_t r, uint32_t c, uint32_t ds, uint32_t w, uint32_t h) {
    if constexpr (Op == kPlainTransposeMain) return c * ds + r * Pixel;
    if constexpr (Op == kPlainTransposeNegative) return (w - 1u - c) * ds + (h - 1u - r) * Pixel;
    if constexpr (Op == kPlainMirrorHori) return (h - 1u - r) * ds + c * Pixel;
    if constexpr (Op == kPlainMirrorVert) return r * ds + (w - 1u - c) * Pixel;
    if constexpr (Op == kPlainMirrorOrigin) return (h - 1u - r) * ds + (w - 1u - c) * Pixel;
}

// Moves one pixel between element offsets: one element of T, or, for the
// 3-byte form, three single bytes from the byte offsets.
template <typename T, bool ThreeBytes>
__device__ inline void plainMovePixel(const T* src, uint32_t so, T* dst, uint32_t d) {
    if constexpr (ThreeBytes) {
        dst[d] = src[so];
        dst[d + 1u] = src[so + 1u];
        dst[d + 2u] = src[so + 2u];
    } else {
        storeUnaligned(dst + d, loadUnaligned<T>(src + so));
    }
}

// The work-item order of a transpose of a w x h image: work items run down
// columns of bands of `Band` rows, so that consecutive work items write
// consecutive destination pixels (a destination row is a source column); the
// rows left below the last whole band form a band of their own. Taken by the
// kernel ahead of its early returns: the divisors are the same for every
// work item.
template <uint32_t Band>
struct TransposeBands {
    uint32_t wholeBands;    // bands of Band rows
    uint32_t inWholeBands;  // work items in them
    LaunchDivisor band;     // work items per whole band, Band x w
    LaunchDivisor rest;     // rows of the last band
};

template <uint32_t Band>
__device__ __forceinline__ TransposeBands<Band> transposeBands(uint32_t w, uint32_t h) {
    const uint32_t wholeBands = h / Band;
    return TransposeBands<Band>{wholeBands, wholeBands * Band * w, launchDivisor(Band * w),
                                launchDivisor(h - wholeBands * Band)};
}

// Source pixel (r, c) of work item t for a transpose.
template <uint32_t Band>
__device__ inline void transposeSourcePixel(uint32_t t, const TransposeBands<Band>& b, uint32_t& r, uint32_t& c) {
    if (t < b.inWholeBands) {
        // Row: the band; column: the item within it, Band per column.
        const RowColumn k = rowColumn(t, b.band);
        c = k.col / Band;
        r = k.row * Band + (k.col - c * Band);
    } else {
        const RowColumn k = rowColumn(t - b.inWholeBands, b.rest);
        c = k.row;
        r = b.wholeBands * Band + k.col;
    }
}

// Work item t moves one pixel: for a mirror source row t / width, column
// t mod width; for a transpose the pixel that transposeSourcePixel assigns.
// Either way every pixel of the image is moved by exactly one work item.
template <int Op, bool ThreeBytes, typename T>
__device__ inline void plainTransformPixel(const T* src, int32_t src_stride0, T* dst, int32_t dst_stride0,
                                           int32_t width, int32_t height) {
    constexpr bool kTranspose = Op == kPlainTransposeMain || Op == kPlainTransposeNegative;
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    // Ahead of the early returns: a transpose takes its bands (64 rows: a
    // 64-byte line of 8-bit destination pixels), a mirror its rows.
    const TransposeBands<64u> bands = transposeBands<64u>(w, h);
    const LaunchDivisor perRow = launchDivisor(w);
    if (width <= 0 || height <= 0) return;
    if (t >= w * h) return;
    uint32_t r, c;
    if constexpr (kTranspose) {
        transposeSourcePixel<64u>(t, bands, r, c);
    } else {
        const RowColumn rc = rowColumn(t, perRow);
        r = rc.row;
        c = rc.col;
    }
    constexpr uint32_t kPixel = ThreeBytes ? 3u : 1u;
    plainMovePixel<T, ThreeBytes>(src, r * static_cast<uint32_t>(src_stride0) + c * kPixel, dst,
                                  plainDstOffset<Op, kPixel>(r, c, static_cast<uint32_t>(dst_stride0), w, h));
}

// The kernel templates, one per transform and pixel kind.
#define ZT_PLAIN_TRANSFORM_KERNEL(Name, op, threeBytes)                                                      \
    template <typename T>                                                                                    \
    __global__ void Name(const T* src, int32_t src_stride0, T* dst, int32_t dst_stride0, int32_t width,      \
                         int32_t height) {                                                                   \
        plainTransformPixel<op, threeBytes>(src, src_stride0, dst, dst_stride0, width, height);              \
    }

ZT_PLAIN_TRANSFORM_KERNEL(Transpose_Kernel, kPlainTransposeMain, false)
ZT_PLAIN_TRANSFORM_KERNEL(Transpose_Negative_Kernel, kPlainTransposeNegative, false)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_Hori_Kernel, kPlainMirrorHori, false)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_Vert_Kernel, kPlainMirrorVert, false)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_Origin_Kernel, kPlainMirrorOrigin, false)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_C3_Hori_Kernel, kPlainMirrorHori, true)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_C3_Vert_Kernel, kPlainMirrorVert, true)
ZT_PLAIN_TRANSFORM_KERNEL(Mirror_C3_Origin_Kernel, kPlainMirrorOrigin, true)

#undef ZT_PLAIN_TRANSFORM_KERNEL

// The two 3-byte transposes are plain kernels (zt_z2i_plain_kernel.cpp).
__global__ void Transpose_8u_C3_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                       int32_t dst_stride0, int32_t width, int32_t height);
__global__ void Transpose_8u_C3_Negative_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                                int32_t dst_stride0, int32_t width, int32_t height);

// ---------------------------------------------------------------------------
// Tiled-to-linear conversion

// One work item per luma sample; the first half of the work items also
// convert the chroma sample with the same row and column.
__global__ void ConvertTiled2LinearKernel(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                          ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                          ztg2dFormat dstFormat, uint32_t width, uint32_t height);

}  // namespace ztg2d
