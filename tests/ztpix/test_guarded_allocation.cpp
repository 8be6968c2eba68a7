// The guarded memory every test's stray-access checks rest on: each guard
// byte, before and after the data, is watched and a hit is named by its
// offset from the data; the data itself is free to change; the layouts the
// fuzz digest covers keep their sizes; device memory is the runtime's.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "guarded_allocation.h"
#include "guarded_surface.h"
#include "ztruntime.h"
#include "ztruntime_test.h"

namespace {

using ztpixtest::GuardedAllocation;
using ztpixtest::Guards;
using ztpixtest::MemoryKind;

TEST(GuardedAllocation, NamesTheFirstGuardByteHitOnEitherSide) {
    struct Case {
        std::ptrdiff_t offset;  // from the start of the data
        const char* hit;        // "" for a byte of the data
    };
    const Case cases[] = {
        {-8, "1 guard byte hit, the first at offset -8 (before the 24 data bytes): 0x00, not 0xa5"},
        {-1, "1 guard byte hit, the first at offset -1 (before the 24 data bytes): 0x00, not 0xa5"},
        {0, ""},
        {23, ""},
        {24, "1 guard byte hit, the first at offset 24 (after the 24 data bytes): 0x00, not 0xa5"},
        {35, "1 guard byte hit, the first at offset 35 (after the 24 data bytes): 0x00, not 0xa5"},
    };
    for (MemoryKind memory : {MemoryKind::Host, MemoryKind::Device}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("offset " + std::to_string(c.offset) + (memory == MemoryKind::Host ? " host" : " device"));
            GuardedAllocation a(24, Guards{8, 12, 0xA5}, memory);
            ASSERT_EQ(a.total(), 44u);
            EXPECT_EQ(a.contents(), std::vector<uint8_t>(24, 0xA5));
            EXPECT_TRUE(a.guardsIntact());
            a.data()[c.offset] = 0;
            EXPECT_EQ(a.guardsIntact(), c.hit[0] == '\0');
            EXPECT_EQ(a.guardHit(), c.hit);
        }
    }
    // Several hits: counted, the first named.
    GuardedAllocation a(4, Guards{4, 4, 0x11});
    a.data()[-3] = 0x22;
    a.data()[5] = 0x33;
    EXPECT_EQ(a.guardHit(), "2 guard bytes hit, the first at offset -3 (before the 4 data bytes): 0x22, not 0x11");
}

TEST(GuardedAllocation, RandomDataBetweenPoisonedGuardsOfWholeBlocks) {
    for (size_t bytes : {0u, 1u, 63u, 64u, 65u, 200u}) {
        SCOPED_TRACE(bytes);
        std::mt19937 rng(7u), same(7u);
        GuardedAllocation a(bytes, rng);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a.data()) % 64, 0u);
        EXPECT_EQ(a.guards().before, 64u);
        EXPECT_EQ(a.total() % 64, 0u);
        EXPECT_GE(a.guards().after, 64u);
        EXPECT_LT(a.guards().after, 128u);
        std::vector<uint8_t> expected(a.total(), 0xC3);
        for (size_t i = 0; i < bytes; ++i) expected[64 + i] = static_cast<uint8_t>(same());
        EXPECT_EQ(a.all(), expected);
        EXPECT_EQ(a.guardHit(), "");
#if defined(ZT_TEST_ASAN)
        EXPECT_TRUE(__asan_address_is_poisoned(a.base()));
        EXPECT_TRUE(__asan_address_is_poisoned(a.data() - 1));
        EXPECT_TRUE(__asan_address_is_poisoned(a.data() + bytes));
        if (bytes > 0) EXPECT_FALSE(__asan_address_is_poisoned(a.data() + bytes - 1));
#endif
    }
}

TEST(GuardedAllocation, DeviceMemoryIsTheRuntimes) {
    const size_t live = ztTestLiveAllocations();
    {
        GuardedAllocation a(16, Guards{}, MemoryKind::Device);
        EXPECT_EQ(ztTestLiveAllocations(), live + 1);
        EXPECT_EQ(ztMemset(a.data(), 0x5A, a.size()), ztSuccess);
        EXPECT_EQ(a.contents(), std::vector<uint8_t>(16, 0x5A));
        EXPECT_EQ(a.guardHit(), "");
    }
    EXPECT_EQ(ztTestLiveAllocations(), live);
}

TEST(GuardedAllocation, ASurfaceNamesThePlaneWhoseGuardWasHit) {
    zttest::TestSurface s(ztg2dFormatI420, 4, 4, 0, 16);
    EXPECT_TRUE(s.guardsIntact());
    s.at(2, 4) = 0;  // one past plane 2's 2 x 2 bytes
    const ::testing::AssertionResult r = s.guardsIntact();
    EXPECT_FALSE(r);
    EXPECT_STREQ(r.message(),
                 "plane 2: 1 guard byte hit, the first at offset 4 (after the 4 data bytes): 0x00, not 0xa5");
}

}  // namespace
