// The library's launch convention: one-dimensional grids of 1024-thread
// blocks, ceil(n / 1024) blocks for n work items, one block when there are
// none; and the launch of one kernel per chroma layout.
#pragma once

#include <cstdint>

#include <utility>

#include "zt_device.h"
#include "device/zt_z2i_pixel.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

constexpr unsigned int kBlockThreads = 1024;

inline dim3 gridFor(uint32_t workItems) {
    return dim3(workItems == 0 ? 1u : (workItems - 1u) / kBlockThreads + 1u, 1, 1);
}

inline dim3 blockFor() { return dim3(kBlockThreads, 1, 1); }

// ztLaunch, the one launch path, with the line every failure logs: a refused
// launch configuration or launch is logged at err and its status returned.
template <auto K, typename... X>
inline ztError_t launchKernel(dim3 grid, dim3 block, size_t sharedMem, ztStream_t stream, X&&... args) {
    return logRuntimeFailure(ztLaunch<K>(grid, block, sharedMem, stream, std::forward<X>(args)...),
                             "kernel launch");
}

// The host launcher of kernel K: launchKernel behind a plain function
// pointer, for tables that pick a kernel instance at run time; returns the
// runtime's status of the launch. Hidden, so that no symbol of an
// instance is exported; one entity in every unit, so that units instantiating
// the same kernel share one launcher.
template <auto K>
struct Launcher;

template <typename... A, void (*K)(A...)>
struct ZT_HIDDEN Launcher<K> {
    static ztError_t launch(dim3 grid, dim3 block, ztStream_t stream, const A&... args) {
        return launchKernel<K>(grid, block, 0, stream, args...);
    }
};

// Launches the kernel of `layout` for n work items on `stream`; returns the
// runtime's status of the launch.
template <auto KPixel, auto K420, auto K422, auto K440, auto K411, auto K410, typename... A>
inline ztError_t launchForLayout(pixel::Layout layout, uint32_t n, ztStream_t stream, const A&... args) {
    const dim3 grid = gridFor(n), block = blockFor();
    switch (layout) {
        case pixel::Layout::Pixel: return launchKernel<KPixel>(grid, block, 0, stream, args...);
        case pixel::Layout::C420: return launchKernel<K420>(grid, block, 0, stream, args...);
        case pixel::Layout::C422: return launchKernel<K422>(grid, block, 0, stream, args...);
        case pixel::Layout::C440: return launchKernel<K440>(grid, block, 0, stream, args...);
        case pixel::Layout::C411: return launchKernel<K411>(grid, block, 0, stream, args...);
        case pixel::Layout::C410: return launchKernel<K410>(grid, block, 0, stream, args...);
    }
    return ztSuccess;
}

}  // namespace ztg2d
