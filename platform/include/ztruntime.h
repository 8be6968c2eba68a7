// CPU stand-in for the GPU runtime: status codes, device memory, streams,
// launch configuration, kernel launch and load-time registration.
//
// Device memory is ordinary host memory (aligned to 256 bytes). Every stream
// has its own worker thread that runs the stream's work in order; kernels
// launched on a stream run their blocks in parallel on a shared pool of host
// threads. The calls below are safe to use from several host threads.
#pragma once

#include <cstddef>
#include <cstdint>

typedef enum ztError_enum {
    ztSuccess = 0,
    ztErrorInvalidValue = 1,
    ztErrorMemoryAllocation = 2,
    ztErrorInitializationError = 3,
    ztErrorInvalidConfiguration = 9,
    ztErrorInvalidSymbol = 13,
    ztErrorInvalidDevicePointer = 17,
    ztErrorInvalidMemcpyDirection = 21,
    ztErrorNotYetImplemented = 31,
    ztErrorInvalidResourceHandle = 400,
    ztErrorInvalidDeviceFunction = 98,
    ztErrorLaunchFailure = 719,
    ztErrorInvalidParameter = 10004,
} ztError_t;

typedef enum ztMemcpyKind_enum {
    ztMemcpyHostToHost = 0,
    ztMemcpyHostToDevice = 1,
    ztMemcpyDeviceToHost = 2,
    ztMemcpyDeviceToDevice = 3,
    ztMemcpyDefault = 4,
} ztMemcpyKind;

#if defined(__HIP__)
// Compiled by the HIP device compiler (make device-check): the stream, the
// vector types and the calls below are the HIP runtime's.
#include "zt_runtime_hip.h"
#else
struct ztStreamObject;
typedef ztStreamObject* ztStream_t;  // nullptr is the default stream

struct uint3 {
    unsigned int x, y, z;
};

struct dim3 {
    unsigned int x, y, z;
    constexpr dim3(unsigned int vx = 1, unsigned int vy = 1, unsigned int vz = 1) : x(vx), y(vy), z(vz) {}
    constexpr dim3(uint3 v) : x(v.x), y(v.y), z(v.z) {}
    constexpr operator uint3() const { return uint3{x, y, z}; }
};

// Device heap description that every translation unit of a device library
// registers with the runtime (24 bytes).
struct ztDevMallocInfo_t {
    uint64_t ztGlobalSizeofHeap;
    uint64_t ztNumPages;
    void* ztGlobalDeviceHeap;
};

typedef void (*ztHostFn_t)(void* userData);

extern "C" {

const char* ztGetErrorString(ztError_t error);
const char* ztGetErrorName(ztError_t error);

// Device memory.
ztError_t ztMalloc(void** devPtr, size_t size);
ztError_t ztFree(void* devPtr);
ztError_t ztMallocAsync(void** devPtr, size_t size, ztStream_t stream);
ztError_t ztFreeAsync(void* devPtr, ztStream_t stream);
ztError_t ztMemcpy(void* dst, const void* src, size_t count, ztMemcpyKind kind);
ztError_t ztMemcpyAsync(void* dst, const void* src, size_t count, ztMemcpyKind kind, ztStream_t stream);
ztError_t ztMemset(void* devPtr, int value, size_t count);
ztError_t ztMemsetAsync(void* devPtr, int value, size_t count, ztStream_t stream);
// A copy into a device variable waits for the kernels running at the call,
// not for queued work; every kernel that starts afterwards reads the new
// contents, and no kernel sees a copy half done.
ztError_t ztMemcpyToSymbol(const void* symbol, const void* src, size_t count, size_t offset, ztMemcpyKind kind);
ztError_t ztMemcpyFromSymbol(void* dst, const void* symbol, size_t count, size_t offset, ztMemcpyKind kind);

// Streams. The default (null) stream is a stream of its own: it does not
// wait for other streams.
ztError_t ztStreamCreate(ztStream_t* stream);
ztError_t ztStreamDestroy(ztStream_t stream);
ztError_t ztStreamSynchronize(ztStream_t stream);
ztError_t ztDeviceSynchronize(void);
// Queues a host function in stream order (used by tests to hold a stream).
ztError_t ztLaunchHostFunc(ztStream_t stream, ztHostFn_t fn, void* userData);

// Launch machinery used by the generated launch stubs.
unsigned int __ztPushCallConfiguration(dim3 gridDim, dim3 blockDim, size_t sharedMem, ztStream_t stream);
ztError_t __ztPopCallConfiguration(dim3* gridDim, dim3* blockDim, size_t* sharedMem, ztStream_t* stream);
ztError_t ztLaunchKernel(const void* func, dim3 gridDim, dim3 blockDim, void** args, size_t sharedMem,
                         ztStream_t stream);

// Load-time registration. A device image lists the kernels a shared object
// carries, each with its parameter layout and its block runner.
// Runs the threads first..end-1 (in each dimension) of one block.
typedef void (*ztBlockRunner_t)(const unsigned char* args, dim3 grid, dim3 block, dim3 blockIndex, uint3 first,
                                uint3 end);

struct ztKernelImage {
    const char* name;            // the kernel's name, unique in its image
    unsigned int paramCount;
    const size_t* paramSizes;    // size of each parameter, declaration order
    const size_t* paramAligns;   // alignment of each parameter
    ztBlockRunner_t runBlock;    // runs threads of one block
    ztKernelImage* next;         // image list link, owned by the image
};

struct ztFatBinaryWrapper {
    unsigned int magic;          // ZT_FATBIN_MAGIC
    unsigned int version;
    ztKernelImage** kernels;     // head of the kernel list
};

#define ZT_FATBIN_MAGIC 0x5a544642u

void** __ztRegisterFatBinary(ztFatBinaryWrapper* image);
void __ztUnregisterFatBinary(void** handle);
void __ztRegisterFunction(void** handle, const void* hostStub, const char* deviceName, int threadLimit);
void __ztRegisterVar(void** handle, void* hostVar, const char* deviceName, size_t size, int constant);

}  // extern "C"

#endif  // !__HIP__
