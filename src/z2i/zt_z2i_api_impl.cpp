// Implementations behind the exported functions.
#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_functions_internal.h"
#include "zt_z2i_log.h"

// ---- Once-initialisation, size and alignment queries, global alpha ---------

// The global alpha modes and values every blend reads; zero at load.
__device__ ztg2dSurfSetAlphaParamDesc_st BlendGlobalAlpha;
ZT_REGISTER_DEVICE_VARIABLE(BlendGlobalAlpha);
static_assert(sizeof(BlendGlobalAlpha) == 16, "the global alpha is four 32-bit words");

namespace ztg2d {

void initImpl() {}

ztError_t ztSurfaceCalculateBufferSizeImpl(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                           uint32_t* size, uint32_t* align_size) {
    const qfc_format_t fmt = toQfcFormat(format);
    if (size != nullptr) {
        const ztError_t status = imgutils::image_get_buffer_size(fmt, static_cast<int>(width),
                                                                 static_cast<int>(height), size, 1);
        if (status != ztSuccess) return status;
    }
    if (align_size == nullptr) return ztSuccess;
    uint32_t width_align = 1;
    uint32_t height_align = 1;
    uint32_t stride_align = 1;
    const ztError_t status =
        imgutils::hw_imgutil_get_align_info(fmt, toQfcTiling(tiling), &width_align, &height_align, &stride_align);
    if (status != ztSuccess) return status;
    // Round up to the (power-of-two) alignments in 64 bits: a size that
    // would wrap past 32 bits is not a picture size.
    const uint64_t aligned_w = (uint64_t{width} + width_align - 1) & ~(uint64_t{width_align} - 1);
    const uint64_t aligned_h = (uint64_t{height} + height_align - 1) & ~(uint64_t{height_align} - 1);
    if (aligned_w > UINT32_MAX || aligned_h > UINT32_MAX) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::err, "picture size %ux%u is invalid\n", width, height);
        return ztErrorInvalidValue;
    }
    return imgutils::image_get_buffer_size(fmt, static_cast<int>(aligned_w), static_cast<int>(aligned_h), align_size,
                                           static_cast<int>(stride_align));
}

ztError_t ztSurfaceGetAlignImpl(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth,
                                uint32_t* alignHeight, uint32_t* alignStride) {
    return imgutils::hw_imgutil_get_align_info(toQfcFormat(format), toQfcTiling(tiling), alignWidth, alignHeight,
                                               alignStride);
}

ztError_t ztSurfaceSetGlobalAlphaImpl(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream) {
    (void)stream;  // the copy is not stream-ordered
    if (pParamDesc == nullptr) return ztErrorInvalidParameter;
    (void)ztMemcpyToSymbol(&BlendGlobalAlpha, pParamDesc, sizeof(BlendGlobalAlpha), 0, ztMemcpyDefault);
    return ztSuccess;
}

}  // namespace ztg2d

// ---- end of once-initialisation, size and alignment queries, global alpha --

// ---- Plain-buffer transpose and mirror, tiled-to-linear conversion ---------

#include <type_traits>

#include "zt_z2i_kernel.h"

namespace ztg2d {

namespace {

// True when a width x height image moved in units of `unitBytes` (3 for
// 3-byte pixels) fits its steps: steps and sizes non-negative, fewer than
// 2^31 pixels, every step holding a whole row (the destination row of a
// transpose is `height` pixels long), and every unit offset, in bytes for
// 3-byte pixels, below 2^32. An empty image writes nothing and only needs
// non-negative values.
bool plainGeometryValid(int32_t srcStep, int32_t dstStep, ztg2dSize size, bool transpose, unsigned unitBytes) {
    if (srcStep < 0 || dstStep < 0 || size.width < 0 || size.height < 0) return false;
    const uint64_t w = static_cast<uint32_t>(size.width), h = static_cast<uint32_t>(size.height);
    if (w * h >= (uint64_t{1} << 31)) return false;
    if (w == 0 || h == 0) return true;
    const uint64_t ss = static_cast<uint32_t>(srcStep) / unitBytes, ds = static_cast<uint32_t>(dstStep) / unitBytes;
    const uint64_t dstRows = transpose ? w : h, dstCols = transpose ? h : w;
    if (ss < w || ds < dstCols) return false;
    const uint64_t unitsToBytes = unitBytes == 3 ? 3 : 1;
    const uint64_t lastSrc = ((h - 1u) * ss + w - 1u) * unitsToBytes + (unitsToBytes - 1u);
    const uint64_t lastDst = ((dstRows - 1u) * ds + dstCols - 1u) * unitsToBytes + (unitsToBytes - 1u);
    return lastSrc < (uint64_t{1} << 32) && lastDst < (uint64_t{1} << 32);
}

// The kernel family a transpose type or a mirror axis selects, or -1.
int plainTransformOp(bool transpose, int selector) {
    if (transpose) {
        if (selector == TRANS_MAIN_DIAGONAL) return kPlainTransposeMain;
        if (selector == TRANS_NEGATIVE_DIAGONAL) return kPlainTransposeNegative;
        return -1;
    }
    if (selector == HORIZONTAL_AXIS) return kPlainMirrorHori;
    if (selector == VERTICAL_AXIS) return kPlainMirrorVert;
    if (selector == BOTH_AXIS) return kPlainMirrorOrigin;
    return -1;
}

// One plain-buffer transform whose pixels are `PixelBytes` bytes: one
// unsigned char, unsigned short or unsigned int, or three single bytes.
template <unsigned PixelBytes, typename Elem>
ztError_t plainTransform(const Elem* pSrc, int32_t SrcStep, Elem* pDst, int32_t DstStep, ztg2dSize size,
                         bool transpose, int selector, ztStream_t stream, bool isAsync) {
    if (pSrc == nullptr || pDst == nullptr) return ztErrorInvalidParameter;
    if (!plainGeometryValid(SrcStep, DstStep, size, transpose, PixelBytes)) return ztErrorInvalidParameter;
    const int32_t srcStep = SrcStep / static_cast<int32_t>(PixelBytes);
    const int32_t dstStep = DstStep / static_cast<int32_t>(PixelBytes);
    const int op = plainTransformOp(transpose, selector);
    if (op >= 0) {
        const auto kernelOp = static_cast<PlainTransformOp>(op);
        if constexpr (PixelBytes == 3) {
            launchPlainTransformC3(kernelOp, pSrc, srcStep, pDst, dstStep, size.width, size.height, stream);
        } else {
            using Unit = std::conditional_t<PixelBytes == 1, unsigned char,
                                            std::conditional_t<PixelBytes == 2, unsigned short, unsigned int>>;
            launchPlainTransform(kernelOp, reinterpret_cast<const Unit*>(pSrc), srcStep, reinterpret_cast<Unit*>(pDst),
                                 dstStep, size.width, size.height, stream);
        }
    }
    if (!isAsync) (void)ztDeviceSynchronize();
    return ztSuccess;
}

}  // namespace

// The ten operations: element type, selector, bytes per pixel, transpose or mirror.
#define ZT_PLAIN_TRANSFORM_IMPL(Name, Elem, SelectorType, pixelBytes, transpose)                                 \
    ztError_t Name(const Elem* pSrc, int32_t SrcStep, Elem* pDst, int32_t DstStep, ztg2dSize size,             \
                   SelectorType selector, ztStream_t stream, bool isAsync) {                                     \
        return plainTransform<pixelBytes>(pSrc, SrcStep, pDst, DstStep, size, transpose, selector, stream,       \
                                          isAsync);                                                              \
    }

ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceTranspose8uC1Impl, uint8_t, ztg2dTransposeType, 1, true)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceTranspose8uC3Impl, uint8_t, ztg2dTransposeType, 3, true)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceTranspose8uC4Impl, uint8_t, ztg2dTransposeType, 4, true)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceTranspose16uC1Impl, uint16_t, ztg2dTransposeType, 2, true)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceTranspose32uC1Impl, uint32_t, ztg2dTransposeType, 4, true)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceMirror8uC1Impl, uint8_t, ztg2dAxisType, 1, false)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceMirror8uC3Impl, uint8_t, ztg2dAxisType, 3, false)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceMirror8uC4Impl, uint8_t, ztg2dAxisType, 4, false)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceMirror16uC1Impl, uint16_t, ztg2dAxisType, 2, false)
ZT_PLAIN_TRANSFORM_IMPL(ztSurfaceMirror32uC1Impl, uint32_t, ztg2dAxisType, 4, false)

#undef ZT_PLAIN_TRANSFORM_IMPL

ztError_t ztSurfaceConvertFromTiledImpl(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                        ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                        ztg2dFormat dstFormat, uint32_t width, uint32_t height, ztStream_t stream,
                                        bool isAsync) {
    if (src == nullptr || dst == nullptr) return ztErrorInvalidValue;
    // 4:2:0 chroma needs even sizes; the tile arithmetic a padded width of
    // whole tiles.
    if (width % 2u != 0 || height % 2u != 0 || (uint64_t{width} + srcPaddingWidth) % 4u != 0) {
        return ztErrorInvalidValue;
    }
    if (!tiledOffsetsFit(srcPaddingWidth, srcPaddingHeight, srcFormat, dstPadding, dstFormat, width, height)) {
        return ztErrorInvalidValue;
    }
    launchConvertTiled2Linear(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst, dstPadding, dstFormat, width,
                              height, stream);
    if (!isAsync) (void)ztStreamSynchronize(stream);
    return ztSuccess;
}

}  // namespace ztg2d

// ---- end of plain-buffer transforms and tiled conversion --------------------

// ---- Surfaces: creation, destruction, attributes and the surface operations ----
// Each operation sets the caller's stream on the surface whose class does
// the work (the source of a two-surface operation), runs the operation,
// waits when the call is synchronous and returns the operation's status.
// Null handles and surfaces without usable memory are refused before
// anything is queued.
#include "zt_z2i_class.h"

namespace ztg2d {

namespace {

// ztSuccess when the handle names a surface an operation may use.
ztError_t admit(const ztg2dSurfaceBase* surface) {
    if (surface == nullptr) return ztErrorInvalidParameter;
    if (!imgutils::SurfaceUsable(*surface)) return ztErrorInvalidValue;
    return ztSuccess;
}

// Stands for the record of an operation that takes none (rotation,
// transposition, text).
const char kNoRecordTag = 0;
const void* const kNoRecord = &kNoRecordTag;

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
// operation, built or not, refuses them alike.
template <typename Op>
ztError_t onSurface(ztg2dSurfaceBase* surface, const void* record, ztStream_t stream, bool isAsync, Wait wait,
                    Op op) {
    if (surface == nullptr || record == nullptr) return ztErrorInvalidParameter;
    const ztError_t admitted = admit(surface);
    if (admitted != ztSuccess) return admitted;
    surface->setStream(stream);
    return finish(op(surface), stream, isAsync, wait);
}

// An operation invoked on the source with the destination as argument; only
// the source takes the caller's stream. Null handles and records are
// refused first, as for onSurface.
template <typename Op>
ztError_t onSource(ztg2dSurfaceBase* dst, ztg2dSurfaceBase* src, const void* record, ztStream_t stream,
                   bool isAsync, Op op) {
    if (dst == nullptr || src == nullptr || record == nullptr) return ztErrorInvalidParameter;
    ztError_t admitted = admit(dst);
    if (admitted == ztSuccess) admitted = admit(src);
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
    if (pSurfObject == nullptr || pResDesc == nullptr) return ztErrorInvalidParameter;
    *pSurfObject = generateSurface(pResDesc);
    return ztSuccess;
}

ztError_t ztSurfaceDestroyImpl(ztg2dSurface_t pSurfObject) {
    delete pSurfObject;
    return ztSuccess;
}

ztError_t ztSurfaceGetAttrImpl(ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc* pResDesc) {
    if (surfaceObject == nullptr) return ztErrorInvalidParameter;
    return surfaceObject->getAttribute(pResDesc);
}

ztError_t ztSurfaceDrawLineImpl(ztg2dSurface_t obj, ztg2dSurfLineParamDesc* pLineDesc, ztStream_t stream,
                                bool isAsync) {
    return onSurface(obj, pLineDesc, stream, isAsync, Wait::Stream,
                     [&](ztg2dSurfaceBase* s) { return s->drawLine(pLineDesc); });
}

ztError_t ztSurfaceDrawBoxImpl(ztg2dSurface_t obj, ztg2dSurfBoxParamDesc* pLineDesc, ztStream_t stream,
                               bool isAsync) {
    return onSurface(obj, pLineDesc, stream, isAsync, Wait::Stream,
                     [&](ztg2dSurfaceBase* s) { return s->drawBox(pLineDesc); });
}

ztError_t ztSurfaceFillImpl(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc, ztStream_t stream,
                            bool isAsync) {
    return onSurface(surfaceObject, pParamDesc, stream, isAsync, Wait::Device,
                     [&](ztg2dSurfaceBase* s) { return s->fill(pParamDesc); });
}

ztError_t ztSurfaceDrawTextImpl(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                                uint32_t font_size, ztStream_t stream, bool isAsync) {
    return onSurface(src, kNoRecord, stream, isAsync, Wait::Device,
                     [&](ztg2dSurfaceBase* s) { return s->drawText(font_path, start, text, c, font_size); });
}

ztError_t ztSurfaceBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                            ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return plainBlit(s, dstsurfaceObject, pParamDesc, same); });
}

ztError_t ztSurfaceBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return plainBlit(s, dstsurfaceObject, pParamDesc, corners); });
}

ztError_t ztSurfaceFilterBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                     ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync, [&](ztg2dSurfaceBase* s) {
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
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->blit(dstsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceFilterBlitPerfImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                      ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->blitperf(dstsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceFilterBlitNormalizeImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                           ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean, float* std,
                                           ztStream_t stream, bool isAsync) {
    return onSource(dstsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync, [&](ztg2dSurfaceBase* s) {
        return s->blitAndNormalize(dstsurfaceObject, pParamDesc, mean, std);
    });
}

ztError_t ztSurfaceOverlayImpl(ztg2dSurface_t destsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream, bool isAsync) {
    return onSource(destsurfaceObject, srcsurfaceObject, pParamDesc, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->overlay(destsurfaceObject, pParamDesc); });
}

ztError_t ztSurfaceRotateImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject, ztg2dRotation rot,
                              ztStream_t stream, bool isAsync) {
    return onSource(destSurfaceObject, srcSurfaceObject, kNoRecord, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->rotate(destSurfaceObject, rot); });
}

ztError_t ztSurfaceTransposeImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                 ztStream_t stream, bool isAsync) {
    return onSource(destSurfaceObject, srcSurfaceObject, kNoRecord, stream, isAsync,
                    [&](ztg2dSurfaceBase* s) { return s->transpose(destSurfaceObject); });
}

ztError_t ztSurfaceMultiSourceBlitImpl(ztg2dSurface_t dstsurfaceObject,
                                       ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream,
                                       bool isAsync) {
    if (pParamDesc == nullptr) return ztErrorInvalidParameter;
    const ztError_t admitted = admit(dstsurfaceObject);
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
        ztError_t status = admit(source);
        if (status == ztSuccess) {
            source->setStream(stream);
            status = source->blit(dstsurfaceObject, &entry.filterArgs);
        }
        if (first == ztSuccess) first = status;
    }
    return finish(first, stream, isAsync, Wait::Device);
}

}  // namespace ztg2d
// ---- end of surfaces ----
