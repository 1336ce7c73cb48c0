#include "records/record.hpp"

#include "util/json_view.hpp"

namespace quorvel_lib::records {

Json JsonObject::tree() const
{
    Json tree = Json::parse(text_, nullptr, false);
    if (!tree.is_discarded())
        return tree;
    // Only a number nlohmann cannot hold makes a kept object text unreadable to it; the
    // in-place reader reads such a number as a stand-in double.
    auto document = util::JsonDocument::parse(text_);
    return document ? document.value().root().tree() : Json::object();
}

Json JsonObject::exact_tree() const
{
    // The text is one JSON object whichever way it came in, so this never fails in practice.
    auto tree = util::parse_exact(text_);
    return tree ? std::move(tree).value() : Json::object();
}

} // namespace quorvel_lib::records
