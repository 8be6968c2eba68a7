// I420 surfaces. The specialised operations replace the base versions as
// they land; until then the base class serves every operation.
#include "zt_z2i_class.h"
#include "zt_z2i_rotate.h"

ztg2dSurfaceI420::ztg2dSurfaceI420(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV_3(pResdesc) {}
ztg2dSurfaceI420::~ztg2dSurfaceI420() = default;
ztError_t ztg2dSurfaceI420::rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) {
    return ztg2d::rotateSurface(*this, dest, rot, ztg2d::rotateTemplateLaunch<ztg2dFormatI420>);
}
