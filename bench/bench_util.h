// Shared helpers of the benchmarks: a baseline of memcpy/memset over the same
// bytes, measured in the same run, so each result can be shown as a ratio.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

namespace ztbench {

// Seconds per memcpy of `bytes`, single-threaded, averaged over enough runs.
inline double memcpySeconds(size_t bytes) {
    std::vector<unsigned char> a(bytes, 1), b(bytes, 2);
    std::memcpy(b.data(), a.data(), bytes);
    int reps = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    do {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        ++reps;
        now = std::chrono::steady_clock::now();
    } while (now - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double>(now - start).count() / reps;
}

inline double memsetSeconds(size_t bytes) {
    std::vector<unsigned char> b(bytes, 2);
    int reps = 0;
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    do {
        std::memset(b.data(), reps & 0xff, bytes);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        ++reps;
        now = std::chrono::steady_clock::now();
    } while (now - start < std::chrono::milliseconds(200));
    return std::chrono::duration<double>(now - start).count() / reps;
}

// Adds the counters "ratio_vs_memcpy" (time of one iteration over the time of
// memcpy of `baselineBytes`) and bytes per second.
inline void reportAgainstMemcpy(benchmark::State& state, double elapsedSeconds, size_t baselineBytes,
                                size_t bytesPerIteration) {
    const double perIteration = elapsedSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_vs_memcpy"] = perIteration / memcpySeconds(baselineBytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration));
}

inline void reportAgainstMemset(benchmark::State& state, double elapsedSeconds, size_t bytes) {
    const double perIteration = elapsedSeconds / static_cast<double>(state.iterations());
    state.counters["ratio_vs_memset"] = perIteration / memsetSeconds(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

}  // namespace ztbench
