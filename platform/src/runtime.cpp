// CPU implementation of the GPU runtime.
//
// Streams: each stream owns a worker thread and a queue of operations that it
// runs in order. Kernels: the stream's worker hands a launch to the block
// pool, takes blocks itself as well, and waits until every block has run.
// Blocks are claimed one at a time through an atomic counter.
//
// Device variables: a kernel reads them in place while it runs, so a copy
// into one waits for the kernels that are running and keeps kernels from
// starting until it is done; every kernel sees one consistent content.
//
// Environment of the stand-in (for debugging and tests only):
//   ZT_NUM_THREADS  number of threads that run blocks (default: one per core)
//   ZT_SCHEDULE     "reverse" or "shuffle": run each launch's blocks, and the
//                   threads of each block, one at a time on the stream's own
//                   thread in that order
//   ZT_SCHEDULE_SEED seed of the shuffled order (default 1)
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <random>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ztruntime.h"
#include "ztruntime_test.h"

namespace {

constexpr size_t kDeviceAlignment = 256;

enum class Schedule { parallel, reverse, shuffle };

// ---------------------------------------------------------------------------
// Captured launch and the block pool

struct Launch {
    ztBlockRunner_t run = nullptr;
    unsigned char* args = nullptr;
    std::vector<std::max_align_t> argStorage;
    dim3 grid, block;
    uint64_t total = 0;
    std::atomic<uint64_t> next{0};
    std::atomic<uint64_t> done{0};

    dim3 blockIndex(uint64_t i) const {
        const uint64_t gx = grid.x, gy = grid.y;
        return dim3(static_cast<unsigned>(i % gx), static_cast<unsigned>((i / gx) % gy),
                    static_cast<unsigned>(i / (gx * gy)));
    }
    // Runs blocks until none is left; returns how many this thread ran.
    uint64_t work() {
        uint64_t ran = 0;
        for (;;) {
            const uint64_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= total) break;
            run(args, grid, block, blockIndex(i), uint3{0, 0, 0}, block);
            ++ran;
        }
        return ran;
    }
};

class BlockPool {
public:
    explicit BlockPool(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { loop(); });
        for (auto& w : workers_) w.detach();  // the pool lives as long as the process
    }
    unsigned size() const { return static_cast<unsigned>(workers_.size()); }

    // Runs every block of the launch, with the calling thread taking part.
    void execute(Launch& launch) {
        if (!workers_.empty() && launch.total > 1) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                jobs_.push_back(&launch);
            }
            cv_.notify_all();
        }
        uint64_t ran = launch.work();
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &launch), jobs_.end());
        launch.done.fetch_add(ran);
        doneCv_.wait(lock, [&] { return launch.done.load() == launch.total && busy_.count(&launch) == 0; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return !jobs_.empty(); });
            Launch* launch = jobs_.front();
            // Move it to the back so that launches of several streams share the pool.
            jobs_.pop_front();
            jobs_.push_back(launch);
            busy_.insert(launch);
            lock.unlock();
            const uint64_t ran = launch->work();
            lock.lock();
            launch->done.fetch_add(ran);
            busy_.erase(busy_.find(launch));
            jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), launch), jobs_.end());
            doneCv_.notify_all();
        }
    }

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable cv_, doneCv_;
    std::deque<Launch*> jobs_;
    std::multiset<Launch*> busy_;
};

// ---------------------------------------------------------------------------
// Device variables

// Orders copies into device variables between kernel executions: a kernel
// holds the lock shared for as long as it runs, a copy holds it alone. A
// waiting copy keeps kernels that have not started yet from starting, so it
// waits only for the kernels that run at the call; the kernels that were held
// back start when it ends, before any later copy. Taken once per kernel.
class VariableLock {
public:
    void lock_shared() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (writing_ || writersWaiting_ != 0) {
            const uint64_t seen = writes_;
            ++readersWaiting_;
            cv_.wait(lock, [&] { return !writing_ && (writersWaiting_ == 0 || writes_ != seen); });
            --readersWaiting_;
            if (admitted_ != 0) --admitted_;
        }
        ++readers_;
    }
    void unlock_shared() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--readers_ == 0 && writersWaiting_ != 0) cv_.notify_all();
    }
    void lock() {
        std::unique_lock<std::mutex> lock(mutex_);
        ++writersWaiting_;
        cv_.wait(lock, [&] { return !writing_ && readers_ == 0 && admitted_ == 0; });
        --writersWaiting_;
        writing_ = true;
    }
    void unlock() {
        std::lock_guard<std::mutex> lock(mutex_);
        writing_ = false;
        ++writes_;
        // The kernels waiting now go before the next copy.
        admitted_ = readersWaiting_;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    unsigned readers_ = 0;          // kernels running
    unsigned readersWaiting_ = 0;   // kernels held back by a copy
    unsigned admitted_ = 0;         // of those, admitted by the last copy and not yet running
    unsigned writersWaiting_ = 0;
    bool writing_ = false;
    uint64_t writes_ = 0;           // copies completed
};

// ---------------------------------------------------------------------------
// Streams

}  // namespace

struct ztStreamObject {
    std::mutex mutex;
    std::condition_variable cv, idleCv;
    std::deque<std::function<void()>> queue;
    uint64_t submitted = 0, completed = 0;
    bool stopping = false;
    std::thread worker;
    // Device-wide waits in progress on this stream (guarded by the runtime's
    // mutex): destruction waits until there are none.
    unsigned waiters = 0;

    ztStreamObject() { worker = std::thread([this] { loop(); }); }

    void enqueue(std::function<void()> op) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back(std::move(op));
            ++submitted;
        }
        cv.notify_one();
    }
    void synchronize() {
        std::unique_lock<std::mutex> lock(mutex);
        const uint64_t target = submitted;
        idleCv.wait(lock, [&] { return completed >= target; });
    }
    void stop() {
        synchronize();
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        cv.notify_one();
        worker.join();
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;
            std::function<void()> op = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            op();
            op = nullptr;
            lock.lock();
            ++completed;
            idleCv.notify_all();
        }
    }
};

namespace {

struct KernelBinding {
    const ztKernelImage* image;
    void** handle;
};

struct VarBinding {
    size_t size;
    void** handle;
};

// The kernels of one registered image by name; a name that several kernels
// share maps to null.
struct ImageIndex {
    const ztKernelImage* indexedHead = nullptr;
    std::unordered_map<std::string_view, const ztKernelImage*> byName;
};

struct Runtime {
    std::mutex mutex;
    std::map<const void*, KernelBinding> kernels;  // launch stub -> kernel
    std::map<const void*, VarBinding> vars;        // host handle -> variable
    std::set<void**> handles;
    std::map<void**, ImageIndex> images;
    std::map<const void*, size_t> allocations;
    std::set<ztStreamObject*> streams;
    std::condition_variable waitersCv;  // a stream's waiters dropped to 0
    ztStreamObject* nullStream = nullptr;
    std::unique_ptr<BlockPool> pool;
    VariableLock variables;  // running kernels against copies into device variables
    Schedule schedule = Schedule::parallel;
    unsigned seed = 1;

    Runtime() {
        unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        if (const char* e = std::getenv("ZT_NUM_THREADS")) {
            long v = std::strtol(e, nullptr, 10);
            if (v >= 1 && v <= 1024) threads = static_cast<unsigned>(v);
        }
        if (const char* e = std::getenv("ZT_SCHEDULE")) {
            if (std::strcmp(e, "reverse") == 0) schedule = Schedule::reverse;
            if (std::strcmp(e, "shuffle") == 0) schedule = Schedule::shuffle;
        }
        if (const char* e = std::getenv("ZT_SCHEDULE_SEED")) seed = static_cast<unsigned>(std::strtoul(e, nullptr, 10));
        // The stream's own thread runs blocks too, so the pool has one thread fewer.
        pool = std::make_unique<BlockPool>(threads - 1);
        nullStream = new ztStreamObject();
        streams.insert(nullStream);
    }

    ztStreamObject* resolve(ztStream_t s) {
        if (s == nullptr) return nullStream;
        std::lock_guard<std::mutex> lock(mutex);
        return streams.count(s) ? s : nullptr;
    }
};

// Never destroyed: stream workers and pool threads may outlive static
// destruction at process exit.
Runtime& rt() {
    static Runtime* runtime = new Runtime();
    return *runtime;
}

struct CallConfiguration {
    dim3 grid, block;
    size_t sharedMem;
    ztStream_t stream;
};
thread_local std::vector<CallConfiguration> t_configurations;

bool validConfiguration(dim3 grid, dim3 block, size_t sharedMem) {
    if (grid.x == 0 || grid.y == 0 || grid.z == 0) return false;
    if (block.x == 0 || block.y == 0 || block.z == 0) return false;
    if (grid.x > 0x7fffffffu || grid.y > 65535u || grid.z > 65535u) return false;
    if (block.x > 1024u || block.y > 1024u || block.z > 64u) return false;
    if (uint64_t(block.x) * block.y * block.z > 1024u) return false;
    // No kernel here uses shared memory; a request for it is refused.
    if (sharedMem != 0) return false;
    return true;
}

void runLaunch(Launch& launch) {
    Runtime& r = rt();
    // Held by the stream's thread until every block has run: the pool threads
    // that run blocks meanwhile are covered by it.
    std::shared_lock<VariableLock> reading(r.variables);
    if (r.schedule == Schedule::parallel) {
        r.pool->execute(launch);
        return;
    }
    // Blocks, and the threads inside each block, one at a time in reverse or
    // shuffled order (a new shuffle of the threads for every block).
    std::mt19937_64 rng(r.seed);
    auto reorder = [&](auto& order) {
        std::iota(order.begin(), order.end(), typename std::decay_t<decltype(order)>::value_type{0});
        if (r.schedule == Schedule::reverse)
            std::reverse(order.begin(), order.end());
        else
            std::shuffle(order.begin(), order.end(), rng);
    };
    const dim3 b = launch.block;
    std::vector<uint64_t> blocks(launch.total);
    reorder(blocks);
    std::vector<unsigned int> threads(size_t(b.x) * b.y * b.z);
    for (uint64_t i : blocks) {
        reorder(threads);
        for (unsigned int t : threads) {
            const uint3 first{t % b.x, t / b.x % b.y, t / b.x / b.y};
            launch.run(launch.args, launch.grid, b, launch.blockIndex(i), first,
                       uint3{first.x + 1, first.y + 1, first.z + 1});
        }
    }
}

bool validKind(ztMemcpyKind kind) { return kind >= ztMemcpyHostToHost && kind <= ztMemcpyDefault; }

// Injected faults (ztruntime_test.h): per kind, the number of calls left
// before the failing one, 0 when none is armed.
constexpr int kFaultKinds = 5;
std::atomic<unsigned> g_faultCountdown[kFaultKinds];

// Counts a call of the kind; true when it is the one that must fail.
bool injectedFault(ztTestFault kind) {
    std::atomic<unsigned>& c = g_faultCountdown[kind];
    unsigned v = c.load();
    while (v != 0) {
        if (c.compare_exchange_weak(v, v - 1)) return v == 1;
    }
    return false;
}

ztError_t allocate(void** devPtr, size_t size) {
    *devPtr = nullptr;
    if (size == 0) return ztSuccess;
    if (size > SIZE_MAX - kDeviceAlignment) return ztErrorMemoryAllocation;
    const size_t rounded = (size + kDeviceAlignment - 1) / kDeviceAlignment * kDeviceAlignment;
    void* p = std::aligned_alloc(kDeviceAlignment, rounded);
    if (p == nullptr) return ztErrorMemoryAllocation;
    Runtime& r = rt();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.allocations[p] = size;
    *devPtr = p;
    return ztSuccess;
}

}  // namespace

extern "C" {

const char* ztGetErrorName(ztError_t error) {
    switch (error) {
        case ztSuccess: return "ztSuccess";
        case ztErrorInvalidValue: return "ztErrorInvalidValue";
        case ztErrorMemoryAllocation: return "ztErrorMemoryAllocation";
        case ztErrorInitializationError: return "ztErrorInitializationError";
        case ztErrorInvalidConfiguration: return "ztErrorInvalidConfiguration";
        case ztErrorInvalidSymbol: return "ztErrorInvalidSymbol";
        case ztErrorInvalidDevicePointer: return "ztErrorInvalidDevicePointer";
        case ztErrorInvalidMemcpyDirection: return "ztErrorInvalidMemcpyDirection";
        case ztErrorNotYetImplemented: return "ztErrorNotYetImplemented";
        case ztErrorInvalidResourceHandle: return "ztErrorInvalidResourceHandle";
        case ztErrorInvalidDeviceFunction: return "ztErrorInvalidDeviceFunction";
        case ztErrorLaunchFailure: return "ztErrorLaunchFailure";
        case ztErrorInvalidParameter: return "ztErrorInvalidParameter";
    }
    return "ztErrorUnknown";
}

const char* ztGetErrorString(ztError_t error) {
    switch (error) {
        case ztSuccess: return "no error";
        case ztErrorInvalidValue: return "invalid argument";
        case ztErrorMemoryAllocation: return "out of memory";
        case ztErrorInitializationError: return "initialization error";
        case ztErrorInvalidConfiguration: return "invalid launch configuration";
        case ztErrorInvalidSymbol: return "invalid device symbol";
        case ztErrorInvalidDevicePointer: return "invalid device pointer";
        case ztErrorInvalidMemcpyDirection: return "invalid copy direction";
        case ztErrorNotYetImplemented: return "feature not yet implemented";
        case ztErrorInvalidResourceHandle: return "invalid resource handle";
        case ztErrorInvalidDeviceFunction: return "invalid device function";
        case ztErrorLaunchFailure: return "unspecified launch failure";
        case ztErrorInvalidParameter: return "invalid parameter";
    }
    return "unrecognized error code";
}

// ---------------------------------------------------------------------------
// Device memory

ztError_t ztMalloc(void** devPtr, size_t size) {
    if (devPtr == nullptr) return ztErrorInvalidValue;
    *devPtr = nullptr;
    if (injectedFault(ztTestFaultMalloc)) return ztErrorMemoryAllocation;
    return allocate(devPtr, size);
}

ztError_t ztFree(void* devPtr) {
    if (devPtr == nullptr) return ztSuccess;
    Runtime& r = rt();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.allocations.find(devPtr);
        if (it == r.allocations.end()) return ztErrorInvalidValue;
        r.allocations.erase(it);
    }
    std::free(devPtr);
    return ztSuccess;
}

// The allocation is made at once; the memory may be used by work queued on
// the stream from now on.
ztError_t ztMallocAsync(void** devPtr, size_t size, ztStream_t stream) {
    if (rt().resolve(stream) == nullptr) return ztErrorInvalidResourceHandle;
    if (devPtr == nullptr) return ztErrorInvalidValue;
    *devPtr = nullptr;
    if (injectedFault(ztTestFaultMallocAsync)) return ztErrorMemoryAllocation;
    return allocate(devPtr, size);
}

ztError_t ztFreeAsync(void* devPtr, ztStream_t stream) {
    ztStreamObject* s = rt().resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    if (devPtr == nullptr) return ztSuccess;
    {
        Runtime& r = rt();
        std::lock_guard<std::mutex> lock(r.mutex);
        if (r.allocations.count(devPtr) == 0) return ztErrorInvalidValue;
    }
    s->enqueue([devPtr] { (void)ztFree(devPtr); });
    return ztSuccess;
}

// Synchronous copies and sets run after the work already queued on the
// default stream.
ztError_t ztMemcpy(void* dst, const void* src, size_t count, ztMemcpyKind kind) {
    if (!validKind(kind)) return ztErrorInvalidMemcpyDirection;
    if (count == 0) return ztSuccess;
    if (dst == nullptr || src == nullptr) return ztErrorInvalidValue;
    if (injectedFault(ztTestFaultMemcpy)) return ztErrorInvalidDevicePointer;
    rt().nullStream->synchronize();
    std::memmove(dst, src, count);
    return ztSuccess;
}

ztError_t ztMemcpyAsync(void* dst, const void* src, size_t count, ztMemcpyKind kind, ztStream_t stream) {
    if (!validKind(kind)) return ztErrorInvalidMemcpyDirection;
    ztStreamObject* s = rt().resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    if (count == 0) return ztSuccess;
    if (dst == nullptr || src == nullptr) return ztErrorInvalidValue;
    if (injectedFault(ztTestFaultMemcpy)) return ztErrorInvalidDevicePointer;
    if (kind == ztMemcpyHostToDevice || kind == ztMemcpyHostToHost) {
        // Host memory is staged at the call, so the caller may reuse it at once.
        auto staged = std::make_shared<std::vector<unsigned char>>(static_cast<const unsigned char*>(src),
                                                                   static_cast<const unsigned char*>(src) + count);
        s->enqueue([dst, staged] { std::memcpy(dst, staged->data(), staged->size()); });
    } else {
        s->enqueue([dst, src, count] { std::memmove(dst, src, count); });
    }
    return ztSuccess;
}

ztError_t ztMemset(void* devPtr, int value, size_t count) {
    if (count == 0) return ztSuccess;
    if (devPtr == nullptr) return ztErrorInvalidValue;
    rt().nullStream->synchronize();
    std::memset(devPtr, value, count);
    return ztSuccess;
}

ztError_t ztMemsetAsync(void* devPtr, int value, size_t count, ztStream_t stream) {
    ztStreamObject* s = rt().resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    if (count == 0) return ztSuccess;
    if (devPtr == nullptr) return ztErrorInvalidValue;
    s->enqueue([devPtr, value, count] { std::memset(devPtr, value, count); });
    return ztSuccess;
}

// A device variable's storage is its host variable. A copy into it waits for
// the kernels running at the call (not for queued ones) and takes effect for
// every kernel that starts afterwards.
static ztError_t copySymbol(const void* symbol, size_t count, size_t offset, ztMemcpyKind kind, const void* hostPtr,
                            bool toSymbol) {
    if (!validKind(kind)) return ztErrorInvalidMemcpyDirection;
    Runtime& r = rt();
    std::unique_lock<VariableLock> writing(r.variables, std::defer_lock);
    if (toSymbol) writing.lock();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.vars.find(symbol);
    if (it == r.vars.end()) return ztErrorInvalidSymbol;
    if (offset > it->second.size || count > it->second.size - offset) return ztErrorInvalidValue;
    if (count == 0) return ztSuccess;
    if (hostPtr == nullptr) return ztErrorInvalidValue;
    unsigned char* var = static_cast<unsigned char*>(const_cast<void*>(symbol)) + offset;
    if (toSymbol)
        std::memcpy(var, hostPtr, count);
    else
        std::memcpy(const_cast<void*>(hostPtr), var, count);
    return ztSuccess;
}

ztError_t ztMemcpyToSymbol(const void* symbol, const void* src, size_t count, size_t offset, ztMemcpyKind kind) {
    return copySymbol(symbol, count, offset, kind, src, true);
}

ztError_t ztMemcpyFromSymbol(void* dst, const void* symbol, size_t count, size_t offset, ztMemcpyKind kind) {
    return copySymbol(symbol, count, offset, kind, dst, false);
}

// ---------------------------------------------------------------------------
// Streams

ztError_t ztStreamCreate(ztStream_t* stream) {
    if (stream == nullptr) return ztErrorInvalidValue;
    Runtime& r = rt();
    ztStreamObject* s = nullptr;
    try {
        s = new ztStreamObject();
    } catch (const std::exception&) {
        return ztErrorMemoryAllocation;
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    r.streams.insert(s);
    *stream = s;
    return ztSuccess;
}

// Waits for the stream's work, then releases it.
ztError_t ztStreamDestroy(ztStream_t stream) {
    Runtime& r = rt();
    if (stream == nullptr) return ztErrorInvalidResourceHandle;
    {
        std::unique_lock<std::mutex> lock(r.mutex);
        if (r.streams.erase(stream) == 0) return ztErrorInvalidResourceHandle;
        // A device-wide wait of another thread may still be on it.
        r.waitersCv.wait(lock, [&] { return stream->waiters == 0; });
    }
    stream->stop();
    delete stream;
    return ztSuccess;
}

ztError_t ztStreamSynchronize(ztStream_t stream) {
    ztStreamObject* s = rt().resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    s->synchronize();
    return ztSuccess;
}

ztError_t ztDeviceSynchronize(void) {
    Runtime& r = rt();
    std::vector<ztStreamObject*> all;
    {
        // Streams another thread destroys meanwhile stay alive until this
        // wait has passed them.
        std::lock_guard<std::mutex> lock(r.mutex);
        all.assign(r.streams.begin(), r.streams.end());
        for (ztStreamObject* s : all) ++s->waiters;
    }
    for (ztStreamObject* s : all) s->synchronize();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        for (ztStreamObject* s : all) --s->waiters;
    }
    r.waitersCv.notify_all();
    return ztSuccess;
}

ztError_t ztLaunchHostFunc(ztStream_t stream, ztHostFn_t fn, void* userData) {
    ztStreamObject* s = rt().resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    if (fn == nullptr) return ztErrorInvalidValue;
    s->enqueue([fn, userData] { fn(userData); });
    return ztSuccess;
}

// ---------------------------------------------------------------------------
// Launch

unsigned int __ztPushCallConfiguration(dim3 gridDim, dim3 blockDim, size_t sharedMem, ztStream_t stream) {
    if (!validConfiguration(gridDim, blockDim, sharedMem)) return ztErrorInvalidConfiguration;
    if (injectedFault(ztTestFaultPushConfiguration)) return ztErrorInvalidConfiguration;
    t_configurations.push_back(CallConfiguration{gridDim, blockDim, sharedMem, stream});
    return 0;
}

ztError_t __ztPopCallConfiguration(dim3* gridDim, dim3* blockDim, size_t* sharedMem, ztStream_t* stream) {
    if (t_configurations.empty()) return ztErrorInvalidConfiguration;
    const CallConfiguration c = t_configurations.back();
    t_configurations.pop_back();
    *gridDim = c.grid;
    *blockDim = c.block;
    *sharedMem = c.sharedMem;
    *stream = c.stream;
    return ztSuccess;
}

ztError_t ztLaunchKernel(const void* func, dim3 gridDim, dim3 blockDim, void** args, size_t sharedMem,
                         ztStream_t stream) {
    Runtime& r = rt();
    if (!validConfiguration(gridDim, blockDim, sharedMem)) return ztErrorInvalidConfiguration;
    ztStreamObject* s = r.resolve(stream);
    if (s == nullptr) return ztErrorInvalidResourceHandle;
    const ztKernelImage* image = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.kernels.find(func);
        if (it == r.kernels.end()) return ztErrorInvalidDeviceFunction;
        image = it->second.image;
    }
    if (image->paramCount != 0 && args == nullptr) return ztErrorInvalidValue;

    // Capture the argument values now, in the layout the block runner reads.
    auto launch = std::make_shared<Launch>();
    size_t end = 0;
    std::vector<size_t> offsets(image->paramCount);
    for (unsigned i = 0; i < image->paramCount; ++i) {
        const size_t a = image->paramAligns[i];
        offsets[i] = (end + a - 1) / a * a;
        end = offsets[i] + image->paramSizes[i];
    }
    launch->argStorage.resize(end / sizeof(std::max_align_t) + 1);
    launch->args = reinterpret_cast<unsigned char*>(launch->argStorage.data());
    for (unsigned i = 0; i < image->paramCount; ++i) {
        if (args[i] == nullptr) return ztErrorInvalidValue;
        std::memcpy(launch->args + offsets[i], args[i], image->paramSizes[i]);
    }
    if (injectedFault(ztTestFaultLaunch)) return ztErrorLaunchFailure;
    launch->run = image->runBlock;
    launch->grid = gridDim;
    launch->block = blockDim;
    launch->total = uint64_t(gridDim.x) * gridDim.y * gridDim.z;
    s->enqueue([launch] { runLaunch(*launch); });
    return ztSuccess;
}

// ---------------------------------------------------------------------------
// Registration

void** __ztRegisterFatBinary(ztFatBinaryWrapper* image) {
    if (image == nullptr || image->magic != ZT_FATBIN_MAGIC) return nullptr;
    Runtime& r = rt();
    void** handle = new void*(image);
    std::lock_guard<std::mutex> lock(r.mutex);
    r.handles.insert(handle);
    return handle;
}

void __ztUnregisterFatBinary(void** handle) {
    Runtime& r = rt();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.handles.erase(handle) == 0) return;
    r.images.erase(handle);
    for (auto it = r.kernels.begin(); it != r.kernels.end();)
        it = it->second.handle == handle ? r.kernels.erase(it) : std::next(it);
    for (auto it = r.vars.begin(); it != r.vars.end();)
        it = it->second.handle == handle ? r.vars.erase(it) : std::next(it);
    delete handle;
}

void __ztRegisterFunction(void** handle, const void* hostStub, const char* deviceName, int /*threadLimit*/) {
    if (handle == nullptr || hostStub == nullptr || deviceName == nullptr) return;
    Runtime& r = rt();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.handles.count(handle) == 0) return;
    // Index the kernels added to the image since the last registration (the
    // list only grows at its head).
    const auto* wrapper = static_cast<const ztFatBinaryWrapper*>(*handle);
    ImageIndex& index = r.images[handle];
    const ztKernelImage* head = *wrapper->kernels;
    for (const ztKernelImage* k = head; k != nullptr && k != index.indexedHead; k = k->next) {
        if (k->name == nullptr) continue;
        auto inserted = index.byName.emplace(k->name, k);
        if (!inserted.second) inserted.first->second = nullptr;
    }
    index.indexedHead = head;
    // A stub is not bound by a name that two kernels of the image share:
    // launching it then fails instead of running another kernel's body.
    auto it = index.byName.find(deviceName);
    if (it != index.byName.end() && it->second != nullptr) r.kernels[hostStub] = KernelBinding{it->second, handle};
}

void __ztRegisterVar(void** handle, void* hostVar, const char* deviceName, size_t size, int /*constant*/) {
    if (handle == nullptr || hostVar == nullptr || deviceName == nullptr) return;
    Runtime& r = rt();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.handles.count(handle) == 0) return;
    r.vars[hostVar] = VarBinding{size, handle};
}

// ---------------------------------------------------------------------------
// Test controls (ztruntime_test.h)

void ztTestInjectFault(ztTestFault kind, unsigned n) {
    if (kind < 0 || kind >= kFaultKinds) return;
    g_faultCountdown[kind].store(n);
}

size_t ztTestLiveAllocations(void) {
    Runtime& r = rt();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.allocations.size();
}

}  // extern "C"
