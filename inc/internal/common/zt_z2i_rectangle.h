// The extent of an inclusive rectangle, for host and kernel code alike.
#pragma once

#include <cstdint>
#include <type_traits>

#include "zt_device.h"
#include "zt_z2i_types.h"

namespace ztg2d {

// The number of coordinates from `first` to `last` inclusive,
// last - first + 1, as the integer type T the caller computes in. int64_t
// holds it exactly for any two int32 values (up to 2^32 for hostile
// rectangles, below 1 for reversed ones); a 32-bit T gives it modulo 2^32:
// the value of 32-bit arithmetic wherever that does not overflow, and a
// defined one where it would.
template <typename T>
__host__ __device__ constexpr T inclusiveExtent(int32_t first, int32_t last) {
    static_assert(std::is_integral<T>::value && sizeof(T) >= 4, "an extent needs 32 bits or more");
    return static_cast<T>(int64_t{last} - first + 1);
}

// Columns and rows of the inclusive rectangle r, as T (inclusiveExtent).
template <typename T>
__host__ __device__ constexpr T rectWidth(const ztg2dRectangle_st& r) {
    return inclusiveExtent<T>(r.leftTop.x, r.rightDown.x);
}
template <typename T>
__host__ __device__ constexpr T rectHeight(const ztg2dRectangle_st& r) {
    return inclusiveExtent<T>(r.leftTop.y, r.rightDown.y);
}

}  // namespace ztg2d
