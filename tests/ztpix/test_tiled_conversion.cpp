// Conversion of tiled NV12 and packed 10-bit P010 images into linear ones
// through the exported functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plain_transform_test_util.h"
#include "zt_z2i_types.h"

namespace {

using zttest::GuardedBuffer;
using zttest::kGuard;

using TiledCall = ztError_t (*)(void*, uint32_t, uint32_t, ztg2dFormatTiled, void*, uint32_t, ztg2dFormat, uint32_t,
                                uint32_t, ztStream_t);

// Stores a plane of `rows` x `wp` samples (both multiples of 4) as 4 x 4
// tiles in row-major order, each tile row after row: 8-bit samples one byte
// each, 10-bit samples four to five bytes, the first sample in the lowest
// bits.
std::vector<unsigned char> tilePlane(const std::vector<uint16_t>& plane, int rows, int wp, bool tenBit) {
    // Each 4 x 4 tile becomes 16 bytes at 8 bits or 20 at 10 bits, since four 10-bit samples fill
    // 40 bits. A plane of 8 x 4 8-bit samples thus gives 32 bytes, the first 16 holding columns 0
    // to 3 of all four rows.
    std::vector<unsigned char> out;
    for (int tileRow = 0; tileRow < rows; tileRow += 4) {
        for (int tileCol = 0; tileCol < wp; tileCol += 4) {
            for (int y = tileRow; y < tileRow + 4; ++y) {
                // bits is also filled for 8-bit samples but is emitted only when tenBit is set.
                uint64_t bits = 0;
                for (int x = 0; x < 4; ++x) {
                    const uint16_t v = plane[static_cast<size_t>(y) * wp + tileCol + x];
                    if (!tenBit) out.push_back(static_cast<unsigned char>(v));
                    // Sample x takes bits 10x to 10x + 9, so samples 0x201, 0x0C0, 0x3FF, 0x3FF
                    // pack to 0xFFFFF30201.
                    bits |= static_cast<uint64_t>(v & 0x3FF) << (10 * x);
                }
                // Emits the 40 packed bits low byte first, so 0xFFFFF30201 becomes 01 02 F3 FF FF,
                // the tile row that AddressingExamples decodes.
                for (int b = 0; tenBit && b < 5; ++b) out.push_back(static_cast<unsigned char>(bits >> (8 * b)));
            }
        }
    }
    return out;
}

std::vector<uint16_t> pattern(size_t n, uint32_t seed, uint16_t mask) {
    std::vector<uint16_t> v(n);
    // A fixed hash of i + seed whose unsigned multiply wraps. The mask keeps each value within the
    // sample width, so tilePlane's byte cast or 0x3FF mask loses nothing and the expected bytes
    // match the tiled ones.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint16_t>(((i + seed) * 2654435761u >> 11) & mask);
    return v;
}

// width and height are the converted image. padWidth and padHeight are extra samples and rows that
// are stored and tiled in the source but never copied. dstPadding is the number of extra samples
// at the end of each destination row.
struct TiledCase {
    const char* what;
    ztg2dFormatTiled srcFormat;
    ztg2dFormat dstFormat;
    uint32_t width, height, padWidth, padHeight, dstPadding;
};

// Any tiled format other than NV12 counts as 10-bit, so the last table entry, ztg2dFormaTiledtMax,
// is built and checked as P010.
bool tenBitSource(ztg2dFormatTiled f) { return f != ztg2dFormatTiledNV12; }

// A tiled source image and the linear destination expected from it.
struct TiledImage {
    std::vector<unsigned char> tiled;
    std::vector<unsigned char> expected;  // destination bytes, guard value where nothing is written
};

TiledImage makeImage(const TiledCase& c) {
    const bool tenBit = tenBitSource(c.srcFormat);
    const int w = static_cast<int>(c.width), h = static_cast<int>(c.height);
    const int wp = w + static_cast<int>(c.padWidth), hp = h + static_cast<int>(c.padHeight);
    // Chroma has h / 2 rows rounded up to a whole tile row: h = 30 gives 15, stored as 16. Each
    // row holds wp samples of alternating U and V.
    const int chromaRows = (h / 2 + 3) / 4 * 4;
    const uint16_t mask = tenBit ? 0x3FF : 0xFF;
    // Distinct seeds make the luma and chroma planes differ, so reading the wrong plane changes
    // the output. Padding samples are patterned too, so copying them shows up.
    const std::vector<uint16_t> luma = pattern(static_cast<size_t>(wp) * hp, 1, mask);
    const std::vector<uint16_t> chroma = pattern(static_cast<size_t>(wp) * chromaRows, 77, mask);

    TiledImage img;
    img.tiled = tilePlane(luma, hp, wp, tenBit);
    const std::vector<unsigned char> tiledChroma = tilePlane(chroma, chromaRows, wp, tenBit);
    img.tiled.insert(img.tiled.end(), tiledChroma.begin(), tiledChroma.end());

    const size_t sampleBytes = tenBit ? 2 : 1;
    // Destination offsets count samples. For 40 wide with padding 4, pitch is 44 and lumaSize is
    // 44 x 36 = 1584.
    const size_t pitch = c.width + c.dstPadding, lumaSize = pitch * c.height;
    // Luma plus half as much chroma, all first set to kGuard, so padding columns and any plane the
    // format leaves out must keep that value.
    img.expected.assign((lumaSize + lumaSize / 2) * sampleBytes, kGuard);
    // Stores a sample at a sample index, as two bytes with the low byte first for 10-bit sources.
    const auto put = [&](size_t at, uint16_t v) {
        img.expected[at * sampleBytes] = static_cast<unsigned char>(v);
        if (tenBit) img.expected[at * sampleBytes + 1] = static_cast<unsigned char>(v >> 8);
    };
    for (int r = 0; r < h; ++r) {
        for (int col = 0; col < w; ++col) put(r * pitch + col, luma[static_cast<size_t>(r) * wp + col]);
    }
    // A destination counts as interleaved or planar only when it matches the source depth. Any
    // other pair, such as NV12 to P010LSB or P010 to I420, leaves both false, so only luma is
    // expected, at the source's sample width.
    const bool interleaved = c.dstFormat == (tenBit ? ztg2dFormatP010LSB : ztg2dFormatNV12);
    const bool planar = c.dstFormat == (tenBit ? ztg2dFormatI010 : ztg2dFormatI420);
    for (int r = 0; r < h / 2; ++r) {
        for (int col = 0; col < w; ++col) {
            const uint16_t v = chroma[static_cast<size_t>(r) * wp + col];
            if (interleaved) put(lumaSize + r * pitch + col, v);
            // Planar: a U plane then a V plane, sample (r x P + c) / 2 of
            // each (planes of pitch P / 2 when P is even).
            const size_t plane = lumaSize + (col % 2 == 0 ? 0 : lumaSize / 4);
            if (planar) put(plane + (r * pitch + col) / 2, v);
        }
    }
    return img;
}

TEST(TiledConversion, ConvertsEveryLayoutAndLeavesPaddingUntouched) {
    // The cases mix source padding, destination padding, odd destination pitches and destinations
    // that receive luma only.
    const TiledCase cases[] = {
        {"NV12 to NV12", ztg2dFormatTiledNV12, ztg2dFormatNV12, 8, 4, 0, 0, 0},
        {"NV12 to NV12 with destination padding", ztg2dFormatTiledNV12, ztg2dFormatNV12, 4, 4, 0, 0, 2},
        {"NV12 to I420, padded, two blocks", ztg2dFormatTiledNV12, ztg2dFormatI420, 40, 36, 8, 4, 4},
        {"P010 to P010 with source padding", ztg2dFormatTiledP010, ztg2dFormatP010LSB, 6, 4, 2, 0, 0},
        {"P010 to P010, padded, two blocks", ztg2dFormatTiledP010, ztg2dFormatP010LSB, 42, 30, 2, 2, 3},
        {"P010 to I010, two blocks", ztg2dFormatTiledP010, ztg2dFormatI010, 40, 36, 0, 0, 6},
        {"NV12 to I420, odd destination pitch", ztg2dFormatTiledNV12, ztg2dFormatI420, 6, 6, 2, 2, 1},
        {"P010 to I010, odd destination pitch", ztg2dFormatTiledP010, ztg2dFormatI010, 10, 4, 2, 0, 3},
        {"NV12 to format 0: luma only", ztg2dFormatTiledNV12, ztg2dFormatRGBA8888, 12, 8, 4, 0, 0},
        {"NV12 to a 10-bit format: luma only", ztg2dFormatTiledNV12, ztg2dFormatP010LSB, 12, 8, 0, 0, 2},
        {"P010 to I420: 16-bit luma only", ztg2dFormatTiledP010, ztg2dFormatI420, 12, 8, 0, 0, 2},
        {"tiled format 2 reads P010", ztg2dFormaTiledtMax, ztg2dFormatI010, 8, 8, 0, 0, 0},
    };
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    for (const TiledCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TiledImage img = makeImage(c);
        GuardedBuffer src(img.tiled.size());
        std::memcpy(src.data(), img.tiled.data(), img.tiled.size());

        GuardedBuffer dst(img.expected.size());
        ASSERT_EQ(ztSurfaceConvertFromTiled(src.data(), c.padWidth, c.padHeight, c.srcFormat, dst.data(),
                                            c.dstPadding, c.dstFormat, c.width, c.height, stream),
                  ztSuccess);
        // The synchronous form has finished by the time it returns: the destination already equals
        // the expected bytes and the guard report is empty.
        EXPECT_EQ(dst.contents(), img.expected);
        EXPECT_EQ(dst.guardHit(), "");

        // The asynchronous form is called with the stream held. The check callback expects the
        // destination still all guard bytes at that point, so the call only queues its work, and
        // afterwards the same result as the synchronous form is expected.
        GuardedBuffer dstAsync(img.expected.size());
        const std::vector<unsigned char> untouched(img.expected.size(), kGuard);
        const ztError_t status = zttest::callWhileStreamHeld(
            stream,
            [&] {
                return ztSurfaceConvertFromTiledAsync(src.data(), c.padWidth, c.padHeight, c.srcFormat,
                                                      dstAsync.data(), c.dstPadding, c.dstFormat, c.width, c.height,
                                                      stream);
            },
            [&] { EXPECT_EQ(dstAsync.contents(), untouched); });
        EXPECT_EQ(status, ztSuccess);
        EXPECT_EQ(dstAsync.contents(), img.expected);
        EXPECT_EQ(dstAsync.guardHit(), "");
    }
    ztStreamDestroy(stream);
}

TEST(TiledConversion, AddressingExamples) {
    // NV12, 8 x 4 (32 tiled bytes of luma, then a tile row of chroma): luma
    // row 1, column 5 comes from tiled byte 21.
    {
        // The source is 64 bytes: two luma tiles, then chroma rounded up from 2 rows to one 4-row
        // tile row of 8 samples. The destination is 32 luma plus 16 chroma bytes.
        GuardedBuffer src(64), dst(48);
        for (int i = 0; i < 64; ++i) src.data()[i] = static_cast<unsigned char>(i);
        ASSERT_EQ(ztSurfaceConvertFromTiled(src.data(), 0, 0, ztg2dFormatTiledNV12, dst.data(), 0, ztg2dFormatNV12, 8,
                                            4, nullptr),
                  ztSuccess);
        // Each source byte equals its offset. Column 5 lies in the second tile (bytes 16 to 31),
        // at row 1 and column 1 inside it, giving 16 + 1 x 4 + 1 = 21.
        EXPECT_EQ(dst.data()[1 * 8 + 5], 21);
    }
    // NV12 to I420, 4 x 4: chroma rows U0 V0 U1 V1 / U2 V2 U3 V3 land at
    // bytes 16, 20, 17, 21 / 18, 22, 19, 23.
    {
        GuardedBuffer src(32), dst(24);
        // Only bytes 16 to 23 are set: bytes 16 to 19 are chroma row 0 and bytes 20 to 23 are
        // chroma row 1 of the single chroma tile.
        for (int i = 0; i < 8; ++i) src.data()[16 + i] = static_cast<unsigned char>(100 + i);
        ASSERT_EQ(ztSurfaceConvertFromTiled(src.data(), 0, 0, ztg2dFormatTiledNV12, dst.data(), 0, ztg2dFormatI420, 4,
                                            4, nullptr),
                  ztSuccess);
        const int at[8] = {16, 20, 17, 21, 18, 22, 19, 23};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.data()[at[i]], 100 + i) << "chroma sample " << i;
    }
    // P010: tile row bytes 01 02 F3 FF FF hold 0x201, 0x0C0, 0x3FF, 0x3FF
    // (bits of a neighbouring sample never leak into a value).
    {
        // padHeight 2 gives one 4 x 4 luma tile (20 bytes) over a 4 x 2 image, and one chroma tile
        // makes the source 40 bytes. The destination is 8 x 2 luma plus 4 x 2 chroma bytes, 24 in
        // all.
        GuardedBuffer src(40), dst(24);
        const unsigned char row[5] = {0x01, 0x02, 0xF3, 0xFF, 0xFF};
        std::memcpy(src.data(), row, 5);
        ASSERT_EQ(ztSurfaceConvertFromTiled(src.data(), 0, 2, ztg2dFormatTiledP010, dst.data(), 0,
                                            ztg2dFormatP010LSB, 4, 2, nullptr),
                  ztSuccess);
        // Read low byte first, the five bytes form 0xFFFFF30201, and sample k is bits 10k to 10k +
        // 9, e.g. (0x30201 >> 10) & 0x3FF = 0x0C0.
        const uint16_t* out = dst.as<uint16_t>();
        EXPECT_EQ(out[0], 0x201);
        EXPECT_EQ(out[1], 0x0C0);
        EXPECT_EQ(out[2], 0x3FF);
        EXPECT_EQ(out[3], 0x3FF);
    }
}

TEST(TiledConversion, EmptyImageWritesNothingAndTheSynchronousFormWaitsForItsStreamOnly) {
    ztStream_t stream, other;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    ASSERT_EQ(ztStreamCreate(&other), ztSuccess);
    const uint32_t sizes[][2] = {{0, 4}, {4, 0}, {0, 0}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
        GuardedBuffer src(64), dst(64);
        zttest::SlowMarker marker;
        // A slow host function is queued on the target stream. marker.done being true after the
        // call shows that even a zero-size conversion waits for its own stream.
        ASSERT_EQ(ztLaunchHostFunc(stream, &zttest::SlowMarker::fn, &marker), ztSuccess);
        // Held work on another stream does not hold the call.
        const ztError_t status = zttest::callWhileStreamHeld(other, [&] {
            return ztSurfaceConvertFromTiled(src.data(), 0, 0, ztg2dFormatTiledNV12, dst.data(), 0, ztg2dFormatNV12,
                                             size[0], size[1], stream);
        });
        EXPECT_EQ(status, ztSuccess);
        EXPECT_TRUE(marker.done);
        // A zero width or height writes no byte.
        EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
        EXPECT_EQ(dst.guardHit(), "");
    }
    ztStreamDestroy(other);
    ztStreamDestroy(stream);
}

TEST(TiledConversion, InvalidArgumentsAreRefusedWithoutQueueingOrWaiting) {
    struct Case {
        const char* what;
        bool nullSrc, nullDst;
        ztg2dFormatTiled srcFormat;
        uint32_t width, height, padWidth, dstPadding;
    };
    // Width 7 is padded to 8 and the odd height is tested alone, so each oddness is refused in its
    // own right. Source padding 0xFFFFFFFC + 8 wraps to 4 and destination padding 0xFFFFFFFF + 8
    // wraps to 7, sizes that pass elsewhere.
    const Case cases[] = {
        {"null source", true, false, ztg2dFormatTiledNV12, 8, 4, 0, 0},
        {"null destination", false, true, ztg2dFormatTiledP010, 8, 4, 0, 0},
        {"odd width", false, false, ztg2dFormatTiledNV12, 7, 4, 1, 0},
        {"odd height", false, false, ztg2dFormatTiledNV12, 8, 5, 0, 0},
        {"padded width not a multiple of 4", false, false, ztg2dFormatTiledNV12, 6, 4, 0, 0},
        {"padded width not a multiple of 4 (P010)", false, false, ztg2dFormatTiledP010, 8, 4, 2, 0},
        {"source padding wraps 32 bits", false, false, ztg2dFormatTiledNV12, 8, 4, 0xFFFFFFFCu, 0},
        {"destination padding wraps 32 bits", false, false, ztg2dFormatTiledNV12, 8, 4, 0, 0xFFFFFFFFu},
        {"destination offsets past 2^32", false, false, ztg2dFormatTiledNV12, 65536, 4, 0, 1u << 30},
        {"P010 chroma start past 2^32", false, false, ztg2dFormatTiledP010, 32768, 32768, 0, 0},
    };
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    for (const Case& c : cases) {
        // Each case runs through both entry points, which must refuse the same arguments.
        for (TiledCall call : {&ztSurfaceConvertFromTiled, &ztSurfaceConvertFromTiledAsync}) {
            SCOPED_TRACE(std::string(c.what) + (call == &ztSurfaceConvertFromTiled ? "" : " (Async)"));
            GuardedBuffer src(256), dst(256);
            // The call is made while the stream is held, so a refusal must come back without
            // queueing onto or waiting for that stream. The destination must stay all guard bytes.
            const ztError_t status = zttest::callWhileStreamHeld(stream, [&] {
                return call(c.nullSrc ? nullptr : src.data(), c.padWidth, 0, c.srcFormat,
                            c.nullDst ? nullptr : dst.data(), c.dstPadding, ztg2dFormatNV12, c.width, c.height,
                            stream);
            });
            EXPECT_EQ(status, ztErrorInvalidValue);
            EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
            EXPECT_EQ(dst.guardHit(), "");
        }
    }
    ztStreamDestroy(stream);
}

// Work items would read tiles that others overwrite: a destination sharing
// a byte with the source, in place included, is refused; the warn line
// names the source tile row and the destination row that meet. Without padding
// and with heights that are multiples of 8 (4 with luma only) the
// conversion addresses every byte tiledBytes counts, so the placements
// overlap by exactly one byte or touch.
TEST(TiledConversion, OverlappingBuffersAreRefusedAndAdjacentOnesConverted) {
    struct Case {
        const char* what;
        ztg2dFormatTiled srcFormat;
        ztg2dFormat dstFormat;
        uint32_t width, height;
        const char* srcLast;  // the last tile row read
        const char* dstLast;  // the last row written
    };
    const Case cases[] = {
        {"NV12 to NV12", ztg2dFormatTiledNV12, ztg2dFormatNV12, 8, 8, "chroma tile row 0", "chroma row 3"},
        {"NV12 to I420", ztg2dFormatTiledNV12, ztg2dFormatI420, 12, 8, "chroma tile row 0", "V row 3"},
        {"NV12 to format 0: luma only", ztg2dFormatTiledNV12, ztg2dFormatRGBA8888, 8, 4, "luma tile row 0",
         "luma row 3"},
        {"P010 to I010", ztg2dFormatTiledP010, ztg2dFormatI010, 8, 8, "chroma tile row 0", "V row 3"},
        {"P010 to P010", ztg2dFormatTiledP010, ztg2dFormatP010LSB, 4, 8, "chroma tile row 0", "chroma row 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint64_t srcBytes = 0, dstBytes = 0;
        // tiledBytes gives the tiled source size and the linear destination size for this unpadded
        // image. Its 10-bit flag follows the same rule as tenBitSource.
        zttest::tiledBytes(c.height, c.width, c.height, c.width, c.srcFormat != ztg2dFormatTiledNV12, c.dstFormat,
                           srcBytes, dstBytes);
        const std::string in = "tiled conversion source ", out = "destination ";
        // The warn line must name the first and last source tile rows and the first and last
        // destination rows, prefixed as the conversion words them.
        const zttest::OverlapRows rows{in + "luma tile row 0", in + c.srcLast, out + "luma row 0", out + c.dstLast};
        zttest::expectOverlapRefused(rows, srcBytes, dstBytes, 1, ztErrorInvalidValue, [&](void* src, void* dst) {
            // Runs the synchronous conversion with no padding and a null stream on whatever
            // placement of the two buffers the helper passes in.
            return ztSurfaceConvertFromTiled(src, 0, 0, c.srcFormat, dst, 0, c.dstFormat, c.width, c.height, nullptr);
        });
    }
}

}  // namespace
