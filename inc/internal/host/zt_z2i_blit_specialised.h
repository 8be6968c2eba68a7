// Host side of the blits of the RGBA8888, NV12 and I420 classes: the tables
// of launchers of the template blit instances and their selectors, and the
// blit written once for the three classes: the filter picks one of the
// class's samplers (other filter types go to the base class's blit), the
// whole-image I420 <-> NV12 copy is taken where it applies, and otherwise
// the template instance for the destination format and blend is launched,
// one work item per destination chroma block.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "common/zt_z2i_axes.h"
#include "common/zt_z2i_rectangle.h"
#include "device/zt_z2i_blit_specialised.h"
#include "host/zt_z2i_blit.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_instances.h"
#include "host/zt_z2i_launch.h"

namespace ztg2d {

// The launchers of the blit instances of one class, sampler and blend for
// every destination value, indexed by templateDstIndex. Defined and instantiated by the
// generated units of zt_z2i_blit_instances.cpp.in.
template <typename T, typename U, int SRC, int BLEND>
struct BlitInstances {
    static const std::array<BlitTemplateHandle<T, U>, kTemplateDstCount> handle;
};

// The instance table of each compiled blend, for blendTable.
template <typename T, typename U, int SRC>
struct BlitInstancesOf {
    template <int BLEND>
    static constexpr const std::array<BlitTemplateHandle<T, U>, kTemplateDstCount>* at() {
        return &BlitInstances<T, U, SRC, BLEND>::handle;
    }
};

}  // namespace ztg2d

// Selectors declared beside the surface classes.

template <typename T, typename U, int src, int dst>
ztg2d::BlitTemplateHandle<T, U> ChooseBlendBlit(ztg2dBlend blend) {
    using Instances = std::array<ztg2d::BlitTemplateHandle<T, U>, ztg2d::kTemplateDstCount>;
    static constexpr std::array<const Instances*, ztg2d::axis::kBlendCount> kByBlend =
        ztg2d::blendTable<const Instances*, ztg2d::BlitInstancesOf<T, U, src>>();
    return (*kByBlend[ztg2d::axis::blendIndex(blend)])[ztg2d::templateDstIndex(dst)];
}

namespace ztg2d {

template <typename T, typename U, int SRC>
struct ChooseBlendBlitOf {
    template <int DST>
    static constexpr auto at() {
        return &ChooseBlendBlit<T, U, SRC, DST>;
    }
};

}  // namespace ztg2d

template <typename T, typename U, int src>
ztg2d::BlitTemplateHandle<T, U> ChooseDstFormatBlit(ztg2dFormat dst, ztg2dBlend blend) {
    using Chooser = ztg2d::BlitTemplateHandle<T, U> (*)(ztg2dBlend);
    static constexpr std::array<Chooser, ztg2d::kTemplateDstCount> kChoosers =
        ztg2d::destinationTable<Chooser, ztg2d::ChooseBlendBlitOf<T, U, src>>();
    return kChoosers[ztg2d::templateDstIndex(dst)](blend);
}

namespace ztg2d {

namespace templateblit {

// The copy applies to the pair copiesAsI420NV12 accepts, under None
// exactly, without rotation, with the region and the source rectangle
// covering the whole images; copyI420NV12 refuses sizes it cannot convert.
inline bool wholeImageCopy(const BlitArguments& a, const ztg2dSurfFilterBlitParamDesc& desc) {
    const channelDescription& d = a.dst;
    return copiesAsI420NV12(a.src, d) && desc.blend == ztg2dBlendNone && desc.rotation == ztg2dRotation0Degree &&
           rectWidth<int32_t>(a.dstRect) == d.width && rectHeight<int32_t>(a.dstRect) == d.height &&
           rectWidth<int32_t>(desc.srcRectangle) == d.width && rectHeight<int32_t>(desc.srcRectangle) == d.height;
}

template <int SRC, typename T, typename U>
ztError_t run(ztg2dSurfaceBase& self, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
              const T& sampler, const U& writer) {
    ztg2dSurfFilterBlitParamDesc desc;
    BlitArguments a;
    const ztError_t status = checkAndPrepareBlit(self, dest, pParamDesc, desc, a);
    if (status != ztSuccess) return status;
    const SourceSnapshot snapshot(a.src, a.dst, self.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    if (wholeImageCopy(a, desc)) return self.I420ConvertNV12(a.src, a.dst);
    const uint32_t n =
        imgutils::AdjustBlock(rectWidth<uint32_t>(a.dstRect), rectHeight<uint32_t>(a.dstRect), a.dst.format);
    // The record's colour standard is not consulted: the instances convert
    // with limited range.
    const BlitTemplateHandle<T, U> launch = ChooseDstFormatBlit<T, U, SRC>(a.dst.format, desc.blend);
    if (n == 0) return ztSuccess;
    return launch(gridFor(n), blockFor(), self.stream(), sampler, writer, a.src, a.dst, a.scale, a.rotation,
                  a.translation, a.srcRect, a.dstRect, n);
}

// Runs the blit with the sampler of filter type axis::kSamplers[I], taken
// from `samplers` by its type, when `filter` is that type; false otherwise.
template <int SRC, size_t... I, typename U, typename... S>
bool runSampler(std::index_sequence<I...>, int filter, ztError_t& status, ztg2dSurfaceBase& self,
                ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc, const U& writer,
                const std::tuple<const S&...>& samplers) {
    return ((filter == axis::kSamplers[I] &&
             (status = run<SRC>(self, dest, pParamDesc,
                                std::get<const typename SamplerOfFilter<axis::kSamplers[I], SRC>::type&>(samplers),
                                writer),
              true)) ||
            ...);
}

}  // namespace templateblit

// The blit of a surface of class format SRC with the class's writer and
// samplers, one for each entry of ZT_AXIS_SAMPLERS (a missing one does not
// compile); other filter types go to the base class's blit.
template <int SRC, typename U, typename... S>
ztError_t templateBlit(ztg2dSurfaceBase& self, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                       const U& writer, const S&... samplers) {
    // The filter type is read before any check; a missing record is the
    // base class's to refuse.
    const int filter = pParamDesc ? static_cast<int>(pParamDesc->filterType) : -1;
    ztError_t status = ztSuccess;
    if (templateblit::runSampler<SRC>(std::make_index_sequence<axis::kSamplerCount>{},
                                      filter, status, self, dest, pParamDesc, writer,
                                      std::tuple<const S&...>(samplers...)))
        return status;
    return self.ztg2dSurfaceBase::blit(dest, pParamDesc);
}

}  // namespace ztg2d
