// The exported entry: size and alignment queries, the global alpha, the
// once-initialisation, and the symbols a loader finds in libztpix.so.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/zt_z2i_functions_internal.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"

// The library's initialiser, counted: the test executable's definition takes
// the place of the library's empty one for the whole process, so every run
// of the real once flag of init() is seen here. It stays a no-op otherwise.
static std::atomic<int> g_initImplRuns{0};
// Each run of the library's once-guarded initialiser adds one here, and the counter is atomic
// because up to 16 threads can reach that path at once; the tests expect it to end at exactly 1.
void ztg2d::initImpl() { g_initImplRuns.fetch_add(1); }

namespace {

using ztpixtest::errors;
using ztpixtest::LogCapture;
using ztpixtest::LogLine;

// A sentinel placed in every output before a call, so a test can tell an output the call wrote
// from one it left alone.
constexpr uint32_t kUntouched = 0xDEADBEEFu;

// ---- State at load, captured before any test (or wrapper) runs -------------

ztg2dSurfSetAlphaParamDesc readGlobalAlpha() {
    ztg2dSurfSetAlphaParamDesc out;
    // Filling the descriptor with 0xA5 first means any byte the copy fails to write shows up as a
    // mismatch against the zero words the load-time test expects.
    std::memset(&out, 0xA5, sizeof(out));
    // EXPECT rather than ASSERT is used because gtest's ASSERT macros only work in functions
    // returning void.
    EXPECT_EQ(ztMemcpyFromSymbol(&out, &BlendGlobalAlpha, sizeof(out), 0, ztMemcpyDefault), ztSuccess);
    return out;
}
// This is initialised at namespace scope during static initialisation, before any test body runs.
// It is defined above kFirstCalls, so in this file the alpha is read before the concurrent calls
// start.
const ztg2dSurfSetAlphaParamDesc kAlphaAtLoad = readGlobalAlpha();

// The first calls of the process: many threads enter init() and the
// exported wrappers together.
struct ConcurrentFirstCalls {
    // -1 means not yet recorded. The constructor replaces it with the counter value before any
    // thread is started.
    int initRunsBefore = -1;
    // The number of threads that returned from their call; a hang or early exit would leave it
    // below 16.
    int completed = 0;
    ConcurrentFirstCalls() {
        initRunsBefore = g_initImplRuns.load();
        // Every thread spins on go, so all 16 start as close together as possible and race on the
        // once flag.
        std::atomic<bool> go{false};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 16; ++i) {
            // Capturing by reference is sound because go, done and the vector are all joined
            // before the constructor returns.
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                // The eight odd-numbered threads call init() directly, and the eight even ones
                // enter through the exported ztSurfaceGetAlign.
                if (i % 2) {
                    init();
                } else {
                    uint32_t w = 0;
                    (void)ztSurfaceGetAlign(ztg2dFormatNV12, ztg2dTilingLinear, &w, nullptr, nullptr);
                }
                done.fetch_add(1);
            });
        }
        // Set only after all 16 threads exist, so none of them starts early.
        go.store(true);
        for (std::thread& t : threads) t.join();
        completed = done.load();
    }
};
// Because this is constructed before main, the race is already over when the TEST below reads its
// fields.
const ConcurrentFirstCalls kFirstCalls;

TEST(OnceInit, InitializerRanExactlyOnceUnderConcurrentFirstCalls) {
    // Zero shows that nothing ran the initialiser during earlier static initialisation, including
    // the global-alpha read above.
    EXPECT_EQ(kFirstCalls.initRunsBefore, 0);
    EXPECT_EQ(kFirstCalls.completed, 16);
    // Calls made after the race, one direct and one through a size query, must leave the count at
    // 1.
    init();
    uint32_t size = 0;
    EXPECT_EQ(ztSurfaceCalculateBufferSize(16, 8, ztg2dFormatNV12, ztg2dTilingLinear, &size, nullptr), ztSuccess);
    EXPECT_EQ(g_initImplRuns.load(), 1);
}

// The helper init() runs its flag through: one run per flag, whatever the
// number of threads that arrive at once.
TEST(OnceInit, CallOnceRunsTheInitializerOncePerFlag) {
    // Static so that the captureless lambda passed to callOnce can reach it.
    static std::atomic<int> runs{0};
    for (int round = 0; round < 20; ++round) {
        // A fresh flag each round makes each of the 20 rounds an independent race.
        std::once_flag flag;
        runs.store(0);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] {
                while (!go.load()) std::this_thread::yield();
                ztg2d::callOnce(flag, [] {
                    runs.fetch_add(1);
                    // Sleeping inside the initialiser keeps it running while the other threads
                    // arrive, so a second run would be caught rather than hidden by a quick first
                    // run.
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                });
            });
        go.store(true);
        for (std::thread& t : threads) t.join();
        // ASSERT stops at the first failing round and reports which round it was.
        ASSERT_EQ(runs.load(), 1) << "round " << round;
    }
}

// ---- Global alpha ---------------------------------------------------------

TEST(GlobalAlpha, ZeroAtLoad) {
    const uint32_t zero[4] = {0, 0, 0, 0};
    // The descriptor is compared as four raw 32-bit words, all zero.
    EXPECT_EQ(std::memcmp(&kAlphaAtLoad, zero, sizeof(zero)), 0);
}

TEST(GlobalAlpha, CopiesTheSixteenBytesAndRefusesNull) {
    struct Case {
        ztg2dSurfSetAlphaParamDesc desc;
        ztStream_t stream;
    };
    // A real stream, a null stream and an arbitrary pointer value are all passed, to show that the
    // stream argument does not change the result.
    ztStream_t stream = nullptr;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    const Case cases[] = {
        {{ztGlobalAlphaOn, 200, ztGlobalAlphaScale, 100}, nullptr},
        {{ztGlobalAlphaScale, 255, ztGlobalAlphaOff, 0}, stream},
        // Values are copied unchecked, and the stream is not used at all.
        {{7, 0xFFFFFFFFu, 0x80000000u, 1234567}, reinterpret_cast<ztStream_t>(uintptr_t{0x10})},
    };
    for (const Case& c : cases) {
        ztg2dSurfSetAlphaParamDesc desc = c.desc;
        ASSERT_EQ(ztSurfaceSetGlobalAlpha(&desc, c.stream), ztSuccess);
        const ztg2dSurfSetAlphaParamDesc got = readGlobalAlpha();
        // The variable's byte layout is dstMode, dstValue, srcMode, srcValue, four 32-bit words in
        // that order, which makes 16 bytes.
        const uint32_t expected[4] = {c.desc.dstMode, c.desc.dstValue, c.desc.srcMode, c.desc.srcValue};
        EXPECT_EQ(std::memcmp(&got, expected, sizeof(expected)), 0) << c.desc.dstMode;
        // A null descriptor is refused with ztErrorInvalidParameter. The read that follows checks
        // that the value set just before it survives.
        EXPECT_EQ(ztSurfaceSetGlobalAlpha(nullptr, c.stream), ztErrorInvalidParameter);
        const ztg2dSurfSetAlphaParamDesc after = readGlobalAlpha();
        EXPECT_EQ(std::memcmp(&after, expected, sizeof(expected)), 0) << "a refused call changed the variable";
    }
    // Restores all-zero alpha so that later tests in the process find the state they had at load.
    ztg2dSurfSetAlphaParamDesc off{};
    ASSERT_EQ(ztSurfaceSetGlobalAlpha(&off, nullptr), ztSuccess);
    ASSERT_EQ(ztStreamDestroy(stream), ztSuccess);
}

// ---- Size and alignment queries -------------------------------------------

TEST(SizeQuery, TightAndAlignedSizes) {
    struct Case {
        ztg2dFormat fmt;
        uint32_t w, h;
        ztg2dTiling tiling;
        uint32_t size, aligned;
    };
    // Worked case: NV12 16 x 8 has 128 luma bytes plus 64 interleaved chroma bytes, so 192 tight.
    // Linear alignment of width 64 and height 2 (see AlignQuery) gives 64 x 8 + 64 x 4 = 768. For
    // 17 x 9 the chroma rows round up: 153 + 18 x 5 = 243 tight, and 64 x 10 + 64 x 5 = 960
    // aligned.
    const Case cases[] = {
        {ztg2dFormatI420, 100, 100, ztg2dTilingLinear, 15000, 25600},
        {ztg2dFormatNV12, 16, 8, ztg2dTilingLinear, 192, 768},
        {ztg2dFormatNV12, 64, 8, ztg2dTilingLinear, 768, 768},
        {ztg2dFormatNV12, 17, 9, ztg2dTilingLinear, 243, 960},
        {ztg2dFormatNV12, 16, 8, ztTiled, 192, 768},
        {ztg2dFormatRGB888, 30, 7, ztTiled, 630, 768},
        {ztg2dFormatRGB888, 30, 7, ztg2dTilingLinear, 630, 630},
        {ztg2dFormatRGBA8888, 3, 3, ztTiled, 36, 64},
        {ztg2dFormatRGBA8888, 3, 3, ztg2dTilingInvalidTiled, 36, 36},
        {ztg2dFormatI010, 8, 2, ztg2dTilingLinear, 48, 1024},  // chroma lines round up to the 256-byte stride
        {ztg2dFormatBGR888Planar, 33, 3, ztg2dTilingLinear, 297, 576},
        {ztg2dFormatYUYV, 99, 1, ztg2dTilingLinear, 200, 200},
        {ztg2dFormatBGR565, 5, 5, ztTiled, 50, 128},
        {ztg2dFormatRGB565, 5, 5, ztTiled, 50, 128},
    };
    // One capture spans every case, because no successful query may log anything.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.w << "x" << c.h << " tiling " << c.tiling);
        uint32_t size = kUntouched, aligned = kUntouched;
        ASSERT_EQ(ztSurfaceCalculateBufferSize(c.w, c.h, c.fmt, c.tiling, &size, &aligned), ztSuccess);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(aligned, c.aligned);
        // Each output on its own gives the same number.
        size = aligned = kUntouched;
        ASSERT_EQ(ztSurfaceCalculateBufferSize(c.w, c.h, c.fmt, c.tiling, &size, nullptr), ztSuccess);
        ASSERT_EQ(ztSurfaceCalculateBufferSize(c.w, c.h, c.fmt, c.tiling, nullptr, &aligned), ztSuccess);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(aligned, c.aligned);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST(SizeQuery, FailuresLeaveOutputsUntouched) {
    struct Case {
        ztg2dFormat fmt;
        uint32_t w, h;
        ztg2dTiling tiling;
        bool giveSize, giveAligned;
        ztError_t status;
        uint32_t size;  // expected size output (kUntouched: not written)
        std::vector<LogLine> log;
    };
    // Builds format values outside the named enumerators.
    const auto F = [](int v) { return static_cast<ztg2dFormat>(v); };
    // With the size output given, format and picture-size errors are logged. With only the aligned
    // output given, an unknown format logs a warning instead, and sizes whose rounding would
    // overflow are refused.
    const Case cases[] = {
        {F(52), 16, 8, ztg2dTilingLinear, true, true, ztErrorInvalidValue, kUntouched,
         errors({"unsupport format:52, get pix desc is null!\n"})},
        {ztg2dFormatNone, 16, 8, ztg2dTilingLinear, true, true, ztErrorInvalidValue, kUntouched,
         errors({"unsupport format:-1, get pix desc is null!\n"})},
        {ztg2dFormatNV12, 0, 8, ztg2dTilingLinear, true, true, ztErrorInvalidValue, kUntouched,
         errors({"picture size 0x8 is invalid\n", "image check size fail, ret:1\n"})},
        {ztg2dFormatNV12, 16384, 16384, ztg2dTilingLinear, true, true, ztErrorInvalidValue, kUntouched,
         errors({"picture size 16384x16384 is invalid\n", "image check size fail, ret:1\n"})},
        // The tight size is written before the tiling is found invalid.
        {ztg2dFormatNV12, 16, 8, ztg2dTilingMax, true, true, ztErrorInvalidValue, 192,
         {{ztlog::ztLevel_enum::warn, "tiling 3 has no alignment: tilings are 0 to 2\n"}}},
        {ztg2dFormatNV12, 16, 8, static_cast<ztg2dTiling>(9), true, true, ztErrorInvalidValue, 192,
         {{ztlog::ztLevel_enum::warn, "tiling 9 has no alignment: tilings are 0 to 2\n"}}},
        {F(52), 16, 8, ztg2dTilingLinear, false, true, ztErrorInvalidValue, kUntouched,
         {{ztlog::ztLevel_enum::warn, "format 52 has no alignment: it is not one of the 52 formats\n"}}},
        // Rounding up to the alignment would wrap past 32 bits.
        {ztg2dFormatNV12, 0xFFFFFFF0u, 8, ztg2dTilingLinear, false, true, ztErrorInvalidValue, kUntouched,
         errors({"picture size 4294967280x8 is invalid\n"})},
        {ztg2dFormatNV12, 16, 0xFFFFFFFFu, ztTiled, false, true, ztErrorInvalidValue, kUntouched,
         errors({"picture size 16x4294967295 is invalid\n"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.w << "x" << c.h << " tiling " << c.tiling);
        LogCapture log;
        uint32_t size = kUntouched, aligned = kUntouched;
        EXPECT_EQ(ztSurfaceCalculateBufferSize(c.w, c.h, c.fmt, c.tiling, c.giveSize ? &size : nullptr,
                                               c.giveAligned ? &aligned : nullptr),
                  c.status);
        EXPECT_EQ(size, c.size);
        // In none of these cases is the aligned output written, even when the tight size already
        // has been.
        EXPECT_EQ(aligned, kUntouched);
        // Each case has its own capture, so the expected lines are compared case by case.
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(SizeQuery, BothOutputsNullComputesNothing) {
    LogCapture log;
    // With both outputs null the call returns success without any checks, so an unknown format 99,
    // a zero size and an out-of-range tiling log nothing.
    EXPECT_EQ(ztSurfaceCalculateBufferSize(0, 0, static_cast<ztg2dFormat>(99), ztg2dTilingMax, nullptr, nullptr),
              ztSuccess);
    EXPECT_TRUE(log.lines().empty());
}

TEST(AlignQuery, PublicTilings) {
    struct Case {
        ztg2dFormat fmt;
        ztg2dTiling tiling;
        ztError_t status;
        // s is w times the bytes per pixel of the first plane: 4 x 4 for RGBA8888, 4 x 3 for
        // RGB888 and 4 x 2 for UYVY.
        uint32_t w, h, s;
    };
    const Case cases[] = {
        {ztg2dFormatI420, ztTiled, ztSuccess, 128, 4, 128},
        {ztg2dFormatNV12, ztg2dTilingLinear, ztSuccess, 64, 2, 64},
        {ztg2dFormatRGBA8888, ztg2dTilingInvalidTiled, ztSuccess, 1, 1, 4},
        {ztg2dFormatRGBA8888, ztTiled, ztSuccess, 4, 4, 16},
        {ztg2dFormatRGB888, ztTiled, ztSuccess, 4, 4, 12},
        {ztg2dFormatUYVY, ztTiled, ztSuccess, 4, 4, 8},
        {ztg2dFormatNone, ztg2dTilingLinear, ztSuccess, 1, 1, 1},
        {static_cast<ztg2dFormat>(52), ztg2dTilingLinear, ztErrorInvalidValue, 0, 0, 0},
        {ztg2dFormatNV12, ztg2dTilingMax, ztErrorInvalidValue, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " tiling " << c.tiling);
        uint32_t w = kUntouched, h = kUntouched, s = kUntouched;
        EXPECT_EQ(ztSurfaceGetAlign(c.fmt, c.tiling, &w, &h, &s), c.status);
        const bool ok = c.status == ztSuccess;
        // Outputs are written only on success.
        EXPECT_EQ(w, ok ? c.w : kUntouched);
        EXPECT_EQ(h, ok ? c.h : kUntouched);
        EXPECT_EQ(s, ok ? c.s : kUntouched);
        // Unlike the size query, all-null outputs still return the same status here, so an invalid
        // format or tiling still fails.
        EXPECT_EQ(ztSurfaceGetAlign(c.fmt, c.tiling, nullptr, nullptr, nullptr), c.status);
    }
}

// ---- Symbols a loader finds ------------------------------------------------

// Every exported function that exists so far, by its unmangled name.
// Extend this table when adding exported functions.
const char* const kExportedFunctions[] = {
    "ztSurfaceCalculateBufferSize",
    "ztSurfaceGetAlign",
    "ztSurfaceSetGlobalAlpha",
    // Plain-buffer transforms and tiled conversion.
    "ztSurfaceConvertFromTiled",
    "ztSurfaceConvertFromTiledAsync",
    "ztSurfaceTranspose8uC1",
    "ztSurfaceTranspose8uC1Async",
    "ztSurfaceTranspose8uC3",
    "ztSurfaceTranspose8uC3Async",
    "ztSurfaceTranspose8uC4",
    "ztSurfaceTranspose8uC4Async",
    "ztSurfaceTranspose16uC1",
    "ztSurfaceTranspose16uC1Async",
    "ztSurfaceTranspose32uC1",
    "ztSurfaceTranspose32uC1Async",
    "ztSurfaceMirror8uC1",
    "ztSurfaceMirror8uC1Async",
    "ztSurfaceMirror8uC3",
    "ztSurfaceMirror8uC3Async",
    "ztSurfaceMirror8uC4",
    "ztSurfaceMirror8uC4Async",
    "ztSurfaceMirror16uC1",
    "ztSurfaceMirror16uC1Async",
    "ztSurfaceMirror32uC1",
    "ztSurfaceMirror32uC1Async",
    // Surfaces: creation, destruction, attributes and the operation pairs.
    "ztSurfaceCreate",
    "ztSurfaceDestroy",
    "ztSurfaceGetAttr",
    "ztSurfaceDrawLine",
    "ztSurfaceDrawLineAsync",
    "ztSurfaceDrawBox",
    "ztSurfaceDrawBoxAsync",
    "ztSurfaceFill",
    "ztSurfaceFillAsync",
    "ztSurfaceBlit",
    "ztSurfaceBlitAsync",
    "ztSurfaceFilterBlit",
    "ztSurfaceFilterBlitAsync",
    "ztSurfaceMultiSourceBlit",
    "ztSurfaceMultiSourceBlitAsync",
    "ztSurfaceOverlay",
    "ztSurfaceOverlayAsync",
    "ztSurfaceFilterBlitPerf",
    "ztSurfaceFilterBlitPerfAsync",
    "ztSurfaceRotate",
    "ztSurfaceRotateAsync",
    "ztSurfaceTranspose",
    "ztSurfaceTransposeAsync",
    "ztSurfaceDrawText",
    "ztSurfaceDrawTextAsync",
    "ztSurfaceFilterBlitROI",
    "ztSurfaceFilterBlitROIAsync",
    "ztSurfaceBlitROI",
    "ztSurfaceBlitROIAsync",
    "ztSurfaceFilterBlitNormalize",
    "ztSurfaceFilterBlitNormalizeAsync",
};

// Ties the table's length to the count in the message, so adding a name also means updating 56.
static_assert(sizeof(kExportedFunctions) / sizeof(kExportedFunctions[0]) == 56, "all 56 exported functions");

// The data objects, one of them given by its mangled name because it is a C++ namespace-scope
// object.
const char* const kExportedData[] = {
    "g_ztpixLogger",
    "BlendGlobalAlpha",
    "_ZN5ztg2d8imgutils12HWG2DImgUtilE",  // ztg2d::imgutils::HWG2DImgUtil
    "ztg2dRecordInit",
    "ztDeviceMemoryInfo",
};

std::string realPath(const char* path) {
    // With a null second argument, POSIX realpath allocates its result with malloc, hence
    // std::free. A failed call gives an empty string.
    char* r = realpath(path, nullptr);
    std::string out = r ? r : "";
    std::free(r);
    return out;
}

class Exports : public ::testing::Test {
protected:
    void SetUp() override {
        // RTLD_NOW resolves every undefined symbol at load time, so a missing dependency fails
        // here rather than at the first call. RTLD_LOCAL keeps the library's symbols out of global
        // lookup.
        handle_ = dlopen(ZTPIX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        // ASSERT in SetUp keeps the test body from running with a null handle.
        ASSERT_NE(handle_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (handle_) dlclose(handle_);
    }
    // The symbol, checked to be defined by libztpix itself.
    void* find(const char* name) {
        // dlsym on a handle also searches the library's dependencies, so a name found here could
        // belong to another object.
        void* sym = dlsym(handle_, name);
        if (!sym) return nullptr;
        Dl_info info{};
        if (!dladdr(sym, &info) || !info.dli_fname) return nullptr;
        // dladdr names the file that contains the address. Comparing canonical paths resolves
        // symlinks and relative paths, so only symbols defined in libztpix itself count.
        return realPath(info.dli_fname) == realPath(ZTPIX_LIBRARY_PATH) ? sym : nullptr;
    }
    void* handle_ = nullptr;
};

TEST_F(Exports, FunctionsByUnmangledNameAndInitByMangledName) {
    for (const char* name : kExportedFunctions) EXPECT_NE(find(name), nullptr) << name;
    // _Z4initv is the Itanium C++ mangling of a function init with no parameters.
    EXPECT_NE(find("_Z4initv"), nullptr);
    EXPECT_EQ(dlsym(handle_, "init"), nullptr);  // init() has C++ linkage
    // The loaded entry works like the linked one.
    using AlignFn = ztError_t (*)(ztg2dFormat, ztg2dTiling, uint32_t*, uint32_t*, uint32_t*);
    // The found address is cast to the ztSurfaceGetAlign signature. Its results must match the
    // I420 ztTiled case in AlignQuery.
    auto align = reinterpret_cast<AlignFn>(find("ztSurfaceGetAlign"));
    ASSERT_NE(align, nullptr);
    uint32_t w = 0, h = 0, s = 0;
    EXPECT_EQ(align(ztg2dFormatI420, ztTiled, &w, &h, &s), ztSuccess);
    EXPECT_EQ(w, 128u);
    EXPECT_EQ(h, 4u);
    EXPECT_EQ(s, 128u);
    // Calling the loaded init() must also return normally.
    reinterpret_cast<void (*)()>(find("_Z4initv"))();
}

TEST_F(Exports, DataObjects) {
    for (const char* name : kExportedData) EXPECT_NE(find(name), nullptr) << name;
    // The object is read through the HWImgUtil type, and both of its descriptor function pointers
    // must be set.
    auto* util = static_cast<const ztg2d::HWImgUtil*>(find("_ZN5ztg2d8imgutils12HWG2DImgUtilE"));
    ASSERT_NE(util, nullptr);
    EXPECT_NE(util->get_hw_pix_fmt_desc, nullptr);
    EXPECT_NE(util->get_hw_tiled_desc, nullptr);
    // ztg2dRecordInit is read as one pointer-sized slot, which must be null right after load.
    auto* record = static_cast<void* const*>(find("ztg2dRecordInit"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, nullptr);
}

}  // namespace
