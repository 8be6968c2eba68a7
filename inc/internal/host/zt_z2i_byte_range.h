// Byte ranges of caller memory that a launch addresses. Kernels do not order
// one work item's reads against another's writes, so operations compare the
// bytes they read with the bytes they write before they launch.
#pragma once

#include <cinttypes>
#include <cstdint>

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

// `rows` rows of `rowBytes` bytes, `pitch` bytes apart, from `base`: up to
// the last byte of the last row (the padding after it is not addressed).
inline ByteRange pitchedRange(const void* base, uint64_t pitch, uint64_t rowBytes, uint64_t rows) {
    if (rows == 0 || rowBytes == 0) return bytesFrom(base, 0);
    return bytesFrom(base, (rows - 1u) * pitch + rowBytes);
}

// The warn line of an operation refused because its source and destination
// share bytes.
inline void logOverlap(const char* operation, const ByteRange& src, const ByteRange& dst) {
    ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
               "%s source bytes [0x%" PRIxPTR ", 0x%" PRIxPTR ") overlap destination bytes [0x%" PRIxPTR
               ", 0x%" PRIxPTR ")\n",
               operation, src.begin, src.end, dst.begin, dst.end);
}

}  // namespace ztg2d
