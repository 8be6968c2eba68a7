// Host side of the base class's fill, line and box, and what the fill, line
// and box operations of every class share.
#include "host/zt_z2i_draw.h"

#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_fill.h"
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
    out.empty = imgutils::RectangleEmpty(clip);
    // Unsigned differences: the check has clamped both corners into the
    // surface, so a non-empty rectangle's extent fits.
    out.width = out.empty ? 0u : rectWidth<uint32_t>(clip);
    out.height = out.empty ? 0u : rectHeight<uint32_t>(clip);
    return ztSuccess;
}

ztError_t checkBoxRequest(const ztg2dSurfBoxParamDesc* pBoxDesc) {
    if (pBoxDesc == nullptr) return ztErrorInvalidParameter;
    if (pBoxDesc->lineThickness == 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "box lineThickness is 0; an edge is at least 1 pixel thick\n");
        return ztErrorInvalidValue;
    }
    if (pBoxDesc->pBoxRectangle == nullptr && pBoxDesc->boxNum > 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "box array pBoxRectangle is null but boxNum is %u\n", pBoxDesc->boxNum);
        return ztErrorInvalidParameter;
    }
    return ztSuccess;
}

namespace {

// Calls launch(layout, work items, blocks per row) for the generic kernels
// of the surface's chroma layout over the target's blocks. Nothing is
// launched for an empty target, nor for a format those kernels do not write
// (after the info message).
template <typename Launch>
ztError_t launchGeneric(const ztg2dSurfaceBase& surface, const DrawTarget& d, const Launch& launch) {
    pixel::Layout layout;
    if (!blockLayoutFor(surface.format(), layout)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support image format\n");
        return ztSuccess;
    }
    if (d.empty) return ztSuccess;
    return launch(layout, imgutils::AdjustBlock(d.width, d.height, surface.format()), blocksPerRow(layout, d.width));
}

}  // namespace

// Every block of the rectangle is painted once.
ztError_t fillGeneric(ztg2dSurfaceBase& surface, ztg2dSurfFillParamDesc* pParamDesc) {
    return fillWith(surface, pParamDesc, [&](const DrawTarget& d) {
        return launchGeneric(surface, d, [&](pixel::Layout layout, uint32_t n, uint32_t perRow) {
            return launchFill(layout, n, surface.stream(), d.src, d.rect, d.color, d.blend, perRow);
        });
    });
}

// The line is the set of blocks of the clip whose origin lies within the
// thickness of the segment.
ztError_t drawLineGeneric(ztg2dSurfaceBase& surface, ztg2dSurfLineParamDesc* pLineDesc) {
    return drawLineWith(surface, pLineDesc, true, [&](const DrawTarget& d) {
        return launchGeneric(surface, d, [&](pixel::Layout layout, uint32_t n, uint32_t perRow) {
            return launchDrawLine(layout, n, surface.stream(), d.src, pLineDesc->start, pLineDesc->end, d.rect,
                                  d.color, d.blend, pLineDesc->lineThickness, perRow);
        });
    });
}

// Every block of the clip is tested against every box, in array order.
ztError_t drawBoxGeneric(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc) {
    return drawBoxesWith(surface, surface.stream(), pBoxDesc, [&](const DrawTarget& d, ztg2dRectangle* boxes) {
        return launchGeneric(surface, d, [&](pixel::Layout layout, uint32_t n, uint32_t perRow) {
            return launchDrawBox(layout, n, surface.stream(), d.src, d.rect, boxes, pBoxDesc->boxNum,
                                 pBoxDesc->lineThickness, d.color, d.blend, perRow);
        });
    });
}

}  // namespace ztg2d
