// The library's logger, registered with the logging interface when the
// shared object is loaded and released at unload.
#include "host/zt_z2i_log.h"

#include <string>

__attribute__((visibility("default"))) std::shared_ptr<ztlog::api::ztlogger> g_ztpixLogger =
    ztlog::api::registerLogger(std::string("Z2I"), true);
