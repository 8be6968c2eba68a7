// The work-item-to-block mapping: the quotient by a launch divisor's
// reciprocal against the integer division, and the block origins and rows it
// gives.
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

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

// Divisors and numerators at the edges of the range the kernels can see:
// divisors are blocks or pixels per row (1 up to a row of 2^31 - 1 pixels,
// and the wrapped sums of the plain transposes, any 32-bit value), numerators
// any work-item index below 2^32. Powers of two and their neighbours, where
// the reciprocal's rounding is largest or smallest, against the numerators
// around their multiples.
TEST(LaunchDivisor, QuotientAtTheEdgesOfTheRange) {
    const uint32_t kMax = 0xFFFFFFFFu;
    std::vector<uint32_t> divisors = {3u, 5u, 7u, 641u, 6700417u, 0x55555555u, 0xAAAAAAABu, 0x7FFFFFFFu};
    for (int k = 1; k < 32; ++k) {
        const uint32_t p = 1u << k;
        divisors.insert(divisors.end(), {p - 1u, p, p + 1u});
    }
    divisors.push_back(kMax);
    for (uint32_t d : divisors) {
        const ztg2d::LaunchDivisor v = launchDivisor(d);
        const uint32_t top = kMax / d;
        for (uint32_t q : {0u, 1u, 2u, top / 3u, top / 2u, top - 2u, top - 1u, top}) {
            if (q > top) continue;
            const uint64_t base = uint64_t{q} * d;
            for (int64_t delta : {int64_t{-2}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{2}, int64_t{d} - 2, int64_t{d} - 1}) {
                const int64_t t = static_cast<int64_t>(base) + delta;
                if (t < 0 || t > int64_t{kMax}) continue;
                const uint32_t u = static_cast<uint32_t>(t);
                ASSERT_EQ(divideBy(u, v), u / d) << u << " / " << d;
            }
        }
    }
}

// 0 blocks per row is taken as 1: a kernel with no work items computes its
// divisor all the same.
TEST(LaunchDivisor, ZeroIsTakenAsOne) {
    const ztg2d::LaunchDivisor v = launchDivisor(0);
    EXPECT_EQ(v.d, 1u);
    for (uint32_t t : {0u, 1u, 12345u, 0xFFFFFFFFu}) EXPECT_EQ(divideBy(t, v), t);
}

// The block of every work item of a rectangle with an offset, for each
// chroma layout: row t / perRow, column t mod perRow, each moved to the
// block grid of the layout.
TEST(LaunchDivisor, BlockOriginsOfEveryWorkItem) {
    using ztg2d::pixel::Layout;
    const ztg2dRectangle_st clip{{3, 5}, {3 + 1919, 5 + 1079}};
    const auto check = [&](auto layout) {
        constexpr Layout L = decltype(layout)::value;
        using B = ztg2d::BlockShape<L>;
        const uint32_t perRow = ztg2d::blocksPerRow(L, 1920);
        const uint32_t rows = 1080u / B::h;
        const ztg2d::LaunchDivisor v = launchDivisor(perRow);
        for (uint32_t t = 0; t < perRow * rows; ++t) {
            const ztg2d::BlockOrigin o = ztg2d::blockOrigin<L>(t, v, clip);
            const uint32_t x = (3u + B::w * (t % perRow)) & B::maskX, y = (5u + B::h * (t / perRow)) & B::maskY;
            ASSERT_TRUE(o.x == x && o.y == y) << "layout " << static_cast<int>(L) << " item " << t;
        }
    };
    check(std::integral_constant<Layout, Layout::Pixel>{});
    check(std::integral_constant<Layout, Layout::C420>{});
    check(std::integral_constant<Layout, Layout::C422>{});
    check(std::integral_constant<Layout, Layout::C440>{});
    check(std::integral_constant<Layout, Layout::C411>{});
    check(std::integral_constant<Layout, Layout::C410>{});
}

// rowColumn splits an index into the row and column of rows of d items.
TEST(LaunchDivisor, RowAndColumn) {
    struct Case {
        uint32_t t, d, row, col;
    };
    const Case cases[] = {
        {0u, 1u, 0u, 0u},
        {1919u, 1920u, 0u, 1919u},
        {1920u, 1920u, 1u, 0u},
        {2073599u, 1920u, 1079u, 1919u},
        {0xFFFFFFFEu, 0xFFFFFFFFu, 0u, 0xFFFFFFFEu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1u, 0u},
        {0xFFFFFFFFu, 2u, 0x7FFFFFFFu, 1u},
    };
    for (const Case& c : cases) {
        const ztg2d::RowColumn rc = ztg2d::rowColumn(c.t, launchDivisor(c.d));
        EXPECT_TRUE(rc.row == c.row && rc.col == c.col) << c.t << " in rows of " << c.d;
    }
}

}  // namespace
