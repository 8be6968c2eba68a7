// Decodes a byte string into a short sequence of calls of the exported
// functions over guarded surfaces and buffers, runs them, and checks after
// each call that nothing outside the caller's memory was touched. Shared by
// the fuzz target, the regression runner and the output digest tool; it
// needs no fuzzing engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ztruntime.h"

namespace ztfuzz {

// The memory of a case: every plane of every surface, then every buffer,
// each with the guard bytes around it, in a fixed order.
class Memory {
public:
    virtual void visit(const std::function<void(const uint8_t* bytes, size_t size)>& f) const = 0;

protected:
    ~Memory() = default;
};

// Sees every call of an exported function a case makes (not when cases run
// concurrently). Surface creation and destruction are not calls here.
class CallObserver {
public:
    virtual ~CallObserver() = default;
    // Before a call, with the memory it may write already made.
    virtual void calling(const Memory& memory) = 0;
    // After the call and a device-wide wait: the function's name, its status,
    // what it wrote outside the case's memory (the values of the queries)
    // and the case's memory.
    virtual void called(const std::string& function, ztError_t status, const std::vector<uint8_t>& outputs,
                        const Memory& memory) = 0;
};

// Runs one input. A finding prints the calls made so far and aborts.
void runOne(const uint8_t* data, size_t size);

struct Options {
    ztStream_t stream = nullptr;  // the case's own stream
    // Several cases run at once on their own streams: every call goes to
    // `stream`, Async work is only queued (no device-wide wait after each
    // call, so no per-call checks of the images), the global alpha is left
    // alone. Statuses are still checked, and the guards at the end.
    bool concurrent = false;
    // Largest width and height of most surfaces (a few are up to 300).
    int maxSide = 40;
    // Arguments that relate more often: surfaces of another surface's format
    // and size, formats with kernels of their own, overlay rectangles of equal
    // size; more calls that succeed and write. (Off, inputs decode as ever.)
    bool related = false;
    // The kinds of runtime failure the decoder may make happen inside a call:
    // bit k for ztTestFault k.
    unsigned faultKinds = ~0u;
    // No call whose bytes depend on the order in which its work items run:
    // no normalising blit from the surface it writes (the other operations
    // read a copy of such a source, or refuse it).
    bool scheduleIndependent = false;
    // Sees every call (only when cases do not run concurrently).
    CallObserver* observer = nullptr;
};

// Runs one input as runOne does, with `options` (their stream replaced by
// the process's own).
void runOne(const uint8_t* data, size_t size, Options options);

// Runs one input with the given options and returns the final contents of
// every surface plane and buffer the case made, in a fixed order.
std::vector<std::vector<uint8_t>> runCase(const uint8_t* data, size_t size, const Options& options);

}  // namespace ztfuzz
