#include "api/router.hpp"

#include <cstdio>
#include <cstdlib>

namespace quorvel_lib::api {

Router& Router::merge(std::string_view prefix, RouterFragment const& fragment)
{
    for (auto const& [name, procedure] : fragment.procedures()) {
        std::string key = std::string(prefix) + name;
        auto& table = procedure.kind == ProcedureKind::Query ? queries_ : mutations_;
        if (!table.emplace(key, procedure).second) {
            std::fprintf(stderr, "duplicate procedure key %s\n", key.c_str());
            std::abort();
        }
        order_.emplace_back(std::move(key), procedure.kind);
    }
    return *this;
}

Procedure const* Router::find(ProcedureKind kind, std::string_view key) const
{
    if (kind == ProcedureKind::Subscription)
        return nullptr;
    auto const& table = kind == ProcedureKind::Query ? queries_ : mutations_;
    auto it = table.find(std::string(key));
    return it == table.end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, Procedure const*>> Router::all() const
{
    std::vector<std::pair<std::string, Procedure const*>> out;
    for (auto const& [key, kind] : order_)
        out.emplace_back(key, find(kind, key));
    return out;
}

} // namespace quorvel_lib::api
