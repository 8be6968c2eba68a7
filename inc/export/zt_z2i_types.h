// libztpix public interface: the records and enumerations of the 2D image
// library, the surface handle, and the exported functions.
//
// Every exported function returns a ztError_t status of the GPU runtime.
// Operations with an Async twin queue their work on the given stream; the
// plain form waits for it before returning, the Async form returns at once.
// The rules every function shares (units, surfaces, streams, statuses) are
// stated once above the functions, under "Exported functions"; README.md
// has the memory layout of every format and the blend formulas.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ztruntime.h"

#define ZTPIX_API __attribute__((visibility("default")))

// Every enumeration has a fixed 32-bit underlying type, so any value a caller
// stores (also out of range ones, which the library corrects or refuses) is a
// valid value of the type.

// Pixel formats. Planes, byte order, chroma subsampling, sample depth and the
// plane offsets of a single-buffer surface of each: README.md, "Pixel
// formats". The 8-bit RGB names give the bytes in memory order (RGBA8888:
// R, G, B, A bytes; BGR888: B, G, R); the 16-bit packed names list their
// fields from bit 0 up (R5G5B5A1: R in bits 0-4).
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

// Blend mode: value >> 4 selects the source factor Fs, value & 15 the
// destination factor Fd, and each channel (alpha too) becomes Fs x S + Fd x D,
// saturated. Factors by selector: 0 -> 0, 1 -> 1, 2 -> Fs = dstAlpha,
// Fd = srcAlpha, 3 -> Fs = 1 - dstAlpha, Fd = 1 - srcAlpha, the alphas
// being the pixels' own (0..1) or the global alpha (ztSurfaceSetGlobalAlpha).
// Colours are not premultiplied: SrcOver is S + D x (1 - srcAlpha), the
// "over" of a premultiplied source. Exceptions and details: README.md,
// "Blending".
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

// 8 bits per channel, not premultiplied (alpha 255 = opaque); in memory A,
// B, G, R. The kernels widen each channel to 16 bits as c x 257.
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

// The caller's description of a surface (ztSurfaceCreate). The fields after
// tiling depend on resType: buffer, size and forceStepValue for
// ztResTypeQFSurfWithBuffer and ztResTypeSurAttr; planeBuffer and
// planeStride for ztResTypeMultiPlane.
typedef struct ztg2dSurfResourceDesc_st {
    ztg2dSurfResourceType resType;
    uint32_t width;
    uint32_t height;
    ztg2dFormat format;
    ztg2dTiling tiling;
    __extension__ union {
        __extension__ struct {
            void* buffer;             // the whole image, plane 0 first
            uint32_t size;            // bytes of buffer; 0: not given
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

// ===========================================================================
// Exported functions
// ===========================================================================
//
// What every function below has in common (each comment says only what is
// particular to it):
//
// - Units. Coordinates are pixels, x to the right and y down from the
//   top-left pixel (0, 0). A ztg2dRectangle gives its inclusive corners: a
//   rectangle from leftTop (0, 0) to rightDown (639, 479) is 640 x 480
//   pixels. A ztg2dRect (the ROI calls) is x, y, width, height and becomes
//   the corners (x, y)-(x + width - 1, y + height - 1). Strides and steps are
//   bytes between the starts of two rows. Colours (ztg2dColor) are 8 bits
//   per channel, not premultiplied, converted to and from YUV with BT.601
//   limited range unless a record's colorstd says otherwise.
// - Surfaces. A surface (ztSurfaceCreate) describes memory the caller owns;
//   the library never allocates, frees or copies the images (only the box
//   array and, for a source sharing memory with its destination, a
//   temporary copy of that source, both in stream order). Before anything
//   is queued every operation admits its surfaces; it refuses with
//   ztErrorInvalidValue a surface created from attributes only
//   (ztResTypeSurAttr), from a description the layout rejects (a format
//   outside 0 to 51, a width or height that is not a multiple of the
//   format's chroma block, a one-buffer layout that does not fit 32 bits:
//   see ztSurfaceCreate; planes given one by one are held to it too), a
//   single-buffer surface whose non-zero `size` is smaller than the bytes
//   its layout addresses, and a surface in which a plane its format uses
//   has a null pointer, a stride of 0 or less, a stride shorter than a row
//   of the plane, or a pointer or stride that is not a multiple of the 16-
//   or 32-bit element the format stores; YUYV and UYVY strides must also be
//   multiples of 4 and the chroma (plane 1) strides of NV12, NV21, NV16 and
//   NV61 even. The kernels index a plane with 32-bit offsets: a plane
//   spanning 2^32 of its elements or more, counted from its first byte to
//   the end of its last row (strides included), is refused, whatever the
//   kind of surface and its side. The element: a 32-bit word for the 32-bit
//   packed formats (RGBA8888, BGRA8888, BGRX8888, ABGR8888, ARGB8888,
//   B10G10R10A2); a 3-byte pixel for RGB888 and BGR888; a 16-bit word for
//   the 16-bit packed formats and the formats of 10- or 12-bit samples in
//   16 bits; a byte for every other format (8-bit samples: the planar and
//   semi-planar ones, GRAY8/YUV400, and YUYV/UYVY, although their samples
//   come in 16-bit pairs). So a GRAY8, NV12 or YUYV plane must end below
//   4 GiB, an RGB565 or P010LSB plane below 8 GiB, an RGB888 plane below
//   12 GiB, an RGBA8888 plane below 16 GiB. A written surface is also
//   refused when a row of one of its planes shares a byte with a row of
//   another (sources may share planes).
// - Two-surface operations (blits, overlay, rotation, transposition) run on
//   the source surface: its format picks the implementation, and it keeps
//   the caller's stream as state until the next call, so one surface must
//   not be used by two threads at once. Fill, line, box and text run on the
//   one surface they are given.
// - Streams and waiting. Work is queued on the caller's `stream` (null: the
//   runtime's default stream) and runs in stream order. An Async function
//   returns once its work is queued. Its synchronous twin then waits: for
//   the caller's stream (ztSurfaceDrawLine, ztSurfaceDrawBox,
//   ztSurfaceConvertFromTiled) or for the whole device (every other
//   operation). The buffers an Async call names must stay valid and
//   unchanged until the stream has run its work.
// - Statuses. ztSuccess (0) when the work is queued (or there is nothing to
//   do); ztErrorInvalidParameter (10004) for a null surface handle or a
//   null parameter record; ztErrorInvalidValue (1) for a refused surface or
//   request; the runtime's own status when queuing fails (an allocation, a
//   copy, the launch configuration or the launch), for synchronous and
//   Async calls alike. A refused call queues nothing. Every call that
//   returns a status other than ztSuccess has logged on the logger "Z2I"
//   what was refused or failed and why: one line at warn for a refusal (a
//   null argument, a surface or request refused, text drawing); one line at
//   err for a runtime failure passed on ("kernel launch failed:
//   ztErrorLaunchFailure (719)", or the allocation or copy of the box array
//   or of a source's temporary copy); and, for a size or format the layout
//   rejects in ztSurfaceCalculateBufferSize, the layout's own lines at err
//   (e.g. "picture size %ux%u is invalid" then "image check size fail,
//   ret:1"). ztSurfaceCreate succeeds whatever it logs (see its comment);
//   for a description the layout rejects each operation then refuses the
//   surface with one warn line naming what the layout rejected (e.g.
//   "destination width 101 is not a multiple of the format's chroma block
//   width 2"). Requests the library can correct are corrected with a
//   warning and succeed: a rectangle's far corner beyond the surface is
//   clamped into it, a blend of 50 or more becomes ztg2dBlendNone (not in
//   overlays), an out-of-range rotation, filter or colour standard becomes
//   0. A format an operation does not handle is logged at info ("Not
//   support image format") and succeeds without writing.
// - Blending. Every operation that writes pixels combines the new colour S
//   with the pixel D under it by its `blend` (ztg2dBlend above; formulas,
//   global alpha and the differences between kernel families in README.md,
//   "Blending"). Colours are not premultiplied: premultiply a straight-alpha
//   source (R, G, B times A / 255) before SrcOver or DstOver.

// Runs the library's once-initialisation; calling it is never required.
ZTPIX_API void init();

extern "C" {

// ---- Sizes and alignment ---------------------------------------------------

// The bytes a width x height image of `format` takes in one buffer laid out
// as a ztResTypeQFSurfWithBuffer surface places it (README.md, "Pixel
// formats"). *size: rows unpadded (each plane's stride is its row's bytes,
// chroma rows rounded up), planes back to back. *align_size: the same with
// width and height first rounded up to the alignment of the format and
// tiling, and every plane's rows to a multiple of the stride alignment
// (ztSurfaceGetAlign). Either pointer may be null; that output is skipped.
// Nothing is queued, nothing waits.
// Returns ztErrorInvalidValue, output untouched, for a format outside 0 to
// 51; a width or height of 0 or of 2^31 or more; (8 x width + 1024) x
// (height + 128) of 2^31 - 1 or more (16384 x 16384 is refused, 7680 x
// 4320 is not); and, for *align_size (*size is written first), a tiling of
// 3 or more.
ZTPIX_API ztError_t ztSurfaceCalculateBufferSize(uint32_t width, uint32_t height, ztg2dFormat format,
                                                 ztg2dTiling tiling, uint32_t* size, uint32_t* align_size);

// ---- Surfaces ----------------------------------------------------------------

// Creates a surface object for the image *pResDesc describes and stores it
// in *pSurfObject. No image memory is allocated or copied. By resType:
// - ztResTypeQFSurfWithBuffer: `buffer` holds the whole image and the
//   library places the planes in it, with the strides of unpadded rows
//   (README.md, "Pixel formats": e.g. NV12 W x H has its UV plane at byte
//   W x H, both strides W). `size` is the buffer's bytes, 0 for "not
//   given"; a non-zero size smaller than the bytes the layout addresses
//   gives a surface that every operation refuses. A non-zero
//   `forceStepValue` places planes 1 to 3 as if every sample took 4 bytes
//   (strides unchanged): the layout of a normalising blit's float
//   destination (ztSurfaceFilterBlitNormalize).
// - ztResTypeMultiPlane: planeBuffer[i] and planeStride[i] (bytes) give
//   each plane the format uses, in the order of the format table; the
//   others are ignored.
// - ztResTypeSurAttr: attributes only; no operation accepts the surface.
// width and height must be multiples of the format's chroma block (e.g.
// even for NV12) for every kind. Every kind is also laid out as one buffer
// (README.md, "Pixel formats"; with forceStepValue, the spaced layout), and
// the layout rejects a width or height of 2^31 or more, a plane row of 2^31
// bytes or more and a plane that would start at byte 2^32 or beyond, also
// for planes given one by one, whatever their strides and however small each
// plane: P010LSB 65536 x 40000 (U, V plane at byte 5242880000) or I420
// 65534 x 65534 (V plane at byte 5368381445). Creation checks nothing else:
// a description the layout rejects still gives a surface (and ztSuccess),
// after the layout's lines at err ("image fill pointers fail,ret:1" for such
// offsets, "image get linesize fail, status:1" for such a row), which the
// operations then refuse with ztErrorInvalidValue and a warn line: for one
// buffer "destination of 65536x40000 pixels has no layout: its rows or
// plane offsets do not fit 32 bits"; for planes given one by one
// "destination P010LSB 65536x40000 is refused although its planes were
// given one by one: the one-buffer layout of that format and
// size does not fit 32-bit offsets".
// A single-buffer description the layout accepts is also put to the size
// check of ztSurfaceCalculateBufferSize: for a width or height of 0, or
// (8 x width + 1024) x (height + 128) of 2^31 - 1 or more (16384 x 16384,
// say), creation logs "picture size %ux%u is invalid" then "image check
// size fail, ret:1" at err. That means only that the size query refuses
// the size: the surface is created as any other, ztSurfaceGetAttr reports
// its size as 0, and the operations admit or refuse it by the rules above
// ("Surfaces"), e.g. GRAY8 65535 x 65536 with its exact `size`, RGBA8888
// 40000 x 30000 and NV12 65534 x 65534 surfaces are used. Planes given one
// by one and attribute-only descriptions never log these two lines.
// Returns ztErrorInvalidParameter for a null pSurfObject or pResDesc.
ZTPIX_API ztError_t ztSurfaceCreate(ztg2dSurface_t* pSurfObject, const ztg2dSurfResourceDesc* pResDesc);

// Destroys the surface object; the memory it describes stays the caller's.
// Queued work does not use the object, only that memory. A null handle is
// accepted. Always ztSuccess.
ZTPIX_API ztError_t ztSurfaceDestroy(ztg2dSurface_t pSurfObject);

// Describes the surface in *pResDesc: resType ztResTypeSurAttr, width,
// height, format, tiling, buffer (plane 0) and size (for a single-buffer
// surface the unpadded size of its layout, as ztSurfaceCalculateBufferSize
// gives it; otherwise 0). No strides, no other planes; the other fields are
// left as they were. Returns ztErrorInvalidParameter for a null handle or
// pResDesc.
ZTPIX_API ztError_t ztSurfaceGetAttr(ztg2dSurface_t surfaceObject, ztg2dSurfResourceDesc* pResDesc);

// The hardware alignment of a format with a tiling: *alignWidth pixels,
// *alignHeight rows, *alignStride bytes (alignWidth x the bytes of a
// plane-0 pixel), each the larger of the format's and the tiling's
// requirement; 1 where neither has one. E.g. I420 with ztTiled: 128, 4,
// 128. Null outputs are skipped. Returns ztErrorInvalidValue, outputs
// untouched, for a format of 52 or more or a tiling of 3 or more.
ZTPIX_API ztError_t ztSurfaceGetAlign(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth,
                                      uint32_t* alignHeight, uint32_t* alignStride);

// Sets the process-wide global alpha that every blend reads: the record's
// 16 bytes are copied into one device variable before the call returns
// (not in stream order: `stream` is not used). Every kernel that runs
// afterwards, on any stream, uses the new values, also kernels queued
// earlier. Modes (ztg2dSurfaceGlobalAlphaMode): Off uses the pixels' own
// alpha, On the value (255 = 1.0) instead, Scale the pixel's alpha times
// the value; src* applies to the source alpha, dst* to the destination
// alpha. Values are not checked; a mode other than 0 to 2 acts as Off. All
// zero (both Off) until first set. Returns ztErrorInvalidParameter for a
// null pParamDesc.
ZTPIX_API ztError_t ztSurfaceSetGlobalAlpha(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream);

// ---- Lines, boxes and fills --------------------------------------------------

// Draws the segment from pLineDesc->start to end in `color` under `blend`,
// clipped to `clipRectangle` (inclusive corners; clamped into the surface: a
// far corner beyond it and a negative near corner, each with a warning). A
// pixel is painted when its squared distance from the segment is at most
// lineThickness^2 + 0.1, decided exactly for any ends and surface size: a band
// 2 x lineThickness + 1 pixels wide with round ends. RGBA8888, I420 and NV12
// surfaces decide every pixel (on I420/NV12 a chroma block takes the chroma of
// its first painted pixel) and accept a lineThickness of 0 (the segment
// alone); other formats paint a chroma block whole when the band holds any of
// its pixels, so the line may reach up to a block less one pixel (three pixels
// on 4:1:1 and 4:1:0) past the band. start equal to end draws nothing. Waits,
// in the synchronous form, for `stream`.
// Returns ztErrorInvalidParameter for a null handle or record;
// ztErrorInvalidValue for a refused surface or (other formats than the three
// above) a lineThickness of 0. RGBP10, RGBP12 and the 10/12-bit YUV formats 44
// to 49 are not drawn (info, ztSuccess).
ZTPIX_API ztError_t ztSurfaceDrawLine(ztg2dSurface_t destSurfaceObject, ztg2dSurfLineParamDesc* pLineDesc,
                                      ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawLineAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurfLineParamDesc* pLineDesc,
                                           ztStream_t stream);

// Draws the outlines of pLineDesc->boxNum boxes (pBoxRectangle: inclusive
// corners, in host memory) in `color` under `blend`, clipped to
// `clipRectangle` (clamped as for lines): inside each box, the pixels closer
// than lineThickness to one of its edges (decided exactly). Boxes are drawn in
// array order (a pixel on two outlines is blended twice); a box with a
// negative corner (any of its four coordinates), or of one pixel, draws
// nothing. On subsampled formats a chroma block is painted whole, once per
// box, when that box's outline holds any of its pixels, so an outline may
// reach up to a block less one pixel (three pixels on 4:1:1 and 4:1:0) past
// its own pixels, on either side of them. The array is copied in stream
// order into a temporary device buffer that is released in stream order: keep
// it valid until the stream has run the copy. Waits, in the synchronous form,
// for `stream`.
// Returns ztErrorInvalidParameter for a null handle or record, or a null
// pBoxRectangle with boxNum above 0; ztErrorInvalidValue for a refused surface
// or a lineThickness of 0; the runtime's status when the temporary buffer
// cannot be allocated, filled or released. Formats 22, 23 and 44 to 49 are not
// drawn (info, ztSuccess).
ZTPIX_API ztError_t ztSurfaceDrawBox(ztg2dSurface_t destSurfaceObject, ztg2dSurfBoxParamDesc* pLineDesc,
                                     ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawBoxAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurfBoxParamDesc* pLineDesc,
                                          ztStream_t stream);

// Paints pParamDesc->dstRectangle (inclusive corners) with `color` under
// `blend`. A far corner beyond the surface and a negative near corner are
// clamped into it (warning); a rectangle outside the surface or with
// reversed corners paints nothing. Subsampled formats are painted in whole
// chroma blocks: the start is rounded down to the block grid (even x and y
// for 4:2:0) and as many whole blocks as the rectangle's width and height
// hold are painted, so the painted area may begin up to three columns or
// rows before the rectangle and end before it does. Waits, in the
// synchronous form, for the device.
// Returns ztErrorInvalidParameter for a null handle or record,
// ztErrorInvalidValue for a refused surface. Formats 22, 23 and 44 to 49
// are not painted (info, ztSuccess).
ZTPIX_API ztError_t ztSurfaceFill(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc,
                                  ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFillAsync(ztg2dSurface_t surfaceObject, ztg2dSurfFillParamDesc* pParamDesc,
                                       ztStream_t stream);

// ---- Blits -------------------------------------------------------------------
//
// A blit scales the source rectangle onto a destination region, converting
// between the two formats, optionally rotated by `rotation` (1: 90 degrees
// clockwise, 2: 180, 3: 90 counter-clockwise; with a quarter turn the
// source's width lies along the region's height), and blends each written
// pixel under `blend`. The rectangles (inclusive corners) are first shrunk
// to whole chroma blocks of their surface's format (near corner rounded
// up, far corner down), then their far corners are clamped into the
// surfaces (warning). The region is the intersection of dstRectangle and
// dstSubRectangle (the plain and ROI forms without a sub-rectangle use
// dstRectangle): the whole source rectangle is scaled onto it, and nothing
// outside it is written. Every sample is taken inside the source surface.
// A source sharing memory with the destination (a surface blitted onto
// itself) is read from a copy taken in stream order. Blits from NV12,
// RGBA8888 and I420 sources with the bilinear, nearest or bicubic filter
// use kernels compiled for the source, filter, destination format and
// blend, which always convert with BT.601 limited range; every other blit
// uses the generic kernels (README.md, "Behaviour worth knowing").
// Statuses common to the blits: ztErrorInvalidParameter for a null handle
// or record; ztErrorInvalidValue for a refused surface, for a rectangle
// with a negative corner (as given) or that ends before it begins (after
// the corrections), and for an empty region (dstRectangle and
// dstSubRectangle do not meet). Destination formats 22, 23 and 44 to 49
// are not written by the generic kernels (info, ztSuccess); the compiled
// ones write 22, 23, 44, 45 and 46 and leave 47, 48, 49 unchanged
// (ztSuccess). Sources of those formats are sampled as transparent black.
// Every blit waits, in the synchronous form, for the device.

// The plain blit: the record without sub-rectangle and filter; the nearest
// filter is used.
ZTPIX_API ztError_t ztSurfaceBlit(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                  ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlitAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                       ztg2dSurfBlitParamDesc* pParamDesc, ztStream_t stream);

// The blit with a sub-rectangle and a filter (`filterType`:
// FILTER_BLIT_BILINEAR, FILTER_BLIT_NEAREST, FILTER_BLIT_BICUBIC;
// FILTER_BLIT_LINEAR is served by the bilinear filter) and a colour
// standard `colorstd` for YUV conversions of the generic kernels.
ZTPIX_API ztError_t ztSurfaceFilterBlit(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                        ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                             ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);

// Up to 32 filter blits onto one destination: entry i takes part when bit i
// of blitMask is set, and entries are drawn in increasing i on `stream`,
// each from its own `source` with its own record, as ztSurfaceFilterBlit
// would. A refused entry is skipped (the others are drawn) and the first
// failure is returned. Returns ztErrorInvalidParameter for a null record or
// destination, ztErrorInvalidValue for a refused destination (nothing
// drawn); an entry with a null source fails with ztErrorInvalidParameter.
ZTPIX_API ztError_t ztSurfaceMultiSourceBlit(ztg2dSurface_t destSurfaceObject,
                                             ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceMultiSourceBlitAsync(ztg2dSurface_t destSurfaceObject,
                                                  ztg2dSurfMultiSourceBlitParamDesc* pParamDesc, ztStream_t stream);

// Copies pParamDesc->srcRectangle, unscaled, onto dstRectangle (inclusive
// corners; both of the same size, else nothing is drawn and the call
// succeeds) and blends each pixel under `blend`. Both rectangles are
// clipped alike, to the destination and to the source surface: every
// remaining destination pixel takes the source pixel at its offset. A
// source sharing memory with the destination is read from a copy taken in
// stream order.
// - NV12, RGBA8888 and I420 sources convert to RGB, blend with compiled
//   kernels and convert back, onto RGBA8888, BGRA8888, BGRX8888, ABGR8888,
//   ARGB8888, RGB888, BGR888, BGR888Planar, RGB888Planar, YUYV, UYVY,
//   NV16, NV61, YV12, I420, NV12, NV21, P010MSB, P010LSB and I010
//   (subsampled destinations in blocks from even coordinates).
// - Other sources blend in RGB onto RGBA8888, BGRA8888, BGRX8888,
//   ABGR8888, ARGB8888, BGR888Planar and RGB888Planar, and in YUV space
//   (8-bit Y, U, V samples; each pixel's alpha counts as 1, so only the
//   global alpha weighs) onto YUV16, YVU16, YU16, YV16, YUYV, UYVY, YV12,
//   I420, NV12, NV21, NV16, NV61, P010MSB, P010LSB and I010, in whole
//   chroma blocks from the rectangle's corner (an odd last column or row
//   is left).
// Other destinations, and sources those kernels cannot read, are left
// unchanged (ztSuccess). Waits, in the synchronous form, for the device.
// Returns ztErrorInvalidParameter for a null handle or record,
// ztErrorInvalidValue for a refused surface.
ZTPIX_API ztError_t ztSurfaceOverlay(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                     ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceOverlayAsync(ztg2dSurface_t destSurfaceObject, ztg2dSurface_t srcSurfaceObject,
                                          ztg2dSurfOverlayParamDesc* pParamDesc, ztStream_t stream);

// Scales an I420 source's srcRectangle into an RGBA8888, RGB888Planar or
// I420 destination with its own nearest, bilinear or bicubic filter
// (BT.601 limited range; `blend`, `rotation` and `colorstd` are ignored).
// Only the size of the intersection of dstRectangle and dstSubRectangle
// counts: the image is written from the first byte of the destination
// planes, RGB outputs packed without row padding, I420 with the
// destination's strides. Other sources, destinations or filters
// (FILTER_BLIT_LINEAR included) succeed without writing. Waits, in the
// synchronous form, for the device.
// Returns ztErrorInvalidParameter for a null handle or record;
// ztErrorInvalidValue for a refused surface, rectangles that do not
// overlap, an intersection wider or taller than the destination surface, a
// source rectangle that is empty or not inside the source surface, a
// bicubic source smaller than 4 x 4, and output rows that share a byte
// with a row of the source's planes or with each other.
ZTPIX_API ztError_t ztSurfaceFilterBlitPerf(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                            ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitPerfAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                 ztg2dSurfFilterBlitParamDesc* pParamDesc, ztStream_t stream);

// ---- Tiled to linear -----------------------------------------------------------

// Converts a width x height image of 4 x 4 tiles into linear planes. `src`:
// the luma tiles of a (width + srcPaddingWidth) x (height +
// srcPaddingHeight) picture, tiles row-major and each tile row-major (16
// bytes per tile for ztg2dFormatTiledNV12; 20 bytes for
// ztg2dFormatTiledP010: each tile row is 5 bytes, sample k in bits 10k to
// 10k + 9 of them read little-endian; other values read as P010). The
// chroma tiles (interleaved U, V; height / 2 rows) start at byte (width +
// srcPaddingWidth) x (height + srcPaddingHeight), 5/4 of that for P010.
// `dst`: one buffer whose rows are width + dstPadding samples (bytes from
// tiled NV12; 16-bit little-endian samples with the value in bits 0-9 from
// tiled P010), luma first. dstFormat NV12 or I420 (from tiled NV12) and
// P010LSB or I010 (from tiled P010) also receive the chroma: interleaved
// after the luma, or as a U and then a V plane of half the row length; any
// other dstFormat receives the luma only. Waits, in the synchronous form,
// for `stream`.
// Returns ztErrorInvalidValue for a null src or dst, an odd width or
// height, a padded source width (width + srcPaddingWidth) that is not a
// multiple of 4, offsets beyond 32 bits, and a destination row sharing a
// byte with the source read: in the luma tiles and, when chroma is
// converted, the chroma tiles of its height / 2 chroma rows, every tile the
// image reaches, whole, except the plane's last tile, counted from its
// first byte to the last byte read (that of the image's last sample; for
// P010 the second of the two bytes it is read from).
ZTPIX_API ztError_t ztSurfaceConvertFromTiled(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                              ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                              ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                              ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceConvertFromTiledAsync(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                                   ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                                   ztg2dFormat dstFormat, uint32_t width, uint32_t height,
                                                   ztStream_t stream);

// ---- Rotation and transposition of surfaces ------------------------------------

// Rotates the whole source into the destination: `rot` 1 turns 90 degrees
// clockwise, 2 by 180 degrees, 3 by 90 degrees counter-clockwise. Moves
// RGBA8888, BGRA8888, BGRX8888, ABGR8888, ARGB8888, YV12, I420, NV12 and
// NV21; every plane keeps its role and pixels, samples and chroma pairs
// move whole. The destination must have the source's format, the turned
// size (height x width; width x height for 180 degrees), plane rows that
// share no byte with the source's rows or each other, pointers and strides of
// whole elements and strides that hold a row; 4:2:0 formats need an even
// width and height. Another source format logs "Not support changing
// image format rotate" at info and succeeds without writing; so do `rot` 0
// and values outside 1 to 3, and an empty surface. Waits, in the
// synchronous form, for the device.
// Returns ztErrorInvalidParameter for a null handle, ztErrorInvalidValue
// for a refused surface or an unfit destination.
ZTPIX_API ztError_t ztSurfaceRotate(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                    ztg2dRotation rot, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceRotateAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                         ztg2dRotation rot, ztStream_t stream);

// Transposes the whole source into the destination: source row r, column c
// becomes destination row c, column r. Moves the formats ztSurfaceRotate
// moves and BGR888Planar, RGB888Planar, YUV444P, P010MSB, P010LSB and
// I010, with the same destination rules (size height x width). Other
// formats log "Not support changing image format transpose" at info and
// succeed without writing. Waits, in the synchronous form, for the device.
// Statuses as for ztSurfaceRotate.
ZTPIX_API ztError_t ztSurfaceTranspose(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                       ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceTransposeAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                            ztStream_t stream);

// ---- Plain pitched buffers -----------------------------------------------------
//
// Transposes and mirrors of one image in device memory without a surface:
// pixels of one 8-bit sample (8uC1), three (8uC3) or four 8-bit samples
// (8uC4), one 16-bit (16uC1) or one 32-bit sample (32uC1). `size` is the
// source image in pixels; SrcStep and DstStep are bytes between rows: any
// number for 8uC1 and 8uC3 (rows exactly a step apart), a multiple of the
// pixel for 8uC4 and 32uC1 (4 bytes) and 16uC1 (2 bytes). A transpose writes a size.height x
// size.width image (TRANS_MAIN_DIAGONAL: source row r, column c to
// destination row c, column r; TRANS_NEGATIVE_DIAGONAL: to row W-1-c,
// column H-1-r). A mirror writes a size.width x size.height image
// (HORIZONTAL_AXIS: rows in reverse order, upside down; VERTICAL_AXIS:
// columns in reverse order, left-right; BOTH_AXIS: both). Another `type` or
// `axis` value succeeds without writing. Wait, in the synchronous form,
// for the device.
// Return ztErrorInvalidParameter for a null pSrc or pDst, a negative step,
// width or height, an 8uC4, 16uC1 or 32uC1 step that is not a multiple of
// the pixel (logged at warn), a step that does not hold a row (source: size.width
// pixels; destination: size.height pixels for a transpose, size.width for
// a mirror), an image of 2^31 pixels or more, a source or destination whose
// last unit lies at (rows - 1) x step + row - 1 of 2^32 or more, step and
// row counted in the unit the form addresses (bytes for 8uC1 and 8uC3,
// 2-byte elements for 16uC1, 4-byte pixels for 8uC4 and 32uC1), and a
// source row sharing a byte with a destination row. 16- and 32-bit buffers
// must be aligned to their element size.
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

// ---- Text ------------------------------------------------------------------------

// Text drawing is not built: after the surface checks (null handle:
// ztErrorInvalidParameter; refused surface: ztErrorInvalidValue) it always
// returns ztErrorNotYetImplemented (31) and draws nothing.
ZTPIX_API ztError_t ztSurfaceDrawText(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text,
                                      ztg2dColor c, uint32_t font_size, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceDrawTextAsync(ztg2dSurface_t src, char* font_path, ztg2dPoint start, wchar_t* text,
                                           ztg2dColor c, uint32_t font_size, ztStream_t stream);

// ---- More blits ------------------------------------------------------------------

// ztSurfaceFilterBlit with ztg2dRect rectangles (x, y, width, height; a
// width or height of 0 gives an empty rectangle, which is refused).
ZTPIX_API ztError_t ztSurfaceFilterBlitROI(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                           ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitROIAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                ztg2dSurfFilterBlitParamROI* pParamDesc, ztStream_t stream);
// ztSurfaceBlit with ztg2dRect rectangles.
ZTPIX_API ztError_t ztSurfaceBlitROI(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                     ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceBlitROIAsync(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                          ztg2dSurfBlitParamROI* pParamDesc, ztStream_t stream);

// The filter blit into normalised floats, e.g. an RGB tensor for a neural
// network. Each component the destination format would store, q of b bits,
// is written as the float (q / (2^b - 1) - mean[i]) / std[i], i being the
// component's position in the format's own order (bits, bytes or planes:
// RGB888Planar's plane 0 is R, BGR888Planar's is B); a std of 0 gives
// infinity (NaN where the centred value is 0). The destination keeps its
// pixel format and byte strides, but its planes hold floats: a plane whose
// rows are `stride` bytes holds rows of 4 x stride bytes of floats (8 x
// for 16-bit packed formats, 6 x for RGB565/BGR565, 2 x for the 10/12-bit
// planar formats); create a single-buffer destination with forceStepValue
// and a buffer of 4 bytes per sample. A single-buffer destination with a
// non-zero `size` is refused when the float planes of the whole surface
// would end past it (logged with both figures); with `size` 0, and for
// multi-plane destinations, the float extent is the caller's duty: the
// library checks only the byte layout. Planes whose floats would share a
// byte (planes back to back as pixels, or side by side in the rows of one
// buffer) are refused, the rows that meet logged. The whole region is
// written pixel by pixel from the generic samplers (sources of formats 22,
// 23 and 44 to 49 sample as transparent black); I420 and NV12 chroma comes
// from the top-left pixel of each 2 x 2 block.
// Destinations whose float planes would not start on a 4-byte boundary are
// refused; formats without a float layout (every 4:2:2, 4:4:0, 4:1:1 and
// 4:1:0 format, YV12, NV21, P010MSB, P010LSB, I010, NV12P12 and
// YUV420P12) are left untouched (ztSuccess). A blend other than ztg2dBlendNone warns and
// blends over transparent black (the planes do not hold pixels to read
// back). A source sharing memory with the destination's planes is read
// from a copy taken in stream order. Waits, in the synchronous form, for
// the device.
// Statuses as for the blits, and ztErrorInvalidValue for a null mean or
// std, a float plane not on a 4-byte boundary, float planes sharing a
// byte, or floats ending past a declared `size`.
ZTPIX_API ztError_t ztSurfaceFilterBlitNormalize(ztg2dSurface_t dstsurfaceObject, ztg2dSurface_t srcsurfaceObject,
                                                 ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean, float* std,
                                                 ztStream_t stream);
ZTPIX_API ztError_t ztSurfaceFilterBlitNormalizeAsync(ztg2dSurface_t dstsurfaceObject,
                                                      ztg2dSurface_t srcsurfaceObject,
                                                      ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean,
                                                      float* std, ztStream_t stream);

}  // extern "C"
