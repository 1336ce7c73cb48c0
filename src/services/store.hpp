#pragma once
// The long-lived service in front of the encrypted settings file: one mutex around every
// access, and every change written to the file before the call returns.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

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

    // Stores the value and writes the file. On a failed write the value stays in memory and
    // reaches the file with the next successful write.
    template<class T>
    Result<void> set(std::string const& key, T const& value)
    {
        std::lock_guard lock(guarded_->mutex);
        guarded_->store.set(key, value);
        return guarded_->store.save();
    }

    // Takes the entry out and writes the file, also when the key was absent.
    Result<std::optional<store::Json>> remove(std::string const& key);

private:
    struct Guarded {
        explicit Guarded(store::EncryptedStore s) : store(std::move(s)) { }
        std::mutex mutex;
        store::EncryptedStore store;
    };
    std::shared_ptr<Guarded> guarded_;
};

} // namespace quorvel_lib::services
