#pragma once
// The process-wide logging facade. Every record carries a level, a target (the emitting
// module's path) and a message. Until a logger is attached, records reach nothing.

#include <fmt/core.h>
#include <memory>
#include <string>
#include <string_view>

namespace quorvel_lib::log {

enum class Level { Error = 1, Warn, Info, Debug, Trace };

std::string_view level_name(Level);

struct Record {
    Level level;
    std::string_view target;
    std::string_view message;
};

class Logger {
public:
    virtual ~Logger() = default;
    virtual bool enabled(Level) const = 0;
    virtual void write(Record const&) = 0;
};

// Attaches the process-wide logger (replacing any earlier one); null detaches.
void attach(std::shared_ptr<Logger>);
std::shared_ptr<Logger> attached();

bool enabled(Level);
void write(Level, std::string_view target, std::string_view message);

template<class... Args>
void record(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args)
{
    if (!enabled(level))
        return;
    write(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template<class... Args>
void error(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { record(Level::Error, target, f, std::forward<Args>(a)...); }
template<class... Args>
void warn(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { record(Level::Warn, target, f, std::forward<Args>(a)...); }
template<class... Args>
void info(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { record(Level::Info, target, f, std::forward<Args>(a)...); }
template<class... Args>
void debug(std::string_view target, fmt::format_string<Args...> f, Args&&... a) { record(Level::Debug, target, f, std::forward<Args>(a)...); }

} // namespace quorvel_lib::log
