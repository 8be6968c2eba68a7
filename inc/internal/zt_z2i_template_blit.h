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
    const BlitTemplateHandle<T, U> launch = ChooseDstFormatBlit<T, U, SRC>(a.dst.format, desc.blend);
    if (n == 0) return ztSuccess;
    return launch(gridFor(n), blockFor(), self.stream(), sampler, writer, a.src, a.dst, a.scale, a.rotation,
                  a.translation, a.srcRect, a.dstRect, n);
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
