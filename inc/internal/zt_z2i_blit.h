// Host side of the generic, normalising and I420 <-> NV12 blits: the
// arguments every blit kernel takes and the functions that queue the kernels
// (defined beside the kernels in zt_z2i_blit_kernel.cpp).
#pragma once

#include <cstdint>

#include "ztruntime.h"
#include "zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "zt_z2i_types_internal.h"

class ztg2dSurfaceBase;

namespace ztg2d {

// The generic blit of the base class from surface `src` (kernels on its
// stream): checks, region, matrices and the kernel of the destination's
// chroma layout. Formats 22, 23 and 44 to 49 are refused as destinations
// (logged, ztSuccess, nothing queued).
ztError_t genericBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc);

// The normalising blit: the blit's checks and geometry, then one work item
// per region pixel writing normalised floats. Null mean or std is refused.
ztError_t normalizingBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                          const float* mean, const float* std);

// True when src and dst are an I420 and an NV12 view (either way round) of
// the same even width and height: the only case the sample copy handles.
bool copiesAsI420NV12(const channelDescription& src, const channelDescription& dst);

// Queues the I420 <-> NV12 sample copy on the surface's stream; refuses
// (ztErrorInvalidValue, nothing queued) a pair copiesAsI420NV12 rejects.
ztError_t copyI420NV12(ztg2dSurfaceBase& surface, const channelDescription& src, const channelDescription& dst);

// The blit kernels' arguments, in their parameter order.
struct BlitLaunch {
    channelDescription_st src;
    channelDescription_st dst;
    AffineMatrix scale;
    AffineMatrix rotation;
    AffineMatrix translation;
    ztg2dRectangle_st srcRect;
    ztg2dRectangle_st dstRect;
    uint32_t pixel_size;
    ztg2dBlend_enum blend;
    ztg2dColorStd_enum ColorStd;
    ztg2dFilterBlitType_enum type;
};

// Checks both surfaces and corrects the caller's record into `p`; a
// non-zero status ends the blit.
__attribute__((visibility("hidden"))) ztError_t checkBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                    ztg2dSurfFilterBlitParamDesc& p);

// Fixes the region of a corrected record (the intersection of its
// destination rectangle and sub-rectangle) and fills the kernel arguments
// but pixel_size; ztErrorInvalidValue when the region is empty.
__attribute__((visibility("hidden"))) ztError_t prepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, const ztg2dSurfFilterBlitParamDesc& p,
                      BlitLaunch& a);

// The two above for a caller's request: a null destination or record is
// ztErrorInvalidParameter.
__attribute__((visibility("hidden"))) ztError_t checkAndPrepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest,
                                                                   ztg2dSurfFilterBlitParamDesc* pParamDesc,
                                                                   ztg2dSurfFilterBlitParamDesc& p, BlitLaunch& a);

// Queues the generic blit kernel of the destination's chroma layout.
void launchBlit(pixel::Layout layout, const BlitLaunch& args, ztStream_t stream);

// Queues the normalising blit kernel (one work item per region pixel).
void launchNormalizeBlit(const BlitLaunch& args, const normalize_arg& normalize, ztStream_t stream);

// Queues the I420 -> NV12 copy for an I420 source, the NV12 -> I420 copy
// otherwise, one work item per destination pixel.
void launchI420NV12Copy(const channelDescription_st& src, const channelDescription_st& dst, ztStream_t stream);

}  // namespace ztg2d
