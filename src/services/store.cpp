/*
 * Applies changes to the in-memory store first, then saves, and rolls memory back if the save
 * fails. Public functions take the mutex and hand over to apply_locked, which expects it held.
 */
#include "services/store.hpp"

namespace quorvel_lib::services {

StoreService::StoreService(store::EncryptedStore s)
    : guarded_(std::make_shared<Guarded>(std::move(s)))
{
}

Result<std::shared_ptr<StoreService>> StoreService::register_in(app::AppHandle const& app)
{
    auto store = TRY(store::EncryptedStore::from_app_handle(app));
    auto service = std::make_shared<StoreService>(std::move(store));
    app.manage(service);
    return service;
}

Result<void> StoreService::apply(std::vector<Change> changes)
{
    std::lock_guard lock(guarded_->mutex);
    return apply_locked(std::move(changes));
}

Result<std::optional<store::Json>> StoreService::remove(std::string const& key)
{
    std::lock_guard lock(guarded_->mutex);
    // Read under the same lock as the removal, so the returned value is the one taken out; it is
    // none for an absent key.
    auto removed = guarded_->store.peek(key);
    TRY(apply_locked({ { key, std::nullopt } }));
    return removed;
}

Result<void> StoreService::apply_locked(std::vector<Change> changes)
{
    auto& store = guarded_->store;
    // Holds the value just before each change: a key at 1 set to 2 and then 3 leaves 1, 2 here. An
    // absent key is kept as none, so undoing takes it out again.
    std::vector<Change> before;
    before.reserve(changes.size());
    for (auto& change : changes) {
        before.push_back({ change.key, store.peek(change.key) });
        store.restore(change.key, std::move(change.value));
    }
    auto saved = store.save();
    if (!saved) {
        // Undone in reverse so that a key changed twice ends with its first old value.
        for (auto it = before.rbegin(); it != before.rend(); ++it)
            store.restore(it->key, std::move(it->value));
    }
    return saved;
}

} // namespace quorvel_lib::services
