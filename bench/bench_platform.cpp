// Launch overhead and a one-work-item-per-pixel copy kernel against memcpy.
#include <chrono>
#include <cstdint>

#include "bench_util.h"
#include "zt_device.h"

// Does nothing, so launching it and waiting measures only the round trip of a launch and a
// synchronize.
__global__ void BenchEmptyKernel() {}

__global__ void BenchCopyKernel(const uint32_t* src, uint32_t* dst, unsigned n) {
    // The grid is rounded up to whole blocks of 1024, so the t < n guard keeps any surplus
    // work-items from reading or writing past the buffers.
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n) dst[t] = src[t];
}

namespace {

// The stream is created once, outside the loop, so each iteration times one launch of a single
// 1024-wide block plus the wait for it, and not the stream's creation.
void launchEmptyKernelAndSynchronize(benchmark::State& state) {
    ztStream_t s;
    ztStreamCreate(&s);
    for (auto _ : state) {
        ztLaunch<BenchEmptyKernel>(dim3(1), dim3(1024), 0, s);
        ztStreamSynchronize(s);
    }
    ztStreamDestroy(s);
}

void copyKernelRGBA1080p(benchmark::State& state) {
    const unsigned n = 1920 * 1080;
    const size_t bytes = size_t(n) * 4;
    uint32_t *src = nullptr, *dst = nullptr;
    ztMalloc(reinterpret_cast<void**>(&src), bytes);
    ztMalloc(reinterpret_cast<void**>(&dst), bytes);
    ztMemset(src, 7, bytes);
    ztMemset(dst, 0, bytes);
    ztStream_t s;
    ztStreamCreate(&s);
    double elapsed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // ((n - 1) >> 10) + 1 is n / 1024 rounded up: for n = 2,073,600 it gives 2024 + 1 = 2025
        // blocks, which exactly cover the pixels.
        ztLaunch<BenchCopyKernel>(dim3(((n - 1) >> 10) + 1), dim3(1024), 0, s, src, dst, n);
        // The wait falls inside the timed span, so the kernel's completion is counted and not just
        // its queuing.
        ztStreamSynchronize(s);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The baseline is a host memcpy of the same 8,294,400 bytes.
    ztbench::reportAgainstMemcpy(state, elapsed, bytes, bytes);
    ztStreamDestroy(s);
    ztFree(src);
    ztFree(dst);
}
const bool kRegistered = [] {
    ztbench::add("Runtime/LaunchEmptyKernelAndSynchronize", launchEmptyKernelAndSynchronize)
        ->Unit(benchmark::kMicrosecond);
    ztbench::add("Runtime/CopyKernel/32bit_1920x1080", copyKernelRGBA1080p)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
