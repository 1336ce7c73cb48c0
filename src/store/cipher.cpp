#include "store/cipher.hpp"

#include <climits>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace quorvel_lib::store {

Key derive_key(std::string_view machine_id)
{
    Key key {};
    SHA256(reinterpret_cast<unsigned char const*>(machine_id.data()), machine_id.size(), key.data());
    return key;
}

void Cipher::Free::operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }

Cipher::Cipher(Key const& key)
    : encrypt_(EVP_CIPHER_CTX_new())
    , decrypt_(EVP_CIPHER_CTX_new())
{
    // A failure here leaves a context without a key; seal and open then report it.
    if (encrypt_)
        (void)EVP_EncryptInit_ex(encrypt_.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
    if (decrypt_)
        (void)EVP_DecryptInit_ex(decrypt_.get(), EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
}

Result<std::vector<std::uint8_t>> Cipher::seal(Nonce const& nonce, std::string_view plaintext) const
{
    auto* ctx = encrypt_.get();
    if (plaintext.size() > static_cast<size_t>(INT_MAX) - tag_size)
        return fail("Failed to encrypt data: plaintext too large");
    std::vector<std::uint8_t> out(plaintext.size() + tag_size);
    int written = 0, final_len = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) != 1
        || EVP_EncryptUpdate(ctx, out.data(), &written, reinterpret_cast<unsigned char const*>(plaintext.data()), static_cast<int>(plaintext.size())) != 1
        || EVP_EncryptFinal_ex(ctx, out.data() + written, &final_len) != 1
        || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, tag_size, out.data() + plaintext.size()) != 1)
        return fail("Failed to encrypt data: cipher error");
    return out;
}

Result<std::string> Cipher::open(Nonce const& nonce, std::span<std::uint8_t const> sealed) const
{
    auto* ctx = decrypt_.get();
    if (sealed.size() < tag_size)
        return fail("Failed to decrypt data: ciphertext shorter than the authentication tag");
    if (sealed.size() > static_cast<size_t>(INT_MAX))
        return fail("Failed to decrypt data: ciphertext too large");
    size_t length = sealed.size() - tag_size;
    std::string out(length, '\0');
    std::array<std::uint8_t, tag_size> tag {};
    std::copy(sealed.begin() + static_cast<std::ptrdiff_t>(length), sealed.end(), tag.begin());
    int written = 0, final_len = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce.data()) == 1
        && EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &written, sealed.data(), static_cast<int>(length)) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, tag_size, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + written, &final_len) == 1;
    if (!ok) {
        // Nothing of an unauthenticated plaintext may leave this function.
        OPENSSL_cleanse(out.data(), out.size());
        return fail("Failed to decrypt data: authentication failed");
    }
    return out;
}

} // namespace quorvel_lib::store
