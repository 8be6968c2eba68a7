// Host side of surface rotation and transposition: the layout family of the
// source, the checks of the destination, and the launch.
#include "host/zt_z2i_rotate.h"

#include <cstdint>

#include "host/zt_z2i_byte_range.h"
#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "host/zt_z2i_log.h"

namespace ztg2d {

namespace {

// Every format of a family is laid out as the family says.
constexpr bool familiesMatchDescriptors() {
    for (int f = 0; f < QFC_FORMAT_NB; ++f) {
        const int family = transposeFamilyOf(f);
        if (family < 0) continue;
        const TurnLayout a = turnLayoutOf(pix_fmt_descriptors[f]), b = kTurnLayouts[family];
        if (a.lumaBytes != b.lumaBytes || a.chromaBytes != b.chromaBytes || a.chromaPlanes != b.chromaPlanes ||
            a.chromaHalved != b.chromaHalved || pix_fmt_descriptors[f].log2_chroma_w != pix_fmt_descriptors[f].log2_chroma_h)
            return false;
    }
    return true;
}
static_assert(familiesMatchDescriptors(), "a format's planes differ from its turn family's");

// The rows plane k of a w x h surface of layout L occupies. False, with the
// reason logged for the surface of side `role`, when the kernels cannot move
// the plane: its pointer or stride is not a whole number of elements, a
// stride does not hold a row, or an element offset would not fit in 32 bits.
// The stride is positive (AdmitSurface).
bool planeRange(const ztg2dSurfaceBase& s, const char* role, int k, const TurnLayout& L, uint32_t w, uint32_t h,
                StridedRegion& out) {
    const uint32_t bytes = k == 0 ? L.lumaBytes : L.chromaBytes;
    if (k > 0 && L.chromaHalved) {
        w >>= 1;
        h >>= 1;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(s.buffer(k));
    const uint32_t stride = static_cast<uint32_t>(s.stride(k));
    if (base % bytes != 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, ZT_Z2I_MSG_PLANE_ADDRESS, role, k, s.buffer(k), bytes);
        return false;
    }
    if (stride % bytes != 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, ZT_Z2I_MSG_PLANE_STRIDE_GRAIN, role, k, s.stride(k), bytes);
        return false;
    }
    out = stridedRegion(s.buffer(k), 0, 0, 0);
    if (w == 0 || h == 0) return true;
    const uint64_t pitch = stride / bytes;
    if (pitch < w) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, ZT_Z2I_MSG_PLANE_STRIDE_SHORT, role, k, s.stride(k),
                   static_cast<long long>(uint64_t{w} * bytes));
        return false;
    }
    const uint64_t last = (uint64_t{h} - 1u) * pitch + w - 1u;
    if (last >= (uint64_t{1} << 32)) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "%s plane %d reaches element %llu, past the 32-bit element offsets\n",
                   role, k, static_cast<unsigned long long>(last));
        return false;
    }
    out = stridedRegion(s.buffer(k), stride, uint64_t{w} * bytes, h);
    return true;
}

// Whether src can be turned into dest, both admitted by the implementation
// layer: the same format, dest of the turned size (sides swapped or not),
// even sizes for 4:2:0 chroma, planes the kernels can address, and no
// destination plane sharing a byte with a source plane or another
// destination plane. A refusal is logged.
ztError_t checkTurn(const ztg2dSurfaceBase& src, const ztg2dSurfaceBase& dest, int family, bool swapSides) {
    const char* kSource = imgutils::RoleName(imgutils::SurfaceRole::Source);
    const char* kDestination = imgutils::RoleName(imgutils::SurfaceRole::Destination);
    if (dest.format() != src.format()) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "destination format %d is not the source format %d\n",
                   static_cast<int>(dest.format()), static_cast<int>(src.format()));
        return ztErrorInvalidValue;
    }
    const int32_t w = src.width(), h = src.height();
    const int32_t tw = swapSides ? h : w, th = swapSides ? w : h;
    if (w < 0 || h < 0 || dest.width() != tw || dest.height() != th) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "destination size %dx%d is not the %dx%d of the turned source\n",
                   dest.width(), dest.height(), tw, th);
        return ztErrorInvalidValue;
    }
    const TurnLayout& L = kTurnLayouts[family];
    if (L.chromaHalved && ((w | h) & 1) != 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::warn, "source size %dx%d is not even, as its 4:2:0 chroma needs\n", w, h);
        return ztErrorInvalidValue;
    }
    StridedRegion s[3], d[3];
    const int planes = 1 + L.chromaPlanes;
    for (int k = 0; k < planes; ++k) {
        if (!planeRange(src, kSource, k, L, static_cast<uint32_t>(w), static_cast<uint32_t>(h), s[k]) ||
            !planeRange(dest, kDestination, k, L, static_cast<uint32_t>(dest.width()),
                        static_cast<uint32_t>(dest.height()), d[k]))
            return ztErrorInvalidValue;
    }
    return planesShareBytes(s, planes, d, planes) ? ztErrorInvalidValue : ztSuccess;
}

// The planes of a surface with strides in elements of layout L.
TurnPlanes turnPlanes(const ztg2dSurfaceBase& s, const TurnLayout& L) {
    TurnPlanes p{};
    for (int k = 0; k <= L.chromaPlanes; ++k) {
        p.buffer[k] = s.buffer(k);
        p.stride[k] = s.stride(k) / (k == 0 ? L.lumaBytes : L.chromaBytes);
    }
    return p;
}

}  // namespace

ztError_t rotateSurface(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest, ztg2dRotation rot,
                        RotateLauncher launch) {
    if (dest == nullptr) return ztErrorInvalidValue;
    const int family = rotationFamilyOf(src.format());
    if (family < 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support changing image format rotate\n");
        return ztSuccess;
    }
    const int32_t r = static_cast<int32_t>(rot);
    if (r < 1 || r > 3) return ztSuccess;
    const ztError_t status = checkTurn(src, *dest, family, r != ztg2dRotation180Degree);
    if (status != ztSuccess) return status;
    if (src.width() == 0 || src.height() == 0) return ztSuccess;
    return launch(family, r, src.getChannel(), dest->getChannel(), src.stream());
}

ztError_t transposeSurface(ztg2dSurfaceBase& src, ztg2dSurfaceBase* dest) {
    if (dest == nullptr) return ztErrorInvalidValue;
    const int family = transposeFamilyOf(src.format());
    if (family < 0) {
        ZT_Z2I_LOG(ztlog::ztLevel_enum::info, "Not support changing image format transpose\n");
        return ztSuccess;
    }
    const ztError_t status = checkTurn(src, *dest, family, true);
    if (status != ztSuccess) return status;
    if (src.width() == 0 || src.height() == 0) return ztSuccess;
    const TurnLayout& L = kTurnLayouts[family];
    return launchTranspose(family, turnPlanes(src, L), turnPlanes(*dest, L), src.width(), src.height(),
                           src.stream());
}

}  // namespace ztg2d
