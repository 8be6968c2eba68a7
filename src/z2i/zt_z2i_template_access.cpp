// Sanitizer builds (ZT_NO_FLATTEN): the one copy of the template kernels'
// reader and block writer of a format given at run time, for every layout
// (see device/zt_z2i_specialised.h); the instance units call these. Other
// builds compile them into each kernel and this unit is empty.
#include "device/zt_z2i_specialised.h"

#if defined(ZT_NO_FLATTEN) && !defined(__HIP__)
namespace ztg2d {
#define ZT_TEMPLATE_ACCESS_DEFINE(L) ZT_TEMPLATE_ACCESS_INSTANCES(, L)
ZT_TEMPLATE_ACCESS_LAYOUTS(ZT_TEMPLATE_ACCESS_DEFINE)
#undef ZT_TEMPLATE_ACCESS_DEFINE
}  // namespace ztg2d
#endif
