#pragma once
// The one persistent state of the application: a few JSON entries in memory, written whole
// and encrypted to settings.dat in the application data directory. The key comes from the
// machine identifier and is never stored. No lock here: StoreService serialises every call.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "app/app.hpp"
#include "records/record.hpp"
#include "store/cipher.hpp"
#include "store/string_map.hpp"
#include "util/result.hpp"

namespace quorvel_lib::store {

using Json = nlohmann::json;

inline constexpr char const* settings_file_name = "settings.dat";

class EncryptedStore {
public:
    // Draws the nonce of one save; the default is the operating system's secure source.
    using NonceSource = std::function<Result<Nonce>()>;

    // Builds the store for the application's data directory and machine, loading settings.dat
    // when it exists. Nothing is written.
    static Result<EncryptedStore> from_app_handle(app::AppHandle const&);
    // The same for an explicit file and key.
    static Result<EncryptedStore> open(std::filesystem::path file, Key const& key, NonceSource = {});

    static Key derive_key(std::string_view machine_id) { return store::derive_key(machine_id); }

    // None when the key is absent or its value does not read as T.
    template<class T>
    std::optional<T> get(std::string const& key) const
    {
        auto it = entries_.find(key);
        if (it == entries_.end())
            return std::nullopt;
        return records::read<T>(it->second);
    }
    bool contains(std::string const& key) const { return entries_.count(key) != 0; }

    // Memory only; save() writes the file.
    template<class T>
    void set(std::string const& key, T const& value) { entries_[key] = records::write(value); }
    // Takes the entry out (memory only), returning its value if it was there.
    std::optional<Json> take(std::string const& key);
    // The entry's value as stored, or none; puts a value (or, for none, the absence) back.
    std::optional<Json> peek(std::string const& key) const;
    void restore(std::string const& key, std::optional<Json> value);

    Result<void> save();
    // Replaces every entry with the file's; on failure memory is unchanged.
    Result<void> load();

    std::filesystem::path const& file() const { return file_; }

private:
    EncryptedStore(std::filesystem::path file, Key const& key, NonceSource nonces);

    std::unordered_map<std::string, Json> entries_;
    Cipher cipher_;
    std::filesystem::path file_;
    NonceSource nonces_;
};

} // namespace quorvel_lib::store
