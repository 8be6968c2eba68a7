// The library's logger "Z2I" and the pattern every message follows: test
// shouldLog with the message's level, then log.
#pragma once

#include <memory>

#include "ztlog.h"

extern std::shared_ptr<ztlog::api::ztlogger> g_ztpixLogger;

#define ZT_Z2I_LOG(level, ...)                                          \
    do {                                                                \
        if (g_ztpixLogger->shouldLog(level)) {                          \
            ztlog::api::ztLog(g_ztpixLogger, level, __VA_ARGS__);       \
        }                                                               \
    } while (0)
