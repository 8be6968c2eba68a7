// Shared helpers of the benchmarks: a baseline of memcpy/memset over the same
// bytes, measured in the same run, so each result can be shown as a ratio;
// the words of the benchmarks' names; surfaces over device memory.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zt_z2i_types.h"
#include "ztruntime.h"

#include <benchmark/benchmark.h>

namespace ztbench {

// ---- Names -----------------------------------------------------------------
// A benchmark is named by what it does, path, images and blend, e.g.
// "Blit/template/NV12_1920x1080->RGBA8888_1280x720/bilinear".

inline std::string formatName(ztg2dFormat f) {
    switch (f) {
        case ztg2dFormatRGBA8888: return "RGBA8888";
        case ztg2dFormatBGRA8888: return "BGRA8888";
        case ztg2dFormatRGB888Planar: return "RGB888Planar";
        case ztg2dFormatYUV444P: return "YUV444P";
        case ztg2dFormatYUYV: return "YUYV";
        case ztg2dFormatYV12: return "YV12";
        case ztg2dFormatI420: return "I420";
        case ztg2dFormatNV12: return "NV12";
        case ztg2dFormatNV21: return "NV21";
        default: return "format" + std::to_string((int)f);
    }
}

inline std::string blendName(ztg2dBlend b) {
    switch (b) {
        case ztg2dBlendClear: return "Clear";
        case ztg2dBlendDstIn: return "DstIn";
        case ztg2dBlendNone: return "None";
        case ztg2dBlendAdditive: return "Additive";
        case ztg2dBlendSrcOver: return "SrcOver";
        case ztg2dBlendSrcIn: return "SrcIn";
        case ztg2dBlendDstOver: return "DstOver";
        default: return "blend" + std::to_string((int)b);
    }
}

inline std::string filterName(ztg2dFilterBlitType f) {
    switch (f) {
        case FILTER_BLIT_BILINEAR: return "bilinear";
        case FILTER_BLIT_LINEAR: return "linear";
        case FILTER_BLIT_NEAREST: return "nearest";
        case FILTER_BLIT_BICUBIC: return "bicubic";
        default: return "filter" + std::to_string((int)f);
    }
}

// "NV12_1920x1080"
inline std::string image(ztg2dFormat f, uint32_t w, uint32_t h) {
    return formatName(f) + "_" + std::to_string(w) + "x" + std::to_string(h);
}

// The path a surface operation takes: the compiled kernels of the RGBA8888,
// NV12 and I420 classes, or the run-time kernels of the base class.
inline const char* pathOf(ztg2dFormat source) {
    const bool specialised =
        source == ztg2dFormatRGBA8888 || source == ztg2dFormatNV12 || source == ztg2dFormatI420;
    return specialised ? "template" : "generic";
}

// Registers `fn` (called with the benchmark::State) under `name`, timed in
// real time: the work runs on the runtime's threads, not the calling one.
template <typename Fn>
benchmark::internal::Benchmark* add(const std::string& name, Fn&& fn) {
    return benchmark::RegisterBenchmark(name.c_str(), std::forward<Fn>(fn))->UseRealTime();
}

// ---- Baselines -------------------------------------------------------------

// Seconds per call of `op`, single-threaded, averaged over 200 ms of calls.
template <typename Op>
double secondsPerCall(Op op) {
    op(0);
    int reps = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    do {
        op(reps);
        benchmark::ClobberMemory();
        ++reps;
        now = std::chrono::steady_clock::now();
    } while (now - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double>(now - start).count() / reps;
}

// Seconds per memcpy / memset of `bytes`.
inline double memcpySeconds(size_t bytes) {
    std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
    return secondsPerCall([&](int) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
    });
}

inline double memsetSeconds(size_t bytes) {
    std::vector<unsigned char> b(bytes, 2);
    return secondsPerCall([&](int rep) {
        std::memset(b.data(), rep & 0xff, bytes);
        benchmark::DoNotOptimize(b.data());
    });
}

// Adds the counters "ratio_vs_memcpy" (time of one iteration over the time of
// memcpy of `baselineBytes`) and bytes per second.
inline void reportAgainstMemcpy(benchmark::State& state, double elapsedSeconds, size_t baselineBytes,
                                size_t bytesPerIteration) {
    const double perIteration = elapsedSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_vs_memcpy"] = perIteration / memcpySeconds(baselineBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration));
}

inline void reportAgainstMemset(benchmark::State& state, double elapsedSeconds, size_t bytes) {
    const double perIteration = elapsedSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_vs_memset"] = perIteration / memsetSeconds(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Times `call` (a synchronous operation) and reports bytes per second and
// the ratio to memcpy of `bytes`.
template <typename Call>
void timeAgainstMemcpy(benchmark::State& state, size_t bytes, Call call) {
    double elapsed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        call();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    reportAgainstMemcpy(state, elapsed, bytes, bytes);
}

// A multi-plane surface over device memory: plane p has strides[p] bytes per
// row and rows[p] rows, filled with a fixed pattern.
struct BenchSurface {
    std::vector<void*> planes;
    ztg2dSurface_t handle = nullptr;
    size_t bytes = 0;

    BenchSurface(ztg2dFormat format, uint32_t w, uint32_t h, const std::vector<int32_t>& strides,
                 const std::vector<uint32_t>& rows) {
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeMultiPlane;
        d.width = w;
        d.height = h;
        d.format = format;
        d.tiling = ztg2dTilingLinear;
        planes.assign(strides.size(), nullptr);
        for (size_t p = 0; p < strides.size(); ++p) {
            const size_t n = (size_t)strides[p] * rows[p];
            ztMalloc(&planes[p], n);
            auto* bytesOfPlane = static_cast<uint8_t*>(planes[p]);
            for (size_t i = 0; i < n; ++i) bytesOfPlane[i] = (uint8_t)(i * 7 + p);
            d.planeBuffer[p] = planes[p];
            d.planeStride[p] = strides[p];
            bytes += n;
        }
        ztSurfaceCreate(&handle, &d);
    }
    ~BenchSurface() {
        ztSurfaceDestroy(handle);
        for (void* p : planes) ztFree(p);
    }
    BenchSurface(const BenchSurface&) = delete;
    BenchSurface& operator=(const BenchSurface&) = delete;
};

// A width x height surface of `format` with tight strides: per plane, bytes
// per row and number of rows.
inline BenchSurface surfaceOf(ztg2dFormat format, uint32_t W, uint32_t H) {
    switch (format) {
        case ztg2dFormatRGBA8888:
        case ztg2dFormatBGRA8888: return {format, W, H, {int32_t(4 * W)}, {H}};
        case ztg2dFormatI420:
        case ztg2dFormatYV12: return {format, W, H, {int32_t(W), int32_t(W / 2), int32_t(W / 2)}, {H, H / 2, H / 2}};
        case ztg2dFormatNV12:
        case ztg2dFormatNV21: return {format, W, H, {int32_t(W), int32_t(W)}, {H, H / 2}};
        case ztg2dFormatYUYV: return {format, W, H, {int32_t(2 * W)}, {H}};
        default: return {format, W, H, {int32_t(W), int32_t(W), int32_t(W)}, {H, H, H}};
    }
}

}  // namespace ztbench
