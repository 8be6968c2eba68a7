// Host side of the base class's generic blit, normalising blit and I420 <->
// NV12 copy: the blit geometry, the checks and the choice of kernel.
#include "host/zt_z2i_blit.h"

#include "zt_math_host.h"
#include "common/zt_z2i_rectangle.h"
#include "device/zt_z2i_blit.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "device/zt_z2i_block.h"
#include "host/zt_z2i_log.h"

using ztg2d::AffineMatrix;
using ztg2d::rectHeight;
using ztg2d::rectWidth;

namespace {

bool turned(ztg2dRotation r) { return r == ztg2dRotationRight90Degree || r == ztg2dRotationLeft90Degree; }

AffineMatrix matrix(float m00, float m01, float m02, float m10, float m11, float m12) {
    AffineMatrix m;
    m.mat[0][0] = m00;
    m.mat[0][1] = m01;
    m.mat[0][2] = m02;
    m.mat[1][0] = m10;
    m.mat[1][1] = m11;
    m.mat[1][2] = m12;
    return m;
}

}  // namespace

// With a quarter turn the source width pairs with the region's height.
AffineMatrix ztg2dSurfaceBase::getResizeMatrix(ztg2dRotation r, ztg2dRectangle src, ztg2dRectangle dst) {
    const float sw = (float)rectWidth<int32_t>(src), sh = (float)rectHeight<int32_t>(src);
    const float mw = (float)rectWidth<int32_t>(dst), mh = (float)rectHeight<int32_t>(dst);
    const float sx = turned(r) ? sw / mh : sw / mw;
    const float sy = turned(r) ? sh / mw : sh / mh;
    return matrix(sx, 0.0f, 0.0f, 0.0f, sy, 0.0f);
}

AffineMatrix ztg2dSurfaceBase::getRotationMatrix(ztg2dRotation r) {
    const double a = (double)(float)((int)r * 0.5);
    const float c = (float)zt_math_func_host_cospi(a);
    const float s = (float)zt_math_func_host_sinpi(a);
    return matrix(c, s, 0.0f, -s, c, 0.0f);
}

// Moves the rotated and scaled pixel centres back into the source rectangle:
// x (the region's width - 1) serves rotation 1, y (its height - 1) rotation 3.
AffineMatrix ztg2dSurfaceBase::getTranslationMatrix(ztg2dRotation r, float x, float y, ztg2dRectangle src,
                                                   ztg2dRectangle dst) {
    const float sw = (float)rectWidth<int32_t>(src), sh = (float)rectHeight<int32_t>(src);
    const float mw = (float)rectWidth<int32_t>(dst), mh = (float)rectHeight<int32_t>(dst);
    AffineMatrix m = matrix(1.0f, 0.0f, -0.5f, 0.0f, 1.0f, -0.5f);
    switch (r) {
        case ztg2dRotationRight90Degree: m.mat[1][2] = (sh / mw) * x; break;
        case ztg2dRotation180Degree:
            m.mat[0][2] = sw - 0.5f;
            m.mat[1][2] = sh - 0.5f;
            break;
        case ztg2dRotationLeft90Degree: m.mat[0][2] = (sw / mh) * y; break;
        default: break;
    }
    return m;
}

namespace ztg2d {

ztError_t checkBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                    ztg2dSurfFilterBlitParamDesc& p) {
    return imgutils::BlitParameterCheck(pParamDesc, &p, dst.width(), dst.height(), dst.format(), src.width(),
                                        src.height(), src.format());
}

// Fixes the region of a corrected record and builds the kernel arguments
// shared by the generic and the normalising blit (pixel_size is left to the
// caller). ztErrorInvalidValue, logged, when the region is empty.
ztError_t prepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase& dst, const ztg2dSurfFilterBlitParamDesc& p,
                      BlitArguments& a) {
    const ztg2dRectangle D = imgutils::merge_rectangle(p.dstRectangle, p.dstSubRectangle);
    if (imgutils::RectangleEmpty(D)) {
        imgutils::LogDisjointRegion(p.dstRectangle, p.dstSubRectangle);
        return ztErrorInvalidValue;
    }

    a.src = src.getChannel();
    a.dst = dst.getChannel();
    a.scale = ztg2dSurfaceBase::getResizeMatrix(p.rotation, p.srcRectangle, D);
    a.rotation = ztg2dSurfaceBase::getRotationMatrix(p.rotation);
    a.translation = ztg2dSurfaceBase::getTranslationMatrix(p.rotation, (float)(rectWidth<int32_t>(D) - 1),
                                                           (float)(rectHeight<int32_t>(D) - 1), p.srcRectangle, D);
    a.srcRect = p.srcRectangle;
    a.dstRect = D;
    a.pixel_size = 0;
    a.blend = p.blend;
    a.ColorStd = p.colorstd;
    a.type = p.filterType;
    return ztSuccess;
}

namespace {

// True when the planes a normalising blit writes floats into start on a
// float boundary; the floats of a plane lie at whole-float offsets from its
// base. Destinations without a float layout are not written. A refusal is
// logged.
bool floatPlanesAligned(const ztg2dSurfaceBase& dst) {
    if (!hasFloatLayout(dst.format())) return true;
    for (const pixel::Sample& s : pixel::formatDesc(dst.format())->comp) {
        if (s.unit != 0 && reinterpret_cast<uintptr_t>(dst.buffer(s.plane)) % sizeof(float) != 0) {
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                       "normalising blit: destination plane %d address %p does not start on a %u-byte float\n",
                       static_cast<int>(s.plane), dst.buffer(s.plane), static_cast<unsigned>(sizeof(float)));
            return false;
        }
    }
    return true;
}

// The rows the normalising writer stores floats into in each plane of a
// destination: each element of the format's own layout (`unit` bytes)
// becomes a record of floats at the same element index, one float per
// component of a packed or three-byte pixel and one otherwise, so the rows
// of a plane and their stride grow by the record's bytes over the element's.
struct FloatPlanes {
    StridedRegion plane[3];
};

FloatPlanes floatPlanes(const channelDescription& dst) {
    FloatPlanes r;
    if (!hasFloatLayout(dst.format)) return r;
    const pixel::FormatDesc& d = *pixel::formatDesc(dst.format);
    int channel[4];
    uint32_t bits[4];
    const uint64_t floats = d.kind == pixel::Kind::Packed ? (uint64_t)packedRecord(d, channel, bits) : 0;
    for (const pixel::Sample& s : d.comp) {
        if (s.unit == 0) continue;
        const uint64_t record = floats != 0 ? floats : s.unit == 3 ? 3 : 1;
        const uint64_t scale = record * sizeof(float) / s.unit;
        StridedRegion rows = planeRegion(dst, s.plane);
        rows.pitch *= scale;
        rows.rowBytes *= scale;
        r.plane[s.plane] = rows;
    }
    return r;
}

// The bytes from the first float of each plane to the last.
PlaneRanges floatRanges(const channelDescription& dst) {
    const FloatPlanes floats = floatPlanes(dst);
    PlaneRanges r;
    for (int p = 0; p < 3; ++p) r.plane[p] = span(floats.plane[p]);
    return r;
}

// True when no two planes of a normalising destination have float rows
// that share a byte: their work items would write the same bytes. The
// floats of planes that share no byte as pixels may still meet (planes
// side by side in the rows of one buffer, planes packed back to back).
bool floatPlanesApart(const ztg2dSurfaceBase& dst) {
    const FloatPlanes floats = floatPlanes(dst.getChannel());
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < i; ++j)
            if (sharesBytes(namedRegion(floats.plane[j], "destination floats of plane %d", j),
                            namedRegion(floats.plane[i], "destination floats of plane %d", i)))
                return false;
    return true;
}

// True when the floats a normalising blit may write into `dst` lie within
// its declared buffer size (single-buffer surfaces; 0: not given, and the
// float extent is the caller's). Otherwise logs the plane and both figures.
bool floatsWithinDeclaredSize(const ztg2dSurfaceBase& dst) {
    const uint32_t size = dst.declaredSize();
    if (size == 0) return true;
    const PlaneRanges floats = floatRanges(dst.getChannel());
    const uintptr_t base = reinterpret_cast<uintptr_t>(dst.buffer(0));
    for (int p = 0; p < 3; ++p) {
        const ByteRange& r = floats.plane[p];
        if (r.end > r.begin && r.end - base > size) {
            ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                       "destination floats of plane %d end %llu bytes into the buffer, past its size of %u bytes\n", p,
                       static_cast<unsigned long long>(r.end - base), size);
            return false;
        }
    }
    return true;
}

}  // namespace

ztError_t checkAndPrepareBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                              ztg2dSurfFilterBlitParamDesc& p, BlitArguments& a) {
    if (!dest || !pParamDesc) return ztErrorInvalidParameter;
    const ztError_t status = checkBlit(src, *dest, pParamDesc, p);
    return status != ztSuccess ? status : prepareBlit(src, *dest, p, a);
}

ztError_t genericBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) {
    ztg2dSurfFilterBlitParamDesc p;
    BlitArguments a;
    const ztError_t status = checkAndPrepareBlit(src, dest, pParamDesc, p, a);
    if (status != ztSuccess) return status;
    a.pixel_size = imgutils::AdjustBlock(rectWidth<uint32_t>(a.dstRect), rectHeight<uint32_t>(a.dstRect),
                                         dest->format());
    pixel::Layout layout;
    if (!blockLayoutFor(dest->format(), layout)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support image format\n");
        return ztSuccess;
    }
    // A source sharing memory with the destination is read from a copy.
    const SourceSnapshot snapshot(a.src, a.dst, src.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    return launchBlit(layout, a, src.stream());
}

ztError_t normalizingBlit(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                          const float* mean, const float* std) {
    if (!dest || !pParamDesc) return ztErrorInvalidParameter;
    if (!mean || !std) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "normalising blit: the %s array is null\n", mean ? "std" : "mean");
        return ztErrorInvalidValue;
    }
    ztg2dSurfFilterBlitParamDesc p;
    ztError_t status = checkBlit(src, *dest, pParamDesc, p);
    if (status != ztSuccess) return status;
    if (!floatPlanesAligned(*dest)) return ztErrorInvalidValue;
    if (!floatsWithinDeclaredSize(*dest)) return ztErrorInvalidValue;
    if (!floatPlanesApart(*dest)) return ztErrorInvalidValue;
    // The warning comes before the region is fixed: an empty region still
    // reports the blend.
    if (p.blend != ztg2dBlendNone)
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn,
                   "warning: blitAndNormalize with blend type except ztg2dBlendNone may cause issues\n");
    BlitArguments a;
    status = prepareBlit(src, *dest, p, a);
    if (status != ztSuccess) return status;
    normalize_arg n;
    for (int i = 0; i < 4; ++i) {
        n.mean[i] = mean[i];
        n.reciprocal_std[i] = 1.0f / std[i];
    }
    a.pixel_size = rectWidth<uint32_t>(a.dstRect) * rectHeight<uint32_t>(a.dstRect);
    // A source sharing memory with the floats written is read from a copy:
    // the float planes run past the destination's pixels.
    const SourceSnapshot snapshot(a.src, floatRanges(a.dst), src.stream());
    if (snapshot.status() != ztSuccess) return snapshot.status();
    return launchNormalizeBlit(a, n, src.stream());
}

bool copiesAsI420NV12(const channelDescription& src, const channelDescription& dst) {
    const bool pair = (src.format == ztg2dFormatI420 && dst.format == ztg2dFormatNV12) ||
                      (src.format == ztg2dFormatNV12 && dst.format == ztg2dFormatI420);
    return pair && src.width == dst.width && src.height == dst.height;
}

ztError_t copyI420NV12(ztg2dSurfaceBase& surface, const channelDescription& src, const channelDescription& dst) {
    const bool evenSize = src.width > 0 && src.height > 0 && src.width % 2 == 0 && src.height % 2 == 0;
    if (!copiesAsI420NV12(src, dst) || !evenSize) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "I420/NV12 copy refused: %dx%d format %d to %dx%d format %d\n",
                   src.width, src.height, static_cast<int>(src.format), dst.width, dst.height,
                   static_cast<int>(dst.format));
        return ztErrorInvalidValue;
    }
    return launchI420NV12Copy(src, dst, surface.stream());
}

}  // namespace ztg2d
