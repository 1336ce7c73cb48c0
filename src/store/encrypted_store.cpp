#include "store/encrypted_store.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/core.h>
#include <openssl/crypto.h>

#include "platform/dirs.hpp"
#include "platform/random.hpp"
#include "store/atomic_file.hpp"
#include "store/base64.hpp"
#include "store/envelope.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::store {

namespace {

Result<Nonce> random_nonce()
{
    Nonce n {};
    TRY(platform::secure_random(n));
    return n;
}

Result<std::string> read_whole_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail(fmt::format("{} (os error {})", std::strerror(errno), errno));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return fail(fmt::format("{} (os error {})", std::strerror(errno), errno));
    return buffer.str();
}

std::string refused_step(ReplaceStep step, std::filesystem::path const& file)
{
    switch (step) {
    case ReplaceStep::open_directory: return fmt::format("Failed to open settings directory {}", file.parent_path().string());
    case ReplaceStep::write: return fmt::format("Failed to write settings file {}", file.string());
    case ReplaceStep::rename: return fmt::format("Failed to replace settings file {}", file.string());
    }
    return fmt::format("Failed to write settings file {}", file.string());
}

}

EncryptedStore::EncryptedStore(std::filesystem::path file, Key const& key, NonceSource nonces)
    : cipher_(key)
    , file_(std::move(file))
    , nonces_(nonces ? std::move(nonces) : NonceSource(random_nonce))
{
}

Result<EncryptedStore> EncryptedStore::open(std::filesystem::path file, Key const& key, NonceSource nonces)
{
    EncryptedStore store(std::move(file), key, std::move(nonces));
    std::error_code ec;
    // Only something that is there (its metadata reads) is loaded; a missing file is an empty
    // store and nothing is created until the first change.
    if (std::filesystem::exists(std::filesystem::status(store.file_, ec)))
        TRY(store.load());
    return store;
}

Result<EncryptedStore> EncryptedStore::from_app_handle(app::AppHandle const& app)
{
    auto const& env = app.env();
    if (env.data_dir.empty())
        return fail("Failed to get app data directory: no home directory could be found");
    if (!env.machine_id)
        return fail("Failed to get machine UID: " + env.machine_id_error);
    Key key = derive_key(*env.machine_id);
    auto store = open(env.data_dir / settings_file_name, key);
    OPENSSL_cleanse(key.data(), key.size());
    return store;
}

std::optional<Json> EncryptedStore::take(std::string const& key)
{
    auto node = entries_.extract(key);
    if (node.empty())
        return std::nullopt;
    return std::move(node.mapped());
}

std::optional<Json> EncryptedStore::peek(std::string const& key) const
{
    auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    return it->second;
}

void EncryptedStore::restore(std::string const& key, std::optional<Json> value)
{
    if (value)
        entries_[key] = std::move(*value);
    else
        entries_.erase(key);
}

Result<void> EncryptedStore::save()
{
    std::string plaintext;
    try {
        Json object = Json::object();
        for (auto const& [key, value] : entries_)
            object[key] = value;
        plaintext = object.dump();
    } catch (Json::exception const& e) {
        return fail(e.what());
    }
    auto nonce = nonces_();
    if (!nonce) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return std::move(nonce).release_error();
    }
    auto sealed = cipher_.seal(*nonce, plaintext);
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    if (!sealed)
        return std::move(sealed).release_error();
    auto text = write_envelope({ base64::encode(*nonce), base64::encode(*sealed) });
    // A refusal names the step and the path: the system's text alone ("Permission denied")
    // would not tell the user which file to look at.
    auto dir = file_.parent_path();
    if (auto made = platform::ensure_private_dir(dir); !made)
        return fail(fmt::format("Failed to create settings directory {}: {}", dir.string(), made.error().message()));
    if (auto replaced = replace_file_atomically(file_, text); !replaced)
        return fail(fmt::format("{}: {}", refused_step(replaced.error().step, file_), replaced.error().system_text));
    return {};
}

Result<void> EncryptedStore::load()
{
    auto text = TRY(read_whole_file(file_));
    auto envelope = TRY(read_envelope(text));
    auto nonce_bytes = TRY(base64::decode(envelope.nonce));
    if (nonce_bytes.size() != Nonce {}.size())
        return fail(fmt::format("Invalid nonce length: {} bytes, expected 12", nonce_bytes.size()));
    auto sealed = TRY(base64::decode(envelope.ciphertext));
    Nonce nonce {};
    std::copy(nonce_bytes.begin(), nonce_bytes.end(), nonce.begin());
    auto plaintext = TRY(cipher_.open(nonce, sealed));

    if (!util::json_depth_within(plaintext)) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        return fail("Invalid settings data: nested too deeply");
    }
    Json doc;
    try {
        doc = Json::parse(plaintext);
    } catch (Json::parse_error const& e) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        // Position only: the reader's own text would quote the decrypted settings.
        return fail(fmt::format("Invalid settings data: syntax error at byte {}", e.byte));
    } catch (Json::exception const&) {
        OPENSSL_cleanse(plaintext.data(), plaintext.size());
        // A number too large for a double is refused with an exception of another kind.
        return fail("Invalid settings data: a number out of range");
    }
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    if (!doc.is_object())
        return fail("Invalid settings data: expected an object");
    std::unordered_map<std::string, Json> entries;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        entries.emplace(it.key(), std::move(it.value()));
    entries_ = std::move(entries);
    return {};
}

} // namespace quorvel_lib::store
