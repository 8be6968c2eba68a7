// Kernels of surface rotation and transposition, and their launches.
#include "host/zt_z2i_plain.h"
#include "device/zt_z2i_rotate_specialised.h"
#include "host/zt_z2i_launch.h"
#include "host/zt_z2i_rotate.h"

namespace ztg2d {

// ---- Rotation -------------------------------------------------------------------

#define ZT_ROTATE_KERNELS(Family, family)                                                     \
    __global__ void rotateImage90Degree##Family(channelDescription_st src, channelDescription_st dst) {  \
        rotateSurfacePlanes<family, 1>(src, dst);                                            \
    }                                                                                          \
    __global__ void rotateImage180Degree##Family(channelDescription_st src, channelDescription_st dst) { \
        rotateSurfacePlanes<family, 2>(src, dst);                                            \
    }                                                                                          \
    __global__ void rotateImage270Degree##Family(channelDescription_st src, channelDescription_st dst) { \
        rotateSurfacePlanes<family, 3>(src, dst);                                            \
    }

ZT_ROTATE_KERNELS(RGBA, kTurnRGBA)
ZT_ROTATE_KERNELS(I420, kTurnI420)
ZT_ROTATE_KERNELS(NV12, kTurnNV12)

#undef ZT_ROTATE_KERNELS

ztError_t rotateImageLaunch(int family, int rot, const channelDescription_st& src, const channelDescription_st& dst,
                            ztStream_t stream) {
    if (family == kTurnRGBA)
        return launchRotate<rotateImage90DegreeRGBA, rotateImage180DegreeRGBA, rotateImage270DegreeRGBA>(rot, src,
                                                                                                          dst, stream);
    if (family == kTurnI420)
        return launchRotate<rotateImage90DegreeI420, rotateImage180DegreeI420, rotateImage270DegreeI420>(rot, src,
                                                                                                          dst, stream);
    return launchRotate<rotateImage90DegreeNV12, rotateImage180DegreeNV12, rotateImage270DegreeNV12>(rot, src, dst,
                                                                                                      stream);
}

// ---- Transposition ----------------------------------------------------------------

namespace {

// Work item t moves luma pixel (r, c) of the band order of the plain
// transposes to (c, r); of 4:2:0 chroma, only the work item of the top-left
// pixel of each 2 x 2 block moves the block's chroma element, so that every
// element is written once.
template <int F, typename TY, typename TC>
__device__ __forceinline__ void transposePlanes(TY* dst0, int32_t dst_stride0, TC* dst1, int32_t dst_stride1, TC* dst2,
                                                int32_t dst_stride2, const TY* src0, int32_t src_stride0,
                                                const TC* src1, int32_t src_stride1, const TC* src2,
                                                int32_t src_stride2, int32_t width, int32_t height) {
    // L is the compile-time layout of family F; it decides below, with if constexpr, whether
    // chroma is halved and whether a third plane is written, so each kernel instance holds only
    // its own paths.
    constexpr TurnLayout L = kTurnLayouts[F];
    // One work item per luma pixel, numbered flat across the grid.
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    // Ahead of the early returns: the same for every work item.
    const TransposeBands<64u> bands = transposeBands<64u>(w, h);
    // Checked before w * h is used, because a negative width cast to uint32_t would give a huge
    // count and let work items index far outside the planes.
    if (width <= 0 || height <= 0) return;
    // Work items past the last pixel return; the bound is the same 32-bit product w * h that sizes
    // the grid in launchTransposeAs.
    if (t >= w * h) return;
    uint32_t r, c;
    // Maps the flat index t, through the 64-wide bands computed above, to the source row r and
    // column c, so neighbouring work items are not simply consecutive source columns.
    transposeSourcePixel<64u>(t, bands, r, c);
    // The luma destination offset comes from the same plainDstOffset rule, kPlainTransposeMain,
    // that launchTranspose uses for RGBA. The source index multiplies the stride as a count of TY
    // elements.
    dst0[plainDstOffset<kPlainTransposeMain>(r, c, static_cast<uint32_t>(dst_stride0), w, h)] =
        src0[r * static_cast<uint32_t>(src_stride0) + c];
    if constexpr (L.chromaHalved) {
        // Example: pixel (3, 2) has r | c = 3 with its low bit set, so it returns; pixel (2, 4)
        // passes and moves chroma element (1, 2).
        if (((r | c) & 1u) != 0) return;
        r >>= 1;
        c >>= 1;
    }
    // Chroma element (r, c) lands at row c, column r of plane 1. For NV12 and P010, TC is twice
    // the luma width, so one write carries both interleaved chroma samples.
    dst1[c * static_cast<uint32_t>(dst_stride1) + r] = src1[r * static_cast<uint32_t>(src_stride1) + c];
    // Only layouts with more than one chroma plane reach this write. The P2 kernels pass null
    // third-plane pointers, and launchTransposeAs uses their argument list only when chromaPlanes
    // is not 2.
    if constexpr (L.chromaPlanes > 1)
        dst2[c * static_cast<uint32_t>(dst_stride2) + r] = src2[r * static_cast<uint32_t>(src_stride2) + c];
}

}  // namespace

// The parameter order of ZT_TRANSPOSE_P3_PARAMS must match the argument order in
// launchTransposeAs: destination planes with strides, then source planes with strides, then width
// and height.
#define ZT_TRANSPOSE_P3_KERNEL(Name, family, TY, TC)                                                            \
    __global__ void Name(ZT_TRANSPOSE_P3_PARAMS(TY, TC)) {                                                       \
        transposePlanes<family>(dst0, dst_stride0, dst1, dst_stride1, dst2, dst_stride2, src0, src_stride0, src1, \
                                src_stride1, src2, src_stride2, width, height);                                   \
    }
// Two-plane kernels fill the third plane with null and stride 0, so one device template serves
// both plane counts.
#define ZT_TRANSPOSE_P2_KERNEL(Name, family, TY, TC)                                                                \
    __global__ void Name(ZT_TRANSPOSE_P2_PARAMS(TY, TC)) {                                                           \
        transposePlanes<family>(dst0, dst_stride0, dst1, dst_stride1, static_cast<TC*>(nullptr), 0, src0,          \
                                src_stride0, src1, src_stride1, static_cast<const TC*>(nullptr), 0, width, height); \
    }

// The TY and TC given here must equal LumaOf and ChromaOf of the same family, since
// launchTransposeAs casts the plane pointers to those types.
ZT_TRANSPOSE_P3_KERNEL(Transpose_8u_P3_Kernel, kTurnPlanar3, unsigned char, unsigned char)
ZT_TRANSPOSE_P3_KERNEL(Transpose_8u_I420_Kernel, kTurnI420, unsigned char, unsigned char)
ZT_TRANSPOSE_P3_KERNEL(Transpose_16u_I010_Kernel, kTurnI010, unsigned short, unsigned short)
ZT_TRANSPOSE_P2_KERNEL(Transpose_8u_NV12_Kernel, kTurnNV12, unsigned char, unsigned short)
ZT_TRANSPOSE_P2_KERNEL(Transpose_16u_P010_Kernel, kTurnP010, unsigned short, unsigned int)

#undef ZT_TRANSPOSE_P3_KERNEL
#undef ZT_TRANSPOSE_P2_KERNEL

namespace {

// The element types follow from the byte widths in kTurnLayouts, so host-side casts stay tied to
// the layout table.
template <int F>
using LumaOf = typename TurnElement<kTurnLayouts[F].lumaBytes>::type;
template <int F>
using ChromaOf = typename TurnElement<kTurnLayouts[F].chromaBytes>::type;

// Launches kernel K of family F with the planes in its parameter order.
template <auto K, int F>
ztError_t launchTransposeAs(const TurnPlanes& s, const TurnPlanes& d, int32_t width, int32_t height, ztStream_t stream) {
    using TY = LumaOf<F>;
    using TC = ChromaOf<F>;
    // One work item per luma pixel, counted in 32 bits like the kernel's own bound.
    const dim3 grid = gridFor(static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
    const auto y = [](const TurnPlanes& p) { return static_cast<TY*>(p.buffer[0]); };
    // Plane k of a TurnPlanes, with k = 1 or 2, is chroma; plane 0 is luma.
    const auto c = [](const TurnPlanes& p, int k) { return static_cast<TC*>(p.buffer[k]); };
    // Two chroma planes select the three-plane argument list; otherwise the single interleaved
    // chroma plane is passed.
    if constexpr (kTurnLayouts[F].chromaPlanes == 2) {
        return launchKernel<K>(grid, blockFor(), 0, stream, y(d), d.stride[0], c(d, 1), d.stride[1], c(d, 2),
                           d.stride[2], static_cast<const TY*>(y(s)), s.stride[0], static_cast<const TC*>(c(s, 1)),
                           s.stride[1], static_cast<const TC*>(c(s, 2)), s.stride[2], width, height);
    } else {
        return launchKernel<K>(grid, blockFor(), 0, stream, y(d), d.stride[0], c(d, 1), d.stride[1],
                           static_cast<const TY*>(y(s)), s.stride[0], static_cast<const TC*>(c(s, 1)), s.stride[1],
                           width, height);
    }
}

}  // namespace

ztError_t launchTranspose(int family, const TurnPlanes& src, const TurnPlanes& dst, int32_t width, int32_t height,
                          ztStream_t stream) {
    switch (family) {
        case kTurnRGBA:
            // RGBA is one plane of 32-bit pixels, so it uses the plain transform with the
            // kPlainTransposeMain layout rather than the planar template.
            return launchPlainTransform(kPlainTransposeMain, static_cast<const unsigned int*>(src.buffer[0]),
                                        src.stride[0], static_cast<unsigned int*>(dst.buffer[0]), dst.stride[0],
                                        width, height, stream);
        case kTurnPlanar3: return launchTransposeAs<Transpose_8u_P3_Kernel, kTurnPlanar3>(src, dst, width, height, stream);
        case kTurnI420: return launchTransposeAs<Transpose_8u_I420_Kernel, kTurnI420>(src, dst, width, height, stream);
        case kTurnNV12: return launchTransposeAs<Transpose_8u_NV12_Kernel, kTurnNV12>(src, dst, width, height, stream);
        case kTurnP010: return launchTransposeAs<Transpose_16u_P010_Kernel, kTurnP010>(src, dst, width, height, stream);
        case kTurnI010: return launchTransposeAs<Transpose_16u_I010_Kernel, kTurnI010>(src, dst, width, height, stream);
        // An unlisted family launches nothing and still reports ztSuccess.
        default: return ztSuccess;
    }
}

}  // namespace ztg2d
