// Host side of the perf blit: the checks that keep its kernels inside both
// surfaces, the choice of kernel and the grid over the destination surface.
#include "host/zt_z2i_perf.h"

#include <cstdint>

#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_byte_range.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_launch.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

namespace {

bool familyOf(ztg2dFormat format, PerfFamily& family) {
    switch (format) {
        case ztg2dFormatRGBA8888: family = PerfFamily::RGBA8; return true;
        case ztg2dFormatRGB888Planar: family = PerfFamily::RGB8P; return true;
        case ztg2dFormatI420: family = PerfFamily::I420; return true;
        default: return false;
    }
}

bool filterOf(ztg2dFilterBlitType type, PerfFilter& filter) {
    switch (type) {
        case FILTER_BLIT_NEAREST: filter = PerfFilter::Nearest; return true;
        case FILTER_BLIT_BILINEAR: filter = PerfFilter::Bilinear; return true;
        case FILTER_BLIT_BICUBIC: filter = PerfFilter::Cubic; return true;
        default: return false;
    }
}

// Whether the rows a perf blit writes share a byte with each other or with
// the source's planes (the kernels do not order one work item's read or
// write against another's); logs which planes and rows meet.
bool planesOverlap(const ztg2dSurfaceBase& src, const ztg2dSurfaceBase& dest, PerfFamily family, uint64_t dw,
                   uint64_t dh) {
    const uint64_t w = static_cast<uint32_t>(src.width()), h = static_cast<uint32_t>(src.height());
    StridedRegion s[3], d[3];
    for (int p = 0; p < 3; ++p) {
        const uint64_t stride = static_cast<uint32_t>(src.stride(p));
        s[p] = p == 0 ? stridedRegion(src.buffer(0), stride, w, h)
                      : stridedRegion(src.buffer(p), stride, (w + 1) >> 1, (h + 1) >> 1);
    }
    const int written = family == PerfFamily::RGBA8 ? 1 : 3;
    for (int p = 0; p < written; ++p) {
        const uint64_t stride = static_cast<uint32_t>(dest.stride(p));
        // The RGB outputs are packed: rows without padding.
        if (family == PerfFamily::RGBA8)
            d[p] = stridedRegion(dest.buffer(0), 4 * dw, 4 * dw, dh);
        else if (family == PerfFamily::RGB8P)
            d[p] = stridedRegion(dest.buffer(p), dw, dw, dh);
        else
            d[p] = p == 0 ? stridedRegion(dest.buffer(0), stride, dw, dh)
                          : stridedRegion(dest.buffer(p), stride, (dw + 1) >> 1, (dh + 1) >> 1);
    }
    return planesShareBytes(s, 3, d, written);
}

// A non-empty rectangle that lies inside a width x height surface.
bool insideSurface(const ztg2dRectangle& r, int32_t width, int32_t height) {
    return !imgutils::RectangleEmpty(r) && r.leftTop.x >= 0 && r.leftTop.y >= 0 && r.rightDown.x < width &&
           r.rightDown.y < height;
}

}  // namespace

ztError_t perfBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) {
    if (dest == nullptr || pParamDesc == nullptr) return ztErrorInvalidValue;
    // Only the size of the intersection counts: the output starts at the
    // first byte of the destination planes wherever the rectangle lies.
    const ztg2dRectangle dr = imgutils::merge_rectangle(pParamDesc->dstRectangle, pParamDesc->dstSubRectangle);
    if (imgutils::RectangleEmpty(dr)) {
        imgutils::LogDisjointRegion(pParamDesc->dstRectangle, pParamDesc->dstSubRectangle);
        return ztErrorInvalidValue;
    }

    PerfFamily family;
    PerfFilter filter;
    if (src.format() != ztg2dFormatI420 || !familyOf(dest->format(), family) ||
        !filterOf(pParamDesc->filterType, filter))
        return ztSuccess;

    // The kernels write dw x dh pixels packed from the start of the
    // destination and run one work item per destination pixel: the
    // rectangle must fit the destination surface.
    const int64_t dw = rectWidth<int64_t>(dr);
    const int64_t dh = rectHeight<int64_t>(dr);
    if (dw > dest->width() || dh > dest->height()) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "destination rectangle of %lldx%lld is larger than the %dx%d destination\n",
                   static_cast<long long>(dw), static_cast<long long>(dh), dest->width(), dest->height());
        return ztErrorInvalidValue;
    }
    // Taps stay inside the source rectangle (nearest, bilinear) or inside
    // the source surface (bicubic, which needs 4 x 4 pixels).
    const ztg2dRectangle& sr = pParamDesc->srcRectangle;
    if (!insideSurface(sr, src.width(), src.height())) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "source rectangle (%d,%d)-(%d,%d) is empty or not inside the %dx%d source\n", sr.leftTop.x,
                   sr.leftTop.y, sr.rightDown.x, sr.rightDown.y, src.width(), src.height());
        return ztErrorInvalidValue;
    }
    if (filter == PerfFilter::Cubic && (src.width() < 4 || src.height() < 4)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "source of %dx%d is smaller than the 4x4 the bicubic filter needs\n",
                   src.width(), src.height());
        return ztErrorInvalidValue;
    }
    // No blit in place: work items read and write without order.
    if (planesOverlap(src, *dest, family, static_cast<uint64_t>(dw), static_cast<uint64_t>(dh)))
        return ztErrorInvalidValue;

    PerfLaunch a{};
    for (int p = 0; p < 3; ++p) {
        a.src[p] = static_cast<const uint8_t*>(src.buffer(p));
        a.srcStride[p] = static_cast<uint32_t>(src.stride(p));
        a.dst[p] = static_cast<uint8_t*>(dest->buffer(p));
        a.dstStride[p] = static_cast<uint32_t>(dest->stride(p));
    }
    a.width = static_cast<uint32_t>(src.width());
    a.height = static_cast<uint32_t>(src.height());
    a.dstFormat = dest->format();
    a.sr = sr;
    a.dr = dr;
    const uint32_t n = static_cast<uint32_t>(dest->width()) * static_cast<uint32_t>(dest->height());
    return launchPerfBlit(family, filter, n, a, src.stream());
}

}  // namespace ztg2d
