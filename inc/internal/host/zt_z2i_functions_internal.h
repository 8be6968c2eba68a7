// Internal functions of libztpix: the image layout and alignment arithmetic
// (ztg2d::imgutils) and the implementations behind the exported functions
// (ztg2d::...Impl). Functions with an Async twin take a trailing isAsync.
#pragma once

#include <cstdint>
#include <mutex>

#include "ztruntime.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {
namespace imgutils {

// ---- Layout arithmetic -----------------------------------------------------
// Status results are ztSuccess (0) or ztErrorInvalidValue (1); failures are
// logged at level err on the library's logger.

// Largest step per plane (4 for every present plane when force_step_value is
// non-zero) and the first component giving it; max_pixstep_comps may be null.
void image_fill_max_pixsteps(int max_pixsteps[4], int max_pixstep_comps[4], const PixFmtDescriptor* pixdesc,
                             int force_step_value);

// Line size of one plane into *stride; 1 when it would exceed INT_MAX.
ztError_t get_linesize(int width, int plane, int max_step, int max_step_comp, const PixFmtDescriptor* desc,
                       int64_t* stride);

// Line size of one plane of pix_fmt at this width; 1 (unlogged) for an
// unknown format, a null output, a negative width or a plane outside 0..3.
ztError_t image_get_linesize(qfc_format_t pix_fmt, int width, int plane, int64_t* stride);

// 1 when w x h is not a valid picture size or exceeds max_pixels.
ztError_t image_check_size(uint32_t w, uint32_t h, int64_t max_pixels, qfc_format_t pix_fmt);

// Offsets of planes 1..3 from plane 0. Computed in 64 bits: 1 when an offset
// would not fit in 32 bits or the height is negative (data then all zero).
ztError_t image_fill_pointers_multi(uint32_t data[4], qfc_format_t pix_fmt, int height, int linesizes[4],
                                    const PixFmtDescriptor* desc);

// Plane pointers from a base pointer and line sizes; the total size into
// *ret_size when given. 1 when the total would exceed INT_MAX.
ztError_t image_fill_pointers(uint8_t* data[4], qfc_format_t pix_fmt, int height, uint8_t* ptr,
                              const int linesizes[4], uint32_t* ret_size);

// Line sizes rounded up to align and plane pointers of an image at src.
ztError_t image_fill_arrays(uint8_t* dst_data[4], int dst_linesize[4], const uint8_t* src, qfc_format_t pix_fmt,
                            int width, int height, int align);

// Total size of all planes with line sizes rounded up to align.
ztError_t image_get_buffer_size(qfc_format_t pix_fmt, int width, int height, uint32_t* size, int align);

// 1 when width or height is not a whole number of chroma blocks.
ztError_t image_fmt_size_check(int width, int heigth, uint8_t w, uint8_t h);

// Plane offsets and strides of a surface description.
ztError_t image_get_addr_fill(uint32_t data[4], int32_t linesize[4], const ztg2dSurfResourceDesc* pResDesc);

// Rows of plane `plane` of an image `height` rows high: the chroma height
// (rounded up) for planes 1 and 2, the full height for planes 0 and 3.
int64_t PlaneRows(const PixFmtDescriptor* desc, int plane, int64_t height);

// ---- Hardware alignment ----------------------------------------------------
ztError_t hw_imgutil_get_width_align(qfc_format_t format, uint32_t* width_align);
ztError_t hw_imgutil_get_width_align(qfc_tiling_t tiled, uint32_t* width_align);
ztError_t hw_imgutil_get_width_align(qfc_format_t format, qfc_tiling_t tiled, uint32_t* width_align);
ztError_t hw_imgutil_get_height_align(qfc_format_t format, uint32_t* height_align);
ztError_t hw_imgutil_get_height_align(qfc_tiling_t tiled, uint32_t* height_align);
ztError_t hw_imgutil_get_height_align(qfc_format_t format, qfc_tiling_t tiled, uint32_t* height_align);

// Stride alignment in bytes: width alignment times the step of component 0.
void hw_imgutil_get_align_stride(qfc_format_t format, uint32_t width_align, uint32_t* stride_align);

// Width, height and stride alignment of a format and tiling; writes only
// through non-null outputs.
ztError_t hw_imgutil_get_align_info(qfc_format_t format, qfc_tiling_t tiled, uint32_t* width_align,
                                    uint32_t* height_align, uint32_t* stride_align);

// ---- Rectangle and parameter checks ----------------------------------------
// Corrections are logged at level warn. A format outside 0..51 counts as
// 1 x 1 blocks.

// Intersection of two rectangles with inclusive corners. An empty
// intersection is returned inverted ((0, 0) to (-1, -1)); test it with
// RectangleEmpty, never by comparing single coordinates for equality.
ztg2dRectangle merge_rectangle(ztg2dRectangle rect1, ztg2dRectangle rect2);

// True when the rectangle ends before it begins in x or in y.
bool RectangleEmpty(const ztg2dRectangle& rect);

// The warn line of a blit refused because its destination rectangle and
// sub-rectangle (as the blit sees them) have no pixel in common.
void LogDisjointRegion(const ztg2dRectangle& dstRectangle, const ztg2dRectangle& dstSubRectangle);

// Shrinks a rectangle in place to whole chroma blocks of the format; it may
// become inverted.
void RectangleCorrection(ztg2dRectangle* rect, ztg2dFormat format);

// Number of whole chroma blocks of the format in a w x h area (unsigned).
uint32_t AdjustBlock(uint32_t w, uint32_t h, ztg2dFormat format);

// Copies *pSrc to *pDst and corrects the copy: rectangles to chroma blocks,
// out-of-range blend, rotation, filter and colour standard, right and bottom
// edges into the images. ztErrorInvalidValue when a rectangle ends up
// inverted or has a negative leftTop coordinate in *pSrc (before the
// correction), else ztSuccess.
ztError_t BlitParameterCheck(ztg2dSurfFilterBlitParamDesc* pSrc, ztg2dSurfFilterBlitParamDesc* pDst, int32_t d_width,
                             int32_t d_height, ztg2dFormat d_format, int32_t s_width, int32_t s_height,
                             ztg2dFormat s_format);

// Corrects a fill, line or box rectangle and blend in place against an
// s_width x s_height image: out-of-range blend, edges beyond the image,
// negative left and top. Always ztSuccess; the result may be inverted.
ztError_t CommonParameterCheck(ztg2dRectangle* pDst, ztg2dBlend* pBlend, int32_t s_width, int32_t s_height);

}  // namespace imgutils

// ---- Once-initialisation ---------------------------------------------------
// The initialiser of the once flag of init(); does nothing.
void initImpl();
// Runs initializer through std::call_once on flag: exactly once per flag, also
// when several threads arrive at the same time. init() uses it.
void callOnce(std::once_flag& flag, void (*initializer)());

// ---- Lifecycle implementations -----------------------------------------------
ztError_t ztSurfaceCalculateBufferSizeImpl(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                           uint32_t* size, uint32_t* align_size);
ztError_t ztSurfaceCreateImpl(ztg2dSurface_t* pSurfObject, const ztg2dSurfResourceDesc* pResDesc);
ztError_t ztSurfaceDestroyImpl(ztg2dSurface_t pSurfObject);
ztError_t ztSurfaceGetAttrImpl(ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc* pResDesc);
ztError_t ztSurfaceGetAlignImpl(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth,
                                uint32_t* alignHeight, uint32_t* alignStride);
ztError_t ztSurfaceSetGlobalAlphaImpl(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream);

// ---- Surface operations ------------------------------------------------------
ztError_t ztSurfaceDrawLineImpl(ztg2dSurface_t obj, ztg2dSurfLineParamDesc* pLineDesc, ztStream_t stream,
                                bool isAsync);
ztError_t ztSurfaceDrawBoxImpl(ztg2dSurface_t obj, ztg2dSurfBoxParamDesc* pLineDesc, ztStream_t stream,
                               bool isAsync);
ztError_t ztSurfaceFillImpl(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc, ztStream_t stream,
                            bool isAsync);
ztError_t ztSurfaceBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                            ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceFilterBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                  ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMultiSourceBlitImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurfMultiSourceBlitParamDesc* pParamDesc,
                                       ztStream_t stream, bool isAsync);
ztError_t ztSurfaceOverlayImpl(ztg2dSurface_t destsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceFilterBlitPerfImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                      ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceRotateImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject, ztg2dRotation rot,
                              ztStream_t stream, bool isAsync);
ztError_t ztSurfaceTransposeImpl(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                 ztStream_t stream, bool isAsync);
ztError_t ztSurfaceDrawTextImpl(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor c,
                                uint32_t font_size, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceFilterBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                     ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceBlitROIImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                               ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceFilterBlitNormalizeImpl(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                           ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean, float* std,
                                           ztStream_t stream, bool isAsync);

// ---- Plain-buffer transforms and tiled conversion ----------------------------
ztError_t ztSurfaceConvertFromTiledImpl(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                        ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                        ztg2dFormat dstFormat, uint32_t width, uint32_t height, ztStream_t stream,
                                        bool isAsync);
ztError_t ztSurfaceTranspose8uC1Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                     ztg2dSize size, ztg2dTransposeType type, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceTranspose8uC3Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                     ztg2dSize size, ztg2dTransposeType type, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceTranspose8uC4Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                     ztg2dSize size, ztg2dTransposeType type, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceTranspose16uC1Impl(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst, int32_t DstStep,
                                      ztg2dSize size, ztg2dTransposeType type, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceTranspose32uC1Impl(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst, int32_t DstStep,
                                      ztg2dSize size, ztg2dTransposeType type, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMirror8uC1Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                  ztg2dSize size, ztg2dAxisType axis, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMirror8uC3Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                  ztg2dSize size, ztg2dAxisType axis, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMirror8uC4Impl(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                  ztg2dSize size, ztg2dAxisType axis, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMirror16uC1Impl(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst, int32_t DstStep,
                                   ztg2dSize size, ztg2dAxisType axis, ztStream_t stream, bool isAsync);
ztError_t ztSurfaceMirror32uC1Impl(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst, int32_t DstStep,
                                   ztg2dSize size, ztg2dAxisType axis, ztStream_t stream, bool isAsync);

}  // namespace ztg2d
