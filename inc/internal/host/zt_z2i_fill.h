// Fill kernels of the base surface class (one per chroma layout, one work
// item per block of the rectangle) and the host helper that queues them.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

#define ZT_FILL_KERNEL_PARAMS                                                                                  \
    channelDescription_st src, ztg2dRectangle_st clip, ztg2dColor64_st color, ztg2dBlend_enum blend, \
        uint32_t clipwidth, uint32_t pixel_size

__global__ void FillKernel(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel420(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel422(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel440(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel411(ZT_FILL_KERNEL_PARAMS);
__global__ void FillKernel410(ZT_FILL_KERNEL_PARAMS);

// Queues the fill kernel of `layout`; returns the runtime's status of the
// launch.
ztError_t launchFill(pixel::Layout layout, uint32_t pixel_size, ztStream_t stream, const channelDescription_st& src,
                     const ztg2dRectangle_st& clip, ztg2dColor64_st color, ztg2dBlend_enum blend,
                     uint32_t clipwidth);

}  // namespace ztg2d
