// CPU stand-in for the platform's logging interface.
//
// Loggers are registered by name. A message is formatted printf-style and
// goes to standard error as "[name] [level] text", or to the sink installed
// with setSink. The threshold starts at warn, can be set per logger or for all
// loggers, and is read at first use from the environment variable
// ZTLOG_LEVEL (a level name such as "info", or its number).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ztlog {

enum class ztLevel_enum : int {
    verbose = 0,
    debug = 1,
    info = 2,
    warn = 3,
    err = 4,
    critical = 5,
    off = 6,
    n_levels = 7,
};

const char* levelName(ztLevel_enum level);

inline namespace api {

class ztlogger {
public:
    ztlogger(std::string name, bool enabled);
    ~ztlogger();
    ztlogger(const ztlogger&) = delete;
    ztlogger& operator=(const ztlogger&) = delete;

    const std::string& name() const { return name_; }
    // True when a message of this level passes the logger's threshold.
    bool shouldLog(ztLevel_enum level) const;
    void setLevel(ztLevel_enum level);
    ztLevel_enum level() const;

private:
    std::string name_;
    int level_;  // accessed atomically
};

// Returns the logger registered under this name, creating it on first use. A
// logger registered with enabled == false starts with threshold off.
std::shared_ptr<ztlogger> registerLogger(const std::string& name, bool enabled);

// Writes one message. The caller tests shouldLog first.
void ztLog(const std::shared_ptr<ztlogger>& logger, ztLevel_enum level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Receives every message instead of standard error; an empty function
// restores standard error. Returns the previous sink.
using ztSink = std::function<void(const std::string& logger, ztLevel_enum level, const std::string& message)>;
ztSink setSink(ztSink sink);

// Sets the threshold of every registered logger and of loggers registered
// later.
void setGlobalLevel(ztLevel_enum level);

}  // namespace api
}  // namespace ztlog
