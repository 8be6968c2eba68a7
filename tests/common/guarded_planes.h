// Surfaces over guarded caller memory, described as a caller would, and the
// random arguments of the exported operations: the pieces shared by the
// seeded random-argument test, the fuzz target and the concurrency test.
//
// Every plane is allocated to exactly the bytes its layout needs, with guard
// bytes on both sides (poisoned for AddressSanitizer, so stray reads show
// too). Everything is driven by a random source R: std::mt19937, or any type
// with members uniform(lo, hi) (inclusive), operator() (32 random bits) and
// fill(bytes, n) (random contents, see GuardedAllocation).
// No test framework is used here, so the fuzz target can include it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

#include "guarded_allocation.h"

namespace zttest {

template <typename R>
int uniform(R& rng, int lo, int hi) {
    if constexpr (std::is_same_v<R, std::mt19937>)
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    else
        return rng.uniform(lo, hi);
}
template <typename R>
bool chance(R& rng, int percent) {
    return uniform(rng, 0, 99) < percent;
}
template <typename R, typename T>
T pick(R& rng, std::initializer_list<T> values) {
    return *(values.begin() + uniform(rng, 0, static_cast<int>(values.size()) - 1));
}

using ztpixtest::GuardedAllocation;

// Bytes per row of a normalising blit's float plane per byte of stride.
inline int floatFactor(int format) {
    switch (format) {
        case 0: case 4: case 5: case 6: case 12: case 15:   // 32-bit packed
        case 18: case 19: case 20: case 21: case 24:       // three-byte, 8-bit planar, YUV444P
        case 28: case 50: case 36: case 37:                // grey, I420, NV12
            return 4;
        case 3: case 11:  // RGB565, BGR565
            return 6;
        case 1: case 2: case 7: case 8: case 9: case 10: case 13: case 14: case 16: case 17:
            return 8;
        case 22: case 23: case 44: case 46: case 51:
            return 2;
        default:
            return 1;
    }
}

template <typename R>
int32_t hostile(R& rng) {
    return pick(rng, {INT_MIN, INT_MIN + 1, -65536, -2, -1, 0, 1, 65535, 65536, 1 << 30, INT_MAX - 1, INT_MAX});
}

// Whether plane p of a format holds samples, and its rows at height h.
inline bool planeUsed(const ztg2d::PixFmtDescriptor* desc, int p) {
    for (const auto& c : desc->comp)
        if (c.step != 0 && c.plane == p) return true;
    return false;
}
inline int planeRows(const ztg2d::PixFmtDescriptor* desc, int p, int h) {
    return (p == 1 || p == 2) ? (h + (1 << desc->log2_chroma_h) - 1) >> desc->log2_chroma_h : h;
}

// Formats the fill and blit kernels write (not RGBP10, RGBP12 and the 10-
// and 12-bit YUV formats 44 to 49).
inline bool blockWritable(int format) { return format != 22 && format != 23 && (format < 44 || format > 49); }

// A surface over guarded caller memory of a random format (sometimes an
// invalid one), size, resource kind, tiling and strides, described as a
// caller would; sometimes with a broken plane the operations must refuse.
class GuardedSurface {
public:
    // floats: size the planes for the normalising blit's float layout;
    // maxSide: the largest width and height drawn; like: take the format and
    // size of that surface instead, the sides swapped when swapSides is set;
    // formats: when not empty, the format is one of them.
    template <typename R>
    GuardedSurface(R& rng, bool floats, int maxSide = 40, const GuardedSurface* like = nullptr,
                   bool swapSides = false, const std::vector<int>& formats = {}) {
        std::ostringstream os;
        if (!formats.empty())
            format_ = formats[static_cast<size_t>(uniform(rng, 0, static_cast<int>(formats.size()) - 1))];
        else
            format_ = chance(rng, 94) ? uniform(rng, 0, 51) : pick(rng, {-1, 52, 77, INT_MIN, INT_MAX});
        if (like != nullptr) format_ = like->format_;
        const ztg2d::PixFmtDescriptor* desc = ztg2d::imgutils::get_pix_fmt_desc(static_cast<ztg2d::qfc_format_t>(format_));
        int w = chance(rng, 2) ? 0 : uniform(rng, 1, maxSide), h = chance(rng, 2) ? 0 : uniform(rng, 1, maxSide);
        if (like != nullptr) {
            w = swapSides ? like->height() : like->width();
            h = swapSides ? like->width() : like->height();
        } else if (desc != nullptr && chance(rng, 85)) {
            // Most sizes are whole chroma blocks, so that the layout accepts them.
            const int bw = 1 << desc->log2_chroma_w, bh = 1 << desc->log2_chroma_h;
            w = (w + bw - 1) / bw * bw;
            h = (h + bh - 1) / bh * bh;
        }
        const int kindRoll = uniform(rng, 0, 99);
        const int resType = kindRoll < 45 ? ztResTypeQFSurfWithBuffer
                            : kindRoll < 92 ? ztResTypeMultiPlane
                            : kindRoll < 98 ? ztResTypeSurAttr
                                            : 7;
        const int factor = floats ? floatFactor(format_) : 1;
        ztg2dSurfResourceDesc d{};
        d.resType = static_cast<ztg2dSurfResourceType>(resType);
        d.width = static_cast<uint32_t>(w);
        d.height = static_cast<uint32_t>(h);
        d.format = static_cast<ztg2dFormat>(format_);
        d.tiling = static_cast<ztg2dTiling>(pick(rng, {1, 1, 1, 2, 0, 3, -1}));
        os << "surface format " << format_ << " " << w << "x" << h << " resType " << resType << " tiling "
           << d.tiling;
        if (resType == ztResTypeMultiPlane) {
            for (int p = 0; p < 4; ++p) {
                int64_t line = 0;
                int rows = 0;
                if (desc == nullptr) {
                    if (p > 0) continue;
                    line = 4 * w;
                    rows = h;
                } else {
                    if (!planeUsed(desc, p)) {
                        // A plane the format does not use: whatever the
                        // caller leaves there must not be touched.
                        if (chance(rng, 30)) {
                            d.planeBuffer[p] = reinterpret_cast<void*>(uintptr_t{0x1000} * uniform(rng, 1, 15));
                            d.planeStride[p] = hostile(rng);
                            os << " unused plane" << p << " (" << d.planeBuffer[p] << ", " << d.planeStride[p] << ")";
                        }
                        continue;
                    }
                    if (ztg2d::imgutils::image_get_linesize(static_cast<ztg2d::qfc_format_t>(format_), w, p,
                                                            &line) != ztSuccess)
                        continue;
                    rows = planeRows(desc, p, h);
                }
                int32_t stride = static_cast<int32_t>(line) + (chance(rng, 60) ? uniform(rng, 0, 7) : 0);
                if (floats && (format_ == ztg2dFormatRGB888 || format_ == ztg2dFormatBGR888))
                    stride = (stride + 2) / 3 * 3;
                regions_.push_back(std::make_unique<GuardedAllocation>(
                    static_cast<size_t>(stride) * static_cast<size_t>(rows) * static_cast<size_t>(factor), rng));
                d.planeBuffer[p] = regions_.back()->data();
                d.planeStride[p] = stride;
                os << " plane" << p << " stride " << stride << " rows " << rows;
            }
            if (chance(rng, 4)) {
                // A description the operations must refuse.
                const int p = uniform(rng, 0, 2);
                if (chance(rng, 50)) {
                    d.planeBuffer[p] = nullptr;
                } else {
                    d.planeStride[p] = pick(rng, {0, -1, -4096, INT_MIN});
                }
                os << " broken plane" << p << " (" << d.planeBuffer[p] << ", " << d.planeStride[p] << ")";
            }
        } else {
            uint32_t size = 0;
            if (ztSurfaceCalculateBufferSize(d.width, d.height, d.format, ztg2dTilingLinear, &size, nullptr) !=
                ztSuccess)
                size = 16;
            size_t bytes = static_cast<size_t>(size) * factor;
            // Planes placed as if every sample took 4 bytes: the way to give
            // a multi-plane float destination room for its planes.
            const bool multiPlane = desc != nullptr && planeUsed(desc, 1);
            d.forceStepValue = (floats && multiPlane) || chance(rng, 20) ? 1u : 0u;
            uint32_t offsets[4];
            int32_t strides[4];
            if (d.forceStepValue != 0 && ztg2d::imgutils::image_get_addr_fill(offsets, strides, &d) == ztSuccess) {
                bytes = 0;
                for (int p = 0; p < 4; ++p)
                    if (planeUsed(desc, p))
                        bytes = std::max(bytes, offsets[p] + static_cast<size_t>(planeRows(desc, p, h)) *
                                                                 static_cast<size_t>(strides[p]) * factor);
            }
            regions_.push_back(std::make_unique<GuardedAllocation>(bytes, rng));
            d.buffer = chance(rng, 97) ? regions_.back()->data() : nullptr;
            // The size of the buffer as allocated: more than the packed size
            // for float planes and for planes placed with forceStepValue.
            d.size = static_cast<uint32_t>(bytes);
            os << " buffer " << (d.buffer ? "" : "null ") << "of " << bytes << " bytes, forceStepValue "
               << d.forceStepValue;
        }
        text_ = os.str();
        createStatus_ = ztSurfaceCreate(&handle_, &d);
    }
    ~GuardedSurface() { ztSurfaceDestroy(handle_); }
    GuardedSurface(const GuardedSurface&) = delete;
    GuardedSurface& operator=(const GuardedSurface&) = delete;

    ztError_t createStatus() const { return createStatus_; }
    ztg2dSurface_t handle() const { return handle_; }
    int format() const { return format_; }
    int32_t width() const { return handle_ != nullptr ? handle_->width() : 0; }
    int32_t height() const { return handle_ != nullptr ? handle_->height() : 0; }
    const std::string& text() const { return text_; }
    // Where a guard of the surface's memory was hit; "" when none was.
    std::string guardHit() const { return ztpixtest::firstGuardHit(regions_, "allocation"); }
    bool guardsIntact() const { return guardHit().empty(); }
    // The surface's memory, guards included (GuardedAllocation::visitAll).
    const std::vector<std::unique_ptr<GuardedAllocation>>& regions() const { return regions_; }
    std::vector<std::vector<uint8_t>> snapshot() const {
        std::vector<std::vector<uint8_t>> s;
        for (const auto& r : regions_) s.push_back(r->contents());
        return s;
    }

private:
    int format_ = 0;
    std::vector<std::unique_ptr<GuardedAllocation>> regions_;
    ztg2dSurface_t handle_ = nullptr;
    ztError_t createStatus_ = ztSuccess;
    std::string text_;
};

// Coordinates and extents: mostly near the surface, sometimes at the ends
// of the int32 range.
template <typename R>
int32_t coordinate(R& rng, int32_t extent) {
    const int roll = uniform(rng, 0, 99);
    return roll < 70 ? uniform(rng, 0, extent > 0 ? extent - 1 : 0) : roll < 90 ? uniform(rng, -4, extent + 4)
                                                                                 : hostile(rng);
}
template <typename R>
ztg2dRectangle rectangle(R& rng, int32_t w, int32_t h) {
    ztg2dRectangle r{};
    if (chance(rng, 70) && w > 0 && h > 0) {
        // Inside the surface.
        r.leftTop = {uniform(rng, 0, w - 1), uniform(rng, 0, h - 1)};
        r.rightDown = {uniform(rng, r.leftTop.x, w - 1), uniform(rng, r.leftTop.y, h - 1)};
        return r;
    }
    r.leftTop = {coordinate(rng, w), coordinate(rng, h)};
    if (chance(rng, 75)) {
        r.rightDown = {static_cast<int32_t>(static_cast<uint32_t>(r.leftTop.x) + uniform(rng, 0, w)),
                       static_cast<int32_t>(static_cast<uint32_t>(r.leftTop.y) + uniform(rng, 0, h))};
    } else {
        r.rightDown = {coordinate(rng, w), coordinate(rng, h)};
    }
    return r;
}
template <typename R>
ztg2dRect roi(R& rng, int32_t w, int32_t h) {
    if (chance(rng, 70) && w > 0 && h > 0) {
        const int32_t x = uniform(rng, 0, w - 1), y = uniform(rng, 0, h - 1);
        return ztg2dRect{x, y, uniform(rng, 1, w - x), uniform(rng, 1, h - y)};
    }
    return ztg2dRect{coordinate(rng, w), coordinate(rng, h), chance(rng, 85) ? uniform(rng, 0, w + 2) : hostile(rng),
                     chance(rng, 85) ? uniform(rng, 0, h + 2) : hostile(rng)};
}
template <typename R>
ztg2dBlend blend(R& rng) {
    return static_cast<ztg2dBlend>(chance(rng, 70) ? pick(rng, {0, 2, 16, 17, 19, 32, 49})
                                                   : pick(rng, {1, 3, 18, 33, 50, 51, 63, 64, 255, -1, INT_MIN,
                                                                INT_MAX, 0x34, 0x43}));
}
template <typename R>
ztg2dRotation rotation(R& rng) {
    return static_cast<ztg2dRotation>(chance(rng, 80) ? uniform(rng, 0, 3) : pick(rng, {4, -1, INT_MIN, INT_MAX}));
}
template <typename R>
ztg2dFilterBlitType filter(R& rng) {
    return static_cast<ztg2dFilterBlitType>(chance(rng, 85) ? uniform(rng, 0, 3) : pick(rng, {4, -1, INT_MAX}));
}
template <typename R>
ztg2dColorStd colorStd(R& rng) {
    return static_cast<ztg2dColorStd>(chance(rng, 85) ? uniform(rng, 0, 1) : pick(rng, {2, -1, INT_MIN}));
}

inline std::string describe(const ztg2dRectangle& r) {
    std::ostringstream os;
    os << "{(" << r.leftTop.x << "," << r.leftTop.y << ")-(" << r.rightDown.x << "," << r.rightDown.y << ")}";
    return os.str();
}
inline std::string describe(const ztg2dRect& r) {
    std::ostringstream os;
    os << "{" << r.x << "," << r.y << " " << r.width << "x" << r.height << "}";
    return os.str();
}

inline bool oneOf(ztError_t s, std::initializer_list<ztError_t> allowed) {
    for (ztError_t a : allowed)
        if (s == a) return true;
    return false;
}

// ---- Plain-buffer transposes and mirrors -------------------------------------

// Any plain-buffer call, with its element pointers and selector as void* and int.
using PlainCall = ztError_t (*)(const void*, int32_t, void*, int32_t, ztg2dSize, int, ztStream_t);

template <typename Elem, typename Selector,
          ztError_t (*F)(const Elem*, int32_t, Elem*, int32_t, ztg2dSize, Selector, ztStream_t)>
ztError_t callAs(const void* src, int32_t srcStep, void* dst, int32_t dstStep, ztg2dSize size, int selector,
                 ztStream_t stream) {
    return F(static_cast<const Elem*>(src), srcStep, static_cast<Elem*>(dst), dstStep, size,
             static_cast<Selector>(selector), stream);
}

struct PlainForm {
    const char* name;
    unsigned pixelBytes;
    bool transpose;
    PlainCall call;
};

#define ZT_PLAIN_FORM(Name, Elem, Selector, pixelBytes, transpose) \
    PlainForm{#Name, pixelBytes, transpose, &callAs<Elem, Selector, Name>}
#define ZT_PLAIN_FORMS(Name, Elem, Selector, pixelBytes, transpose) \
    ZT_PLAIN_FORM(Name, Elem, Selector, pixelBytes, transpose),     \
        ZT_PLAIN_FORM(Name##Async, Elem, Selector, pixelBytes, transpose)

// Every plain-buffer transform, each in both forms.
inline const PlainForm kPlainForms[] = {
    ZT_PLAIN_FORMS(ztSurfaceTranspose8uC1, uint8_t, ztg2dTransposeType, 1, true),
    ZT_PLAIN_FORMS(ztSurfaceTranspose8uC3, uint8_t, ztg2dTransposeType, 3, true),
    ZT_PLAIN_FORMS(ztSurfaceTranspose8uC4, uint8_t, ztg2dTransposeType, 4, true),
    ZT_PLAIN_FORMS(ztSurfaceTranspose16uC1, uint16_t, ztg2dTransposeType, 2, true),
    ZT_PLAIN_FORMS(ztSurfaceTranspose32uC1, uint32_t, ztg2dTransposeType, 4, true),
    ZT_PLAIN_FORMS(ztSurfaceMirror8uC1, uint8_t, ztg2dAxisType, 1, false),
    ZT_PLAIN_FORMS(ztSurfaceMirror8uC3, uint8_t, ztg2dAxisType, 3, false),
    ZT_PLAIN_FORMS(ztSurfaceMirror8uC4, uint8_t, ztg2dAxisType, 4, false),
    ZT_PLAIN_FORMS(ztSurfaceMirror16uC1, uint16_t, ztg2dAxisType, 2, false),
    ZT_PLAIN_FORMS(ztSurfaceMirror32uC1, uint32_t, ztg2dAxisType, 4, false),
};

#undef ZT_PLAIN_FORMS
#undef ZT_PLAIN_FORM

// A random plain-buffer call: form, size, steps, selector, and what the call
// documents about them (valid: the geometry is accepted, and the buffers
// need srcBytes and dstBytes; wholeSteps: both steps are whole pixels, as
// the forms but 8uC1 and 8uC3 require: the call is accepted when both hold).
struct PlainArgs {
    const PlainForm* form;
    ztg2dSize size;
    int32_t srcStep, dstStep;
    int selector;
    bool valid;
    int64_t srcBytes, dstBytes;
    bool wholeSteps;
};

// Bytes from one row of a plain buffer to the next for a byte step: the step
// rounded down to whole elements (16- and 32-bit; single bytes for 3-byte
// pixels, whose rows lie a step apart whatever the step).
inline int64_t plainRowBytes(int64_t step, int64_t pixelBytes) {
    const int64_t element = pixelBytes == 3 ? 1 : pixelBytes;
    return step / element * element;
}

// Bytes from the start of a plain image to the end of its last pixel.
inline int64_t plainBufferBytes(int64_t rows, int64_t cols, int64_t step, int64_t pixelBytes) {
    return (rows - 1) * plainRowBytes(step, pixelBytes) + cols * pixelBytes;
}

template <typename R>
int32_t plainExtent(R& rng) {
    return chance(rng, 85) ? uniform(rng, 0, 40) : pick(rng, {-1, -40, INT_MIN, 65536, 1 << 20, INT_MAX});
}

template <typename R>
PlainArgs randomPlainArgs(R& rng) {
    PlainArgs a{};
    a.form = &kPlainForms[uniform(rng, 0, static_cast<int>(sizeof(kPlainForms) / sizeof(kPlainForms[0])) - 1)];
    const int64_t bpp = a.form->pixelBytes;
    a.size = ztg2dSize{plainExtent(rng), plainExtent(rng)};
    const int64_t w = a.size.width, h = a.size.height;
    const int64_t dstCols = a.form->transpose ? h : w, dstRows = a.form->transpose ? w : h;
    const auto step = [&](int64_t cols) -> int32_t {
        if (chance(rng, 10)) return pick(rng, {-1, -3, INT_MIN, 0, 1, 2, INT_MAX});
        const int64_t s = std::max<int64_t>(cols, 0) * bpp + (chance(rng, 60) ? uniform(rng, 0, 7) : 0) -
                          (chance(rng, 5) ? 1 : 0);
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(s, INT_MIN), INT_MAX));
    };
    a.srcStep = step(w);
    a.dstStep = step(dstCols);
    a.selector = chance(rng, 85) ? uniform(rng, 0, a.form->transpose ? 1 : 2) : pick(rng, {3, -1, INT_MAX});
    a.wholeSteps = bpp == 3 || (a.srcStep % bpp == 0 && a.dstStep % bpp == 0);
    // What the call documents: steps and sizes not negative, fewer than
    // 2^31 pixels, each step holding a full row, offsets below 2^32.
    a.valid = a.srcStep >= 0 && a.dstStep >= 0 && w >= 0 && h >= 0 && w * h < (int64_t{1} << 31);
    if (a.valid && w > 0 && h > 0) {
        a.valid = plainRowBytes(a.srcStep, bpp) >= w * bpp && plainRowBytes(a.dstStep, bpp) >= dstCols * bpp;
        a.srcBytes = plainBufferBytes(h, w, a.srcStep, bpp);
        a.dstBytes = plainBufferBytes(dstRows, dstCols, a.dstStep, bpp);
    }
    return a;
}

// ---- Tiled conversion -----------------------------------------------------------

// Bytes of the source and destination of a conversion of h rows with the
// padded source width wp and height hp and the destination pitch `pitch`:
// tiled planes in whole tile rows, the chroma plane after the padded luma
// plane.
inline void tiledBytes(uint64_t h, uint64_t wp, uint64_t hp, uint64_t pitch, bool tenBit, int dstFormat,
                       uint64_t& srcBytes, uint64_t& dstBytes) {
    const uint64_t tileRow = tenBit ? 5 * wp : 4 * wp;
    const uint64_t chromaStart = tenBit ? (wp * 5 * hp) >> 2 : wp * hp;
    const bool chroma = dstFormat == (tenBit ? ztg2dFormatP010LSB : ztg2dFormatNV12) ||
                        dstFormat == (tenBit ? ztg2dFormatI010 : ztg2dFormatI420);
    srcBytes = std::max((h + 3) / 4 * tileRow, chroma ? chromaStart + (h / 2 + 3) / 4 * tileRow : 0);
    const uint64_t luma = pitch * h;
    const bool planar = dstFormat == (tenBit ? ztg2dFormatI010 : ztg2dFormatI420);
    const uint64_t samples = !chroma ? luma : planar ? luma + 2 * (luma / 4) : luma + luma / 2;
    dstBytes = samples * (tenBit ? 2 : 1);
}

// A random tiled conversion: sizes, paddings and formats, whether the call
// documents a refusal, and the buffers a valid call reads and writes. Calls
// neither refused nor valid describe images larger than a quick test
// allocates.
struct TiledArgs {
    uint32_t width, height, padW, padH, dstPad;
    int srcFormat, dstFormat;
    bool valid, refused;
    uint64_t srcBytes, dstBytes;
};

template <typename R>
TiledArgs randomTiledArgs(R& rng) {
    TiledArgs a{};
    const auto extent = [&]() {
        const int roll = uniform(rng, 0, 99);
        return static_cast<uint32_t>(roll < 75 ? 2 * uniform(rng, 0, 20) : roll < 92 ? uniform(rng, 0, 40)
                                                                                     : pick(rng, {-1, -2}));
    };
    a.width = extent();
    a.height = extent();
    a.padW = static_cast<uint32_t>(uniform(rng, 0, 8));
    if (chance(rng, 80)) a.padW += (4u - (a.width + a.padW) % 4u) % 4u;
    a.padH = static_cast<uint32_t>(uniform(rng, 0, 8));
    if (chance(rng, 90)) a.padH += (4u - (a.height + a.padH) % 4u) % 4u;
    a.dstPad = static_cast<uint32_t>(uniform(rng, 0, 5));
    if (chance(rng, 5)) a.padW = static_cast<uint32_t>(pick(rng, {-4, -8, INT_MAX}));
    if (chance(rng, 5)) a.padH = static_cast<uint32_t>(pick(rng, {-1, -4, INT_MAX}));
    if (chance(rng, 5)) a.dstPad = static_cast<uint32_t>(pick(rng, {-1, -2, INT_MAX}));
    a.srcFormat = chance(rng, 90) ? uniform(rng, 0, 1) : pick(rng, {2, -1, 100});
    a.dstFormat = chance(rng, 60) ? pick(rng, {36, 37, 42, 43}) : pick(rng, {0, 41, 50, -1, 52});
    const bool tenBit = a.srcFormat != ztg2dFormatTiledNV12;

    // What the call documents: even sizes, a padded width of whole
    // tiles, offsets below 2^32 (here: small buffers only).
    const uint64_t w = a.width, h = a.height, wp = w + a.padW, hp = h + a.padH, pitch = w + a.dstPad;
    a.valid = w % 2 == 0 && h % 2 == 0 && wp % 4 == 0 && wp < 4096 && hp < 4096 && pitch < 4096;
    a.srcBytes = 64;
    a.dstBytes = 64;
    if (a.valid && w > 0 && h > 0) tiledBytes(h, wp, hp, pitch, tenBit, a.dstFormat, a.srcBytes, a.dstBytes);
    a.refused = w % 2 != 0 || h % 2 != 0 || wp % 4 != 0;
    return a;
}

}  // namespace zttest
