// What the kernels specialised at build time for the NV12, RGBA8888 and I420
// surface classes share: the colour form they pass around, the writing of
// any destination format fixed at compile time, the reading of the three
// class formats, and the blending and storing of a block under a compiled
// blend (TemplateBlend, device/zt_z2i_blend.h).
//
// Everything a work item decides per pixel in the generic kernels (source
// format, destination format, blend, sampler) is a template argument here,
// so an instance contains no switch on any of them.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"
#include "device/zt_z2i_blend.h"
#include "device/zt_z2i_block.h"
#include "device/zt_z2i_pixel.h"

namespace ztg2d {

// One colour in the 16-bit-per-channel form: colour left-aligned, 65535 is
// opaque. What a sampler gives, a blend combines and a writer takes.
using SinglePixel = ztg2dColor64_st;

// The template kernels convert between YUV and RGB with BT.601 limited range
// only.
constexpr ztg2dColorStd kTemplateColorStd = ztg2dColorStdBT601LimitRange;

// ---------------------------------------------------------------------------
// Formats fixed at compile time
// ---------------------------------------------------------------------------

// Pixel (x, y) of the format `d` describes, limited range; a subsampled
// pixel with its block's chroma.
template <pixel::Layout L>
__device__ ZT_INLINE_UNLESS_NO_FLATTEN SinglePixel readTemplatePixel(const pixel::FormatDesc* d, const channelDescription_st& cd,
                                                          uint32_t x, uint32_t y) {
    return pixel::readPixel(d, cd, x, y, kTemplateColorStd);
}

// Stores the block of layout L at (x, y) in the format `d` describes,
// colours row by row: every pixel's own value (luma), and the chroma of a
// subsampled block once, from the rounded average of its colours (a tree of
// pairs for 4:1:0). Limited range.
template <pixel::Layout L>
__device__ ZT_INLINE_UNLESS_NO_FLATTEN void storeTemplateBlock(const pixel::FormatDesc* d, const channelDescription_st& cd,
                                                    uint32_t x, uint32_t y, const SinglePixel* c) {
    using B = BlockShape<L>;
    if constexpr (L == pixel::Layout::Pixel)
        pixel::writePixel(d, cd, x, y, c[0], kTemplateColorStd);
    else
        pixel::writeYuvBlock<B::w, B::h, pixel::Average16::PairTree>(cd, *d, x, y, c, kTemplateColorStd);
}

// Sanitizer builds call the two functions above (ZT_NO_FLATTEN); each expands
// the reader or the writer of every format, and instrumented, a copy in each
// of the generated instance units took about a quarter of the units' compile
// time. There they are compiled once, in zt_z2i_template_access.cpp, for
// every layout; other builds compile them into each kernel.
#define ZT_TEMPLATE_ACCESS_LAYOUTS(X) X(Pixel) X(C420) X(C422) X(C440) X(C411) X(C410)
#define ZT_TEMPLATE_ACCESS_INSTANCES(EXTERN, L)                                                                \
    EXTERN template SinglePixel readTemplatePixel<pixel::Layout::L>(const pixel::FormatDesc*,                  \
                                                                    const channelDescription_st&, uint32_t, uint32_t); \
    EXTERN template void storeTemplateBlock<pixel::Layout::L>(const pixel::FormatDesc*, const channelDescription_st&, \
                                                              uint32_t, uint32_t, const SinglePixel*);
#if defined(ZT_NO_FLATTEN) && !defined(__HIP__)
#define ZT_TEMPLATE_ACCESS_DECLARE(L) ZT_TEMPLATE_ACCESS_INSTANCES(extern, L)
ZT_TEMPLATE_ACCESS_LAYOUTS(ZT_TEMPLATE_ACCESS_DECLARE)
#undef ZT_TEMPLATE_ACCESS_DECLARE
#endif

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
// Blending and storing a block
// ---------------------------------------------------------------------------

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
                if constexpr (B::template readsDestination<Fmt::kHasAlpha>()) D = Fmt::read(dst, x + i, y + j);
                SinglePixel& s = c[j * Fmt::Block::w + i];
                s = blendRGBA16(B{}, s, D, ga);
            }
    }
    Fmt::store(dst, x, y, c);
}

}  // namespace ztg2d
