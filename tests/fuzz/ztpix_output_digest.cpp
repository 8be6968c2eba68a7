// Digests of what the exported functions do: runs a seeded set of
// pseudo-random inputs through the fuzz decoder and hashes, for every call
// it makes, the function's status, the values it wrote outside the case's
// memory (the queries) and every byte of every plane and buffer of the case
// afterwards, guard bytes included. Prints one line per exported function
// (calls, how many succeeded, how many changed some byte, the calls per
// status, the digest of its calls in order) and a total over every call in
// order.
//
// The output depends only on the sources and the arguments: not on
// ZT_SCHEDULE, ZT_NUM_THREADS or the build type. Two builds whose digests
// match made the same calls with the same statuses and left the same bytes.
// For that the decoder leaves out what the library does not determine: a
// normalising blit from the surface it writes (its work items read what
// others write), and a failing copy inside a call (the blits that copy a
// source they write read the copy even when it failed).
//
//   ztpix_output_digest [--inputs N] [--seed S] [--per-input] [--per-call] [--only K]
//
// (default: 50000 inputs from seed 1).
//
// --per-input adds a digest line per input, so that two outputs that differ
// show the first input that differs; --only K runs input K alone (with
// ZT_FUZZ_TRACE=1 the decoder prints its calls). --per-call adds a line per
// call (input, call number, function, status, digest of the call): where two
// outputs differ, the first differing call of an input names the function
// and the status that changed.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_decoder.h"
#include "ztruntime_test.h"

namespace {

// 64-bit hash over 8-byte words: each step is invertible, so two inputs of
// the same length that differ in one word never give the same value.
class Hash {
public:
    void word(uint64_t w) {
        h_ ^= w;
        h_ *= 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    void bytes(const uint8_t* p, size_t n) {
        word(n);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            word(w);
        }
        uint64_t tail = 0;
        if (i < n) std::memcpy(&tail, p + i, n - i);
        word(tail);
    }
    void text(const std::string& s) { bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0x6A09E667F3BCC908ull;
};

uint64_t memoryHash(const ztfuzz::Memory& memory) {
    Hash h;
    memory.visit([&](const uint8_t* p, size_t n) { h.bytes(p, n); });
    return h.value();
}

struct Function {
    uint64_t calls = 0, succeeded = 0, changed = 0;
    std::map<int, uint64_t> statuses;
    Hash digest;
};

class Digests : public ztfuzz::CallObserver {
public:
    void calling(const ztfuzz::Memory& memory) override { before_ = memoryHash(memory); }
    void called(const std::string& function, ztError_t status, const std::vector<uint8_t>& outputs,
                const ztfuzz::Memory& memory) override {
        const uint64_t after = memoryHash(memory);
        Hash call;
        call.text(function);
        call.word(static_cast<uint32_t>(status));
        call.bytes(outputs.data(), outputs.size());
        call.word(after);
        Function& f = functions_[function];
        ++f.calls;
        f.succeeded += status == ztSuccess ? 1 : 0;
        f.changed += after != before_ ? 1 : 0;
        ++f.statuses[static_cast<int>(status)];
        f.digest.word(call.value());
        total_.word(call.value());
        input_.word(call.value());
        if (perCall_)
            std::printf("call %" PRIu64 " %" PRIu64 " %s %d %016" PRIx64 "\n", inputIndex_, inputCalls_,
                        function.c_str(), static_cast<int>(status), call.value());
        ++inputCalls_;
        ++calls_;
    }

    void startInput(uint64_t k) {
        input_ = Hash();
        inputIndex_ = k;
        inputCalls_ = 0;
    }
    void printCalls() { perCall_ = true; }
    uint64_t inputDigest() const { return input_.value(); }

    void print() const {
        std::printf("%-34s %8s %8s %8s  %-16s  %s\n", "function", "calls", "success", "changed", "digest",
                    "calls by status");
        for (const auto& [name, f] : functions_) {
            std::string statuses;
            for (const auto& [s, n] : f.statuses) statuses += " " + std::to_string(s) + ":" + std::to_string(n);
            std::printf("%-34s %8" PRIu64 " %8" PRIu64 " %8" PRIu64 "  %016" PRIx64 " %s\n", name.c_str(), f.calls,
                        f.succeeded, f.changed, f.digest.value(), statuses.c_str());
        }
        std::printf("%-34s %8" PRIu64 " %8s %8s  %016" PRIx64 "\n", "total", calls_, "", "", total_.value());
    }

private:
    std::map<std::string, Function> functions_;
    Hash total_, input_;
    uint64_t calls_ = 0, before_ = 0;
    uint64_t inputIndex_ = 0, inputCalls_ = 0;
    bool perCall_ = false;
};

uint64_t splitmix(uint64_t& s) {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Input k of the set made from `seed`: 32 to 1024 bytes, enough choices for
// the decoder's longest cases.
std::vector<uint8_t> input(uint64_t seed, uint64_t k) {
    uint64_t s = seed * 0x2545F4914F6CDD1Dull + k;
    std::vector<uint8_t> bytes(32 + splitmix(s) % 993);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(splitmix(s) >> 56);
    return bytes;
}

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: ztpix_output_digest [--inputs N] [--seed S] [--per-input] [--per-call] [--only K]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t inputs = 50000, seed = 1, only = UINT64_MAX;
    bool perInput = false, perCall = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto number = [&]() -> uint64_t {
            if (i + 1 >= argc) usage();
            char* end = nullptr;
            const uint64_t v = std::strtoull(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0') usage();
            return v;
        };
        if (a == "--inputs") inputs = number();
        else if (a == "--seed") seed = number();
        else if (a == "--only") only = number();
        else if (a == "--per-input") perInput = true;
        else if (a == "--per-call") perCall = true;
        else usage();
    }
    std::printf("ztpix output digest: %" PRIu64 " inputs from seed %" PRIu64 "\n", inputs, seed);
    Digests digests;
    if (perCall) digests.printCalls();
    for (uint64_t k = 0; k < inputs; ++k) {
        if (only != UINT64_MAX && k != only) continue;
        const std::vector<uint8_t> bytes = input(seed, k);
        digests.startInput(k);
        ztfuzz::Options options;
        options.observer = &digests;
        // Every other input with related arguments: more calls that succeed
        // and write (rotations, overlays and perf blits above all).
        options.related = k % 2 == 1;
        options.faultKinds = ~(1u << ztTestFaultMemcpy);
        options.scheduleIndependent = true;
        ztfuzz::runOne(bytes.data(), bytes.size(), options);
        if (perInput) std::printf("input %" PRIu64 " %016" PRIx64 "\n", k, digests.inputDigest());
    }
    digests.print();
    return 0;
}
