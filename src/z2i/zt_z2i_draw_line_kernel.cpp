// Line kernels of the base surface class and their launch: the fill's kernel
// body with the line's coverage.
#include "device/zt_z2i_draw.h"
#include "host/zt_z2i_draw.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

namespace {

// The segment's end points arrive by value and a LineCover is built from them and `thick` in every
// work item; coverBlock<L> then does the per-block work it shares with the fill and box kernels,
// so a change there alters all three.
template <pixel::Layout L>
__device__ __forceinline__ void drawLineBlock(const channelDescription_st& src, ztg2dPoint_st start, ztg2dPoint_st end,
                                              const ztg2dRectangle_st& clip, ztg2dColor64_st color,
                                              ztg2dBlend_enum blend, uint32_t thick, uint32_t clipwidth,
                                              uint32_t size) {
    coverBlock<L>(src, clip, color, blend, clipwidth, size, LineCover(start, end, thick));
}

}  // namespace

// These names must match the parameter names declared by ZT_DRAW_LINE_KERNEL_PARAMS, listed in
// drawLineBlock's parameter order; adding a kernel parameter means updating the macro,
// drawLineBlock and the launch below together.
#define ZT_LINE_ARGS src, start, end, clip, color, blend, thick, clipwidth, size
__global__ void DrawLineKernel(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::Pixel>(ZT_LINE_ARGS); }
__global__ void DrawLineKernel420(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::C420>(ZT_LINE_ARGS); }
__global__ void DrawLineKernel422(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::C422>(ZT_LINE_ARGS); }
__global__ void DrawLineKernel440(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::C440>(ZT_LINE_ARGS); }
__global__ void DrawLineKernel411(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::C411>(ZT_LINE_ARGS); }
__global__ void DrawLineKernel410(ZT_DRAW_LINE_KERNEL_PARAMS) { drawLineBlock<pixel::Layout::C410>(ZT_LINE_ARGS); }
#undef ZT_LINE_ARGS

// The kernel list follows the same layout order as the fill and box launches; `size` is passed
// both for the grid size and as the kernel's work-item count, and `thick` reaches the LineCover
// unchanged.
ztError_t launchDrawLine(pixel::Layout layout, uint32_t size, ztStream_t stream, const channelDescription_st& src,
                         ztg2dPoint_st start, ztg2dPoint_st end, const ztg2dRectangle_st& clip,
                         ztg2dColor64_st color, ztg2dBlend_enum blend, uint32_t thick, uint32_t clipwidth) {
    return launchForLayout<DrawLineKernel, DrawLineKernel420, DrawLineKernel422, DrawLineKernel440,
                           DrawLineKernel411, DrawLineKernel410>(layout, size, stream, src, start, end, clip, color,
                                                                 blend, thick, clipwidth, size);
}

}  // namespace ztg2d
