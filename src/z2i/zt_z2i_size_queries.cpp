// Buffer size and alignment queries of a format and tiling.
#include <cstdint>

#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"
#include "host/zt_z2i_size_queries.h"

namespace ztg2d {

namespace {

// The alignment of a format and tiling; a format outside 0 to 51 or a tiling
// of 3 or more has none, and is refused with one line naming it when `log`.
ztError_t alignInfo(ztg2dFormat format, ztg2dTiling tiling, uint32_t* widthAlign, uint32_t* heightAlign,
                    uint32_t* strideAlign, bool log = true) {
    const qfc_format_t fmt = toQfcFormat(format);
    const ztError_t status =
        imgutils::hw_imgutil_get_align_info(fmt, toQfcTiling(tiling), widthAlign, heightAlign, strideAlign);
    if (status != ztSuccess && log) {
        if (fmt >= QFC_FORMAT_NB)
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "format %d has no alignment: it is not one of the 52 formats\n",
                       static_cast<int>(format));
        else
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "tiling %d has no alignment: tilings are 0 to %d\n",
                       static_cast<int>(tiling), static_cast<int>(ztg2dTilingMax) - 1);
    }
    return status;
}

}  // namespace

ztError_t ztSurfaceCalculateBufferSizeImpl(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                           uint32_t* size, uint32_t* align_size) {
    return bufferSizes(width, height, format, tiling, size, align_size, true);
}

ztError_t bufferSizes(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling, uint32_t* size,
                      uint32_t* align_size, bool logNoAlignment) {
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
    const ztError_t status = alignInfo(format, tiling, &width_align, &height_align, &stride_align, logNoAlignment);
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
    return alignInfo(format, tiling, alignWidth, alignHeight, alignStride);
}

}  // namespace ztg2d
