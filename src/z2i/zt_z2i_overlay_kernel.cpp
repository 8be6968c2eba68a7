// Kernels of the base class's overlay: one work item per pixel (RGB
// destinations) or per chroma block (4:2:0, 4:2:2, 4:4:0 destinations) of the
// destination rectangle. Formats and blend are run-time arguments, so four
// kernels serve every format pair and blend. RGB destinations blend in the
// 16-bit RGB form; YUV destinations blend the 8-bit Y, U and V samples
// themselves.
#include "host/zt_z2i_overlay.h"

#include "device/zt_z2i_block.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

namespace {

constexpr ztg2dColorStd_enum kLimited = ztg2dColorStdBT601LimitRange;

// 8-bit Y, U and V carried in the R, G and B channels of a colour, opaque,
// so that the run-time blend applies to them unchanged: with both alphas 1
// its factors depend on the blend and the global alpha only.
__device__ __forceinline__ ztg2dColor64_st yuvColour(uint32_t y, uint32_t u, uint32_t v) {
    return pixel::makeRGBA16(y, u, v, 0xFFFF);
}

// A stored sample of a YUV format as an 8-bit value: 16-bit samples reduced
// by the format's shift.
__device__ __forceinline__ uint32_t sample8(const channelDescription_st& cd, const pixel::FormatDesc& d, int c,
                                            uint32_t x, uint32_t y) {
    if (d.kind == pixel::Kind::Yuv16As8) return (pixel::loadWord(cd, d.comp[c], x, y) >> d.depth) & 0xFFu;
    return pixel::loadByte(cd, d.comp[c], x, y);
}

// A source pixel as 8-bit Y, U, V: YUV samples as stored, RGB converted by
// the limited-range integer formulas. The host admits only formats the base
// kernels read.
__device__ __forceinline__ ztg2dColor64_st sourceYuv(const channelDescription_st& cd, const pixel::FormatDesc& d,
                                                    uint32_t x, uint32_t y) {
    if (d.kind == pixel::Kind::Yuv8 || d.kind == pixel::Kind::Yuv16As8)
        return yuvColour(sample8(cd, d, 0, x, y), sample8(cd, d, 1, x, y), sample8(cd, d, 2, x, y));
    const pixel::RGB16 c = pixel::rgbOf(pixel::readPixel(&d, cd, x, y, kLimited));
    uint32_t u, v;
    pixel::chroma8(c, kLimited, u, v);
    return yuvColour(pixel::luma8(c, kLimited), u, v);
}

// A blended sample: values beyond 8 bits (sums of source and destination)
// are stored as 255.
__device__ __forceinline__ void storeSample(const channelDescription_st& cd, const pixel::FormatDesc& d, int c,
                                            uint32_t x, uint32_t y, uint32_t v) {
    v = v > 255u ? 255u : v;
    if (d.kind == pixel::Kind::Yuv16As8)
        pixel::storeWord(cd, d.comp[c], x, y, v << d.depth);
    else
        pixel::storeByte(cd, d.comp[c], x, y, v);
}

// One work item: the pixel or chroma block of layout L at offset (col, row)
// of both rectangles, in whole blocks from their corners (no alignment).
template <pixel::Layout L>
__device__ __forceinline__ void overlayBlock(const channelDescription_st& src, const channelDescription_st& dst,
                                             uint32_t dst_rect_width, uint32_t size, ztg2dBlend_enum blend,
                                             const ztg2dRectangle_st& dr, const ztg2dRectangle_st& sr) {
    using B = BlockShape<L>;
    // Ahead of the early return: the same for every work item, so the block
    // loop takes the reciprocal once.
    const LaunchDivisor perRow = launchDivisor(dst_rect_width);
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= size) return;
    const pixel::FormatDesc* sd = pixel::formatDesc(src.format);
    const pixel::FormatDesc* dd = pixel::formatDesc(dst.format);
    if (!sd || !dd) return;
    const RowColumn rc = rowColumn(t, perRow);
    const uint32_t row = rc.row, col = rc.col;
    const uint32_t sx = static_cast<uint32_t>(sr.leftTop.x) + col * B::w;
    const uint32_t sy = static_cast<uint32_t>(sr.leftTop.y) + row * B::h;
    const uint32_t dx = static_cast<uint32_t>(dr.leftTop.x) + col * B::w;
    const uint32_t dy = static_cast<uint32_t>(dr.leftTop.y) + row * B::h;
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    const BlendSelectors sel(blend);
    const bool readsDst = sel.usesDestination();

    if constexpr (L == pixel::Layout::Pixel) {
        const ztg2dColor64_st S = pixel::readPixel(sd, src, sx, sy, kLimited);
        const ztg2dColor64_st D = readsDst ? pixel::readPixel(dd, dst, dx, dy, kLimited) : S;
        pixel::writePixel(dd, dst, dx, dy, blendRGBA16(sel, S, D, ga), kLimited);
    } else {
        // The destination chroma is read once, from the sample this work
        // item writes: at a block that starts at an odd column or row, the
        // chroma under its other pixels belongs to the neighbouring work item.
        uint32_t du = 0, dv = 0;
        if (readsDst) {
            du = sample8(dst, *dd, 1, dx, dy);
            dv = sample8(dst, *dd, 2, dx, dy);
        }
        ztg2dColor64_st c[B::w * B::h];
        for (uint32_t j = 0; j < B::h; ++j)
            for (uint32_t i = 0; i < B::w; ++i) {
                const ztg2dColor64_st S = sourceYuv(src, *sd, sx + i, sy + j);
                const ztg2dColor64_st D = readsDst ? yuvColour(sample8(dst, *dd, 0, dx + i, dy + j), du, dv) : S;
                c[j * B::w + i] = blendRGBA16(sel, S, D, ga);
            }
        for (uint32_t j = 0; j < B::h; ++j)
            for (uint32_t i = 0; i < B::w; ++i) storeSample(dst, *dd, 0, dx + i, dy + j, c[j * B::w + i].rgba.R);
        const pixel::RGB16 avg = pixel::chromaAverage<B::w * B::h>(c);
        storeSample(dst, *dd, 1, dx, dy, avg.g);
        storeSample(dst, *dd, 2, dx, dy, avg.b);
    }
}

}  // namespace

__global__ void OverlayRGBKernel(ZT_OVERLAY_KERNEL_PARAMS) {
    overlayBlock<pixel::Layout::Pixel>(src, dst, dst_rect_width, size, blend, dr, sr);
}
__global__ void OverlayYUVKernel(ZT_OVERLAY_KERNEL_PARAMS) {
    overlayBlock<pixel::Layout::C420>(src, dst, dst_rect_width, size, blend, dr, sr);
}
__global__ void OverlayYUVKernel422(ZT_OVERLAY_KERNEL_PARAMS) {
    overlayBlock<pixel::Layout::C422>(src, dst, dst_rect_width, size, blend, dr, sr);
}
__global__ void OverlayYUVKernel440(ZT_OVERLAY_KERNEL_PARAMS) {
    overlayBlock<pixel::Layout::C440>(src, dst, dst_rect_width, size, blend, dr, sr);
}

ztError_t launchBaseOverlay(BaseOverlayKind kind, ztStream_t stream, const channelDescription_st& src,
                            const channelDescription_st& dst, uint32_t dst_rect_width, uint32_t size,
                            ztg2dBlend_enum blend, const ztg2dRectangle_st& dr, const ztg2dRectangle_st& sr) {
    using Launch = decltype(&Launcher<OverlayRGBKernel>::launch);
    // Indexed by BaseOverlayKind.
    static constexpr Launch kLaunchers[] = {nullptr, &Launcher<OverlayRGBKernel>::launch,
                                            &Launcher<OverlayYUVKernel>::launch, &Launcher<OverlayYUVKernel422>::launch,
                                            &Launcher<OverlayYUVKernel440>::launch};
    const Launch launch = kLaunchers[static_cast<int>(kind)];
    if (launch == nullptr) return ztSuccess;
    return launch(gridFor(size), blockFor(), stream, src, dst, dst_rect_width, size, blend, dr, sr);
}

}  // namespace ztg2d
