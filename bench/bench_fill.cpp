// Fill of a 1920 x 1080 surface through the base class, one case per chroma
// layout, under ztg2dBlendNone and ztg2dBlendSrcOver: bytes written per second
// and the time relative to memset of the same bytes.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "zt_z2i_class.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

void BM_Fill(benchmark::State& state) {
    const auto format = static_cast<ztg2dFormat>(state.range(0));
    const auto blend = static_cast<ztg2dBlend>(state.range(1));
    const ztbench::BenchSurface target = ztbench::surfaceOf(format, kWidth, kHeight);
    ztg2dSurface_t surface = target.handle;
    if (surface == nullptr) {
        state.SkipWithError("surface creation failed");
        return;
    }
    ztg2dSurfFillParamDesc param{};
    param.dstRectangle = {{0, 0}, {static_cast<int32_t>(kWidth) - 1, static_cast<int32_t>(kHeight) - 1}};
    param.blend = blend;
    param.color.color = 0x80C86432u;

    // The base class's fill whatever the surface's class, as each iteration
    // of the synchronous call would run it.
    surface->setStream(nullptr);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        surface->ztg2dSurfaceBase::fill(&param);
        ztDeviceSynchronize();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ztbench::reportAgainstMemset(state, elapsed, target.bytes);
}

void layouts(benchmark::internal::Benchmark* b) {
    for (int blend : {ztg2dBlendNone, ztg2dBlendSrcOver})
        for (int format : {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888, ztg2dFormatI420, ztg2dFormatYV12,
                           ztg2dFormatNV12, ztg2dFormatYUYV, ztg2dFormatYUV444P})
            b->Args({format, blend});
    b->ArgNames({"format", "blend"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Fill)->Apply(layouts);

}  // namespace
