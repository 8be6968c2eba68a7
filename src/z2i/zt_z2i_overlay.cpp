// Host side of the overlay: the checks and clipping every overlay shares, the
// base class's choice among its four kernels, and the overlay of the NV12,
// RGBA8888 and I420 classes through their compiled instances.
#include "host/zt_z2i_overlay.h"

#include <algorithm>
#include <cstdint>

#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_blit.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_overlay_specialised.h"
#include "host/zt_z2i_launch.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

ztError_t overlayRegion(const ztg2dSurfaceBase& src, const ztg2dSurfaceBase* dest,
                        const ztg2dSurfOverlayParamDesc* pParamDesc, OverlayRegion& region, bool& draw) {
    draw = false;
    if (dest == nullptr || pParamDesc == nullptr) return ztErrorInvalidParameter;
    const ztg2dRectangle& D = pParamDesc->dstRectangle;
    const ztg2dRectangle& S = pParamDesc->srcRectangle;
    // Extents as the caller's 32-bit values give them (modulo 2^32).
    if (rectWidth<uint32_t>(D) != rectWidth<uint32_t>(S) || rectHeight<uint32_t>(D) != rectHeight<uint32_t>(S))
        return ztSuccess;

    const ztg2dRectangle dstSurface{{0, 0}, {dest->width() - 1, dest->height() - 1}};
    ztg2dRectangle dr = imgutils::merge_rectangle(D, dstSurface);
    if (imgutils::RectangleEmpty(dr)) return ztSuccess;

    // The source rectangle follows the destination's clipping, then is cut
    // to the source surface; each cut moves the matching destination edge.
    const int64_t ox = int64_t{S.leftTop.x} - D.leftTop.x, oy = int64_t{S.leftTop.y} - D.leftTop.y;
    const int64_t sx0 = dr.leftTop.x + ox, sy0 = dr.leftTop.y + oy;
    const int64_t sx1 = dr.rightDown.x + ox, sy1 = dr.rightDown.y + oy;
    const int64_t cx0 = std::max<int64_t>(sx0, 0), cy0 = std::max<int64_t>(sy0, 0);
    const int64_t cx1 = std::min<int64_t>(sx1, int64_t{src.width()} - 1);
    const int64_t cy1 = std::min<int64_t>(sy1, int64_t{src.height()} - 1);
    if (cx0 > cx1 || cy0 > cy1) return ztSuccess;
    dr.leftTop.x = static_cast<int32_t>(dr.leftTop.x + (cx0 - sx0));
    dr.leftTop.y = static_cast<int32_t>(dr.leftTop.y + (cy0 - sy0));
    dr.rightDown.x = static_cast<int32_t>(dr.rightDown.x - (sx1 - cx1));
    dr.rightDown.y = static_cast<int32_t>(dr.rightDown.y - (sy1 - cy1));

    region.dr = dr;
    region.sr = ztg2dRectangle{{static_cast<int32_t>(cx0), static_cast<int32_t>(cy0)},
                               {static_cast<int32_t>(cx1), static_cast<int32_t>(cy1)}};
    region.w = rectWidth<uint32_t>(region.sr);
    region.h = rectHeight<uint32_t>(region.sr);
    draw = true;
    return ztSuccess;
}

ztError_t baseOverlay(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) {
    OverlayRegion r;
    bool draw;
    const ztError_t status = overlayRegion(src, dest, pParamDesc, r, draw);
    if (status != ztSuccess || !draw) return status;

    const BaseOverlayKind kind = baseOverlayKind(dest->format());
    if (!baseOverlayReads(kind, src.format())) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support image format\n");
        return ztSuccess;
    }
    const uint32_t n = imgutils::AdjustBlock(r.w, r.h, dest->format());
    if (n == 0) return ztSuccess;
    // Work items per row: pixels for RGB and 4:4:0, pairs for 4:2:2 and 4:2:0.
    const uint32_t perRow = kind == BaseOverlayKind::RGB || kind == BaseOverlayKind::YUV440 ? r.w : r.w >> 1;
    // Factor selectors beyond the tables (either 4-bit field above 3) blend
    // as None.
    const uint32_t b = static_cast<uint32_t>(pParamDesc->blend);
    const ztg2dBlend blend = (b & ~0x33u) == 0 ? pParamDesc->blend : ztg2dBlendNone;
    // A source sharing memory with the destination is read from a copy.
    channelDescription source = src.getChannel();
    const SourceSnapshot snapshot(source, dest->getChannel(), src.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    return launchBaseOverlay(kind, src.stream(), source, dest->getChannel(), perRow, n, blend, r.dr, r.sr);
}

template <int SRC>
ztError_t classOverlay(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) {
    OverlayRegion r;
    bool draw;
    const ztError_t status = overlayRegion(src, dest, pParamDesc, r, draw);
    if (status != ztSuccess || !draw) return status;
    const uint32_t n = imgutils::AdjustBlock(r.w, r.h, dest->format());
    const OverlayTemplateHandle launch = ChooseDstFormatOverlay<SRC>(dest->format(), pParamDesc->blend);
    if (n == 0) return ztSuccess;
    channelDescription source = src.getChannel();
    const SourceSnapshot snapshot(source, dest->getChannel(), src.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    return launch(gridFor(n), blockFor(), src.stream(), source, dest->getChannel(), r.w, n, r.sr, r.dr);
}

#define ZT_CLASS_OVERLAY_INSTANCE(N) \
    template ztError_t classOverlay<ztg2dFormat##N>(ztg2dSurfaceBase&, ztg2dSurfaceBase*, ztg2dSurfOverlayParamDesc*);
ZT_AXIS_CLASS_FORMATS(ZT_CLASS_OVERLAY_INSTANCE)
#undef ZT_CLASS_OVERLAY_INSTANCE

}  // namespace ztg2d

#define ZT_OVERLAY_SELECTOR_INSTANCE(N) \
    template ztg2d::OverlayTemplateHandle ChooseDstFormatOverlay<ztg2dFormat##N>(ztg2dFormat, ztg2dBlend);
ZT_AXIS_CLASS_FORMATS(ZT_OVERLAY_SELECTOR_INSTANCE)
#undef ZT_OVERLAY_SELECTOR_INSTANCE
