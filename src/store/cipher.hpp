#pragma once
// AES-256-GCM for the settings file: 12-byte nonces, 16-byte tags appended to the encrypted
// bytes, no associated data. The key schedule is set up once; the key itself lives only in
// the OpenSSL contexts.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace quorvel_lib::store {

using Key = std::array<std::uint8_t, 32>;
using Nonce = std::array<std::uint8_t, 12>;
inline constexpr size_t tag_size = 16;

// SHA-256 of the machine identifier's bytes, nothing added or removed.
Key derive_key(std::string_view machine_id);

class Cipher {
public:
    explicit Cipher(Key const& key);

    // The encrypted bytes followed by the tag. Errors read "Failed to encrypt data: ...".
    Result<std::vector<std::uint8_t>> seal(Nonce const&, std::string_view plaintext) const;
    // Errors read "Failed to decrypt data: ..." (wrong key, altered bytes, too short).
    Result<std::string> open(Nonce const&, std::span<std::uint8_t const> sealed) const;

private:
    struct Free {
        void operator()(EVP_CIPHER_CTX*) const;
    };
    std::unique_ptr<EVP_CIPHER_CTX, Free> encrypt_;
    std::unique_ptr<EVP_CIPHER_CTX, Free> decrypt_;
};

} // namespace quorvel_lib::store
