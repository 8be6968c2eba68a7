// Intermediate class of the packed RGBA surfaces.
#include "host/zt_z2i_class.h"

ztg2dSurfaceBaseRGBA::ztg2dSurfaceBaseRGBA(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBase(pResdesc) {}
ztg2dSurfaceBaseRGBA::~ztg2dSurfaceBaseRGBA() = default;
