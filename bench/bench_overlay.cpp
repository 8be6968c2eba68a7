// Overlay of a 640 x 360 picture onto a 1920 x 1080 frame with SrcOver: the
// compiled instance of the RGBA8888 class, and the run-time kernels of the
// base class.
#include <chrono>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

using ztbench::BenchSurface;

void overlayOntoFrame(benchmark::State& state, ztg2dFormat pictureFormat, ztg2dFormat frameFormat) {
    const uint32_t pw = 640, ph = 360, fw = 1920, fh = 1080;
    BenchSurface picture(pictureFormat, pw, ph, {(int32_t)pw * 4}, {ph});
    BenchSurface frame(frameFormat, fw, fh, {(int32_t)fw, (int32_t)fw}, {fh, fh / 2});
    ztg2dSurfOverlayParamDesc p{};
    p.srcRectangle = {{0, 0}, {(int32_t)pw - 1, (int32_t)ph - 1}};
    p.dstRectangle = {{100, 100}, {100 + (int32_t)pw - 1, 100 + (int32_t)ph - 1}};
    p.blend = ztg2dBlendSrcOver;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ztSurfaceOverlay(frame.handle, picture.handle, &p, nullptr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const size_t pixels = (size_t)pw * ph;
    // The picture is read; the frame's luma and chroma under it are read and
    // written.
    const size_t bytes = pixels * 4 + 2 * (pixels + pixels / 2);
    state.counters["Mpixel/s"] = (double)pixels * (double)state.iterations() / seconds / 1e6;
    ztbench::reportAgainstMemcpy(state, seconds, bytes, bytes);
}

void BM_OverlayRGBA8888OntoNV12Template(benchmark::State& state) {
    overlayOntoFrame(state, ztg2dFormatRGBA8888, ztg2dFormatNV12);
}
BENCHMARK(BM_OverlayRGBA8888OntoNV12Template)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OverlayBGRA8888OntoNV21Base(benchmark::State& state) {
    overlayOntoFrame(state, ztg2dFormatBGRA8888, ztg2dFormatNV21);
}
BENCHMARK(BM_OverlayBGRA8888OntoNV21Base)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
