// Box kernels of the base surface class and their launch: the fill's kernel
// body with the boxes' coverage.
#include "device/zt_z2i_draw.h"
#include "host/zt_z2i_draw.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

namespace {

// Each work item covers one block of the clip through coverBlock<L>, the body shared with the fill
// and line kernels; only the coverage object differs, here a BoxCover built from the box array,
// its count `num` and the edge thickness `thick`.
template <pixel::Layout L>
__device__ __forceinline__ void drawBoxBlock(const channelDescription_st& src, const ztg2dRectangle_st& clip,
                                             const ztg2dRectangle_st* rectangle, uint32_t num, uint32_t thick,
                                             ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth,
                                             uint32_t size) {
    coverBlock<L>(src, clip, color, blend, clipwidth, size, BoxCover{rectangle, num, thick});
}

}  // namespace

// The names listed here must match the parameter names declared by ZT_DRAW_BOX_KERNEL_PARAMS, so a
// parameter added there must be added here, in drawBoxBlock's order.
#define ZT_BOX_ARGS src, clip, rectangle, num, thick, color, blend, clipwidth, size
__global__ void DrawBoxKernel(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::Pixel>(ZT_BOX_ARGS); }
__global__ void DrawBoxKernel420(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::C420>(ZT_BOX_ARGS); }
__global__ void DrawBoxKernel422(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::C422>(ZT_BOX_ARGS); }
__global__ void DrawBoxKernel440(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::C440>(ZT_BOX_ARGS); }
__global__ void DrawBoxKernel411(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::C411>(ZT_BOX_ARGS); }
__global__ void DrawBoxKernel410(ZT_DRAW_BOX_KERNEL_PARAMS) { drawBoxBlock<pixel::Layout::C410>(ZT_BOX_ARGS); }
#undef ZT_BOX_ARGS

// `size` goes in twice: launchForLayout uses the first to size the grid for `layout`, and the
// kernel receives the second as its work-item count. The six kernels are listed in the same layout
// order as the fill and line launches.
ztError_t launchDrawBox(pixel::Layout layout, uint32_t size, ztStream_t stream, const channelDescription_st& src,
                        const ztg2dRectangle_st& clip, ztg2dRectangle_st* rectangle, uint32_t num, uint32_t thick,
                        ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t clipwidth) {
    return launchForLayout<DrawBoxKernel, DrawBoxKernel420, DrawBoxKernel422, DrawBoxKernel440, DrawBoxKernel411,
                           DrawBoxKernel410>(layout, size, stream, src, clip, rectangle, num, thick, color, blend,
                                             clipwidth, size);
}

}  // namespace ztg2d
