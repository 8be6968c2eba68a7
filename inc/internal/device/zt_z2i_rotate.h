// The plane layouts rotation and transposition move (layout families, read
// from the format descriptors) and the declarations of their kernels.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

// The memory layouts rotation and transposition move. Every plane is moved
// element by element, an element being a whole pixel, a sample or a chroma
// pair, so that no element changes inside.
enum TurnFamily : int {
    kTurnRGBA,     // one plane of 32-bit pixels
    kTurnPlanar3,  // three full-size byte planes
    kTurnI420,     // byte luma, two byte chroma planes at half width and height
    kTurnNV12,     // byte luma, one plane of 16-bit chroma pairs at half size
    kTurnP010,     // 16-bit luma, one plane of 32-bit chroma pairs at half size
    kTurnI010,     // 16-bit luma, two 16-bit chroma planes at half size
};

// Elements of a family's planes, as the format descriptor gives them: the
// luma (or only) plane, then chromaPlanes planes of chroma elements.
struct TurnLayout {
    uint8_t lumaBytes;
    uint8_t chromaBytes;
    uint8_t chromaPlanes;
    bool chromaHalved;  // chroma planes at half width and height (4:2:0)
};

constexpr TurnLayout turnLayoutOf(const PixFmtDescriptor& d) {
    return TurnLayout{d.comp[0].step, d.planes_nb > 1 ? d.comp[1].step : uint8_t{0},
                      static_cast<uint8_t>(d.planes_nb - 1), d.log2_chroma_w != 0};
}

// Indexed by TurnFamily: the layout of one format of each family.
inline constexpr TurnLayout kTurnLayouts[] = {
    turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_RGBA8888]), turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_RGB888_PLANAR]),
    turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_I420]),     turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_NV12]),
    turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_P010_MSB]),  turnLayoutOf(pix_fmt_descriptors[QFC_FORMAT_I010]),
};

// The family of a format for transposition, or -1. Rotation moves the RGBA,
// I420 and NV12 families only (rotationFamilyOf).
constexpr int transposeFamilyOf(int format) {
    switch (format) {
        case ztg2dFormatRGBA8888: case ztg2dFormatBGRA8888: case ztg2dFormatBGRX8888: case ztg2dFormatABGR8888:
        case ztg2dFormatARGB8888:
            return kTurnRGBA;
        case ztg2dFormatBGR888Planar: case ztg2dFormatRGB888Planar: case ztg2dFormatYUV444P:
            return kTurnPlanar3;
        case ztg2dFormatYV12: case ztg2dFormatI420:
            return kTurnI420;
        case ztg2dFormatNV12: case ztg2dFormatNV21:
            return kTurnNV12;
        case ztg2dFormatP010MSB: case ztg2dFormatP010LSB:
            return kTurnP010;
        case ztg2dFormatI010:
            return kTurnI010;
        default:
            return -1;
    }
}

constexpr int rotationFamilyOf(int format) {
    const int f = transposeFamilyOf(format);
    return f == kTurnRGBA || f == kTurnI420 || f == kTurnNV12 ? f : -1;
}

// Element type of a plane whose elements are Bytes bytes.
template <unsigned Bytes>
struct TurnElement;
template <>
struct TurnElement<1> {
    using type = unsigned char;
};
template <>
struct TurnElement<2> {
    using type = unsigned short;
};
template <>
struct TurnElement<4> {
    using type = unsigned int;
};

// ---- Kernels ------------------------------------------------------------------

// Rotation of the source's planes into the destination's (same plane
// roles); quarter turns on 16 x 16 blocks laid over the source, half turns
// one work item per source pixel.
#define ZT_ROTATE_KERNEL_DECL(Name) __global__ void Name(channelDescription_st src, channelDescription_st dst);
ZT_ROTATE_KERNEL_DECL(rotateImage90DegreeRGBA)
ZT_ROTATE_KERNEL_DECL(rotateImage180DegreeRGBA)
ZT_ROTATE_KERNEL_DECL(rotateImage270DegreeRGBA)
ZT_ROTATE_KERNEL_DECL(rotateImage90DegreeI420)
ZT_ROTATE_KERNEL_DECL(rotateImage180DegreeI420)
ZT_ROTATE_KERNEL_DECL(rotateImage270DegreeI420)
ZT_ROTATE_KERNEL_DECL(rotateImage90DegreeNV12)
ZT_ROTATE_KERNEL_DECL(rotateImage180DegreeNV12)
ZT_ROTATE_KERNEL_DECL(rotateImage270DegreeNV12)
#undef ZT_ROTATE_KERNEL_DECL

// Transposition of the multi-plane layouts, one work item per luma pixel;
// destination planes first, strides in elements, width and height of the
// source. Packed 32-bit pixels use Transpose_Kernel<unsigned int>.
#define ZT_TRANSPOSE_P3_PARAMS(TY, TC)                                                                     \
    TY *dst0, int32_t dst_stride0, TC *dst1, int32_t dst_stride1, TC *dst2, int32_t dst_stride2, const TY *src0, \
        int32_t src_stride0, const TC *src1, int32_t src_stride1, const TC *src2, int32_t src_stride2,           \
        int32_t width, int32_t height
#define ZT_TRANSPOSE_P2_PARAMS(TY, TC)                                                                    \
    TY *dst0, int32_t dst_stride0, TC *dst1, int32_t dst_stride1, const TY *src0, int32_t src_stride0, \
        const TC *src1, int32_t src_stride1, int32_t width, int32_t height
__global__ void Transpose_8u_P3_Kernel(ZT_TRANSPOSE_P3_PARAMS(unsigned char, unsigned char));
__global__ void Transpose_8u_I420_Kernel(ZT_TRANSPOSE_P3_PARAMS(unsigned char, unsigned char));
__global__ void Transpose_16u_I010_Kernel(ZT_TRANSPOSE_P3_PARAMS(unsigned short, unsigned short));
__global__ void Transpose_8u_NV12_Kernel(ZT_TRANSPOSE_P2_PARAMS(unsigned char, unsigned short));
__global__ void Transpose_16u_P010_Kernel(ZT_TRANSPOSE_P2_PARAMS(unsigned short, unsigned int));

}  // namespace ztg2d
