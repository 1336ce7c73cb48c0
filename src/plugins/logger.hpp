#pragma once
// The logging plugin: one logger at level Info with four targets, in this order: the console,
// the web view (each record as an event to the page), the log file "webview" (records of
// target "webview" only) and the native log file (every other record).

#include <cstdio>
#include <string_view>

#include "app/app.hpp"

namespace quorvel_lib::plugins::logger {

inline constexpr std::string_view webview_target = "webview";
inline constexpr std::string_view log_event = "log://log";
inline constexpr std::string_view webview_file_name = "webview.log";
inline constexpr std::string_view native_file_name = "quorvel.log";

bool webview_file_accepts(std::string_view record_target);
bool native_file_accepts(std::string_view record_target);

struct Options {
    // Where the console target writes; tools that answer on standard output use stderr.
    std::FILE* console = stdout;
};

app::Plugin create_plugin();
app::Plugin create_plugin_with(Options);

} // namespace quorvel_lib::plugins::logger
