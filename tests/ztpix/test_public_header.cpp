// The public header on its own: it must compile as the first and only
// library include of a translation unit, and its records must have the
// layouts the kernels and callers rely on.
#include "zt_z2i_types.h"

#include <gtest/gtest.h>

#include <cstddef>

static_assert(sizeof(ztg2dColor) == 4, "8-bit colour");
static_assert(sizeof(ztg2dColor64) == 8, "16-bit colour");
static_assert(sizeof(ztg2dSurfFillParamDesc) == 24, "fill record");
static_assert(sizeof(ztg2dSurfLineParamDesc) == 44, "line record");
static_assert(sizeof(ztg2dSurfBoxParamDesc) == 40, "box record");
static_assert(sizeof(ztg2dSurfSetAlphaParamDesc) == 16, "global alpha record");
static_assert(offsetof(ztg2dSurfSetAlphaParamDesc, dstMode) == 0 && offsetof(ztg2dSurfSetAlphaParamDesc, dstValue) == 4 &&
                  offsetof(ztg2dSurfSetAlphaParamDesc, srcMode) == 8 &&
                  offsetof(ztg2dSurfSetAlphaParamDesc, srcValue) == 12,
              "global alpha words in order dstMode, dstValue, srcMode, srcValue");
static_assert(sizeof(ztg2dFormat) == 4 && sizeof(ztg2dBlend) == 4 && sizeof(ztg2dTiling) == 4, "32-bit enumerations");
// Both layouts of a description follow the four common fields in one storage.
static_assert(offsetof(ztg2dSurfResourceDesc, buffer) == offsetof(ztg2dSurfResourceDesc, planeBuffer),
              "buffer and planeBuffer share storage");
static_assert(offsetof(ztg2dSurfResourceDesc, width) < offsetof(ztg2dSurfResourceDesc, buffer), "common fields first");

namespace {

TEST(PublicHeader, ColourChannelsInMemoryOrderABGR) {
    ztg2dColor c{};
    c.rgba.A = 0x11;
    c.rgba.B = 0x22;
    c.rgba.G = 0x33;
    c.rgba.R = 0x44;
    EXPECT_EQ(c.color, 0x44332211u);
    ztg2dColor64 w{};
    w.rgba.A = 0x1111;
    w.rgba.B = 0x2222;
    w.rgba.G = 0x3333;
    w.rgba.R = 0x4444;
    EXPECT_EQ(w.color, 0x4444333322221111ull);
}

}  // namespace
