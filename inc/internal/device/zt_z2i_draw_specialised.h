// Fill, line and box kernels of the specialised classes: one instance per
// surface format (RGBA8888, I420, NV12), blend and colour standard, so that
// a work item carries no format or blend switch. They share the coverage
// tests and the block mapping of the generic kernels.
#pragma once

#include <cstdint>

#include "common/zt_z2i_rectangle.h"
#include "device/zt_z2i_draw.h"
#include "device/zt_z2i_specialised.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Painting

// Layout of the class format F: one pixel for RGBA8888, 2 x 2 for I420 and
// NV12.
template <int F>
inline constexpr pixel::Layout kTemplateLayout = TemplateFormat<F>::kLayout;

// Blends `color` over the block of F at (x, y) with blend B and stores it.
template <int F, ztg2dBlend_enum B>
__device__ __forceinline__ void templatePaintBlock(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                                   ztg2dColor64_st color) {
    SinglePixel c[TemplateFormat<F>::kPixels];
    for (SinglePixel& v : c) v = color;
    blendStoreTemplate<F, B>(cd, x, y, c);
}

// Extent of the clip; 0 x 0 for a clip whose corners are reversed. Without
// a branch: the kernels take their divisor from it ahead of their one early
// return, and a division behind a branch would stay in the block loop.
__device__ __forceinline__ void templateExtent(const ztg2dRectangle_st& clip, uint32_t& w, uint32_t& h) {
    const bool ordered = clip.rightDown.x >= clip.leftTop.x && clip.rightDown.y >= clip.leftTop.y;
    w = ordered ? rectWidth<uint32_t>(clip) : 0u;
    h = ordered ? rectHeight<uint32_t>(clip) : 0u;
}

// One work item per block of the class layout in the clip (one pixel on
// RGBA8888, 2 x 2 from the even column and row on I420 and NV12); the block's
// pixels decide its coverage.
template <int F, ztg2dBlend_enum B, typename Cover>
__device__ __forceinline__ void templateCoverBlocks(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                                    ztg2dColor64_st color, const Cover& cover) {
    constexpr pixel::Layout L = kTemplateLayout<F>;
    uint32_t w, h;
    templateExtent(clip, w, h);
    // Ahead of the early return: the same for every work item, so the block
    // loop takes the reciprocal once.
    const uint32_t clipwidth = w / BlockShape<L>::w;
    const LaunchDivisor perRow = launchDivisor(clipwidth);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= clipwidth * (h / BlockShape<L>::h)) return;
    const BlockOrigin o = blockOrigin<L>(t, perRow, clip);
    cover(o.x, o.y, BlockShape<L>::w, BlockShape<L>::h, [&] { templatePaintBlock<F, B>(src, o.x, o.y, color); });
}

// A line on I420 or NV12, one work item per pixel of the clip. The pixels of
// a 2 x 2 block share one chroma pair, so the block is drawn whole by the
// work item of its first pixel inside the clip: it blends each of the
// block's pixels in the clip that the line covers, writes their luma, and
// writes the chroma pair once, from the first covered pixel's blended
// colour, in the order (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1). No
// other work item touches the block.
template <int F, ztg2dBlend_enum B>
__device__ __forceinline__ void templateLineYuv(const channelDescription_st& src, const LineCover& line,
                                                const ztg2dRectangle_st& clip, ztg2dColor64_st color) {
    uint32_t w, h;
    templateExtent(clip, w, h);
    // Pixels per row, ahead of the early return (see templateCoverBlocks).
    const LaunchDivisor perRow = launchDivisor(w);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= w * h) return;
    const uint32_t x0 = static_cast<uint32_t>(clip.leftTop.x), y0 = static_cast<uint32_t>(clip.leftTop.y);
    const RowColumn rc = rowColumn(t, perRow);
    const uint32_t x = x0 + rc.col, y = y0 + rc.row;
    const uint32_t bx = x & ~1u, by = y & ~1u;
    if (x != (bx > x0 ? bx : x0) || y != (by > y0 ? by : y0)) return;
    const uint32_t x1 = x0 + (w - 1u), y1 = y0 + (h - 1u);
    using Fmt = TemplateFormat<F>;
    ztg2dSurfSetAlphaParamDesc_st ga{};
    if constexpr (TemplateBlend<B>::kUsesGlobalAlpha) ga = BlendGlobalAlpha;
    bool first = true;
    SinglePixel chroma{};
    for (uint32_t j = 0; j < 2; ++j)
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t px = bx + i, py = by + j;
            if (px < x0 || px > x1 || py < y0 || py > y1) continue;
            if (!lineCovers(line.start, line.end, line.thick2, px, py)) continue;
            SinglePixel D = pixel::makeRGBA16(0, 0, 0, 0xFFFF);
            if constexpr (TemplateBlend<B>::template readsDestination<Fmt::kHasAlpha>()) D = Fmt::read(src, px, py);
            const SinglePixel c = blendRGBA16(TemplateBlend<B>{}, color, D, ga);
            pixel::writeLuma(src, Fmt::desc(), px, py, pixel::rgbOf(c), kTemplateColorStd);
            if (first) chroma = c;
            first = false;
        }
    if (!first) pixel::writeChroma(src, Fmt::desc(), bx, by, pixel::rgbOf(chroma), kTemplateColorStd);
}

// ---------------------------------------------------------------------------
// The kernels

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void FillTemplate(channelDescription_st src, ztg2dRectangle_st clip, ztg2dColor64_st color) {
    static_assert(ColorStd == kTemplateColorStd, "the template kernels convert with BT.601 limited range only");
    templateCoverBlocks<format, blend>(src, clip, color, FillCover{});
}

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void DrawLineTemplate(channelDescription_st src, ztg2dPoint_st start, ztg2dPoint_st end, uint32_t thick,
                                 ztg2dColor64_st color, ztg2dRectangle_st clip) {
    static_assert(ColorStd == kTemplateColorStd, "the template kernels convert with BT.601 limited range only");
    const LineCover line(start, end, thick);
    if constexpr (kTemplateLayout<format> == pixel::Layout::Pixel)
        templateCoverBlocks<format, blend>(src, clip, color, line);
    else
        templateLineYuv<format, blend>(src, line, clip, color);
}

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void DrawBoxTemplate(channelDescription_st src, ztg2dRectangle_st clip, ztg2dRectangle_st* rectangle,
                                uint32_t num, uint32_t thick, ztg2dColor64_st color) {
    static_assert(ColorStd == kTemplateColorStd, "the template kernels convert with BT.601 limited range only");
    templateCoverBlocks<format, blend>(src, clip, color, BoxCover{rectangle, num, thick});
}

}  // namespace ztg2d
