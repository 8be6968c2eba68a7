// Kernels of the base surface class.
#include "zt_z2i_kernel.h"

namespace ztg2d {

namespace {

// One work item per block of `clip`: read, blend and write the block.
template <pixel::Layout L>
__device__ inline void fillBlock(const channelDescription_st& src, const ztg2dRectangle_st& clip, ztg2dColor64_st color,
                                 ztg2dBlend_enum blend, uint32_t clipwidth, uint32_t pixel_size) {
    // Global index of the work item; the grid can hold more work items than there are blocks, so
    // it is tested below.
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    // pixel_size is the number of blocks in clip; work items past it return without reading or
    // writing.
    if (t >= pixel_size) return;
    // Turns t into the coordinates of its block's top-left from t, clipwidth and clip.
    const BlockOrigin o = blockOrigin<L>(t, clipwidth, clip);
    blendBlock<L>(src, o.x, o.y, color, blend);
}

}  // namespace

// Each kernel fixes one layout at compile time, so fillBlock's block shape is a constant; the six
// kernels differ only in L.
__global__ void FillKernel(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::Pixel>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel420(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C420>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel422(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C422>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel440(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C440>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel411(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C411>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel410(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C410>(src, clip, color, blend, clipwidth, pixel_size); }

void launchFill(pixel::Layout layout, uint32_t pixel_size, ztStream_t stream, const channelDescription_st& src,
                const ztg2dRectangle_st& clip, ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth) {
    // pixel_size is passed twice: first as the work-item count that sizes the grid, last as the
    // kernel's bound on t.
    launchForLayout<FillKernel, FillKernel420, FillKernel422, FillKernel440, FillKernel411, FillKernel410>(
        layout, pixel_size, stream, src, clip, color, blend, clipwidth, pixel_size);
}

}  // namespace ztg2d
