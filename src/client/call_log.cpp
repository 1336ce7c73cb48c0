#include "client/call_log.hpp"

#include <algorithm>

#include "util/json_depth.hpp"
#include "util/log.hpp"

namespace quorvel_lib::client {

namespace {

constexpr std::string_view target = "quorvel_lib::client::call_log";

thread_local ProcedureScope* current = nullptr;

std::string joined(std::vector<std::string> const& path)
{
    std::string out;
    for (auto const& segment : path)
        out += "/" + segment;
    return out;
}

// The service names what went wrong with codes such as NOT_FOUND or MACHINE_LIMIT_EXCEEDED:
// capitals, digits and underscores. Anything else in that member is not a code but text the
// service chose (it may hold a licence key), and the log quotes none of the service's answer.
bool code_like(std::string_view code)
{
    constexpr size_t longest = 64;
    if (code.empty() || code.size() > longest)
        return false;
    return std::all_of(code.begin(), code.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The first error object's "code", the service's name for what went wrong.
std::string service_code(std::string_view body)
{
    auto document = util::parse_json_bounded(body);
    if (!document.is_object())
        return {};
    auto errors = document.find("errors");
    if (errors == document.end() || !errors->is_array() || errors->empty() || !errors->front().is_object())
        return {};
    auto code = errors->front().find("code");
    if (code == errors->front().end() || !code->is_string())
        return {};
    auto const& text = code->get_ref<std::string const&>();
    return code_like(text) ? text : std::string("(not a code)");
}

void write(ProcedureScope::Exchange const& call, std::string_view what)
{
    std::string_view procedure = current ? std::string_view(current->procedure) : std::string_view("(none)");
    std::string status = call.status ? std::to_string(call.status) : std::string("none");
    log::warn(target, "Service call failed: procedure {}, {} {}, status {}, error code {}{}", procedure, call.method, call.path, status,
        call.code.empty() ? "(none)" : call.code, what);
    if (current)
        current->logged = true;
}

}

ProcedureScope::ProcedureScope(std::string name)
    : procedure(std::move(name))
    , outer_(current)
{
    current = this;
}

ProcedureScope::~ProcedureScope() { current = outer_; }

void note_exchange(Method method, std::vector<std::string> const& path, Result<HttpResponse, api::ServiceError> const& result)
{
    ProcedureScope::Exchange call { std::string(method_name(method)), joined(path), 0, {} };
    if (result)
        call.status = result.value().status;
    bool const failed = !result || call.status < 200 || call.status > 299;
    if (failed && result)
        call.code = service_code(result.value().body);
    if (current)
        current->exchanges.push_back(call);
    if (failed)
        write(call, result ? "" : ", no answer: " + result.error().display());
}

void note_failed_step(api::ServiceError const&)
{
    if (!current || current->logged || current->exchanges.empty())
        return;
    // The last call answered with success, yet what it sent could not be used. The reader's
    // message is left out: it may quote the answer.
    write(current->exchanges.back(), ", answer unreadable");
}

} // namespace quorvel_lib::client
