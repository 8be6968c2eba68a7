// The rotation kernel instances of the specialised surface classes.
#include "zt_z2i_kernel_template_rotate.h"
#include "zt_z2i_rotate.h"

namespace ztg2d {

template <int F>
RotateStub rotateTemplateStub(int, int rot) {
    constexpr ztg2dFormat kFormat = static_cast<ztg2dFormat>(F);
    static constexpr RotateStub kStubs[] = {ztLaunchStub<rotateTemplate<kFormat, ztg2dRotationRight90Degree>>,
                                            ztLaunchStub<rotateTemplate<kFormat, ztg2dRotation180Degree>>,
                                            ztLaunchStub<rotateTemplate<kFormat, ztg2dRotationLeft90Degree>>};
    return kStubs[rot - 1];
}

template RotateStub rotateTemplateStub<ztg2dFormatRGBA8888>(int, int);
template RotateStub rotateTemplateStub<ztg2dFormatI420>(int, int);
template RotateStub rotateTemplateStub<ztg2dFormatNV12>(int, int);

}  // namespace ztg2d
