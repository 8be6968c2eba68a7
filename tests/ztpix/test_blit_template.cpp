// Blits from RGBA8888, NV12 and I420 surfaces, served by their template
// kernels: every filter into every destination block layout against a
// plain-loop model of the arithmetic, exact copies, the compiled blends, the
// selection of instances and the whole-image I420 <-> NV12 copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "plane_image.h"
#include "host/zt_z2i_class.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

// ---- Plain model of the template blit ------------------------------------

struct RGBA {
    // Colour channels hold an 8-bit value in the high byte with a zero low byte; alpha is the byte
    // times 257, so 0xFF becomes 65535.
    uint32_t r, g, b, a;  // 16 bits per channel
};

int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Limited-range BT.601, 8-bit Y, U, V to the 16-bit form.
RGBA yuvToRGBA(int Y, int U, int V) {
    // Y 16 gives c = 1191 - 1160 = 31, which shifts down to 0 (black); Y 235 gives c = 17506 -
    // 1160 = 16346, which shifts down to 255.
    const int c = (int)(((uint32_t)Y * 4882229u) >> 16) - 1160;
    // Chroma is centred on 128, so neutral U and V add nothing to any channel.
    const int u = U - 128, v = V - 128;
    // Each channel is shifted down six bits, clamped to a byte and moved into the high byte; alpha
    // is always opaque. Y 81, U 90, V 240 gives c = 4874 and red 254, green 0, blue 0.
    return RGBA{(uint32_t)clampByte((c + 102 * v) >> 6) << 8, (uint32_t)clampByte((c - 25 * u - 52 * v) >> 6) << 8,
                (uint32_t)clampByte((c + 128 * u) >> 6) << 8, 65535u};
}

struct YUV {
    int y, u, v;
};

YUV rgbToYUV(uint32_t R16, uint32_t G16, uint32_t B16) {
    // Only the high byte of each 16-bit channel is used, so the low byte of a block average is
    // dropped here.
    const int r = (int)(R16 >> 8), g = (int)(G16 >> 8), b = (int)(B16 >> 8);
    // White gives Y = (220 x 255 + 4224) >> 8 = 235 and U = V = 128, and black gives Y = 16. Pure
    // red gives Y 82 and V 239, the values the RGBA8888-to-I420 check at the end expects.
    return YUV{(66 * r + 129 * g + 25 * b + 4224) >> 8, ((112 * b - 38 * r - 74 * g) >> 8) + 128,
               ((112 * r - 94 * g - 18 * b) >> 8) + 128};
}

// The stored components of a source pixel: RGBA8888 bytes, or Y, U, V.
std::vector<uint32_t> components(TestSurface& s, int x, int y) {
    // RGBA8888 gives four components and the YUV classes give three. The bilinear and bicubic
    // models index every tap by the count of the first, so all pixels of one surface must give the
    // same count.
    switch (s.format()) {
        case ztg2dFormatRGBA8888: {
            const uint32_t w = s.word32(x, y);
            // Bytes from least to most significant are red, green, blue and alpha. The blend tests
            // build words in the same order.
            return {w & 0xFF, (w >> 8) & 0xFF, (w >> 16) & 0xFF, w >> 24};
        }
        // I420 keeps U and V in separate planes of half width and half height, so one chroma
        // sample serves each 2 x 2 block.
        case ztg2dFormatI420: return {s.row(0, y)[x], s.row(1, y / 2)[x / 2], s.row(2, y / 2)[x / 2]};
        // Any other format is read as NV12: one half-height chroma plane with U at the even byte
        // and V at the odd byte of each pair. For x = 5 the pair starts at byte 4.
        default: return {s.row(0, y)[x], s.row(1, y / 2)[2 * (x / 2)], s.row(1, y / 2)[2 * (x / 2) + 1]};
    }
}

RGBA toRGBA(const TestSurface& s, const std::vector<uint32_t>& c) {
    // Colour bytes move to the high byte. Alpha is multiplied by 257, so 0x80 becomes 32896 and
    // 0xFF becomes 65535.
    if (s.format() == ztg2dFormatRGBA8888) return RGBA{c[0] << 8, c[1] << 8, c[2] << 8, c[3] * 257u};
    return yuvToRGBA((int)c[0], (int)c[1], (int)c[2]);
}

int clampTo(int v, int size) { return std::min(std::max(v, 0), size - 1); }

// Bounds a position relative to S by edge, which callers pass as S's absolute last column or row.
// With S from column 6 to 13, a relative position may reach 13, past S's width of 8; the later
// surface clamp keeps the tap inside.
float clampPos(float v, int edge) {
    const float c = v < 0.0f ? 0.0f : v;
    return c > (float)edge ? (float)edge : c;
}

RGBA nearestModel(TestSurface& s, const ztg2dRectangle& S, float fx, float fy) {
    const float cx = clampPos(fx, S.rightDown.x), cy = clampPos(fy, S.rightDown.y);
    // The clamped relative position is shifted by S's corner and rounded to the nearest pixel.
    // clampTo then keeps the index on the surface.
    const int x = clampTo((int)roundf(cx + (float)S.leftTop.x), s.width());
    const int y = clampTo((int)roundf(cy + (float)S.leftTop.y), s.height());
    return toRGBA(s, components(s, x, y));
}

// Bilinear, positions clamped to the corner of S (all three classes), taps
// kept inside the surface.
RGBA bilinearModel(TestSurface& s, const ztg2dRectangle& S, float fx, float fy) {
    const float cx = clampPos(fx, S.rightDown.x), cy = clampPos(fy, S.rightDown.y);
    // x0 and y0 are absolute floor taps. The weights below take the fraction of the relative
    // position, which is the same fraction because S's corner is an integer.
    const int x0 = (int)floorf(cx + (float)S.leftTop.x), y0 = (int)floorf(cy + (float)S.leftTop.y);
    // The second tap is one pixel right or down, unless x0 has reached S's last column or row;
    // then it is that edge itself. With S ending at 9 and x0 = 9, x1 is also 9.
    const int x1 = S.rightDown.x > x0 ? x0 + 1 : S.rightDown.x, y1 = S.rightDown.y > y0 ? y0 + 1 : S.rightDown.y;
    const float ax = cx - floorf(cx), bx = 1.0f - ax, ay = cy - floorf(cy), by = 1.0f - ay;
    const auto c00 = components(s, clampTo(x0, s.width()), clampTo(y0, s.height()));
    const auto c10 = components(s, clampTo(x1, s.width()), clampTo(y0, s.height()));
    const auto c01 = components(s, clampTo(x0, s.width()), clampTo(y1, s.height()));
    const auto c11 = components(s, clampTo(x1, s.width()), clampTo(y1, s.height()));
    std::vector<uint32_t> v(c00.size());
    for (size_t k = 0; k < v.size(); ++k) {
        // Each row pair is interpolated and truncated to an integer before the vertical pass. The
        // vertical result is truncated again and masked to a byte; the comparison in expectLayout
        // is exact, so these truncations have to match.
        const uint32_t top = (uint32_t)(bx * (float)c00[k] + ax * (float)c10[k]);
        const uint32_t bottom = (uint32_t)(bx * (float)c01[k] + ax * (float)c11[k]);
        v[k] = (uint32_t)(by * (float)top + ay * (float)bottom) & 0xFF;
    }
    return toRGBA(s, v);
}

// Chooses the second of four taps and its fraction t. The centre is clamped to 1..size-3, and t
// becomes 0 unless the floor lay strictly inside that range. With size 10, p = 9.2 gives centre 7,
// taps 6 to 9 and t = 0; p = 0.5 gives centre 1, taps 0 to 3 and t = 0.
int cubicCentre(float p, int size, float& t) {
    int i = (int)floorf(p);
    t = p - (float)i;
    if (!(i > 0 && size - 3 > i)) t = 0.0f;
    i = std::max(std::min(i, size - 3), 1);
    return i;
}

RGBA bicubicModel(TestSurface& s, const ztg2dRectangle& S, float fx, float fy) {
    float tx, ty, wx[4], wy[4];
    // Unlike the nearest and bilinear models, the position is not clamped to S. The centre is
    // chosen on the whole surface, from the absolute position.
    const int ix = cubicCentre(fx + (float)S.leftTop.x, s.width(), tx);
    const int iy = cubicCentre(fy + (float)S.leftTop.y, s.height(), ty);
    zttest::keysWeights(tx, wx);
    zttest::keysWeights(ty, wy);
    // The component count comes from pixel (0, 0); every pixel of the surface gives the same
    // count.
    const size_t n = components(s, 0, 0).size();
    std::vector<float> v(n, 0.0f);
    for (int j = 0; j < 4; ++j) {
        std::vector<std::vector<uint32_t>> c;
        for (int r = 0; r < 4; ++r)
            c.push_back(components(s, clampTo(ix - 1 + j, s.width()), clampTo(iy - 1 + r, s.height())));
        for (size_t k = 0; k < n; ++k) {
            // The vertical sum is grouped strictly left to right. Float sums depend on grouping,
            // and results are compared exactly.
            const float sum =
                ((wy[0] * (float)c[0][k] + wy[1] * (float)c[1][k]) + wy[2] * (float)c[2][k]) + wy[3] * (float)c[3][k];
            // Column 0 starts each total and later columns add to it, each vertical sum weighted
            // by wx[j].
            v[k] = j == 0 ? wx[0] * sum + 0.0f : v[k] + wx[j] * sum;
        }
    }
    std::vector<uint32_t> q(n);
    // The cast to int32 truncates toward zero; totals below 0 or above 255 are clamped before
    // conversion to RGBA.
    for (size_t k = 0; k < n; ++k) q[k] = (uint32_t)std::min(std::max((int32_t)v[k], 0), 255);
    return toRGBA(s, q);
}

// Any filter value other than nearest or bilinear takes the bicubic model.
RGBA sampleModel(ztg2dFilterBlitType f, TestSurface& s, const ztg2dRectangle& S, float fx, float fy) {
    if (f == FILTER_BLIT_NEAREST) return nearestModel(s, S, fx, fy);
    if (f == FILTER_BLIT_BILINEAR) return bilinearModel(s, S, fx, fy);
    return bicubicModel(s, S, fx, fy);
}

// Applies the 2 x 3 affine part to a point in place. Both new coordinates are computed before
// either is stored, since each uses the old x and y.
void apply(const ztg2d::AffineMatrix& m, float& x, float& y) {
    const float nx = (m.mat[0][0] * x + m.mat[0][1] * y) + m.mat[0][2];
    const float ny = (m.mat[1][0] * x + m.mat[1][1] * y) + m.mat[1][2];
    x = nx;
    y = ny;
}

struct BlockShape {
    int w, h;
};

// Destination colours of the region D of a None blit, by the block rules:
// 4:2:0 and 4:1:0 blocks sample whole source blocks, 4:2:2, 4:1:1 and 4:4:0
// blocks are runs that keep the fraction across the run.
std::vector<RGBA> modelBlit(TestSurface& src, const ztg2dRectangle& S, const ztg2dRectangle& D, BlockShape b,
                            ztg2dRotation r, ztg2dFilterBlitType f) {
    // Rectangles are inclusive, so D = rect(4, 4, 15, 15) gives a 12 x 12 region.
    const int mw = D.rightDown.x - D.leftTop.x + 1, mh = D.rightDown.y - D.leftTop.y + 1;
    // The matrices come from the surface base class under test, so the model checks the sampling
    // and block rules on top of the library's own mapping.
    const auto scale = ztg2dSurfaceBase::getResizeMatrix(r, S, D);
    const auto rot = ztg2dSurfaceBase::getRotationMatrix(r);
    const auto tr = ztg2dSurfaceBase::getTranslationMatrix(r, (float)(mw - 1), (float)(mh - 1), S, D);
    // turned is set when the rotation's top-left entry truncates to 0, as for quarter turns. It
    // swaps the direction of block runs below.
    const bool turned = (int)rot.mat[0][0] == 0;
    std::vector<RGBA> out((size_t)mw * mh);
    // Only whole blocks are modelled. Pixels of a partial block at the right or bottom edge stay
    // zero in out, and expectLayout skips them by the same loop bounds.
    for (int by = 0; by + b.h <= mh; by += b.h)
        for (int bx = 0; bx + b.w <= mw; bx += b.w) {
            // One point per block, the centre of its top-left pixel, goes through rotation, scale
            // and translation in that order. Every pixel of the block derives its position from
            // that point.
            float fx = (float)bx + 0.5f, fy = (float)by + 0.5f;
            apply(rot, fx, fy);
            apply(scale, fx, fy);
            apply(tr, fx, fy);
            // Truncates a positive position and clears the bits in m, so trunc(5.7, 1) = 4 and
            // trunc(6.9, 3) = 4. A position of 0 or below gives 0.
            const auto trunc = [](float v, uint32_t m) { return (float)((v > 0.0f ? (uint32_t)v : 0u) & ~m); };
            // Rounds to the nearest pixel and clears bit 0, so 5.7 gives 6, 2.6 gives 2 and 3.5
            // gives 4, since roundf rounds halves away from zero.
            const auto rnd = [](float v) { return (float)((v > 0.0f ? (uint32_t)roundf(v) : 0u) & ~1u); };
            for (int j = 0; j < b.h; ++j)
                for (int i = 0; i < b.w; ++i) {
                    float px = fx, py = fy;
                    // For runs, one of i and j is always 0, so k is the pixel's step along the
                    // run.
                    const int k = j * b.w + i;
                    // For a 4:2:0 block, both coordinates snap to an even pixel, and the four
                    // pixels read the 2 x 2 source block there.
                    if (b.w == 2 && b.h == 2) {
                        px = rnd(fx) + i;
                        py = rnd(fy) + j;
                    } else if (b.w == 4 && b.h == 4) {
                        // For a 4:1:0 block, both coordinates truncate to a multiple of 4, and the
                        // sixteen pixels read the 4 x 4 source block there.
                        px = trunc(fx, 3) + i;
                        py = trunc(fy, 3) + j;
                    } else if (b.w * b.h > 1) {
                        // Unturned, a 1 x 2 block runs down and 2 x 1 or 4 x 1 blocks run across;
                        // a quarter turn swaps the two.
                        const bool down = (b.h == 2) != turned;  // 4:4:0 runs down unless turned
                        const uint32_t m = (uint32_t)(b.w * b.h - 1);
                        if (down)
                            py = trunc(fy, m) + k;
                        else
                            px = trunc(fx, m) + k;
                    }
                    // px and py are still relative to S; each model adds S's corner itself.
                    out[(size_t)(by + j) * mw + bx + i] = sampleModel(f, src, S, px, py);
                }
        }
    return out;
}

// Rounded average of a block's channel, as a tree of neighbouring pairs.
uint32_t treeAverage(std::vector<uint32_t> v) {
    while (v.size() > 1) {
        std::vector<uint32_t> n;
        for (size_t i = 0; i + 1 < v.size(); i += 2) n.push_back((v[i] + 1 + v[i + 1]) >> 1);
        v = n;
    }
    return v[0];
}

// A destination layout: block shape and where luma and chroma of a pixel
// live.
struct DstLayout {
    ztg2dFormat format;
    // Pixels of one block share a single chroma pair in this layout.
    BlockShape block;
    // Luma is read per pixel and chroma per block, so every pixel of a block reports the same U
    // and V.
    std::function<YUV(TestSurface&, int x, int y)> read;  // luma of (x, y), chroma of its block
};

// Each read indexes the chroma planes by the block that holds (x, y): half or quarter width or
// height as the block shape gives.
const DstLayout kLayouts[] = {
    {ztg2dFormatYUV444P, {1, 1}, [](TestSurface& d, int x, int y) {
         return YUV{d.row(0, y)[x], d.row(1, y)[x], d.row(2, y)[x]};
     }},
    {ztg2dFormatI420, {2, 2}, [](TestSurface& d, int x, int y) {
         return YUV{d.row(0, y)[x], d.row(1, y / 2)[x / 2], d.row(2, y / 2)[x / 2]};
     }},
    {ztg2dFormatNV21, {2, 2}, [](TestSurface& d, int x, int y) {
         // NV21 stores V at the even byte and U at the odd byte of each pair.
         return YUV{d.row(0, y)[x], d.row(1, y / 2)[(x & ~1) + 1], d.row(1, y / 2)[x & ~1]};
     }},
    {ztg2dFormatYUYV, {2, 1}, [](TestSurface& d, int x, int y) {
         // YUYV packs each horizontal pair as four bytes, Y0 U Y1 V. p points at the pair, luma is
         // byte 0 or 2 by the pixel's parity, and U and V are bytes 1 and 3.
         const uint8_t* p = d.row(0, y) + 2 * (x & ~1);
         return YUV{p[(x & 1) * 2], p[1], p[3]};
     }},
    {ztg2dFormatNV16, {2, 1}, [](TestSurface& d, int x, int y) {
         // NV16 keeps full-height rows of interleaved U and V, one pair for two columns.
         return YUV{d.row(0, y)[x], d.row(1, y)[x & ~1], d.row(1, y)[(x & ~1) + 1]};
     }},
    {ztg2dFormatYVU16, {1, 2}, [](TestSurface& d, int x, int y) {
         // Chroma is read at full width and half height, with U from plane 2 and V from plane 1.
         return YUV{d.row(0, y)[x], d.row(2, y / 2)[x], d.row(1, y / 2)[x]};
     }},
    {ztg2dFormatYUV411P, {4, 1}, [](TestSurface& d, int x, int y) {
         // Chroma is read at quarter width on every row.
         return YUV{d.row(0, y)[x], d.row(1, y)[x / 4], d.row(2, y)[x / 4]};
     }},
    {ztg2dFormatYUV410P, {4, 4}, [](TestSurface& d, int x, int y) {
         // One chroma sample serves each 4 x 4 block.
         return YUV{d.row(0, y)[x], d.row(1, y / 4)[x / 4], d.row(2, y / 4)[x / 4]};
     }},
};

// Expected luma and block chroma of every region pixel from the model's
// colours.
void expectLayout(TestSurface& dst, const DstLayout& l, const ztg2dRectangle& D, const std::vector<RGBA>& c,
                  const std::string& what) {
    const int mw = D.rightDown.x - D.leftTop.x + 1, mh = D.rightDown.y - D.leftTop.y + 1;
    int failures = 0;
    // The block loops match modelBlit's, so both skip the same partial blocks at the region's
    // right and bottom edges.
    for (int by = 0; by + l.block.h <= mh; by += l.block.h)
        for (int bx = 0; bx + l.block.w <= mw; bx += l.block.w) {
            std::vector<uint32_t> r, g, b;
            for (int j = 0; j < l.block.h; ++j)
                for (int i = 0; i < l.block.w; ++i) {
                    const RGBA& p = c[(size_t)(by + j) * mw + bx + i];
                    r.push_back(p.r);
                    g.push_back(p.g);
                    b.push_back(p.b);
                }
            // Chroma comes from the tree averages of the block's 16-bit channels, converted once.
            // rgbToYUV then keeps only their high bytes.
            const YUV chroma = rgbToYUV(treeAverage(r), treeAverage(g), treeAverage(b));
            for (int j = 0; j < l.block.h; ++j)
                for (int i = 0; i < l.block.w; ++i) {
                    const RGBA& p = c[(size_t)(by + j) * mw + bx + i];
                    const int x = D.leftTop.x + bx + i, y = D.leftTop.y + by + j;
                    const YUV got = l.read(dst, x, y);
                    // Luma is each pixel's own colour, and chroma is the block's.
                    const YUV want{rgbToYUV(p.r, p.g, p.b).y, chroma.u, chroma.v};
                    // Only the first three mismatches are reported. The test has failed by then,
                    // and later mismatches would only repeat in the output.
                    if ((got.y != want.y || got.u != want.u || got.v != want.v) && failures++ < 3)
                        ADD_FAILURE() << what << " at " << x << "," << y << ": YUV " << got.y << "," << got.u << ","
                                      << got.v << " expected " << want.y << "," << want.u << "," << want.v;
                }
        }
}

// A fixed seed gives the same bytes on every run, so a failure reproduces. Planes 0 to 2 are
// filled byte by byte from the low byte of each draw.
void fillRandom(TestSurface& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < 3; ++p)
        for (size_t i = 0; i < s.planeBytes(p); ++i) s.data(p)[i] = (uint8_t)rng();
}

const ztg2dFormat kClasses[] = {ztg2dFormatRGBA8888, ztg2dFormatNV12, ztg2dFormatI420};
const ztg2dFilterBlitType kFilters[] = {FILTER_BLIT_BILINEAR, FILTER_BLIT_NEAREST, FILTER_BLIT_BICUBIC};

// Formats, filters and rotations are printed as their numeric values.
std::string name(ztg2dFormat s, ztg2dFilterBlitType f, const DstLayout& l, ztg2dRotation r, int sw, int sh) {
    return "class " + std::to_string(s) + " filter " + std::to_string(f) + " dst " + std::to_string(l.format) +
           " rotation " + std::to_string(r) + " source " + std::to_string(sw) + "x" + std::to_string(sh);
}

ztError_t filterBlit(TestSurface& dst, TestSurface& src, ztg2dSurfFilterBlitParamDesc p) {
    // p is a copy, so its address stays valid for the call.
    const ztError_t status = ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr);
    // The device is synchronized before any host check reads the destination. The status returned
    // is the blit call's own.
    ztDeviceSynchronize();
    return status;
}

// ---- Block layouts against the model -------------------------------------

TEST(TemplateBlitLayouts, EveryClassFilterAndLayoutMatchesTheModel) {
    // Sources with exactly sized planes (AddressSanitizer sees any read past
    // them): scaled, equal-sized and tiny, with straight and quarter-turned
    // regions.
    struct Geometry {
        // Source width and height, the destination region, and its rotation.
        int sw, sh;
        ztg2dRectangle D;
        ztg2dRotation r;
    } geometries[] = {
        {10, 6, rect(4, 4, 15, 15), ztg2dRotation0Degree},      // upscaled
        {20, 14, rect(0, 4, 11, 11), ztg2dRotationRight90Degree},  // quarter turn, downscaled
        {12, 12, rect(4, 0, 15, 11), ztg2dRotationLeft90Degree},
        {12, 8, rect(0, 0, 11, 7), ztg2dRotation0Degree},        // 1:1
        {16, 16, rect(0, 0, 15, 15), ztg2dRotation180Degree},
        {2, 2, rect(0, 0, 7, 7), ztg2dRotation0Degree},          // tiny
        {2, 4, rect(8, 8, 15, 15), ztg2dRotationRight90Degree},
    };
    for (ztg2dFormat cls : kClasses)
        for (const Geometry& g : geometries) {
            TestSurface src(cls, g.sw, g.sh, 0, 0);
            // The seed differs per class and source width, so each geometry samples different
            // bytes.
            fillRandom(src, (uint32_t)(cls * 100 + g.sw));
            const ztg2dRectangle S = rect(0, 0, g.sw - 1, g.sh - 1);
            for (ztg2dFilterBlitType f : kFilters)
                for (const DstLayout& l : kLayouts) {
                    TestSurface dst(l.format, 16, 16);
                    // Taken before the blit so untouchedOutside can compare every byte outside D.
                    const auto before = dst.snapshot();
                    const std::string what = name(cls, f, l, g.r, g.sw, g.sh);
                    ASSERT_EQ(filterBlit(dst, src, blitRecord(S, g.D, f, g.r)), ztSuccess) << what;
                    expectLayout(dst, l, g.D, modelBlit(src, S, g.D, l.block, g.r, f), what);
                    EXPECT_TRUE(dst.untouchedOutside(before, g.D.leftTop.x, g.D.leftTop.y, g.D.rightDown.x,
                                                     g.D.rightDown.y))
                        << what;
                    EXPECT_TRUE(dst.guardsIntact()) << what;
                    // Stops at the first failing combination, so one fault does not flood the
                    // output with repeats.
                    if (HasFailure()) return;
                }
        }
}

TEST(TemplateBlitLayouts, SourceRectanglesAtTheBordersReadInsideTheSurface) {
    // A source rectangle that ends at the surface's last column and row and
    // starts away from 0: the clamps bound relative positions by the
    // absolute corner, and the block runs add up to three; every tap stays
    // inside the exactly sized planes.
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 14, 10, 0, 0);
        fillRandom(src, 7u + cls);
        // S runs from column 6 to 13 and row 4 to 9, ending at the 14 x 10 surface's last column
        // and row.
        const ztg2dRectangle S = rect(6, 4, 13, 9);
        for (ztg2dFilterBlitType f : kFilters)
            for (const DstLayout& l : kLayouts)
                for (ztg2dRotation r : {ztg2dRotation0Degree, ztg2dRotationRight90Degree}) {
                    TestSurface dst(l.format, 16, 16);
                    // A 16 x 12 region, so the mapping upscales the 8 x 6 source rectangle.
                    const ztg2dRectangle D = rect(0, 0, 15, 11);
                    const std::string what = name(cls, f, l, r, 14, 10) + " bordered";
                    ASSERT_EQ(filterBlit(dst, src, blitRecord(S, D, f, r)), ztSuccess) << what;
                    expectLayout(dst, l, D, modelBlit(src, S, D, l.block, r, f), what);
                    if (HasFailure()) return;
                }
    }
}

TEST(TemplateBlitLayouts, OneToOneBetweenOffsetRectanglesMatchesTheModel) {
    // Equal-sized source rectangles and regions away from the corners (one
    // ending at the surface's last column and row), straight and turned
    // half-way: every pixel of the region takes the source pixel at its own
    // offset, as the float mapping gives it.
    struct Geometry {
        ztg2dRectangle S, D;
        ztg2dRotation r;
    } geometries[] = {
        // Source corners on the 2 x 2 grid, which I420 and NV12 sources keep.
        {rect(2, 2, 9, 7), rect(5, 7, 12, 12), ztg2dRotation0Degree},
        {rect(6, 4, 13, 9), rect(0, 3, 7, 8), ztg2dRotation0Degree},
        {rect(2, 2, 9, 7), rect(5, 7, 12, 12), ztg2dRotation180Degree},
    };
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 14, 10, 12, 0);
        fillRandom(src, 41u + cls);
        for (const Geometry& g : geometries)
            for (ztg2dFilterBlitType f : kFilters) {
                // YUV444P has one-pixel blocks, so every pixel's chroma is checked by itself.
                const DstLayout& l = kLayouts[0];  // one pixel per block
                TestSurface dst(l.format, 16, 16);
                const auto before = dst.snapshot();
                const std::string what = name(cls, f, l, g.r, 14, 10) + " offset";
                ASSERT_EQ(filterBlit(dst, src, blitRecord(g.S, g.D, f, g.r)), ztSuccess) << what;
                expectLayout(dst, l, g.D, modelBlit(src, g.S, g.D, l.block, g.r, f), what);
                EXPECT_TRUE(
                    dst.untouchedOutside(before, g.D.leftTop.x, g.D.leftTop.y, g.D.rightDown.x, g.D.rightDown.y))
                    << what;
                EXPECT_TRUE(dst.guardsIntact()) << what;
                if (HasFailure()) return;
            }
    }
}

TEST(TemplateBlitLayouts, PaddedSourcesIntoExactDestinationsStayInside) {
    // Sources whose rows are longer than their samples (every tap, the
    // bicubic ones included, must follow each plane's stride), blitted whole
    // into exactly sized destinations: the last block of every row and
    // column is written and no byte past a plane is touched.
    const int sw = 10, sh = 6, dw = 16, dh = 16;
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, sw, sh, 12, 0);
        fillRandom(src, 31u + cls);
        // D covers the whole 16 x 16 destination, so the last block of every row and column lies
        // on the plane's edge.
        const ztg2dRectangle S = rect(0, 0, sw - 1, sh - 1), D = rect(0, 0, dw - 1, dh - 1);
        for (ztg2dFilterBlitType f : kFilters)
            for (const DstLayout& l : kLayouts)
                for (ztg2dRotation r : {ztg2dRotation0Degree, ztg2dRotationLeft90Degree}) {
                    TestSurface dst(l.format, dw, dh, 0);
                    const std::string what = name(cls, f, l, r, sw, sh) + " padded";
                    ASSERT_EQ(filterBlit(dst, src, blitRecord(S, D, f, r)), ztSuccess) << what;
                    expectLayout(dst, l, D, modelBlit(src, S, D, l.block, r, f), what);
                    EXPECT_TRUE(dst.guardsIntact()) << what;
                    if (HasFailure()) return;
                }
    }
}

TEST(TemplateBlitLayouts, OnePixelAndDeepDestinationsAreWritten) {
    // Destinations the generic blit refuses (RGBP10, YUV422P10, YUV444P12)
    // are written by the template kernels, with the 10- and 12-bit formulas.
    TestSurface src(ztg2dFormatNV12, 4, 4, 0, 0);
    // Every luma sample is 235, which is white with neutral chroma.
    for (int y = 0; y < 4; ++y) std::fill(src.row(0, y), src.row(0, y) + 4, 235);  // white
    // The 4 x 4 NV12 surface has two chroma rows of four bytes: two U/V pairs each, all neutral.
    std::fill(src.row(1, 0), src.row(1, 0) + 4, 128);
    std::fill(src.row(1, 1), src.row(1, 1) + 4, 128);
    struct Case {
        ztg2dFormat dst;
        int plane;
        uint16_t value;  // every 16-bit sample of the plane in the region
    } cases[] = {
        {ztg2dFormatRGBP10, 0, 1020},     // 0xFF00 >> 6
        {ztg2dFormatYUV422P10, 0, 940},   // Y of white, 10 bits
        {ztg2dFormatYUV422P10, 1, 512},
        {ztg2dFormatYUV444P12, 2, 2048},
        {ztg2dFormatGRAY10, 0, 1020},     // (0.299 x 1020 + 0.587 x 1020) + 0.114 x 1020, truncated
    };
    for (const Case& c : cases) {
        TestSurface dst(c.dst, 4, 4);
        ASSERT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, 3, 3), rect(0, 0, 3, 3), FILTER_BLIT_NEAREST)), ztSuccess);
        // YUV422P10 chroma planes are half width, so only two columns are checked there.
        const int cols = c.dst == ztg2dFormatYUV422P10 && c.plane > 0 ? 2 : 4;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < cols; ++x) EXPECT_EQ(dst.word16(c.plane, x, y), c.value) << c.dst << " plane " << c.plane;
    }
}

// ---- Exact copies and conversions ----------------------------------------

TEST(TemplateBlitCopies, Rgba8888NearestIsWordExact) {
    // Odd sizes, so no row or column lines up with a 2 x 2 or 4 x 4 block.
    TestSurface src(ztg2dFormatRGBA8888, 37, 23, 12, 0), dst(ztg2dFormatRGBA8888, 37, 23, 4);
    fillRandom(src, 11);
    ASSERT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, 36, 22), rect(0, 0, 36, 22), FILTER_BLIT_NEAREST)),
              ztSuccess);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(dst.word32(x, y), src.word32(x, y)) << x << "," << y;
}

TEST(TemplateBlitCopies, Nv12ToRgba8888BlackWhiteOpaque) {
    TestSurface src(ztg2dFormatNV12, 4, 2, 0, 0), dst(ztg2dFormatRGBA8888, 4, 2);
    const uint8_t Y[4] = {16, 235, 16, 235};
    // Both rows get the same pattern: black, white, black, white.
    for (int y = 0; y < 2; ++y) std::copy(Y, Y + 4, src.row(0, y));
    // A two-row NV12 surface has one chroma row, set neutral.
    std::fill(src.row(1, 0), src.row(1, 0) + 4, 128);
    // (Bicubic takes column 1 for column 0 on so small a surface.)
    for (ztg2dFilterBlitType f : {FILTER_BLIT_BILINEAR, FILTER_BLIT_NEAREST}) {
        ASSERT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, 3, 1), rect(0, 0, 3, 1), f)), ztSuccess);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(dst.word32(x, y), Y[x] == 16 ? 0xFF000000u : 0xFFFFFFFFu) << "filter " << f << " " << x;
    }
}

TEST(TemplateBlitCopies, BilinearOneToOneFromYuvSourcesIsExact) {
    // The bilinear position clamp is the source rectangle's last column and
    // row, so an equal-sized blit takes every source pixel, the last ones
    // included, and matches the nearest filter.
    for (ztg2dFormat cls : {ztg2dFormatNV12, ztg2dFormatI420}) {
        TestSurface src(cls, 10, 6, 0, 0), bil(ztg2dFormatRGBA8888, 10, 6), near(ztg2dFormatRGBA8888, 10, 6);
        fillRandom(src, 5);
        const auto p = [](ztg2dFilterBlitType f) { return blitRecord(rect(0, 0, 9, 5), rect(0, 0, 9, 5), f); };
        ASSERT_EQ(filterBlit(bil, src, p(FILTER_BLIT_BILINEAR)), ztSuccess);
        ASSERT_EQ(filterBlit(near, src, p(FILTER_BLIT_NEAREST)), ztSuccess);
        // Equal snapshots require every byte of the two destinations to match, padding included.
        EXPECT_EQ(bil.snapshot(), near.snapshot()) << cls;
    }
}

TEST(TemplateBlitCopies, BlockPositionsBeyond65535KeepTheirColumns) {
    // A 1:1 blit 65540 pixels wide into a 4:2:0 destination: the blocks of
    // columns 65536 to 65539 sample those source columns, not 0 to 3.
    const int w = 65540;
    // 65540 columns puts the last four past what 16 bits can index.
    TestSurface src(ztg2dFormatRGBA8888, w, 2, 0, 0), dst(ztg2dFormatI420, w, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < w; ++x) src.word32(x, y) = x >= 65536 ? 0xFFFFFFFFu : 0xFF000000u;
    ASSERT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, w - 1, 1), rect(0, 0, w - 1, 1), FILTER_BLIT_NEAREST)),
              ztSuccess);
    // Column 0 is black, so its luma is 16.
    EXPECT_EQ(dst.row(0, 0)[0], 16);
    // Row 1 lies in the same 2 x 2 blocks as row 0, so the white columns must show luma 235 there
    // too.
    for (int x = 65536; x < w; ++x) EXPECT_EQ(dst.row(0, 1)[x], 235) << x;
}

// ---- Compiled blends ----------------------------------------------------

class TemplateBlitBlends : public ztpixtest::GlobalAlphaReset {};

// Truncates toward zero and clamps to the 16-bit range 0..65535.
uint32_t sat(float v) { return v >= 65535.0f ? 65535u : (v > 0.0f ? (uint32_t)v : 0u); }

TEST_F(TemplateBlitBlends, EachBlendOncePerClassWithTheGlobalAlpha) {
    // Source colour S (from each class) over an RGBA8888 destination D of
    // red 100, green 200, blue 40, alpha 0x60; the expected bytes follow the
    // blend's formula on the 16-bit channels, truncated and saturated.
    const uint32_t dstWord = 100u | 200u << 8 | 40u << 16 | 0x60u << 24;
    struct Source {
        ztg2dFormat cls;
        RGBA S;
    };
    // The YUV sources use Y 81, U 90, V 240, which yuvToRGBA turns into opaque red 254, green 0,
    // blue 0.
    const Source sources[] = {
        {ztg2dFormatRGBA8888, {200u << 8, 10u << 8, 90u << 8, 0x80u * 257u}},
        {ztg2dFormatNV12, yuvToRGBA(81, 90, 240)},
        {ztg2dFormatI420, yuvToRGBA(81, 90, 240)},
    };
    struct Case {
        ztg2dBlend blend;
        uint32_t ga[4];  // dstMode, dstValue, srcMode, srcValue
    } cases[] = {
        {ztg2dBlendSrcOver, {0, 0, ztGlobalAlphaScale, 128}},
        {ztg2dBlendDstOver, {ztGlobalAlphaOn, 64, 0, 0}},
        {ztg2dBlendSrcIn, {ztGlobalAlphaScale, 200, 0, 0}},
        {ztg2dBlendDstIn, {0, 0, ztGlobalAlphaOn, 77}},
        {ztg2dBlendAdditive, {ztGlobalAlphaOn, 255, 0, 0}},
    };
    // The destination word widened to 16 bits the way toRGBA widens RGBA8888.
    const RGBA D{100u << 8, 200u << 8, 40u << 8, 0x60u * 257u};
    for (const Source& s : sources)
        for (const Case& c : cases) {
            // Set before each case, so each blend sees only its own global alpha modes.
            ztpixtest::setGlobalAlpha(c.ga[0], c.ga[1], c.ga[2], c.ga[3]);
            // Mode 1 takes the global value alone, mode 2 scales the pixel's own alpha by it, and
            // any other mode keeps the pixel's alpha.
            const auto alpha = [](uint32_t mode, uint32_t value, uint32_t a16) {
                const float own = (float)a16 / 65535.0f, g = (float)value / 255.0f;
                return mode == 1 ? g : (mode == 2 ? own * g : own);
            };
            const float sa = alpha(c.ga[2], c.ga[3], s.S.a), da = alpha(c.ga[0], c.ga[1], D.a);
            // Each blend formula runs on 16-bit channels and saturates through sat; Additive adds
            // the two values and caps them at 65535.
            const auto ch = [&](uint32_t S, uint32_t Dv) -> uint32_t {
                switch (c.blend) {
                    case ztg2dBlendSrcOver: return sat((1.0f - sa) * (float)Dv + (float)S);
                    case ztg2dBlendDstOver: return sat((1.0f - da) * (float)S + (float)Dv);
                    case ztg2dBlendSrcIn: return sat(da * (float)S);
                    case ztg2dBlendDstIn: return sat(sa * (float)Dv);
                    default: return std::min(S + Dv, 65535u);
                }
            };
            // Additive sums the two effective alphas; the other blends put the alpha channels
            // through the same formula as the colour.
            const uint32_t a = c.blend == ztg2dBlendAdditive ? sat((sa + da) * 65535.0f) : ch(s.S.a, D.a);
            // Colour channels keep their high byte and alpha is divided by 257, matching the
            // widening used for D.
            const uint32_t want = (ch(s.S.r, D.r) >> 8) | (ch(s.S.g, D.g) >> 8) << 8 | (ch(s.S.b, D.b) >> 8) << 16 |
                                  (a / 257u) << 24;
            TestSurface src(s.cls, 4, 4, 0, 0), dst(ztg2dFormatRGBA8888, 4, 4);
            // Sources are uniform, so every filter gives colour S at every pixel, and one expected
            // word serves the whole destination.
            if (s.cls == ztg2dFormatRGBA8888) {
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x < 4; ++x) src.word32(x, y) = 200u | 10u << 8 | 90u << 16 | 0x80u << 24;
            } else {
                // A 4 x 4 YUV source has a 2 x 2 chroma grid, one sample or pair for each block.
                for (int y = 0; y < 4; ++y) std::fill(src.row(0, y), src.row(0, y) + 4, 81);
                const bool nv12 = s.cls == ztg2dFormatNV12;
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 2; ++x) {
                        if (nv12) {
                            src.row(1, y)[2 * x] = 90;
                            src.row(1, y)[2 * x + 1] = 240;
                        } else {
                            src.row(1, y)[x] = 90;
                            src.row(2, y)[x] = 240;
                        }
                    }
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) dst.word32(x, y) = dstWord;
            ASSERT_EQ(filterBlit(dst, src,
                                 blitRecord(rect(0, 0, 3, 3), rect(0, 0, 3, 3), FILTER_BLIT_BILINEAR,
                                            ztg2dRotation0Degree, c.blend)),
                      ztSuccess);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    ASSERT_EQ(dst.word32(x, y), want) << "class " << s.cls << " blend " << c.blend << std::hex
                                                      << " got " << dst.word32(x, y);
        }
}

TEST_F(TemplateBlitBlends, AdditiveSaturatesColourAndAlpha) {
    // Red 200 added to red 100 stays at full red; two opaque alphas sum to
    // more than 1 and store 255.
    TestSurface src(ztg2dFormatRGBA8888, 2, 2, 0, 0), dst(ztg2dFormatRGBA8888, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            src.word32(x, y) = 200u | 0xFF000000u;
            dst.word32(x, y) = 100u | 20u << 8 | 0xFF000000u;
        }
    ASSERT_EQ(filterBlit(dst, src,
                         blitRecord(rect(0, 0, 1, 1), rect(0, 0, 1, 1), FILTER_BLIT_NEAREST, ztg2dRotation0Degree,
                                    ztg2dBlendAdditive)),
              ztSuccess);
    // Red 200 + 100 saturates to 255, green 0 + 20 stays 20, blue stays 0, and the alpha sum
    // saturates to 255.
    EXPECT_EQ(dst.word32(0, 0), 255u | 20u << 8 | 0xFF000000u);
}

// ---- Selection -------------------------------------------------------------

TEST_F(TemplateBlitBlends, BlendsWithoutAnInstanceBlitAsNone) {
    // Every blend value outside the five compiled modes (Clear, values
    // without a name, values the check turns into None) writes what None
    // writes; the five modes write something else over this destination.
    ztpixtest::setGlobalAlpha(ztGlobalAlphaOn, 100, ztGlobalAlphaOn, 100);
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 8, 4, 0, 0);
        fillRandom(src, 3);
        // Each run starts from a fresh destination built with the same arguments, so snapshots
        // differ only by what the blit wrote.
        const auto run = [&](uint32_t blend) {
            TestSurface dst(ztg2dFormatBGRA8888, 8, 4, 8, 64, 0x77);
            EXPECT_EQ(filterBlit(dst, src,
                                 blitRecord(rect(0, 0, 7, 3), rect(0, 0, 7, 3), FILTER_BLIT_BICUBIC,
                                            ztg2dRotation0Degree, (ztg2dBlend)blend)),
                      ztSuccess);
            return dst.snapshot();
        };
        // The None result is the baseline both loops compare against.
        const auto none = run(ztg2dBlendNone);
        for (uint32_t b : {0u, 1u, 18u, 50u, 0xFFFFFFFFu}) EXPECT_EQ(run(b), none) << "class " << cls << " blend " << b;
        for (uint32_t b : {2u, 17u, 19u, 32u, 49u}) EXPECT_NE(run(b), none) << "class " << cls << " blend " << b;
    }
}

TEST(TemplateBlitSelection, ColourStandardDoesNotEnter) {
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 8, 8, 0, 0);
        fillRandom(src, 9);
        // One list per colour standard value, holding planes 0 and 1 of the NV16 result.
        std::vector<std::vector<uint8_t>> out[2];
        for (int std_ = 0; std_ < 2; ++std_) {
            // A 6 x 6 region from an 8 x 8 source, so the blit scales down and filters.
            TestSurface dst(ztg2dFormatNV16, 6, 6);
            ASSERT_EQ(filterBlit(dst, src,
                                 blitRecord(rect(0, 0, 7, 7), rect(0, 0, 5, 5), FILTER_BLIT_BILINEAR,
                                            ztg2dRotation0Degree, ztg2dBlendNone, (ztg2dColorStd)std_)),
                      ztSuccess);
            out[std_].push_back(dst.snapshot()[0]);
            out[std_].push_back(dst.snapshot()[1]);
        }
        EXPECT_EQ(out[0], out[1]) << cls;
    }
}

TEST_F(TemplateBlitBlends, DestinationsWithoutAWriterStayUnchanged) {
    // Both global alpha modes are on, so any blend that did write would change the destination.
    ztpixtest::setGlobalAlpha(ztGlobalAlphaOn, 30, ztGlobalAlphaScale, 200);
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 8, 8, 0, 0);
        fillRandom(src, 1);
        for (ztg2dFormat df : {ztg2dFormatNV12P12, ztg2dFormatYUV420P12, ztg2dFormatYUV422P12})
            for (ztg2dFilterBlitType f : kFilters)
                for (uint32_t b : {0u, 2u, 16u, 17u, 19u, 32u, 49u}) {
                    // Built with a fill value, so any byte the blit wrote would differ from the
                    // snapshot.
                    TestSurface dst(df, 8, 8, 8, 64, 0x3C);
                    const auto before = dst.snapshot();
                    EXPECT_EQ(filterBlit(dst, src,
                                         blitRecord(rect(0, 0, 7, 7), rect(0, 0, 7, 7), f, ztg2dRotation0Degree,
                                                    (ztg2dBlend)b)),
                              ztSuccess);
                    // The call still reports success while leaving the destination byte for byte
                    // as it was.
                    EXPECT_EQ(dst.snapshot(), before) << cls << " to " << df << " filter " << f << " blend " << b;
                }
    }
}

TEST(TemplateBlitSelection, OtherFilterTypesGoToTheBaseClass) {
    // FILTER_BLIT_LINEAR and values outside the table take the generic
    // blit, which refuses RGBP10 destinations and leaves them untouched;
    // the template kernels write them.
    for (ztg2dFormat cls : kClasses) {
        TestSurface src(cls, 4, 4, 0, 0);
        fillRandom(src, 2);
        // Filter values 1 and 4 and -1, none of them among the three template filters.
        for (int f : {1, 4, -1}) {
            TestSurface dst(ztg2dFormatRGBP10, 4, 4);
            const auto before = dst.snapshot();
            EXPECT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, 3, 3), rect(0, 0, 3, 3), (ztg2dFilterBlitType)f)),
                      ztSuccess);
            EXPECT_EQ(dst.snapshot(), before) << cls << " filter " << f;
        }
        TestSurface dst(ztg2dFormatRGBP10, 4, 4);
        const auto before = dst.snapshot();
        // The same destination and rectangles with a template filter, as the contrast case.
        EXPECT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, 3, 3), rect(0, 0, 3, 3), FILTER_BLIT_NEAREST)),
                  ztSuccess);
        EXPECT_NE(dst.snapshot(), before) << cls;
    }
}

// ---- Whole-image I420 <-> NV12 copy ----------------------------------------

TEST(TemplateBlitCopy, WholeImagesCopySamplesUnderExactConditions) {
    struct Pair {
        ztg2dFormat src, dst;
    } pairs[] = {{ztg2dFormatNV12, ztg2dFormatI420}, {ztg2dFormatI420, ztg2dFormatNV12}};
    // Even sizes, so chroma planes of both formats cover the image exactly.
    const int w = 10, h = 6;
    for (const Pair& pr : pairs) {
        TestSurface src(pr.src, w, h, 0, 0);
        fillRandom(src, 21);
        // Compares stored components pixel by pixel, each surface read by its own layout. Both
        // I420 and NV12 give Y, U and V, so equal lists mean equal samples.
        const auto copied = [&](TestSurface& dst) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const auto a = components(src, x, y);
                    const auto b = components(dst, x, y);
                    if (a != b) return false;
                }
            return true;
        };
        const ztg2dRectangle all = rect(0, 0, w - 1, h - 1);
        // Every filter copies a whole, unrotated, unblended image sample for sample.
        for (ztg2dFilterBlitType f : kFilters) {
            TestSurface dst(pr.dst, w, h);
            ASSERT_EQ(filterBlit(dst, src, blitRecord(all, all, f)), ztSuccess);
            EXPECT_TRUE(copied(dst)) << pr.src << " to " << pr.dst << " filter " << f;
        }
        // Clear, a rotation, a smaller region: converted through RGB instead
        // (the round trip changes random samples).
        struct Other {
            const char* what;
            ztg2dSurfFilterBlitParamDesc p;
        } others[] = {
            {"Clear", blitRecord(all, all, FILTER_BLIT_NEAREST, ztg2dRotation0Degree, ztg2dBlendClear)},
            {"rotation 2", blitRecord(all, all, FILTER_BLIT_NEAREST, ztg2dRotation180Degree)},
            {"sub-rectangle", blitRecord(all, all, FILTER_BLIT_NEAREST)},
        };
        // The destination sub-rectangle is narrowed by two columns, so the region no longer covers
        // the whole image.
        others[2].p.dstSubRectangle = rect(0, 0, w - 3, h - 1);
        for (const Other& o : others) {
            TestSurface dst(pr.dst, w, h);
            ASSERT_EQ(filterBlit(dst, src, o.p), ztSuccess) << o.what;
            // Random samples changed by the round trip through RGB make copied false.
            EXPECT_FALSE(copied(dst)) << pr.src << " to " << pr.dst << " " << o.what;
        }
    }
    // An RGBA8888 source is never copied sample for sample: it has none.
    TestSurface src(ztg2dFormatRGBA8888, w, h, 0, 0), dst(ztg2dFormatI420, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.word32(x, y) = 0xFF0000FFu;  // red
    ASSERT_EQ(filterBlit(dst, src, blitRecord(rect(0, 0, w - 1, h - 1), rect(0, 0, w - 1, h - 1), FILTER_BLIT_NEAREST)),
              ztSuccess);
    // 0xFF0000FF is opaque pure red, which gives Y 82.
    EXPECT_EQ(dst.row(0, 0)[0], 82);
    // Plane 2 of I420 holds V, which for pure red is 239.
    EXPECT_EQ(dst.row(2, 0)[0], 239);
}


// ---- Source and destination sharing memory --------------------------------

TEST(TemplateBlitAliasing, ASurfaceBlittedOntoItselfReadsItsPixelsAsTheyWere) {
    // Without a snapshot of the source, work items would read pixels that
    // others have already written (the result would depend on the order of
    // the work items). The blit must give what a blit from an unchanged
    // copy gives.
    const int w = 16, h = 16;
    for (ztg2dFormat cls : kClasses)
        for (ztg2dRotation r : {ztg2dRotation0Degree, ztg2dRotationRight90Degree}) {
            // The three surfaces share one format and construction, so their planes have the same
            // size and layout.
            TestSurface self(cls, w, h, 4, 64), copy(cls, w, h, 4, 64), expected(cls, w, h, 4, 64);
            fillRandom(self, 77);
            for (int p = 0; p < 3; ++p) {
                // copy and expected both start with self's bytes, so pixels outside the region
                // match without being blitted.
                std::copy(self.data(p), self.data(p) + self.planeBytes(p), copy.data(p));
                std::copy(self.data(p), self.data(p) + self.planeBytes(p), expected.data(p));
            }
            const auto p = blitRecord(rect(0, 0, w - 1, h - 1), rect(2, 2, 13, 11), FILTER_BLIT_BILINEAR, r);
            // The reference reads from an unchanged copy, which gives what a blit with no shared
            // memory gives.
            ASSERT_EQ(filterBlit(expected, copy, p), ztSuccess);
            ASSERT_EQ(filterBlit(self, self, p), ztSuccess);
            // The whole surface is compared, so both the region and the bytes around it must
            // match.
            EXPECT_EQ(self.snapshot(), expected.snapshot()) << cls << " rotation " << r;
        }
}

}  // namespace
