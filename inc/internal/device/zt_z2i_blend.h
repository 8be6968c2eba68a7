// The blend of two 16-bit-per-channel colours under the global alpha (the
// device variable BlendGlobalAlpha), written once over a blend policy: the
// run-time blend of the generic kernels (BlendSelectors, the factor
// selectors of a blend value) or a compiled blend of the template kernels
// (TemplateBlend<B>, one per entry of ZT_AXIS_BLENDS).
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

// The parts of a kernel (the blend; the sampler and the store of a block of a
// template instance) are compiled into its body. Sanitizer builds
// (ZT_NO_FLATTEN) compile each part once per unit and call it instead:
// instrumented, the expanded instances take many times as long to compile,
// and their speed does not matter there.
#ifdef ZT_NO_FLATTEN
#define ZT_INLINE_UNLESS_NO_FLATTEN __attribute__((noinline))
#else
#define ZT_INLINE_UNLESS_NO_FLATTEN __forceinline__
#endif

namespace ztg2d {

// An alpha factor by its global-alpha mode: the pixel's own alpha (mode 0
// and any mode outside 0 to 2), the global value (1) or their product (2).
__device__ __forceinline__ float blendAlpha(uint32_t mode, uint32_t value, uint32_t a16) {
    const float own = static_cast<float>(a16) / 65535.0f;
    const float global = static_cast<float>(value) / 255.0f;
    return mode == 1 ? global : (mode == 2 ? own * global : own);
}

// A float channel result as a 16-bit value: truncated, saturated at 65535,
// 0 below 0.
__device__ __forceinline__ uint32_t saturate16(float v) {
    return v >= 65535.0f ? 65535u : (v > 0.0f ? static_cast<uint32_t>(v) : 0u);
}

// A blend policy tells the blend (blendRGBA16 below):
// - usesDestination(): whether the result depends on D at all; when it does
//   not, it is withoutDestination(S) and nothing else is computed;
// - usesSrcAlpha(), usesDstAlpha(): which alpha factors the arithmetic reads
//   (one it does not read is passed as 0);
// - channel(s, d, srcAlpha, dstAlpha) and alpha(...): the result of one
//   colour channel and of alpha, each saturated to 0..65535.
// The run-time policy decides each from the blend value per call; a
// compiled one answers the first three as constants.

// The run-time blend: the factor selectors of a blend value, source factor
// from value >> 4, destination factor from value & 15, each indexing
// {0, 1, alpha, 1 - alpha} with the other side's alpha. Every channel, alpha
// included, is Fs x S + Fd x D in float. Selectors outside the tables give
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
    __device__ __forceinline__ bool usesDestination() const { return lo != 0 || hi > 1; }
    __device__ __forceinline__ ztg2dColor64_st withoutDestination(const ztg2dColor64_st& S) const {
        return hi ? S : pixel::makeRGBA16(0, 0, 0, 0);
    }
    __device__ __forceinline__ bool usesSrcAlpha() const { return lo > 1; }
    __device__ __forceinline__ bool usesDstAlpha() const { return hi > 1; }
    __device__ __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float srcAlpha, float dstAlpha) const {
        return saturate16(factor(hi, dstAlpha) * static_cast<float>(s) + factor(lo, srcAlpha) * static_cast<float>(d));
    }
    __device__ __forceinline__ uint32_t alpha(uint32_t s, uint32_t d, float srcAlpha, float dstAlpha) const {
        return channel(s, d, srcAlpha, dstAlpha);
    }

private:
    // Entry `selector` of {0, 1, alpha, 1 - alpha}.
    __device__ static __forceinline__ float factor(uint32_t selector, float alpha) {
        return selector == 0 ? 0.0f : (selector == 1 ? 1.0f : (selector == 2 ? alpha : 1.0f - alpha));
    }
};

// The arithmetic of compiled blend BLEND, an entry of ZT_AXIS_BLENDS
// (common/zt_z2i_axes.h). Declared only: each entry defines its own below,
// and a listed blend without one does not compile.
template <int BLEND>
struct TemplateBlend;

// The policy of compiled blend B: what it reads, as constants (the alpha
// factor of the source, of the destination, and the destination; a blend
// without the destination gives S and is kNone), and its alpha, which
// blends as the colour channels (B::channel) unless B defines its own.
// readsDestination<DstHasAlpha>() tells the kernels whether to read the
// pixels under a destination format that stores alpha, or one that does not.
template <typename B, bool SrcAlpha, bool DstAlpha, bool Destination = true>
struct TemplateBlendPolicy {
    static constexpr bool kNone = !Destination;
    static constexpr bool kUsesGlobalAlpha = SrcAlpha || DstAlpha;
    template <bool DstHasAlpha>
    static constexpr bool readsDestination() {
        return Destination;
    }
    __device__ static constexpr bool usesDestination() { return Destination; }
    __device__ static __forceinline__ ztg2dColor64_st withoutDestination(const ztg2dColor64_st& S) { return S; }
    __device__ static constexpr bool usesSrcAlpha() { return SrcAlpha; }
    __device__ static constexpr bool usesDstAlpha() { return DstAlpha; }
    __device__ static __forceinline__ uint32_t alpha(uint32_t s, uint32_t d, float srcAlpha, float dstAlpha) {
        return B::channel(s, d, srcAlpha, dstAlpha);
    }
};

// None: the source replaces the destination, which is not read.
template <>
struct TemplateBlend<ztg2dBlendNone> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendNone>, false, false, false> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t, float, float) { return s; }
};

// SrcOver: (1 - srcAlpha) D + S.
template <>
struct TemplateBlend<ztg2dBlendSrcOver> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendSrcOver>, true, false> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float srcAlpha, float) {
        return saturate16((1.0f - srcAlpha) * static_cast<float>(d) + static_cast<float>(s));
    }
};

// DstOver: (1 - dstAlpha) S + D.
template <>
struct TemplateBlend<ztg2dBlendDstOver> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendDstOver>, false, true> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float, float dstAlpha) {
        return saturate16((1.0f - dstAlpha) * static_cast<float>(s) + static_cast<float>(d));
    }
};

// SrcIn: dstAlpha S. Only the destination's alpha is read, which a format
// without alpha holds at 1.
template <>
struct TemplateBlend<ztg2dBlendSrcIn> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendSrcIn>, false, true> {
    template <bool DstHasAlpha>
    static constexpr bool readsDestination() {
        return DstHasAlpha;
    }
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t, float, float dstAlpha) {
        return saturate16(dstAlpha * static_cast<float>(s));
    }
};

// DstIn: srcAlpha D.
template <>
struct TemplateBlend<ztg2dBlendDstIn> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendDstIn>, true, false> {
    __device__ static __forceinline__ uint32_t channel(uint32_t, uint32_t d, float srcAlpha, float) {
        return saturate16(srcAlpha * static_cast<float>(d));
    }
};

// Additive: colour S + D as integers, alpha (srcAlpha + dstAlpha) 65535.
template <>
struct TemplateBlend<ztg2dBlendAdditive> : TemplateBlendPolicy<TemplateBlend<ztg2dBlendAdditive>, true, true> {
    __device__ static __forceinline__ uint32_t channel(uint32_t s, uint32_t d, float, float) {
        return s + d > 65535u ? 65535u : s + d;
    }
    __device__ static __forceinline__ uint32_t alpha(uint32_t, uint32_t, float srcAlpha, float dstAlpha) {
        return saturate16((srcAlpha + dstAlpha) * 65535.0f);
    }
};

// S blended over D by the blend policy `blend` (BlendSelectors for a blend
// value chosen at run time, TemplateBlend<B> for a compiled blend) under the
// global alpha `ga`. A mode other than 0, 1, 2 counts as ztGlobalAlphaOff.
// Every result saturates to 0..65535.
template <typename Blend>
__device__ ZT_INLINE_UNLESS_NO_FLATTEN ztg2dColor64_st blendRGBA16(const Blend& blend, const ztg2dColor64_st& S,
                                                                   const ztg2dColor64_st& D,
                                                                   const ztg2dSurfSetAlphaParamDesc_st& ga) {
    if (!blend.usesDestination()) return blend.withoutDestination(S);
    const float srcAlpha = blend.usesSrcAlpha() ? blendAlpha(ga.srcMode, ga.srcValue, S.rgba.A) : 0.0f;
    const float dstAlpha = blend.usesDstAlpha() ? blendAlpha(ga.dstMode, ga.dstValue, D.rgba.A) : 0.0f;
    const uint32_t a = blend.alpha(S.rgba.A, D.rgba.A, srcAlpha, dstAlpha);
    return pixel::makeRGBA16(blend.channel(S.rgba.R, D.rgba.R, srcAlpha, dstAlpha),
                             blend.channel(S.rgba.G, D.rgba.G, srcAlpha, dstAlpha),
                             blend.channel(S.rgba.B, D.rgba.B, srcAlpha, dstAlpha), a);
}

}  // namespace ztg2d
