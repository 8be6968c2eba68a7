// The fuzz input is read as a stream of choices: first a pool of up to four
// surfaces (any format, also invalid ones, every resource kind, sizes up to
// a few hundred pixels, strides that may be too small, planes allocated to
// exactly the bytes the description claims), then up to eight calls, each
// picking an operation and its arguments. Past the end of the input the
// choices continue from a generator seeded by the input, so every input
// decodes to a complete, reproducible case.
//
// After each call (and a device-wide wait): the status is one the call may
// return, every guard byte is intact, no source was written, and a refused
// call left its destination as it was. AddressSanitizer reports any access
// outside the planes; the guards catch writes in builds without it.
#include "fuzz_decoder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "guarded_planes.h"
#include "zt_z2i_log.h"
#include "zt_z2i_types.h"
#include "ztlog.h"
#include "ztruntime.h"

namespace ztfuzz {

namespace {

using zttest::chance;
using zttest::describe;
using zttest::GuardedSurface;
using zttest::pick;
using zttest::Region;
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
std::string g_trace;

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "ztpix fuzz finding: %s\ncalls:\n%s\n", what.c_str(), g_trace.c_str());
    std::fflush(stderr);
    std::abort();
}

#if defined(ZT_TEST_HAS_ASAN)
void printTrace() { std::fprintf(stderr, "ztpix fuzz calls in progress:\n%s\n", g_trace.c_str()); }
#endif

// Process-wide state made once: a quiet logger and a stream of our own.
struct Setup {
    ztStream_t stream = nullptr;
    Setup() {
        if (std::getenv("ZTLOG_LEVEL") == nullptr) g_ztpixLogger->setLevel(ztlog::ztLevel_enum::off);
        if (ztStreamCreate(&stream) != ztSuccess) finding("stream creation failed");
#if defined(ZT_TEST_HAS_ASAN)
        __sanitizer_set_death_callback(printTrace);
#endif
    }
};

using Snap = std::vector<std::vector<std::vector<uint8_t>>>;

struct Entry {
    std::unique_ptr<GuardedSurface> surface;
    bool floats = false;
};

class Case {
public:
    explicit Case(Input& in) : in_(in) {}

    void run(ztStream_t ownStream) {
        ownStream_ = ownStream;
        ztg2dSurfSetAlphaParamDesc zero{};
        (void)ztSurfaceSetGlobalAlpha(&zero, nullptr);
        const int surfaces = uniform(in_, 1, 4);
        for (int i = 0; i < surfaces; ++i) pool_.push_back(makeSurface());
        const int calls = uniform(in_, 1, 8);
        for (int i = 0; i < calls && !(i > 0 && in_.exhausted()); ++i) call(i);
        (void)ztSurfaceSetGlobalAlpha(&zero, nullptr);
    }

private:
    Entry makeSurface() {
        Entry e;
        e.floats = chance(in_, 25);
        const int maxSide = chance(in_, 8) ? 300 : 40;
        e.surface = std::make_unique<GuardedSurface>(in_, e.floats, maxSide);
        g_trace += " surface " + std::to_string(pool_.size()) + (e.floats ? " (float planes) " : " ") +
                   e.surface->text() + "\n";
        if (e.surface->createStatus() != ztSuccess)
            finding("surface creation returned " + std::to_string(e.surface->createStatus()));
        return e;
    }

    int pickSurface() { return uniform(in_, 0, static_cast<int>(pool_.size()) - 1); }
    GuardedSurface& at(int i) { return *pool_[static_cast<size_t>(i)].surface; }
    // A handle, sometimes null.
    ztg2dSurface_t handle(int i) { return chance(in_, 2) ? nullptr : at(i).handle(); }
    ztStream_t stream() { return chance(in_, 50) ? ownStream_ : nullptr; }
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
        if (!zttest::oneOf(status, allowed)) finding(what + ": status " + std::to_string(status));
        for (size_t i = 0; i < pool_.size(); ++i)
            if (!pool_[i].surface->guardsIntact()) finding(what + ": guard of surface " + std::to_string(i));
        for (int s : sources) {
            if (s == dst) continue;  // the same surface as source and destination
            if (pool_[static_cast<size_t>(s)].surface->snapshot() != before[static_cast<size_t>(s)])
                finding(what + ": source " + std::to_string(s) + " written");
        }
        if (dst >= 0 && status != ztSuccess && !partial &&
            pool_[static_cast<size_t>(dst)].surface->snapshot() != before[static_cast<size_t>(dst)])
            finding(what + ": refused call wrote its destination");
    }

    void call(int index) {
        const int op = uniform(in_, 0, 19);
        const bool async = chance(in_, 40);
        std::ostringstream os;
        os << " call " << index << (async ? " async" : "") << " ";
        const auto before = snapshots();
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
    }

