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
// sentinel. Each plane is a GuardedAllocation (guarded_allocation.h) whose
// guards are not poisoned, since tests read them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device/zt_z2i_pixel.h"
#include "guarded_allocation.h"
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
            Plane& pl = planes_[p];
            if (g.rows == 0) {
                pl.memory = std::make_unique<ztpixtest::GuardedAllocation>(0, ztpixtest::Guards{0, 0, guardByte_});
                continue;
            }
            pl.stride = g.rowBytes + pad;
            pl.memory = allocate((size_t)pl.stride * (size_t)g.rows * (size_t)(floatFactor > 0 ? floatFactor : 1));
            std::memset(pl.memory->data(), fill, pl.memory->size());
        }
        (void)handle();
    }

    // Uniform planes for any format value, also one outside 0 to 51. The
    // surface is created when handle() is first called.
    TestSurface(int format, int w, int h, UniformPlanes u)
        : format_(static_cast<ztg2dFormat>(format)), w_(w), h_(h), guard_(kGuard), guardByte_(u.sentinel) {
        for (Plane& pl : planes_) {
            pl.stride = u.stride;
            pl.memory = allocate((size_t)u.stride * (size_t)h);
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
            if (!planes_[p].present()) continue;
            c.buffer[p] = planes_[p].memory->data();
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
    uint8_t* data(int p) { return planes_[p].memory->data(); }
    int32_t stride(int p = 0) const { return planes_[p].stride; }
    size_t planeBytes(int p = 0) const { return planes_[p].memory->size(); }
    // The whole allocation of plane p, guards included.
    size_t allocBytes(int p = 0) const { return planes_[p].memory->total(); }
    uint8_t* raw(int p) { return planes_[p].memory->base(); }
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
        for (const Plane& p : planes_) s.push_back(p.memory->all());
        return s;
    }

    // Where a guard of a plane was hit; "" when none was.
    std::string guardHit() const {
        const ztpixtest::GuardedAllocation* memory[kPlanes];
        for (int p = 0; p < kPlanes; ++p) memory[p] = planes_[p].memory.get();
        return ztpixtest::firstGuardHit(memory, "plane");
    }
    // The guards intact, or a failure naming the first one hit.
    ::testing::AssertionResult guardsIntact() const {
        const std::string hit = guardHit();
        if (hit.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << hit;
    }

    // True when every byte outside the given pixel rectangle (inclusive
    // corners, full-resolution coordinates; chroma rows and columns scaled
    // by the plane's subsampling) equals the snapshot: padding, guards and
    // pixels outside the region untouched.
    bool untouchedOutside(const std::vector<std::vector<uint8_t>>& before, int x0, int y0, int x1, int y1) const {
        const ztg2d::pixel::FormatDesc* d = ztg2d::pixel::formatDesc(format_);
        for (int p = 0; p < kPlanes; ++p) {
            const Plane& pl = planes_[p];
            if (!pl.present()) continue;
            int xs = 0, ys = 0;
            for (int k = 0; k < 3; ++k)
                if (d->comp[k].plane == p && k > 0) {
                    xs = d->comp[k].xs;
                    ys = d->comp[k].ys;
                }
            if (p == 0) xs = ys = 0;
            const int rowBytes = planeGeometry(format_, w_, h_, p).rowBytes;
            const int bpp = rowBytes / (((w_ + (1 << xs) - 1) >> xs) > 0 ? ((w_ + (1 << xs) - 1) >> xs) : 1);
            const uint8_t* now = pl.memory->base();
            for (size_t i = 0; i < pl.memory->total(); ++i) {
                bool inside = false;
                if (i >= guard_ && i < guard_ + pl.memory->size()) {
                    const size_t o = i - guard_;
                    const int y = (int)(o / (size_t)pl.stride), xb = (int)(o % (size_t)pl.stride);
                    const int x = bpp > 0 ? xb / bpp : 0;
                    inside = xb < rowBytes && y >= (y0 >> ys) && y <= (y1 >> ys) && x >= (x0 >> xs) &&
                             x <= (x1 >> xs);
                }
                if (!inside && now[i] != before[(size_t)p][i]) return false;
            }
        }
        return true;
    }

private:
    struct Plane {
        // A plane the format does not use has no bytes and no guards.
        std::unique_ptr<ztpixtest::GuardedAllocation> memory;
        int32_t stride = 0;
        bool present() const { return memory->total() > 0; }
    };
    // A plane's memory: `bytes` bytes between guards of guard_ bytes each,
    // all holding guardByte_. The guards are not poisoned: tests read them
    // through raw(), at() and snapshot().
    std::unique_ptr<ztpixtest::GuardedAllocation> allocate(size_t bytes) const {
        return std::make_unique<ztpixtest::GuardedAllocation>(bytes,
                                                              ztpixtest::Guards{guard_, guard_, guardByte_, false});
    }
    ztg2dFormat format_;
    int w_, h_;
    size_t guard_;
    uint8_t guardByte_;
    Plane planes_[kPlanes];
    mutable ztg2dSurface_t handle_ = nullptr;
};

}  // namespace zttest
