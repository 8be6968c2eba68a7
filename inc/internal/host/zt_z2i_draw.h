// Host side of the fill, line and box operations: the corrected request they
// share, the stream-ordered staging of a box array, the base class's fill,
// line and box with the launches of their kernels, and the declaration of the
// specialised classes' fill, line and box (written once over the class
// format in host/zt_z2i_draw_specialised.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ztruntime.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"
#include "device/zt_z2i_pixel.h"
#include "host/zt_z2i_log.h"

class ztg2dSurfaceBase;

namespace ztg2d {

// A fill, line or box request after the common parameter check.
struct DrawTarget {
    ztg2dRectangle rect;   // corrected rectangle (fill) or clip (line, box)
    ztg2dBlend blend;      // corrected blend
    ztg2dColor64 color;    // colour widened to 16 bits per channel
    channelDescription src;
    uint32_t width, height;  // extent of rect; 0 when rect is empty
    // Nothing may be drawn: rect lies outside the surface or has reversed
    // corners.
    bool empty;
};

// Corrects clip and blend against the surface (warnings logged) and widens
// the colour. A non-zero status ends the operation. The surface is one the
// implementation layer has admitted (imgutils::AdmitSurface).
ztError_t prepareDraw(const ztg2dSurfaceBase& surface, ztg2dRectangle clip, ztg2dBlend blend, ztg2dColor color,
                      DrawTarget& out);

// The runtime calls that stage a box array; tests replace them.
struct BoxStagingCalls {
    ztError_t (*alloc)(void**, size_t, ztStream_t) = ztMallocAsync;
    ztError_t (*copy)(void*, const void*, size_t, ztMemcpyKind, ztStream_t) = ztMemcpyAsync;
    ztError_t (*release)(void*, ztStream_t) = ztFreeAsync;
};

// Copies `num` boxes into a device buffer and calls launch(buffer), all in
// stream order on `stream`, then queues the buffer's release and returns the
// launch's status when it failed, the release's otherwise. A failed
// allocation is returned before anything else happens; a failed copy
// releases the buffer and returns the copy's status without calling launch,
// so nothing is drawn from an unfilled buffer.
template <typename Launch>
ztError_t withStagedBoxes(const ztg2dRectangle* boxes, uint32_t num, ztStream_t stream, const Launch& launch,
                          const BoxStagingCalls& calls = BoxStagingCalls{}) {
    const size_t bytes = static_cast<size_t>(num) * sizeof(ztg2dRectangle);
    void* buffer = nullptr;
    const ztError_t allocated = logRuntimeFailure(calls.alloc(&buffer, bytes, stream), "allocation of the box array");
    if (allocated != ztSuccess) return allocated;
    const ztError_t copied =
        logRuntimeFailure(calls.copy(buffer, boxes, bytes, ztMemcpyHostToDevice, stream), "copy of the box array");
    if (copied != ztSuccess) {
        calls.release(buffer, stream);
        return copied;
    }
    // A failed launch has logged its line; the release's status is then
    // dropped, and logged only when it is the one returned.
    const ztError_t launched = launch(static_cast<ztg2dRectangle*>(buffer));
    const ztError_t released = calls.release(buffer, stream);
    if (launched != ztSuccess) return launched;
    return logRuntimeFailure(released, "release of the box array");
}

// Checks of a box request before anything is staged: null record, thickness
// 0, a null array of boxes.
ztError_t checkBoxRequest(const ztg2dSurfBoxParamDesc* pBoxDesc);

// A fill request: refused without a record (ztErrorInvalidParameter);
// otherwise calls launch(target) with the corrected rectangle and returns its
// status.
template <typename Launch>
ztError_t fillWith(const ztg2dSurfaceBase& surface, const ztg2dSurfFillParamDesc* pParamDesc, const Launch& launch) {
    if (pParamDesc == nullptr) return ztErrorInvalidParameter;
    DrawTarget d;
    const ztError_t status = prepareDraw(surface, pParamDesc->dstRectangle, pParamDesc->blend, pParamDesc->color, d);
    if (status != ztSuccess) return status;
    return launch(d);
}

// A line request: refused without a record (ztErrorInvalidParameter) and,
// when refuseThin is set, with thickness 0 (ztErrorInvalidValue); nothing is
// drawn for a start equal to the end or an empty target. Otherwise calls
// launch(target) and returns its status.
template <typename Launch>
ztError_t drawLineWith(const ztg2dSurfaceBase& surface, const ztg2dSurfLineParamDesc* pLineDesc, bool refuseThin,
                       const Launch& launch) {
    if (pLineDesc == nullptr) return ztErrorInvalidParameter;
    if (pLineDesc->start.x == pLineDesc->end.x && pLineDesc->start.y == pLineDesc->end.y) return ztSuccess;
    if (refuseThin && pLineDesc->lineThickness == 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "line lineThickness is 0; a line is at least 1 pixel thick\n");
        return ztErrorInvalidValue;
    }
    DrawTarget d;
    const ztError_t status = prepareDraw(surface, pLineDesc->clipRectangle, pLineDesc->blend, pLineDesc->color, d);
    if (status != ztSuccess) return status;
    return launch(d);
}

// A box request: checked, then the boxes are staged on the surface's stream
// around launch(target, device boxes); returns the status of the staging or,
// when it failed, of the launch.
template <typename Launch>
ztError_t drawBoxesWith(const ztg2dSurfaceBase& surface, ztStream_t stream, const ztg2dSurfBoxParamDesc* pBoxDesc,
                        const Launch& launch) {
    const ztError_t refused = checkBoxRequest(pBoxDesc);
    if (refused != ztSuccess) return refused;
    DrawTarget d;
    const ztError_t status = prepareDraw(surface, pBoxDesc->clipRectangle, pBoxDesc->blend, pBoxDesc->color, d);
    if (status != ztSuccess) return status;
    return withStagedBoxes(pBoxDesc->pBoxRectangle, pBoxDesc->boxNum, stream,
                           [&](ztg2dRectangle* boxes) { return launch(d, boxes); });
}

// The base class's fill, line and box: one work item per chroma block of the
// rectangle (fill) or clip (line, box), with the kernel of the format's
// chroma layout.
ztError_t fillGeneric(ztg2dSurfaceBase& surface, ztg2dSurfFillParamDesc* pParamDesc);
ztError_t drawLineGeneric(ztg2dSurfaceBase& surface, ztg2dSurfLineParamDesc* pLineDesc);
ztError_t drawBoxGeneric(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc);

// Fill, line and box of the classes specialised on format Format (0, 36 or
// 37), with the template kernels of that format.
template <int Format>
struct SpecialisedDraw {
    static ztError_t fill(ztg2dSurfaceBase& surface, ztg2dSurfFillParamDesc* pParamDesc);
    static ztError_t drawLine(ztg2dSurfaceBase& surface, ztg2dSurfLineParamDesc* pLineDesc);
    static ztError_t drawBox(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc);
};

// Queue the line or box kernel of `layout` for `size` work items; return the
// runtime's status of the launch.
ztError_t launchDrawLine(pixel::Layout layout, uint32_t size, ztStream_t stream, const channelDescription_st& src,
                         ztg2dPoint_st start, ztg2dPoint_st end, const ztg2dRectangle_st& clip,
                         ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t thick, uint32_t clipwidth);
ztError_t launchDrawBox(pixel::Layout layout, uint32_t size, ztStream_t stream, const channelDescription_st& src,
                        const ztg2dRectangle_st& clip, ztg2dRectangle_st* rectangle, uint32_t num, uint32_t thick,
                        ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth);

}  // namespace ztg2d
