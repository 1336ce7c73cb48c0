#pragma once
// window.__QUORVEL__ for a page in an ordinary browser: calls go out as HTTP POSTs to the test
// host, events come back through a long poll. Same object and same answers as in the window.

#include <string_view>

namespace quorvel_lib::e2e {

std::string_view bridge_script();

} // namespace quorvel_lib::e2e
