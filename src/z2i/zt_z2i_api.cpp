// The exported functions: thin wrappers that run the once-initialisation
// where required and pass their arguments unchanged to the implementations.
#include <mutex>

#include "zt_z2i_functions_internal.h"

// ---- Once-initialisation and exported data ---------------------------------

// Never read; exported for binary compatibility.
ztg2dRecordList<int>* ztg2dRecordInit = nullptr;

namespace ztg2d {

void callOnce(std::once_flag& flag, void (*initializer)()) { std::call_once(flag, initializer); }

}  // namespace ztg2d

void init() {
    static std::once_flag init_flag;
    ztg2d::callOnce(init_flag, ztg2d::initImpl);
}

// ---- Lifecycle: size and alignment queries, global alpha -------------------

extern "C" {

ztError_t ztSurfaceCalculateBufferSize(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                       uint32_t* size, uint32_t* align_size) {
    init();
    return ztg2d::ztSurfaceCalculateBufferSizeImpl(width, height, format, tiling, size, align_size);
}

ztError_t ztSurfaceGetAlign(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth, uint32_t* alignHeight,
                            uint32_t* alignStride) {
    init();
    return ztg2d::ztSurfaceGetAlignImpl(format, tiling, alignWidth, alignHeight, alignStride);
}

ztError_t ztSurfaceSetGlobalAlpha(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream) {
    init();
    return ztg2d::ztSurfaceSetGlobalAlphaImpl(pParamDesc, stream);
}

}  // extern "C"

// ---- end of lifecycle wrappers ----------------------------------------------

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
    return ztg2d::ztSurfaceDrawTextImpl(src, font_path, start, text, c, font_size, stream, false);
}

ztError_t ztSurfaceDrawTextAsync(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                                 uint32_t font_size, ztStream_t stream) {
    return ztg2d::ztSurfaceDrawTextImpl(src, font_path, start, text, c, font_size, stream, true);
}

}  // extern "C"

#undef ZT_Z2I_OPERATION_PAIR
#undef ZT_Z2I_ONCE

// ---- end of surfaces ---------------------------------------------------------
