// Tiled-to-linear conversion kernel and its launch.
#include "host/zt_z2i_plain.h"

#include "device/zt_z2i_divisor.h"
#include "host/zt_z2i_launch.h"

// ---------------------------------------------------------------------------
// Tiled-to-linear conversion
//
// Source planes are cut into 4 x 4 tiles stored row-major, Wp / 4 tiles per
// tile row: 16 bytes per tile for 8-bit NV12, 20 bytes (four rows of four
// 10-bit samples packed little-endian into 5 bytes) for P010. The chroma
// plane follows the luma plane and is tiled the same way.

namespace ztg2d {

// Where the chroma of a conversion goes: a tiled NV12 source feeds NV12
// (interleaved) or I420 (planar), a tiled P010 source P010 or I010; any
// other destination gets the luma plane only.
enum TiledChroma { kTiledChromaNone, kTiledChromaInterleaved, kTiledChromaPlanar };

__host__ __device__ inline TiledChroma tiledChromaLayout(ztg2dFormatTiled srcFormat, ztg2dFormat dstFormat) {
    const bool tenBit = srcFormat != ztg2dFormatTiledNV12;
    if (dstFormat == (tenBit ? ztg2dFormatP010LSB : ztg2dFormatNV12)) return kTiledChromaInterleaved;
    if (dstFormat == (tenBit ? ztg2dFormatI010 : ztg2dFormatI420)) return kTiledChromaPlanar;
    return kTiledChromaNone;
}

namespace {

__device__ inline uint32_t tileOf(uint32_t r, uint32_t c, uint32_t tilesPerRow) {
    return (r >> 2) * tilesPerRow + (c >> 2);
}

__device__ inline unsigned char readTiled8(const unsigned char* plane, uint32_t r, uint32_t c, uint32_t tilesPerRow) {
    return plane[16u * tileOf(r, c, tilesPerRow) + 4u * (r & 3u) + (c & 3u)];
}

__device__ inline unsigned short readTiled10(const unsigned char* plane, uint32_t r, uint32_t c,
                                             uint32_t tilesPerRow) {
    const uint32_t k = c & 3u;
    const uint32_t b = 20u * tileOf(r, c, tilesPerRow) + 5u * (r & 3u) + k;
    return static_cast<unsigned short>((static_cast<uint32_t>(plane[b]) >> (2u * k)) |
                                       ((static_cast<uint32_t>(plane[b + 1u]) << (8u - 2u * k)) & 0x3FCu));
}

template <bool TenBit>
__device__ inline auto readTiled(const unsigned char* plane, uint32_t r, uint32_t c, uint32_t tilesPerRow) {
    if constexpr (TenBit) {
        return readTiled10(plane, r, c, tilesPerRow);
    } else {
        return readTiled8(plane, r, c, tilesPerRow);
    }
}

// Converts luma sample (r, c) and, when `withChroma`, chroma sample (r, c)
// into a destination of pitch `pitch` samples whose luma plane holds
// `lumaSize` samples, the chroma laid out as `chroma` says.
template <bool TenBit>
__device__ inline void convertTiledSample(const unsigned char* src, uint32_t chromaStart, uint32_t tilesPerRow,
                                          void* dst, uint32_t pitch, uint32_t lumaSize, uint32_t r, uint32_t c,
                                          bool withChroma, TiledChroma chroma) {
    // Samples are stored through byte addresses: the caller's buffer need
    // not be aligned to the 16-bit sample.
    using Sample = decltype(readTiled<TenBit>(src, 0, 0, 0));
    unsigned char* out = static_cast<unsigned char*>(dst);
    const uint32_t at = r * pitch + c;
    storeUnaligned(out + sizeof(Sample) * at, readTiled<TenBit>(src, r, c, tilesPerRow));
    if (!withChroma || chroma == kTiledChromaNone) return;
    const auto v = readTiled<TenBit>(src + chromaStart, r, c, tilesPerRow);
    if (chroma == kTiledChromaInterleaved) {
        storeUnaligned(out + sizeof(Sample) * (lumaSize + at), v);
    } else {
        // U at even columns, V at odd ones; each plane has half the pitch.
        const uint32_t plane = (c & 1u) ? lumaSize + lumaSize / 4u : lumaSize;
        storeUnaligned(out + sizeof(Sample) * (plane + at / 2u), v);
    }
}

}  // namespace

__global__ void ConvertTiled2LinearKernel(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                          ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding,
                                          ztg2dFormat dstFormat, uint32_t width, uint32_t height) {
    const uint32_t t = blockIdx.x * blockDim.x + threadIdx.x;
    const uint32_t n = width * height;
    // Ahead of the early return: the same for every work item, so the block
    // loop takes the reciprocal once.
    const LaunchDivisor perRow = launchDivisor(width);
    if (t >= n) return;
    const RowColumn rc = rowColumn(t, perRow);
    const uint32_t r = rc.row;
    const uint32_t c = rc.col;
    const uint32_t wp = width + srcPaddingWidth;
    const uint32_t hp = height + srcPaddingHeight;
    const uint32_t pitch = width + dstPadding;
    const uint32_t lumaSize = pitch * height;
    const bool withChroma = t < n / 2u;
    const unsigned char* tiled = static_cast<const unsigned char*>(src);
    const TiledChroma chroma = tiledChromaLayout(srcFormat, dstFormat);
    if (srcFormat == ztg2dFormatTiledNV12) {
        convertTiledSample<false>(tiled, hp * wp, wp / 4u, dst, pitch, lumaSize, r, c, withChroma, chroma);
    } else {
        convertTiledSample<true>(tiled, (wp * 5u * hp) >> 2, wp / 4u, dst, pitch, lumaSize, r, c, withChroma,
                                 chroma);
    }
}

namespace {

// The tile rows a conversion reads from a tiled plane of `rows` sample rows
// starting `start` bytes into `src`: every tile the image reaches, the last
// tile row only up to `lastByte` (offset of the last byte addressed). Bytes
// inside those tiles that the image does not reach (columns past the image
// in its last tile column, rows past it in its last tile row) count as read.
int tiledPlaneRegions(uintptr_t src, uint64_t start, uint64_t rows, uint64_t w, uint64_t wp, bool tenBit,
                      uint64_t lastByte, const char* name, NamedRegion* out) {
    const uint64_t tileBytes = tenBit ? 20u : 16u, pitch = wp / 4u * tileBytes, tileRows = (rows + 3u) / 4u;
    const uint64_t lastRow = start + (tileRows - 1u) * pitch;
    out[0] = namedRegion(StridedRegion{src + start, pitch, (w + 3u) / 4u * tileBytes, tileRows - 1u}, "%s", name);
    out[1] = namedRegion(StridedRegion{src + lastRow, pitch, lastByte + 1u - lastRow, 1}, "%s", name);
    out[1].firstRow = tileRows - 1u;
    return 2;
}

}  // namespace

bool tiledOffsetsFit(uint32_t srcPaddingWidth, uint32_t srcPaddingHeight, ztg2dFormatTiled srcFormat,
                     uint32_t dstPadding, ztg2dFormat dstFormat, uint32_t width, uint32_t height, const void* src,
                     const void* dst, TiledRegions& regions) {
    constexpr uint64_t kLimit = uint64_t{1} << 32;
    regions.srcCount = 0;
    regions.dstCount = 0;
    const bool tenBit = srcFormat != ztg2dFormatTiledNV12;
    const uint64_t w = width, h = height;
    const uint64_t wp = w + srcPaddingWidth, hp = h + srcPaddingHeight, pitch = w + dstPadding;
    const uint64_t chromaProduct = tenBit ? wp * 5u * hp : hp * wp;  // formed in 32 bits by the kernel
    if (wp >= kLimit || hp >= kLimit || pitch >= kLimit || chromaProduct >= kLimit) return false;
    if (w == 0 || h == 0) return true;
    const TiledChroma chroma = tiledChromaLayout(srcFormat, dstFormat);
    const uint64_t chromaRows = chroma == kTiledChromaNone ? 0 : h / 2u;

    // The last sample of a plane has the largest offset (plus the byte after
    // it, for 10-bit samples).
    const auto lastTiledByte = [&](uint64_t rows) {
        const uint64_t r = rows - 1u, c = w - 1u, tile = (r / 4u) * (wp / 4u) + c / 4u;
        return tenBit ? 20u * tile + 5u * (r % 4u) + c % 4u + 1u : 16u * tile + 4u * (r % 4u) + c % 4u;
    };
    const uint64_t chromaStart = tenBit ? chromaProduct >> 2 : chromaProduct;
    const uint64_t lastLuma = lastTiledByte(h), lastChroma = chromaRows > 0 ? lastTiledByte(chromaRows) : 0;
    if (lastLuma >= kLimit || chromaStart + lastChroma >= kLimit) return false;

    const uint64_t lumaSize = pitch * h;
    const uint64_t lastChromaSample = chromaRows > 0 ? (chromaRows - 1u) * pitch + w - 1u : 0;
    const uint64_t lastDst = chromaRows == 0                      ? (h - 1u) * pitch + w - 1u
                             : chroma == kTiledChromaInterleaved ? lumaSize + lastChromaSample
                                                                 : lumaSize + lumaSize / 4u + lastChromaSample / 2u;
    if (lastDst >= kLimit) return false;

    const uintptr_t in = reinterpret_cast<uintptr_t>(src), out = reinterpret_cast<uintptr_t>(dst);
    regions.srcCount = tiledPlaneRegions(in, 0, h, w, wp, tenBit, lastLuma, "tiled conversion source luma tile",
                                         regions.src);
    if (chromaRows > 0)
        regions.srcCount += tiledPlaneRegions(in, chromaStart, chromaRows, w, wp, tenBit, chromaStart + lastChroma,
                                              "tiled conversion source chroma tile", regions.src + regions.srcCount);

    // Destination rows in bytes: samples of 1 or 2 bytes.
    const uint64_t sample = tenBit ? 2u : 1u;
    NamedRegion* o = regions.dst;
    int& n = regions.dstCount;
    o[n++] = namedRegion(StridedRegion{out, pitch * sample, w * sample, h}, "destination luma");
    if (chroma == kTiledChromaInterleaved) {
        o[n++] = namedRegion(StridedRegion{out + lumaSize * sample, pitch * sample, w * sample, chromaRows},
                             "destination chroma");
    } else if (chroma == kTiledChromaPlanar) {
        // Chroma row r of U starts at sample floor(r * pitch / 2), of V at
        // ceil(r * pitch / 2), from the start of its plane: even and odd rows
        // are each `pitch` samples apart.
        const uint64_t planeStart[2] = {lumaSize, lumaSize + lumaSize / 4u};
        const uint64_t oddShift[2] = {pitch / 2u, (pitch + 1u) / 2u};
        const char* const names[2] = {"destination U", "destination V"};
        for (int k = 0; k < 2; ++k)
            for (uint64_t parity = 0; parity < 2; ++parity) {
                const uint64_t first = planeStart[k] + parity * oddShift[k];
                o[n] = namedRegion(StridedRegion{out + first * sample, pitch * sample, w / 2u * sample,
                                                 (chromaRows + 1u - parity) / 2u},
                                   "%s", names[k]);
                o[n].firstRow = parity;
                o[n++].rowStep = 2;
            }
    }
    return true;
}

ztError_t launchConvertTiled2Linear(void* src, uint32_t srcPaddingWidth, uint32_t srcPaddingHeight,
                                    ztg2dFormatTiled srcFormat, void* dst, uint32_t dstPadding, ztg2dFormat dstFormat,
                                    uint32_t width, uint32_t height, ztStream_t stream) {
    return launchKernel<ConvertTiled2LinearKernel>(gridFor(width * height), blockFor(), 0, stream, src, srcPaddingWidth,
                                               srcPaddingHeight, srcFormat, dst, dstPadding, dstFormat, width,
                                               height);
}

}  // namespace ztg2d
