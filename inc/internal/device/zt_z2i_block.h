// Work-item-to-block mapping of the kernels that write whole chroma blocks
// (fill, line, box, the blits and the overlays): block shapes per chroma
// layout, the origin of a work item's block (the blocks per row as a
// LaunchDivisor, device/zt_z2i_divisor.h), the formats a block kernel
// specialises, the block routines that read, blend and write one block, and
// the host's choice of block layout and widening of an 8-bit colour for the
// fill, line and box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "zt_device.h"
#include "device/zt_z2i_blend.h"
#include "device/zt_z2i_divisor.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

// Size of a block and the masks that align its origin. A block starts on
// the grid of its chroma sample (4:1:1 runs at multiples of 4 columns), so
// the one work item that writes a chroma sample is the only one that reads
// it. The masks are 32-bit so that coordinates of 65536 and beyond stay
// where they are.
struct BlockShapeDesc {
    uint32_t w, h, maskX, maskY;
};

// Indexed by pixel::Layout. Host and device code may index it at run time:
// it is in device constant memory as well.
__constant__ inline constexpr BlockShapeDesc kBlockShapes[] = {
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

// Origin of block bx of block row by of the rectangle `clip`.
template <pixel::Layout L>
__device__ __forceinline__ BlockOrigin blockOriginAt(uint32_t bx, uint32_t by, const ztg2dRectangle_st& clip) {
    using B = BlockShape<L>;
    return BlockOrigin{(static_cast<uint32_t>(clip.leftTop.x) + B::w * bx) & B::maskX,
                       (static_cast<uint32_t>(clip.leftTop.y) + B::h * by) & B::maskY};
}

// Origin of the block of work item t, with `perRow` blocks per row of the
// rectangle `clip` (launchDivisor, taken once per launch).
template <pixel::Layout L>
__device__ __forceinline__ BlockOrigin blockOrigin(uint32_t t, const LaunchDivisor& perRow,
                                                   const ztg2dRectangle_st& clip) {
    const RowColumn rc = rowColumn(t, perRow);
    return blockOriginAt<L>(rc.col, rc.row, clip);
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
// layout's writer under `colorStd`; format F must be a specialised format of
// L, or kAnyFormat. The one block writer of the fill, line, box and blit
// kernels.
template <pixel::Layout L, int F, pixel::Average16 A = pixel::Average16::Sum>
__device__ __forceinline__ void writeBlockAs(const channelDescription_st& cd, uint32_t x, uint32_t y,
                                             const ztg2dColor64_st* c, ztg2dColorStd_enum colorStd) {
    using B = BlockShape<L>;
    if constexpr (F != kAnyFormat && L == pixel::Layout::Pixel) {
        pixel::writePixel(&pixel::table::kFormats[F], cd, x, y, c[0], colorStd);
    } else if constexpr (F != kAnyFormat) {
        pixel::writeYuvBlock<B::w, B::h, A>(cd, pixel::table::kFormats[F], x, y, c, colorStd);
    } else {
        if constexpr (L == pixel::Layout::Pixel) RGBA16ToSrcPixel(cd, x, y, c[0], colorStd);
        if constexpr (L == pixel::Layout::C420) RGBA16ToSrc420(cd, x, y, c[0], c[1], c[2], c[3], colorStd);
        if constexpr (L == pixel::Layout::C422) RGBA16ToSrc422(cd, x, y, c[0], c[1], colorStd);
        if constexpr (L == pixel::Layout::C440) RGBA16ToSrc440(cd, x, y, c[0], c[1], colorStd);
        // 4:1:1 and 4:1:0 take the caller's colour standard (the fill's is
        // always limited range, the blit's the call's own); 4:1:0 averages
        // its chroma by A (the fill the rounded sum, the blit a pair tree).
        if constexpr (L == pixel::Layout::C411)
            pixel::writeYuvBlock<4, 1>(cd, *pixel::formatDesc(ztg2dFormatYUV411P), x, y, c, colorStd);
        if constexpr (L == pixel::Layout::C410)
            pixel::writeYuvBlock<4, 4, A>(
                cd, *pixel::formatDesc(cd.format == ztg2dFormatYUV410P ? ztg2dFormatYUV410P : ztg2dFormatYUV410VP), x,
                y, c, colorStd);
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
    const BlendSelectors sel(blend);
    if (!sel.usesDestination()) {
        // The result does not depend on the pixels under the block: skip
        // reading them.
        const ztg2dColor64_st out = blendRGBA16(sel, color, color, BlendGlobalAlpha);
        for (auto& v : c) v = out;
    } else {
        const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
        for (uint32_t j = 0; j < B::h; ++j)
            for (uint32_t i = 0; i < B::w; ++i)
                c[j * B::w + i] = blendRGBA16(sel, color, readAs<F>(cd, x + i, y + j, kStd), ga);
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
__host__ __device__ inline uint32_t blocksPerRow(pixel::Layout layout, uint32_t width) {
    return width / kBlockShapes[static_cast<int>(layout)].w;
}

// The 8-bit colour of a fill, line or box widened to 16 bits per channel,
// c x 257 in the same channel.
inline ztg2dColor64_st widenColour(const ztg2dColor_st& c) {
    return pixel::makeRGBA16(c.rgba.R * 257u, c.rgba.G * 257u, c.rgba.B * 257u, c.rgba.A * 257u);
}

}  // namespace ztg2d
