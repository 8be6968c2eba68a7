// A tiny application built against an installed libztpix: a kernel of its
// own on the runtime, then a fill through the library. Exits 0 when both
// wrote what they should.
#include <cstdio>
#include <vector>

#include "zt_device.h"
#include "zt_z2i_types.h"

// Each thread adds one to the byte at its global index; the bound check drops the extra threads of
// the last block when n is not a multiple of the block size.
__global__ void AddOne(unsigned char* v, unsigned n) {
    const unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t < n) v[t] = static_cast<unsigned char>(v[t] + 1);
}

int main() {
    const uint32_t w = 64, h = 16;
    uint32_t size = 0, alignedSize = 0;
    // A linear RGBA8888 surface has no padding here: 64 x 16 x 4 = 4096 bytes; alignedSize is not
    // checked.
    if (ztSurfaceCalculateBufferSize(w, h, ztg2dFormatRGBA8888, ztg2dTilingLinear, &size, &alignedSize) != ztSuccess ||
        size != w * h * 4) {
        std::fprintf(stderr, "buffer size: %u\n", size);
        return 1;
    }
    void* buffer = nullptr;
    if (ztMalloc(&buffer, size) != ztSuccess) return 1;

    ztg2dSurfResourceDesc desc = {};
    desc.resType = ztResTypeQFSurfWithBuffer;
    desc.width = w;
    desc.height = h;
    desc.format = ztg2dFormatRGBA8888;
    desc.tiling = ztg2dTilingLinear;
    desc.buffer = buffer;
    desc.size = size;
    ztg2dSurface_t surface = nullptr;
    if (ztSurfaceCreate(&surface, &desc) != ztSuccess) return 1;

    ztg2dSurfFillParamDesc fill = {};
    // Corners (0,0) and (63,15): the check below expects every byte of the surface to be filled.
    fill.dstRectangle = {{0, 0}, {static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1}};
    fill.blend = ztg2dBlendNone;
    fill.color.rgba.R = fill.color.rgba.G = fill.color.rgba.B = fill.color.rgba.A = 200;
    if (ztSurfaceFill(surface, &fill, nullptr) != ztSuccess) return 1;
    // 4096 bytes give (4096 + 255) / 256 = 16 blocks, queued on the same null stream as the fill,
    // so the kernel adds to the filled value 200.
    ztLaunch<AddOne>(dim3((size + 255) / 256), dim3(256), 0, nullptr, static_cast<unsigned char*>(buffer), size);
    if (ztStreamSynchronize(nullptr) != ztSuccess) return 1;

    std::vector<unsigned char> bytes(size);
    ztMemcpy(bytes.data(), buffer, size, ztMemcpyDeviceToHost);
    // 201 is the fill's 200 plus the kernel's one.
    for (uint32_t i = 0; i < size; ++i)
        if (bytes[i] != 201) {
            std::fprintf(stderr, "byte %u is %u, not 201\n", i, bytes[i]);
            return 1;
        }
    ztSurfaceDestroy(surface);
    ztFree(buffer);
    std::printf("consumer app: ok\n");
    return 0;
}
