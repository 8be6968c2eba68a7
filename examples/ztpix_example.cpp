// The pipeline of a video-analytics application, on one stream:
//
//   decoded NV12 frame (1920 x 1080, generated here)
//     -> scaled into an RGBA8888 picture (672 x 378)
//     -> a logo with alpha overlaid (premultiplied first, see makeLogo)
//     -> a thumbnail of the frame, turned a quarter, put into a corner
//     -> detection boxes and a counting line drawn
//   and, from the same frame, the normalised 3 x 224 x 224 float tensor a
//   vision model takes.
//
// It writes frame.png (the picture, and below it the three tensor planes)
// and prints statistics of the tensor. Only the public header and the
// runtime API are used; every status is checked and everything is freed.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "zt_z2i_types.h"

namespace {

// ---------------------------------------------------------------------------
// Statuses and ownership

struct Failure : std::runtime_error {
    Failure(const std::string& what, ztError_t status)
        : std::runtime_error(what + " failed: " + ztGetErrorName(status) + " (" + std::to_string(status) + ")") {}
};

void check(ztError_t status, const char* what) {
    if (status != ztSuccess) throw Failure(what, status);
}

// Release calls run in destructors, which must not throw: a failure is
// reported and the program goes on releasing the rest.
void checkRelease(ztError_t status, const char* what) {
    if (status != ztSuccess) std::fprintf(stderr, "%s failed: %s\n", what, ztGetErrorName(status));
}

class Stream {
public:
    Stream() { check(ztStreamCreate(&stream_), "ztStreamCreate"); }
    ~Stream() { checkRelease(ztStreamDestroy(stream_), "ztStreamDestroy"); }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    operator ztStream_t() const { return stream_; }

private:
    ztStream_t stream_ = nullptr;
};

// Device memory freed in the order of a stream: after the work queued on it,
// also when a failure leaves work queued.
class DeviceBuffer {
public:
    DeviceBuffer() = default;
    ~DeviceBuffer() {
        if (ptr_) checkRelease(ztFreeAsync(ptr_, stream_), "ztFreeAsync");
    }
    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;
    void allocate(size_t bytes, ztStream_t stream) {
        stream_ = stream;
        check(ztMalloc(&ptr_, bytes), "ztMalloc");
    }
    void* get() const { return ptr_; }

private:
    void* ptr_ = nullptr;
    ztStream_t stream_ = nullptr;
};

// One plane of a surface: bytes per row as the format has them, and the
// bytes to allocate (more than stride x rows for a float tensor).
struct Plane {
    uint32_t stride;
    size_t bytes;
};

// A surface over planes of its own device memory, used on `stream`.
class Surface {
public:
    Surface(ztStream_t stream, ztg2dFormat format, uint32_t width, uint32_t height, std::initializer_list<Plane> planes)
        : width_(width), height_(height) {
        ztg2dSurfResourceDesc desc{};
        desc.resType = ztResTypeMultiPlane;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        desc.tiling = ztg2dTilingLinear;
        int p = 0;
        for (const Plane& plane : planes) {
            planes_[p].allocate(plane.bytes, stream);
            desc.planeBuffer[p] = planes_[p].get();
            desc.planeStride[p] = (int32_t)plane.stride;
            ++p;
        }
        check(ztSurfaceCreate(&handle_, &desc), "ztSurfaceCreate");
    }
    ~Surface() { checkRelease(ztSurfaceDestroy(handle_), "ztSurfaceDestroy"); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    ztg2dSurface_t handle() const { return handle_; }
    void* plane(int p) const { return planes_[p].get(); }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    ztg2dRectangle whole() const { return {{0, 0}, {(int32_t)width_ - 1, (int32_t)height_ - 1}}; }

private:
    DeviceBuffer planes_[3];  // destroyed after the surface
    ztg2dSurface_t handle_ = nullptr;
    uint32_t width_, height_;
};

Plane rgbaPlane(uint32_t w, uint32_t h) { return {4 * w, (size_t)4 * w * h}; }

void upload(const Surface& s, int plane, const void* data, size_t bytes) {
    check(ztMemcpy(s.plane(plane), data, bytes, ztMemcpyHostToDevice), "ztMemcpy to the device");
}

template <typename T>
std::vector<T> download(const Surface& s, int plane, size_t count) {
    std::vector<T> out(count);
    check(ztMemcpy(out.data(), s.plane(plane), count * sizeof(T), ztMemcpyDeviceToHost), "ztMemcpy to the host");
    return out;
}

ztg2dColor colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    ztg2dColor c;
    c.rgba.R = r;
    c.rgba.G = g;
    c.rgba.B = b;
    c.rgba.A = a;
    return c;
}

// A rectangle of (left, top) and (right, bottom) as fractions of an image.
struct Region {
    double x0, y0, x1, y1;
};

ztg2dRectangle scaled(const Region& r, uint32_t w, uint32_t h) {
    return {{(int32_t)(r.x0 * w), (int32_t)(r.y0 * h)}, {(int32_t)(r.x1 * w), (int32_t)(r.y1 * h)}};
}

// ---------------------------------------------------------------------------
// The input: a street scene, as a decoder would hand it over

struct Rgb {
    int r, g, b;
};

// The objects in the scene; a detector would report these regions.
const Region kVehicles[] = {{0.10, 0.60, 0.30, 0.76}, {0.56, 0.78, 0.84, 0.96}};
const Region kPerson = {0.43, 0.48, 0.47, 0.72};  // and a head above

bool inside(const Region& r, double u, double v) { return u >= r.x0 && u < r.x1 && v >= r.y0 && v < r.y1; }

Rgb sceneColour(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    const double u = (x + 0.5) / w, v = (y + 0.5) / h;
    for (const Region& car : kVehicles)
        if (inside(car, u, v)) {
            const double fy = (v - car.y0) / (car.y1 - car.y0), fx = (u - car.x0) / (car.x1 - car.x0);
            if (fy < 0.4 && fx > 0.15 && fx < 0.85) return {40, 55, 70};  // windows
            return &car == &kVehicles[0] ? Rgb{200, 40, 40} : Rgb{40, 80, 200};
        }
    const double headX = (kPerson.x0 + kPerson.x1) / 2 * w, headY = (kPerson.y0 - 0.032) * h;
    if (inside(kPerson, u, v) || std::hypot(x - headX, y - headY) < 0.022 * h) return {170, 60, 200};
    if (std::hypot(x - 0.60 * w, y - 0.20 * h) < 0.05 * w) return {255, 230, 120};  // sun
    if (v < 0.50) return {(int)(30 + 220 * v * 2), (int)(60 + 110 * v * 2), (int)(140 - 50 * v * 2)};  // sky
    if (v < 0.58) return {70, 130, 60};  // verge
    const bool dash = std::fabs(v - 0.79) < 0.006 && std::fmod(u * 8, 1.0) < 0.5;
    return dash ? Rgb{235, 235, 235} : Rgb{90, 90, 95};  // road and its lane marking
}

// BT.601 limited range, as a decoder delivers it; chroma from the average of
// each 2 x 2 block.
void makeFrame(std::vector<uint8_t>& luma, std::vector<uint8_t>& chroma, uint32_t w, uint32_t h) {
    for (uint32_t y = 0; y < h; y += 2)
        for (uint32_t x = 0; x < w; x += 2) {
            Rgb sum{0, 0, 0};
            for (uint32_t k = 0; k < 4; ++k) {
                const Rgb c = sceneColour(x + (k & 1), y + (k >> 1), w, h);
                const size_t at = (size_t)(y + (k >> 1)) * w + x + (k & 1);
                luma[at] = (uint8_t)(((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8) + 16);
                sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
            }
            const Rgb c{sum.r / 4, sum.g / 4, sum.b / 4};
            chroma[(size_t)(y / 2) * w + x] = (uint8_t)(((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8) + 128);
            chroma[(size_t)(y / 2) * w + x + 1] = (uint8_t)(((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8) + 128);
        }
}

// A round badge with straight (not premultiplied) alpha, as image files keep
// it: a translucent teal disc, an opaque white ring and an opaque white
// triangle, transparent around them. The result is premultiplied: the
// library's SrcOver is S + D x (1 - Sa) on the stored colours, which is
// "source over" only when S already holds colour x alpha. With straight
// alpha the translucent disc would add its full teal to 55 % of the
// picture under it: far too bright, clipped at full intensity. No library operation premultiplies (overlaying the logo
// onto itself with SrcIn scales the colours by alpha, but squares the alpha
// as well), so this is done on the host before the upload.
std::vector<uint8_t> makeLogo(uint32_t size) {
    std::vector<uint8_t> rgba((size_t)4 * size * size);
    const double c = size / 2.0, outer = c - 1, ring = c - 7;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c, d = std::hypot(dx, dy);
            const double edge = std::min(1.0, std::max(0.0, outer - d + 0.5));  // anti-aliased rim
            const bool triangle = dx > -0.25 * c && dx < 0.35 * c && std::fabs(dy) < 0.5 * (0.35 * c - dx) * 1.1;
            Rgb straight{0, 170, 200};
            double alpha = 0.45 * edge;
            if (d > ring || triangle) {
                straight = {255, 255, 255};
                alpha = edge;
            }
            uint8_t* px = &rgba[4 * ((size_t)y * size + x)];
            const int a = (int)std::lround(alpha * 255);
            px[0] = (uint8_t)((straight.r * a + 127) / 255);  // premultiplied
            px[1] = (uint8_t)((straight.g * a + 127) / 255);
            px[2] = (uint8_t)((straight.b * a + 127) / 255);
            px[3] = (uint8_t)a;
        }
    return rgba;
}

// ---------------------------------------------------------------------------
// The requests

ztg2dSurfFilterBlitParamDesc scaleWhole(const Surface& src, const Surface& dst) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.srcRectangle = src.whole();
    p.dstRectangle = dst.whole();
    p.dstSubRectangle = p.dstRectangle;
    p.blend = ztg2dBlendNone;
    p.rotation = ztg2dRotation0Degree;
    p.filterType = FILTER_BLIT_BILINEAR;
    p.colorstd = ztg2dColorStdBT601LimitRange;
    return p;
}

// All of `src` onto `dst` with its top-left corner at (x, y), unscaled.
void overlayAt(const Surface& dst, const Surface& src, int32_t x, int32_t y, ztg2dBlend blend, ztStream_t stream) {
    ztg2dSurfOverlayParamDesc p{};
    p.srcRectangle = src.whole();
    p.dstRectangle = {{x, y}, {x + (int32_t)src.width() - 1, y + (int32_t)src.height() - 1}};
    p.blend = blend;
    check(ztSurfaceOverlayAsync(dst.handle(), src.handle(), &p, stream), "ztSurfaceOverlayAsync");
}

void drawBoxes(const Surface& dst, std::vector<ztg2dRectangle>& boxes, ztg2dColor c, uint32_t thickness,
               ztStream_t stream) {
    ztg2dSurfBoxParamDesc p{};
    p.clipRectangle = dst.whole();
    p.blend = ztg2dBlendNone;
    p.color = c;
    p.lineThickness = thickness;
    p.boxNum = (uint32_t)boxes.size();
    p.pBoxRectangle = boxes.data();  // read in stream order: keep it until the stream has run
    check(ztSurfaceDrawBoxAsync(dst.handle(), &p, stream), "ztSurfaceDrawBoxAsync");
}

// ---------------------------------------------------------------------------
// The output

struct PlaneStats {
    double mean, stddev, min, max;
};

PlaneStats statistics(const std::vector<float>& v) {
    double s = 0, s2 = 0, lo = v[0], hi = v[0];
    for (float x : v) {
        s += x;
        s2 += (double)x * x;
        lo = std::min(lo, (double)x);
        hi = std::max(hi, (double)x);
    }
    const double m = s / v.size();
    return {m, std::sqrt(std::max(0.0, s2 / v.size() - m * m)), lo, hi};
}

// RGB rows without padding as an 8-bit RGB PNG.
bool writePng(const char* path, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGB;
    if (png_image_write_to_file(&image, path, 0, rgb.data(), (png_int_32)(3 * w), nullptr)) return true;
    std::fprintf(stderr, "libpng could not write %s: %s\n", path, image.message);
    return false;
}

int run() {
    const uint32_t fw = 1920, fh = 1080;  // the decoded frame
    const uint32_t pw = 672, ph = 378;    // the annotated picture
    const uint32_t tw = 224, th = 224;    // the tensor (three planes side by side fill the picture's width)
    const int32_t margin = 12;
    Stream stream;

    // The frame in device memory, as a hardware decoder would leave it.
    Surface frame(stream, ztg2dFormatNV12, fw, fh, {{fw, (size_t)fw * fh}, {fw, (size_t)fw * fh / 2}});
    {
        std::vector<uint8_t> luma((size_t)fw * fh), chroma((size_t)fw * fh / 2);
        makeFrame(luma, chroma, fw, fh);
        upload(frame, 0, luma.data(), luma.size());
        upload(frame, 1, chroma.data(), chroma.size());
    }

    // 1. The frame scaled into the picture (bilinear, NV12 to RGBA8888).
    Surface picture(stream, ztg2dFormatRGBA8888, pw, ph, {rgbaPlane(pw, ph)});
    ztg2dSurfFilterBlitParamDesc toPicture = scaleWhole(frame, picture);
    check(ztSurfaceFilterBlitAsync(picture.handle(), frame.handle(), &toPicture, stream), "picture blit");

    // 2. The logo, premultiplied, over the top-left corner with SrcOver.
    const uint32_t logoSize = 80;
    Surface logo(stream, ztg2dFormatRGBA8888, logoSize, logoSize, {rgbaPlane(logoSize, logoSize)});
    const std::vector<uint8_t> logoPixels = makeLogo(logoSize);
    upload(logo, 0, logoPixels.data(), logoPixels.size());
    overlayAt(picture, logo, margin, margin, ztg2dBlendSrcOver, stream);

    // 3. A thumbnail of the frame, turned 90 degrees clockwise (the turned
    //    surface has the sides swapped), copied into the top-right corner
    //    with a white frame around it.
    const uint32_t sw = 192, sh = 108;
    Surface thumbnail(stream, ztg2dFormatRGBA8888, sw, sh, {rgbaPlane(sw, sh)});
    Surface turned(stream, ztg2dFormatRGBA8888, sh, sw, {rgbaPlane(sh, sw)});
    ztg2dSurfFilterBlitParamDesc toThumbnail = scaleWhole(frame, thumbnail);
    check(ztSurfaceFilterBlitAsync(thumbnail.handle(), frame.handle(), &toThumbnail, stream), "thumbnail blit");
    check(ztSurfaceRotateAsync(turned.handle(), thumbnail.handle(), ztg2dRotationRight90Degree, stream),
          "ztSurfaceRotateAsync");
    const int32_t tx = (int32_t)(pw - sh) - margin, ty = margin;
    overlayAt(picture, turned, tx, ty, ztg2dBlendNone, stream);
    // A box's outline lies inside it: a box 2 pixels larger on each side
    // frames the thumbnail without covering it.
    std::vector<ztg2dRectangle> thumbnailFrame = {{{tx - 2, ty - 2}, {tx + (int32_t)sh + 1, ty + (int32_t)sw + 1}}};
    drawBoxes(picture, thumbnailFrame, colour(255, 255, 255, 255), 2, stream);

    // 4. Detections: what a detector found in the frame, in the picture's
    //    coordinates, as green boxes (opaque, blend None).
    std::vector<ztg2dRectangle> detections;
    for (const Region& r : kVehicles) detections.push_back(scaled(r, pw, ph));
    detections.push_back(scaled({kPerson.x0, kPerson.y0 - 0.06, kPerson.x1, kPerson.y1}, pw, ph));
    drawBoxes(picture, detections, colour(0, 230, 0, 255), 3, stream);

    // 5. A counting line across the road, translucent yellow with SrcOver:
    //    like the logo, its colour is premultiplied (255, 220, 0 at alpha 160).
    ztg2dSurfLineParamDesc line{};
    line.clipRectangle = picture.whole();
    line.start = {0, (int32_t)(0.72 * ph)};
    line.end = {(int32_t)pw - 1, (int32_t)(0.66 * ph)};
    line.blend = ztg2dBlendSrcOver;
    line.color = colour(160, 138, 0, 160);
    line.lineThickness = 2;
    check(ztSurfaceDrawLineAsync(picture.handle(), &line, stream), "ztSurfaceDrawLineAsync");

    // 6. The tensor, from the clean frame (the model must not see the
    //    annotations): three float planes of tw x th, R, G, B, each value
    //    (v / 255 - mean) / std. The surface keeps the byte strides of
    //    RGB888Planar (tw); the float planes are four times as large.
    const Plane floatPlane{tw, (size_t)4 * tw * th};
    Surface tensor(stream, ztg2dFormatRGB888Planar, tw, th, {floatPlane, floatPlane, floatPlane});
    float mean[4] = {0.485f, 0.456f, 0.406f, 0.0f}, stdev[4] = {0.229f, 0.224f, 0.225f, 1.0f};
    ztg2dSurfFilterBlitParamDesc toTensor = scaleWhole(frame, tensor);
    check(ztSurfaceFilterBlitNormalizeAsync(tensor.handle(), frame.handle(), &toTensor, mean, stdev, stream),
          "normalising blit");

    // Everything above is queued on the stream; wait for it, then read back.
    check(ztStreamSynchronize(stream), "ztStreamSynchronize");
    const std::vector<uint8_t> pictureRgba = download<uint8_t>(picture, 0, (size_t)4 * pw * ph);

    // The PNG in RGB (the picture is opaque; the blends' truncation may
    // leave an alpha of 254 under the logo): the picture, and below it the
    // three tensor planes side by side, each value mapped back to 0..255
    // (v x std + mean), under a bar of its colour.
    std::vector<uint8_t> image((size_t)3 * pw * (ph + th));
    for (size_t i = 0; i < (size_t)pw * ph; ++i)
        for (int c = 0; c < 3; ++c) image[3 * i + c] = pictureRgba[4 * i + c];
    const char* names[3] = {"R", "G", "B"};
    std::printf("frame %ux%u NV12 -> picture %ux%u RGBA8888 (logo, thumbnail, %zu boxes, line)\n", fw, fh, pw, ph,
                detections.size());
    std::printf("frame -> tensor 3x%ux%u float, (v - mean) / std per plane:\n", th, tw);
    for (int p = 0; p < 3; ++p) {
        const std::vector<float> plane = download<float>(tensor, p, (size_t)tw * th);
        const PlaneStats s = statistics(plane);
        std::printf("  %s: mean %+.3f  std %.3f  min %+.3f  max %+.3f\n", names[p], s.mean, s.stddev, s.min, s.max);
        for (uint32_t y = 0; y < th; ++y)
            for (uint32_t x = 0; x < tw; ++x) {
                uint8_t* px = &image[3 * ((size_t)(ph + y) * pw + p * tw + x)];
                const double v = std::min(1.0, std::max(0.0, (double)plane[(size_t)y * tw + x] * stdev[p] + mean[p]));
                for (int c = 0; c < 3; ++c) px[c] = y >= 4 ? (uint8_t)std::lround(v * 255) : c == p ? 255 : 0;
            }
    }
    if (!writePng("frame.png", image, pw, ph + th)) return 1;
    std::printf("wrote frame.png (%ux%u: the picture above, the tensor planes R, G, B below)\n", pw, ph + th);
    return 0;
}

}  // namespace

int main() {
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
