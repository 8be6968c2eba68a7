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

}  // namespace zttest
