// Overlay: a rectangle of a source surface blended, unscaled, onto a
// rectangle of the same size in a destination surface. Host side shared by
// the base class (four run-time kernels, zt_z2i_overlay_kernel.cpp) and by
// the NV12, RGBA8888 and I420 classes (one compiled kernel per source,
// destination and blend, device/zt_z2i_overlay_specialised.h).
#pragma once

#include <cstdint>

#include "host/zt_z2i_class.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Region of an overlay

// The clipped destination rectangle and the source rectangle that meets it
// pixel for pixel, both inside their surfaces, and their common size.
struct OverlayRegion {
    ztg2dRectangle dr;
    ztg2dRectangle sr;
    uint32_t w, h;
};

// Checks an overlay request from surface `src` to `dest` (both admitted by
// the implementation layer) and fixes its region: ztErrorInvalidParameter for
// a null destination or record, ztSuccess otherwise. `draw` is false when
// nothing is to be drawn: rectangles of different sizes (an overlay never scales), or
// nothing left after clipping. Clipping cuts the destination rectangle to the
// destination surface and the source rectangle to the source surface, each
// cut applied to both rectangles, so that every remaining destination pixel
// keeps the source pixel at its offset and no pixel outside the source is
// read.
ztError_t overlayRegion(const ztg2dSurfaceBase& src, const ztg2dSurfaceBase* dest,
                        const ztg2dSurfOverlayParamDesc* pParamDesc, OverlayRegion& region, bool& draw);

// The overlay of the base class: blends in RGB for RGB destinations and in
// YUV (8-bit samples) for 4:2:0, 4:2:2 and 4:4:0 destinations. Destinations
// and sources the kernels cannot handle are logged at info and not drawn.
ztError_t baseOverlay(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc);

// The overlay of the class whose surfaces all have format SRC (RGBA8888,
// I420 or NV12), through ChooseDstFormatOverlay<SRC>.
template <int SRC>
ztError_t classOverlay(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc);

// ---------------------------------------------------------------------------
// Base-class kernels

// Which base kernel serves a destination format.
enum class BaseOverlayKind : uint8_t { None, RGB, YUV420, YUV422, YUV440 };

// RGB destinations: 32-bit packed formats with 8-bit channels, 8-bit planar
// RGB. YUV destinations: 8-bit (or 10-bit read through 8 bits) samples with
// 4:2:0, 4:2:2 or 4:4:0 chroma.
constexpr BaseOverlayKind baseOverlayKind(int format) {
    if (static_cast<unsigned>(format) >= static_cast<unsigned>(pixel::kFormatCount)) return BaseOverlayKind::None;
    const pixel::FormatDesc& d = pixel::table::kFormats[format];
    const bool rgb32 = d.kind == pixel::Kind::Packed && d.comp[0].unit == 4 && d.field[0].bits == 8 &&
                       d.field[1].bits == 8 && d.field[2].bits == 8;
    const bool planarRgb = d.kind == pixel::Kind::Bytes && d.comp[0].unit == 1;
    if (rgb32 || planarRgb) return BaseOverlayKind::RGB;
    if (d.kind != pixel::Kind::Yuv8 && d.kind != pixel::Kind::Yuv16As8) return BaseOverlayKind::None;
    switch (d.layout) {
        case pixel::Layout::C420: return BaseOverlayKind::YUV420;
        case pixel::Layout::C422: return BaseOverlayKind::YUV422;
        case pixel::Layout::C440: return BaseOverlayKind::YUV440;
        default: return BaseOverlayKind::None;
    }
}

// The YUV sources the RGB kernel reads besides the RGB ones: the packed
// 4:2:2, NV16 and the 4:2:0 formats other than YV12 and P010LSB.
constexpr uint64_t kRgbOverlayYuvSources = (uint64_t{1} << ztg2dFormatYUYV) | (uint64_t{1} << ztg2dFormatUYVY) |
                                           (uint64_t{1} << ztg2dFormatI420) | (uint64_t{1} << ztg2dFormatNV12) |
                                           (uint64_t{1} << ztg2dFormatNV21) | (uint64_t{1} << ztg2dFormatNV16) |
                                           (uint64_t{1} << ztg2dFormatP010MSB) | (uint64_t{1} << ztg2dFormatI010);

// True when the kernel of `kind` reads sources of `format`: the YUV kernels
// read every format that some base kernel writes (22), the RGB kernel the RGB
// ones and the YUV ones above (15).
constexpr bool baseOverlayReads(BaseOverlayKind kind, int format) {
    const BaseOverlayKind own = baseOverlayKind(format);
    if (kind == BaseOverlayKind::None || own == BaseOverlayKind::None) return false;
    if (kind != BaseOverlayKind::RGB || own == BaseOverlayKind::RGB) return true;
    return ((kRgbOverlayYuvSources >> format) & 1u) != 0;
}

#define ZT_OVERLAY_KERNEL_PARAMS                                                                          \
    channelDescription_st src, channelDescription_st dst, uint32_t dst_rect_width, uint32_t size,        \
        ztg2dBlend_enum blend, ztg2dRectangle_st dr, ztg2dRectangle_st sr

__global__ void OverlayRGBKernel(ZT_OVERLAY_KERNEL_PARAMS);
__global__ void OverlayYUVKernel(ZT_OVERLAY_KERNEL_PARAMS);
__global__ void OverlayYUVKernel422(ZT_OVERLAY_KERNEL_PARAMS);
__global__ void OverlayYUVKernel440(ZT_OVERLAY_KERNEL_PARAMS);

// Queues the base kernel of `kind` (not None) for `size` work items; returns
// the runtime's status of the launch.
ztError_t launchBaseOverlay(BaseOverlayKind kind, ztStream_t stream, const channelDescription_st& src,
                            const channelDescription_st& dst, uint32_t dst_rect_width, uint32_t size,
                            ztg2dBlend_enum blend, const ztg2dRectangle_st& dr, const ztg2dRectangle_st& sr);

}  // namespace ztg2d
