/*
 * Log calls arrive through enabled() and write(), and a test reads back copies through records()
 * or messages(), with one mutex guarding the shared vector between them.
 */
#pragma once
// Attaches a logger that keeps every record at Info and above, for assertions on log lines.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "util/log.hpp"

namespace quorvel_test {

struct CapturedRecord {
    quorvel_lib::log::Level level;
    std::string target;
    std::string message;
};

class LogCapture : public quorvel_lib::log::Logger {
public:
    static std::shared_ptr<LogCapture> attach()
    {
        auto capture = std::make_shared<LogCapture>();
        quorvel_lib::log::attach(capture);
        return capture;
    }
    ~LogCapture() override = default;

    // A lower level value means a more severe record, so the comparison lets through Info and
    // whatever sorts before it.
    bool enabled(quorvel_lib::log::Level level) const override { return level <= quorvel_lib::log::Level::Info; }
    void write(quorvel_lib::log::Record const& r) override
    {
        std::lock_guard lock(mutex_);
        records_.push_back({ r.level, std::string(r.target), std::string(r.message) });
    }
    std::vector<CapturedRecord> records()
    {
        std::lock_guard lock(mutex_);
        return records_;
    }
    std::vector<std::string> messages()
    {
        // The mutex is not recursive, so this leaves the locking to records() and walks the copy
        // it returns.
        std::vector<std::string> out;
        for (auto const& r : records())
            out.push_back(r.message);
        return out;
    }

private:
    std::mutex mutex_;
    std::vector<CapturedRecord> records_;
};

} // namespace quorvel_test
