// Host side of the base class's line and box drawing, and what the fill, line
// and box operations of every class share.
#include "host/zt_z2i_draw.h"

#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "device/zt_z2i_draw.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

ztError_t prepareDraw(const ztg2dSurfaceBase& surface, ztg2dRectangle clip, ztg2dBlend blend, ztg2dColor color,
                      DrawTarget& out) {
    const ztError_t status = imgutils::CommonParameterCheck(&clip, &blend, surface.width(), surface.height());
    if (status != ztSuccess) return status;
    out.rect = clip;
    out.blend = blend;
    out.color = widenColour(color);
    out.src = surface.getChannel();
    out.empty = imgutils::RectangleEmpty(clip) || !imgutils::SurfaceUsable(surface);
    // Unsigned differences: the check has clamped both corners into the
    // surface, so a non-empty rectangle's extent fits.
    out.width = out.empty ? 0u : rectWidth<uint32_t>(clip);
    out.height = out.empty ? 0u : rectHeight<uint32_t>(clip);
    return ztSuccess;
}

ztError_t checkBoxRequest(const ztg2dSurfBoxParamDesc* pBoxDesc) {
    if (pBoxDesc == nullptr) return ztErrorInvalidParameter;
    if (pBoxDesc->lineThickness == 0) return ztErrorInvalidValue;
    if (pBoxDesc->pBoxRectangle == nullptr && pBoxDesc->boxNum > 0) return ztErrorInvalidParameter;
    return ztSuccess;
}

namespace {

// The block layout of the surface's format, or false after the info message
// for the formats the generic kernels do not write.
bool genericLayout(const ztg2dSurfaceBase& surface, pixel::Layout& layout) {
    if (blockLayoutFor(surface.format(), layout)) return true;
    ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support image format\n");
    return false;
}

}  // namespace

// The line is the set of blocks of the clip whose origin lies within the
// thickness of the segment.
ztError_t drawLineGeneric(ztg2dSurfaceBase& surface, ztg2dSurfLineParamDesc* pLineDesc) {
    return drawLineWith(surface, pLineDesc, true, [&](const DrawTarget& d) {
        pixel::Layout layout;
        if (!genericLayout(surface, layout) || d.empty) return ztSuccess;
        return launchDrawLine(layout, imgutils::AdjustBlock(d.width, d.height, surface.format()), surface.stream(),
                              d.src, pLineDesc->start, pLineDesc->end, d.rect, d.color, d.blend,
                              pLineDesc->lineThickness, blocksPerRow(layout, d.width));
    });
}

// Every block of the clip is tested against every box, in array order.
ztError_t drawBoxGeneric(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc) {
    return drawBoxesWith(surface, surface.stream(), pBoxDesc, [&](const DrawTarget& d, ztg2dRectangle* boxes) {
        pixel::Layout layout;
        if (!genericLayout(surface, layout) || d.empty) return ztSuccess;
        return launchDrawBox(layout, imgutils::AdjustBlock(d.width, d.height, surface.format()), surface.stream(),
                             d.src, d.rect, boxes, pBoxDesc->boxNum, pBoxDesc->lineThickness, d.color, d.blend,
                             blocksPerRow(layout, d.width));
    });
}

}  // namespace ztg2d
