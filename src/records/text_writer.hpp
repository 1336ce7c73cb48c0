#pragma once
// Writes a record's JSON text straight into a string, without building a JSON tree first.
// The text is byte for byte what `records::write(v).dump()` gives: the page and the tests may
// rely on either form. So members come out in ascending byte order of their names (the order
// in which the tree keeps them), strings are escaped as the tree's writer escapes them, and a
// string that is not valid UTF-8 fails the whole text (the tree's writer refuses it too).
//
// Value kinds are TextWriter specialisations, next to their Codec. `append` adds the value's
// text to `out` and returns false when the value cannot be written; `out` then holds a partial
// text that the caller throws away.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/record.hpp"

namespace quorvel_lib::records {

template<class T, class = void>
struct TextWriter;

// A JSON string: quotes, `"` `\` and control characters escaped, everything else as is.
// False when the text is not valid UTF-8.
bool append_json_string(std::string_view text, std::string& out);

// Any JSON value as the tree's own writer gives it, numbers kept as written among them.
// False when it refuses the value.
bool append_json_tree(Json const& value, std::string& out);

// --- value writers -------------------------------------------------------------------------

template<>
struct TextWriter<std::string> {
    static bool append(std::string const& v, std::string& out) { return append_json_string(v, out); }
};

template<>
struct TextWriter<bool> {
    static bool append(bool v, std::string& out)
    {
        out += v ? "true" : "false";
        return true;
    }
};

template<class I>
struct TextWriter<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool append(I v, std::string& out)
    {
        char digits[24];
        auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        out.append(digits, end);
        return true;
    }
};

// Rare in answers: the tree's shortest round-trip form is kept by letting it write the number.
template<>
struct TextWriter<double> {
    static bool append(double v, std::string& out) { return append_json_tree(Json(v), out); }
};

template<>
struct TextWriter<Json> {
    static bool append(Json const& v, std::string& out) { return append_json_tree(v, out); }
};

template<>
struct TextWriter<JsonObject> {
    static bool append(JsonObject const& v, std::string& out)
    {
        // Already compact JSON, checked when it was read.
        out += v.text();
        return true;
    }
};

template<>
struct TextWriter<Null> {
    static bool append(Null, std::string& out)
    {
        out += "null";
        return true;
    }
};

template<class T>
struct TextWriter<std::vector<T>> {
    static bool append(std::vector<T> const& v, std::string& out)
    {
        out += '[';
        bool first = true;
        for (auto const& item : v) {
            if (!first)
                out += ',';
            first = false;
            if (!TextWriter<T>::append(item, out))
                return false;
        }
        out += ']';
        return true;
    }
};

template<class T>
struct TextWriter<std::optional<T>> {
    static bool append(std::optional<T> const& v, std::string& out)
    {
        if (!v) {
            out += "null";
            return true;
        }
        return TextWriter<T>::append(*v, out);
    }
};

template<class T>
struct TextWriter<Tri<T>> {
    static bool append(Tri<T> const& v, std::string& out)
    {
        if (!v.has_value()) {
            out += "null";
            return true;
        }
        return TextWriter<T>::append(v.value, out);
    }
};

template<class... T>
struct TextWriter<std::tuple<T...>> {
    static bool append(std::tuple<T...> const& v, std::string& out)
    {
        out += '[';
        bool ok = std::apply(
            [&](auto const&... item) {
                bool first = true;
                return ((append_item(item, out, first)) && ...);
            },
            v);
        out += ']';
        return ok;
    }

private:
    template<class V>
    static bool append_item(V const& item, std::string& out, bool& first)
    {
        if (!first)
            out += ',';
        first = false;
        return TextWriter<V>::append(item, out);
    }
};

// --- records -------------------------------------------------------------------------------

namespace detail {

// Member names are written without escaping, so they must need none; a name given twice
// would leave the tree with one member and the text with two.
constexpr bool is_plain_member_name(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\')
            return false;
    }
    return true;
}

template<class R>
struct MemberWriter {
    std::string_view name;
    bool (*write)(R const&, std::string&);
};

template<class R, size_t I>
bool write_member(R const& v, std::string& out)
{
    auto const& m = std::get<I>(Describe<R>::members);
    using V = std::decay_t<decltype(v.*(m.pointer))>;
    return TextWriter<V>::append(v.*(m.pointer), out);
}

template<class R, size_t... I>
constexpr auto members_by_name(std::index_sequence<I...>)
{
    std::array<MemberWriter<R>, sizeof...(I)> entries { MemberWriter<R> { std::get<I>(Describe<R>::members).name, &write_member<R, I> }... };
    std::sort(entries.begin(), entries.end(), [](auto const& a, auto const& b) { return a.name < b.name; });
    return entries;
}

template<class R>
constexpr size_t member_count = std::tuple_size_v<std::decay_t<decltype(Describe<R>::members)>>;

// A record's members in the order in which the tree keeps them, worked out once per type.
template<class R>
inline constexpr auto sorted_members = members_by_name<R>(std::make_index_sequence<member_count<R>> {});

template<class Entries>
constexpr bool names_are_plain_and_distinct(Entries const& entries)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!is_plain_member_name(entries[i].name))
            return false;
        if (i > 0 && entries[i - 1].name == entries[i].name)
            return false;
    }
    return true;
}

}

template<class R>
struct TextWriter<R, std::enable_if_t<IsRecord<R>::value>> {
    static_assert(detail::names_are_plain_and_distinct(detail::sorted_members<R>), "record member names must be distinct and need no escaping");

    static bool append(R const& v, std::string& out)
    {
        out += '{';
        bool first = true;
        for (auto const& entry : detail::sorted_members<R>) {
            out += first ? "\"" : ",\"";
            first = false;
            out += entry.name;
            out += "\":";
            if (!entry.write(v, out))
                return false;
        }
        out += '}';
        return true;
    }
};

// --- entry point ---------------------------------------------------------------------------

// Appends the JSON text of `v` to `out`; false when a string in it is not valid UTF-8.
template<class T>
bool write_text(T const& v, std::string& out) { return TextWriter<T>::append(v, out); }

} // namespace quorvel_lib::records
