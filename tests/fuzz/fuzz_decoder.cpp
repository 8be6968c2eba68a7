// The fuzz input is read as a stream of choices: first a pool of up to four
// surfaces (any format, also invalid ones, every resource kind, sizes up to
// a few hundred pixels, strides that may be too small, planes allocated to
// exactly the bytes the description claims), then up to eight calls, each
// picking an operation and its arguments. Past the end of the input the
// choices continue from a generator seeded by the input, so every input
// decodes to a complete, reproducible case.
//
// Now and then the runtime is made to fail inside a call (an allocation, a
// stream-ordered allocation, a copy or a launch push): a status the library
// passes on from the runtime is then allowed, and everything else holds.
//
// After each call (and a device-wide wait): the status is one the call may
// return, every guard byte is intact, no source was written, and a refused
// call left its destination as it was. AddressSanitizer reports any access
// outside the planes; the guards catch writes in builds without it.
#include "fuzz_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <sstream>
#include <string>
#include <vector>

#include "guarded_planes.h"
#if defined(ZT_TEST_ASAN)
#include <sanitizer/common_interface_defs.h>
#endif
#include "host/zt_z2i_log.h"
#include "zt_z2i_types.h"
#include "ztlog.h"
#include "ztruntime.h"
#include "ztruntime_test.h"

namespace ztfuzz {

namespace {

using ztpixtest::GuardedAllocation;
using zttest::chance;
using zttest::describe;
using zttest::GuardedSurface;
using zttest::pick;
using zttest::uniform;

// Choices from the input bytes; past their end, from a generator seeded by
// the input's length and first bytes.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {
        state_ = 0x9E3779B97F4A7C15ull ^ size;
        for (size_t i = 0; i < size && i < 8; ++i) state_ = state_ * 1099511628211ull + data[i];
        if (state_ == 0) state_ = 1;
    }
    // A value in [lo, hi], from as few bytes as the span needs.
    int uniform(int lo, int hi) {
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1u;
        uint64_t v = 0;
        const int bytes = span <= 0x100u ? 1 : span <= 0x10000u ? 2 : 4;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | nextByte();
        return static_cast<int>(lo + static_cast<int64_t>(v % span));
    }
    // Bulk data (plane contents, colours): from the generator only, so
    // that the input's bytes go to the choices.
    uint32_t operator()() { return static_cast<uint32_t>(next() >> 32); }
    void fill(uint8_t* p, size_t n) {
        for (size_t i = 0; i < n; i += 8) {
            const uint64_t v = next();
            std::memcpy(p + i, &v, n - i < 8 ? n - i : 8);
        }
    }
    bool exhausted() const { return pos_ >= size_; }

private:
    uint8_t nextByte() { return pos_ < size_ ? data_[pos_++] : static_cast<uint8_t>(next() >> 56); }
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    const uint8_t* data_;
    size_t size_, pos_ = 0;
    uint64_t state_;
};

// The calls made so far, printed with a finding.
thread_local std::string g_trace;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "ztpix fuzz finding: %s\ncalls:\n%s\n", what.c_str(), g_trace.c_str());
    std::fflush(stderr);
    std::abort();
}

#if defined(ZT_TEST_ASAN)
void printTrace() { std::fprintf(stderr, "ztpix fuzz calls in progress:\n%s\n", g_trace.c_str()); }
#endif

// Lines of the library's logger at warn or above logged on this thread so
// far: every call that does not succeed must have logged one.
thread_local unsigned long g_linesLogged = 0;
// Whether they are counted: the sink below is installed (runOne).
bool g_countingLines = false;

// Process-wide state made once: a stream of our own, and a logger that
// counts its lines at warn and above instead of printing them (printed as
// well, and counted when the level admits them, under ZTLOG_LEVEL).
struct Setup {
    ztStream_t stream = nullptr;
    Setup() {
        const bool print = std::getenv("ZTLOG_LEVEL") != nullptr;
        if (!print) g_ztpixLogger->setLevel(ztlog::ztLevel_enum::warn);
        auto previous = std::make_shared<ztlog::api::ztSink>();
        *previous = ztlog::api::setSink([print, previous](const std::string& logger, ztlog::ztLevel_enum level,
                                                          const std::string& text) {
            if (logger == "Z2I" && level >= ztlog::ztLevel_enum::warn) ++g_linesLogged;
            if (!print) return;
            if (*previous)
                (*previous)(logger, level, text);
            else
                std::fprintf(stderr, "[%s] [%s] %s", logger.c_str(), ztlog::levelName(level), text.c_str());
        });
        g_countingLines = true;
        if (ztStreamCreate(&stream) != ztSuccess) finding("stream creation failed");
#if defined(ZT_TEST_ASAN)
        __sanitizer_set_death_callback(printTrace);
#endif
    }
};

using Snap = std::vector<std::vector<std::vector<uint8_t>>>;

// An exported function's plain and Async forms and its name (Case::callForm).
#define ZT_FORMS(name) name, name##Async, #name

// The bytes of values, in order: outputs of a call for the observer.
template <typename... T>
std::vector<uint8_t> bytesOf(const T&... values) {
    std::vector<uint8_t> out;
    (out.insert(out.end(), reinterpret_cast<const uint8_t*>(&values),
                reinterpret_cast<const uint8_t*>(&values) + sizeof(values)),
     ...);
    return out;
}

// The statuses the operations return: success and the library's refusals.
const std::initializer_list<ztError_t> kLibrary = {ztSuccess, ztErrorInvalidValue, ztErrorInvalidParameter,
                                                   ztErrorNotYetImplemented};

struct Entry {
    std::unique_ptr<GuardedSurface> surface;
    bool floats = false;
};

class Case {
public:
    Case(Input& in, const Options& options)
        : in_(in), ownStream_(options.stream), concurrent_(options.concurrent), maxSide_(options.maxSide),
          related_(options.related), faultKinds_(options.faultKinds),
          scheduleIndependent_(options.scheduleIndependent),
          observer_(options.concurrent ? nullptr : options.observer), memory_(*this) {}

    // Runs the case; returns the final contents of every surface and buffer.
    std::vector<std::vector<uint8_t>> run() {
        ztg2dSurfSetAlphaParamDesc zero{};
        if (!concurrent_) (void)ztSurfaceSetGlobalAlpha(&zero, nullptr);
        const int surfaces = uniform(in_, 1, 4);
        for (int i = 0; i < surfaces; ++i) pool_.push_back(makeSurface(i));
        const int calls = uniform(in_, 1, 8);
        for (int i = 0; i < calls && !(i > 0 && in_.exhausted()); ++i) call(i);
        (void)ztStreamSynchronize(ownStream_);
        if (!concurrent_) (void)ztSurfaceSetGlobalAlpha(&zero, nullptr);
        std::vector<std::vector<uint8_t>> contents;
        for (size_t i = 0; i < pool_.size(); ++i) {
            if (!pool_[i].surface->guardsIntact())
                finding("guard of surface " + std::to_string(i) + " at the end, " + pool_[i].surface->guardHit());
            for (auto& plane : pool_[i].surface->snapshot()) contents.push_back(std::move(plane));
        }
        for (const auto& r : kept_) {
            if (!r->guardsIntact()) finding("guard of a buffer at the end: " + r->guardHit());
            contents.push_back(r->contents());
        }
        return contents;
    }

private:
    Entry makeSurface(int index) {
        Entry e;
        e.floats = chance(in_, 25);
        const int maxSide = chance(in_, 3) ? 300 : maxSide_;
        // Related surfaces: often the format and size of another one of the
        // pool (sides sometimes swapped), else often a format with kernels of
        // its own (the specialised classes, the perf blit's formats).
        const GuardedSurface* like = nullptr;
        bool swapSides = false;
        std::vector<int> formats;
        if (related_) {
            std::vector<const GuardedSurface*> others;
            for (const Entry& o : pool_)
                if (o.surface) others.push_back(o.surface.get());
            if (!others.empty() && chance(in_, 60)) {
                like = others[static_cast<size_t>(uniform(in_, 0, static_cast<int>(others.size()) - 1))];
                swapSides = chance(in_, 50);
            } else if (chance(in_, 80)) {
                formats = {ztg2dFormatRGBA8888, ztg2dFormatRGB888Planar, ztg2dFormatI420, ztg2dFormatNV12};
            }
        }
        e.surface = std::make_unique<GuardedSurface>(in_, e.floats, maxSide, like, swapSides, formats);
        g_trace += " surface " + std::to_string(index) + (e.floats ? " (float planes) " : " ") +
                   e.surface->text() + "\n";
        if (e.surface->createStatus() != ztSuccess)
            finding("surface creation returned " + std::to_string(e.surface->createStatus()));
        return e;
    }

    int pickSurface() { return uniform(in_, 0, static_cast<int>(pool_.size()) - 1); }
    // A source for destination d: with related arguments, often another
    // surface of d's format and size, sides swapped or not (what rotation
    // and transposition need), or of format `wanted` when one is given.
    int pickSource(int d, int wanted = -1) {
        std::vector<int> alike;
        for (int i = 0; related_ && i < static_cast<int>(pool_.size()); ++i) {
            const GuardedSurface &a = at(i), &b = at(d);
            const bool turned = (a.width() == b.width() && a.height() == b.height()) ||
                                (a.width() == b.height() && a.height() == b.width());
            if (i != d && (wanted >= 0 ? a.format() == wanted : a.format() == b.format() && turned))
                alike.push_back(i);
        }
        if (!alike.empty() && chance(in_, 80))
            return alike[static_cast<size_t>(uniform(in_, 0, static_cast<int>(alike.size()) - 1))];
        return pickSurface();
    }
    GuardedSurface& at(int i) { return *pool_[static_cast<size_t>(i)].surface; }
    // A handle, sometimes null.
    ztg2dSurface_t handle(int i) { return chance(in_, 2) ? nullptr : at(i).handle(); }
    // A source for destination d. Cases that run concurrently never read and
    // write one surface in one call (the result would depend on the order of
    // the work items): such a source is null.
    ztg2dSurface_t sourceHandle(int d, int s) {
        const ztg2dSurface_t h = handle(s);
        return concurrent_ && s == d ? nullptr : h;
    }
    // The stream of a call: ours or the default stream; always ours when
    // cases run concurrently, so that each case's work stays in order.
    ztStream_t stream() { return chance(in_, 50) || concurrent_ ? ownStream_ : nullptr; }
    // After a call: wait for the device (except when cases run concurrently:
    // then the work is only queued, and checked at the end of the case).
    void settle() {
        if (!concurrent_) (void)ztDeviceSynchronize();
    }
    ztg2dColor colour() {
        ztg2dColor c;
        c.color = in_();
        return c;
    }

    Snap snapshots() {
        Snap s;
        for (const Entry& e : pool_) s.push_back(e.surface->snapshot());
        return s;
    }

    // What every call must leave: guards intact, an allowed status, sources
    // unwritten, and a refused call's destination unwritten (`dst` -1: no
    // destination surface; `partial`: entries drawn before a refusal stay).
    void check(const std::string& what, ztError_t status, std::initializer_list<ztError_t> allowed, int dst,
               const std::vector<int>& sources, const Snap& before,
               bool partial = false) {
        if (!zttest::oneOf(status, allowed) && !runtimeFailure(status))
            finding(what + ": status " + std::to_string(status));
        if (concurrent_) return;
        for (size_t i = 0; i < pool_.size(); ++i)
            if (!pool_[i].surface->guardsIntact())
                finding(what + ": guard of surface " + std::to_string(i) + ", " + pool_[i].surface->guardHit());
        for (int s : sources) {
            if (s == dst) continue;  // the same surface as source and destination
            if (pool_[static_cast<size_t>(s)].surface->snapshot() != before[static_cast<size_t>(s)])
                finding(what + ": source " + std::to_string(s) + " written");
        }
        if (dst >= 0 && status != ztSuccess && !partial &&
            pool_[static_cast<size_t>(dst)].surface->snapshot() != before[static_cast<size_t>(dst)])
            finding(what + ": refused call wrote its destination");
    }

    // A failing runtime call's status may be passed on while a fault is armed.
    bool runtimeFailure(ztError_t status) const {
        return faultArmed_ && zttest::oneOf(status, {ztErrorMemoryAllocation, ztErrorInvalidDevicePointer,
                                                     ztErrorInvalidConfiguration, ztErrorLaunchFailure});
    }

    void call(int index) {
        const int op = uniform(in_, 0, 19);
        const bool async = chance(in_, 40);
        std::ostringstream os;
        os << " call " << index << (async ? " async" : "") << " ";
        // Sometimes the runtime fails inside the call: its n-th allocation,
        // stream-ordered allocation, copy, launch push or launch (one
        // process-wide setting, so never when cases run concurrently).
        const int drawn = !concurrent_ && chance(in_, 6) ? uniform(in_, 0, 4) : -1;
        const unsigned n = drawn >= 0 ? static_cast<unsigned>(uniform(in_, 1, 3)) : 0;
        const bool fault = drawn >= 0 && (faultKinds_ >> drawn & 1u) != 0;
        const auto kind = static_cast<ztTestFault>(fault ? drawn : 0);
        if (fault) {
            ztTestInjectFault(kind, n);
            os << "(runtime fault " << kind << " at call " << n << ") ";
        }
        faultArmed_ = fault;
        const auto before = concurrent_ ? Snap{} : snapshots();
        switch (op) {
            case 0: fill(os, async, before); break;
            case 1: case 2: case 3: case 4: blit(op, os, async, before); break;
            case 5: multiSource(os, async, before); break;
            case 6: normalize(os, async, before); break;
            case 7: case 8: case 9: case 10: twoSurface(op, os, async, before); break;
            case 11: line(os, async, before); break;
            case 12: box(os, async, before); break;
            case 13: plain(os); break;
            case 14: tiled(os, async); break;
            case 15: globalAlpha(os); break;
            case 16: queries(os); break;
            case 17: text(os, async, before); break;
            default: replace(os); break;
        }
        if (fault) ztTestInjectFault(kind, 0);
        faultArmed_ = false;
        // The call has settled: the observer sees it.
        for (const Noted& n : noted_) observer_->called(n.function, n.status, n.outputs, memory_);
        noted_.clear();
    }

    // Calls the plain or the Async form of an exported function (ZT_FORMS)
    // and notes the call under the form's name.
    template <typename F, typename... A>
    ztError_t callForm(F plain, F async, const char* name, bool isAsync, A... args) {
        const ztError_t status = (isAsync ? async : plain)(args...);
        return note(isAsync ? std::string(name) + "Async" : std::string(name), status);
    }

    // Notes a call, right after it returned, for the observer: its
    // function, status and outputs outside the case's memory. It is reported
    // once the call has settled. A call that did not succeed must have logged
    // a line at warn or above saying why.
    ztError_t note(std::string function, ztError_t status, std::vector<uint8_t> outputs = {}) {
        const bool counted = g_countingLines && g_ztpixLogger->shouldLog(ztlog::ztLevel_enum::warn);
        if (status != ztSuccess && counted && g_linesLogged == linesBefore_)
            finding(function + " returned status " + std::to_string(status) + " without logging why");
        linesBefore_ = g_linesLogged;
        if (observer_ != nullptr) noted_.push_back(Noted{std::move(function), status, std::move(outputs)});
        return status;
    }


    // Records the call before it runs, so that a sanitizer report shows it;
    // the observer sees the memory the call may change.
    void begin(const std::ostringstream& os) {
        g_trace += os.str() + "\n";
        linesBefore_ = g_linesLogged;
        if (observer_ != nullptr) observer_->calling(memory_);
    }

    void fill(std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface();
        ztg2dSurfFillParamDesc p{};
        p.dstRectangle = zttest::rectangle(in_, at(d).width(), at(d).height());
        p.blend = zttest::blend(in_);
        p.color = colour();
        const bool nullRecord = chance(in_, 2);
        const ztg2dSurface_t h = handle(d);
        const ztStream_t s = stream();
        os << "Fill surface " << d << (h ? "" : " (null handle)") << " rect " << describe(p.dstRectangle) << " blend "
           << p.blend << (nullRecord ? " null record" : "");
        begin(os);
        ztg2dSurfFillParamDesc* r = nullRecord ? nullptr : &p;
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceFill), async, h, r, s);
        settle();
        check(os.str(), status, kLibrary, d, {}, before);
    }

    // The blit forms: Blit, FilterBlit, BlitROI, FilterBlitROI.
    void blit(int form, std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface(), s = pickSurface();
        const ztg2dSurface_t dh = handle(d), sh = sourceHandle(d, s);
        const int32_t dw = at(d).width(), dhh = at(d).height(), sw = at(s).width(), shh = at(s).height();
        const bool nullRecord = chance(in_, 2);
        const ztStream_t st = stream();
        os << "surface " << d << (dh ? "" : " (null handle)") << " <- surface " << s << (sh ? "" : " (null handle)")
           << (nullRecord ? " null record " : " ");
        ztError_t status;
        if (form == 1 || form == 3) {
            ztg2dSurfBlitParamDesc p{};
            ztg2dSurfBlitParamROI q{};
            if (form == 1) {
                p.dstRectangle = zttest::rectangle(in_, dw, dhh);
                p.srcRectangle = zttest::rectangle(in_, sw, shh);
                os << "Blit dst " << describe(p.dstRectangle) << " src " << describe(p.srcRectangle);
            } else {
                q.dstRectangle = zttest::roi(in_, dw, dhh);
                q.srcRectangle = zttest::roi(in_, sw, shh);
                os << "BlitROI dst " << describe(q.dstRectangle) << " src " << describe(q.srcRectangle);
            }
            p.blend = q.blend = zttest::blend(in_);
            p.rotation = q.rotation = zttest::rotation(in_);
            p.colorstd = q.colorstd = zttest::colorStd(in_);
            os << " blend " << p.blend << " rotation " << p.rotation << " colorstd " << p.colorstd;
            begin(os);
            status = form == 1 ? callForm(ZT_FORMS(ztSurfaceBlit), async, dh, sh, nullRecord ? nullptr : &p, st)
                               : callForm(ZT_FORMS(ztSurfaceBlitROI), async, dh, sh, nullRecord ? nullptr : &q, st);
        } else {
            ztg2dSurfFilterBlitParamDesc p{};
            ztg2dSurfFilterBlitParamROI q{};
            if (form == 2) {
                p = filterRecord<ztg2dSurfFilterBlitParamDesc>(d, s);
                os << "FilterBlit " << describe(p);
            } else {
                q = filterRecord<ztg2dSurfFilterBlitParamROI>(d, s);
                os << "FilterBlitROI " << describe(q);
            }
            begin(os);
            status = form == 2 ? callForm(ZT_FORMS(ztSurfaceFilterBlit), async, dh, sh, nullRecord ? nullptr : &p, st)
                               : callForm(ZT_FORMS(ztSurfaceFilterBlitROI), async, dh, sh,
                                          nullRecord ? nullptr : &q, st);
        }
        settle();
        check(os.str(), status, kLibrary, d, {s}, before);
    }

    // A rectangle with the corners' differences of r, inside a w x h surface
    // where it fits.
    ztg2dRectangle sameExtent(const ztg2dRectangle& r, int32_t w, int32_t h) {
        const uint32_t rw = static_cast<uint32_t>(r.rightDown.x) - static_cast<uint32_t>(r.leftTop.x);
        const uint32_t rh = static_cast<uint32_t>(r.rightDown.y) - static_cast<uint32_t>(r.leftTop.y);
        const auto origin = [&](uint32_t extent, int32_t side) {
            return extent < static_cast<uint32_t>(side) ? uniform(in_, 0, side - 1 - static_cast<int32_t>(extent))
                                                        : 0;
        };
        const int32_t x = origin(rw, w), y = origin(rh, h);
        return ztg2dRectangle{{x, y},
                              {static_cast<int32_t>(static_cast<uint32_t>(x) + rw),
                               static_cast<int32_t>(static_cast<uint32_t>(y) + rh)}};
    }

    // A rectangle of either kind (corners, or origin and extent).
    template <typename Area>
    Area area(int32_t w, int32_t h) {
        if constexpr (std::is_same_v<Area, ztg2dRect>)
            return zttest::roi(in_, w, h);
        else
            return zttest::rectangle(in_, w, h);
    }

    // A filter-blit record of either kind for destination d and source s
    // (-1: no surface).
    template <typename Record>
    Record filterRecord(int d, int s) {
        using Area = decltype(Record::dstRectangle);
        Record p{};
        const int32_t dw = d >= 0 ? at(d).width() : 8, dh = d >= 0 ? at(d).height() : 8;
        const int32_t sw = s >= 0 ? at(s).width() : 8, sh = s >= 0 ? at(s).height() : 8;
        p.dstRectangle = area<Area>(dw, dh);
        p.dstSubRectangle = chance(in_, 50) ? p.dstRectangle : area<Area>(dw, dh);
        p.srcRectangle = area<Area>(sw, sh);
        p.blend = zttest::blend(in_);
        p.rotation = zttest::rotation(in_);
        p.filterType = zttest::filter(in_);
        p.colorstd = zttest::colorStd(in_);
        return p;
    }
    template <typename Record>
    static std::string describe(const Record& p, decltype(p.filterType)* = nullptr) {
        std::ostringstream os;
        os << "dst " << zttest::describe(p.dstRectangle) << " sub " << zttest::describe(p.dstSubRectangle) << " src "
           << zttest::describe(p.srcRectangle) << " blend " << p.blend << " rotation " << p.rotation << " filter "
           << p.filterType << " colorstd " << p.colorstd;
        return os.str();
    }
    static std::string describe(const ztg2dRectangle& r) { return zttest::describe(r); }
    static std::string describe(const ztg2dRect& r) { return zttest::describe(r); }

    void multiSource(std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface();
        auto rec = std::make_unique<ztg2dSurfMultiSourceBlitParamDesc>();
        std::memset(rec.get(), 0, sizeof(*rec));
        const int entries = uniform(in_, 1, 4);
        rec->blitMask = chance(in_, 85) ? static_cast<uint32_t>(uniform(in_, 0, (1 << entries) - 1)) : in_();
        const bool nullRecord = chance(in_, 2);
        os << "MultiSourceBlit into surface " << d << " mask " << rec->blitMask << (nullRecord ? " null record" : "");
        std::vector<int> sources;
        for (int e = 0; e < 32; ++e) {
            if ((rec->blitMask & (1u << e)) == 0) continue;
            const int s = chance(in_, 5) ? -1 : pickSurface();
            ztg2dMultiSourceParamDesc& entry = rec->multiSourceArgs[e];
            entry.source = s < 0 || (concurrent_ && s == d) ? nullptr : at(s).handle();
            entry.filterArgs = filterRecord<ztg2dSurfFilterBlitParamDesc>(d, s);
            if (s >= 0) sources.push_back(s);
            os << "\n   entry " << e << " source " << s << " " << describe(entry.filterArgs);
        }
        const ztg2dSurface_t dh = handle(d);
        const ztStream_t st = stream();
        begin(os);
        ztg2dSurfMultiSourceBlitParamDesc* r = nullRecord ? nullptr : rec.get();
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceMultiSourceBlit), async, dh, r, st);
        settle();
        check(os.str(), status, kLibrary, d, sources, before, true);
    }

    void normalize(std::ostringstream& os, bool async, const Snap& before) {
        std::vector<int> floatSurfaces;
        for (size_t i = 0; i < pool_.size(); ++i)
            if (pool_[i].floats) floatSurfaces.push_back(static_cast<int>(i));
        if (floatSurfaces.empty()) return;
        const int d = floatSurfaces[static_cast<size_t>(uniform(in_, 0, static_cast<int>(floatSurfaces.size()) - 1))];
        int s = pickSurface();
        // It reads no copy of a source it writes, so the order of the work
        // items would decide the result: schedule-independent cases take
        // another surface, or none.
        const int pool = static_cast<int>(pool_.size());
        if (scheduleIndependent_ && s == d && pool > 1) s = (d + uniform(in_, 1, pool - 1)) % pool;
        ztg2dSurfFilterBlitParamDesc p = filterRecord<ztg2dSurfFilterBlitParamDesc>(d, s);
        if (chance(in_, 60)) p.blend = ztg2dBlendNone;
        float mean[4], stdev[4];
        for (int k = 0; k < 4; ++k) {
            mean[k] = static_cast<float>(uniform(in_, -100, 100)) / 100.0f;
            stdev[k] = chance(in_, 5) ? 0.0f : static_cast<float>(uniform(in_, 1, 100)) / 100.0f;
        }
        const bool nullMean = chance(in_, 2), nullStd = chance(in_, 2), nullRecord = chance(in_, 2);
        const ztg2dSurface_t dh = handle(d), anySource = sourceHandle(d, s);
        const ztg2dSurface_t sh = scheduleIndependent_ && s == d ? nullptr : anySource;
        const ztStream_t st = stream();
        os << "FilterBlitNormalize surface " << d << (dh ? "" : " (null handle)") << " <- surface " << s
           << (sh ? "" : " (null handle)") << " " << describe(p) << (nullMean ? " null mean" : "")
           << (nullStd ? " null std" : "") << (nullRecord ? " null record" : "");
        begin(os);
        ztg2dSurfFilterBlitParamDesc* r = nullRecord ? nullptr : &p;
        float* m = nullMean ? nullptr : mean;
        float* sd = nullStd ? nullptr : stdev;
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceFilterBlitNormalize), async, dh, sh, r, m, sd, st);
        settle();
        check(os.str(), status, kLibrary, d, {s}, before);
    }

    // Overlay, perf blit, rotation and transposition.
    void twoSurface(int op, std::ostringstream& os, bool async, const Snap& before) {
        // The perf blit reads I420 sources only.
        const int d = pickSurface(), s = pickSource(d, op == 8 ? ztg2dFormatI420 : -1);
        const ztg2dSurface_t dh = handle(d), sh = sourceHandle(d, s);
        const bool nullRecord = chance(in_, 2);
        const ztStream_t st = stream();
        os << "surface " << d << (dh ? "" : " (null handle)") << " <- surface " << s << (sh ? "" : " (null handle)")
           << " ";
        ztError_t status;
        if (op == 7) {
            ztg2dSurfOverlayParamDesc p{};
            p.dstRectangle = zttest::rectangle(in_, at(d).width(), at(d).height());
            p.srcRectangle = zttest::rectangle(in_, at(s).width(), at(s).height());
            // Related: often a source rectangle as large as the destination's
            // (overlay does not scale: other sizes write nothing).
            if (related_ && chance(in_, 60))
                p.srcRectangle = sameExtent(p.dstRectangle, at(s).width(), at(s).height());
            p.blend = zttest::blend(in_);
            os << "Overlay dst " << describe(p.dstRectangle) << " src " << describe(p.srcRectangle) << " blend "
               << p.blend << (nullRecord ? " null record" : "");
            begin(os);
            status = callForm(ZT_FORMS(ztSurfaceOverlay), async, dh, sh, nullRecord ? nullptr : &p, st);
        } else if (op == 8) {
            ztg2dSurfFilterBlitParamDesc p = filterRecord<ztg2dSurfFilterBlitParamDesc>(d, s);
            os << "FilterBlitPerf " << describe(p) << (nullRecord ? " null record" : "");
            begin(os);
            status = callForm(ZT_FORMS(ztSurfaceFilterBlitPerf), async, dh, sh, nullRecord ? nullptr : &p, st);
        } else if (op == 9) {
            const ztg2dRotation rot = zttest::rotation(in_);
            os << "Rotate " << rot;
            begin(os);
            status = callForm(ZT_FORMS(ztSurfaceRotate), async, dh, sh, rot, st);
        } else {
            os << "Transpose";
            begin(os);
            status = callForm(ZT_FORMS(ztSurfaceTranspose), async, dh, sh, st);
        }
        settle();
        check(os.str(), status, kLibrary, d, {s}, before);
    }

    uint32_t thickness() {
        return chance(in_, 90) ? static_cast<uint32_t>(uniform(in_, 0, 6))
                               : static_cast<uint32_t>(pick(in_, {64, 1000, 65536, INT_MAX, -1}));
    }

    void line(std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface();
        const int32_t w = at(d).width(), h = at(d).height();
        ztg2dSurfLineParamDesc p{};
        p.clipRectangle = zttest::rectangle(in_, w, h);
        p.start = {zttest::coordinate(in_, w), zttest::coordinate(in_, h)};
        p.end = {zttest::coordinate(in_, w), zttest::coordinate(in_, h)};
        p.blend = zttest::blend(in_);
        p.color = colour();
        p.lineThickness = thickness();
        const bool nullRecord = chance(in_, 2);
        const ztg2dSurface_t dh = handle(d);
        const ztStream_t st = stream();
        os << "DrawLine surface " << d << (dh ? "" : " (null handle)") << " clip " << describe(p.clipRectangle)
           << " from (" << p.start.x << "," << p.start.y << ") to (" << p.end.x << "," << p.end.y << ") blend "
           << p.blend << " thickness " << p.lineThickness << (nullRecord ? " null record" : "");
        begin(os);
        ztg2dSurfLineParamDesc* r = nullRecord ? nullptr : &p;
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceDrawLine), async, dh, r, st);
        settle();
        check(os.str(), status, kLibrary, d, {}, before);
    }

    void box(std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface();
        const int32_t w = at(d).width(), h = at(d).height();
        ztg2dSurfBoxParamDesc p{};
        p.clipRectangle = zttest::rectangle(in_, w, h);
        p.blend = zttest::blend(in_);
        p.color = colour();
        p.lineThickness = thickness();
        std::vector<ztg2dRectangle> boxes(static_cast<size_t>(uniform(in_, 0, 4)));
        for (auto& b : boxes) b = zttest::rectangle(in_, w, h);
        p.boxNum = static_cast<uint32_t>(boxes.size());
        // A null box list with boxes to draw: the copy fails, nothing is drawn.
        p.pBoxRectangle = chance(in_, 5) ? nullptr : boxes.data();
        const bool nullRecord = chance(in_, 2);
        const ztg2dSurface_t dh = handle(d);
        const ztStream_t st = stream();
        os << "DrawBox surface " << d << (dh ? "" : " (null handle)") << " clip " << describe(p.clipRectangle)
           << " blend " << p.blend << " thickness " << p.lineThickness << " boxes " << p.boxNum
           << (p.pBoxRectangle ? "" : " (null list)") << (nullRecord ? " null record" : "");
        for (const auto& b : boxes) os << " " << describe(b);
        begin(os);
        ztg2dSurfBoxParamDesc* r = nullRecord ? nullptr : &p;
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceDrawBox), async, dh, r, st);
        settle();
        const bool nothingToDraw = p.pBoxRectangle == nullptr && p.boxNum > 0;
        check(os.str(), status, kLibrary, d, {}, before);
        if (!concurrent_ && nothingToDraw && !nullRecord && at(d).snapshot() != before[static_cast<size_t>(d)])
            finding(os.str() + ": drawn from a box list that was never copied");
    }

    void plain(std::ostringstream& os) {
        const zttest::PlainArgs a = zttest::randomPlainArgs(in_);
        // Valid calls over large buffers are not made: they describe images
        // larger than a case allocates.
        if (a.valid && (a.srcBytes > (1 << 18) || a.dstBytes > (1 << 18))) return;
        const bool nullSrc = chance(in_, 3), nullDst = chance(in_, 3);
        const ztStream_t st = stream();
        os << a.form->name << " " << a.size.width << "x" << a.size.height << " srcStep " << a.srcStep << " dstStep "
           << a.dstStep << " selector " << a.selector << (nullSrc ? " null src" : "") << (nullDst ? " null dst" : "");
        GuardedAllocation& src = keep(static_cast<size_t>(a.valid ? a.srcBytes : 64));
        GuardedAllocation& dst = keep(static_cast<size_t>(a.valid ? a.dstBytes : 64));
        begin(os);
        const auto srcBefore = src.contents(), dstBefore = dst.contents();
        const ztError_t status = note(a.form->name, a.form->call(nullSrc ? nullptr : src.data(), a.srcStep,
                                                                 nullDst ? nullptr : dst.data(), a.dstStep, a.size,
                                                                 a.selector, st));
        settle();
        const bool refused = nullSrc || nullDst || !a.valid || !a.wholeSteps;
        if (status != (refused ? ztErrorInvalidParameter : ztSuccess) && !runtimeFailure(status))
            finding(os.str() + ": status " + std::to_string(status));
        if (!concurrent_) checkBuffers(os.str(), src, dst, srcBefore, dstBefore, refused);
    }

    void tiled(std::ostringstream& os, bool async) {
        const zttest::TiledArgs a = zttest::randomTiledArgs(in_);
        if (!a.valid && !a.refused) return;
        const bool nullSrc = chance(in_, 3), nullDst = chance(in_, 3);
        const ztStream_t st = stream();
        os << "ConvertFromTiled " << a.width << "x" << a.height << " srcPadding " << a.padW << "x" << a.padH
           << " srcFormat " << a.srcFormat << " dstPadding " << a.dstPad << " dstFormat " << a.dstFormat << " src "
           << a.srcBytes << " bytes, dst " << a.dstBytes << " bytes" << (nullSrc ? " null src" : "")
           << (nullDst ? " null dst" : "");
        GuardedAllocation& src = keep(a.srcBytes);
        GuardedAllocation& dst = keep(a.dstBytes);
        begin(os);
        const auto srcBefore = src.contents(), dstBefore = dst.contents();
        const ztError_t status =
            callForm(ZT_FORMS(ztSurfaceConvertFromTiled), async, nullSrc ? nullptr : src.data(), a.padW, a.padH,
                     static_cast<ztg2dFormatTiled>(a.srcFormat), nullDst ? nullptr : dst.data(), a.dstPad,
                     static_cast<ztg2dFormat>(a.dstFormat), a.width, a.height, st);
        settle();
        const bool refused = a.refused || nullSrc || nullDst;
        if (status != (refused ? ztErrorInvalidValue : ztSuccess) && !runtimeFailure(status))
            finding(os.str() + ": status " + std::to_string(status));
        if (!concurrent_) checkBuffers(os.str(), src, dst, srcBefore, dstBefore, refused);
    }

    void globalAlpha(std::ostringstream& os) {
        ztg2dSurfSetAlphaParamDesc a{};
        a.dstMode = static_cast<uint32_t>(chance(in_, 80) ? uniform(in_, 0, 2) : pick(in_, {3, -1}));
        a.srcMode = static_cast<uint32_t>(chance(in_, 80) ? uniform(in_, 0, 2) : pick(in_, {3, -1}));
        a.dstValue = static_cast<uint32_t>(chance(in_, 80) ? uniform(in_, 0, 255) : pick(in_, {256, -1}));
        a.srcValue = static_cast<uint32_t>(chance(in_, 80) ? uniform(in_, 0, 255) : pick(in_, {256, -1}));
        const bool nullRecord = chance(in_, 3);
        os << "SetGlobalAlpha dst " << a.dstMode << "/" << a.dstValue << " src " << a.srcMode << "/" << a.srcValue
           << (nullRecord ? " null record" : "");
        begin(os);
        // The global alpha is one device-wide value: concurrent cases leave it.
        if (concurrent_) return;
        const ztError_t status =
            note("ztSurfaceSetGlobalAlpha", ztSurfaceSetGlobalAlpha(nullRecord ? nullptr : &a, stream()));
        if (!zttest::oneOf(status, kLibrary)) finding(os.str() + ": status " + std::to_string(status));
    }

    void queries(std::ostringstream& os) {
        const auto side = [&]() -> uint32_t {
            return chance(in_, 70) ? static_cast<uint32_t>(uniform(in_, 0, 4096))
                                   : static_cast<uint32_t>(zttest::hostile(in_));
        };
        const uint32_t w = side(), h = side();
        const int format = chance(in_, 94) ? uniform(in_, 0, 51) : pick(in_, {-1, 52, INT_MIN, INT_MAX});
        const int tiling = pick(in_, {0, 1, 2, 3, -1});
        const int nulls = uniform(in_, 0, 7);
        const int s = pickSurface();
        const ztg2dSurface_t sh = handle(s);
        os << "queries " << w << "x" << h << " format " << format << " tiling " << tiling << " nulls " << nulls
           << " GetAttr surface " << s << (sh ? "" : " (null handle)");
        begin(os);
        uint32_t size = 0, aligned = 0, aw = 0, ah = 0, as = 0;
        const ztError_t s1 = ztSurfaceCalculateBufferSize(w, h, static_cast<ztg2dFormat>(format),
                                                          static_cast<ztg2dTiling>(tiling), (nulls & 1) ? nullptr : &size,
                                                          (nulls & 2) ? nullptr : &aligned);
        note("ztSurfaceCalculateBufferSize", s1, bytesOf(size, aligned));
        const ztError_t s2 = ztSurfaceGetAlign(static_cast<ztg2dFormat>(format), static_cast<ztg2dTiling>(tiling),
                                               (nulls & 1) ? nullptr : &aw, (nulls & 2) ? nullptr : &ah,
                                               (nulls & 4) ? nullptr : &as);
        note("ztSurfaceGetAlign", s2, bytesOf(aw, ah, as));
        ztg2dSurfResourceDesc attr{};
        const ztError_t s3 = ztSurfaceGetAttr(sh, (nulls & 4) ? nullptr : &attr);
        // The record without its addresses, which differ from run to run.
        const bool multiPlane = attr.resType == ztResTypeMultiPlane;
        std::vector<uint8_t> record = bytesOf(attr.resType, attr.width, attr.height, attr.format, attr.tiling);
        for (int p = 0; p < (multiPlane ? 4 : 1); ++p) {
            record.push_back(multiPlane ? attr.planeBuffer[p] == nullptr : attr.buffer == nullptr);
            const std::vector<uint8_t> v =
                multiPlane ? bytesOf(attr.planeStride[p]) : bytesOf(attr.size, attr.forceStepValue);
            record.insert(record.end(), v.begin(), v.end());
        }
        note("ztSurfaceGetAttr", s3, record);
        for (ztError_t st : {s1, s2, s3})
            if (!zttest::oneOf(st, kLibrary)) finding(os.str() + ": status " + std::to_string(st));
        if (s1 == ztSuccess && (nulls & 3) == 0 && aligned < size) finding(os.str() + ": aligned size below size");
    }

    void text(std::ostringstream& os, bool async, const Snap& before) {
        const int d = pickSurface();
        const ztg2dSurface_t dh = handle(d);
        char font[] = "font";
        wchar_t words[] = L"ztpix";
        const ztg2dPoint start{zttest::coordinate(in_, at(d).width()), zttest::coordinate(in_, at(d).height())};
        const uint32_t size = static_cast<uint32_t>(uniform(in_, 0, 64));
        os << "DrawText surface " << d << (dh ? "" : " (null handle)");
        begin(os);
        const ztg2dColor c = colour();
        const ztStream_t st = stream();
        const ztError_t status = callForm(ZT_FORMS(ztSurfaceDrawText), async, dh, font, start, words, c, size, st);
        settle();
        check(os.str(), status, kLibrary, d, {}, before);
    }

    // Destroys a surface of the pool and makes another in its place.
    void replace(std::ostringstream& os) {
        const int d = pickSurface();
        os << "replace surface " << d;
        begin(os);
        // Its planes are released with it: the work queued on them first.
        (void)ztStreamSynchronize(ownStream_);
        if (chance(in_, 10) && ztSurfaceDestroy(nullptr) != ztSuccess) finding("destroying a null handle failed");
        pool_[static_cast<size_t>(d)] = Entry{};
        pool_[static_cast<size_t>(d)] = makeSurface(d);
    }

    // A plain buffer that lives until the case ends (work on it may still be
    // queued when the call returns).
    GuardedAllocation& keep(size_t bytes) {
        kept_.push_back(std::make_unique<GuardedAllocation>(bytes, in_));
        return *kept_.back();
    }

    // After a plain-buffer call: guards intact, the source unwritten, and a
    // refused call's destination unwritten.
    void checkBuffers(const std::string& what, const GuardedAllocation& src, const GuardedAllocation& dst,
                      const std::vector<uint8_t>& srcBefore, const std::vector<uint8_t>& dstBefore, bool refused) {
        if (!src.guardsIntact()) finding(what + ": source guard written, " + src.guardHit());
        if (!dst.guardsIntact()) finding(what + ": destination guard written, " + dst.guardHit());
        if (src.contents() != srcBefore) finding(what + ": source written");
        if (refused && dst.contents() != dstBefore) finding(what + ": refused call wrote");
    }

    // The case's memory as the observer sees it: every plane of the pool's
    // surfaces, then every kept buffer, each with its guards.
    class CaseMemory : public Memory {
    public:
        explicit CaseMemory(const Case& c) : c_(c) {}
        void visit(const std::function<void(const uint8_t*, size_t)>& f) const override {
            for (const Entry& e : c_.pool_)
                for (const auto& r : e.surface->regions()) r->visitAll(f);
            for (const auto& r : c_.kept_) r->visitAll(f);
        }

    private:
        const Case& c_;
    };

    struct Noted {
        std::string function;
        ztError_t status;
        std::vector<uint8_t> outputs;
    };

    Input& in_;
    ztStream_t ownStream_;
    bool concurrent_;
    int maxSide_;
    bool related_;
    unsigned faultKinds_;
    bool scheduleIndependent_;
    CallObserver* observer_;
    CaseMemory memory_;
    bool faultArmed_ = false;
    // g_linesLogged when the call in progress began (or the last one ended).
    unsigned long linesBefore_ = 0;
    std::vector<Entry> pool_;
    std::vector<std::unique_ptr<GuardedAllocation>> kept_;
    std::vector<Noted> noted_;
};

}  // namespace

std::vector<std::vector<uint8_t>> runCase(const uint8_t* data, size_t size, const Options& options) {
    g_trace.clear();
    Input in(data, size);
    Case c(in, options);
    auto contents = c.run();
    // ZT_FUZZ_TRACE: print the calls of every input (to see what an input does).
    static const bool trace = std::getenv("ZT_FUZZ_TRACE") != nullptr;
    if (trace) std::fprintf(stderr, "%s", g_trace.c_str());
    return contents;
}

void runOne(const uint8_t* data, size_t size) { runOne(data, size, Options{}); }

void runOne(const uint8_t* data, size_t size, Options options) {
    static Setup setup;
    options.stream = setup.stream;
    (void)runCase(data, size, options);
}

}  // namespace ztfuzz
