// Image layout arithmetic: line sizes, plane offsets, buffer sizes and the
// hardware alignment of formats and tilings, all derived from the descriptor
// tables. Offsets and sizes are computed in 64 bits; a value that does not
// fit its 32-bit result is a layout failure, never a wrapped number.
#include "host/zt_z2i_functions_internal.h"

#include <climits>
#include <cstring>

#include "host/zt_z2i_log.h"

namespace ztg2d {
namespace imgutils {

namespace {

// A line of this many bytes or more is refused by image_check_size, which keeps s + 1024 there
// within int; image_fill_pointers also caps the luma plane, linesizes[0] * height, at this value.
constexpr int64_t kMaxLineBytes = 2147482623;  // INT_MAX - 1024
// That is 2^30 pixels, for example 32768 x 32768; image_fill_arrays and image_get_buffer_size pass
// it to image_check_size as the pixel cap.
constexpr int64_t kMaxLibraryPixels = 1073741824;

#define ZT_Z2I_ERR(...) ZT_Z2I_LOG(ztlog::ztLevel_enum::err, __VA_ARGS__)

// Comparing as unsigned makes a negative enum value also count as out of the table.
bool formatOutOfTable(qfc_format_t fmt) {
    return static_cast<uint32_t>(fmt) >= static_cast<uint32_t>(QFC_FORMAT_NB);
}

// A plane exists when some component of the format names it.
bool planeExists(const PixFmtDescriptor* desc, int plane) {
    for (const ComponentDescriptor& c : desc->comp)
        if (c.plane == plane) return true;
    return false;
}

// Rows of planes 1 and 2: the height divided by the chroma block height,
// rounded up.
int64_t chromaHeight(const PixFmtDescriptor* desc, int64_t height) {
    // Rounds up, so an odd number of rows keeps its last chroma row: with log2_chroma_h 1, a
    // height of 5 gives (5 + 1) >> 1 = 3 rows.
    return (height + (int64_t{1} << desc->log2_chroma_h) - 1) >> desc->log2_chroma_h;
}

// The four line sizes of pix_fmt at this width; visible only here.
ztError_t image_fill_linesizes(int linesizes[4], qfc_format_t pix_fmt, int width, int force_step_value) {
    // Checked before get_pix_fmt_desc, since the descriptor is used below without a null test.
    if (formatOutOfTable(pix_fmt)) {
        ZT_Z2I_ERR("unsupport format:%d, get pix desc is null!", static_cast<int>(pix_fmt));
        return ztErrorInvalidValue;
    }
    const PixFmtDescriptor* desc = get_pix_fmt_desc(pix_fmt);
    int steps[4];
    int comps[4];
    // Cleared first, so a negative width leaves all four at 0; a plane whose line size fails
    // leaves earlier planes already written.
    std::memset(linesizes, 0, 4 * sizeof(int));
    image_fill_max_pixsteps(steps, comps, desc, force_step_value);
    if (width < 0) {
        ZT_Z2I_ERR("image get linesize fail, status:%d\n", 1);
        return ztErrorInvalidValue;
    }
    for (int i = 0; i < 4; ++i) {
        int64_t linesize = 0;
        if (get_linesize(width, i, steps[i], comps[i], desc, &linesize) != ztSuccess) {
            ZT_Z2I_ERR("image get linesize fail, status:%d\n", 1);
            return ztErrorInvalidValue;
        }
        // get_linesize caps the product at INT_MAX and a bitstream format only shrinks it, so this
        // narrowing keeps the value.
        linesizes[i] = static_cast<int>(linesize);
    }
    return ztSuccess;
}

// Rounds each line size up to the next multiple of align (at least 1); a
// line size beyond INT_MAX fails.
ztError_t alignLinesizes(int linesizes[4], int align) {
    // An alignment of 0 or less acts as 1 and leaves the sizes unchanged.
    const int64_t a = align < 1 ? 1 : align;
    for (int i = 0; i < 4; ++i) {
        // For example 1921 with align 64 gives (1921 + 63) / 64 * 64 = 1984; sums are in 64 bits,
        // so a size near INT_MAX cannot wrap before the test.
        const int64_t rounded = (linesizes[i] + a - 1) / a * a;
        if (rounded > INT_MAX) {
            ZT_Z2I_ERR("image get linesize fail, status:%d\n", 1);
            return ztErrorInvalidValue;
        }
        linesizes[i] = static_cast<int>(rounded);
    }
    return ztSuccess;
}

// The offset is added as an integer, so a null base, as image_get_buffer_size passes, yields plain
// offsets instead of arithmetic on a null pointer.
uint8_t* advance(uint8_t* p, int64_t bytes) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}

// The hardware rows, found through HWG2DImgUtil at every call; an absent
// lookup or row gives no alignment requirement.
const HWPixFmtDescriptor* hwFormatRow(qfc_format_t format) {
    // The member is read on each call, so a lookup replaced in HWG2DImgUtil takes effect at once;
    // a null member gives a null row.
    const auto lookup = HWG2DImgUtil.get_hw_pix_fmt_desc;
    return lookup ? lookup(format) : nullptr;
}
const HWTiledDescriptor* hwTiledRow(qfc_tiling_t tiled) {
    const auto lookup = HWG2DImgUtil.get_hw_tiled_desc;
    return lookup ? lookup(tiled) : nullptr;
}

enum class Axis { width, height };

template <typename Row>
uint32_t rowAlign(const Row* row, Axis axis) {
    // A missing row or a zero field becomes 1, so no caller ever receives an alignment of 0 to
    // round or divide by.
    if (row == nullptr) return 1;
    const uint32_t a = axis == Axis::width ? row->align_w : row->align_h;
    return a == 0 ? 1 : a;
}

bool formatRangeFails(qfc_format_t format) { return format >= QFC_FORMAT_NB; }
bool tilingRangeFails(qfc_tiling_t tiled) { return tiled >= QFC_TILED_NB; }

// Fails only on a null output or a format beyond the table; an absent hardware lookup still
// succeeds with 1.
ztError_t formatAlign(qfc_format_t format, uint32_t* out, Axis axis) {
    if (out == nullptr || formatRangeFails(format)) return ztErrorInvalidValue;
    *out = rowAlign(hwFormatRow(format), axis);
    return ztSuccess;
}

ztError_t tiledAlign(qfc_tiling_t tiled, uint32_t* out, Axis axis) {
    if (out == nullptr || tilingRangeFails(tiled)) return ztErrorInvalidValue;
    *out = rowAlign(hwTiledRow(tiled), axis);
    return ztSuccess;
}

// The larger of the format's and the tiling's alignment, format looked up first.
ztError_t combinedAlign(qfc_format_t format, qfc_tiling_t tiled, uint32_t* out, Axis axis) {
    // For example a format alignment of 16 and a tiling alignment of 64 give 64; either missing
    // row counts as 1.
    if (out == nullptr || formatRangeFails(format) || tilingRangeFails(tiled)) return ztErrorInvalidValue;
    const uint32_t f = rowAlign(hwFormatRow(format), axis);
    const uint32_t t = rowAlign(hwTiledRow(tiled), axis);
    *out = f > t ? f : t;
    return ztSuccess;
}

// The hardware lookups installed in HWG2DImgUtil; visible only here.
const HWTiledDescriptor* get_z2i_tiled_desc(qfc_tiling_t tiled) {
    // The index is bounds-checked as unsigned before the table is read; a value past the end gives
    // null.
    return static_cast<uint32_t>(tiled) < static_cast<uint32_t>(QFC_TILED_NB) ? &z2i_tiled_descriptors[tiled]
                                                                                : nullptr;
}

const HWPixFmtDescriptor* get_z2i_pix_fmt_desc(qfc_format_t fmt) {
    return formatOutOfTable(fmt) ? nullptr : &z2i_pix_fmt_descriptors[fmt];
}

}  // namespace

// Aggregate initialisation follows HWImgUtil's member order: the tiling lookup first, then the
// format lookup.
HWImgUtil HWG2DImgUtil = {get_z2i_tiled_desc, get_z2i_pix_fmt_desc};

// For each plane, records the largest step of the components stored in it and the index of that
// component; the component array may be null.
void image_fill_max_pixsteps(int max_pixsteps[4], int max_pixstep_comps[4], const PixFmtDescriptor* pixdesc,
                             int force_step_value) {
    std::memset(max_pixsteps, 0, 4 * sizeof(int));
    if (max_pixstep_comps) std::memset(max_pixstep_comps, 0, 4 * sizeof(int));
    for (int i = 0; i < 4; ++i) {
        const ComponentDescriptor& comp = pixdesc->comp[i];
        // Strictly greater, so on a tie the lower component index stays, and a zero-step component
        // never registers. When forced, the stored step is 4 and later components are compared
        // against 4.
        if (comp.step > max_pixsteps[comp.plane]) {
            max_pixsteps[comp.plane] = force_step_value ? 4 : comp.step;
            if (max_pixstep_comps) max_pixstep_comps[comp.plane] = i;
        }
    }
}

ztError_t get_linesize(int width, int plane, int max_step, int max_step_comp, const PixFmtDescriptor* desc,
                       int64_t* stride) {
    (void)plane;
    // Only components 1 and 2 use the chroma width; a plane whose widest component is 0 or 3 keeps
    // the full width.
    const int shift = (max_step_comp == 1 || max_step_comp == 2) ? desc->log2_chroma_w : 0;
    // Rounded up: width 1919 with log2_chroma_w 1 gives (1919 + 1) >> 1 = 960 samples.
    const int64_t shifted_w = (int64_t{width} + (int64_t{1} << shift) - 1) >> shift;
    // Refuses a product above INT_MAX; a zero width skips the division and yields a line size of
    // 0.
    if (shifted_w != 0 && INT_MAX / shifted_w < max_step) return ztErrorInvalidValue;
    int64_t linesize = int64_t{max_step} * shifted_w;
    // Here the step counts bits, so the line rounds up to whole bytes: 10 one-bit samples give (10
    // + 7) >> 3 = 2.
    if (desc->flags & PIX_FMT_FLAG_BITSTREAM) linesize = (linesize + 7) >> 3;
    *stride = linesize;
    return ztSuccess;
}

ztError_t image_get_linesize(qfc_format_t pix_fmt, int width, int plane, int64_t* stride) {
    if (formatOutOfTable(pix_fmt) || stride == nullptr) return ztErrorInvalidValue;
    const PixFmtDescriptor* desc = get_pix_fmt_desc(pix_fmt);
    int steps[4];
    int comps[4];
    image_fill_max_pixsteps(steps, comps, desc, 0);
    // Width and plane are checked before steps[plane] is indexed; plane must be 0 to 3.
    if (width < 0 || plane < 0 || plane > 3) return ztErrorInvalidValue;
    return get_linesize(width, plane, steps[plane], comps[plane], desc, stride);
}

// Planes 1 and 2 take the rounded-up chroma height; planes 0 and 3 keep the full height.
int64_t PlaneRows(const PixFmtDescriptor* desc, int plane, int64_t height) {
    return plane == 1 || plane == 2 ? chromaHeight(desc, height) : height;
}

ztError_t image_check_size(uint32_t w, uint32_t h, int64_t max_pixels, qfc_format_t pix_fmt) {
    int64_t stride = -1;
    (void)image_get_linesize(pix_fmt, static_cast<int>(w), 0, &stride);
    const int64_t s = stride > 0 ? stride : 8 * int64_t{w};
    // The signed casts refuse 0 and any size of 2^31 or more; the bound allows 1024 extra bytes
    // per line and 128 extra rows while staying under INT_MAX.
    if (static_cast<int32_t>(w) <= 0 || static_cast<int32_t>(h) <= 0 || s >= kMaxLineBytes ||
        static_cast<uint64_t>(s + 1024) * (uint64_t{h} + 128) >= static_cast<uint64_t>(INT_MAX)) {
        ZT_Z2I_ERR("picture size %ux%u is invalid\n", w, h);
        return ztErrorInvalidValue;
    }
    // INT64_MAX means no pixel cap; otherwise the product, taken in 64 bits, must not exceed
    // max_pixels.
    if (max_pixels == INT64_MAX || int64_t{w} * int64_t{h} <= max_pixels) return ztSuccess;
    ZT_Z2I_ERR("picture size %ux%u exceeds specified max pixel count\n", w, h);
    return ztErrorInvalidValue;
}

ztError_t image_fill_pointers_multi(uint32_t data[4], qfc_format_t pix_fmt, int height, int linesizes[4],
                                    const PixFmtDescriptor* desc) {
    (void)pix_fmt;
    // Zeroed first, and the offsets are only copied after all pass the range test, so a failure
    // leaves all four at 0.
    std::memset(data, 0, 4 * sizeof(uint32_t));
    if (desc == nullptr || height < 0) return ztErrorInvalidValue;
    const int64_t chroma_h = chromaHeight(desc, height);
    int64_t offsets[4] = {0, 0, 0, 0};
    const int64_t size0 = int64_t{linesizes[0]} * height;
    // Nested: plane 2 is placed only when plane 1 exists, and plane 3 only when plane 2 does.
    if (planeExists(desc, 1)) {
        offsets[1] = size0;
        if (planeExists(desc, 2)) {
            // Each plane starts after the previous one; plane 2 also spans chroma_h rows. With
            // line sizes 1920, 960, 960, height 1080 and log2_chroma_h 1, the offsets are 0,
            // 2073600 and 2073600 + 540 * 960 = 2592000.
            offsets[2] = size0 + chroma_h * linesizes[1];
            if (planeExists(desc, 3)) offsets[3] = offsets[2] + chroma_h * linesizes[2];
        }
    }
    for (int64_t offset : offsets)
        if (offset < 0 || offset > int64_t{UINT32_MAX}) return ztErrorInvalidValue;
    for (int i = 0; i < 4; ++i) data[i] = static_cast<uint32_t>(offsets[i]);
    return ztSuccess;
}

ztError_t image_fill_pointers(uint8_t* data[4], qfc_format_t pix_fmt, int height, uint8_t* ptr,
                              const int linesizes[4], uint32_t* ret_size) {
    if (formatOutOfTable(pix_fmt)) {
        ZT_Z2I_ERR("Unsupport format:%d, get pix desc is null!", static_cast<int>(pix_fmt));
        return ztErrorInvalidValue;
    }
    const PixFmtDescriptor* desc = get_pix_fmt_desc(pix_fmt);
    data[0] = ptr;
    data[1] = data[2] = data[3] = nullptr;
    // The height is positive for every caller that validated the size; a
    // height of 0 or less has no layout (and must not divide).
    if (height <= 0 || linesizes[0] > kMaxLineBytes / height) return ztErrorInvalidValue;
    // The check above caps this at kMaxLineBytes, so the running total starts within int.
    int64_t total = int64_t{linesizes[0]} * height;
    int64_t previous = total;
    const int64_t chroma_h = chromaHeight(desc, height);
    // Stops at the first missing plane, leaving its pointer and all later ones null.
    for (int plane = 1; plane < 4 && planeExists(desc, plane); ++plane) {
        // Each plane begins right after the previous plane's bytes, held in `previous`.
        data[plane] = advance(data[plane - 1], previous);
        // Plane 3 spans the full height, planes 1 and 2 the chroma height.
        const int64_t rows = plane == 3 ? int64_t{height} : chroma_h;
        // Both guards run before each addition, so the total never passes INT_MAX and the uint32_t
        // result below holds it.
        if (linesizes[plane] > INT_MAX / rows) return ztErrorInvalidValue;
        const int64_t size = int64_t{linesizes[plane]} * rows;
        if (total > INT_MAX - size) return ztErrorInvalidValue;
        total += size;
        previous = size;
    }
    if (ret_size) *ret_size = static_cast<uint32_t>(total);
    return ztSuccess;
}

ztError_t image_fill_arrays(uint8_t* dst_data[4], int dst_linesize[4], const uint8_t* src, qfc_format_t pix_fmt,
                            int width, int height, int align) {
    // The size check uses QFC_FORMAT_NONE rather than pix_fmt, so its stride bound comes from that
    // format's lookup or from the 8-bytes-per-pixel fallback.
    if (formatOutOfTable(pix_fmt) ||
        image_check_size(static_cast<uint32_t>(width), static_cast<uint32_t>(height), kMaxLibraryPixels,
                         QFC_FORMAT_NONE) != ztSuccess)
        return ztErrorInvalidValue;
    ztError_t status = image_fill_linesizes(dst_linesize, pix_fmt, width, 0);
    if (status != ztSuccess) return status;
    status = alignLinesizes(dst_linesize, align);
    if (status != ztSuccess) return status;
    // Only pointers into src are formed; the buffer itself is not written here.
    if (image_fill_pointers(dst_data, pix_fmt, height, const_cast<uint8_t*>(src), dst_linesize, nullptr) !=
        ztSuccess) {
        ZT_Z2I_ERR("image fill pointers fail,ret:%d\n", 1);
        return ztErrorInvalidValue;
    }
    return ztSuccess;
}

// Gives the bytes of all planes at aligned line sizes: a one-plane format of step 4, width 100,
// height 10, align 32 gives 400 rounded to 416, times 10 = 4160.
ztError_t image_get_buffer_size(qfc_format_t pix_fmt, int width, int height, uint32_t* size, int align) {
    if (formatOutOfTable(pix_fmt)) {
        ZT_Z2I_ERR("unsupport format:%d, get pix desc is null!\n", static_cast<int>(pix_fmt));
        return ztErrorInvalidValue;
    }
    if (size == nullptr) {
        ZT_Z2I_ERR("size ptr is null, get buffer size fail\n");
        return ztErrorInvalidValue;
    }
    const ztError_t check = image_check_size(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                             kMaxLibraryPixels, QFC_FORMAT_NONE);
    if (check != ztSuccess) {
        ZT_Z2I_ERR("image check size fail, ret:%d\n", static_cast<int>(check));
        return ztErrorInvalidValue;
    }
    int linesizes[4];
    ztError_t status = image_fill_linesizes(linesizes, pix_fmt, width, 0);
    if (status != ztSuccess) return status;
    status = alignLinesizes(linesizes, align);
    if (status != ztSuccess) return status;
    uint8_t* data[4];
    // A null base makes the filled pointers plain offsets; they are discarded and only the size is
    // kept.
    if (image_fill_pointers(data, pix_fmt, height, nullptr, linesizes, size) != ztSuccess) {
        ZT_Z2I_ERR("image fill pointers fail,ret:%d\n", 1);
        return ztErrorInvalidValue;
    }
    return ztSuccess;
}

ztError_t image_fmt_size_check(int width, int heigth, uint8_t w, uint8_t h) {
    // The width must be a whole number of chroma blocks: with w = 1 it must be even.
    if (width % (1 << w) != 0) {
        ZT_Z2I_ERR("The width of the input image is incorrect, width: %d \n", width);
        return ztErrorInvalidValue;
    }
    if (heigth % (1 << h) != 0) {
        ZT_Z2I_ERR("The heigth of the input image is incorrect, heigth: %d \n", heigth);
        return ztErrorInvalidValue;
    }
    return ztSuccess;
}

// Gives plane offsets and line sizes for a surface descriptor; the offsets are computed from line
// sizes that may use a forced step of 4.
ztError_t image_get_addr_fill(uint32_t data[4], int32_t linesize[4], const ztg2dSurfResourceDesc* pResDesc) {
    if (pResDesc == nullptr) return ztErrorInvalidValue;
    const qfc_format_t fmt = toQfcFormat(pResDesc->format);
    const int width = static_cast<int>(pResDesc->width);
    const int height = static_cast<int>(pResDesc->height);
    if (formatOutOfTable(fmt)) {
        ZT_Z2I_ERR("Unsupport format:%d, get pix desc is null!", static_cast<int>(fmt));
        return ztErrorInvalidValue;
    }
    const PixFmtDescriptor* desc = get_pix_fmt_desc(fmt);
    if (image_fmt_size_check(width, height, desc->log2_chroma_w, desc->log2_chroma_h) != ztSuccess) {
        ZT_Z2I_ERR("image check size fail, fmt: %d, width: %d, height: %d \n", static_cast<int>(fmt), width, height);
        return ztErrorInvalidValue;
    }
    // Forcing applies only to ztResTypeQFSurfWithBuffer with a nonzero forceStepValue.
    const int force = pResDesc->resType == ztResTypeQFSurfWithBuffer && pResDesc->forceStepValue != 0;
    ztError_t status = image_fill_linesizes(linesize, fmt, width, force);
    if (status != ztSuccess) return status;
    status = image_fill_pointers_multi(data, fmt, height, linesize, desc);
    if (status != ztSuccess) {
        ZT_Z2I_ERR("image fill pointers fail,ret:%d\n", static_cast<int>(status));
        return status;
    }
    // The line sizes are recomputed without forcing, so the returned linesize holds the format's
    // own steps even when the offsets used the forced ones.
    return image_fill_linesizes(linesize, fmt, width, 0);
}

ztError_t hw_imgutil_get_width_align(qfc_format_t format, uint32_t* width_align) {
    return formatAlign(format, width_align, Axis::width);
}
ztError_t hw_imgutil_get_width_align(qfc_tiling_t tiled, uint32_t* width_align) {
    return tiledAlign(tiled, width_align, Axis::width);
}
ztError_t hw_imgutil_get_width_align(qfc_format_t format, qfc_tiling_t tiled, uint32_t* width_align) {
    return combinedAlign(format, tiled, width_align, Axis::width);
}
ztError_t hw_imgutil_get_height_align(qfc_format_t format, uint32_t* height_align) {
    return formatAlign(format, height_align, Axis::height);
}
ztError_t hw_imgutil_get_height_align(qfc_tiling_t tiled, uint32_t* height_align) {
    return tiledAlign(tiled, height_align, Axis::height);
}
ztError_t hw_imgutil_get_height_align(qfc_format_t format, qfc_tiling_t tiled, uint32_t* height_align) {
    return combinedAlign(format, tiled, height_align, Axis::height);
}

// The stride alignment is the width alignment times the step of component 0: 64 pixels at step 2
// give 128 bytes; with no descriptor the width alignment is used as is.
void hw_imgutil_get_align_stride(qfc_format_t format, uint32_t width_align, uint32_t* stride_align) {
    if (stride_align == nullptr) return;
    const PixFmtDescriptor* desc = get_pix_fmt_desc(format);
    *stride_align = desc ? width_align * desc->comp[0].step : width_align;
}

ztError_t hw_imgutil_get_align_info(qfc_format_t format, qfc_tiling_t tiled, uint32_t* width_align,
                                    uint32_t* height_align, uint32_t* stride_align) {
    // This range check leaves the two combined lookups below only a null output as a failure, and
    // they never get one, so their statuses are discarded.
    if (formatRangeFails(format) || tilingRangeFails(tiled)) return ztErrorInvalidValue;
    // Defaults of 1 are what each output gets when no hardware row sets a requirement.
    uint32_t w = 1;
    uint32_t h = 1;
    uint32_t s = 1;
    (void)hw_imgutil_get_width_align(format, tiled, &w);
    (void)hw_imgutil_get_height_align(format, tiled, &h);
    hw_imgutil_get_align_stride(format, w, &s);
    // Every output pointer is optional; a null one is skipped.
    if (width_align) *width_align = w;
    if (height_align) *height_align = h;
    if (stride_align) *stride_align = s;
    return ztSuccess;
}

}  // namespace imgutils
}  // namespace ztg2d
