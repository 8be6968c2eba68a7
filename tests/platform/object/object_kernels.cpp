// The shared object's kernel (see object_kernels.h).
#include "object_kernels.h"

#include "zt_device.h"

namespace {
__global__ void ObjectStoreKernel(int* out, int value) { *out = value; }
}  // namespace

ztError_t objectKernelStore(int* out, int value) {
    // ztLaunchKernel reads each argument through its address, in parameter order, so out and value
    // must still exist during the call.
    void* args[] = {&out, &value};
    return ztLaunchKernel(reinterpret_cast<const void*>(ztLaunchStub<ObjectStoreKernel>), dim3(1), dim3(1), args, 0,
                          nullptr);
}
