// Registration by name: every kernel binds to its own body, also kernels that
// mangle alike in different translation units.
#include <gtest/gtest.h>

#include "local_kernels.h"

namespace {

TEST(Launch, FileLocalKernelsOfTwoUnitsRunTheirOwnBodies) {
    LocalKernel kernels[4];
    localKernelsA(kernels);
    localKernelsB(kernels + 2);
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), sizeof(int)), ztSuccess);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(kernels[i].stub, kernels[j].stub);
            EXPECT_STRNE(kernels[i].name, kernels[j].name) << i << " and " << j;
        }
        *d = -1;
        kernels[i].launch(d);
        ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
        EXPECT_EQ(*d, kernels[i].value) << kernels[i].name;
        // The same stub, launched through the runtime with its arguments.
        *d = -1;
        char writer = 0;  // the writers are empty objects
        void* args[] = {&writer, &d};
        ASSERT_EQ(ztLaunchKernel(kernels[i].stub, dim3(1), dim3(1), args, 0, nullptr), ztSuccess);
        ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
        EXPECT_EQ(*d, kernels[i].value) << kernels[i].name;
    }
    ztFree(d);
}

// A hand-made device image: the runtime binds a stub by the kernel's name,
// and not at all when two kernels of the image share the name.
int g_ranRunner = 0;
void runnerOne(const unsigned char*, dim3, dim3, dim3, uint3, uint3) { g_ranRunner = 1; }
void runnerTwo(const unsigned char*, dim3, dim3, dim3, uint3, uint3) { g_ranRunner = 2; }
void runnerThree(const unsigned char*, dim3, dim3, dim3, uint3, uint3) { g_ranRunner = 3; }
void stubOne() {}
void stubTwo() {}
void stubThree() {}

TEST(Launch, RuntimeBindsStubsByUniqueNameOnly) {
    ztKernelImage three{"twin", 0, nullptr, nullptr, &runnerThree, nullptr};
    ztKernelImage two{"two", 0, nullptr, nullptr, &runnerTwo, &three};
    ztKernelImage one{"twin", 0, nullptr, nullptr, &runnerOne, &two};
    ztKernelImage* head = &one;
    ztFatBinaryWrapper wrapper{ZT_FATBIN_MAGIC, 1, &head};
    void** handle = __ztRegisterFatBinary(&wrapper);
    ASSERT_NE(handle, nullptr);
    __ztRegisterFunction(handle, reinterpret_cast<const void*>(&stubTwo), "two", -1);
    __ztRegisterFunction(handle, reinterpret_cast<const void*>(&stubOne), "twin", -1);
    __ztRegisterFunction(handle, reinterpret_cast<const void*>(&stubThree), "missing", -1);
    const struct {
        void (*stub)();
        ztError_t status;
        int ran;
    } cases[] = {{&stubTwo, ztSuccess, 2}, {&stubOne, ztErrorInvalidDeviceFunction, 0},
                 {&stubThree, ztErrorInvalidDeviceFunction, 0}};
    for (const auto& c : cases) {
        g_ranRunner = 0;
        EXPECT_EQ(ztLaunchKernel(reinterpret_cast<const void*>(c.stub), dim3(1), dim3(1), nullptr, 0, nullptr),
                  c.status);
        ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
        EXPECT_EQ(g_ranRunner, c.ran);
    }
    __ztUnregisterFatBinary(handle);
    EXPECT_EQ(ztLaunchKernel(reinterpret_cast<const void*>(&stubTwo), dim3(1), dim3(1), nullptr, 0, nullptr),
              ztErrorInvalidDeviceFunction);
}

}  // namespace
