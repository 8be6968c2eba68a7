// Bytes of caller memory that a launch addresses. Kernels do not order one
// work item's reads against another's writes, so operations compare the
// bytes they read with the bytes they write before they launch. They compare
// the rows they address, not the spans from first to last byte: two images
// side by side in the rows of one buffer share no byte.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "host/zt_z2i_log.h"

namespace ztg2d {

// Bytes [begin, end); empty when begin == end.
struct ByteRange {
    uintptr_t begin = 0, end = 0;
};

// True when both ranges hold a byte they share.
inline bool overlaps(const ByteRange& a, const ByteRange& b) {
    return a.begin < a.end && b.begin < b.end && a.begin < b.end && b.begin < a.end;
}

// The `bytes` bytes from `base`.
inline ByteRange bytesFrom(const void* base, uint64_t bytes) {
    const uintptr_t b = reinterpret_cast<uintptr_t>(base);
    return ByteRange{b, b + static_cast<uintptr_t>(bytes)};
}

// `rows` rows of `rowBytes` bytes, the first at `base`, each `pitch` bytes
// after the one before; empty when rows or rowBytes is 0. The region lies in
// the address space: its last byte is at most 2^64 - 1.
struct StridedRegion {
    uintptr_t base = 0;
    uint64_t pitch = 0, rowBytes = 0, rows = 0;
};

inline StridedRegion stridedRegion(const void* base, uint64_t pitch, uint64_t rowBytes, uint64_t rows) {
    return StridedRegion{reinterpret_cast<uintptr_t>(base), pitch, rowBytes, rows};
}

// From the first byte of the region to the end of its last row (an end
// that wraps to 0 when the last byte is 2^64 - 1).
inline ByteRange span(const StridedRegion& r) {
    if (r.rows == 0 || r.rowBytes == 0) return ByteRange{r.base, r.base};
    return ByteRange{r.base, r.base + static_cast<uintptr_t>((r.rows - 1u) * r.pitch + r.rowBytes)};
}

// Whether the spans of two non-empty regions meet, by their first and
// last bytes (inclusive, so that a last byte of 2^64 - 1 needs no end).
inline bool spansMeet(const StridedRegion& a, const StridedRegion& b) {
    if (a.rows == 0 || a.rowBytes == 0 || b.rows == 0 || b.rowBytes == 0) return false;
    const uintptr_t lastA = a.base + static_cast<uintptr_t>((a.rows - 1u) * a.pitch + a.rowBytes - 1u);
    const uintptr_t lastB = b.base + static_cast<uintptr_t>((b.rows - 1u) * b.pitch + b.rowBytes - 1u);
    return a.base <= lastB && b.base <= lastA;
}

// Row `a` of one region and row `b` of the other.
struct RowPair {
    uint64_t a = 0, b = 0;
};

namespace byte_range_detail {

// Wide enough for every product below while both pitches are below 2^62
// (firstSharedRows answers larger ones conservatively): row counts below
// 2^64 times pitches, and pitch times a quotient below the pitch, stay
// below 2^126.
__extension__ typedef __int128 Wide;

inline Wide floorDiv(Wide x, Wide y) { return x / y - (x % y != 0 && x < 0 ? 1 : 0); }
inline Wide ceilDiv(Wide x, Wide y) { return x / y + (x % y != 0 && x > 0 ? 1 : 0); }

// The smallest x >= 0 with l <= (a * x) mod m <= r, or -1 when there is
// none; 0 <= a < m and 0 <= l <= r < m. While a * x climbs below m it either
// lands in [l, r] or steps over it; then the x sought follows from the
// smallest y for which [l + m * y, r + m * y] holds a multiple of a, the
// same question modulo a (Euclid's steps, so O(log m)).
inline Wide firstInWindow(Wide a, Wide m, Wide l, Wide r) {
    if (l == 0) return 0;
    if (a == 0) return -1;
    const Wide k = ceilDiv(l, a);
    if (a * k <= r) return k;
    // [l, r] lies strictly between two multiples of a: neither l % a nor
    // r % a is 0.
    const Wide y = firstInWindow(m % a, a, a - r % a, a - l % a);
    return y < 0 ? -1 : ceilDiv(l + m * y, a);
}

// The smallest x in [0, count) with (a * x + c) mod m <= w, or -1.
inline Wide firstResidueAtMost(Wide a, Wide c, Wide m, Wide w, Wide count) {
    if (count <= 0) return -1;
    if (w >= m - 1) return 0;
    a %= m;
    c = ((c % m) + m) % m;
    if (c <= w) return 0;
    // a * x mod m must lie in [m - c, m - c + w], below m since c > w.
    const Wide x = firstInWindow(a, m, m - c, m - c + w);
    return x >= 0 && x < count ? x : -1;
}

}  // namespace byte_range_detail

// Whether a row of `a` and a row of `b` share a byte. Exact, in O(log pitch)
// steps whatever the row counts: row i of a, [a.base + i*p, + m), meets row
// j of b, [b.base + j*q, + n), when j*q - i*p lies in [L, U] with
// d = b.base - a.base, L = 1 - n - d and U = m - 1 - d. The rows i for
// which j would fall before row 0 or past the last row of b are settled by
// one inequality each; between them some j exists when a multiple of q lies
// in [i*p + L, i*p + U], that is when (i*p + U) mod q <= U - L. When they
// share, `at` receives the lowest row of a that meets b and the lowest row
// of b it meets. Any regions, those ending on byte 2^64 - 1 included.
inline bool firstSharedRows(const StridedRegion& a, const StridedRegion& b, RowPair& at) {
    using byte_range_detail::ceilDiv;
    using byte_range_detail::floorDiv;
    using byte_range_detail::Wide;
    if (!spansMeet(a, b)) return false;
    // Pitches of 2^62 or more (no caller's: strides are 32-bit) would take
    // the products below past 128 bits: the spans' overlap decides.
    if (a.pitch >= (uint64_t{1} << 62) || b.pitch >= (uint64_t{1} << 62)) {
        at = RowPair{};
        return true;
    }
    // With pitch 0 every row is the first.
    const Wide rowsA = a.pitch == 0 ? 1 : a.rows, rowsB = b.pitch == 0 ? 1 : b.rows;
    const Wide p = a.pitch == 0 ? 1 : a.pitch, q = b.pitch == 0 ? 1 : b.pitch;
    const Wide d = static_cast<Wide>(b.base) - static_cast<Wide>(a.base);
    const Wide L = 1 - static_cast<Wide>(b.rowBytes) - d, U = static_cast<Wide>(a.rowBytes) - 1 - d;
    const Wide lastB = (rowsB - 1) * q;  // offset of the last row of b
    const Wide none = rowsA;
    Wide best = none;
    // The lowest row in [lo, hi] (clipped to the rows of a) when `all`, or
    // the lowest there that some row of b meets without clipping.
    const auto consider = [&](Wide lo, Wide hi, bool all) {
        if (lo < 0) lo = 0;
        if (hi > rowsA - 1) hi = rowsA - 1;
        if (lo > hi || lo >= best) return;
        if (all) {
            best = lo;
            return;
        }
        const Wide x = byte_range_detail::firstResidueAtMost(p, lo * p + U, q, U - L, hi - lo + 1);
        if (x >= 0 && lo + x < best) best = lo + x;
    };
    // Rows whose j would be below 0: they meet row 0 of b when they reach it.
    consider(ceilDiv(-U, p), floorDiv(-L, p), true);
    // Rows whose j would be past the last row: they meet it when they start
    // before its end.
    consider(ceilDiv(lastB - U, p), floorDiv(lastB - L, p), true);
    // Rows in between.
    consider(floorDiv(-L, p) + 1, ceilDiv(lastB - U, p) - 1, false);
    if (best == none) return false;
    const Wide j = ceilDiv(best * p + L, q);
    at.a = static_cast<uint64_t>(best);
    at.b = static_cast<uint64_t>(j > 0 ? j : 0);
    return true;
}

// A region a request addresses, named for the warn line: its row i is row
// firstRow + i * rowStep of what `name` names (a plane or buffer).
struct NamedRegion {
    StridedRegion bytes;
    char name[48] = "";
    uint64_t firstRow = 0, rowStep = 1;
};

// A region named by printf-style `format` (checked against its arguments).
inline NamedRegion namedRegion(const StridedRegion& bytes, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
inline NamedRegion namedRegion(const StridedRegion& bytes, const char* format, ...) {
    NamedRegion r;
    r.bytes = bytes;
    va_list args;
    va_start(args, format);
    std::vsnprintf(r.name, sizeof r.name, format, args);
    va_end(args);
    return r;
}

// The warn line of a request refused because two regions it addresses
// share bytes.
inline void logSharedRows(const NamedRegion& a, const NamedRegion& b, const RowPair& at) {
    ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s row %llu and %s row %llu share bytes\n", a.name,
               static_cast<unsigned long long>(a.firstRow + at.a * a.rowStep), b.name,
               static_cast<unsigned long long>(b.firstRow + at.b * b.rowStep));
}

// Whether regions `a` and `b` share a byte; when they do, the first rows
// that do are logged.
inline bool sharesBytes(const NamedRegion& a, const NamedRegion& b) {
    RowPair at;
    if (!firstSharedRows(a.bytes, b.bytes, at)) return false;
    logSharedRows(a, b, at);
    return true;
}

// Whether a destination plane of a surface operation shares a byte with a
// source plane or with another destination plane; the first pair that does
// is logged. Destination plane i is compared with each source plane j, then
// with destination plane j when j < i; `srcPlanes` >= `dstPlanes`.
inline bool planesShareBytes(const StridedRegion* src, int srcPlanes, const StridedRegion* dst, int dstPlanes) {
    for (int i = 0; i < dstPlanes; ++i) {
        const NamedRegion written = namedRegion(dst[i], "destination plane %d", i);
        for (int j = 0; j < srcPlanes; ++j) {
            if (sharesBytes(written, namedRegion(src[j], "source plane %d", j))) return true;
            if (j < i && sharesBytes(namedRegion(dst[j], "destination plane %d", j), written)) return true;
        }
    }
    return false;
}

}  // namespace ztg2d
