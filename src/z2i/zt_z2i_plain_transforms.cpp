// Plain-buffer transposes and mirrors, and the tiled-to-linear conversion:
// argument checks, then the kernel launch.
#include <cstdint>
#include <type_traits>

#include "zt_device.h"
#include "host/zt_z2i_byte_range.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"
#include "host/zt_z2i_plain.h"

namespace ztg2d {

namespace {

// True when a width x height image moved in units of `unitBytes` (3 for
// 3-byte pixels, moved as bytes with steps in bytes; otherwise steps are
// whole units, stepGrainValid) fits its steps: steps and sizes
// non-negative, fewer than 2^31 pixels, every step holding a whole row (the
// destination row of a transpose is `height` pixels long), and
// every unit offset, in bytes for 3-byte pixels, below 2^32. An empty image
// writes nothing and only needs non-negative values (and, like any other,
// the whole-pixel steps of stepGrainValid, checked first). `src` and `dst` receive
// the rows the kernel addresses, each as long as a row of the image (none for
// an empty image). A refusal logs one line naming the operation.
bool plainGeometryValid(const char* operation, const void* pSrc, int32_t srcStep, const void* pDst, int32_t dstStep,
                        ztg2dSize size, bool transpose, unsigned unitBytes, StridedRegion& src, StridedRegion& dst) {
    if (srcStep < 0 || dstStep < 0 || size.width < 0 || size.height < 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: steps %d, %d and size %dx%d must not be negative\n", operation,
                   srcStep, dstStep, size.width, size.height);
        return false;
    }
    const uint64_t w = static_cast<uint32_t>(size.width), h = static_cast<uint32_t>(size.height);
    if (w * h >= (uint64_t{1} << 31)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: size %dx%d has 2^31 pixels or more\n", operation, size.width,
                   size.height);
        return false;
    }
    if (w == 0 || h == 0) return true;
    const uint64_t pixel = unitBytes == 3 ? 3 : 1, stepUnit = unitBytes / pixel;
    const uint64_t ss = static_cast<uint32_t>(srcStep) / stepUnit, ds = static_cast<uint32_t>(dstStep) / stepUnit;
    const uint64_t dstRows = transpose ? w : h, dstCols = transpose ? h : w;
    if (ss < w * pixel || ds < dstCols * pixel) {
        const bool source = ss < w * pixel;
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: %s step %d is shorter than its row of %llu bytes\n", operation,
                   source ? "source" : "destination", source ? srcStep : dstStep,
                   static_cast<unsigned long long>((source ? w : dstCols) * unitBytes));
        return false;
    }
    const uint64_t lastSrc = (h - 1u) * ss + w * pixel - 1u;
    const uint64_t lastDst = (dstRows - 1u) * ds + dstCols * pixel - 1u;
    if (lastSrc >= (uint64_t{1} << 32) || lastDst >= (uint64_t{1} << 32)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: the %s spans 2^32 %s or more\n", operation,
                   lastSrc >= (uint64_t{1} << 32) ? "source" : "destination", pixel == 3 ? "bytes" : "elements");
        return false;
    }
    src = stridedRegion(pSrc, ss * stepUnit, w * unitBytes, h);
    dst = stridedRegion(pDst, ds * stepUnit, dstCols * unitBytes, dstRows);
    return true;
}

// Steps of the 16- and 32-bit forms (8uC4 included) count whole elements,
// as the kernels index them: a step between two would skew every row after
// the first. 8uC1 and 8uC3 rows may start at any byte. A non-negative step
// that is not a whole number of elements is logged; negative steps are
// refused with the geometry.
bool stepGrainValid(const char* operation, unsigned unitBytes, int32_t srcStep, int32_t dstStep) {
    if (unitBytes == 3) return true;
    const struct {
        const char* side;
        int32_t step;
    } steps[2] = {{"source", srcStep}, {"destination", dstStep}};
    for (const auto& s : steps) {
        if (s.step >= 0 && s.step % static_cast<int32_t>(unitBytes) != 0) {
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: %s step %d is not a multiple of its %u-byte pixel\n", operation,
                       s.side, s.step, unitBytes);
            return false;
        }
    }
    return true;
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
    const char* const operation = transpose ? "transpose" : "mirror";
    if (pSrc == nullptr || pDst == nullptr) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: %s is null\n", operation, pSrc == nullptr ? "pSrc" : "pDst");
        return ztErrorInvalidParameter;
    }
    if (!stepGrainValid(operation, PixelBytes, SrcStep, DstStep)) return ztErrorInvalidParameter;
    StridedRegion src, dst;
    if (!plainGeometryValid(operation, pSrc, SrcStep, pDst, DstStep, size, transpose, PixelBytes, src, dst))
        return ztErrorInvalidParameter;
    // Work items would read pixels that others write.
    if (sharesBytes(namedRegion(src, "%s source", operation), namedRegion(dst, "destination")))
        return ztErrorInvalidParameter;
    // Steps in the elements the kernels move (whole ones: stepGrainValid),
    // bytes for 3-byte pixels.
    constexpr int32_t kStepUnit = PixelBytes == 3 ? 1 : static_cast<int32_t>(PixelBytes);
    const int32_t srcStep = SrcStep / kStepUnit;
    const int32_t dstStep = DstStep / kStepUnit;
    const int op = plainTransformOp(transpose, selector);
    ztError_t launched = ztSuccess;
    if (op >= 0) {
        const auto kernelOp = static_cast<PlainTransformOp>(op);
        if constexpr (PixelBytes == 3) {
            launched = launchPlainTransformC3(kernelOp, pSrc, srcStep, pDst, dstStep, size.width, size.height, stream);
        } else {
            using Unit = std::conditional_t<PixelBytes == 1, unsigned char,
                                            std::conditional_t<PixelBytes == 2, unsigned short, unsigned int>>;
            launched = launchPlainTransform(kernelOp, reinterpret_cast<const Unit*>(pSrc), srcStep,
                                            reinterpret_cast<Unit*>(pDst), dstStep, size.width, size.height, stream);
        }
    }
    if (!isAsync) (void)ztDeviceSynchronize();
    return launched;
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
    const char* const operation = "tiled conversion";
    if (src == nullptr || dst == nullptr) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: %s is null\n", operation, src == nullptr ? "src" : "dst");
        return ztErrorInvalidValue;
    }
    // 4:2:0 chroma needs even sizes; the tile arithmetic a padded width of
    // whole tiles.
    if (width % 2u != 0 || height % 2u != 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s: size %ux%u is not even, as its 4:2:0 chroma needs\n", operation,
                   width, height);
        return ztErrorInvalidValue;
    }
    if ((uint64_t{width} + srcPaddingWidth) % 4u != 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "%s: width %u plus srcPaddingWidth %u is not a multiple of 4, the tiles' width\n", operation,
                   width, srcPaddingWidth);
        return ztErrorInvalidValue;
    }
    TiledRegions regions;
    if (!tiledOffsetsFit(srcPaddingWidth, srcPaddingHeight, srcFormat, dstPadding, dstFormat, width, height, src, dst,
                         regions)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "%s: a %ux%u image with paddings %u, %u and %u needs offsets beyond 32 bits\n", operation, width,
                   height, srcPaddingWidth, srcPaddingHeight, dstPadding);
        return ztErrorInvalidValue;
    }
    // Work items would read tiles that others overwrite.
    for (int i = 0; i < regions.srcCount; ++i)
        for (int j = 0; j < regions.dstCount; ++j)
            if (sharesBytes(regions.src[i], regions.dst[j])) return ztErrorInvalidValue;
    const ztError_t launched = launchConvertTiled2Linear(src, srcPaddingWidth, srcPaddingHeight, srcFormat, dst,
                                                         dstPadding, dstFormat, width, height, stream);
    if (!isAsync) (void)ztStreamSynchronize(stream);
    return launched;
}

}  // namespace ztg2d
