// Host side of surface rotation and transposition: the layout family of the
// source, the checks of the destination, and the launch.
#include "zt_z2i_rotate.h"

#include <cstdint>

#include "zt_z2i_class.h"
#include "zt_z2i_log.h"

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

// Bytes [begin, end) of one plane.
struct PlaneRange {
    uintptr_t begin, end;
};

bool overlaps(const PlaneRange& a, const PlaneRange& b) { return a.begin < b.end && b.begin < a.end; }

// The bytes plane k of a w x h surface of layout L occupies. False when the
// kernels cannot move the plane: its pointer or stride is not a whole
// number of elements, a stride does not hold a row, or an element offset
// would not fit in 32 bits. The stride is positive (SurfaceUsable).
bool planeRange(const ztg2dSurfaceBase& s, int k, const TurnLayout& L, uint32_t w, uint32_t h, PlaneRange& out) {
    const uint32_t bytes = k == 0 ? L.lumaBytes : L.chromaBytes;
    if (k > 0 && L.chromaHalved) {
        w >>= 1;
        h >>= 1;
    }
    const uintptr_t base = reinterpret_cast<uintptr_t>(s.buffer(k));
    const uint32_t stride = static_cast<uint32_t>(s.stride(k));
    if (base % bytes != 0 || stride % bytes != 0) return false;
    out = PlaneRange{base, base};
    if (w == 0 || h == 0) return true;
    const uint64_t pitch = stride / bytes;
    if (pitch < w) return false;
    const uint64_t last = (uint64_t{h} - 1u) * pitch + w - 1u;
    if (last >= (uint64_t{1} << 32)) return false;
    out.end = base + static_cast<uintptr_t>((last + 1u) * bytes);
    return true;
}

// Whether src can be turned into dest: both usable, the same format, dest
// of the turned size (sides swapped or not), even sizes for 4:2:0 chroma,
// planes the kernels can address, and no destination plane sharing a byte
// with a source plane or another destination plane.
ztError_t checkTurn(const ztg2dSurfaceBase& src, const ztg2dSurfaceBase& dest, int family, bool swapSides) {
    if (!imgutils::SurfaceUsable(src) || !imgutils::SurfaceUsable(dest)) return ztErrorInvalidValue;
    if (dest.format() != src.format()) return ztErrorInvalidValue;
    const int32_t w = src.width(), h = src.height();
    if (w < 0 || h < 0) return ztErrorInvalidValue;
    if (dest.width() != (swapSides ? h : w) || dest.height() != (swapSides ? w : h)) return ztErrorInvalidValue;
    const TurnLayout& L = kTurnLayouts[family];
    if (L.chromaHalved && ((w | h) & 1) != 0) return ztErrorInvalidValue;
    PlaneRange s[3], d[3];
    const int planes = 1 + L.chromaPlanes;
    for (int k = 0; k < planes; ++k) {
        if (!planeRange(src, k, L, static_cast<uint32_t>(w), static_cast<uint32_t>(h), s[k]) ||
            !planeRange(dest, k, L, static_cast<uint32_t>(dest.width()), static_cast<uint32_t>(dest.height()), d[k]))
            return ztErrorInvalidValue;
    }
    for (int i = 0; i < planes; ++i)
        for (int j = 0; j < planes; ++j)
            if (overlaps(d[i], s[j]) || (j < i && overlaps(d[i], d[j]))) return ztErrorInvalidValue;
    return ztSuccess;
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
