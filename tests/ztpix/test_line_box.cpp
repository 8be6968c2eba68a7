// Line and box drawing: the pixels and blocks each request paints (as tables
// of painted spans, checked byte by byte with the guards and padding around
// them), the refusals, and the staging of the box array.
#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plane_image.h"
#include "ztpix_log_capture.h"
#include "host/zt_z2i_class.h"
#include "device/zt_z2i_draw.h"
#include "host/zt_z2i_draw.h"

using ztpixtest::WriteMask;
using zttest::TestSurface;
using zttest::UniformPlanes;

namespace {

// The surface over the planes of a test image, and the operations of the
// base class whatever the surface's class.
class PlaneSurface {
public:
    explicit PlaneSurface(TestSurface& img) : s_(img.handle()) {}
    ztg2dSurface_t get() const { return s_; }

    // op(surface) on the null stream, then a wait for the device.
    template <typename Op>
    ztError_t run(Op op) {
        s_->setStream(nullptr);
        const ztError_t status = op(*s_);
        EXPECT_EQ(ztDeviceSynchronize(), ztSuccess);
        return status;
    }
    ztError_t baseFill(ztg2dSurfFillParamDesc* p) {
        return run([&](ztg2dSurfaceBase& b) { return b.ztg2dSurfaceBase::fill(p); });
    }
    ztError_t baseLine(ztg2dSurfLineParamDesc* p) {
        return run([&](ztg2dSurfaceBase& b) { return b.ztg2dSurfaceBase::drawLine(p); });
    }
    ztError_t baseBox(ztg2dSurfBoxParamDesc* p) {
        return run([&](ztg2dSurfaceBase& b) { return b.ztg2dSurfaceBase::drawBox(p); });
    }

private:
    ztg2dSurface_t s_ = nullptr;
};

// kUniformColour before its widening: R 0xC8, G 0x64, B 0x32, A 0x80.
ztg2dColor uniformColour() {
    ztg2dColor c;
    c.color = 0xC8643280u;
    return c;
}

// Painted blocks: origins (x, y) for x = x0, x0 + block width, ... up to x1.
struct Span {
    int y, x0, x1;
};

// Rows y0 to y1 painted from x0 to x1.
std::vector<Span> rows(int y0, int y1, int x0, int x1) {
    std::vector<Span> out;
    for (int y = y0; y <= y1; ++y) out.push_back({y, x0, x1});
    return out;
}

std::vector<Span> operator+(std::vector<Span> a, const std::vector<Span>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Block = ztpixtest::BlockSize;

// Blocks of the generic kernels.
Block genericBlock(int format) { return ztpixtest::blockOf(format); }

// The bytes of `img` hold the uniform colour's samples in the blocks of
// `painted` (blocks of size b) and the sentinel everywhere else.
void expectPainted(TestSurface& img, Block b, const std::vector<Span>& painted, const std::string& what) {
    const int format = img.format();
    WriteMask mask(img);
    for (const Span& s : painted)
        for (int x = s.x0; x <= s.x1; x += static_cast<int>(b.w))
            mask.markBlock(ztpixtest::uniformGroups(format), static_cast<uint32_t>(x), static_cast<uint32_t>(s.y), b.w,
                           b.h);
    ztpixtest::expectWritten(img, ztpixtest::uniformGroups(format), mask, what);
}

int32_t strideFor(uint32_t width) { return static_cast<int32_t>(4 * width + 8); }

ztg2dRectangle whole(uint32_t w, uint32_t h) {
    return ztg2dRectangle{{0, 0}, {static_cast<int32_t>(w) - 1, static_cast<int32_t>(h) - 1}};
}

ztg2dSurfLineParamDesc lineParams(ztg2dRectangle clip, ztg2dPoint start, ztg2dPoint end, uint32_t thick,
                                  int blend = ztg2dBlendNone, ztg2dColor colour = uniformColour()) {
    ztg2dSurfLineParamDesc p{};
    p.clipRectangle = clip;
    p.start = start;
    p.end = end;
    p.blend = static_cast<ztg2dBlend>(blend);
    p.color = colour;
    p.lineThickness = thick;
    return p;
}

ztg2dSurfBoxParamDesc boxParams(ztg2dRectangle clip, std::vector<ztg2dRectangle>& boxes, uint32_t thick,
                                int blend = ztg2dBlendNone, ztg2dColor colour = uniformColour()) {
    ztg2dSurfBoxParamDesc p{};
    p.clipRectangle = clip;
    p.blend = static_cast<ztg2dBlend>(blend);
    p.color = colour;
    p.lineThickness = thick;
    p.boxNum = static_cast<uint32_t>(boxes.size());
    p.pBoxRectangle = boxes.data();
    return p;
}

// ---------------------------------------------------------------------------
// Lines of the base class

struct LineCase {
    const char* what;
    int format;
    uint32_t width, height;
    ztg2dRectangle clip;
    ztg2dPoint start, end;
    uint32_t thick;
    std::vector<Span> painted;
};

// A band of 2 x thick + 1 pixels with semicircular ends, tested at each
// block's origin; a pixel at exactly the thickness is painted.
const std::vector<LineCase>& lineCases() {
    static const std::vector<LineCase> cases = {
        {"horizontal, thickness 2: rows 8 to 12, ends reach columns 0 and 24 on row 10 only", 4, 32, 24,
         whole(32, 24), {2, 10}, {22, 10}, 2,
         rows(8, 8, 2, 22) + rows(9, 9, 1, 23) + rows(10, 10, 0, 24) + rows(11, 11, 1, 23) + rows(12, 12, 2, 22)},
        {"reversed ends paint the same band", 50, 32, 24, whole(32, 24), {22, 10}, {2, 10}, 2,
         rows(8, 8, 2, 22) + rows(9, 9, 1, 23) + rows(10, 10, 0, 24) + rows(11, 11, 1, 23) + rows(12, 12, 2, 22)},
        {"vertical, thickness 3: columns at distance 3 painted, 4 not", 18, 16, 12, whole(16, 12), {7, 2}, {7, 8},
         3,
         rows(0, 1, 5, 9) + rows(2, 8, 4, 10) + rows(9, 10, 5, 9) + rows(11, 11, 7, 7)},
        {"clip keeps the band inside it", 4, 32, 24, {{5, 9}, {8, 30}}, {2, 10}, {22, 10}, 2, rows(9, 12, 5, 8)},
        {"ends outside the surface", 50, 8, 8, whole(8, 8), {-100, 3}, {100, 3}, 1, rows(2, 4, 0, 7)},
        {"clip away from the band paints nothing", 4, 32, 24, {{0, 0}, {31, 5}}, {2, 10}, {22, 10}, 2, {}},
        // A block is painted when the band holds any of its pixels.
        {"4:2:0 diagonal of thickness 1: blocks holding a pixel of the band", 35, 8, 8, whole(8, 8), {0, 0},
         {7, 7}, 1, {{0, 0, 2}, {2, 0, 4}, {4, 2, 6}, {6, 4, 6}}},
        {"4:2:0 odd clip edge: blocks from the even column", 36, 8, 8, {{3, 0}, {6, 7}}, {0, 4}, {7, 4}, 1,
         {{2, 2, 4}, {4, 2, 4}}},
        {"4:4:0 row pairs on both sides of the line", 29, 8, 8, whole(8, 8), {0, 3}, {7, 3}, 1, rows(2, 2, 0, 7) +
                                                                                               rows(4, 4, 0, 7)},
        {"4:2:2 pairs of columns", 31, 8, 4, whole(8, 4), {3, 0}, {3, 3}, 1, rows(0, 3, 2, 4)},
        {"4:1:1 runs of four", 25, 12, 4, whole(12, 4), {5, 0}, {5, 3}, 1, rows(0, 3, 4, 4)},
        {"4:1:0 blocks of 4 x 4", 26, 16, 16, whole(16, 16), {0, 9}, {15, 9}, 1, rows(8, 8, 0, 12)},
        // A thickness of 65536 or more keeps the line wide.
        {"thickness 65536 covers the surface", 4, 8, 8, whole(8, 8), {0, 0}, {1, 0}, 65536, rows(0, 7, 0, 7)},
        {"thickness 100000 covers the surface", 4, 8, 8, whole(8, 8), {0, 0}, {1, 0}, 100000, rows(0, 7, 0, 7)},
        // Inverted clips draw nothing.
        {"reversed clip corners", 4, 8, 8, {{6, 6}, {2, 2}}, {0, 4}, {7, 4}, 3, {}},
        {"clip right of the surface", 4, 8, 8, {{9, 0}, {12, 7}}, {0, 4}, {7, 4}, 3, {}},
        {"clip below the surface", 36, 8, 8, {{0, 8}, {7, 12}}, {0, 4}, {7, 4}, 3, {}},
    };
    return cases;
}

TEST(DrawLineKernel, PaintsTheBlocksWithinTheThickness) {
    for (const LineCase& c : lineCases()) {
        SCOPED_TRACE(c.what);
        TestSurface img(c.format, c.width, c.height, UniformPlanes{strideFor(c.width), 0x5A});
        PlaneSurface s(img);
        ztg2dSurfLineParamDesc p = lineParams(c.clip, c.start, c.end, c.thick);
        EXPECT_EQ(s.baseLine(&p), ztSuccess);
        expectPainted(img, genericBlock(c.format), c.painted, c.what);
    }
}

// Statuses before anything is drawn.
TEST(DrawLineKernel, RefusalsAndEmptyLines) {
    struct Case {
        const char* what;
        ztg2dPoint start, end;
        uint32_t thick;
        ztError_t status;
    };
    const Case kCases[] = {
        {"start equal to end", {3, 3}, {3, 3}, 2, ztSuccess},
        {"start equal to end, thickness 0", {3, 3}, {3, 3}, 0, ztSuccess},
        {"thickness 0", {0, 3}, {7, 3}, 0, ztErrorInvalidValue},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TestSurface img(ztg2dFormatBGRA8888, 8, 8, UniformPlanes{40, 0x5A});
        PlaneSurface s(img);
        ztg2dSurfLineParamDesc p = lineParams(whole(8, 8), c.start, c.end, c.thick);
        EXPECT_EQ(s.baseLine(&p), c.status);
        expectPainted(img, {1, 1}, {}, c.what);
    }
    TestSurface img(ztg2dFormatBGRA8888, 8, 8, UniformPlanes{40, 0x5A});
    PlaneSurface s(img);
    EXPECT_EQ(s.baseLine(nullptr), ztErrorInvalidParameter);
    expectPainted(img, {1, 1}, {}, "null record");
}

// ---------------------------------------------------------------------------
// Boxes of the base class

struct BoxCase {
    const char* what;
    int format;
    uint32_t width, height;
    ztg2dRectangle clip;
    std::vector<ztg2dRectangle> boxes;
    uint32_t thick;
    std::vector<Span> painted;
};

// Outlines `thick` pixels wide inside each box; a pixel at exactly the
// thickness from an edge is not painted.
const std::vector<BoxCase>& boxCases() {
    static const std::vector<BoxCase> cases = {
        {"(10, 10)-(20, 20), thickness 2", 4, 32, 32, whole(32, 32), {{{10, 10}, {20, 20}}}, 2,
         rows(10, 11, 10, 20) + rows(19, 20, 10, 20) + rows(12, 18, 10, 11) + rows(12, 18, 19, 20)},
        {"thickness 1: the outermost pixels", 50, 16, 16, whole(16, 16), {{{2, 3}, {9, 12}}}, 1,
         rows(3, 3, 2, 9) + rows(12, 12, 2, 9) + rows(4, 11, 2, 2) + rows(4, 11, 9, 9)},
        {"single pixel box draws nothing", 4, 8, 8, whole(8, 8), {{{5, 5}, {5, 5}}}, 2, {}},
        {"one row high: the row over its width", 4, 16, 8, whole(16, 8), {{{2, 5}, {8, 5}}}, 1, rows(5, 5, 2, 8)},
        {"one column wide: the column over its height", 4, 8, 16, whole(8, 16), {{{3, 2}, {3, 9}}}, 3,
         rows(2, 9, 3, 3)},
        {"negative corner draws nothing", 4, 16, 16, whole(16, 16), {{{-1, 2}, {6, 6}}, {{2, -3}, {6, 6}}}, 2, {}},
        {"negative right or bottom corner draws nothing", 4, 8, 8, whole(8, 8),
         {{{2, 2}, {-1, -1}}, {{0, 0}, {-1, 5}}, {{1, 1}, {6, -1}}, {{3, 0}, {-5, 7}}}, 2, {}},
        {"4:2:0 negative right or bottom corner draws nothing", 36, 8, 8, whole(8, 8),
         {{{2, 2}, {-1, -1}}, {{0, 0}, {-1, 5}}, {{1, 1}, {6, -1}}}, 2, {}},
        {"clip cuts the box without an outline along the clip", 4, 16, 16, {{0, 0}, {5, 15}}, {{{2, 2}, {9, 9}}}, 1,
         rows(2, 2, 2, 5) + rows(9, 9, 2, 5) + rows(3, 8, 2, 2)},
        {"thick outline fills a small box", 50, 8, 8, whole(8, 8), {{{1, 1}, {4, 4}}}, 3, rows(1, 4, 1, 4)},
        {"no boxes", 4, 8, 8, whole(8, 8), {}, 2, {}},
        // A block is painted when the outline holds any of its pixels: it
        // may reach past the box on every side.
        {"4:2:0 box at odd corners", 35, 12, 12, whole(12, 12), {{{1, 1}, {10, 10}}}, 2,
         {{0, 0, 10}, {2, 0, 10}, {4, 0, 2}, {4, 8, 10}, {6, 0, 2}, {6, 8, 10}, {8, 0, 10}, {10, 0, 10}}},
        {"4:2:0 thickness 1 at odd corners: every side kept", 36, 8, 8, whole(8, 8), {{{1, 1}, {6, 6}}}, 1,
         {{0, 0, 6}, {2, 0, 0}, {2, 6, 6}, {4, 0, 0}, {4, 6, 6}, {6, 0, 6}}},
        {"4:4:0 pairs of rows", 30, 8, 8, whole(8, 8), {{{1, 2}, {6, 6}}}, 1,
         rows(2, 2, 1, 6) + rows(4, 4, 1, 1) + rows(4, 4, 6, 6) + rows(6, 6, 1, 6)},
        {"4:1:1 runs reach three pixels past the box", 25, 12, 4, whole(12, 4), {{{0, 0}, {4, 3}}}, 1,
         rows(0, 0, 0, 4) + rows(3, 3, 0, 4) + rows(1, 2, 0, 0) + rows(1, 2, 4, 4)},
        {"4:1:0 blocks", 27, 16, 16, whole(16, 16), {{{0, 0}, {8, 8}}}, 1,
         rows(0, 0, 0, 8) + rows(8, 8, 0, 8) + rows(4, 4, 0, 0) + rows(4, 4, 8, 8)},
        {"reversed clip corners", 4, 8, 8, {{6, 6}, {1, 1}}, {{{0, 0}, {7, 7}}}, 1, {}},
        {"clip right of the surface", 36, 8, 8, {{8, 0}, {12, 7}}, {{{0, 0}, {7, 7}}}, 1, {}},
    };
    return cases;
}

TEST(DrawBoxKernel, PaintsTheOutlinesInsideEachBox) {
    for (const BoxCase& c : boxCases()) {
        SCOPED_TRACE(c.what);
        TestSurface img(c.format, c.width, c.height, UniformPlanes{strideFor(c.width), 0x5A});
        PlaneSurface s(img);
        std::vector<ztg2dRectangle> boxes = c.boxes;
        ztg2dSurfBoxParamDesc p = boxParams(c.clip, boxes, c.thick);
        EXPECT_EQ(s.baseBox(&p), ztSuccess);
        expectPainted(img, genericBlock(c.format), c.painted, c.what);
    }
}

TEST(DrawBoxKernel, Refusals) {
    struct Case {
        const char* what;
        uint32_t thick, num;
        bool nullArray;
        ztError_t status;
    };
    const Case kCases[] = {
        {"thickness 0", 0, 1, false, ztErrorInvalidValue},
        {"null box array", 2, 1, true, ztErrorInvalidParameter},
        {"null box array, no boxes", 2, 0, true, ztSuccess},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TestSurface img(ztg2dFormatBGRA8888, 8, 8, UniformPlanes{40, 0x5A});
        PlaneSurface s(img);
        std::vector<ztg2dRectangle> boxes = {{{0, 0}, {7, 7}}};
        ztg2dSurfBoxParamDesc p = boxParams(whole(8, 8), boxes, c.thick);
        p.boxNum = c.num;
        if (c.nullArray) p.pBoxRectangle = nullptr;
        EXPECT_EQ(s.baseBox(&p), c.status);
        expectPainted(img, {1, 1}, {}, c.what);
    }
    TestSurface img(ztg2dFormatBGRA8888, 8, 8, UniformPlanes{40, 0x5A});
    PlaneSurface s(img);
    EXPECT_EQ(s.baseBox(nullptr), ztErrorInvalidParameter);
}

// Two overlapping half-transparent boxes under SrcOver: a pixel on k
// outlines holds what k SrcOver fills of the same colour leave on the
// destination.
void expectBlendedOncePerOutline(int format, const std::function<ztError_t(PlaneSurface&, ztg2dSurfBoxParamDesc*)>& draw) {
    ztg2dColor colour;
    colour.rgba.R = 0x20;
    colour.rgba.G = 0x40;
    colour.rgba.B = 0x60;
    colour.rgba.A = 0x80;
    const uint8_t background[4] = {0x10, 0x10, 0x10, 0xFF};
    const auto paintBackground = [&](TestSurface& img) {
        for (size_t k = 0; k < img.planeBytes(); ++k) img.at(0, static_cast<std::ptrdiff_t>(k)) = background[k % 4];
    };
    // The pixel after k fills.
    std::vector<std::vector<uint8_t>> afterFills;
    {
        TestSurface ref(format, 1, 1, UniformPlanes{4, 0});
        paintBackground(ref);
        PlaneSurface rs(ref);
        for (int k = 0; k < 3; ++k) {
            afterFills.push_back({ref.at(0, 0), ref.at(0, 1), ref.at(0, 2), ref.at(0, 3)});
            ztg2dSurfFillParamDesc f{};
            f.dstRectangle = whole(1, 1);
            f.blend = ztg2dBlendSrcOver;
            f.color = colour;
            ASSERT_EQ(rs.baseFill(&f), ztSuccess);
        }
    }
    ASSERT_NE(afterFills[1], afterFills[2]);
    TestSurface img(format, 10, 10, UniformPlanes{40, 0});
    paintBackground(img);
    PlaneSurface s(img);
    std::vector<ztg2dRectangle> boxes = {{{0, 0}, {5, 5}}, {{3, 3}, {8, 8}}};
    ztg2dSurfBoxParamDesc p = boxParams(whole(10, 10), boxes, 1, ztg2dBlendSrcOver, colour);
    ASSERT_EQ(draw(s, &p), ztSuccess);
    const auto onOutline = [](const ztg2dRectangle& b, int x, int y) {
        const bool inside = x >= b.leftTop.x && x <= b.rightDown.x && y >= b.leftTop.y && y <= b.rightDown.y;
        return inside && (x == b.leftTop.x || x == b.rightDown.x || y == b.leftTop.y || y == b.rightDown.y);
    };
    int twice = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int k = onOutline(boxes[0], x, y) + onOutline(boxes[1], x, y);
            twice += k == 2;
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(int(img.at(0, y * 40 + x * 4 + b)), int(afterFills[k][b]))
                    << "pixel (" << x << ", " << y << ") on " << k << " outlines, byte " << b;
        }
    EXPECT_EQ(twice, 2);
}

TEST(DrawBoxKernel, OverlappingOutlinesBlendTwice) {
    expectBlendedOncePerOutline(ztg2dFormatBGRA8888, [](PlaneSurface& s, ztg2dSurfBoxParamDesc* p) { return s.baseBox(p); });
}

// Records the staging calls; the copy fails with `copyStatus`.
struct StagingLog {
    static inline int allocs = 0, copies = 0, releases = 0;
    static inline void* buffer = nullptr;
    static inline void* released = nullptr;
    static inline ztError_t copyStatus = ztSuccess;
    static ztError_t alloc(void** p, size_t n, ztStream_t s) {
        ++allocs;
        const ztError_t status = ztMallocAsync(p, n, s);
        buffer = *p;
        return status;
    }
    static ztError_t copy(void* d, const void* h, size_t n, ztMemcpyKind k, ztStream_t s) {
        ++copies;
        return copyStatus != ztSuccess ? copyStatus : ztMemcpyAsync(d, h, n, k, s);
    }
    static ztError_t release(void* p, ztStream_t s) {
        ++releases;
        released = p;
        return ztFreeAsync(p, s);
    }
    static ztg2d::BoxStagingCalls calls() {
        StagingLog::allocs = StagingLog::copies = StagingLog::releases = 0;
        StagingLog::buffer = StagingLog::released = nullptr;
        return ztg2d::BoxStagingCalls{alloc, copy, release};
    }
};

// A copy that fails stops before the launch, releases the buffer and returns
// the copy's status; otherwise the launch sees the staged boxes.
TEST(DrawBoxKernel, FailedCopyReleasesTheBufferWithoutDrawing) {
    std::vector<ztg2dRectangle> boxes = {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}};
    for (ztError_t copyStatus : {ztErrorInvalidValue, ztErrorLaunchFailure}) {
        StagingLog::copyStatus = copyStatus;
        const ztg2d::BoxStagingCalls calls = StagingLog::calls();
        int launches = 0;
        EXPECT_EQ(ztg2d::withStagedBoxes(
                      boxes.data(), 2, nullptr,
                      [&](ztg2dRectangle*) {
                          ++launches;
                          return ztSuccess;
                      },
                      calls),
                  copyStatus);
        EXPECT_EQ(launches, 0);
        EXPECT_EQ(StagingLog::releases, 1);
        EXPECT_NE(StagingLog::buffer, nullptr);
        EXPECT_EQ(StagingLog::released, StagingLog::buffer);
    }
    StagingLog::copyStatus = ztSuccess;
    const ztg2d::BoxStagingCalls calls = StagingLog::calls();
    std::vector<ztg2dRectangle> seen(2);
    EXPECT_EQ(ztg2d::withStagedBoxes(boxes.data(), 2, nullptr,
                                     [&](ztg2dRectangle* staged) {
                                         return ztMemcpyAsync(seen.data(), staged, 2 * sizeof(ztg2dRectangle),
                                                              ztMemcpyDeviceToHost, nullptr);
                                     },
                                     calls),
              ztSuccess);
    ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
    EXPECT_EQ(StagingLog::allocs, 1);
    EXPECT_EQ(StagingLog::releases, 1);
    EXPECT_EQ(seen[1].rightDown.y, 8);
    EXPECT_EQ(seen[0].leftTop.x, 1);
}

// Formats without a generic writer: one info message, nothing drawn, success.
TEST(DrawBoxKernel, DeepFormatsAreNotSupported) {
    for (int format : {22, 23, 44, 45, 46, 47, 48, 49}) {
        SCOPED_TRACE("format " + std::to_string(format));
        for (bool line : {true, false}) {
            TestSurface img(format, 4, 4, UniformPlanes{16, 0x5A});
            PlaneSurface s(img);
            ztpixtest::LogCapture log;
            std::vector<ztg2dRectangle> boxes = {{{0, 0}, {3, 3}}};
            ztg2dSurfLineParamDesc lp = lineParams(whole(4, 4), {0, 1}, {3, 1}, 2);
            ztg2dSurfBoxParamDesc bp = boxParams(whole(4, 4), boxes, 1);
            EXPECT_EQ(line ? ztSurfaceDrawLine(s.get(), &lp, nullptr) : ztSurfaceDrawBox(s.get(), &bp, nullptr),
                      ztSuccess);
            EXPECT_EQ(log.lines(),
                      (std::vector<ztpixtest::LogLine>{{ztlog::ztLevel_enum::info, "Not support image format\n"}}));
            WriteMask mask(img);
            ztpixtest::expectWritten(img, ztpixtest::uniformGroups(format), mask, "refused format");
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Template kernels of the RGBA8888, I420 and NV12 classes, through the
// exported calls.

namespace {

ztError_t exportedLine(PlaneSurface& s, ztg2dSurfLineParamDesc* p) { return ztSurfaceDrawLine(s.get(), p, nullptr); }
ztError_t exportedBox(PlaneSurface& s, ztg2dSurfBoxParamDesc* p) { return ztSurfaceDrawBox(s.get(), p, nullptr); }
ztError_t exportedFill(PlaneSurface& s, ztg2dSurfFillParamDesc* p) { return ztSurfaceFill(s.get(), p, nullptr); }

const int kClassFormats[] = {ztg2dFormatRGBA8888, ztg2dFormatI420, ztg2dFormatNV12};

// Lines are drawn per pixel on every class format: the one-pixel cases of the
// generic line hold for the luma of I420 and NV12 too, and every block with a
// painted pixel has its chroma written.
TEST(DrawLineTemplate, PaintsThePixelsWithinTheThickness) {
    std::vector<LineCase> cases;
    for (const LineCase& c : lineCases())
        if (genericBlock(c.format).w == 1 && genericBlock(c.format).h == 1) cases.push_back(c);
    const auto diagonal = [] {
        std::vector<Span> out;
        for (int y = 0; y < 8; ++y) out.push_back({y, y > 0 ? y - 1 : 0, y < 7 ? y + 1 : 7});
        return out;
    }();
    cases.push_back({"diagonal of thickness 1, per pixel", 0, 8, 8, whole(8, 8), {0, 0}, {7, 7}, 1, diagonal});
    cases.push_back({"thickness 0 paints the segment", 0, 8, 8, whole(8, 8), {0, 2}, {7, 2}, 0, rows(2, 2, 0, 7)});
    cases.push_back({"odd clip edges", 0, 8, 8, {{1, 1}, {4, 4}}, {0, 2}, {7, 2}, 0, rows(2, 2, 1, 4)});
    cases.push_back({"one-pixel clip", 0, 8, 8, {{3, 2}, {3, 2}}, {0, 2}, {7, 2}, 0, rows(2, 2, 3, 3)});
    for (const LineCase& c : cases)
        for (int format : kClassFormats) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            TestSurface img(format, c.width, c.height, UniformPlanes{strideFor(c.width), 0x5A});
            PlaneSurface s(img);
            ztg2dSurfLineParamDesc p = lineParams(c.clip, c.start, c.end, c.thick);
            EXPECT_EQ(exportedLine(s, &p), ztSuccess);
            expectPainted(img, {1, 1}, c.painted, c.what);
        }
}

TEST(DrawLineTemplate, RefusalsAndEmptyLines) {
    for (int format : kClassFormats) {
        SCOPED_TRACE("format " + std::to_string(format));
        TestSurface img(format, 8, 8, UniformPlanes{40, 0x5A});
        PlaneSurface s(img);
        ztg2dSurfLineParamDesc same = lineParams(whole(8, 8), {3, 3}, {3, 3}, 4);
        EXPECT_EQ(exportedLine(s, &same), ztSuccess);
        EXPECT_EQ(exportedLine(s, nullptr), ztErrorInvalidParameter);
        expectPainted(img, {1, 1}, {}, "nothing drawn");
    }
}

// On I420 and NV12 each block's chroma pair is written once, from the
// blended colour of the block's first covered pixel inside the clip, in the
// order (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1); every covered pixel's
// luma comes from its own blend with the destination as it was. Reference:
// the same line drawn with a one-pixel clip on a fresh copy.
struct Yuv4x4 {
    TestSurface img;
    PlaneSurface surface;
    explicit Yuv4x4(int format) : img(format, 4, 4, UniformPlanes{16, 0}), surface((fill(img), img)) {}
    static void fill(TestSurface& img) {
        const bool nv12 = img.format() == ztg2dFormatNV12;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) img.at(0, y * 16 + x) = static_cast<uint8_t>(40 + 50 * y + 10 * x);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                img.at(1, y * 16 + (nv12 ? 2 * x : x)) = 90;
                img.at(nv12 ? 1 : 2, y * 16 + (nv12 ? 2 * x + 1 : x)) = 240;
            }
    }
    int luma(int x, int y) { return img.at(0, y * 16 + x); }
    std::pair<int, int> chroma(int bx, int by) {
        const bool nv12 = img.format() == ztg2dFormatNV12;
        return {img.at(1, by * 16 + (nv12 ? 2 * bx : bx)), img.at(nv12 ? 1 : 2, by * 16 + (nv12 ? 2 * bx + 1 : bx))};
    }
    void line(ztg2dRectangle clip) {
        ztg2dColor c;
        c.color = 0x20C04080u;
        ztg2dSurfLineParamDesc p = lineParams(clip, {3, 0}, {3, 3}, 2, ztg2dBlendSrcOver, c);
        ASSERT_EQ(exportedLine(surface, &p), ztSuccess);
    }
};

TEST(DrawLineTemplate, ChromaFromTheFirstCoveredPixelOfEachBlock) {
    // The line covers the columns 1 to 3.
    const auto covered = [](int x, int) { return x >= 1; };
    for (int format : {ztg2dFormatI420, ztg2dFormatNV12})
        for (const ztg2dRectangle clip : {whole(4, 4), ztg2dRectangle{{1, 1}, {3, 3}}}) {
            SCOPED_TRACE("format " + std::to_string(format) + ", clip from " + std::to_string(clip.leftTop.x));
            Yuv4x4 drawn(format);
            drawn.line(clip);
            const auto inClip = [&](int x, int y) {
                return x >= clip.leftTop.x && x <= clip.rightDown.x && y >= clip.leftTop.y && y <= clip.rightDown.y;
            };
            int choices = 0;
            for (int by = 0; by < 2; ++by)
                for (int bx = 0; bx < 2; ++bx) {
                    std::vector<std::pair<int, int>> candidates;
                    for (int j = 0; j < 2; ++j)
                        for (int i = 0; i < 2; ++i) {
                            const int x = 2 * bx + i, y = 2 * by + j;
                            Yuv4x4 single(format);
                            single.line({{x, y}, {x, y}});
                            const int luma = inClip(x, y) ? single.luma(x, y) : Yuv4x4(format).luma(x, y);
                            EXPECT_EQ(drawn.luma(x, y), luma) << "luma of " << x << "," << y;
                            if (inClip(x, y) && covered(x, y)) candidates.push_back(single.chroma(bx, by));
                        }
                    const std::pair<int, int> expected =
                        candidates.empty() ? Yuv4x4(format).chroma(bx, by) : candidates.front();
                    EXPECT_EQ(drawn.chroma(bx, by), expected) << "block " << bx << "," << by;
                    for (const auto& c : candidates) choices += c != candidates.front();
                }
            // The covered pixels of some block give different chroma pairs.
            EXPECT_GT(choices, 0);
        }
}

// Boxes: one pixel per work item on RGBA8888, the 2 x 2 blocks of the
// generic 4:2:0 kernel on I420 and NV12.
TEST(DrawBoxTemplate, PaintsTheOutlinesInsideEachBox) {
    for (const BoxCase& c : boxCases()) {
        const Block b = genericBlock(c.format);
        std::vector<int> formats;
        if (b.w == 1 && b.h == 1) formats = {ztg2dFormatRGBA8888};
        if (b.w == 2 && b.h == 2) formats = {ztg2dFormatI420, ztg2dFormatNV12};
        for (int format : formats) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            TestSurface img(format, c.width, c.height, UniformPlanes{strideFor(c.width), 0x5A});
            PlaneSurface s(img);
            std::vector<ztg2dRectangle> boxes = c.boxes;
            ztg2dSurfBoxParamDesc p = boxParams(c.clip, boxes, c.thick);
            EXPECT_EQ(exportedBox(s, &p), ztSuccess);
            expectPainted(img, b, c.painted, c.what);
        }
    }
}

TEST(DrawBoxTemplate, Refusals) {
    for (int format : kClassFormats) {
        SCOPED_TRACE("format " + std::to_string(format));
        TestSurface img(format, 8, 8, UniformPlanes{40, 0x5A});
        PlaneSurface s(img);
        std::vector<ztg2dRectangle> boxes = {{{0, 0}, {7, 7}}};
        ztg2dSurfBoxParamDesc thin = boxParams(whole(8, 8), boxes, 0);
        EXPECT_EQ(exportedBox(s, &thin), ztErrorInvalidValue);
        ztg2dSurfBoxParamDesc noArray = boxParams(whole(8, 8), boxes, 1);
        noArray.pBoxRectangle = nullptr;
        EXPECT_EQ(exportedBox(s, &noArray), ztErrorInvalidParameter);
        EXPECT_EQ(exportedBox(s, nullptr), ztErrorInvalidParameter);
        expectPainted(img, {1, 1}, {}, "nothing drawn");
    }
}

TEST(DrawBoxTemplate, OverlappingOutlinesBlendTwice) {
    expectBlendedOncePerOutline(ztg2dFormatRGBA8888, exportedBox);
}

// ---------------------------------------------------------------------------
// Every pixel decided by the rule exactly, whatever the surface size and the
// ends, on the template path (RGBA8888) and the generic kernels of a one-pixel
// format (BGRA8888) and of 4:2:0 (NV21, a block painted when any of its
// pixels is), against a reference in exact arithmetic.

// A signed 256-bit integer in two's complement, 32-bit limbs, lowest first:
// room for every product of the reference below.
struct Int256 {
    uint32_t limb[8] = {};
    Int256(int64_t v = 0) {
        for (int i = 0; i < 8; ++i) limb[i] = static_cast<uint32_t>(i < 2 ? static_cast<uint64_t>(v) >> (32 * i) : v < 0 ? ~0u : 0u);
    }
    friend Int256 operator+(const Int256& a, const Int256& b) {
        Int256 r;
        uint64_t carry = 0;
        for (int i = 0; i < 8; ++i) {
            carry += uint64_t(a.limb[i]) + b.limb[i];
            r.limb[i] = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        return r;
    }
    friend Int256 operator-(const Int256& a, const Int256& b) {
        Int256 n;
        for (int i = 0; i < 8; ++i) n.limb[i] = ~b.limb[i];
        return a + n + Int256(1);
    }
    friend Int256 operator*(const Int256& a, const Int256& b) {
        Int256 r;
        for (int i = 0; i < 8; ++i) {
            uint64_t carry = 0;
            for (int j = 0; i + j < 8; ++j) {
                carry += uint64_t(a.limb[i]) * b.limb[j] + r.limb[i + j];
                r.limb[i + j] = static_cast<uint32_t>(carry);
                carry >>= 32;
            }
        }
        return r;
    }
    friend bool operator<=(const Int256& a, const Int256& b) {
        const bool an = a.limb[7] >> 31, bn = b.limb[7] >> 31;
        if (an != bn) return an;
        for (int i = 7; i >= 0; --i)
            if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
        return true;
    }
};

// Whether the squared distance of (x, y) from the segment p1-p2 is at most
// thick^2 + 1/10. The nearest point of the segment is p1 + t (p2 - p1), t the
// projection dot / L2 clamped to [0, 1]; inside, L2 times the offset from it
// is L2 W - dot D, so the test is 10 |L2 W - dot D|^2 <= (10 thick^2 + 1) L2^2.
bool referenceLineCovers(ztg2dPoint p1, ztg2dPoint p2, uint32_t thick, int64_t x, int64_t y) {
    // Farther than thick + 1 across x or y from the segment's extent: out.
    const int64_t reach = int64_t(thick) + 1;
    if (x < int64_t(std::min(p1.x, p2.x)) - reach || x > int64_t(std::max(p1.x, p2.x)) + reach ||
        y < int64_t(std::min(p1.y, p2.y)) - reach || y > int64_t(std::max(p1.y, p2.y)) + reach)
        return false;
    const Int256 dx(int64_t(p2.x) - p1.x), dy(int64_t(p2.y) - p1.y);
    const Int256 wx(x - p1.x), wy(y - p1.y), vx(x - p2.x), vy(y - p2.y);
    const Int256 ten(10), limit = Int256(10) * Int256(thick) * Int256(thick) + Int256(1);
    const Int256 dot = dx * wx + dy * wy, L2 = dx * dx + dy * dy;
    if (dot <= Int256(0)) return ten * (wx * wx + wy * wy) <= limit;
    if (L2 <= dot) return ten * (vx * vx + vy * vy) <= limit;
    const Int256 ex = L2 * wx - dot * dx, ey = L2 * wy - dot * dy;
    return ten * (ex * ex + ey * ey) <= limit * L2 * L2;
}

// Whether (x, y) lies in `box` (corners not negative) closer than `thick` to
// one of its edges, an edge of length 0 being none.
bool referenceBoxHolds(const ztg2dRectangle& box, uint32_t thick, int64_t x, int64_t y) {
    if (x < box.leftTop.x || x > box.rightDown.x || y < box.leftTop.y || y > box.rightDown.y) return false;
    int64_t nearest = INT64_MAX;
    if (box.leftTop.y != box.rightDown.y) nearest = std::min({nearest, x - box.leftTop.x, box.rightDown.x - x});
    if (box.leftTop.x != box.rightDown.x) nearest = std::min({nearest, y - box.leftTop.y, box.rightDown.y - y});
    return nearest < int64_t(thick);
}

// The blocks of size b that the kernels walk for `clip` (inside the surface:
// from the block grid at or before its corner, as many whole blocks as its
// extent holds), as spans of the origins of those that hold a pixel the
// reference covers; `count` is their number.
std::vector<Span> referenceSpans(ztg2dRectangle clip, Block b, const std::function<bool(int64_t, int64_t)>& covers,
                                 int64_t& count) {
    std::vector<Span> out;
    count = 0;
    const uint32_t x0 = uint32_t(clip.leftTop.x) / b.w * b.w, y0 = uint32_t(clip.leftTop.y) / b.h * b.h;
    const uint32_t across = uint32_t(clip.rightDown.x - clip.leftTop.x + 1) / b.w;
    const uint32_t down = uint32_t(clip.rightDown.y - clip.leftTop.y + 1) / b.h;
    for (uint32_t y = y0; y < y0 + down * b.h; y += b.h)
        for (uint32_t x = x0; x < x0 + across * b.w; x += b.w) {
            bool held = false;
            for (uint32_t j = 0; j < b.h && !held; ++j)
                for (uint32_t i = 0; i < b.w && !held; ++i) held = covers(x + i, y + j);
            if (!held) continue;
            ++count;
            if (!out.empty() && out.back().y == int(y) && out.back().x1 + int(b.w) == int(x))
                out.back().x1 = int(x);
            else
                out.push_back({int(y), int(x), int(x)});
        }
    return out;
}

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

struct ExactLineCase {
    const char* what;
    uint32_t width, height;
    ztg2dPoint start, end;
    uint32_t thick;
    int64_t pixels;  // painted pixels of the rule, -1 where not counted here
};

const ExactLineCase kExactLines[] = {
    {"full-HD row, thickness 2: five whole rows", 1920, 1080, {0, 540}, {1919, 540}, 2, 5 * 1920},
    // Only the offsets from the ends count: rows of the width of HD and
    // full-HD surfaces on short surfaces.
    {"HD-wide row, thickness 2", 1280, 16, {0, 8}, {1279, 8}, 2, 5 * 1280},
    {"full-HD-wide row with ends beyond the surface", 1920, 16, {-2000, 8}, {4000, 8}, 2, 5 * 1920},
    {"ends 100000 pixels out", 64, 32, {-100000, 16}, {100000, 16}, 2, 5 * 64},
    {"the whole int32 diagonal", 64, 32, {kMin, kMin}, {kMax, kMax}, 2, -1},
    {"the other int32 diagonal", 64, 32, {kMin, kMax}, {kMax, kMin}, 1, -1},
    {"far shallow slope", 64, 32, {-3000000, 7}, {2000000, 40}, 3, -1},
    {"far steep slope, thickness 1", 64, 32, {20, kMin}, {30, kMax}, 1, -1},
    {"far ends, largest thickness", 64, 32, {kMin, kMax}, {kMax, kMax}, 0xFFFFFFFFu, 64 * 32},
    {"thickness 65536 at the far end of the range", 64, 32, {kMin, -65500}, {kMax, -65530}, 65536, -1},
    // Pixel (9, 16) lies at squared distance 36.1 from this segment: on the
    // limit with thickness 6, outside it with thickness 5.
    {"a pixel exactly on the limit, thickness 6", 32, 32, {10, 10}, {13, 11}, 6, -1},
    {"a pixel just past the limit, thickness 5", 32, 32, {10, 10}, {13, 11}, 5, -1},
};

struct ExactBoxCase {
    const char* what;
    uint32_t width, height;
    ztg2dRectangle box;
    uint32_t thick;
    int64_t pixels;
};

const ExactBoxCase kExactBoxes[] = {
    {"full-HD box, thickness 3: three rows and columns", 1920, 1080, {{10, 10}, {1909, 1069}}, 3,
     1900 * 1060 - 1894 * 1054},
    {"box to the int32 corner, largest thickness", 64, 32, {{0, 0}, {kMax, kMax}}, 0xFFFFFFFFu, 64 * 32},
    {"box far to the right, thickness 2", 64, 32, {{5, 3}, {kMax, 20}}, 2, -1},
    {"box far down, thickness 70000", 64, 32, {{2, 1}, {61, kMax}}, 70000, -1},
};

// Paints on the three paths, each compared pixel by pixel (block by block on
// NV21, a block painted when it holds a pixel of the rule) with the
// reference.
void expectExactCoverage(const char* what, uint32_t width, uint32_t height, int64_t pixels,
                         const std::function<bool(int64_t, int64_t)>& covers,
                         const std::function<ztError_t(PlaneSurface&, bool exported)>& draw) {
    const int kFormats[] = {ztg2dFormatRGBA8888, ztg2dFormatBGRA8888, ztg2dFormatNV21};
    for (int format : kFormats) {
        SCOPED_TRACE(std::string(what) + ", format " + std::to_string(format));
        const Block b = genericBlock(format);
        int64_t count = 0;
        const std::vector<Span> painted = referenceSpans(whole(width, height), b, covers, count);
        if (pixels >= 0 && b.w == 1 && b.h == 1) {
            EXPECT_EQ(count, pixels) << "reference";
        }
        // NV21's rows hold one byte per pixel.
        const int32_t stride = format == ztg2dFormatNV21 ? static_cast<int32_t>(width) + 8 : strideFor(width);
        TestSurface img(format, width, height, UniformPlanes{stride, 0x5A});
        PlaneSurface s(img);
        EXPECT_EQ(draw(s, format == ztg2dFormatRGBA8888), ztSuccess);
        expectPainted(img, b, painted, what);
    }
}

TEST(DrawLineExact, EveryPixelByTheRule) {
    // The reference itself on the limit: 36.1 is at most 36 + 0.1, not 25.1.
    EXPECT_TRUE(referenceLineCovers({10, 10}, {13, 11}, 6, 9, 16));
    EXPECT_FALSE(referenceLineCovers({10, 10}, {13, 11}, 5, 9, 16));
    for (const ExactLineCase& c : kExactLines)
        expectExactCoverage(
            c.what, c.width, c.height, c.pixels,
            [&](int64_t x, int64_t y) { return referenceLineCovers(c.start, c.end, c.thick, x, y); },
            [&](PlaneSurface& s, bool exported) {
                ztg2dSurfLineParamDesc p = lineParams(whole(c.width, c.height), c.start, c.end, c.thick);
                return exported ? exportedLine(s, &p) : s.baseLine(&p);
            });
}

TEST(DrawBoxExact, EveryPixelByTheRule) {
    for (const ExactBoxCase& c : kExactBoxes)
        expectExactCoverage(
            c.what, c.width, c.height, c.pixels,
            [&](int64_t x, int64_t y) { return referenceBoxHolds(c.box, c.thick, x, y); },
            [&](PlaneSurface& s, bool exported) {
                std::vector<ztg2dRectangle> boxes = {c.box};
                ztg2dSurfBoxParamDesc p = boxParams(whole(c.width, c.height), boxes, c.thick);
                return exported ? exportedBox(s, &p) : s.baseBox(&p);
            });
}

// Thin outlines on subsampled surfaces, through the exported calls: a block
// the kernel walks is painted when the rule paints any of its pixels, so no
// side of a box and no part of a line is lost between the blocks' top-left
// pixels. Boxes on every format and lines on the generic kernels are decided
// per block; lines on I420 and NV12 per pixel.
struct OutlineCase {
    const char* what;
    ztg2dRectangle clip;
    bool line;
    ztg2dPoint start, end;                // the line
    std::vector<ztg2dRectangle> boxes;  // or the boxes
    uint32_t thick;
};

// Boxes at scattered corners, thickness 1, from a fixed sequence.
std::vector<ztg2dRectangle> scatteredBoxes() {
    std::vector<ztg2dRectangle> out;
    uint32_t state = 12345;
    const auto next = [&](uint32_t n) {
        state = state * 1103515245u + 12345u;
        return int32_t((state >> 16) % n);
    };
    for (int i = 0; i < 12; ++i) {
        const int32_t x0 = next(40), y0 = next(18);
        out.push_back({{x0, y0}, {x0 + 1 + next(47 - x0), y0 + 1 + next(23 - y0)}});
    }
    return out;
}

const std::vector<OutlineCase>& outlineCases() {
    static const std::vector<OutlineCase> cases = {
        {"box at odd corners: left and top sides kept", whole(48, 24), false, {}, {}, {{{11, 5}, {36, 18}}}, 1},
        {"box at even corners: right and bottom sides kept", whole(48, 24), false, {}, {}, {{{10, 4}, {37, 19}}}, 1},
        {"box at mixed corners, thickness 2", whole(48, 24), false, {}, {}, {{{9, 6}, {30, 13}}}, 2},
        {"box one row high between the block rows", whole(48, 24), false, {}, {}, {{{5, 13}, {42, 13}}}, 1},
        {"box one column wide", whole(48, 24), false, {}, {}, {{{21, 3}, {21, 17}}}, 1},
        {"scattered boxes, thickness 1", whole(48, 24), false, {}, {}, scatteredBoxes(), 1},
        {"box cut by an odd clip", {{13, 7}, {38, 21}}, false, {}, {}, {{{11, 5}, {45, 19}}}, 1},
        {"negative right or bottom corners draw nothing", whole(48, 24), false, {}, {},
         {{{2, 2}, {-1, -1}}, {{0, 0}, {-1, 5}}, {{3, 1}, {20, -2}}}, 2},
        {"row between the block rows", whole(48, 24), true, {2, 14}, {45, 14}, {}, 1},
        {"column between the block columns", whole(48, 24), true, {13, 2}, {13, 21}, {}, 1},
        {"shallow slope", whole(48, 24), true, {-5, 3}, {60, 17}, {}, 1},
        {"steep slope, thickness 2", whole(48, 24), true, {17, -3}, {29, 30}, {}, 2},
        {"short line in an odd clip", {{5, 5}, {42, 18}}, true, {7, 9}, {11, 9}, {}, 1},
    };
    return cases;
}

TEST(DrawOutlineBlocks, EveryBlockHoldingAPixelOfTheRule) {
    const int kFormats[] = {ztg2dFormatNV12, ztg2dFormatI420, ztg2dFormatNV21, ztg2dFormatYUYV,
                            ztg2dFormatYUV410P, ztg2dFormatYUV411P, ztg2dFormatYU16, ztg2dFormatYUV16};
    for (const OutlineCase& c : outlineCases())
        for (int format : kFormats) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            const bool perPixel = c.line && (format == ztg2dFormatNV12 || format == ztg2dFormatI420);
            const Block b = perPixel ? Block{1, 1} : genericBlock(format);
            const auto covers = [&](int64_t x, int64_t y) {
                if (c.line) return referenceLineCovers(c.start, c.end, c.thick, x, y);
                for (const ztg2dRectangle& box : c.boxes)
                    if (box.leftTop.x >= 0 && box.leftTop.y >= 0 && box.rightDown.x >= 0 && box.rightDown.y >= 0 &&
                        referenceBoxHolds(box, c.thick, x, y))
                        return true;
                return false;
            };
            int64_t count = 0;
            const std::vector<Span> painted = referenceSpans(c.clip, b, covers, count);
            TestSurface img(format, 48, 24, UniformPlanes{strideFor(48), 0x5A});
            PlaneSurface s(img);
            std::vector<ztg2dRectangle> boxes = c.boxes;
            ztg2dSurfLineParamDesc lp = lineParams(c.clip, c.start, c.end, c.thick);
            ztg2dSurfBoxParamDesc bp = boxParams(c.clip, boxes, c.thick);
            EXPECT_EQ(c.line ? exportedLine(s, &lp) : exportedBox(s, &bp), ztSuccess);
            expectPainted(img, b, painted, c.what);
        }
}

// The coverage of one block of every shape, against the references over the
// block's pixels, for seeded ends, corners and thicknesses around the block
// (where the line's test at the block's origin with a grown thickness must
// not rule out a block one of whose pixels is covered) and far from it.
TEST(BlockCoverage, PaintsWhenAnyPixelOfTheBlockIsCovered) {
    const Block kShapes[] = {{1, 1}, {2, 2}, {2, 1}, {1, 2}, {4, 1}, {4, 4}};
    std::mt19937 rng(20261215);
    const auto near = [&](int64_t c) { return int32_t(c + int64_t(rng() % 25) - 12); };
    const auto far = [&] { return int32_t(rng()); };
    const auto thickness = [&] {
        const uint32_t kWide[] = {65535, 65536, 1u << 31, 0xFFFFFFFFu};
        return rng() % 8 ? rng() % 7 : kWide[rng() % 4];
    };
    int lines = 0, boxes = 0, offOrigin = 0, boxesOffOrigin = 0;
    for (int n = 0; n < 100000; ++n) {
        const Block b = kShapes[n % 6];
        const uint32_t x = (rng() % 1000) / b.w * b.w + 20, y = (rng() % 1000) / b.h * b.h + 20;
        const bool isFar = rng() % 10 == 0;
        const auto pick = [&](uint32_t c) { return isFar && rng() % 2 ? far() : near(c); };
        const uint32_t thick = thickness();
        const auto count = [&](const auto& cover) {
            int painted = 0;
            cover(x, y, b.w, b.h, [&] { ++painted; });
            return painted;
        };
        const auto anyPixel = [&](const std::function<bool(int64_t, int64_t)>& covers) {
            for (uint32_t j = 0; j < b.h; ++j)
                for (uint32_t i = 0; i < b.w; ++i)
                    if (covers(x + i, y + j)) return true;
            return false;
        };
        const ztg2dPoint start{pick(x), pick(y)}, end{pick(x), pick(y)};
        const bool line =
            anyPixel([&](int64_t px, int64_t py) { return referenceLineCovers(start, end, thick, px, py); });
        lines += line;
        offOrigin += line && !referenceLineCovers(start, end, thick, x, y);
        ASSERT_EQ(count(ztg2d::LineCover(start, end, thick)), int(line))
            << "block " << x << "," << y << " of " << b.w << "x" << b.h << ", line (" << start.x << "," << start.y
            << ")-(" << end.x << "," << end.y << "), thickness " << thick;
        std::vector<ztg2dRectangle> list;
        int expected = 0;
        for (uint32_t k = rng() % 4; k > 0; --k) {
            const ztg2dRectangle box{{pick(x), pick(y)}, {pick(x), pick(y)}};
            list.push_back(box);
            const bool negative = box.leftTop.x < 0 || box.leftTop.y < 0 || box.rightDown.x < 0 || box.rightDown.y < 0;
            const bool held =
                !negative && anyPixel([&](int64_t px, int64_t py) { return referenceBoxHolds(box, thick, px, py); });
            expected += held;
            boxesOffOrigin += held && !referenceBoxHolds(box, thick, x, y);
        }
        boxes += expected;
        ASSERT_EQ(count(ztg2d::BoxCover{list.data(), uint32_t(list.size()), thick}), expected)
            << "block " << x << "," << y << " of " << b.w << "x" << b.h << ", thickness " << thick;
    }
    // The cases reach both answers, and blocks covered away from their origin.
    EXPECT_GT(lines, 30000);
    EXPECT_GT(offOrigin, 3000);
    EXPECT_GT(boxes, 5000);
    EXPECT_GT(boxesOffOrigin, 1000);
}

// Fills: one pixel per work item on RGBA8888; on I420 and NV12 2 x 2 blocks
// from the even column and row at or before the clip's corner, whole blocks
// of the clip's extent only.
TEST(FillTemplate, PaintsWholeBlocksFromTheEvenCorner) {
    struct Case {
        const char* what;
        int format;
        ztg2dRectangle rect;
        std::vector<Span> painted;
    };
    const Case kCases[] = {
        {"RGBA8888 exact rectangle", 0, {{1, 2}, {3, 5}}, rows(2, 5, 1, 3)},
        {"RGBA8888 clamped to the surface", 0, {{-2, 6}, {20, 20}}, rows(6, 7, 0, 7)},
        {"I420 from an odd column", 36, {{3, 0}, {6, 3}}, rows(0, 0, 2, 4) + rows(2, 2, 2, 4)},
        {"NV12 odd left and top edges", 37, {{1, 1}, {4, 4}}, rows(0, 0, 0, 2) + rows(2, 2, 0, 2)},
        {"I420 5 x 4 clip at even corner paints its left 4 x 4", 36, {{2, 2}, {6, 5}}, rows(2, 2, 2, 4) + rows(4, 4, 2, 4)},
        {"NV12 one pixel wide", 37, {{3, 0}, {3, 7}}, {}},
        {"I420 one pixel high", 36, {{0, 3}, {7, 3}}, {}},
        {"NV12 one pixel", 37, {{4, 4}, {4, 4}}, {}},
        {"NV12 clamped at the surface edges", 37, {{4, 4}, {100, 100}}, rows(4, 4, 4, 6) + rows(6, 6, 4, 6)},
        {"I420 reversed corners", 36, {{6, 6}, {1, 1}}, {}},
        {"RGBA8888 left edge beyond the surface", 0, {{8, 0}, {9, 7}}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TestSurface img(c.format, 8, 8, UniformPlanes{40, 0x5A});
        PlaneSurface s(img);
        ztg2dSurfFillParamDesc p{};
        p.dstRectangle = c.rect;
        p.blend = ztg2dBlendNone;
        p.color = uniformColour();
        EXPECT_EQ(exportedFill(s, &p), ztSuccess);
        expectPainted(img, c.format == 0 ? Block{1, 1} : Block{2, 2}, c.painted, c.what);
    }
}

// Stored bytes of a whole-surface fill of every class format, per blend and
// global alpha: RGBA8888 bytes R, G, B, A over a destination of R 100, G 150,
// B 200, A 0x40; I420 and NV12 Y, U, V over a destination of Y 81, U 90,
// V 240.
struct StoredCase {
    const char* what;
    int blend;
    uint32_t dstMode, dstValue, srcMode, srcValue;
    uint32_t colour;  // R, G, B, A from the high byte down
    const char* rgba;
    const char* yuv;
};

const StoredCase kStoredCases[] = {
    {"None, white", 16, 0, 0, 0, 0, 0xFFFFFFFFu, "FFFFFFFF", "EB8080"},
    {"None, black", 16, 0, 0, 0, 0, 0x000000FFu, "000000FF", "108080"},
    {"None keeps every byte of the colour", 16, 0, 0, 0, 0, 0x22334411u, "22334411", "398977"},
    {"Clear is drawn as None", 0, 0, 0, 0, 0, 0xFFFFFFFFu, "FFFFFFFF", "EB8080"},
    {"a blend without a name is drawn as None", 3, 0, 0, 0, 0, 0x000000FFu, "000000FF", "108080"},
    {"SrcOver, opaque colour", 19, 0, 0, 0, 0, 0x10C0F0FFu, "10C0F0FF", "8CAF2F"},
    {"SrcOver, bright colour over bright pixel stores full intensity", 19, 0, 0, 0, 0, 0xFFFFFF80u, "FFFFFF9F",
     "EB8080"},
    {"DstIn, source global alpha 0", 2, 0, 0, 1, 0, 0xFFFFFFFFu, "00000000", "108080"},
    {"SrcIn, destination global alpha 0", 32, 1, 0, 0, 0, 0xFFFFFFFFu, "00000000", "108080"},
    {"SrcIn, destination alpha off", 32, 0, 0, 0, 0, 0xFFFFFFFFu, "40404040", "EB8080"},
    {"Additive saturates", 17, 0, 0, 0, 0, 0xC8C8C8FFu, "FFFFFFFF", "CA7798"},
    {"Additive alpha from the global alphas", 17, 1, 0, 1, 0, 0x010101FFu, "6597C900", "525AEF"},
};

using FillTemplateBlend = ztpixtest::GlobalAlphaReset;

TEST_F(FillTemplateBlend, StoresTheBlendOfEveryClassFormat) {
    for (const StoredCase& c : kStoredCases) {
        ztpixtest::setGlobalAlpha(c.dstMode, c.dstValue, c.srcMode, c.srcValue);
        for (int format : kClassFormats) {
            SCOPED_TRACE(std::string(c.what) + ", format " + std::to_string(format));
            TestSurface img(format, 4, 4, UniformPlanes{16, 0});
            for (int p = 0; p < TestSurface::kPlanes; ++p)
                for (size_t k = 0; k < img.planeBytes(); ++k) {
                    static const uint8_t kRgba[4] = {100, 150, 200, 0x40};
                    const uint8_t yuv = p == 0 ? 81 : (format == ztg2dFormatNV12 ? (k % 2 ? 240 : 90) : (p == 1 ? 90 : 240));
                    img.at(p, static_cast<std::ptrdiff_t>(k)) = format == 0 ? kRgba[k % 4] : yuv;
                }
            PlaneSurface s(img);
            ztg2dSurfFillParamDesc p{};
            p.dstRectangle = whole(4, 4);
            p.blend = static_cast<ztg2dBlend>(c.blend);
            p.color.color = c.colour;
            ASSERT_EQ(exportedFill(s, &p), ztSuccess);
            const auto expected = ztpixtest::fromHex(format == 0 ? c.rgba : c.yuv);
            for (int row = 0; row < 4; ++row)
                for (int x = 0; x < 4; ++x) {
                    if (format == 0) {
                        for (int b = 0; b < 4; ++b)
                            EXPECT_EQ(int(img.at(0, row * 16 + x * 4 + b)), int(expected[b])) << x << "," << row;
                        continue;
                    }
                    EXPECT_EQ(int(img.at(0, row * 16 + x)), int(expected[0])) << "Y " << x << "," << row;
                    if (row >= 2 || x >= 2) continue;
                    const int u = format == ztg2dFormatNV12 ? img.at(1, row * 16 + 2 * x) : img.at(1, row * 16 + x);
                    const int v = format == ztg2dFormatNV12 ? img.at(1, row * 16 + 2 * x + 1) : img.at(2, row * 16 + x);
                    EXPECT_EQ(u, int(expected[1])) << "U " << x << "," << row;
                    EXPECT_EQ(v, int(expected[2])) << "V " << x << "," << row;
                }
        }
    }
}

}  // namespace
