// The template blit of the NV12, RGBA8888 and I420 classes: the samplers of
// each class format, its writer and the kernel BlitTemplate. The instances
// are made by the generated units of instances/zt_z2i_blit_instances.cpp.in.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_rectangle.h"
#include "common/zt_z2i_types_internal.h"
#include "device/zt_z2i_blit.h"
#include "device/zt_z2i_block.h"
#include "device/zt_z2i_pixel.h"
#include "device/zt_z2i_specialised.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Template blit: samplers, writer and kernel
// ---------------------------------------------------------------------------

// The tap source of the template samplers: the stored components of a
// pixel of class format SRC (SourcePixel), every one 8 bits wide, cut to 8
// bits at each bilinear stage and saturated to 255 by bicubic.
template <int SRC>
struct ZT_HIDDEN ClassTaps : SurfaceTaps {
    static constexpr int kLanes = SourcePixel<SRC>::kComponents;

    __device__ static int lanes() { return kLanes; }
    __device__ __forceinline__ void fetch(uint32_t x, uint32_t y, uint32_t c[kLanes]) const {
        SourcePixel<SRC>::fetch(src, x, y, c);
    }
    __device__ static uint32_t rowMask() { return 0xFFu; }
    __device__ static uint32_t mask() { return 0xFFu; }
    __device__ static uint32_t saturation(int) { return 255u; }
    __device__ static uint32_t wholeShift() { return 0u; }
};

// The samplers of class format SRC. Each takes the source surface, the
// source rectangle S and a position (x, y) relative to S.leftTop, and gives
// one colour. Positions are clamped as the filters define; every tap is then
// clamped into the source surface, so no filter reads outside it, whatever
// the rectangle and however small the surface.
// Samplers with kWholePositions give their result as the components of
// Source turned into a colour, and at a whole position whose clamps take no
// effect those components are the source pixel's own. Nearest reads one
// pixel, which `index` picks; the others compute the components
// (`components`).
template <int SRC>
struct ZT_HIDDEN NearestSampler {
    static constexpr bool kWholePositions = true;
    static constexpr bool kIndexed = true;
    using Source = SourcePixel<SRC>;
    __device__ static __forceinline__ void index(const channelDescription_st& src, const ztg2dRectangle_st& S,
                                                 float x, float y, uint32_t& px, uint32_t& py) {
        nearestTap(S, src.width, src.height, x, y, px, py);
    }
    __device__ ZT_INLINE_UNLESS_NO_FLATTEN SinglePixel operator()(const channelDescription_st& src,
                                                       const ztg2dRectangle_st& S, float x, float y) const {
        uint32_t px, py;
        index(src, S, x, y, px, py);
        return Source::read(src, px, py);
    }
};

// Bilinear: the four taps around the clamped position, each component
// interpolated in float and cut to 8 bits along x, then along y. At a whole
// position both fractions are 0: the result is the first tap unchanged.
template <int SRC>
struct ZT_HIDDEN BilinearSampler {
    static constexpr bool kWholePositions = true;
    static constexpr bool kIndexed = false;
    using Source = SourcePixel<SRC>;
    __device__ static ZT_INLINE_UNLESS_NO_FLATTEN void components(const channelDescription_st& src,
                                                       const ztg2dRectangle_st& S, float x, float y,
                                                       uint32_t v[Source::kComponents]) {
        bilinearComponents(ClassTaps<SRC>{{src}}, S, x, y, v);
    }
    __device__ __forceinline__ SinglePixel operator()(const channelDescription_st& src, const ztg2dRectangle_st& S,
                                                      float x, float y) const {
        uint32_t v[Source::kComponents];
        components(src, S, x, y, v);
        return Source::toPixel(v);
    }
};

// Bicubic (a = -0.75) over the 4 x 4 taps around the absolute position,
// centre and fraction by the surface's size, not by S.
template <int SRC>
struct ZT_HIDDEN BicubicSampler {
    static constexpr bool kWholePositions = false;
    __device__ ZT_INLINE_UNLESS_NO_FLATTEN SinglePixel operator()(const channelDescription_st& src,
                                                       const ztg2dRectangle_st& S, float x, float y) const {
        uint32_t q[SourcePixel<SRC>::kComponents];
        bicubicComponents(ClassTaps<SRC>{{src}}, S, x, y, q);
        return SourcePixel<SRC>::toPixel(q);
    }
};

// The writer of class SRC's blits: stores a block of blended colours in the
// destination format fixed by the instance. The call form stores one pixel
// in the format the destination names at run time.
template <int SRC>
struct ZT_HIDDEN AssignValue {
    __device__ __forceinline__ void operator()(const channelDescription_st& dst, int x, int y,
                                               SinglePixel pixel) const {
        RGBA16ToSrcPixel(dst, (unsigned)x, (unsigned)y, pixel, kTemplateColorStd);
    }
    template <int F, int BLEND>
    __device__ __forceinline__ void store(const channelDescription_st& dst, uint32_t x, uint32_t y,
                                          SinglePixel* c) const {
        blendStoreTemplate<F, BLEND>(dst, x, y, c);
    }
};

// The sampler type of a filter type (0 bilinear, 2 nearest, 3 bicubic).
template <int FILTER, int SRC>
struct SamplerOfFilter;
template <int SRC>
struct SamplerOfFilter<FILTER_BLIT_BILINEAR, SRC> {
    using type = BilinearSampler<SRC>;
};
template <int SRC>
struct SamplerOfFilter<FILTER_BLIT_NEAREST, SRC> {
    using type = NearestSampler<SRC>;
};
template <int SRC>
struct SamplerOfFilter<FILTER_BLIT_BICUBIC, SRC> {
    using type = BicubicSampler<SRC>;
};

// The colour of the one-pixel block at region offset (dx, dy). In a 1:1 blit
// without rotation (unitMapping), a sampler with whole positions gives the
// components of the pixel at the same offset in S: they are read directly,
// without the float mapping and the sampler's float work, and converted by
// the same code as the sampled ones. Block layouts always take the float
// path (blitTemplateBlock): a second copy of their reads in every instance
// costs more build time than the rarer 1:1 blits into them gain.
template <typename T>
__device__ __forceinline__ SinglePixel sampleOnePixel(const T& samplerFunc, const channelDescription_st& src,
                                                      const AffineMatrix& scale, const AffineMatrix& rotation,
                                                      const AffineMatrix& translation, const ztg2dRectangle_st& srcRect,
                                                      const ztg2dRectangle_st& dstRect, uint32_t dx, uint32_t dy) {
    float fx, fy;
    if constexpr (T::kWholePositions) {
        using P = typename T::Source;
        const bool unit = unitMapping(scale, rotation, translation, srcRect, dstRect, src.width, src.height);
        uint32_t px = (uint32_t)srcRect.leftTop.x + dx, py = (uint32_t)srcRect.leftTop.y + dy;
        uint32_t v[P::kComponents];
        if (!unit) {
            mapToSource(scale, rotation, translation, dx, dy, fx, fy);
            if constexpr (T::kIndexed)
                T::index(src, srcRect, fx, fy, px, py);
            else
                T::components(src, srcRect, fx, fy, v);
        }
        // One read for both ways of choosing the pixel.
        if (unit || T::kIndexed) P::fetch(src, px, py, v);
        return P::toPixel(v);
    } else {
        mapToSource(scale, rotation, translation, dx, dy, fx, fy);
        return samplerFunc(src, srcRect, fx, fy);
    }
}

// One work item: the destination block of item t (perRow blocks per row of
// dstRect), its source positions
// (4:2:2, 4:1:1 and 4:4:0 blocks as runs), the samples, the blend and the
// store.
template <typename T, typename U, int DST, int BLEND>
__device__ __forceinline__ void blitTemplateBlock(const T& samplerFunc, const U& assignFunc,
                                                  const channelDescription_st& src, const channelDescription_st& dst,
                                                  const AffineMatrix& scale, const AffineMatrix& rotation,
                                                  const AffineMatrix& translation, const ztg2dRectangle_st& srcRect,
                                                  const ztg2dRectangle_st& dstRect, const LaunchDivisor& perRow,
                                                  uint32_t t) {
    using Fmt = TemplateFormat<DST>;
    constexpr pixel::Layout L = Fmt::kLayout;
    const BlockOrigin o = blockOrigin<L>(t, perRow, dstRect);
    const uint32_t dx = o.x - (uint32_t)dstRect.leftTop.x, dy = o.y - (uint32_t)dstRect.leftTop.y;
    SinglePixel c[Fmt::kPixels];
    if constexpr (L == pixel::Layout::Pixel) {
        c[0] = sampleOnePixel(samplerFunc, src, scale, rotation, translation, srcRect, dstRect, dx, dy);
    } else {
        float fx, fy;
        mapToSource(scale, rotation, translation, dx, dy, fx, fy);
        float px[Fmt::kPixels], py[Fmt::kPixels];
        samplePositions<L, true>(fx, fy, rotation, px, py);
        for (uint32_t k = 0; k < Fmt::kPixels; ++k) c[k] = samplerFunc(src, srcRect, px[k], py[k]);
    }
    assignFunc.template store<DST, BLEND>(dst, o.x, o.y, c);
}

// The blit kernel of one class format, sampler, destination format and
// blend: one work item per chroma block of the destination region dstRect,
// pixel_size items. A destination format without a writer gives an empty
// body.
template <typename T, typename U, ztg2dFormat srcFormat, ztg2dFormat dstFormat, ztg2dBlend blend,
          ztg2dColorStd ColorStd>
__global__ void BlitTemplate(T samplerFunc, U assignFunc, channelDescription_st src, channelDescription_st dst,
                             AffineMatrix scale, AffineMatrix rotation, AffineMatrix translation,
                             ztg2dRectangle_st srcRect, ztg2dRectangle_st dstRect, uint32_t pixel_size) {
    static_assert(ColorStd == kTemplateColorStd, "the template kernels are built for limited range only");
    if constexpr (TemplateFormat<dstFormat>::kWritable) {
        // Blocks per row of dstRect, ahead of the early return: the same for
        // every work item, so the block loop computes its reciprocal once.
        const LaunchDivisor perRow = launchDivisor(
            blocksPerRow(TemplateFormat<dstFormat>::kLayout, rectWidth<uint32_t>(dstRect)));
        const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
        if (t >= pixel_size) return;
        blitTemplateBlock<T, U, dstFormat, blend>(samplerFunc, assignFunc, src, dst, scale, rotation, translation,
                                                  srcRect, dstRect, perRow, t);
    }
}

}  // namespace ztg2d
