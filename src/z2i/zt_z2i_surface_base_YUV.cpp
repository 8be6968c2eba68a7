// Intermediate classes of the YUV surfaces, by plane count.
#include "host/zt_z2i_class.h"

// Hands the resource descriptor unchanged to ztg2dSurfaceBase and adds no state of its own.
ztg2dSurfaceBaseYUV::ztg2dSurfaceBaseYUV(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBase(pResdesc) {}
ztg2dSurfaceBaseYUV::~ztg2dSurfaceBaseYUV() = default;

// Each variant below forwards its descriptor through ztg2dSurfaceBaseYUV, so all three reach
// ztg2dSurfaceBase by the same path, and their defaulted destructors release nothing themselves.
ztg2dSurfaceBaseYUV_1::ztg2dSurfaceBaseYUV_1(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV(pResdesc) {}
ztg2dSurfaceBaseYUV_1::~ztg2dSurfaceBaseYUV_1() = default;

ztg2dSurfaceBaseYUV_2::ztg2dSurfaceBaseYUV_2(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV(pResdesc) {}
ztg2dSurfaceBaseYUV_2::~ztg2dSurfaceBaseYUV_2() = default;

ztg2dSurfaceBaseYUV_3::ztg2dSurfaceBaseYUV_3(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV(pResdesc) {}
ztg2dSurfaceBaseYUV_3::~ztg2dSurfaceBaseYUV_3() = default;
