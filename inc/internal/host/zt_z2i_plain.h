// Host side of the kernels on plain pitched buffers: the helpers that check
// and queue them (kernels in device/zt_z2i_plain.h).
#pragma once

#include <cstdint>

#include "ztruntime.h"
#include "zt_z2i_types.h"
#include "device/zt_z2i_plain.h"
#include "host/zt_z2i_byte_range.h"

namespace ztg2d {

// Host side: queues the kernel of `op` on `stream` for a width x height
// source of T elements (unsigned char, unsigned short or unsigned int), or of
// 3-byte pixels for the C3 form, and returns the runtime's status of the
// launch. Steps are in elements of T, in bytes for the C3 form; the caller
// has checked pointers, sizes, steps and offsets.
template <typename T>
ztError_t launchPlainTransform(PlainTransformOp op, const T* src, int32_t srcStep, T* dst, int32_t dstStep,
                               int32_t width, int32_t height, ztStream_t stream);
ztError_t launchPlainTransformC3(PlainTransformOp op, const unsigned char* src, int32_t srcStep, unsigned char* dst,
                                 int32_t dstStep, int32_t width, int32_t height, ztStream_t stream);

// The rows of bytes a tiled conversion reads from `src` and writes to `dst`.
struct TiledRegions {
    NamedRegion src[4], dst[5];
    int srcCount = 0, dstCount = 0;
};

// True when every source and destination offset of the conversion fits in
// 32 bits (the kernel forms them in unsigned 32-bit arithmetic). `regions`
// receives the rows the kernel addresses in each buffer (none for an empty
// image).
bool tiledOffsetsFit(uint32_t srcPaddingWidth, uint32_t srcPaddingHeight, ztg2dFormatTiled srcFormat,
                     uint32_t dstPadding, ztg2dFormat dstFormat, uint32_t width, uint32_t height, const void* src,
                     const void* dst, TiledRegions& regions);

// Queues ConvertTiled2LinearKernel on `stream`, one work item per luma
// sample; returns the runtime's status of the launch.
ztError_t launchConvertTiled2Linear(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                    ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding, ztg2dFormat dstFormat,
                                    uint32_t width, uint32_t height, ztStream_t stream);

}  // namespace ztg2d
