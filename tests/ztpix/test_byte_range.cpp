// Whether two strided regions (rows of bytes, a pitch apart) share a byte,
// and which rows first: a table of layouts, then random small regions
// against a check of every pair of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "host/zt_z2i_byte_range.h"

namespace {

using ztg2d::firstSharedRows;
using ztg2d::RowPair;
using ztg2d::StridedRegion;

// Every pair of rows, lowest row of a first, then lowest row of b. Rows
// compared by their first and last bytes: a last byte may be 2^64 - 1.
bool sharedRowsByPairs(const StridedRegion& a, const StridedRegion& b, RowPair& at) {
    const uint64_t rowsA = a.pitch == 0 && a.rows > 0 ? 1 : a.rows, rowsB = b.pitch == 0 && b.rows > 0 ? 1 : b.rows;
    for (uint64_t i = 0; i < rowsA; ++i)
        for (uint64_t j = 0; j < rowsB; ++j) {
            const uint64_t ra = a.base + i * a.pitch, rb = b.base + j * b.pitch;
            if (a.rowBytes > 0 && b.rowBytes > 0 && ra <= rb + (b.rowBytes - 1) && rb <= ra + (a.rowBytes - 1)) {
                at = RowPair{i, j};
                return true;
            }
        }
    return false;
}

std::string describe(const StridedRegion& r) {
    return "{base " + std::to_string(r.base) + ", pitch " + std::to_string(r.pitch) + ", row " +
           std::to_string(r.rowBytes) + ", rows " + std::to_string(r.rows) + "}";
}

TEST(StridedRegions, SharedRowsOfKnownLayouts) {
    constexpr uint64_t kBig = uint64_t{1} << 31;
    // Byte 2^64 - n.
    const auto top = [](uint64_t n) { return uint64_t{0} - n; };
    struct Case {
        const char* what;
        StridedRegion a, b;
        bool shares;
        RowPair at;
    };
    const Case cases[] = {
        {"left and right halves of rows of 16", {0, 16, 8, 4}, {8, 16, 8, 4}, false, {}},
        {"right half one byte early", {0, 16, 8, 4}, {7, 16, 8, 4}, true, {0, 0}},
        {"right half starting in the next row", {0, 16, 8, 4}, {24, 16, 8, 4}, false, {}},
        {"second image starting on the first one's last row", {0, 16, 8, 4}, {48, 16, 8, 4}, true, {3, 0}},
        {"I420 chroma side by side: U and V", {128, 16, 8, 4}, {136, 16, 8, 4}, false, {}},
        {"I420 chroma side by side: luma and V", {0, 16, 16, 8}, {136, 16, 8, 4}, false, {}},
        {"chroma rows in the padding of luma rows twice as far apart", {0, 32, 16, 8}, {16, 64, 16, 4}, false, {}},
        {"chroma rows 48 apart reach a luma row", {0, 32, 16, 8}, {16, 48, 16, 4}, true, {2, 1}},
        {"pitches 5 and 4 meeting in the third rows", {0, 5, 2, 10}, {3, 4, 1, 10}, true, {2, 2}},
        {"a row of a meeting only the last row of b", {100, 16, 4, 1}, {0, 20, 5, 6}, true, {0, 5}},
        {"b after the end of a's last row", {0, 16, 8, 4}, {56, 16, 8, 4}, false, {}},
        {"no rows", {0, 16, 8, 0}, {0, 16, 8, 4}, false, {}},
        {"rows of no bytes", {0, 16, 0, 4}, {0, 16, 8, 4}, false, {}},
        {"pitch 0: one row", {0, 0, 4, 9}, {2, 1, 1, 1}, true, {0, 0}},
        {"2^31 rows side by side", {0, 65536, 32768, kBig}, {32768, 65536, 32768, kBig}, false, {}},
        {"2^31 rows, one byte too wide", {0, 65536, 32769, kBig}, {32768, 65536, 32768, kBig}, true, {0, 0}},
        {"2^31 rows, pitches 65536 and 65544, meeting late",
         {0, 65536, 8, kBig}, {8, 65544, 8, kBig}, true, {8192, 8191}},
        {"2^31 rows, pitches 65536 and 65544, never meeting", {0, 65536, 4, kBig}, {4, 65544, 4, kBig}, false, {}},
        // The last byte of a region may be 2^64 - 1, where its end wraps to 0.
        {"ending on byte 2^64 - 1, met by a row on its last row's first byte", {top(56), 16, 8, 4}, {top(9), 16, 2, 1},
         true, {3, 0}},
        {"ending on byte 2^64 - 1, sharing only that byte", {top(64), 16, 16, 4}, {top(1), 1, 1, 1}, true, {3, 0}},
        {"both ending on byte 2^64 - 1, pitches 16 and 12", {top(52), 16, 4, 4}, {top(40), 12, 4, 4}, true, {3, 3}},
        {"right halves ending on byte 2^64 - 1 beside left halves", {top(56), 16, 8, 4}, {top(64), 16, 8, 4}, false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool swapped : {false, true}) {
            const StridedRegion& a = swapped ? c.b : c.a;
            const StridedRegion& b = swapped ? c.a : c.b;
            RowPair at{99, 99};
            const bool shares = firstSharedRows(a, b, at);
            EXPECT_EQ(shares, c.shares) << (swapped ? "swapped" : "");
            if (shares && c.shares && !swapped) {
                EXPECT_EQ(at.a, c.at.a);
                EXPECT_EQ(at.b, c.at.b);
            }
            // The rows reported do share a byte.
            if (shares) {
                RowPair rows;
                EXPECT_TRUE(sharedRowsByPairs(StridedRegion{a.base + at.a * a.pitch, a.pitch, a.rowBytes, 1},
                                              StridedRegion{b.base + at.b * b.pitch, b.pitch, b.rowBytes, 1}, rows));
            }
        }
    }
}

// The last byte of a region, its base when it is empty.
uint64_t lastByte(const StridedRegion& r) {
    return r.rows == 0 || r.rowBytes == 0 ? r.base : r.base + (r.rows - 1) * r.pitch + r.rowBytes - 1;
}

// Random regions (strides hold their rows), equal pitches in a quarter of
// the pairs: the answer and the rows named are those of the check of every
// pair of rows, and stay so with both regions moved up until the higher
// last byte is 2^64 - 1.
TEST(StridedRegions, RandomRegionsAgreeWithEveryPairOfRows) {
    std::mt19937_64 rng(20240611u);
    const auto below = [&rng](uint64_t n) { return n == 0 ? 0 : rng() % n; };
    int shared = 0;
    for (int t = 0; t < 100000; ++t) {
        const uint64_t maxPitch = t % 3 == 0 ? 4 : t % 3 == 1 ? 24 : 120;
        const auto region = [&] {
            StridedRegion r;
            r.base = 512 + below(maxPitch * 6);
            r.rowBytes = below(maxPitch / 2 + 3);
            r.pitch = r.rowBytes + below(maxPitch);
            r.rows = below(14);
            return r;
        };
        const StridedRegion a = region();
        StridedRegion b = region();
        if (t % 4 == 0) b.pitch = a.pitch > b.rowBytes ? a.pitch : b.rowBytes;
        RowPair want, got;
        const bool expected = sharedRowsByPairs(a, b, want);
        const bool actual = firstSharedRows(a, b, got);
        ASSERT_EQ(actual, expected) << describe(a) << " " << describe(b);
        if (expected) {
            ++shared;
            ASSERT_EQ(got.a, want.a) << describe(a) << " " << describe(b);
            ASSERT_EQ(got.b, want.b) << describe(a) << " " << describe(b);
        }
        const uint64_t up = ~std::max(lastByte(a), lastByte(b));
        StridedRegion topA = a, topB = b;
        topA.base += up;
        topB.base += up;
        RowPair gotTop;
        ASSERT_EQ(firstSharedRows(topA, topB, gotTop), expected) << describe(topA) << " " << describe(topB);
        if (expected) {
            ASSERT_EQ(gotTop.a, want.a) << describe(topA) << " " << describe(topB);
            ASSERT_EQ(gotTop.b, want.b) << describe(topA) << " " << describe(topB);
        }
    }
    // Both answers are common.
    EXPECT_GT(shared, 20000);
    EXPECT_LT(shared, 80000);
}

}  // namespace
