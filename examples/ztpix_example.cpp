// A small pipeline: a decode-sized NV12 frame, generated here, is scaled into
// an RGBA picture written as PNG (frame.png), and into a normalised
// three-plane float tensor as a vision model would take it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "zt_z2i_types.h"

namespace {

// ---------------------------------------------------------------------------
// A self-contained PNG writer: uncompressed (stored) deflate blocks.

uint32_t crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((uint8_t)(v >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    putBE32(png, (uint32_t)data.size());
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBE32(png, crc32(png.data() + start, png.size() - start));
}

// RGBA rows (stride in bytes) as an 8-bit RGBA PNG.
bool writePng(const char* path, const uint8_t* rgba, uint32_t w, uint32_t h, size_t stride) {
    std::vector<uint8_t> raw;  // filter byte 0, then the row
    for (uint32_t y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgba + y * stride, rgba + y * stride + 4 * (size_t)w);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t pos = 0; pos < raw.size() || raw.empty(); pos += 65535) {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back((uint8_t)n);
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)~n);
        z.push_back((uint8_t)(~n >> 8));
        z.insert(z.end(), raw.begin() + (long)pos, raw.begin() + (long)(pos + n));
        if (raw.empty()) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBE32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    putBE32(ihdr, w);
    putBE32(ihdr, h);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------

struct Surface {
    void* planes[3] = {};
    ztg2dSurface_t handle = nullptr;

    Surface(ztg2dFormat format, uint32_t w, uint32_t h, const int32_t* strides, const size_t* bytes, int count) {
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeMultiPlane;
        d.width = w;
        d.height = h;
        d.format = format;
        d.tiling = ztg2dTilingLinear;
        for (int p = 0; p < count; ++p) {
            ztMalloc(&planes[p], bytes[p]);
            d.planeBuffer[p] = planes[p];
            d.planeStride[p] = strides[p];
        }
        ztSurfaceCreate(&handle, &d);
    }
    ~Surface() {
        ztSurfaceDestroy(handle);
        for (void* p : planes) ztFree(p);
    }
};

ztg2dSurfFilterBlitParamDesc wholeImage(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = {{0, 0}, {(int32_t)sw - 1, (int32_t)sh - 1}};
    p.dstRectangle = {{0, 0}, {(int32_t)dw - 1, (int32_t)dh - 1}};
    p.dstSubRectangle = p.dstRectangle;
    p.blend = ztg2dBlendNone;
    p.rotation = ztg2dRotation0Degree;
    p.filterType = FILTER_BLIT_BILINEAR;
    p.colorstd = ztg2dColorStdBT601LimitRange;
    return p;
}

// A decode-sized frame: a sunset-like gradient with a bright disc and a
// chequered floor, as limited-range NV12.
void drawFrame(std::vector<uint8_t>& y, std::vector<uint8_t>& uv, uint32_t w, uint32_t h) {
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) {
            const double dx = (double)c - 0.62 * w, dy = (double)r - 0.35 * h;
            const bool disc = dx * dx + dy * dy < 0.012 * w * w;
            const bool floor = r > 0.7 * h;
            const bool check = ((c / 60) + (r / 60)) % 2 == 0;
            double luma = 40 + 150.0 * r / h;
            if (disc) luma = 225;
            if (floor) luma = check ? 200 : 50;
            y[(size_t)r * w + c] = (uint8_t)luma;
        }
    for (uint32_t r = 0; r < h / 2; ++r)
        for (uint32_t c = 0; c < w / 2; ++c) {
            const bool floor = 2 * r > 0.7 * h;
            uv[(size_t)r * w + 2 * c] = (uint8_t)(floor ? 128 : 100 + 40.0 * c / (w / 2));       // U
            uv[(size_t)r * w + 2 * c + 1] = (uint8_t)(floor ? 128 : 190 - 50.0 * r / (h / 2));    // V
        }
}

}  // namespace

int main() {
    const uint32_t fw = 1920, fh = 1080;  // the decoded frame
    const uint32_t pw = 640, ph = 360;    // the picture
    const uint32_t tw = 224, th = 224;    // the tensor

    ztStream_t stream;
    ztStreamCreate(&stream);

    const int32_t frameStrides[2] = {(int32_t)fw, (int32_t)fw};
    const size_t frameBytes[2] = {(size_t)fw * fh, (size_t)fw * fh / 2};
    Surface frame(ztg2dFormatNV12, fw, fh, frameStrides, frameBytes, 2);
    std::vector<uint8_t> y(frameBytes[0]), uv(frameBytes[1]);
    drawFrame(y, uv, fw, fh);
    ztMemcpy(frame.planes[0], y.data(), y.size(), ztMemcpyHostToDevice);
    ztMemcpy(frame.planes[1], uv.data(), uv.size(), ztMemcpyHostToDevice);

    // Frame -> RGBA picture.
    const int32_t pictureStride[1] = {(int32_t)pw * 4};
    const size_t pictureBytes[1] = {(size_t)pw * 4 * ph};
    Surface picture(ztg2dFormatRGBA8888, pw, ph, pictureStride, pictureBytes, 1);
    ztg2dSurfFilterBlitParamDesc toPicture = wholeImage(fw, fh, pw, ph);
    if (ztSurfaceFilterBlitAsync(picture.handle, frame.handle, &toPicture, stream) != ztSuccess) {
        std::fprintf(stderr, "scaling blit refused\n");
        return 1;
    }

    // Frame -> normalised RGB tensor: three float planes of tw x th. The
    // surface keeps the byte strides of RGB888Planar (tw); the float planes
    // are four times as wide.
    const int32_t tensorStrides[3] = {(int32_t)tw, (int32_t)tw, (int32_t)tw};
    const size_t tensorBytes[3] = {(size_t)4 * tw * th, (size_t)4 * tw * th, (size_t)4 * tw * th};
    Surface tensor(ztg2dFormatRGB888Planar, tw, th, tensorStrides, tensorBytes, 3);
    float mean[4] = {0.485f, 0.456f, 0.406f, 0.0f}, stdev[4] = {0.229f, 0.224f, 0.225f, 1.0f};
    ztg2dSurfFilterBlitParamDesc toTensor = wholeImage(fw, fh, tw, th);
    if (ztSurfaceFilterBlitNormalizeAsync(tensor.handle, frame.handle, &toTensor, mean, stdev, stream) != ztSuccess) {
        std::fprintf(stderr, "normalising blit refused\n");
        return 1;
    }
    ztStreamSynchronize(stream);

    std::vector<uint8_t> rgba(pictureBytes[0]);
    ztMemcpy(rgba.data(), picture.planes[0], rgba.size(), ztMemcpyDeviceToHost);
    if (!writePng("frame.png", rgba.data(), pw, ph, (size_t)pw * 4)) {
        std::fprintf(stderr, "could not write frame.png\n");
        return 1;
    }
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum[c] += rgba[i + (size_t)c];
    const double n = (double)pw * ph;
    std::printf("frame %ux%u NV12 -> picture %ux%u RGBA written to frame.png\n", fw, fh, pw, ph);
    std::printf("  picture mean R %.1f G %.1f B %.1f\n", sum[0] / n, sum[1] / n, sum[2] / n);

    std::printf("frame -> tensor 3x%ux%u floats (mean/std normalised)\n", th, tw);
    const char* names[3] = {"R", "G", "B"};
    for (int p = 0; p < 3; ++p) {
        std::vector<float> plane(tw * th);
        ztMemcpy(plane.data(), tensor.planes[p], plane.size() * sizeof(float), ztMemcpyDeviceToHost);
        double s = 0, s2 = 0, lo = plane[0], hi = plane[0];
        for (float v : plane) {
            s += v;
            s2 += (double)v * v;
            lo = v < lo ? v : lo;
            hi = v > hi ? v : hi;
        }
        const double m = s / plane.size();
        std::printf("  %s: mean %+.3f  std %.3f  min %+.3f  max %+.3f\n", names[p], m,
                    std::sqrt(s2 / plane.size() - m * m), lo, hi);
    }
    ztStreamDestroy(stream);
    return 0;
}
