// Second unit of the file-local kernel pair (see local_kernels.h).
#include "local_kernels.h"

#define ZT_LOCAL_UNIT_VALUE 200
#define ZT_LOCAL_UNIT_FUNCTION localKernelsB
#include "local_kernels_unit.inc"
