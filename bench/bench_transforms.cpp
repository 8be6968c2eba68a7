// Plain-buffer transposes and mirrors of a 1920 x 1080 image and the tiled
// NV12 to I420 conversion of a 1920 x 1088 image, against memcpy of the
// same bytes.
#include <chrono>
#include <cstdint>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct DeviceImage {
    explicit DeviceImage(size_t bytes) {
        ztMalloc(&ptr, bytes);
        ztMemset(ptr, 7, bytes);
    }
    ~DeviceImage() { ztFree(ptr); }
    template <typename T>
    T* as() const {
        return static_cast<T*>(ptr);
    }
    void* ptr = nullptr;
};

using ztbench::timeAgainstMemcpy;

using PlainCall = ztError_t (*)(const void*, int32_t, void*, int32_t, ztg2dSize, int);

template <typename Elem, typename Selector,
          ztError_t (*F)(const Elem*, int32_t, Elem*, int32_t, ztg2dSize, Selector, ztStream_t)>
ztError_t callPlain(const void* src, int32_t srcStep, void* dst, int32_t dstStep, ztg2dSize size, int selector) {
    return F(static_cast<const Elem*>(src), srcStep, static_cast<Elem*>(dst), dstStep, size,
             static_cast<Selector>(selector), nullptr);
}

constexpr PlainCall kTranspose8uC1 = &callPlain<uint8_t, ztg2dTransposeType, ztSurfaceTranspose8uC1>;
constexpr PlainCall kTranspose8uC4 = &callPlain<uint8_t, ztg2dTransposeType, ztSurfaceTranspose8uC4>;
constexpr PlainCall kTranspose16uC1 = &callPlain<uint16_t, ztg2dTransposeType, ztSurfaceTranspose16uC1>;
constexpr PlainCall kMirror8uC1 = &callPlain<uint8_t, ztg2dAxisType, ztSurfaceMirror8uC1>;
constexpr PlainCall kMirror8uC4 = &callPlain<uint8_t, ztg2dAxisType, ztSurfaceMirror8uC4>;

// One plain-buffer function over a 1920 x 1080 image of `pixelBytes` bytes
// per pixel; a transpose swaps the destination's sides.
void BM_PlainTransform(benchmark::State& state, PlainCall call, int pixelBytes, bool transpose, int selector) {
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * pixelBytes;
    DeviceImage src(bytes), dst(bytes);
    const int32_t srcStep = kWidth * pixelBytes, dstStep = (transpose ? kHeight : kWidth) * pixelBytes;
    timeAgainstMemcpy(state, bytes, [&] {
        call(src.ptr, srcStep, dst.ptr, dstStep, ztg2dSize{kWidth, kHeight}, selector);
    });
}

BENCHMARK_CAPTURE(BM_PlainTransform, Transpose8uC1_1080p, kTranspose8uC1, 1, true, TRANS_MAIN_DIAGONAL)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTransform, Transpose8uC4_1080p, kTranspose8uC4, 4, true, TRANS_MAIN_DIAGONAL)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTransform, Transpose16uC1_1080p, kTranspose16uC1, 2, true, TRANS_MAIN_DIAGONAL)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTransform, MirrorBoth8uC1_1080p, kMirror8uC1, 1, false, BOTH_AXIS)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlainTransform, MirrorBoth8uC4_1080p, kMirror8uC4, 4, false, BOTH_AXIS)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_TiledNV12ToI420(benchmark::State& state) {
    const uint32_t width = 1920, height = 1088;
    const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
    DeviceImage src(bytes), dst(bytes);
    timeAgainstMemcpy(state, bytes, [&] {
        ztSurfaceConvertFromTiled(src.ptr, 0, 0, ztg2dFormatTiledNV12, dst.ptr, 0, ztg2dFormatI420, width, height,
                                  nullptr);
    });
}
BENCHMARK(BM_TiledNV12ToI420)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
