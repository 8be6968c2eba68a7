// Several host threads, each with its own stream and surfaces, run mixed
// operations at once: every blit form, fills, lines, boxes, overlays,
// rotations, transpositions, normalising and perf blits, plain-buffer
// transforms and tiled conversions, mostly in their Async forms. The calls
// come from the fuzz decoder (seeded inputs, each decoded into surfaces and
// up to eight calls); every case's final images must equal, byte for byte,
// those of the same case run alone on one thread. Under ThreadSanitizer the
// test shows that the library shares no unguarded state between streams.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "fuzz_decoder.h"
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

}  // namespace
