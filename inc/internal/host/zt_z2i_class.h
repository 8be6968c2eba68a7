// Surface classes: one image in caller-owned device memory, with the
// operations the library can run on it. The plain base class serves every
// format; the RGBA8888, NV12 and I420 classes take over the operations they
// have specialised kernels for.
#pragma once

#include <cstdint>
#include <cwchar>

#include "ztruntime.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"

class ztg2dSurfaceBase {
public:
    explicit ztg2dSurfaceBase(const ztg2dSurfResourceDesc* pResdesc);
    ztg2dSurfaceBase(const ztg2dSurfaceBase&) = delete;
    ztg2dSurfaceBase& operator=(const ztg2dSurfaceBase&) = delete;

    // Virtual operations, in slot order. Every surface they are handed has
    // been admitted once, by the implementation layer
    // (imgutils::AdmitSurface); they do not check it again.
    virtual ~ztg2dSurfaceBase();
    virtual ztError_t drawLine(ztg2dSurfLineParamDesc* pLineDesc);
    virtual ztError_t drawBox(ztg2dSurfBoxParamDesc* pBoxDesc);
    virtual ztError_t fill(ztg2dSurfFillParamDesc* pParamDesc);
    virtual ztError_t blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc);
    virtual ztError_t blitAndNormalize(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc, float* mean,
                                       float* std);
    virtual ztError_t overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc);
    virtual ztError_t blitperf(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc);
    virtual ztError_t getAttribute(ztg2dSurfResourceDesc* pResDesc);
    virtual ztError_t I420ConvertNV12(channelDescription src, channelDescription dst);
    virtual ztError_t drawText(char* font_path, ztg2dPoint start, wchar_t* text, ztg2dColor color, uint32_t size);
    virtual ztError_t transpose(ztg2dSurfaceBase* dest);
    virtual ztError_t rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot);

    // The stream on which the operation in progress queues its work.
    void setStream(ztStream_t s) { _stream = s; }
    // By-value view of the surface handed to the kernels.
    channelDescription getChannel() const;

    // Blit geometry: the scale, rotation and translation matrices that map a
    // pixel of region dst back into rectangle src under rotation r. They read
    // no member of the surface.
    static ztg2d::AffineMatrix getResizeMatrix(ztg2dRotation r, ztg2dRectangle src, ztg2dRectangle dst);
    static ztg2d::AffineMatrix getRotationMatrix(ztg2dRotation r);
    static ztg2d::AffineMatrix getTranslationMatrix(ztg2dRotation r, float x, float y, ztg2dRectangle src,
                                                    ztg2dRectangle dst);

    // Read-only access for the implementation layer, the checks and tests.
    ztStream_t stream() const { return _stream; }
    int32_t width() const { return _width; }
    int32_t height() const { return _height; }
    ztg2dFormat format() const { return _format; }
    ztg2dTiling tiling() const { return _tiling; }
    uint32_t size() const { return _size; }
    // The buffer size the caller declared for a single-buffer surface; 0
    // when not given (and for the other kinds).
    uint32_t declaredSize() const { return _declaredSize; }
    // Whether the layout routine accepted the description at creation; a
    // surface it rejected has no strides and no planes beyond the first.
    bool laidOut() const { return _laidOut; }
    // Whether the caller gave the planes one by one (ztResTypeMultiPlane).
    bool planesGiven() const { return _planesGiven; }
    void* buffer(int plane) const { return _buffer[plane]; }
    int32_t stride(int plane) const { return _stride[plane]; }

protected:
    bool _handle_buffer_self;
    ztStream_t _stream;
    int32_t _width;
    int32_t _height;
    ztg2dFormat _format;
    ztg2dTiling _tiling;
    uint32_t _size;
    void* _buffer[4];
    int32_t _stride[4];
    uint32_t _declaredSize;
    bool _laidOut;
    bool _planesGiven;
};

class ztg2dSurfaceBaseRGBA : public ztg2dSurfaceBase {
public:
    explicit ztg2dSurfaceBaseRGBA(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceBaseRGBA() override;
};

class ztg2dSurfaceBaseYUV : public ztg2dSurfaceBase {
public:
    explicit ztg2dSurfaceBaseYUV(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceBaseYUV() override;
};

class ztg2dSurfaceBaseYUV_1 : public ztg2dSurfaceBaseYUV {
public:
    explicit ztg2dSurfaceBaseYUV_1(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceBaseYUV_1() override;
};

class ztg2dSurfaceBaseYUV_2 : public ztg2dSurfaceBaseYUV {
public:
    explicit ztg2dSurfaceBaseYUV_2(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceBaseYUV_2() override;
};

class ztg2dSurfaceBaseYUV_3 : public ztg2dSurfaceBaseYUV {
public:
    explicit ztg2dSurfaceBaseYUV_3(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceBaseYUV_3() override;
};

class ztg2dSurfaceRGBA8888 : public ztg2dSurfaceBaseRGBA {
public:
    explicit ztg2dSurfaceRGBA8888(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceRGBA8888() override;
    ztError_t drawLine(ztg2dSurfLineParamDesc* pLineDesc) override;
    ztError_t drawBox(ztg2dSurfBoxParamDesc* pBoxDesc) override;
    ztError_t fill(ztg2dSurfFillParamDesc* pParamDesc) override;
    ztError_t blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) override;
    ztError_t rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) override;
    ztError_t overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) override;
};

class ztg2dSurfaceNV12 : public ztg2dSurfaceBaseYUV_2 {
public:
    explicit ztg2dSurfaceNV12(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceNV12() override;
    ztError_t drawLine(ztg2dSurfLineParamDesc* pLineDesc) override;
    ztError_t drawBox(ztg2dSurfBoxParamDesc* pBoxDesc) override;
    ztError_t fill(ztg2dSurfFillParamDesc* pParamDesc) override;
    ztError_t blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) override;
    ztError_t rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) override;
    ztError_t overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) override;
};

class ztg2dSurfaceI420 : public ztg2dSurfaceBaseYUV_3 {
public:
    explicit ztg2dSurfaceI420(const ztg2dSurfResourceDesc* pResdesc);
    ~ztg2dSurfaceI420() override;
    ztError_t drawLine(ztg2dSurfLineParamDesc* pLineDesc) override;
    ztError_t drawBox(ztg2dSurfBoxParamDesc* pBoxDesc) override;
    ztError_t fill(ztg2dSurfFillParamDesc* pParamDesc) override;
    ztError_t blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* pParamDesc) override;
    ztError_t rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) override;
    ztError_t overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* pParamDesc) override;
};

// ---- Selection of the blit kernels of the RGBA8888, NV12 and I420 classes --

namespace ztg2d {
// Launcher of a template blit instance for sampler T and writer U: queues the
// instance with the given configuration on `stream` and returns the runtime's
// status of the launch (host/zt_z2i_launch.h).
template <typename T, typename U>
using BlitTemplateHandle = ztError_t (*)(dim3 grid, dim3 block, ztStream_t stream, const T&, const U&,
                                    const channelDescription_st&, const channelDescription_st&, const AffineMatrix&,
                                    const AffineMatrix&, const AffineMatrix&, const ztg2dRectangle_st&,
                                    const ztg2dRectangle_st&, const uint32_t&);
}  // namespace ztg2d

// The instance of sampler T, writer U, class format `src` and destination
// value `dst` (-1 or 0 to 51) for `blend`: each compiled blend
// (ZT_AXIS_BLENDS, common/zt_z2i_axes.h) selects its own, every other value None.
template <typename T, typename U, int src, int dst>
ztg2d::BlitTemplateHandle<T, U> ChooseBlendBlit(ztg2dBlend blend);

// The instance for destination format `dst` and `blend`; values outside 0 to
// 51 select the empty instance of -1. Never null.
template <typename T, typename U, int src>
ztg2d::BlitTemplateHandle<T, U> ChooseDstFormatBlit(ztg2dFormat dst, ztg2dBlend blend);

// ---- Selection of the overlay kernels of the RGBA8888, NV12 and I420 classes

namespace ztg2d {
// Launcher of a template overlay instance: queues the instance with the
// given configuration on `stream` and returns the runtime's status of the
// launch (host/zt_z2i_launch.h).
using OverlayTemplateHandle = ztError_t (*)(dim3 grid, dim3 block, ztStream_t stream,
                                            const channelDescription_st& src, const channelDescription_st& dst,
                                            const uint32_t& dst_rect_width, const uint32_t& size,
                                            const ztg2dRectangle_st& sr, const ztg2dRectangle_st& dr);
}  // namespace ztg2d

// The overlay instance of class format `src` and destination value `dst` (-1
// or 0 to 51) for `blend`: each compiled blend (ZT_AXIS_BLENDS,
// common/zt_z2i_axes.h) selects its own, every other value None.
template <int src, int dst>
ztg2d::OverlayTemplateHandle ChooseBlendOverlay(ztg2dBlend blend);

// The overlay instance for destination format `dst` and `blend`; values
// outside 0 to 51 select the empty instance of -1. Never null.
template <int src>
ztg2d::OverlayTemplateHandle ChooseDstFormatOverlay(ztg2dFormat dst, ztg2dBlend blend);

// Builds the surface of the class its format calls for. The caller owns the
// result and releases it with delete.
ztg2dSurfaceBase* generateSurface(const ztg2dSurfResourceDesc* pResdesc);

// The two arrays a text drawing would hand to a stream callback for release.
struct ztg2dDrawTextArrays {
    uint8_t** p1;
    uint32_t* p2;
};

// Stream-callback shaped release routine for a ztg2dDrawTextArrays record
// allocated with new (and its arrays with new[]).
void DrawTextFree(ztStream_t stream, ztError_t status, void* p);

namespace ztg2d {
namespace imgutils {

// True when an operation may touch the surface's memory: its format is one
// of the 52 known ones and every plane that format uses has a non-null
// pointer and a positive stride that holds a row of the plane, both aligned
// as the kernels address the plane (pixel::planeGrain), and a declared
// buffer size, when given, holds every plane. Logs nothing.
bool SurfaceUsable(const ztg2dSurfaceBase& surface);

// The side of an operation a surface is on, as refusals name it.
enum class SurfaceRole { Source, Destination };
const char* RoleName(SurfaceRole role);

// ztSuccess when an operation may use the surface in this role: it is usable
// and, as the surface an operation writes, no two of its planes share a byte
// (work items of different planes would write the same bytes). Otherwise
// ztErrorInvalidValue and one warn line naming the role, the plane and the
// rule with its values. The implementation layer admits each surface of a
// call here, before the operation runs.
ztError_t AdmitSurface(const ztg2dSurfaceBase& surface, SurfaceRole role);

}  // namespace imgutils
}  // namespace ztg2d

// Refusals that the admission of surfaces and the checks of rotation,
// transposition and the perf blit share; the first argument is the role.
#define ZT_Z2I_MSG_PLANE_ADDRESS "%s plane %d address %p is not a multiple of %u bytes\n"
#define ZT_Z2I_MSG_PLANE_STRIDE_GRAIN "%s plane %d stride %d is not a multiple of %u bytes\n"
#define ZT_Z2I_MSG_PLANE_STRIDE_SHORT "%s plane %d stride %d is shorter than its row of %lld bytes\n"
