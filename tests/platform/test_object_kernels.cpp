// Kernels of a shared object bind within that object, whatever the
// optimisation: this unit and the object are compiled without inlining, so
// every call of the launch machinery goes through its symbol.
#include <gtest/gtest.h>

#include "object_kernels.h"
#include "zt_device.h"

namespace {

__global__ void ProgramStoreKernel(int* out, int value) { *out = value; }

TEST(Launch, KernelsOfASharedObjectAndOfTheProgramBothBind) {
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), sizeof(int)), ztSuccess);
    *d = -1;
    ASSERT_EQ(objectKernelStore(d, 7), ztSuccess);
    ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
    EXPECT_EQ(*d, 7);
    *d = -1;
    ztLaunch<ProgramStoreKernel>(dim3(1), dim3(1), 0, nullptr, d, 9);
    ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
    EXPECT_EQ(*d, 9);
    ztFree(d);
}

}  // namespace
