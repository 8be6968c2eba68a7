// Kernels over file-local lambdas and functors, instantiated with the same
// names and signatures in two translation units (local_kernels_a.cpp and
// local_kernels_b.cpp).
#pragma once

#include "zt_device.h"

// Applies a per-unit writer to the single work item's output.
template <typename W>
__global__ void ApplyWriterKernel(W write, int* out) {
    write(out);
}

struct LocalKernel {
    const char* name;      // name the kernel is registered under
    const void* stub;      // its launch stub
    void (*launch)(int* out);
    int value;             // what its writer stores
};

// Two kernels of each unit: one over a file-static lambda, one over a functor
// in an anonymous namespace.
void localKernelsA(LocalKernel out[2]);
void localKernelsB(LocalKernel out[2]);
