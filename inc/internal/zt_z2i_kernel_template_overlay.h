// Template overlay kernels of the NV12, RGBA8888 and I420 classes: one kernel
// per class format, destination format and blend, with reader, blend and
// writer fixed at build time. Every pixel goes through the 16-bit RGB form
// (YUV limited range); subsampled destinations are written one chroma block
// per work item, blocks aligned to even coordinates.
//
// Include this header only where instances are made: the translation units
// generated from zt_z2i_overlay_template.cpp.in, one per class format and
// blend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "zt_device.h"
#include "zt_z2i_block.h"
#include "zt_z2i_overlay.h"
#include "zt_z2i_pixel.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Compiled blends

// Float to 16 bits, toward zero, saturating at 65535.
__device__ __forceinline__ uint32_t saturate16(float v) {
    return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
}

// srcAlpha and dstAlpha of the global-alpha modes; a mode other than 0, 1,
// 2 counts as off.
struct OverlayAlphas {
    float src, dst;
};

__device__ __forceinline__ OverlayAlphas overlayAlphas(const ztg2dSurfSetAlphaParamDesc_st& ga, uint32_t sA,
                                                       uint32_t dA) {
    const float sa = static_cast<float>(sA) / 65535.0f, da = static_cast<float>(dA) / 65535.0f;
    const float gs = static_cast<float>(ga.srcValue) / 255.0f, gd = static_cast<float>(ga.dstValue) / 255.0f;
    const uint32_t sm = ga.srcMode, dm = ga.dstMode;
    return OverlayAlphas{sm == 1 ? gs : (sm == 2 ? sa * gs : sa), dm == 1 ? gd : (dm == 2 ? da * gd : da)};
}

// S blended with D under BLEND, per channel; every result saturates at 65535.
template <ztg2dBlend BLEND>
__device__ __forceinline__ ztg2dColor64_st overlayBlend(ztg2dColor64_st S, ztg2dColor64_st D,
                                                        const ztg2dSurfSetAlphaParamDesc_st& ga) {
    if constexpr (BLEND == ztg2dBlendNone) {
        return S;
    } else {
        const OverlayAlphas a = overlayAlphas(ga, S.rgba.A, D.rgba.A);
        const uint32_t s[4] = {S.rgba.R, S.rgba.G, S.rgba.B, S.rgba.A};
        const uint32_t d[4] = {D.rgba.R, D.rgba.G, D.rgba.B, D.rgba.A};
        uint32_t o[4];
        for (int i = 0; i < 4; ++i) {
            const float fs = static_cast<float>(s[i]), fd = static_cast<float>(d[i]);
            if constexpr (BLEND == ztg2dBlendSrcOver) o[i] = saturate16((1.0f - a.src) * fd + fs);
            if constexpr (BLEND == ztg2dBlendDstOver) o[i] = saturate16((1.0f - a.dst) * fs + fd);
            if constexpr (BLEND == ztg2dBlendSrcIn) o[i] = saturate16(a.dst * fs);
            if constexpr (BLEND == ztg2dBlendDstIn) o[i] = saturate16(a.src * fd);
            if constexpr (BLEND == ztg2dBlendAdditive)
                o[i] = i < 3 ? (s[i] + d[i] > 65535u ? 65535u : s[i] + d[i]) : saturate16((a.src + a.dst) * 65535.0f);
        }
        return pixel::makeRGBA16(o[0], o[1], o[2], o[3]);
    }
}

// ---------------------------------------------------------------------------
// The kernel

constexpr pixel::Layout overlayLayout(OverlayDstClass c) {
    return c == OverlayDstClass::C420 ? pixel::Layout::C420
                                      : (c == OverlayDstClass::C422 ? pixel::Layout::C422 : pixel::Layout::Pixel);
}

// One work item: the pixel (RGB) or the even-aligned block (4:2:2, 4:2:0) at
// the same offset in both rectangles. None neither reads the destination nor
// the global alpha.
template <ztg2dFormat SRC, ztg2dFormat DST, ztg2dBlend BLEND>
__device__ __forceinline__ void overlayTemplateBlock(const channelDescription_st& src,
                                                     const channelDescription_st& dst, uint32_t dst_rect_width,
                                                     uint32_t size, const ztg2dRectangle_st& sr,
                                                     const ztg2dRectangle_st& dr) {
    constexpr pixel::Layout L = overlayLayout(overlayDstClass(DST));
    using B = BlockShape<L>;
    constexpr ztg2dColorStd_enum kStd = ztg2dColorStdBT601LimitRange;
    constexpr const pixel::FormatDesc* sd = &pixel::table::kFormats[SRC];
    constexpr const pixel::FormatDesc* dd = &pixel::table::kFormats[DST];
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= size) return;
    const uint32_t perRow = dst_rect_width / B::w;
    const BlockOrigin s = blockOrigin<L>(t, perRow, sr);
    const BlockOrigin d = blockOrigin<L>(t, perRow, dr);
    ztg2dSurfSetAlphaParamDesc_st ga{};
    if constexpr (BLEND != ztg2dBlendNone) ga = BlendGlobalAlpha;
    ztg2dColor64_st c[B::w * B::h];
    for (uint32_t j = 0; j < B::h; ++j)
        for (uint32_t i = 0; i < B::w; ++i) {
            const ztg2dColor64_st S = pixel::readPixel(sd, src, s.x + i, s.y + j, kStd);
            if constexpr (BLEND == ztg2dBlendNone)
                c[j * B::w + i] = S;
            else
                c[j * B::w + i] = overlayBlend<BLEND>(S, pixel::readPixel(dd, dst, d.x + i, d.y + j, kStd), ga);
        }
    if constexpr (L == pixel::Layout::Pixel)
        pixel::writePixel(dd, dst, d.x, d.y, c[0], kStd);
    else
        pixel::writeYuvBlock<B::w, B::h>(dst, *dd, d.x, d.y, c, kStd);
}

// Destinations of the empty class compile to a body that returns at once.
template <ztg2dFormat srcformat, ztg2dFormat dstformat, ztg2dBlend blend, ztg2dColorStd ColorStd>
__global__ void OverlayTemplate(channelDescription_st src, channelDescription_st dst, uint32_t dst_rect_width,
                                uint32_t size, ztg2dRectangle_st sr, ztg2dRectangle_st dr) {
    static_assert(ColorStd == ztg2dColorStdBT601LimitRange, "instances convert with the limited range only");
    if constexpr (overlayDstClass(dstformat) != OverlayDstClass::Empty)
        overlayTemplateBlock<srcformat, dstformat, blend>(src, dst, dst_rect_width, size, sr, dr);
}

// ---------------------------------------------------------------------------
// The instances of one class format and blend, by destination value + 1.

template <ztg2dFormat S, ztg2dBlend B>
struct OverlayInstances {
    ztg2dOverlayKernel at[kOverlayDstValues];
};

template <ztg2dFormat S, ztg2dBlend B, size_t... I>
constexpr OverlayInstances<S, B> overlayInstances(std::index_sequence<I...>) {
    return OverlayInstances<S, B>{
        {ztLaunchStub<OverlayTemplate<S, static_cast<ztg2dFormat>(static_cast<int>(I) - 1), B,
                                      ztg2dColorStdBT601LimitRange>>...}};
}

template <ztg2dFormat S, ztg2dBlend B>
ztg2dOverlayKernel overlayTemplateInstance(int dst) {
    static constexpr OverlayInstances<S, B> kInstances =
        overlayInstances<S, B>(std::make_index_sequence<kOverlayDstValues>{});
    const uint32_t i = static_cast<uint32_t>(dst) + 1u;
    return kInstances.at[i < static_cast<uint32_t>(kOverlayDstValues) ? i : 0u];
}

}  // namespace ztg2d
