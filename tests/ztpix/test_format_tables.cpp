// Format and tiling descriptor lookups, the public-to-internal conversions
// and the writable lookup pair every alignment query goes through.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/zt_z2i_format_check.h"
#include "host/zt_z2i_functions_internal.h"
#include "common/zt_z2i_types_internal.h"

namespace {

using namespace ztg2d;
using ztg2d::imgutils::HWG2DImgUtil;

// Maps a null name to "(null)" so that rows without a name compare as strings and show up in
// failure messages instead of building a std::string from a null pointer.
std::string nameOf(const char* s) { return s ? s : "(null)"; }

// Indices outside 0 to 51, whether just past the ends or far out, give no row; in-range indices
// give the row whose name is checked.
TEST(FormatTables, SoftwareLookupBoundsAndNames) {
    struct Case {
        int fmt;
        const char* name;  // null: no row
    };
    const Case cases[] = {
        {-1, nullptr}, {52, nullptr}, {1000, nullptr}, {-1000, nullptr}, {0, "rgba"}, {36, "yuv420p"},
        {37, "nv12"},  {51, "gray10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        // The cast lets out-of-range integers reach the lookup, so its own bounds check is what
        // the test exercises.
        const PixFmtDescriptor* d = imgutils::get_pix_fmt_desc(static_cast<qfc_format_t>(c.fmt));
        if (!c.name) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(nameOf(d->name), c.name);
    }
}

// Hardware lookups give null only outside the format range; formats 18, 21, 24, 50 and 51 do have
// a row, but it is all zero, with no name and no software link.
TEST(FormatTables, HardwareFormatRows) {
    struct Case {
        int fmt;
        bool found;
        const char* name;  // null: all-zero row
        uint32_t align_w, align_h;
        int32_t hw_fmt;
        uint64_t hw_flags;
    };
    const Case cases[] = {
        {-1, false, nullptr, 0, 0, 0, 0},
        {52, false, nullptr, 0, 0, 0, 0},
        {0, true, "rgba", 1, 1, 0, 0x1FC},
        {17, true, "argb4444", 1, 1, 17, 0x1FC},
        {18, true, nullptr, 0, 0, 0, 0},
        {20, true, "bgr888p", 32, 1, 268, 0x16},
        {21, true, nullptr, 0, 0, 0, 0},
        {24, true, nullptr, 0, 0, 0, 0},
        {33, true, "yuyv422", 4, 1, 256, 0x1F8},
        {36, true, "yuv420p", 128, 2, 259, 0xBA},
        {37, true, "nv12", 64, 2, 260, 0xBA},
        {40, true, "nv61", 64, 1, 263, 0xBA},
        {43, true, "i010", 128, 2, 266, 0x3A},
        {50, true, nullptr, 0, 0, 0, 0},
        {51, true, nullptr, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        const HWPixFmtDescriptor* row = HWG2DImgUtil.get_hw_pix_fmt_desc(static_cast<qfc_format_t>(c.fmt));
        if (!c.found) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(nameOf(row->name), nameOf(c.name));
        EXPECT_EQ(row->align_w, c.align_w);
        EXPECT_EQ(row->align_h, c.align_h);
        EXPECT_EQ(row->hw_fmt, c.hw_fmt);
        EXPECT_EQ(row->hw_flags, c.hw_flags);
        // A named hardware row must point at the software row of the same name; an unnamed one
        // must point nowhere.
        if (c.name) {
            ASSERT_NE(row->sw_pix_fmt_desc, nullptr);
            EXPECT_EQ(nameOf(row->sw_pix_fmt_desc->name), c.name);  // linked to the software row of the same format
        } else {
            EXPECT_EQ(row->sw_pix_fmt_desc, nullptr);
        }
    }
}

// The result is dereferenced with no null check, so this relies on every index below QFC_FORMAT_NB
// having a hardware row, as the previous test shows for in-range formats.
TEST(FormatTables, NoHardwareRowCarriesCode267) {
    for (int f = 0; f < QFC_FORMAT_NB; ++f)
        EXPECT_NE(HWG2DImgUtil.get_hw_pix_fmt_desc(static_cast<qfc_format_t>(f))->hw_fmt, 267) << f;
}

// The public tiling converts to the internal one; the invalid and the max values convert to
// QFC_TILED_NONE and QFC_TILED_NB, and neither has a row.
TEST(FormatTables, TilingRowsAndConversion) {
    struct Case {
        ztg2dTiling pub;
        int internal;
        const char* name;  // null: no row
        uint32_t align_w, align_h;
    };
    const Case cases[] = {
        {ztg2dTilingInvalidTiled, QFC_TILED_NONE, nullptr, 0, 0},
        {ztg2dTilingLinear, QFC_TILED_LINEAR, "linear", 1, 1},
        {ztTiled, QFC_TILED, "tiled", 4, 4},
        {ztg2dTilingMax, QFC_TILED_NB, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pub);
        const qfc_tiling_t t = toQfcTiling(c.pub);
        EXPECT_EQ(t, c.internal);
        const HWTiledDescriptor* row = HWG2DImgUtil.get_hw_tiled_desc(t);
        if (!c.name) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(nameOf(row->name), c.name);
        EXPECT_EQ(row->align_w, c.align_w);
        EXPECT_EQ(row->align_h, c.align_h);
        ASSERT_NE(row->sw_tiled_desc, nullptr);
        EXPECT_EQ(nameOf(row->sw_tiled_desc->name), c.name);
    }
}

// Each public 565 order reaches the row named for the other order; both rows give 2 bytes per
// pixel, so a width of 10 gives a 20-byte line either way.
TEST(FormatTables, Public565OrdersReadSwappedRowsWithEqualLayout) {
    const PixFmtDescriptor* bgr = imgutils::get_pix_fmt_desc(toQfcFormat(ztg2dFormatBGR565));
    const PixFmtDescriptor* rgb = imgutils::get_pix_fmt_desc(toQfcFormat(ztg2dFormatRGB565));
    ASSERT_TRUE(bgr && rgb);
    EXPECT_EQ(nameOf(bgr->name), "rgb565");
    EXPECT_EQ(nameOf(rgb->name), "bgr565");
    int64_t a = 0, b = 0;
    ASSERT_EQ(imgutils::image_get_linesize(toQfcFormat(ztg2dFormatBGR565), 10, 0, &a), ztSuccess);
    ASSERT_EQ(imgutils::image_get_linesize(toQfcFormat(ztg2dFormatRGB565), 10, 0, &b), ztSuccess);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 20);
}

// Every chroma block and plane count follows from the components: the
// descriptor rows agree with themselves.
TEST(FormatTables, PlaneCountsMatchComponents) {
    // For every format, the plane count is one more than the highest plane any component names;
    // components on planes 0, 1 and 2, for example, need a planes_nb of 3.
    for (int f = 0; f < QFC_FORMAT_NB; ++f) {
        const PixFmtDescriptor* d = imgutils::get_pix_fmt_desc(static_cast<qfc_format_t>(f));
        int highest = 0;
        for (const ComponentDescriptor& c : d->comp) highest = c.plane > highest ? c.plane : highest;
        EXPECT_EQ(d->planes_nb, highest + 1) << f;
        EXPECT_EQ(d->comp[0].plane, 0) << f;
        EXPECT_EQ(d->comp[3].plane, 0) << f;
        EXPECT_EQ((d->flags & PIX_FMT_FLAG_BITSTREAM), 0u) << f;
        // Formats 0 to 19, 33 and 34 must carry no planar flag, and every other format must carry
        // it; only formats 0 to 23 carry the RGB flag.
        const bool packed = f <= 19 || f == 33 || f == 34;
        EXPECT_EQ((d->flags & PIX_FMT_FLAG_PLANAR) != 0, !packed) << f;
        EXPECT_EQ((d->flags & PIX_FMT_FLAG_RGB) != 0, f <= 23) << f;
    }
}

// The lookups are read through HWG2DImgUtil at every call: a replaced pair
// changes the alignment at once, and the original pair restores it.
TEST(FormatTables, AlignmentGoesThroughTheWritableLookupPair) {
    // Copies the whole lookup pair and writes it back in its destructor, so a failing ASSERT still
    // leaves the global pair intact for later tests.
    struct Restore {
        HWImgUtil saved = HWG2DImgUtil;
        ~Restore() { HWG2DImgUtil = saved; }
    } restore;
    // A row with an alignment of 16 by 8 for every format; for RGB888, 16 pixels of 3 bytes give
    // the expected stride of 48.
    static const HWPixFmtDescriptor custom = {"custom", 0, 16, 8, 0, nullptr};
    HWG2DImgUtil.get_hw_pix_fmt_desc = [](qfc_format_t) -> const HWPixFmtDescriptor* { return &custom; };
    uint32_t w = 0, h = 0, s = 0;
    ASSERT_EQ(ztSurfaceGetAlign(ztg2dFormatRGB888, ztg2dTilingLinear, &w, &h, &s), ztSuccess);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    EXPECT_EQ(s, 48u);
    // The tiled query below still succeeds, and its alignment stays 16 by 8, taken from the format
    // row alone.
    HWG2DImgUtil.get_hw_tiled_desc = nullptr;  // a missing lookup means no requirement, not a crash
    ASSERT_EQ(ztSurfaceGetAlign(ztg2dFormatRGB888, ztTiled, &w, &h, &s), ztSuccess);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    // Restored by hand before the destructor runs, so the last query sees the real RGB888 linear
    // row: an alignment of 1 by 1 and a stride of one 3-byte pixel.
    HWG2DImgUtil = restore.saved;
    ASSERT_EQ(ztSurfaceGetAlign(ztg2dFormatRGB888, ztg2dTilingLinear, &w, &h, &s), ztSuccess);
    EXPECT_EQ(w, 1u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(s, 3u);
}

// The comparison of the layout table with the pixel model notices a row
// that differs in any one shared property, in a packed, a 3-byte, a planar
// RGB, an interleaved 4:2:2, a semi-planar and a 4:1:0 format.
TEST(FormatTables, RowComparisonNoticesEveryField) {
    using formatcheck::rowsAgree;
    // Each mutation changes exactly one field in a copy of a layout row.
    struct Mutation {
        const char* what;
        void (*apply)(PixFmtDescriptor&);
    };
    const Mutation mutations[] = {
        {"components", [](PixFmtDescriptor& r) { r.nb_components ^= 1; }},
        {"chroma width", [](PixFmtDescriptor& r) { r.log2_chroma_w ^= 1; }},
        {"chroma height", [](PixFmtDescriptor& r) { r.log2_chroma_h ^= 1; }},
        {"planar flag", [](PixFmtDescriptor& r) { r.flags ^= PIX_FMT_FLAG_PLANAR; }},
        {"rgb flag", [](PixFmtDescriptor& r) { r.flags ^= PIX_FMT_FLAG_RGB; }},
        {"planes", [](PixFmtDescriptor& r) { r.planes_nb += 1; }},
        {"step of the first component", [](PixFmtDescriptor& r) { r.comp[0].step += 1; }},
        {"depth of the first component", [](PixFmtDescriptor& r) { r.comp[0].depth += 1; }},
        {"step of the second component", [](PixFmtDescriptor& r) { r.comp[1].step *= 2; }},
        {"depth of the third component", [](PixFmtDescriptor& r) { r.comp[2].depth -= 1; }},
        {"plane of the second component", [](PixFmtDescriptor& r) { r.comp[1].plane ^= 3; }},
        {"an absent component", [](PixFmtDescriptor& r) { r.comp[3].step ^= 1; }},
    };
    // Every unmutated row must agree first, so any disagreement found below comes from the single
    // field a mutation changed.
    for (int f = 0; f < QFC_FORMAT_NB; ++f) EXPECT_TRUE(rowsAgree(pix_fmt_descriptors[f], pixel::table::kFormats[f])) << f;
    for (int f : {QFC_FORMAT_RGB565, QFC_FORMAT_BGR888, QFC_FORMAT_BGR888_PLANAR, QFC_FORMAT_UYVY, QFC_FORMAT_NV12,
                  QFC_FORMAT_YUV410P}) {
        for (const Mutation& m : mutations) {
            // A copy, so the shared descriptor table stays unchanged for later mutations and
            // tests.
            PixFmtDescriptor row = pix_fmt_descriptors[f];
            m.apply(row);
            EXPECT_FALSE(rowsAgree(row, pixel::table::kFormats[f])) << "format " << f << ": " << m.what;
        }
    }
    // A format described as another one's chroma layout is noticed too.
    EXPECT_FALSE(rowsAgree(pix_fmt_descriptors[QFC_FORMAT_NV16], pixel::table::kFormats[QFC_FORMAT_NV12]));
    // The layout rows of NV16 and YUV440P must not pass for the pixel models of NV12 and YU16,
    // which have other chroma layouts.
    EXPECT_FALSE(rowsAgree(pix_fmt_descriptors[QFC_FORMAT_YUV440P], pixel::table::kFormats[QFC_FORMAT_YU16]));
}

}  // namespace
