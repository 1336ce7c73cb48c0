/*
 * Checks that updater::verify_minisign accepts a release signed with the shared test key and
 * refuses it after one of the listed pieces is altered. A minisig text from key() is edited if the
 * case asks for it, Base64-encoded as a whole and handed over with the public key and the message
 * bytes. Most refusals are matched by part of their message, so being turned down at the wrong
 * step fails the test too.
 */
#include <gtest/gtest.h>

#include "support/update_fixture.hpp"
#include "updater/minisign.hpp"

using namespace quorvel_lib;
using quorvel_test::base64_decode;
using quorvel_test::base64_encode;
using quorvel_test::MinisignKey;
using quorvel_test::replace_signature_line;

namespace {

// The span only views the string, so the string has to outlive the use of the result.
std::span<unsigned char const> bytes_of(std::string const& s)
{
    return { reinterpret_cast<unsigned char const*>(s.data()), s.size() };
}

MinisignKey const& key() { return quorvel_test::update_key(); }

// The literal is split after \x7f because E is a hex digit and would be read as part of the
// escape. The count is 1 + 16 bytes, giving a payload of 5017 bytes.
std::string const payload = std::string("\x7f" "ELF new release\n", 17) + std::string(5000, 'x');

// The signature line decoded, edited and encoded again.
std::string edit_signature_bytes(std::string const& minisig, size_t line, size_t offset)
{
    std::stringstream in(minisig);
    std::string l;
    for (size_t i = 0; i <= line; ++i)
        std::getline(in, l);
    auto raw = base64_decode(l);
    // at() throws on an offset past the decoded bytes, and flipping one bit changes the byte but
    // not the length.
    raw.at(offset) ^= 0x01;
    return replace_signature_line(minisig, line, base64_encode(raw));
}

TEST(Minisign, SignaturesOfTheRealToolVerifyInBothForms)
{
    for (bool legacy : { false, true }) {
        auto sig = key().sign(payload, "timestamp:1\tfile:quorvel", legacy);
        EXPECT_EQ(sig.find(legacy ? "\nRW" : "\nRU") != std::string::npos, true) << "form of the signature line";
        auto r = updater::verify_minisign(key().public_key_b64(), base64_encode(sig), bytes_of(payload));
        EXPECT_TRUE(r.ok()) << (legacy ? "legacy: " : "prehashed: ") << (r.ok() ? "" : r.error().message());
    }
}

TEST(Minisign, RefusesEveryAlteredPiece)
{
    auto good = key().sign(payload);
    MinisignKey other;
    std::string tampered = payload;
    tampered[100] ^= 0x20;

    struct Case {
        char const* name;
        std::string pubkey;
        std::string signature; // minisig text
        std::string message;
        char const* reason;
    };
    // Decoded, the signature line is 2 algorithm bytes, 8 key id bytes and 64 signature bytes.
    // Offset 3 falls in the key id and offset 20 in the signature, which is why the same helper
    // leads to two different messages.
    Case const cases[] = {
        { "tampered file", key().public_key_b64(), good, tampered, "does not match" },
        { "truncated file", key().public_key_b64(), good, payload.substr(0, payload.size() - 1), "does not match" },
        { "signed by another key", key().public_key_b64(), other.sign(payload), payload, "different key" },
        { "key id changed", key().public_key_b64(), edit_signature_bytes(good, 1, 3), payload, "different key" },
        { "signature bytes changed", key().public_key_b64(), edit_signature_bytes(good, 1, 20), payload, "does not match" },
        { "algorithm changed to legacy", key().public_key_b64(), edit_signature_bytes(good, 1, 1), payload, "" },
        { "trusted comment changed", key().public_key_b64(), replace_signature_line(good, 2, "trusted comment: timestamp:0\tfile:other"), payload, "trusted comment" },
        { "global signature changed", key().public_key_b64(), edit_signature_bytes(good, 3, 0), payload, "trusted comment" },
        { "no global signature", key().public_key_b64(), good.substr(0, good.find("trusted comment:")), payload, "not a minisign signature" },
        { "signature not Base64 inside", key().public_key_b64(), replace_signature_line(good, 1, "@@@@"), payload, "Invalid Base64" },
    };
    for (auto const& c : cases) {
        auto r = updater::verify_minisign(c.pubkey, base64_encode(c.signature), bytes_of(c.message));
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error().message().find(c.reason), std::string::npos) << c.name << ": " << r.error().message();
    }
}

TEST(Minisign, RefusesMalformedSettings)
{
    auto good = base64_encode(key().sign(payload));
    auto pub = key().public_key_b64();
    EXPECT_FALSE(updater::verify_minisign("", good, bytes_of(payload)).ok());
    EXPECT_FALSE(updater::verify_minisign("not base64!", good, bytes_of(payload)).ok());
    // The outer Base64 is well formed here, so the refusal has to come from the key text inside
    // it.
    EXPECT_FALSE(updater::verify_minisign(base64_encode("untrusted comment: x\nAAAA\n"), good, bytes_of(payload)).ok());
    EXPECT_FALSE(updater::verify_minisign(pub, "", bytes_of(payload)).ok());
    EXPECT_FALSE(updater::verify_minisign(pub, base64_encode("just text"), bytes_of(payload)).ok());
}

} // namespace
