// Surfaces over planes a test lays out itself: the multi-plane description
// of a linear surface, and a surface over planes given by pointer and byte
// stride, destroyed with its holder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "zt_z2i_types.h"

namespace ztpixtest {

// The description of a multi-plane linear surface, planes to be filled in.
inline ztg2dSurfResourceDesc multiPlane(int format, int w, int h) {
    ztg2dSurfResourceDesc d{};
    d.resType = ztResTypeMultiPlane;
    d.width = static_cast<uint32_t>(w);
    d.height = static_cast<uint32_t>(h);
    d.format = static_cast<ztg2dFormat>(format);
    d.tiling = ztg2dTilingLinear;
    return d;
}

// Planes by pointer and byte stride, plane 0 first.
using PlaneList = std::initializer_list<std::pair<void*, int32_t>>;

struct SurfaceOver {
    ztg2dSurface_t handle = nullptr;
    SurfaceOver(int format, int w, int h, PlaneList planes) {
        ztg2dSurfResourceDesc d = multiPlane(format, w, h);
        int k = 0;
        for (const auto& [p, s] : planes) {
            d.planeBuffer[k] = p;
            d.planeStride[k++] = s;
        }
        EXPECT_EQ(ztSurfaceCreate(&handle, &d), ztSuccess);
    }
    ~SurfaceOver() { ztSurfaceDestroy(handle); }
    SurfaceOver(const SurfaceOver&) = delete;
    SurfaceOver& operator=(const SurfaceOver&) = delete;
};

}  // namespace ztpixtest
