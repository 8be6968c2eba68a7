// The library's launch convention: one-dimensional grids of 1024-thread
// blocks, ceil(n / 1024) blocks for n work items, one block when there are
// none.
#pragma once

#include <cstdint>

#include "zt_device.h"

namespace ztg2d {

constexpr unsigned int kBlockThreads = 1024;

inline dim3 gridFor(uint32_t workItems) {
    return dim3(workItems == 0 ? 1u : ((workItems - 1u) >> 10) + 1u, 1, 1);
}

inline dim3 blockFor() { return dim3(kBlockThreads, 1, 1); }

}  // namespace ztg2d
