#pragma once
// Fast, read-only JSON for the service's answers. A JsonDocument parses a text once into a
// compact tape (simdjson); JsonView values point into it and are read in place, so a list
// answer becomes records without an intermediate tree of its own. The parser refuses nesting
// beyond `json_depth_limit`, which also bounds the one recursive walk here (`tree()`).
//
// simdjson stays out of this header: it is large, and the readers only need these few calls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/result.hpp"

namespace quorvel_lib::util {

class JsonDocument;

class JsonView {
public:
    enum class Kind { Null, Boolean, Integer, Unsigned, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_boolean() const { return kind() == Kind::Boolean; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }
    // Integers of either sign; a number written with a fraction or an exponent is a float.
    bool is_integer() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
    bool is_number() const { return is_integer() || kind() == Kind::Float; }

    // Each accessor expects its kind (checked by the caller).
    bool boolean() const;
    std::string_view string() const;
    // Unsigned values above INT64_MAX are only readable as `unsigned_integer`.
    std::int64_t integer() const;
    std::uint64_t unsigned_integer() const;
    double number() const;

    // Elements of an array or members of an object.
    std::size_t size() const;

    // The member named `key` of an object (the last one when a key repeats); none when absent
    // or when this is not an object.
    bool find(std::string_view key, JsonView& out) const;

    // Calls `f(element)` for each element of an array, in order, until it returns false.
    template<class F>
    bool each_element(F&& f) const
    {
        return walk_elements([](void* fn, JsonView const& v) { return (*static_cast<std::remove_reference_t<F>*>(fn))(v); }, &f);
    }
    // Calls `f(key, value)` for each member of an object, in order, until it returns false.
    template<class F>
    bool each_member(F&& f) const
    {
        return walk_members(
            [](void* fn, std::string_view key, JsonView const& v) { return (*static_cast<std::remove_reference_t<F>*>(fn))(key, v); }, &f);
    }

    // The value as compact JSON text.
    std::string text() const;
    void append_text(std::string& out) const;
    // The value as an nlohmann tree, for the few places that keep one (failure bodies).
    nlohmann::json tree() const;

private:
    friend class JsonDocument;
    friend struct JsonViewAccess;
    bool walk_elements(bool (*call)(void*, JsonView const&), void* fn) const;
    bool walk_members(bool (*call)(void*, std::string_view, JsonView const&), void* fn) const;

    // A simdjson element: a pointer to its document and a position on the tape.
    alignas(8) unsigned char element_[16] {};
    Kind kind_ = Kind::Null;
};

// Each element of the array `list` read by `read` (a JsonView to a Result), in order; the first
// failure fails the whole list.
template<class Read>
auto read_elements(JsonView const& list, Read read)
    -> Result<std::vector<typename decltype(read(list))::ValueType>, typename decltype(read(list))::ErrorType>
{
    using Item = decltype(read(list));
    std::vector<typename Item::ValueType> out;
    out.reserve(list.size());
    std::optional<typename Item::ErrorType> failure;
    list.each_element([&](JsonView const& element) {
        auto item = read(element);
        if (!item) {
            failure = std::move(item).error();
            return false;
        }
        out.push_back(std::move(item).value());
        return true;
    });
    if (failure)
        return Failure<typename Item::ErrorType> { std::move(*failure) };
    return out;
}

class JsonDocument {
public:
    JsonDocument();
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    // The whole text as one JSON value, or why not (nesting beyond the bound, a syntax error,
    // invalid UTF-8). The message never quotes the text.
    static Result<JsonDocument, std::string> parse(std::string_view text);

    JsonView root() const { return root_; }

private:
    struct Storage;
    std::unique_ptr<Storage> storage_;
    JsonView root_;
};

} // namespace quorvel_lib::util
