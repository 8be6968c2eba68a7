// Surfaces laid out by the library itself stay usable: every format, every
// small size including odd ones, one caller buffer with the planes and
// strides the library places (with and without forceStepValue). The
// usability test refuses only what the layout itself rejects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "ztpix_log_capture.h"

namespace {

TEST(Surface, EveryLayoutOfTheLibraryIsUsable) {
    constexpr size_t kBytes = 4096;  // more than any 9 x 9 surface with 4-byte samples
    void* buffer = nullptr;
    ASSERT_EQ(ztMalloc(&buffer, kBytes), ztSuccess);
    ztpixtest::LogCapture quiet;  // odd sizes of subsampled formats log their refusal
    for (int format = 0; format < 52; ++format) {
        for (uint32_t force : {0u, 1u}) {
            for (uint32_t w = 1; w <= 9; ++w) {
                for (uint32_t h = 1; h <= 9; ++h) {
                    ztg2dSurfResourceDesc d{};
                    d.resType = ztResTypeQFSurfWithBuffer;
                    d.width = w;
                    d.height = h;
                    d.format = static_cast<ztg2dFormat>(format);
                    d.tiling = ztg2dTilingLinear;
                    d.buffer = buffer;
                    d.size = kBytes;
                    d.forceStepValue = force;
                    uint32_t offsets[4];
                    int32_t strides[4];
                    const bool laidOut = ztg2d::imgutils::image_get_addr_fill(offsets, strides, &d) == ztSuccess;
                    ztg2dSurface_t s = nullptr;
                    ASSERT_EQ(ztSurfaceCreate(&s, &d), ztSuccess);
                    EXPECT_EQ(ztg2d::imgutils::SurfaceUsable(*s), laidOut)
                        << "format " << format << " " << w << " x " << h << " force " << force;
                    ztSurfaceDestroy(s);
                }
            }
        }
    }
    ztFree(buffer);
}

}  // namespace
