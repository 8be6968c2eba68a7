// The device pixel model through small test kernels: reading every format,
// writing every format, the chroma averages, and the run-time blend with the
// global alpha.
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "plane_image.h"
#include "stream_gate.h"
#include "common/zt_z2i_axes.h"
#include "device/zt_z2i_blend.h"
#include "device/zt_z2i_pixel.h"

using ztpixtest::PlaneGroup;
using zttest::TestSurface;
using zttest::UniformPlanes;
using ztpixtest::WriteMask;

namespace {

// ---------------------------------------------------------------------------
// Test kernels

__global__ void ReadPixelKernel(channelDescription_st cd, uint32_t x, uint32_t y, ztg2dColorStd_enum colorStd,
                                uint64_t* out) {
    // Only the thread with global index 0 writes, so a wider launch would still store a single
    // result: the pixel's colour packed as 16-bit R, G, B and A from the high bits down.
    if (blockIdx.x * blockDim.x + threadIdx.x == 0) *out = ztg2d::srcToRGBA16(cd, x, y, colorStd).color;
}

// The values index kBlockW and kBlockH, so this order fixes each writer's block size: kPixel 1 x
// 1, k420 2 x 2, k422 2 x 1, k440 1 x 2, k411 4 x 1 and k410 4 x 4.
enum Writer { kPixel, k420, k422, k440, k411, k410 };

// A bare array parameter would decay to a pointer, so the sixteen colours are wrapped in a struct
// to reach the kernel by value. Sixteen is the pixel count of the largest block, the 4 x 4 of
// k410.
struct Colours16 {
    ztg2dColor64_st c[16];
};

__global__ void WriteBlockKernel(channelDescription_st cd, uint32_t x, uint32_t y, Colours16 k, int writer,
                                 ztg2dColorStd_enum colorStd) {
    // Only thread 0 writes, so the block is stored once.
    if (blockIdx.x * blockDim.x + threadIdx.x != 0) return;
    const ztg2dColor64_st* c = k.c;
    // Each writer takes as many colours as its block has pixels: one for kPixel, four for k420 and
    // k411, two for k422 and k440, and the whole array for k410. A writer value outside the enum
    // matches no case and stores nothing. The k411 and k410 writers are not given colorStd.
    switch (writer) {
        case kPixel: RGBA16ToSrcPixel(cd, x, y, c[0], colorStd); break;
        case k420: ztg2d::RGBA16ToSrc420(cd, x, y, c[0], c[1], c[2], c[3], colorStd); break;
        case k422: ztg2d::RGBA16ToSrc422(cd, x, y, c[0], c[1], colorStd); break;
        case k440: ztg2d::RGBA16ToSrc440(cd, x, y, c[0], c[1], colorStd); break;
        case k411: RGBA16ToSrc411(cd, x, y, c[0], c[1], c[2], c[3]); break;
        case k410: RGBA16ToSrc410(cd, x, y, c); break;
    }
}

// The run-time blend: the selectors are built from the blend value while the kernel runs, unlike
// CompiledBlendKernel.
__global__ void BlendPixelKernel(ztg2dColor64_st S, ztg2dColor64_st D, ztg2dBlend_enum blend, uint64_t* out) {
    if (blockIdx.x * blockDim.x + threadIdx.x != 0) return;
    // The global alpha is copied from BlendGlobalAlpha when the kernel runs, not when it is
    // queued; ReadsTheGlobalAlphaWhenItRuns depends on this.
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    *out = ztg2d::blendRGBA16(ztg2d::BlendSelectors(blend), S, D, ga).color;
}

// The same blend with compiled blend B.
template <int B>
__global__ void CompiledBlendKernel(ztg2dColor64_st S, ztg2dColor64_st D, uint64_t* out) {
    // Same single-thread guard as BlendPixelKernel, so the two kernels differ only in how the
    // selectors are made.
    if (blockIdx.x * blockDim.x + threadIdx.x != 0) return;
    const ztg2dSurfSetAlphaParamDesc_st ga = BlendGlobalAlpha;
    *out = ztg2d::blendRGBA16(ztg2d::TemplateBlend<B>{}, S, D, ga).color;
}

// ---------------------------------------------------------------------------
// Helpers

ztg2dColor64_st colour64(uint64_t v) {
    // Only the packed 64-bit word is set; every test colour is given in that form.
    ztg2dColor64_st c;
    c.color = v;
    return c;
}

// R, G, B, A as 16-bit hex digits, for messages.
std::string show(uint64_t v) {
    char buf[32];
    // The word splits as R in bits 63 to 48, then G, B and A; 0x123456789ABC4000 prints as "1234
    // 5678 9ABC 4000". Tests compare these strings so that a failure shows each channel
    // separately.
    std::snprintf(buf, sizeof buf, "%04X %04X %04X %04X", unsigned(v >> 48), unsigned(v >> 32) & 0xFFFF,
                  unsigned(v >> 16) & 0xFFFF, unsigned(v) & 0xFFFF);
    return buf;
}

// Owns one 64-bit device allocation that a kernel writes its result into. It is freed when the
// object leaves scope, so each helper gets a fresh word for each launch.
class DeviceWord {
public:
    // A failed allocation is recorded by EXPECT_EQ and the test goes on, so later checks in the
    // same case still report.
    DeviceWord() { EXPECT_EQ(ztMalloc(reinterpret_cast<void**>(&p_), sizeof(uint64_t)), ztSuccess); }
    ~DeviceWord() { ztFree(p_); }
    uint64_t* get() { return p_; }
    // Dereferences the pointer on the host; every caller reads it only after a synchronize, once
    // the kernel has finished.
    uint64_t value() const { return *p_; }

private:
    uint64_t* p_ = nullptr;
};

// Launches a single thread on the default stream, waits for it and returns the packed colour.
// colorStd arrives as int because the tables store it that way.
uint64_t readPixel(const channelDescription_st& cd, uint32_t x, uint32_t y, int colorStd) {
    DeviceWord out;
    ztLaunch<ReadPixelKernel>(dim3(1), dim3(1), 0, nullptr, cd, x, y, static_cast<ztg2dColorStd_enum>(colorStd), out.get());
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
    return out.value();
}

// Synchronizes before returning so the caller can inspect the image bytes straight away.
void writeBlock(const channelDescription_st& cd, uint32_t x, uint32_t y, const Colours16& c, int writer, int colorStd) {
    ztLaunch<WriteBlockKernel>(dim3(1), dim3(1), 0, nullptr, cd, x, y, c, writer,
                               static_cast<ztg2dColorStd_enum>(colorStd));
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
}

// All sixteen slots get v, so every writer sees the same colour whichever slots it reads.
Colours16 uniform(uint64_t v) {
    Colours16 k;
    for (auto& c : k.c) c = colour64(v);
    return k;
}

using ztpixtest::setGlobalAlpha;

// ---------------------------------------------------------------------------
// Reading

// An 8 x 8 image with 40-byte strides; byte k of plane p holds
// (k * 37 + p * 91 + 11) & 0xFF, odd bytes masked with `oddMask` so that the
// 16-bit samples of the deep formats stay within their depth.
struct ReadCase {
    // Format number; the table lists 0 to 51 in order.
    int format;
    // Applied to odd byte offsets only; 0xFF leaves them as they are.
    uint8_t oddMask;
    uint64_t at56;      // pixel (5, 6), limited range
    uint64_t at21;      // pixel (2, 1), limited range
    // Read with colour standard 1; at56 and at21 use standard 0.
    uint64_t at56Full;  // pixel (5, 6), full range
};

// Worked example for format 18, three bytes per pixel: pixel (5, 6) starts at byte 6 x 40 + 5 x 3
// = 255, and (255 x 37 + 11) & 0xFF = 0xE6, then byte 256 gives 0x0B and byte 257 gives 0x30,
// hence R 0xE600, G 0x0B00, B 0x3000. Format 19 has the same bytes with R and B swapped. For
// formats 0 to 23, 28 and 44 to 51 the limited and full-range columns agree.
const ReadCase kReadCases[] = {
    {0, 0xFF, 0x9F00C400E9000E0Eull, 0xFB00200045006A6Aull, 0x9F00C400E9000E0Eull},
    {1, 0xFF, 0x68008800A0000000ull, 0x380018001800FFFFull, 0x68008800A0000000ull},
    {2, 0xFF, 0xD000200020005555ull, 0x70006000C0008888ull, 0xD000200020005555ull},
    {3, 0xFF, 0x500044006800FFFFull, 0x88008C003800FFFFull, 0x500044006800FFFFull},
    {4, 0xFF, 0xE900C4009F000E0Eull, 0x45002000FB006A6Aull, 0xE900C4009F000E0Eull},
    {5, 0xFF, 0xE900C4009F00FFFFull, 0x45002000FB00FFFFull, 0xE900C4009F00FFFFull},
    {6, 0xFF, 0x3B809C4027C00000ull, 0xA90052003EC05555ull, 0x3B809C4027C00000ull},
    {7, 0xFF, 0xA000880068000000ull, 0x180018003800FFFFull, 0xA000880068000000ull},
    {8, 0xFF, 0xA00088006800FFFFull, 0x180018003800FFFFull, 0xA00088006800FFFFull},
    {9, 0xFF, 0x20002000D0005555ull, 0xC000600070008888ull, 0x20002000D0005555ull},
    {10, 0xFF, 0x20002000D000FFFFull, 0xC00060007000FFFFull, 0x20002000D000FFFFull},
    {11, 0xFF, 0x680044005000FFFFull, 0x38008C008800FFFFull, 0x680044005000FFFFull},
    {12, 0xFF, 0x0E00E900C4009F9Full, 0x6A0045002000FBFBull, 0x0E00E900C4009F9Full},
    {13, 0xFF, 0x50004000B000FFFFull, 0x880088009800FFFFull, 0x50004000B000FFFFull},
    {14, 0xFF, 0x500020002000DDDDull, 0x8000C00060007777ull, 0x500020002000DDDDull},
    {15, 0xFF, 0xC400E9000E009F9Full, 0x200045006A00FBFBull, 0xC400E9000E009F9Full},
    {16, 0xFF, 0xB00040005000FFFFull, 0x980088008800FFFFull, 0xB00040005000FFFFull},
    {17, 0xFF, 0x200020005000DDDDull, 0x6000C00080007777ull, 0x200020005000DDDDull},
    // RGB888 and BGR888 rows are the 40-byte stride apart: pixel (5, 6) at
    // byte 255, (2, 1) at byte 46.
    {18, 0xFF, 0xE6000B003000FFFFull, 0xB100D600FB00FFFFull, 0xE6000B003000FFFFull},
    {19, 0xFF, 0x30000B00E600FFFFull, 0xFB00D600B100FFFFull, 0x30000B00E600FFFFull},
    {20, 0xFF, 0x2A00CF007400FFFFull, 0xD30078001D00FFFFull, 0x2A00CF007400FFFFull},
    {21, 0xFF, 0x7400CF002A00FFFFull, 0x1D007800D300FFFFull, 0x7400CF002A00FFFFull},
    {22, 0x03, 0x8B40620038C0FFFFull, 0x19C0F0808740FFFFull, 0x8B40620038C0FFFFull},
    {23, 0x0F, 0x22D0D8808E30FFFFull, 0xC6707C2021D0FFFFull, 0x22D0D8808E30FFFFull},
    {24, 0xFF, 0x00009B00FF00FFFFull, 0x930000000000FFFFull, 0x00009700FF00FFFFull},
    {25, 0xFF, 0x97007D000000FFFFull, 0x1D0028000000FFFFull, 0x92007D000000FFFFull},
    {26, 0xFF, 0xBE0061001A00FFFFull, 0x770000000000FFFFull, 0xB40063002400FFFFull},
    {27, 0xFF, 0x2D008700D000FFFFull, 0x00000B009100FFFFull, 0x34008500C500FFFFull},
    {28, 0xFF, 0x740074007400FFFFull, 0x1D001D001D00FFFFull, 0x740074007400FFFFull},
    {29, 0xFF, 0xF70035006200FFFFull, 0x00005B006F00FFFFull, 0xE6003D006400FFFFull},
    {30, 0xFF, 0x66005C00FF00FFFFull, 0x5C0016000000FFFFull, 0x67005F00FF00FFFFull},
    {31, 0xFF, 0xD20051003400FFFFull, 0x580000000000FFFFull, 0xC60055003B00FFFFull},
    {32, 0xFF, 0x41007700EA00FFFFull, 0x000022006B00FFFFull, 0x47007700DC00FFFFull},
    {33, 0xFF, 0x000076000000FFFFull, 0xEE001B007D00FFFFull, 0x000078000000FFFFull},
    {34, 0xFF, 0x00006A00FF00FFFFull, 0xDE0072005E00FFFFull, 0x00006C00FF00FFFFull},
    {35, 0xFF, 0x0000E1003A00FFFFull, 0x21000000DB00FFFFull, 0x0000D4004000FFFFull},
    {36, 0xFF, 0x4600BB000000FFFFull, 0xB20000002500FFFFull, 0x4B00B3000000FFFFull},
    {37, 0xFF, 0x66008E001800FFFFull, 0x970000006F00FFFFull, 0x67008B002200FFFFull},
    {38, 0xFF, 0x2B009D006200FFFFull, 0x5C000000B900FFFFull, 0x330098006400FFFFull},
    {39, 0xFF, 0xF2002400C800FFFFull, 0x3D0000000000FFFFull, 0xE2002E00BE00FFFFull},
    {40, 0xFF, 0xB7003300FF00FFFFull, 0x02000A004900FFFFull, 0xAE003B00FF00FFFFull},
    {41, 0xFF, 0x08009D000000FFFFull, 0x6C00C9000000FFFFull, 0x150099000000FFFFull},
    {42, 0x03, 0x3C008A00FF00FFFFull, 0x00000000FF00FFFFull, 0x42008700FF00FFFFull},
    {43, 0x03, 0xD4004B00FF00FFFFull, 0x000079000000FFFFull, 0xC7005000FF00FFFFull},
    {44, 0x03, 0x1DC0D5005300FFFFull, 0x17000000EE40FFFFull, 0x1DC0D5005300FFFFull},
    {45, 0x03, 0x918064C0FFC0FFFFull, 0x000055C00000FFFFull, 0x918064C0FFC0FFFFull},
    {46, 0x0F, 0x2C900000C860FFFFull, 0x3E10FFF0CC90FFFFull, 0x2C900000C860FFFFull},
    {47, 0x0F, 0x0000220093B0FFFFull, 0xF4B091F0FFF0FFFFull, 0x0000220093B0FFFFull},
    {48, 0x0F, 0x00005F600000FFFFull, 0x0930FFF089D0FFFFull, 0x00005F600000FFFFull},
    {49, 0x0F, 0x49800000FFF0FFFFull, 0xE970A760FFF0FFFFull, 0x49800000FFF0FFFFull},
    {50, 0xFF, 0x740074007400FFFFull, 0x1D001D001D00FFFFull, 0x740074007400FFFFull},
    {51, 0x03, 0x8B408B408B40FFFFull, 0x19C019C019C0FFFFull, 0x8B408B408B40FFFFull},
};
// Also ties the table to FormatsOutsideTheTableReadAsZero, whose first invalid format is 52.
static_assert(sizeof(kReadCases) / sizeof(kReadCases[0]) == 52, "one case per format");

TEST(PixelReadKernel, EveryFormatReadsItsStorage) {
    for (const ReadCase& rc : kReadCases) {
        SCOPED_TRACE("format " + std::to_string(rc.format));
        // Eight by eight pixels with a 40-byte stride in every plane; the whole of each plane is
        // overwritten below, so the fill byte does not matter.
        TestSurface img(rc.format, 8, 8, UniformPlanes{40, 0});
        // Every plane is filled, including those a format does not read, so a read from the wrong
        // plane gives a different value.
        for (int p = 0; p < TestSurface::kPlanes; ++p)
            for (size_t k = 0; k < img.planeBytes(); ++k) {
                // The p x 91 term makes the planes differ at the same offset, so a swapped plane
                // shows up in the result.
                uint8_t v = static_cast<uint8_t>(k * 37 + p * 91 + 11);
                img.at(p, static_cast<std::ptrdiff_t>(k)) = (k % 2) ? (v & rc.oddMask) : v;
            }
        // Each format is read at two positions so that strides and offsets are tested, not just
        // the first pixel.
        EXPECT_EQ(show(readPixel(img.cd(), 5, 6, 0)), show(rc.at56));
        EXPECT_EQ(show(readPixel(img.cd(), 2, 1, 0)), show(rc.at21));
        EXPECT_EQ(show(readPixel(img.cd(), 5, 6, 1)), show(rc.at56Full));
    }
}

// One pixel at (1, 1) of a 2 x 2 image given by its samples: bytes of plane 0
// (from offset `offset0`), plane 1 and plane 2 at the chroma positions.
struct ReadEdge {
    // Names the case in the trace.
    const char* what;
    int format;
    // 0 reads limited range, 1 full range; the "colour standard 2" case shows 2 reading as
    // limited.
    int colorStd;
    // Bytes in memory order, so a 16-bit sample is written low byte first: "1F00" is the value
    // 0x001F.
    const char* plane0;  // hex bytes from the start of plane 0
    const char* plane1;
    const char* plane2;
    // Used for all planes of the 2 x 2 surface.
    uint32_t stride;
    // The pixel that is read; the cases use several positions, not only (1, 1).
    uint32_t x, y;
    uint64_t expected;
};

// Worked examples: R5G5B5A1 "FFFF" puts 31 in each 5-bit channel, which enters as 31 << 11 =
// 0xF800, and RGB565 green's 63 enters as 63 << 10 = 0xFC00. Narrow alphas are widened by
// repetition: 8 in four bits reads 8 x 4369 = 0x8888, 1 in two bits reads 21845 = 0x5555, and 0x80
// in eight bits reads 0x80 x 257 = 0x8080. The UYVY case reads the odd pixel from bytes U 5A, Y0
// 10, V F0, Y1 51, taking Y1.
const ReadEdge kReadEdges[] = {
    {"R5G5B5A1 all ones", 1, 0, "FFFF", "", "", 8, 0, 0, 0xF800F800F800FFFFull},
    {"RGB565 all ones", 11, 0, "FFFF", "", "", 8, 0, 0, 0xF800FC00F800FFFFull},
    {"BGR565 keeps blue low", 3, 0, "1F00", "", "", 8, 0, 0, 0x00000000F800FFFFull},
    {"RGB565 keeps red low", 11, 0, "1F00", "", "", 8, 0, 0, 0xF80000000000FFFFull},
    {"RGBA4444 alpha 8", 2, 0, "0080", "", "", 8, 0, 0, 0x0000000000008888ull},
    {"B10G10R10A2 alpha 1", 6, 0, "00000040", "", "", 8, 0, 0, 0x0000000000005555ull},
    {"RGBA8888 alpha 0x80", 0, 0, "00000080", "", "", 8, 0, 0, 0x0000000000008080ull},
    {"BGRX8888 ignores X", 5, 0, "00000000", "", "", 8, 0, 0, 0x000000000000FFFFull},
    {"B5G5R5X1 ignores X", 8, 0, "0000", "", "", 8, 0, 0, 0x000000000000FFFFull},
    {"BGRX4444 ignores X", 10, 0, "0000", "", "", 8, 0, 0, 0x000000000000FFFFull},
    {"limited black", 24, 0, "10", "80", "80", 8, 0, 0, 0x000000000000FFFFull},
    {"limited white", 24, 0, "EB", "80", "80", 8, 0, 0, 0xFF00FF00FF00FFFFull},
    {"limited red", 24, 0, "51", "5A", "F0", 8, 0, 0, 0xFE0000000000FFFFull},
    {"full range 16", 24, 1, "10", "80", "80", 8, 0, 0, 0x100010001000FFFFull},
    {"full range red", 24, 1, "51", "5A", "F0", 8, 0, 0, 0xEE000F000D00FFFFull},
    {"colour standard 2 reads limited", 24, 2, "51", "5A", "F0", 8, 0, 0, 0xFE0000000000FFFFull},
    {"YUV400 is not range converted", 28, 0, "10", "", "", 8, 0, 0, 0x100010001000FFFFull},
    {"GRAY8 is not range converted", 50, 0, "10", "", "", 8, 0, 0, 0x100010001000FFFFull},
    {"P010MSB 0xFFC0 enters as 255", 41, 0, "C0FF", "00800080", "", 8, 0, 0, 0xFF00FF00FF00FFFFull},
    {"P010LSB 0x03FF enters as 255", 42, 0, "FF03", "00020002", "", 8, 0, 0, 0xFF00FF00FF00FFFFull},
    {"YUV444P12 rounds up", 46, 0, "B00E", "0008", "0008", 8, 0, 0, 0xFEF0FEF0FEF0FFFFull},
    {"YUV444P10 rounds to nearest", 44, 0, "4100", "0002", "0002", 8, 0, 0, 0x004000400040FFFFull},
    // Deep conversions clamp each channel to the depth before the alignment.
    {"YUV444P10 above 1023 clamps", 44, 0, "FF03", "FF03", "FF03", 8, 0, 0, 0xFFC07D40FFC0FFFFull},
    {"YUV444P10 below 0 clamps", 44, 0, "0000", "0000", "0000", 8, 0, 0, 0x000087800000FFFFull},
    {"YUV444P12 above 4095 clamps", 46, 0, "FF0F", "FF0F", "FF0F", 8, 0, 0, 0xFFF07D50FFF0FFFFull},
    // 10-byte stride: row 1 starts at byte 10, not at a whole pixel.
    {"RGB888 rows are a stride apart", 18, 0, "00000000000000000000112233", "", "", 10, 0, 1, 0x110022003300FFFFull},
    {"UYVY odd pixel", 34, 0, "5A10F051", "", "", 8, 1, 0, 0xFE0000000000FFFFull},
    // Odd stride: the pair is found from the whole index y x s1 + x = 11.
    {"NV16 pairs the whole index", 39, 0, "515151515151515151515151", "000000000000000000005AF000", "", 9, 2, 1,
     0xFE0000000000FFFFull},
    {"NV12 pairs the column", 37, 0, "515151515151515151515151515151515151515151", "00000000000000000000005AF0", "", 9, 2, 2,
     0xFE0000000000FFFFull},
};

TEST(PixelReadKernel, EdgeCases) {
    for (const ReadEdge& e : kReadEdges) {
        SCOPED_TRACE(e.what);
        // The planes start filled with 0, so every byte the hex strings leave out reads as zero.
        TestSurface img(e.format, 2, 2, UniformPlanes{static_cast<int32_t>(e.stride), 0});
        const char* planes[3] = {e.plane0, e.plane1, e.plane2};
        for (int p = 0; p < 3; ++p) {
            // An empty string gives no bytes, leaving that plane all zero.
            const auto bytes = ztpixtest::fromHex(planes[p]);
            for (size_t k = 0; k < bytes.size(); ++k) img.at(p, static_cast<std::ptrdiff_t>(k)) = bytes[k];
        }
        EXPECT_EQ(show(readPixel(img.cd(), e.x, e.y, e.colorStd)), show(e.expected));
    }
}

// Every byte is 0xFF, so the zero result cannot come from the storage.
TEST(PixelReadKernel, FormatsOutsideTheTableReadAsZero) {
    for (int format : {-1, 52, 1000}) {
        TestSurface img(format, 2, 2, UniformPlanes{8, 0xFF});
        EXPECT_EQ(readPixel(img.cd(), 1, 1, 0), 0u) << format;
    }
}

// ---------------------------------------------------------------------------
// Writing

constexpr uint64_t kColour = ztpixtest::kUniformColour;

// The writer of each format, block at (4, 4); the expected samples are those
// of the uniformly coloured image.
struct WriteCase {
    // May lie outside the table, as -1 and 52 do in the last row.
    int format;
    int writer;
    // False means the writer must leave every byte as it was.
    bool writes;
};

// The NV16 case: stride 9 and pixel (2, 1) give the index 11, which pairs down to bytes 10 and 11
// (5A and F0). Pairing by column would have read U from byte 11. The NV12 case: x = 2 on chroma
// row 2 / 2 = 1 gives byte 9 + 2 = 11, where 5A is placed.
const WriteCase kWriteCases[] = {
    {0, kPixel, true}, {1, kPixel, true}, {2, kPixel, true}, {3, kPixel, true},
    {4, kPixel, true}, {5, kPixel, true}, {6, kPixel, true}, {7, kPixel, true},
    {8, kPixel, true}, {9, kPixel, true}, {10, kPixel, true}, {11, kPixel, true},
    {12, kPixel, true}, {13, kPixel, true}, {14, kPixel, true}, {15, kPixel, true},
    {16, kPixel, true}, {17, kPixel, true}, {18, kPixel, true}, {19, kPixel, true},
    {20, kPixel, true}, {21, kPixel, true}, {22, kPixel, true}, {23, kPixel, true},
    {24, kPixel, true}, {25, k411, true}, {26, k410, true}, {27, k410, true},
    {28, kPixel, true}, {29, k440, true}, {30, k440, true}, {31, k422, true},
    {32, k422, true}, {33, k422, true}, {34, k422, true}, {35, k420, true},
    {36, k420, true}, {37, k420, true}, {38, k420, true}, {39, k422, true},
    {40, k422, true}, {41, k420, true}, {42, k420, true}, {43, k420, true},
    {44, kPixel, true}, {45, k422, true}, {46, kPixel, true}, {47, k420, false},
    {48, k420, false}, {49, k422, false}, {50, kPixel, true}, {51, kPixel, true},
    // No writer exists for 47 to 49, and a writer given a format outside its
    // set writes nothing.
    {36, kPixel, false}, {39, k420, false}, {24, k422, false}, {-1, kPixel, false}, {52, k420, false},
};

// Indexed by Writer; width times height equals the number of colours each writer consumes, 4 x 4 =
// 16 for k410.
constexpr uint32_t kBlockW[] = {1, 2, 2, 1, 4, 4};
constexpr uint32_t kBlockH[] = {1, 2, 1, 2, 1, 4};

TEST(PixelWriteKernel, EveryFormatStoresOnlyItsBlock) {
    for (const WriteCase& wc : kWriteCases) {
        // Two sentinels with different bits, so a stored byte that happens to equal one sentinel
        // is still caught by the other pass.
        for (uint8_t sentinel : {0x5A, 0xA5}) {
            SCOPED_TRACE("format " + std::to_string(wc.format) + ", writer " + std::to_string(wc.writer));
            // A 48-byte stride leaves slack past each row, so a write beyond the row's pixels also
            // lands on checked sentinel bytes.
            TestSurface img(wc.format, 8, 8, UniformPlanes{48, sentinel});
            // The colour standard is fixed at 0 here; EdgeCases covers standard 1.
            writeBlock(img.cd(), 4, 4, uniform(kColour), wc.writer, 0);
            const PlaneGroup* planes = ztpixtest::uniformGroups(wc.format);
            WriteMask mask(img);
            // A case that must not write marks nothing, so no byte anywhere may differ from the
            // sentinel.
            if (wc.writes) mask.markBlock(planes, 4, 4, kBlockW[wc.writer], kBlockH[wc.writer]);
            ztpixtest::expectWritten(img, planes, mask, "block at (4, 4)");
        }
    }
}

// One pixel at (0, 0): the first bytes of planes 0, 1 and 2.
struct WriteEdge {
    // Names the case in the trace.
    const char* what;
    int format;
    int colorStd;
    // One colour, given to the single-pixel writer at (0, 0).
    uint64_t colour;
    // Expected bytes in memory order; an empty string expects nothing in that plane.
    const char* plane0;
    const char* plane1;
    const char* plane2;
};

// Worked examples: alpha 0x8888 / 4369 = 8 stores "0080" (0x8000, alpha in the top nibble) while
// 0x8887 gives 7; 0x5555 / 21845 = 1 sets bit 30 of "00000040"; 0x80FF = 33023 over 257 is 128.5,
// stored as 0x80. Unused X bits are written as ones. GRAY10 white is stored as 0x03FE, which is
// 1022.
const WriteEdge kWriteEdges[] = {
    {"R5G5B5A1 stores alpha 1 for A16 = 1", 1, 0, 0x0000000000000001ull, "0080", "", ""},
    {"R5G5B5A1 stores alpha 0 for A16 = 0", 1, 0, 0xFFFFFFFFFFFF0000ull, "FF7F", "", ""},
    {"RGBA4444 alpha 8 x 4369", 2, 0, 0x0000000000008888ull, "0080", "", ""},
    {"RGBA4444 alpha one below", 2, 0, 0x0000000000008887ull, "0070", "", ""},
    {"B10G10R10A2 alpha 21845", 6, 0, 0x0000000000005555ull, "00000040", "", ""},
    {"RGBA8888 alpha 0x80FF rounds down", 0, 0, 0x00000000000080FFull, "00000080", "", ""},
    {"BGRX8888 X byte is 0xFF", 5, 0, 0x0000000000000000ull, "000000FF", "", ""},
    {"B5G5R5X1 X bit is 1", 8, 0, 0x0000000000000000ull, "0080", "", ""},
    {"BGRX4444 X bits are ones", 10, 0, 0x0000000000000000ull, "00F0", "", ""},
    {"limited black", 24, 0, 0x000000000000FFFFull, "10", "80", "80"},
    {"limited white", 24, 0, 0xFFFFFFFFFFFFFFFFull, "EB", "80", "80"},
    {"limited red", 24, 0, 0xFFFF00000000FFFFull, "52", "5A", "EF"},
    {"limited blue", 24, 0, 0x00000000FFFFFFFFull, "29", "EF", "6E"},
    {"full-range white", 24, 1, 0xFFFFFFFFFFFFFFFFull, "FF", "80", "80"},
    // U and V of 255.5 round to 256 and are kept at 255.
    {"full-range blue", 24, 1, 0x00000000FFFFFFFFull, "1D", "FF", "6B"},
    {"full-range red", 24, 1, 0xFFFF00000000FFFFull, "4C", "55", "FF"},
    {"GRAY10 white truncates to 1022", 51, 0, 0xFFFFFFFFFFFFFFFFull, "FE03", "", ""},
    {"GRAY8 white", 50, 0, 0xFFFFFFFFFFFFFFFFull, "EB", "", ""},
    {"YUV400 white", 28, 0, 0xFFFFFFFFFFFFFFFFull, "EB", "", ""},
};

TEST(PixelWriteKernel, EdgeCases) {
    for (const WriteEdge& e : kWriteEdges) {
        SCOPED_TRACE(e.what);
        // Plane bytes start at 0x5A, so a byte the writer did not touch still reads 0x5A.
        TestSurface img(e.format, 2, 2, UniformPlanes{8, 0x5A});
        writeBlock(img.cd(), 0, 0, uniform(e.colour), kPixel, e.colorStd);
        const char* planes[3] = {e.plane0, e.plane1, e.plane2};
        for (int p = 0; p < 3; ++p) {
            const auto bytes = ztpixtest::fromHex(planes[p]);
            // Checks each expected byte of the plane in memory order.
            for (size_t k = 0; k < bytes.size(); ++k)
                EXPECT_EQ(int(img.at(p, static_cast<std::ptrdiff_t>(k))), int(bytes[k])) << "plane " << p << " byte " << k;
            // The first byte past the expected ones must still hold the sentinel, proving the
            // writer stored no more than the expected width. For a plane with no expected bytes
            // this checks byte 0 itself.
            EXPECT_EQ(int(img.at(p, static_cast<std::ptrdiff_t>(bytes.size()))), 0x5A) << "plane " << p;
        }
    }
}

// Blocks of different colours: each pixel's luma from its own colour, the
// chroma from the rounded average (pairwise along the rows for four colours,
// (sum + 1) >> 4 for sixteen). The colours are chosen so that any other
// rounding or order gives another U or V.
struct AverageCase {
    // Names the case in the trace.
    const char* what;
    int format;
    int writer;
    // Colours used; the rest of the sixteen stay 0, which the writer must not mix in.
    int count;
    uint64_t colours[16];
    // Spaces only separate rows and are removed before decoding.
    const char* luma;  // row by row
    // Expected chroma samples of the block's single U and V position.
    uint8_t u, v;
};

// Luma bytes run row by row over the block at (4, 4): four for 4:2:0, sixteen for 4:1:0 and two
// for 4:2:2.
const AverageCase kAverageCases[] = {
    {"4:2:0 pairs along rows", 36, k420, 4,
     {0x20021FFE7FFEFFFFull, 0x3FFD80027FFFFFFFull, 0x1FFD3FFD4001FFFFull, 0x3FFD3FFF1FFFFFFFull},
     "346D3E43", 0x8B, 0x74},
    {"4:1:0 sum of sixteen", 26, k410, 16,
     {0x40017F001FFDFFFFull, 0xBFFFBFFD8002FFFFull, 0x4001C0018002FFFFull, 0xBFFEC0003FFFFFFFull,
      0xBFFE7FFFC002FFFFull, 0x7FFF4001BFFFFFFFull, 0xBFFE40023FFFFFFFull, 0x80007F02C001FFFFull,
      0x200180024001FFFFull, 0xBFFE7F00BFFFFFFFull, 0x3FFE20007F01FFFFull, 0xBFFF7FFE2000FFFFull,
      0x20007FFFBFFDFFFFull, 0x40011FFD3FFEFFFFull, 0x400040022000FFFFull, 0x2001BFFE7FFFFFFFull},
     "64AE8EA8 94646884 5F943D84 6B364485", 0x7E, 0x7D},
    {"4:2:2 rounds up", 31, k422, 2, {0x1FFE20021FFDFFFFull, 0xC001BFFF8000FFFFull}, "2BAE", 0x71, 0x82},
};

// The stored alpha of every alpha depth is floor(A16 / (65535 / (2^b - 1)))
// for every 16-bit A16.
TEST(PixelWriteKernel, AlphaReductionIsTheQuotientForEverySixteenBitValue) {
    // unit is 65535 / (2^bits - 1): 21845 for 2 bits, 4369 for 4 and 257 for 8.
    struct Depth {
        uint32_t bits, unit;
    };
    for (const Depth d : {Depth{2, 21845}, Depth{4, 4369}, Depth{8, 257}}) {
        // Mismatches are counted rather than checked one by one, so a wrong depth gives one
        // failure line, not up to 65536.
        uint32_t mismatches = 0;
        // Example: a = 0x80FF = 33023 at 8 bits must give 33023 / 257 = 128.
        for (uint32_t a = 0; a <= 0xFFFF; ++a) mismatches += ztg2d::pixel::alphaFrom16(a, d.bits) != a / d.unit;
        EXPECT_EQ(mismatches, 0u) << d.bits << "-bit alpha";
    }
    // One bit is checked at three points only: 0 gives 0, and both 1 and 65535 give 1.
    EXPECT_EQ(ztg2d::pixel::alphaFrom16(0, 1), 0u);
    EXPECT_EQ(ztg2d::pixel::alphaFrom16(1, 1), 1u);
    EXPECT_EQ(ztg2d::pixel::alphaFrom16(0xFFFF, 1), 1u);
}

TEST(PixelWriteKernel, ChromaIsTheRoundedBlockAverage) {
    for (const AverageCase& ac : kAverageCases) {
        SCOPED_TRACE(ac.what);
        // A 40-byte stride is used by every plane, including the chroma ones, which the chroma
        // offset below relies on.
        TestSurface img(ac.format, 8, 8, UniformPlanes{40, 0x5A});
        // Starts from all-zero colours so that slots past count hold 0.
        Colours16 k = uniform(0);
        for (int i = 0; i < ac.count; ++i) k.c[i].color = ac.colours[i];
        writeBlock(img.cd(), 4, 4, k, ac.writer, 0);
        std::string hex(ac.luma);
        hex.erase(std::remove(hex.begin(), hex.end(), ' '), hex.end());
        const auto luma = ztpixtest::fromHex(hex.c_str());
        // Block width, used to split the luma index into a row and a column.
        const uint32_t bw = kBlockW[ac.writer];
        for (size_t i = 0; i < luma.size(); ++i)
            EXPECT_EQ(int(img.at(0, static_cast<std::ptrdiff_t>((4 + i / bw) * 40 + 4 + i % bw))), int(luma[i])) << "pixel " << i;
        // The block's single chroma sample sits at (4 / bh, 4 / bw) in the chroma plane: byte 2 x
        // 40 + 2 = 82 for 4:2:0, 1 x 40 + 1 = 41 for 4:1:0 and 4 x 40 + 2 = 162 for 4:2:2.
        const std::ptrdiff_t chroma = (4 / kBlockH[ac.writer]) * 40 + 4 / bw;
        EXPECT_EQ(int(img.at(1, chroma)), int(ac.u));
        EXPECT_EQ(int(img.at(2, chroma)), int(ac.v));
    }
}

// ---------------------------------------------------------------------------
// Blending

struct BlendCase {
    // Names the case in the trace.
    const char* what;
    // The blend value passed to the kernel, cast to ztg2dBlend_enum.
    int blend;
    // The four global-alpha settings, passed to setGlobalAlpha in this order; mode 1 replaces the
    // pixel alpha with the value and mode 2 scales it, as the case names show.
    uint32_t dstMode, dstValue, srcMode, srcValue;
    uint64_t S, D, expected;
};

// Worked examples: SrcOver with source alpha 0 gives S + D, 0x1000 + 0x0100 = 0x1100 and alpha 0 +
// 0x0400. DstIn multiplies D by the source alpha, 0x8000 x 0x4000 / 65535 giving 0x2000. SrcIn
// with destination mode 2 and value 255 keeps D's alpha 0x4000, so 0x1234 becomes 0x1234 / 4 =
// 0x048D. The "Clear" case only confirms that Clear returns zero.
const BlendCase kBlendCases[] = {
    {"None", 16, 0, 0, 0, 0, 0x123456789ABC4000ull, 0xFFFFFFFFFFFFFFFFull, 0x123456789ABC4000ull},
    {"Clear", 0, 0, 0, 0, 0, 0x123456789ABC4000ull, 0xFFFFFFFFFFFFFFFFull, 0x0000000000000000ull},
    {"SrcOver opaque source", 19, 0, 0, 0, 0, 0x123456789ABCFFFFull, 0xFFFF80004000FFFFull, 0x123456789ABCFFFFull},
    {"SrcOver transparent source adds", 19, 0, 0, 0, 0, 0x1000200030000000ull, 0x0100020003000400ull,
     0x1100220033000400ull},
    {"SrcOver half alpha, not premultiplied, saturates", 19, 0, 0, 0, 0, 0x8000F00040008000ull, 0xFFFFF0000000FFFFull,
     0xFFFFFFFF4000FFFFull},
    {"Additive saturates", 17, 0, 0, 0, 0, 0xFFFF800000018000ull, 0x0001800000028000ull, 0xFFFFFFFF0003FFFFull},
    {"SrcIn global destination alpha 0", 32, 1, 0, 0, 0, 0x123456789ABCFFFFull, 0xFFFFFFFFFFFFFFFFull, 0},
    {"DstIn global source alpha 0", 2, 0, 0, 1, 0, 0x123456789ABCFFFFull, 0xFFFFFFFFFFFFFFFFull, 0},
    {"SrcIn scaled destination alpha 255", 32, 2, 255, 0, 0, 0x123456789ABCFFFFull, 0xFFFFFFFFFFFF4000ull,
     0x048D159E26AF4000ull},
    {"SrcIn scaled destination alpha 0", 32, 2, 0, 0, 0, 0x123456789ABCFFFFull, 0xFFFFFFFFFFFFFFFFull, 0},
    {"DstOver opaque destination", 49, 0, 0, 0, 0, 0x123456789ABC1111ull, 0x010120200303FFFFull, 0x010120200303FFFFull},
    {"DstOver transparent destination", 49, 0, 0, 0, 0, 0x123456789ABC1111ull, 0x0101202003030000ull,
     0x133576989DBF1111ull},
    {"selector 3: D x (1 - srcAlpha)", 3, 0, 0, 0, 0, 0x123456789ABC4000ull, 0x8000800080008000ull,
     0x5FFF5FFF5FFF5FFFull},
    {"DstIn with source alpha", 2, 0, 0, 0, 0, 0x123456789ABC4000ull, 0x8000800080008000ull, 0x2000200020002000ull},
    {"low selector 5 blends as None", 5, 0, 0, 0, 0, 0x123456789ABC4000ull, 0x8000800080008000ull,
     0x123456789ABC4000ull},
    {"low selector 15 blends as None", 47, 0, 0, 0, 0, 0x123456789ABC4000ull, 0x8000800080008000ull,
     0x123456789ABC4000ull},
    {"high selector 4 blends as None", 64, 0, 0, 0, 0, 0x123456789ABC4000ull, 0x8000800080008000ull,
     0x123456789ABC4000ull},
    {"source mode 3 counts as Off", 19, 0, 0, 3, 0, 0x123456789ABCFFFFull, 0x8000800080008000ull,
     0x123456789ABCFFFFull},
    {"destination mode 7 counts as Off", 32, 7, 0, 0, 0, 0x123456789ABC4000ull, 0x800080008000FFFFull,
     0x123456789ABC4000ull},
    {"global source alpha on overrides the pixel alpha", 19, 0, 0, 1, 255, 0x123456789ABC0000ull,
     0x8000800080008000ull, 0x123456789ABC0000ull},
    {"global source alpha scale", 19, 0, 0, 2, 128, 0x123456789ABCFFFFull, 0x8000800080008000ull,
     0x51F39637DA7BFFFFull},
    {"global value above 255 stays at or above 0", 19, 0, 0, 1, 510, 0x1000900080002000ull, 0x8000800080008000ull,
     0x0000100000000000ull},
};

// Runs the run-time blend once on the default stream, with whatever global alpha is set at that
// moment.
uint64_t blendOnDevice(uint64_t S, uint64_t D, int blend) {
    DeviceWord out;
    ztLaunch<BlendPixelKernel>(dim3(1), dim3(1), 0, nullptr, colour64(S), colour64(D),
                               static_cast<ztg2dBlend_enum>(blend), out.get());
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
    return out.value();
}

using BlendKernel = ztpixtest::GlobalAlphaReset;

TEST_F(BlendKernel, FactorTablesAndGlobalAlpha) {
    for (const BlendCase& bc : kBlendCases) {
        SCOPED_TRACE(bc.what);
        // Every case sets all four values before launching, so no case inherits the previous one's
        // global alpha.
        setGlobalAlpha(bc.dstMode, bc.dstValue, bc.srcMode, bc.srcValue);
        EXPECT_EQ(show(blendOnDevice(bc.S, bc.D, bc.blend)), show(bc.expected));
    }
}

// Every compiled blend, with the launch of its kernel.
struct CompiledBlend {
    // The blend value the compiled kernel was instantiated with, used to find the matching cases.
    int blend;
    // A template argument must be fixed at compile time, so each blend carries its own launcher
    // that the test loops can call at run time.
    void (*launch)(ztg2dColor64_st, ztg2dColor64_st, uint64_t*);
};
template <int B>
void launchCompiled(ztg2dColor64_st S, ztg2dColor64_st D, uint64_t* out) {
    ztLaunch<CompiledBlendKernel<B>>(dim3(1), dim3(1), 0, nullptr, S, D, out);
}
// The macro is expanded once for each blend listed by ZT_AXIS_BLENDS, pairing the enum value with
// its instantiated launcher. The trailing comma inside the macro is what separates the array
// elements.
#define ZT_TEST_COMPILED_BLEND(N) CompiledBlend{ztg2dBlend##N, &launchCompiled<ztg2dBlend##N>},
const CompiledBlend kCompiledBlends[] = {ZT_AXIS_BLENDS(ZT_TEST_COMPILED_BLEND)};
#undef ZT_TEST_COMPILED_BLEND

uint64_t compiledBlendOnDevice(const CompiledBlend& b, uint64_t S, uint64_t D) {
    DeviceWord out;
    // The launch goes to the default stream, which the synchronize below waits for.
    b.launch(colour64(S), colour64(D), out.get());
    EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
    return out.value();
}

// A compiled blend gives the run-time blend's bytes for its value, Additive
// apart (below).
TEST_F(BlendKernel, CompiledBlendsGiveTheRunTimeBytes) {
    // Counts the comparisons actually made.
    int compared = 0;
    for (const CompiledBlend& b : kCompiledBlends) {
        // Additive is left out because its compiled alpha differs from the run-time one; the next
        // test covers it.
        if (b.blend == ztg2dBlendAdditive) continue;
        for (const BlendCase& bc : kBlendCases) {
            // Only the cases whose blend value matches this compiled blend are compared.
            if (bc.blend != b.blend) continue;
            SCOPED_TRACE(bc.what);
            setGlobalAlpha(bc.dstMode, bc.dstValue, bc.srcMode, bc.srcValue);
            EXPECT_EQ(show(compiledBlendOnDevice(b, bc.S, bc.D)), show(bc.expected));
            ++compared;
        }
    }
    // Ensures that the blend list and the case table overlap in at least 16 comparisons, so a
    // renamed or missing blend cannot let the test pass with nothing compared.
    EXPECT_GE(compared, 16);
}

// Compiled Additive sums the colours as integers and takes its alpha from
// the alpha factors, (srcAlpha + dstAlpha) x 65535, so the global alpha
// reaches it; the run-time Additive is 1 x S + 1 x D on every channel.
TEST_F(BlendKernel, CompiledAdditiveTakesItsAlphaFromTheAlphaFactors) {
    struct Case {
        const char* what;
        uint32_t dstMode, dstValue, srcMode, srcValue;
        // runTime is the expected run-time blend result, compiled the expected compiled one.
        uint64_t S, D, runTime, compiled;
    } cases[] = {
        {"pixel alphas, saturating", 0, 0, 0, 0, 0xFFFF800000018000ull, 0x0001800000028000ull, 0xFFFFFFFF0003FFFFull,
         0xFFFFFFFF0003FFFFull},
        {"global alphas 0", 1, 0, 1, 0, 0x1000200030001000ull, 0x0100020003002000ull, 0x1100220033003000ull,
         0x1100220033000000ull},
        {"global source alpha 1", 0, 0, 1, 255, 0x1000200030001000ull, 0x0100020003002000ull, 0x1100220033003000ull,
         0x110022003300FFFFull},
    };
    // Looks Additive up in the compiled list instead of assuming its position.
    const CompiledBlend* additive = nullptr;
    for (const CompiledBlend& b : kCompiledBlends)
        if (b.blend == ztg2dBlendAdditive) additive = &b;
    // Stops the test if the list has no Additive, rather than dereferencing null below.
    ASSERT_NE(additive, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setGlobalAlpha(c.dstMode, c.dstValue, c.srcMode, c.srcValue);
        // The same S, D and global alpha are given to both blends, so any difference comes from
        // the compiled alpha factors.
        EXPECT_EQ(show(blendOnDevice(c.S, c.D, ztg2dBlendAdditive)), show(c.runTime));
        EXPECT_EQ(show(compiledBlendOnDevice(*additive, c.S, c.D)), show(c.compiled));
    }
}

// A kernel queued on a held stream before the global alpha changes blends
// with the values it finds when it runs.
TEST_F(BlendKernel, ReadsTheGlobalAlphaWhenItRuns) {
    ztStream_t stream = nullptr;
    // A stream of its own, so the gate can hold this work without blocking the default stream.
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    zttest::Gate gate;
    // The host function waits on the gate, so nothing queued after it on the stream starts until
    // release.
    ASSERT_EQ(ztLaunchHostFunc(stream, zttest::Gate::waitFn, &gate), ztSuccess);
    // Allocated before the launch so that the kernel has its output word.
    DeviceWord out;
    // SrcOver of an opaque source: S with the pixel's own alpha, S + D once
    // the source's global alpha is on with value 0.
    ztLaunch<BlendPixelKernel>(dim3(1), dim3(1), 0, stream, colour64(0x100020003000FFFFull),
                               colour64(0x0100020003000400ull), ztg2dBlendSrcOver, out.get());
    // Changed after the kernel is queued but before it can run, which is the order this test
    // exists to check.
    setGlobalAlpha(0, 0, 1, 0);
    // Unblocks the stream only once the new global alpha is set.
    gate.release();
    ASSERT_EQ(ztStreamSynchronize(stream), ztSuccess);
    // With the queue-time settings the opaque source would give S with alpha 0xFFFF. The value
    // read at run time is source alpha 0, so the result is S + D: 0x1000 + 0x0100 = 0x1100,
    // 0x2200, 0x3300, and 0xFFFF + 0x0400 saturating to 0xFFFF.
    EXPECT_EQ(show(out.value()), show(0x110022003300FFFFull));
    // Destroyed only after the synchronize, once the kernel and the host function have finished.
    ASSERT_EQ(ztStreamDestroy(stream), ztSuccess);
}

}  // namespace
