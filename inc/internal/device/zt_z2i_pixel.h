// Device pixel model shared by the generic kernels: one description per pixel
// format (where every sample lives and how its bits are laid out), the reader
// that turns any pixel into a 16-bit-per-channel colour, and the writers
// that store such colours back (one pixel, or one chroma block). The blend
// lives in device/zt_z2i_blend.h, the block mapping in device/zt_z2i_block.h.
//
// Formats are data: the reader and the writers switch on a handful of sample
// kinds, never on the 52 format values.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"
#include "device/zt_z2i_unaligned.h"

namespace ztg2d {
namespace pixel {

// How the samples of a format are stored and what they mean.
enum class Kind : uint8_t {
    Packed,    // every channel of a pixel in one 16- or 32-bit element (bit fields)
    Bytes,     // one byte per R, G, B channel (3-byte pixels, 8-bit planar RGB)
    Words,     // one 16-bit sample per R, G, B channel, value in the low `depth` bits
    Grey8,     // one luma byte, no range conversion on reading
    Grey10,    // one 16-bit luma sample, value in the low 10 bits
    Yuv8,      // 8-bit Y, U, V samples
    Yuv16As8,  // 16-bit Y, U, V samples that enter the 8-bit conversion as (s >> depth) & 0xFF
    YuvDeep,   // 10- or 12-bit Y, U, V samples in 16-bit elements
};

// Chroma block of a format: the pixels that share one chroma sample.
enum class Layout : uint8_t { Pixel, C420, C422, C440, C411, C410 };

// One bit field of a packed element; bits == 0 marks an absent field.
struct Field {
    uint8_t shift;
    uint8_t bits;
};

// Where one sample of pixel (x, y) lives. For units of 1, 2 and 4 bytes its
// index, in units from the base of `plane`, is
//     i = (y >> ys) * pitch + (((x >> xs) << xp)),  pitch = stride >> shift,
// rounded down to even when `pair` is set, plus `off`, in unsigned 32-bit
// arithmetic. A 3-byte unit is a whole pixel (RGB888, BGR888) and is found
// in bytes: row y at y * stride, pixel x at 3 * x into it, whatever the
// stride. A byte sample sits `byte` bytes into its unit.
struct Sample {
    uint8_t plane;
    uint8_t unit;   // 1, 2, 3 or 4 bytes
    uint8_t shift;  // log2 of a unit of 1, 2 or 4 bytes
    uint8_t xs;
    uint8_t ys;
    uint8_t xp;
    uint8_t pair;
    uint8_t off;
    uint8_t byte;
};

struct FormatDesc {
    Kind kind;
    Layout layout;
    bool writable;   // a generic writer exists for the format
    uint8_t depth;   // Words, Grey10, YuvDeep: significant bits; Yuv16As8: reduction shift
    Field field[4];  // Packed: R, G, B, A
    uint32_t ones;   // Packed: X bits, stored as ones
    Sample comp[3];  // R, G, B, or Y, U, V
};

constexpr int kFormatCount = 52;

namespace table {

constexpr Sample sample(uint8_t plane, uint8_t unit, uint8_t xs, uint8_t ys, uint8_t xp, uint8_t pair, uint8_t off,
                        uint8_t byte) {
    return Sample{plane, unit, uint8_t(unit == 4 ? 2 : unit == 2 ? 1 : 0), xs, ys, xp, pair, off, byte};
}
constexpr Sample at(uint8_t plane, uint8_t unit = 1, uint8_t xs = 0, uint8_t ys = 0) {
    return sample(plane, unit, xs, ys, 0, 0, 0, 0);
}
// Interleaved chroma pair: column rounded down to even, `off` selects U or V.
constexpr Sample inter(uint8_t unit, uint8_t ys, uint8_t off) { return sample(1, unit, 1, ys, 1, 0, off, 0); }
// Pair found by rounding the whole index down to even (NV16/NV61, packed 4:2:2).
constexpr Sample paired(uint8_t plane, uint8_t unit, uint8_t off, uint8_t byte) {
    return sample(plane, unit, 0, 0, 0, 1, off, byte);
}
constexpr Sample byteOf(uint8_t unit, uint8_t byte) { return sample(0, unit, 0, 0, 0, 0, 0, byte); }

constexpr FormatDesc packed(uint8_t unit, Field r, Field g, Field b, Field a, uint32_t ones = 0) {
    return FormatDesc{Kind::Packed, Layout::Pixel, true, 0, {r, g, b, a}, ones, {at(0, unit), at(0, unit), at(0, unit)}};
}
constexpr FormatDesc rgb(Kind kind, uint8_t depth, Sample r, Sample g, Sample b) {
    return FormatDesc{kind, Layout::Pixel, true, depth, {}, 0, {r, g, b}};
}
constexpr FormatDesc yuv(Kind kind, Layout layout, uint8_t depth, Sample y, Sample u, Sample v, bool writable = true) {
    return FormatDesc{kind, layout, writable, depth, {}, 0, {y, u, v}};
}
constexpr FormatDesc grey(Kind kind, uint8_t unit) {
    return FormatDesc{kind, Layout::Pixel, true, uint8_t(kind == Kind::Grey10 ? 10 : 8), {}, 0, {at(0, unit), {}, {}}};
}

constexpr Field F(uint8_t shift, uint8_t bits) { return Field{shift, bits}; }
constexpr Field kNoAlpha{0, 0};

using K = Kind;
using L = Layout;

// Indexed by the format value. Kernels index it at run time: it is in device
// constant memory as well.
__constant__ inline constexpr FormatDesc kFormats[kFormatCount] = {
    /* 0 RGBA8888    */ packed(4, F(0, 8), F(8, 8), F(16, 8), F(24, 8)),
    /* 1 R5G5B5A1    */ packed(2, F(0, 5), F(5, 5), F(10, 5), F(15, 1)),
    /* 2 RGBA4444    */ packed(2, F(0, 4), F(4, 4), F(8, 4), F(12, 4)),
    /* 3 BGR565      */ packed(2, F(11, 5), F(5, 6), F(0, 5), kNoAlpha),
    /* 4 BGRA8888    */ packed(4, F(16, 8), F(8, 8), F(0, 8), F(24, 8)),
    /* 5 BGRX8888    */ packed(4, F(16, 8), F(8, 8), F(0, 8), kNoAlpha, 0xFF000000u),
    /* 6 B10G10R10A2 */ packed(4, F(20, 10), F(10, 10), F(0, 10), F(30, 2)),
    /* 7 B5G5R5A1    */ packed(2, F(10, 5), F(5, 5), F(0, 5), F(15, 1)),
    /* 8 B5G5R5X1    */ packed(2, F(10, 5), F(5, 5), F(0, 5), kNoAlpha, 0x8000u),
    /* 9 BGRA4444    */ packed(2, F(8, 4), F(4, 4), F(0, 4), F(12, 4)),
    /* 10 BGRX4444   */ packed(2, F(8, 4), F(4, 4), F(0, 4), kNoAlpha, 0xF000u),
    /* 11 RGB565     */ packed(2, F(0, 5), F(5, 6), F(11, 5), kNoAlpha),
    /* 12 ABGR8888   */ packed(4, F(24, 8), F(16, 8), F(8, 8), F(0, 8)),
    /* 13 A1B5G5R5   */ packed(2, F(11, 5), F(6, 5), F(1, 5), F(0, 1)),
    /* 14 ABGR4444   */ packed(2, F(12, 4), F(8, 4), F(4, 4), F(0, 4)),
    /* 15 ARGB8888   */ packed(4, F(8, 8), F(16, 8), F(24, 8), F(0, 8)),
    /* 16 A1R5G5B5   */ packed(2, F(1, 5), F(6, 5), F(11, 5), F(0, 1)),
    /* 17 ARGB4444   */ packed(2, F(4, 4), F(8, 4), F(12, 4), F(0, 4)),
    /* 18 RGB888     */ rgb(K::Bytes, 8, byteOf(3, 0), byteOf(3, 1), byteOf(3, 2)),
    /* 19 BGR888     */ rgb(K::Bytes, 8, byteOf(3, 2), byteOf(3, 1), byteOf(3, 0)),
    /* 20 BGR888P    */ rgb(K::Bytes, 8, at(2), at(1), at(0)),
    /* 21 RGB888P    */ rgb(K::Bytes, 8, at(0), at(1), at(2)),
    /* 22 RGBP10     */ rgb(K::Words, 10, at(0, 2), at(1, 2), at(2, 2)),
    /* 23 RGBP12     */ rgb(K::Words, 12, at(0, 2), at(1, 2), at(2, 2)),
    /* 24 YUV444P    */ yuv(K::Yuv8, L::Pixel, 8, at(0), at(1), at(2)),
    /* 25 YUV411P    */ yuv(K::Yuv8, L::C411, 8, at(0), at(1, 1, 2, 0), at(2, 1, 2, 0)),
    /* 26 YUV410P    */ yuv(K::Yuv8, L::C410, 8, at(0), at(1, 1, 2, 2), at(2, 1, 2, 2)),
    /* 27 YUV410VP   */ yuv(K::Yuv8, L::C410, 8, at(0), at(2, 1, 2, 2), at(1, 1, 2, 2)),
    /* 28 YUV400     */ grey(K::Grey8, 1),
    /* 29 YUV16      */ yuv(K::Yuv8, L::C440, 8, at(0), at(1, 1, 0, 1), at(2, 1, 0, 1)),
    /* 30 YVU16      */ yuv(K::Yuv8, L::C440, 8, at(0), at(2, 1, 0, 1), at(1, 1, 0, 1)),
    /* 31 YU16       */ yuv(K::Yuv8, L::C422, 8, at(0), at(1, 1, 1, 0), at(2, 1, 1, 0)),
    /* 32 YV16       */ yuv(K::Yuv8, L::C422, 8, at(0), at(2, 1, 1, 0), at(1, 1, 1, 0)),
    /* 33 YUYV       */ yuv(K::Yuv8, L::C422, 8, byteOf(2, 0), paired(0, 2, 0, 1), paired(0, 2, 1, 1)),
    /* 34 UYVY       */ yuv(K::Yuv8, L::C422, 8, byteOf(2, 1), paired(0, 2, 0, 0), paired(0, 2, 1, 0)),
    /* 35 YV12       */ yuv(K::Yuv8, L::C420, 8, at(0), at(2, 1, 1, 1), at(1, 1, 1, 1)),
    /* 36 I420       */ yuv(K::Yuv8, L::C420, 8, at(0), at(1, 1, 1, 1), at(2, 1, 1, 1)),
    /* 37 NV12       */ yuv(K::Yuv8, L::C420, 8, at(0), inter(1, 1, 0), inter(1, 1, 1)),
    /* 38 NV21       */ yuv(K::Yuv8, L::C420, 8, at(0), inter(1, 1, 1), inter(1, 1, 0)),
    /* 39 NV16       */ yuv(K::Yuv8, L::C422, 8, at(0), paired(1, 1, 0, 0), paired(1, 1, 1, 0)),
    /* 40 NV61       */ yuv(K::Yuv8, L::C422, 8, at(0), paired(1, 1, 1, 0), paired(1, 1, 0, 0)),
    /* 41 P010MSB    */ yuv(K::Yuv16As8, L::C420, 8, at(0, 2), inter(2, 1, 0), inter(2, 1, 1)),
    /* 42 P010LSB    */ yuv(K::Yuv16As8, L::C420, 2, at(0, 2), inter(2, 1, 0), inter(2, 1, 1)),
    /* 43 I010       */ yuv(K::Yuv16As8, L::C420, 2, at(0, 2), at(1, 2, 1, 1), at(2, 2, 1, 1)),
    /* 44 YUV444P10  */ yuv(K::YuvDeep, L::Pixel, 10, at(0, 2), at(1, 2), at(2, 2)),
    /* 45 YUV422P10  */ yuv(K::YuvDeep, L::C422, 10, at(0, 2), at(1, 2, 1, 0), at(2, 2, 1, 0)),
    /* 46 YUV444P12  */ yuv(K::YuvDeep, L::Pixel, 12, at(0, 2), at(1, 2), at(2, 2)),
    /* 47 NV12P12    */ yuv(K::YuvDeep, L::C420, 12, at(0, 2), inter(2, 1, 0), inter(2, 1, 1), false),
    /* 48 YUV420P12  */ yuv(K::YuvDeep, L::C420, 12, at(0, 2), at(1, 2, 1, 1), at(2, 2, 1, 1), false),
    /* 49 YUV422P12  */ yuv(K::YuvDeep, L::C422, 12, at(0, 2), at(1, 2, 1, 0), at(2, 2, 1, 0), false),
    /* 50 GRAY8      */ grey(K::Grey8, 1),
    /* 51 GRAY10     */ grey(K::Grey10, 2),
};

}  // namespace table

// The description of a format value, or null outside 0 to 51.
__device__ __host__ __forceinline__ const FormatDesc* formatDesc(int format) {
    return static_cast<unsigned>(format) < static_cast<unsigned>(kFormatCount) ? &table::kFormats[format] : nullptr;
}

// Formats whose samples are deeper than 8 bits and that the generic
// operations of the base class refuse (planar 10/12-bit RGB and the 10/12-bit
// YUV formats).
constexpr bool isDeep(const FormatDesc& d) { return d.kind == Kind::Words || d.kind == Kind::YuvDeep; }

__device__ __host__ inline bool isDeepFormat(int format) {
    const FormatDesc* d = formatDesc(format);
    return d && isDeep(*d);
}

// ---------------------------------------------------------------------------
// Addressing

// Index of the unit of a sample of 1, 2 or 4 bytes (see Sample).
__device__ __forceinline__ uint32_t sampleIndex(const Sample& s, int32_t stride, uint32_t x, uint32_t y) {
    const int32_t pitch = stride >> s.shift;
    uint32_t i = (y >> s.ys) * static_cast<uint32_t>(pitch) + ((x >> s.xs) << s.xp);
    if (s.pair) i &= ~1u;
    return i + s.off;
}

// Bytes from the base of its plane to the unit of a sample. Rows of 3-byte
// pixels are `stride` bytes apart also when the stride is not a multiple of
// 3 (a row padded to 4 bytes, say), as the rows of every other format are.
__device__ __forceinline__ size_t unitOffset(const Sample& s, int32_t stride, uint32_t x, uint32_t y) {
    if (s.unit == 3) return static_cast<size_t>(y) * static_cast<uint32_t>(stride) + 3u * static_cast<size_t>(x);
    return static_cast<size_t>(sampleIndex(s, stride, x, y)) * s.unit;
}

__device__ __forceinline__ unsigned char* sampleAddress(const channelDescription_st& cd, const Sample& s, uint32_t x, uint32_t y) {
    return static_cast<unsigned char*>(cd.buffer[s.plane]) + unitOffset(s, cd.stride[s.plane], x, y) + s.byte;
}

__device__ __forceinline__ uint32_t loadByte(const channelDescription_st& cd, const Sample& s, uint32_t x, uint32_t y) {
    return *sampleAddress(cd, s, x, y);
}
__device__ __forceinline__ uint32_t loadWord(const channelDescription_st& cd, const Sample& s, uint32_t x, uint32_t y) {
    return loadUnaligned<uint16_t>(sampleAddress(cd, s, x, y));
}
__device__ __forceinline__ void storeByte(const channelDescription_st& cd, const Sample& s, uint32_t x, uint32_t y, uint32_t v) {
    *sampleAddress(cd, s, x, y) = static_cast<unsigned char>(v);
}
__device__ __forceinline__ void storeWord(const channelDescription_st& cd, const Sample& s, uint32_t x, uint32_t y, uint32_t v) {
    storeUnaligned(sampleAddress(cd, s, x, y), static_cast<uint16_t>(v));
}

// What the addressing above needs of a plane of format d, in bytes: its base
// address a multiple of the element the reader and writers load and store
// whole (a packed element or a 16-bit sample; single bytes for the 8-bit
// kinds), and its stride a multiple of that element, and of two units where
// a sample's index is rounded down to even (packed 4:2:2, NV16/NV61), so
// that both samples of a pair lie in the row that owns them. An interleaved
// pair of byte samples (NV12/NV21 chroma) needs an even stride as well: the
// specialised kernels load the pair as one 16-bit element at stride / 2,
// which must be the row the other paths address.
struct PlaneGrain {
    uint32_t address, stride;
};

constexpr bool loadsWholeUnits(Kind k) { return k != Kind::Bytes && k != Kind::Grey8 && k != Kind::Yuv8; }

constexpr PlaneGrain planeGrain(const FormatDesc& d, int plane) {
    PlaneGrain g{1, 1};
    for (const Sample& s : d.comp) {
        if (s.unit == 0 || s.plane != plane) continue;
        const uint32_t element = loadsWholeUnits(d.kind) ? s.unit : 1u;
        const bool bytePair = s.xp != 0 && s.unit == 1;
        const uint32_t step = s.pair || bytePair ? 2u * s.unit : element;
        if (element > g.address) g.address = element;
        if (step > g.stride) g.stride = step;
    }
    return g;
}

// ---------------------------------------------------------------------------
// Colours

__device__ __forceinline__ ztg2dColor64_st makeRGBA16(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    ztg2dColor64_st c;
    c.rgba.R = static_cast<uint16_t>(r);
    c.rgba.G = static_cast<uint16_t>(g);
    c.rgba.B = static_cast<uint16_t>(b);
    c.rgba.A = static_cast<uint16_t>(a);
    return c;
}

__device__ __forceinline__ int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Alpha fields of b >= 2 bits convert as v * 65535 / (2^b - 1) when read and
// as floor(A16 * (2^b - 1) / 65535) when written, in single precision. For
// the depths in use (2, 4, 8) 2^b - 1 divides 65535, and both reduce exactly
// to an integer product and an integer quotient by 65535 / (2^b - 1): a
// product below 2^24 is exact in single precision, and a quotient that is
// not whole lies at least 1 / 21845 away from the next integer, far beyond
// the rounding error of a value below 256.
__device__ __forceinline__ uint32_t alphaUnit(uint32_t bits) {
    switch (bits) {
        case 2: return 21845;
        case 4: return 4369;
        case 8: return 257;
        default: return 65535u / ((1u << bits) - 1u);
    }
}

__device__ __forceinline__ uint32_t alphaTo16(uint32_t v, uint32_t bits) {
    if (bits == 0) return 0xFFFF;
    if (bits == 1) return v ? 0xFFFF : 0;
    return v * alphaUnit(bits);
}

// a is a 16-bit value. The quotients by 21845, 4369 and 257 are taken as a
// 32-bit product and a shift, which equal them for every a below 65536: no
// division instruction, whatever the compiler thinks of the path.
__device__ __forceinline__ uint32_t alphaFrom16(uint32_t a, uint32_t bits) {
    if (bits == 1) return a != 0;
    switch (bits) {
        case 2: return (a * 0xC001u) >> 30;
        case 4: return (a * 0xF001u) >> 28;
        case 8: return (a * 0xFF01u) >> 24;
        default: return a / alphaUnit(bits);
    }
}

// BT.601, 8-bit samples to 8-bit R, G, B in fixed point.
__device__ inline ztg2dColor64_st yuv8ToRGBA16(int Y, int U, int V, ztg2dColorStd_enum colorStd) {
    const int u = U - 128;
    const int v = V - 128;
    int r, g, b;
    if (colorStd == ztg2dColorStdBT601FullRange) {
        r = Y + ((22971 * v) >> 14);
        g = Y - ((23401 * v + 11277 * u) >> 15);
        b = Y + ((29033 * u) >> 14);
    } else {
        const int c = static_cast<int>((static_cast<uint32_t>(Y) * 4882229u) >> 16) - 1160;
        r = (c + 102 * v) >> 6;
        g = (c - 25 * u - 52 * v) >> 6;
        b = (c + 128 * u) >> 6;
    }
    return makeRGBA16(clampInt(r, 0, 255) << 8, clampInt(g, 0, 255) << 8, clampInt(b, 0, 255) << 8, 0xFFFF);
}

// BT.601 limited range, 10- or 12-bit samples, in double precision. Results
// are clamped to the depth's range before they are left-aligned.
__device__ inline ztg2dColor64_st yuvDeepToRGBA16(int Y, int U, int V, int depth) {
    const bool ten = depth == 10;
    const int oY = ten ? 64 : 256;
    const int oC = ten ? 512 : 2048;
    const int maxV = ten ? 1023 : 4095;
    const double yy = static_cast<double>(Y - oY) * 1.164;
    const double u = static_cast<double>(U - oC);
    const double v = static_cast<double>(V - oC);
    double ch[3] = {yy + 1.596 * v, (yy - 0.392 * u) - 0.812 * v, yy + 2.016 * u};
    uint32_t out[3];
    for (int i = 0; i < 3; ++i) {
        const double r = ten ? round(ch[i]) : ceil(ch[i]);
        const double c = r < 0.0 ? 0.0 : (r > maxV ? maxV : r);
        out[i] = static_cast<uint32_t>(c) << (16 - depth);
    }
    return makeRGBA16(out[0], out[1], out[2], 0xFFFF);
}

// Stored width in bits of component k (R, G, B, A; Y, U, V; grey value) as
// the samplers filter it.
__device__ __forceinline__ uint32_t componentBits(const FormatDesc& d, int k) {
    switch (d.kind) {
        case Kind::Packed: return d.field[k].bits;
        case Kind::Grey10: return 10;
        default: return 8;
    }
}

// The one decoder of stored pixels. Stored components of pixel (x, y): R, G,
// B, A of packed formats, R, G, B of byte and word formats, the value of grey
// formats, Y, U, V of YUV formats. The 16-bit samples of P010MSB, P010LSB and
// I010 are reduced to 8 bits unless `wholeSamples` is set.
__device__ __forceinline__ void fetchComponents(const channelDescription_st& cd, const FormatDesc& d, uint32_t x,
                                                uint32_t y, bool wholeSamples, uint32_t c[4]) {
    c[3] = 0;
    switch (d.kind) {
        case Kind::Packed: {
            const uint32_t e = d.comp[0].unit == 4 ? loadUnaligned<uint32_t>(sampleAddress(cd, d.comp[0], x, y))
                                                   : loadWord(cd, d.comp[0], x, y);
            for (int k = 0; k < 4; ++k) c[k] = (e >> d.field[k].shift) & ((1u << d.field[k].bits) - 1u);
            break;
        }
        case Kind::Bytes:
        case Kind::Yuv8:
            for (int k = 0; k < 3; ++k) c[k] = loadByte(cd, d.comp[k], x, y);
            break;
        case Kind::Grey8: c[0] = loadByte(cd, d.comp[0], x, y); break;
        case Kind::Grey10: c[0] = loadWord(cd, d.comp[0], x, y) & 0x3FFu; break;
        case Kind::Yuv16As8:
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = loadWord(cd, d.comp[k], x, y);
                c[k] = wholeSamples ? v : (v >> d.depth) & 0xFFu;
            }
            break;
        case Kind::Words:
        case Kind::YuvDeep:
            for (int k = 0; k < 3; ++k) c[k] = loadWord(cd, d.comp[k], x, y);
            break;
        default: c[0] = c[1] = c[2] = 0; break;
    }
}

// Components to RGBA16 as a stored pixel converts (YUV 4:2:0 16-bit samples
// as 8-bit Y, U, V): colour fields left-aligned, alpha scaled to 16 bits,
// opaque without alpha.
__device__ __forceinline__ ztg2dColor64_st componentsToRGBA16(const FormatDesc& d, const uint32_t c[4],
                                                              ztg2dColorStd_enum colorStd) {
    switch (d.kind) {
        case Kind::Packed:
            return makeRGBA16((c[0] << (16u - d.field[0].bits)) & 0xFFFFu, (c[1] << (16u - d.field[1].bits)) & 0xFFFFu,
                              (c[2] << (16u - d.field[2].bits)) & 0xFFFFu, alphaTo16(c[3], d.field[3].bits));
        case Kind::Bytes: return makeRGBA16(c[0] << 8, c[1] << 8, c[2] << 8, 0xFFFF);
        case Kind::Words:
            return makeRGBA16((c[0] << (16u - d.depth)) & 0xFFFFu, (c[1] << (16u - d.depth)) & 0xFFFFu,
                              (c[2] << (16u - d.depth)) & 0xFFFFu, 0xFFFF);
        case Kind::Grey8:
        case Kind::Grey10: {
            const uint32_t g = (c[0] << (16u - componentBits(d, 0))) & 0xFFFFu;
            return makeRGBA16(g, g, g, 0xFFFF);
        }
        case Kind::YuvDeep: return yuvDeepToRGBA16((int)c[0], (int)c[1], (int)c[2], d.depth);
        default: return yuv8ToRGBA16((int)c[0], (int)c[1], (int)c[2], colorStd);
    }
}

// Reads the pixel (x, y) of the format `d` describes as a 16-bit-per-channel
// colour. With a description known at compile time every field folds.
__device__ __forceinline__ ztg2dColor64_st readPixel(const FormatDesc* d, const channelDescription_st& cd, uint32_t x,
                                                     uint32_t y, ztg2dColorStd_enum colorStd) {
    uint32_t c[4];
    fetchComponents(cd, *d, x, y, false, c);
    return componentsToRGBA16(*d, c, colorStd);
}

}  // namespace pixel

// Reads the pixel (x, y) of any format as a 16-bit-per-channel colour. A
// format outside 0 to 51 reads as all zero.
__device__ inline ztg2dColor64_st srcToRGBA16(channelDescription_st cd, unsigned int x, unsigned int y,
                                              ztg2dColorStd_enum colorStd) {
    const pixel::FormatDesc* d = pixel::formatDesc(cd.format);
    return d ? pixel::readPixel(d, cd, x, y, colorStd) : pixel::makeRGBA16(0, 0, 0, 0);
}

namespace pixel {

// ---------------------------------------------------------------------------
// RGB to YUV

struct RGB16 {
    uint32_t r, g, b;
};

__device__ __forceinline__ RGB16 rgbOf(const ztg2dColor64_st& c) { return RGB16{c.rgba.R, c.rgba.G, c.rgba.B}; }

__device__ __forceinline__ uint32_t roundToByte(double v) {
    // Full-range chroma of saturated blue or red rounds to 256: keep it 255.
    const double r = round(v);
    return static_cast<uint32_t>(r < 0.0 ? 0.0 : (r > 255.0 ? 255.0 : r));
}

__device__ __forceinline__ uint32_t luma8(RGB16 c, ztg2dColorStd_enum colorStd) {
    const int r = c.r >> 8, g = c.g >> 8, b = c.b >> 8;
    if (colorStd == ztg2dColorStdBT601FullRange) return roundToByte((0.299 * r + 0.587 * g) + 0.114 * b);
    return static_cast<uint32_t>((66 * r + 129 * g + 25 * b + 4224) >> 8);
}

__device__ __forceinline__ void chroma8(RGB16 c, ztg2dColorStd_enum colorStd, uint32_t& u, uint32_t& v) {
    const int r = c.r >> 8, g = c.g >> 8, b = c.b >> 8;
    if (colorStd == ztg2dColorStdBT601FullRange) {
        u = roundToByte(((128 - 0.169 * r) - 0.331 * g) + 0.5 * b);
        v = roundToByte(((0.5 * r + 128) - 0.419 * g) - 0.081 * b);
    } else {
        u = static_cast<uint32_t>(((112 * b - 38 * r - 74 * g) >> 8) + 128);
        v = static_cast<uint32_t>(((112 * r - 94 * g - 18 * b) >> 8) + 128);
    }
}

// The luma of GRAY10: the 8-bit weights on the top 10 bits of each channel.
__device__ __forceinline__ uint32_t gray10Luma(RGB16 c) {
    return static_cast<uint32_t>((0.299 * (c.r >> 6) + 0.587 * (c.g >> 6)) + 0.114 * (c.b >> 6));
}

__device__ __forceinline__ uint32_t lumaDeep(RGB16 c, int depth) {
    const int s = 16 - depth;
    const double oY = depth == 10 ? 64 : 256;
    return static_cast<uint32_t>(round(((0.257 * (c.r >> s) + oY) + 0.504 * (c.g >> s)) + 0.098 * (c.b >> s)));
}

__device__ __forceinline__ void chromaDeep(RGB16 c, int depth, uint32_t& u, uint32_t& v) {
    const int s = 16 - depth;
    const double oC = depth == 10 ? 512 : 2048;
    const double r = c.r >> s, g = c.g >> s, b = c.b >> s;
    u = static_cast<uint32_t>(round(((oC - 0.148 * r) - 0.291 * g) + 0.439 * b));
    v = static_cast<uint32_t>(round(((0.439 * r + oC) - 0.368 * g) - 0.071 * b));
}

// Luma of one pixel of a YUV format.
__device__ __forceinline__ void writeLuma(const channelDescription_st& cd, const FormatDesc& d, uint32_t x, uint32_t y, RGB16 c,
                                 ztg2dColorStd_enum colorStd) {
    switch (d.kind) {
        case Kind::Yuv8: storeByte(cd, d.comp[0], x, y, luma8(c, colorStd)); break;
        case Kind::Yuv16As8: storeWord(cd, d.comp[0], x, y, luma8(c, colorStd) << d.depth); break;
        case Kind::YuvDeep: storeWord(cd, d.comp[0], x, y, lumaDeep(c, d.depth)); break;
        default: break;
    }
}

// The chroma sample of the block whose origin is (x, y), from its averaged colour.
__device__ __forceinline__ void writeChroma(const channelDescription_st& cd, const FormatDesc& d, uint32_t x, uint32_t y, RGB16 c,
                                   ztg2dColorStd_enum colorStd) {
    uint32_t u, v;
    switch (d.kind) {
        case Kind::Yuv8:
            chroma8(c, colorStd, u, v);
            storeByte(cd, d.comp[1], x, y, u);
            storeByte(cd, d.comp[2], x, y, v);
            break;
        case Kind::Yuv16As8: {
            chroma8(c, colorStd, u, v);
            storeWord(cd, d.comp[1], x, y, u << d.depth);
            storeWord(cd, d.comp[2], x, y, v << d.depth);
            break;
        }
        case Kind::YuvDeep:
            chromaDeep(c, d.depth, u, v);
            storeWord(cd, d.comp[1], x, y, u);
            storeWord(cd, d.comp[2], x, y, v);
            break;
        default: break;
    }
}

// How the chroma of a 4 x 4 block averages its sixteen colours: the rounded
// sum, (sum + 1) >> 4, or a tree of rounded pair averages like the average
// of two and four colours.
enum class Average16 : uint8_t { Sum, PairTree };

// Rounded per-channel average of the colours of a chroma block: pairwise for
// two and four colours, by A for sixteen.
template <int N, Average16 A = Average16::Sum>
__device__ __forceinline__ RGB16 chromaAverage(const ztg2dColor64_st* c) {
    const auto pair = [](uint32_t a, uint32_t b) { return (a + 1u + b) >> 1; };
    uint32_t out[3];
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t v[N];
        for (int i = 0; i < N; ++i) v[i] = ch == 0 ? c[i].rgba.R : (ch == 1 ? c[i].rgba.G : c[i].rgba.B);
        if constexpr (N == 2) {
            out[ch] = pair(v[0], v[1]);
        } else if constexpr (N == 4) {
            out[ch] = pair(pair(v[0], v[1]), pair(v[2], v[3]));
        } else if constexpr (A == Average16::PairTree) {
            for (int n = N; n > 1; n >>= 1)
                for (int k = 0; k < n / 2; ++k) v[k] = pair(v[2 * k], v[2 * k + 1]);
            out[ch] = v[0];
        } else {
            uint32_t sum = 0;
            for (int i = 0; i < N; ++i) sum += v[i];
            out[ch] = (sum + 1u) >> 4;
        }
    }
    return RGB16{out[0], out[1], out[2]};
}

// Writes a BW x BH chroma block at origin (x, y): each pixel's luma from its
// own colour (row by row), the chroma once from the block's average.
template <int BW, int BH, Average16 A = Average16::Sum>
__device__ __forceinline__ void writeYuvBlock(const channelDescription_st& cd, const FormatDesc& d, uint32_t x, uint32_t y,
                                     const ztg2dColor64_st* c, ztg2dColorStd_enum colorStd) {
    for (int j = 0; j < BH; ++j)
        for (int i = 0; i < BW; ++i) writeLuma(cd, d, x + i, y + j, rgbOf(c[j * BW + i]), colorStd);
    writeChroma(cd, d, x, y, chromaAverage<BW * BH, A>(c), colorStd);
}

// The description a block writer uses: the format's own when it has that
// layout and a writer, else null.
__device__ __forceinline__ const FormatDesc* writableIn(int format, Layout layout) {
    const FormatDesc* d = formatDesc(format);
    return d && d->layout == layout && d->writable ? d : nullptr;
}

}  // namespace pixel

// 4:2:0 block at even (x, y): colours of (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
__device__ __forceinline__ void RGBA16ToSrc420(channelDescription_st cd, unsigned int x, unsigned int y, ztg2dColor64_st c00,
                                      ztg2dColor64_st c10, ztg2dColor64_st c01, ztg2dColor64_st c11,
                                      ztg2dColorStd_enum colorStd) {
    if (const pixel::FormatDesc* d = pixel::writableIn(cd.format, pixel::Layout::C420)) {
        const ztg2dColor64_st c[4] = {c00, c10, c01, c11};
        pixel::writeYuvBlock<2, 2>(cd, *d, x, y, c, colorStd);
    }
}

// 4:2:2 block at even x: colours of (x, y), (x + 1, y).
__device__ __forceinline__ void RGBA16ToSrc422(channelDescription_st cd, unsigned int x, unsigned int y, ztg2dColor64_st c0,
                                      ztg2dColor64_st c1, ztg2dColorStd_enum colorStd) {
    if (const pixel::FormatDesc* d = pixel::writableIn(cd.format, pixel::Layout::C422)) {
        const ztg2dColor64_st c[2] = {c0, c1};
        pixel::writeYuvBlock<2, 1>(cd, *d, x, y, c, colorStd);
    }
}

// 4:4:0 block at even y: colours of (x, y), (x, y + 1). Any format other than
// YUV16 is written as YVU16.
__device__ __forceinline__ void RGBA16ToSrc440(channelDescription_st cd, unsigned int x, unsigned int y, ztg2dColor64_st c0,
                                      ztg2dColor64_st c1, ztg2dColorStd_enum colorStd) {
    const ztg2dColor64_st c[2] = {c0, c1};
    pixel::writeYuvBlock<1, 2>(cd, *pixel::formatDesc(cd.format == ztg2dFormatYUV16 ? ztg2dFormatYUV16 : ztg2dFormatYVU16), x,
                               y, c, colorStd);
}

}  // namespace ztg2d

namespace ztg2d {
namespace pixel {

// Writes pixel (x, y) of the one-pixel-layout format `d` describes.
__device__ __forceinline__ void writePixel(const FormatDesc* d, const channelDescription_st& cd, uint32_t x, uint32_t y,
                                           ztg2dColor64_st colour, ztg2dColorStd_enum colorStd) {
    const RGB16 c = rgbOf(colour);
    switch (d->kind) {
        case Kind::Packed: {
            uint32_t e = d->ones;
            const uint32_t ch[3] = {c.r, c.g, c.b};
            for (int i = 0; i < 3; ++i) e |= (ch[i] >> (16 - d->field[i].bits)) << d->field[i].shift;
            if (d->field[3].bits) e |= alphaFrom16(colour.rgba.A, d->field[3].bits) << d->field[3].shift;
            if (d->comp[0].unit == 4)
                storeUnaligned(sampleAddress(cd, d->comp[0], x, y), e);
            else
                storeWord(cd, d->comp[0], x, y, e);
            break;
        }
        case Kind::Bytes:
            storeByte(cd, d->comp[0], x, y, c.r >> 8);
            storeByte(cd, d->comp[1], x, y, c.g >> 8);
            storeByte(cd, d->comp[2], x, y, c.b >> 8);
            break;
        case Kind::Words:
            storeWord(cd, d->comp[0], x, y, c.r >> (16 - d->depth));
            storeWord(cd, d->comp[1], x, y, c.g >> (16 - d->depth));
            storeWord(cd, d->comp[2], x, y, c.b >> (16 - d->depth));
            break;
        case Kind::Grey8: storeByte(cd, d->comp[0], x, y, luma8(c, colorStd)); break;
        case Kind::Grey10:
            storeWord(cd, d->comp[0], x, y, gray10Luma(c));
            break;
        case Kind::Yuv8:
        case Kind::Yuv16As8:
        case Kind::YuvDeep:
            writeLuma(cd, *d, x, y, c, colorStd);
            writeChroma(cd, *d, x, y, c, colorStd);
            break;
    }
}

}  // namespace pixel
}  // namespace ztg2d

// Writes one pixel of a format that stores every pixel on its own (packed and
// planar RGB, grey, YUV 4:4:4). Other formats are not written.
__device__ __forceinline__ void RGBA16ToSrcPixel(channelDescription_st cd, unsigned int x, unsigned int y, ztg2dColor64_st colour,
                                        ztg2dColorStd_enum colorStd) {
    if (const ztg2d::pixel::FormatDesc* d = ztg2d::pixel::writableIn(cd.format, ztg2d::pixel::Layout::Pixel))
        ztg2d::pixel::writePixel(d, cd, x, y, colour, colorStd);
}

// 4:1:1 run of four pixels from (x, y), limited range; the chroma goes to
// column x >> 2.
__device__ __forceinline__ void RGBA16ToSrc411(channelDescription_st cd, unsigned int x, unsigned int y, ztg2dColor64_st c0,
                                      ztg2dColor64_st c1, ztg2dColor64_st c2, ztg2dColor64_st c3) {
    const ztg2dColor64_st c[4] = {c0, c1, c2, c3};
    ztg2d::pixel::writeYuvBlock<4, 1>(cd, *ztg2d::pixel::formatDesc(ztg2dFormatYUV411P), x, y, c,
                                      ztg2dColorStdBT601LimitRange);
}

// 4:1:0 block of 4 x 4 pixels from (x, y), colours row by row, limited range.
// Any format other than YUV410P is written as YUV410VP.
__device__ __forceinline__ void RGBA16ToSrc410(channelDescription_st cd, unsigned int x, unsigned int y, const ztg2dColor64_st c[16]) {
    ztg2d::pixel::writeYuvBlock<4, 4>(
        cd, *ztg2d::pixel::formatDesc(cd.format == ztg2dFormatYUV410P ? ztg2dFormatYUV410P : ztg2dFormatYUV410VP), x, y, c,
        ztg2dColorStdBT601LimitRange);
}
