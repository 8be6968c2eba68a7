// The exported functions: thin wrappers that run the once-initialisation
// where required and pass their arguments unchanged to the implementations.
#include <mutex>

#include "zt_z2i_functions_internal.h"

// ---- Once-initialisation and exported data ---------------------------------

// Never read; exported for binary compatibility.
ztg2dRecordList<int>* ztg2dRecordInit = nullptr;

namespace ztg2d {

void callOnce(std::once_flag& flag, void (*initializer)()) { std::call_once(flag, initializer); }

}  // namespace ztg2d

void init() {
    static std::once_flag init_flag;
    ztg2d::callOnce(init_flag, ztg2d::initImpl);
}

// ---- Lifecycle: size and alignment queries, global alpha -------------------

extern "C" {

ztError_t ztSurfaceCalculateBufferSize(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling,
                                       uint32_t* size, uint32_t* align_size) {
    init();
    return ztg2d::ztSurfaceCalculateBufferSizeImpl(width, height, format, tiling, size, align_size);
}

ztError_t ztSurfaceGetAlign(ztg2dFormat format, ztg2dTiling tiling, uint32_t* alignWidth, uint32_t* alignHeight,
                            uint32_t* alignStride) {
    init();
    return ztg2d::ztSurfaceGetAlignImpl(format, tiling, alignWidth, alignHeight, alignStride);
}

ztError_t ztSurfaceSetGlobalAlpha(ztg2dSurfSetAlphaParamDesc* pParamDesc, ztStream_t stream) {
    init();
    return ztg2d::ztSurfaceSetGlobalAlphaImpl(pParamDesc, stream);
}

}  // extern "C"

// ---- end of lifecycle wrappers ----------------------------------------------
