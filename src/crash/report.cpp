/*
 * Reads the text of a crash report and builds the JSON event from it. Lines are taken as a key and
 * a value until the line "frames"; from there each further non-empty line is a stack frame and
 * goes through frame_of. The event starts from base_event and gains the signal as an exception,
 * with a stack trace if frames were read. A report without a positive signal number gives an
 * error.
 */
#include "crash/report.hpp"

#include <csignal>
#include <fmt/core.h>

#include "crash/envelope.hpp"

namespace quorvel_lib::crash {

std::string_view signal_name(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    case SIGSYS: return "SIGSYS";
    default: return "SIGNAL";
    }
}

namespace {

// "binary(function+0x1c) [0x55d0c0ffee00]" as glibc writes a frame.
nlohmann::json frame_of(std::string_view line)
{
    nlohmann::json frame = nlohmann::json::object();
    auto open = line.find('[');
    auto close = line.find(']', open);
    if (open != std::string_view::npos && close != std::string_view::npos)
        frame["instruction_addr"] = std::string(line.substr(open + 1, close - open - 1));
    auto paren = line.find('(');
    if (paren != std::string_view::npos) {
        frame["package"] = std::string(line.substr(0, paren));
        // For "app(run+0x1c)" the name ends at the plus sign and gives "run"; for "app(+0x1c)" the
        // end directly follows the parenthesis and no function is set.
        auto end = line.find_first_of("+)", paren);
        if (end != std::string_view::npos && end > paren + 1)
            frame["function"] = std::string(line.substr(paren + 1, end - paren - 1));
    }
    return frame;
}

}

Result<nlohmann::json> report_to_event(std::string_view report, std::string const& release)
{
    int signal = 0;
    std::string address = "0x0";
    long long time = 0;
    bool in_frames = false;
    auto frames = nlohmann::json::array();
    while (!report.empty()) {
        auto nl = report.find('\n');
        auto line = report.substr(0, nl);
        report = nl == std::string_view::npos ? std::string_view {} : report.substr(nl + 1);
        if (line.empty())
            continue;
        if (in_frames) {
            frames.insert(frames.begin(), frame_of(line)); // the service lists the outermost first
            continue;
        }
        // A line without a space is all key with an empty value; for "signal" or "time" that makes
        // the conversion throw, and the report is refused. Other keys, such as "pid", are passed
        // over.
        auto space = line.find(' ');
        auto key = line.substr(0, space);
        auto value = space == std::string_view::npos ? std::string_view {} : line.substr(space + 1);
        try {
            if (key == "signal")
                signal = std::stoi(std::string(value));
            else if (key == "address")
                address = std::string(value);
            else if (key == "time")
                time = std::stoll(std::string(value));
            else if (key == "frames")
                in_frames = true;
        } catch (std::exception const&) {
            return fail("The crash report is malformed");
        }
    }
    if (signal <= 0)
        return fail("The crash report names no signal");
    auto name = std::string(signal_name(signal));
    auto event = base_event(release, "native", "fatal");
    // base_event has put in the present time as text; the crash time in seconds replaces it, since
    // a report may be sent in a later run.
    if (time > 0)
        event["timestamp"] = time;
    nlohmann::json exception {
        { "type", name },
        { "value", fmt::format("Fatal signal {} ({}) at address {}", signal, name, address) },
        { "mechanism", { { "type", "signal" }, { "handled", false }, { "meta", { { "signal", { { "number", signal }, { "name", name } } } } } } },
    };
    if (!frames.empty())
        exception["stacktrace"] = { { "frames", std::move(frames) } };
    event["exception"] = { { "values", nlohmann::json::array({ std::move(exception) }) } };
    return event;
}

} // namespace quorvel_lib::crash
