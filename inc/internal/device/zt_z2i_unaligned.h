// Loads and stores of multi-byte values at byte addresses in the caller's
// buffers, whose base and strides need not be multiples of the value's size.
// A typed access through such an address lets the compiler assume an
// alignment the address may not have (a device compiler may then split or
// combine the access wrongly); a copy of the bytes assumes none, and compiles
// to one access where the target allows unaligned ones.
#pragma once

#include <cstring>

#include "zt_device.h"

namespace ztg2d {

template <typename T>
__device__ __forceinline__ T loadUnaligned(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

template <typename T>
__device__ __forceinline__ void storeUnaligned(void* p, T v) {
    std::memcpy(p, &v, sizeof(T));
}

}  // namespace ztg2d
