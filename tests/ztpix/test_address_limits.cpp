// Surfaces whose planes span 2^32 or more of the elements they are counted
// in (bytes for 8-bit samples, YUYV and UYVY included; 4-byte words for
// RGBA8888) are refused by every operation, before anything runs; planes
// just below that are addressed without wrapping. Large surfaces whose
// one-buffer layout does not fit 32 bits are refused even when their planes
// are given one by one, while a size the layout's picture check rejects is
// only logged. The images live in reserved address space (PROT_NONE,
// MAP_NORESERVE): no memory behind them, any access faults, except on the
// pages a case opens to see where a pixel lands.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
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

// Address space without memory; open() backs one page with zeroed memory.
class Reservation {
public:
    explicit Reservation(uint64_t bytes) : bytes_(bytes) {
        base_ = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    ~Reservation() {
        if (reserved()) munmap(base_, bytes_);
    }
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    bool reserved() const { return base_ != MAP_FAILED; }
    uint8_t* at(uint64_t offset) const { return static_cast<uint8_t*>(base_) + offset; }
    // Makes the page holding byte `offset` readable and writable.
    bool open(uint64_t offset) const {
        const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        return mprotect(at(offset / page * page), page, PROT_READ | PROT_WRITE) == 0;
    }

private:
    uint64_t bytes_;
    void* base_;
};

struct Image {
    ztg2dSurfResourceType kind;
    ztg2dFormat format;
    uint32_t w, h;
    int32_t stride;  // multi-plane; a single buffer has the format's own
};

// A linear description of the given kind, format and size, without memory.
ztg2dSurfResourceDesc description(ztg2dSurfResourceType kind, ztg2dFormat format, uint32_t w, uint32_t h) {
    ztg2dSurfResourceDesc d{};
    d.resType = kind;
    d.width = w;
    d.height = h;
    d.format = format;
    d.tiling = ztg2dTilingLinear;
    return d;
}

ztg2dSurface_t create(const Image& im, void* memory) {
    ztg2dSurfResourceDesc d = description(im.kind, im.format, im.w, im.h);
    if (im.kind == ztResTypeMultiPlane) {
        d.planeBuffer[0] = memory;
        d.planeStride[0] = im.stride;
    } else {
        d.buffer = memory;
        d.size = 0;  // cannot be declared: the image is larger than 2^32 bytes
    }
    ztg2dSurface_t s = nullptr;
    EXPECT_EQ(ztSurfaceCreate(&s, &d), ztSuccess);  // creation checks nothing
    return s;
}

ztg2dRectangle pixelAt(uint32_t x, uint32_t y) {
    return {{static_cast<int32_t>(x), static_cast<int32_t>(y)}, {static_cast<int32_t>(x), static_cast<int32_t>(y)}};
}

// Fills pixel (x, y) of s, and the n - 1 after it in its row, opaque white.
ztError_t fillPixel(ztg2dSurface_t s, uint32_t x, uint32_t y, uint32_t n = 1) {
    ztg2dSurfFillParamDesc p{};
    p.dstRectangle = pixelAt(x, y);
    p.dstRectangle.rightDown.x += static_cast<int32_t>(n - 1);
    p.blend = ztg2dBlendNone;
    p.color.color = 0xFFFFFFFFu;
    return ztSurfaceFill(s, &p, nullptr);
}

// Copies pixel (x, y) of src, and the n - 1 after it in its row, to row 0 of
// dst, nearest.
ztError_t blitPixel(ztg2dSurface_t dst, ztg2dSurface_t src, uint32_t x, uint32_t y, uint32_t n = 1) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = pixelAt(x, y);
    p.srcRectangle.rightDown.x += static_cast<int32_t>(n - 1);
    p.dstRectangle = pixelAt(0, 0);
    p.dstRectangle.rightDown.x += static_cast<int32_t>(n - 1);
    p.dstSubRectangle = p.dstRectangle;
    p.blend = ztg2dBlendNone;
    p.filterType = FILTER_BLIT_NEAREST;
    return ztSurfaceFilterBlit(dst, src, &p, nullptr);
}

enum class Side { FillDestination, BlitSource };

const ztg2dSurfResourceType kPlanes = ztResTypeMultiPlane, kBuffer = ztResTypeQFSurfWithBuffer;
const ztg2dFormat GRAY8 = ztg2dFormatGRAY8, RGBA = ztg2dFormatRGBA8888;

// A plane of 2^32 elements or more is refused whichever side it is on and
// however it is described. Old behaviour read or wrote the pixel each case
// touches at `wrapped` (opened, marked) and succeeded: its offset modulo
// 2^32 elements, or, for YUYV and UYVY (indexed in 2-byte units, which did
// not wrap), the pixel itself.
TEST(AddressLimits, PlanesOf2To32ElementsOrMoreAreRefused) {
    struct Case {
        const char* what;
        Image image;
        Side side;
        uint32_t x, y;
        uint64_t wrapped;  // byte offset of (x, y) modulo 2^32 elements
        const char* message;
        uint32_t pixels = 1;  // from (x, y) on: 4:2:2 rectangles are whole pairs
    } cases[] = {
        {"GRAY8 65536 x 65537, planes", {kPlanes, GRAY8, 65536, 65537, 65536}, Side::FillDestination, 5, 65536, 5,
         "destination plane 0 spans 4295032832 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n"},
        {"GRAY8 65536 x 65537, planes, as a source", {kPlanes, GRAY8, 65536, 65537, 65536}, Side::BlitSource, 5,
         65536, 5, "source plane 0 spans 4295032832 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n"},
        {"GRAY8 100000 x 50000, planes", {kPlanes, GRAY8, 100000, 50000, 100000}, Side::FillDestination, 0, 49999,
         4999900000u - (uint64_t{1} << 32),
         "destination plane 0 spans 5000000000 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n"},
        {"GRAY8 100000 x 50000, one buffer", {kBuffer, GRAY8, 100000, 50000, 0}, Side::FillDestination, 0, 49999,
         4999900000u - (uint64_t{1} << 32),
         "destination plane 0 spans 5000000000 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n"},
        {"GRAY8 100000 x 50000, one buffer, as a source", {kBuffer, GRAY8, 100000, 50000, 0}, Side::BlitSource, 0,
         49999, 4999900000u - (uint64_t{1} << 32),
         "source plane 0 spans 5000000000 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n"},
        {"RGBA8888 65536 x 65537, words", {kPlanes, RGBA, 65536, 65537, 262144}, Side::FillDestination, 5, 65536,
         20, "destination plane 0 spans 17180131328 bytes, 2^32 or more of its 4-byte elements (32-bit offsets)\n"},
        // 2^32 + 60 bytes: rows 2^31 - 4 apart, the last of 68 bytes; the Y
        // of pixel 32 of row 2 is byte 2^32 + 56 (2^32 + 57 in UYVY).
        {"YUYV 34 x 3, 2^32 + 60 bytes", {kPlanes, ztg2dFormatYUYV, 34, 3, 2147483644}, Side::FillDestination, 32, 2,
         (uint64_t{1} << 32) + 56,
         "destination plane 0 spans 4294967356 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n", 2},
        {"UYVY 34 x 3, 2^32 + 60 bytes, as a source", {kPlanes, ztg2dFormatUYVY, 34, 3, 2147483644}, Side::BlitSource,
         32, 2, (uint64_t{1} << 32) + 57,
         "source plane 0 spans 4294967356 bytes, 2^32 or more of its 1-byte elements (32-bit offsets)\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t rows = c.image.h;
        const uint64_t stride = c.image.stride != 0 ? static_cast<uint64_t>(c.image.stride) : c.image.w;
        Reservation memory(rows * stride);
        if (!memory.reserved()) GTEST_SKIP() << "no address space for " << rows * stride << " bytes";
        ASSERT_TRUE(memory.open(c.wrapped));
        *memory.at(c.wrapped) = 0x5A;
        GuardedAllocation small(8 * 8 * 4, ztpixtest::Guards{});
        ztg2dSurface_t image = create(c.image, memory.at(0));
        ztg2dSurface_t other = create({kPlanes, RGBA, 8, 8, 32}, small.data());
        const std::vector<uint8_t> before = small.contents();
        LogCapture log;
        const ztError_t status = c.side == Side::FillDestination ? fillPixel(image, c.x, c.y, c.pixels)
                                                                 : blitPixel(other, image, c.x, c.y, c.pixels);
        ztDeviceSynchronize();
        EXPECT_EQ(status, ztErrorInvalidValue);
        EXPECT_EQ(*memory.at(c.wrapped), 0x5A) << "written where old behaviour wrote";
        EXPECT_TRUE(small.contents() == before) << "the destination was written";
        EXPECT_EQ(small.guardHit(), "");
        const std::vector<LogLine> expected = {{ztlog::ztLevel_enum::warn, c.message}};
        EXPECT_EQ(log.lines(), expected);
        ztSurfaceDestroy(image);
        ztSurfaceDestroy(other);
    }
}

// Planes just below the bound are admitted and their last pixel addressed
// where it is: GRAY8 ends at byte 2^32 - 1, and an RGBA8888 plane of 2^32 +
// 131072 bytes holds fewer than 2^32 words.
TEST(AddressLimits, PlanesJustBelowTheBoundAreAddressedInFull) {
    struct Case {
        const char* what;
        Image image;
        uint32_t x, y;
        uint64_t offset;  // of pixel (x, y)
        uint32_t bytes;   // of a pixel
        uint8_t white;    // each byte of a white pixel: GRAY8 limited-range luma
    } cases[] = {
        {"GRAY8 65535 x 65536", {kPlanes, GRAY8, 65535, 65536, 65536}, 65534, 65535, (uint64_t{1} << 32) - 2, 1, 235},
        {"RGBA8888 32768 x 32769", {kPlanes, RGBA, 32768, 32769, 131072}, 32767, 32768,
         uint64_t{32768} * 131072 + 32767 * 4, 4, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservation memory(uint64_t{c.image.h} * static_cast<uint64_t>(c.image.stride));
        if (!memory.reserved()) GTEST_SKIP() << "no address space";
        ASSERT_TRUE(memory.open(c.offset));
        for (uint32_t i = 0; i < c.bytes; ++i) memory.at(c.offset)[i] = static_cast<uint8_t>(0x10 + i);
        GuardedAllocation small(8 * 8 * 4, ztpixtest::Guards{});
        std::memset(small.data(), 0, small.size());
        ztg2dSurface_t image = create(c.image, memory.at(0));
        ztg2dSurface_t other = create({kPlanes, RGBA, 8, 8, 32}, small.data());
        LogCapture log(ztlog::ztLevel_enum::warn);
        // Read as a source first: the stored bytes reach the destination.
        EXPECT_EQ(blitPixel(other, image, c.x, c.y), ztSuccess);
        ztDeviceSynchronize();
        const uint8_t grey[4] = {0x10, 0x10, 0x10, 0xFF}, rgba[4] = {0x10, 0x11, 0x12, 0x13};
        EXPECT_EQ(std::vector<uint8_t>(small.data(), small.data() + 4),
                  std::vector<uint8_t>(c.bytes == 1 ? grey : rgba, (c.bytes == 1 ? grey : rgba) + 4));
        // Then written: every byte of the pixel.
        EXPECT_EQ(fillPixel(image, c.x, c.y), ztSuccess);
        ztDeviceSynchronize();
        for (uint32_t i = 0; i < c.bytes; ++i) EXPECT_EQ(memory.at(c.offset)[i], c.white) << "byte " << i;
        EXPECT_EQ(small.guardHit(), "");
        EXPECT_TRUE(log.lines().empty());
        ztSurfaceDestroy(image);
        ztSurfaceDestroy(other);
    }
}

// What creation logs of a large surface, and what an operation then does
// with it. Planes given one by one are refused when the one-buffer layout of
// their format and size does not fit 32-bit offsets, although each plane is
// below the bound: creation logs the layout's line, the operation names the
// format and size. A single buffer whose size the layout's picture check
// rejects ((8 W + 1024) x (H + 128) of 2^31 - 1 or more) logs that at
// creation and is used all the same.
TEST(AddressLimits, CreationLinesOfLargeSurfacesAndTheirUse) {
    struct Case {
        const char* what;
        ztg2dSurfResourceType kind;
        ztg2dFormat format;
        uint32_t w, h;
        int32_t stride[3];    // planes given one by one
        uint64_t offset[3];   // of each plane from the first, planes given one by one
        uint64_t bytes;       // reserved
        uint32_t size;        // declared, single buffer
        std::vector<LogLine> created;
        ztError_t status;     // of a fill of pixel (w - 1, h - 1)
        std::string refusal;  // its warn line, empty when it succeeds
        uint64_t pixel;       // offset of that pixel's first byte when it succeeds
        std::vector<uint8_t> white;
    };
    const Case cases[] = {
        {"P010LSB 65536 x 40000, planes", kPlanes, ztg2dFormatP010LSB, 65536, 40000, {131072, 131072, 0},
         {0, 5242880000u, 0}, 7864320000u, 0, ztpixtest::errors({"image fill pointers fail,ret:1\n"}),
         ztErrorInvalidValue,
         "destination P010LSB 65536x40000 is refused although its planes were given one by one: the one-buffer "
         "layout of that format and size does not fit 32-bit offsets\n",
         0, {}},
        {"I420 65534 x 65534, planes", kPlanes, ztg2dFormatI420, 65534, 65534, {65534, 32767, 32767},
         {0, 4294705156u, 5368381445u}, 6442057734u, 0, ztpixtest::errors({"image fill pointers fail,ret:1\n"}),
         ztErrorInvalidValue,
         "destination I420 65534x65534 is refused although its planes were given one by one: the one-buffer "
         "layout of that format and size does not fit 32-bit offsets\n",
         0, {}},
        {"GRAY8 65535 x 65536, one buffer of its exact size", kBuffer, GRAY8, 65535, 65536, {}, {}, 4294901760u,
         4294901760u,
         ztpixtest::errors({"picture size 65535x65536 is invalid\n", "image check size fail, ret:1\n"}),
         ztSuccess, "", 4294901759u, {235}},
        {"RGBA8888 16384 x 16385, one buffer of its exact size", kBuffer, RGBA, 16384, 16385, {}, {}, 1073807360u,
         1073807360u,
         ztpixtest::errors({"picture size 16384x16385 is invalid\n", "image check size fail, ret:1\n"}),
         ztSuccess, "", 1073807356u, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"RGBA8888 40000 x 30000, one buffer", kBuffer, RGBA, 40000, 30000, {}, {}, 4800000000u, 0,
         ztpixtest::errors({"picture size 40000x30000 is invalid\n", "image check size fail, ret:1\n"}),
         ztSuccess, "", 4799999996u, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reservation memory(c.bytes);
        if (!memory.reserved()) GTEST_SKIP() << "no address space for " << c.bytes << " bytes";
        if (c.status == ztSuccess) {
            ASSERT_TRUE(memory.open(c.pixel));
        }
        ztg2dSurfResourceDesc d = description(c.kind, c.format, c.w, c.h);
        if (c.kind == kPlanes) {
            for (int p = 0; p < 3; ++p) {
                d.planeBuffer[p] = c.stride[p] != 0 ? memory.at(c.offset[p]) : nullptr;
                d.planeStride[p] = c.stride[p];
            }
        } else {
            d.buffer = memory.at(0);
            d.size = c.size;
        }
        LogCapture log(ztlog::ztLevel_enum::warn);
        ztg2dSurface_t s = nullptr;
        EXPECT_EQ(ztSurfaceCreate(&s, &d), ztSuccess);
        EXPECT_EQ(log.lines(), c.created);
        log.clear();
        EXPECT_EQ(fillPixel(s, c.w - 1, c.h - 1), c.status);
        ztDeviceSynchronize();
        std::vector<LogLine> refusal;
        if (!c.refusal.empty()) refusal.push_back({ztlog::ztLevel_enum::warn, c.refusal});
        EXPECT_EQ(log.lines(), refusal);
        if (c.status == ztSuccess) {
            EXPECT_EQ(std::vector<uint8_t>(memory.at(c.pixel), memory.at(c.pixel) + c.white.size()), c.white);
        }
        ztSurfaceDestroy(s);
    }
}

}  // namespace
