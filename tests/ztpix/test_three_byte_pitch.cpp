// RGB888 and BGR888 surfaces whose stride is not a multiple of 3 (rows padded
// to 4 bytes, as callers' buffers often are): every operation finds row y at
// y x stride bytes, as it does for every other format, and leaves the row
// padding alone. The generic and the template kernels, reading and writing,
// are compared with a model that lays pixels out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "blit_test_util.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

struct Colour {
    int r, g, b, a;
};

// Distinct colours per row and column; 7-bit channels, so that the sum of two
// (an additive blend) stays below 256.
Colour pattern(int seed, int x, int y) {
    return Colour{(3 * x + 29 * y + seed) & 0x7F, (5 * x + 11 * y + 2 * seed) & 0x7F, (x + 53 * y + 3 * seed) & 0x7F,
                  0xFF};
}

Colour sum(Colour s, Colour d) { return Colour{s.r + d.r, s.g + d.g, s.b + d.b, 0xFF}; }

// Byte order of a pixel of the RGB formats the tests use.
const char* byteOrder(ztg2dFormat f) {
    switch (f) {
        case ztg2dFormatRGB888: return "RGB";
        case ztg2dFormatBGR888: return "BGR";
        case ztg2dFormatRGBA8888: return "RGBA";
        case ztg2dFormatBGRA8888: return "BGRA";
        default: return nullptr;
    }
}

// Stores pixel (x, y) by hand: row y at y x stride, pixel x at x x its size.
void put(TestSurface& s, int x, int y, Colour c) {
    const char* order = byteOrder(s.format());
    ASSERT_NE(order, nullptr);
    const size_t n = std::strlen(order);
    for (size_t k = 0; k < n; ++k) {
        const char ch = order[k];
        s.row(0, y)[(size_t)x * n + k] = (uint8_t)(ch == 'R' ? c.r : ch == 'G' ? c.g : ch == 'B' ? c.b : c.a);
    }
}

// NV12 source: luma varies with the pattern, chroma neutral, so that every
// pixel reads as the grey of its luma.
int lumaOf(int x, int y) { return 16 + pattern(7, x, y).r; }
int greyOf(int luma) {
    const int c = (int)(((uint32_t)luma * 4882229u) >> 16) - 1160;
    const int v = c >> 6;
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void putSource(TestSurface& s, int x, int y) {
    if (s.format() != ztg2dFormatNV12) return put(s, x, y, pattern(1, x, y));
    s.row(0, y)[x] = (uint8_t)lumaOf(x, y);
    s.row(1, y / 2)[x] = 128;
}

Colour sourceColour(ztg2dFormat f, int x, int y) {
    if (f != ztg2dFormatNV12) return pattern(1, x, y);
    const int g = greyOf(lumaOf(x, y));
    return Colour{g, g, g, 0xFF};
}

// The float record of a 3-byte pixel starts at the float whose index is the
// pixel's byte offset: rows 4 x stride bytes apart.
void putFloats(TestSurface& s, int x, int y, Colour c) {
    const char* order = byteOrder(s.format());
    for (int k = 0; k < 3; ++k) {
        const char ch = order[k];
        const int q = ch == 'R' ? c.r : ch == 'G' ? c.g : c.b;
        const float v = (float)((double)q * (1.0 / 255.0));
        std::memcpy(s.data(0) + 4 * ((size_t)y * s.stride(0) + 3 * x + k), &v, sizeof v);
    }
}

// "" when both surfaces hold the same bytes, guards included; else where the
// first byte differs (offsets from the plane's base).
std::string firstDifference(const TestSurface& a, const TestSurface& b) {
    const auto sa = a.snapshot(), sb = b.snapshot();
    for (size_t p = 0; p < sa.size(); ++p)
        for (size_t i = 0; i < sa[p].size(); ++i)
            if (sa[p][i] != sb[p][i])
                return "plane " + std::to_string(p) + " byte " + std::to_string((long)i - (long)a.guard()) + ": " +
                       std::to_string(sa[p][i]) + ", expected " + std::to_string(sb[p][i]);
    return "";
}

enum class Op { Fill, Blit, Overlay, Normalize };

// Placeholder for the 3-byte format under test.
constexpr ztg2dFormat kThree = static_cast<ztg2dFormat>(-100);

struct Case {
    const char* what;
    Op op;
    ztg2dFormat src, dst;
    ztg2dBlend blend;
};

const Case kCases[] = {
    {"fill", Op::Fill, kThree, kThree, ztg2dBlendNone},
    {"additive fill (reads the destination)", Op::Fill, kThree, kThree, ztg2dBlendAdditive},
    {"generic blit from it", Op::Blit, kThree, ztg2dFormatRGBA8888, ztg2dBlendNone},
    {"generic blit between two", Op::Blit, kThree, kThree, ztg2dBlendNone},
    {"generic additive blit onto it", Op::Blit, ztg2dFormatBGRA8888, kThree, ztg2dBlendAdditive},
    {"template additive blit onto it from RGBA8888", Op::Blit, ztg2dFormatRGBA8888, kThree, ztg2dBlendAdditive},
    {"template blit onto it from NV12", Op::Blit, ztg2dFormatNV12, kThree, ztg2dBlendNone},
    // The base class's overlay takes no 3-byte format; the classes' does.
    {"template additive overlay onto it", Op::Overlay, ztg2dFormatRGBA8888, kThree, ztg2dBlendAdditive},
    {"template overlay onto it from NV12", Op::Overlay, ztg2dFormatNV12, kThree, ztg2dBlendNone},
    {"normalising blit onto it", Op::Normalize, ztg2dFormatRGBA8888, kThree, ztg2dBlendNone},
};

// Width, height and the padding of a 3-byte row; the stride is 3 x width +
// pad. The last geometry (a stride that is a multiple of 3) is the control.
struct Geometry {
    int w, h, pad;
};
const Geometry kGeometries[] = {{4, 4, 4}, {102, 4, 2}, {101, 2, 1}, {8, 4, 0}};

TEST(ThreeBytePitch, RowsAreAStrideApartInEveryOperation) {
    const ztg2dColor fillColour = [] {
        ztg2dColor c;
        c.rgba.R = 0x5B;
        c.rgba.G = 0x26;
        c.rgba.B = 0x71;
        c.rgba.A = 0xFF;
        return c;
    }();
    const float mean[4] = {0, 0, 0, 0}, stdev[4] = {1, 1, 1, 1};
    for (const ztg2dFormat three : {ztg2dFormatRGB888, ztg2dFormatBGR888})
        for (const Geometry& g : kGeometries)
            for (const Case& c : kCases) {
                const ztg2dFormat sf = c.src == kThree ? three : c.src, df = c.dst == kThree ? three : c.dst;
                if (sf == ztg2dFormatNV12 && (g.w | g.h) & 1) continue;
                SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(three) + ", " + std::to_string(g.w) +
                             " x " + std::to_string(g.h) + " stride " + std::to_string(3 * g.w + g.pad));
                const auto padOf = [&](ztg2dFormat f) { return f == three ? g.pad : 4; };
                const int floats = c.op == Op::Normalize ? 4 : 0;
                // The destination and its model start alike (0x3C everywhere, guards
                // around); the model then receives the expected pixels by hand.
                TestSurface dst(df, g.w, g.h, padOf(df), TestSurface::kGuard, 0x3C, floats);
                TestSurface model(df, g.w, g.h, padOf(df), TestSurface::kGuard, 0x3C, floats);
                TestSurface src(sf, g.w, g.h, padOf(sf), 0);
                const bool readsDst = c.blend == ztg2dBlendAdditive;
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x) {
                        if (c.op != Op::Fill) putSource(src, x, y);
                        if (readsDst) {
                            put(dst, x, y, pattern(2, x, y));
                            put(model, x, y, pattern(2, x, y));
                        }
                    }
                const ztg2dRectangle all = rect(0, 0, g.w - 1, g.h - 1);
                ztError_t status = ztErrorInvalidValue;
                switch (c.op) {
                    case Op::Fill: {
                        ztg2dSurfFillParamDesc p{all, c.blend, fillColour};
                        status = ztSurfaceFill(dst.handle(), &p, nullptr);
                        break;
                    }
                    case Op::Blit: {
                        auto p = blitRecord(all, all, FILTER_BLIT_NEAREST, ztg2dRotation0Degree, c.blend);
                        status = ztSurfaceFilterBlit(dst.handle(), src.handle(), &p, nullptr);
                        break;
                    }
                    case Op::Overlay: {
                        ztg2dSurfOverlayParamDesc p{all, all, c.blend};
                        status = ztSurfaceOverlay(dst.handle(), src.handle(), &p, nullptr);
                        break;
                    }
                    case Op::Normalize: {
                        auto p = blitRecord(all, all, FILTER_BLIT_NEAREST);
                        status = ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), &p,
                                                              const_cast<float*>(mean), const_cast<float*>(stdev),
                                                              nullptr);
                        break;
                    }
                }
                ASSERT_EQ(status, ztSuccess);
                for (int y = 0; y < g.h; ++y)
                    for (int x = 0; x < g.w; ++x) {
                        const Colour d = readsDst ? pattern(2, x, y) : Colour{0, 0, 0, 0};
                        Colour s = c.op == Op::Fill ? Colour{fillColour.rgba.R, fillColour.rgba.G, fillColour.rgba.B, 0xFF}
                                                    : sourceColour(sf, x, y);
                        if (sf == three || sf == ztg2dFormatNV12) s.a = 0xFF;
                        if (c.op == Op::Normalize)
                            putFloats(model, x, y, s);
                        else
                            put(model, x, y, readsDst ? sum(s, d) : s);
                    }
                // Every byte, padding and guards included, as the model has it.
                EXPECT_EQ(firstDifference(dst, model), "");
            }
}

}  // namespace
