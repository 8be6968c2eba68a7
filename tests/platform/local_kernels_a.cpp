// First unit of the file-local kernel pair (see local_kernels.h).
#include "local_kernels.h"

#define ZT_LOCAL_UNIT_VALUE 100
#define ZT_LOCAL_UNIT_FUNCTION localKernelsA
#include "local_kernels_unit.inc"
