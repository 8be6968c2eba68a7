// libFuzzer entry point: each input is one case of the decoder.
#include <cstddef>
#include <cstdint>

#include "fuzz_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ztfuzz::runOne(data, size);
    return 0;
}
