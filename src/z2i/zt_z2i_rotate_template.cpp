// The rotation kernel instances of the specialised surface classes.
#include "common/zt_z2i_axes.h"
#include "device/zt_z2i_rotate_specialised.h"
#include "host/zt_z2i_rotate.h"

namespace ztg2d {

// F is a ztg2dFormat value passed as an int. The leading int parameter is unnamed and unused,
// which lets this function share its signature with rotateImageLaunch.
template <int F>
ztError_t rotateTemplateLaunch(int, int rot, const channelDescription_st& src, const channelDescription_st& dst,
                               ztStream_t stream) {
    constexpr ztg2dFormat kFormat = static_cast<ztg2dFormat>(F);
    // The kernels fill launchRotate's three slots in the same order as rotateImageLaunch: right
    // 90, then 180, then left 90.
    return launchRotate<rotateTemplate<kFormat, ztg2dRotationRight90Degree>, rotateTemplate<kFormat, ztg2dRotation180Degree>,
                 rotateTemplate<kFormat, ztg2dRotationLeft90Degree>>(rot, src, dst, stream);
}

#define ZT_ROTATE_TEMPLATE_INSTANCE(N)                                                                        \
    template ztError_t rotateTemplateLaunch<ztg2dFormat##N>(int, int, const channelDescription_st&,           \
                                                            const channelDescription_st&, ztStream_t);
// The template is defined only in this file, so each class format is instantiated explicitly here;
// the surface classes can then link against rotateTemplateLaunch<format>.
ZT_AXIS_CLASS_FORMATS(ZT_ROTATE_TEMPLATE_INSTANCE)
#undef ZT_ROTATE_TEMPLATE_INSTANCE

}  // namespace ztg2d
