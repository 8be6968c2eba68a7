// The library's logger "Z2I" and the pattern every message follows: test
// shouldLog with the message's level, then log.
//
// Every call that returns a status other than ztSuccess has logged one line
// saying what failed or was refused and why: a refusal at warn where it is
// decided, a layout failure at err, and a failure of the runtime (an
// allocation, a copy, a launch) at err where the runtime returns it
// (logRuntimeFailure).
#pragma once

#include <memory>

#include "ztlog.h"
#include "ztruntime.h"

extern std::shared_ptr<ztlog::api::ztlogger> g_ztpixLogger;

#define ZT_Z2I_LOG(level, ...)                                          \
    do {                                                                \
        if (g_ztpixLogger->shouldLog(level)) {                          \
            ztlog::api::ztLog(g_ztpixLogger, level, __VA_ARGS__);       \
        }                                                               \
    } while (0)

namespace ztg2d {

// Logs "<what> failed: <status name> (<status>)" at err when the runtime's
// `status` is not ztSuccess; returns it unchanged.
ztError_t logRuntimeFailure(ztError_t status, const char* what);

}  // namespace ztg2d
