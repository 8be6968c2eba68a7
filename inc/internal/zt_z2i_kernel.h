// Device kernels of the library, what the kernels share, and the host helpers
// that launch them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "zt_device.h"
#include "zt_z2i_launch.h"
#include "zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "zt_z2i_types_internal.h"

// ---------------------------------------------------------------------------
// Plain-buffer transpose and mirror
//
// Each kernel moves one pixel per work item, source row r and column c, to
// the destination offset of its family. Steps are in elements of the moved
// unit (3-byte pixels for the C3 kernels). Offsets are formed in unsigned
// 32-bit arithmetic; the host refuses images whose offsets would not fit.

namespace ztg2d {

enum PlainTransformOp : int {
    kPlainTransposeMain = 0,      // source (r, c) -> destination (c, r)
    kPlainTransposeNegative = 1,  // source (r, c) -> destination (W-1-c, H-1-r)
    kPlainMirrorHori = 2,         // row order reversed
    kPlainMirrorVert = 3,         // column order reversed
    kPlainMirrorOrigin = 4,       // both
};

template <int Op>
__device__ inline uint32_t plainDstOffset(uint32_t r, uint32_t c, uint32_t ds, uint32_t w, uint32_t h) {
    if constexpr (Op == kPlainTransposeMain) return c * ds + r;
    if constexpr (Op == kPlainTransposeNegative) return (w - 1u - c) * ds + (h - 1u - r);
    if constexpr (Op == kPlainMirrorHori) return (h - 1u - r) * ds + c;
    if constexpr (Op == kPlainMirrorVert) return r * ds + (w - 1u - c);
    if constexpr (Op == kPlainMirrorOrigin) return (h - 1u - r) * ds + (w - 1u - c);
}

// Moves one pixel between element offsets: one element of T, or, for the
// 3-byte form, three single bytes at 3 x offset.
template <typename T, bool ThreeBytes>
__device__ inline void plainMovePixel(const T* src, uint32_t so, T* dst, uint32_t d) {
    if constexpr (ThreeBytes) {
        so *= 3u;
        d *= 3u;
        dst[d] = src[so];
        dst[d + 1u] = src[so + 1u];
        dst[d + 2u] = src[so + 2u];
    } else {
        dst[d] = src[so];
    }
}

// Source pixel of work item t for a transpose. Work items run down columns
// of bands of `Band` rows, so that consecutive work items write consecutive
// destination pixels (a destination row is a source column); the rows left
// below the last whole band form a band of their own.
template <uint32_t Band>
__device__ inline void transposeSourcePixel(uint32_t t, uint32_t w, uint32_t h, uint32_t& r, uint32_t& c) {
    const uint32_t wholeBands = h / Band;
    const uint32_t inWholeBands = wholeBands * Band * w;
    if (t < inWholeBands) {
        const uint32_t band = t / (Band * w);
        const uint32_t k = t - band * (Band * w);
        c = k / Band;
        r = band * Band + (k - c * Band);
    } else {
        const uint32_t rows = h - wholeBands * Band;
        const uint32_t k = t - inWholeBands;
        c = k / rows;
        r = wholeBands * Band + (k - c * rows);
    }
}

// Work item t moves one pixel: for a mirror source row t / width, column
// t mod width; for a transpose the pixel that transposeSourcePixel assigns.
// Either way every pixel of the image is moved by exactly one work item.
template <int Op, bool ThreeBytes, typename T>
__device__ inline void plainTransformPixel(const T* src, int32_t src_stride0, T* dst, int32_t dst_stride0,
                                           int32_t width, int32_t height) {
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (width <= 0 || height <= 0) return;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    if (t >= w * h) return;
    uint32_t r, c;
    if constexpr (Op == kPlainTransposeMain || Op == kPlainTransposeNegative) {
        // 64 rows: a 64-byte line of 8-bit destination pixels.
        transposeSourcePixel<64u>(t, w, h, r, c);
    } else {
        r = t / w;
        c = t - r * w;
    }
    plainMovePixel<T, ThreeBytes>(src, r * static_cast<uint32_t>(src_stride0) + c, dst,
                                  plainDstOffset<Op>(r, c, static_cast<uint32_t>(dst_stride0), w, h));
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

// The two 3-byte transposes are plain kernels (zt_z2i_kernel.cpp).
__global__ void Transpose_8u_C3_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                       int32_t dst_stride0, int32_t width, int32_t height);
__global__ void Transpose_8u_C3_Negative_Kernel(const unsigned char* src, int32_t src_stride0, unsigned char* dst,
                                                int32_t dst_stride0, int32_t width, int32_t height);

// Host side: queues the kernel of `op` on `stream` for a width x height
// source of T elements (unsigned char, unsigned short or unsigned int), or of
// 3-byte pixels for the C3 form. Steps are in the moved unit; the caller has
// checked pointers, sizes, steps and offsets.
template <typename T>
void launchPlainTransform(PlainTransformOp op, const T* src, int32_t srcStep, T* dst, int32_t dstStep, int32_t width,
                          int32_t height, ztStream_t stream);
void launchPlainTransformC3(PlainTransformOp op, const unsigned char* src, int32_t srcStep, unsigned char* dst,
                            int32_t dstStep, int32_t width, int32_t height, ztStream_t stream);

// ---------------------------------------------------------------------------
// Tiled-to-linear conversion

// One work item per luma sample; the first half of the work items also
// convert the chroma sample with the same row and column.
__global__ void ConvertTiled2LinearKernel(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                          ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                          ztg2dFormat dstFormat, uint32_t width, uint32_t height);

// True when every source and destination offset of the conversion fits in
// 32 bits (the kernel forms them in unsigned 32-bit arithmetic).
bool tiledOffsetsFit(uint32_t srcPaddingWidth, uint32_t srcPaddingHeight, ztg2dFormatTiled srcFormat,
                     uint32_t dstPadding, ztg2dFormat dstFormat, uint32_t width, uint32_t height);

// Queues ConvertTiled2LinearKernel on `stream`, one work item per luma sample.
void launchConvertTiled2Linear(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                               ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding, ztg2dFormat dstFormat,
                               uint32_t width, uint32_t height, ztStream_t stream);

}  // namespace ztg2d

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
    __device__ explicit BlendSelectors(ztg2dBlend_enum blend) {
        // Both selectors are at most 3 exactly when no bit outside 0x33 is set.
        const uint32_t v = static_cast<uint32_t>(blend);
        const bool inTables = (v & ~0x33u) == 0;
        hi = inTables ? v >> 4 : 1u;
        lo = inTables ? v & 15u : 0u;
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

// Size of a block and the masks that align its origin. A block starts on
// the grid of its chroma sample (4:1:1 runs at multiples of 4 columns), so
// the one work item that writes a chroma sample is the only one that reads
// it. The masks are 32-bit so that coordinates of 65536 and beyond stay
// where they are.
struct BlockShapeDesc {
    uint32_t w, h, maskX, maskY;
};

// Indexed by pixel::Layout.
inline constexpr BlockShapeDesc kBlockShapes[] = {
    /* Pixel */ {1, 1, ~0u, ~0u},
    /* 4:2:0 */ {2, 2, ~1u, ~1u},
    /* 4:2:2 */ {2, 1, ~1u, ~0u},
    /* 4:4:0 */ {1, 2, ~0u, ~1u},
    /* 4:1:1 */ {4, 1, ~3u, ~0u},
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

// Format value that stands for the surface's own format, looked up at run
// time, where a template takes a format.
constexpr int kAnyFormat = -1;

// The 8-bit formats of layout L that have a writer: the formats the block
// kernels of L specialise, so that every field of the format's description
// folds to a constant.
template <pixel::Layout L>
constexpr bool isSpecialisedFormat(int format) {
    const pixel::FormatDesc& d = pixel::table::kFormats[format];
    return d.layout == L && d.writable && !pixel::isDeep(d);
}

template <pixel::Layout L>
constexpr int specialisedFormatCount() {
    int n = 0;
    for (int f = 0; f < pixel::kFormatCount; ++f) n += isSpecialisedFormat<L>(f);
    return n;
}

template <pixel::Layout L>
struct SpecialisedFormats {
    int value[specialisedFormatCount<L>()];
};

template <pixel::Layout L>
constexpr SpecialisedFormats<L> specialisedFormats() {
    SpecialisedFormats<L> list{};
    int n = 0;
    for (int f = 0; f < pixel::kFormatCount; ++f)
        if (isSpecialisedFormat<L>(f)) list.value[n++] = f;
    return list;
}

template <pixel::Layout L, typename Op, size_t... I>
__device__ __forceinline__ bool withSpecialisedFormat(int format, const Op& op, std::index_sequence<I...>) {
    constexpr SpecialisedFormats<L> list = specialisedFormats<L>();
    return ((format == list.value[I] ? (op(std::integral_constant<int, list.value[I]>{}), true) : false) || ...);
}

// Calls op(std::integral_constant<int, format>) when `format` is one of the
// specialised formats of L and returns whether it did.
template <pixel::Layout L, typename Op>
__device__ __forceinline__ bool withSpecialisedFormat(int format, const Op& op) {
    return withSpecialisedFormat<L>(format, op, std::make_index_sequence<specialisedFormatCount<L>()>{});
}

// Reads pixel (x, y) as format F, or as the surface's format for kAnyFormat.
template <int F>
__device__ __forceinline__ ztg2dColor64_st readAs(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                                  ztg2dColorStd_enum colorStd) {
    if constexpr (F == kAnyFormat)
        return srcToRGBA16(cd, x, y, colorStd);
    else
        return pixel::readPixel(&pixel::table::kFormats[F], cd, x, y, colorStd);
}

// Writes the block of layout L at (x, y), colours row by row, with the
// layout's writer; format F must be a specialised format of L, or
// kAnyFormat.
template <pixel::Layout L, int F>
__device__ __forceinline__ void writeBlockAs(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                             const ztg2dColor64_st* c, ztg2dColorStd_enum colorStd) {
    using B = BlockShape<L>;
    if constexpr (F != kAnyFormat && L == pixel::Layout::Pixel) {
        pixel::writePixel(&pixel::table::kFormats[F], cd, x, y, c[0], colorStd);
    } else if constexpr (F != kAnyFormat) {
        pixel::writeYuvBlock<B::w, B::h>(cd, pixel::table::kFormats[F], x, y, c, colorStd);
    } else {
        if constexpr (L == pixel::Layout::Pixel) RGBA16ToSrcPixel(cd, x, y, c[0], colorStd);
        if constexpr (L == pixel::Layout::C420) RGBA16ToSrc420(cd, x, y, c[0], c[1], c[2], c[3], colorStd);
        if constexpr (L == pixel::Layout::C422) RGBA16ToSrc422(cd, x, y, c[0], c[1], colorStd);
        if constexpr (L == pixel::Layout::C440) RGBA16ToSrc440(cd, x, y, c[0], c[1], colorStd);
        if constexpr (L == pixel::Layout::C411) RGBA16ToSrc411(cd, x, y, c[0], c[1], c[2], c[3]);
        if constexpr (L == pixel::Layout::C410) RGBA16ToSrc410(cd, x, y, c);
    }
}

// Reads every pixel of the block at (x, y), blends `color` over it and writes
// the block with the layout's writer, limited range. F is the surface's
// format when the caller has specialised on it, else kAnyFormat.
template <pixel::Layout L, int F = kAnyFormat>
__device__ __forceinline__ void blendBlock(const channelDescription_st& cd, uint32_t x, uint32_t y, ztg2dColor64_st color,
                                  ztg2dBlend_enum blend) {
    using B = BlockShape<L>;
    constexpr ztg2dColorStd_enum kStd = ztg2dColorStdBT601LimitRange;
    ztg2dColor64_st c[B::w * B::h];
    if (!BlendSelectors(blend).usesDestination()) {
        // The result does not depend on the pixels under the block: skip
        // reading them.
        const ztg2dColor64_st out = blendRGBA16(color, color, blend, BlendGlobalAlpha);
        for (auto& v : c) v = out;
    } else {
        const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
        for (uint32_t j = 0; j < B::h; ++j)
            for (uint32_t i = 0; i < B::w; ++i)
                c[j * B::w + i] = blendRGBA16(color, readAs<F>(cd, x + i, y + j, kStd), blend, ga);
    }
    writeBlockAs<L, F>(cd, x, y, c, kStd);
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
