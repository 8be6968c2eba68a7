// Queues a kernel on a stream of the runtime and reads the result back.
#include <cstdio>
#include <vector>

#include "zt_device.h"

__global__ void GradientKernel(unsigned char* image, unsigned width, unsigned height) {
    unsigned t = blockIdx.x * blockDim.x + threadIdx.x;
    if (t >= width * height) return;
    unsigned x = t % width, y = t / width;
    image[t] = static_cast<unsigned char>((x + y) * 255 / (width + height - 2));
}

int main() {
    const unsigned width = 64, height = 16, n = width * height;
    unsigned char* image = nullptr;
    if (ztMalloc(reinterpret_cast<void**>(&image), n) != ztSuccess) return 1;
    ztStream_t stream;
    ztStreamCreate(&stream);
    ztLaunch<GradientKernel>(dim3(((n - 1) >> 10) + 1), dim3(1024), 0, stream, image, width, height);
    std::vector<unsigned char> host(n);
    ztMemcpyAsync(host.data(), image, n, ztMemcpyDeviceToHost, stream);
    ztStreamSynchronize(stream);
    const char* shades = " .:-=+*#%@";
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) std::putchar(shades[host[y * width + x] * 9 / 255]);
        std::putchar('\n');
    }
    ztStreamDestroy(stream);
    ztFree(image);
    return 0;
}
