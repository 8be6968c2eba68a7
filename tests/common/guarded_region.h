// Caller memory for tests that must catch stray accesses: exactly the bytes
// asked for, with guard bytes before and after that hold a fixed value and,
// under AddressSanitizer, are poisoned so that a read or write of them stops
// the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// ZT_TEST_ASAN: an AddressSanitizer build, by gcc's or clang's test.
#if defined(__SANITIZE_ADDRESS__)
#define ZT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_TEST_ASAN 1
#endif
#endif
#if defined(ZT_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define ZT_TEST_POISON(p, n) __asan_poison_memory_region((p), (n))
#define ZT_TEST_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define ZT_TEST_POISON(p, n) ((void)(p), (void)(n))
#define ZT_TEST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace ztpixtest {

// `bytes` bytes of caller memory filled from `rng`, with guard bytes before
// and after; the data start is 64-byte aligned and the trailing guard starts
// right after the last byte.
class GuardedRegion {
    template <typename R, typename = void>
    struct HasFill : std::false_type {};
    template <typename R>
    struct HasFill<R, std::void_t<decltype(std::declval<R&>().fill(static_cast<uint8_t*>(nullptr), size_t{0}))>>
        : std::true_type {};

public:
    static constexpr size_t kGuardBytes = 64;
    static constexpr uint8_t kGuardValue = 0xC3;

    template <typename Rng>
    GuardedRegion(size_t bytes, Rng& rng) : bytes_(bytes) {
        const size_t tail = kGuardBytes + (64 - bytes % 64) % 64;
        total_ = kGuardBytes + bytes + tail;
        base_ = static_cast<uint8_t*>(::operator new(total_, std::align_val_t{64}));
        std::memset(base_, kGuardValue, total_);
        if constexpr (HasFill<Rng>::value) {
            rng.fill(data(), bytes);  // a source with a bulk fill (the fuzz input)
        } else {
            for (size_t i = 0; i < bytes; ++i) data()[i] = static_cast<uint8_t>(rng());
        }
        poison();
    }
    ~GuardedRegion() {
        ZT_TEST_UNPOISON(base_, total_);
        ::operator delete(base_, std::align_val_t{64});
    }
    GuardedRegion(const GuardedRegion&) = delete;
    GuardedRegion& operator=(const GuardedRegion&) = delete;

    uint8_t* data() const { return base_ + kGuardBytes; }
    size_t size() const { return bytes_; }
    std::vector<uint8_t> contents() const { return {data(), data() + bytes_}; }
    // Calls f(bytes, size) with the whole allocation, guards included.
    template <typename F>
    void visitAll(F&& f) const {
        ZT_TEST_UNPOISON(base_, total_);
        f(static_cast<const uint8_t*>(base_), total_);
        poison();
    }
    bool guardsIntact() const {
        static const std::vector<uint8_t> guard(2 * kGuardBytes, kGuardValue);
        ZT_TEST_UNPOISON(base_, total_);
        const bool ok = std::memcmp(base_, guard.data(), kGuardBytes) == 0 &&
                        std::memcmp(data() + bytes_, guard.data(), total_ - kGuardBytes - bytes_) == 0;
        poison();
        return ok;
    }

private:
    void poison() const {
        ZT_TEST_POISON(base_, kGuardBytes);
        ZT_TEST_POISON(base_ + kGuardBytes + bytes_, total_ - kGuardBytes - bytes_);
    }
    size_t bytes_, total_;
    uint8_t* base_;
};

}  // namespace ztpixtest
