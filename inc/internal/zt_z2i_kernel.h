// Kernels of the base surface class and what they share.
#pragma once

#include <cstdint>

#include "zt_z2i_launch.h"
#include "zt_z2i_pixel.h"
#include "zt_z2i_types_internal.h"

// ---------------------------------------------------------------------------
// Run-time blend of the generic kernels.

// Blends S over D with `blend` under the global alpha `ga`. A blend whose
// selectors lie outside the factor tables blends as ztg2dBlendNone; a mode
// other than 0, 1, 2 counts as ztGlobalAlphaOff. Results saturate to 0..65535.
namespace ztg2d {

// The factor selectors of a blend value: source factor from value >> 4,
// destination factor from value & 15. Selectors outside the tables give
// those of ztg2dBlendNone.
struct BlendSelectors {
    uint32_t hi, lo;
    __device__ explicit BlendSelectors(ztg2dBlend_enum blend)
        : hi(static_cast<uint32_t>(blend) >> 4), lo(static_cast<uint32_t>(blend) & 15u) {
        if (hi > 3 || lo > 3) {
            hi = 1;
            lo = 0;
        }
    }
    // 0 x S + 0 x D and 1 x S + 0 x D do not depend on D or on any alpha.
    __device__ bool usesDestination() const { return lo != 0 || hi > 1; }
};

}  // namespace ztg2d

__device__ __forceinline__ ztg2dColor64_st blendRGBA16(ztg2dColor64_st S, ztg2dColor64_st D, ztg2dBlend_enum blend,
                                              const ztg2dSurfSetAlphaParamDesc_st& ga) {
    const ztg2d::BlendSelectors sel(blend);
    if (!sel.usesDestination()) return sel.hi ? S : ztg2d::pixel::makeRGBA16(0, 0, 0, 0);
    const uint32_t hi = sel.hi, lo = sel.lo;
    const uint32_t srcMode = static_cast<uint32_t>(ga.srcMode) <= 2 ? static_cast<uint32_t>(ga.srcMode) : 0;
    const uint32_t dstMode = static_cast<uint32_t>(ga.dstMode) <= 2 ? static_cast<uint32_t>(ga.dstMode) : 0;
    const float gs = static_cast<float>(ga.srcValue) / 255.0f;
    const float gd = static_cast<float>(ga.dstValue) / 255.0f;
    const float sa = static_cast<float>(S.rgba.A) / 65535.0f;
    const float da = static_cast<float>(D.rgba.A) / 65535.0f;
    const float srcAlphas[3] = {sa, gs, sa * gs};
    const float dstAlphas[3] = {da, gd, da * gd};
    const float srcAlpha = srcAlphas[srcMode];
    const float dstAlpha = dstAlphas[dstMode];
    const float fs[4] = {0.0f, 1.0f, dstAlpha, 1.0f - dstAlpha};
    const float fd[4] = {0.0f, 1.0f, srcAlpha, 1.0f - srcAlpha};
    const float Fs = fs[hi];
    const float Fd = fd[lo];
    const auto mix = [&](uint16_t s, uint16_t d) -> uint32_t {
        const float v = Fs * static_cast<float>(s) + Fd * static_cast<float>(d);
        return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
    };
    return ztg2d::pixel::makeRGBA16(mix(S.rgba.R, D.rgba.R), mix(S.rgba.G, D.rgba.G), mix(S.rgba.B, D.rgba.B),
                                    mix(S.rgba.A, D.rgba.A));
}

// The same with the global alpha as the device variable holds it now.
__device__ inline ztg2dColor64_st blendRGBA16(ztg2dColor64_st S, ztg2dColor64_st D, ztg2dBlend_enum blend) {
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    return blendRGBA16(S, D, blend, ga);
}

namespace ztg2d {

// ---------------------------------------------------------------------------
// Work-item-to-block mapping of the fill, line and box kernels.

// Size of a block and the masks that align its origin. 4:1:1 runs start at
// even columns only, as the 4:2:x blocks do. The masks are 32-bit so that
// coordinates of 65536 and beyond stay where they are.
struct BlockShapeDesc {
    uint32_t w, h, maskX, maskY;
};

// Indexed by pixel::Layout.
inline constexpr BlockShapeDesc kBlockShapes[] = {
    /* Pixel */ {1, 1, ~0u, ~0u},
    /* 4:2:0 */ {2, 2, ~1u, ~1u},
    /* 4:2:2 */ {2, 1, ~1u, ~0u},
    /* 4:4:0 */ {1, 2, ~0u, ~1u},
    /* 4:1:1 */ {4, 1, ~1u, ~0u},
    /* 4:1:0 */ {4, 4, ~3u, ~3u},
};

template <pixel::Layout L>
struct BlockShape {
    static constexpr uint32_t w = kBlockShapes[static_cast<int>(L)].w;
    static constexpr uint32_t h = kBlockShapes[static_cast<int>(L)].h;
    static constexpr uint32_t maskX = kBlockShapes[static_cast<int>(L)].maskX;
    static constexpr uint32_t maskY = kBlockShapes[static_cast<int>(L)].maskY;
};

struct BlockOrigin {
    uint32_t x, y;
};

// Origin of the block of work item t, with `clipwidth` blocks per row of the
// rectangle `clip`. t must be below the number of work items, so clipwidth is
// not 0.
template <pixel::Layout L>
__device__ __forceinline__ BlockOrigin blockOrigin(uint32_t t, uint32_t clipwidth, const ztg2dRectangle_st& clip) {
    using B = BlockShape<L>;
    const uint32_t by = t / clipwidth;
    const uint32_t bx = t - by * clipwidth;
    return BlockOrigin{(static_cast<uint32_t>(clip.leftTop.x) + B::w * bx) & B::maskX,
                       (static_cast<uint32_t>(clip.leftTop.y) + B::h * by) & B::maskY};
}

// Reads every pixel of the block at (x, y), blends `color` over it and writes
// the block with the layout's writer, limited range.
template <pixel::Layout L>
__device__ __forceinline__ void blendBlock(const channelDescription_st& cd, uint32_t x, uint32_t y, ztg2dColor64_st color,
                                  ztg2dBlend_enum blend) {
    using B = BlockShape<L>;
    constexpr ztg2dColorStd_enum kStd = ztg2dColorStdBT601LimitRange;
    ztg2dColor64_st c[B::w * B::h];
    if (BlendSelectors(blend).usesDestination()) {
        const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
        for (uint32_t j = 0; j < B::h; ++j)
            for (uint32_t i = 0; i < B::w; ++i)
                c[j * B::w + i] = blendRGBA16(color, srcToRGBA16(cd, x + i, y + j, kStd), blend, ga);
    } else {
        // The result does not depend on the pixels under the block: skip
        // reading them.
        const ztg2dColor64_st out = blendRGBA16(color, color, blend, BlendGlobalAlpha);
        for (auto& v : c) v = out;
    }
    if constexpr (L == pixel::Layout::Pixel) RGBA16ToSrcPixel(cd, x, y, c[0], kStd);
    if constexpr (L == pixel::Layout::C420) RGBA16ToSrc420(cd, x, y, c[0], c[1], c[2], c[3], kStd);
    if constexpr (L == pixel::Layout::C422) RGBA16ToSrc422(cd, x, y, c[0], c[1], kStd);
    if constexpr (L == pixel::Layout::C440) RGBA16ToSrc440(cd, x, y, c[0], c[1], kStd);
    if constexpr (L == pixel::Layout::C411) RGBA16ToSrc411(cd, x, y, c[0], c[1], c[2], c[3]);
    if constexpr (L == pixel::Layout::C410) RGBA16ToSrc410(cd, x, y, c);
}

// Block layout of the base class's fill, line and box kernels for `format`;
// false for the formats they refuse (22, 23, 44 to 49). Values outside 0 to
// 51 take the one-pixel kernel.
inline bool blockLayoutFor(int format, pixel::Layout& layout) {
    const pixel::FormatDesc* d = pixel::formatDesc(format);
    if (pixel::isDeepFormat(format)) return false;
    layout = d ? d->layout : pixel::Layout::Pixel;
    return true;
}

// Blocks per row of a rectangle `width` pixels wide.
inline uint32_t clipWidthFor(pixel::Layout layout, uint32_t width) {
    return width / kBlockShapes[static_cast<int>(layout)].w;
}

// The 8-bit colour of a fill, line or box widened to 16 bits per channel,
// c x 257 in the same channel.
inline ztg2dColor64_st widenColour(const ztg2dColor_st& c) {
    return pixel::makeRGBA16(c.rgba.R * 257u, c.rgba.G * 257u, c.rgba.B * 257u, c.rgba.A * 257u);
}

// Launches the kernel of `layout` for n work items on `stream`.
template <auto KPixel, auto K420, auto K422, auto K440, auto K411, auto K410, typename... A>
inline void launchForLayout(pixel::Layout layout, uint32_t n, ztStream_t stream, const A&... args) {
    const dim3 grid = gridFor(n), block = blockFor();
    switch (layout) {
        case pixel::Layout::Pixel: ztLaunch<KPixel>(grid, block, 0, stream, args...); break;
        case pixel::Layout::C420: ztLaunch<K420>(grid, block, 0, stream, args...); break;
        case pixel::Layout::C422: ztLaunch<K422>(grid, block, 0, stream, args...); break;
        case pixel::Layout::C440: ztLaunch<K440>(grid, block, 0, stream, args...); break;
        case pixel::Layout::C411: ztLaunch<K411>(grid, block, 0, stream, args...); break;
        case pixel::Layout::C410: ztLaunch<K410>(grid, block, 0, stream, args...); break;
    }
}

// ---------------------------------------------------------------------------
// Fill kernels: one work item per block of the rectangle `clip`.

#define ZT_FILL_KERNEL_PARAMS                                                                                  \
    channelDescription_st src, ztg2dRectangle_st clip, ztg2dColor64_st color, ztg2dBlend_enum blend, \
        uint32_t clipwidth, uint32_t pixel_size

__global__ void FillKernel(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel420(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel422(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel440(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel411(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel410(ZT_FILL_KERNEL_PARAMS);

// Queues the fill kernel of `layout`.
void launchFill(pixel::Layout layout, uint32_t pixel_size, ztStream_t stream, const channelDescription_st& src,
                const ztg2dRectangle_st& clip, ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth);

}  // namespace ztg2d
