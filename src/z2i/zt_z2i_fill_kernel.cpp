// Fill kernels of the base surface class and their launch.
#include "host/zt_z2i_fill.h"

#include "device/zt_z2i_block.h"
#include "device/zt_z2i_draw.h"
#include "host/zt_z2i_launch.h"
namespace ztg2d {

// One work item per block of `clip`, every block painted once.
template <pixel::Layout L>
__device__ __forceinline__ void fillBlock(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                          ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth,
                                          uint32_t pixel_size) {
    // FillCover is empty, so coverage adds no condition beyond coverBlock's own. `pixel_size` is
    // the work-item count that the host computed with AdjustBlock for the clip, not a byte size.
    coverBlock<L>(src, clip, color, blend, clipwidth, pixel_size, FillCover{});
}

// One kernel per chroma layout, each differing only in the layout template argument, so
// launchForLayout can pick one at run time.
__global__ void FillKernel(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::Pixel>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel420(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C420>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel422(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C422>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel440(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C440>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel411(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C411>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel410(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C410>(src, clip, color, blend, clipwidth, pixel_size); }

// `pixel_size` appears twice: once for launchForLayout to size the grid, once as the kernel's own
// work-item count; the kernel order matches the line and box launches.
ztError_t launchFill(pixel::Layout layout, uint32_t pixel_size, ztStream_t stream, const channelDescription_st& src,
                     const ztg2dRectangle_st& clip, ztg2dColor64_st color, ztg2dBlend_enum blend,
                     uint32_t clipwidth) {
    return launchForLayout<FillKernel, FillKernel420, FillKernel422, FillKernel440, FillKernel411, FillKernel410>(
        layout, pixel_size, stream, src, clip, color, blend, clipwidth, pixel_size);
}

}  // namespace ztg2d
