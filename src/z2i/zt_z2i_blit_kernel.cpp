// Kernels of the generic blit (one per destination chroma layout), of the
// normalising blit and of the I420 <-> NV12 copy, with the host functions
// that launch them. The filter, blend and colour standard are run-time
// arguments: one kernel per layout serves every format pair.
#include "host/zt_z2i_blit.h"

#include "common/zt_z2i_rectangle.h"
#include "device/zt_z2i_blit.h"
#include "device/zt_z2i_blend.h"
#include "device/zt_z2i_block.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Bicubic sampler: a called function, shared by every generic kernel.
// ---------------------------------------------------------------------------

__device__ ztg2dColor64_st bicubic(const channelDescription_st& src, const ztg2dRectangle_st& S, float x, float y,
                                   ztg2dColorStd_enum colorStd) {
    const pixel::FormatDesc* d = samplerFormat(src.format);
    if (!d) return zeroColour();

    uint32_t q[4] = {0, 0, 0, 0};
    bicubicComponents(DescribedTaps{{src}, *d, d->kind == pixel::Kind::Yuv16As8}, S, x, y, q);
    return componentsToRGBA16(*d, q, colorStd);
}

}  // namespace ztg2d

namespace ztg2d {

// ---------------------------------------------------------------------------
// Generic blit: one work item per chroma block of the destination region.
// ---------------------------------------------------------------------------

namespace {

template <pixel::Layout L>
__device__ inline void blitBlock(const channelDescription_st& src, const channelDescription_st& dst,
                                 const AffineMatrix& scale, const AffineMatrix& rotation,
                                 const AffineMatrix& translation, const ztg2dRectangle_st& srcRect,
                                 const ztg2dRectangle_st& dstRect, uint32_t pixel_size, ztg2dBlend_enum blend,
                                 ztg2dColorStd_enum ColorStd, ztg2dFilterBlitType_enum type) {
    using B = BlockShape<L>;
    // Blocks per row of dstRect, ahead of the early return: the same for
    // every work item, so the block loop takes the reciprocal once.
    const uint32_t mw = rectWidth<uint32_t>(dstRect);
    const LaunchDivisor perRow = launchDivisor(blocksPerRow(L, mw));
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= pixel_size) return;
    const BlockOrigin o = blockOrigin<L>(t, perRow, dstRect);
    float fx, fy;
    mapToSource(scale, rotation, translation, o.x - (uint32_t)dstRect.leftTop.x, o.y - (uint32_t)dstRect.leftTop.y,
                fx, fy);
    float px[B::w * B::h], py[B::w * B::h];
    samplePositions<L, false>(fx, fy, rotation, px, py);
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    // Clear and None do not depend on the destination: it is not read back.
    const BlendSelectors sel(blend);
    const bool readsDestination = sel.usesDestination();
    ztg2dColor64_st c[B::w * B::h];
    for (uint32_t j = 0; j < B::h; ++j)
        for (uint32_t i = 0; i < B::w; ++i) {
            const uint32_t k = j * B::w + i;
            const ztg2dColor64_st s = ImageResize(src, srcRect, px[k], py[k], type, ColorStd);
            c[k] = blendRGBA16(sel, s, readsDestination ? srcToRGBA16(dst, o.x + i, o.y + j, ColorStd) : s, ga);
        }
    // The blit's 4:1:0 chroma is the pair-tree average of its block.
    writeBlockAs<L, kAnyFormat, pixel::Average16::PairTree>(dst, o.x, o.y, c, ColorStd);
}

}  // namespace

#define ZT_BLIT_KERNEL(Name, L)                                                                                  \
    __global__ void Name(channelDescription_st src, channelDescription_st dst, AffineMatrix scale,              \
                         AffineMatrix rotation, AffineMatrix translation, ztg2dRectangle_st srcRect,            \
                         ztg2dRectangle_st dstRect, uint32_t pixel_size, ztg2dBlend_enum blend,                 \
                         ztg2dColorStd_enum ColorStd, ztg2dFilterBlitType_enum type) {                          \
        blitBlock<L>(src, dst, scale, rotation, translation, srcRect, dstRect, pixel_size, blend, ColorStd, type); \
    }

ZT_BLIT_KERNEL(BlitKernel, pixel::Layout::Pixel)
ZT_BLIT_KERNEL(BlitKernel420, pixel::Layout::C420)
ZT_BLIT_KERNEL(BlitKernel422, pixel::Layout::C422)
ZT_BLIT_KERNEL(BlitKernel440, pixel::Layout::C440)
ZT_BLIT_KERNEL(BlitKernel411, pixel::Layout::C411)
ZT_BLIT_KERNEL(BlitKernel410, pixel::Layout::C410)
#undef ZT_BLIT_KERNEL

ztError_t launchBlit(pixel::Layout layout, const BlitArguments& a, ztStream_t stream) {
    return launchForLayout<BlitKernel, BlitKernel420, BlitKernel422, BlitKernel440, BlitKernel411, BlitKernel410>(
        layout, a.pixel_size, stream, a.src, a.dst, a.scale, a.rotation, a.translation, a.srcRect, a.dstRect,
        a.pixel_size, a.blend, a.ColorStd, a.type);
}

// ---------------------------------------------------------------------------
// Normalising blit: one work item per pixel of the region.
// ---------------------------------------------------------------------------

__global__ void NormalizeBlitKernel(channelDescription_st src, channelDescription_st dst, AffineMatrix scale,
                                    AffineMatrix rotation, AffineMatrix translation, ztg2dRectangle_st srcRect,
                                    ztg2dRectangle_st dstRect, uint32_t pixel_size, ztg2dBlend_enum blend,
                                    ztg2dColorStd_enum ColorStd, ztg2dFilterBlitType_enum type,
                                    normalize_arg normalize) {
    const uint32_t mw = rectWidth<uint32_t>(dstRect);
    const LaunchDivisor perRow = launchDivisor(mw);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    // A destination without a float layout is left untouched.
    if (t >= pixel_size || !hasFloatLayout(dst.format)) return;
    const RowColumn rc = rowColumn(t, perRow);
    const uint32_t dx = rc.col, dy = rc.row;
    const uint32_t X = (uint32_t)dstRect.leftTop.x + dx, Y = (uint32_t)dstRect.leftTop.y + dy;
    float fx, fy;
    mapToSource(scale, rotation, translation, dx, dy, fx, fy);
    const ztg2dColor64_st s = ImageResize(src, srcRect, fx, fy, type, ColorStd);
    // The destination planes hold floats, not pixels of its format: the bytes
    // a pixel of the format would occupy belong to other work items' floats.
    // The blend sees an empty (transparent black) destination instead.
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    const ztg2dColor64_st c = blendRGBA16(BlendSelectors(blend), s, pixel::makeRGBA16(0, 0, 0, 0), ga);
    RGBA16Tosrc<1>(dst, X, Y, c.color, ColorStd, normalize);
}

ztError_t launchNormalizeBlit(const BlitArguments& a, const normalize_arg& normalize, ztStream_t stream) {
    return launchKernel<NormalizeBlitKernel>(gridFor(a.pixel_size), blockFor(), 0, stream, a.src, a.dst, a.scale,
                                         a.rotation, a.translation, a.srcRect, a.dstRect, a.pixel_size, a.blend,
                                         a.ColorStd, a.type, normalize);
}

// ---------------------------------------------------------------------------
// I420 <-> NV12 copy: one work item per luma sample; the first quarter of
// the items also moves one chroma pair. Sizes are even (the caller checks).
// ---------------------------------------------------------------------------

namespace {

// Luma samples and chroma pairs per row of the copy, taken by each kernel
// ahead of its early return.
struct CopyRows {
    LaunchDivisor luma, chroma;
};

__device__ __forceinline__ CopyRows copyRows(const channelDescription_st& src) {
    const uint32_t W = (uint32_t)src.width;
    return CopyRows{launchDivisor(W), launchDivisor(W >> 1)};
}

// Copies the luma sample of item t and returns true when t also owns a
// chroma pair, with its chroma row r2 and column c2.
__device__ inline bool copyLuma(const channelDescription_st& src, const channelDescription_st& dst, uint32_t t,
                                const CopyRows& rows, uint32_t& r2, uint32_t& c2) {
    const uint32_t W = (uint32_t)src.width, H = (uint32_t)src.height;
    if (t >= W * H) return false;
    const RowColumn luma = rowColumn(t, rows.luma);
    static_cast<uint8_t*>(dst.buffer[0])[luma.row * (uint32_t)dst.stride[0] + luma.col] =
        static_cast<const uint8_t*>(src.buffer[0])[luma.row * (uint32_t)src.stride[0] + luma.col];
    const uint32_t k = W >> 1;
    if (k == 0 || t >= (W * H) >> 2) return false;
    const RowColumn chroma = rowColumn(t, rows.chroma);
    r2 = chroma.row;
    c2 = chroma.col;
    return true;
}

}  // namespace

__global__ void ConvertI420toNV12Kernel(channelDescription_st src, channelDescription_st dst) {
    const CopyRows rows = copyRows(src);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    uint32_t r2, c2;
    if (!copyLuma(src, dst, t, rows, r2, c2)) return;
    uint8_t* uv = static_cast<uint8_t*>(dst.buffer[1]) + r2 * (uint32_t)dst.stride[1] + 2u * c2;
    uv[0] = static_cast<const uint8_t*>(src.buffer[1])[r2 * (uint32_t)src.stride[1] + c2];
    uv[1] = static_cast<const uint8_t*>(src.buffer[2])[r2 * (uint32_t)src.stride[2] + c2];
}

__global__ void ConvertNV12toI420Kernel(channelDescription_st src, channelDescription_st dst) {
    const CopyRows rows = copyRows(src);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    uint32_t r2, c2;
    if (!copyLuma(src, dst, t, rows, r2, c2)) return;
    const uint8_t* uv = static_cast<const uint8_t*>(src.buffer[1]) + r2 * (uint32_t)src.stride[1] + 2u * c2;
    static_cast<uint8_t*>(dst.buffer[1])[r2 * (uint32_t)dst.stride[1] + c2] = uv[0];
    static_cast<uint8_t*>(dst.buffer[2])[r2 * (uint32_t)dst.stride[2] + c2] = uv[1];
}

ztError_t launchI420NV12Copy(const channelDescription_st& src, const channelDescription_st& dst, ztStream_t stream) {
    const uint32_t n = (uint32_t)dst.width * (uint32_t)dst.height;
    if (src.format == ztg2dFormatI420)
        return launchKernel<ConvertI420toNV12Kernel>(gridFor(n), blockFor(), 0, stream, src, dst);
    return launchKernel<ConvertNV12toI420Kernel>(gridFor(n), blockFor(), 0, stream, src, dst);
}

}  // namespace ztg2d
