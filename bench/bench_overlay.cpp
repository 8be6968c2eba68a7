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

// "Overlay/template/RGBA8888_640x360->NV12_1920x1080/SrcOver" and its
// generic twin with the BGRA8888 picture onto NV21.
const bool kRegistered = [] {
    for (ztg2dFormat picture : {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888}) {
        const ztg2dFormat frame = picture == ztg2dFormatRGBA8888 ? ztg2dFormatNV12 : ztg2dFormatNV21;
        ztbench::add(std::string("Overlay/") + ztbench::pathOf(picture) + "/" + ztbench::image(picture, 640, 360) +
                         "->" + ztbench::image(frame, 1920, 1080) + "/SrcOver",
                     [=](benchmark::State& state) { overlayOntoFrame(state, picture, frame); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
