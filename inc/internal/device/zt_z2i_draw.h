// Coverage of the fill, line and box kernels: one kernel body walks the
// blocks of the target rectangle and asks a coverage functor whether, and how
// often, to paint each block. The fill paints every block once; the line
// paints the blocks whose origin lies within the thickness of the segment;
// the box paints a block once for every box whose outline holds its origin.
#pragma once

#include <cstdint>
#include <type_traits>

#include "device/zt_z2i_block.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Distance tests, shared by the generic and the template kernels.

// Squared-distance limit of a line of thickness `thick`: thick^2 + 0.1 in
// single precision. The square is formed in 64 bits, so thicknesses of
// 65536 and more stay wide instead of wrapping to 0.
__device__ __host__ __forceinline__ float lineLimit(uint32_t thick) {
    return static_cast<float>(static_cast<uint64_t>(thick) * thick) + 0.1f;
}

// Whether (x, y) lies within the limit of the segment p1-p2: a band along the
// segment with semicircular ends. The projection's numerator is formed from
// 32-bit integer differences; the squared distances from float differences of
// the float coordinates.
__device__ __forceinline__ bool lineCovers(ztg2dPoint_st p1, ztg2dPoint_st p2, float limit, uint32_t x, uint32_t y) {
    const auto diff = [](uint32_t a, int32_t b) {
        return static_cast<float>(static_cast<int32_t>(a - static_cast<uint32_t>(b)));
    };
    const float p1x = static_cast<float>(p1.x), p1y = static_cast<float>(p1.y);
    const float p2x = static_cast<float>(p2.x), p2y = static_cast<float>(p2.y);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float L2 = (p1x - p2x) * (p1x - p2x) + (p1y - p2y) * (p1y - p2y);
    const float u = (diff(static_cast<uint32_t>(p2.x), p1.x) * diff(x, p1.x) +
                     diff(static_cast<uint32_t>(p2.y), p1.y) * diff(y, p1.y)) /
                    L2;
    const float d1 = (fx - p1x) * (fx - p1x) + (fy - p1y) * (fy - p1y);
    if (u >= 0.0f && u <= 1.0f) return d1 - L2 * (u * u) <= limit;
    if (u < 0.0f) return d1 <= limit;
    // u > 1, or not a number.
    return (fx - p2x) * (fx - p2x) + (fy - p2y) * (fy - p2y) <= limit;
}

// Squared-distance limit of a box outline of thickness `thick`.
__device__ __host__ __forceinline__ float boxLimit(uint32_t thick) {
    return static_cast<float>(thick) * static_cast<float>(thick);
}

// Whether the edge a-b of a box hits (x, y) under `limit` (thick^2): strictly
// closer than the thickness to the edge's line. An edge of length 0 gives a
// projection that is not a number and never hits.
__device__ __forceinline__ bool boxEdgeHits(float ax, float ay, float bx, float by, float x, float y, float limit) {
    const float ex = bx - ax, ey = by - ay;
    const float L2 = ex * ex + ey * ey;
    const float u = (ex * (x - ax) + ey * (y - ay)) / L2;
    float d2;
    if (u > 1.0f) {
        d2 = (x - bx) * (x - bx) + (y - by) * (y - by);
    } else {
        d2 = ((x - ax) * (x - ax) + (y - ay) * (y - ay)) - (L2 * (u * u) - 0.1f) * (u >= 0.0f ? 1.0f : 0.0f);
    }
    return d2 < limit;
}

// Whether the outline of `box` holds (x, y): the box contains it (corners
// compared as unsigned, so a negative corner contains nothing) and one of its
// four edges hits it.
__device__ __forceinline__ bool boxOutlineHolds(const ztg2dRectangle_st& box, float limit, uint32_t x, uint32_t y) {
    const uint32_t x0 = static_cast<uint32_t>(box.leftTop.x), y0 = static_cast<uint32_t>(box.leftTop.y);
    const uint32_t x1 = static_cast<uint32_t>(box.rightDown.x), y1 = static_cast<uint32_t>(box.rightDown.y);
    if (x < x0 || x > x1 || y < y0 || y > y1) return false;
    const float fx0 = static_cast<float>(box.leftTop.x), fy0 = static_cast<float>(box.leftTop.y);
    const float fx1 = static_cast<float>(box.rightDown.x), fy1 = static_cast<float>(box.rightDown.y);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    return boxEdgeHits(fx0, fy0, fx0, fy1, fx, fy, limit) ||  // left
           boxEdgeHits(fx0, fy0, fx1, fy0, fx, fy, limit) ||  // top
           boxEdgeHits(fx1, fy0, fx1, fy1, fx, fy, limit) ||  // right
           boxEdgeHits(fx0, fy1, fx1, fy1, fx, fy, limit);    // bottom
}

// ---------------------------------------------------------------------------
// Coverage functors: cover(x, y, paint) calls paint() once for every time the
// block with origin (x, y) is to be blended.

struct FillCover {
    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t, uint32_t, const Paint& paint) const {
        paint();
    }
};

struct LineCover {
    ztg2dPoint_st start, end;
    float limit;
    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t x, uint32_t y, const Paint& paint) const {
        if (lineCovers(start, end, limit, x, y)) paint();
    }
};

// Boxes in array order: a block on k outlines is blended k times.
struct BoxCover {
    const ztg2dRectangle_st* boxes;
    uint32_t num;
    float limit;
    template <typename Paint>
    __device__ __forceinline__ void operator()(uint32_t x, uint32_t y, const Paint& paint) const {
        for (uint32_t i = 0; i < num; ++i)
            if (boxOutlineHolds(boxes[i], limit, x, y)) paint();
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
        cover(o.x, o.y, [&] { blendBlock<L, F>(src, o.x, o.y, color, blend); });
    }
};

// One work item per block of `clip`: the block's origin decides its coverage;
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
        cover(o.x, o.y, [&] { blendBlockAnyFormat<L>(src, o, color, blend); });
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
