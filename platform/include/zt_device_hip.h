// The kernel dialect of zt_device.h for the HIP compiler (hipcc), which
// compiles the same kernel sources for a GPU target. Included by zt_device.h
// when __HIP__ is defined.
//
// __global__, __device__, __host__, __forceinline__ and the per-thread
// built-ins (threadIdx, blockIdx, blockDim, gridDim) are the compiler's own.
// A launch is the compiler's launch of the kernel with the given
// configuration; device variables are registered by the compiler, so their
// registration here only checks that the variable exists. There is no
// ztLaunchStub: the HIP compiler's stubs are called only by its own launch,
// so library code launches through ztLaunch alone.
//
// The library shipped here does not use this: it runs on the CPU stand-in.
#pragma once

#include <cstddef>
#include <utility>

#include <hip/hip_runtime.h>

#include "ztruntime.h"

#define ZT_HIDDEN __attribute__((visibility("hidden")))

// Launch of kernel K with the given configuration on `stream`; returns the
// launch's status (an invalid configuration, exhausted resources).
template <auto K, typename... X>
inline ztError_t ztLaunch(dim3 grid, dim3 block, size_t sharedMem, ztStream_t stream, X&&... args) {
    hipLaunchKernelGGL(K, grid, block, static_cast<unsigned int>(sharedMem), stream, std::forward<X>(args)...);
    return ztErrorFromHip(hipGetLastError());
}

// Instantiates kernel K (a pointer to it) in this unit: a reference to it,
// for which the compiler emits the kernel on the device side.
#define ZT_KERNEL_INSTANCE(...) static_assert((__VA_ARGS__) != nullptr, "kernel instance");

#define ZT_REGISTER_DEVICE_VARIABLE(var) static_assert(sizeof(var) > 0, "device variable " #var)
