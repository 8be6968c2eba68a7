// Rotation by 90 degrees and transposition of 1920 x 1080 RGBA8888 and I420
// surfaces, against memcpy of the bytes moved.
#include <cstdint>
#include <vector>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

using ztbench::BenchSurface;

constexpr uint32_t kWidth = 1920, kHeight = 1080;

// Tight planes of a `format` surface of w x h (RGBA8888 or I420).
BenchSurface surface(ztg2dFormat format, uint32_t w, uint32_t h) {
    if (format == ztg2dFormatRGBA8888) return BenchSurface(format, w, h, {(int32_t)w * 4}, {h});
    return BenchSurface(format, w, h, {(int32_t)w, (int32_t)w / 2, (int32_t)w / 2}, {h, h / 2, h / 2});
}

// One quarter turn (rot 1) or transposition (rot -1): the destination has
// the sides swapped.
void surfaceTurn(benchmark::State& state, ztg2dFormat format, int rot) {
    BenchSurface src = surface(format, kWidth, kHeight);
    BenchSurface dst = surface(format, kHeight, kWidth);
    ztbench::timeAgainstMemcpy(state, src.bytes, [&] {
        if (rot < 0)
            ztSurfaceTranspose(dst.handle, src.handle, nullptr);
        else
            ztSurfaceRotate(dst.handle, src.handle, static_cast<ztg2dRotation>(rot), nullptr);
    });
}

// "SurfaceRotate90/RGBA8888_1920x1080", "SurfaceTranspose/I420_1920x1080", ...
const bool kRegistered = [] {
    for (int rot : {1, -1})
        for (ztg2dFormat format : {ztg2dFormatRGBA8888, ztg2dFormatI420})
            ztbench::add(std::string(rot < 0 ? "SurfaceTranspose/" : "SurfaceRotate90/") +
                             ztbench::image(format, kWidth, kHeight),
                         [=](benchmark::State& state) { surfaceTurn(state, format, rot); })
                ->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
