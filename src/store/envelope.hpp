#pragma once
// The text of settings.dat: {"nonce":"<Base64>","ciphertext":"<Base64>"}, compact, in that
// member order. Reading also takes the members in any order with others ignored, or the
// two-element array [nonce, ciphertext]; a member given twice is refused.

#include <string>
#include <string_view>

#include "util/result.hpp"

namespace quorvel_lib::store {

struct Envelope {
    std::string nonce;      // Base64
    std::string ciphertext; // Base64
};

std::string write_envelope(Envelope const&);
Result<Envelope> read_envelope(std::string_view text);

} // namespace quorvel_lib::store
