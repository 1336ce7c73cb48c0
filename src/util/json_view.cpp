#include "util/json_view.hpp"

// simdjson's accessors confuse GCC 12's flow analysis about its own result pairs.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <simdjson.h>

#include <cstring>
#include <type_traits>

#include "util/json_depth.hpp"

namespace quorvel_lib::util {

using simdjson::dom::element;
using simdjson::dom::element_type;

static_assert(sizeof(element) <= 16 && std::is_trivially_copyable_v<element>, "a JsonView holds one simdjson element");

// The one place that turns the stored bytes back into simdjson's element and back.
struct JsonViewAccess {
    static element get(JsonView const& v)
    {
        element e;
        std::memcpy(static_cast<void*>(&e), v.element_, sizeof(element));
        return e;
    }
    static JsonView of(element e)
    {
        JsonView v;
        std::memcpy(v.element_, static_cast<void const*>(&e), sizeof(element));
        v.kind_ = kind_of(e);
        return v;
    }
    static JsonView::Kind kind_of(element e)
    {
        switch (e.type()) {
        case element_type::NULL_VALUE: return JsonView::Kind::Null;
        case element_type::BOOL: return JsonView::Kind::Boolean;
        case element_type::INT64: return JsonView::Kind::Integer;
        case element_type::UINT64: return JsonView::Kind::Unsigned;
        case element_type::DOUBLE: return JsonView::Kind::Float;
        case element_type::STRING: return JsonView::Kind::String;
        case element_type::ARRAY: return JsonView::Kind::Array;
        case element_type::OBJECT: return JsonView::Kind::Object;
        }
        return JsonView::Kind::Null;
    }
};

namespace {

element el(JsonView const& v) { return JsonViewAccess::get(v); }

// Copies out of simdjson's result pairs, which must not be iterated as temporaries. The kind
// is checked before each call.
simdjson::dom::array array_of(element e)
{
    simdjson::dom::array out;
    [[maybe_unused]] auto error = e.get(out);
    return out;
}

simdjson::dom::object object_of(element e)
{
    simdjson::dom::object out;
    [[maybe_unused]] auto error = e.get(out);
    return out;
}

// simdjson counts a value inside the innermost array or object as a level of its own, which
// json_depth_within does not. The everyday parser is set to the bound itself: it reads every
// text that nests less deeply and refuses every text beyond the bound. The one shape it refuses
// within the bound (a value inside arrays or objects exactly at the bound) is checked with
// json_depth_within and read by a parser one level deeper. Both readers thus take exactly the
// same texts, and the everyday path costs no extra pass over the text.
simdjson::dom::parser& thread_parser(std::size_t depth)
{
    auto make = [](std::size_t max_depth) {
        simdjson::dom::parser p;
        // Without this space the first parse allocates it, with the same depth bound.
        if (p.allocate(64 * 1024, max_depth) != simdjson::SUCCESS)
            throw std::bad_alloc();
        return p;
    };
    // The parsers keep only scratch space between parses; the documents own their values.
    if (depth == json_depth_limit) {
        thread_local simdjson::dom::parser parser = make(json_depth_limit);
        return parser;
    }
    thread_local simdjson::dom::parser deeper = make(json_depth_limit + 1);
    return deeper;
}

auto parse_into(simdjson::dom::document& document, std::string_view text)
{
    auto parsed = thread_parser(json_depth_limit).parse_into_document(document, text.data(), text.size());
    if (parsed.error() == simdjson::DEPTH_ERROR && json_depth_within(text))
        parsed = thread_parser(json_depth_limit + 1).parse_into_document(document, text.data(), text.size());
    return parsed;
}

void append_tree(nlohmann::json& out, element e)
{
    switch (e.type()) {
    case element_type::NULL_VALUE: out = nullptr; break;
    case element_type::BOOL: out = bool(e.get_bool().value_unsafe()); break;
    case element_type::INT64: out = e.get_int64().value_unsafe(); break;
    case element_type::UINT64: out = e.get_uint64().value_unsafe(); break;
    case element_type::DOUBLE: out = e.get_double().value_unsafe(); break;
    case element_type::STRING: out = std::string(e.get_string().value_unsafe()); break;
    case element_type::ARRAY:
        out = nlohmann::json::array();
        for (element item : array_of(e))
            append_tree(out.emplace_back(), item);
        break;
    case element_type::OBJECT:
        out = nlohmann::json::object();
        for (auto member : object_of(e))
            append_tree(out[std::string(member.key)], member.value);
        break;
    }
}

} // namespace

struct JsonDocument::Storage {
    simdjson::dom::document document;
};

JsonDocument::JsonDocument() = default;
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

Result<JsonDocument, std::string> JsonDocument::parse(std::string_view text)
{
    // One bound for every text the console reads or passes on: an answer accepted here must
    // also fit the answer to the page and every reader after it.
    JsonDocument out;
    out.storage_ = std::make_unique<Storage>();
    auto parsed = parse_into(out.storage_->document, text);
    if (parsed.error() == simdjson::NUMBER_ERROR) {
        // simdjson refuses integers beyond 64 bits, which the service may still hold in
        // metadata; read such a text the tolerant way and keep what that reader made of it.
        auto tolerant = parse_json_bounded(text);
        if (tolerant.is_discarded())
            return Failure<std::string> { "the text is not JSON" };
        std::string rewritten = tolerant.dump();
        parsed = parse_into(out.storage_->document, rewritten);
    }
    if (parsed.error() == simdjson::DEPTH_ERROR)
        return Failure<std::string> { "the text nests more deeply than allowed" };
    if (parsed.error())
        return Failure<std::string> { std::string("the text is not JSON: ") + simdjson::error_message(parsed.error()) };
    out.root_ = JsonViewAccess::of(parsed.value_unsafe());
    return out;
}

bool JsonView::boolean() const { return el(*this).get_bool().value_unsafe(); }

std::string_view JsonView::string() const { return el(*this).get_string().value_unsafe(); }

std::int64_t JsonView::integer() const { return el(*this).get_int64().value_unsafe(); }

std::uint64_t JsonView::unsigned_integer() const { return el(*this).get_uint64().value_unsafe(); }

double JsonView::number() const
{
    element e = el(*this);
    switch (e.type()) {
    case element_type::INT64: return static_cast<double>(e.get_int64().value_unsafe());
    case element_type::UINT64: return static_cast<double>(e.get_uint64().value_unsafe());
    default: return e.get_double().value_unsafe();
    }
}

std::size_t JsonView::size() const
{
    element e = el(*this);
    if (e.type() == element_type::ARRAY)
        return array_of(e).size();
    if (e.type() == element_type::OBJECT)
        return object_of(e).size();
    return 0;
}

bool JsonView::find(std::string_view key, JsonView& out) const
{
    element e = el(*this);
    if (e.type() != element_type::OBJECT)
        return false;
    bool found = false;
    for (auto member : object_of(e)) {
        if (member.key == key) {
            out = JsonViewAccess::of(member.value);
            found = true;
        }
    }
    return found;
}

bool JsonView::walk_elements(bool (*call)(void*, JsonView const&), void* fn) const
{
    element e = el(*this);
    if (e.type() != element_type::ARRAY)
        return true;
    for (element item : array_of(e))
        if (!call(fn, JsonViewAccess::of(item)))
            return false;
    return true;
}

bool JsonView::walk_members(bool (*call)(void*, std::string_view, JsonView const&), void* fn) const
{
    element e = el(*this);
    if (e.type() != element_type::OBJECT)
        return true;
    for (auto member : object_of(e))
        if (!call(fn, member.key, JsonViewAccess::of(member.value)))
            return false;
    return true;
}

void JsonView::append_text(std::string& out) const
{
    // Reused, so that writing the metadata of every record of a list allocates nothing here.
    thread_local simdjson::internal::string_builder<> builder;
    builder.clear();
    builder.append(el(*this));
    out += builder.str();
}

std::string JsonView::text() const
{
    std::string out;
    append_text(out);
    return out;
}

nlohmann::json JsonView::tree() const
{
    nlohmann::json out;
    append_tree(out, el(*this));
    return out;
}

} // namespace quorvel_lib::util
