// Fill, line and box of the specialised classes, written once over the class
// format. Included by one translation unit per class format, which
// instantiates SpecialisedDraw for it together with its kernel instances.
#pragma once

#include <array>
#include <utility>

#include "common/zt_z2i_axes.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_draw.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_instances.h"
#include "host/zt_z2i_launch.h"
#include "device/zt_z2i_draw_specialised.h"

namespace ztg2d {

namespace specialised {

// Launchers of the instances of one kernel template for format F, one per
// compiled blend (blendTable).
template <int F>
struct FillLaunchers {
    template <int B>
    static constexpr auto at() {
        return &Launcher<FillTemplate<F, static_cast<ztg2dBlend>(B), kTemplateColorStd>>::launch;
    }
};
template <int F>
struct LineLaunchers {
    template <int B>
    static constexpr auto at() {
        return &Launcher<DrawLineTemplate<F, static_cast<ztg2dBlend>(B), kTemplateColorStd>>::launch;
    }
};
template <int F>
struct BoxLaunchers {
    template <int B>
    static constexpr auto at() {
        return &Launcher<DrawBoxTemplate<F, static_cast<ztg2dBlend>(B), kTemplateColorStd>>::launch;
    }
};

// The table of the launchers Make gives, in the order of axis::kBlends.
template <typename Make>
constexpr auto launchersByBlend() {
    return blendTable<decltype(Make::template at<ztg2dBlendNone>()), Make>();
}

// Queues the instance of `launchers` that serves `blend` for n work items
// (none when n is 0); returns the runtime's status of the launch.
template <typename Launchers, typename... A>
ztError_t launchInstance(const Launchers& launchers, ztg2dBlend blend, uint32_t n, ztStream_t stream,
                         const A&... args) {
    if (n == 0) return ztSuccess;
    return launchers[axis::blendIndex(blend)](gridFor(n), blockFor(), stream, args...);
}

}  // namespace specialised

template <int Format>
ztError_t SpecialisedDraw<Format>::fill(ztg2dSurfaceBase& surface, ztg2dSurfFillParamDesc* pParamDesc) {
    return fillWith(surface, pParamDesc, [&](const DrawTarget& d) {
        if (d.empty) return ztSuccess;
        static constexpr auto launchers = specialised::launchersByBlend<specialised::FillLaunchers<Format>>();
        return specialised::launchInstance(launchers, d.blend,
                                           imgutils::AdjustBlock(d.width, d.height, static_cast<ztg2dFormat>(Format)),
                                           surface.stream(), d.src, d.rect, d.color);
    });
}

// One work item per pixel of the clip, whatever the format; thickness 0 is
// accepted.
template <int Format>
ztError_t SpecialisedDraw<Format>::drawLine(ztg2dSurfaceBase& surface, ztg2dSurfLineParamDesc* pLineDesc) {
    return drawLineWith(surface, pLineDesc, false, [&](const DrawTarget& d) {
        if (d.empty) return ztSuccess;
        static constexpr auto launchers = specialised::launchersByBlend<specialised::LineLaunchers<Format>>();
        return specialised::launchInstance(launchers, d.blend, d.width * d.height, surface.stream(), d.src,
                                           pLineDesc->start, pLineDesc->end, pLineDesc->lineThickness, d.color,
                                           d.rect);
    });
}

template <int Format>
ztError_t SpecialisedDraw<Format>::drawBox(ztg2dSurfaceBase& surface, ztg2dSurfBoxParamDesc* pBoxDesc) {
    return drawBoxesWith(surface, surface.stream(), pBoxDesc, [&](const DrawTarget& d, ztg2dRectangle* boxes) {
        if (d.empty) return ztSuccess;
        static constexpr auto launchers = specialised::launchersByBlend<specialised::BoxLaunchers<Format>>();
        return specialised::launchInstance(launchers, d.blend,
                                           imgutils::AdjustBlock(d.width, d.height, static_cast<ztg2dFormat>(Format)),
                                           surface.stream(), d.src, d.rect, boxes, pBoxDesc->boxNum,
                                           pBoxDesc->lineThickness, d.color);
    });
}

}  // namespace ztg2d
