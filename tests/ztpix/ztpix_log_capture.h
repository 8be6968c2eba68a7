// Captures the messages of the library's "Z2I" logger for exact-text checks.
// While a LogCapture lives, messages go to it instead of standard error; the
// previous sink and threshold come back when it is destroyed.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "host/zt_z2i_log.h"
#include "ztlog.h"

namespace ztpixtest {

struct LogLine {
    ztlog::ztLevel_enum level;
    std::string text;
    bool operator==(const LogLine& o) const { return level == o.level && text == o.text; }
};

inline std::ostream& operator<<(std::ostream& os, const LogLine& l) {
    return os << "[" << static_cast<int>(l.level) << "] \"" << l.text << "\"";
}

class LogCapture {
public:
    // threshold: messages below it are dropped by the logger itself.
    explicit LogCapture(ztlog::ztLevel_enum threshold = ztlog::ztLevel_enum::verbose)
        : previousLevel_(g_ztpixLogger->level()) {
        g_ztpixLogger->setLevel(threshold);
        previousSink_ = ztlog::api::setSink(
            [this](const std::string& logger, ztlog::ztLevel_enum level, const std::string& text) {
                if (logger != "Z2I") return;
                std::lock_guard<std::mutex> lock(mutex_);
                lines_.push_back({level, text});
            });
    }
    ~LogCapture() {
        ztlog::api::setSink(previousSink_);
        g_ztpixLogger->setLevel(previousLevel_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    ztlog::api::ztSink previousSink_;
    ztlog::ztLevel_enum previousLevel_;
};

// `text` with its "%p" replaced by the address as the logger prints it.
inline std::string withAddress(const char* text, const void* address) {
    std::string s = text;
    const size_t at = s.find("%p");
    if (at == std::string::npos) return s;
    char printed[32];
    std::snprintf(printed, sizeof printed, "%p", address);
    return s.replace(at, 2, printed);
}

// Every line at level err, in order.
inline std::vector<LogLine> errors(std::initializer_list<const char*> texts) {
    std::vector<LogLine> out;
    for (const char* t : texts) out.push_back({ztlog::ztLevel_enum::err, t});
    return out;
}

}  // namespace ztpixtest
