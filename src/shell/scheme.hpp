#pragma once
// The console's own URI scheme: the embedded page files, answered by the lookup rules of the
// asset set. Registered secure and CORS-enabled, since the page's module script is loaded
// with the crossorigin attribute.

#include <string>

#include "context/assets.hpp"

typedef struct _WebKitWebContext WebKitWebContext;

namespace quorvel_lib::shell {

inline constexpr char const* scheme_name = "quorvel";
inline constexpr char const* scheme_host = "localhost";

// "quorvel://localhost/" followed by the path.
std::string page_address(std::string const& path);

void register_page_scheme(WebKitWebContext*, context::EmbeddedAssetSet const&);

} // namespace quorvel_lib::shell
