#pragma once
// The host commands the page may call. One capability, compiled in: the window "main", the
// console's own page only. Every call is checked here before any plugin sees it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::context {

inline constexpr std::string_view main_window_label = "main";

struct CommandGrant {
    std::string command;
    bool local_only = true;             // the console's own page, never a remote address
    std::vector<std::string> windows;   // window label patterns
};

// Command name to its grants, ordered by command name.
using CapabilityTable = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

CapabilityTable const& capability_table();

// Where a call comes from: the calling window's label and whether its page is the console's
// own (served from the embedded files) or a remote address.
struct CallOrigin {
    std::string window_label;
    bool local = false;
};

// Success when a grant covers the call; otherwise the refusal, naming the command.
Result<void> check_command(CapabilityTable const&, std::string_view command, CallOrigin const&);

// The opener's global scope: mail addresses, telephone numbers, plain and secure web addresses.
std::vector<std::string> const& opener_scope();
bool opener_allows(std::string_view url);

} // namespace quorvel_lib::context
