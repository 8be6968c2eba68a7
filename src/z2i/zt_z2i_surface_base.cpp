// The base surface: construction from a resource description, the views it
// gives of itself, and the operations every format falls back on.
#include <cstdint>
#include <new>

#include "zt_z2i_class.h"
#include "zt_z2i_blit.h"
#include "zt_z2i_draw.h"
#include "zt_z2i_functions_internal.h"
#include "zt_z2i_block.h"
#include "zt_z2i_fill.h"
#include "zt_z2i_log.h"
#include "zt_z2i_perf.h"
#include "zt_z2i_rotate.h"
#include "zt_z2i_overlay.h"
#include "zt_z2i_types_internal.h"

ztg2dSurfaceBase::ztg2dSurfaceBase(const ztg2dSurfResourceDesc* pResdesc)
    : _handle_buffer_self(false),
      _stream(nullptr),
      _width(static_cast<int32_t>(pResdesc->width)),
      _height(static_cast<int32_t>(pResdesc->height)),
      _format(pResdesc->format),
      _tiling(pResdesc->tiling),
      _size(0),
      _buffer{nullptr, nullptr, nullptr, nullptr},
      _stride{0, 0, 0, 0} {
    uint32_t offsets[4] = {0, 0, 0, 0};
    int32_t strides[4] = {0, 0, 0, 0};
    // A description the layout rejects still gives a surface, but one with
    // no strides and no planes beyond the first, which every operation
    // refuses (SurfaceUsable).
    const bool laidOut = ztg2d::imgutils::image_get_addr_fill(offsets, strides, pResdesc) == ztSuccess;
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
                ztg2d::ztSurfaceCalculateBufferSizeImpl(pResdesc->width, pResdesc->height, pResdesc->format,
                                                        pResdesc->tiling, &_size, &alignedSize);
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

ztError_t ztg2dSurfaceBase::drawText(char*, ztg2dPoint, wchar_t*, ztg2dColor, uint32_t) {
    return ztErrorNotYetImplemented;
}

// Operations whose implementations have not landed yet.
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

// ---- Fill ---------------------------------------------------------------------

// Paints the rectangle with one colour under the blend: one work item per
// chroma block of the corrected rectangle, with the kernel of the format's
// chroma layout.
ztError_t ztg2dSurfaceBase::fill(ztg2dSurfFillParamDesc* pParamDesc) {
    if (pParamDesc == nullptr) return ztErrorInvalidParameter;
    ztg2dRectangle rect = pParamDesc->dstRectangle;
    ztg2dBlend blend = pParamDesc->blend;
    const ztError_t status = ztg2d::imgutils::CommonParameterCheck(&rect, &blend, _width, _height);
    if (status != ztSuccess) return status;

    // Unsigned differences: a rectangle left inverted by the check is caught
    // below, before its extent is used.
    const uint32_t merged_rect_width = static_cast<uint32_t>(rect.rightDown.x) - static_cast<uint32_t>(rect.leftTop.x) + 1u;
    const uint32_t merged_rect_height = static_cast<uint32_t>(rect.rightDown.y) - static_cast<uint32_t>(rect.leftTop.y) + 1u;
    const uint32_t pixel_size = ztg2d::imgutils::AdjustBlock(merged_rect_width, merged_rect_height, _format);
    const ztg2dColor64 col = ztg2d::widenColour(pParamDesc->color);
    const channelDescription src = getChannel();

    ztg2d::pixel::Layout layout;
    if (!ztg2d::blockLayoutFor(_format, layout)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support image format\n");
        return ztSuccess;
    }
    // A rectangle that lies outside the surface or has reversed corners
    // fills nothing; so does a surface without usable planes.
    if (ztg2d::imgutils::RectangleEmpty(rect) || !ztg2d::imgutils::SurfaceUsable(*this)) return ztSuccess;
    return ztg2d::launchFill(layout, pixel_size, _stream, src, rect, col, blend,
                             ztg2d::clipWidthFor(layout, merged_rect_width));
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

bool SurfaceUsable(const ztg2dSurfaceBase& surface) {
    const PixFmtDescriptor* desc = get_pix_fmt_desc(static_cast<qfc_format_t>(surface.format()));
    const pixel::FormatDesc* layout = pixel::formatDesc(surface.format());
    if (desc == nullptr || layout == nullptr) return false;
    bool used[4] = {false, false, false, false};
    for (int c = 0; c < 4; ++c) {
        if (desc->comp[c].step != 0) used[desc->comp[c].plane & 3] = true;
    }
    used[0] = true;
    for (int p = 0; p < 4; ++p) {
        if (!used[p]) continue;
        const int32_t stride = surface.stride(p);
        if (surface.buffer(p) == nullptr || stride <= 0) return false;
        // A stride shorter than a row of the plane would make the kernels
        // step into the next row, or past the plane.
        int64_t rowBytes = 0;
        if (image_get_linesize(static_cast<qfc_format_t>(surface.format()), surface.width(), p, &rowBytes) !=
                ztSuccess ||
            stride < rowBytes)
            return false;
        const pixel::PlaneGrain grain = pixel::planeGrain(*layout, p);
        if (reinterpret_cast<uintptr_t>(surface.buffer(p)) % grain.address != 0 ||
            static_cast<uint32_t>(stride) % grain.stride != 0)
            return false;
    }
    return true;
}

}  // namespace imgutils
}  // namespace ztg2d
