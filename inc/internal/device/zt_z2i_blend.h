// The run-time blend of the generic kernels: the factor selectors of a blend
// value and the blend of two 16-bit-per-channel colours under the global
// alpha (the device variable BlendGlobalAlpha).
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

// The factor selectors of a blend value: source factor from value >> 4,
// destination factor from value & 15. Selectors outside the tables give
// those of ztg2dBlendNone.
struct BlendSelectors {
    uint32_t hi, lo;
    __device__ explicit BlendSelectors(ztg2dBlend_enum blend) {
        // Both selectors are at most 3 exactly when no bit outside 0x33 is set.
        const uint32_t v = static_cast<uint32_t>(blend);
        const bool inTables = (v & ~0x33u) == 0;
        hi = inTables ? v >> 4 : 1u;
        lo = inTables ? v & 15u : 0u;
    }
    // 0 x S + 0 x D and 1 x S + 0 x D do not depend on D or on any alpha.
    __device__ bool usesDestination() const { return lo != 0 || hi > 1; }
};

}  // namespace ztg2d

// Blends S over D with `blend` under the global alpha `ga`. A blend whose
// selectors lie outside the factor tables blends as ztg2dBlendNone; a mode
// other than 0, 1, 2 counts as ztGlobalAlphaOff. Results saturate to 0..65535.
__device__ __forceinline__ ztg2dColor64_st blendRGBA16(ztg2dColor64_st S, ztg2dColor64_st D, ztg2dBlend_enum blend,
                                              const ztg2dSurfSetAlphaParamDesc_st& ga) {
    const ztg2d::BlendSelectors sel(blend);
    if (!sel.usesDestination()) return sel.hi ? S : ztg2d::pixel::makeRGBA16(0, 0, 0, 0);
    const uint32_t hi = sel.hi, lo = sel.lo;
    const uint32_t srcMode = static_cast<uint32_t>(ga.srcMode) <= 2 ? static_cast<uint32_t>(ga.srcMode) : 0;
    const uint32_t dstMode = static_cast<uint32_t>(ga.dstMode) <= 2 ? static_cast<uint32_t>(ga.dstMode) : 0;
    const float gs = static_cast<float>(ga.srcValue) / 255.0f;
    const float gd = static_cast<float>(ga.dstValue) / 255.0f;
    const float sa = static_cast<float>(S.rgba.A) / 65535.0f;
    const float da = static_cast<float>(D.rgba.A) / 65535.0f;
    const float srcAlphas[3] = {sa, gs, sa * gs};
    const float dstAlphas[3] = {da, gd, da * gd};
    const float srcAlpha = srcAlphas[srcMode];
    const float dstAlpha = dstAlphas[dstMode];
    const float fs[4] = {0.0f, 1.0f, dstAlpha, 1.0f - dstAlpha};
    const float fd[4] = {0.0f, 1.0f, srcAlpha, 1.0f - srcAlpha};
    const float Fs = fs[hi];
    const float Fd = fd[lo];
    const auto mix = [&](uint16_t s, uint16_t d) -> uint32_t {
        const float v = Fs * static_cast<float>(s) + Fd * static_cast<float>(d);
        return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
    };
    return ztg2d::pixel::makeRGBA16(mix(S.rgba.R, D.rgba.R), mix(S.rgba.G, D.rgba.G), mix(S.rgba.B, D.rgba.B),
                                    mix(S.rgba.A, D.rgba.A));
}

// The same with the global alpha as the device variable holds it now.
__device__ inline ztg2dColor64_st blendRGBA16(ztg2dColor64_st S, ztg2dColor64_st D, ztg2dBlend_enum blend) {
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    return blendRGBA16(S, D, blend, ga);
}
