// CPU implementation of the logging interface.
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ztlog.h"

namespace ztlog {

namespace {

// Shared state of all loggers, guarded by mutex. Loggers are held by weak pointers, so a logger
// goes away when its last shared_ptr does; its expired entry stays in the map until registerLogger
// replaces it.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<ztlogger>> loggers;
    ztSink sink;
    int defaultLevel = static_cast<int>(ztLevel_enum::warn);
};

// Accepts an exact, case-sensitive level name or a whole decimal number from 0 to 6. For example,
// "info" gives 2 and "6" gives off, while "7", "2x" or "INFO" give the fallback.
int parseLevel(const char* text, int fallback) {
    if (text == nullptr || *text == '\0') return fallback;
    for (int i = 0; i < static_cast<int>(ztLevel_enum::n_levels); ++i)
        if (std::strcmp(text, levelName(static_cast<ztLevel_enum>(i))) == 0) return i;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && v >= 0 && v < static_cast<long>(ztLevel_enum::n_levels))
        return static_cast<int>(v);
    return fallback;
}

// Never destroyed, so that loggers released during process exit stay safe.
Registry& registry() {
    // The lambda runs once, on the first call. A ZTLOG_LEVEL set after that has no effect.
    static Registry* r = [] {
        auto* reg = new Registry();
        reg->defaultLevel = parseLevel(std::getenv("ZTLOG_LEVEL"), reg->defaultLevel);
        return reg;
    }();
    return *r;
}

}  // namespace

const char* levelName(ztLevel_enum level) {
    switch (level) {
        case ztLevel_enum::verbose: return "verbose";
        case ztLevel_enum::debug: return "debug";
        case ztLevel_enum::info: return "info";
        case ztLevel_enum::warn: return "warn";
        case ztLevel_enum::err: return "err";
        case ztLevel_enum::critical: return "critical";
        case ztLevel_enum::off: return "off";
        case ztLevel_enum::n_levels: break;
    }
    return "unknown";
}

inline namespace api {

// Only registerLogger calls this, with the registry mutex held. registry() already exists by then,
// so reading defaultLevel takes no lock.
ztlogger::ztlogger(std::string name, bool enabled)
    : name_(std::move(name)),
      level_(enabled ? registry().defaultLevel : static_cast<int>(ztLevel_enum::off)) {}

ztlogger::~ztlogger() = default;

bool ztlogger::shouldLog(ztLevel_enum level) const {
    const int l = static_cast<int>(level);
    // The upper bound keeps off from ever printing, even under a verbose threshold. With threshold
    // warn (3), err (4) passes and info (2) does not.
    return l >= __atomic_load_n(&level_, __ATOMIC_RELAXED) && l < static_cast<int>(ztLevel_enum::off);
}

void ztlogger::setLevel(ztLevel_enum level) { __atomic_store_n(&level_, static_cast<int>(level), __ATOMIC_RELAXED); }

ztLevel_enum ztlogger::level() const { return static_cast<ztLevel_enum>(__atomic_load_n(&level_, __ATOMIC_RELAXED)); }

std::shared_ptr<ztlogger> registerLogger(const std::string& name, bool enabled) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // For a new name, operator[] inserts an empty weak_ptr whose lock() yields null. A live logger
    // is returned as it is: enabled is ignored and its level is kept.
    if (auto existing = r.loggers[name].lock()) return existing;
    auto logger = std::make_shared<ztlogger>(name, enabled);
    r.loggers[name] = logger;
    return logger;
}

void ztLog(const std::shared_ptr<ztlogger>& logger, ztLevel_enum level, const char* format, ...) {
    if (!logger || format == nullptr) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first pass only measures the length. It uses a copy because a va_list that has been
    // walked cannot be read again. If n is 0 or negative, the message stays empty.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string message;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        message.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(args);

    Registry& r = registry();
    // Holding the lock keeps messages from interleaving. The sink runs under it, so the sink must
    // not call ztLog, setSink or registerLogger.
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.sink) {
        r.sink(logger->name(), level, message);
        return;
    }
    std::fprintf(stderr, "[%s] [%s] %s", logger->name().c_str(), levelName(level), message.c_str());
    // A newline is added only when the message lacks one, so an empty message still ends its line.
    if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
}

ztSink setSink(ztSink sink) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The swap leaves the previous sink in the parameter, and that is what the function returns.
    std::swap(r.sink, sink);
    return sink;
}

void setGlobalLevel(ztLevel_enum level) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The new default reaches loggers registered later with enabled true; those registered
    // disabled still start at off. Expired entries are skipped.
    r.defaultLevel = static_cast<int>(level);
    for (auto& entry : r.loggers)
        if (auto l = entry.second.lock()) l->setLevel(level);
}

}  // namespace api
}  // namespace ztlog
