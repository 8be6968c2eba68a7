// The library's logger, registered with the logging interface when the
// shared object is loaded and released at unload.
#include "host/zt_z2i_log.h"

#include <string>

__attribute__((visibility("default"))) std::shared_ptr<ztlog::api::ztlogger> g_ztpixLogger =
    ztlog::api::registerLogger(std::string("Z2I"), true);

namespace ztg2d {

ztError_t logRuntimeFailure(ztError_t status, const char* what) {
    if (status != ztSuccess)
        ZT_Z2I_LOG(ztlog::ztLevel_enum::err, "%s failed: %s (%d)\n", what, ztGetErrorName(status),
                   static_cast<int>(status));
    return status;
}

}  // namespace ztg2d
