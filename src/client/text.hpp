#pragma once
// Answer bodies as text: whatever bytes the service sends, the result is valid UTF-8.

#include <string>
#include <string_view>

namespace quorvel_lib::client {

// UTF-8 with every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view);

// ISO-8859-1 bytes to UTF-8.
std::string latin1_to_utf8(std::string_view);

// The body as text in the charset the Content-Type declares (UTF-8 when it declares none).
std::string decode_body_text(std::string_view body, std::string_view content_type);

} // namespace quorvel_lib::client
