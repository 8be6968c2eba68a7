// Test-only controls of the CPU stand-in runtime, for tests of how callers
// handle runtime failures. Not installed and not part of the runtime's
// interface (ztruntime.h); libztruntime exports the functions all the same.
#pragma once

#include <cstddef>

#include "ztruntime.h"

typedef enum ztTestFault_enum {
    ztTestFaultMalloc = 0,                // ztMalloc fails with ztErrorMemoryAllocation
    ztTestFaultMallocAsync = 1,           // ztMallocAsync fails with ztErrorMemoryAllocation
    ztTestFaultMemcpy = 2,                // ztMemcpy or ztMemcpyAsync fails with ztErrorInvalidDevicePointer
    ztTestFaultPushConfiguration = 3,     // __ztPushCallConfiguration fails with ztErrorInvalidConfiguration
    ztTestFaultLaunch = 4,                // ztLaunchKernel fails with ztErrorLaunchFailure
} ztTestFault;

extern "C" {

// The n-th call of that kind from now on fails (once), having done nothing;
// n = 0 disarms the kind. Calls the runtime refuses anyway are not counted.
void ztTestInjectFault(ztTestFault kind, unsigned n);

// Device allocations not yet released (ztMalloc and ztMallocAsync).
size_t ztTestLiveAllocations(void);

}  // extern "C"
