// Plain-buffer transposes and mirrors of a 1920 x 1080 image and the tiled
// NV12 to I420 conversion of a 1920 x 1088 image, against memcpy of the
// same bytes.
#include <chrono>
#include <cstdint>

#include "bench_util.h"
#include "zt_z2i_types.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Owns one device buffer, filled with 7 so that the source holds defined bytes, and frees it on
// destruction.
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

// Adapts each typed plain-buffer function to the single PlainCall signature, so that the case
// table can hold one pointer type. It casts the int selector to that function's enum and always
// passes a null stream.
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
void plainTransform(benchmark::State& state, PlainCall call, int pixelBytes, bool transpose, int selector) {
    // One byte count serves both buffers, because a transpose only swaps the sides.
    const size_t bytes = static_cast<size_t>(kWidth) * kHeight * pixelBytes;
    DeviceImage src(bytes), dst(bytes);
    // The destination's rows are kHeight pixels long after a transpose. For 8uC4 that gives a
    // source step of 7680 bytes and a destination step of 4320.
    const int32_t srcStep = kWidth * pixelBytes, dstStep = (transpose ? kHeight : kWidth) * pixelBytes;
    timeAgainstMemcpy(state, bytes, [&] {
        // The size passed is always the source's 1920 x 1080, whichever way the destination is
        // laid out.
        call(src.ptr, srcStep, dst.ptr, dstStep, ztg2dSize{kWidth, kHeight}, selector);
    });
}

void tiledNV12ToI420(benchmark::State& state) {
    const uint32_t width = 1920, height = 1088;
    // This is the luma plane plus chroma at half its size: 1920 x 1088 x 3 / 2 = 3,133,440 bytes,
    // used for both buffers.
    const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
    DeviceImage src(bytes), dst(bytes);
    timeAgainstMemcpy(state, bytes, [&] {
        ztSurfaceConvertFromTiled(src.ptr, 0, 0, ztg2dFormatTiledNV12, dst.ptr, 0, ztg2dFormatI420, width, height,
                                  nullptr);
    });
}
// "PlainTranspose/8uC1_1920x1080", ..., "TiledToLinear/TiledNV12->I420_1920x1088".
const bool kRegistered = [] {
    struct Case {
        const char* name;
        PlainCall call;
        int pixelBytes;
        bool transpose;
        // Stored as an int so that transpose and mirror cases fit in one table; callPlain converts
        // it back to the enum.
        int selector;
    };
    for (const Case& c : {Case{"PlainTranspose/8uC1", kTranspose8uC1, 1, true, TRANS_MAIN_DIAGONAL},
                          Case{"PlainTranspose/8uC4", kTranspose8uC4, 4, true, TRANS_MAIN_DIAGONAL},
                          Case{"PlainTranspose/16uC1", kTranspose16uC1, 2, true, TRANS_MAIN_DIAGONAL},
                          Case{"PlainMirrorBothAxes/8uC1", kMirror8uC1, 1, false, BOTH_AXIS},
                          Case{"PlainMirrorBothAxes/8uC4", kMirror8uC4, 4, false, BOTH_AXIS}})
        ztbench::add(std::string(c.name) + "_" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
                     [c](benchmark::State& state) {
                         // c is captured by value because the initializer list's elements end with
                         // the loop, while the benchmark only runs later.
                         plainTransform(state, c.call, c.pixelBytes, c.transpose, c.selector);
                     })
            ->Unit(benchmark::kMicrosecond);
    ztbench::add("TiledToLinear/TiledNV12->I420_1920x1088", tiledNV12ToI420)->Unit(benchmark::kMicrosecond);
    // The flag's initializer runs during static initialization, so every case is registered before
    // main starts the benchmarks.
    return true;
}();

}  // namespace
