// The base surface: construction from a resource description, the views it
// gives of itself, and the operations every format falls back on.
#include <cstdint>
#include <new>

#include "common/zt_z2i_rectangle.h"
#include "host/zt_z2i_byte_range.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_blit.h"
#include "host/zt_z2i_draw.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"
#include "host/zt_z2i_perf.h"
#include "host/zt_z2i_size_queries.h"
#include "host/zt_z2i_rotate.h"
#include "host/zt_z2i_overlay.h"
#include "common/zt_z2i_types_internal.h"

ztg2dSurfaceBase::ztg2dSurfaceBase(const ztg2dSurfResourceDesc* pResdesc)
    : _handle_buffer_self(false),
      _stream(nullptr),
      _width(static_cast<int32_t>(pResdesc->width)),
      _height(static_cast<int32_t>(pResdesc->height)),
      _format(pResdesc->format),
      _tiling(pResdesc->tiling),
      _size(0),
      _buffer{nullptr, nullptr, nullptr, nullptr},
      _stride{0, 0, 0, 0},
      _declaredSize(pResdesc->resType == ztResTypeQFSurfWithBuffer ? pResdesc->size : 0),
      _laidOut(false),
      _planesGiven(pResdesc->resType == ztResTypeMultiPlane) {
    uint32_t offsets[4] = {0, 0, 0, 0};
    int32_t strides[4] = {0, 0, 0, 0};
    // A description the layout rejects still gives a surface, but one with
    // no strides and no planes beyond the first, which the implementation
    // layer refuses (AdmitSurface) naming what the layout rejected.
    const bool laidOut = ztg2d::imgutils::image_get_addr_fill(offsets, strides, pResdesc) == ztSuccess;
    _laidOut = laidOut;
    if (laidOut) {
        for (int i = 0; i < 4; ++i) _stride[i] = strides[i];
    }

    switch (pResdesc->resType) {
        case ztResTypeQFSurfWithBuffer: {
            uint8_t* base = static_cast<uint8_t*>(pResdesc->buffer);
            _buffer[0] = base;
            if (laidOut && base != nullptr) {
                // Planes the format lacks have offset 0 and so point at plane 0.
                // Without a buffer every plane stays null: an offset added to
                // a null pointer would be undefined and point nowhere real.
                for (int i = 1; i < 4; ++i) _buffer[i] = base + offsets[i];
            }
            if (laidOut) {
                // The packed size is written even when the aligned size that
                // is computed alongside (and dropped) fails.
                uint32_t alignedSize = 0;
                ztg2d::bufferSizes(pResdesc->width, pResdesc->height, pResdesc->format, pResdesc->tiling, &_size,
                                   &alignedSize, false);
            }
            break;
        }
        case ztResTypeMultiPlane:
            _buffer[0] = pResdesc->planeBuffer[0];
            if (laidOut) {
                for (int i = 0; i < 4; ++i) {
                    _buffer[i] = pResdesc->planeBuffer[i];
                    _stride[i] = pResdesc->planeStride[i];
                }
            }
            break;
        default:
            break;
    }
}

ztg2dSurfaceBase::~ztg2dSurfaceBase() {
    if (_handle_buffer_self) ztFree(_buffer[0]);
}

channelDescription ztg2dSurfaceBase::getChannel() const {
    channelDescription c{};
    for (int i = 0; i < 4; ++i) {
        c.buffer[i] = _buffer[i];
        c.stride[i] = _stride[i];
    }
    c.width = _width;
    c.height = _height;
    c.YdUV = 0;
    c.format = _format;
    return c;
}

ztError_t ztg2dSurfaceBase::getAttribute(ztg2dSurfResourceDesc* pResDesc) {
    if (pResDesc == nullptr) return ztErrorInvalidParameter;
    pResDesc->resType = ztResTypeSurAttr;
    pResDesc->width = static_cast<uint32_t>(_width);
    pResDesc->height = static_cast<uint32_t>(_height);
    pResDesc->format = _format;
    pResDesc->tiling = _tiling;
    pResDesc->buffer = _buffer[0];
    pResDesc->size = _size;
    return ztSuccess;
}

ztError_t ztg2dSurfaceBase::drawLine(ztg2dSurfLineParamDesc* pLineDesc) {
    return ztg2d::drawLineGeneric(*this, pLineDesc);
}
ztError_t ztg2dSurfaceBase::drawBox(ztg2dSurfBoxParamDesc* pBoxDesc) { return ztg2d::drawBoxGeneric(*this, pBoxDesc); }
ztError_t ztg2dSurfaceBase::fill(ztg2dSurfFillParamDesc* pParamDesc) { return ztg2d::fillGeneric(*this, pParamDesc); }

ztError_t ztg2dSurfaceBase::drawText(char*, ztg2dPoint, wchar_t*, ztg2dColor, uint32_t) {
    ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "text drawing is not implemented\n");
    return ztErrorNotYetImplemented;
}

// The generic versions, each handed to the module that implements it; the
// RGBA8888, NV12 and I420 classes replace blit, overlay and rotate.
ztError_t ztg2dSurfaceBase::blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) {
    return ztg2d::genericBlit(*this, dest, pParamDesc);
}
ztError_t ztg2dSurfaceBase::blitAndNormalize(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc,
                                             float* mean, float* std) {
    return ztg2d::normalizingBlit(*this, dest, pParamDesc, mean, std);
}
ztError_t ztg2dSurfaceBase::overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) {
    return ztg2d::baseOverlay(*this, dest, pParamDesc);
}
ztError_t ztg2dSurfaceBase::blitperf(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) {
    return ztg2d::perfBlit(*this, dest, pParamDesc);
}
ztError_t ztg2dSurfaceBase::I420ConvertNV12(channelDescription src, channelDescription dst) {
    return ztg2d::copyI420NV12(*this, src, dst);
}
ztError_t ztg2dSurfaceBase::transpose(ztg2dSurfaceBase* dest) { return ztg2d::transposeSurface(*this, dest); }
ztError_t ztg2dSurfaceBase::rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) {
    return ztg2d::rotateSurface(*this, dest, rot, ztg2d::rotateImageLaunch);
}

ztg2dSurfaceBase* generateSurface(const ztg2dSurfResourceDesc* pResdesc) {
    switch (pResdesc->format) {
        case ztg2dFormatRGBA8888:
            return new ztg2dSurfaceRGBA8888(pResdesc);
        case ztg2dFormatI420:
            return new ztg2dSurfaceI420(pResdesc);
        case ztg2dFormatNV12:
            return new ztg2dSurfaceNV12(pResdesc);
        default:
            return new ztg2dSurfaceBase(pResdesc);
    }
}

void DrawTextFree(ztStream_t, ztError_t, void* p) {
    ztg2dDrawTextArrays* arrays = static_cast<ztg2dDrawTextArrays*>(p);
    if (arrays == nullptr) return;
    delete[] arrays->p1;
    delete[] arrays->p2;
    delete arrays;
}

namespace ztg2d {
namespace imgutils {

namespace {

// A refusal: one warn line when `role` names the side of the surface (the
// implementation layer's admission), none for SurfaceUsable.
#define ZT_Z2I_REFUSE(role, ...)                                               \
    do {                                                                        \
        if ((role) != nullptr) ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, __VA_ARGS__); \
        return false;                                                           \
    } while (0)

// Whether plane p holds samples of the format.
bool planeUsed(const PixFmtDescriptor& desc, int p) {
    if (p == 0) return true;
    for (const ComponentDescriptor& c : desc.comp)
        if (c.step != 0 && (c.plane & 3) == p) return true;
    return false;
}

// The bytes of plane p of a surface as the kernels address them: its rows,
// stride apart, each `rowBytes` long. The stride is positive.
StridedRegion planeBytes(const ztg2dSurfaceBase& s, const PixFmtDescriptor& desc, int p, int64_t rowBytes) {
    const int64_t rows = PlaneRows(&desc, p, s.height());
    return stridedRegion(s.buffer(p), static_cast<uint32_t>(s.stride(p)), static_cast<uint64_t>(rowBytes),
                        static_cast<uint64_t>(rows > 0 ? rows : 0));
}

// The element in which plane p of format d is counted against the 32-bit
// bound: a byte for planes of 8-bit samples, a 3-byte pixel for RGB888 and
// BGR888, and for the others the unit of a sample the kernels load whole (a
// 16-bit sample, a packed 16- or 32-bit word); 1 for a plane without one.
// The kernels form an index into a plane in unsigned 32-bit arithmetic,
// counted in bytes (template, perf and I420/NV12 copy kernels on 8-bit
// planes) or in elements no smaller than this (readers, writers, template
// RGBA8888 words, rotations; the normalising writer scales the index to
// floats only afterwards); rows of 3-byte pixels are addressed in 64 bits,
// but the pixels of an operation, at most one per element of plane 0, are
// counted in 32. YUYV and UYVY count in bytes too, although the kernels
// index them in 2-byte units: their bound is stated in their samples' unit.
uint32_t addressedElement(const pixel::FormatDesc& d, int p) {
    uint32_t element = 0;
    for (const pixel::Sample& s : d.comp)
        if (s.unit != 0 && s.plane == p && (element == 0 || s.unit < element)) element = s.unit;
    if (element == 0) return 1u;
    return pixel::loadsWholeUnits(d.kind) || element == 3 ? element : 1u;
}

// The public names of the formats, as refusals name them.
constexpr const char* kFormatNames[pixel::kFormatCount] = {
    "RGBA8888", "R5G5B5A1", "RGBA4444", "BGR565", "BGRA8888", "BGRX8888", "B10G10R10A2", "B5G5R5A1", "B5G5R5X1",
    "BGRA4444", "BGRX4444", "RGB565", "ABGR8888", "A1B5G5R5", "ABGR4444", "ARGB8888", "A1R5G5B5", "ARGB4444",
    "RGB888", "BGR888", "BGR888Planar", "RGB888Planar", "RGBP10", "RGBP12", "YUV444P", "YUV411P", "YUV410P",
    "YUV410VP", "YUV400", "YUV16", "YVU16", "YU16", "YV16", "YUYV", "UYVY", "YV12", "I420", "NV12", "NV21", "NV16",
    "NV61", "P010MSB", "P010LSB", "I010", "YUV444P10", "YUV422P10", "YUV444P12", "NV12P12", "YUV420P12", "YUV422P12",
    "GRAY8", "GRAY10",
};

// Usability of a surface (SurfaceUsable); `role` names its side when a
// refusal is to be logged. The rows of the planes go to `planes` (empty for
// a plane the format does not use).
bool usable(const ztg2dSurfaceBase& surface, const char* role, StridedRegion planes[4]) {
    const PixFmtDescriptor* desc = get_pix_fmt_desc(static_cast<qfc_format_t>(surface.format()));
    const pixel::FormatDesc* layout = pixel::formatDesc(surface.format());
    if (desc == nullptr || layout == nullptr)
        ZT_Z2I_REFUSE(role, "%s format %d is not one of the 52 formats\n", role, static_cast<int>(surface.format()));
    if (!surface.laidOut()) {
        // What the layout rejected at creation (which logged it at err), found
        // again without its lines: a side that is not a multiple of the chroma
        // block, else a size whose rows or offsets do not fit.
        const int32_t blockW = 1 << desc->log2_chroma_w, blockH = 1 << desc->log2_chroma_h;
        if (surface.width() % blockW != 0)
            ZT_Z2I_REFUSE(role, "%s width %d is not a multiple of the format's chroma block width %d\n", role,
                          surface.width(), blockW);
        if (surface.height() % blockH != 0)
            ZT_Z2I_REFUSE(role, "%s height %d is not a multiple of the format's chroma block height %d\n", role,
                          surface.height(), blockH);
        // Planes given one by one are placed by the caller, but every surface
        // is laid out as one buffer too, and that layout failed.
        if (surface.planesGiven())
            ZT_Z2I_REFUSE(role,
                          "%s %s %ux%u is refused although its planes were given one by one: the one-buffer "
                          "layout of that format and size does not fit 32-bit offsets\n",
                          role, kFormatNames[surface.format()], static_cast<uint32_t>(surface.width()),
                          static_cast<uint32_t>(surface.height()));
        ZT_Z2I_REFUSE(role, "%s of %ux%u pixels has no layout: its rows or plane offsets do not fit 32 bits\n",
                      role, static_cast<uint32_t>(surface.width()), static_cast<uint32_t>(surface.height()));
    }
    for (int p = 0; p < 4; ++p) {
        planes[p] = StridedRegion{};
        if (!planeUsed(*desc, p)) continue;
        const int32_t stride = surface.stride(p);
        if (surface.buffer(p) == nullptr) ZT_Z2I_REFUSE(role, "%s plane %d has a null pointer\n", role, p);
        if (stride <= 0) ZT_Z2I_REFUSE(role, "%s plane %d stride %d is not positive\n", role, p, stride);
        // A stride shorter than a row of the plane would make the kernels
        // step into the next row, or past the plane.
        int64_t rowBytes = 0;
        if (image_get_linesize(static_cast<qfc_format_t>(surface.format()), surface.width(), p, &rowBytes) !=
            ztSuccess)
            ZT_Z2I_REFUSE(role, "%s plane %d has no row size at width %d\n", role, p, surface.width());
        if (stride < rowBytes)
            ZT_Z2I_REFUSE(role, ZT_Z2I_MSG_PLANE_STRIDE_SHORT, role, p, stride, static_cast<long long>(rowBytes));
        const pixel::PlaneGrain grain = pixel::planeGrain(*layout, p);
        if (reinterpret_cast<uintptr_t>(surface.buffer(p)) % grain.address != 0)
            ZT_Z2I_REFUSE(role, ZT_Z2I_MSG_PLANE_ADDRESS, role, p, surface.buffer(p), grain.address);
        if (static_cast<uint32_t>(stride) % grain.stride != 0)
            ZT_Z2I_REFUSE(role, ZT_Z2I_MSG_PLANE_STRIDE_GRAIN, role, p, stride, grain.stride);
        planes[p] = planeBytes(surface, *desc, p, rowBytes);
        // A plane of 2^32 elements or more would be addressed modulo 2^32,
        // and the pixels of an operation over it miscounted.
        const ByteRange bytes = span(planes[p]);
        const uint64_t extent = bytes.end - bytes.begin;
        const uint32_t element = addressedElement(*layout, p);
        if (extent >= (uint64_t{element} << 32))
            ZT_Z2I_REFUSE(role, "%s plane %d spans %llu bytes, 2^32 or more of its %u-byte elements (32-bit offsets)\n",
                          role, p, static_cast<unsigned long long>(extent), element);
    }
    // A declared buffer size (single-buffer surfaces; 0 when not given) must
    // hold every plane as the layout placed it.
    const uint32_t size = surface.declaredSize();
    if (size != 0) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(surface.buffer(0));
        for (int p = 0; p < 4; ++p) {
            const ByteRange bytes = span(planes[p]);
            if (bytes.end > bytes.begin && bytes.end - base > size)
                ZT_Z2I_REFUSE(role, "%s plane %d ends %llu bytes into the buffer, past its size of %u bytes\n", role,
                              p, static_cast<unsigned long long>(bytes.end - base), size);
        }
    }
    return true;
}

#undef ZT_Z2I_REFUSE

}  // namespace

bool SurfaceUsable(const ztg2dSurfaceBase& surface) {
    StridedRegion planes[4];
    return usable(surface, nullptr, planes);
}

const char* RoleName(SurfaceRole role) { return role == SurfaceRole::Source ? "source" : "destination"; }

ztError_t AdmitSurface(const ztg2dSurfaceBase& surface, SurfaceRole role) {
    const char* name = RoleName(role);
    StridedRegion planes[4];
    if (!usable(surface, name, planes)) return ztErrorInvalidValue;
    // Work items write the planes of a destination without order between
    // them: no two may share a byte. Sources may share planes.
    if (role == SurfaceRole::Destination) {
        for (int i = 1; i < 4; ++i)
            for (int j = 0; j < i; ++j)
                if (sharesBytes(namedRegion(planes[j], "%s plane %d", name, j),
                                namedRegion(planes[i], "%s plane %d", name, i)))
                    return ztErrorInvalidValue;
    }
    return ztSuccess;
}

}  // namespace imgutils
}  // namespace ztg2d
