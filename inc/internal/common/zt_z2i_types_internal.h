// Internal types of libztpix: the internal format and tiling enumerations,
// the pixel-format and tiling descriptor records with their constant tables,
// the blit's affine matrix and the normalising blit's arguments.
#pragma once

#include <cstdint>

#include "zt_device.h"
#include "zt_z2i_types.h"

namespace ztg2d {

// Internal pixel format; same values as ztg2dFormat (names differ at 3, 11,
// 29 and 30).
enum qfc_format_t : int32_t {
    QFC_FORMAT_NONE = -1,
    QFC_FORMAT_RGBA8888 = 0,
    QFC_FORMAT_R5G5B5A1,
    QFC_FORMAT_RGBA4444,
    QFC_FORMAT_RGB565,
    QFC_FORMAT_BGRA8888,
    QFC_FORMAT_BGRX8888,
    QFC_FORMAT_B10G10R10A2,
    QFC_FORMAT_B5G5R5A1,
    QFC_FORMAT_B5G5R5X1,
    QFC_FORMAT_BGRA4444,
    QFC_FORMAT_BGRX4444,
    QFC_FORMAT_BGR565,
    QFC_FORMAT_ABGR8888,
    QFC_FORMAT_A1B5G5R5,
    QFC_FORMAT_ABGR4444,
    QFC_FORMAT_ARGB8888,
    QFC_FORMAT_A1R5G5B5,
    QFC_FORMAT_ARGB4444,
    QFC_FORMAT_RGB888,
    QFC_FORMAT_BGR888,
    QFC_FORMAT_BGR888_PLANAR,
    QFC_FORMAT_RGB888_PLANAR,
    QFC_FORMAT_RGBP10,
    QFC_FORMAT_RGBP12,
    QFC_FORMAT_YUV444P,
    QFC_FORMAT_YUV411P,
    QFC_FORMAT_YUV410P,
    QFC_FORMAT_YUV410VP,
    QFC_FORMAT_YUV400,
    QFC_FORMAT_YUV440P,
    QFC_FORMAT_YUV440VP,
    QFC_FORMAT_YU16,
    QFC_FORMAT_YV16,
    QFC_FORMAT_YUYV,
    QFC_FORMAT_UYVY,
    QFC_FORMAT_YV12,
    QFC_FORMAT_I420,
    QFC_FORMAT_NV12,
    QFC_FORMAT_NV21,
    QFC_FORMAT_NV16,
    QFC_FORMAT_NV61,
    QFC_FORMAT_P010_MSB,
    QFC_FORMAT_P010_LSB,
    QFC_FORMAT_I010,
    QFC_FORMAT_YUV444P10,
    QFC_FORMAT_YUV422P10,
    QFC_FORMAT_YUV444P12,
    QFC_FORMAT_NV12P12,
    QFC_FORMAT_YUV420P12,
    QFC_FORMAT_YUV422P12,
    QFC_FORMAT_GRAY8,
    QFC_FORMAT_GRAY10,
    QFC_FORMAT_NB = 52,
};
static_assert(QFC_FORMAT_GRAY10 == 51, "internal formats must match the public values");

// Internal tiling: the public value minus one.
enum qfc_tiling_t : int32_t {
    QFC_TILED_NONE = -1,
    QFC_TILED_LINEAR = 0,
    QFC_TILED = 1,
    QFC_TILED_NB = 2,
};

// Public to internal: formats by value, tilings by meaning (value minus one,
// computed without signed overflow).
constexpr qfc_format_t toQfcFormat(ztg2dFormat format) { return static_cast<qfc_format_t>(format); }
constexpr qfc_tiling_t toQfcTiling(ztg2dTiling tiling) {
    return static_cast<qfc_tiling_t>(static_cast<int32_t>(static_cast<uint32_t>(tiling) - 1u));
}

// One component of a pixel format.
struct ComponentDescriptor {
    uint8_t plane;  // plane holding the component
    uint8_t step;   // bytes between horizontally adjacent samples; 0 when absent
    uint8_t depth;  // significant bits
};

// Flag bits of PixFmtDescriptor::flags.
constexpr uint64_t PIX_FMT_FLAG_BITSTREAM = 1;  // step counts bits, not bytes
constexpr uint64_t PIX_FMT_FLAG_PLANAR = 2;
constexpr uint64_t PIX_FMT_FLAG_RGB = 4;

// One pixel format: where its components lie and how its chroma is
// subsampled: the source of the buffer layout arithmetic. The device pixel
// model's table (pixel::table::kFormats) must agree with it on every property
// both hold; common/zt_z2i_format_check.h compares them at compile time.
struct PixFmtDescriptor {
    const char* name;
    uint8_t nb_components;
    uint8_t log2_chroma_w;
    uint8_t log2_chroma_h;
    uint64_t flags;
    ComponentDescriptor comp[4];
    uint8_t planes_nb;
};

struct TiledDescriptor {
    const char* name;
    uint64_t flags;
};

// Hardware alignment of one format; an alignment of 0 counts as 1.
struct HWPixFmtDescriptor {
    const char* name;
    uint64_t hw_flags;
    uint32_t align_w;
    uint32_t align_h;
    int32_t hw_fmt;
    const PixFmtDescriptor* sw_pix_fmt_desc;
};

// Hardware alignment of one tiling; an alignment of 0 counts as 1.
struct HWTiledDescriptor {
    const char* name;
    uint64_t hw_flags;
    uint32_t align_w;
    uint32_t align_h;
    int32_t hw_tiled;
    const TiledDescriptor* sw_tiled_desc;
};

// The pair of hardware lookups every alignment query calls through.
struct HWImgUtil {
    const HWTiledDescriptor* (*get_hw_tiled_desc)(qfc_tiling_t tiled);
    const HWPixFmtDescriptor* (*get_hw_pix_fmt_desc)(qfc_format_t fmt);
};

// 2 x 3 matrix: x' = (m00 x + m01 y) + m02, y' = (m10 x + m11 y) + m12.
struct AffineMatrix {
    float mat[2][3];
};

// Per-channel mean and reciprocal standard deviation of the normalising blit.
struct normalize_arg {
    float mean[4];
    float reciprocal_std[4];
};

#define ZT_Z2I_TABLE __attribute__((visibility("hidden"))) inline constexpr

// Indexed by qfc_format_t. Columns: name, components, log2 chroma w / h,
// flags, components as {plane, step, depth}, planes.
ZT_Z2I_TABLE PixFmtDescriptor pix_fmt_descriptors[QFC_FORMAT_NB] = {
    {"rgba", 4, 0, 0, 4, {{0, 4, 8}, {0, 4, 8}, {0, 4, 8}, {0, 4, 8}}, 1},
    {"rgba5551", 4, 0, 0, 4, {{0, 2, 5}, {0, 2, 5}, {0, 2, 5}, {0, 2, 1}}, 1},
    {"rgba4444", 4, 0, 0, 4, {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}, {0, 2, 4}}, 1},
    {"rgb565", 3, 0, 0, 4, {{0, 2, 5}, {0, 2, 6}, {0, 2, 5}, {0, 0, 0}}, 1},
    {"bgra8888", 4, 0, 0, 4, {{0, 4, 8}, {0, 4, 8}, {0, 4, 8}, {0, 4, 8}}, 1},
    {"bgrx8888", 3, 0, 0, 4, {{0, 4, 8}, {0, 4, 8}, {0, 4, 8}, {0, 0, 0}}, 1},
    {"b10g10r10a2", 4, 0, 0, 4, {{0, 4, 10}, {0, 4, 10}, {0, 4, 10}, {0, 4, 2}}, 1},
    {"bgra5551", 4, 0, 0, 4, {{0, 2, 5}, {0, 2, 5}, {0, 2, 5}, {0, 2, 1}}, 1},
    {"bgrx5551", 3, 0, 0, 4, {{0, 2, 5}, {0, 2, 5}, {0, 2, 5}, {0, 0, 0}}, 1},
    {"bgra4444", 4, 0, 0, 4, {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}, {0, 2, 4}}, 1},
    {"bgrx4444", 3, 0, 0, 4, {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}, {0, 0, 0}}, 1},
    {"bgr565", 3, 0, 0, 4, {{0, 2, 5}, {0, 2, 6}, {0, 2, 5}, {0, 0, 0}}, 1},
    {"abgr8888", 4, 0, 0, 4, {{0, 4, 8}, {0, 4, 8}, {0, 4, 8}, {0, 4, 8}}, 1},
    {"abgr1555", 4, 0, 0, 4, {{0, 2, 5}, {0, 2, 5}, {0, 2, 5}, {0, 2, 1}}, 1},
    {"abgr4444", 4, 0, 0, 4, {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}, {0, 2, 4}}, 1},
    {"argb8888", 4, 0, 0, 4, {{0, 4, 8}, {0, 4, 8}, {0, 4, 8}, {0, 4, 8}}, 1},
    {"argb1555", 4, 0, 0, 4, {{0, 2, 5}, {0, 2, 5}, {0, 2, 5}, {0, 2, 1}}, 1},
    {"argb4444", 4, 0, 0, 4, {{0, 2, 4}, {0, 2, 4}, {0, 2, 4}, {0, 2, 4}}, 1},
    {"rgb888", 3, 0, 0, 4, {{0, 3, 8}, {0, 3, 8}, {0, 3, 8}, {0, 0, 0}}, 1},
    {"bgr888", 3, 0, 0, 4, {{0, 3, 8}, {0, 3, 8}, {0, 3, 8}, {0, 0, 0}}, 1},
    {"bgr888p", 3, 0, 0, 6, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"rgb888p", 3, 0, 0, 6, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"rgbp10", 3, 0, 0, 6, {{0, 2, 10}, {1, 2, 10}, {2, 2, 10}, {0, 0, 0}}, 3},
    {"rgbp12", 3, 0, 0, 6, {{0, 2, 12}, {1, 2, 12}, {2, 2, 12}, {0, 0, 0}}, 3},
    {"yuv444p", 3, 0, 0, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"yuv411p", 3, 2, 0, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"yuv410p", 3, 2, 2, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"yuv410vp", 3, 2, 2, 2, {{0, 1, 8}, {2, 1, 8}, {1, 1, 8}, {0, 0, 0}}, 3},
    {"yuv400", 1, 0, 0, 2, {{0, 1, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
    {"440p", 3, 0, 1, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"440vp", 3, 0, 1, 2, {{0, 1, 8}, {2, 1, 8}, {1, 1, 8}, {0, 0, 0}}, 3},
    {"yu16", 3, 1, 0, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"yv16", 3, 1, 0, 2, {{0, 1, 8}, {2, 1, 8}, {1, 1, 8}, {0, 0, 0}}, 3},
    {"yuyv422", 3, 1, 0, 0, {{0, 2, 8}, {0, 4, 8}, {0, 4, 8}, {0, 0, 0}}, 1},
    {"uyuv422", 3, 1, 0, 0, {{0, 2, 8}, {0, 4, 8}, {0, 4, 8}, {0, 0, 0}}, 1},
    {"YV12", 3, 1, 1, 2, {{0, 1, 8}, {2, 1, 8}, {1, 1, 8}, {0, 0, 0}}, 3},
    {"yuv420p", 3, 1, 1, 2, {{0, 1, 8}, {1, 1, 8}, {2, 1, 8}, {0, 0, 0}}, 3},
    {"nv12", 3, 1, 1, 2, {{0, 1, 8}, {1, 2, 8}, {1, 2, 8}, {0, 0, 0}}, 2},
    {"nv21", 3, 1, 1, 2, {{0, 1, 8}, {1, 2, 8}, {1, 2, 8}, {0, 0, 0}}, 2},
    {"nv16", 3, 1, 0, 2, {{0, 1, 8}, {1, 2, 8}, {1, 2, 8}, {0, 0, 0}}, 2},
    {"nv61", 3, 1, 0, 2, {{0, 1, 8}, {1, 2, 8}, {1, 2, 8}, {0, 0, 0}}, 2},
    {"p010msb", 3, 1, 1, 2, {{0, 2, 10}, {1, 4, 10}, {1, 4, 10}, {0, 0, 0}}, 2},
    {"p010lsb", 3, 1, 1, 2, {{0, 2, 10}, {1, 4, 10}, {1, 4, 10}, {0, 0, 0}}, 2},
    {"i010", 3, 1, 1, 2, {{0, 2, 10}, {1, 2, 10}, {2, 2, 10}, {0, 0, 0}}, 3},
    {"444p10", 3, 0, 0, 2, {{0, 2, 10}, {1, 2, 10}, {2, 2, 10}, {0, 0, 0}}, 3},
    {"422p10", 3, 1, 0, 2, {{0, 2, 10}, {1, 2, 10}, {2, 2, 10}, {0, 0, 0}}, 3},
    {"444p12", 3, 0, 0, 2, {{0, 2, 12}, {1, 2, 12}, {2, 2, 12}, {0, 0, 0}}, 3},
    {"nv12p12", 3, 1, 1, 2, {{0, 2, 12}, {1, 4, 12}, {1, 4, 12}, {0, 0, 0}}, 2},
    {"420p12", 3, 1, 1, 2, {{0, 2, 12}, {1, 2, 12}, {2, 2, 12}, {0, 0, 0}}, 3},
    {"422p12", 3, 1, 0, 2, {{0, 2, 12}, {1, 2, 12}, {2, 2, 12}, {0, 0, 0}}, 3},
    {"gray8", 1, 0, 0, 2, {{0, 1, 8}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
    {"gray10", 1, 0, 0, 2, {{0, 2, 10}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 1},
};

// Indexed by qfc_tiling_t.
ZT_Z2I_TABLE TiledDescriptor tiled_descriptors[QFC_TILED_NB] = {
    {"linear", 0},
    {"tiled", 0},
};

ZT_Z2I_TABLE HWTiledDescriptor z2i_tiled_descriptors[QFC_TILED_NB] = {
    {"linear", 1, 1, 1, 1, &tiled_descriptors[QFC_TILED_LINEAR]},
    {"tiled", 1, 4, 4, 2, &tiled_descriptors[QFC_TILED]},
};

// A hardware row of format f: named and linked like the software row f.
constexpr HWPixFmtDescriptor hwRow(int f, uint64_t hw_flags, uint32_t align_w, uint32_t align_h, int32_t hw_fmt) {
    return {pix_fmt_descriptors[f].name, hw_flags, align_w, align_h, hw_fmt, &pix_fmt_descriptors[f]};
}

// Indexed by qfc_format_t; formats without hardware alignment have an
// all-zero row.
ZT_Z2I_TABLE HWPixFmtDescriptor z2i_pix_fmt_descriptors[QFC_FORMAT_NB] = {
    hwRow(0, 0x1FC, 1, 1, 0),
    hwRow(1, 0x1FC, 1, 1, 1),
    hwRow(2, 0x1FC, 1, 1, 2),
    hwRow(3, 0x1FC, 1, 1, 3),
    hwRow(4, 0x1FC, 1, 1, 4),
    hwRow(5, 0x1FC, 1, 1, 5),
    hwRow(6, 0x1FC, 1, 1, 6),
    hwRow(7, 0x1FC, 1, 1, 7),
    hwRow(8, 0x1FC, 1, 1, 8),
    hwRow(9, 0x1FC, 1, 1, 9),
    hwRow(10, 0x1FC, 1, 1, 10),
    hwRow(11, 0x1FC, 1, 1, 11),
    hwRow(12, 0x1FC, 1, 1, 12),
    hwRow(13, 0x1FC, 1, 1, 13),
    hwRow(14, 0x1FC, 1, 1, 14),
    hwRow(15, 0x1FC, 1, 1, 15),
    hwRow(16, 0x1FC, 1, 1, 16),
    hwRow(17, 0x1FC, 1, 1, 17),
    {},  // 18 RGB888
    {},  // 19 BGR888
    hwRow(20, 0x16, 32, 1, 268),
    {},  // 21 RGB888_PLANAR
    {},  // 22 RGBP10
    {},  // 23 RGBP12
    {},  // 24 YUV444P
    {},  // 25 YUV411P
    {},  // 26 YUV410P
    {},  // 27 YUV410VP
    {},  // 28 YUV400
    {},  // 29 YUV440P
    {},  // 30 YUV440VP
    {},  // 31 YU16
    {},  // 32 YV16
    hwRow(33, 0x1F8, 4, 1, 256),
    hwRow(34, 0x1F8, 4, 1, 257),
    hwRow(35, 0xBA, 128, 2, 258),
    hwRow(36, 0xBA, 128, 2, 259),
    hwRow(37, 0xBA, 64, 2, 260),
    hwRow(38, 0xBA, 64, 2, 261),
    hwRow(39, 0xBA, 64, 1, 262),
    hwRow(40, 0xBA, 64, 1, 263),
    hwRow(41, 0xBA, 128, 2, 264),
    hwRow(42, 0xBA, 128, 2, 265),
    hwRow(43, 0x3A, 128, 2, 266),
    {},  // 44 YUV444P10
    {},  // 45 YUV422P10
    {},  // 46 YUV444P12
    {},  // 47 NV12P12
    {},  // 48 YUV420P12
    {},  // 49 YUV422P12
    {},  // 50 GRAY8
    {},  // 51 GRAY10
};

#undef ZT_Z2I_TABLE

namespace imgutils {

// The software descriptor of fmt, or null outside 0..51.
inline const PixFmtDescriptor* get_pix_fmt_desc(qfc_format_t fmt) {
    return static_cast<uint32_t>(fmt) < static_cast<uint32_t>(QFC_FORMAT_NB) ? &pix_fmt_descriptors[fmt] : nullptr;
}

// The hardware lookups every alignment query calls through (writable).
extern HWImgUtil HWG2DImgUtil;

}  // namespace imgutils
}  // namespace ztg2d

// The global alpha modes and values read by every blending kernel (device
// variable, zero at load).
extern __device__ ztg2dSurfSetAlphaParamDesc_st BlendGlobalAlpha;

// Exported record-list anchor: a pointer to a type that is never defined,
// zero at load and never read.
template <class T>
struct ztg2dRecordList;
extern ztg2dRecordList<int>* ztg2dRecordInit;
