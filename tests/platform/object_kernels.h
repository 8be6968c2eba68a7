// A kernel of a shared object of its own (object/object_kernels.cpp), which
// like the test program includes the launch machinery.
#pragma once

#include "ztruntime.h"

// Launches the object's kernel, which stores value to *out; gives the status
// of the launch.
ztError_t objectKernelStore(int* out, int value);
