// Fill, line and box kernels of the specialised classes: one instance per
// surface format (RGBA8888, I420, NV12), blend and colour standard, so that
// a work item carries no format or blend switch. They share the coverage
// tests and the block mapping of the generic kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "zt_z2i_kernel_draw.h"

namespace ztg2d {

// The blends with an instance, in the order of the instance tables.
inline constexpr ztg2dBlend_enum kTemplateDrawBlends[] = {ztg2dBlendNone,   ztg2dBlendSrcOver, ztg2dBlendDstOver,
                                                          ztg2dBlendSrcIn,  ztg2dBlendDstIn,   ztg2dBlendAdditive};
inline constexpr size_t kTemplateDrawBlendCount = sizeof(kTemplateDrawBlends) / sizeof(kTemplateDrawBlends[0]);

// Index of the instance that serves `blend`: Clear and every value without a
// name of its own go to None.
inline size_t templateDrawBlendIndex(int blend) {
    for (size_t i = 0; i < kTemplateDrawBlendCount; ++i)
        if (kTemplateDrawBlends[i] == blend) return i;
    return 0;
}

// ---------------------------------------------------------------------------
// Compiled blends

// Alpha factor of a global-alpha mode: the pixel's own alpha, the global
// value, or their product; unknown modes count as off.
__device__ __forceinline__ float templateAlpha(uint32_t mode, uint16_t own, uint32_t value) {
    const float a = static_cast<float>(own) / 65535.0f;
    const float g = static_cast<float>(value) / 255.0f;
    return mode == 1 ? g : (mode == 2 ? a * g : a);
}

// A float result stored as 16 bits: truncated, 65535 above, 0 below.
__device__ __forceinline__ uint32_t saturate16(float v) {
    return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
}

// Blend B of colour S over destination D with the global alpha ga, as the
// template kernels compile it. The factor blends compute what the run-time
// blend computes for the same value; Additive adds the colour channels with
// saturation and takes its alpha from the two alpha factors.
template <ztg2dBlend_enum B>
__device__ __forceinline__ ztg2dColor64_st templateBlend(ztg2dColor64_st S, ztg2dColor64_st D,
                                                         const ztg2dSurfSetAlphaParamDesc_st& ga) {
    if constexpr (B == ztg2dBlendNone) {
        return S;
    } else if constexpr (B == ztg2dBlendAdditive) {
        const auto add = [](uint32_t s, uint32_t d) { return s + d > 65535u ? 65535u : s + d; };
        const float alpha = (templateAlpha(ga.srcMode, S.rgba.A, ga.srcValue) +
                             templateAlpha(ga.dstMode, D.rgba.A, ga.dstValue)) *
                            65535.0f;
        return pixel::makeRGBA16(add(S.rgba.R, D.rgba.R), add(S.rgba.G, D.rgba.G), add(S.rgba.B, D.rgba.B),
                                 saturate16(alpha));
    } else {
        return blendRGBA16(S, D, B, ga);
    }
}

// Whether blend B on format F needs the destination's pixels: None never
// does, and SrcIn on the YUV formats only needs their constant alpha.
template <int F, ztg2dBlend_enum B>
inline constexpr bool kTemplateReadsDestination =
    B != ztg2dBlendNone && !(B == ztg2dBlendSrcIn && F != ztg2dFormatRGBA8888);

// ---------------------------------------------------------------------------
// Painting

// Layout of the class formats: one pixel for RGBA8888, 2 x 2 for I420 and NV12.
template <int F>
inline constexpr pixel::Layout kTemplateLayout = F == ztg2dFormatRGBA8888 ? pixel::Layout::Pixel : pixel::Layout::C420;

constexpr ztg2dColorStd_enum kTemplateStd = ztg2dColorStdBT601LimitRange;

// The destination pixel (x, y) as blend B on F sees it.
template <int F, ztg2dBlend_enum B>
__device__ __forceinline__ ztg2dColor64_st templateDestination(const channelDescription_st& cd, uint32_t x,
                                                               uint32_t y) {
    if constexpr (kTemplateReadsDestination<F, B>)
        return readAs<F>(cd, x, y, kTemplateStd);
    else
        return pixel::makeRGBA16(0, 0, 0, 0xFFFF);  // YUV pixels are opaque
}

// Blends `color` over the block of layout L at (x, y) and writes it.
template <pixel::Layout L, int F, ztg2dBlend_enum B>
__device__ __forceinline__ void templateBlendBlock(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                                   ztg2dColor64_st color, const ztg2dSurfSetAlphaParamDesc_st& ga) {
    using Shape = BlockShape<L>;
    ztg2dColor64_st c[Shape::w * Shape::h];
    for (uint32_t j = 0; j < Shape::h; ++j)
        for (uint32_t i = 0; i < Shape::w; ++i)
            c[j * Shape::w + i] = templateBlend<B>(color, templateDestination<F, B>(cd, x + i, y + j), ga);
    writeBlockAs<L, F>(cd, x, y, c, kTemplateStd);
}

// The global alpha when blend B reads it.
template <ztg2dBlend_enum B>
__device__ __forceinline__ ztg2dSurfSetAlphaParamDesc_st templateGlobalAlpha() {
    if constexpr (B == ztg2dBlendNone)
        return ztg2dSurfSetAlphaParamDesc_st{0, 0, 0, 0};
    else
        return BlendGlobalAlpha;
}

// Extent of the clip; false for a clip whose corners are reversed.
__device__ __forceinline__ bool templateExtent(const ztg2dRectangle_st& clip, uint32_t& w, uint32_t& h) {
    w = static_cast<uint32_t>(clip.rightDown.x) - static_cast<uint32_t>(clip.leftTop.x) + 1u;
    h = static_cast<uint32_t>(clip.rightDown.y) - static_cast<uint32_t>(clip.leftTop.y) + 1u;
    return clip.rightDown.x >= clip.leftTop.x && clip.rightDown.y >= clip.leftTop.y;
}

// One work item per block of the class layout in the clip (one pixel on
// RGBA8888, 2 x 2 from the even column and row on I420 and NV12); the block's
// origin decides its coverage.
template <int F, ztg2dBlend_enum B, typename Cover>
__device__ __forceinline__ void templateCoverBlocks(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                                    ztg2dColor64_st color, const Cover& cover) {
    constexpr pixel::Layout L = kTemplateLayout<F>;
    uint32_t w, h;
    if (!templateExtent(clip, w, h)) return;
    const uint32_t clipwidth = w / BlockShape<L>::w;
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= clipwidth * (h / BlockShape<L>::h)) return;
    const BlockOrigin o = blockOrigin<L>(t, clipwidth, clip);
    cover(o.x, o.y, [&] { templateBlendBlock<L, F, B>(src, o.x, o.y, color, templateGlobalAlpha<B>()); });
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
    if (!templateExtent(clip, w, h)) return;
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= w * h) return;
    const uint32_t x0 = static_cast<uint32_t>(clip.leftTop.x), y0 = static_cast<uint32_t>(clip.leftTop.y);
    const uint32_t ty = t / w;
    const uint32_t x = x0 + (t - ty * w), y = y0 + ty;
    const uint32_t bx = x & ~1u, by = y & ~1u;
    if (x != (bx > x0 ? bx : x0) || y != (by > y0 ? by : y0)) return;
    const uint32_t x1 = x0 + (w - 1u), y1 = y0 + (h - 1u);
    const ztg2dSurfSetAlphaParamDesc_st ga = templateGlobalAlpha<B>();
    const pixel::FormatDesc& d = pixel::table::kFormats[F];
    bool first = true;
    ztg2dColor64_st chroma{};
    for (uint32_t j = 0; j < 2; ++j)
        for (uint32_t i = 0; i < 2; ++i) {
            const uint32_t px = bx + i, py = by + j;
            if (px < x0 || px > x1 || py < y0 || py > y1) continue;
            if (!lineCovers(line.start, line.end, line.limit, px, py)) continue;
            const ztg2dColor64_st c = templateBlend<B>(color, templateDestination<F, B>(src, px, py), ga);
            pixel::writeLuma(src, d, px, py, pixel::rgbOf(c), kTemplateStd);
            if (first) chroma = c;
            first = false;
        }
    if (!first) pixel::writeChroma(src, d, bx, by, pixel::rgbOf(chroma), kTemplateStd);
}

// ---------------------------------------------------------------------------
// The kernels

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void FillTemplate(channelDescription_st src, ztg2dRectangle_st clip, ztg2dColor64_st color) {
    static_assert(ColorStd == kTemplateStd, "the template kernels convert with BT.601 limited range only");
    templateCoverBlocks<format, blend>(src, clip, color, FillCover{});
}

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void DrawLineTemplate(channelDescription_st src, ztg2dPoint_st start, ztg2dPoint_st end, uint32_t thick,
                                 ztg2dColor64_st color, ztg2dRectangle_st clip) {
    static_assert(ColorStd == kTemplateStd, "the template kernels convert with BT.601 limited range only");
    const LineCover line{start, end, lineLimit(thick)};
    if constexpr (kTemplateLayout<format> == pixel::Layout::Pixel)
        templateCoverBlocks<format, blend>(src, clip, color, line);
    else
        templateLineYuv<format, blend>(src, line, clip, color);
}

template <int format, ztg2dBlend_enum blend, ztg2dColorStd_enum ColorStd>
__global__ void DrawBoxTemplate(channelDescription_st src, ztg2dRectangle_st clip, ztg2dRectangle_st* rectangle,
                                uint32_t num, uint32_t thick, ztg2dColor64_st color) {
    static_assert(ColorStd == kTemplateStd, "the template kernels convert with BT.601 limited range only");
    templateCoverBlocks<format, blend>(src, clip, color, BoxCover{rectangle, num, boxLimit(thick)});
}

}  // namespace ztg2d
