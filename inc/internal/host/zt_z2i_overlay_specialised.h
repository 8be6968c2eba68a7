// Host side of the template overlay of the NV12, RGBA8888 and I420 classes:
// the tables of launchers of its instances (defined by the generated units
// of instances/zt_z2i_overlay_instances.cpp.in) and their selectors.
#pragma once

#include <array>

#include "common/zt_z2i_axes.h"
#include "device/zt_z2i_overlay_specialised.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_instances.h"

namespace ztg2d {

// The launchers of the overlay instances of one class format and blend for
// every destination value, indexed by templateDstIndex. Defined and instantiated by the
// generated units.
template <int SRC, int BLEND>
struct OverlayInstances {
    static const std::array<OverlayTemplateHandle, kTemplateDstCount> handle;
};

// The instance table of each compiled blend, for blendTable.
template <int SRC>
struct OverlayInstancesOf {
    template <int BLEND>
    static constexpr const std::array<OverlayTemplateHandle, kTemplateDstCount>* at() {
        return &OverlayInstances<SRC, BLEND>::handle;
    }
};

}  // namespace ztg2d

// Selectors declared beside the surface classes.

template <int src, int dst>
ztg2d::OverlayTemplateHandle ChooseBlendOverlay(ztg2dBlend blend) {
    using Instances = std::array<ztg2d::OverlayTemplateHandle, ztg2d::kTemplateDstCount>;
    static constexpr std::array<const Instances*, ztg2d::axis::kBlendCount> kByBlend =
        ztg2d::blendTable<const Instances*, ztg2d::OverlayInstancesOf<src>>();
    return (*kByBlend[ztg2d::axis::blendIndex(blend)])[ztg2d::templateDstIndex(dst)];
}

namespace ztg2d {

template <int SRC>
struct ChooseBlendOverlayOf {
    template <int DST>
    static constexpr auto at() {
        return &ChooseBlendOverlay<SRC, DST>;
    }
};

}  // namespace ztg2d

template <int src>
ztg2d::OverlayTemplateHandle ChooseDstFormatOverlay(ztg2dFormat dst, ztg2dBlend blend) {
    using Chooser = ztg2d::OverlayTemplateHandle (*)(ztg2dBlend);
    static constexpr std::array<Chooser, ztg2d::kTemplateDstCount> kChoosers =
        ztg2d::destinationTable<Chooser, ztg2d::ChooseBlendOverlayOf<src>>();
    return kChoosers[ztg2d::templateDstIndex(dst)](blend);
}
