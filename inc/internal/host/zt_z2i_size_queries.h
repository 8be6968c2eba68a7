// The buffer-size query shared by ztSurfaceCalculateBufferSize and surface
// creation.
#pragma once

#include <cstdint>

#include "zt_z2i_types.h"

namespace ztg2d {

// ztSurfaceCalculateBufferSizeImpl's answer. With `logNoAlignment` false a
// format or tiling without an alignment is refused without a line: surface
// creation asks for the sizes of any description and succeeds whatever the
// answer, so it has nothing to report.
ztError_t bufferSizes(uint32_t width, uint32_t height, ztg2dFormat format, ztg2dTiling tiling, uint32_t* size,
                      uint32_t* align_size, bool logNoAlignment);

}  // namespace ztg2d
