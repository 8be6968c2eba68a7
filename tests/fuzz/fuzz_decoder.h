// Decodes a byte string into a short sequence of calls of the exported
// functions over guarded surfaces and buffers, runs them, and checks after
// each call that nothing outside the caller's memory was touched. Shared by
// the fuzz target and the regression runner; it needs no fuzzing engine.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ztfuzz {

// Runs one input. A finding prints the calls made so far and aborts.
void runOne(const uint8_t* data, size_t size);

}  // namespace ztfuzz
