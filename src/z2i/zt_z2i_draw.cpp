// Host side of the base class's line and box drawing, and what the fill, line
// and box operations of every class share.
#include "zt_z2i_draw.h"

#include "zt_z2i_class.h"
#include "zt_z2i_functions_internal.h"
#include "zt_z2i_kernel_draw.h"
#include "zt_z2i_log.h"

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
    out.width = out.empty ? 0u : static_cast<uint32_t>(clip.rightDown.x) - static_cast<uint32_t>(clip.leftTop.x) + 1u;
    out.height = out.empty ? 0u : static_cast<uint32_t>(clip.rightDown.y) - static_cast<uint32_t>(clip.leftTop.y) + 1u;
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
    if (pLineDesc == nullptr) return ztErrorInvalidParameter;
    if (pLineDesc->start.x == pLineDesc->end.x && pLineDesc->start.y == pLineDesc->end.y) return ztSuccess;
    if (pLineDesc->lineThickness == 0) return ztErrorInvalidValue;
    DrawTarget d;
    const ztError_t status = prepareDraw(surface, pLineDesc->clipRectangle, pLineDesc->blend, pLineDesc->color, d);
    if (status != ztSuccess) return status;
    pixel::Layout layout;
    if (!genericLayout(surface, layout) || d.empty) return ztSuccess;
    const uint32_t size = imgutils::AdjustBlock(d.width, d.height, surface.format());
    launchDrawLine(layout, size, surface.stream(), d.src, pLineDesc->start, pLineDesc->end, d.rect, d.color, d.blend,
                   pLineDesc->lineThickness, clipWidthFor(layout, d.width));
    return ztSuccess;
}

// Every block of the clip is tested against every box, in array order; the
// boxes are staged in a device buffer on the surface's stream.
ztError_t drawBoxGeneric(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc) {
    const ztError_t refused = checkBoxRequest(pBoxDesc);
    if (refused != ztSuccess) return refused;
    DrawTarget d;
    const ztError_t status = prepareDraw(surface, pBoxDesc->clipRectangle, pBoxDesc->blend, pBoxDesc->color, d);
    if (status != ztSuccess) return status;
    const uint32_t num = pBoxDesc->boxNum;
    return withStagedBoxes(pBoxDesc->pBoxRectangle, num, surface.stream(), [&](ztg2dRectangle* boxes) {
        pixel::Layout layout;
        if (!genericLayout(surface, layout) || d.empty) return;
        const uint32_t size = imgutils::AdjustBlock(d.width, d.height, surface.format());
        launchDrawBox(layout, size, surface.stream(), d.src, d.rect, boxes, num, pBoxDesc->lineThickness, d.color,
                      d.blend, clipWidthFor(layout, d.width));
    });
}

}  // namespace ztg2d
