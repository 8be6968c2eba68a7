// Coverage of the fill, line and box kernels: one kernel body walks the
// blocks of the target rectangle and asks a coverage functor whether, and how
// often, to paint each block. The fill paints every block once; the line
// paints the blocks that hold a pixel within the thickness of the segment;
// the box paints a block once for every box whose outline holds one of its
// pixels.
#pragma once

#include <cstdint>
#include <type_traits>

#include "device/zt_z2i_block.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Distance tests, shared by the generic and the template kernels. Every
// decision is exact, in integers: the coordinates are 32-bit, a pixel's
// offset from a corner or an end fits in 34 bits, so 64-bit differences,
// 128-bit products and, for the line's one comparison of squared products,
// 256-bit products never wrap.

__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 Int128;

// An unsigned 256-bit value.
struct Uint256 {
    Uint128 hi, lo;
};

// The full product a x b.
__device__ __forceinline__ Uint256 wideProduct(Uint128 a, Uint128 b) {
    const uint64_t a0 = static_cast<uint64_t>(a), a1 = static_cast<uint64_t>(a >> 64);
    const uint64_t b0 = static_cast<uint64_t>(b), b1 = static_cast<uint64_t>(b >> 64);
    const Uint128 p00 = static_cast<Uint128>(a0) * b0, p01 = static_cast<Uint128>(a0) * b1;
    const Uint128 p10 = static_cast<Uint128>(a1) * b0, p11 = static_cast<Uint128>(a1) * b1;
    // Bits 64 to 191 of the sum of the middle terms and the carry out of p00.
    const Uint128 mid = (p00 >> 64) + static_cast<uint64_t>(p01) + static_cast<uint64_t>(p10);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64), (mid << 64) | static_cast<uint64_t>(p00)};
}

__device__ __forceinline__ bool wideAtMost(const Uint256& a, const Uint256& b) {
    return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo);
}

// Squared thickness, in 64 bits, so thicknesses of 65536 and more stay wide.
__device__ __host__ __forceinline__ uint64_t squaredThickness(uint32_t thick) {
    return static_cast<uint64_t>(thick) * thick;
}

// Whether dx^2 + dy^2 <= limit, without forming a square that could wrap: a
// component of 2^32 or more has a square above every 64-bit limit.
__device__ __forceinline__ bool squaredLengthAtMost(int64_t dx, int64_t dy, uint64_t limit) {
    const uint64_t ax = dx < 0 ? 0u - static_cast<uint64_t>(dx) : static_cast<uint64_t>(dx);
    const uint64_t ay = dy < 0 ? 0u - static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
    if ((ax | ay) >> 32) return false;
    const uint64_t x2 = ax * ax;
    return x2 <= limit && ay * ay <= limit - x2;
}

// Whether (x, y) lies within the squared distance T + 1/10 of the segment
// p1-p2 (T the squared thickness): a band along the segment with
// semicircular ends. With D = p2 - p1 and W = (x, y) - p1, the projection
// D.W below 0 takes the distance from p1, above |D|^2 (or a segment of
// length 0) the distance from p2, a whole square that is within the limit
// when at most T; in between the squared distance from the
// segment's line is cross(D, W)^2 / |D|^2, compared as
// 10 cross^2 <= (10 T + 1) |D|^2. Magnitudes: |D| components below 2^32,
// |W| components below 2^33, so D.W and cross below 2^66 in absolute value,
// |D|^2 below 2^65, 10 |cross| below 2^70 and 10 T + 1 below 2^68; both
// products fit in 256 bits.
__device__ __forceinline__ bool lineCovers(ztg2dPoint_st p1, ztg2dPoint_st p2, uint64_t T, uint32_t x, uint32_t y) {
    const int64_t dx = static_cast<int64_t>(p2.x) - p1.x, dy = static_cast<int64_t>(p2.y) - p1.y;
    const int64_t wx = static_cast<int64_t>(x) - p1.x, wy = static_cast<int64_t>(y) - p1.y;
    const Int128 dot = static_cast<Int128>(dx) * wx + static_cast<Int128>(dy) * wy;
    if (dot < 0) return squaredLengthAtMost(wx, wy, T);
    const Int128 L2 = static_cast<Int128>(dx) * dx + static_cast<Int128>(dy) * dy;
    if (dot > L2 || L2 == 0)
        return squaredLengthAtMost(static_cast<int64_t>(x) - p2.x, static_cast<int64_t>(y) - p2.y, T);
    const Int128 cross = static_cast<Int128>(dx) * wy - static_cast<Int128>(dy) * wx;
    const Uint128 c = static_cast<Uint128>(cross < 0 ? -cross : cross);
    const Uint128 l2 = static_cast<Uint128>(L2);
    if (((c | l2) >> 64) == 0) {
        // Both below 2^64, as whenever the ends and the pixel lie within 2^31
        // of each other on both axes: the same test as
        // cross^2 <= T |D|^2 + floor(|D|^2 / 10), in 128 bits, since T is at
        // most (2^32 - 1)^2.
        const uint64_t c64 = static_cast<uint64_t>(c), l64 = static_cast<uint64_t>(l2);
        const Uint128 c2 = static_cast<Uint128>(c64) * c64, tl = static_cast<Uint128>(T) * l64;
        return c2 <= tl || c2 - tl <= l64 / 10;
    }
    return wideAtMost(wideProduct(10 * c, c), wideProduct(10 * static_cast<Uint128>(T) + 1, l2));
}

// Whether the outline of `box` under thickness `thick` holds a pixel of the
// w x h block at (x, y). A pixel of the box lies alongside all four of its
// edges, so its distance from an edge is its distance across it: it is on
// the outline when that distance is below `thick` for an edge of non-zero
// length (the left and right edges when the box is more than one row high,
// the top and bottom edges when it is more than one column wide). Over the
// block's pixels inside the box the distance from each edge is smallest on
// the side of that part nearest the edge, so one comparison per edge
// decides the whole block, exactly. A box with a negative corner, or with
// reversed corners, holds nothing.
__device__ __forceinline__ bool boxOutlineMeets(const ztg2dRectangle_st& box, uint32_t thick, uint32_t x, uint32_t y,
                                                uint32_t w, uint32_t h) {
    // Corners as unsigned: a negative one has its top bit set. Pixel
    // coordinates lie below 2^31, so x + w - 1 does not wrap.
    const uint32_t x0 = static_cast<uint32_t>(box.leftTop.x), y0 = static_cast<uint32_t>(box.leftTop.y);
    const uint32_t x1 = static_cast<uint32_t>(box.rightDown.x), y1 = static_cast<uint32_t>(box.rightDown.y);
    const uint32_t bx1 = x + (w - 1), by1 = y + (h - 1);
    if (bx1 < x0 || x > x1 || by1 < y0 || y > y1 || ((x0 | y0 | x1 | y1) >> 31) != 0) return false;
    // The block's pixels inside the box; none when the corners are reversed.
    const uint32_t ix0 = x > x0 ? x : x0, ix1 = bx1 < x1 ? bx1 : x1;
    const uint32_t iy0 = y > y0 ? y : y0, iy1 = by1 < y1 ? by1 : y1;
    if (ix0 > ix1 || iy0 > iy1) return false;
    return (y0 != y1 && (ix0 - x0 < thick || x1 - ix1 < thick)) ||  // left, right
           (x0 != x1 && (iy0 - y0 < thick || y1 - iy1 < thick));    // top, bottom
}

// ---------------------------------------------------------------------------
// Coverage functors: cover(x, y, w, h, paint) calls paint() once for every
// time the w x h block at (x, y) is to be blended.

struct FillCover {
    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t, uint32_t, uint32_t, uint32_t, const Paint& paint) const {
        paint();
    }
};

// A block that holds a pixel of the line's band is painted once.
struct LineCover {
    ztg2dPoint_st start, end;
    uint32_t thick;
    uint64_t thick2;  // squared thickness

    __device__ __forceinline__ LineCover(ztg2dPoint_st s, ztg2dPoint_st e, uint32_t t)
        : start(s), end(e), thick(t), thick2(squaredThickness(t)) {}

    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                               const Paint& paint) const {
        if (w * h == 1) {
            if (lineCovers(start, end, thick2, x, y)) paint();
            return;
        }
        // A pixel of the band lies below thick + 1 from the segment, and a
        // pixel of the block at most (w - 1) + (h - 1) from its origin: a
        // block whose origin lies at least thick + w + h - 1 away holds
        // none, which one test at the origin rules out for most blocks.
        const uint64_t reach = static_cast<uint64_t>(thick) + (w + h - 1);
        if ((reach >> 32) == 0 && !lineCovers(start, end, reach * reach, x, y)) return;
        for (uint32_t j = 0; j < h; ++j)
            for (uint32_t i = 0; i < w; ++i)
                if (lineCovers(start, end, thick2, x + i, y + j)) {
                    paint();
                    return;
                }
    }
};

// Boxes in array order: a block that holds a pixel of k outlines is blended
// k times.
struct BoxCover {
    const ztg2dRectangle_st* boxes;
    uint32_t num;
    uint32_t thick;
    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                               const Paint& paint) const {
        for (uint32_t i = next(0, x, y, w, h); i < num; i = next(i + 1, x, y, w, h)) paint();
    }
    // The first box from i on whose outline holds a pixel of the block, or
    // num: a loop of its own, so that its state stays in registers beside
    // the painting.
    __device__ __forceinline__ uint32_t next(uint32_t i, uint32_t x, uint32_t y, uint32_t w, uint32_t h) const {
        while (i < num && !boxOutlineMeets(boxes[i], thick, x, y, w, h)) ++i;
        return i;
    }
};

// ---------------------------------------------------------------------------
// The kernel body of the generic fill, line and box kernels.

// A block of a format the layout does not specialise, with the reader and
// writers that look the format up. Not inlined: the specialised paths stay
// free of its register demand.
template <pixel::Layout L>
__device__ void blendBlockAnyFormat(const channelDescription_st& src, BlockOrigin o, ztg2dColor64_st color,
                                    ztg2dBlend_enum blend) {
    blendBlock<L>(src, o.x, o.y, color, blend);
}

// Paints the block at o as often as the coverage asks, with the reader and
// writer of format F.
template <pixel::Layout L, typename Cover>
struct CoverBlockAs {
    const channelDescription_st& src;
    BlockOrigin o;
    ztg2dColor64_st color;
    ztg2dBlend_enum blend;
    const Cover& cover;
    template <int F>
    __device__ __forceinline__ void operator()(std::integral_constant<int, F>) const {
        cover(o.x, o.y, BlockShape<L>::w, BlockShape<L>::h, [&] { blendBlock<L, F>(src, o.x, o.y, color, blend); });
    }
};

// One work item per block of `clip`: the block's pixels decide its coverage;
// each time it is covered the block is read, blended and written, with the
// reader and writer of the surface's format when the layout specialises it.
template <pixel::Layout L, typename Cover>
__device__ __forceinline__ void coverBlock(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                           ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth,
                                           uint32_t pixel_size, const Cover& cover) {
    // Ahead of the early return: the same for every work item, so the block
    // loop takes the reciprocal once.
    const LaunchDivisor perRow = launchDivisor(clipwidth);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= pixel_size) return;
    const BlockOrigin o = blockOrigin<L>(t, perRow, clip);
    if (!withSpecialisedFormat<L>(src.format, CoverBlockAs<L, Cover>{src, o, color, blend, cover}))
        cover(o.x, o.y, BlockShape<L>::w, BlockShape<L>::h, [&] { blendBlockAnyFormat<L>(src, o, color, blend); });
}

// ---------------------------------------------------------------------------
// Line and box kernels of the base class: one work item per block of the
// clip rectangle.

#define ZT_DRAW_LINE_KERNEL_PARAMS                                                                              \
    channelDescription_st src, ztg2dPoint_st start, ztg2dPoint_st end, ztg2dRectangle_st clip,                  \
        ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t thick, uint32_t clipwidth, uint32_t size

__global__ void DrawLineKernel(ZT_DRAW_LINE_KERNEL_PARAMS);
__global__ void DrawLineKernel420(ZT_DRAW_LINE_KERNEL_PARAMS);
__global__ void DrawLineKernel422(ZT_DRAW_LINE_KERNEL_PARAMS);
__global__ void DrawLineKernel440(ZT_DRAW_LINE_KERNEL_PARAMS);
__global__ void DrawLineKernel411(ZT_DRAW_LINE_KERNEL_PARAMS);
__global__ void DrawLineKernel410(ZT_DRAW_LINE_KERNEL_PARAMS);

#define ZT_DRAW_BOX_KERNEL_PARAMS                                                                               \
    channelDescription_st src, ztg2dRectangle_st clip, ztg2dRectangle_st* rectangle, uint32_t num,             \
        uint32_t thick, ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth, uint32_t size

__global__ void DrawBoxKernel(ZT_DRAW_BOX_KERNEL_PARAMS);
__global__ void DrawBoxKernel420(ZT_DRAW_BOX_KERNEL_PARAMS);
__global__ void DrawBoxKernel422(ZT_DRAW_BOX_KERNEL_PARAMS);
__global__ void DrawBoxKernel440(ZT_DRAW_BOX_KERNEL_PARAMS);
__global__ void DrawBoxKernel411(ZT_DRAW_BOX_KERNEL_PARAMS);
__global__ void DrawBoxKernel410(ZT_DRAW_BOX_KERNEL_PARAMS);

}  // namespace ztg2d
