/*
 * Keeps the process-wide logger behind a mutex and hands out shared copies, so a write runs
 * outside the lock and a logger replaced meanwhile lives until that write returns.
 */
#include "util/log.hpp"

#include <atomic>
#include <mutex>

namespace quorvel_lib::log {

namespace {
std::mutex g_mutex;
std::shared_ptr<Logger> g_logger;
std::atomic<bool> g_any { false };
}

std::string_view level_name(Level level)
{
    switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    }
    return "INFO";
}

void attach(std::shared_ptr<Logger> logger)
{
    std::lock_guard lock(g_mutex);
    g_any = logger != nullptr;
    g_logger = std::move(logger);
}

std::shared_ptr<Logger> attached()
{
    std::lock_guard lock(g_mutex);
    return g_logger;
}

bool enabled(Level level)
{
    // The flag is only a shortcut past the mutex while nothing is attached; the pointer fetched
    // below decides, since a detach may fall in between.
    if (!g_any.load(std::memory_order_relaxed))
        return false;
    auto logger = attached();
    return logger && logger->enabled(level);
}

void write(Level level, std::string_view target, std::string_view message)
{
    if (auto logger = attached(); logger && logger->enabled(level))
        logger->write({ level, target, message });
}

} // namespace quorvel_lib::log
