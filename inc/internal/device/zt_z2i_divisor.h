// Division of work-item indices by a divisor fixed for a launch (blocks or
// pixels per row): the kernel takes the reciprocal once, ahead of its early
// return, so that a work item divides by one multiplication and at most one
// correction instead of an integer division.
#pragma once

#include <cstdint>

#include "zt_device.h"

namespace ztg2d {

// A divisor d with its reciprocal m = floor((2^32 - 1) / d).
struct LaunchDivisor {
    uint32_t d, m;
};

// The divisor d; 0 (no work items to divide) is taken as 1. Without a
// branch: a division on one side of a branch is not one the compiler may
// take out of the block loop (it could trap), and it would stay per item.
__device__ __forceinline__ LaunchDivisor launchDivisor(uint32_t d) {
    const uint32_t n = d + static_cast<uint32_t>(d == 0u);
    return LaunchDivisor{n, 0xFFFFFFFFu / n};
}

// t / v.d for every 32-bit t and every divisor. Since 2^32 - d m lies in
// [1, d], t m / 2^32 falls short of t / d by at most t / 2^32 < 1: the
// product's high word is the quotient or one below it, and the remainder
// tells which.
__device__ __forceinline__ uint32_t divideBy(uint32_t t, const LaunchDivisor& v) {
    const uint32_t q = static_cast<uint32_t>((static_cast<uint64_t>(t) * v.m) >> 32);
    return t - q * v.d >= v.d ? q + 1 : q;
}

// Row and column of item t in rows of v.d items.
struct RowColumn {
    uint32_t row, col;
};

__device__ __forceinline__ RowColumn rowColumn(uint32_t t, const LaunchDivisor& v) {
    const uint32_t row = divideBy(t, v);
    return RowColumn{row, t - row * v.d};
}

}  // namespace ztg2d
