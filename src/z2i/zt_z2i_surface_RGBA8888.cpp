// RGBA8888 surfaces. The specialised operations replace the base versions
// as they land; until then the base class serves every operation.
#include "zt_z2i_class.h"
#include "zt_z2i_rotate.h"

ztg2dSurfaceRGBA8888::ztg2dSurfaceRGBA8888(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseRGBA(pResdesc) {}
ztg2dSurfaceRGBA8888::~ztg2dSurfaceRGBA8888() = default;
ztError_t ztg2dSurfaceRGBA8888::rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) {
    return ztg2d::rotateSurface(*this, dest, rot, ztg2d::rotateTemplateLaunch<ztg2dFormatRGBA8888>);
}
