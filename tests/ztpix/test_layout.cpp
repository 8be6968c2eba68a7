// Image layout arithmetic: line sizes, size checks, plane offsets and
// pointers, buffer sizes and hardware alignment, with the exact failure
// messages and outputs left untouched on failure.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "host/zt_z2i_functions_internal.h"
#include "ztpix_log_capture.h"

namespace {

using namespace ztg2d;
using namespace ztg2d::imgutils;
using ztpixtest::errors;
using ztpixtest::LogCapture;
using ztpixtest::LogLine;

// Sentinel stored in an output before a call. Finding it unchanged afterwards shows that a failing
// call did not write that output.
constexpr uint32_t kUntouched = 0xDEADBEEFu;
// Passed as max_pixels so that only the size limits in image_check_size apply and the pixel-count
// limit never trips.
constexpr int64_t kNoPixelLimit = INT64_MAX;

// Lets the case tables hold plain ints, including values outside the enum such as 52 and -1, and
// cast them only at the call.
qfc_format_t F(int v) { return static_cast<qfc_format_t>(v); }

// image_fill_max_pixsteps reports, for each of the four planes, the largest step among the
// components in that plane and which component has it. Planes without a component read 0 in both
// arrays.
TEST(Layout, MaxPixelStepsPerPlane) {
    struct Case {
        qfc_format_t fmt;
        // A nonzero force replaces every present plane's step with 4, as the NV12 force 1 and
        // GRAY8 force 7 rows show. Absent planes stay 0.
        int force;
        int steps[4];
        int comps[4];
    };
    const Case cases[] = {
        {QFC_FORMAT_NV12, 0, {1, 2, 0, 0}, {0, 1, 0, 0}},
        {QFC_FORMAT_NV12, 1, {4, 4, 0, 0}, {0, 1, 0, 0}},
        {QFC_FORMAT_YUYV, 0, {4, 0, 0, 0}, {1, 0, 0, 0}},  // U has the largest step of plane 0
        {QFC_FORMAT_YV12, 0, {1, 1, 1, 0}, {0, 2, 1, 0}},  // V in plane 1, U in plane 2
        {QFC_FORMAT_RGB888, 0, {3, 0, 0, 0}, {0, 0, 0, 0}},
        {QFC_FORMAT_GRAY8, 7, {4, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " force " << c.force);
        // Pre-filled with -9 so that any entry the call leaves unwritten shows up against the
        // expected 0.
        int steps[4] = {-9, -9, -9, -9};
        int comps[4] = {-9, -9, -9, -9};
        image_fill_max_pixsteps(steps, comps, get_pix_fmt_desc(c.fmt), c.force);
        EXPECT_EQ(std::vector<int>(steps, steps + 4), std::vector<int>(c.steps, c.steps + 4));
        EXPECT_EQ(std::vector<int>(comps, comps + 4), std::vector<int>(c.comps, c.comps + 4));
        image_fill_max_pixsteps(steps, nullptr, get_pix_fmt_desc(c.fmt), c.force);  // comps are optional
        EXPECT_EQ(std::vector<int>(steps, steps + 4), std::vector<int>(c.steps, c.steps + 4));
    }
}

// Expected values are bytes per line of one plane. For example, NV12 at width 641 has interleaved
// chroma of ceil(641 / 2) = 321 pairs × 2 bytes = 642. YUYV at 99 rounds up to 100 pixels × 2 =
// 200. YUV410P chroma at 9 is ceil(9 / 4) = 3. P010_MSB chroma at 11 is 6 pairs × 4 bytes = 24.
TEST(Layout, LineSizeOfOnePlane) {
    struct Case {
        int fmt;
        int width;
        int plane;
        ztError_t status;
        int64_t stride;  // expected when status is 0, else must stay untouched
    };
    const Case cases[] = {
        {QFC_FORMAT_NV12, 1920, 0, ztSuccess, 1920},
        {QFC_FORMAT_NV12, 1920, 1, ztSuccess, 1920},
        {QFC_FORMAT_NV12, 641, 1, ztSuccess, 642},
        {QFC_FORMAT_YUYV, 99, 0, ztSuccess, 200},
        {QFC_FORMAT_RGB888, 30, 0, ztSuccess, 90},
        {QFC_FORMAT_YUV410P, 9, 1, ztSuccess, 3},
        {QFC_FORMAT_P010_MSB, 11, 1, ztSuccess, 24},
        {QFC_FORMAT_GRAY8, 0, 0, ztSuccess, 0},
        {QFC_FORMAT_NV12, 16, 2, ztSuccess, 0},              // absent plane
        {QFC_FORMAT_RGBA8888, 536870911, 0, ztSuccess, 2147483644},
        {QFC_FORMAT_RGBA8888, 536870912, 0, ztErrorInvalidValue, 0},  // 4 x 2^29 exceeds INT_MAX
        {QFC_FORMAT_RGBA8888, -1, 0, ztErrorInvalidValue, 0},
        {QFC_FORMAT_NB, 16, 0, ztErrorInvalidValue, 0},
        {QFC_FORMAT_NONE, 16, 0, ztErrorInvalidValue, 0},
        {QFC_FORMAT_NV12, 16, 4, ztErrorInvalidValue, 0},   // no such plane
        {QFC_FORMAT_NV12, 16, -1, ztErrorInvalidValue, 0},
    };
    // One capture spans every case, including the failing ones, so the check after the loop proves
    // that a failure also logs nothing.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " width " << c.width << " plane " << c.plane);
        // The uint32_t sentinel widens to a positive int64_t. The comparison below widens it the
        // same way.
        int64_t stride = kUntouched;
        EXPECT_EQ(image_get_linesize(F(c.fmt), c.width, c.plane, &stride), c.status);
        EXPECT_EQ(stride, c.status == ztSuccess ? c.stride : int64_t{kUntouched});
    }
    // A null output pointer is refused before any other work, for a format and plane that are
    // otherwise valid.
    EXPECT_EQ(image_get_linesize(QFC_FORMAT_NV12, 16, 0, nullptr), ztErrorInvalidValue);
    EXPECT_TRUE(log.lines().empty());  // this query never logs
}

// A descriptor whose steps count bits rounds each line up to whole bytes.
TEST(Layout, LineSizeInBitsRoundsUpToBytes) {
    // Three components, each with a step of 12 bits. The chroma ones count half the width rounded
    // up, as the 2-sample case below shows. Each line is rounded up to whole bytes: 36 bits give 5
    // bytes, 24 give 3, 96 give 12.
    const PixFmtDescriptor bits = {"bits", 3, 1, 0, PIX_FMT_FLAG_BITSTREAM, {{0, 12, 12}, {1, 12, 12}, {1, 12, 12}, {}}, 2};
    struct Case {
        int width, step, comp;
        int64_t stride;
    };
    const Case cases[] = {
        {3, 12, 0, 5},   // 36 bits
        {3, 12, 1, 3},   // chroma: 2 samples, 24 bits
        {8, 12, 0, 12},  // 96 bits
        {0, 12, 0, 0},
    };
    for (const Case& c : cases) {
        int64_t stride = -1;
        // Called directly with a max step and its component, as image_fill_max_pixsteps would
        // report them.
        EXPECT_EQ(get_linesize(c.width, 0, c.step, c.comp, &bits, &stride), ztSuccess) << c.width;
        EXPECT_EQ(stride, c.stride) << c.width << " comp " << c.comp;
    }
}

// For QFC_FORMAT_NONE the expectations follow (8 × w + 1024) × (h + 128) staying below INT_MAX.
// For 16384x16384 that is 132096 × 16512 = 2,181,169,152, which fails even though the 268,435,456
// pixels are under max_pixels. The pixel-count check has its own message: 10 × 11 = 110 exceeds a
// limit of 100.
TEST(Layout, CheckSize) {
    struct Case {
        uint32_t w, h;
        int64_t max_pixels;
        int fmt;
        ztError_t status;
        const char* message;  // null: no message
    };
    const Case cases[] = {
        {8192, 8192, 1073741824, QFC_FORMAT_NONE, ztSuccess, nullptr},
        {16384, 16384, 1073741824, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 16384x16384 is invalid\n"},
        {0, 5, 1073741824, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 0x5 is invalid\n"},
        {5, 0, 1073741824, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 5x0 is invalid\n"},
        {0x80000000u, 1, kNoPixelLimit, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 2147483648x1 is invalid\n"},
        {1, 0x80000000u, kNoPixelLimit, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 1x2147483648 is invalid\n"},
        // (8 + 1024) x (h + 128) must stay below INT_MAX.
        {1, 2080767, kNoPixelLimit, QFC_FORMAT_NONE, ztSuccess, nullptr},
        {1, 2080768, kNoPixelLimit, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 1x2080768 is invalid\n"},
        // A format's own line size replaces 8 bytes per pixel.
        {2000000, 100, kNoPixelLimit, QFC_FORMAT_GRAY8, ztSuccess, nullptr},
        {2000000, 100, kNoPixelLimit, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 2000000x100 is invalid\n"},
        {10, 10, 100, QFC_FORMAT_NONE, ztSuccess, nullptr},
        {10, 11, 100, QFC_FORMAT_NONE, ztErrorInvalidValue, "picture size 10x11 exceeds specified max pixel count\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fmt " << c.fmt);
        // A fresh capture per case, so each case's messages are compared alone.
        LogCapture log;
        EXPECT_EQ(image_check_size(c.w, c.h, c.max_pixels, F(c.fmt)), c.status);
        // An expected null message means the call must log nothing. Otherwise exactly one error
        // line is expected.
        EXPECT_EQ(log.lines(), c.message ? errors({c.message}) : std::vector<LogLine>{});
    }
}

// Line sizes, plane pointers and their offsets through image_fill_arrays.
TEST(Layout, FillArraysLineSizesAndPlanes) {
    // image_fill_arrays gives aligned line sizes and plane pointers laid out one after another.
    // For I420 100x100 with align 64, lines round to 128 and 64. Plane 1 then starts at 128 × 100
    // = 12800, and plane 2 at 12800 + 64 × 50 = 16000.
    struct Case {
        int fmt;
        int width, height, align;
        int linesize[4];
        int64_t offset[4];  // -1: null pointer
    };
    const Case cases[] = {
        {QFC_FORMAT_NV12, 1920, 2, 1, {1920, 1920, 0, 0}, {0, 3840, -1, -1}},
        {QFC_FORMAT_NV12, 641, 3, 1, {641, 642, 0, 0}, {0, 1923, -1, -1}},
        {QFC_FORMAT_I420, 100, 100, 1, {100, 50, 50, 0}, {0, 10000, 12500, -1}},
        {QFC_FORMAT_I420, 100, 100, 64, {128, 64, 64, 0}, {0, 12800, 16000, -1}},
        {QFC_FORMAT_YUV410P, 9, 5, 1, {9, 3, 3, 0}, {0, 45, 51, -1}},
        {QFC_FORMAT_YUV440P, 4, 4, 1, {4, 4, 4, 0}, {0, 16, 24, -1}},
        {QFC_FORMAT_BGR888_PLANAR, 5, 2, 1, {5, 5, 5, 0}, {0, 10, 20, -1}},
        {QFC_FORMAT_P010_MSB, 10, 4, 1, {20, 20, 0, 0}, {0, 80, -1, -1}},
        {QFC_FORMAT_YUYV, 99, 1, 1, {200, 0, 0, 0}, {0, -1, -1, -1}},
        {QFC_FORMAT_RGB888, 30, 1, 8, {96, 0, 0, 0}, {0, -1, -1, -1}},
        {QFC_FORMAT_GRAY10, 7, 3, 0, {14, 0, 0, 0}, {0, -1, -1, -1}},  // align 0 counts as 1
    };
    // Serves only as the base address from which each plane's offset is measured.
    static uint8_t base[16];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.width << "x" << c.height << " align " << c.align);
        uint8_t* data[4] = {};
        int linesize[4] = {};
        // ASSERT ends the test if the fill fails, so the pointer and line-size checks never run on
        // unfilled arrays.
        ASSERT_EQ(image_fill_arrays(data, linesize, base, F(c.fmt), c.width, c.height, c.align), ztSuccess);
        EXPECT_EQ(std::vector<int>(linesize, linesize + 4), std::vector<int>(c.linesize, c.linesize + 4));
        for (int p = 0; p < 4; ++p) {
            if (c.offset[p] < 0)
                EXPECT_EQ(data[p], nullptr) << p;
            else
                EXPECT_EQ(reinterpret_cast<intptr_t>(data[p]) - reinterpret_cast<intptr_t>(base), c.offset[p]) << p;
        }
    }
}

// Every case fails with ztErrorInvalidValue. Unknown formats 52 and -1 fail here without logging,
// unlike in image_get_buffer_size. Only the size check and the pointer layout log.
TEST(Layout, FillArraysFailures) {
    struct Case {
        int fmt;
        int width, height, align;
        std::vector<LogLine> log;
    };
    const Case cases[] = {
        {52, 16, 16, 1, {}},
        {-1, 16, 16, 1, {}},
        {QFC_FORMAT_NV12, 0, 16, 1, errors({"picture size 0x16 is invalid\n"})},
        // Line sizes rounded to 2^30 leave no room for three rows.
        {QFC_FORMAT_GRAY8, 16, 3, 1 << 30, errors({"image fill pointers fail,ret:1\n"})},
    };
    static uint8_t base[16];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.width << "x" << c.height << " align " << c.align);
        LogCapture log;
        uint8_t* data[4] = {};
        int linesize[4] = {};
        EXPECT_EQ(image_fill_arrays(data, linesize, base, F(c.fmt), c.width, c.height, c.align), ztErrorInvalidValue);
        EXPECT_EQ(log.lines(), c.log);
    }
}

TEST(Layout, FillPointersGuards) {
    static uint8_t base[16];
    const uintptr_t b = reinterpret_cast<uintptr_t>(base);
    LogCapture log;
    {
        // Plane 1's pointer is stored before its size is found to overflow.
        uint8_t* data[4] = {};
        // Plane 0 takes 16 × 2 rows, so plane 1's pointer lands at base + 32. Its INT_MAX line
        // size then overflows the total.
        const int linesizes[4] = {16, INT_MAX, 0, 0};
        uint32_t size = kUntouched;
        EXPECT_EQ(image_fill_pointers(data, QFC_FORMAT_NV12, 2, base, linesizes, &size), ztErrorInvalidValue);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data[1]), b + 32);
        EXPECT_EQ(size, kUntouched);
    }
    {
        uint8_t* data[4] = {};
        // 2147482623 / 4 + 1 is 536,870,656. Four rows make 2,147,482,624, one past the limit of
        // INT_MAX − 1024.
        const int linesizes[4] = {2147482623 / 4 + 1, 0, 0, 0};  // plane 0 beyond the limit
        uint32_t size = kUntouched;
        EXPECT_EQ(image_fill_pointers(data, QFC_FORMAT_GRAY8, 4, base, linesizes, &size), ztErrorInvalidValue);
        EXPECT_EQ(size, kUntouched);
    }
    // Heights of 0 and -4 must be refused without computing a layout.
    for (int height : {0, -4}) {  // no layout, and no division by zero
        uint8_t* data[4] = {};
        const int linesizes[4] = {16, 16, 0, 0};
        uint32_t size = kUntouched;
        EXPECT_EQ(image_fill_pointers(data, QFC_FORMAT_NV12, height, base, linesizes, &size), ztErrorInvalidValue);
        EXPECT_EQ(size, kUntouched);
    }
    // None of the guarded failures above logs anything.
    EXPECT_TRUE(log.lines().empty());
    {
        // Every pointer is preset to base, so any write by the failing call would change data[1].
        uint8_t* data[4] = {base, base, base, base};
        const int linesizes[4] = {16, 16, 0, 0};
        // A null size pointer is accepted here because the unknown format stops the call first.
        // This message has no trailing newline.
        EXPECT_EQ(image_fill_pointers(data, F(52), 2, base, linesizes, nullptr), ztErrorInvalidValue);
        EXPECT_EQ(data[1], base);  // untouched
        EXPECT_EQ(log.lines(), errors({"Unsupport format:52, get pix desc is null!"}));
    }
}

// Sizes add each plane's line size times its rows. NV12 17x9 gives 17 × 9 + 18 × 5 = 243. YUV410P
// 9x5 gives 45 + 3 × 2 + 3 × 2 = 57. I420 with align 64 gives 128 × 100 + 2 × 64 × 50 = 19200.
TEST(Layout, BufferSize) {
    struct Case {
        int fmt;
        int width, height, align;
        ztError_t status;
        uint32_t size;  // when status is 0; else the output stays untouched
        std::vector<LogLine> log;
    };
    // A size-check failure logs two lines: the check's own message, then the caller's report of
    // that failure. Unknown formats log a single lowercase line ending in a newline.
    const Case cases[] = {
        {QFC_FORMAT_I420, 100, 100, 1, ztSuccess, 15000, {}},
        {QFC_FORMAT_NV12, 16, 8, 1, ztSuccess, 192, {}},
        {QFC_FORMAT_NV12, 17, 9, 1, ztSuccess, 243, {}},
        {QFC_FORMAT_I420, 100, 100, 64, ztSuccess, 19200, {}},
        {QFC_FORMAT_YUV410P, 9, 5, 1, ztSuccess, 57, {}},
        {52, 16, 16, 1, ztErrorInvalidValue, 0, errors({"unsupport format:52, get pix desc is null!\n"})},
        {-1, 16, 16, 1, ztErrorInvalidValue, 0, errors({"unsupport format:-1, get pix desc is null!\n"})},
        {QFC_FORMAT_NV12, 0, 8, 1, ztErrorInvalidValue, 0,
         errors({"picture size 0x8 is invalid\n", "image check size fail, ret:1\n"})},
        {QFC_FORMAT_NV12, 16384, 16384, 1, ztErrorInvalidValue, 0,
         errors({"picture size 16384x16384 is invalid\n", "image check size fail, ret:1\n"})},
        {QFC_FORMAT_GRAY8, 16, 3, 1 << 30, ztErrorInvalidValue, 0, errors({"image fill pointers fail,ret:1\n"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " " << c.width << "x" << c.height << " align " << c.align);
        LogCapture log;
        // Left as the sentinel on failure, so a partial result can't pass unnoticed.
        uint32_t size = kUntouched;
        EXPECT_EQ(image_get_buffer_size(F(c.fmt), c.width, c.height, &size, c.align), c.status);
        EXPECT_EQ(size, c.status == ztSuccess ? c.size : kUntouched);
        EXPECT_EQ(log.lines(), c.log);
    }
    LogCapture log;
    // A null size pointer gets its own message rather than a bare status.
    EXPECT_EQ(image_get_buffer_size(QFC_FORMAT_NV12, 16, 8, nullptr, 1), ztErrorInvalidValue);
    EXPECT_EQ(log.lines(), errors({"size ptr is null, get buffer size fail\n"}));
}

// Builds a linear-tiled descriptor with every other field zeroed. Any int becomes a format, so
// unknown values such as 52 can be tested.
ztg2dSurfResourceDesc describe(ztg2dSurfResourceType kind, int fmt, uint32_t w, uint32_t h, uint32_t force = 0) {
    ztg2dSurfResourceDesc d{};
    d.resType = kind;
    d.width = w;
    d.height = h;
    d.format = static_cast<ztg2dFormat>(fmt);
    d.tiling = ztg2dTilingLinear;
    d.forceStepValue = force;  // read only for ztResTypeQFSurfWithBuffer
    return d;
}

// Offsets are in bytes from the buffer start. NV12 16x8 puts plane 1 at 16 × 8 = 128. I420 16x8
// puts plane 2 at 128 + 8 × 4 = 160. Forced steps multiply these by 4, giving 512 and 640, only
// for ztResTypeQFSurfWithBuffer. In the last case, 32768 × 65536 = 2^31 and plane 2 adds 16384 ×
// 32768 = 2^29.
TEST(Layout, AddressFillOffsetsAndStrides) {
    struct Case {
        ztg2dSurfResourceDesc desc;
        uint32_t offset[4];
        int32_t stride[4];
    };
    const Case cases[] = {
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8), {0, 128, 0, 0}, {16, 16, 0, 0}},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 16, 8), {0, 128, 160, 0}, {16, 8, 8, 0}},
        // Forced steps place the planes as if every sample took 4 bytes;
        // the strides handed back are the format's own.
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 8, 1), {0, 512, 0, 0}, {16, 16, 0, 0}},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 16, 8, 1), {0, 512, 640, 0}, {16, 8, 8, 0}},
        {describe(ztResTypeSurAttr, ztg2dFormatNV12, 16, 8, 1), {0, 128, 0, 0}, {16, 16, 0, 0}},
        {describe(ztResTypeMultiPlane, ztg2dFormatNV12, 16, 8, 1), {0, 128, 0, 0}, {16, 16, 0, 0}},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatYUYV, 6, 2), {0, 0, 0, 0}, {12, 0, 0, 0}},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatGRAY8, 0, 0), {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Offsets beyond INT_MAX are fine while they fit 32 bits.
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 32768, 65536),
         {0, 2147483648u, 2684354560u, 0},
         {32768, 16384, 16384, 0}},
    };
    // A success must log nothing, checked once over all cases.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desc.format << " " << c.desc.width << "x" << c.desc.height << " kind "
                                        << c.desc.resType);
        uint32_t offset[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        int32_t stride[4] = {-1, -1, -1, -1};
        ASSERT_EQ(image_get_addr_fill(offset, stride, &c.desc), ztSuccess);
        EXPECT_EQ(std::vector<uint32_t>(offset, offset + 4), std::vector<uint32_t>(c.offset, c.offset + 4));
        EXPECT_EQ(std::vector<int32_t>(stride, stride + 4), std::vector<int32_t>(c.stride, c.stride + 4));
    }
    EXPECT_TRUE(log.lines().empty());
}

// NV12 is refused at odd width 17 or height 9, and YUV410P at height 6. The logged fmt values are
// those of the ztg2d formats. I420 at 65536² needs 2^32 bytes of luma alone, YUV444P's third plane
// starts at 2 × 65535 × 65536, and NV12 at height 2^31 needs 2^35. All three pass 32 bits, so they
// fail in the layout step.
TEST(Layout, AddressFillFailures) {
    struct Case {
        ztg2dSurfResourceDesc desc;
        bool offsetsUntouched;  // false: the failure comes after the offsets were cleared
        std::vector<LogLine> log;
    };
    const Case cases[] = {
        {describe(ztResTypeQFSurfWithBuffer, 52, 16, 8), true, errors({"Unsupport format:52, get pix desc is null!"})},
        {describe(ztResTypeQFSurfWithBuffer, -1, 16, 8), true, errors({"Unsupport format:-1, get pix desc is null!"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 17, 8), true,
         errors({"The width of the input image is incorrect, width: 17 \n",
                 "image check size fail, fmt: 37, width: 17, height: 8 \n"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 9), true,
         errors({"The heigth of the input image is incorrect, heigth: 9 \n",
                 "image check size fail, fmt: 37, width: 16, height: 9 \n"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatYUV410P, 8, 6), true,
         errors({"The heigth of the input image is incorrect, heigth: 6 \n",
                 "image check size fail, fmt: 26, width: 8, height: 6 \n"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatGRAY8, 0xFFFFFFFFu, 1), true,
         errors({"image get linesize fail, status:1\n"})},
        // Offsets that would wrap past 32 bits are a layout failure.
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatI420, 65536, 65536), false,
         errors({"image fill pointers fail,ret:1\n"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatYUV444P, 65535, 65536), false,
         errors({"image fill pointers fail,ret:1\n"})},
        {describe(ztResTypeQFSurfWithBuffer, ztg2dFormatNV12, 16, 0x80000000u), false,
         errors({"image fill pointers fail,ret:1\n"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.desc.format << " " << c.desc.width << "x" << c.desc.height);
        LogCapture log;
        uint32_t offset[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        int32_t stride[4] = {-1, -1, -1, -1};
        EXPECT_EQ(image_get_addr_fill(offset, stride, &c.desc), ztErrorInvalidValue);
        for (uint32_t o : offset) EXPECT_EQ(o, c.offsetsUntouched ? kUntouched : 0u);  // never a wrapped offset
        EXPECT_EQ(log.lines(), c.log);
    }
    uint32_t offset[4] = {};
    int32_t stride[4] = {};
    // A null descriptor is refused. No log is checked here.
    EXPECT_EQ(image_get_addr_fill(offset, stride, nullptr), ztErrorInvalidValue);
}

// Covers both overloads: format only, or format with tiling. The tiling-only calls use QFC_TILED
// enumerators. Out-of-range inputs (format 52, QFC_TILED_NB) fail and leave the output at the
// sentinel.
TEST(Layout, SingleAxisAlignments) {
    struct Case {
        const char* what;
        ztError_t status;
        uint32_t value;
        // The lambdas capture nothing, so each converts to this plain function pointer.
        ztError_t (*query)(uint32_t*);
    };
    const Case cases[] = {
        {"width NV12", ztSuccess, 64, [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_NV12, o); }},
        {"height I420", ztSuccess, 2, [](uint32_t* o) { return hw_imgutil_get_height_align(QFC_FORMAT_I420, o); }},
        {"width GRAY8", ztSuccess, 1, [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_GRAY8, o); }},
        {"width NONE", ztSuccess, 1, [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_NONE, o); }},
        {"width 52", ztErrorInvalidValue, 0, [](uint32_t* o) { return hw_imgutil_get_width_align(F(52), o); }},
        {"width tiled", ztSuccess, 4, [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_TILED, o); }},
        {"height linear", ztSuccess, 1, [](uint32_t* o) { return hw_imgutil_get_height_align(QFC_TILED_LINEAR, o); }},
        {"height tiled NONE", ztSuccess, 1, [](uint32_t* o) { return hw_imgutil_get_height_align(QFC_TILED_NONE, o); }},
        {"height tiled 2", ztErrorInvalidValue, 0, [](uint32_t* o) { return hw_imgutil_get_height_align(QFC_TILED_NB, o); }},
        {"width YUYV tiled", ztSuccess, 4,
         [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_YUYV, QFC_TILED, o); }},
        {"height NV16 tiled", ztSuccess, 4,
         [](uint32_t* o) { return hw_imgutil_get_height_align(QFC_FORMAT_NV16, QFC_TILED, o); }},
        {"width I420 linear", ztSuccess, 128,
         [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_I420, QFC_TILED_LINEAR, o); }},
        {"width I420 tiled 2", ztErrorInvalidValue, 0,
         [](uint32_t* o) { return hw_imgutil_get_width_align(QFC_FORMAT_I420, QFC_TILED_NB, o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t value = kUntouched;
        EXPECT_EQ(c.query(&value), c.status);
        EXPECT_EQ(value, c.status == ztSuccess ? c.value : kUntouched);
        // Null output is refused for valid and invalid inputs alike.
        EXPECT_EQ(c.query(nullptr), ztErrorInvalidValue);
    }
}

// In the cases shown, s equals w times the bytes per pixel of plane 0. For example, RGB888 tiled
// gives 4 × 3 = 12, YUYV linear 4 × 2 = 8, and I010 linear 128 × 2 = 256.
TEST(Layout, AlignInfo) {
    struct Case {
        int fmt;
        int tiled;
        ztError_t status;
        uint32_t w, h, s;
    };
    const Case cases[] = {
        {QFC_FORMAT_I420, QFC_TILED, ztSuccess, 128, 4, 128},
        {QFC_FORMAT_NV12, QFC_TILED_LINEAR, ztSuccess, 64, 2, 64},
        {QFC_FORMAT_RGBA8888, QFC_TILED_NONE, ztSuccess, 1, 1, 4},
        {QFC_FORMAT_RGBA8888, QFC_TILED, ztSuccess, 4, 4, 16},
        {QFC_FORMAT_RGB888, QFC_TILED, ztSuccess, 4, 4, 12},
        {QFC_FORMAT_RGB888, QFC_TILED_LINEAR, ztSuccess, 1, 1, 3},
        {QFC_FORMAT_YUYV, QFC_TILED_LINEAR, ztSuccess, 4, 1, 8},
        {QFC_FORMAT_BGR888_PLANAR, QFC_TILED, ztSuccess, 32, 4, 32},
        {QFC_FORMAT_I010, QFC_TILED_LINEAR, ztSuccess, 128, 2, 256},
        {QFC_FORMAT_GRAY10, QFC_TILED_LINEAR, ztSuccess, 1, 1, 2},
        {QFC_FORMAT_NONE, QFC_TILED_NONE, ztSuccess, 1, 1, 1},  // no row: the width alignment itself
        {-7, QFC_TILED, ztSuccess, 4, 4, 4},
        {52, QFC_TILED_LINEAR, ztErrorInvalidValue, 0, 0, 0},
        {QFC_FORMAT_NV12, 2, ztErrorInvalidValue, 0, 0, 0},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fmt << " tiled " << c.tiled);
        uint32_t w = kUntouched, h = kUntouched, s = kUntouched;
        EXPECT_EQ(hw_imgutil_get_align_info(F(c.fmt), static_cast<qfc_tiling_t>(c.tiled), &w, &h, &s), c.status);
        const bool ok = c.status == ztSuccess;
        EXPECT_EQ(w, ok ? c.w : kUntouched);
        EXPECT_EQ(h, ok ? c.h : kUntouched);
        EXPECT_EQ(s, ok ? c.s : kUntouched);
        // With every output null, the call still reports the same status as with all three
        // present.
        EXPECT_EQ(hw_imgutil_get_align_info(F(c.fmt), static_cast<qfc_tiling_t>(c.tiled), nullptr, nullptr, nullptr),
                  c.status);
        if (ok) {  // each output is written on its own
            uint32_t only = kUntouched;
            EXPECT_EQ(hw_imgutil_get_align_info(F(c.fmt), static_cast<qfc_tiling_t>(c.tiled), nullptr, &only, nullptr),
                      ztSuccess);
            EXPECT_EQ(only, c.h);
        }
    }
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
