// Fill kernels of the base surface class and their launch.
#include "zt_z2i_fill.h"

#include "zt_z2i_block.h"
#include "zt_z2i_launch.h"
namespace ztg2d {

namespace {

// A block of a format the layout does not specialise, with the reader and
// writers that look the format up. Not inlined: the specialised paths stay
// free of its register demand.
template <pixel::Layout L>
__device__ void fillBlockAnyFormat(const channelDescription_st& src, BlockOrigin o, ztg2dColor64_st color,
                                   ztg2dBlend_enum blend) {
    blendBlock<L>(src, o.x, o.y, color, blend);
}

// One work item per block of `clip`: read, blend and write the block, with
// the reader and writer of the surface's format when the layout specialises
// it.
template <pixel::Layout L>
struct FillBlockAs {
    const channelDescription_st& src;
    BlockOrigin o;
    ztg2dColor64_st color;
    ztg2dBlend_enum blend;
    template <int F>
    __device__ __forceinline__ void operator()(std::integral_constant<int, F>) const {
        blendBlock<L, F>(src, o.x, o.y, color, blend);
    }
};

template <pixel::Layout L>
__device__ __forceinline__ void fillBlock(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                          ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth,
                                          uint32_t pixel_size) {
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= pixel_size) return;
    const BlockOrigin o = blockOrigin<L>(t, clipwidth, clip);
    if (!withSpecialisedFormat<L>(src.format, FillBlockAs<L>{src, o, color, blend}))
        fillBlockAnyFormat<L>(src, o, color, blend);
}

}  // namespace

__global__ void FillKernel(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::Pixel>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel420(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C420>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel422(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C422>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel440(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C440>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel411(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C411>(src, clip, color, blend, clipwidth, pixel_size); }
__global__ void FillKernel410(ZT_FILL_KERNEL_PARAMS) { fillBlock<pixel::Layout::C410>(src, clip, color, blend, clipwidth, pixel_size); }

void launchFill(pixel::Layout layout, uint32_t pixel_size, ztStream_t stream, const channelDescription_st& src,
                const ztg2dRectangle_st& clip, ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth) {
    launchForLayout<FillKernel, FillKernel420, FillKernel422, FillKernel440, FillKernel411, FillKernel410>(
        layout, pixel_size, stream, src, clip, color, blend, clipwidth, pixel_size);
}

}  // namespace ztg2d
