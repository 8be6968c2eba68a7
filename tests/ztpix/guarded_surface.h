// Test images with guarded planes: caller-owned planes of any format with
// padding at the end of every row and guard bytes around every plane, seen
// by the kernels as a channel description and by the library as a
// multi-plane surface.
//
// Two shapes. Planes sized by the format (one per plane the format uses, rows
// as long as its samples plus `pad`): a source made with guard 0 holds
// exactly rows x stride bytes per plane, so AddressSanitizer reports any read
// past a plane; a destination's guard bytes (and, through snapshots, its
// padding and the pixels outside the region) show any write outside what an
// operation may touch. Uniform planes (three planes of `stride` x height
// bytes whatever the format uses, guards and contents preset to one
// sentinel): every stray byte, in an unused plane too, shows as a changed
// sentinel.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "device/zt_z2i_pixel.h"
#include "zt_z2i_types.h"

namespace zttest {

constexpr uint8_t kGuardByte = 0xA5;

struct PlaneGeometry {
    int32_t rowBytes;  // bytes of one row of samples
    int32_t rows;
};

// Bytes per row and rows of plane p of a w x h image of the format (zero
// rows for a plane the format does not use).
inline PlaneGeometry planeGeometry(ztg2dFormat format, int w, int h, int p) {
    const ztg2d::pixel::FormatDesc* d = ztg2d::pixel::formatDesc(format);
    PlaneGeometry g{0, 0};
    const int comps = d->kind == ztg2d::pixel::Kind::Grey8 || d->kind == ztg2d::pixel::Kind::Grey10 ? 1 : 3;
    for (int k = 0; k < comps; ++k) {
        const ztg2d::pixel::Sample& s = d->comp[k];
        if (s.plane != p) continue;
        const int cols = ((w + (1 << s.xs) - 1) >> s.xs) << s.xp;
        const int bytes = (cols > 0 ? cols : 1) * s.unit;
        const int rows = (h + (1 << s.ys) - 1) >> s.ys;
        if (bytes > g.rowBytes) g.rowBytes = bytes;
        if (rows > g.rows) g.rows = rows;
    }
    return g;
}

// Three planes of `stride` bytes per row, guards and contents all `sentinel`.
struct UniformPlanes {
    int32_t stride;
    uint8_t sentinel;
};

class TestSurface {
public:
    static constexpr int kPlanes = 3;
    static constexpr size_t kGuard = 64;

    // Planes sized by the format. `floatFactor` > 0 sizes each plane for
    // floats: rows x stride x factor bytes (the normalising blit's layouts),
    // with the surface's byte stride unchanged. The surface is created here.
    TestSurface(ztg2dFormat format, int w, int h, int pad = 8, size_t guard = kGuard, uint8_t fill = 0,
                int floatFactor = 0)
        : format_(format), w_(w), h_(h), guard_(guard), guardByte_(kGuardByte) {
        for (int p = 0; p < kPlanes; ++p) {
            const PlaneGeometry g = planeGeometry(format, w, h, p);
            if (g.rows == 0) continue;
            Plane& pl = planes_[p];
            pl.stride = g.rowBytes + pad;
            pl.rows = g.rows;
            pl.bytes = (size_t)pl.stride * (size_t)g.rows * (size_t)(floatFactor > 0 ? floatFactor : 1);
            pl.storage.assign(pl.bytes + 2 * guard, kGuardByte);
            std::memset(pl.storage.data() + guard, fill, pl.bytes);
        }
        (void)handle();
    }

    // Uniform planes for any format value, also one outside 0 to 51. The
    // surface is created when handle() is first called.
    TestSurface(int format, int w, int h, UniformPlanes u)
        : format_(static_cast<ztg2dFormat>(format)), w_(w), h_(h), guard_(kGuard), guardByte_(u.sentinel) {
        for (Plane& pl : planes_) {
            pl.stride = u.stride;
            pl.rows = h;
            pl.bytes = (size_t)u.stride * (size_t)h;
            pl.storage.assign(pl.bytes + 2 * kGuard, u.sentinel);
        }
    }

    ~TestSurface() {
        if (handle_) ztSurfaceDestroy(handle_);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    // The multi-plane linear surface over the planes.
    ztg2dSurface_t handle() const {
        if (handle_) return handle_;
        ztg2dSurfResourceDesc desc{};
        desc.resType = ztResTypeMultiPlane;
        desc.width = (uint32_t)w_;
        desc.height = (uint32_t)h_;
        desc.format = format_;
        desc.tiling = ztg2dTilingLinear;
        const channelDescription_st c = cd();
        for (int p = 0; p < kPlanes; ++p) {
            desc.planeBuffer[p] = c.buffer[p];
            desc.planeStride[p] = c.stride[p];
        }
        EXPECT_EQ(ztSurfaceCreate(&handle_, &desc), ztSuccess);
        return handle_;
    }

    // The planes as a kernel sees them; null for a plane that is not there.
    channelDescription_st cd() const {
        channelDescription_st c;
        std::memset(&c, 0, sizeof(c));
        for (int p = 0; p < kPlanes; ++p) {
            if (planes_[p].storage.empty()) continue;
            c.buffer[p] = const_cast<uint8_t*>(planes_[p].storage.data()) + guard_;
            c.stride[p] = planes_[p].stride;
        }
        c.width = w_;
        c.height = h_;
        c.format = format_;
        return c;
    }

    ztg2dFormat format() const { return format_; }
    int width() const { return w_; }
    int height() const { return h_; }
    size_t guard() const { return guard_; }
    // The byte the guards hold (and, for uniform planes, every byte at first).
    uint8_t sentinel() const { return guardByte_; }
    uint8_t* data(int p) { return planes_[p].storage.data() + guard_; }
    int32_t stride(int p = 0) const { return planes_[p].stride; }
    size_t planeBytes(int p = 0) const { return planes_[p].bytes; }
    // The whole allocation of plane p, guards included.
    size_t allocBytes(int p = 0) const { return planes_[p].storage.size(); }
    uint8_t* raw(int p) { return planes_[p].storage.data(); }
    // Byte k of plane p, counted from the plane's base (guards are negative
    // or at planeBytes(p) and beyond).
    uint8_t& at(int p, std::ptrdiff_t k) { return raw(p)[static_cast<std::ptrdiff_t>(guard_) + k]; }
    uint8_t* row(int p, int y) { return data(p) + (size_t)y * (size_t)stride(p); }
    uint32_t& word32(int x, int y) { return reinterpret_cast<uint32_t*>(row(0, y))[x]; }
    uint16_t& word16(int p, int x, int y) { return reinterpret_cast<uint16_t*>(row(p, y))[x]; }
    float* floats(int p) { return reinterpret_cast<float*>(data(p)); }

    // Every byte of every plane, guards included.
    std::vector<std::vector<uint8_t>> snapshot() const {
        std::vector<std::vector<uint8_t>> s;
        for (const Plane& p : planes_) s.push_back(p.storage);
        return s;
    }

    bool guardsIntact() const {
        for (const Plane& p : planes_) {
            if (p.storage.empty()) continue;
            for (size_t i = 0; i < guard_; ++i)
                if (p.storage[i] != guardByte_ || p.storage[guard_ + p.bytes + i] != guardByte_) return false;
        }
        return true;
    }

    // True when every byte outside the given pixel rectangle (inclusive
    // corners, full-resolution coordinates; chroma rows and columns scaled
    // by the plane's subsampling) equals the snapshot: padding, guards and
    // pixels outside the region untouched.
    bool untouchedOutside(const std::vector<std::vector<uint8_t>>& before, int x0, int y0, int x1, int y1) const {
        const ztg2d::pixel::FormatDesc* d = ztg2d::pixel::formatDesc(format_);
        for (int p = 0; p < kPlanes; ++p) {
            const Plane& pl = planes_[p];
            if (pl.storage.empty()) continue;
            int xs = 0, ys = 0;
            for (int k = 0; k < 3; ++k)
                if (d->comp[k].plane == p && k > 0) {
                    xs = d->comp[k].xs;
                    ys = d->comp[k].ys;
                }
            if (p == 0) xs = ys = 0;
            const int rowBytes = planeGeometry(format_, w_, h_, p).rowBytes;
            const int bpp = rowBytes / (((w_ + (1 << xs) - 1) >> xs) > 0 ? ((w_ + (1 << xs) - 1) >> xs) : 1);
            for (size_t i = 0; i < pl.storage.size(); ++i) {
                bool inside = false;
                if (i >= guard_ && i < guard_ + pl.bytes) {
                    const size_t o = i - guard_;
                    const int y = (int)(o / (size_t)pl.stride), xb = (int)(o % (size_t)pl.stride);
                    const int x = bpp > 0 ? xb / bpp : 0;
                    inside = xb < rowBytes && y >= (y0 >> ys) && y <= (y1 >> ys) && x >= (x0 >> xs) &&
                             x <= (x1 >> xs);
                }
                if (!inside && pl.storage[i] != before[(size_t)p][i]) return false;
            }
        }
        return true;
    }

private:
    struct Plane {
        std::vector<uint8_t> storage;
        size_t bytes = 0;
        int32_t stride = 0;
        int rows = 0;
    };
    ztg2dFormat format_;
    int w_, h_;
    size_t guard_;
    uint8_t guardByte_;
    Plane planes_[kPlanes];
    mutable ztg2dSurface_t handle_ = nullptr;
};

}  // namespace zttest
