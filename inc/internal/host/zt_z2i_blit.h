// Host side of the generic, normalising and I420 <-> NV12 blits: the entry
// points, the arguments every blit kernel takes, the checks and region every
// blit shares, the stream-ordered copy of a source that shares memory with
// the destination (SourceSnapshot), and the functions that queue the kernels
// (defined beside the kernels in zt_z2i_blit_kernel.cpp).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "ztruntime.h"
#include "device/zt_z2i_pixel.h"
#include "host/zt_z2i_byte_range.h"
#include "host/zt_z2i_log.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

class ztg2dSurfaceBase;

namespace ztg2d {

// The generic blit of the base class from surface `src` (kernels on its
// stream): checks, region, matrices and the kernel of the destination's
// chroma layout. Formats 22, 23 and 44 to 49 are refused as destinations
// (logged, ztSuccess, nothing queued).
ztError_t genericBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc);

// The normalising blit: the blit's checks and geometry, then one work item
// per region pixel writing normalised floats. Null mean or std is refused.
// A source sharing memory with the float planes is read from a copy.
ztError_t normalizingBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                          const float* mean, const float* std);

// True when src and dst are an I420 and an NV12 view (either way round) of
// the same width and height: the pair the sample copy converts between. The
// one test of that pair: the class blits take the copy for such a pair when
// the request covers both images whole (host/zt_z2i_blit_specialised.h).
bool copiesAsI420NV12(const channelDescription& src, const channelDescription& dst);

// Queues the I420 <-> NV12 sample copy on the surface's stream; refuses
// (ztErrorInvalidValue, nothing queued) a pair copiesAsI420NV12 rejects and
// sizes that are not positive and even, the only ones the copy handles.
ztError_t copyI420NV12(ztg2dSurfaceBase& surface, const channelDescription& src, const channelDescription& dst);

// The blit kernels' arguments, in their parameter order.
struct BlitArguments {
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

// Corrects the caller's record into `p` for a blit between two surfaces the
// implementation layer has admitted; a non-zero status ends the blit.
__attribute__((visibility("hidden"))) ztError_t checkBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                    ztg2dSurfFilterBlitParamDesc& p);

// Fixes the region of a corrected record (the intersection of its
// destination rectangle and sub-rectangle) and fills the kernel arguments
// but pixel_size; ztErrorInvalidValue when the region is empty.
__attribute__((visibility("hidden"))) ztError_t prepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, const ztg2dSurfFilterBlitParamDesc& p,
                      BlitArguments& a);

// The two above for a caller's request: a null destination or record is
// ztErrorInvalidParameter.
__attribute__((visibility("hidden"))) ztError_t checkAndPrepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest,
                                                                   ztg2dSurfFilterBlitParamDesc* pParamDesc,
                                                                   ztg2dSurfFilterBlitParamDesc& p, BlitArguments& a);

// The rows of plane p of a surface that the pixel readers and writers
// address: each as long as the samples of a row, a stride apart (none for a
// plane the format does not use).
inline StridedRegion planeRegion(const channelDescription& cd, int p) {
    const pixel::FormatDesc* d = pixel::formatDesc(cd.format);
    if (!d || cd.width <= 0 || cd.height <= 0 || cd.stride[p] <= 0) return StridedRegion{};
    uint32_t rows = 0, rowBytes = 0;
    for (const pixel::Sample& s : d->comp) {
        if (s.plane != p || s.unit == 0) continue;
        const uint32_t cols = (((uint32_t)cd.width + (1u << s.xs) - 1u) >> s.xs) << s.xp;
        rows = std::max(rows, ((uint32_t)cd.height + (1u << s.ys) - 1u) >> s.ys);
        rowBytes = std::max(rowBytes, cols * s.unit);
    }
    return stridedRegion(cd.buffer[p], (uint64_t)cd.stride[p], rowBytes, rows);
}

// Bytes from the start of plane p of a surface to the end of the samples
// of its last row.
inline size_t planeExtent(const channelDescription& cd, int p) {
    const ByteRange r = span(planeRegion(cd, p));
    return (size_t)(r.end - r.begin);
}

// The bytes of the three planes of a view that an operation addresses.
struct PlaneRanges {
    ByteRange plane[3];
};

// The bytes the pixel readers and writers address in each plane of a view.
inline PlaneRanges pixelRanges(const channelDescription& cd) {
    PlaneRanges r;
    for (int p = 0; p < 3; ++p) r.plane[p] = bytesFrom(cd.buffer[p], planeExtent(cd, p));
    return r;
}

inline bool planesOverlap(const PlaneRanges& a, const PlaneRanges& b) {
    for (const ByteRange& x : a.plane)
        for (const ByteRange& y : b.plane)
            if (overlaps(x, y)) return true;
    return false;
}

// A blit whose source shares memory with its destination would let work
// items read pixels that others write. Such a source is first copied, in
// stream order, into a temporary buffer that the blit reads instead, so the
// result is that of a blit from the source as it was. `written` holds the
// bytes the launch writes: the destination's pixels, unless it writes
// another layout there. The copy is freed in stream order when the snapshot
// goes out of scope, after the launch that reads it.
class SourceSnapshot {
public:
    SourceSnapshot(channelDescription& src, const PlaneRanges& written, ztStream_t stream) : stream_(stream) {
        if (!planesOverlap(pixelRanges(src), written)) return;
        size_t total = 0;
        for (int p = 0; p < 3; ++p) total += planeExtent(src, p);
        status_ =
            logRuntimeFailure(ztMallocAsync(&copy_, total, stream), "allocation of the source's temporary copy");
        if (status_ != ztSuccess) {
            copy_ = nullptr;
            return;
        }
        size_t offset = 0;
        for (int p = 0; p < 3; ++p) {
            const size_t n = planeExtent(src, p);
            if (n == 0) continue;
            void* to = static_cast<unsigned char*>(copy_) + offset;
            // A copy that failed would leave the kernel reading unfilled
            // memory: the operation fails with the runtime's status.
            status_ = logRuntimeFailure(ztMemcpyAsync(to, src.buffer[p], n, ztMemcpyDeviceToDevice, stream),
                                        "copy of the source into its temporary copy");
            if (status_ != ztSuccess) return;
            src.buffer[p] = to;
            offset += n;
        }
    }
    SourceSnapshot(channelDescription& src, const channelDescription& dst, ztStream_t stream)
        : SourceSnapshot(src, pixelRanges(dst), stream) {}
    ~SourceSnapshot() {
        if (copy_) ztFreeAsync(copy_, stream_);
    }
    SourceSnapshot(const SourceSnapshot&) = delete;
    SourceSnapshot& operator=(const SourceSnapshot&) = delete;
    // The runtime's status when the copy could not be allocated or made.
    ztError_t status() const { return status_; }

private:
    ztStream_t stream_;
    void* copy_ = nullptr;
    ztError_t status_ = ztSuccess;
};

// The launches below return the runtime's status of the launch.

// Queues the generic blit kernel of the destination's chroma layout.
ztError_t launchBlit(pixel::Layout layout, const BlitArguments& args, ztStream_t stream);

// Queues the normalising blit kernel (one work item per region pixel).
ztError_t launchNormalizeBlit(const BlitArguments& args, const normalize_arg& normalize, ztStream_t stream);

// Queues the I420 -> NV12 copy for an I420 source, the NV12 -> I420 copy
// otherwise, one work item per destination pixel.
ztError_t launchI420NV12Copy(const channelDescription_st& src, const channelDescription_st& dst, ztStream_t stream);

}  // namespace ztg2d
