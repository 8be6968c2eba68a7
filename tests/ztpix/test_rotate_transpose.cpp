// Surface rotation and transposition: where named elements land, every
// layout family and turn against a plain-loop reference over exactly sized,
// guarded planes with unequal padded strides, the specialised classes'
// kernels against the base class's, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "guarded_allocation.h"
#include "surface_over.h"
#include "host/zt_z2i_class.h"
#include "zt_z2i_types.h"
#include "ztpix_log_capture.h"
#include "ztruntime.h"

namespace {

using ztpixtest::GuardedAllocation;
using ztpixtest::multiPlane;
using ztpixtest::SurfaceOver;

// Operations: the three turns by their rotation value, and transposition.
constexpr int kTranspose = 1000;

// The planes of a format as these operations move them: bytes per element
// of each plane and whether planes 1 and 2 are at half width and height.
struct Planes {
    // Number of planes the turn moves; entries of `bytes` at or beyond `count` are zero and never
    // read.
    int count;
    int bytes[3];
    bool halved;
};

// Maps a format value to the plane layout the turn uses. Format 37 (NV12 in the test strings)
// gives a one-byte plane 0 and a plane 1 of two-byte interleaved pairs at half width and height.
// Format 41 gives plane 1 four-byte elements, so a pair of 16-bit values moves as one element.
Planes planesOf(int format) {
    switch (format) {
        case 0: case 4: case 5: case 12: case 15: return {1, {4, 0, 0}, false};
        case 20: case 21: case 24: return {3, {1, 1, 1}, false};
        case 1: return {1, {2, 0, 0}, false};
        case 18: return {1, {3, 0, 0}, false};
        case 35: case 36: return {3, {1, 1, 1}, true};
        case 37: case 38: return {2, {1, 2, 0}, true};
        case 41: case 42: return {2, {2, 4, 0}, true};
        case 43: return {3, {2, 2, 2}, true};
        default: return {1, {1, 0, 0}, false};  // the single-plane byte formats of the tests
    }
}

// A surface over caller planes of exactly the bytes the image needs: plane
// k holds rows of `pad[k]` elements beyond the image row, except the last,
// which ends with the image. Guard bytes around each plane; contents random.
class Surface {
public:
    // Each plane is sized exactly: its last row ends at the last image element, so any write past
    // the image lands in a guard. Example for format 4, w=3, h=2 with pad 3: stride is (3+3)*4=24
    // and the size is 1*24+3*4=36 bytes.
    Surface(int format, int w, int h, const int pad[3], uint32_t seed) : w_(w), h_(h) {
        std::mt19937 rng(seed);
        const Planes P = planesOf(format);
        ztg2dSurfResourceDesc d = multiPlane(format, w, h);
        for (int k = 0; k < P.count; ++k) {
            const int pw = planeWidth(P, k), ph = planeHeight(P, k);
            // The stride is in bytes: the padding counts whole elements of the plane, so it is
            // multiplied by the element size.
            const int32_t stride = (pw + pad[k]) * P.bytes[k];
            // An empty plane (ph == 0) gets zero bytes, which keeps (ph - 1) from wrapping to a
            // huge size_t.
            const size_t bytes = ph == 0 ? 0 : static_cast<size_t>(ph - 1) * stride + static_cast<size_t>(pw) * P.bytes[k];
            // Seeding every allocation from the same generator makes contents reproducible per
            // seed, while different seeds give source and destination different bytes.
            regions_.push_back(std::make_unique<GuardedAllocation>(bytes, rng));
            d.planeBuffer[k] = regions_.back()->data();
            d.planeStride[k] = stride;
            strides_[k] = stride;
        }
        // A failed creation is recorded but the object still finishes construction, so later steps
        // run against the null handle.
        EXPECT_EQ(ztSurfaceCreate(&handle_, &d), ztSuccess);
        planes_ = P;
    }
    ~Surface() { ztSurfaceDestroy(handle_); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    ztg2dSurface_t handle() const { return handle_; }
    const Planes& planes() const { return planes_; }
    // Chroma planes of halved layouts use integer halving, so an odd width rounds down (5 gives
    // 2).
    int planeWidth(const Planes& P, int k) const { return k > 0 && P.halved ? w_ / 2 : w_; }
    int planeHeight(const Planes& P, int k) const { return k > 0 && P.halved ? h_ / 2 : h_; }
    int32_t stride(int k) const { return strides_[k]; }
    uint8_t* data(int k) const { return regions_[k]->data(); }
    // Copies every plane region whole, padding included, so a comparison also catches writes into
    // row padding.
    std::vector<std::vector<uint8_t>> snapshot() const {
        std::vector<std::vector<uint8_t>> s;
        for (const auto& r : regions_) s.push_back(r->contents());
        return s;
    }
    // Where a guard of a plane was hit; "" when none was.
    std::string guardHit() const { return ztpixtest::firstGuardHit(regions_, "plane"); }
    // Bytes of element (row, col) of plane k.
    std::vector<uint8_t> element(int k, int row, int col) const {
        // Rows are addressed with this surface's own stride, so source and destination strides may
        // differ.
        const uint8_t* p = data(k) + static_cast<size_t>(row) * strides_[k] + static_cast<size_t>(col) * planes_.bytes[k];
        return {p, p + planes_.bytes[k]};
    }

private:
    int w_, h_;
    Planes planes_{};
    int32_t strides_[3] = {};
    std::vector<std::unique_ptr<GuardedAllocation>> regions_;
    ztg2dSurface_t handle_ = nullptr;
};

// Destination (row, col) of source element (r, c) of a pw x ph plane.
void landing(int op, int r, int c, int pw, int ph, int& row, int& col) {
    // Maps a source element to its destination from the source plane's width pw and height ph. Op
    // 1 sends (r,c) to (c, ph-1-r); in a 3x2 plane, (0,0) goes to (0,1). Op 3 sends it to (pw-1-c,
    // r); op 2 mirrors both axes. Any other value, including kTranspose, swaps row and column.
    switch (op) {
        case 1: row = c; col = ph - 1 - r; break;
        case 2: row = ph - 1 - r; col = pw - 1 - c; break;
        case 3: row = pw - 1 - c; col = r; break;
        default: row = c; col = r; break;
    }
}

// The destination's planes after `op`, computed element by element from
// the planes before (padding keeps its bytes).
std::vector<std::vector<uint8_t>> reference(const Surface& src, const Surface& dst, int op) {
    // Starting from the destination's current bytes keeps its padding and any unwritten bytes in
    // the expectation, so only image elements may change.
    auto out = dst.snapshot();
    const Planes& P = src.planes();
    for (int k = 0; k < P.count; ++k) {
        const int pw = src.planeWidth(P, k), ph = src.planeHeight(P, k);
        for (int r = 0; r < ph; ++r)
            for (int c = 0; c < pw; ++c) {
                int row, col;
                landing(op, r, c, pw, ph, row, col);
                const std::vector<uint8_t> e = src.element(k, r, c);
                // Reads through the source stride and writes through the destination stride. The
                // unequal pads of the two surfaces make a kernel that mixes them up fail.
                std::memcpy(out[k].data() + static_cast<size_t>(row) * dst.stride(k) + static_cast<size_t>(col) * P.bytes[k],
                            e.data(), e.size());
            }
    }
    return out;
}

// Only 180 degrees keeps width and height; 90, 270 and transposition swap them, so the destination
// must be created with swapped sides.
bool turnsSides(int op) { return op != 2; }

// Both forms are given a null stream. The device is synchronized before returning, so snapshots
// taken afterwards see all queued writes. The status returned is the call's own, not that of the
// synchronization.
ztError_t run(int op, const Surface& dst, const Surface& src, bool async = false) {
    ztError_t s;
    if (op == kTranspose)
        s = async ? ztSurfaceTransposeAsync(dst.handle(), src.handle(), nullptr)
                  : ztSurfaceTranspose(dst.handle(), src.handle(), nullptr);
    else
        s = async ? ztSurfaceRotateAsync(dst.handle(), src.handle(), static_cast<ztg2dRotation>(op), nullptr)
                  : ztSurfaceRotate(dst.handle(), src.handle(), static_cast<ztg2dRotation>(op), nullptr);
    ztDeviceSynchronize();
    return s;
}

// The pads differ per plane and between source and destination, so a kernel that uses the wrong
// plane's or wrong surface's stride writes visibly wrong bytes.
const int kSrcPad[3] = {3, 5, 2};
const int kDstPad[3] = {6, 1, 4};

// ---- Named elements ---------------------------------------------------------------

struct Landing {
    const char* what;
    int format, op, w, h, plane, srcRow, srcCol, dstRow, dstCol;
};

// Each entry gives one source element and where it must land. Example: NV21 4x2 at 90 has a 2x1
// chroma plane of pairs (pw=2, ph=1), so (0,1) lands at row c=1, column ph-1-r=0.
const Landing kLandings[] = {
    {"BGRA8888 3x2 at 90: (0,0)", 4, 1, 3, 2, 0, 0, 0, 0, 1},
    {"BGRA8888 3x2 at 90: (1,0)", 4, 1, 3, 2, 0, 1, 0, 0, 0},
    {"BGRA8888 3x2 at 90: (0,2)", 4, 1, 3, 2, 0, 0, 2, 2, 1},
    {"BGRA8888 3x2 at 270: (0,0)", 4, 3, 3, 2, 0, 0, 0, 2, 0},
    {"BGRA8888 3x2 at 270: (0,2)", 4, 3, 3, 2, 0, 0, 2, 0, 0},
    {"BGRA8888 3x2 at 180: first to last", 4, 2, 3, 2, 0, 0, 0, 1, 2},
    {"BGRA8888 3x2 at 180: last to first", 4, 2, 3, 2, 0, 1, 2, 0, 0},
    {"RGBA8888 at 90 (specialised class): (1,0)", 0, 1, 3, 2, 0, 1, 0, 0, 0},
    {"NV21 4x2 at 90: V,U pair (0,0)", 38, 1, 4, 2, 1, 0, 0, 0, 0},
    {"NV21 4x2 at 90: V,U pair (0,1)", 38, 1, 4, 2, 1, 0, 1, 1, 0},
    {"NV12 4x4 at 270 (specialised class): pair (1,0)", 37, 3, 4, 4, 1, 1, 0, 1, 1},
    {"I420 4x2 transposed: U (0,1)", 36, kTranspose, 4, 2, 1, 0, 1, 1, 0},
    {"I420 4x2 transposed: V (0,1)", 36, kTranspose, 4, 2, 2, 0, 1, 1, 0},
    {"YV12 4x2 transposed: plane 2 keeps its role", 35, kTranspose, 4, 2, 2, 0, 1, 1, 0},
    {"P010 4x2 transposed: U,V pair (0,1) as one 32-bit element", 41, kTranspose, 4, 2, 1, 0, 1, 1, 0},
    {"RGBA8888 3x2 transposed: pixel (1,2) as one word", 0, kTranspose, 3, 2, 0, 1, 2, 2, 1},
    {"I010 4x2 transposed: 16-bit V (0,1)", 43, kTranspose, 4, 2, 2, 0, 1, 1, 0},
};

TEST(SurfaceTurn, NamedElementsLandInPlace) {
    for (const Landing& l : kLandings) {
        const bool swap = turnsSides(l.op);
        // Different seeds give source and destination different random contents, so a matching
        // element cannot be the destination's leftover bytes.
        Surface src(l.format, l.w, l.h, kSrcPad, 1), dst(l.format, swap ? l.h : l.w, swap ? l.w : l.h, kDstPad, 2);
        ASSERT_EQ(run(l.op, dst, src), ztSuccess) << l.what;
        // Compares whole elements, so a 32-bit pair or pixel must move as one unit and keep its
        // byte order.
        EXPECT_EQ(dst.element(l.plane, l.dstRow, l.dstCol), src.element(l.plane, l.srcRow, l.srcCol)) << l.what;
    }
}

// ---- Every family and turn against the reference ---------------------------------

struct Size {
    int w, h;
};

TEST(SurfaceTurn, EveryFamilyMatchesThePlainLoop) {
    // These formats are tested for all three turns and transposition. The second list is only
    // transposed, since rotating those formats is a no-op (see the unsupported-format test).
    const int rotating[] = {0, 4, 5, 12, 15, 35, 36, 37, 38};
    const int transposingOnly[] = {20, 21, 24, 41, 42, 43};
    // The last two span several blocks of every kernel, so that work items
    // of one chroma element can run on different threads.
    const Size sizes[] = {{30, 20}, {32, 16}, {2, 2}, {18, 34}, {30, 70}, {46, 98}};
    std::vector<std::pair<int, int>> cases;
    for (int f : rotating)
        for (int op : {1, 2, 3, kTranspose}) cases.push_back({f, op});
    for (int f : transposingOnly) cases.push_back({f, kTranspose});
    // Seeds rise by two per size, so every surface of the run gets its own contents.
    uint32_t seed = 10;
    for (const auto& [format, op] : cases) {
        for (const Size& s : sizes) {
            std::ostringstream what;
            what << "format " << format << " op " << op << " " << s.w << "x" << s.h;
            const bool swap = turnsSides(op);
            Surface src(format, s.w, s.h, kSrcPad, ++seed);
            Surface dst(format, swap ? s.h : s.w, swap ? s.w : s.h, kDstPad, ++seed);
            // Kept to prove the operation never writes into its source.
            const auto srcBefore = src.snapshot();
            // The expectation is computed before the run, from the untouched destination bytes.
            const auto expected = reference(src, dst, op);
            ASSERT_EQ(run(op, dst, src, seed % 2 == 0), ztSuccess) << what.str();
            EXPECT_EQ(dst.snapshot(), expected) << what.str();
            EXPECT_EQ(src.snapshot(), srcBefore) << what.str();
            // A hit guard means a write past the exactly sized plane, beyond the last row or
            // before the first.
            EXPECT_EQ(dst.guardHit(), "") << what.str();
            EXPECT_EQ(src.guardHit(), "") << "source\n" << what.str();
        }
    }
}

// The specialised classes launch their own kernel instances; each writes
// what the base class's kernel of the family writes.
TEST(SurfaceTurn, SpecialisedRotationEqualsTheFamilyKernel) {
    // The formats that have specialised classes: RGBA8888, I420 and NV12 in the test strings.
    for (int format : {0, 36, 37}) {
        for (int rot : {1, 2, 3}) {
            const Size s{34, 18};
            const bool swap = turnsSides(rot);
            Surface src(format, s.w, s.h, kSrcPad, 5);
            Surface viaClass(format, swap ? s.h : s.w, swap ? s.w : s.h, kDstPad, 6);
            // Same seed and pads as viaClass, so both destinations start byte for byte equal, and
            // any difference afterwards comes from the kernels.
            Surface viaBase(format, swap ? s.h : s.w, swap ? s.w : s.h, kDstPad, 6);
            const auto before = viaClass.snapshot();
            // A surface handle converts to the base class pointer. The methods are called on it
            // directly, with the stream set first because they take none.
            ztg2dSurfaceBase* self = src.handle();
            self->setStream(nullptr);
            ASSERT_EQ(self->rotate(viaClass.handle(), static_cast<ztg2dRotation>(rot)), ztSuccess);
            // The qualified call skips virtual dispatch and runs the base class's own rotate,
            // whatever class the surface has.
            ASSERT_EQ(self->ztg2dSurfaceBase::rotate(viaBase.handle(), static_cast<ztg2dRotation>(rot)), ztSuccess);
            ztDeviceSynchronize();
            // Shows the rotation wrote something, so equality with the base result is not two
            // untouched surfaces.
            EXPECT_NE(viaClass.snapshot(), before) << "format " << format << " rotation " << rot;
            EXPECT_EQ(viaClass.snapshot(), viaBase.snapshot()) << "format " << format << " rotation " << rot;
        }
    }
}

// ---- Refusals ---------------------------------------------------------------------

// The destination of a refusal case: a surface of its own, the source
// itself, or a surface over planes of the source or of a spare surface.
struct Dest {
    std::unique_ptr<Surface> own;
    std::unique_ptr<SurfaceOver> over;
    ztg2dSurface_t self = nullptr;
    // Uses an own surface first, then a surface over borrowed planes, then the raw handle (the
    // source itself, for the in-place case).
    ztg2dSurface_t handle() const { return own ? own->handle() : over ? over->handle : self; }
};

using MakeDest = void (*)(Surface& src, Surface& spare, Dest& d);

struct Refusal {
    const char* what;
    int format, w, h, op;
    MakeDest dest;
    // The expected warning text; withAddress fills in the %p.
    const char* message;  // the one warn line; "%p": the address of destination plane 1
};

// Takes the destination format and size as template arguments, so each instance converts to the
// capture-less MakeDest pointer.
template <int F, int W, int H>
void ownDest(Surface&, Surface&, Dest& d) {
    d.own = std::make_unique<Surface>(F, W, H, kDstPad, 3);
}

// Each call must return ztErrorInvalidValue, through the exported function
// and from the operation itself, and change no byte of the source, the
// destination or the spare planes.
TEST(SurfaceTurn, RefusesUnfitDestinations) {
    // Each case breaks exactly one rule, and its message names that rule. Example: a 4x2 source
    // turned by 90 needs a 2x4 destination, so a 4x2 one is refused.
    const Refusal cases[] = {
        {"I420 into YV12", 36, 4, 2, 1, ownDest<35, 2, 4>, "destination format 35 is not the source format 36\n"},
        {"BGRA8888 into RGBA8888", 4, 4, 2, kTranspose, ownDest<0, 2, 4>,
         "destination format 0 is not the source format 4\n"},
        {"90 degrees into the unturned size", 4, 4, 2, 1, ownDest<4, 4, 2>,
         "destination size 4x2 is not the 2x4 of the turned source\n"},
        {"270 degrees, NV12 class, into the unturned size", 37, 4, 2, 3, ownDest<37, 4, 2>,
         "destination size 4x2 is not the 2x4 of the turned source\n"},
        {"180 degrees into the turned size", 0, 4, 2, 2, ownDest<0, 2, 4>,
         "destination size 2x4 is not the 4x2 of the turned source\n"},
        {"transposition into a destination two rows short", 43, 4, 2, kTranspose, ownDest<43, 2, 2>,
         "destination size 2x2 is not the 2x4 of the turned source\n"},
        {"rotation into itself", 0, 4, 4, 1, [](Surface& src, Surface&, Dest& d) { d.self = src.handle(); },
         "destination plane 0 row 0 and source plane 0 row 0 share bytes\n"},
        {"transposition into a second surface over the same planes", 38, 4, 4, kTranspose,
         [](Surface& src, Surface&, Dest& d) {
             // The transposed 4x4 has the same size, so only the shared planes make it unfit.
             d.over.reset(new SurfaceOver(38, 4, 4, {{src.data(0), src.stride(0)}, {src.data(1), src.stride(1)}}));
         },
         "destination plane 0 row 0 and source plane 0 row 0 share bytes\n"},
        {"destination chroma plane inside the source's luma", 36, 4, 4, 2,
         [](Surface& src, Surface& spare, Dest& d) {
             // Plane 1 starts two bytes into the source's luma with stride 2, so its rows overlap
             // the source's row 0.
             d.over.reset(new SurfaceOver(
                 36, 4, 4, {{spare.data(0), spare.stride(0)}, {src.data(0) + 2, 2}, {spare.data(2), spare.stride(2)}}));
         },
         "destination plane 1 row 0 and source plane 0 row 0 share bytes\n"},
        {"destination chroma planes over each other", 35, 4, 4, kTranspose,
         [](Surface&, Surface& spare, Dest& d) {
             // Planes 1 and 2 share one pointer, an overlap within the destination alone.
             d.over.reset(new SurfaceOver(
                 35, 4, 4, {{spare.data(0), spare.stride(0)}, {spare.data(1), spare.stride(1)}, {spare.data(1), spare.stride(1)}}));
         },
         "destination plane 1 row 0 and destination plane 2 row 0 share bytes\n"},
        {"destination stride not a whole number of pixels", 15, 4, 2, 1,
         [](Surface&, Surface& spare, Dest& d) { d.over.reset(new SurfaceOver(15, 2, 4, {{spare.data(0), 10}})); },
         "destination plane 0 stride 10 is not a multiple of 4 bytes\n"},
        {"destination stride shorter than a row", 5, 4, 2, kTranspose,
         [](Surface&, Surface& spare, Dest& d) { d.over.reset(new SurfaceOver(5, 2, 4, {{spare.data(0), 4}})); },
         "destination plane 0 stride 4 is shorter than its row of 8 bytes\n"},
        {"NV12 chroma pairs at an odd address", 37, 4, 4, 1,
         [](Surface&, Surface& spare, Dest& d) {
             // Plane 1 is offset by one byte, so its two-byte pair elements sit at an odd address.
             d.over.reset(new SurfaceOver(37, 4, 4, {{spare.data(0), spare.stride(0)}, {spare.data(1) + 1, spare.stride(1)}}));
         },
         "destination plane 1 address %p is not a multiple of 2 bytes\n"},
        {"P010 chroma stride not a whole number of pairs", 42, 4, 4, kTranspose,
         [](Surface&, Surface& spare, Dest& d) {
             // A stride of 10 is not a whole number of four-byte pairs.
             d.over.reset(new SurfaceOver(42, 4, 4, {{spare.data(0), spare.stride(0)}, {spare.data(1), 10}}));
         },
         "destination plane 1 stride 10 is not a multiple of 4 bytes\n"},
        {"destination without its chroma plane", 37, 4, 4, 2,
         [](Surface&, Surface& spare, Dest& d) {
             // Only plane 0 is supplied, so plane 1's pointer stays null.
             d.over.reset(new SurfaceOver(37, 4, 4, {{spare.data(0), spare.stride(0)}}));
         },
         "destination plane 1 has a null pointer\n"},
    };
    for (const Refusal& c : cases) {
        Surface src(c.format, c.w, c.h, kSrcPad, 7);
        // 8x8 with the destination pads holds every destination built over it here, the largest
        // being 4x4.
        Surface spare(c.format, 8, 8, kDstPad, 8);  // room for any destination above
        Dest d;
        c.dest(src, spare, d);
        const auto srcBefore = src.snapshot(), spareBefore = spare.snapshot();
        // Falls back to the source snapshot when no surface was made; it is only compared when
        // d.own is set.
        const auto ownBefore = d.own ? d.own->snapshot() : srcBefore;
        const ztg2dRotation rot = static_cast<ztg2dRotation>(c.op);
        ztpixtest::LogCapture log;
        // The exported call is checked first and its log read before the direct call. The direct
        // call's warning therefore does not count toward the one expected line.
        const ztError_t api = c.op == kTranspose ? ztSurfaceTranspose(d.handle(), src.handle(), nullptr)
                                                 : ztSurfaceRotate(d.handle(), src.handle(), rot, nullptr);
        EXPECT_EQ(api, ztErrorInvalidValue) << c.what;
        const std::vector<ztpixtest::LogLine> said = {
            {ztlog::ztLevel_enum::warn, ztpixtest::withAddress(c.message, d.handle()->buffer(1))}};
        EXPECT_EQ(log.lines(), said) << c.what;
        ztg2dSurfaceBase* self = src.handle();
        self->setStream(nullptr);
        // The operation itself refuses too, so the check is not only in the exported wrapper.
        const ztError_t direct = c.op == kTranspose ? self->transpose(d.handle()) : self->rotate(d.handle(), rot);
        EXPECT_EQ(direct, ztErrorInvalidValue) << c.what;
        // Synchronizes before comparing, so any kernel queued despite the refusal would show its
        // writes.
        ztDeviceSynchronize();
        EXPECT_EQ(src.snapshot(), srcBefore) << c.what;
        EXPECT_EQ(spare.snapshot(), spareBefore) << c.what;
        if (d.own) {
            EXPECT_EQ(d.own->snapshot(), ownBefore) << c.what;
        }
    }
}

// A base-class surface over another surface's planes whose width and height
// are then set to sizes the layout would not accept.
class Resized : public ztg2dSurfaceBase {
public:
    // The base constructor sees the 8x8 descriptor. Width and height are overwritten afterwards,
    // so the odd sizes reach rotate and transpose without going through ztSurfaceCreate.
    Resized(const ztg2dSurfResourceDesc* d, int w, int h) : ztg2dSurfaceBase(d) {
        _width = w;
        _height = h;
    }
};

std::unique_ptr<Resized> resized(const Surface& planes, int format, int w, int h) {
    // An 8x8 descriptor fits planes of every size tried (up to 5x5), so only the overwritten size
    // is unfit.
    ztg2dSurfResourceDesc d = multiPlane(format, 8, 8);
    for (int k = 0; k < planes.planes().count; ++k) {
        d.planeBuffer[k] = planes.data(k);
        d.planeStride[k] = planes.stride(k);
    }
    return std::make_unique<Resized>(&d, w, h);
}

// 4:2:0 layouts need an even width and height: their chroma planes are
// moved at half size. Odd sizes are refused before anything is queued.
// Source and destination planes side by side in the rows of one buffer
// share no byte: the turn is carried out, every element lands where the
// plain loop puts it, and no other byte changes.
TEST(SurfaceTurn, PlanesSideBySideInTheRowsOfOneBufferAreTurned) {
    // srcAt and dstAt are the byte offsets of each plane in one buffer, and both surfaces use one
    // stride.
    struct Case {
        const char* what;
        int format, op, w, h;
        int32_t stride;
        size_t srcAt[3], dstAt[3], bytes;
    };
    // RGBA 4x4 by 180: source pixels fill bytes 0–15 of each 32-byte row and the destination fills
    // 16–31. In the I420 case, U sits at bytes 32–33 and 40–41 for the source and 34–35 and 42–43
    // for the destination. The planes interleave but share no byte, and the buffer ends at byte
    // 48.
    const Case cases[] = {
        {"RGBA8888 4x4 by 180 degrees, halves of rows of 32", 0, 2, 4, 4, 32, {0}, {16}, 128},
        {"RGBA8888 4x2 by 90 degrees, halves of rows of 32", 0, 1, 4, 2, 32, {0}, {16}, 128},
        {"I420 4x4 transposed, all planes side by side in rows of 8", 36, kTranspose, 4, 4, 8, {0, 32, 36},
         {4, 34, 38}, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(41u);
        GuardedAllocation mem(c.bytes, rng);
        const Planes P = planesOf(c.format);
        // tw and th give the destination size, swapped unless the turn is 180.
        const int tw = turnsSides(c.op) ? c.h : c.w, th = turnsSides(c.op) ? c.w : c.h;
        ztg2dSurfResourceDesc s = multiPlane(c.format, c.w, c.h), d = multiPlane(c.format, tw, th);
        for (int k = 0; k < P.count; ++k) {
            s.planeBuffer[k] = mem.data() + c.srcAt[k];
            d.planeBuffer[k] = mem.data() + c.dstAt[k];
            s.planeStride[k] = d.planeStride[k] = c.stride;
        }
        ztg2dSurface_t src = nullptr, dst = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&src, &s), ztSuccess);
        ASSERT_EQ(ztSurfaceCreate(&dst, &d), ztSuccess);
        const std::vector<uint8_t> before = mem.contents();
        std::vector<uint8_t> expected = before;
        for (int k = 0; k < P.count; ++k) {
            // Chroma planes of halved layouts are w/2 by h/2; for the 4x4 I420 case that is 2x2.
            const int pw = k > 0 && P.halved ? c.w / 2 : c.w, ph = k > 0 && P.halved ? c.h / 2 : c.h;
            for (int r = 0; r < ph; ++r)
                for (int col = 0; col < pw; ++col) {
                    int row, to;
                    landing(c.op, r, col, pw, ph, row, to);
                    // Reads from `before`, the snapshot, so the expectation never depends on
                    // elements already moved.
                    std::memcpy(expected.data() + c.dstAt[k] + static_cast<size_t>(row) * c.stride + to * P.bytes[k],
                                before.data() + c.srcAt[k] + static_cast<size_t>(r) * c.stride + col * P.bytes[k],
                                P.bytes[k]);
                }
        }
        // Captures warnings only, where an overlap refusal would be logged; an empty capture means
        // none was found.
        ztpixtest::LogCapture log(ztlog::ztLevel_enum::warn);
        const ztError_t status = c.op == kTranspose
                                     ? ztSurfaceTranspose(dst, src, nullptr)
                                     : ztSurfaceRotate(dst, src, static_cast<ztg2dRotation>(c.op), nullptr);
        EXPECT_EQ(status, ztSuccess);
        EXPECT_TRUE(log.lines().empty());
        EXPECT_TRUE(mem.contents() == expected);
        EXPECT_EQ(mem.guardHit(), "");
        ztSurfaceDestroy(src);
        ztSurfaceDestroy(dst);
    }
}

TEST(SurfaceTurn, RefusesOdd420Sizes) {
    for (int format : {35, 36, 37, 38, 41, 42, 43}) {
        for (const Size s : {Size{3, 4}, Size{4, 3}, Size{5, 5}}) {
            for (int op : {1, 2, 3, kTranspose}) {
                std::ostringstream what;
                what << "format " << format << " " << s.w << "x" << s.h << " op " << op;
                // The 8x8 planes are large enough for every odd size, so only the size itself can
                // be refused.
                Surface srcPlanes(format, 8, 8, kSrcPad, 9), dstPlanes(format, 8, 8, kDstPad, 10);
                const bool swap = turnsSides(op);
                auto src = resized(srcPlanes, format, s.w, s.h);
                // The destination gets the swapped sides as usual, so its size matches and only
                // the oddness is left to refuse.
                auto dst = resized(dstPlanes, format, swap ? s.h : s.w, swap ? s.w : s.h);
                const auto before = dstPlanes.snapshot();
                src->setStream(nullptr);
                const ztError_t status = op == kTranspose ? src->transpose(dst.get())
                                                          : src->rotate(dst.get(), static_cast<ztg2dRotation>(op));
                ztDeviceSynchronize();
                // For 41–43 a rotation is a silent no-op, so its status is not checked. The
                // destination must stay unchanged for every format and op either way.
                const bool rotates = format >= 35 && format <= 38;
                if (op == kTranspose || rotates) {
                    EXPECT_EQ(status, ztErrorInvalidValue) << what.str();
                }
                EXPECT_EQ(dstPlanes.snapshot(), before) << what.str();
            }
        }
    }
}

// ---- What stays as it is -----------------------------------------------------------

// Formats outside the families are logged at info level and succeed with
// nothing written, whatever the destination; rotation 0 and values outside
// 1 to 3 do nothing; an empty surface writes nothing.
TEST(SurfaceTurn, UnsupportedFormatsAndRotationsDoNothing) {
    // dw and dh give the destination size, which is deliberately wrong in some cases to show that
    // nothing checks it for these inputs.
    struct Case {
        const char* what;
        int format, w, h, op, dw, dh;
        const char* message;
    };
    const char* kRotateMsg = "Not support changing image format rotate\n";
    const char* kTransposeMsg = "Not support changing image format transpose\n";
    const Case cases[] = {
        {"RGB888 at 90 into a wrong size", 18, 4, 2, 1, 4, 4, kRotateMsg},
        {"RGB888 at 0", 18, 4, 2, 0, 4, 2, kRotateMsg},
        {"P010 at 90 (transposed only)", 41, 4, 2, 1, 2, 4, kRotateMsg},
        {"YUV444P at 180", 24, 4, 2, 2, 4, 2, kRotateMsg},
        {"R5G5B5A1 transposed", 1, 4, 2, kTranspose, 2, 4, kTransposeMsg},
        {"RGB888 transposed into a wrong size", 18, 4, 2, kTranspose, 4, 2, kTransposeMsg},
        {"YUV400 transposed", 28, 4, 2, kTranspose, 2, 4, kTransposeMsg},
        {"BGRA8888 at 0", 4, 4, 2, 0, 4, 2, nullptr},
        {"BGRA8888 at 4 into a wrong size", 4, 4, 2, 4, 3, 3, nullptr},
        {"RGBA8888 class at -1", 0, 4, 2, -1, 2, 4, nullptr},
        {"I420 class at 0", 36, 4, 2, 0, 4, 2, nullptr},
    };
    for (const Case& c : cases) {
        // Captured at info level, since unsupported formats report there and not as warnings.
        ztpixtest::LogCapture log(ztlog::ztLevel_enum::info);
        Surface src(c.format, c.w, c.h, kSrcPad, 11), dst(c.format, c.dw, c.dh, kDstPad, 12);
        const auto before = dst.snapshot();
        const ztError_t status = c.op == kTranspose ? ztSurfaceTranspose(dst.handle(), src.handle(), nullptr)
                                                    : ztSurfaceRotate(dst.handle(), src.handle(),
                                                                      static_cast<ztg2dRotation>(c.op), nullptr);
        EXPECT_EQ(status, ztSuccess) << c.what;
        EXPECT_EQ(dst.snapshot(), before) << c.what;
        std::vector<ztpixtest::LogLine> expected;
        // A null message means no line at all, not even at info.
        if (c.message != nullptr) expected.push_back({ztlog::ztLevel_enum::info, c.message});
        EXPECT_EQ(log.lines(), expected) << c.what;
    }
}

TEST(SurfaceTurn, EmptySurfaceWritesNothing) {
    for (int op : {1, 2, 3, kTranspose}) {
        // The sentinel words hold a pattern any write would change.
        uint32_t words[3] = {0x5A5A5A5A, 0x5A5A5A5A, 0x5A5A5A5A};
        // Both surfaces over the same words, with strides that hold a row
        // of 3 pixels: an empty plane shares no byte.
        ztg2dSurfResourceDesc d = multiPlane(ztg2dFormatBGRA8888, 0, 3);
        d.planeBuffer[0] = words;
        // 12 bytes is one row of 3 four-byte pixels, the height once the sides are swapped.
        d.planeStride[0] = 12;
        ztg2dSurface_t src = nullptr, dst = nullptr;
        ASSERT_EQ(ztSurfaceCreate(&src, &d), ztSuccess);
        // For turns that swap sides the destination is 3x0, still over the same words and stride.
        if (turnsSides(op)) std::swap(d.width, d.height);
        ASSERT_EQ(ztSurfaceCreate(&dst, &d), ztSuccess);
        const ztError_t status = op == kTranspose ? ztSurfaceTranspose(dst, src, nullptr)
                                                  : ztSurfaceRotate(dst, src, static_cast<ztg2dRotation>(op), nullptr);
        EXPECT_EQ(status, ztSuccess) << "op " << op;
        // Every word keeps the sentinel, so no operation wrote through either empty surface.
        for (uint32_t w : words) EXPECT_EQ(w, 0x5A5A5A5Au) << "op " << op;
        ztSurfaceDestroy(src);
        ztSurfaceDestroy(dst);
    }
}

}  // namespace
