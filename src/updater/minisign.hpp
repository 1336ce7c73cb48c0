#pragma once
// Verification of minisign signatures (Ed25519). Keys and signatures are handed over as the
// Base64 of the whole minisign file, which is how the update feed and the build settings carry
// them.

#include <span>
#include <string_view>

#include "util/result.hpp"

namespace quorvel_lib::updater {

// Succeeds only when the signature was made over `message` by the key of `public_key_b64`,
// carries that key's id, and its trusted comment is covered by the global signature. Both
// the prehashed form ("ED", Ed25519 over BLAKE2b-512 of the message) and the legacy form
// ("Ed", over the message itself) are accepted.
Result<void> verify_minisign(std::string_view public_key_b64, std::string_view signature_b64, std::span<unsigned char const> message);

} // namespace quorvel_lib::updater
