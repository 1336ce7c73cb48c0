#pragma once
// A service document as the console reads it: the JSON text parsed in place. The value lives
// until the end of the full expression, like any temporary.

#include <nlohmann/json.hpp>

#include "util/json_view.hpp"

namespace quorvel_test {

struct InPlace {
    quorvel_lib::util::JsonDocument document;
    operator quorvel_lib::util::JsonView() const { return document.root(); }
};

inline InPlace in_place(nlohmann::json const& value) { return { quorvel_lib::util::JsonDocument::parse(value.dump()).value() }; }

} // namespace quorvel_test
