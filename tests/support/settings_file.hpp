/*
 * Opens the encrypted settings file in one pass: the JSON envelope is read, its nonce and
 * ciphertext are decoded from Base64, the key is taken as the SHA-256 of the machine id, and
 * AES-256-GCM yields the plaintext, which is then parsed as JSON. A failed decryption comes back
 * as nullopt, while a malformed envelope throws. The temporary directory class gives each test its
 * own place for such a file.
 */
#pragma once
// Reads settings.dat the way an outside tool would, with OpenSSL directly and none of the
// store's own code, so tests check the file format and not the store against itself.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace quorvel_test {

inline std::string read_text(std::filesystem::path const& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(std::filesystem::path const& p, std::string const& text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<unsigned char> b64(std::string const& text)
{
    // Every four characters decode to three bytes; the extra three leave slack above what the
    // decoder writes.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return {};
    // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: "QQ==" reports 3
    // bytes, has 2 padding signs and leaves 1.
    size_t pad = 0;
    while (pad < 2 && text.size() > pad && text[text.size() - 1 - pad] == '=')
        ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

// The decrypted plaintext of the file, or nullopt when it does not decrypt.
inline std::optional<std::string> decrypt_settings_text(std::filesystem::path const& file, std::string const& machine_id)
{
    // A missing file reads as empty text, which makes the parser throw instead of giving nullopt.
    auto envelope = nlohmann::json::parse(read_text(file));
    auto nonce = b64(envelope.at("nonce").get<std::string>());
    auto sealed = b64(envelope.at("ciphertext").get<std::string>());
    // GCM uses a 12-byte nonce here, and the last 16 bytes of the sealed data are its tag. The
    // size check also keeps the subtractions below from wrapping around.
    if (nonce.size() != 12 || sealed.size() < 16)
        return std::nullopt;
    unsigned char key[32];
    SHA256(reinterpret_cast<unsigned char const*>(machine_id.data()), machine_id.size(), key);
    std::vector<unsigned char> plain(sealed.size() - 16 + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, fin = 0;
    // The tag has to be set before the final step, which succeeds only if it matches; a wrong
    // machine id or an altered byte therefore fails there, after DecryptUpdate has already
    // produced output.
    bool ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nonce.data()) == 1
        && EVP_DecryptUpdate(ctx, plain.data(), &len, sealed.data(), static_cast<int>(sealed.size() - 16)) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, sealed.data() + sealed.size() - 16) == 1
        && EVP_DecryptFinal_ex(ctx, plain.data() + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return std::nullopt;
    return std::string(plain.begin(), plain.begin() + len + fin);
}

inline std::optional<nlohmann::json> decrypt_settings(std::filesystem::path const& file, std::string const& machine_id)
{
    auto text = decrypt_settings_text(file, machine_id);
    if (!text)
        return std::nullopt;
    return nlohmann::json::parse(*text);
}

// A fresh directory under the system's temporary directory, removed with the fixture.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path const& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace quorvel_test
