// Captures what the library logs through its "Z2I" logger for the life of
// the object.
#pragma once

#include <string>
#include <vector>

#include "zt_z2i_log.h"
#include "ztlog.h"

namespace zttest {

class LogCapture {
public:
    LogCapture() {
        previous_ = ztlog::api::setSink(
            [this](const std::string& name, ztlog::ztLevel_enum level, const std::string& text) {
                if (name == "Z2I") messages_.push_back({level, text});
            });
    }
    ~LogCapture() { ztlog::api::setSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Texts logged at this level, in order.
    std::vector<std::string> texts(ztlog::ztLevel_enum level) const {
        std::vector<std::string> out;
        for (const auto& m : messages_) {
            if (m.level == level) out.push_back(m.text);
        }
        return out;
    }
    size_t count() const { return messages_.size(); }
    void clear() { messages_.clear(); }

private:
    struct Message {
        ztlog::ztLevel_enum level;
        std::string text;
    };
    std::vector<Message> messages_;
    ztlog::api::ztSink previous_;
};

}  // namespace zttest
