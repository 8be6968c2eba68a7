// The CPU runtime: streams, stream-ordered memory, launches, registration.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stream_gate.h"
#include "zt_device.h"
#include "ztruntime_test.h"

namespace {

using zttest::Gate;

struct Params {
    int add;
    int pad[7];
};

}  // namespace

__global__ void FillIndexKernel(int* out, unsigned n) {
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n) out[t] = static_cast<int>(t);
}

__global__ void AddKernel(int* out, unsigned n, Params p) {
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n) out[t] += p.add;
}

__global__ void CountKernel2D(int* out, unsigned w, unsigned h) {
    unsigned x = blockIdx.x * blockDim.x + threadIdx.x;
    unsigned y = blockIdx.y * blockDim.y + threadIdx.y;
    if (x < w && y < h) out[y * w + x] += 1;
}

__global__ void EmptyKernel() {}

// Appends the work item's linear index (x fastest, then y, z, block) to the
// order in which the items ran.
__global__ void RecordOrderKernel(unsigned* order, unsigned* next) {
    const unsigned item =
        ((blockIdx.x * blockDim.z + threadIdx.z) * blockDim.y + threadIdx.y) * blockDim.x + threadIdx.x;
    order[__atomic_fetch_add(next, 1u, __ATOMIC_RELAXED)] = item;
}

struct DeviceScale {
    int factor;
    int offset;
};
__device__ DeviceScale g_deviceScale;
ZT_REGISTER_DEVICE_VARIABLE(g_deviceScale);

__global__ void ScaleKernel(int* out, unsigned n) {
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n) out[t] = out[t] * g_deviceScale.factor + g_deviceScale.offset;
}

// A record of four words that the host always writes with equal words.
struct DeviceRecord {
    unsigned word[4];
};
__device__ DeviceRecord g_deviceRecord;
ZT_REGISTER_DEVICE_VARIABLE(g_deviceRecord);

// Each work item stores the four words it reads.
__global__ void ReadRecordKernel(unsigned* out, unsigned n) {
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n)
        for (int k = 0; k < 4; ++k) out[4 * t + k] = g_deviceRecord.word[k];
}

// One work item: reads the first word, reports that it runs, waits for `go`
// and reads the first word again.
__global__ void HoldRecordKernel(unsigned* out, int* started, const int* go) {
    out[0] = g_deviceRecord.word[0];
    __atomic_store_n(started, 1, __ATOMIC_RELEASE);
    while (__atomic_load_n(go, __ATOMIC_ACQUIRE) == 0) {
    }
    out[1] = g_deviceRecord.word[0];
}

// Parameters of every alignment, in an order that leaves gaps between them,
// and the record the kernel stores them to.
struct Bytes3 {
    unsigned char b[3];
};
struct LayoutRecord {
    char a;
    double b;
    char c;
    short d;
    Bytes3 e;
    long long f;
    char g;
};
__global__ void LayoutKernel(char a, double b, char c, short d, Bytes3 e, long long f, char g, LayoutRecord* out) {
    *out = LayoutRecord{a, b, c, d, e, f, g};
}

namespace {

unsigned blocksFor(unsigned n) { return n == 0 ? 1 : ((n - 1) >> 10) + 1; }

TEST(Memory, MallocIsAlignedAndFreeChecksPointer) {
    void* p = nullptr;
    ASSERT_EQ(ztMalloc(&p, 1000), ztSuccess);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    int local = 0;
    EXPECT_EQ(ztFree(&local), ztErrorInvalidValue);
    EXPECT_EQ(ztFree(p), ztSuccess);
    EXPECT_EQ(ztFree(nullptr), ztSuccess);
    EXPECT_EQ(ztMalloc(nullptr, 16), ztErrorInvalidValue);
}

TEST(Memory, CopiesAndSetsAndBadDirection) {
    std::vector<uint8_t> host(64);
    for (int i = 0; i < 64; ++i) host[i] = static_cast<uint8_t>(i);
    void* d = nullptr;
    ASSERT_EQ(ztMalloc(&d, 64), ztSuccess);
    EXPECT_EQ(ztMemset(d, 0xab, 64), ztSuccess);
    EXPECT_EQ(static_cast<uint8_t*>(d)[63], 0xab);
    EXPECT_EQ(ztMemcpy(d, host.data(), 64, ztMemcpyHostToDevice), ztSuccess);
    std::vector<uint8_t> back(64, 0);
    EXPECT_EQ(ztMemcpy(back.data(), d, 64, ztMemcpyDeviceToHost), ztSuccess);
    EXPECT_EQ(back, host);
    EXPECT_EQ(ztMemcpy(back.data(), d, 64, static_cast<ztMemcpyKind>(7)), ztErrorInvalidMemcpyDirection);
    EXPECT_EQ(ztFree(d), ztSuccess);
}

TEST(Stream, WorkOnOneStreamRunsInOrder) {
    ztStream_t s;
    ASSERT_EQ(ztStreamCreate(&s), ztSuccess);
    const unsigned n = 5000;
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), n * sizeof(int)), ztSuccess);
    ztLaunch<FillIndexKernel>(dim3(blocksFor(n)), dim3(1024), 0, s, d, n);
    for (int i = 0; i < 10; ++i) ztLaunch<AddKernel>(dim3(blocksFor(n)), dim3(1024), 0, s, d, n, Params{i, {}});
    std::vector<int> host(n);
    ASSERT_EQ(ztMemcpyAsync(host.data(), d, n * sizeof(int), ztMemcpyDeviceToHost, s), ztSuccess);
    ASSERT_EQ(ztStreamSynchronize(s), ztSuccess);
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(host[i], static_cast<int>(i) + 45) << i;
    ztFree(d);
    EXPECT_EQ(ztStreamDestroy(s), ztSuccess);
    EXPECT_EQ(ztStreamDestroy(s == nullptr ? s : reinterpret_cast<ztStream_t>(&host)), ztErrorInvalidResourceHandle);
}

TEST(Stream, TwoStreamsRunConcurrently) {
    // Stream A waits for a gate that only stream B opens: if the streams ran
    // one after the other, A would never finish.
    ztStream_t a, b;
    ASSERT_EQ(ztStreamCreate(&a), ztSuccess);
    ASSERT_EQ(ztStreamCreate(&b), ztSuccess);
    Gate gate;
    ASSERT_EQ(ztLaunchHostFunc(a, &Gate::waitFn, &gate), ztSuccess);
    ASSERT_EQ(ztLaunchHostFunc(b, &Gate::releaseFn, &gate), ztSuccess);
    auto done = std::async(std::launch::async, [&] { ztStreamSynchronize(a); });
    const bool finished = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished) gate.release();
    EXPECT_TRUE(finished);
    done.wait();
    ztStreamDestroy(a);
    ztStreamDestroy(b);
}

TEST(Stream, AsyncWorkRunsAfterTheCallReturnsAndSynchronizeWaits) {
    ztStream_t s;
    ASSERT_EQ(ztStreamCreate(&s), ztSuccess);
    const unsigned n = 3000;
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), n * sizeof(int)), ztSuccess);
    std::memset(d, 0, n * sizeof(int));
    Gate gate;
    ASSERT_EQ(ztLaunchHostFunc(s, &Gate::waitFn, &gate), ztSuccess);
    // Argument capture: the value at the launch counts, not a later one.
    Params p{7, {}};
    ztLaunch<AddKernel>(dim3(blocksFor(n)), dim3(1024), 0, s, d, n, p);
    p.add = 1000;
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(d[i], 0);  // nothing has run yet
    gate.release();
    ASSERT_EQ(ztStreamSynchronize(s), ztSuccess);
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(d[i], 7);
    ztFree(d);
    ztStreamDestroy(s);
}

TEST(Stream, DeviceSynchronizeWaitsForEveryStream) {
    ztStream_t s[3];
    std::atomic<int> ran{0};
    auto bump = [](void* p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static_cast<std::atomic<int>*>(p)->fetch_add(1);
    };
    for (auto& st : s) {
        ASSERT_EQ(ztStreamCreate(&st), ztSuccess);
        ASSERT_EQ(ztLaunchHostFunc(st, bump, &ran), ztSuccess);
    }
    ASSERT_EQ(ztLaunchHostFunc(nullptr, bump, &ran), ztSuccess);
    ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
    EXPECT_EQ(ran.load(), 4);
    for (auto& st : s) ztStreamDestroy(st);
}

// A device-wide wait in one thread while another thread destroys a stream
// the wait has not reached yet: the stream must stay valid until the wait
// has passed it (the wait visits streams in address order).
TEST(Stream, DestroyingAStreamDuringAnotherThreadsDeviceSynchronize) {
    ztStream_t a, b;
    ASSERT_EQ(ztStreamCreate(&a), ztSuccess);
    ASSERT_EQ(ztStreamCreate(&b), ztSuccess);
    const ztStream_t first = std::min(a, b), later = std::max(a, b);
    Gate gate;
    ASSERT_EQ(ztLaunchHostFunc(first, Gate::waitFn, &gate), ztSuccess);
    std::thread waiter([] { EXPECT_EQ(ztDeviceSynchronize(), ztSuccess); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the wait is now held at `first`
    std::thread destroyer([later] { EXPECT_EQ(ztStreamDestroy(later), ztSuccess); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gate.release();
    waiter.join();
    destroyer.join();
    EXPECT_EQ(ztStreamDestroy(first), ztSuccess);
}

TEST(Stream, StreamOrderedAllocateCopyKernelFree) {
    ztStream_t s;
    ASSERT_EQ(ztStreamCreate(&s), ztSuccess);
    const unsigned n = 2048;
    std::vector<int> src(n);
    for (unsigned i = 0; i < n; ++i) src[i] = static_cast<int>(i * 3);
    int* d = nullptr;
    ASSERT_EQ(ztMallocAsync(reinterpret_cast<void**>(&d), n * sizeof(int), s), ztSuccess);
    ASSERT_EQ(ztMemcpyAsync(d, src.data(), n * sizeof(int), ztMemcpyHostToDevice, s), ztSuccess);
    // Host memory is staged at the call: overwriting it afterwards is safe.
    std::fill(src.begin(), src.end(), -1);
    ztLaunch<AddKernel>(dim3(blocksFor(n)), dim3(1024), 0, s, d, n, Params{1, {}});
    std::vector<int> out(n);
    ASSERT_EQ(ztMemcpyAsync(out.data(), d, n * sizeof(int), ztMemcpyDeviceToHost, s), ztSuccess);
    ASSERT_EQ(ztFreeAsync(d, s), ztSuccess);
    ASSERT_EQ(ztStreamSynchronize(s), ztSuccess);
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(out[i], static_cast<int>(i * 3 + 1));
    EXPECT_EQ(ztFree(d), ztErrorInvalidValue);  // already released in stream order
    ztStreamDestroy(s);
}

TEST(Launch, RefusedConfigurationSkipsTheLaunch) {
    struct Case {
        dim3 grid, block;
        size_t shared;
    } cases[] = {
        {dim3(0), dim3(32), 0},          {dim3(1), dim3(0), 0},     {dim3(1), dim3(1025), 0},
        {dim3(1), dim3(32, 33), 0},      {dim3(1), dim3(32), 1024}, {dim3(1, 0), dim3(32), 0},
        {dim3(1), dim3(1, 1, 65), 0},
    };
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), 64 * sizeof(int)), ztSuccess);
    std::memset(d, 0, 64 * sizeof(int));
    for (const Case& c : cases) {
        EXPECT_NE(__ztPushCallConfiguration(c.grid, c.block, c.shared, nullptr), 0u);
        EXPECT_EQ(ztLaunch<AddKernel>(c.grid, c.block, c.shared, nullptr, d, 64u, Params{1, {}}),
                  ztErrorInvalidConfiguration);
    }
    ztDeviceSynchronize();
    for (int i = 0; i < 64; ++i) EXPECT_EQ(d[i], 0);
    // Nothing was pushed, so nothing is left to pop.
    dim3 g, b;
    size_t sh;
    ztStream_t st;
    EXPECT_NE(__ztPopCallConfiguration(&g, &b, &sh, &st), ztSuccess);
    ztFree(d);
}

// ztLaunch returns the runtime's status: the refusal of the configuration or
// of the launch itself (an unknown stream, an injected failure). A failed
// launch runs nothing and leaves no configuration pushed.
TEST(Launch, ReturnsTheRuntimesStatus) {
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), 64 * sizeof(int)), ztSuccess);
    std::memset(d, 0, 64 * sizeof(int));
    const auto launch = [&](ztStream_t s) {
        return ztLaunch<AddKernel>(dim3(1), dim3(64), 0, s, d, 64u, Params{1, {}});
    };
    int notAStream = 0;
    EXPECT_EQ(launch(reinterpret_cast<ztStream_t>(&notAStream)), ztErrorInvalidResourceHandle);
    ztTestInjectFault(ztTestFaultLaunch, 2);
    EXPECT_EQ(launch(nullptr), ztSuccess);
    EXPECT_EQ(launch(nullptr), ztErrorLaunchFailure);
    ztTestInjectFault(ztTestFaultPushConfiguration, 1);
    EXPECT_EQ(launch(nullptr), ztErrorInvalidConfiguration);
    EXPECT_EQ(launch(nullptr), ztSuccess);
    ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(d[i], 2) << i;
    dim3 g, b;
    size_t sh;
    ztStream_t st;
    EXPECT_NE(__ztPopCallConfiguration(&g, &b, &sh, &st), ztSuccess);
    ztFree(d);
}

TEST(Launch, GridsCoverEachWorkItemExactlyOnce) {
    struct Case {
        unsigned w, h;
        dim3 block;
    } cases[] = {{1, 1, dim3(16, 16)}, {17, 5, dim3(16, 16)}, {1920, 1080, dim3(16, 16)}, {1000, 3, dim3(32, 4)}};
    for (const Case& c : cases) {
        std::vector<int> v(size_t(c.w) * c.h, 0);
        int* d = nullptr;
        ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), v.size() * sizeof(int)), ztSuccess);
        ztMemcpy(d, v.data(), v.size() * sizeof(int), ztMemcpyHostToDevice);
        dim3 grid((c.w + c.block.x - 1) / c.block.x, (c.h + c.block.y - 1) / c.block.y);
        ztLaunch<CountKernel2D>(grid, c.block, 0, nullptr, d, c.w, c.h);
        ztStreamSynchronize(nullptr);
        for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(d[i], 1) << c.w << "x" << c.h << " at " << i;
        ztFree(d);
    }
    for (unsigned n : {1u, 1023u, 1024u, 1025u, 100000u}) {
        int* d = nullptr;
        ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), (n + 2048) * sizeof(int)), ztSuccess);
        std::memset(d, 0xff, (n + 2048) * sizeof(int));
        ztLaunch<FillIndexKernel>(dim3(blocksFor(n)), dim3(1024), 0, nullptr, d, n);
        ztStreamSynchronize(nullptr);
        for (unsigned i = 0; i < n; ++i) ASSERT_EQ(d[i], static_cast<int>(i));
        for (unsigned i = n; i < n + 2048; ++i) ASSERT_EQ(d[i], -1);
        ztFree(d);
    }
}

// ZT_SCHEDULE=reverse runs the work items in exactly reverse order, blocks
// and the threads inside each block; shuffle runs each block's threads in
// neither order. Without it, every item runs once.
TEST(Launch, ScheduleReordersWorkItemsInsideBlocks) {
    const char* env = std::getenv("ZT_SCHEDULE");
    const std::string schedule = env ? env : "";
    const struct {
        unsigned blocks;
        dim3 block;
    } cases[] = {{1, dim3(1024)}, {2, dim3(8, 4, 2)}, {3, dim3(5, 7)}};
    for (const auto& c : cases) {
        const unsigned perBlock = c.block.x * c.block.y * c.block.z, n = c.blocks * perBlock;
        unsigned* d = nullptr;
        ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), (n + 1) * sizeof(unsigned)), ztSuccess);
        std::memset(d, 0, (n + 1) * sizeof(unsigned));
        ztLaunch<RecordOrderKernel>(dim3(c.blocks), c.block, 0, nullptr, d, d + n);
        ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
        const std::vector<unsigned> order(d, d + n);
        ASSERT_EQ(d[n], n);
        std::vector<unsigned> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (unsigned i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i) << "each work item runs once";
        if (schedule == "reverse") {
            for (unsigned i = 0; i < n; ++i) ASSERT_EQ(order[i], n - 1 - i) << perBlock << " at " << i;
        } else if (schedule == "shuffle") {
            // Blocks run one at a time: each run of perBlock items is one
            // block, in an order neither increasing nor decreasing.
            for (unsigned b = 0; b < c.blocks; ++b) {
                const auto first = order.begin() + b * perBlock, last = first + perBlock;
                EXPECT_EQ(*std::min_element(first, last) / perBlock, *std::max_element(first, last) / perBlock);
                EXPECT_FALSE(std::is_sorted(first, last)) << perBlock;
                EXPECT_FALSE(std::is_sorted(first, last, std::greater<unsigned>())) << perBlock;
            }
        }
        ztFree(d);
    }
}

void notAStub() {}

// Every way into a launch hands the kernel the values of its arguments:
// ztLaunch (converting each argument to its parameter's type), the launch
// stub called with a pushed configuration, and ztLaunchKernel given the
// stub and the addresses of the arguments. Called with nothing pushed, the
// stub launches nothing.
TEST(Launch, EveryRouteHandsTheKernelItsArguments) {
    LayoutRecord* out = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&out), sizeof(LayoutRecord)), ztSuccess);
    char a = 'a', c = 'c', g = 'g';
    double b = -2.5;
    short d = -4;
    Bytes3 e{{1, 2, 0xfe}};
    long long f = (1LL << 40) + 5;
    const auto stub = ztLaunchStub<LayoutKernel>;
    const struct {
        const char* route;
        std::function<void()> launch;
        bool runs;
    } cases[] = {
        {"ztLaunch",
         [&] { EXPECT_EQ(ztLaunch<LayoutKernel>(dim3(1), dim3(1), 0, nullptr, a, b, c, d, e, f, g, out), ztSuccess); },
         true},
        {"ztLaunch, arguments of other types",
         [&] {
             EXPECT_EQ(ztLaunch<LayoutKernel>(dim3(1), dim3(1), 0, nullptr, 'a', -2.5f, 99, -4, e, (1L << 40) + 5, 'g',
                                              out),
                       ztSuccess);
         },
         true},
        {"the stub, configuration pushed",
         [&] {
             ASSERT_EQ(__ztPushCallConfiguration(dim3(1), dim3(1), 0, nullptr), 0u);
             stub(a, b, c, d, e, f, g, out);
         },
         true},
        {"the stub, nothing pushed", [&] { stub(a, b, c, d, e, f, g, out); }, false},
        {"ztLaunchKernel",
         [&] {
             void* args[] = {&a, &b, &c, &d, &e, &f, &g, &out};
             EXPECT_EQ(ztLaunchKernel(reinterpret_cast<const void*>(stub), dim3(1), dim3(1), args, 0, nullptr),
                       ztSuccess);
         },
         true},
    };
    for (const auto& k : cases) {
        std::memset(out, 0x5a, sizeof(LayoutRecord));
        k.launch();
        ASSERT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
        if (!k.runs) {
            LayoutRecord untouched;
            std::memset(&untouched, 0x5a, sizeof untouched);
            EXPECT_EQ(std::memcmp(out, &untouched, sizeof untouched), 0) << k.route;
            continue;
        }
        EXPECT_EQ(out->a, 'a') << k.route;
        EXPECT_EQ(out->b, -2.5) << k.route;
        EXPECT_EQ(out->c, 'c') << k.route;
        EXPECT_EQ(out->d, -4) << k.route;
        EXPECT_EQ(out->e.b[0], 1) << k.route;
        EXPECT_EQ(out->e.b[1], 2) << k.route;
        EXPECT_EQ(out->e.b[2], 0xfe) << k.route;
        EXPECT_EQ(out->f, (1LL << 40) + 5) << k.route;
        EXPECT_EQ(out->g, 'g') << k.route;
    }
    // Nothing is left pushed.
    dim3 gd, bd;
    size_t sh;
    ztStream_t st;
    EXPECT_NE(__ztPopCallConfiguration(&gd, &bd, &sh, &st), ztSuccess);
    ztFree(out);
}

TEST(Launch, UnregisteredStubFails) {
    EXPECT_EQ(ztLaunchKernel(reinterpret_cast<const void*>(&notAStub), dim3(1), dim3(1), nullptr, 0, nullptr),
              ztErrorInvalidDeviceFunction);
    // A registered stub launches.
    EXPECT_EQ(ztLaunch<EmptyKernel>(dim3(1), dim3(1), 0, nullptr), ztSuccess);
    EXPECT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
    EXPECT_EQ(ztLaunchKernel(reinterpret_cast<const void*>(ztLaunchStub<EmptyKernel>), dim3(1), dim3(1), nullptr, 0,
                             nullptr),
              ztSuccess);
    EXPECT_EQ(ztStreamSynchronize(nullptr), ztSuccess);
}

TEST(Kernel, DeviceVariableWrittenBySymbolIsSeenByLaterKernels) {
    const unsigned n = 4000;
    int* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), n * sizeof(int)), ztSuccess);
    ztLaunch<FillIndexKernel>(dim3(blocksFor(n)), dim3(1024), 0, nullptr, d, n);
    ztStreamSynchronize(nullptr);
    DeviceScale v{3, 5};
    ASSERT_EQ(ztMemcpyToSymbol(&g_deviceScale, &v, sizeof v, 0, ztMemcpyDefault), ztSuccess);
    ztLaunch<ScaleKernel>(dim3(blocksFor(n)), dim3(1024), 0, nullptr, d, n);
    ztStreamSynchronize(nullptr);
    for (unsigned i = 0; i < n; ++i) ASSERT_EQ(d[i], static_cast<int>(i) * 3 + 5);
    DeviceScale back{};
    EXPECT_EQ(ztMemcpyFromSymbol(&back, &g_deviceScale, sizeof back, 0, ztMemcpyDefault), ztSuccess);
    EXPECT_EQ(back.factor, 3);
    EXPECT_EQ(back.offset, 5);
    int offsetOnly = 9;
    EXPECT_EQ(ztMemcpyToSymbol(&g_deviceScale, &offsetOnly, 4, 4, ztMemcpyHostToDevice), ztSuccess);
    EXPECT_EQ(g_deviceScale.offset, 9);
    EXPECT_EQ(ztMemcpyToSymbol(&g_deviceScale, &v, sizeof v, 4, ztMemcpyDefault), ztErrorInvalidValue);
    EXPECT_EQ(ztMemcpyToSymbol(&v, &v, sizeof v, 0, ztMemcpyDefault), ztErrorInvalidSymbol);
    // Every translation unit registers the device heap information.
    ztDevMallocInfo_t info;
    EXPECT_EQ(ztMemcpyFromSymbol(&info, ztDeviceMemoryInfo, sizeof info, 0, ztMemcpyDefault), ztSuccess);
    EXPECT_EQ(sizeof(ztDevMallocInfo_t), 24u);
    ztFree(d);
}

void writeRecord(unsigned v) {
    const DeviceRecord r{{v, v, v, v}};
    ASSERT_EQ(ztMemcpyToSymbol(&g_deviceRecord, &r, sizeof r, 0, ztMemcpyHostToDevice), ztSuccess);
}

// The host rewrites a device variable over and over while kernels of several
// streams read it: every kernel sees one record, the same in all its work
// items, and no word of a record that another work item did not see.
TEST(Kernel, DeviceVariableCopiesFallBetweenKernelsOfOtherStreams) {
    constexpr int kStreams = 4, kLaunches = 16;
    constexpr unsigned n = 4096;  // several blocks, run by several pool threads
    writeRecord(0);
    ztStream_t streams[kStreams];
    std::vector<unsigned*> outs;
    for (ztStream_t& s : streams) {
        ASSERT_EQ(ztStreamCreate(&s), ztSuccess);
        for (int l = 0; l < kLaunches; ++l) {
            unsigned* d = nullptr;
            ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), 4 * n * sizeof(unsigned)), ztSuccess);
            ztLaunch<ReadRecordKernel>(dim3(blocksFor(n)), dim3(1024), 0, s, d, n);
            outs.push_back(d);
        }
    }
    std::atomic<bool> done{false};
    unsigned written = 0;
    std::thread writer([&] {
        while (!done.load()) writeRecord(++written);
    });
    for (ztStream_t s : streams) ASSERT_EQ(ztStreamSynchronize(s), ztSuccess);
    done.store(true);
    writer.join();
    for (size_t l = 0; l < outs.size(); ++l) {
        const unsigned* d = outs[l];
        EXPECT_LE(d[0], written) << "launch " << l;
        for (unsigned i = 1; i < 4 * n; ++i) ASSERT_EQ(d[i], d[0]) << "launch " << l << ", word " << i;
        ztFree(outs[l]);
    }
    for (ztStream_t s : streams) ztStreamDestroy(s);
}

// A copy into a device variable waits for the kernel that is running (which
// keeps reading the old record) but not for a kernel queued on a held
// stream, which runs later and reads the new record.
TEST(Kernel, DeviceVariableCopyWaitsForRunningKernelsOnly) {
    writeRecord(1);
    ztStream_t running, held;
    ASSERT_EQ(ztStreamCreate(&running), ztSuccess);
    ASSERT_EQ(ztStreamCreate(&held), ztSuccess);
    unsigned* d = nullptr;
    ASSERT_EQ(ztMalloc(reinterpret_cast<void**>(&d), (2 + 4 * 1024) * sizeof(unsigned)), ztSuccess);
    int started = 0, go = 0;
    Gate gate;
    ztLaunch<HoldRecordKernel>(dim3(1), dim3(1), 0, running, d, &started, static_cast<const int*>(&go));
    ASSERT_EQ(ztLaunchHostFunc(held, &Gate::waitFn, &gate), ztSuccess);
    ztLaunch<ReadRecordKernel>(dim3(1), dim3(1024), 0, held, d + 2, 1024u);
    while (__atomic_load_n(&started, __ATOMIC_ACQUIRE) == 0) std::this_thread::yield();

    std::atomic<bool> copied{false};
    auto copy = std::async(std::launch::async, [&] {
        writeRecord(2);
        copied.store(true);
    });
    // The running kernel holds the copy back for as long as it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(copied.load());
    __atomic_store_n(&go, 1, __ATOMIC_RELEASE);
    // With the other stream's kernel still queued, the copy completes.
    const bool finished = copy.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(finished);
    gate.release();
    copy.wait();
    ASSERT_EQ(ztStreamSynchronize(running), ztSuccess);
    ASSERT_EQ(ztStreamSynchronize(held), ztSuccess);
    EXPECT_EQ(d[0], 1u);
    EXPECT_EQ(d[1], 1u);
    for (unsigned i = 0; i < 4 * 1024; ++i) ASSERT_EQ(d[2 + i], 2u) << i;
    ztFree(d);
    ztStreamDestroy(running);
    ztStreamDestroy(held);
}

TEST(Kernel, ErrorStringsAreDistinct) {
    EXPECT_STREQ(ztGetErrorString(ztSuccess), "no error");
    EXPECT_STRNE(ztGetErrorString(ztErrorInvalidValue), ztGetErrorString(ztErrorInvalidParameter));
    EXPECT_STREQ(ztGetErrorName(ztErrorNotYetImplemented), "ztErrorNotYetImplemented");
    EXPECT_EQ(ztErrorInvalidParameter, 10004);
    EXPECT_EQ(ztErrorNotYetImplemented, 31);
}

}  // namespace
