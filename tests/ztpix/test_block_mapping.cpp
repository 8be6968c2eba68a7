// The work-item-to-block mapping: the quotient by a launch divisor's
// reciprocal against the integer division, and the block origins it gives.
#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "device/zt_z2i_block.h"

namespace {

using ztg2d::divideBy;
using ztg2d::launchDivisor;

// Each divisor below 2^16 (every width a row of blocks can have, and more)
// against the numerators around every quotient's edges, the largest
// numerators and random ones; then a few large divisors.
TEST(LaunchDivisor, QuotientEqualsTheIntegerDivision) {
    std::mt19937 rng(11);
    const auto check = [](uint32_t t, uint32_t d) {
        const uint32_t q = divideBy(t, launchDivisor(d));
        if (q != t / d) ADD_FAILURE() << t << " / " << d << " gave " << q;
        return q == t / d;
    };
    const uint32_t kMax = 0xFFFFFFFFu;
    for (uint32_t d = 1; d <= 65536; ++d) {
        const uint32_t top = kMax / d;
        for (uint32_t q : {0u, 1u, 2u, 1079u, 1080u, 2160u, top / 2, top - 1, top}) {
            if (q > top) continue;
            const uint32_t t = q * d;
            bool ok = check(t, d) && check(kMax - t < d - 1 ? kMax : t + (d - 1), d);
            if (t > 0) ok = ok && check(t - 1, d);
            if (!ok) return;
        }
        if (!check(kMax, d) || !check(rng(), d)) return;
    }
    for (uint32_t d : {65537u, 1u << 20, (1u << 31) - 1, 1u << 31, (1u << 31) + 1, kMax - 1, kMax})
        for (uint32_t t : {0u, d - 1, d, d + 1, kMax - 1, kMax, (uint32_t)rng()})
            if (!check(t, d)) return;
}

// Every numerator below 2^22 for the block-row widths of common frames.
TEST(LaunchDivisor, EveryNumeratorOfAFrameForCommonWidths) {
    for (uint32_t d : {1u, 3u, 160u, 640u, 960u, 1280u, 1920u, 3840u, 4095u}) {
        const ztg2d::LaunchDivisor v = launchDivisor(d);
        uint32_t bad = 0;
        for (uint32_t t = 0; t < (1u << 22); ++t) bad += divideBy(t, v) != t / d;
        EXPECT_EQ(bad, 0u) << "divisor " << d;
    }
}

// Both forms of blockOrigin give the same block, from the first to the last
// work item of a rectangle with an offset.
TEST(LaunchDivisor, BlockOriginsMatchTheDividingForm) {
    const ztg2dRectangle_st clip{{3, 5}, {3 + 1919, 5 + 1079}};
    const uint32_t perRow = ztg2d::blocksPerRow(ztg2d::pixel::Layout::C420, 1920);
    const ztg2d::LaunchDivisor v = launchDivisor(perRow);
    for (uint32_t t = 0; t < perRow * 540u; ++t) {
        const ztg2d::BlockOrigin a = ztg2d::blockOrigin<ztg2d::pixel::Layout::C420>(t, perRow, clip);
        const ztg2d::BlockOrigin b = ztg2d::blockOrigin<ztg2d::pixel::Layout::C420>(t, v, clip);
        ASSERT_TRUE(a.x == b.x && a.y == b.y) << "item " << t;
    }
}

}  // namespace
