// The exported functions: thin wrappers over their implementations.
#include "zt_z2i_types.h"
#include "zt_z2i_functions_internal.h"

// ---------------------------------------------------------------------------
// Plain-buffer transpose and mirror, tiled-to-linear conversion: no
// once-initialisation.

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
    return ztg2d::ztSurfaceConvertFromTiledImpl(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst, dstPadding,
                                                dstFormat, width, height, stream, false);
}

extern "C" ztError_t ztSurfaceConvertFromTiledAsync(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                                    ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                                    ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                                    ztStream_t stream) {
    return ztg2d::ztSurfaceConvertFromTiledImpl(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst, dstPadding,
                                                dstFormat, width, height, stream, true);
}
