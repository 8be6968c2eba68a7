// Fill, one line and 16 boxes over a whole 1920 x 1080 surface: NV12 and
// RGBA8888 through their classes' template kernels, next to the generic
// kernels on NV21 and BGRA8888 (same layouts), under None and SrcOver. Each
// case reports its time relative to memset of the surface's bytes.
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_util.h"
#include "host/zt_z2i_class.h"

namespace {

constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr ztg2dRectangle kWhole = {{0, 0}, {int32_t(kWidth) - 1, int32_t(kHeight) - 1}};

enum Op { kFill, kLine, kBoxes };

// 16 boxes in a 4 x 4 grid, each 400 x 200 pixels.
std::vector<ztg2dRectangle> boxGrid() {
    std::vector<ztg2dRectangle> boxes;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) boxes.push_back({{60 + 460 * i, 40 + 260 * j}, {459 + 460 * i, 239 + 260 * j}});
    return boxes;
}

void draw(benchmark::State& state, Op op, ztg2dFormat format, ztg2dBlend blend) {
    const ztbench::BenchSurface target = ztbench::surfaceOf(format, kWidth, kHeight);
    ztg2dSurface_t surface = target.handle;
    if (surface == nullptr) {
        state.SkipWithError("surface creation failed");
        return;
    }
    ztg2dColor colour;
    colour.color = 0xC8643280u;
    ztg2dSurfFillParamDesc fill{kWhole, blend, colour};
    ztg2dSurfLineParamDesc line{kWhole, {100, 50}, {1800, 1000}, blend, colour, 4};
    std::vector<ztg2dRectangle> boxes = boxGrid();
    ztg2dSurfBoxParamDesc box{kWhole, blend, colour, 4, static_cast<uint32_t>(boxes.size()), boxes.data()};

    // The surface's own class decides, as in the synchronous calls.
    surface->setStream(nullptr);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        switch (op) {
            case kFill: surface->fill(&fill); break;
            case kLine: surface->drawLine(&line); break;
            case kBoxes: surface->drawBox(&box); break;
        }
        ztDeviceSynchronize();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    ztbench::reportAgainstMemset(state, elapsed, target.bytes);
}

// "Draw/<fill|line|16boxes>/<template|generic>/<format>_1920x1080/<blend>".
const bool kRegistered = [] {
    const char* opNames[] = {"fill", "line", "16boxes"};
    for (Op op : {kFill, kLine, kBoxes})
        for (ztg2dBlend blend : {ztg2dBlendNone, ztg2dBlendSrcOver})
            for (ztg2dFormat format : {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888, ztg2dFormatNV12, ztg2dFormatNV21})
                ztbench::add(std::string("Draw/") + opNames[op] + "/" + ztbench::pathOf(format) + "/" +
                                 ztbench::image(format, kWidth, kHeight) + "/" + ztbench::blendName(blend),
                             [=](benchmark::State& state) { draw(state, op, format, blend); })
                    ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
