// Implementations behind the exported functions: surfaces, their attributes
// and the surface operations. Each operation sets the caller's stream on the
// surface whose class does the work (the source of a two-surface
// operation), runs the operation, waits when the call is synchronous and
// returns the operation's status. Null handles, null records and surfaces
// without usable memory are refused before anything is queued, each with one
// warn line naming the call and what was null.
#include <cstdint>

#include "zt_device.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

void initImpl() {}

namespace {

using imgutils::SurfaceRole;

// Refuses a call one of whose pointer arguments is null, with its line.
ztError_t refuseNull(const char* call, const char* argument) {
    ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: %s is null\n", call, argument);
    return ztErrorInvalidParameter;
}

// The argument names of the null refusals.
const char* const kSurfaceHandle = "the surface handle";
const char* const kDestinationHandle = "the destination surface handle";
const char* const kSourceHandle = "the source surface handle";
const char* const kRecord = "the parameter record";

// ztSuccess when the (non-null) handle names a surface an operation may use
// in this role; a refused surface is logged once, by AdmitSurface.
ztError_t admit(const ztg2dSurfaceBase* surface, SurfaceRole role) { return imgutils::AdmitSurface(*surface, role); }

// Stands for the record of an operation that takes none (rotation,
// transposition, text).
const char kRecordNotNeededTag = 0;
const void* const kRecordNotNeeded = &kRecordNotNeededTag;

enum class Wait { Stream, Device };

ztError_t finish(ztError_t status, ztStream_t stream, bool isAsync, Wait wait) {
    if (!isAsync) {
        if (wait == Wait::Stream) {
            ztStreamSynchronize(stream);
        } else {
            ztDeviceSynchronize();
        }
    }
    return status;
}

// An operation on one surface with the caller's parameter record: a null
// handle or record is refused before the surface is looked at, so every
// operation, built or not, refuses them alike. The surface is the one the
// operation writes.
template <typename Op>
ztError_t onSurface(const char* call, ztg2dSurfaceBase* surface, const void* record, ztStream_t stream, bool isAsync,
                    Wait wait, Op op) {
    if (surface == nullptr) return refuseNull(call, kSurfaceHandle);
    if (record == nullptr) return refuseNull(call, kRecord);
    const ztError_t admitted = admit(surface, SurfaceRole::Destination);
    if (admitted != ztSuccess) return admitted;
    surface->setStream(stream);
    return finish(op(surface), stream, isAsync, wait);
}

// An operation invoked on the source with the destination as argument; only
// the source takes the caller's stream. Null handles and records are
// refused first, as for onSurface.
template <typename Op>
ztError_t onSource(const char* call, ztg2dSurfaceBase* dst, ztg2dSurfaceBase* src, const void* record,
                   ztStream_t stream, bool isAsync, Op op) {
    if (dst == nullptr) return refuseNull(call, kDestinationHandle);
    if (src == nullptr) return refuseNull(call, kSourceHandle);
    if (record == nullptr) return refuseNull(call, kRecord);
    ztError_t admitted = admit(dst, SurfaceRole::Destination);
    if (admitted == ztSuccess) admitted = admit(src, SurfaceRole::Source);
    if (admitted != ztSuccess) return admitted;
    src->setStream(stream);
    return finish(op(src), stream, isAsync, Wait::Device);
}

// x, y, width, height to inclusive corners; the sums wrap as unsigned.
ztg2dRectangle corners(const ztg2dRect& r) {
    ztg2dRectangle out{};
    out.leftTop.x = r.x;
    out.leftTop.y = r.y;
    out.rightDown.x = static_cast<int32_t>(static_cast<uint32_t>(r.x) + static_cast<uint32_t>(r.width) - 1u);
    out.rightDown.y = static_cast<int32_t>(static_cast<uint32_t>(r.y) + static_cast<uint32_t>(r.height) - 1u);
    return out;
}

// Runs a plain blit (rectangles converted by convert) as a filter blit: the
// destination rectangle is also the sub-rectangle and the filter is the
// nearest.
template <typename Record, typename Convert>
ztError_t plainBlit(ztg2dSurfaceBase* src, ztg2dSurfaceBase* dst, const Record* p, Convert convert) {
    ztg2dSurfFilterBlitParamDesc rec{};
    rec.dstRectangle = convert(p->dstRectangle);
    rec.dstSubRectangle = rec.dstRectangle;
    rec.srcRectangle = convert(p->srcRectangle);
    rec.blend = p->blend;
    rec.rotation = p->rotation;
    rec.filterType = FILTER_BLIT_NEAREST;
    rec.colorstd = p->colorstd;
    return src->blit(dst, &rec);
}

ztg2dRectangle same(const ztg2dRectangle& r) { return r; }

}  // namespace

ztError_t ztSurfaceCreateImpl(ztg2dSurface_t* pSurfObject, const ztg2dSurfResourceDesc* pResDesc) {
    if (pSurfObject == nullptr) return refuseNull("ztSurfaceCreate", "the pointer to the surface handle");
    if (pResDesc == nullptr) return refuseNull("ztSurfaceCreate", "the resource description");
    *pSurfObject = generateSurface(pResDesc);
    return ztSuccess;
}

ztError_t ztSurfaceDestroyImpl(ztg2dSurface_t pSurfObject) {
    delete pSurfObject;
    return ztSuccess;
}

ztError_t ztSurfaceGetAttrImpl(ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc* pResDesc) {
    if (surfaceObject == nullptr) return refuseNull("ztSurfaceGetAttr", kSurfaceHandle);
    if (pResDesc == nullptr) return refuseNull("ztSurfaceGetAttr", "the resource description");
    return surfaceObject->getAttribute(pResDesc);
}

ztError_t ztSurfaceDrawLineImpl(ztg2dSurface_t obj, ztg2dSurfLineParamDesc* pLineDesc, ztStream_t stream,
                                bool isAsync) {
    return onSurface("ztSurfaceDrawLine", obj, pLineDesc, stream, isAsync, Wait::Stream,
                     [&](ztg2dSurfaceBase* s) { return s->drawLine(pLineDesc); });
}

ztError_t ztSurfaceDrawBoxImpl(ztg2dSurface_t obj, ztg2dSurfBoxParamDesc* pLineDesc, ztStream_t stream,
                               bool isAsync) {
    return onSurface("ztSurfaceDrawBox", obj, pLineDesc, stream, isAsync, Wait::Stream,
                     [&](ztg2dSurfaceBase* s) { return s->drawBox(pLineDesc); });
}

ztError_t ztSurfaceFillImpl(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc, ztStream_t stream,
                            bool isAsync) {
    return onSurface("ztSurfaceFill", surfaceObject, pParamDesc, stream, isAsync, Wait::Device,
                     [&](ztg2dSurfaceBase* s) { return s->fill(pParamDesc); });
}

ztError_t ztSurfaceDrawTextImpl(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                                uint32_t font_size, ztStream_t stream, bool isAsync) {
    return onSurface("ztSurfaceDrawText", src, kRecordNotNeeded, stream, isAsync, Wait::Device,
                     [&](ztg2dSurfaceBase* s) { return s->drawText(font_path, start, text, c, font_size); });
}

ztError_t ztSurfaceBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                            ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceBlit", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return plainBlit(s, dstsurfaceObject, pParamDesc, same); });
}

ztError_t ztSurfaceBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceBlitROI", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return plainBlit(s, dstsurfaceObject, pParamDesc, corners); });
}

ztError_t ztSurfaceFilterBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                     ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceFilterBlitROI", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) {
                        ztg2dSurfFilterBlitParamDesc rec{};
                        rec.dstRectangle = corners(pParamDesc->dstRectangle);
                        rec.dstSubRectangle = corners(pParamDesc->dstSubRectangle);
                        rec.srcRectangle = corners(pParamDesc->srcRectangle);
                        rec.blend = pParamDesc->blend;
                        rec.rotation = pParamDesc->rotation;
                        rec.filterType = pParamDesc->filterType;
                        rec.colorstd = pParamDesc->colorstd;
                        return s->blit(dstsurfaceObject, &rec);
                    });
}

ztError_t ztSurfaceFilterBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                  ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceFilterBlit", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->blit(dstsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceFilterBlitPerfImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                      ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceFilterBlitPerf", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->blitperf(dstsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceFilterBlitNormalizeImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                           ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean, float* std,
                                           ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceFilterBlitNormalize", dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->blitAndNormalize(dstsurfaceObject, pParamDesc, mean, std); });
}

ztError_t ztSurfaceOverlayImpl(ztg2dSurface_t destsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceOverlay", destsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->overlay(destsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceRotateImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject, ztg2dRotation rot,
                              ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceRotate", destSurfaceObject, srcSurfaceObject, kRecordNotNeeded, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->rotate(destSurfaceObject, rot); });
}

ztError_t ztSurfaceTransposeImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                 ztStream_t stream, bool isAsync) {
    return onSource("ztSurfaceTranspose", destSurfaceObject, srcSurfaceObject, kRecordNotNeeded, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->transpose(destSurfaceObject); });
}

ztError_t ztSurfaceMultiSourceBlitImpl(ztg2dSurface_t dstsurfaceObject,
                                       ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream,
                                       bool isAsync) {
    const char* const call = "ztSurfaceMultiSourceBlit";
    if (dstsurfaceObject == nullptr) return refuseNull(call, kDestinationHandle);
    if (pParamDesc == nullptr) return refuseNull(call, kRecord);
    const ztError_t admitted = admit(dstsurfaceObject, SurfaceRole::Destination);
    if (admitted != ztSuccess) return admitted;
    // Entries are composed in increasing index order on the one stream; a
    // refused or failing entry does not stop the others, and the first
    // failure is what the caller gets.
    const uint32_t mask = pParamDesc->blitMask;
    ztError_t first = ztSuccess;
    for (uint32_t i = 0; i < 32; ++i) {
        if ((mask & (uint32_t{1} << i)) == 0) continue;
        ztg2dMultiSourceParamDesc& entry = pParamDesc->multiSourceArgs[i];
        ztg2dSurfaceBase* source = entry.source;
        ztError_t status = ztErrorInvalidParameter;
        if (source == nullptr)
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: the source surface handle of entry %u is null\n", call, i);
        else
            status = admit(source, SurfaceRole::Source);
        if (status == ztSuccess) {
            source->setStream(stream);
            status = source->blit(dstsurfaceObject, &entry.filterArgs);
        }
        if (first == ztSuccess) first = status;
    }
    return finish(first, stream, isAsync, Wait::Device);
}

}  // namespace ztg2d
