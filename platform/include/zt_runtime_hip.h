// The runtime interface of ztruntime.h mapped onto the HIP runtime, for
// builds of the library's sources by the HIP compiler (hipcc). Included by
// ztruntime.h after its status codes and copy kinds, whose values are the
// HIP runtime's own for every code listed there.
//
// The library shipped here does not use this: it runs on the CPU stand-in.
// `make device-check` compiles the kernel sources for a GPU target with it.
#pragma once

#include <hip/hip_runtime.h>

typedef hipStream_t ztStream_t;  // nullptr is the default stream
typedef void (*ztHostFn_t)(void* userData);

// Device heap description (kept for source compatibility; the HIP compiler
// registers its own).
struct ztDevMallocInfo_t {
    uint64_t ztGlobalSizeofHeap;
    uint64_t ztNumPages;
    void* ztGlobalDeviceHeap;
};

inline ztError_t ztErrorFromHip(hipError_t e) {
    switch (e) {
        case hipSuccess: return ztSuccess;
        case hipErrorInvalidValue: return ztErrorInvalidValue;
        case hipErrorOutOfMemory: return ztErrorMemoryAllocation;
        case hipErrorNotInitialized: return ztErrorInitializationError;
        case hipErrorInvalidConfiguration: return ztErrorInvalidConfiguration;
        case hipErrorInvalidSymbol: return ztErrorInvalidSymbol;
        case hipErrorInvalidDevicePointer: return ztErrorInvalidDevicePointer;
        case hipErrorInvalidMemcpyDirection: return ztErrorInvalidMemcpyDirection;
        case hipErrorNotSupported: return ztErrorNotYetImplemented;
        case hipErrorInvalidHandle: return ztErrorInvalidResourceHandle;
        case hipErrorInvalidDeviceFunction: return ztErrorInvalidDeviceFunction;
        default: return ztErrorLaunchFailure;
    }
}

inline hipMemcpyKind ztHipCopyKind(ztMemcpyKind kind) { return static_cast<hipMemcpyKind>(kind); }

inline const char* ztGetErrorString(ztError_t error) { return hipGetErrorString(static_cast<hipError_t>(error)); }
inline const char* ztGetErrorName(ztError_t error) { return hipGetErrorName(static_cast<hipError_t>(error)); }

inline ztError_t ztMalloc(void** devPtr, size_t size) { return ztErrorFromHip(hipMalloc(devPtr, size)); }
inline ztError_t ztFree(void* devPtr) { return ztErrorFromHip(hipFree(devPtr)); }
inline ztError_t ztMallocAsync(void** devPtr, size_t size, ztStream_t stream) {
    return ztErrorFromHip(hipMallocAsync(devPtr, size, stream));
}
inline ztError_t ztFreeAsync(void* devPtr, ztStream_t stream) { return ztErrorFromHip(hipFreeAsync(devPtr, stream)); }
inline ztError_t ztMemcpy(void* dst, const void* src, size_t count, ztMemcpyKind kind) {
    return ztErrorFromHip(hipMemcpy(dst, src, count, ztHipCopyKind(kind)));
}
inline ztError_t ztMemcpyAsync(void* dst, const void* src, size_t count, ztMemcpyKind kind, ztStream_t stream) {
    return ztErrorFromHip(hipMemcpyAsync(dst, src, count, ztHipCopyKind(kind), stream));
}
inline ztError_t ztMemset(void* devPtr, int value, size_t count) {
    return ztErrorFromHip(hipMemset(devPtr, value, count));
}
inline ztError_t ztMemsetAsync(void* devPtr, int value, size_t count, ztStream_t stream) {
    return ztErrorFromHip(hipMemsetAsync(devPtr, value, count, stream));
}
inline ztError_t ztMemcpyToSymbol(const void* symbol, const void* src, size_t count, size_t offset,
                                  ztMemcpyKind kind) {
    return ztErrorFromHip(hipMemcpyToSymbol(symbol, src, count, offset, ztHipCopyKind(kind)));
}
inline ztError_t ztMemcpyFromSymbol(void* dst, const void* symbol, size_t count, size_t offset, ztMemcpyKind kind) {
    return ztErrorFromHip(hipMemcpyFromSymbol(dst, symbol, count, offset, ztHipCopyKind(kind)));
}

inline ztError_t ztStreamCreate(ztStream_t* stream) { return ztErrorFromHip(hipStreamCreate(stream)); }
inline ztError_t ztStreamDestroy(ztStream_t stream) { return ztErrorFromHip(hipStreamDestroy(stream)); }
inline ztError_t ztStreamSynchronize(ztStream_t stream) { return ztErrorFromHip(hipStreamSynchronize(stream)); }
inline ztError_t ztDeviceSynchronize(void) { return ztErrorFromHip(hipDeviceSynchronize()); }
inline ztError_t ztLaunchHostFunc(ztStream_t stream, ztHostFn_t fn, void* userData) {
    return ztErrorFromHip(hipLaunchHostFunc(stream, fn, userData));
}
