// Helpers of the plain-buffer and tiled-conversion tests: device buffers
// with guard bytes, and a gate that holds a stream.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "guarded_planes.h"
#include "stream_gate.h"
#include "zt_z2i_types.h"
#include "ztruntime.h"

namespace zttest {

constexpr unsigned char kGuard = 0xA5;

// A device buffer of `bytes` bytes plus `guard` bytes on both sides, all
// set to kGuard. data() is the caller's view; host code may read it after a
// synchronise (device memory is host memory here).
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t bytes, size_t guard = 64) : bytes_(bytes), guard_(guard) {
        EXPECT_EQ(ztMalloc(reinterpret_cast<void**>(&base_), bytes + 2 * guard), ztSuccess);
        std::memset(base_, kGuard, bytes + 2 * guard);
    }
    ~GuardedBuffer() { ztFree(base_); }
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    unsigned char* data() { return base_ + guard_; }
    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data());
    }
    size_t size() const { return bytes_; }
    bool guardsIntact() const {
        for (size_t i = 0; i < guard_; ++i) {
            if (base_[i] != kGuard || base_[guard_ + bytes_ + i] != kGuard) return false;
        }
        return true;
    }
    std::vector<unsigned char> bytes() const { return {base_ + guard_, base_ + guard_ + bytes_}; }

private:
    size_t bytes_, guard_;
    unsigned char* base_ = nullptr;
};

using zttest::Gate;

// Runs `call` while `stream` is held by a gate and returns its status; fails
// the test if the call waits for the held work (it would never return).
// `whileHeld` runs after the call returned and before the gate opens; then
// the stream is synchronised.
template <typename Call, typename WhileHeld>
ztError_t callWhileStreamHeld(ztStream_t stream, Call call, WhileHeld whileHeld) {
    Gate gate;
    EXPECT_EQ(ztLaunchHostFunc(stream, &Gate::waitFn, &gate), ztSuccess);
    auto result = std::async(std::launch::async, call);
    const bool returned = result.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the call waited for work queued before it";
    if (returned) whileHeld();
    gate.release();
    const ztError_t status = result.get();
    EXPECT_EQ(ztStreamSynchronize(stream), ztSuccess);
    return status;
}

template <typename Call>
ztError_t callWhileStreamHeld(ztStream_t stream, Call call) {
    return callWhileStreamHeld(stream, call, [] {});
}

// Queues a host function that sleeps, then sets `done`; a call that waits
// for the stream (or the device) sees done == true when it returns.
struct SlowMarker {
    std::atomic<bool> done{false};
    static void fn(void* p) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static_cast<SlowMarker*>(p)->done = true;
    }
};

}  // namespace zttest

