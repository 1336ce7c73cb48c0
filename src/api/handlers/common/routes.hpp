#pragma once
// A kind's procedures as data: each entry gives its verb and its function, and one registrar
// adds them in the order listed, named from the kind's names: "list" takes the plural
// ("list_products"), every other verb the singular ("get_product", "ban_user"), unless the
// entry names what it acts on itself ("reset_machine_heartbeat").

#include <algorithm>
#include <string>
#include <string_view>

#include "api/router.hpp"

namespace quorvel_lib::api::handlers {

// What a kind is called in its step texts and procedure names: "webhook endpoint" and
// "webhook endpoints".
struct KindNames {
    std::string_view singular;
    std::string_view plural;
};

template<class Fn>
struct ProcedureEntry {
    bool mutation;
    std::string_view verb;
    Fn fn;
    // What the verb acts on where that is not the kind itself ("machine heartbeat").
    std::string_view object {};
};

template<class Fn>
constexpr ProcedureEntry<Fn> as_query(std::string_view verb, Fn fn, std::string_view object = {})
{
    return { false, verb, fn, object };
}

template<class Fn>
constexpr ProcedureEntry<Fn> as_mutation(std::string_view verb, Fn fn, std::string_view object = {})
{
    return { true, verb, fn, object };
}

inline std::string procedure_name(KindNames names, std::string_view verb, std::string_view object)
{
    if (object.empty())
        object = verb == "list" ? names.plural : names.singular;
    std::string out = std::string(verb) + "_" + std::string(object);
    std::replace(out.begin(), out.end(), ' ', '_');
    return out;
}

// Adds the entries to `f` in the order given.
template<class... Fn>
void add_procedures(RouterFragment& f, KindNames names, ProcedureEntry<Fn> const&... entries)
{
    auto add = [&](auto const& entry) {
        auto name = procedure_name(names, entry.verb, entry.object);
        if (entry.mutation)
            f.mutation(std::move(name), entry.fn);
        else
            f.query(std::move(name), entry.fn);
    };
    (add(entries), ...);
}

template<class... Fn>
RouterFragment procedures_of(KindNames names, ProcedureEntry<Fn> const&... entries)
{
    RouterFragment f;
    add_procedures(f, names, entries...);
    return f;
}

} // namespace quorvel_lib::api::handlers
