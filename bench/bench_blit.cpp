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

// A frame scaled onto a picture by the base class's run-time kernels (NV21
// is not a class of its own).
void genericBlitNV21ToBGRA(benchmark::State& state) {
    const uint32_t sw = 1920, sh = 1080, dw = 1280, dh = 720;
    BenchSurface src(ztg2dFormatNV21, sw, sh, {(int32_t)sw, (int32_t)sw}, {sh, sh / 2});
    BenchSurface dst(ztg2dFormatBGRA8888, dw, dh, {(int32_t)dw * 4}, {dh});
    auto p = record(sw, sh, dw, dh);
    // Bytes read from the source and written to the destination (blend None
    // does not read the destination back).
    timed(state, (size_t)dw * dh, src.bytes + dst.bytes,
          [&] { ztSurfaceFilterBlit(dst.handle, src.handle, &p, nullptr); });
}

void normalizeBlitNV12ToRGBPlanarFloats(benchmark::State& state) {
    const uint32_t sw = 1920, sh = 1080, dw = 640, dh = 640;
    BenchSurface src(ztg2dFormatNV12, sw, sh, {(int32_t)sw, (int32_t)sw}, {sh, sh / 2});
    // RGB888Planar strides of 640 bytes: each float plane holds 4 x 640 bytes per row.
    BenchSurface dst(ztg2dFormatRGB888Planar, dw, dh, {(int32_t)dw, (int32_t)dw, (int32_t)dw}, {4 * dh, 4 * dh, 4 * dh});
    auto p = record(sw, sh, dw, dh);
    float mean[4] = {0.485f, 0.456f, 0.406f, 0.0f}, stdev[4] = {0.229f, 0.224f, 0.225f, 1.0f};
    timed(state, (size_t)dw * dh, src.bytes + dst.bytes,
          [&] { ztSurfaceFilterBlitNormalize(dst.handle, src.handle, &p, mean, stdev, nullptr); });
}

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

// 1920 x 1080 NV12 (NV21 for the generic path) to RGBA8888, blend None.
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

// The frame blits and their names, e.g.
// "Blit/generic/NV21_1920x1080->BGRA8888_1280x720/bilinear".
const bool kFrameBlits = [] {
    using ztbench::image;
    ztbench::add("Blit/generic/" + image(ztg2dFormatNV21, 1920, 1080) + "->" + image(ztg2dFormatBGRA8888, 1280, 720) +
                     "/bilinear",
                 genericBlitNV21ToBGRA)
        ->Unit(benchmark::kMillisecond);
    ztbench::add("NormalizeBlit/" + image(ztg2dFormatNV12, 1920, 1080) + "->" +
                     image(ztg2dFormatRGB888Planar, 640, 640) + "_float/bilinear",
                 normalizeBlitNV12ToRGBPlanarFloats)
        ->Unit(benchmark::kMillisecond);
    struct Case {
        ztg2dFormat src;
        uint32_t dw, dh;
        ztg2dFilterBlitType filter;
    };
    for (const Case c : {Case{ztg2dFormatNV12, 1920, 1080, FILTER_BLIT_NEAREST},
                         Case{ztg2dFormatNV21, 1920, 1080, FILTER_BLIT_NEAREST},
                         Case{ztg2dFormatNV12, 1280, 720, FILTER_BLIT_BILINEAR},
                         Case{ztg2dFormatNV12, 1280, 720, FILTER_BLIT_BICUBIC}})
        ztbench::add(std::string("Blit/") + ztbench::pathOf(c.src) + "/" + image(c.src, 1920, 1080) + "->" +
                         image(ztg2dFormatRGBA8888, c.dw, c.dh) + "/" + ztbench::filterName(c.filter),
                     [c](benchmark::State& state) { nv12ToRGBA(state, c.src, c.dw, c.dh, c.filter); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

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

// One request of the perf blit, or (`perf` false) the same request as a
// generic blit from the YV12 frame.
void blitI420Frame(benchmark::State& state, const PerfCase& c, ztg2dFilterBlitType filter, bool perf) {
    const uint32_t sw = 1920, sh = 1080;
    BenchSurface src(perf ? ztg2dFormatI420 : ztg2dFormatYV12, sw, sh,
                     {(int32_t)sw, (int32_t)sw / 2, (int32_t)sw / 2}, {sh, sh / 2, sh / 2});
    BenchSurface dst = perfDestination(c);
    auto p = record(sw, sh, c.dw, c.dh, filter);
    timed(state, (size_t)c.dw * c.dh, src.bytes + dst.bytes, [&] {
        if (perf)
            ztSurfaceFilterBlitPerf(dst.handle, src.handle, &p, nullptr);
        else
            ztSurfaceFilterBlit(dst.handle, src.handle, &p, nullptr);
    });
}

// "Blit/perf/I420_1920x1080->RGBA8888_1280x720/nearest", then the same
// request as "Blit/generic/YV12_1920x1080->...".
const bool kPerfBlits = [] {
    for (const PerfCase& c : kPerfCases)
        for (ztg2dFilterBlitType filter : {FILTER_BLIT_NEAREST, FILTER_BLIT_BILINEAR, FILTER_BLIT_BICUBIC})
            for (bool perf : {true, false}) {
                const ztg2dFormat src = perf ? ztg2dFormatI420 : ztg2dFormatYV12;
                ztbench::add(std::string("Blit/") + (perf ? "perf/" : "generic/") + ztbench::image(src, 1920, 1080) +
                                 "->" + ztbench::image(c.dst, c.dw, c.dh) + "/" + ztbench::filterName(filter),
                             [&c, filter, perf](benchmark::State& state) { blitI420Frame(state, c, filter, perf); })
                    ->Unit(benchmark::kMillisecond);
            }
    return true;
}();

}  // namespace
