// Seeded random calls of the exported operations with plausible to hostile
// arguments: small surfaces of every format (and a few invalid ones), all
// resource kinds, odd strides, rectangles partly or wholly outside, reversed,
// or at the ends of the int32 range, every enumeration value in and out of
// range, zero and negative sizes and steps.
//
// Every plane is allocated to exactly the bytes its layout needs, with guard
// bytes on both sides (poisoned for AddressSanitizer, so stray reads show
// too). After each call: the guards are intact, the status is one the call
// documents, a refused call left the destination as it was, and no call
// wrote to a source. A failure prints the case; under AddressSanitizer the
// case in progress is printed when the sanitizer stops the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/zt_z2i_class.h"
#include "host/zt_z2i_functions_internal.h"
#include "zt_z2i_types.h"
#include "common/zt_z2i_types_internal.h"
#include "guarded_allocation.h"
#include "guarded_planes.h"
#include "plain_transform_test_util.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared here so that startDigests can walk the parent's environment variables and hand a
// filtered copy of them to each child process.
extern char** environ;

namespace {

using Rng = std::mt19937;

// The case in progress, printed when a sanitizer stops the process.
std::string g_case;

#if defined(__SANITIZE_ADDRESS__)
// g_case is rewritten before every checked call, so when a sanitizer report ends the process this
// prints the arguments of the call that was running at that moment.
void printCase() { std::fprintf(stderr, "random-arguments case in progress:\n%s\n", g_case.c_str()); }
// The constructor of this static object registers printCase before any test runs. It exists only
// where __SANITIZE_ADDRESS__ is defined, so builds without that macro have no death callback.
struct DeathCallback {
    DeathCallback() { __sanitizer_set_death_callback(printCase); }
} g_deathCallback;
#endif

// Each test has its own fixed seed; ZT_RANDOM_SEED, when set, is mixed in
// to explore other cases by hand.
unsigned seedOf(unsigned seed) {
    // With the variable unset the seed comes back unchanged, so every run repeats the same cases.
    // Otherwise the value from atoi is multiplied in unsigned arithmetic, which wraps, and XORed
    // into the test's seed. A non-numeric or zero value gives a product of 0, so the seed is again
    // unchanged; a negative value converts modulo 2^32 before the multiplication.
    const char* extra = std::getenv("ZT_RANDOM_SEED");
    return extra != nullptr ? seed ^ static_cast<unsigned>(std::atoi(extra)) * 2654435761u : seed;
}

using ztpixtest::GuardedAllocation;
using zttest::blockWritable;
using zttest::chance;
using zttest::describe;
using zttest::floatFactor;
using zttest::hostile;
using zttest::oneOf;
using zttest::pick;
using zttest::planeRows;
using zttest::planeUsed;
using zttest::uniform;

// Random arguments, drawn from this test's generator.
int32_t coordinate(Rng& rng, int32_t extent) { return zttest::coordinate(rng, extent); }
// These wrappers only forward to the zttest helpers with the generator type fixed to Rng. Each
// draw advances the same generator, so changing the order of the calls changes every case that
// follows.
ztg2dRectangle rectangle(Rng& rng, int32_t w, int32_t h) { return zttest::rectangle(rng, w, h); }
ztg2dRect roi(Rng& rng, int32_t w, int32_t h) { return zttest::roi(rng, w, h); }
ztg2dBlend blend(Rng& rng) { return zttest::blend(rng); }
ztg2dRotation rotation(Rng& rng) { return zttest::rotation(rng); }
ztg2dFilterBlitType filter(Rng& rng) { return zttest::filter(rng); }
ztg2dColorStd colorStd(Rng& rng) { return zttest::colorStd(rng); }

// Formats a blit from a surface of `source` format may write: the template
// kernels of RGBA8888, I420 and NV12 sources also write RGBP10, RGBP12 and
// formats 44 to 46; nothing writes 47 to 49.
bool blitWritable(int source, int format) {
    // Only the three source formats named above use the template kernels that reach every format
    // below 47 and above 49. Example: source 36 with destination 45 counts as writable. Source 5
    // with destination 45 falls through to blockWritable(45), which looks at the destination
    // format alone.
    const bool specialised = source == 0 || source == 36 || source == 37;
    return specialised ? (format < 47 || format > 49) : blockWritable(format);
}

// A random surface over guarded caller memory; its creation must succeed
// whatever the description (a bad one gives an unusable surface).
class GuardedSurface : public zttest::GuardedSurface {
public:
    // The generator, the maximum side, the optional surface to resemble, the side swap and the
    // list of allowed formats all go unchanged to the base class. An empty format list is the
    // default, and the perf tests pass an empty list when they want any format.
    GuardedSurface(Rng& rng, bool floats, int maxSide = 40, const GuardedSurface* like = nullptr,
                   bool swapSides = false, const std::vector<int>& formats = {})
        : zttest::GuardedSurface(rng, floats, maxSide, like, swapSides, formats) {
        // Creation has to report success even for descriptions that make no sense. Whether such a
        // surface can be drawn into is asked later through SurfaceUsable, not through this status.
        EXPECT_EQ(createStatus(), ztSuccess) << text();
    }
};

// A random global alpha, restored to zero when the test ends.
struct GlobalAlpha {
    // Each of the four fields is drawn on its own: most of the time inside 0..2 for the modes or
    // 0..255 for the values, otherwise one value just past the range or -1. The -1 becomes
    // 0xFFFFFFFF through the cast to uint32_t.
    void randomise(Rng& rng) {
        ztg2dSurfSetAlphaParamDesc a{};
        a.dstMode = static_cast<uint32_t>(chance(rng, 80) ? uniform(rng, 0, 2) : pick(rng, {3, -1}));
        a.srcMode = static_cast<uint32_t>(chance(rng, 80) ? uniform(rng, 0, 2) : pick(rng, {3, -1}));
        a.dstValue = static_cast<uint32_t>(chance(rng, 80) ? uniform(rng, 0, 255) : pick(rng, {256, -1}));
        a.srcValue = static_cast<uint32_t>(chance(rng, 80) ? uniform(rng, 0, 255) : pick(rng, {256, -1}));
        // The setter must accept even the out-of-range values. A failed ASSERT here returns only
        // from randomise; the failure still stands, and the HasFailure check in the loop then ends
        // the test.
        ASSERT_EQ(ztSurfaceSetGlobalAlpha(&a, nullptr), ztSuccess);
    }
    // The zeroed record puts the global alpha back so that later tests start from zero. Its status
    // is ignored because a destructor cannot report it.
    ~GlobalAlpha() {
        ztg2dSurfSetAlphaParamDesc zero{};
        ztSurfaceSetGlobalAlpha(&zero, nullptr);
    }
};

// Outcomes of one test's calls, printed at its end to show what it reached.
struct Tally {
    const char* name;
    int success = 0, refused = 0, wrote = 0;
    // Every status other than ztSuccess counts as refused. Because `wrote` counts any call that
    // changed the destination, it can also include refused calls from the multi-source test, where
    // refusals are allowed to leave writes behind.
    void count(ztError_t status, bool changed) {
        (status == ztSuccess ? success : refused)++;
        wrote += changed ? 1 : 0;
    }
    // Printing happens in the destructor, so the counts also appear when a test leaves its loop
    // early through `return` after a failure.
    ~Tally() { std::printf("%s: %d accepted (%d wrote), %d refused\n", name, success, wrote, refused); }
};

// Quiet logger: the calls warn a lot. Its lines at warn and above are kept
// (not printed) from one checked call to the next.
struct QuietLog;
// Points at the QuietLog that is alive, or is null when none is. checkCall skips its log checks
// while it is null.
QuietLog* g_quiet = nullptr;
struct QuietLog {
    // Captures lines at warn level and above instead of printing them.
    ztpixtest::LogCapture capture{ztlog::ztLevel_enum::warn};
    // Only one QuietLog can be registered at a time; a second live one would take over g_quiet,
    // and either destructor clears it.
    QuietLog() { g_quiet = this; }
    ~QuietLog() { g_quiet = nullptr; }
    // Copying is forbidden because a copy's destructor would clear g_quiet while the original was
    // still capturing.
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

// Checks after a call on `dst` (may be null) reading `sources`.
void checkCall(Tally& tally, const std::string& what, ztError_t status, std::initializer_list<ztError_t> allowed,
               const GuardedSurface* dst, const std::vector<std::vector<uint8_t>>& dstBefore,
               const std::vector<const GuardedSurface*>& sources,
               const std::vector<std::vector<std::vector<uint8_t>>>& sourcesBefore) {
    // `allowed` lists the statuses this operation may return for any arguments. A status outside
    // it fails, whatever happened to the bytes.
    EXPECT_TRUE(oneOf(status, allowed)) << "status " << status << "\n" << what;
    // A call that did not succeed has logged why.
    if (g_quiet != nullptr) {
        // A call that did not succeed must have left at least one line at warn or above since the
        // last clear.
        if (status != ztSuccess) {
            EXPECT_FALSE(g_quiet->capture.lines().empty()) << "refused silently\n" << what;
        }
        // Clearing after every call keeps each call's check tied to the lines logged since the
        // previous checked call.
        g_quiet->capture.clear();
    }
    if (dst != nullptr) {
        // `changed` compares whole snapshots. A call that returns success and writes nothing, for
        // example one with an empty rectangle, counts as accepted but not as wrote.
        tally.count(status, dst->snapshot() != dstBefore);
        // An empty string from guardHit is read as all guard bytes intact. Otherwise the string
        // names the hit and is printed with the case.
        EXPECT_EQ(dst->guardHit(), "") << what;
        // A refused call must leave every byte of every destination plane as it was, not only the
        // guards.
        if (status != ztSuccess) {
            EXPECT_EQ(dst->snapshot(), dstBefore) << "refused call wrote\n" << what;
        }
    }
    // sourcesBefore must hold the snapshots in the same order as `sources`. Sources are checked
    // whatever the status, since no call may write to what it reads.
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i]->guardHit(), "") << "source " << i << "\n" << what;
        EXPECT_EQ(sources[i]->snapshot(), sourcesBefore[i]) << "source " << i << " written\n" << what;
    }
}

// A fill of s with a random record and form, now and then with a null
// record or handle; described in g_case after `prefix`. Returns the status
// and whether the record and the handle were given.
struct FillCall {
    // `record` and `handle` tell the caller whether the call got a non-null record and surface,
    // which decides whether success is required.
    ztError_t status;
    bool record, handle;
};
FillCall randomFill(Rng& rng, GuardedSurface& s, const std::string& prefix) {
    ztg2dSurfFillParamDesc p{};
    p.dstRectangle = rectangle(rng, s.width(), s.height());
    p.blend = blend(rng);
    // The colour is a full random 32-bit word, so every channel byte varies, including bits a
    // format may not use.
    p.color.color = static_cast<uint32_t>(rng());
    const bool nullRecord = chance(rng, 2), async = chance(rng, 30);
    std::ostringstream os;
    os << prefix << " fill" << (async ? "Async" : "") << " " << s.text() << " rect " << describe(p.dstRectangle)
       << " blend " << p.blend << (nullRecord ? " null record" : "");
    // g_case is set before the call so that a sanitizer stop during the fill prints this case.
    g_case = os.str();
    ztg2dSurfFillParamDesc* rec = nullRecord ? nullptr : &p;
    // The surface handle is replaced by null independently of the null record, so both can be
    // missing together.
    const ztg2dSurface_t handle = chance(rng, 2) ? nullptr : s.handle();
    if (handle == nullptr) g_case += " null surface";
    const ztError_t status = async ? ztSurfaceFillAsync(handle, rec, nullptr) : ztSurfaceFill(handle, rec, nullptr);
    // Synchronising makes asynchronous work finish before the caller takes its snapshot; without
    // it the bytes could change after the comparison.
    ztDeviceSynchronize();
    return FillCall{status, !nullRecord, handle != nullptr};
}

TEST(RandomArgumentsFill, StayInsideTheSurface) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"fill"};
    // The seed is fixed, so the 2000 cases are the same on every run unless ZT_RANDOM_SEED is set.
    Rng rng(seedOf(20261214u));
    for (int i = 0; i < 2000; ++i) {
        // The global alpha is redrawn every 50 cases from the same generator, so it is part of the
        // seeded sequence and each case runs under a known alpha.
        if (i % 50 == 0) alpha.randomise(rng);
        // Each case builds a fresh surface, so a write from an earlier case cannot hide in a later
        // snapshot.
        GuardedSurface s(rng, false);
        const auto before = s.snapshot();
        const FillCall call = randomFill(rng, s, "case " + std::to_string(i));
        const ztError_t status = call.status;
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &s, before, {}, {});
        // With a record, a handle and a usable surface, the fill has to succeed whatever
        // rectangle, blend and colour were drawn. Refusals are expected only for a null argument
        // or an unusable surface.
        if (call.record && call.handle && ztg2d::imgutils::SurfaceUsable(*s.handle())) {
            EXPECT_EQ(status, ztSuccess) << g_case;
        }
        // A format with no block writer must stay unchanged even when the fill reports success.
        if (!blockWritable(s.format())) {
            EXPECT_EQ(s.snapshot(), before) << "format without a writer written\n" << g_case;
        }
        // The test stops at its first failing case, so one bad case does not print thousands of
        // messages; the Tally still prints on the way out.
        if (HasFailure()) return;
    }
}

ztg2dPoint point(Rng& rng, int32_t w, int32_t h) {
    // Most points lie within 8 pixels of the surface on every side, so clipping near the edges is
    // exercised. The rest are hostile values from zttest.
    return chance(rng, 85) ? ztg2dPoint{uniform(rng, -8, w + 8), uniform(rng, -8, h + 8)}
                           : ztg2dPoint{hostile(rng), hostile(rng)};
}
uint32_t thickness(Rng& rng) {
    // Most thicknesses are 0..6, including zero. The rest are large values around the 16-bit limit
    // and at the ends of the 32-bit range.
    return chance(rng, 85) ? static_cast<uint32_t>(uniform(rng, 0, 6))
                           : pick(rng, {65535u, 65536u, 100000u, 0x7FFFFFFFu, 0xFFFFFFFFu});
}

// A line or a box on s with a random record and form, now and then with a
// null record or handle; described in g_case after `prefix`.
ztError_t randomDraw(Rng& rng, GuardedSurface& s, const std::string& prefix) {
    // All three choices are drawn before anything else, so the draws that follow depend on them in
    // a fixed order.
    const bool box = chance(rng, 50), nullRecord = chance(rng, 2), async = chance(rng, 30);
    ztg2dSurfLineParamDesc lp{};
    ztg2dSurfBoxParamDesc bp{};
    // The box list is filled even when a line is drawn, so both branches use the generator for it.
    // It can be empty, and an empty vector's data() may be null or not.
    std::vector<ztg2dRectangle> boxes(static_cast<size_t>(uniform(rng, 0, 4)));
    for (auto& b : boxes) b = rectangle(rng, s.width(), s.height());
    std::ostringstream os;
    os << prefix << (box ? " box" : " line") << (async ? "Async" : "") << " " << s.text();
    if (box) {
        bp.clipRectangle = rectangle(rng, s.width(), s.height());
        bp.blend = blend(rng);
        bp.color.color = static_cast<uint32_t>(rng());
        bp.lineThickness = thickness(rng);
        bp.boxNum = static_cast<uint32_t>(boxes.size());
        // The array pointer is occasionally null while boxNum stays as drawn, so a count with no
        // array is also tried.
        bp.pBoxRectangle = chance(rng, 5) ? nullptr : boxes.data();
        os << " clip " << describe(bp.clipRectangle) << " blend " << bp.blend << " thickness " << bp.lineThickness
           << " boxes";
        for (const auto& b : boxes) os << " " << describe(b);
        if (bp.pBoxRectangle == nullptr) os << " (null array)";
    } else {
        lp.clipRectangle = rectangle(rng, s.width(), s.height());
        lp.start = point(rng, s.width(), s.height());
        // An end equal to the start now and then gives a zero-length line.
        lp.end = chance(rng, 5) ? lp.start : point(rng, s.width(), s.height());
        lp.blend = blend(rng);
        lp.color.color = static_cast<uint32_t>(rng());
        lp.lineThickness = thickness(rng);
        os << " clip " << describe(lp.clipRectangle) << " from (" << lp.start.x << "," << lp.start.y << ") to ("
           << lp.end.x << "," << lp.end.y << ") blend " << lp.blend << " thickness " << lp.lineThickness;
    }
    if (nullRecord) os << " null record";
    g_case = os.str();
    // The null handle is decided after g_case is built, so it is appended separately.
    const ztg2dSurface_t handle = chance(rng, 2) ? nullptr : s.handle();
    if (handle == nullptr) g_case += " null surface";
    ztError_t status;
    if (box) {
        ztg2dSurfBoxParamDesc* rec = nullRecord ? nullptr : &bp;
        // Only the record matching `box` is passed; the other one stays zero-initialised and
        // unused.
        status = async ? ztSurfaceDrawBoxAsync(handle, rec, nullptr) : ztSurfaceDrawBox(handle, rec, nullptr);
    } else {
        ztg2dSurfLineParamDesc* rec = nullRecord ? nullptr : &lp;
        status = async ? ztSurfaceDrawLineAsync(handle, rec, nullptr) : ztSurfaceDrawLine(handle, rec, nullptr);
    }
    ztDeviceSynchronize();
    return status;
}

// Lines and boxes: status, guards and formats without a writer as for the
// fill; a refused call writes nothing.
TEST(RandomArgumentsDraw, LinesAndBoxesStayInsideTheSurface) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"line and box"};
    // The seed differs from the fill test's, so the surfaces drawn here are not the fill test's
    // surfaces.
    Rng rng(seedOf(20261215u));
    for (int i = 0; i < 2000; ++i) {
        if (i % 50 == 0) alpha.randomise(rng);
        GuardedSurface s(rng, false);
        const auto before = s.snapshot();
        const ztError_t status = randomDraw(rng, s, "case " + std::to_string(i));
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &s, before, {}, {});
        // This check applies even to accepted calls: a format with no writer must come through a
        // line or box untouched.
        if (!blockWritable(s.format())) {
            EXPECT_EQ(s.snapshot(), before) << "format without a writer written\n" << g_case;
        }
        if (HasFailure()) return;
    }
}

// One blit of a random form from src into dst.
ztError_t randomBlit(Rng& rng, GuardedSurface& dst, GuardedSurface& src, std::ostringstream& os) {
    // Form 4 is drawn rarely. Forms 0..2 select the cases below, and form 3 falls to the default
    // branch, FilterBlitROI.
    const int form = chance(rng, 5) ? 4 : uniform(rng, 0, 3);
    const bool async = chance(rng, 30), nullRecord = chance(rng, 2);
    // 1 nulls the destination handle, 2 nulls the source handle, and 0 keeps both; the null record
    // is drawn separately.
    const int nullHandle = chance(rng, 3) ? uniform(rng, 1, 2) : 0;
    const ztg2dSurface_t d = nullHandle == 1 ? nullptr : dst.handle(), s = nullHandle == 2 ? nullptr : src.handle();
    os << (async ? "async " : "") << (nullRecord ? "null record " : "")
       << (nullHandle == 1 ? "null dst " : nullHandle == 2 ? "null src " : "");
    switch (form) {
        case 0: {
            ztg2dSurfBlitParamDesc p{};
            p.dstRectangle = rectangle(rng, dst.width(), dst.height());
            p.srcRectangle = rectangle(rng, src.width(), src.height());
            p.blend = blend(rng);
            p.rotation = rotation(rng);
            p.colorstd = colorStd(rng);
            os << "Blit dst " << describe(p.dstRectangle) << " src " << describe(p.srcRectangle) << " blend "
               << p.blend << " rotation " << p.rotation << " colorstd " << p.colorstd;
            // The text is appended to what the caller already put in g_case, the case number and
            // both surfaces.
            g_case += os.str();
            ztg2dSurfBlitParamDesc* r = nullRecord ? nullptr : &p;
            return async ? ztSurfaceBlitAsync(d, s, r, nullptr) : ztSurfaceBlit(d, s, r, nullptr);
        }
        case 1: {
            ztg2dSurfFilterBlitParamDesc p{};
            p.dstRectangle = rectangle(rng, dst.width(), dst.height());
            // Half the time the sub-rectangle equals the destination rectangle; otherwise it is
            // drawn on its own and may lie outside it.
            p.dstSubRectangle = chance(rng, 50) ? p.dstRectangle : rectangle(rng, dst.width(), dst.height());
            p.srcRectangle = rectangle(rng, src.width(), src.height());
            p.blend = blend(rng);
            p.rotation = rotation(rng);
            p.filterType = filter(rng);
            p.colorstd = colorStd(rng);
            os << "FilterBlit dst " << describe(p.dstRectangle) << " sub " << describe(p.dstSubRectangle) << " src "
               << describe(p.srcRectangle) << " blend " << p.blend << " rotation " << p.rotation << " filter "
               << p.filterType << " colorstd " << p.colorstd;
            g_case += os.str();
            ztg2dSurfFilterBlitParamDesc* r = nullRecord ? nullptr : &p;
            return async ? ztSurfaceFilterBlitAsync(d, s, r, nullptr) : ztSurfaceFilterBlit(d, s, r, nullptr);
        }
        case 2: {
            ztg2dSurfBlitParamROI p{};
            // roi draws ztg2dRect values, a different rectangle type from the ztg2dRectangle used
            // by the non-ROI forms.
            p.dstRectangle = roi(rng, dst.width(), dst.height());
            p.srcRectangle = roi(rng, src.width(), src.height());
            p.blend = blend(rng);
            p.rotation = rotation(rng);
            p.colorstd = colorStd(rng);
            os << "BlitROI dst " << describe(p.dstRectangle) << " src " << describe(p.srcRectangle) << " blend "
               << p.blend << " rotation " << p.rotation << " colorstd " << p.colorstd;
            g_case += os.str();
            ztg2dSurfBlitParamROI* r = nullRecord ? nullptr : &p;
            return async ? ztSurfaceBlitROIAsync(d, s, r, nullptr) : ztSurfaceBlitROI(d, s, r, nullptr);
        }
        // The record `p` passes its destination and source rectangles to every entry point here,
        // and its other fields stay zero. The null-record flag is not used in this branch, but the
        // null-handle choice still applies.
        case 4: {
            // Overlay, the perf blit, rotation and transposition with the
            // arguments drawn for a blit.
            ztg2dSurfFilterBlitParamDesc p{};
            p.dstRectangle = rectangle(rng, dst.width(), dst.height());
            p.srcRectangle = rectangle(rng, src.width(), src.height());
            // The braced initialiser fills the overlay record in member order with the same two
            // rectangles and a fresh blend. The braced list evaluates left to right, so the draw
            // order is fixed.
            ztg2dSurfOverlayParamDesc o{p.dstRectangle, p.srcRectangle, blend(rng)};
            // A rotation is drawn even when it goes unused, so the number of draws does not depend
            // on `which`.
            const ztg2dRotation rot = rotation(rng);
            const int which = uniform(rng, 0, 3);
            os << "overlay, perf blit, rotation or transposition " << which;
            g_case += os.str();
            switch (which) {
                case 0: return async ? ztSurfaceOverlayAsync(d, s, &o, nullptr) : ztSurfaceOverlay(d, s, &o, nullptr);
                case 1:
                    return async ? ztSurfaceFilterBlitPerfAsync(d, s, &p, nullptr)
                                 : ztSurfaceFilterBlitPerf(d, s, &p, nullptr);
                case 2: return async ? ztSurfaceRotateAsync(d, s, rot, nullptr) : ztSurfaceRotate(d, s, rot, nullptr);
                default: return async ? ztSurfaceTransposeAsync(d, s, nullptr) : ztSurfaceTranspose(d, s, nullptr);
            }
        }
        // Reached by form 3, the only value left after the draw above.
        default: {
            ztg2dSurfFilterBlitParamROI p{};
            p.dstRectangle = roi(rng, dst.width(), dst.height());
            p.dstSubRectangle = chance(rng, 50) ? p.dstRectangle : roi(rng, dst.width(), dst.height());
            p.srcRectangle = roi(rng, src.width(), src.height());
            p.blend = blend(rng);
            p.rotation = rotation(rng);
            p.filterType = filter(rng);
            p.colorstd = colorStd(rng);
            os << "FilterBlitROI dst " << describe(p.dstRectangle) << " sub " << describe(p.dstSubRectangle)
               << " src " << describe(p.srcRectangle) << " blend " << p.blend << " rotation " << p.rotation
               << " filter " << p.filterType << " colorstd " << p.colorstd;
            g_case += os.str();
            ztg2dSurfFilterBlitParamROI* r = nullRecord ? nullptr : &p;
            return async ? ztSurfaceFilterBlitROIAsync(d, s, r, nullptr) : ztSurfaceFilterBlitROI(d, s, r, nullptr);
        }
    }
}

TEST(RandomArgumentsBlit, StaysInsideBothSurfaces) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"blit"};
    Rng rng(seedOf(4242u));
    for (int i = 0; i < 4000; ++i) {
        if (i % 50 == 0) alpha.randomise(rng);
        GuardedSurface dst(rng, false), src(rng, false);
        std::ostringstream os;
        // The case text holds both surfaces before randomBlit appends the call, so a sanitizer
        // stop inside the call prints all three.
        g_case = "case " + std::to_string(i) + "\n dst " + dst.text() + "\n src " + src.text() + "\n ";
        const auto dstBefore = dst.snapshot(), srcBefore = src.snapshot();
        const ztError_t status = randomBlit(rng, dst, src, os);
        // randomBlit does not synchronise itself, so the test does it before taking any snapshot.
        ztDeviceSynchronize();
        // Only this test also accepts ztErrorNotYetImplemented, since some format pairs reached by
        // a general blit may have no kernel.
        checkCall(tally, g_case, status,
                  {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter, ztErrorNotYetImplemented}, &dst,
                  dstBefore, {&src}, {srcBefore});
        // When neither the source's template kernels nor a block writer can produce the
        // destination format, even an accepted blit must leave the destination unchanged.
        if (!blitWritable(src.format(), dst.format())) {
            EXPECT_EQ(dst.snapshot(), dstBefore) << "format without a writer written\n" << g_case;
        }
        if (HasFailure()) return;
    }
}

// A perf blit from src into dst, described in g_case after `prefix`.
ztError_t randomPerfBlit(Rng& rng, GuardedSurface& dst, GuardedSurface& src, const std::string& prefix) {
    // Blend, rotation and colour standard are never set and stay zero; only the rectangles and the
    // filter vary.
    ztg2dSurfFilterBlitParamDesc p{};
    p.dstRectangle = rectangle(rng, dst.width(), dst.height());
    p.dstSubRectangle = chance(rng, 50) ? p.dstRectangle : rectangle(rng, dst.width(), dst.height());
    p.srcRectangle = rectangle(rng, src.width(), src.height());
    p.filterType = filter(rng);
    const bool async = chance(rng, 30), nullRecord = chance(rng, 2);
    std::ostringstream os;
    os << prefix << " FilterBlitPerf" << (async ? "Async" : "") << "\n dst " << dst.text() << "\n src "
       << src.text() << "\n dst " << describe(p.dstRectangle) << " sub " << describe(p.dstSubRectangle) << " src "
       << describe(p.srcRectangle) << " filter " << p.filterType << (nullRecord ? " null record" : "");
    g_case = os.str();
    ztg2dSurfFilterBlitParamDesc* r = nullRecord ? nullptr : &p;
    // Both handles are always given here, so refusals can come only from the record, the
    // rectangles, the filter or the formats.
    const ztError_t status = async ? ztSurfaceFilterBlitPerfAsync(dst.handle(), src.handle(), r, nullptr)
                                   : ztSurfaceFilterBlitPerf(dst.handle(), src.handle(), r, nullptr);
    ztDeviceSynchronize();
    return status;
}

// Formats of the perf blit's surfaces: mostly an I420 source and a
// destination it writes, sometimes any format.
const std::vector<int>& perfSourceFormats(Rng& rng) {
    // The vectors are static so the returned references stay valid after the call. An empty list
    // places no limit on the format.
    static const std::vector<int> kI420{ztg2dFormatI420}, kAny{};
    return chance(rng, 90) ? kI420 : kAny;
}
const std::vector<int>& perfDestinationFormats(Rng& rng) {
    static const std::vector<int> kOutputs{ztg2dFormatRGBA8888, ztg2dFormatRGB888Planar, ztg2dFormatI420}, kAny{};
    return chance(rng, 90) ? kOutputs : kAny;
}

// Every tap inside the source planes, every store inside the destination's.
TEST(RandomArgumentsBlit, PerfStaysInsideBothSurfaces) {
    QuietLog quiet;
    Tally tally{"perf blit"};
    // This test has no GlobalAlpha, so the perf blit runs under whatever global alpha the earlier
    // tests left, which their destructors reset to zero.
    Rng rng(seedOf(4711u));
    for (int i = 0; i < 3000; ++i) {
        // The destination is drawn first, from the same generator, so the two format choices and
        // both surfaces follow one fixed sequence.
        GuardedSurface dst(rng, false, 40, nullptr, false, perfDestinationFormats(rng));
        GuardedSurface src(rng, false, 40, nullptr, false, perfSourceFormats(rng));
        const auto dstBefore = dst.snapshot(), srcBefore = src.snapshot();
        const ztError_t status = randomPerfBlit(rng, dst, src, "case " + std::to_string(i));
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &dst, dstBefore,
                  {&src}, {srcBefore});
        if (HasFailure()) return;
    }
}

// An overlay onto dst from src: mostly rectangles of one size placed
// anywhere near each surface, described in g_case after `prefix`.
ztError_t randomOverlay(Rng& rng, GuardedSurface& dst, GuardedSurface& src, const std::string& prefix) {
    ztg2dSurfOverlayParamDesc p{};
    p.dstRectangle = rectangle(rng, dst.width(), dst.height());
    // Most cases place a source rectangle of the destination's size at a random corner. The sum is
    // done in uint32_t so that hostile corners wrap instead of overflowing a signed int. Example:
    // destination (2,3)-(10,7) with x=5, y=-1 gives source (5,-1)-(13,3).
    if (chance(rng, 80)) {
        const int32_t x = coordinate(rng, src.width()), y = coordinate(rng, src.height());
        p.srcRectangle.leftTop = {x, y};
        p.srcRectangle.rightDown = {
            static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(p.dstRectangle.rightDown.x) -
                                 static_cast<uint32_t>(p.dstRectangle.leftTop.x)),
            static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(p.dstRectangle.rightDown.y) -
                                 static_cast<uint32_t>(p.dstRectangle.leftTop.y))};
    } else {
        // Otherwise the source rectangle is drawn independently, so its size usually differs from
        // the destination's.
        p.srcRectangle = rectangle(rng, src.width(), src.height());
    }
    p.blend = blend(rng);
    const bool async = chance(rng, 30), nullRecord = chance(rng, 2);
    const int nullHandle = chance(rng, 3) ? uniform(rng, 1, 2) : 0;
    const ztg2dSurface_t d = nullHandle == 1 ? nullptr : dst.handle(), s = nullHandle == 2 ? nullptr : src.handle();
    std::ostringstream os;
    os << prefix << "\n dst " << dst.text() << "\n src " << src.text() << "\n overlay" << (async ? "Async" : "")
       << (nullRecord ? " null record" : "") << (nullHandle == 1 ? " null dst" : nullHandle == 2 ? " null src" : "")
       << " dst " << describe(p.dstRectangle) << " src " << describe(p.srcRectangle) << " blend " << p.blend;
    g_case = os.str();
    ztg2dSurfOverlayParamDesc* r = nullRecord ? nullptr : &p;
    const ztError_t status = async ? ztSurfaceOverlayAsync(d, s, r, nullptr) : ztSurfaceOverlay(d, s, r, nullptr);
    ztDeviceSynchronize();
    // With a record, both handles and both surfaces usable, the overlay must succeed whatever the
    // rectangles and the blend.
    if (!nullRecord && d != nullptr && s != nullptr && ztg2d::imgutils::SurfaceUsable(*d) &&
        ztg2d::imgutils::SurfaceUsable(*s)) {
        EXPECT_EQ(status, ztSuccess) << g_case;
    }
    return status;
}

TEST(RandomArgumentsOverlay, StaysInsideBothSurfaces) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"overlay"};
    // Overlay cases run 4000 times because the interesting sizes need the same-size placement
    // above, which only part of the cases reach.
    Rng rng(seedOf(1313u));
    for (int i = 0; i < 4000; ++i) {
        if (i % 50 == 0) alpha.randomise(rng);
        GuardedSurface dst(rng, false), src(rng, false);
        const auto dstBefore = dst.snapshot(), srcBefore = src.snapshot();
        const ztError_t status = randomOverlay(rng, dst, src, "case " + std::to_string(i));
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &dst, dstBefore,
                  {&src}, {srcBefore});
        if (HasFailure()) return;
    }
}

// A multi-source blit into dst from up to 32 entries over `sources` (and
// null sources), described in g_case after `prefix`.
ztError_t randomMultiSourceBlit(Rng& rng, GuardedSurface& dst,
                                const std::vector<std::unique_ptr<GuardedSurface>>& sources,
                                const std::string& prefix) {
    const int n = static_cast<int>(sources.size());
    auto rec = std::make_unique<ztg2dSurfMultiSourceBlitParamDesc>();
    // The record is zeroed, so entries whose mask bit is clear keep a null source and zero
    // rectangles.
    std::memset(rec.get(), 0, sizeof(*rec));
    // Most masks keep only the low 2n bits; with n = 3, for example, only entries 0..5 can be set.
    // n is at most 4, so the shift stays below 32. The rest use all 32 bits, including entries
    // past the sources drawn.
    rec->blitMask = chance(rng, 80) ? static_cast<uint32_t>(rng()) & ((1u << (2 * n)) - 1u)
                                    : static_cast<uint32_t>(rng());
    std::ostringstream os;
    os << prefix << " MultiSourceBlit mask " << std::hex << rec->blitMask << std::dec << "\n dst "
       << dst.text();
    for (int e = 0; e < 32; ++e) {
        // Only entries whose bit is set consume draws, so the mask decides how many draws the rest
        // of the case sees.
        if ((rec->blitMask & (1u << e)) == 0) continue;
        ztg2dMultiSourceParamDesc& entry = rec->multiSourceArgs[e];
        // Any entry can pick the same source as another, so several entries may read one surface.
        const int which = uniform(rng, -1, n - 1);  // -1: a null source
        entry.source = which < 0 ? nullptr : sources[static_cast<size_t>(which)]->handle();
        ztg2dSurfFilterBlitParamDesc& p = entry.filterArgs;
        // A null source has no size, so its rectangles are drawn around an 8 x 8 surface instead.
        const int32_t sw = which < 0 ? 8 : sources[static_cast<size_t>(which)]->width();
        const int32_t sh = which < 0 ? 8 : sources[static_cast<size_t>(which)]->height();
        p.dstRectangle = rectangle(rng, dst.width(), dst.height());
        p.dstSubRectangle = chance(rng, 50) ? p.dstRectangle : rectangle(rng, dst.width(), dst.height());
        p.srcRectangle = rectangle(rng, sw, sh);
        p.blend = blend(rng);
        p.rotation = rotation(rng);
        p.filterType = filter(rng);
        p.colorstd = colorStd(rng);
        os << "\n entry " << e << " source " << which << " dst " << describe(p.dstRectangle) << " sub "
           << describe(p.dstSubRectangle) << " src " << describe(p.srcRectangle) << " blend " << p.blend
           << " rotation " << p.rotation << " filter " << p.filterType << " colorstd " << p.colorstd;
    }
    // The sources are listed at the end of the case text so that the source numbers in the entry
    // lines can be looked up.
    for (int k = 0; k < n; ++k) os << "\n source " << k << " " << sources[static_cast<size_t>(k)]->text();
    g_case = os.str();
    // The async choice is drawn after g_case is built, so it does not appear in the case text.
    const bool async = chance(rng, 30);
    const ztError_t status = async ? ztSurfaceMultiSourceBlitAsync(dst.handle(), rec.get(), nullptr)
                                   : ztSurfaceMultiSourceBlit(dst.handle(), rec.get(), nullptr);
    ztDeviceSynchronize();
    return status;
}

TEST(RandomArgumentsBlit, MultiSourceStaysInsideEverySurface) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"multi-source blit"};
    Rng rng(seedOf(777u));
    // Fewer cases than the other tests, since each case creates up to five surfaces and up to 32
    // entries.
    for (int i = 0; i < 400; ++i) {
        if (i % 20 == 0) alpha.randomise(rng);
        GuardedSurface dst(rng, false);
        std::vector<std::unique_ptr<GuardedSurface>> sources;
        // One to four sources, matching the mask limit of 2n bits above.
        const int n = uniform(rng, 1, 4);
        for (int k = 0; k < n; ++k) sources.push_back(std::make_unique<GuardedSurface>(rng, false));
        std::vector<std::vector<std::vector<uint8_t>>> srcBefore;
        for (const auto& s : sources) srcBefore.push_back(s->snapshot());
        const auto dstBefore = dst.snapshot();
        const ztError_t status = randomMultiSourceBlit(rng, dst, sources, "case " + std::to_string(i));
        std::vector<const GuardedSurface*> srcs;
        for (const auto& s : sources) srcs.push_back(s.get());
        // Entries are drawn one after the other: a refused entry does not
        // undo the others, so only the guards and the sources are checked.
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &dst,
                  status == ztSuccess ? dstBefore : dst.snapshot(), srcs, srcBefore);
        if (HasFailure()) return;
    }
}

// A normalising blit from src into dst with random rectangles, mean and
// deviation, now and then with null arrays or record; described in g_case
// after `prefix`.
ztError_t randomNormalizeBlit(Rng& rng, GuardedSurface& dst, GuardedSurface& src, const std::string& prefix) {
    ztg2dSurfFilterBlitParamDesc p{};
    p.dstRectangle = rectangle(rng, dst.width(), dst.height());
    p.dstSubRectangle = chance(rng, 50) ? p.dstRectangle : rectangle(rng, dst.width(), dst.height());
    p.srcRectangle = rectangle(rng, src.width(), src.height());
    // Most calls use no blending, which keeps the normalised output of the filter path frequent.
    // The rest draw any blend, including out-of-range ones.
    p.blend = chance(rng, 70) ? ztg2dBlendNone : blend(rng);
    p.rotation = rotation(rng);
    p.filterType = filter(rng);
    p.colorstd = colorStd(rng);
    float mean[4], stdev[4];
    for (int k = 0; k < 4; ++k) {
        // Means lie in -1.00..1.00 in steps of 0.01. Deviations lie in 0.01..1.00, apart from an
        // occasional 0.0, which the library has to handle without dividing.
        mean[k] = static_cast<float>(uniform(rng, -100, 100)) / 100.0f;
        stdev[k] = chance(rng, 5) ? 0.0f : static_cast<float>(uniform(rng, 1, 100)) / 100.0f;
    }
    // Mean, deviation and record are nulled independently, so any combination of missing arguments
    // occurs.
    const bool nullMean = chance(rng, 2), nullStd = chance(rng, 2), nullRecord = chance(rng, 2);
    const bool async = chance(rng, 30);
    std::ostringstream os;
    os << prefix << " FilterBlitNormalize" << (async ? "Async" : "") << "\n dst " << dst.text() << "\n src "
       << src.text() << "\n dst " << describe(p.dstRectangle) << " sub " << describe(p.dstSubRectangle) << " src "
       << describe(p.srcRectangle) << " blend " << p.blend << " rotation " << p.rotation << " filter "
       << p.filterType << " colorstd " << p.colorstd << (nullMean ? " null mean" : "")
       << (nullStd ? " null std" : "") << (nullRecord ? " null record" : "");
    g_case = os.str();
    ztg2dSurfFilterBlitParamDesc* r = nullRecord ? nullptr : &p;
    float* m = nullMean ? nullptr : mean;
    float* sd = nullStd ? nullptr : stdev;
    const ztError_t status = async ? ztSurfaceFilterBlitNormalizeAsync(dst.handle(), src.handle(), r, m, sd, nullptr)
                                   : ztSurfaceFilterBlitNormalize(dst.handle(), src.handle(), r, m, sd, nullptr);
    ztDeviceSynchronize();
    return status;
}

TEST(RandomArgumentsBlit, NormalizeStaysInsideTheFloatPlanes) {
    QuietLog quiet;
    GlobalAlpha alpha;
    Tally tally{"normalising blit"};
    Rng rng(seedOf(31337u));
    for (int i = 0; i < 2000; ++i) {
        if (i % 50 == 0) alpha.randomise(rng);
        // Only the destination is drawn with float layouts allowed; the source stays an ordinary
        // surface.
        GuardedSurface dst(rng, true), src(rng, false);
        const auto dstBefore = dst.snapshot(), srcBefore = src.snapshot();
        const ztError_t status = randomNormalizeBlit(rng, dst, src, "case " + std::to_string(i));
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &dst, dstBefore,
                  {&src}, {srcBefore});
        // A floatFactor of 1 marks a destination format without a float layout, and such a
        // destination must come out byte-identical even on success.
        if (floatFactor(dst.format()) == 1) {
            EXPECT_EQ(dst.snapshot(), dstBefore) << "format without a float layout written\n" << g_case;
        }
        if (HasFailure()) return;
    }
}

// ---- Plain-buffer transposes and mirrors ------------------------------------

using zttest::kPlainForms;
using zttest::PlainForm;

TEST(RandomArgumentsTransposeMirror, StayInsideTheBuffers) {
    QuietLog quiet;
    Tally tally{"transpose and mirror"};
    Rng rng(seedOf(99u));
    for (int i = 0; i < 4000; ++i) {
        // randomPlainArgs draws the form, size, steps and selector, and reports whether the call
        // is valid, whether the steps are whole, and the bytes each buffer needs.
        const zttest::PlainArgs a = zttest::randomPlainArgs(rng);
        const PlainForm& f = *a.form;
        const ztg2dSize size = a.size;
        const int64_t w = size.width, h = size.height, srcBytes = a.srcBytes, dstBytes = a.dstBytes;
        const int32_t srcStep = a.srcStep, dstStep = a.dstStep;
        const int selector = a.selector;
        const bool valid = a.valid;
        // Valid calls too large for a quick test are not made.
        if (valid && (srcBytes > (1 << 18) || dstBytes > (1 << 18))) continue;
        const bool nullSrc = chance(rng, 3), nullDst = chance(rng, 3);
        std::ostringstream os;
        os << "case " << i << " " << f.name << " size " << w << "x" << h << " srcStep " << srcStep << " dstStep "
           << dstStep << " selector " << selector << (nullSrc ? " null src" : "") << (nullDst ? " null dst" : "");
        g_case = os.str();
        // An invalid case gets a 64-byte buffer, so any access past that lands in the guards and
        // fails the case.
        GuardedAllocation src(static_cast<size_t>(valid ? srcBytes : 64), rng);
        GuardedAllocation dst(static_cast<size_t>(valid ? dstBytes : 64), rng);
        const auto srcBefore = src.contents(), dstBefore = dst.contents();
        const ztError_t status = f.call(nullSrc ? nullptr : src.data(), srcStep, nullDst ? nullptr : dst.data(),
                                        dstStep, size, selector, nullptr);
        ztDeviceSynchronize();
        // Any null buffer, any invalid description, or a step that is not whole must give exactly
        // ztErrorInvalidParameter. Every other case must succeed.
        const bool refused = nullSrc || nullDst || !valid || !a.wholeSteps;
        // The write count here includes every call, since the plain transforms have no checkCall.
        tally.count(status, dst.contents() != dstBefore);
        EXPECT_EQ(status, refused ? ztErrorInvalidParameter : ztSuccess) << g_case;
        EXPECT_EQ(src.guardHit(), "") << "source\n" << g_case;
        EXPECT_EQ(dst.guardHit(), "") << g_case;
        // The source is compared whatever the status.
        EXPECT_EQ(src.contents(), srcBefore) << "source written\n" << g_case;
        if (refused) {
            EXPECT_EQ(dst.contents(), dstBefore) << "refused call wrote\n" << g_case;
        }
        if (HasFailure()) return;
    }
}

// ---- Tiled conversion ----------------------------------------------------------

using zttest::tiledBytes;

TEST(RandomArgumentsTiled, StaysInsideTheBuffers) {
    // There is no QuietLog in this test, so the warnings of these calls are not captured and no
    // silent refusal is checked.
    Tally tally{"tiled conversion"};
    Rng rng(seedOf(2718u));
    for (int i = 0; i < 2500; ++i) {
        const zttest::TiledArgs a = zttest::randomTiledArgs(rng);
        const uint32_t width = a.width, height = a.height, padW = a.padW, padH = a.padH, dstPad = a.dstPad;
        const int srcFormat = a.srcFormat, dstFormat = a.dstFormat;
        const bool refused = a.refused;
        const uint64_t srcBytes = a.srcBytes, dstBytes = a.dstBytes;
        const bool valid = a.valid;
        // Paddings beyond the small buffers describe larger images than the
        // test allocates: such calls are not made.
        if (!valid && !refused) continue;
        const bool nullSrc = chance(rng, 3), nullDst = chance(rng, 3);
        std::ostringstream os;
        os << "case " << i << " ConvertFromTiled " << width << "x" << height << " srcPadding " << padW << "x" << padH
           << " srcFormat " << srcFormat << " dstPadding " << dstPad << " dstFormat " << dstFormat << " src "
           << srcBytes << " bytes, dst " << dstBytes << " bytes" << (nullSrc ? " null src" : "")
           << (nullDst ? " null dst" : "");
        g_case = os.str();
        // The buffers are sized to exactly the bytes the description needs, or smaller when the
        // case is meant to be refused, with guards on both sides.
        GuardedAllocation src(srcBytes, rng), dst(dstBytes, rng);
        const auto srcBefore = src.contents(), dstBefore = dst.contents();
        const bool async = chance(rng, 30);
        // Both entry points share one signature, so either can be called through the same pointer.
        const auto call = async ? ztSurfaceConvertFromTiledAsync : ztSurfaceConvertFromTiled;
        const ztError_t status = call(nullSrc ? nullptr : src.data(), padW, padH,
                                      static_cast<ztg2dFormatTiled>(srcFormat), nullDst ? nullptr : dst.data(),
                                      dstPad, static_cast<ztg2dFormat>(dstFormat), width, height, nullptr);
        ztDeviceSynchronize();
        tally.count(status, dst.contents() != dstBefore);
        // Conversion refusals must be ztErrorInvalidValue, unlike the plain transforms, which use
        // ztErrorInvalidParameter.
        EXPECT_EQ(status, refused || nullSrc || nullDst ? ztErrorInvalidValue : ztSuccess) << g_case;
        EXPECT_EQ(src.guardHit(), "") << "source\n" << g_case;
        EXPECT_EQ(dst.guardHit(), "") << g_case;
        EXPECT_EQ(src.contents(), srcBefore) << "source written\n" << g_case;
        // Unlike the other tests, the untouched-destination check follows the actual status rather
        // than the expected one, so an unexpected refusal is still checked for writes.
        if (status != ztSuccess) {
            EXPECT_EQ(dst.contents(), dstBefore) << "refused call wrote\n" << g_case;
        }
        if (HasFailure()) return;
    }
}

}  // namespace

namespace {

// ---- Size queries and surface placement -------------------------------------

// The buffer size a size query reports holds every plane the library places
// in a buffer of that description; queries with hostile sizes, formats,
// tilings and null outputs fail cleanly.
TEST(RandomArgumentsLifecycle, ReportedSizesHoldThePlacedPlanes) {
    // The size queries do not go through checkCall, so the captured lines are never inspected; the
    // QuietLog only keeps them off the output.
    QuietLog quiet;
    Rng rng(seedOf(1618u));
    for (int i = 0; i < 3000; ++i) {
        // Half the sides are 0..64 and 30 percent are multiples of 4 up to 65536; clearing the two
        // low bits turns 13 into 12 and 1..3 into 0. The rest are extremes, where -1 becomes
        // 0xFFFFFFFF and INT_MIN becomes 0x80000000.
        const auto side = [&]() -> uint32_t {
            const int roll = uniform(rng, 0, 99);
            if (roll < 50) return static_cast<uint32_t>(uniform(rng, 0, 64));
            if (roll < 80) return static_cast<uint32_t>(uniform(rng, 1, 1 << 16)) & ~3u;
            return static_cast<uint32_t>(pick(rng, {1 << 20, 1 << 24, 46341, 65535, 65536, INT_MAX, -1, INT_MIN}));
        };
        const uint32_t w = side(), h = side();
        // Formats 0..51 cover the enumeration; the occasional -1, 52 or INT_MIN/INT_MAX lie
        // outside it.
        const int format = chance(rng, 94) ? uniform(rng, 0, 51) : pick(rng, {-1, 52, INT_MIN, INT_MAX});
        const int tiling = pick(rng, {0, 1, 2, 3, -1});
        // Either output pointer may be null on its own.
        const bool nullSize = chance(rng, 5), nullAligned = chance(rng, 5);
        uint32_t size = 0xDEADBEEF, aligned = 0xDEADBEEF;
        std::ostringstream os;
        os << "case " << i << " size query " << w << "x" << h << " format " << format << " tiling " << tiling;
        g_case = os.str();
        const ztError_t status =
            ztSurfaceCalculateBufferSize(w, h, static_cast<ztg2dFormat>(format), static_cast<ztg2dTiling>(tiling),
                                         nullSize ? nullptr : &size, nullAligned ? nullptr : &aligned);
        // Only success and ztErrorInvalidValue are allowed, and any other status stops the test at
        // once.
        ASSERT_TRUE(oneOf(status, {ztSuccess, ztErrorInvalidValue})) << status << "\n" << g_case;
        // Without a reported size there is nothing to place planes against, so the rest of the
        // case is skipped.
        if (status != ztSuccess || nullSize) continue;
        if (!nullAligned) {
            // The aligned size must never be smaller than the plain size.
            EXPECT_GE(aligned, size) << g_case;
        }

        // A surface over a buffer of that size: every plane the format uses
        // lies inside it. No kernel runs, so the buffer is only an address.
        ztg2dSurfResourceDesc d{};
        d.resType = ztResTypeQFSurfWithBuffer;
        d.width = w;
        d.height = h;
        d.format = static_cast<ztg2dFormat>(format);
        d.tiling = static_cast<ztg2dTiling>(tiling);
        // The address is never dereferenced; plane offsets are measured as pointer differences
        // from it.
        d.buffer = reinterpret_cast<void*>(uintptr_t{1} << 40);
        d.size = size;
        ztg2dSurface_t s = nullptr;
        // As with GuardedSurface, creation must succeed for any description the size query
        // accepted.
        ASSERT_EQ(ztSurfaceCreate(&s, &d), ztSuccess) << g_case;
        const ztg2d::PixFmtDescriptor* desc = ztg2d::imgutils::get_pix_fmt_desc(static_cast<ztg2d::qfc_format_t>(format));
        // Plane checks run only on surfaces the library considers usable.
        if (ztg2d::imgutils::SurfaceUsable(*s)) {
            EXPECT_EQ(s->size(), size) << g_case;
            // For each used plane, the offset plus the plane's rows times its stride must fit in
            // the reported size. Example: offset 1600 with 20 rows of stride 48 ends at 2560, so
            // the size must be at least 2560.
            for (int p = 0; p < 4; ++p) {
                if (!planeUsed(desc, p)) continue;
                const uint64_t offset = static_cast<uint64_t>(static_cast<uint8_t*>(s->buffer(p)) -
                                                              static_cast<uint8_t*>(d.buffer));
                const uint64_t end = offset + static_cast<uint64_t>(planeRows(desc, p, static_cast<int>(h))) *
                                                  static_cast<uint64_t>(s->stride(p));
                EXPECT_LE(end, size) << "plane " << p << " offset " << offset << " stride " << s->stride(p) << "\n"
                                     << g_case;
            }
        }
        // The surface is destroyed before a possible return, so a failing case does not leak it.
        ztSurfaceDestroy(s);
        if (HasFailure()) return;
    }
}

// ---- Surface rotation and transposition --------------------------------------

// Formats that rotation or transposition moves.
const int kTurned[] = {0, 4, 5, 12, 15, 20, 21, 24, 35, 36, 37, 38, 41, 42, 43};

TEST(RandomArgumentsTurn, StaysInsideBothSurfaces) {
    QuietLog quiet;
    Tally tally{"rotation and transposition"};
    Rng rng(seedOf(2026u));
    for (int i = 0; i < 3000; ++i) {
        // Sources of the formats these operations move, most of the time,
        // and mostly destinations of the source's format and turned size.
        std::unique_ptr<GuardedSurface> src;
        // A source whose format is not in kTurned is redrawn most of the time. The loop ends on a
        // listed format or when the chance fails, so unlisted formats still occur.
        do {
            src = std::make_unique<GuardedSurface>(rng, false);
        } while (chance(rng, 70) && std::find(std::begin(kTurned), std::end(kTurned), src->format()) == std::end(kTurned));
        const bool transpose = chance(rng, 40);
        const ztg2dRotation rot = rotation(rng);
        // Transposition and any rotation other than 180 degrees swap the sides, including
        // out-of-range rotation values. Only a 180-degree rotation keeps them.
        const bool swap = transpose || rot != ztg2dRotation180Degree;
        // Most destinations are drawn like the source, with sides swapped as above; the rest are
        // unrelated surfaces.
        GuardedSurface dst(rng, false, 40, chance(rng, 80) ? src.get() : nullptr, swap);
        const bool async = chance(rng, 30);
        std::ostringstream os;
        os << "case " << i << (transpose ? " Transpose" : " Rotate") << (async ? "Async" : "");
        if (!transpose) os << " rotation " << rot;
        os << "\n dst " << dst.text() << "\n src " << src->text();
        g_case = os.str();
        const auto dstBefore = dst.snapshot(), srcBefore = src->snapshot();
        ztError_t status;
        if (transpose)
            status = async ? ztSurfaceTransposeAsync(dst.handle(), src->handle(), nullptr)
                           : ztSurfaceTranspose(dst.handle(), src->handle(), nullptr);
        else
            status = async ? ztSurfaceRotateAsync(dst.handle(), src->handle(), rot, nullptr)
                           : ztSurfaceRotate(dst.handle(), src->handle(), rot, nullptr);
        ztDeviceSynchronize();
        checkCall(tally, g_case, status, {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter}, &dst, dstBefore,
                  {src.get()}, {srcBefore});
        if (HasFailure()) return;
    }
}

}  // namespace

namespace {

// ---- Schedule independence ------------------------------------------------------
//
// Every operation runs on identical inputs under the runtime's default
// (parallel) schedule, in reverse order and in shuffled order, and must leave
// byte-identical results: a work item that reads what another one writes,
// or two that write the same byte, show up as a difference. The runtime
// reads ZT_SCHEDULE once per process, so the test runs this binary again
// once per schedule and compares the digests each run writes with its own.
//
// To hold another operation to it, add an entry to kScheduledOperations: a
// function that draws the inputs and arguments of one case from the
// generator, makes the call, describes it in g_case and returns the digest
// of the status and of every byte the call may write.

struct Digest {
    // Hashing is order-sensitive, so bytes that are equal but land in different places give a
    // different value.
    uint64_t value = 14695981039346656037ull;  // FNV-1a
    ztError_t status = ztSuccess;              // the call's status
    void add(const uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; ++i) value = (value ^ p[i]) * 1099511628211ull;
    }
    void add(const std::vector<uint8_t>& bytes) { add(bytes.data(), bytes.size()); }
    void add(const std::vector<std::vector<uint8_t>>& planes) {
        for (const auto& p : planes) add(p);
    }
    // The status is kept for counting accepted calls and also hashed as four bytes, so a changed
    // status alone changes the digest.
    void add(ztError_t callStatus) {
        status = callStatus;
        const int32_t v = static_cast<int32_t>(callStatus);
        add(reinterpret_cast<const uint8_t*>(&v), sizeof v);
    }
};

// Largest side of the surfaces: most cases are large enough for more than
// one block of 1024 work items.
int scheduleSide(Rng& rng) { return chance(rng, 25) ? 40 : 200; }

// Each scheduled case draws its inputs only from the generator it is given. Case i therefore has
// identical inputs in every process that starts from the same seed.
Digest scheduledFill(Rng& rng) {
    GuardedSurface s(rng, false, scheduleSide(rng));
    Digest d;
    d.add(randomFill(rng, s, "fill").status);
    // The whole snapshot is hashed, including the bytes of a refused call, so a difference in what
    // a refused call leaves also shows.
    d.add(s.snapshot());
    return d;
}

Digest scheduledDraw(Rng& rng) {
    GuardedSurface s(rng, false, scheduleSide(rng));
    Digest d;
    d.add(randomDraw(rng, s, "line or box"));
    d.add(s.snapshot());
    return d;
}

Digest scheduledBlit(Rng& rng) {
    const int side = scheduleSide(rng);
    GuardedSurface dst(rng, false, side), src(rng, false, side);
    // g_case is set here because randomBlit only appends to it.
    g_case = "blit\n dst " + dst.text() + "\n src " + src.text() + "\n ";
    std::ostringstream os;
    Digest d;
    d.add(randomBlit(rng, dst, src, os));
    // randomBlit does not synchronise, and the snapshot must see the finished writes.
    ztDeviceSynchronize();
    d.add(dst.snapshot());
    return d;
}

Digest scheduledMultiSourceBlit(Rng& rng) {
    const int side = scheduleSide(rng);
    GuardedSurface dst(rng, false, side);
    std::vector<std::unique_ptr<GuardedSurface>> sources;
    // At most three sources, one fewer than the multi-source test, to keep the larger surfaces
    // quick.
    const int n = uniform(rng, 1, 3);
    for (int k = 0; k < n; ++k) sources.push_back(std::make_unique<GuardedSurface>(rng, false, side));
    Digest d;
    d.add(randomMultiSourceBlit(rng, dst, sources, "multi-source blit"));
    d.add(dst.snapshot());
    return d;
}

Digest scheduledNormalizeBlit(Rng& rng) {
    const int side = scheduleSide(rng);
    GuardedSurface dst(rng, true, side), src(rng, false, side);
    Digest d;
    d.add(randomNormalizeBlit(rng, dst, src, "normalising blit"));
    d.add(dst.snapshot());
    return d;
}

Digest scheduledPerfBlit(Rng& rng) {
    const int side = scheduleSide(rng);
    GuardedSurface dst(rng, false, side, nullptr, false, perfDestinationFormats(rng));
    GuardedSurface src(rng, false, side, nullptr, false, perfSourceFormats(rng));
    Digest d;
    d.add(randomPerfBlit(rng, dst, src, "perf blit"));
    d.add(dst.snapshot());
    return d;
}

// A valid transpose or mirror of up to 90 x 90 pixels.
Digest scheduledPlainTransform(Rng& rng) {
    // Steps leave 0..7 bytes of padding after each row. Example: w=10, bpp=3 and padding 5 give
    // srcStep 35.
    const PlainForm& f = kPlainForms[uniform(rng, 0, static_cast<int>(std::size(kPlainForms)) - 1)];
    const int64_t bpp = f.pixelBytes, w = uniform(rng, 1, 90), h = uniform(rng, 1, 90);
    // A transpose swaps the destination's columns and rows; a mirror keeps them.
    const int64_t dstCols = f.transpose ? h : w, dstRows = f.transpose ? w : h;
    const int32_t srcStep = static_cast<int32_t>(w * bpp + uniform(rng, 0, 7));
    const int32_t dstStep = static_cast<int32_t>(dstCols * bpp + uniform(rng, 0, 7));
    // Transposes take selector 0..1 and mirrors 0..2, so only accepted selectors are drawn.
    const int selector = uniform(rng, 0, f.transpose ? 1 : 2);
    GuardedAllocation src(static_cast<size_t>(zttest::plainBufferBytes(h, w, srcStep, bpp)), rng);
    GuardedAllocation dst(static_cast<size_t>(zttest::plainBufferBytes(dstRows, dstCols, dstStep, bpp)), rng);
    std::ostringstream os;
    os << f.name << " size " << w << "x" << h << " srcStep " << srcStep << " dstStep " << dstStep << " selector "
       << selector;
    g_case = os.str();
    Digest d;
    // Only valid arguments are passed here, so the digest compares real output rather than
    // refusals.
    d.add(f.call(src.data(), srcStep, dst.data(), dstStep, ztg2dSize{static_cast<int32_t>(w), static_cast<int32_t>(h)},
                 selector, nullptr));
    ztDeviceSynchronize();
    d.add(dst.contents());
    return d;
}

// A valid tiled conversion of up to 96 x 96 pixels.
Digest scheduledTiledConversion(Rng& rng) {
    // Sides are even, from 2 to 96.
    const uint32_t width = 2u * static_cast<uint32_t>(uniform(rng, 1, 48));
    const uint32_t height = 2u * static_cast<uint32_t>(uniform(rng, 1, 48));
    // Adds just enough to make the padded width a multiple of 4, plus 0 or 4 more. Example: width
    // 10 gives padW 2 or 6, and width 12 gives 0 or 4.
    const uint32_t padW = (4u - width % 4u) % 4u + 4u * static_cast<uint32_t>(uniform(rng, 0, 1));
    const uint32_t padH = static_cast<uint32_t>(uniform(rng, 0, 5));
    const uint32_t dstPad = static_cast<uint32_t>(uniform(rng, 0, 5));
    const int srcFormat = uniform(rng, 0, 1);
    const int dstFormat = pick(rng, {36, 37, 42, 43});
    uint64_t srcBytes = 0, dstBytes = 0;
    // tiledBytes reports the exact source and destination sizes for these sides and paddings, so
    // the guards sit right at the ends.
    tiledBytes(height, width + padW, height + padH, width + dstPad, srcFormat != ztg2dFormatTiledNV12, dstFormat,
               srcBytes, dstBytes);
    GuardedAllocation src(srcBytes, rng), dst(dstBytes, rng);
    std::ostringstream os;
    os << "ConvertFromTiled " << width << "x" << height << " srcPadding " << padW << "x" << padH << " srcFormat "
       << srcFormat << " dstPadding " << dstPad << " dstFormat " << dstFormat;
    g_case = os.str();
    Digest d;
    d.add(ztSurfaceConvertFromTiled(src.data(), padW, padH, static_cast<ztg2dFormatTiled>(srcFormat), dst.data(),
                                    dstPad, static_cast<ztg2dFormat>(dstFormat), width, height, nullptr));
    ztDeviceSynchronize();
    d.add(dst.contents());
    return d;
}

Digest scheduledOverlay(Rng& rng) {
    const int side = scheduleSide(rng);
    GuardedSurface dst(rng, false, side), src(rng, false, side);
    Digest d;
    d.add(randomOverlay(rng, dst, src, "overlay"));
    d.add(dst.snapshot());
    return d;
}

struct ScheduledOperation {
    // The name labels the printed counts and the case descriptions.
    const char* name;
    // Each operation restarts its own generator from this seed, so adding, removing or reordering
    // operations leaves the other operations' cases unchanged.
    unsigned seed;
    // The number of cases this operation adds to the digest list.
    int cases;
    // Draws one case from the generator, makes the call, sets g_case, and returns the digest.
    Digest (*run)(Rng& rng);
};

// The order here is the order of the digest list, and it must be the same in the parent and in
// every child for the index-wise comparison.
const ScheduledOperation kScheduledOperations[] = {
    {"fill", 1201u, 800, scheduledFill},
    {"line and box", 1207u, 600, scheduledDraw},
    {"blit", 1202u, 1200, scheduledBlit},
    {"multi-source blit", 1203u, 300, scheduledMultiSourceBlit},
    {"normalising blit", 1204u, 800, scheduledNormalizeBlit},
    {"perf blit", 1207u, 600, scheduledPerfBlit},
    {"transpose and mirror", 1205u, 300, scheduledPlainTransform},
    {"tiled conversion", 1206u, 150, scheduledTiledConversion},
    {"overlay", 1207u, 800, scheduledOverlay},
};

// The digests of every case under this process's schedule; `what`, when
// given, receives each case's description.
std::vector<uint64_t> scheduledDigests(std::vector<std::string>* what) {
    // The quiet log and the global alpha cover the whole run; the alpha is reset when the function
    // returns.
    QuietLog quiet;
    GlobalAlpha alpha;
    std::vector<uint64_t> digests;
    for (const ScheduledOperation& op : kScheduledOperations) {
        Rng rng(seedOf(op.seed));
        int accepted = 0;
        for (int i = 0; i < op.cases; ++i) {
            // Every 25 cases the global alpha is redrawn from the operation's own generator, so it
            // is the same in every schedule.
            if (i % 25 == 0) alpha.randomise(rng);
            const Digest d = op.run(rng);
            digests.push_back(d.value);
            accepted += d.status == ztSuccess ? 1 : 0;
            // `what` grows in step with `digests`, so the index of a differing digest is also the
            // index of its description.
            if (what != nullptr) what->push_back(std::string(op.name) + " case " + std::to_string(i) + ": " + g_case);
        }
        // Printed only when descriptions are collected, which happens in the parent alone; the
        // children's standard output goes to /dev/null anyway.
        if (what != nullptr) std::printf("schedules, %s: %d of %d calls accepted\n", op.name, accepted, op.cases);
    }
    return digests;
}

// Carries the digest file path to the child and is also removed from the inherited environment, so
// only the new path is seen.
const char kDigestFileVariable[] = "ZTPIX_SCHEDULE_DIGESTS";

// A run of this binary's digest writer in a child process with ZT_SCHEDULE
// set to `schedule` (unset when empty): started by startDigests, read back
// by digestsOf, so that several runs overlap.
struct DigestRun {
    // An empty string stands for the default schedule, with ZT_SCHEDULE left unset in the child.
    std::string schedule;
    // Empty when no temporary file could be made; digestsOf then returns nothing.
    std::string path;
    // Stays -1 when posix_spawn fails.
    pid_t pid = -1;
    // Set to explain why no digests came back, and printed with the size mismatch.
    std::string failure;
};

DigestRun startDigests(const std::string& schedule) {
    DigestRun run;
    run.schedule = schedule;
    // mkstemp replaces the six X characters in place and creates the file, so the name is unique
    // before the child sees it.
    char path[] = "/tmp/ztpix_schedule_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        run.failure = "no temporary file";
        return run;
    }
    // The child opens the file by name, so the parent's descriptor is not needed.
    close(fd);
    run.path = path;
    // The child's environment: this one without the schedule and without
    // GoogleTest's settings (output files, shards).
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        // Removing the parent's ZT_SCHEDULE makes only the value pushed below apply in the child.
        if (v.rfind("ZT_SCHEDULE=", 0) == 0 || v.rfind("GTEST_", 0) == 0 ||
            v.rfind(std::string(kDigestFileVariable) + "=", 0) == 0)
            continue;
        env.push_back(v);
    }
    if (!schedule.empty()) env.push_back("ZT_SCHEDULE=" + schedule);
    env.push_back(std::string(kDigestFileVariable) + "=" + run.path);
    std::vector<char*> envp;
    // The pointers point into `env`, which stays alive until posix_spawn has copied them.
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    // /proc/self/exe runs this same test binary again (a Linux path), and the filter makes the
    // child run only the disabled digest writer.
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=RandomArgumentsSchedule.DISABLED_WriteDigests",
                also = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), also.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to /dev/null while standard error is inherited, so a child's failure
    // messages still reach the parent's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // On failure the pid stays -1, and digestsOf reports the run as failed.
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0) run.pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Waits for the run and returns the digests it wrote; none when it failed
// (with the reason in run.failure).
std::vector<uint64_t> digestsOf(DigestRun& run) {
    // No file was made, and startDigests has already recorded why.
    if (run.path.empty()) return {};
    int status = 0;
    // A failed wait, a signal or a nonzero exit code all count as failure, for example a failed
    // ASSERT in the writer or a sanitizer stop.
    if (run.pid < 0 || waitpid(run.pid, &status, 0) != run.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        run.failure = "the run under ZT_SCHEDULE=" + run.schedule + " failed (status " + std::to_string(status) + ")";
        // The file is removed on every path that reaches it, success or failure.
        unlink(run.path.c_str());
        return {};
    }
    std::vector<uint64_t> digests;
    std::ifstream in(run.path);
    // The file holds decimal numbers separated by whitespace; reading stops at the end or at the
    // first token that does not parse.
    for (uint64_t v; in >> v;) digests.push_back(v);
    unlink(run.path.c_str());
    return digests;
}

// Run by SameBytesUnderEverySchedule in a child process.
TEST(RandomArgumentsSchedule, DISABLED_WriteDigests) {
    // Only the parent sets this variable, so a manual run of the disabled test without it fails
    // here.
    const char* path = std::getenv(kDigestFileVariable);
    ASSERT_NE(path, nullptr);
    // A null `what` collects no descriptions and prints no per-operation counts.
    const std::vector<uint64_t> digests = scheduledDigests(nullptr);
    // One decimal digest per line, in the order digestsOf reads them back.
    std::ofstream out(path);
    for (uint64_t v : digests) out << v << "\n";
}

TEST(RandomArgumentsSchedule, SameBytesUnderEverySchedule) {
    const char* mine = std::getenv("ZT_SCHEDULE");
    // Only "reverse" and "shuffle" are named as the parent's schedule; an unset variable or any
    // other value is labelled the default schedule.
    const std::string ownSchedule =
        mine != nullptr && (std::strcmp(mine, "reverse") == 0 || std::strcmp(mine, "shuffle") == 0) ? mine : "";
    // The other schedules run in child processes while this one computes
    // its own digests.
    std::vector<DigestRun> runs;
    // The children are started before the parent computes its own digests, so all three runs
    // overlap. The schedule the parent runs under is left out.
    for (const std::string schedule : {"", "reverse", "shuffle"})
        if (schedule != ownSchedule) runs.push_back(startDigests(schedule));
    std::vector<std::string> what;
    const std::vector<uint64_t> own = scheduledDigests(&what);
    for (DigestRun& run : runs) {
        const std::vector<uint64_t> other = digestsOf(run);
        // A failed run returns no digests, so a size mismatch is reported with the run's failure
        // reason.
        EXPECT_EQ(other.size(), own.size()) << run.failure;
        if (other.size() != own.size()) continue;
        const std::string& schedule = run.schedule;
        const std::string name = schedule.empty() ? "the default schedule" : "ZT_SCHEDULE=" + schedule;
        const std::string ownName = ownSchedule.empty() ? "the default schedule" : "ZT_SCHEDULE=" + ownSchedule;
        // Only the first differing case is reported for each schedule; later differences often
        // follow from the same cause.
        for (size_t i = 0; i < own.size(); ++i) {
            if (other[i] != own[i]) {
                ADD_FAILURE() << "different bytes under " << name << " and " << ownName << "\n" << what[i];
                break;
            }
        }
    }
}

}  // namespace
