// Transpose and mirror of plain pitched buffers through the exported
// functions, against a reference written as plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "plain_transform_test_util.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"

namespace {

using zttest::GuardedBuffer;
using zttest::kGuard;

using zttest::callAs;
using zttest::PlainCall;

struct PlainForm {
    const char* name;
    unsigned pixelBytes;
    bool transpose;
    PlainCall sync;
    PlainCall async;
};

#define ZT_TEST_FORM(Name, Elem, Selector, pixelBytes, transpose)                                     \
    PlainForm {                                                                                      \
        #Name, pixelBytes, transpose, &callAs<Elem, Selector, Name>, &callAs<Elem, Selector, Name##Async> \
    }

const PlainForm kForms[] = {
    ZT_TEST_FORM(ztSurfaceTranspose8uC1, uint8_t, ztg2dTransposeType, 1, true),
    ZT_TEST_FORM(ztSurfaceTranspose8uC3, uint8_t, ztg2dTransposeType, 3, true),
    ZT_TEST_FORM(ztSurfaceTranspose8uC4, uint8_t, ztg2dTransposeType, 4, true),
    ZT_TEST_FORM(ztSurfaceTranspose16uC1, uint16_t, ztg2dTransposeType, 2, true),
    ZT_TEST_FORM(ztSurfaceTranspose32uC1, uint32_t, ztg2dTransposeType, 4, true),
    ZT_TEST_FORM(ztSurfaceMirror8uC1, uint8_t, ztg2dAxisType, 1, false),
    ZT_TEST_FORM(ztSurfaceMirror8uC3, uint8_t, ztg2dAxisType, 3, false),
    ZT_TEST_FORM(ztSurfaceMirror8uC4, uint8_t, ztg2dAxisType, 4, false),
    ZT_TEST_FORM(ztSurfaceMirror16uC1, uint16_t, ztg2dAxisType, 2, false),
    ZT_TEST_FORM(ztSurfaceMirror32uC1, uint32_t, ztg2dAxisType, 4, false),
};

#undef ZT_TEST_FORM

const PlainForm& form(const std::string& name) {
    for (const PlainForm& f : kForms) {
        if (name == f.name) return f;
    }
    throw std::runtime_error("no form " + name);
}

std::vector<int> selectorsOf(const PlainForm& f) {
    return f.transpose ? std::vector<int>{TRANS_MAIN_DIAGONAL, TRANS_NEGATIVE_DIAGONAL}
                       : std::vector<int>{HORIZONTAL_AXIS, VERTICAL_AXIS, BOTH_AXIS};
}

// A pitched image: `rows` rows of `cols` pixels of `pixelBytes` bytes, rows
// `step` bytes apart.
struct Geometry {
    int rows, cols;
    int32_t step;
    size_t bytes() const { return static_cast<size_t>(rows) * static_cast<size_t>(step); }
};

// Where destination pixel (i, j) comes from in the source.
void sourceOf(const PlainForm& f, int selector, int width, int height, int i, int j, int& si, int& sj) {
    if (f.transpose) {
        if (selector == TRANS_MAIN_DIAGONAL) {
            si = j, sj = i;
        } else {
            si = height - 1 - j, sj = width - 1 - i;
        }
        return;
    }
    si = selector == VERTICAL_AXIS ? i : height - 1 - i;
    sj = selector == HORIZONTAL_AXIS ? j : width - 1 - j;
}

// The destination bytes expected after the transform: pixels from the
// reference, every other byte left at the guard value.
std::vector<unsigned char> expectedDestination(const PlainForm& f, int selector, const std::vector<unsigned char>& src,
                                               const Geometry& s, const Geometry& d) {
    std::vector<unsigned char> out(d.bytes(), kGuard);
    const int64_t srcRow = zttest::plainRowBytes(s.step, f.pixelBytes);
    const int64_t dstRow = zttest::plainRowBytes(d.step, f.pixelBytes);
    for (int i = 0; i < d.rows; ++i) {
        for (int j = 0; j < d.cols; ++j) {
            int si = 0, sj = 0;
            sourceOf(f, selector, s.cols, s.rows, i, j, si, sj);
            for (unsigned b = 0; b < f.pixelBytes; ++b) {
                out[static_cast<size_t>(i) * dstRow + j * f.pixelBytes + b] =
                    src[static_cast<size_t>(si) * srcRow + sj * f.pixelBytes + b];
            }
        }
    }
    return out;
}

void fillPattern(unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
}

TEST(TransposeMirror, SmallImageGivesExactBytes) {
    // Source rows {1 2 3} and {4 5 6}.
    const std::vector<unsigned char> src = {1, 2, 3, 4, 5, 6};
    struct Case {
        const char* form;
        int selector;
        int dstStep;
        std::vector<unsigned char> expected;
    };
    const Case cases[] = {
        {"ztSurfaceTranspose8uC1", TRANS_MAIN_DIAGONAL, 2, {1, 4, 2, 5, 3, 6}},
        {"ztSurfaceTranspose8uC1", TRANS_NEGATIVE_DIAGONAL, 2, {6, 3, 5, 2, 4, 1}},
        {"ztSurfaceMirror8uC1", HORIZONTAL_AXIS, 3, {4, 5, 6, 1, 2, 3}},
        {"ztSurfaceMirror8uC1", VERTICAL_AXIS, 3, {3, 2, 1, 6, 5, 4}},
        {"ztSurfaceMirror8uC1", BOTH_AXIS, 3, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " selector " + std::to_string(c.selector));
        GuardedBuffer s(src.size()), d(c.expected.size());
        std::memcpy(s.data(), src.data(), src.size());
        ASSERT_EQ(form(c.form).sync(s.data(), 3, d.data(), c.dstStep, ztg2dSize{3, 2}, c.selector, nullptr),
                  ztSuccess);
        EXPECT_EQ(d.contents(), c.expected);
        EXPECT_EQ(d.guardHit(), "");
    }
}

TEST(TransposeMirror, EveryFormAndSelectorMatchesTheReference) {
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    // Each image spans several blocks of work items; the tall ones have more
    // rows than a transpose handles in one band, with a partial last band or
    // (128 rows) none. The extra step is bytes for the 8uC1 and 8uC3 forms,
    // which take any step, and whole pixels for the others.
    struct Steps {
        int width, height, srcExtra, dstExtra;
    };
    const Steps stepCases[] = {{45, 29, 0, 0}, {45, 29, 1, 2}, {37, 150, 7, 5}, {150, 70, 0, 3}, {19, 128, 2, 1}};
    for (const PlainForm& f : kForms) {
        for (int selector : selectorsOf(f)) {
            for (const Steps& st : stepCases) {
                const int width = st.width, height = st.height;
                SCOPED_TRACE(std::string(f.name) + " selector " + std::to_string(selector) + " " +
                             std::to_string(width) + "x" + std::to_string(height) + " extra " +
                             std::to_string(st.srcExtra) + "/" + std::to_string(st.dstExtra));
                const int pb = static_cast<int>(f.pixelBytes), extraUnit = pb == 3 ? 1 : pb;
                const Geometry s{height, width, width * pb + st.srcExtra * extraUnit};
                const int dstRows = f.transpose ? width : height, dstCols = f.transpose ? height : width;
                const Geometry d{dstRows, dstCols, dstCols * pb + st.dstExtra * extraUnit};
                GuardedBuffer src(s.bytes());
                fillPattern(src.data(), s.bytes());
                const std::vector<unsigned char> expected = expectedDestination(f, selector, src.contents(), s, d);

                // The synchronous form has finished the work when it returns.
                GuardedBuffer dst(d.bytes());
                ASSERT_EQ(f.sync(src.data(), s.step, dst.data(), d.step, ztg2dSize{width, height}, selector, stream),
                          ztSuccess);
                EXPECT_EQ(dst.contents(), expected);
                EXPECT_EQ(dst.guardHit(), "");

                // The Async form returns before the work has run.
                GuardedBuffer dstAsync(d.bytes());
                const std::vector<unsigned char> untouched(d.bytes(), kGuard);
                const ztError_t status = zttest::callWhileStreamHeld(
                    stream,
                    [&] {
                        return f.async(src.data(), s.step, dstAsync.data(), d.step, ztg2dSize{width, height},
                                       selector, stream);
                    },
                    [&] { EXPECT_EQ(dstAsync.contents(), untouched); });
                EXPECT_EQ(status, ztSuccess);
                EXPECT_EQ(dstAsync.contents(), expected);
                EXPECT_EQ(dstAsync.guardHit(), "");
            }
        }
    }
    ztStreamDestroy(stream);
}

TEST(TransposeMirror, UnknownSelectorLeavesTheDestinationUnchanged) {
    ztStream_t other;
    ASSERT_EQ(ztStreamCreate(&other), ztSuccess);
    const int width = 6, height = 4;
    for (const PlainForm& f : kForms) {
        for (int selector : f.transpose ? std::vector<int>{2, -1, 100} : std::vector<int>{3, -1, 100}) {
            SCOPED_TRACE(std::string(f.name) + " selector " + std::to_string(selector));
            const int step = 8 * static_cast<int>(f.pixelBytes);
            GuardedBuffer src(static_cast<size_t>(step) * 8), dst(static_cast<size_t>(step) * 8);
            fillPattern(src.data(), src.size());
            // Nothing is launched, yet the synchronous form waits for the device.
            zttest::SlowMarker marker;
            ASSERT_EQ(ztLaunchHostFunc(other, &zttest::SlowMarker::fn, &marker), ztSuccess);
            EXPECT_EQ(f.sync(src.data(), step, dst.data(), step, ztg2dSize{width, height}, selector, nullptr),
                      ztSuccess);
            EXPECT_TRUE(marker.done);
            EXPECT_EQ(f.async(src.data(), step, dst.data(), step, ztg2dSize{width, height}, selector, nullptr),
                      ztSuccess);
            ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
            EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
            EXPECT_EQ(dst.guardHit(), "");
        }
    }
    ztStreamDestroy(other);
}

TEST(TransposeMirror, EmptyImageWritesNothingAndTheSynchronousFormWaitsForTheDevice) {
    ztStream_t stream, other;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    ASSERT_EQ(ztStreamCreate(&other), ztSuccess);
    const ztg2dSize sizes[] = {{0, 5}, {5, 0}, {0, 0}};
    for (const PlainForm& f : kForms) {
        for (const ztg2dSize& size : sizes) {
            SCOPED_TRACE(std::string(f.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
            const int step = 8 * static_cast<int>(f.pixelBytes);
            GuardedBuffer src(static_cast<size_t>(step) * 8), dst(static_cast<size_t>(step) * 8);
            fillPattern(src.data(), src.size());
            // Work on another stream is still running when the call starts.
            zttest::SlowMarker marker;
            ASSERT_EQ(ztLaunchHostFunc(other, &zttest::SlowMarker::fn, &marker), ztSuccess);
            EXPECT_EQ(f.sync(src.data(), step, dst.data(), step, size, 0, stream), ztSuccess);
            EXPECT_TRUE(marker.done);
            EXPECT_EQ(f.async(src.data(), step, dst.data(), step, size, 0, stream), ztSuccess);
            ASSERT_EQ(ztDeviceSynchronize(), ztSuccess);
            EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
            EXPECT_EQ(dst.guardHit(), "");
        }
    }
    ztStreamDestroy(other);
    ztStreamDestroy(stream);
}

TEST(TransposeMirror, ArgumentsThatDescribeNoValidImageAreRefusedWithoutQueueingOrWaiting) {
    struct Case {
        const char* what;
        const char* form;
        ztg2dSize size;
        int32_t srcStep, dstStep;
        bool nullSrc, nullDst;
    };
    const Case cases[] = {
        {"null source", "ztSurfaceTranspose8uC1", {4, 4}, 4, 4, true, false},
        {"null destination", "ztSurfaceMirror32uC1", {4, 4}, 16, 16, false, true},
        {"negative source step", "ztSurfaceMirror8uC1", {4, 4}, -4, 4, false, false},
        {"negative destination step", "ztSurfaceTranspose16uC1", {4, 4}, 8, -8, false, false},
        {"negative width", "ztSurfaceMirror8uC4", {-4, 4}, 16, 16, false, false},
        {"negative height", "ztSurfaceTranspose32uC1", {4, -4}, 16, 16, false, false},
        {"source step one element short", "ztSurfaceMirror16uC1", {4, 4}, 7, 8, false, false},
        {"C3 source step one byte short", "ztSurfaceMirror8uC3", {4, 4}, 11, 12, false, false},
        {"C3 destination step one byte short", "ztSurfaceTranspose8uC3", {2, 4}, 6, 11, false, false},
        {"mirror destination step shorter than width", "ztSurfaceMirror8uC1", {4, 2}, 4, 3, false, false},
        // The destination of a transpose is `height` pixels wide.
        {"transpose destination step holds width, not height", "ztSurfaceTranspose8uC4", {2, 4}, 8, 8, false,
         false},
        {"2^31 pixels", "ztSurfaceTranspose8uC1", {65536, 32768}, 65536, 32768, false, false},
        {"source offsets past 2^32", "ztSurfaceMirror8uC1", {16, 1 << 24}, 512, 16, false, false},
        {"destination offsets past 2^32", "ztSurfaceTranspose8uC1", {1 << 20, 2}, 1 << 20, 8192, false, false},
        // Pixel offsets below 2^32, byte offsets of the 3-byte pixels above.
        {"C3 byte offsets past 2^32", "ztSurfaceMirror8uC3", {1, 1 << 22}, 1536, 3, false, false},
    };
    ztStream_t stream;
    ASSERT_EQ(ztStreamCreate(&stream), ztSuccess);
    for (const Case& c : cases) {
        for (bool async : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (async ? " (Async)" : ""));
            const PlainForm& f = form(c.form);
            GuardedBuffer src(256), dst(256);
            fillPattern(src.data(), src.size());
            const PlainCall call = async ? f.async : f.sync;
            const ztError_t status = zttest::callWhileStreamHeld(stream, [&] {
                return call(c.nullSrc ? nullptr : src.data(), c.srcStep, c.nullDst ? nullptr : dst.data(),
                            c.dstStep, c.size, 0, stream);
            });
            EXPECT_EQ(status, ztErrorInvalidParameter);
            EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
            EXPECT_EQ(dst.guardHit(), "");
        }
    }
    ztStreamDestroy(stream);
}

// Steps of the 8uC4, 16uC1 and 32uC1 forms are whole pixels: any other is
// refused with one warn line, before anything is queued (once it was
// rounded down, skewing every row after the first). 8uC1 and 8uC3 rows lie
// a step apart, whatever the step: a 2 x 2 image with steps of 5 and 7
// bytes moves exactly the bytes its rows start at.
TEST(TransposeMirror, StepsOfPartPixelsAreRefusedBut8uC1And8uC3TakeAnyByte) {
    struct Case {
        const char* form;
        int32_t srcStep, dstStep;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"ztSurfaceTranspose8uC4", 10, 8, "transpose: source step 10 is not a multiple of its 4-byte pixel\n"},
        {"ztSurfaceMirror8uC4", 8, 9, "mirror: destination step 9 is not a multiple of its 4-byte pixel\n"},
        {"ztSurfaceTranspose16uC1", 5, 4, "transpose: source step 5 is not a multiple of its 2-byte pixel\n"},
        {"ztSurfaceMirror16uC1", 4, 7, "mirror: destination step 7 is not a multiple of its 2-byte pixel\n"},
        {"ztSurfaceTranspose32uC1", 14, 8, "transpose: source step 14 is not a multiple of its 4-byte pixel\n"},
        {"ztSurfaceMirror32uC1", 8, 10, "mirror: destination step 10 is not a multiple of its 4-byte pixel\n"},
        {"ztSurfaceTranspose8uC4", 12, 16, nullptr},
        {"ztSurfaceMirror16uC1", 6, 8, nullptr},
        {"ztSurfaceTranspose32uC1", 12, 8, nullptr},
        {"ztSurfaceTranspose8uC1", 5, 7, nullptr},
        {"ztSurfaceMirror8uC1", 7, 5, nullptr},
        {"ztSurfaceTranspose8uC3", 7, 11, nullptr},
        {"ztSurfaceMirror8uC3", 11, 7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " steps " + std::to_string(c.srcStep) + ", " + std::to_string(c.dstStep));
        const PlainForm& f = form(c.form);
        const Geometry s{2, 2, c.srcStep}, d{2, 2, c.dstStep};
        GuardedBuffer src(s.bytes()), dst(d.bytes());
        fillPattern(src.data(), src.size());
        const int selector = f.transpose ? static_cast<int>(TRANS_MAIN_DIAGONAL) : static_cast<int>(BOTH_AXIS);
        ztpixtest::LogCapture log(ztlog::ztLevel_enum::warn);
        const ztError_t status = f.sync(src.data(), c.srcStep, dst.data(), c.dstStep, ztg2dSize{2, 2}, selector, nullptr);
        EXPECT_EQ(dst.guardHit(), "");
        if (c.message != nullptr) {
            EXPECT_EQ(status, ztErrorInvalidParameter);
            EXPECT_EQ(dst.contents(), std::vector<unsigned char>(dst.size(), kGuard));
            const std::vector<ztpixtest::LogLine> expected = {{ztlog::ztLevel_enum::warn, c.message}};
            EXPECT_EQ(log.lines(), expected);
            continue;
        }
        EXPECT_EQ(status, ztSuccess);
        EXPECT_TRUE(log.lines().empty());
        // Pixel (i, j) of the destination from pixel (si, sj) of the source,
        // rows exactly a step apart on both sides.
        std::vector<unsigned char> expected(d.bytes(), kGuard);
        const std::vector<unsigned char> in = src.contents();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                int si = 0, sj = 0;
                sourceOf(f, selector, 2, 2, i, j, si, sj);
                for (unsigned b = 0; b < f.pixelBytes; ++b)
                    expected[i * c.dstStep + j * f.pixelBytes + b] = in[si * c.srcStep + sj * f.pixelBytes + b];
            }
        EXPECT_EQ(dst.contents(), expected);
    }
}

// Work items would read pixels that others write: a destination sharing a
// byte with the source is refused, mirror and square transpose in place
// included, and the warn line names the rows that meet. The bytes compared
// are those the kernels address: rows whole pixels apart, the last row only
// as long as the image, so a destination may start right after the last
// pixel of the source. The 16- and 32-bit forms keep their pointers aligned
// and overlap by one element.
TEST(TransposeMirror, OverlappingBuffersAreRefusedAndAdjacentOnesTransformed) {
    struct Case {
        const char* form;
        int selector;
        int width, height;
        int32_t srcStep, dstStep;
        size_t grain;
    };
    const Case cases[] = {
        {"ztSurfaceTranspose8uC1", TRANS_MAIN_DIAGONAL, 5, 3, 7, 4, 1},
        {"ztSurfaceMirror8uC1", HORIZONTAL_AXIS, 6, 4, 6, 6, 1},
        {"ztSurfaceMirror8uC3", VERTICAL_AXIS, 4, 3, 13, 14, 1},
        {"ztSurfaceTranspose8uC3", TRANS_NEGATIVE_DIAGONAL, 3, 4, 10, 12, 1},
        {"ztSurfaceTranspose8uC4", TRANS_NEGATIVE_DIAGONAL, 3, 5, 16, 20, 1},
        {"ztSurfaceMirror8uC4", BOTH_AXIS, 4, 4, 16, 16, 1},
        {"ztSurfaceMirror16uC1", BOTH_AXIS, 5, 3, 12, 10, 2},
        {"ztSurfaceTranspose16uC1", TRANS_MAIN_DIAGONAL, 4, 4, 8, 8, 2},
        {"ztSurfaceTranspose32uC1", TRANS_MAIN_DIAGONAL, 4, 4, 20, 16, 4},
        {"ztSurfaceMirror32uC1", HORIZONTAL_AXIS, 3, 3, 16, 12, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " selector " + std::to_string(c.selector));
        const PlainForm& f = form(c.form);
        const size_t pb = f.pixelBytes;
        // Steps count bytes for 3-byte pixels, whole elements otherwise.
        const size_t stepUnit = pb == 3 ? 1 : pb;
        const auto used = [pb, stepUnit](int rows, int cols, int32_t step) {
            return static_cast<size_t>(rows - 1) * (static_cast<size_t>(step) / stepUnit * stepUnit) +
                   static_cast<size_t>(cols) * pb;
        };
        const size_t srcBytes = used(c.height, c.width, c.srcStep);
        const size_t dstBytes = f.transpose ? used(c.width, c.height, c.dstStep) : used(c.height, c.width, c.dstStep);
        const std::string op = f.transpose ? "transpose source row " : "mirror source row ";
        const int dstRows = f.transpose ? c.width : c.height;
        const zttest::OverlapRows rows{op + "0", op + std::to_string(c.height - 1), "destination row 0",
                                       "destination row " + std::to_string(dstRows - 1)};
        zttest::expectOverlapRefused(rows, srcBytes, dstBytes, c.grain,
                                     ztErrorInvalidParameter, [&](void* src, void* dst) {
                                         return f.sync(src, c.srcStep, dst, c.dstStep, ztg2dSize{c.width, c.height},
                                                       c.selector, nullptr);
                                     });
    }
}

// Images side by side in the rows of one buffer share no byte: an image in
// the left half of rows of 16 bytes, transformed into the right half, is
// carried out; the left half is read as it was and stays so, and no byte
// outside the destination's pixels changes. A destination that starts on
// the last element of the source's first row is refused, naming the rows.
TEST(TransposeMirror, SideBySideImagesInOneBufferAreTransformed) {
    struct Case {
        const char* form;
        int selector;
        int width, height;
    };
    const Case cases[] = {
        {"ztSurfaceMirror8uC1", VERTICAL_AXIS, 8, 4},   {"ztSurfaceMirror8uC1", BOTH_AXIS, 8, 4},
        {"ztSurfaceMirror8uC1", HORIZONTAL_AXIS, 8, 4}, {"ztSurfaceMirror8uC3", BOTH_AXIS, 2, 3},
        {"ztSurfaceMirror16uC1", VERTICAL_AXIS, 4, 4},  {"ztSurfaceTranspose8uC1", TRANS_MAIN_DIAGONAL, 4, 4},
        {"ztSurfaceTranspose32uC1", TRANS_NEGATIVE_DIAGONAL, 2, 2},
    };
    constexpr int32_t kStep = 16;
    constexpr size_t kRight = 8;  // the destination's offset
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " selector " + std::to_string(c.selector));
        const PlainForm& f = form(c.form);
        const int dstRows = f.transpose ? c.width : c.height, dstCols = f.transpose ? c.height : c.width;
        const Geometry s{c.height, c.width, kStep}, d{dstRows, dstCols, kStep};
        GuardedBuffer buffer(static_cast<size_t>(kStep) * std::max(c.height, dstRows));
        fillPattern(buffer.data(), buffer.size());
        const std::vector<unsigned char> before = buffer.contents();
        // The destination's pixels from the reference; every other byte as before.
        const std::vector<unsigned char> pixels = expectedDestination(f, c.selector, before, s, d);
        std::vector<unsigned char> expected = before;
        for (int i = 0; i < dstRows; ++i)
            for (size_t j = 0; j < static_cast<size_t>(dstCols) * f.pixelBytes; ++j)
                expected[kRight + static_cast<size_t>(i) * kStep + j] = pixels[static_cast<size_t>(i) * kStep + j];
        ztpixtest::LogCapture log;
        ASSERT_EQ(f.sync(buffer.data(), kStep, buffer.data() + kRight, kStep, ztg2dSize{c.width, c.height},
                         c.selector, nullptr),
                  ztSuccess);
        EXPECT_EQ(buffer.contents(), expected);
        EXPECT_EQ(buffer.guardHit(), "");
        EXPECT_TRUE(log.lines().empty());

        // A destination starting on the last element of the source's first
        // row.
        const size_t grain = f.pixelBytes == 3 ? 1 : f.pixelBytes;
        const size_t onLast = static_cast<size_t>(c.width) * f.pixelBytes - grain;
        const std::string op = f.transpose ? "transpose" : "mirror";
        const std::vector<ztpixtest::LogLine> said = {
            {ztlog::ztLevel_enum::warn, op + " source row 0 and destination row 0 share bytes\n"}};
        ztpixtest::LogCapture refusal;
        EXPECT_EQ(f.sync(buffer.data(), kStep, buffer.data() + onLast, kStep, ztg2dSize{c.width, c.height},
                         c.selector, nullptr),
                  ztErrorInvalidParameter);
        EXPECT_EQ(refusal.lines(), said);
        EXPECT_EQ(buffer.contents(), expected);
    }
}

}  // namespace
