// Fill of a 1920 x 1080 surface through the base class, one case per chroma
// layout, under ztg2dBlendNone and ztg2dBlendSrcOver: bytes written per second
// and the time relative to memset of the same bytes.
#include <chrono>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "host/zt_z2i_class.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

void fill(benchmark::State& state, ztg2dFormat format, ztg2dBlend blend) {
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

// "Fill/generic/<format>_1920x1080/<blend>": every format through the base
// class's kernels.
const bool kRegistered = [] {
    for (ztg2dBlend blend : {ztg2dBlendNone, ztg2dBlendSrcOver})
        for (ztg2dFormat format : {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888, ztg2dFormatI420, ztg2dFormatYV12,
                                   ztg2dFormatNV12, ztg2dFormatYUYV, ztg2dFormatYUV444P})
            ztbench::add("Fill/generic/" + ztbench::image(format, kWidth, kHeight) + "/" + ztbench::blendName(blend),
                         [=](benchmark::State& state) { fill(state, format, blend); })
                ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
