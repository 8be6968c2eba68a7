// The two descriptions of the 52 formats agree: the layout table of the
// buffer arithmetic (pix_fmt_descriptors) and the device pixel model
// (pixel::table::kFormats) are compared row by row at compile time on every
// property both hold: components, chroma subsampling, flags, planes, and the
// plane, step and depth of each component.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "device/zt_z2i_pixel.h"
#include "common/zt_z2i_types_internal.h"

namespace ztg2d {
namespace formatcheck {

constexpr bool isRgb(pixel::Kind k) { return k == pixel::Kind::Packed || k == pixel::Kind::Bytes || k == pixel::Kind::Words; }
constexpr bool isGrey(pixel::Kind k) { return k == pixel::Kind::Grey8 || k == pixel::Kind::Grey10; }

// Bytes of one sample of a format whose samples are not bit fields.
constexpr uint32_t sampleBytes(pixel::Kind k) {
    return k == pixel::Kind::Bytes || k == pixel::Kind::Grey8 || k == pixel::Kind::Yuv8 ? 1u : 2u;
}

constexpr uint32_t chromaLog2W(pixel::Layout l) {
    return l == pixel::Layout::C411 || l == pixel::Layout::C410 ? 2u
           : l == pixel::Layout::C420 || l == pixel::Layout::C422 ? 1u
                                                                   : 0u;
}
constexpr uint32_t chromaLog2H(pixel::Layout l) {
    return l == pixel::Layout::C410 ? 2u : l == pixel::Layout::C420 || l == pixel::Layout::C440 ? 1u : 0u;
}

// Bytes between the samples of two horizontally adjacent sample positions.
constexpr uint32_t stepOf(const pixel::Sample& s) { return uint32_t{s.unit} << (s.xp + s.pair); }

constexpr bool rowsAgree(const PixFmtDescriptor& s, const pixel::FormatDesc& d) {
    const bool rgb = isRgb(d.kind), grey = isGrey(d.kind);
    const int comps = d.kind == pixel::Kind::Packed ? 3 + (d.field[3].bits != 0 ? 1 : 0) : grey ? 1 : 3;
    if (s.nb_components != comps) return false;
    if (s.log2_chroma_w != chromaLog2W(d.layout) || s.log2_chroma_h != chromaLog2H(d.layout)) return false;
    // Planar: no other sample shares the unit of the first component.
    const bool planar = d.kind != pixel::Kind::Packed && d.comp[0].unit == sampleBytes(d.kind);
    if (s.flags != ((rgb ? PIX_FMT_FLAG_RGB : 0) | (planar ? PIX_FMT_FLAG_PLANAR : 0))) return false;
    uint32_t planes = 0;
    for (int k = 0; k < (grey ? 1 : 3); ++k) planes = d.comp[k].plane + 1u > planes ? d.comp[k].plane + 1u : planes;
    if (s.planes_nb != planes) return false;
    for (int k = 0; k < 4; ++k) {
        const ComponentDescriptor& c = s.comp[k];
        if (k >= comps) {
            if (c.plane != 0 || c.step != 0 || c.depth != 0) return false;
            continue;
        }
        // A packed alpha lives in the element of the colour fields.
        const pixel::Sample& m = d.comp[k < 3 ? k : 0];
        const uint32_t depth = d.kind == pixel::Kind::Packed     ? d.field[k].bits
                               : d.kind == pixel::Kind::Yuv16As8 ? 10u
                                                                 : d.depth;
        if (c.step != stepOf(m) || c.depth != depth) return false;
        // Y, U, V (and a grey value) in the same order in both tables.
        if (!rgb && c.plane != m.plane) return false;
        // Luma at every pixel, chroma at the layout's subsampling.
        const uint32_t xs = k == 0 || rgb ? 0u : chromaLog2W(d.layout), ys = k == 0 || rgb ? 0u : chromaLog2H(d.layout);
        if (m.xs + m.pair != xs || m.ys != ys) return false;
    }
    // R, G, B may be listed in storage order: the same planes, counted.
    if (rgb) {
        for (uint32_t p = 0; p < 4; ++p) {
            int a = 0, b = 0;
            for (int k = 0; k < 3; ++k) {
                a += s.comp[k].plane == p;
                b += d.comp[k].plane == p;
            }
            if (a != b) return false;
        }
    }
    return true;
}

template <size_t F>
struct RowAgrees {
    static_assert(rowsAgree(pix_fmt_descriptors[F], pixel::table::kFormats[F]),
                  "pix_fmt_descriptors and pixel::table::kFormats describe this format differently");
    static constexpr bool value = true;
};

template <size_t... F>
constexpr bool everyRowAgrees(std::index_sequence<F...>) {
    return (RowAgrees<F>::value && ...);
}

// pixel::unitOffset finds a 3-byte unit from the pixel position alone: such
// units are whole pixels of plane 0, neither subsampled nor paired.
constexpr bool threeByteUnitsAreWholePixels() {
    for (const pixel::FormatDesc& d : pixel::table::kFormats)
        for (const pixel::Sample& s : d.comp)
            if (s.unit == 3 && (s.plane | s.xs | s.ys | s.xp | s.pair | s.off) != 0) return false;
    return true;
}
static_assert(threeByteUnitsAreWholePixels(), "a 3-byte unit is a whole pixel");

static_assert(pixel::kFormatCount == QFC_FORMAT_NB, "both tables have a row per format");
static_assert(everyRowAgrees(std::make_index_sequence<QFC_FORMAT_NB>{}), "the format tables agree");

}  // namespace formatcheck
}  // namespace ztg2d
