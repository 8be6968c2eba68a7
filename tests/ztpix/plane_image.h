// Expected bytes of the pixel and fill tests over uniform guarded planes
// (guarded_surface.h): the samples of a uniformly coloured image in every
// format, the mask of the bytes an operation may write and the check that
// nothing else changed; and the setting of the global alpha for blend tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "guarded_surface.h"
#include "zt_z2i_types.h"
#include "ztruntime.h"

namespace ztpixtest {

// The chroma block of a format, the unit of the generic fill, line and box
// kernels (1 x 1 outside the subsampled layouts).
struct BlockSize {
    uint32_t w, h;
};

inline BlockSize blockOf(int format) {
    switch (format) {
        case 35: case 36: case 37: case 38: case 41: case 42: case 43: return {2, 2};
        case 31: case 32: case 33: case 34: case 39: case 40: return {2, 1};
        case 29: case 30: return {1, 2};
        case 25: return {4, 1};
        case 26: case 27: return {4, 4};
        default: return {1, 1};
    }
}

// One plane of a uniformly coloured image: the bytes of one group (the
// samples stored for `pixels` horizontally adjacent pixels) that repeat along
// every line, and how many image rows share one line of the plane.
struct PlaneGroup {
    const char* hex;  // "" when the plane is not used
    uint32_t pixels;
    uint32_t rows;
};

// The colour of the uniform images: R 0xC8, G 0x64, B 0x32, A 0x80, each
// widened by 257.
constexpr uint64_t kUniformColour = 0xC8C8646432328080ull;

// The samples of kUniformColour in every format (limited range). 47 to 49
// have no writer.
inline const PlaneGroup* uniformGroups(int format) {
    static const PlaneGroup kGroups[52][3] = {
    /*  0 */ {{"C8643280", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  1 */ {{"9999", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  2 */ {{"6C73", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  3 */ {{"26CB", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  4 */ {{"3264C880", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  5 */ {{"3264C8FF", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  6 */ {{"C8443672", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  7 */ {{"86E5", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  8 */ {{"86E5", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /*  9 */ {{"637C", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 10 */ {{"63FC", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 11 */ {{"3933", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 12 */ {{"803264C8", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 13 */ {{"0DCB", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 14 */ {{"37C6", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 15 */ {{"80C86432", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 16 */ {{"3333", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 17 */ {{"C736", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 18 */ {{"C86432", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 19 */ {{"3264C8", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 20 */ {{"32", 1, 1}, {"64", 1, 1}, {"C8", 1, 1}},
    /* 21 */ {{"C8", 1, 1}, {"64", 1, 1}, {"32", 1, 1}},
    /* 22 */ {{"2303", 1, 1}, {"9101", 1, 1}, {"C800", 1, 1}},
    /* 23 */ {{"8C0C", 1, 1}, {"4606", 1, 1}, {"2303", 1, 1}},
    /* 24 */ {{"7B", 1, 1}, {"5B", 1, 1}, {"AF", 1, 1}},
    /* 25 */ {{"7B", 1, 1}, {"5B", 4, 1}, {"AF", 4, 1}},
    /* 26 */ {{"7B", 1, 1}, {"5B", 4, 4}, {"AF", 4, 4}},
    /* 27 */ {{"7B", 1, 1}, {"AF", 4, 4}, {"5B", 4, 4}},
    /* 28 */ {{"7B", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 29 */ {{"7B", 1, 1}, {"5B", 1, 2}, {"AF", 1, 2}},
    /* 30 */ {{"7B", 1, 1}, {"AF", 1, 2}, {"5B", 1, 2}},
    /* 31 */ {{"7B", 1, 1}, {"5B", 2, 1}, {"AF", 2, 1}},
    /* 32 */ {{"7B", 1, 1}, {"AF", 2, 1}, {"5B", 2, 1}},
    /* 33 */ {{"7B5B7BAF", 2, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 34 */ {{"5B7BAF7B", 2, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 35 */ {{"7B", 1, 1}, {"AF", 2, 2}, {"5B", 2, 2}},
    /* 36 */ {{"7B", 1, 1}, {"5B", 2, 2}, {"AF", 2, 2}},
    /* 37 */ {{"7B", 1, 1}, {"5BAF", 2, 2}, {"", 1, 1}},
    /* 38 */ {{"7B", 1, 1}, {"AF5B", 2, 2}, {"", 1, 1}},
    /* 39 */ {{"7B", 1, 1}, {"5BAF", 2, 1}, {"", 1, 1}},
    /* 40 */ {{"7B", 1, 1}, {"AF5B", 2, 1}, {"", 1, 1}},
    /* 41 */ {{"007B", 1, 1}, {"005B00AF", 2, 2}, {"", 1, 1}},
    /* 42 */ {{"EC01", 1, 1}, {"6C01BC02", 2, 2}, {"", 1, 1}},
    /* 43 */ {{"EC01", 1, 1}, {"6C01", 2, 2}, {"BC02", 2, 2}},
    /* 44 */ {{"EC01", 1, 1}, {"6C01", 1, 1}, {"BF02", 1, 1}},
    /* 45 */ {{"EC01", 1, 1}, {"6C01", 2, 1}, {"BF02", 2, 1}},
    /* 46 */ {{"B207", 1, 1}, {"B205", 1, 1}, {"FA0A", 1, 1}},
    /* 47 */ {{"", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 48 */ {{"", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 49 */ {{"", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 50 */ {{"7B", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    /* 51 */ {{"F201", 1, 1}, {"", 1, 1}, {"", 1, 1}},
    };
    static const PlaneGroup kNone[3] = {{"", 1, 1}, {"", 1, 1}, {"", 1, 1}};
    return format >= 0 && format < 52 ? kGroups[format] : kNone;
}

inline std::vector<uint8_t> fromHex(const char* hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    return out;
}

// Which bytes of each plane an operation may write: marks per plane.
class WriteMask {
public:
    WriteMask(const zttest::TestSurface& img) : stride_(static_cast<size_t>(img.stride())) {
        for (auto& m : mask_) m.assign(img.planeBytes(), false);
    }
    // Marks the samples of the block of bw x bh pixels at (ox, oy): bw / pixels
    // groups from group ox / pixels, bh / rows lines from line oy / rows.
    void markBlock(const PlaneGroup* planes, uint32_t ox, uint32_t oy, uint32_t bw, uint32_t bh) {
        for (int p = 0; p < zttest::TestSurface::kPlanes; ++p) {
            const size_t n = std::strlen(planes[p].hex) / 2;
            if (n == 0) continue;
            const uint32_t groups = bw / planes[p].pixels ? bw / planes[p].pixels : 1;
            const uint32_t lines = bh / planes[p].rows ? bh / planes[p].rows : 1;
            for (uint32_t l = 0; l < lines; ++l)
                for (uint32_t g = 0; g < groups; ++g) {
                    const size_t line = oy / planes[p].rows + l;
                    const size_t first = (ox / planes[p].pixels + g) * n;
                    for (size_t b = 0; b < n; ++b) mask_[p].at(line * stride_ + first + b) = true;
                }
        }
    }
    bool marked(int p, size_t k) const { return mask_[p][k]; }

private:
    size_t stride_;
    std::vector<bool> mask_[zttest::TestSurface::kPlanes];
};

// Every marked byte holds its group's byte, every other byte of the
// allocation (guards, padding, unused planes) still holds the sentinel.
inline void expectWritten(zttest::TestSurface& img, const PlaneGroup* planes, const WriteMask& mask, const std::string& what) {
    for (int p = 0; p < zttest::TestSurface::kPlanes; ++p) {
        const std::vector<uint8_t> group = fromHex(planes[p].hex);
        int reported = 0;
        for (size_t i = 0; i < img.allocBytes(); ++i) {
            const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(img.guard());
            const bool inPlane = k >= 0 && static_cast<size_t>(k) < img.planeBytes();
            const bool written = inPlane && mask.marked(p, static_cast<size_t>(k));
            const uint8_t expected = written ? group[(static_cast<size_t>(k) % img.stride()) % group.size()] : img.sentinel();
            if (img.raw(p)[i] != expected && reported++ < 4)
                ADD_FAILURE() << what << ": plane " << p << " byte " << k << " (row " << (k / img.stride()) << ", column "
                              << (k % img.stride()) << ") is 0x" << std::hex << int(img.raw(p)[i]) << ", expected 0x"
                              << int(expected) << std::dec;
        }
    }
}

inline void setGlobalAlpha(uint32_t dstMode, uint32_t dstValue, uint32_t srcMode, uint32_t srcValue) {
    ztg2dSurfSetAlphaParamDesc_st ga{dstMode, dstValue, srcMode, srcValue};
    ASSERT_EQ(ztSurfaceSetGlobalAlpha(&ga, nullptr), ztSuccess);
}

// For tests that change the process-wide global alpha: puts back the value it
// has at load.
class GlobalAlphaReset : public ::testing::Test {
protected:
    void TearDown() override { setGlobalAlpha(0, 0, 0, 0); }
};

}  // namespace ztpixtest
