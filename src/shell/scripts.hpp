#pragma once
// Scripts the shell puts into the page at document start, before any script of the page.

#include <string_view>

namespace quorvel_lib::shell::scripts {

// The name of the script message handler that carries host-command calls.
inline constexpr char const* message_handler = "quorvel";

// window.__QUORVEL__: invoke, transformCallback, runCallback.
std::string_view bridge();
// Elements marked data-quorvel-drag-region move the window; a double click toggles maximise.
std::string_view drag_regions();

} // namespace quorvel_lib::shell::scripts
