// Decodes a byte string into a short sequence of calls of the exported
// functions over guarded surfaces and buffers, runs them, and checks after
// each call that nothing outside the caller's memory was touched. Shared by
// the fuzz target and the regression runner; it needs no fuzzing engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ztruntime.h"

namespace ztfuzz {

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
};

// Runs one input with the given options and returns the final contents of
// every surface plane and buffer the case made, in a fixed order.
std::vector<std::vector<uint8_t>> runCase(const uint8_t* data, size_t size, const Options& options);

}  // namespace ztfuzz
