// Caller memory for tests that must catch stray accesses: a buffer with
// guard bytes before and after it, the check that the guards still hold
// their value, and where one was hit. Every test's guarded memory is one of
// these. No test framework is used here, so the fuzz target can include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ztruntime.h"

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

// The guard bytes around the data: how many before and after it, the value
// they hold, and whether AddressSanitizer poisons them, so that any read or
// write of one stops the process (only for memory whose guards the test
// reads through visitAll, all, guardsIntact and guardHit alone).
struct Guards {
    size_t before = 64;
    size_t after = 64;
    uint8_t value = 0xC3;
    bool poisoned = false;
};

// Where the allocation lives: host memory (64-byte aligned), or the
// runtime's device memory (ztMalloc).
enum class MemoryKind { Host, Device };

// `bytes` bytes of data with guards before and after them, in one
// allocation: [before guards | data | after guards].
class GuardedAllocation {
    template <typename R, typename = void>
    struct HasFill : std::false_type {};
    template <typename R>
    struct HasFill<R, std::void_t<decltype(std::declval<R&>().fill(static_cast<uint8_t*>(nullptr), size_t{0}))>>
        : std::true_type {};

public:
    // Data and guards all hold guards.value.
    GuardedAllocation(size_t bytes, const Guards& guards, MemoryKind memory = MemoryKind::Host)
        : bytes_(bytes), total_(guards.before + bytes + guards.after), guards_(guards), memory_(memory) {
        if (memory == MemoryKind::Host) {
            base_ = static_cast<uint8_t*>(::operator new(total_, std::align_val_t{64}));
        } else if (ztMalloc(reinterpret_cast<void**>(&base_), total_) != ztSuccess) {
            throw std::bad_alloc();
        }
        std::memset(base_, guards.value, total_);
        poison();
    }

    // Random data from `rng` (std::mt19937 or any source with operator();
    // one with fill(bytes, n), like the fuzz input, fills in bulk) in host
    // memory, 64 poisoned guard bytes before and from 64 to 127 after, so
    // that the allocation is a multiple of 64 bytes.
    template <typename Rng>
    GuardedAllocation(size_t bytes, Rng& rng)
        : GuardedAllocation(bytes, Guards{64, 64 + (64 - bytes % 64) % 64, 0xC3, true}) {
        if constexpr (HasFill<Rng>::value) {
            rng.fill(data(), bytes);
        } else {
            for (size_t i = 0; i < bytes; ++i) data()[i] = static_cast<uint8_t>(rng());
        }
    }

    ~GuardedAllocation() {
        ZT_TEST_UNPOISON(base_, total_);
        if (memory_ == MemoryKind::Host) {
            ::operator delete(base_, std::align_val_t{64});
        } else {
            (void)ztFree(base_);
        }
    }
    GuardedAllocation(const GuardedAllocation&) = delete;
    GuardedAllocation& operator=(const GuardedAllocation&) = delete;

    uint8_t* data() const { return base_ + guards_.before; }
    size_t size() const { return bytes_; }
    const Guards& guards() const { return guards_; }
    // The start and size of the whole allocation, guards included.
    uint8_t* base() const { return base_; }
    size_t total() const { return total_; }

    std::vector<uint8_t> contents() const { return {data(), data() + bytes_}; }
    // Calls f(bytes, size) with the whole allocation, guards included.
    template <typename F>
    void visitAll(F&& f) const {
        ZT_TEST_UNPOISON(base_, total_);
        f(static_cast<const uint8_t*>(base_), total_);
        poison();
    }
    // The whole allocation, guards included.
    std::vector<uint8_t> all() const {
        std::vector<uint8_t> out;
        visitAll([&](const uint8_t* p, size_t n) { out.assign(p, p + n); });
        return out;
    }

    bool guardsIntact() const {
        bool ok = true;
        visitAll([&](const uint8_t* p, size_t) {
            ok = allAre(p, guards_.before) && allAre(p + guards_.before + bytes_, guards_.after);
        });
        return ok;
    }

    // "" while every guard byte holds its value; else how many do not and
    // the first of them, by its offset from the start of the data (negative
    // before the data, size() and up after it).
    std::string guardHit() const {
        if (guardsIntact()) return "";
        size_t hits = 0;
        std::ptrdiff_t first = 0;
        uint8_t found = 0;
        visitAll([&](const uint8_t* p, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                const bool guard = i < guards_.before || i >= guards_.before + bytes_;
                if (!guard || p[i] == guards_.value) continue;
                if (hits++ == 0) {
                    first = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(guards_.before);
                    found = p[i];
                }
            }
        });
        char text[160];
        std::snprintf(text, sizeof text,
                      "%zu guard byte%s hit, the first at offset %td (%s the %zu data bytes): 0x%02x, not 0x%02x", hits,
                      hits == 1 ? "" : "s", first, first < 0 ? "before" : "after", bytes_, found, guards_.value);
        return text;
    }

private:
    bool allAre(const uint8_t* p, size_t n) const {
        for (size_t i = 0; i < n; ++i)
            if (p[i] != guards_.value) return false;
        return true;
    }
    void poison() const {
        if (!guards_.poisoned) return;
        ZT_TEST_POISON(base_, guards_.before);
        ZT_TEST_POISON(base_ + guards_.before + bytes_, guards_.after);
    }

    size_t bytes_, total_;
    Guards guards_;
    MemoryKind memory_;
    uint8_t* base_ = nullptr;
};

// The first guard hit among several allocations, as "<name> <index>: <hit>"
// (null entries, planes not allocated, are skipped); "" when none is.
template <typename Allocations>
std::string firstGuardHit(const Allocations& allocations, const char* name) {
    size_t index = 0;
    for (const auto& a : allocations) {
        if (a) {
            const std::string hit = a->guardHit();
            if (!hit.empty()) return std::string(name) + " " + std::to_string(index) + ": " + hit;
        }
        ++index;
    }
    return "";
}

}  // namespace ztpixtest
