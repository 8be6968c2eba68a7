// The layer behind the exported surface operations, observed through a test
// double surface: which surface runs which operation on which stream, the
// records it receives, the statuses that come back, the refusals of null
// and unusable surfaces, the multi-source order, and when each form returns.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "guarded_allocation.h"
#include "stream_gate.h"
#include "surface_over.h"
#include "host/zt_z2i_class.h"
#include "ztpix_log_capture.h"

namespace {

using zttest::Gate;

// Host function queued with ztLaunchHostFunc. Its argument must point at a std::atomic<bool>,
// which it sets when the stream reaches it, so a test can tell that queued work has run.
void setFlag(void* p) { static_cast<std::atomic<bool>*>(p)->store(true); }

// One operation as the probe saw it: which surface ran it, the destination and record addresses it
// received, and the stream the surface held at that moment.
struct Call {
    std::string op;
    const ztg2dSurfaceBase* self;
    const ztg2dSurfaceBase* dest;
    const void* record;
    ztg2dSurfFilterBlitParamDesc blit;  // copy of a blit record, when there is one
    // Read from the surface's own stream member when the operation runs. This shows the stream the
    // layer set on the surface before calling it.
    ztStream_t stream;
    // Stays -1 unless the operation was rotate.
    int32_t rot;
    const float* mean;
    const float* std;
};

// A surface that records each operation it is asked to run, returns a
// chosen status and, when given a marker, queues a host function on its
// stream that sets the marker.
class Probe : public ztg2dSurfaceBase {
public:
    // calls is not owned. All probes of a fixture append to the fixture's one vector, so their
    // calls interleave in the order they ran.
    Probe(const ztg2dSurfResourceDesc* d, std::vector<Call>* calls) : ztg2dSurfaceBase(d), calls_(calls) {}

    // Returned unchanged by every operation, so a test can check that whatever the surface reports
    // reaches the exported call's caller.
    ztError_t result = ztSuccess;
    // When non-null, each operation queues setFlag on this surface's stream after recording
    // itself. The marker flips once the stream gets past the work queued before it.
    std::atomic<bool>* marker = nullptr;

    ztError_t drawLine(ztg2dSurfLineParamDesc* p) override { return note("drawLine", nullptr, p); }
    ztError_t drawBox(ztg2dSurfBoxParamDesc* p) override { return note("drawBox", nullptr, p); }
    ztError_t fill(ztg2dSurfFillParamDesc* p) override { return note("fill", nullptr, p); }
    // Blit-type operations also copy their filter-blit record. Later checks see its contents as
    // they were at the call, even when the layer built the record itself.
    ztError_t blit(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* p) override {
        return note("blit", dest, p, p);
    }
    // The mean and std pointers are kept as given so a test can check that the caller's arrays
    // reached the operation by address.
    ztError_t blitAndNormalize(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* p, float* mean,
                               float* std) override {
        Call c = make("blitAndNormalize", dest, p, p);
        c.mean = mean;
        c.std = std;
        return push(c);
    }
    ztError_t overlay(ztg2dSurfaceBase* dest, ztg2dSurfOverlayParamDesc* p) override {
        return note("overlay", dest, p);
    }
    ztError_t blitperf(ztg2dSurfaceBase* dest, ztg2dSurfFilterBlitParamDesc* p) override {
        return note("blitperf", dest, p, p);
    }
    // The font pointer stands in as the record; the point, text, color and size are not recorded.
    ztError_t drawText(char* font, ztg2dPoint, wchar_t*, ztg2dColor, uint32_t) override {
        return note("drawText", nullptr, font);
    }
    ztError_t transpose(ztg2dSurfaceBase* dest) override { return note("transpose", dest, nullptr); }
    ztError_t rotate(ztg2dSurfaceBase* dest, ztg2dRotation rot) override {
        Call c = make("rotate", dest, nullptr, nullptr);
        c.rot = rot;
        return push(c);
    }

private:
    // Value-initialising the Call leaves dest, record, blit, mean and std zero or null unless set
    // below.
    Call make(const char* op, ztg2dSurfaceBase* dest, const void* record, const ztg2dSurfFilterBlitParamDesc* blit) {
        Call c{};
        c.op = op;
        c.self = this;
        c.dest = dest;
        c.record = record;
        // The blit copy is taken only when a filter-blit record is passed, so a null record is
        // never dereferenced.
        if (blit != nullptr) c.blit = *blit;
        c.stream = _stream;
        c.rot = -1;
        return c;
    }
    ztError_t note(const char* op, ztg2dSurfaceBase* dest, const void* record,
                   const ztg2dSurfFilterBlitParamDesc* blit = nullptr) {
        return push(make(op, dest, record, blit));
    }
    // The marker's host function goes on the same stream after whatever the tests queued earlier.
    // That makes it the probe for whether the work has run yet.
    ztError_t push(const Call& c) {
        calls_->push_back(c);
        if (marker != nullptr) ztLaunchHostFunc(_stream, setFlag, marker);
        return result;
    }
    std::vector<Call>* calls_;
};

// The records an operation may be given; their addresses must reach the
// operations unchanged.
struct Records {
    ztg2dSurfLineParamDesc line{};
    ztg2dSurfBoxParamDesc box{};
    ztg2dSurfFillParamDesc fill{};
    ztg2dSurfBlitParamDesc blit{};
    ztg2dSurfFilterBlitParamDesc filter{};
    ztg2dSurfFilterBlitParamROI filterRoi{};
    ztg2dSurfBlitParamROI blitRoi{};
    ztg2dSurfOverlayParamDesc overlay{};
    ztg2dSurfMultiSourceBlitParamDesc multi{};
    // Only the addresses of these arrays are compared; their values just give them content.
    float mean[4] = {1, 2, 3, 4};
    float std[4] = {5, 6, 7, 8};
    char font[8] = "font";
    wchar_t text[4] = L"ab";
    // When set, the operations are given null records instead.
    bool nullRecords = false;
    // Lets one set of invoke lambdas serve both the normal tests and the null-record test. Only
    // the pointer passed to the operation changes.
    template <typename T>
    T* rec(T& record) {
        return nullRecords ? nullptr : &record;
    }
};

using Invoke = std::function<ztError_t(ztg2dSurface_t dst, ztg2dSurface_t src, Records& r, ztStream_t s, bool async)>;

// record returns the address the operation itself must receive. It is null where the layer hands
// over a record it builds (plain and ROI blits) or where there is no record at all.
struct OpCase {
    const char* name;
    const char* op;       // the virtual operation that must run
    // When true, the operation runs on src with dst as its argument. Otherwise it runs on dst and
    // src goes unused.
    bool twoSurface;      // runs on the source with the destination as argument
    // True for line and box drawing, whose synchronous forms wait for their own stream. The others
    // wait for the whole device (see SynchronousFormsWaitAsTheirOperationRequires).
    bool waitsForStream;  // the synchronous form waits for the stream only
    const void* (*record)(Records&);
    Invoke invoke;
};

// Every exported surface operation pair. Multi-source blits take the source
// from the record: entry 0 holds it.
const std::vector<OpCase>& operations() {
    // Built once on first use and shared by all tests. Its lambdas hold no state; they write only
    // into the Records passed in.
    static const std::vector<OpCase> ops = {
        {"DrawLine", "drawLine", false, true, [](Records& r) -> const void* { return &r.line; },
         [](ztg2dSurface_t d, ztg2dSurface_t, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceDrawLineAsync(d, r.rec(r.line), s) : ztSurfaceDrawLine(d, r.rec(r.line), s);
         }},
        {"DrawBox", "drawBox", false, true, [](Records& r) -> const void* { return &r.box; },
         [](ztg2dSurface_t d, ztg2dSurface_t, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceDrawBoxAsync(d, r.rec(r.box), s) : ztSurfaceDrawBox(d, r.rec(r.box), s);
         }},
        {"Fill", "fill", false, false, [](Records& r) -> const void* { return &r.fill; },
         [](ztg2dSurface_t d, ztg2dSurface_t, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceFillAsync(d, r.rec(r.fill), s) : ztSurfaceFill(d, r.rec(r.fill), s);
         }},
        {"DrawText", "drawText", false, false, [](Records& r) -> const void* { return r.font; },
         [](ztg2dSurface_t d, ztg2dSurface_t, Records& r, ztStream_t s, bool a) {
             ztg2dColor c{};
             return a ? ztSurfaceDrawTextAsync(d, r.font, ztg2dPoint{1, 2}, r.text, c, 9, s)
                      : ztSurfaceDrawText(d, r.font, ztg2dPoint{1, 2}, r.text, c, 9, s);
         }},
        {"Blit", "blit", true, false, nullptr,
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceBlitAsync(d, src, r.rec(r.blit), s) : ztSurfaceBlit(d, src, r.rec(r.blit), s);
         }},
        {"FilterBlit", "blit", true, false, [](Records& r) -> const void* { return &r.filter; },
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceFilterBlitAsync(d, src, r.rec(r.filter), s) : ztSurfaceFilterBlit(d, src, r.rec(r.filter), s);
         }},
        {"FilterBlitROI", "blit", true, false, nullptr,
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceFilterBlitROIAsync(d, src, r.rec(r.filterRoi), s)
                      : ztSurfaceFilterBlitROI(d, src, r.rec(r.filterRoi), s);
         }},
        {"BlitROI", "blit", true, false, nullptr,
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceBlitROIAsync(d, src, r.rec(r.blitRoi), s) : ztSurfaceBlitROI(d, src, r.rec(r.blitRoi), s);
         }},
        {"FilterBlitPerf", "blitperf", true, false, [](Records& r) -> const void* { return &r.filter; },
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceFilterBlitPerfAsync(d, src, r.rec(r.filter), s)
                      : ztSurfaceFilterBlitPerf(d, src, r.rec(r.filter), s);
         }},
        {"FilterBlitNormalize", "blitAndNormalize", true, false, [](Records& r) -> const void* { return &r.filter; },
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceFilterBlitNormalizeAsync(d, src, r.rec(r.filter), r.mean, r.std, s)
                      : ztSurfaceFilterBlitNormalize(d, src, r.rec(r.filter), r.mean, r.std, s);
         }},
        {"MultiSourceBlit", "blit", true, false,
         [](Records& r) -> const void* { return &r.multi.multiSourceArgs[0].filterArgs; },
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             // Mask 1 selects entry 0 alone, so a single blit runs on src and receives entry 0's
             // filterArgs address. With nullRecords set, these fields are still written but a null
             // record is passed.
             r.multi.blitMask = 1;
             r.multi.multiSourceArgs[0].source = src;
             return a ? ztSurfaceMultiSourceBlitAsync(d, r.rec(r.multi), s) : ztSurfaceMultiSourceBlit(d, r.rec(r.multi), s);
         }},
        {"Overlay", "overlay", true, false, [](Records& r) -> const void* { return &r.overlay; },
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records& r, ztStream_t s, bool a) {
             return a ? ztSurfaceOverlayAsync(d, src, r.rec(r.overlay), s) : ztSurfaceOverlay(d, src, r.rec(r.overlay), s);
         }},
        {"Rotate", "rotate", true, false, nullptr,
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records&, ztStream_t s, bool a) {
             // A rotation other than the zero value, so the rotate check on call.rot shows the
             // argument was forwarded.
             return a ? ztSurfaceRotateAsync(d, src, ztg2dRotation180Degree, s)
                      : ztSurfaceRotate(d, src, ztg2dRotation180Degree, s);
         }},
        {"Transpose", "transpose", true, false, nullptr,
         [](ztg2dSurface_t d, ztg2dSurface_t src, Records&, ztStream_t s, bool a) {
             return a ? ztSurfaceTransposeAsync(d, src, s) : ztSurfaceTranspose(d, src, s);
         }},
    };
    return ops;
}

// Usable probes all share the fixture's 4096-byte device buffer. Operations are called on stream_;
// other_ is a second stream used only to tell stream-waits from device-waits.
class ImplLayer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ztMalloc(&memory_, 4096), ztSuccess);
        ASSERT_EQ(ztStreamCreate(&stream_), ztSuccess);
        ASSERT_EQ(ztStreamCreate(&other_), ztSuccess);
    }
    // The device is synchronized first because queued host functions and operations can still
    // refer to probes, streams and memory freed below.
    void TearDown() override {
        ztDeviceSynchronize();
        for (Probe* p : probes_) delete p;
        ztStreamDestroy(stream_);
        ztStreamDestroy(other_);
        ztFree(memory_);
    }

    // A 16 x 8 RGBA8888 surface over the fixture's memory, or, when not
    // usable, one described by attributes only (no memory).
    Probe* probe(bool usable = true) {
        ztg2dSurfResourceDesc d{};
        // A memory-backed resource makes a usable surface. An attribute-only one has no buffer,
        // and the layer must refuse it with ztErrorInvalidValue.
        d.resType = usable ? ztResTypeQFSurfWithBuffer : ztResTypeSurAttr;
        d.width = 16;
        d.height = 8;
        d.format = ztg2dFormatRGBA8888;
        d.tiling = ztg2dTilingLinear;
        d.buffer = usable ? memory_ : nullptr;
        // The fixture owns every probe and deletes them in TearDown. All of them record into
        // calls_.
        probes_.push_back(new Probe(&d, &calls_));
        return probes_.back();
    }
    Probe* unusableProbe() { return probe(false); }

    void* memory_ = nullptr;
    ztStream_t stream_ = nullptr;
    ztStream_t other_ = nullptr;
    std::vector<Call> calls_;
    std::vector<Probe*> probes_;
};

TEST_F(ImplLayer, EachOperationRunsOnTheRightSurfaceWithTheCallersStreamAndStatus) {
    for (const OpCase& c : operations()) {
        for (bool async : {false, true}) {
            calls_.clear();
            Probe* dst = probe();
            Probe* src = probe();
            // A distinct non-null handle set on both surfaces beforehand. Afterwards it shows
            // which surface the layer gave the caller's stream to and which it left alone.
            ztStream_t before = reinterpret_cast<ztStream_t>(static_cast<uintptr_t>(0xD00D));
            dst->setStream(before);
            src->setStream(before);
            // Two-surface operations run on the source, so the source is the surface that must
            // record the call and take the stream.
            Probe* runner = c.twoSurface ? src : dst;
            Probe* bystander = c.twoSurface ? dst : src;
            runner->result = ztErrorInvalidConfiguration;  // any status must reach the caller
            Records r;
            const std::string what = std::string(c.name) + (async ? "Async" : "");

            EXPECT_EQ(c.invoke(dst, src, r, stream_, async), ztErrorInvalidConfiguration) << what;
            // Exactly one recorded call proves the layer neither skipped the operation nor ran it
            // twice, nor ran it on both surfaces.
            ASSERT_EQ(calls_.size(), 1u) << what;
            const Call& call = calls_[0];
            EXPECT_EQ(call.op, c.op) << what;
            EXPECT_EQ(call.self, runner) << what;
            EXPECT_EQ(call.stream, stream_) << what;
            EXPECT_EQ(runner->stream(), stream_) << what;
            EXPECT_EQ(bystander->stream(), before) << what << ": only the running surface takes the stream";
            EXPECT_EQ(call.dest, c.twoSurface ? dst : nullptr) << what;
            // Skipped for operations whose record the layer rebuilds or that take none. For those,
            // the record's address is not expected to match.
            if (c.record != nullptr) {
                EXPECT_EQ(call.record, c.record(r)) << what;
            }
            if (std::string(c.op) == "rotate") {
                EXPECT_EQ(call.rot, ztg2dRotation180Degree) << what;
            }
            if (std::string(c.op) == "blitAndNormalize") {
                EXPECT_EQ(call.mean, r.mean) << what;
                EXPECT_EQ(call.std, r.std) << what;
            }
        }
    }
}

// A null surface gives ztErrorInvalidParameter and a memory-less one gives ztErrorInvalidValue.
// Single-surface operations ignore src, so only their dst is tested.
TEST_F(ImplLayer, NullAndUnusableSurfacesAreRefusedBeforeTheOperation) {
    for (const OpCase& c : operations()) {
        for (bool async : {false, true}) {
            const std::string what = std::string(c.name) + (async ? "Async" : "");
            Records r;
            calls_.clear();
            Probe* good = probe();
            Probe* bad = unusableProbe();
            EXPECT_EQ(c.invoke(nullptr, good, r, stream_, async), ztErrorInvalidParameter) << what << " null dst";
            EXPECT_EQ(c.invoke(bad, good, r, stream_, async), ztErrorInvalidValue) << what << " unusable dst";
            if (c.twoSurface) {
                EXPECT_EQ(c.invoke(good, nullptr, r, stream_, async), ztErrorInvalidParameter) << what << " null src";
                EXPECT_EQ(c.invoke(good, bad, r, stream_, async), ztErrorInvalidValue) << what << " unusable src";
            }
            EXPECT_TRUE(calls_.empty()) << what;
            // A fresh probe's stream stays null here, so a non-null stream would mean the layer
            // prepared the surface before refusing.
            EXPECT_EQ(good->stream(), nullptr) << what << ": nothing was set up";
        }
    }
}

// Renders a rectangle as text so that a mismatch prints both corners.
std::string show(const ztg2dRectangle& r) {
    return "(" + std::to_string(r.leftTop.x) + "," + std::to_string(r.leftTop.y) + ")-(" +
           std::to_string(r.rightDown.x) + "," + std::to_string(r.rightDown.y) + ")";
}

// Builds a rectangle from its left-top and right-down corners.
ztg2dRectangle R(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { return ztg2dRectangle{{x0, y0}, {x1, y1}}; }

// Compares the fields of two filter-blit records one by one, rectangles through their text.
void expectRecord(const ztg2dSurfFilterBlitParamDesc& got, const ztg2dSurfFilterBlitParamDesc& want,
                  const std::string& what) {
    EXPECT_EQ(show(got.dstRectangle), show(want.dstRectangle)) << what;
    EXPECT_EQ(show(got.dstSubRectangle), show(want.dstSubRectangle)) << what;
    EXPECT_EQ(show(got.srcRectangle), show(want.srcRectangle)) << what;
    EXPECT_EQ(got.blend, want.blend) << what;
    EXPECT_EQ(got.rotation, want.rotation) << what;
    EXPECT_EQ(got.filterType, want.filterType) << what;
    EXPECT_EQ(got.colorstd, want.colorstd) << what;
}

// A ztg2dRect's third and fourth values are a width and height; the converted corner is x + width
// - 1, y + height - 1. For example, {10, 20, 100, 50} becomes (10,20)-(109,69), and a zero width
// on x = 5 gives right x 4. The sums wrap: INT_MAX + 2 - 1 becomes INT_MIN, and -4 + INT_MIN - 1
// becomes INT_MAX - 4.
TEST_F(ImplLayer, PlainAndRoiBlitsBecomeFilterBlitRecords) {
    struct Case {
        const char* what;
        ztg2dRect dst, sub, src;
        ztg2dRectangle dstOut, subOut, srcOut;
    } cases[] = {
        {"corners", {10, 20, 100, 50}, {0, 0, 30, 40}, {1, 2, 3, 4}, R(10, 20, 109, 69), R(0, 0, 29, 39),
         R(1, 2, 3, 5)},
        {"empty extent ends before it begins", {5, 6, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 1}, R(5, 6, 4, 5),
         R(0, 0, 0, 0), R(0, 0, 0, 0)},
        {"sums wrap", {INT_MAX, INT_MIN, 2, -1}, {0, 0, 1, 1}, {-4, 0, INT_MIN, 1}, R(INT_MAX, INT_MIN, INT_MIN, INT_MAX - 1),
         R(0, 0, 0, 0), R(-4, 0, INT_MAX - 4, 0)},
    };
    for (const Case& c : cases) {
        Probe* dst = probe();
        Probe* src = probe();
        Records r;
        // The ROI blit record carries no sub-rectangle or filter type. The expectations below
        // require the sub-rectangle to equal the destination rectangle and the filter to be
        // FILTER_BLIT_NEAREST.
        r.blitRoi = ztg2dSurfBlitParamROI{c.dst, c.src, ztg2dBlendSrcOver, ztg2dRotationLeft90Degree,
                                          ztg2dColorStdBT601FullRange};
        r.filterRoi = ztg2dSurfFilterBlitParamROI{c.dst,
                                                  c.sub,
                                                  c.src,
                                                  ztg2dBlendAdditive,
                                                  ztg2dRotation180Degree,
                                                  FILTER_BLIT_BICUBIC,
                                                  ztg2dColorStdBT601FullRange};
        // The plain blit record already holds corners, which must pass through unchanged, with the
        // sub-rectangle copied from the destination rectangle and FILTER_BLIT_NEAREST.
        r.blit = ztg2dSurfBlitParamDesc{c.dstOut, c.srcOut, ztg2dBlendDstIn, ztg2dRotationRight90Degree,
                                        ztg2dColorStdBT601LimitRange};
        calls_.clear();
        ASSERT_EQ(ztSurfaceBlitROI(dst, src, &r.blitRoi, stream_), ztSuccess);
        ASSERT_EQ(ztSurfaceFilterBlitROI(dst, src, &r.filterRoi, stream_), ztSuccess);
        ASSERT_EQ(ztSurfaceBlit(dst, src, &r.blit, stream_), ztSuccess);
        ASSERT_EQ(calls_.size(), 3u);

        expectRecord(calls_[0].blit,
                     {c.dstOut, c.dstOut, c.srcOut, ztg2dBlendSrcOver, ztg2dRotationLeft90Degree, FILTER_BLIT_NEAREST,
                      ztg2dColorStdBT601FullRange},
                     std::string("BlitROI ") + c.what);
        expectRecord(calls_[1].blit,
                     {c.dstOut, c.subOut, c.srcOut, ztg2dBlendAdditive, ztg2dRotation180Degree, FILTER_BLIT_BICUBIC,
                      ztg2dColorStdBT601FullRange},
                     std::string("FilterBlitROI ") + c.what);
        expectRecord(calls_[2].blit,
                     {c.dstOut, c.dstOut, c.srcOut, ztg2dBlendDstIn, ztg2dRotationRight90Degree, FILTER_BLIT_NEAREST,
                      ztg2dColorStdBT601LimitRange},
                     std::string("Blit ") + c.what);
    }
}

// Every operation that takes a record refuses a null one before anything
// runs, whether it is built or not.
TEST_F(ImplLayer, NullRecordsAreRefusedBeforeTheOperation) {
    for (const OpCase& c : operations()) {
        const std::string op = c.op;
        // These operations take no record through Records::rec, so they have no null-record case.
        if (op == "rotate" || op == "transpose" || op == "drawText") continue;  // no record
        for (bool async : {false, true}) {
            const std::string what = std::string(c.name) + (async ? "Async" : "");
            Records r;
            r.nullRecords = true;
            calls_.clear();
            Probe* dst = probe();
            Probe* src = probe();
            EXPECT_EQ(c.invoke(dst, src, r, stream_, async), ztErrorInvalidParameter) << what;
            EXPECT_TRUE(calls_.empty()) << what;
            // Neither surface may have been given a stream, showing the record was checked before
            // any setup.
            EXPECT_EQ(dst->stream(), nullptr) << what << ": nothing was set up";
            EXPECT_EQ(src->stream(), nullptr) << what << ": nothing was set up";
        }
    }
}

TEST_F(ImplLayer, MultiSourceBlitsSelectedEntriesInIndexOrder) {
    struct Case {
        const char* what;
        uint32_t mask;
        std::vector<int> nullEntries;      // selected entries without a source
        std::vector<int> unusableEntries;  // selected entries whose source has no memory
        std::vector<int> failing;          // entries whose blit reports ztErrorInvalidConfiguration
        std::vector<int> expectedOrder;
        ztError_t expected;
    } cases[] = {
        {"bits 5 and 1", (1u << 5) | (1u << 1), {}, {}, {}, {1, 5}, ztSuccess},
        {"no bits", 0, {}, {}, {}, {}, ztSuccess},
        {"bit 31 and bit 0", 0x80000001u, {}, {}, {}, {0, 31}, ztSuccess},
        {"a null entry is skipped", (1u << 1) | (1u << 3) | (1u << 5), {3}, {}, {}, {1, 5}, ztErrorInvalidParameter},
        {"an unusable entry is skipped", (1u << 2) | (1u << 4), {}, {2}, {}, {4}, ztErrorInvalidValue},
        {"the first failure is reported", (1u << 1) | (1u << 2) | (1u << 5), {5}, {}, {1}, {1, 2},
         ztErrorInvalidConfiguration},
    };
    for (const Case& c : cases) {
        calls_.clear();
        Probe* dst = probe();
        Records r;
        // Each of the 32 entries gets its own probe, so a recorded call identifies its entry by
        // the surface that ran it.
        Probe* sources[32];
        for (int i = 0; i < 32; ++i) {
            sources[i] = probe();
            r.multi.multiSourceArgs[i].source = sources[i];
            // Each entry's blend is its index, so the entries' records differ in content as well
            // as address.
            r.multi.multiSourceArgs[i].filterArgs.blend = static_cast<ztg2dBlend>(i);
        }
        for (int i : c.nullEntries) r.multi.multiSourceArgs[i].source = nullptr;
        for (int i : c.unusableEntries) r.multi.multiSourceArgs[i].source = unusableProbe();
        // Case "the first failure is reported": mask bits 1, 2 and 5 are set, with entry 1 failing
        // and entry 5 null. Entries 1 and 2 run, entry 5 is skipped, and the result is entry 1's
        // ztErrorInvalidConfiguration rather than the later ztErrorInvalidParameter.
        for (int i : c.failing) sources[i]->result = ztErrorInvalidConfiguration;
        r.multi.blitMask = c.mask;

        // Selected entries run in rising index order, and a null or unusable entry is skipped
        // without stopping the rest. The status returned is the first non-success among the
        // selected entries, or ztSuccess if none fails.
        EXPECT_EQ(ztSurfaceMultiSourceBlit(dst, &r.multi, stream_), c.expected) << c.what;
        ASSERT_EQ(calls_.size(), c.expectedOrder.size()) << c.what;
        for (size_t k = 0; k < calls_.size(); ++k) {
            const int entry = c.expectedOrder[k];
            EXPECT_EQ(calls_[k].op, "blit") << c.what;
            EXPECT_EQ(calls_[k].self, sources[entry]) << c.what << " call " << k;
            EXPECT_EQ(calls_[k].dest, dst) << c.what;
            EXPECT_EQ(calls_[k].record, &r.multi.multiSourceArgs[entry].filterArgs) << c.what;
            EXPECT_EQ(calls_[k].stream, stream_) << c.what;
        }
        for (int i = 0; i < 32; ++i) {
            // Unselected sources must not have been given a stream. A stream on one would mean the
            // layer prepared an entry the mask left out.
            const bool selected = (c.mask >> i) & 1u;
            if (!selected) {
                EXPECT_EQ(sources[i]->stream(), nullptr) << c.what << " entry " << i << " was touched";
            }
        }
        // The blits run on the sources, so the destination is never handed the stream.
        EXPECT_EQ(dst->stream(), nullptr) << c.what << ": the destination keeps its stream";
    }
}

// The surface an operation writes (the surface itself, or the destination)
// must not have two planes sharing a byte: every operation refuses it before
// anything runs, writes nothing and says why in one warn line.
TEST(ImplLayerAdmission, EveryOperationRefusesAWrittenSurfaceWhosePlanesShareBytes) {
    std::mt19937 rng(5u);
    // 512 data bytes of random content between guards. Any write, or any stray access beside them,
    // shows up in the checks below.
    ztpixtest::GuardedAllocation memory(512, rng);
    uint8_t* m = memory.data();
    // YV12 8 x 8 with both chroma planes at one address; an I420 source of
    // its own.
    ztpixtest::SurfaceOver shared(ztg2dFormatYV12, 8, 8, {{m, 8}, {m + 64, 4}, {m + 64, 4}});
    // The source's planes start at offsets 128, 192 and 208, clear of the shared surface's planes
    // at 0 and 64, so only the written surface has the overlap.
    ztpixtest::SurfaceOver source(ztg2dFormatI420, 8, 8, {{m + 128, 8}, {m + 192, 4}, {m + 208, 4}});
    // Exactly one warn line is expected for every operation, naming the first two planes found to
    // overlap.
    const std::vector<ztpixtest::LogLine> said = {
        {ztlog::ztLevel_enum::warn, "destination plane 1 row 0 and destination plane 2 row 0 share bytes\n"}};
    for (const OpCase& c : operations()) {
        for (bool async : {false, true}) {
            const std::string what = std::string(c.name) + (async ? "Async" : "");
            Records r;
            const auto before = memory.contents();
            ztpixtest::LogCapture log;
            EXPECT_EQ(c.invoke(shared.handle, source.handle, r, nullptr, async), ztErrorInvalidValue) << what;
            // Anything an Async form queued must have finished before memory is compared, so a
            // deferred write would still be caught.
            ztDeviceSynchronize();
            EXPECT_EQ(log.lines(), said) << what;
            EXPECT_TRUE(memory.contents() == before) << what << " wrote";
            EXPECT_EQ(memory.guardHit(), "") << what;
        }
    }
}

TEST_F(ImplLayer, MultiSourceBlitRefusesNullRecordAndNullDestination) {
    Probe* dst = probe();
    Records r;
    r.multi.blitMask = 1;
    r.multi.multiSourceArgs[0].source = probe();
    // A null multi-source record is rejected in both forms.
    EXPECT_EQ(ztSurfaceMultiSourceBlit(dst, nullptr, stream_), ztErrorInvalidParameter);
    EXPECT_EQ(ztSurfaceMultiSourceBlitAsync(dst, nullptr, stream_), ztErrorInvalidParameter);
    EXPECT_EQ(ztSurfaceMultiSourceBlit(nullptr, &r.multi, stream_), ztErrorInvalidParameter);
    EXPECT_EQ(ztSurfaceMultiSourceBlit(unusableProbe(), &r.multi, stream_), ztErrorInvalidValue);
    // No source ran, so each refusal came before any entry was looked at.
    EXPECT_TRUE(calls_.empty());
}

// The stream is held closed by a gate, so the work an Async call queues
// cannot have run when the call returns.
TEST_F(ImplLayer, AsyncFormsReturnBeforeTheirWorkRuns) {
    for (const OpCase& c : operations()) {
        Probe* dst = probe();
        Probe* src = probe();
        std::atomic<bool> done{false};
        (c.twoSurface ? src : dst)->marker = &done;
        Gate gate;
        // The gate is queued first, so everything queued on stream_ afterwards, including the
        // probe's marker, waits until it is released.
        ASSERT_EQ(ztLaunchHostFunc(stream_, Gate::waitFn, &gate), ztSuccess);
        Records r;
        // Run on another thread so a call that wrongly blocks on the held stream cannot hang the
        // test. The five-second wait turns that into a failure.
        auto call = std::async(std::launch::async, [&] { return c.invoke(dst, src, r, stream_, true); });
        const bool returned = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(returned) << c.name << " waited for its held stream";
        // The marker sits behind the closed gate, so it must still be false. If it were true, the
        // work would have run before the call returned.
        EXPECT_FALSE(done.load()) << c.name;
        gate.release();
        call.wait();
        // After the gate opens, the queued work and then the marker must run. This also keeps the
        // local atomic alive until its host function has fired.
        ztStreamSynchronize(stream_);
        EXPECT_TRUE(done.load()) << c.name;
    }
}

// Synchronous forms return after their own work, which is held back until
// the call has had time to return early. Lines and boxes wait for their
// stream only: another stream held closed must not keep them. Every other
// operation waits for the whole device, so it also waits for another stream
// that is released only after its own.
TEST_F(ImplLayer, SynchronousFormsWaitAsTheirOperationRequires) {
    const auto pause = std::chrono::milliseconds(20);
    for (const OpCase& c : operations()) {
        Probe* dst = probe();
        Probe* src = probe();
        std::atomic<bool> done{false};
        std::atomic<bool> otherDone{false};
        (c.twoSurface ? src : dst)->marker = &done;
        Gate own;
        Gate other;
        // The own gate holds stream_ closed. On other_, the second gate holds back setFlag for
        // otherDone, so that flag shows when other_ has drained.
        ASSERT_EQ(ztLaunchHostFunc(stream_, Gate::waitFn, &own), ztSuccess);
        ASSERT_EQ(ztLaunchHostFunc(other_, Gate::waitFn, &other), ztSuccess);
        ASSERT_EQ(ztLaunchHostFunc(other_, setFlag, &otherDone), ztSuccess);
        Records r;
        auto call = std::async(std::launch::async, [&] { return c.invoke(dst, src, r, stream_, false); });
        // The pause lets the call reach its wait before the gate opens. A call that returned early
        // would find done still false.
        std::this_thread::sleep_for(pause);
        own.release();
        // Device-waiting operations also need other_ drained, and it opens only after a further
        // pause. For line and box, other_ stays closed until after the check, so a device-wait
        // would time out.
        if (!c.waitsForStream) {
            std::this_thread::sleep_for(pause);
            other.release();
        }
        const bool returned = call.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        EXPECT_TRUE(returned) << c.name << " waited for another stream";
        if (returned) {
            // done being set shows the synchronous call returned only after its own queued work
            // ran.
            EXPECT_TRUE(done.load()) << c.name << " returned before its work ran";
            if (!c.waitsForStream) {
                EXPECT_TRUE(otherDone.load()) << c.name << " did not wait for the device";
            }
        }
        // Opens other_ for line and box too, so the call and the device synchronization below can
        // finish before the next operation.
        other.release();
        call.wait();
        // Waits for the host functions that point at this iteration's local atomics and gates
        // before those go out of scope.
        ztDeviceSynchronize();
    }
}

}  // namespace
