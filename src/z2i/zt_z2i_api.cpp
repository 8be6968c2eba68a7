// The exported functions: thin wrappers that run the once-initialisation
// where required and pass their arguments unchanged to the implementations.
#include <mutex>

#include "host/zt_z2i_functions_internal.h"

// ---- Once-initialisation and exported data ---------------------------------

// Never read; exported for binary compatibility.
ztg2dRecordList<int>* ztg2dRecordInit = nullptr;

namespace ztg2d {

// Forwards to std::call_once, so the initializer runs at most once per flag even when threads call
// concurrently: the others block until it returns, and if it throws, the flag stays unset and a
// later call runs it again.
void callOnce(std::once_flag& flag, void (*initializer)()) { std::call_once(flag, initializer); }

}  // namespace ztg2d

// Every wrapper that calls init() shares the one flag below, so whichever of them is called first
// runs ztg2d::initImpl, and all later calls from any thread skip it.
void init() {
    // A function-local static is constructed on first entry, and that construction is thread-safe,
    // so the flag needs no setup before the first exported call.
    static std::once_flag init_flag;
    // Once the flag is set, each call only checks it; initImpl's body is empty, so the first call
    // does no other work either.
    ztg2d::callOnce(init_flag, ztg2d::initImpl);
}

// ---- Lifecycle: size and alignment queries, global alpha -------------------

extern "C" {

// The width, height, format and tiling pass unchanged, the Impl writes the two outputs through
// size and align_size, and its status is returned as is.
ztError_t ztSurfaceCalculateBufferSize(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                       uint32_t* size, uint32_t* align_size) {
    init();
    return ztg2d::ztSurfaceCalculateBufferSizeImpl(width, height, format, tiling, size, align_size);
}

// The same pattern as the size query: the three alignment outputs are written by the Impl, and its
// status is the result.
ztError_t ztSurfaceGetAlign(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth, uint32_t* alignHeight,
                            uint32_t* alignStride) {
    init();
    return ztg2d::ztSurfaceGetAlignImpl(format, tiling, alignWidth, alignHeight, alignStride);
}

// Unlike the surface operation pairs, this takes no isAsync flag, so whether the call waits on the
// stream is left entirely to the Impl.
ztError_t ztSurfaceSetGlobalAlpha(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream) {
    init();
    return ztg2d::ztSurfaceSetGlobalAlphaImpl(pParamDesc, stream);
}

}  // extern "C"

// ---- end of lifecycle wrappers ----------------------------------------------

// ---- Plain-buffer transpose and mirror, tiled-to-linear conversion ---------
// No once-initialisation.

// A plain-buffer function and its Async twin over pixels stored as `Elem`.
#define ZT_PLAIN_BUFFER_WRAPPERS(Name, Elem, SelectorType, selector)                                             \
    extern "C" ztError_t Name(const Elem* pSrc, int32_t SrcStep, Elem* pDst, int32_t DstStep, ztg2dSize size,    \
                              SelectorType selector, ztStream_t stream) {                                         \
        return ztg2d::Name##Impl(pSrc, SrcStep, pDst, DstStep, size, selector, stream, false);                   \
    }                                                                                                             \
    extern "C" ztError_t Name##Async(const Elem* pSrc, int32_t SrcStep, Elem* pDst, int32_t DstStep,             \
                                     ztg2dSize size, SelectorType selector, ztStream_t stream) {                  \
        return ztg2d::Name##Impl(pSrc, SrcStep, pDst, DstStep, size, selector, stream, true);                    \
    }

// Each line expands to two extern "C" functions, for example ztSurfaceTranspose8uC1 and
// ztSurfaceTranspose8uC1Async, which both call ztSurfaceTranspose8uC1Impl and differ only in the
// final flag (false, then true). The C3 and C4 forms take uint8_t pointers like C1, so the channel
// count is carried only by the function name.
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceTranspose8uC1, uint8_t, ztg2dTransposeType, type)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceTranspose8uC3, uint8_t, ztg2dTransposeType, type)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceTranspose8uC4, uint8_t, ztg2dTransposeType, type)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceTranspose16uC1, uint16_t, ztg2dTransposeType, type)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceTranspose32uC1, uint32_t, ztg2dTransposeType, type)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceMirror8uC1, uint8_t, ztg2dAxisType, axis)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceMirror8uC3, uint8_t, ztg2dAxisType, axis)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceMirror8uC4, uint8_t, ztg2dAxisType, axis)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceMirror16uC1, uint16_t, ztg2dAxisType, axis)
ZT_PLAIN_BUFFER_WRAPPERS(ztSurfaceMirror32uC1, uint32_t, ztg2dAxisType, axis)

#undef ZT_PLAIN_BUFFER_WRAPPERS

extern "C" ztError_t ztSurfaceConvertFromTiled(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                               ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                               ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                               ztStream_t stream) {
    // Passing false marks the synchronous form; the Async function below forwards the same ten
    // arguments and differs only in passing true.
    return ztg2d::ztSurfaceConvertFromTiledImpl(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst, dstPadding,
                                                dstFormat, width, height, stream, false);
}

extern "C" ztError_t ztSurfaceConvertFromTiledAsync(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                                    ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                                    ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                                    ztStream_t stream) {
    // Neither tiled-conversion function calls init(), so a caller can reach this Impl before the
    // once-initialisation has run.
    return ztg2d::ztSurfaceConvertFromTiledImpl(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst, dstPadding,
                                                dstFormat, width, height, stream, true);
}

// ---- end of plain-buffer transforms and tiled conversion --------------------

// ---- Surfaces: creation, destruction, attributes and surface operations ----

#define ZT_Z2I_ONCE(name, params, ...) \
    ztError_t name params {            \
        init();                        \
        return ztg2d::name##Impl(__VA_ARGS__); \
    }

// A surface operation and its Async twin; both run the once-initialisation.
#define ZT_Z2I_OPERATION_PAIR(name, params, ...)           \
    ztError_t name params {                                \
        init();                                            \
        return ztg2d::name##Impl(__VA_ARGS__, false);      \
    }                                                      \
    ztError_t name##Async params {                         \
        init();                                            \
        return ztg2d::name##Impl(__VA_ARGS__, true);       \
    }

extern "C" {

// ZT_Z2I_ONCE gives each of these three a wrapper that runs init() and forwards to name##Impl.
// Create refuses a null handle pointer or a null description with ztErrorInvalidParameter and one
// warn line, and otherwise stores the result of generateSurface. Destroy deletes the handle and
// returns ztSuccess, so the handle must not be used after it. GetAttr refuses a null handle or a
// null description in the same way. The operation pairs below send null handles and records
// through onSurface or onSource, which refuse them before anything is queued.
ZT_Z2I_ONCE(ztSurfaceCreate, (ztg2dSurface_t * pSurfObject, const ztg2dSurfResourceDesc* pResDesc), pSurfObject,
            pResDesc)
ZT_Z2I_ONCE(ztSurfaceDestroy, (ztg2dSurface_t pSurfObject), pSurfObject)
ZT_Z2I_ONCE(ztSurfaceGetAttr, (ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc * pResDesc), surfaceObject,
            pResDesc)

ZT_Z2I_OPERATION_PAIR(ztSurfaceDrawLine,
                      (ztg2dSurface_t destSurfaceObject, ztg2dSurfLineParamDesc * pLineDesc, ztStream_t stream),
                      destSurfaceObject, pLineDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceDrawBox,
                      (ztg2dSurface_t destSurfaceObject, ztg2dSurfBoxParamDesc * pLineDesc, ztStream_t stream),
                      destSurfaceObject, pLineDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceFill,
                      (ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc * pParamDesc, ztStream_t stream),
                      surfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceBlit,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfBlitParamDesc * pParamDesc, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceFilterBlit,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfFilterBlitParamDesc * pParamDesc, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceMultiSourceBlit,
                      (ztg2dSurface_t destSurfaceObject, ztg2dSurfMultiSourceBlitParamDesc * pParamDesc,
                       ztStream_t stream),
                      destSurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceOverlay,
                      (ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                       ztg2dSurfOverlayParamDesc * pParamDesc, ztStream_t stream),
                      destSurfaceObject, srcSurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceFilterBlitPerf,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfFilterBlitParamDesc * pParamDesc, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceRotate,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject, ztg2dRotation rot,
                       ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, rot, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceTranspose,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceFilterBlitROI,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfFilterBlitParamROI * pParamDesc, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceBlitROI,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfBlitParamROI * pParamDesc, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, stream)
ZT_Z2I_OPERATION_PAIR(ztSurfaceFilterBlitNormalize,
                      (ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                       ztg2dSurfFilterBlitParamDesc * pParamDesc, float* mean, float* std, ztStream_t stream),
                      dstsurfaceObject, srcsurfaceObject, pParamDesc, mean, std, stream)

// Text drawing does not run the once-initialisation.
ztError_t ztSurfaceDrawText(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                            uint32_t font_size, ztStream_t stream) {
    // The Impl hands onSurface a non-null placeholder in place of a parameter record, so only a
    // null surface handle is refused here. The surface must be admitted as a destination. With
    // isAsync false, the wait is ztDeviceSynchronize on the whole device, not a wait on the one
    // stream.
    return ztg2d::ztSurfaceDrawTextImpl(src, font_path, start, text, c, font_size, stream, false);
}

// With isAsync true, the Impl sets the caller's stream on the surface, queues drawText and returns
// without waiting, so the status is whatever drawText itself reports.
ztError_t ztSurfaceDrawTextAsync(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                                 uint32_t font_size, ztStream_t stream) {
    // font_path and text are passed on as raw pointers, unchecked, and only drawText reads them.
    return ztg2d::ztSurfaceDrawTextImpl(src, font_path, start, text, c, font_size, stream, true);
}

}  // extern "C"

#undef ZT_Z2I_OPERATION_PAIR
#undef ZT_Z2I_ONCE

// ---- end of surfaces ---------------------------------------------------------
