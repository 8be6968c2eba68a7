// Template overlay kernels of the NV12, RGBA8888 and I420 classes: one kernel
// per class format, destination format and blend, with the class format's
// reader, the compiled blend and the destination's writer of the template
// core. Every pixel goes through the 16-bit RGB form (YUV limited range);
// subsampled destinations are written one chroma block per work item, blocks
// aligned to even coordinates in both rectangles. The instances are made by
// the generated units of instances/zt_z2i_overlay_instances.cpp.in, one per
// class format and blend.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_block.h"
#include "device/zt_z2i_pixel.h"
#include "device/zt_z2i_specialised.h"

namespace ztg2d {

// The destination classes of the template overlay. RGB: 32-bit packed formats
// with 8-bit channels and 8-bit RGB in three bytes or three planes, one pixel
// per work item; 4:2:2: packed and semi-planar 8-bit, 2 x 1 pixels; 4:2:0:
// 8-bit and the 10-bit formats written through 8 bits, 2 x 2 pixels. Every
// other value, -1 included, has empty instances.
enum class OverlayDstClass : uint8_t { Empty, RGB, C422, C420 };

constexpr OverlayDstClass overlayDstClass(int format) {
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(pixel::kFormatCount)) return OverlayDstClass::Empty;
    const pixel::FormatDesc& d = pixel::table::kFormats[format];
    const bool rgb32 = d.kind == pixel::Kind::Packed && d.comp[0].unit == 4 && d.field[0].bits == 8 &&
                       d.field[1].bits == 8 && d.field[2].bits == 8;
    if (rgb32 || d.kind == pixel::Kind::Bytes) return OverlayDstClass::RGB;
    if (d.layout == pixel::Layout::C422 && d.kind == pixel::Kind::Yuv8 && d.comp[1].plane == d.comp[2].plane)
        return OverlayDstClass::C422;
    if (d.layout == pixel::Layout::C420 && (d.kind == pixel::Kind::Yuv8 || d.kind == pixel::Kind::Yuv16As8))
        return OverlayDstClass::C420;
    return OverlayDstClass::Empty;
}

// One work item: the pixel (RGB) or the even-aligned block (4:2:2, 4:2:0) at
// the same offset in both rectangles, `dst_rect_width` pixels per row.
template <int SRC, int DST, int BLEND>
__device__ __forceinline__ void overlayTemplateBlock(const channelDescription_st& src,
                                                     const channelDescription_st& dst, uint32_t dst_rect_width,
                                                     uint32_t size, const ztg2dRectangle_st& sr,
                                                     const ztg2dRectangle_st& dr) {
    using Fmt = TemplateFormat<DST>;
    constexpr pixel::Layout L = Fmt::kLayout;
    // Ahead of the early return: the same for every work item, so the block
    // loop takes the reciprocal once.
    const LaunchDivisor perRow = launchDivisor(dst_rect_width / Fmt::Block::w);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= size) return;
    const RowColumn rc = rowColumn(t, perRow);
    const BlockOrigin s = blockOriginAt<L>(rc.col, rc.row, sr);
    const BlockOrigin d = blockOriginAt<L>(rc.col, rc.row, dr);
    SinglePixel c[Fmt::kPixels];
    for (uint32_t j = 0; j < Fmt::Block::h; ++j)
        for (uint32_t i = 0; i < Fmt::Block::w; ++i) c[j * Fmt::Block::w + i] = SourcePixel<SRC>::read(src, s.x + i, s.y + j);
    blendStoreTemplate<DST, BLEND>(dst, d.x, d.y, c);
}

// The overlay kernel of one class format, destination format and blend.
// Destinations of the empty class compile to a body that returns at once.
template <ztg2dFormat srcformat, ztg2dFormat dstformat, ztg2dBlend blend, ztg2dColorStd ColorStd>
__global__ void OverlayTemplate(channelDescription_st src, channelDescription_st dst, uint32_t dst_rect_width,
                                uint32_t size, ztg2dRectangle_st sr, ztg2dRectangle_st dr) {
    static_assert(ColorStd == kTemplateColorStd, "the template kernels are built for limited range only");
    if constexpr (overlayDstClass(dstformat) != OverlayDstClass::Empty)
        overlayTemplateBlock<srcformat, dstformat, blend>(src, dst, dst_rect_width, size, sr, dr);
}

}  // namespace ztg2d
