// NV12 surfaces. The specialised operations replace the base versions as
// they land; until then the base class serves every operation.
#include "zt_z2i_class.h"
#include "zt_z2i_rotate.h"

ztg2dSurfaceNV12::ztg2dSurfaceNV12(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV_2(pResdesc) {}
ztg2dSurfaceNV12::~ztg2dSurfaceNV12() = default;
ztError_t ztg2dSurfaceNV12::rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) {
    return ztg2d::rotateSurface(*this, dest, rot, ztg2d::rotateTemplateLaunch<ztg2dFormatNV12>);
}
