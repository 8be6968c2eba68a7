// Builds the compile-time comparison of the two format tables into the
// library, so that a row changed in one table and not the other fails the
// build.
#include "common/zt_z2i_format_check.h"
