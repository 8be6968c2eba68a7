// libztpix public interface: the records and enumerations of the 2D image
// library, the surface handle, and the exported functions.
//
// Every exported function returns a ztError_t status of the GPU runtime.
// Operations with an Async twin queue their work on the given stream; the
// plain form waits for it before returning, the Async form returns at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ztruntime.h"

#define ZTPIX_API __attribute__((visibility("default")))

// Every enumeration has a fixed 32-bit underlying type, so any value a caller
// stores (also out of range ones, which the library corrects or refuses) is a
// valid value of the type.

// Pixel formats.
typedef enum ztg2dFormat_enum : int32_t {
    ztg2dFormatNone = -1,
    ztg2dFormatRGBA8888 = 0,
    ztg2dFormatR5G5B5A1 = 1,
    ztg2dFormatRGBA4444 = 2,
    ztg2dFormatBGR565 = 3,
    ztg2dFormatBGRA8888 = 4,
    ztg2dFormatBGRX8888 = 5,
    ztg2dFormatB10G10R10A2 = 6,
    ztg2dFormatB5G5R5A1 = 7,
    ztg2dFormatB5G5R5X1 = 8,
    ztg2dFormatBGRA4444 = 9,
    ztg2dFormatBGRX4444 = 10,
    ztg2dFormatRGB565 = 11,
    ztg2dFormatABGR8888 = 12,
    ztg2dFormatA1B5G5R5 = 13,
    ztg2dFormatABGR4444 = 14,
    ztg2dFormatARGB8888 = 15,
    ztg2dFormatA1R5G5B5 = 16,
    ztg2dFormatARGB4444 = 17,
    ztg2dFormatRGB888 = 18,
    ztg2dFormatBGR888 = 19,
    ztg2dFormatBGR888Planar = 20,
    ztg2dFormatRGB888Planar = 21,
    ztg2dFormatRGBP10 = 22,
    ztg2dFormatRGBP12 = 23,
    ztg2dFormatYUV444P = 24,
    ztg2dFormatYUV411P = 25,
    ztg2dFormatYUV410P = 26,
    ztg2dFormatYUV410VP = 27,
    ztg2dFormatYUV400 = 28,
    ztg2dFormatYUV16 = 29,
    ztg2dFormatYVU16 = 30,
    ztg2dFormatYU16 = 31,
    ztg2dFormatYV16 = 32,
    ztg2dFormatYUYV = 33,
    ztg2dFormatUYVY = 34,
    ztg2dFormatYV12 = 35,
    ztg2dFormatI420 = 36,
    ztg2dFormatNV12 = 37,
    ztg2dFormatNV21 = 38,
    ztg2dFormatNV16 = 39,
    ztg2dFormatNV61 = 40,
    ztg2dFormatP010MSB = 41,
    ztg2dFormatP010LSB = 42,
    ztg2dFormatI010 = 43,
    ztg2dFormatYUV444P10 = 44,
    ztg2dFormatYUV422P10 = 45,
    ztg2dFormatYUV444P12 = 46,
    ztg2dFormatNV12P12 = 47,
    ztg2dFormatYUV420P12 = 48,
    ztg2dFormatYUV422P12 = 49,
    ztg2dFormatGRAY8 = 50,
    ztg2dFormatGRAY10 = 51,
    ztg2dFormatMax = 52,
} ztg2dFormat;

// Tiling of a surface; enters only the buffer-size and alignment arithmetic.
typedef enum ztg2dTiling_enum : int32_t {
    ztg2dTilingInvalidTiled = 0,
    ztg2dTilingLinear = 1,
    ztTiled = 2,
    ztg2dTilingMax = 3,
} ztg2dTiling;

// Blend mode: value >> 4 selects the source factor, value & 15 the
// destination factor.
typedef enum ztg2dBlend_enum : int32_t {
    ztg2dBlendClear = 0,
    ztg2dBlendDstIn = 2,
    ztg2dBlendNone = 16,
    ztg2dBlendAdditive = 17,
    ztg2dBlendSrcOver = 19,
    ztg2dBlendSrcIn = 32,
    ztg2dBlendDstOver = 49,
    ztg2dBlendMax = 50,
} ztg2dBlend;

typedef enum ztg2dRotation_enum : int32_t {
    ztg2dRotation0Degree = 0,
    ztg2dRotationRight90Degree = 1,  // clockwise
    ztg2dRotation180Degree = 2,
    ztg2dRotationLeft90Degree = 3,   // counter-clockwise
} ztg2dRotation;

typedef enum ztg2dFilterBlitType_enum : int32_t {
    FILTER_BLIT_BILINEAR = 0,
    FILTER_BLIT_LINEAR = 1,
    FILTER_BLIT_NEAREST = 2,
    FILTER_BLIT_BICUBIC = 3,
} ztg2dFilterBlitType;

typedef enum ztg2dColorStd_enum : int32_t {
    ztg2dColorStdBT601LimitRange = 0,
    ztg2dColorStdBT601FullRange = 1,
    ztg2dColorStdMax = 2,
} ztg2dColorStd;

// Source format of the tiled-to-linear conversion.
typedef enum ztg2dFormatTiled_enum : int32_t {
    ztg2dFormatTiledNV12 = 0,
    ztg2dFormatTiledP010 = 1,
    ztg2dFormaTiledtMax = 2,
} ztg2dFormatTiled;

typedef enum ztg2dTransposeType_enum : int32_t {
    TRANS_MAIN_DIAGONAL = 0,
    TRANS_NEGATIVE_DIAGONAL = 1,
} ztg2dTransposeType;

typedef enum ztg2dAxisType_enum : int32_t {
    HORIZONTAL_AXIS = 0,
    VERTICAL_AXIS = 1,
    BOTH_AXIS = 2,
} ztg2dAxisType;

typedef enum ztg2dSurfaceGlobalAlphaMode_enum : int32_t {
    ztGlobalAlphaOff = 0,
    ztGlobalAlphaOn = 1,
    ztGlobalAlphaScale = 2,
} ztg2dSurfaceGlobalAlphaMode;

// Kind of a surface description.
typedef enum ztg2dSurfResourceType_enum : int32_t {
    ztResTypeQFSurfWithBuffer = 0,  // one caller buffer; the library places the planes
    ztResTypeSurAttr = 1,           // attributes only, no memory
    ztResTypeMultiPlane = 2,        // the caller gives every plane and stride
} ztg2dSurfResourceType;

typedef struct ztg2dPoint_st {
    int32_t x;
    int32_t y;
} ztg2dPoint;

// A rectangle by its inclusive corners.
typedef struct ztg2dRectangle_st {
    ztg2dPoint leftTop;
    ztg2dPoint rightDown;
} ztg2dRectangle;

// A rectangle by origin and extent (the ROI calls).
typedef struct ztg2dRect_st {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
} ztg2dRect;

typedef struct ztg2dSize_st {
    int32_t width;
    int32_t height;
} ztg2dSize;

// 8 bits per channel; in memory A, B, G, R.
typedef union ztg2dColor_st {
    struct {
        uint8_t A;
        uint8_t B;
        uint8_t G;
        uint8_t R;
    } rgba;
    uint32_t color;
} ztg2dColor;

// 16 bits per channel; in memory A, B, G, R (A in bits 0-15 of color).
typedef union ztg2dColor64_st {
    struct {
        uint16_t A;
        uint16_t B;
        uint16_t G;
        uint16_t R;
    } rgba;
    uint64_t color;
} ztg2dColor64;

// The caller's description of a surface. The fields after tiling depend on
// resType: buffer, size and forceStepValue for ztResTypeQFSurfWithBuffer and
// ztResTypeSurAttr; planeBuffer and planeStride for ztResTypeMultiPlane.
typedef struct ztg2dSurfResourceDesc_st {
    ztg2dSurfResourceType resType;
    uint32_t width;
    uint32_t height;
    ztg2dFormat format;
    ztg2dTiling tiling;
    __extension__ union {
        __extension__ struct {
            void* buffer;             // the whole image, plane 0 first
            uint32_t size;            // bytes; reported by ztSurfaceGetAttr
            uint32_t forceStepValue;  // non-zero: place planes as if every sample took 4 bytes
        };
        __extension__ struct {
            void* planeBuffer[4];
            int32_t planeStride[4];   // bytes
        };
    };
} ztg2dSurfResourceDesc;

// By-value view of a surface handed to the kernels.
typedef struct channelDescription_st {
    void* buffer[4];
    int32_t stride[4];  // bytes
    int32_t width;
    int32_t height;
    int32_t YdUV;
    ztg2dFormat format;
} channelDescription;

typedef struct ztg2dSurfFilterBlitParamDesc_st {
    ztg2dRectangle dstRectangle;
    ztg2dRectangle dstSubRectangle;
    ztg2dRectangle srcRectangle;
    ztg2dBlend blend;
    ztg2dRotation rotation;
    ztg2dFilterBlitType filterType;
    ztg2dColorStd colorstd;
} ztg2dSurfFilterBlitParamDesc;

typedef struct ztg2dSurfBlitParamDesc_st {
    ztg2dRectangle dstRectangle;
    ztg2dRectangle srcRectangle;
    ztg2dBlend blend;
    ztg2dRotation rotation;
    ztg2dColorStd colorstd;
} ztg2dSurfBlitParamDesc;

typedef struct ztg2dSurfFilterBlitParamROI_st {
    ztg2dRect dstRectangle;
    ztg2dRect dstSubRectangle;
    ztg2dRect srcRectangle;
    ztg2dBlend blend;
    ztg2dRotation rotation;
    ztg2dFilterBlitType filterType;
    ztg2dColorStd colorstd;
} ztg2dSurfFilterBlitParamROI;

typedef struct ztg2dSurfBlitParamROI_st {
    ztg2dRect dstRectangle;
    ztg2dRect srcRectangle;
    ztg2dBlend blend;
    ztg2dRotation rotation;
    ztg2dColorStd colorstd;
} ztg2dSurfBlitParamROI;

// The surface object and the caller's handle to it.
class ztg2dSurfaceBase;
typedef ztg2dSurfaceBase* ztg2dSurface_t;

typedef struct ztg2dMultiSourceParamDesc_st {
    ztg2dSurfFilterBlitParamDesc filterArgs;
    ztg2dSurface_t source;
} ztg2dMultiSourceParamDesc;

// Entry i takes part when bit i of blitMask is set; lower bits are drawn first.
typedef struct ztg2dSurfMultiSourceBlitParamDesc_st {
    uint32_t blitMask;
    ztg2dMultiSourceParamDesc multiSourceArgs[32];
} ztg2dSurfMultiSourceBlitParamDesc;

typedef struct ztg2dSurfOverlayParamDesc_st {
    ztg2dRectangle dstRectangle;
    ztg2dRectangle srcRectangle;
    ztg2dBlend blend;
} ztg2dSurfOverlayParamDesc;

typedef struct ztg2dSurfFillParamDesc_st {
    ztg2dRectangle dstRectangle;
    ztg2dBlend blend;
    ztg2dColor color;
} ztg2dSurfFillParamDesc;

typedef struct ztg2dSurfLineParamDesc_st {
    ztg2dRectangle clipRectangle;
    ztg2dPoint start;
    ztg2dPoint end;
    ztg2dBlend blend;
    ztg2dColor color;
    uint32_t lineThickness;  // pixels
} ztg2dSurfLineParamDesc;

typedef struct ztg2dSurfBoxParamDesc_st {
    ztg2dRectangle clipRectangle;
    ztg2dBlend blend;
    ztg2dColor color;
    uint32_t lineThickness;          // pixels
    uint32_t boxNum;
    ztg2dRectangle* pBoxRectangle;   // boxNum boxes in host memory
} ztg2dSurfBoxParamDesc;

// The process-wide global alpha (values: 255 = 1.0).
typedef struct ztg2dSurfSetAlphaParamDesc_st {
    uint32_t dstMode;   // ztg2dSurfaceGlobalAlphaMode
    uint32_t dstValue;
    uint32_t srcMode;   // ztg2dSurfaceGlobalAlphaMode
    uint32_t srcValue;
} ztg2dSurfSetAlphaParamDesc;

// Runs the library's once-initialisation; calling it is never required.
ZTPIX_API void init();

extern "C" {

ZTPIX_API ztError_t ztSurfaceCalculateBufferSize(uint32_t width, uint32_t height, ztg2dFormat format,
                                                 ztg2dTiling tiling, uint32_t* size, uint32_t* align_size);
ZTPIX_API ztError_t ztSurfaceCreate(ztg2dSurface_t* pSurfObject, const ztg2dSurfResourceDesc* pResDesc);
ZTPIX_API ztError_t ztSurfaceDestroy(ztg2dSurface_t pSurfObject);
ZTPIX_API ztError_t ztSurfaceGetAttr(ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc* pResDesc);
ZTPIX_API ztError_t ztSurfaceGetAlign(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth,
                                      uint32_t* alignHeight, uint32_t* alignStride);
ZTPIX_API ztError_t ztSurfaceSetGlobalAlpha(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream);

ZTPIX_API ztError_t ztSurfaceDrawLine(ztg2dSurface_t destSurfaceObject, ztg2dSurfLineParamDesc* pLineDesc,
                                      ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawLineAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurfLineParamDesc* pLineDesc,
                                           ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawBox(ztg2dSurface_t destSurfaceObject, ztg2dSurfBoxParamDesc* pLineDesc,
                                     ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawBoxAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurfBoxParamDesc* pLineDesc,
                                          ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFill(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc,
                                  ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFillAsync(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc,
                                       ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlit(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                  ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlitAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                       ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlit(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                        ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                             ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMultiSourceBlit(ztg2dSurface_t destSurfaceObject,
                                             ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMultiSourceBlitAsync(ztg2dSurface_t destSurfaceObject,
                                                  ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceOverlay(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                     ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceOverlayAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                          ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitPerf(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                            ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitPerfAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                 ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceConvertFromTiled(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                              ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                              ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                              ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceConvertFromTiledAsync(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                                   ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                                   ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                                   ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceRotate(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                    ztg2dRotation rot, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceRotateAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                         ztg2dRotation rot, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                       ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTransposeAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                            ztStream_t stream);

// Plain pitched buffers; steps are in bytes, size is the source image.
ZTPIX_API ztError_t ztSurfaceTranspose8uC1(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                           ztg2dSize size, ztg2dTransposeType type, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose8uC1Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst,
                                                int32_t DstStep, ztg2dSize size, ztg2dTransposeType type,
                                                ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose8uC3(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                           ztg2dSize size, ztg2dTransposeType type, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose8uC3Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst,
                                                int32_t DstStep, ztg2dSize size, ztg2dTransposeType type,
                                                ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose8uC4(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                           ztg2dSize size, ztg2dTransposeType type, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose8uC4Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst,
                                                int32_t DstStep, ztg2dSize size, ztg2dTransposeType type,
                                                ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose16uC1(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst, int32_t DstStep,
                                            ztg2dSize size, ztg2dTransposeType type, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose16uC1Async(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst,
                                                 int32_t DstStep, ztg2dSize size, ztg2dTransposeType type,
                                                 ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose32uC1(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst, int32_t DstStep,
                                            ztg2dSize size, ztg2dTransposeType type, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTranspose32uC1Async(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst,
                                                 int32_t DstStep, ztg2dSize size, ztg2dTransposeType type,
                                                 ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC1(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                        ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC1Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                             ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC3(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                        ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC3Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                             ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC4(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                        ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror8uC4Async(const uint8_t* pSrc, int32_t SrcStep, uint8_t* pDst, int32_t DstStep,
                                             ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror16uC1(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst, int32_t DstStep,
                                         ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror16uC1Async(const uint16_t* pSrc, int32_t SrcStep, uint16_t* pDst,
                                              int32_t DstStep, ztg2dSize size, ztg2dAxisType axis,
                                              ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror32uC1(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst, int32_t DstStep,
                                         ztg2dSize size, ztg2dAxisType axis, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMirror32uC1Async(const uint32_t* pSrc, int32_t SrcStep, uint32_t* pDst,
                                              int32_t DstStep, ztg2dSize size, ztg2dAxisType axis,
                                              ztStream_t stream);

ZTPIX_API ztError_t ztSurfaceDrawText(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text,
                                      ztg2dColor c, uint32_t font_size, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawTextAsync(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text,
                                           ztg2dColor c, uint32_t font_size, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitROI(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                           ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitROIAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlitROI(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                     ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlitROIAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                          ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitNormalize(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                 ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean, float* std,
                                                 ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitNormalizeAsync(ztg2dSurface_t dstsurfaceObject,
                                                      ztg2dSurface_t srcsurfaceObject,
                                                      ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean,
                                                      float* std, ztStream_t stream);

}  // extern "C"
