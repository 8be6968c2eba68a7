// The axes along which the kernels of the RGBA8888, I420 and NV12 classes
// are instantiated, each declared here once. The C++ tables and selectors
// expand these lists, and CMake reads them (cmake/ZtInstanceUnits.cmake) to
// generate and name the instance units and to pick the units device-check
// compiles. Each list stays one #define of X(name) entries.
//
// The destination axis is no list: it is -1 (no format), then every format
// 0 to ztg2dFormatMax - 1 (kTemplateDstCount values).
#pragma once

#include "zt_z2i_types.h"

// Class formats: X(name) stands for ztg2dFormat<name>.
#define ZT_AXIS_CLASS_FORMATS(X) X(RGBA8888) X(I420) X(NV12)

// Samplers of the template blit: X(name) stands for filter type
// FILTER_BLIT_<name>. Other filter types go to the base class's blit.
#define ZT_AXIS_SAMPLERS(X) X(BILINEAR) X(NEAREST) X(BICUBIC)

// Compiled blends: X(name) stands for ztg2dBlend<name>. None comes first:
// every blend value without an entry (Clear, values without a name) selects
// it. A blend listed here needs its arithmetic (TemplateBlend<B>).
#define ZT_AXIS_BLENDS(X) X(None) X(SrcOver) X(DstOver) X(SrcIn) X(DstIn) X(Additive)

// The value entry `name` of a list stands for: ZT_AXIS_VALUE(ztg2dBlend,
// SrcOver) is ztg2dBlendSrcOver. `name` may be a macro (the instance units'
// ZT_UNIT_BLEND, ...).
#define ZT_AXIS_VALUE(prefix, name) ZT_AXIS_JOIN(prefix, name)
#define ZT_AXIS_JOIN(prefix, name) prefix##name

namespace ztg2d {
namespace axis {

#define ZT_AXIS_CLASS_FORMAT_VALUE(N) ztg2dFormat##N,
#define ZT_AXIS_SAMPLER_VALUE(N) FILTER_BLIT_##N,
#define ZT_AXIS_BLEND_VALUE(N) ztg2dBlend##N,
inline constexpr ztg2dFormat kClassFormats[] = {ZT_AXIS_CLASS_FORMATS(ZT_AXIS_CLASS_FORMAT_VALUE)};
inline constexpr ztg2dFilterBlitType kSamplers[] = {ZT_AXIS_SAMPLERS(ZT_AXIS_SAMPLER_VALUE)};
inline constexpr ztg2dBlend kBlends[] = {ZT_AXIS_BLENDS(ZT_AXIS_BLEND_VALUE)};
#undef ZT_AXIS_CLASS_FORMAT_VALUE
#undef ZT_AXIS_SAMPLER_VALUE
#undef ZT_AXIS_BLEND_VALUE

inline constexpr int kSamplerCount = static_cast<int>(sizeof(kSamplers) / sizeof(kSamplers[0]));
inline constexpr int kBlendCount = static_cast<int>(sizeof(kBlends) / sizeof(kBlends[0]));
static_assert(kBlends[0] == ztg2dBlendNone, "None comes first: it serves every blend without an entry");

// Index of `blend` in kBlends; 0 (None) for every value without an entry.
constexpr int blendIndex(int blend) {
    for (int i = 0; i < kBlendCount; ++i)
        if (kBlends[i] == blend) return i;
    return 0;
}

}  // namespace axis
}  // namespace ztg2d
