// Device side of the scaling blits: the inverse mapping of a destination
// pixel into the source rectangle, the block layouts of the blit kernels,
// the nearest, bilinear and bicubic samplers of the generic kernels (their
// tap source over the filters of zt_z2i_sampler.h) and the normalising
// writer.
//
// The samplers interpolate the stored components of a source pixel (RGB
// fields at their stored width, YUV as 8-bit Y, U, V) and convert the result
// to RGBA16 once, so a YUV source is filtered in YUV and never in RGB.
// Every integer tap is clamped into the source surface, so a blit never
// reads outside the source's planes whatever its rectangles and size.
#pragma once

#include <cmath>
#include <cstdint>

#include "zt_device.h"
#include "device/zt_z2i_pixel.h"
#include "device/zt_z2i_sampler.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_rectangle.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

// (m00 x + m01 y) + m02 and (m10 x + m11 y) + m12, in single precision.
__device__ inline void applyAffine(const AffineMatrix& m, float& x, float& y) {
    const float nx = (m.mat[0][0] * x + m.mat[0][1] * y) + m.mat[0][2];
    const float ny = (m.mat[1][0] * x + m.mat[1][1] * y) + m.mat[1][2];
    x = nx;
    y = ny;
}

// Source position, relative to the source rectangle's leftTop, of the centre
// of region pixel (dx, dy): rotation first, then scale, then translation.
__device__ inline void mapToSource(const AffineMatrix& scale, const AffineMatrix& rotation,
                                   const AffineMatrix& translation, uint32_t dx, uint32_t dy, float& fx,
                                   float& fy) {
    fx = (float)dx + 0.5f;
    fy = (float)dy + 0.5f;
    applyAffine(rotation, fx, fy);
    applyAffine(scale, fx, fy);
    applyAffine(translation, fx, fy);
}

// True when mapToSource takes region pixel (dx, dy) to the whole position
// (dx, dy) exactly, and the nearest and bilinear samplers to the source pixel
// (S.leftTop.x + dx, S.leftTop.y + dy) with no clamp taking effect: no
// rotation, scale 1 (S as large as the region D), the half-pixel
// translation back, S inside the w x h surface, and sides far below 2^23,
// so that (dx + 0.5) - 0.5 and the samplers' sums are exact in single
// precision. Straight-line arithmetic on the launch's arguments: the
// compiler tests it once per block of work items, not per item.
__device__ inline bool unitMapping(const AffineMatrix& scale, const AffineMatrix& rotation,
                                   const AffineMatrix& translation, const ztg2dRectangle_st& S,
                                   const ztg2dRectangle_st& D, int32_t w, int32_t h) {
    const auto identity = [](const AffineMatrix& m, float tx, float ty) {
        return (m.mat[0][0] == 1.0f) & (m.mat[0][1] == 0.0f) & (m.mat[0][2] == tx) & (m.mat[1][0] == 0.0f) &
               (m.mat[1][1] == 1.0f) & (m.mat[1][2] == ty);
    };
    constexpr int32_t kExact = 1 << 22;
    const auto within = [](int32_t lo, int32_t v, int32_t hi) { return (lo <= v) & (v < hi); };
    const int32_t sw = w < kExact ? w : kExact, sh = h < kExact ? h : kExact;
    return identity(rotation, 0.0f, 0.0f) & identity(scale, 0.0f, 0.0f) & identity(translation, -0.5f, -0.5f) &
           within(0, S.leftTop.x, sw) & within(S.leftTop.x, S.rightDown.x, sw) & within(0, S.leftTop.y, sh) &
           within(S.leftTop.y, S.rightDown.y, sh) & within(0, D.leftTop.x, kExact) &
           within(0, D.leftTop.y, kExact) & (rectWidth<uint32_t>(D) == rectWidth<uint32_t>(S)) &
           (rectHeight<uint32_t>(D) == rectHeight<uint32_t>(S));
}

// Source positions of the pixels of a block, in the block's pixel order,
// from the mapped position (fx, fy) of its first pixel. Subsampled layouts
// sample whole source blocks: integer positions aligned like the destination
// block, except along the axis a 4:2:2 or 4:1:1 run does not cover, which
// stays fractional. With rotation 1 or 3 (rotation m00 = 0) a run goes down
// the source instead of across. A 4:4:0 pair either samples its first pixel
// at the mapped position and its second at the aligned odd position (the
// generic kernels), or, with `pairAsRun`, is a run of two like the 4:2:2
// pair turned by a quarter (the template kernels).
template <pixel::Layout L, bool pairAsRun>
__device__ __forceinline__ void samplePositions(float fx, float fy, const AffineMatrix& rotation, float* px,
                                                float* py) {
    using pixel::Layout;
    const bool turned = (int32_t)rotation.mat[0][0] == 0;
    if constexpr (L == Layout::Pixel) {
        px[0] = fx;
        py[0] = fy;
    } else if constexpr (L == Layout::C420 || L == Layout::C410) {
        constexpr uint32_t side = L == Layout::C420 ? 2u : 4u;
        const uint32_t sx = (L == Layout::C420 ? roundToIndex(fx) : truncToIndex(fx)) & ~(side - 1u);
        const uint32_t sy = (L == Layout::C420 ? roundToIndex(fy) : truncToIndex(fy)) & ~(side - 1u);
        for (uint32_t j = 0; j < side; ++j)
            for (uint32_t i = 0; i < side; ++i) {
                px[j * side + i] = (float)(sx + i);
                py[j * side + i] = (float)(sy + j);
            }
    } else if constexpr (L == Layout::C422 || L == Layout::C411 || (L == Layout::C440 && pairAsRun)) {
        constexpr uint32_t run = L == Layout::C411 ? 4u : 2u;
        // The run goes across the source unless turned; a 4:4:0 pair the
        // other way round.
        const bool down = L == Layout::C440 ? !turned : turned;
        const uint32_t sx = truncToIndex(fx) & ~(run - 1u);
        const uint32_t sy = truncToIndex(fy) & ~(run - 1u);
        for (uint32_t k = 0; k < run; ++k) {
            px[k] = down ? fx : (float)(sx + k);
            py[k] = down ? (float)(sy + k) : fy;
        }
    } else {  // C440
        px[0] = fx;
        py[0] = fy;
        px[1] = turned ? (float)((truncToIndex(fx) & ~1u) + 1u) : fx;
        py[1] = turned ? fy : (float)((truncToIndex(fy) & ~1u) + 1u);
    }
}

// ---------------------------------------------------------------------------
// Source formats and components the samplers filter
// ---------------------------------------------------------------------------

// The source formats the samplers read (every format but the planar 10- and
// 12-bit RGB and the 10- and 12-bit YUV ones); null for the others, which
// sample as 0.
__device__ inline const pixel::FormatDesc* samplerFormat(int format) {
    const pixel::FormatDesc* d = pixel::formatDesc(format);
    return d && d->kind != pixel::Kind::Words && d->kind != pixel::Kind::YuvDeep ? d : nullptr;
}

// Number of components a sampler filters.
__device__ inline int filteredComponents(const pixel::FormatDesc& d) {
    switch (d.kind) {
        case pixel::Kind::Packed: return 4;
        case pixel::Kind::Grey8:
        case pixel::Kind::Grey10: return 1;
        default: return 3;
    }
}

__device__ inline bool isYuv(const pixel::FormatDesc& d) {
    return d.kind == pixel::Kind::Yuv8 || d.kind == pixel::Kind::Yuv16As8;
}

// The samplers decode stored components with the pixel model's decoder
// (device/zt_z2i_pixel.h).
using pixel::componentBits;
using pixel::componentsToRGBA16;
using pixel::fetchComponents;

__device__ inline ztg2dColor64_st zeroColour() { return pixel::makeRGBA16(0, 0, 0, 0); }

// ---------------------------------------------------------------------------
// Samplers. (x, y) is relative to S.leftTop; the colour standard selects the
// full-range YUV formulas for 1 and the limited-range ones otherwise.
// ---------------------------------------------------------------------------

// What the tap sources of the generic and the template samplers share (the
// rules are those of zt_z2i_sampler.h): they take any rectangle over any
// surface, so their taps are clamped into the surface and their positions
// floored by floorf (S may start left of or above the surface); their
// lane loops unrolled; the bicubic row weights in float, the row fraction
// dropped at the borders.
struct SurfaceTaps {
    const channelDescription_st& src;

    using Value = uint32_t;
    using RowWeight = float;
    static constexpr bool kLaneLoop = false;
    static constexpr bool kClampTaps = true;
    static constexpr bool kTruncate = false;
    static constexpr bool kKeepRowFraction = false;

    __device__ int width() const { return src.width; }
    __device__ int height() const { return src.height; }
};

// The tap source of the generic samplers: the stored components of a
// source pixel, read by the format's description at run time.
struct DescribedTaps : SurfaceTaps {
    const pixel::FormatDesc& d;
    // The 16-bit samples of P010MSB, P010LSB and I010 whole (bicubic filters
    // them so and reduces the result) or reduced to 8 bits (nearest,
    // bilinear).
    bool whole;

    static constexpr int kLanes = 4;
    __device__ int lanes() const { return filteredComponents(d); }
    __device__ void fetch(uint32_t x, uint32_t y, uint32_t c[kLanes]) const {
        fetchComponents(src, d, x, y, whole, c);
    }
    // Bilinear: no cut of the rows; the result cut to 8 bits for YUV, to 16
    // bits otherwise.
    __device__ static uint32_t rowMask() { return ~0u; }
    __device__ uint32_t mask() const { return isYuv(d) ? 0xFFu : 0xFFFFu; }
    // Bicubic: saturated to the stored width, or to a whole sample (P010MSB:
    // 0..65535 >> 8; P010LSB and I010: 0..1023 >> 2).
    __device__ uint32_t saturation(int k) const {
        return whole ? (d.depth == 8 ? 65535u : 1023u) : (1u << componentBits(d, k)) - 1u;
    }
    __device__ uint32_t wholeShift() const { return whole ? (uint32_t)d.depth : 0u; }
};

__device__ inline ztg2dColor64_st nearest(const channelDescription_st& src, const ztg2dRectangle_st& S, float x,
                                          float y, ztg2dColorStd_enum colorStd) {
    const pixel::FormatDesc* d = samplerFormat(src.format);
    if (!d) return zeroColour();
    uint32_t px, py;
    nearestTap(S, src.width, src.height, x, y, px, py);
    uint32_t c[4];
    fetchComponents(src, *d, px, py, false, c);
    return componentsToRGBA16(*d, c, colorStd);
}

__device__ inline ztg2dColor64_st bilinear(const channelDescription_st& src, const ztg2dRectangle_st& S, float x,
                                           float y, ztg2dColorStd_enum colorStd) {
    const pixel::FormatDesc* d = samplerFormat(src.format);
    if (!d) return zeroColour();
    uint32_t v[4] = {0, 0, 0, 0};
    bilinearComponents(DescribedTaps{{src}, *d, false}, S, x, y, v);
    return componentsToRGBA16(*d, v, colorStd);
}

// Filters 10-bit 4:2:0 samples whole and reduces them afterwards; defined in
// zt_z2i_blit_kernel.cpp, a called function shared by every generic kernel.
__device__ ztg2dColor64_st bicubic(const channelDescription_st& src, const ztg2dRectangle_st& S, float x, float y,
                                   ztg2dColorStd_enum colorStd);

// The sampler of a filter type; FILTER_BLIT_LINEAR is served by bilinear.
__device__ inline ztg2dColor64_st ImageResize(const channelDescription_st& src, const ztg2dRectangle_st& S,
                                              float x, float y, ztg2dFilterBlitType_enum type,
                                              ztg2dColorStd_enum colorStd) {
    switch (type) {
        case FILTER_BLIT_BILINEAR:
        case FILTER_BLIT_LINEAR: return bilinear(src, S, x, y, colorStd);
        case FILTER_BLIT_NEAREST: return nearest(src, S, x, y, colorStd);
        case FILTER_BLIT_BICUBIC: return bicubic(src, S, x, y, colorStd);
        default: return zeroColour();
    }
}

// ---------------------------------------------------------------------------
// Normalising writer
// ---------------------------------------------------------------------------

// ((q x 1/(2^b - 1)) - mean) x 1/std: the product in double precision,
// rounded to float before the subtraction.
__device__ inline float normalizeStored(uint32_t q, uint32_t bits, const normalize_arg& n, int i) {
    const double unit = 1.0 / (double)((1u << bits) - 1u);
    return ((float)((double)q * unit) - n.mean[i]) * n.reciprocal_std[i];
}

__device__ inline float normalizeUnit(float a, const normalize_arg& n, int i) {
    return (a - n.mean[i]) * n.reciprocal_std[i];
}

// Position of the lowest set bit (0 for 0), and the number of set bits.
__device__ __host__ inline uint32_t lowestSetBit(uint32_t v) {
    uint32_t n = 0;
    while (v != 0 && (v & 1u) == 0) {
        v >>= 1;
        ++n;
    }
    return n;
}

__device__ __host__ inline uint32_t setBitCount(uint32_t v) {
    uint32_t n = 0;
    for (; v != 0; v &= v - 1u) ++n;
    return n;
}

// Fields of a packed format in storage order: R, G, B, A (channels 0 to 3)
// and the X bits (channel 4), ranked by their position in the element; the
// count is the number of floats of the normalising writer's record.
__device__ __host__ inline int packedRecord(const pixel::FormatDesc& d, int channelOfPosition[4], uint32_t bitsOfPosition[4]) {
    uint32_t shift[5], bits[5];
    for (int k = 0; k < 4; ++k) {
        shift[k] = d.field[k].shift;
        bits[k] = d.field[k].bits;
    }
    shift[4] = lowestSetBit(d.ones);
    bits[4] = setBitCount(d.ones);
    int count = 0;
    for (int k = 0; k < 5; ++k) {
        if (bits[k] == 0) continue;
        int pos = 0;
        for (int j = 0; j < 5; ++j)
            if (bits[j] != 0 && shift[j] < shift[k]) ++pos;
        channelOfPosition[pos] = k;
        bitsOfPosition[pos] = bits[k];
        ++count;
    }
    return count;
}

// True when the normalising blit has a float layout for a destination format
// (the formats the pixel writer stores one pixel at a time, I420 and NV12).
__device__ __host__ inline bool hasFloatLayout(int format) {
    const pixel::FormatDesc* d = pixel::formatDesc(format);
    return d && ((d->layout == pixel::Layout::Pixel && d->writable) || format == ztg2dFormatI420 ||
                 format == ztg2dFormatNV12);
}

template <int Kind>
__device__ void RGBA16Tosrc(const channelDescription_st& dst, uint32_t X, uint32_t Y, uint64_t colour,
                            ztg2dColorStd_enum colorStd, const normalize_arg& n);

// Writes pixel (X, Y) of a destination whose planes hold normalised floats:
// each component q that the pixel writer would store becomes
// (q / (2^b - 1) - mean[i]) / std[i] at its position i in the format's own
// order (bits, bytes or planes); X fields count as 1, a 1-bit alpha as 0 or 1.
// Packed and three-byte formats store one record of floats per pixel at the
// pixel's element index (a three-byte pixel: its byte offset); the other
// formats one float per plane at the sample's index. The chroma of I420 and NV12 is written by the top-left
// pixel of its 2 x 2 block only. Formats without a float layout are not
// written.
template <>
__device__ inline void RGBA16Tosrc<1>(const channelDescription_st& dst, uint32_t X, uint32_t Y, uint64_t colour,
                                      ztg2dColorStd_enum colorStd, const normalize_arg& n) {
    using pixel::Kind;
    if (!hasFloatLayout(dst.format)) return;
    const pixel::FormatDesc& d = *pixel::formatDesc(dst.format);
    ztg2dColor64_st c;
    c.color = colour;
    const pixel::RGB16 rgb = pixel::rgbOf(c);
    union norm_union {
        float f[4];
    } rec;
    // Floats of sample k: records of `len` floats at the sample's element
    // index (the pitch is the byte stride read in the sample's unit); the
    // record of a 3-byte pixel starts at the float whose index is the
    // pixel's byte offset (rows 4 x stride bytes apart, whatever the stride).
    // Byte addresses: a plane of the caller's buffer need not start at a
    // multiple of 4 bytes.
    const auto at = [&](int k, uint32_t len) -> unsigned char* {
        const pixel::Sample& s = d.comp[k];
        const size_t first = s.unit == 3 ? pixel::unitOffset(s, dst.stride[s.plane], X, Y)
                                         : (size_t)(pixel::sampleIndex(s, dst.stride[s.plane], X, Y) - s.off) * len + s.off;
        return static_cast<unsigned char*>(dst.buffer[s.plane]) + first * sizeof(float);
    };
    switch (d.kind) {
        case Kind::Packed: {
            int channel[4];
            uint32_t bits[4];
            const int count = packedRecord(d, channel, bits);
            const uint32_t ch[3] = {rgb.r, rgb.g, rgb.b};
            for (int i = 0; i < count; ++i) {
                if (channel[i] == 4)
                    rec.f[i] = normalizeUnit(1.0f, n, i);
                else if (channel[i] == 3 && bits[i] == 1)
                    rec.f[i] = normalizeUnit(c.rgba.A != 0 ? 1.0f : 0.0f, n, i);
                else if (channel[i] == 3)
                    rec.f[i] = normalizeStored(pixel::alphaFrom16(c.rgba.A, bits[i]), bits[i], n, i);
                else
                    rec.f[i] = normalizeStored(ch[channel[i]] >> (16u - bits[i]), bits[i], n, i);
            }
            unsigned char* out = at(0, (uint32_t)count);
            for (int i = 0; i < count; ++i) storeUnaligned(out + i * sizeof(float), rec.f[i]);
            return;
        }
        case Kind::Bytes:
        case Kind::Words: {
            const uint32_t b = d.kind == Kind::Bytes ? 8u : d.depth;
            const uint32_t ch[3] = {rgb.r >> (16u - b), rgb.g >> (16u - b), rgb.b >> (16u - b)};
            if (d.comp[0].unit == 3) {
                // One record of three floats, components in byte order.
                for (int k = 0; k < 3; ++k) rec.f[d.comp[k].byte] = normalizeStored(ch[k], b, n, d.comp[k].byte);
                unsigned char* out = at(0, 3);
                for (int i = 0; i < 3; ++i) storeUnaligned(out + i * sizeof(float), rec.f[i]);
            } else {
                for (int k = 0; k < 3; ++k) storeUnaligned(at(k, 1), normalizeStored(ch[k], b, n, d.comp[k].plane));
            }
            return;
        }
        case Kind::Grey8: storeUnaligned(at(0, 1), normalizeStored(pixel::luma8(rgb, colorStd), 8, n, 0)); return;
        case Kind::Grey10: storeUnaligned(at(0, 1), normalizeStored(pixel::gray10Luma(rgb), 10, n, 0)); return;
        default: break;
    }
    // YUV: 8-bit by the colour standard, 10- and 12-bit by their formulas.
    uint32_t yuv[3];
    const uint32_t b = d.kind == Kind::YuvDeep ? d.depth : 8u;
    if (d.kind == Kind::YuvDeep) {
        yuv[0] = pixel::lumaDeep(rgb, d.depth);
        pixel::chromaDeep(rgb, d.depth, yuv[1], yuv[2]);
    } else {
        yuv[0] = pixel::luma8(rgb, colorStd);
        pixel::chroma8(rgb, colorStd, yuv[1], yuv[2]);
    }
    storeUnaligned(at(0, 1), normalizeStored(yuv[0], b, n, 0));
    if (d.layout != pixel::Layout::Pixel && ((X | Y) & 1u) != 0) return;
    for (int k = 1; k < 3; ++k) storeUnaligned(at(k, 1), normalizeStored(yuv[k], b, n, k));
}

}  // namespace ztg2d
