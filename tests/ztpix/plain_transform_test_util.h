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
#include <string>
#include <thread>
#include <vector>

#include "guarded_allocation.h"
#include "guarded_planes.h"
#include "stream_gate.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"

namespace zttest {

constexpr unsigned char kGuard = 0xA5;

// A device buffer of `bytes` bytes plus `guard` bytes on both sides, all
// set to kGuard, the guards poisoned for AddressSanitizer. data() is the
// caller's view; host code may read it after a synchronise (device memory is
// host memory here).
class GuardedBuffer : public ztpixtest::GuardedAllocation {
public:
    explicit GuardedBuffer(size_t bytes, size_t guard = 64)
        : GuardedAllocation(bytes, ztpixtest::Guards{guard, guard, kGuard, true}, ztpixtest::MemoryKind::Device) {}

    template <typename T>
    T* as() {
        return reinterpret_cast<T*>(data());
    }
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

// Where a destination of `dstBytes` bytes lies against a source of
// `srcBytes` bytes in one buffer of `bufferBytes` bytes; `grain` is the
// element size both pointers keep aligned to.
enum class Placement { InPlace, EndsOnFirstSourceBytes, StartsOnLastSourceBytes, JustBefore, JustAfter };

struct OverlapLayout {
    const char* name;
    size_t srcOffset, dstOffset, bufferBytes;
    bool overlapping;
};

inline OverlapLayout overlapLayout(Placement p, size_t srcBytes, size_t dstBytes, size_t grain = 1) {
    // The source starts after room for a whole destination.
    const size_t src = dstBytes, buffer = 2 * dstBytes + srcBytes;
    switch (p) {
        case Placement::InPlace: return {"in place", src, src, buffer, true};
        case Placement::EndsOnFirstSourceBytes:
            return {"destination ends on the source's first bytes", src, src + grain - dstBytes, buffer, true};
        case Placement::StartsOnLastSourceBytes:
            return {"destination starts on the source's last bytes", src, src + srcBytes - grain, buffer, true};
        case Placement::JustBefore: return {"destination just before the source", src, src - dstBytes, buffer, false};
        case Placement::JustAfter: return {"destination just after the source", src, src + srcBytes, buffer, false};
    }
    return {};
}

constexpr Placement kPlacements[] = {Placement::InPlace, Placement::EndsOnFirstSourceBytes,
                                     Placement::StartsOnLastSourceBytes, Placement::JustBefore, Placement::JustAfter};

// The rows named in the warn line of a call refused because its source and
// destination share bytes: its first rows when in place, the source's first
// and the destination's last when the destination ends on the source's
// first bytes, the source's last and the destination's first when it starts
// on the source's last bytes. Each names a buffer (a plane) and one of its
// rows.
struct OverlapRows {
    std::string srcFirst, srcLast, dstFirst, dstLast;
};

inline std::string overlapWarning(Placement p, const OverlapRows& rows) {
    const std::string& src = p == Placement::StartsOnLastSourceBytes ? rows.srcLast : rows.srcFirst;
    const std::string& dst = p == Placement::EndsOnFirstSourceBytes ? rows.dstLast : rows.dstFirst;
    return src + " and " + dst + " share bytes\n";
}

// Calls `call(src, dst)` (a synchronous transform or conversion) over one
// buffer for each placement of a destination of `dstBytes` bytes against a
// source of `srcBytes` bytes, the bytes the call addresses in each. A
// placement that shares a byte is refused with `refusal`, writes nothing and
// logs the warn line naming `rows`; the others write what the same call
// writes between separate buffers holding the same bytes.
template <typename Call>
void expectOverlapRefused(const OverlapRows& rows, size_t srcBytes, size_t dstBytes, size_t grain, ztError_t refusal,
                          Call call) {
    for (Placement p : kPlacements) {
        const OverlapLayout l = overlapLayout(p, srcBytes, dstBytes, grain);
        SCOPED_TRACE(l.name);
        GuardedBuffer buffer(l.bufferBytes);
        for (size_t i = 0; i < l.bufferBytes; ++i) buffer.data()[i] = static_cast<unsigned char>(i * 167u + 13u);
        const std::vector<unsigned char> before = buffer.contents();
        GuardedBuffer src(srcBytes), dst(dstBytes);
        std::memcpy(src.data(), buffer.data() + l.srcOffset, srcBytes);
        std::memcpy(dst.data(), buffer.data() + l.dstOffset, dstBytes);
        ASSERT_EQ(call(src.data(), dst.data()), ztSuccess);
        std::vector<unsigned char> expected = before;
        std::vector<ztpixtest::LogLine> warnings;
        if (l.overlapping) {
            warnings.push_back({ztlog::ztLevel_enum::warn, overlapWarning(p, rows)});
        } else {
            std::memcpy(expected.data() + l.dstOffset, dst.data(), dstBytes);
        }

        ztpixtest::LogCapture log;
        const ztError_t status = call(buffer.data() + l.srcOffset, buffer.data() + l.dstOffset);
        EXPECT_EQ(status, l.overlapping ? refusal : ztSuccess);
        EXPECT_EQ(buffer.contents(), expected);
        EXPECT_EQ(log.lines(), warnings);
        EXPECT_EQ(buffer.guardHit(), "");
    }
}

}  // namespace zttest

