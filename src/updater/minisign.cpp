/*
 * Checks a minisign signature over a message in memory, with OpenSSL doing the Base64, hashing and
 * Ed25519 work. verify_minisign decodes the key and signature files, compares their key ids,
 * verifies the signature over the message or its digest, and then verifies the global signature
 * over that signature and the trusted comment. Success needs all of these to pass. Base64 is
 * undone twice: once for the file as a whole and once for the lines inside it that carry binary
 * data.
 */
#include "updater/minisign.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <string>
#include <vector>

namespace quorvel_lib::updater {

namespace {

constexpr size_t key_id_size = 8;
constexpr size_t ed25519_key_size = 32;
constexpr size_t ed25519_sig_size = 64;
// The trailing space belongs to the prefix: it is cut off with it and is not part of the signed
// comment.
constexpr std::string_view trusted_prefix = "trusted comment: ";

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct EncodeCtxFree {
    void operator()(EVP_ENCODE_CTX* p) const { EVP_ENCODE_CTX_free(p); }
};

Result<std::vector<unsigned char>> base64_decode(std::string_view text, char const* what)
{
    auto bad = [&] { return fail(std::string("Invalid Base64 in ") + what); };
    // The limit of 1048576 characters also keeps the size well inside the int that
    // EVP_DecodeUpdate takes.
    if (text.empty() || text.size() > (1u << 20))
        return bad();
    std::unique_ptr<EVP_ENCODE_CTX, EncodeCtxFree> ctx(EVP_ENCODE_CTX_new());
    if (!ctx)
        return fail("Out of memory");
    // Four characters decode to at most three bytes, and the spare 3 cover what the division
    // rounds away. A key line of 56 characters gets 45 bytes of room for its 42.
    std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
    int n = 0, tail = 0;
    EVP_DecodeInit(ctx.get());
    // EVP_DecodeUpdate returns 0 or 1 on success, so only a negative value is an error.
    // EVP_DecodeFinal then refuses input that stops in the middle of a group of four.
    if (EVP_DecodeUpdate(ctx.get(), out.data(), &n, reinterpret_cast<unsigned char const*>(text.data()), static_cast<int>(text.size())) < 0)
        return bad();
    if (EVP_DecodeFinal(ctx.get(), out.data() + n, &tail) != 1)
        return bad();
    // Callers compare the size exactly, so the spare room has to go.
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// The lines of a minisign file, without their line ends.
std::vector<std::string> lines_of(std::vector<unsigned char> const& bytes)
{
    std::vector<std::string> lines;
    std::string current;
    for (unsigned char c : bytes) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r')
                current.pop_back();
            lines.push_back(std::move(current));
            // A moved-from string has unspecified contents; clearing it makes the next line start
            // empty.
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    // Keeps a last line that has no line end, while a file ending in a newline gains no extra
    // empty line.
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}

struct PublicKey {
    std::array<unsigned char, key_id_size> key_id;
    std::array<unsigned char, ed25519_key_size> key;
};

struct Signature {
    bool prehashed;
    std::array<unsigned char, key_id_size> key_id;
    std::array<unsigned char, ed25519_sig_size> signature;
    std::string trusted_comment;
    std::array<unsigned char, ed25519_sig_size> global_signature;
};

Result<PublicKey> read_public_key(std::string_view b64)
{
    auto file = TRY(base64_decode(b64, "the update public key"));
    auto lines = lines_of(file);
    // The key line follows the optional untrusted comment.
    size_t at = !lines.empty() && lines[0].starts_with("untrusted comment:") ? 1 : 0;
    if (lines.size() <= at)
        return fail("The update public key is not a minisign public key");
    auto raw = TRY(base64_decode(lines[at], "the update public key"));
    // The key line holds two algorithm bytes, the key id and the key: 2 + 8 + 32 = 42 bytes.
    if (raw.size() != 2 + key_id_size + ed25519_key_size || raw[0] != 'E' || raw[1] != 'd')
        return fail("The update public key is not a minisign Ed25519 public key");
    PublicKey pk;
    std::memcpy(pk.key_id.data(), raw.data() + 2, key_id_size);
    std::memcpy(pk.key.data(), raw.data() + 2 + key_id_size, ed25519_key_size);
    return pk;
}

Result<Signature> read_signature(std::string_view b64)
{
    auto file = TRY(base64_decode(b64, "the update signature"));
    auto lines = lines_of(file);
    // The four lines are the untrusted comment, the signature, the trusted comment and the global
    // signature, in that order. Further lines are ignored.
    if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(trusted_prefix))
        return fail("The update signature is not a minisign signature");
    auto raw = TRY(base64_decode(lines[1], "the update signature"));
    // The layout is 2 + 8 + 64 = 74 bytes. The second letter's case selects the form: 'D' is
    // prehashed, 'd' is legacy.
    if (raw.size() != 2 + key_id_size + ed25519_sig_size || raw[0] != 'E' || (raw[1] != 'D' && raw[1] != 'd'))
        return fail("The update signature uses an unsupported algorithm");
    // Unlike line two, this line is a bare 64-byte signature without algorithm bytes or key id.
    auto global = TRY(base64_decode(lines[3], "the update signature"));
    if (global.size() != ed25519_sig_size)
        return fail("The update signature has no valid global signature");
    Signature sig;
    sig.prehashed = raw[1] == 'D';
    std::memcpy(sig.key_id.data(), raw.data() + 2, key_id_size);
    std::memcpy(sig.signature.data(), raw.data() + 2 + key_id_size, ed25519_sig_size);
    sig.trusted_comment = lines[2].substr(trusted_prefix.size());
    std::memcpy(sig.global_signature.data(), global.data(), ed25519_sig_size);
    return sig;
}

Result<std::array<unsigned char, 64>> blake2b_512(std::span<unsigned char const> message)
{
    std::array<unsigned char, 64> digest {};
    unsigned len = 0;
    if (EVP_Digest(message.data(), message.size(), digest.data(), &len, EVP_blake2b512(), nullptr) != 1 || len != digest.size())
        return fail("Could not hash the update");
    return digest;
}

// Returns false for a setup failure as well as for a mismatch, so an OpenSSL error can never pass
// as a valid signature.
bool ed25519_verify(PublicKey const& pk, std::span<unsigned char const> sig, std::span<unsigned char const> message)
{
    std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, pk.key.data(), pk.key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // No digest is named because Ed25519 hashes internally; OpenSSL requires a null digest for it
    // and the one-shot verify call used below.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), sig.data(), sig.size(), message.data(), message.size()) == 1;
}

}

Result<void> verify_minisign(std::string_view public_key_b64, std::string_view signature_b64, std::span<unsigned char const> message)
{
    auto pk = TRY(read_public_key(public_key_b64));
    auto sig = TRY(read_signature(signature_b64));
    // The id only gives an early and clearer error; the proof is in the signature checks that
    // follow.
    if (sig.key_id != pk.key_id)
        return fail("The update was signed with a different key");

    bool valid;
    if (sig.prehashed) {
        auto digest = TRY(blake2b_512(message));
        valid = ed25519_verify(pk, sig.signature, digest);
    } else {
        valid = ed25519_verify(pk, sig.signature, message);
    }
    if (!valid)
        return fail("The update's signature does not match its contents");

    // The signed bytes are the 64 of the first signature followed directly by the comment text, so
    // a 20-byte comment makes 84. The order matters, and it ties the comment to this one
    // signature.
    std::vector<unsigned char> global_message(sig.signature.begin(), sig.signature.end());
    global_message.insert(global_message.end(), sig.trusted_comment.begin(), sig.trusted_comment.end());
    if (!ed25519_verify(pk, sig.global_signature, global_message))
        return fail("The update signature's trusted comment is not signed");
    return {};
}

} // namespace quorvel_lib::updater
