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

Result<std::optional<store::Json>> StoreService::remove(std::string const& key)
{
    std::lock_guard lock(guarded_->mutex);
    auto removed = guarded_->store.take(key);
    TRY(guarded_->store.save());
    return removed;
}

} // namespace quorvel_lib::services
