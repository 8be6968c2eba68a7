// Surfaces: the class chosen by format, plane pointers, strides and sizes
// for the three kinds of description, attribute reports, the usability test
// and the null arguments of creation, attributes and destruction.
#include <gtest/gtest.h>

#include <cstring>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "ztpix_log_capture.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"

namespace {

// A caller-owned device buffer, large enough for every description below.
class DeviceBuffer {
public:
    // Every byte is set to 0x5A so a test can copy the contents and later detect any write to
    // them; bytes_ records the length for that copy.
    explicit DeviceBuffer(size_t bytes) {
        EXPECT_EQ(ztMalloc(&p_, bytes), ztSuccess);
        std::memset(p_, 0x5A, bytes);
        bytes_ = bytes;
    }
    // Expects ztFree to succeed. A DeviceBuffer is always declared before the Surfaces that use
    // it, so C++ destroys those Surfaces first and the buffer is freed last.
    ~DeviceBuffer() { EXPECT_EQ(ztFree(p_), ztSuccess); }
    uint8_t* get() const { return static_cast<uint8_t*>(p_); }
    size_t bytes() const { return bytes_; }

private:
    // Stays null until ztMalloc writes the allocation into it.
    void* p_ = nullptr;
    size_t bytes_ = 0;
};

// Zeroes the whole descriptor first, so every field not set here (plane pointers, plane strides,
// size) is null or 0. Tiling defaults to linear. For example, describe(ztResTypeSurAttr,
// ztg2dFormatNV12, 16, 8) has a null buffer and forceStepValue 0.
ztg2dSurfResourceDesc describe(ztg2dSurfResourceType kind, ztg2dFormat format, uint32_t w, uint32_t h,
                               void* buffer = nullptr, uint32_t forceStep = 0) {
    ztg2dSurfResourceDesc d;
    std::memset(&d, 0, sizeof d);
    d.resType = kind;
    d.width = w;
    d.height = h;
    d.format = format;
    d.tiling = ztg2dTilingLinear;
    d.buffer = buffer;
    d.forceStepValue = forceStep;
    return d;
}

// Copies all four plane pointers and strides, used or not. The caller passes null and 0 for planes
// the format does not use.
ztg2dSurfResourceDesc describePlanes(ztg2dFormat format, uint32_t w, uint32_t h, void* const planes[4],
                                     const int32_t strides[4]) {
    ztg2dSurfResourceDesc d = describe(ztResTypeMultiPlane, format, w, h);
    for (int i = 0; i < 4; ++i) {
        d.planeBuffer[i] = planes[i];
        d.planeStride[i] = strides[i];
    }
    return d;
}

// Owns a surface created through the exported entry point.
struct Surface {
    // ztSurfaceCreate must succeed. The destructor calls ztSurfaceDestroy even if handle stayed
    // null, which returns ztSuccess, as NullArgumentsOfCreationAndDestruction shows.
    explicit Surface(const ztg2dSurfResourceDesc& d) { EXPECT_EQ(ztSurfaceCreate(&handle, &d), ztSuccess); }
    ~Surface() { EXPECT_EQ(ztSurfaceDestroy(handle), ztSuccess); }
    // Points to a polymorphic surface object: the tests below apply typeid and dynamic_cast to
    // *handle.
    ztg2dSurface_t handle = nullptr;
};

// Used as a format that no case expects to be recognised. It yields the base class, a rejected
// layout and an unusable surface.
const ztg2dFormat kOutside = static_cast<ztg2dFormat>(60);

// For each format, all three kinds of description must produce the same dynamic class. Only
// RGBA8888, I420 and NV12 get their own classes; the other formats, including none and kOutside,
// get the base class.
TEST(Surface, ClassFollowsTheFormatForEveryKind) {
    DeviceBuffer buf(4096);
    struct Case {
        ztg2dFormat format;
        std::type_index cls;
    } cases[] = {
        {ztg2dFormatRGBA8888, typeid(ztg2dSurfaceRGBA8888)}, {ztg2dFormatI420, typeid(ztg2dSurfaceI420)},
        {ztg2dFormatNV12, typeid(ztg2dSurfaceNV12)},         {ztg2dFormatBGRA8888, typeid(ztg2dSurfaceBase)},
        {ztg2dFormatNV21, typeid(ztg2dSurfaceBase)},         {ztg2dFormatGRAY8, typeid(ztg2dSurfaceBase)},
        {ztg2dFormatNone, typeid(ztg2dSurfaceBase)},         {kOutside, typeid(ztg2dSurfaceBase)},
    };
    // Planes start 1024 bytes apart with stride 64. Eight rows take 64 * 8 = 512 bytes, so no
    // plane runs into the next and all fit in the 4096-byte buffer.
    void* planes[4] = {buf.get(), buf.get() + 1024, buf.get() + 2048, nullptr};
    const int32_t strides[4] = {64, 64, 64, 0};
    for (const Case& c : cases) {
        // Per format: one caller buffer, attributes only (no buffer), and separate caller planes.
        const ztg2dSurfResourceDesc descs[] = {describe(ztResTypeQFSurfWithBuffer, c.format, 16, 8, buf.get()),
                                               describe(ztResTypeSurAttr, c.format, 16, 8),
                                               describePlanes(c.format, 16, 8, planes, strides)};
        for (const ztg2dSurfResourceDesc& d : descs) {
            Surface s(d);
            ASSERT_NE(s.handle, nullptr);
            // typeid of the dereferenced handle gives the exact dynamic class, so a class derived
            // from the expected one would fail here.
            EXPECT_EQ(std::type_index(typeid(*s.handle)), c.cls) << "format " << c.format << " kind " << d.resType;
        }
    }
    // The specialised classes sit in their class tree.
    Surface nv12(describe(ztResTypeSurAttr, ztg2dFormatNV12, 16, 8));
    Surface i420(describe(ztResTypeSurAttr, ztg2dFormatI420, 16, 8));
    Surface rgba(describe(ztResTypeSurAttr, ztg2dFormatRGBA8888, 16, 8));
    // The exact-class check cannot show intermediate bases. dynamic_cast succeeds for any base in
    // the tree, so these checks confirm the YUV and RGBA bases.
    EXPECT_NE(dynamic_cast<ztg2dSurfaceBaseYUV_2*>(nv12.handle), nullptr);
    EXPECT_NE(dynamic_cast<ztg2dSurfaceBaseYUV_3*>(i420.handle), nullptr);
    EXPECT_NE(dynamic_cast<ztg2dSurfaceBaseRGBA*>(rgba.handle), nullptr);
}

// Worked sizes for the one-buffer cases. NV12 16x8: luma 16 * 8 = 128 bytes, chroma at B + 128
// with stride 16 over 4 rows = 64 bytes, 192 in all. I420: U at B + 128 and V at B + 160, each 8 *
// 4 = 32 bytes, again 192. RGB888 30x7: stride 90, size 630. Unused planes report B itself. With
// forceStepValue 1, the NV12 chroma plane moves to B + 512 while the size stays 192.
TEST(Surface, PlanesStridesAndSizeOfEachKind) {
    DeviceBuffer buf(4096);
    uint8_t* const B = buf.get();
    // Plane addresses far enough apart that each case can tell which pointer was kept.
    uint8_t* const P[4] = {B + 100, B + 1000, B + 2000, B + 3000};
    void* const planes[4] = {P[0], P[1], P[2], P[3]};
    // Values no layout would compute (7 and -1 among them), so the planes case shows that strides
    // are copied, not derived.
    const int32_t odd[4] = {32, 48, 7, -1};
    const void* null = nullptr;
    struct Case {
        const char* what;
        ztg2dSurfResourceDesc desc;
        const void* buffer[4];
        int32_t stride[4];
        uint32_t size;
    } cases[] = {
        {"NV12 in one buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8, B), {B, B + 128, B, B},
         {16, 16, 0, 0}, 192},
        {"NV12 placed with forced steps", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8, B, 1),
         {B, B + 512, B, B}, {16, 16, 0, 0}, 192},
        {"I420 in one buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 16, 8, B),
         {B, B + 128, B + 160, B}, {16, 8, 8, 0}, 192},
        {"RGB888 in one buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatRGB888, 30, 7, B), {B, B, B, B},
         {90, 0, 0, 0}, 630},
        {"NV12 attributes only", describe(ztResTypeSurAttr, ztg2dFormatNV12, 16, 8, B), {null, null, null, null},
         {16, 16, 0, 0}, 0},
        // Without a buffer there is nothing to place planes in: no plane
        // points anywhere, and no offset is added to a null pointer.
        {"NV12 in one null buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8, nullptr),
         {null, null, null, null}, {16, 16, 0, 0}, 192},
        {"I420 in one null buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 16, 8, nullptr),
         {null, null, null, null}, {16, 8, 8, 0}, 192},
        {"NV12 from planes keeps the caller's strides", describePlanes(ztg2dFormatNV12, 16, 8, planes, odd),
         {P[0], P[1], P[2], P[3]}, {32, 48, 7, -1}, 0},
        // Descriptions the layout rejects give surfaces with defined, unusable values.
        {"odd NV12 width in one buffer", describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 17, 8, B),
         {B, null, null, null}, {0, 0, 0, 0}, 0},
        {"unknown format in one buffer", describe(ztResTypeQFSurfWithBuffer, kOutside, 16, 8, B),
         {B, null, null, null}, {0, 0, 0, 0}, 0},
        {"odd NV12 height from planes", describePlanes(ztg2dFormatNV12, 16, 9, planes, odd),
         {P[0], null, null, null}, {0, 0, 0, 0}, 0},
    };
    // The log capture is created before the surface, so it records whatever creation logs.
    for (const Case& c : cases) {
        ztpixtest::LogCapture log;
        Surface s(c.desc);
        ASSERT_NE(s.handle, nullptr) << c.what;
        const ztg2dSurfaceBase& surf = *s.handle;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(surf.buffer(i), c.buffer[i]) << c.what << " plane " << i;
            EXPECT_EQ(surf.stride(i), c.stride[i]) << c.what << " plane " << i;
        }
        EXPECT_EQ(surf.size(), c.size) << c.what;
        EXPECT_EQ(surf.width(), static_cast<int32_t>(c.desc.width)) << c.what;
        EXPECT_EQ(surf.height(), static_cast<int32_t>(c.desc.height)) << c.what;
        EXPECT_EQ(surf.format(), c.desc.format) << c.what;
        EXPECT_EQ(surf.tiling(), c.desc.tiling) << c.what;
        EXPECT_EQ(surf.stream(), nullptr) << c.what;
        // Each rejected case expects all-zero strides and each accepted case a nonzero plane-0
        // stride, so stride 0 of plane 0 identifies a rejection. An error must be logged exactly
        // in those cases.
        const bool rejected = c.stride[0] == 0;
        bool loggedError = false;
        // ORs over every captured line, so a single error line anywhere counts.
        for (const ztpixtest::LogLine& l : log.lines()) loggedError |= l.level == ztlog::ztLevel_enum::err;
        EXPECT_EQ(loggedError, rejected) << c.what;

        // The channel description must mirror the surface's own planes, strides, width, height and
        // format. YdUV is 0 in every case.
        const channelDescription ch = surf.getChannel();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(ch.buffer[i], c.buffer[i]) << c.what;
            EXPECT_EQ(ch.stride[i], c.stride[i]) << c.what;
        }
        EXPECT_EQ(ch.width, static_cast<int32_t>(c.desc.width));
        EXPECT_EQ(ch.height, static_cast<int32_t>(c.desc.height));
        EXPECT_EQ(ch.YdUV, 0);
        EXPECT_EQ(ch.format, c.desc.format);
    }
}

// The size depends only on the packed rows: 30 * 3 bytes * 7 rows = 630, whichever tiling value is
// set, invalid or out of range included.
TEST(Surface, PackedSizeIgnoresTheTilingAlignment) {
    DeviceBuffer buf(4096);
    ztg2dSurfResourceDesc d = describe(ztResTypeQFSurfWithBuffer, ztg2dFormatRGB888, 30, 7, buf.get());
    for (ztg2dTiling tiling : {ztg2dTilingLinear, ztTiled, ztg2dTilingInvalidTiled, ztg2dTilingMax}) {
        d.tiling = tiling;
        Surface s(d);
        EXPECT_EQ(s.handle->size(), 630u) << "tiling " << tiling;
    }
}

// The report always uses the attribute form. Buffer is the single buffer for one-buffer surfaces
// and null for attribute-only surfaces (even though describe was given buf), and plane 0 for plane
// surfaces. Size is 192 only for the one-buffer kind.
TEST(Surface, GetAttrReportsTheAttributeForm) {
    DeviceBuffer buf(4096);
    void* planes[4] = {buf.get() + 64, buf.get() + 1024, nullptr, nullptr};
    const int32_t strides[4] = {16, 16, 0, 0};
    struct Case {
        ztg2dSurfResourceDesc desc;
        const void* buffer;
        uint32_t size;
    } cases[] = {
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8, buf.get()), buf.get(), 192},
        {describe(ztResTypeSurAttr, ztg2dFormatI420, 16, 8, buf.get()), nullptr, 0},
        {describePlanes(ztg2dFormatNV12, 16, 8, planes, strides), buf.get() + 64, 0},
    };
    for (Case& c : cases) {
        // A non-default tiling, so the check shows tiling is reported from the surface and not
        // left at the linear default.
        c.desc.tiling = ztTiled;
        Surface s(c.desc);
        ztg2dSurfResourceDesc out;
        // Fills the output with 0xA5 so any field the call leaves unwritten keeps a known pattern.
        std::memset(&out, 0xA5, sizeof out);
        ASSERT_EQ(ztSurfaceGetAttr(s.handle, &out), ztSuccess);
        EXPECT_EQ(out.resType, ztResTypeSurAttr);
        EXPECT_EQ(out.width, c.desc.width);
        EXPECT_EQ(out.height, c.desc.height);
        EXPECT_EQ(out.format, c.desc.format);
        EXPECT_EQ(out.tiling, ztTiled);
        EXPECT_EQ(out.buffer, c.buffer);
        EXPECT_EQ(out.size, c.size);
        EXPECT_EQ(out.forceStepValue, 0xA5A5A5A5u) << "forceStepValue is left as it was";
        // Nothing of planes 1 to 3 is reported: the bytes past the first
        // layout's fields are untouched.
        const uint8_t* tail = reinterpret_cast<const uint8_t*>(&out.forceStepValue) + sizeof out.forceStepValue;
        // End of the struct; the loop checks every byte between the end of forceStepValue and
        // here.
        const uint8_t* end = reinterpret_cast<const uint8_t*>(&out) + sizeof out;
        for (const uint8_t* p = tail; p < end; ++p) EXPECT_EQ(*p, 0xA5);

        // Refills and copies the output so that memcmp can show a failing call writes nothing.
        std::memset(&out, 0xA5, sizeof out);
        ztg2dSurfResourceDesc untouched = out;
        EXPECT_EQ(ztSurfaceGetAttr(s.handle, nullptr), ztErrorInvalidParameter);
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    }
    // A null handle fails even when the output pointer is valid.
    ztg2dSurfResourceDesc out{};
    EXPECT_EQ(ztSurfaceGetAttr(nullptr, &out), ztErrorInvalidParameter);
}

TEST(Surface, NullArgumentsOfCreationAndDestruction) {
    ztg2dSurfResourceDesc d = describe(ztResTypeSurAttr, ztg2dFormatNV12, 16, 8);
    EXPECT_EQ(ztSurfaceCreate(nullptr, &d), ztErrorInvalidParameter);
    // A nonzero sentinel that is never dereferenced. It lets the check below show that a failed
    // create does not write the handle.
    ztg2dSurface_t sentinel = reinterpret_cast<ztg2dSurface_t>(static_cast<uintptr_t>(0x1234));
    ztg2dSurface_t handle = sentinel;
    EXPECT_EQ(ztSurfaceCreate(&handle, nullptr), ztErrorInvalidParameter);
    EXPECT_EQ(handle, sentinel);
    // Destroying null succeeds, which the Surface destructor relies on when creation produced no
    // handle.
    EXPECT_EQ(ztSurfaceDestroy(nullptr), ztSuccess);
}

// The snapshot holds the 0x5A fill. Equality after the loop shows that neither creation nor
// destruction over the buffer wrote to it.
TEST(Surface, DestroyLeavesTheCallersBufferAlone) {
    DeviceBuffer buf(256);
    std::vector<uint8_t> before(buf.get(), buf.get() + buf.bytes());
    for (ztg2dFormat f : {ztg2dFormatRGBA8888, ztg2dFormatNV12, ztg2dFormatI420, ztg2dFormatGRAY8}) {
        ztg2dSurface_t h = nullptr;
        ztg2dSurfResourceDesc d = describe(ztResTypeQFSurfWithBuffer, f, 8, 4, buf.get());
        ASSERT_EQ(ztSurfaceCreate(&h, &d), ztSuccess);
        ASSERT_EQ(ztSurfaceDestroy(h), ztSuccess);
    }
    EXPECT_EQ(std::vector<uint8_t>(buf.get(), buf.get() + buf.bytes()), before);
    // The buffer is still the caller's to free (DeviceBuffer checks ztFree).
}

// Worked rows at width 8: RGBA8888 needs stride ≥ 32 and a multiple of 4, so 28 and 34 fail.
// RGB565 needs ≥ 16 and even, so 17 fails, while stride 18 at B + 2 passes. RGB888 has no
// alignment rule: row 24, so 25 at B + 1 passes and 23 fails. At width 6, YUYV needs ≥ 12 and a
// multiple of 4, so 14 fails and 16 passes; NV16 and NV12 chroma rows are 6 bytes and must be
// even, so 7 fails, 8 passes and 5 is too short.
TEST(Surface, UsableOnlyWithKnownFormatAndEveryUsedPlane) {
    DeviceBuffer buf(4096);
    uint8_t* const B = buf.get();
    struct Case {
        const char* what;
        ztg2dFormat format;
        // Plane and stride entries not listed in a case's braces are value-initialised to null and
        // 0, so {B} with {32} describes plane 0 only.
        void* planes[4];
        int32_t strides[4];
        bool usable;
        // The first ten cases use this default of 16. The later ones pass a width, and the height
        // is always 8.
        uint32_t width = 16;
    } cases[] = {
        {"NV12, unused planes null", ztg2dFormatNV12, {B, B + 128, nullptr, nullptr}, {16, 16, 0, 0}, true},
        {"NV12, chroma plane null", ztg2dFormatNV12, {B, nullptr, nullptr, nullptr}, {16, 16, 0, 0}, false},
        {"NV12, chroma stride 0", ztg2dFormatNV12, {B, B + 128, nullptr, nullptr}, {16, 0, 0, 0}, false},
        {"NV12, negative luma stride", ztg2dFormatNV12, {B, B + 128, nullptr, nullptr}, {-16, 16, 0, 0}, false},
        {"I420, V plane null", ztg2dFormatI420, {B, B + 128, nullptr, nullptr}, {16, 8, 8, 0}, false},
        {"I420, three planes", ztg2dFormatI420, {B, B + 128, B + 160, nullptr}, {16, 8, 8, 0}, true},
        {"YUYV, one plane", ztg2dFormatYUYV, {B, nullptr, nullptr, nullptr}, {32, 0, 0, 0}, true},
        {"GRAY8, stride 0", ztg2dFormatGRAY8, {B, nullptr, nullptr, nullptr}, {0, 0, 0, 0}, false},
        {"unknown format", kOutside, {B, B, B, B}, {16, 16, 16, 16}, false},
        {"no format", ztg2dFormatNone, {B, B, B, B}, {16, 16, 16, 16}, false},
        // A stride must hold a row of its plane (chroma width rounded up),
        // and plane addresses and strides must suit how the kernels address
        // the plane: whole 16- and 32-bit elements, and pairs rounded down to
        // even (packed 4:2:2, NV16/NV61) that stay in the row that owns them.
        {"RGBA8888 tight", ztg2dFormatRGBA8888, {B}, {32}, true, 8},
        {"RGBA8888 stride shorter than a row", ztg2dFormatRGBA8888, {B}, {28}, false, 8},
        {"RGBA8888 stride not a multiple of 4", ztg2dFormatRGBA8888, {B}, {34}, false, 8},
        {"RGBA8888 plane at 2 mod 4", ztg2dFormatRGBA8888, {B + 2}, {32}, false, 8},
        {"RGB565 odd stride", ztg2dFormatRGB565, {B}, {17}, false, 8},
        {"RGB565 plane at an odd address", ztg2dFormatRGB565, {B + 1}, {16}, false, 8},
        {"RGB565 plane at 2 mod 4", ztg2dFormatRGB565, {B + 2}, {18}, true, 8},
        {"RGB888 any stride and address", ztg2dFormatRGB888, {B + 1}, {25}, true, 8},
        {"RGB888 stride shorter than a row", ztg2dFormatRGB888, {B}, {23}, false, 8},
        {"GRAY10 odd stride", ztg2dFormatGRAY10, {B}, {17}, false, 8},
        {"YUV444P10 planes at 2 mod 4", ztg2dFormatYUV444P10, {B + 2, B + 258, B + 514}, {16, 16, 18}, true, 8},
        {"YUV444P10 plane at an odd address", ztg2dFormatYUV444P10, {B, B + 257, B + 512}, {16, 16, 16}, false, 8},
        {"YUYV stride 14", ztg2dFormatYUYV, {B}, {14}, false, 6},
        {"YUYV stride 16", ztg2dFormatYUYV, {B}, {16}, true, 6},
        {"UYVY stride 14", ztg2dFormatUYVY, {B}, {14}, false, 6},
        {"YUYV stride shorter than a row", ztg2dFormatYUYV, {B}, {8}, false, 6},
        {"NV16 chroma stride 1", ztg2dFormatNV16, {B, B + 256}, {8, 1}, false, 8},
        {"NV16 odd chroma stride", ztg2dFormatNV16, {B, B + 256}, {6, 7}, false, 6},
        {"NV61 odd chroma stride", ztg2dFormatNV61, {B, B + 256}, {6, 7}, false, 6},
        {"NV16 even chroma stride", ztg2dFormatNV16, {B, B + 256}, {7, 8}, true, 6},
        // NV12/NV21 chroma pairs are loaded as 16-bit elements by the
        // specialised kernels: their stride must be even too.
        {"NV12 odd chroma stride", ztg2dFormatNV12, {B, B + 256}, {6, 7}, false, 6},
        {"NV21 odd chroma stride", ztg2dFormatNV21, {B, B + 256}, {6, 7}, false, 6},
        {"NV12 even chroma stride", ztg2dFormatNV12, {B, B + 256}, {6, 8}, true, 6},
        {"NV12 chroma stride shorter than a row", ztg2dFormatNV12, {B, B + 256}, {6, 5}, false, 6},
        {"P010 odd chroma stride", ztg2dFormatP010MSB, {B, B + 256}, {12, 13}, false, 6},
        {"YUV411P chroma row rounded up", ztg2dFormatYUV411P, {B, B + 256, B + 512}, {8, 1, 2}, false, 8},
        {"YUV411P", ztg2dFormatYUV411P, {B, B + 256, B + 512}, {8, 2, 2}, true, 8},
        {"I420 chroma stride shorter than a row", ztg2dFormatI420, {B, B + 256, B + 512}, {8, 4, 3}, false, 8},
    };
    for (const Case& c : cases) {
        // Every case goes through the plane description, so usability depends only on format,
        // planes, strides and width.
        Surface s(describePlanes(c.format, c.width, 8, c.planes, c.strides));
        EXPECT_EQ(ztg2d::imgutils::SurfaceUsable(*s.handle), c.usable) << c.what;
        // Operations refuse what is unusable, with nothing queued.
        ztg2dSurfFillParamDesc fill = {};
        // Inclusive corners (width - 1, 7) cover the whole surface, so the fill rectangle itself
        // is never the reason for a refusal.
        fill.dstRectangle = {{0, 0}, {static_cast<int32_t>(c.width) - 1, 7}};
        // Usable surfaces fill successfully; unusable ones return ztErrorInvalidValue.
        EXPECT_EQ(ztSurfaceFill(s.handle, &fill, nullptr), c.usable ? ztSuccess : ztErrorInvalidValue) << c.what;
    }
    // Attribute-only NV12 has strides 16 but no buffers, so it is unusable.
    Surface attrOnly(describe(ztResTypeSurAttr, ztg2dFormatNV12, 16, 8));
    EXPECT_FALSE(ztg2d::imgutils::SurfaceUsable(*attrOnly.handle));
    // Width 17 is rejected by the NV12 layout, leaving zero strides and hence an unusable surface.
    Surface rejected(describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 17, 8, B));
    EXPECT_FALSE(ztg2d::imgutils::SurfaceUsable(*rejected.handle));
    // I420 placed in one buffer gets all three planes and positive strides, so it is usable.
    Surface placed(describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 16, 8, B));
    EXPECT_TRUE(ztg2d::imgutils::SurfaceUsable(*placed.handle));
}

// A null surface returns ztErrorInvalidParameter rather than ztErrorNotYetImplemented, so the
// handle is checked before the call reports that drawing is not implemented.
TEST(Surface, DrawTextIsNotImplementedAndSaysSo) {
    DeviceBuffer buf(1024);
    Surface s(describe(ztResTypeQFSurfWithBuffer, ztg2dFormatRGBA8888, 8, 8, buf.get()));
    wchar_t text[] = L"hi";
    char font[] = "font.ttf";
    ztg2dColor c{};
    // Both the blocking and the async form return ztErrorNotYetImplemented for a valid surface.
    EXPECT_EQ(ztSurfaceDrawText(s.handle, font, ztg2dPoint{1, 1}, text, c, 12, nullptr), ztErrorNotYetImplemented);
    EXPECT_EQ(ztSurfaceDrawTextAsync(s.handle, font, ztg2dPoint{1, 1}, text, c, 12, nullptr),
              ztErrorNotYetImplemented);
    EXPECT_EQ(ztSurfaceDrawText(nullptr, font, ztg2dPoint{1, 1}, text, c, 12, nullptr), ztErrorInvalidParameter);
}

TEST(Surface, DrawTextFreeReleasesTheRecordAndItsArrays) {
    // LeakSanitizer reports anything left behind.
    auto* full = new ztg2dDrawTextArrays{new uint8_t*[3](), new uint32_t[3]()};
    // Called with a filled record and success, a record with null arrays and an error status, and
    // a null record. Whatever each call is given must be released without a crash.
    DrawTextFree(nullptr, ztSuccess, full);
    auto* empty = new ztg2dDrawTextArrays{nullptr, nullptr};
    DrawTextFree(nullptr, ztErrorInvalidValue, empty);
    DrawTextFree(nullptr, ztSuccess, nullptr);
}

}  // namespace
