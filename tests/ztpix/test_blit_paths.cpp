// The two blit paths of RGBA8888, NV12 and I420 sources against each other:
// the template kernels of the specialised classes and the generic kernels of
// the base class. Where both compute the same arithmetic they must write the
// same bytes and return the same status.
//
// The generic path is reached in two ways: the class surface itself with a
// filter type outside 0 to 3 (the class hands it to the base class's blit,
// whose check turns it into the bilinear filter), and a base-class surface
// of another format holding the same pixels (BGRA8888 with red and blue
// swapped, NV21 with each chroma pair swapped, YV12 with the chroma planes
// swapped), blitted with the same filter.
//
// Left out, because the paths compute differently there:
// - destinations RGBP10, RGBP12, YUV444P10, YUV422P10 and YUV444P12: the
//   generic blit refuses them, the template instances write them (NV12P12,
//   YUV420P12 and YUV422P12 are compared: neither path writes them);
// - 4:4:0 destinations (YUV16, YVU16) where a block's first row is not at a
//   whole even source row: the generic kernel samples the block's first pixel
//   at its mapped position, the template both pixels in the aligned pair
//   (compared in the unrotated 1:1 geometry only);
// - blend Clear and values without a name: the template blits them as None;
// - Additive into formats that store alpha: the template's alpha is the sum
//   of the two alpha factors, the generic one the sum of the two alphas;
// - colour standard 1: the template converts with limited range regardless;
// - bilinear from NV12 and I420 at positions that reach the source
//   rectangle's right or bottom corner, where the two clamps are not meant
//   to agree (the template's is to stop one column or row short): every
//   source rectangle here starts at (4, 4) or beyond, so that no position
//   reaches its corner;
// - the class surface through the base class for RGBA8888: whether the
//   generic samplers read RGBA8888 is the implementation's choice;
// - the whole-image I420 <-> NV12 sample copy: the destinations here differ
//   in size from the sources, so it never applies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blit_test_util.h"
#include "guarded_surface.h"
#include "plane_image.h"

namespace {

using zttest::blitRecord;
using zttest::rect;
using zttest::TestSurface;

using Snapshot = std::vector<std::vector<uint8_t>>;

constexpr int kSourceW = 24, kSourceH = 20, kDest = 16;

void fillRandom(TestSurface& s, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int p = 0; p < TestSurface::kPlanes; ++p)
        for (size_t i = 0; i < s.planeBytes(p); ++i) s.data(p)[i] = static_cast<uint8_t>(rng());
}

// A class format and the base-class format that holds the same pixels: plane
// p of the twin is plane from[p] of the class surface, each group of
// `group[p]` bytes reordered by `order[p]` (byte k of a group is byte
// order[p][k] of the class surface's group).
struct Twin {
    ztg2dFormat cls, twin;
    int from[TestSurface::kPlanes];
    int group[TestSurface::kPlanes];
    int order[TestSurface::kPlanes][4];
};

const Twin kTwins[] = {
    {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888, {0, 1, 2}, {4, 1, 1}, {{2, 1, 0, 3}, {0}, {0}}},
    {ztg2dFormatNV12, ztg2dFormatNV21, {0, 1, 2}, {1, 2, 1}, {{0}, {1, 0}, {0}}},
    {ztg2dFormatI420, ztg2dFormatYV12, {0, 2, 1}, {1, 1, 1}, {{0}, {0}, {0}}},
};

// A random source of the class (planes exactly as large as the format
// needs, so AddressSanitizer sees any read past them) and its twin.
struct Sources {
    TestSurface cls, twin;
    explicit Sources(const Twin& t) : cls(t.cls, kSourceW, kSourceH, 4, 0), twin(t.twin, kSourceW, kSourceH, 4, 0) {
        fillRandom(cls, 0x5EED0000u + static_cast<uint32_t>(t.cls));
        for (int p = 0; p < TestSurface::kPlanes; ++p) {
            const uint8_t* from = cls.data(t.from[p]);
            const size_t n = twin.planeBytes(p), g = static_cast<size_t>(t.group[p]);
            for (size_t i = 0; i < n; ++i) twin.data(p)[i] = from[i - i % g + static_cast<size_t>(t.order[p][i % g])];
        }
    }
};

// How the generic path is reached: the twin with the same filter, or the
// class surface itself with filter type 4.
enum class Route { twinNearest, twinBilinear, twinBicubic, classFilter4 };

struct RouteCase {
    Route route;
    const char* name;
    ztg2dFilterBlitType filter;  // of the template blit
};

const RouteCase kRoutes[] = {
    {Route::twinNearest, "twin, nearest", FILTER_BLIT_NEAREST},
    {Route::twinBilinear, "twin, bilinear", FILTER_BLIT_BILINEAR},
    {Route::twinBicubic, "twin, bicubic", FILTER_BLIT_BICUBIC},
    {Route::classFilter4, "class surface, filter 4", FILTER_BLIT_BILINEAR},
};

// Source and destination rectangles and the rotation; `whole` when every
// block of the region maps to whole source positions (unrotated 1:1).
struct Geometry {
    const char* name;
    ztg2dRectangle S, D;
    ztg2dRotation rotation;
    bool whole;
};

const Geometry kGeometries[] = {
    {"1:1", rect(4, 4, 15, 11), rect(2, 2, 13, 9), ztg2dRotation0Degree, true},
    {"up", rect(4, 4, 11, 9), rect(0, 0, 15, 11), ztg2dRotation0Degree, false},
    {"up, quarter turn", rect(4, 4, 11, 9), rect(0, 0, 11, 15), ztg2dRotationRight90Degree, false},
    {"up, half turn", rect(4, 4, 11, 9), rect(0, 0, 15, 11), ztg2dRotation180Degree, false},
    {"up, three quarters", rect(4, 4, 11, 9), rect(0, 0, 11, 15), ztg2dRotationLeft90Degree, false},
    {"down, quarter turn", rect(4, 4, 23, 19), rect(0, 0, 7, 7), ztg2dRotationRight90Degree, false},
    {"odd, half turn", rect(5, 4, 17, 14), rect(1, 2, 14, 11), ztg2dRotation180Degree, false},
    {"odd, three quarters", rect(5, 4, 17, 14), rect(2, 1, 11, 14), ztg2dRotationLeft90Degree, false},
};

bool refusedByGenericBlit(int format) { return format == 22 || format == 23 || (format >= 44 && format <= 46); }
bool unwritten(int format) { return format >= 47 && format <= 49; }
bool pair440(int format) { return format == ztg2dFormatYUV16 || format == ztg2dFormatYVU16; }
bool storesAlpha(int format) {
    switch (format) {
        case 0: case 1: case 2: case 4: case 6: case 7: case 9: case 12: case 13: case 14: case 15: case 16: case 17:
            return true;
        default:
            return false;
    }
}

struct Result {
    ztError_t status;
    Snapshot before, after;
};

// Blits into a fresh destination of format df whose planes hold the same
// random bytes for every call; returns the status and every byte of the
// destination before and after, guards included.
Result blitInto(int df, ztg2dSurface_t src, ztg2dSurfFilterBlitParamDesc p) {
    TestSurface dst(static_cast<ztg2dFormat>(df), kDest, kDest, 4);
    fillRandom(dst, 0xD0000u + static_cast<uint32_t>(df));
    Result r{ztSuccess, dst.snapshot(), {}};
    r.status = ztSurfaceFilterBlit(dst.handle(), src, &p, nullptr);
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
    r.after = dst.snapshot();
    return r;
}

// Compares the template blit of the class surface with the generic blit by
// `route` into destination format df; a failure names the case. Returns
// whether the blit changed the destination.
bool expectSamePaths(Sources& s, const RouteCase& route, const Geometry& g, int df, ztg2dBlend blend,
                     const std::string& what) {
    ztg2dSurfFilterBlitParamDesc p = blitRecord(g.S, g.D, route.filter, g.rotation, blend);
    const Result special = blitInto(df, s.cls.handle(), p);
    ztg2dSurface_t generic = s.twin.handle();
    if (route.route == Route::classFilter4) {
        p.filterType = static_cast<ztg2dFilterBlitType>(4);
        generic = s.cls.handle();
    }
    const Result base = blitInto(df, generic, p);
    const std::string name = what + ", class " + std::to_string(s.cls.format()) + ", " + route.name + ", " + g.name +
                             ", destination " + std::to_string(df) + ", blend " + std::to_string(blend);
    EXPECT_EQ(special.status, ztSuccess) << name;
    EXPECT_EQ(base.status, special.status) << name;
    EXPECT_TRUE(base.after == special.after) << name << ": the paths wrote different bytes";
    return special.after != special.before;
}

// Every case of a table of routes and geometries for one class.
template <typename F>
void forEachCase(F&& f) {
    for (const Twin& t : kTwins) {
        Sources s(t);
        for (const RouteCase& route : kRoutes) {
            // Whether the base class's samplers read RGBA8888 is not settled.
            if (route.route == Route::classFilter4 && t.cls == ztg2dFormatRGBA8888) continue;
            f(s, route);
        }
    }
}

TEST(BlitPaths, NoneGivesTheSameBytesIntoEveryDestinationBothWrite) {
    // Every destination in the unrotated 1:1 geometry and in a scaled and
    // turned one; in the others one destination of each block layout.
    const auto tested = [](const Geometry& g, int df) {
        if (refusedByGenericBlit(df) || (pair440(df) && !g.whole)) return false;
        if (&g == &kGeometries[0] || &g == &kGeometries[7]) return true;
        for (int layout : {0, 25, 26, 31, 36, 47})
            if (df == layout) return true;
        return false;
    };
    forEachCase([&](Sources& s, const RouteCase& route) {
        for (const Geometry& g : kGeometries)
            for (int df = 0; df < 52; ++df) {
                if (!tested(g, df)) continue;
                const bool changed = expectSamePaths(s, route, g, df, ztg2dBlendNone, "None");
                // Not a comparison of two blits that wrote nothing.
                EXPECT_EQ(changed, !unwritten(df)) << "destination " << df << " " << g.name;
                if (HasFailure()) return;
            }
    });
}

class BlitPathBlends : public ztpixtest::GlobalAlphaReset {};

TEST_F(BlitPathBlends, BlendsWithTheSameArithmeticGiveTheSameBytes) {
    // A destination of every reading and writing family: packed words with
    // 1-, 2-, 4- and 8-bit alpha and none, three-byte and planar RGB, grey,
    // and YUV of every block layout but 4:4:0.
    const int destinations[] = {0, 1, 2, 3, 6, 12, 18, 21, 24, 25, 26, 31, 33, 36, 37, 41, 43, 50, 51};
    const ztg2dBlend blends[] = {ztg2dBlendSrcOver, ztg2dBlendDstOver, ztg2dBlendSrcIn, ztg2dBlendDstIn,
                                 ztg2dBlendAdditive};
    // Each global alpha setting with a geometry: scaled, then scaled and turned.
    const struct Run {
        uint32_t dstMode, dstValue, srcMode, srcValue;
        const Geometry& g;
    } runs[] = {{0, 0, 0, 0, kGeometries[1]}, {2, 200, 1, 100, kGeometries[7]}};
    int cases = 0, changed = 0;
    for (const Run& r : runs) {
        ztpixtest::setGlobalAlpha(r.dstMode, r.dstValue, r.srcMode, r.srcValue);
        const std::string what = "global alpha " + std::to_string(r.dstMode) + "/" + std::to_string(r.dstValue) +
                                 " " + std::to_string(r.srcMode) + "/" + std::to_string(r.srcValue);
        forEachCase([&](Sources& s, const RouteCase& route) {
            for (ztg2dBlend blend : blends)
                for (int df : destinations) {
                    if (blend == ztg2dBlendAdditive && storesAlpha(df)) continue;
                    changed += expectSamePaths(s, route, r.g, df, blend, what) ? 1 : 0;
                    ++cases;
                    if (HasFailure()) return;
                }
        });
    }
    // Some blends leave some pixels as they were (DstOver onto an opaque
    // destination); most cases write.
    EXPECT_GT(changed, cases * 3 / 4);
}

}  // namespace
