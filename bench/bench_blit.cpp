// The generic blit and the normalising blit on frame-sized images (the
// run-time switch per pixel of the base class's kernels), and the template
// blit of the NV12 class against the generic one and a plain loop.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

using ztbench::BenchSurface;

ztg2dSurfFilterBlitParamDesc record(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh,
                                    ztg2dFilterBlitType filter = FILTER_BLIT_BILINEAR) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = {{0, 0}, {(int32_t)sw - 1, (int32_t)sh - 1}};
    p.dstRectangle = {{0, 0}, {(int32_t)dw - 1, (int32_t)dh - 1}};
    p.dstSubRectangle = p.dstRectangle;
    p.blend = ztg2dBlendNone;
    p.rotation = ztg2dRotation0Degree;
    p.filterType = filter;
    p.colorstd = ztg2dColorStdBT601LimitRange;
    return p;
}

// Runs the benchmark loop; returns the seconds per iteration.
template <typename Run>
double timed(benchmark::State& state, size_t pixels, size_t bytes, Run run) {
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["Mpixel/s"] = (double)pixels * (double)state.iterations() / seconds / 1e6;
    ztbench::reportAgainstMemcpy(state, seconds, bytes, bytes);
    return seconds / (double)state.iterations();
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

// ---- Template blit of the NV12 class ---------------------------------------

// The same conversion as a single-threaded loop: limited-range BT.601 in the
// integer formulas the kernels use, one RGBA8888 word per pixel.
void plainNV12ToRGBA(const uint8_t* y, const uint8_t* uv, uint32_t* out, uint32_t w, uint32_t h) {
    const auto clamp = [](int v) { return (uint32_t)std::min(std::max(v, 0), 255); };
    for (uint32_t r = 0; r < h; ++r) {
        const uint8_t* yr = y + (size_t)r * w;
        const uint8_t* uvr = uv + (size_t)(r >> 1) * w;
        uint32_t* o = out + (size_t)r * w;
        for (uint32_t x = 0; x < w; ++x) {
            const int c = (int)(((uint32_t)yr[x] * 4882229u) >> 16) - 1160;
            const int u = uvr[x & ~1u] - 128, v = uvr[x | 1u] - 128;
            o[x] = clamp((c + 102 * v) >> 6) | clamp((c - 25 * u - 52 * v) >> 6) << 8 |
                   clamp((c + 128 * u) >> 6) << 16 | 0xFF000000u;
        }
    }
}

// 1920 x 1080 NV12 (NV21 for the generic path) to RGBA8888, nearest, None.
// Counters: the ratio to memcpy of the bytes read and written, and to the
// plain loop over the same image.
void nv12ToRGBA(benchmark::State& state, ztg2dFormat srcFormat, uint32_t dw, uint32_t dh, ztg2dFilterBlitType f) {
    const uint32_t sw = 1920, sh = 1080;
    BenchSurface src(srcFormat, sw, sh, {(int32_t)sw, (int32_t)sw}, {sh, sh / 2});
    BenchSurface dst(ztg2dFormatRGBA8888, dw, dh, {(int32_t)dw * 4}, {dh});
    auto p = record(sw, sh, dw, dh, f);
    const double blit = timed(state, (size_t)dw * dh, src.bytes + dst.bytes,
                              [&] { ztSurfaceFilterBlit(dst.handle, src.handle, &p, nullptr); });
    std::vector<uint32_t> out((size_t)sw * sh);
    const double loop = ztbench::secondsPerCall([&](int) {
        plainNV12ToRGBA(static_cast<const uint8_t*>(src.planes[0]), static_cast<const uint8_t*>(src.planes[1]),
                        out.data(), sw, sh);
        benchmark::DoNotOptimize(out.data());
    });
    state.counters["ratio_vs_plain_loop_1080p"] = blit / loop;
}

void BM_TemplateBlitNV12ToRGBA_Nearest1080p(benchmark::State& state) {
    nv12ToRGBA(state, ztg2dFormatNV12, 1920, 1080, FILTER_BLIT_NEAREST);
}
BENCHMARK(BM_TemplateBlitNV12ToRGBA_Nearest1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenericBlitNV21ToRGBA_Nearest1080p(benchmark::State& state) {
    nv12ToRGBA(state, ztg2dFormatNV21, 1920, 1080, FILTER_BLIT_NEAREST);
}
BENCHMARK(BM_GenericBlitNV21ToRGBA_Nearest1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TemplateBlitNV12ToRGBA_Bilinear720p(benchmark::State& state) {
    nv12ToRGBA(state, ztg2dFormatNV12, 1280, 720, FILTER_BLIT_BILINEAR);
}
BENCHMARK(BM_TemplateBlitNV12ToRGBA_Bilinear720p)->Unit(benchmark::kMillisecond)->UseRealTime();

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
