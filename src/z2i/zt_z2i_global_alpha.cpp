// The global alpha every blend reads: the device variable and the call that
// sets it.
#include "zt_device.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"

// The global alpha modes and values every blend reads; zero at load.
__device__ ztg2dSurfSetAlphaParamDesc_st BlendGlobalAlpha;
ZT_REGISTER_DEVICE_VARIABLE(BlendGlobalAlpha);
static_assert(sizeof(BlendGlobalAlpha) == 16, "the global alpha is four 32-bit words");

namespace ztg2d {

ztError_t ztSurfaceSetGlobalAlphaImpl(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream) {
    (void)stream;  // the copy is not stream-ordered
    if (pParamDesc == nullptr) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "ztSurfaceSetGlobalAlpha: the parameter record is null\n");
        return ztErrorInvalidParameter;
    }
    (void)ztMemcpyToSymbol(&BlendGlobalAlpha, pParamDesc, sizeof(BlendGlobalAlpha), 0, ztMemcpyDefault);
    return ztSuccess;
}

}  // namespace ztg2d
