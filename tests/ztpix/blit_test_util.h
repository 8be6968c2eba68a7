// Helpers of the blit tests: rectangles and filter-blit records. The test
// surfaces are the guarded planes of guarded_surface.h.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "guarded_surface.h"
#include "zt_z2i_types.h"

namespace zttest {

inline ztg2dRectangle rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return ztg2dRectangle{{x0, y0}, {x1, y1}};
}

// A filter-blit record over whole rectangles.
inline ztg2dSurfFilterBlitParamDesc blitRecord(ztg2dRectangle src, ztg2dRectangle dst, ztg2dFilterBlitType filter,
                                               ztg2dRotation rotation = ztg2dRotation0Degree,
                                               ztg2dBlend blend = ztg2dBlendNone,
                                               ztg2dColorStd colorstd = ztg2dColorStdBT601LimitRange) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = src;
    p.dstRectangle = dst;
    p.dstSubRectangle = dst;
    p.blend = blend;
    p.rotation = rotation;
    p.filterType = filter;
    p.colorstd = colorstd;
    return p;
}

// Keys cubic convolution weights (a = -0.75) of fraction t, in the order of
// operations the kernels use.
inline void keysWeights(float t, float w[4]) {
    const float u = t + 1;
    w[0] = u * (u * (3.75f - 0.75f * u) - 6) + 3;
    w[1] = t * (t * (1.25f * t - 2.25f)) + 1;
    const float s = 1 - t;
    w[2] = s * (s * (1.25f * s - 2.25f)) + 1;
    w[3] = ((1 - w[0]) - w[1]) - w[2];
}

}  // namespace zttest
