// Kernels specialised at build time for the NV12, RGBA8888 and I420 surface
// classes: the colour form they pass around, the reading of the three class
// formats, the writing of any destination format fixed at compile time, the
// compiled blends, and the tables through which the instances, spread over
// generated translation units, reach the host.
//
// Everything a work item decides per pixel in the generic kernels (source
// format, destination format, blend, sampler) is a template argument here,
// so an instance contains no switch on any of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "zt_device.h"
#include "zt_z2i_axes.h"
#include "zt_z2i_class.h"
#include "zt_z2i_blit_device.h"
#include "zt_z2i_launch.h"
#include "zt_z2i_block.h"
#include "zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "zt_z2i_types_internal.h"

namespace ztg2d {

// The parts of an instance (sampler, blend and store of a block) are
// compiled into its body. Sanitizer builds (ZT_NO_FLATTEN) compile each part
// once per unit and call it instead: instrumented, the expanded instances
// take many times as long to compile, and their speed does not matter there.
#ifdef ZT_NO_FLATTEN
#define ZT_TEMPLATE_PART __attribute__((noinline))
#else
#define ZT_TEMPLATE_PART __forceinline__
#endif

// One colour in the 16-bit-per-channel form: colour left-aligned, 65535 is
// opaque. What a sampler gives, a blend combines and a writer takes.
using SinglePixel = ztg2dColor64_st;

// The template kernels convert between YUV and RGB with BT.601 limited range
// only.
constexpr ztg2dColorStd kTemplateColorStd = ztg2dColorStdBT601LimitRange;

// ---------------------------------------------------------------------------
// Formats fixed at compile time
// ---------------------------------------------------------------------------

// Destination values of the instance tables: -1 (no format), then 0 to 51.
constexpr int kTemplateDstCount = pixel::kFormatCount + 1;

// Index of a destination value in those tables; every value outside 0 to 51
// takes the entry of -1.
constexpr int templateDstIndex(int format) {
    return format >= 0 && format < pixel::kFormatCount ? format + 1 : 0;
}

// Pixel (x, y) of the format `d` describes, limited range; a subsampled
// pixel with its block's chroma.
template <pixel::Layout L>
__device__ ZT_TEMPLATE_PART SinglePixel readTemplatePixel(const pixel::FormatDesc* d, const channelDescription_st& cd,
                                                          uint32_t x, uint32_t y) {
    return pixel::readPixel(d, cd, x, y, kTemplateColorStd);
}

// Stores the block of layout L at (x, y) in the format `d` describes,
// colours row by row: every pixel's own value (luma), and the chroma of a
// subsampled block once, from the rounded average of its colours (a tree of
// pairs for 4:1:0). Limited range.
template <pixel::Layout L>
__device__ ZT_TEMPLATE_PART void storeTemplateBlock(const pixel::FormatDesc* d, const channelDescription_st& cd,
                                                    uint32_t x, uint32_t y, const SinglePixel* c) {
    using B = BlockShape<L>;
    if constexpr (L == pixel::Layout::Pixel)
        pixel::writePixel(d, cd, x, y, c[0], kTemplateColorStd);
    else
        pixel::writeYuvBlock<B::w, B::h, pixel::Average16::PairTree>(cd, *d, x, y, c, kTemplateColorStd);
}

// The format F as the template kernels read and write it. Formats without a
// writer (47 to 49) and values outside 0 to 51 are not writable: their
// instances have empty bodies.
template <int F>
struct TemplateFormat {
    static constexpr bool kWritable = F >= 0 && F < pixel::kFormatCount && pixel::table::kFormats[F].writable;
    static constexpr const pixel::FormatDesc& desc() { return pixel::table::kFormats[kWritable ? F : 0]; }
    static constexpr pixel::Layout kLayout = desc().layout;
    using Block = BlockShape<kLayout>;
    static constexpr uint32_t kPixels = Block::w * Block::h;
    static constexpr bool kHasAlpha = desc().kind == pixel::Kind::Packed && desc().field[3].bits != 0;

    __device__ static __forceinline__ SinglePixel read(const channelDescription_st& cd, uint32_t x, uint32_t y) {
        return readTemplatePixel<kLayout>(&desc(), cd, x, y);
    }
    __device__ static __forceinline__ void store(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                                 const SinglePixel* c) {
        storeTemplateBlock<kLayout>(&desc(), cd, x, y, c);
    }
};

// ---------------------------------------------------------------------------
// Source pixels of the three class formats
// ---------------------------------------------------------------------------

// The stored components of a source pixel of class format SRC, which the
// samplers filter: the four bytes of an RGBA8888 word (R, G, B, A), or the
// 8-bit Y, U, V of an I420 or NV12 pixel with the chroma of its 2 x 2 block.
// Coordinates must lie inside the surface; index arithmetic is unsigned
// 32-bit.
template <int SRC>
struct SourcePixel {
    static_assert(SRC == ztg2dFormatRGBA8888 || SRC == ztg2dFormatI420 || SRC == ztg2dFormatNV12,
                  "the template kernels read RGBA8888, I420 and NV12 sources");
    static constexpr int kComponents = SRC == ztg2dFormatRGBA8888 ? 4 : 3;

    __device__ static __forceinline__ void fetch(const channelDescription_st& s, uint32_t x, uint32_t y,
                                                 uint32_t c[kComponents]) {
        if constexpr (SRC == ztg2dFormatRGBA8888) {
            const uint32_t w =
                static_cast<const uint32_t*>(s.buffer[0])[y * static_cast<uint32_t>(s.stride[0] >> 2) + x];
            for (int k = 0; k < 4; ++k) c[k] = (w >> (8 * k)) & 0xFFu;
        } else {
            c[0] = static_cast<const uint8_t*>(s.buffer[0])[y * static_cast<uint32_t>(s.stride[0]) + x];
            const uint32_t cy = y >> 1, cx = x >> 1;
            if constexpr (SRC == ztg2dFormatNV12) {
                // The 16-bit element of the pair: U in its low byte, V in its high byte.
                const uint8_t* uv = static_cast<const uint8_t*>(s.buffer[1]) +
                                    2u * (cy * static_cast<uint32_t>(s.stride[1] >> 1) + cx);
                c[1] = uv[0];
                c[2] = uv[1];
            } else {
                c[1] = static_cast<const uint8_t*>(s.buffer[1])[cy * static_cast<uint32_t>(s.stride[1]) + cx];
                c[2] = static_cast<const uint8_t*>(s.buffer[2])[cy * static_cast<uint32_t>(s.stride[2]) + cx];
            }
        }
    }

    // Components (filtered or not) to the colour form: RGBA8888 bytes
    // left-aligned, alpha A8 x 257; Y, U, V by the limited-range formulas,
    // opaque.
    __device__ static __forceinline__ SinglePixel toPixel(const uint32_t c[kComponents]) {
        if constexpr (SRC == ztg2dFormatRGBA8888)
            return pixel::makeRGBA16(c[0] << 8, c[1] << 8, c[2] << 8, pixel::alphaTo16(c[3], 8));
        else
            return pixel::yuv8ToRGBA16(static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]),
                                       kTemplateColorStd);
    }

    __device__ static __forceinline__ SinglePixel read(const channelDescription_st& s, uint32_t x, uint32_t y) {
        uint32_t c[kComponents];
        fetch(s, x, y, c);
        return toPixel(c);
    }
};

// ---------------------------------------------------------------------------
// Compiled blends
// ---------------------------------------------------------------------------

// The arithmetic of compiled blend BLEND, an entry of ZT_AXIS_BLENDS
// (zt_z2i_axes.h). Declared only: each entry defines its own below, and a
// listed blend without one does not compile.
template <int BLEND>
struct TemplateBlend;

// What a blend other than None reads: the alpha factor of the source, of the
// destination, and the destination pixel (readsDestination<F>, F the
// destination format). Alpha blends as the colour channels (B::channel).
template <typename B, bool SrcAlpha, bool DstAlpha>
struct TemplateBlendReads {
    static constexpr bool kNone = false;
    static constexpr bool kUsesSrcAlpha = SrcAlpha;
    static constexpr bool kUsesDstAlpha = DstAlpha;
    static constexpr bool kUsesGlobalAlpha = SrcAlpha || DstAlpha;
    template <int F>
    static constexpr bool readsDestination() {
        return true;
    }
    __device__ static __forceinline__ uint32_t alpha(uint32_t s, uint32_t d, float srcAlpha, float dstAlpha) {
        return B::channel(s, d, srcAlpha, dstAlpha);
    }
};

// An alpha factor by its global-alpha mode: the pixel's own alpha (mode 0 and
// any mode outside 0 to 2), the global value (1) or their product (2).
__device__ __forceinline__ float templateAlpha(uint32_t mode, uint32_t value, uint32_t a16) {
    const float own = static_cast<float>(a16) / 65535.0f;
    const float global = static_cast<float>(value) / 255.0f;
    return mode == 1 ? global : (mode == 2 ? own * global : own);
}

// A float channel result as a 16-bit value: truncated, saturated at 65535,
// 0 below 0.
__device__ __forceinline__ uint32_t saturate16(float v) {
    return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
}

// None: the source replaces the destination, which is not read.
template <>
struct TemplateBlend<ztg2dBlendNone> {
    static constexpr bool kNone = true;
    static constexpr bool kUsesSrcAlpha = false;
    static constexpr bool kUsesDstAlpha = false;
    static constexpr bool kUsesGlobalAlpha = false;
    template <int F>
    static constexpr bool readsDestination() {
        return false;
    }
};

// SrcOver: (1 - srcAlpha) D + S.
template <>
struct TemplateBlend<ztg2dBlendSrcOver> : TemplateBlendReads<TemplateBlend<ztg2dBlendSrcOver>, true, false> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float srcAlpha, float) {
        return saturate16((1.0f - srcAlpha) * static_cast<float>(d) + static_cast<float>(s));
    }
};

// DstOver: (1 - dstAlpha) S + D.
template <>
struct TemplateBlend<ztg2dBlendDstOver> : TemplateBlendReads<TemplateBlend<ztg2dBlendDstOver>, false, true> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float, float dstAlpha) {
        return saturate16((1.0f - dstAlpha) * static_cast<float>(s) + static_cast<float>(d));
    }
};

// SrcIn: dstAlpha S. Only the destination's alpha is read, which a format
// without alpha holds at 1.
template <>
struct TemplateBlend<ztg2dBlendSrcIn> : TemplateBlendReads<TemplateBlend<ztg2dBlendSrcIn>, false, true> {
    template <int F>
    static constexpr bool readsDestination() {
        return TemplateFormat<F>::kHasAlpha;
    }
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t, float, float dstAlpha) {
        return saturate16(dstAlpha * static_cast<float>(s));
    }
};

// DstIn: srcAlpha D.
template <>
struct TemplateBlend<ztg2dBlendDstIn> : TemplateBlendReads<TemplateBlend<ztg2dBlendDstIn>, true, false> {
    __device__ static __forceinline__ uint32_t channel(uint32_t, uint32_t d, float srcAlpha, float) {
        return saturate16(srcAlpha * static_cast<float>(d));
    }
};

// Additive: colour S + D as integers, alpha (srcAlpha + dstAlpha) 65535.
template <>
struct TemplateBlend<ztg2dBlendAdditive> : TemplateBlendReads<TemplateBlend<ztg2dBlendAdditive>, true, true> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float, float) {
        return s + d > 65535u ? 65535u : s + d;
    }
    __device__ static __forceinline__ uint32_t alpha(uint32_t, uint32_t, float srcAlpha, float dstAlpha) {
        return saturate16((srcAlpha + dstAlpha) * 65535.0f);
    }
};

// S blended over D under BLEND (TemplateBlend<BLEND>) with the global alpha
// `ga`. Every result saturates at 65535.
template <int BLEND>
__device__ ZT_TEMPLATE_PART SinglePixel blendTemplate(const SinglePixel& S, const SinglePixel& D,
                                                     const ztg2dSurfSetAlphaParamDesc_st& ga) {
    using B = TemplateBlend<BLEND>;
    if constexpr (B::kNone) {
        (void)D;
        (void)ga;
        return S;
    } else {
        float srcAlpha = 0.0f, dstAlpha = 0.0f;
        if constexpr (B::kUsesSrcAlpha) srcAlpha = templateAlpha(ga.srcMode, ga.srcValue, S.rgba.A);
        if constexpr (B::kUsesDstAlpha) dstAlpha = templateAlpha(ga.dstMode, ga.dstValue, D.rgba.A);
        const uint32_t a = B::alpha(S.rgba.A, D.rgba.A, srcAlpha, dstAlpha);
        return pixel::makeRGBA16(B::channel(S.rgba.R, D.rgba.R, srcAlpha, dstAlpha),
                                 B::channel(S.rgba.G, D.rgba.G, srcAlpha, dstAlpha),
                                 B::channel(S.rgba.B, D.rgba.B, srcAlpha, dstAlpha), a);
    }
}

// Blends the block of destination format F at (x, y), whose source colours
// `c` holds row by row, with the pixels under it, and stores it. Under None
// neither the destination nor the global alpha is read.
template <int F, int BLEND>
__device__ __forceinline__ void blendStoreTemplate(const channelDescription_st& dst, uint32_t x, uint32_t y,
                                                   SinglePixel* c) {
    using Fmt = TemplateFormat<F>;
    using B = TemplateBlend<BLEND>;
    if constexpr (!B::kNone) {
        const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
        for (uint32_t j = 0; j < Fmt::Block::h; ++j)
            for (uint32_t i = 0; i < Fmt::Block::w; ++i) {
                SinglePixel D = pixel::makeRGBA16(0, 0, 0, 0xFFFF);
                if constexpr (B::template readsDestination<F>()) D = Fmt::read(dst, x + i, y + j);
                SinglePixel& s = c[j * Fmt::Block::w + i];
                s = blendTemplate<BLEND>(s, D, ga);
            }
    }
    Fmt::store(dst, x, y, c);
}

// ---------------------------------------------------------------------------
// Instance tables
// ---------------------------------------------------------------------------
//
// A family of instances is declared by a table template whose static member
// `handle` lists the launchers (Launcher<K>::launch) of one slice of the
// family for every destination value (-1, then 0 to 51). The header declares the member only;
// a generated translation unit defines it and instantiates the slice
// explicitly, so each slice's kernels compile in a unit of their own (see
// cmake/ZtInstanceUnits.cmake) and the host code that selects an instance
// compiles none of them.

// Instantiates kernel K (ZT_KERNEL_INSTANCE: under the stand-in its launch
// machinery, hidden; for the device compiler the kernel itself): instance
// units instantiate every kernel of theirs this way first, so that no symbol
// of the instances is exported. Their launchers have internal linkage.
#define ZT_HIDDEN_KERNEL_INSTANCE(...) ZT_KERNEL_INSTANCE(&__VA_ARGS__)

// {Make::template at<-1>(), Make::template at<0>(), ..., Make::template at<51>()}.
template <typename Handle, typename Make, size_t... I>
constexpr std::array<Handle, kTemplateDstCount> destinationTable(std::index_sequence<I...>) {
    return {{Make::template at<static_cast<int>(I) - 1>()...}};
}

template <typename Handle, typename Make>
constexpr std::array<Handle, kTemplateDstCount> destinationTable() {
    return destinationTable<Handle, Make>(std::make_index_sequence<kTemplateDstCount>{});
}

// {Make::template at<B>() for each compiled blend B}, in the order of
// axis::kBlends, so that a table indexed by axis::blendIndex serves every
// entry of ZT_AXIS_BLENDS.
template <typename Entry, typename Make, size_t... I>
constexpr std::array<Entry, axis::kBlendCount> blendTable(std::index_sequence<I...>) {
    return {{Make::template at<axis::kBlends[I]>()...}};
}

template <typename Entry, typename Make>
constexpr std::array<Entry, axis::kBlendCount> blendTable() {
    return blendTable<Entry, Make>(std::make_index_sequence<axis::kBlendCount>{});
}

// ---------------------------------------------------------------------------
// Template blit: samplers, writer and kernel
// ---------------------------------------------------------------------------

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
        const float cx = clampPosition(x, S.rightDown.x), cy = clampPosition(y, S.rightDown.y);
        px = clampIndex(roundToIndex(cx + (float)S.leftTop.x), src.width);
        py = clampIndex(roundToIndex(cy + (float)S.leftTop.y), src.height);
    }
    __device__ ZT_TEMPLATE_PART SinglePixel operator()(const channelDescription_st& src,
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
    __device__ static ZT_TEMPLATE_PART void components(const channelDescription_st& src,
                                                       const ztg2dRectangle_st& S, float x, float y,
                                                       uint32_t v[Source::kComponents]) {
        using P = Source;
        const float cx = clampPosition(x, S.rightDown.x), cy = clampPosition(y, S.rightDown.y);
        const int x0 = (int)floorf(cx + (float)S.leftTop.x);
        const int y0 = (int)floorf(cy + (float)S.leftTop.y);
        const int x1 = S.rightDown.x > x0 ? x0 + 1 : S.rightDown.x;
        const int y1 = S.rightDown.y > y0 ? y0 + 1 : S.rightDown.y;
        const uint32_t X0 = (uint32_t)clampTap(x0, src.width), X1 = (uint32_t)clampTap(x1, src.width);
        const uint32_t Y0 = (uint32_t)clampTap(y0, src.height), Y1 = (uint32_t)clampTap(y1, src.height);
        const float ax = cx - floorf(cx), bx = 1.0f - ax;
        const float ay = cy - floorf(cy), by = 1.0f - ay;
        uint32_t c00[P::kComponents], c10[P::kComponents], c01[P::kComponents], c11[P::kComponents];
        P::fetch(src, X0, Y0, c00);
        P::fetch(src, X1, Y0, c10);
        P::fetch(src, X0, Y1, c01);
        P::fetch(src, X1, Y1, c11);
        for (int k = 0; k < P::kComponents; ++k) {
            const uint32_t top = (uint32_t)(bx * (float)c00[k] + ax * (float)c10[k]) & 0xFFu;
            const uint32_t bottom = (uint32_t)(bx * (float)c01[k] + ax * (float)c11[k]) & 0xFFu;
            v[k] = (uint32_t)(by * (float)top + ay * (float)bottom) & 0xFFu;
        }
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
    __device__ ZT_TEMPLATE_PART SinglePixel operator()(const channelDescription_st& src,
                                                       const ztg2dRectangle_st& S, float x, float y) const {
        using P = SourcePixel<SRC>;
        float tx, ty;
        const int ix = bicubicCentre(x + (float)S.leftTop.x, src.width, tx);
        const int iy = bicubicCentre(y + (float)S.leftTop.y, src.height, ty);
        float wx[4], wy[4];
        bicubicWeights(tx, wx);
        bicubicWeights(ty, wy);
        uint32_t rows[4];
        for (int r = 0; r < 4; ++r) rows[r] = (uint32_t)clampTap(iy - 1 + r, src.height);
        float v[P::kComponents];
        for (int j = 0; j < 4; ++j) {
            const uint32_t col = (uint32_t)clampTap(ix - 1 + j, src.width);
            uint32_t c[4][P::kComponents];
            for (int r = 0; r < 4; ++r) P::fetch(src, col, rows[r], c[r]);
            for (int k = 0; k < P::kComponents; ++k) {
                const float sum = ((wy[0] * (float)c[0][k] + wy[1] * (float)c[1][k]) + wy[2] * (float)c[2][k]) +
                                  wy[3] * (float)c[3][k];
                v[k] = j == 0 ? wx[0] * sum + 0.0f : v[k] + wx[j] * sum;
            }
        }
        uint32_t q[P::kComponents];
        for (int k = 0; k < P::kComponents; ++k) q[k] = (uint32_t)pixel::clampInt((int32_t)v[k], 0, 255);
        return P::toPixel(q);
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
            clipWidthFor(TemplateFormat<dstFormat>::kLayout, (uint32_t)(dstRect.rightDown.x - dstRect.leftTop.x + 1)));
        const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
        if (t >= pixel_size) return;
        blitTemplateBlock<T, U, dstFormat, blend>(samplerFunc, assignFunc, src, dst, scale, rotation, translation,
                                                  srcRect, dstRect, perRow, t);
    }
}

// The launchers of the blit instances of one class, sampler and blend for
// every destination value, indexed by templateDstIndex. Defined and instantiated by the
// generated units of zt_z2i_blit_instances.cpp.in.
template <typename T, typename U, int SRC, int BLEND>
struct BlitInstances {
    static const std::array<BlitTemplateHandle<T, U>, kTemplateDstCount> handle;
};

// The instance table of each compiled blend, for blendTable.
template <typename T, typename U, int SRC>
struct BlitInstancesOf {
    template <int BLEND>
    static constexpr const std::array<BlitTemplateHandle<T, U>, kTemplateDstCount>* at() {
        return &BlitInstances<T, U, SRC, BLEND>::handle;
    }
};

}  // namespace ztg2d

// Selectors declared beside the surface classes.

template <typename T, typename U, int src, int dst>
ztg2d::BlitTemplateHandle<T, U> ChooseBlendBlit(ztg2dBlend blend) {
    using Instances = std::array<ztg2d::BlitTemplateHandle<T, U>, ztg2d::kTemplateDstCount>;
    static constexpr std::array<const Instances*, ztg2d::axis::kBlendCount> kByBlend =
        ztg2d::blendTable<const Instances*, ztg2d::BlitInstancesOf<T, U, src>>();
    return (*kByBlend[ztg2d::axis::blendIndex(blend)])[ztg2d::templateDstIndex(dst)];
}

namespace ztg2d {

template <typename T, typename U, int SRC>
struct ChooseBlendBlitOf {
    template <int DST>
    static constexpr auto at() {
        return &ChooseBlendBlit<T, U, SRC, DST>;
    }
};

}  // namespace ztg2d

template <typename T, typename U, int src>
ztg2d::BlitTemplateHandle<T, U> ChooseDstFormatBlit(ztg2dFormat dst, ztg2dBlend blend) {
    using Chooser = ztg2d::BlitTemplateHandle<T, U> (*)(ztg2dBlend);
    static constexpr std::array<Chooser, ztg2d::kTemplateDstCount> kChoosers =
        ztg2d::destinationTable<Chooser, ztg2d::ChooseBlendBlitOf<T, U, src>>();
    return kChoosers[ztg2d::templateDstIndex(dst)](blend);
}
