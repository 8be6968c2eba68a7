// The generic blit and the normalising blit on frame-sized images: the
// run-time switch per pixel of the base class's kernels.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

using ztbench::BenchSurface;

ztg2dSurfFilterBlitParamDesc record(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = {{0, 0}, {(int32_t)sw - 1, (int32_t)sh - 1}};
    p.dstRectangle = {{0, 0}, {(int32_t)dw - 1, (int32_t)dh - 1}};
    p.dstSubRectangle = p.dstRectangle;
    p.blend = ztg2dBlendNone;
    p.rotation = ztg2dRotation0Degree;
    p.filterType = FILTER_BLIT_BILINEAR;
    p.colorstd = ztg2dColorStdBT601LimitRange;
    return p;
}

template <typename Run>
void timed(benchmark::State& state, size_t pixels, size_t bytes, Run run) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["Mpixel/s"] = (double)pixels * (double)state.iterations() / seconds / 1e6;
    ztbench::reportAgainstMemcpy(state, seconds, bytes, bytes);
}

void BM_GenericBlitNV21ToBGRA(benchmark::State& state) {
    const uint32_t sw = 1920, sh = 1080, dw = 1280, dh = 720;
    BenchSurface src(ztg2dFormatNV21, sw, sh, {(int32_t)sw, (int32_t)sw}, {sh, sh / 2});
    BenchSurface dst(ztg2dFormatBGRA8888, dw, dh, {(int32_t)dw * 4}, {dh});
    auto p = record(sw, sh, dw, dh);
    // Bytes read from the source and written to the destination (blend None
    // does not read the destination back).
    timed(state, (size_t)dw * dh, src.bytes + dst.bytes,
          [&] { ztSurfaceFilterBlit(dst.handle, src.handle, &p, nullptr); });
}
BENCHMARK(BM_GenericBlitNV21ToBGRA)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormalizeBlitNV12ToRGBPlanarFloats(benchmark::State& state) {
    const uint32_t sw = 1920, sh = 1080, dw = 640, dh = 640;
    BenchSurface src(ztg2dFormatNV12, sw, sh, {(int32_t)sw, (int32_t)sw}, {sh, sh / 2});
    // RGB888Planar strides of 640 bytes: each float plane holds 4 x 640 bytes per row.
    BenchSurface dst(ztg2dFormatRGB888Planar, dw, dh, {(int32_t)dw, (int32_t)dw, (int32_t)dw}, {4 * dh, 4 * dh, 4 * dh});
    auto p = record(sw, sh, dw, dh);
    float mean[4] = {0.485f, 0.456f, 0.406f, 0.0f}, stdev[4] = {0.229f, 0.224f, 0.225f, 1.0f};
    timed(state, (size_t)dw * dh, src.bytes + dst.bytes,
          [&] { ztSurfaceFilterBlitNormalize(dst.handle, src.handle, &p, mean, stdev, nullptr); });
}
BENCHMARK(BM_NormalizeBlitNV12ToRGBPlanarFloats)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

namespace {

// The perf blit of an I420 frame next to the generic blit of the same
// request, measured in the same run. The generic request reads a YV12 frame
// (the same planes with U and V swapped): an I420 source is a class of its
// own, a YV12 one always takes the base class's generic kernels.
struct PerfCase {
    ztg2dFormat dst;
    uint32_t dw, dh;
};
constexpr PerfCase kPerfCases[] = {{ztg2dFormatRGBA8888, 1280, 720}, {ztg2dFormatRGB888Planar, 640, 640}};

BenchSurface perfDestination(const PerfCase& c) {
    if (c.dst == ztg2dFormatRGBA8888) return BenchSurface(c.dst, c.dw, c.dh, {(int32_t)c.dw * 4}, {c.dh});
    return BenchSurface(c.dst, c.dw, c.dh, {(int32_t)c.dw, (int32_t)c.dw, (int32_t)c.dw}, {c.dh, c.dh, c.dh});
}

// state.range(0): index into kPerfCases; range(1): the filter type;
// range(2): 1 for the perf blit, 0 for the generic blit.
void BM_BlitI420Frame(benchmark::State& state) {
    const PerfCase& c = kPerfCases[state.range(0)];
    const bool perf = state.range(2) != 0;
    const uint32_t sw = 1920, sh = 1080;
    BenchSurface src(perf ? ztg2dFormatI420 : ztg2dFormatYV12, sw, sh,
                     {(int32_t)sw, (int32_t)sw / 2, (int32_t)sw / 2}, {sh, sh / 2, sh / 2});
    BenchSurface dst = perfDestination(c);
    auto p = record(sw, sh, c.dw, c.dh);
    p.filterType = (ztg2dFilterBlitType)state.range(1);
    state.SetLabel(std::string(perf ? "perf " : "generic ") +
                   (c.dst == ztg2dFormatRGBA8888 ? "to RGBA8888 1280x720 " : "to RGB888Planar 640x640 ") +
                   (p.filterType == FILTER_BLIT_NEAREST ? "nearest" : p.filterType == FILTER_BLIT_BILINEAR ? "bilinear"
                                                                                                            : "bicubic"));
    timed(state, (size_t)c.dw * c.dh, src.bytes + dst.bytes, [&] {
        if (perf)
            ztSurfaceFilterBlitPerf(dst.handle, src.handle, &p, nullptr);
        else
            ztSurfaceFilterBlit(dst.handle, src.handle, &p, nullptr);
    });
}
BENCHMARK(BM_BlitI420Frame)
    ->ArgsProduct({{0, 1}, {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR, FILTER_BLIT_BICUBIC}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
