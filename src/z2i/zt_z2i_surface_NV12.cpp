// NV12 surfaces: fill, line, box, blit, overlay and rotation run the
// class's own kernel instances (host side written once over the class
// format); every other operation is the base class's.
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_draw.h"
#include "host/zt_z2i_rotate.h"
#include "host/zt_z2i_overlay.h"
#include "host/zt_z2i_blit_specialised.h"

ztg2dSurfaceNV12::ztg2dSurfaceNV12(const ztg2dSurfResourceDesc* pResdesc) : ztg2dSurfaceBaseYUV_2(pResdesc) {}
ztg2dSurfaceNV12::~ztg2dSurfaceNV12() = default;

ztError_t ztg2dSurfaceNV12::fill(ztg2dSurfFillParamDesc* pParamDesc) {
    return ztg2d::SpecialisedDraw<ztg2dFormatNV12>::fill(*this, pParamDesc);
}
ztError_t ztg2dSurfaceNV12::drawLine(ztg2dSurfLineParamDesc* pLineDesc) {
    return ztg2d::SpecialisedDraw<ztg2dFormatNV12>::drawLine(*this, pLineDesc);
}
ztError_t ztg2dSurfaceNV12::drawBox(ztg2dSurfBoxParamDesc* pBoxDesc) {
    return ztg2d::SpecialisedDraw<ztg2dFormatNV12>::drawBox(*this, pBoxDesc);
}

// The class's samplers and writer, handed by value to its template kernels.
static constexpr ztg2d::BilinearSampler<ztg2dFormatNV12> bilinear_sampler{};
static constexpr ztg2d::NearestSampler<ztg2dFormatNV12> nearest_sampler{};
static constexpr ztg2d::BicubicSampler<ztg2dFormatNV12> bicubic_sampler{};
static constexpr ztg2d::AssignValue<ztg2dFormatNV12> assign_value{};

ztError_t ztg2dSurfaceNV12::blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) {
    return ztg2d::templateBlit<ztg2dFormatNV12>(*this, dest, pParamDesc, assign_value, bilinear_sampler, nearest_sampler,
                                       bicubic_sampler);
}

ztError_t ztg2dSurfaceNV12::rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) {
    return ztg2d::rotateSurface(*this, dest, rot, ztg2d::rotateTemplateLaunch<ztg2dFormatNV12>);
}
ztError_t ztg2dSurfaceNV12::overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) {
    return ztg2d::classOverlay<ztg2dFormatNV12>(*this, dest, pParamDesc);
}
