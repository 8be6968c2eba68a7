// Rotation by quarter and half turns and transposition of whole surfaces:
// the host code that checks and launches them (layout families and kernels
// in device/zt_z2i_rotate.h).
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"
#include "device/zt_z2i_rotate.h"
#include "host/zt_z2i_launch.h"

class ztg2dSurfaceBase;

namespace ztg2d {

// ---- Host side ----------------------------------------------------------------

// Planes of a surface as the transposition kernels take them: pointers and
// strides in elements of each plane.
struct TurnPlanes {
    void* buffer[3];
    int32_t stride[3];
};

// Queues the rotation kernel of `family` for rotation rot (1 to 3) of the
// source `src` into `dst` on `stream`; returns the runtime's status of the
// launch, as every launch below does.
using RotateLauncher = ztError_t (*)(int family, int rot, const channelDescription_st& src,
                                     const channelDescription_st& dst, ztStream_t stream);

// The rotateImage kernels of `family` (kTurnRGBA, kTurnI420 or kTurnNV12).
ztError_t rotateImageLaunch(int family, int rot, const channelDescription_st& src, const channelDescription_st& dst,
                            ztStream_t stream);
// The rotateTemplate instances of class format F (0, 36 or 37); F fixes the
// family.
template <int F>
ztError_t rotateTemplateLaunch(int family, int rot, const channelDescription_st& src,
                               const channelDescription_st& dst, ztStream_t stream);

// Queues K90, K180 or K270 for rotation rot (1 to 3) of a W x H source on
// `stream`: 16 x 16 blocks over the source for quarter turns, 1024-thread
// blocks for the half turn.
template <auto K90, auto K180, auto K270>
ztError_t launchRotate(int rot, const channelDescription_st& src, const channelDescription_st& dst,
                       ztStream_t stream) {
    const uint32_t w = static_cast<uint32_t>(src.width), h = static_cast<uint32_t>(src.height);
    if (rot == 2) return launchKernel<K180>(gridFor(w * h), blockFor(), 0, stream, src, dst);
    const dim3 grid((w + 15u) >> 4, (h + 15u) >> 4, 1), block(16, 16, 1);
    if (rot == 1) return launchKernel<K90>(grid, block, 0, stream, src, dst);
    return launchKernel<K270>(grid, block, 0, stream, src, dst);
}

// Queues the transposition kernel of `family` for a width x height source.
ztError_t launchTranspose(int family, const TurnPlanes& src, const TurnPlanes& dst, int32_t width, int32_t height,
                     ztStream_t stream);

// The operations behind ztg2dSurfaceBase::rotate / ::transpose, on the
// source's stream; both surfaces admitted by the implementation layer.
// `launch` queues the rotation kernel of the family and the rotation. The
// destination must have the source's format, the turned size, planes that
// overlap neither each other nor the source's, and 4:2:0 layouts even sizes;
// otherwise ztErrorInvalidValue, nothing queued.
ztError_t rotateSurface(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dRotation rot,
                        RotateLauncher launch);
ztError_t transposeSurface(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest);

}  // namespace ztg2d
