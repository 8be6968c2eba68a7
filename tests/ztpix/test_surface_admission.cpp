// Admission of surfaces by the operations: every reason a surface is
// refused (null planes, strides, alignment, odd NV12/NV21 chroma strides, a
// declared size too small, planes of the written surface sharing bytes)
// gives ztErrorInvalidValue, writes nothing and logs exactly one warn line
// naming the side, the plane and the values; what was accepted before stays
// accepted, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "guarded_allocation.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"

namespace {

using ztpixtest::GuardedAllocation;
using ztpixtest::LogCapture;
using ztpixtest::LogLine;
using ztpixtest::withAddress;

constexpr size_t kArenaBytes = 1 << 16;
constexpr long kNull = -1;            // no plane
constexpr long kGoodDest = 0xF000;    // an 8 x 8 RGBA8888 destination for the source cases

// A surface over the arena: planes at byte offsets (kNull: a null pointer)
// with strides, or one buffer at offset 0 with a declared size.
struct Desc {
    ztg2dSurfResourceType kind;
    int format;
    uint32_t w, h;
    long offset[3];
    int32_t stride[3];
    uint32_t size, force;
};

Desc planes(int format, uint32_t w, uint32_t h, std::vector<long> offsets, std::vector<int32_t> strides) {
    Desc d{ztResTypeMultiPlane, format, w, h, {kNull, kNull, kNull}, {0, 0, 0}, 0, 0};
    for (size_t k = 0; k < offsets.size(); ++k) d.offset[k] = offsets[k];
    for (size_t k = 0; k < strides.size(); ++k) d.stride[k] = strides[k];
    return d;
}
Desc single(int format, uint32_t w, uint32_t h, uint32_t size, uint32_t force = 0) {
    return Desc{ztResTypeQFSurfWithBuffer, format, w, h, {0, kNull, kNull}, {0, 0, 0}, size, force};
}
Desc attributes(int format, uint32_t w, uint32_t h) {
    return Desc{ztResTypeSurAttr, format, w, h, {kNull, kNull, kNull}, {0, 0, 0}, 0, 0};
}

class Arena {
public:
    explicit Arena(unsigned seed) : rng_(seed), region_(kArenaBytes, rng_) {}
    uint8_t* at(long offset) const { return offset == kNull ? nullptr : region_.data() + offset; }
    std::vector<uint8_t> contents() const { return region_.contents(); }
    std::string guardHit() const { return region_.guardHit(); }

    // Owns a surface created over the arena.
    struct Surface {
        ztg2dSurface_t handle = nullptr;
        ~Surface() { ztSurfaceDestroy(handle); }
    };
    void create(Surface& s, const Desc& d) const {
        ztg2dSurfResourceDesc r{};
        r.resType = d.kind;
        r.width = d.w;
        r.height = d.h;
        r.format = static_cast<ztg2dFormat>(d.format);
        r.tiling = ztg2dTilingLinear;
        if (d.kind == ztResTypeMultiPlane) {
            for (int k = 0; k < 3; ++k) {
                r.planeBuffer[k] = at(d.offset[k]);
                r.planeStride[k] = d.stride[k];
            }
        } else if (d.kind == ztResTypeQFSurfWithBuffer) {
            r.buffer = at(0);
            r.size = d.size;
            r.forceStepValue = d.force;
        }
        // Creation succeeds whatever the description; the operations refuse.
        ASSERT_EQ(ztSurfaceCreate(&s.handle, &r), ztSuccess);
    }

private:
    std::mt19937 rng_;
    GuardedAllocation region_;
};

ztg2dRectangle whole(uint32_t w, uint32_t h) {
    return ztg2dRectangle{{0, 0}, {static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1}};
}

// A fill of the whole surface (the surface is the destination).
ztError_t fillWhole(ztg2dSurface_t s, const Desc& d) {
    ztg2dSurfFillParamDesc p{};
    p.dstRectangle = whole(d.w, d.h);
    p.blend = ztg2dBlendNone;
    p.color.color = 0x80C04020u;
    return ztSurfaceFill(s, &p, nullptr);
}

// A bilinear blit of the whole source onto the whole 8 x 8 destination.
ztError_t blitWhole(ztg2dSurface_t dst, ztg2dSurface_t src, const Desc& s) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.dstRectangle = p.dstSubRectangle = whole(8, 8);
    p.srcRectangle = whole(s.w, s.h);
    p.blend = ztg2dBlendNone;
    p.filterType = FILTER_BLIT_BILINEAR;
    return ztSurfaceFilterBlit(dst, src, &p, nullptr);
}

enum class Side { Destination, Source };

struct Refusal {
    const char* what;
    Side side;  // destination of a fill, or source of a blit into a good RGBA8888 surface
    Desc bad;
    const char* message;  // "%p": the address of the bad surface's plane `addressPlane`
    int addressPlane = 0;
};

TEST(SurfaceAdmission, RefusalsWriteNothingAndSayWhyOnce) {
    const int NV12 = ztg2dFormatNV12, NV21 = ztg2dFormatNV21, I420 = ztg2dFormatI420, YV12 = ztg2dFormatYV12;
    const int RGBA = ztg2dFormatRGBA8888;
    const Refusal cases[] = {
        {"chroma plane missing", Side::Destination, planes(NV12, 8, 8, {0, kNull}, {8, 8}),
         "destination plane 1 has a null pointer\n"},
        {"attributes only", Side::Source, attributes(NV12, 8, 8), "source plane 0 has a null pointer\n"},
        {"stride 0", Side::Destination, planes(I420, 8, 8, {0, 0x100, 0x200}, {8, 4, 0}),
         "destination plane 2 stride 0 is not positive\n"},
        {"negative stride", Side::Source, planes(ztg2dFormatGRAY8, 8, 8, {0}, {-8}),
         "source plane 0 stride -8 is not positive\n"},
        {"a layout the library rejects", Side::Destination, single(NV12, 17, 8, 0),
         "destination width 17 is not a multiple of the format's chroma block width 2\n"},
        {"a layout the library rejects, height", Side::Source, single(I420, 8, 5, 0),
         "source height 5 is not a multiple of the format's chroma block height 2\n"},
        {"stride shorter than a row", Side::Destination, planes(RGBA, 8, 8, {0}, {28}),
         "destination plane 0 stride 28 is shorter than its row of 32 bytes\n"},
        {"chroma stride shorter than its row", Side::Source, planes(I420, 8, 8, {0, 0x100, 0x200}, {8, 3, 4}),
         "source plane 1 stride 3 is shorter than its row of 4 bytes\n"},
        {"16-bit plane at an odd address", Side::Destination, planes(ztg2dFormatRGB565, 8, 8, {1}, {16}),
         "destination plane 0 address %p is not a multiple of 2 bytes\n"},
        {"stride not whole pixels", Side::Source, planes(RGBA, 8, 8, {0}, {34}),
         "source plane 0 stride 34 is not a multiple of 4 bytes\n"},
        {"odd NV12 chroma stride", Side::Destination, planes(NV12, 8, 8, {0, 0x100}, {8, 9}),
         "destination plane 1 stride 9 is not a multiple of 2 bytes\n"},
        {"odd NV12 chroma stride of a source", Side::Source, planes(NV12, 8, 8, {0, 0x100}, {8, 11}),
         "source plane 1 stride 11 is not a multiple of 2 bytes\n"},
        {"odd NV21 chroma stride", Side::Source, planes(NV21, 8, 8, {0, 0x100}, {8, 9}),
         "source plane 1 stride 9 is not a multiple of 2 bytes\n"},
        {"unknown format", Side::Source, planes(60, 8, 8, {0, 0x100, 0x200}, {32, 32, 32}),
         "source format 60 is not one of the 52 formats\n"},
        {"size a quarter of the image", Side::Destination, single(RGBA, 64, 32, 8192 / 4),
         "destination plane 0 ends 8192 bytes into the buffer, past its size of 2048 bytes\n"},
        {"size one byte short of the chroma plane", Side::Source, single(NV12, 16, 8, 191),
         "source plane 1 ends 192 bytes into the buffer, past its size of 191 bytes\n"},
        {"size of the unforced layout with forceStepValue", Side::Destination, single(NV12, 16, 8, 192, 1),
         "destination plane 1 ends 576 bytes into the buffer, past its size of 192 bytes\n"},
        {"chroma planes at one address", Side::Destination, planes(YV12, 8, 8, {0, 0x100, 0x100}, {8, 4, 4}),
         "destination plane 1 row 0 and destination plane 2 row 0 share bytes\n"},
        {"chroma plane over the last luma row", Side::Destination, planes(NV12, 8, 8, {0, 56}, {8, 8}),
         "destination plane 0 row 7 and destination plane 1 row 0 share bytes\n"},
        {"I420 chroma side by side, V one byte into U's rows", Side::Destination,
         planes(I420, 16, 8, {0, 128, 135}, {16, 16, 16}),
         "destination plane 1 row 0 and destination plane 2 row 0 share bytes\n"},
        {"NV12 chroma rows 48 apart in luma rows of 32 reach luma row 2", Side::Destination,
         planes(NV12, 16, 8, {0, 16}, {32, 48}),
         "destination plane 0 row 2 and destination plane 1 row 1 share bytes\n"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        Arena arena(7u);
        Arena::Surface bad, good;
        arena.create(bad, c.bad);
        arena.create(good, planes(RGBA, 8, 8, {kGoodDest}, {32}));
        const auto before = arena.contents();
        LogCapture log;
        const ztError_t status =
            c.side == Side::Destination ? fillWhole(bad.handle, c.bad) : blitWhole(good.handle, bad.handle, c.bad);
        ztDeviceSynchronize();
        EXPECT_EQ(status, ztErrorInvalidValue);
        EXPECT_TRUE(arena.contents() == before) << "a refused call wrote";
        EXPECT_EQ(arena.guardHit(), "");
        const std::vector<LogLine> expected = {
            {ztlog::ztLevel_enum::warn, withAddress(c.message, arena.at(c.bad.offset[c.addressPlane]))}};
        EXPECT_EQ(log.lines(), expected);
    }
}

// Sources may share planes: only the surface an operation writes must not.
TEST(SurfaceAdmission, SourcesMayShareTheirPlanes) {
    Arena arena(9u);
    Arena::Surface src, dst;
    const Desc shared = planes(ztg2dFormatYV12, 8, 8, {0, 0x100, 0x100}, {8, 4, 4});
    arena.create(src, shared);
    arena.create(dst, planes(ztg2dFormatRGBA8888, 8, 8, {kGoodDest}, {32}));
    const auto before = arena.contents();
    LogCapture log(ztlog::ztLevel_enum::warn);
    EXPECT_EQ(blitWhole(dst.handle, src.handle, shared), ztSuccess);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(arena.contents() == before) << "the blit wrote nothing";
}

// A declared size of 0 (not given), or one that holds the planes, leaves
// the surface as usable as a multi-plane one over the same planes: the same
// fill writes the same bytes, with nothing logged.
TEST(SurfaceAdmission, SizeZeroOrLargeEnoughChangesNothing) {
    struct Case {
        const char* what;
        Desc placed;     // one buffer
        Desc reference;  // the same planes described one by one
    } cases[] = {
        {"RGBA8888 without a size", single(ztg2dFormatRGBA8888, 64, 32, 0),
         planes(ztg2dFormatRGBA8888, 64, 32, {0}, {256})},
        {"RGBA8888 with its exact size", single(ztg2dFormatRGBA8888, 64, 32, 8192),
         planes(ztg2dFormatRGBA8888, 64, 32, {0}, {256})},
        {"RGBA8888 with a larger buffer", single(ztg2dFormatRGBA8888, 64, 32, 9000),
         planes(ztg2dFormatRGBA8888, 64, 32, {0}, {256})},
        {"NV12 with its exact size", single(ztg2dFormatNV12, 16, 8, 192),
         planes(ztg2dFormatNV12, 16, 8, {0, 128}, {16, 16})},
        {"NV12 with forceStepValue and the size it places", single(ztg2dFormatNV12, 16, 8, 576, 1),
         planes(ztg2dFormatNV12, 16, 8, {0, 512}, {16, 16})},
        {"NV12 with forceStepValue without a size", single(ztg2dFormatNV12, 16, 8, 0, 1),
         planes(ztg2dFormatNV12, 16, 8, {0, 512}, {16, 16})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena placedArena(11u), referenceArena(11u);
        Arena::Surface placed, reference;
        placedArena.create(placed, c.placed);
        referenceArena.create(reference, c.reference);
        const auto before = placedArena.contents();
        LogCapture log(ztlog::ztLevel_enum::warn);
        EXPECT_EQ(fillWhole(placed.handle, c.placed), ztSuccess);
        EXPECT_EQ(fillWhole(reference.handle, c.reference), ztSuccess);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_FALSE(placedArena.contents() == before) << "the fill wrote nothing";
        EXPECT_TRUE(placedArena.contents() == referenceArena.contents());
    }
}

// The planes of a written surface may lie wherever no two share a byte:
// chroma planes side by side in the rows of one buffer, or chroma rows in
// the padding of longer luma rows at another pitch. A fill and a blit write
// there the samples they write into planes laid out apart, row for row, and
// no other byte.
TEST(SurfaceAdmission, PlanesSharingNoByteAreWrittenWhereverTheirRowsLie) {
    const int I420 = ztg2dFormatI420, YV12 = ztg2dFormatYV12, NV12 = ztg2dFormatNV12;
    struct Case {
        const char* what;
        Desc interleaved, apart;
        uint32_t rowBytes[3], rows[3];
    };
    const Case cases[] = {
        {"I420, V 8 bytes after U, all of stride 16", planes(I420, 16, 8, {0, 128, 136}, {16, 16, 16}),
         planes(I420, 16, 8, {0, 128, 160}, {16, 8, 8}), {16, 8, 8}, {8, 4, 4}},
        {"YV12, chroma in the padding of luma rows of 32", planes(YV12, 16, 8, {0, 16, 24}, {32, 32, 32}),
         planes(YV12, 16, 8, {0, 128, 160}, {16, 8, 8}), {16, 8, 8}, {8, 4, 4}},
        {"NV12, chroma rows 64 apart in luma rows of 32", planes(NV12, 16, 8, {0, 16}, {32, 64}),
         planes(NV12, 16, 8, {0, 128}, {16, 16}), {16, 16, 0}, {8, 4, 0}},
    };
    const Desc source = planes(ztg2dFormatRGBA8888, 16, 8, {kGoodDest}, {64});
    for (const Case& c : cases) {
        for (bool blit : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (blit ? ", blit" : ", fill"));
            Arena interleavedArena(13u), apartArena(13u);
            Arena::Surface interleaved, apart, src, apartSrc;
            interleavedArena.create(interleaved, c.interleaved);
            apartArena.create(apart, c.apart);
            interleavedArena.create(src, source);
            apartArena.create(apartSrc, source);
            const auto before = interleavedArena.contents();
            const auto write = [&](ztg2dSurface_t dst, ztg2dSurface_t from) {
                if (!blit) return fillWhole(dst, c.interleaved);
                ztg2dSurfFilterBlitParamDesc p{};
                p.dstRectangle = p.dstSubRectangle = p.srcRectangle = whole(16, 8);
                p.blend = ztg2dBlendNone;
                p.filterType = FILTER_BLIT_NEAREST;
                return ztSurfaceFilterBlit(dst, from, &p, nullptr);
            };
            LogCapture log(ztlog::ztLevel_enum::warn);
            ASSERT_EQ(write(interleaved.handle, src.handle), ztSuccess);
            ASSERT_EQ(write(apart.handle, apartSrc.handle), ztSuccess);
            EXPECT_TRUE(log.lines().empty());
            // Every row of every plane as written apart; every other byte as before.
            const auto written = apartArena.contents();
            auto expected = before;
            for (int p = 0; p < 3; ++p)
                for (uint32_t r = 0; r < c.rows[p]; ++r)
                    std::memcpy(expected.data() + c.interleaved.offset[p] + r * c.interleaved.stride[p],
                                written.data() + c.apart.offset[p] + r * c.apart.stride[p], c.rowBytes[p]);
            EXPECT_FALSE(expected == before) << "nothing written";
            EXPECT_TRUE(interleavedArena.contents() == expected);
            EXPECT_EQ(interleavedArena.guardHit(), "");
        }
    }
}

}  // namespace
