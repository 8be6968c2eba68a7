// Host side of the blits of the RGBA8888, NV12 and I420 classes, written once
// for the three: the filter picks one of the class's samplers (other filter
// types go to the base class's blit), the whole-image I420 <-> NV12 copy is
// taken where it applies, and otherwise the template instance for the
// destination format and blend is launched, one work item per destination
// chroma block.
#pragma once

#include <algorithm>
#include <cstddef>

#include "zt_z2i_blit.h"
#include "zt_z2i_class.h"
#include "zt_z2i_functions_internal.h"
#include "zt_z2i_kernel_template.h"
#include "zt_z2i_launch.h"

namespace ztg2d {

namespace templateblit {

inline int32_t width(const ztg2dRectangle& r) { return r.rightDown.x - r.leftTop.x + 1; }
inline int32_t height(const ztg2dRectangle& r) { return r.rightDown.y - r.leftTop.y + 1; }

// The copy applies to an NV12 / I420 pair (either way round) of the same
// size, under None exactly, without rotation, with the region and the
// source rectangle covering the whole images.
inline bool wholeImageCopy(const BlitLaunch& a, const ztg2dSurfFilterBlitParamDesc& desc) {
    const channelDescription& s = a.src;
    const channelDescription& d = a.dst;
    const bool pair = (d.format == ztg2dFormatI420 && s.format == ztg2dFormatNV12) ||
                      (d.format == ztg2dFormatNV12 && s.format == ztg2dFormatI420);
    return pair && desc.blend == ztg2dBlendNone && desc.rotation == ztg2dRotation0Degree && d.width == s.width &&
           d.height == s.height && width(a.dstRect) == d.width && height(a.dstRect) == d.height &&
           width(desc.srcRectangle) == d.width && height(desc.srcRectangle) == s.height;
}

// Bytes from the start of plane p of a surface to the end of the samples
// of its last row.
inline size_t planeExtent(const channelDescription& cd, int p) {
    const pixel::FormatDesc* d = pixel::formatDesc(cd.format);
    if (!d || cd.width <= 0 || cd.height <= 0 || cd.stride[p] <= 0) return 0;
    uint32_t rows = 0, rowBytes = 0;
    for (const pixel::Sample& s : d->comp) {
        if (s.plane != p || s.unit == 0) continue;
        const uint32_t cols = (((uint32_t)cd.width + (1u << s.xs) - 1u) >> s.xs) << s.xp;
        rows = std::max(rows, ((uint32_t)cd.height + (1u << s.ys) - 1u) >> s.ys);
        rowBytes = std::max(rowBytes, cols * s.unit);
    }
    return rows == 0 ? 0 : (size_t)(rows - 1) * (size_t)cd.stride[p] + rowBytes;
}

inline bool planesOverlap(const channelDescription& a, const channelDescription& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const size_t na = planeExtent(a, i), nb = planeExtent(b, j);
            if (na == 0 || nb == 0) continue;
            const auto* pa = static_cast<const unsigned char*>(a.buffer[i]);
            const auto* pb = static_cast<const unsigned char*>(b.buffer[j]);
            if (pa < pb + nb && pb < pa + na) return true;
        }
    return false;
}

// A blit whose source shares memory with its destination would let work
// items read pixels that others write. Such a source is first copied, in
// stream order, into a temporary buffer that the blit reads instead, so the
// result is that of a blit from the source as it was. `release` is called
// after the work that reads the copy is queued.
class SourceSnapshot {
public:
    SourceSnapshot(channelDescription& src, const channelDescription& dst, ztStream_t stream) : stream_(stream) {
        if (!planesOverlap(src, dst)) return;
        size_t total = 0;
        for (int p = 0; p < 3; ++p) total += planeExtent(src, p);
        status_ = ztMallocAsync(&copy_, total, stream);
        if (status_ != ztSuccess) {
            copy_ = nullptr;
            return;
        }
        size_t offset = 0;
        for (int p = 0; p < 3; ++p) {
            const size_t n = planeExtent(src, p);
            if (n == 0) continue;
            void* to = static_cast<unsigned char*>(copy_) + offset;
            ztMemcpyAsync(to, src.buffer[p], n, ztMemcpyDeviceToDevice, stream);
            src.buffer[p] = to;
            offset += n;
        }
    }
    ~SourceSnapshot() {
        if (copy_) ztFreeAsync(copy_, stream_);
    }
    SourceSnapshot(const SourceSnapshot&) = delete;
    SourceSnapshot& operator=(const SourceSnapshot&) = delete;
    // The runtime's status when the copy could not be allocated.
    ztError_t status() const { return status_; }

private:
    ztStream_t stream_;
    void* copy_ = nullptr;
    ztError_t status_ = ztSuccess;
};

template <int SRC, typename T, typename U>
ztError_t run(ztg2dSurfaceBase& self, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
              const T& sampler, const U& writer) {
    ztg2dSurfFilterBlitParamDesc desc;
    BlitLaunch a;
    const ztError_t status = checkAndPrepareBlit(self, dest, pParamDesc, desc, a);
    if (status != ztSuccess) return status;
    const SourceSnapshot snapshot(a.src, a.dst, self.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    if (wholeImageCopy(a, desc)) return self.I420ConvertNV12(a.src, a.dst);
    const uint32_t n = imgutils::AdjustBlock((uint32_t)width(a.dstRect), (uint32_t)height(a.dstRect), a.dst.format);
    // The record's colour standard is not consulted: the instances convert
    // with limited range.
    const BlitTemplateHandle<T, U> kernel = ChooseDstFormatBlit<T, U, SRC>(a.dst.format, desc.blend);
    if (n == 0) return ztSuccess;
    if (__ztPushCallConfiguration(gridFor(n), blockFor(), 0, self.stream()) != 0) return ztSuccess;
    kernel(sampler, writer, a.src, a.dst, a.scale, a.rotation, a.translation, a.srcRect, a.dstRect, n);
    return ztSuccess;
}

}  // namespace templateblit

// The blit of a surface of class format SRC with the class's samplers and
// writer.
template <int SRC, typename TB, typename TN, typename TC, typename U>
ztError_t templateBlit(ztg2dSurfaceBase& self, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                       const TB& bilinear, const TN& nearest, const TC& bicubic, const U& writer) {
    // The filter type is read before any check; a missing record is the
    // base class's to refuse.
    switch (pParamDesc ? static_cast<int>(pParamDesc->filterType) : -1) {
        case FILTER_BLIT_BILINEAR: return templateblit::run<SRC>(self, dest, pParamDesc, bilinear, writer);
        case FILTER_BLIT_NEAREST: return templateblit::run<SRC>(self, dest, pParamDesc, nearest, writer);
        case FILTER_BLIT_BICUBIC: return templateblit::run<SRC>(self, dest, pParamDesc, bicubic, writer);
        default: return self.ztg2dSurfaceBase::blit(dest, pParamDesc);
    }
}

}  // namespace ztg2d
