#pragma once
// The long-lived service in front of the encrypted settings file: one mutex around every
// access, and every change written to the file before the call returns.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "store/encrypted_store.hpp"
#include "util/result.hpp"

namespace quorvel_lib::services {

class StoreService {
public:
    static Result<std::shared_ptr<StoreService>> register_in(app::AppHandle const&);

    explicit StoreService(store::EncryptedStore);

    // None when absent or of another shape; never writes.
    template<class T>
    std::optional<T> get(std::string const& key) const
    {
        std::lock_guard lock(guarded_->mutex);
        return guarded_->store.get<T>(key);
    }
    bool contains(std::string const& key) const
    {
        std::lock_guard lock(guarded_->mutex);
        return guarded_->store.contains(key);
    }

    // One change of an entry: a value to store, or none to take the entry out.
    struct Change {
        std::string key;
        std::optional<store::Json> value;
    };

    // Makes every change and writes the file once. When the write fails every entry is put
    // back as it was, so memory never holds what the file does not: a later write cannot
    // carry a change whose caller was told it failed.
    Result<void> apply(std::vector<Change> changes);

    // Stores the value and writes the file; on a failed write the old value stays.
    template<class T>
    Result<void> set(std::string const& key, T const& value)
    {
        return apply({ { key, records::write(value) } });
    }

    // Takes the entry out and writes the file, also when the key was absent; on a failed
    // write the entry stays.
    Result<std::optional<store::Json>> remove(std::string const& key);

private:
    Result<void> apply_locked(std::vector<Change> changes);

    struct Guarded {
        explicit Guarded(store::EncryptedStore s) : store(std::move(s)) { }
        std::mutex mutex;
        store::EncryptedStore store;
    };
    std::shared_ptr<Guarded> guarded_;
};

} // namespace quorvel_lib::services
