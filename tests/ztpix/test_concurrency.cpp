// Several host threads, each with its own stream and surfaces, run mixed
// operations at once: every blit form, fills, lines, boxes, overlays,
// rotations, transpositions, normalising and perf blits, plain-buffer
// transforms and tiled conversions, mostly in their Async forms. The calls
// come from the fuzz decoder (seeded inputs, each decoded into surfaces and
// up to eight calls); every case's final images must equal, byte for byte,
// those of the same case run alone on one thread. Under ThreadSanitizer the
// test shows that the library shares no unguarded state between streams.
// And the one state they do share, the global alpha, changed by the host
// while fills run on several streams.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "fuzz_decoder.h"
#include "plane_image.h"
#include "stream_gate.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"

namespace {

constexpr int kThreads = 4;
constexpr int kCasesPerThread = 40;
constexpr size_t kInputBytes = 256;
// Surfaces of several blocks of work items, so that blocks of one launch run
// on several pool threads at once.
constexpr int kMaxSide = 96;

std::vector<uint8_t> inputOf(int thread, int c) {
    std::mt19937 rng(16000u + static_cast<unsigned>(thread) * 100u + static_cast<unsigned>(c));
    std::vector<uint8_t> bytes(kInputBytes);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
}

void countDone(void* p) { static_cast<std::atomic<int>*>(p)->fetch_add(1); }

TEST(Concurrency, StreamsOfSeveralThreadsGiveTheResultsOfOneThread) {
    ztpixtest::LogCapture quiet(ztlog::ztLevel_enum::off);
    ztg2dSurfSetAlphaParamDesc zero{};
    ASSERT_EQ(ztSurfaceSetGlobalAlpha(&zero, nullptr), ztSuccess);

    // The same cases one after another on one thread.
    using Contents = std::vector<std::vector<uint8_t>>;
    std::vector<Contents> expected(kThreads * kCasesPerThread);
    {
        ztStream_t stream;
        ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
        ztfuzz::Options options;
        options.stream = stream;
        options.concurrent = true;
        options.maxSide = kMaxSide;
        for (int t = 0; t < kThreads; ++t)
            for (int c = 0; c < kCasesPerThread; ++c) {
                const auto in = inputOf(t, c);
                expected[t * kCasesPerThread + c] = ztfuzz::runCase(in.data(), in.size(), options);
            }
        ASSERT_EQ(ztStreamDestroy(stream), ztSuccess);
    }

    // Now all threads at once, each on a stream of its own.
    std::vector<Contents> actual(kThreads * kCasesPerThread);
    std::atomic<int> completed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &actual, &completed] {
            ztStream_t stream;
            if (ztStreamCreate(&stream) != ztSuccess) return;
            ztfuzz::Options options;
            options.stream = stream;
            options.concurrent = true;
            options.maxSide = kMaxSide;
            for (int c = 0; c < kCasesPerThread; ++c) {
                const auto in = inputOf(t, c);
                actual[t * kCasesPerThread + c] = ztfuzz::runCase(in.data(), in.size(), options);
                // Queued after the case's work: runs once all of it has.
                (void)ztLaunchHostFunc(stream, countDone, &completed);
            }
            (void)ztStreamSynchronize(stream);
            (void)ztStreamDestroy(stream);
        });
    }
    for (auto& th : threads) th.join();

    EXPECT_EQ(completed.load(), kThreads * kCasesPerThread);
    int surfacesCompared = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int c = 0; c < kCasesPerThread; ++c) {
            const size_t k = static_cast<size_t>(t * kCasesPerThread + c);
            EXPECT_EQ(actual[k], expected[k]) << "thread " << t << " case " << c;
            surfacesCompared += static_cast<int>(expected[k].size());
        }
    EXPECT_GT(surfacesCompared, kThreads * kCasesPerThread);
}

using ConcurrentGlobalAlpha = ztpixtest::GlobalAlphaReset;

// The host alternates two global alpha records while SrcOver fills run on
// several streams, each into a surface of its own: every fill blends with
// one record in all its pixels, never with words of both.
TEST_F(ConcurrentGlobalAlpha, EachFillOnOtherStreamsBlendsWithOneRecord) {
    constexpr int kStreams = 4, kFillsPerStream = 8;
    constexpr int kSide = 64;  // 4096 work items: several blocks per fill
    // BGRA8888 destination 4080C0FF, colour R 0x20, G 0x40, B 0x60, A 0x80;
    // a record's words mixed with the other's give neither result.
    ztg2dSurfSetAlphaParamDesc records[2] = {{0, 0, ztGlobalAlphaOn, 64}, {0, 0, ztGlobalAlphaScale, 200}};
    const std::vector<uint8_t> results[2] = {ztpixtest::fromHex("90A0AFFF"), ztpixtest::fromHex("878D94FF")};
    const std::vector<uint8_t> before = ztpixtest::fromHex("4080C0FF");

    ztStream_t streams[kStreams];
    zttest::Gate gates[kStreams];
    std::vector<std::unique_ptr<zttest::TestSurface>> surfaces;
    std::atomic<int> streamsDone{0};
    for (int k = 0; k < kStreams; ++k) {
        ASSERT_EQ(ztStreamCreate(&streams[k]), ztSuccess);
        // Held until every fill is queued and the host is writing.
        ASSERT_EQ(ztLaunchHostFunc(streams[k], zttest::Gate::waitFn, &gates[k]), ztSuccess);
        for (int f = 0; f < kFillsPerStream; ++f) {
            surfaces.push_back(std::make_unique<zttest::TestSurface>(ztg2dFormatBGRA8888, kSide, kSide,
                                                                   zttest::UniformPlanes{4 * kSide, 0}));
            zttest::TestSurface& img = *surfaces.back();
            for (size_t b = 0; b < img.planeBytes(); ++b) img.at(0, static_cast<std::ptrdiff_t>(b)) = before[b % 4];
            ztg2dSurfFillParamDesc p{};
            p.dstRectangle = {{0, 0}, {kSide - 1, kSide - 1}};
            p.blend = ztg2dBlendSrcOver;
            p.color.rgba.R = 0x20;
            p.color.rgba.G = 0x40;
            p.color.rgba.B = 0x60;
            p.color.rgba.A = 0x80;
            ASSERT_EQ(ztSurfaceFillAsync(img.handle(), &p, streams[k]), ztSuccess);
        }
        ASSERT_EQ(ztLaunchHostFunc(streams[k], countDone, &streamsDone), ztSuccess);
    }

    // Set before any fill runs, then alternated while they run.
    ASSERT_EQ(ztSurfaceSetGlobalAlpha(&records[1], nullptr), ztSuccess);
    std::atomic<int> failedCopies{0};
    std::thread writer([&] {
        for (unsigned i = 0; streamsDone.load() < kStreams; ++i)
            if (ztSurfaceSetGlobalAlpha(&records[i % 2], nullptr) != ztSuccess) failedCopies.fetch_add(1);
    });
    for (zttest::Gate& g : gates) g.release();
    writer.join();
    for (ztStream_t s : streams) ASSERT_EQ(ztStreamDestroy(s), ztSuccess);

    EXPECT_EQ(failedCopies.load(), 0);
    for (size_t f = 0; f < surfaces.size(); ++f) {
        zttest::TestSurface& img = *surfaces[f];
        const uint8_t* first = &img.at(0, 0);
        const std::vector<uint8_t> pixel(first, first + 4);
        EXPECT_TRUE(pixel == results[0] || pixel == results[1]) << "fill " << f;
        for (size_t b = 0; b < img.planeBytes(); ++b)
            ASSERT_EQ(img.at(0, static_cast<std::ptrdiff_t>(b)), pixel[b % 4]) << "fill " << f << ", byte " << b;
    }
}

}  // namespace
