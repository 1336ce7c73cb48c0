#pragma once
// Describe-once records. Each record is a plain struct described once (member names, pointers
// to members, in declaration order); from that description the strict reader, the writer and
// the TypeScript description are derived. Value kinds are Codec specialisations.
//
// Reading rules: a record reads from an object (exact member names, unknown members ignored,
// last duplicate wins since the parser keeps the last value) or from an array of exactly the
// member count in declaration order. Required members must hold a value of their type;
// optional members may be absent or null; a tri-state member's null clears in the object form
// and, as absence does, leaves in the array form. Integers only from JSON integers in range.
// A member added to a record after its array form was in use (`added_member`) may be left out
// of an array: one without it holds the other members at the positions they always had.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "records/type_registry.hpp"
#include "util/json_exact.hpp"

namespace quorvel_lib::records {

using Json = nlohmann::json;

// Where a read failed, innermost member last; for diagnostics only.
struct ReadError {
    std::vector<std::string> path;
    std::string what;
    std::string render() const;
};

template<class T, class = void>
struct Codec;

// --- member descriptions -------------------------------------------------------------------

template<class R, class M>
struct Member {
    std::string_view name;
    M R::*pointer;
    bool array_may_omit = false;
};

template<class R, class M>
constexpr Member<R, M> member(std::string_view name, M R::*pointer) { return { name, pointer }; }

// Specialise for each record: `static constexpr std::string_view name` and
// `static constexpr auto members = std::make_tuple(member(...), ...)`.
template<class T>
struct Describe;

template<class T, class = void>
struct IsRecord : std::false_type { };
template<class T>
struct IsRecord<T, std::void_t<decltype(Describe<T>::members)>> : std::true_type { };

// --- presence kinds ------------------------------------------------------------------------

// A member whose absence and null mean different things (absent: leave unchanged, null: remove).
template<class T>
struct Tri {
    enum class State { Absent, Null, Value } state = State::Absent;
    T value {};

    static Tri absent() { return {}; }
    static Tri null() { return { State::Null, {} }; }
    static Tri of(T v) { return { State::Value, std::move(v) }; }
    bool is_absent() const { return state == State::Absent; }
    bool is_null() const { return state == State::Null; }
    bool has_value() const { return state == State::Value; }
    bool operator==(Tri const&) const = default;
};

template<class T>
struct IsOptionalLike : std::false_type { };
template<class T>
struct IsOptionalLike<std::optional<T>> : std::true_type { };
template<class T>
struct IsOptionalLike<Tri<T>> : std::true_type { };

// A tri-state member may be left out of the object, which differs from sending null; its
// TypeScript member is therefore optional (`name?: T | null`).
template<class T>
struct IsTri : std::false_type { };
template<class T>
struct IsTri<Tri<T>> : std::true_type { };

// A member that callers of a record's array form have never sent: an array may leave it out.
template<class R, class M>
constexpr Member<R, M> added_member(std::string_view name, M R::*pointer)
{
    static_assert(IsOptionalLike<M>::value, "only an optional member can be left out");
    return { name, pointer, true };
}

// --- value codecs --------------------------------------------------------------------------

template<>
struct Codec<std::string> {
    static bool read(Json const& j, std::string& out, ReadError&)
    {
        if (!j.is_string())
            return false;
        out = j.get_ref<std::string const&>();
        return true;
    }
    static Json write(std::string const& v) { return v; }
    static std::string ts(TypeRegistry&) { return "string"; }
};

template<>
struct Codec<bool> {
    static bool read(Json const& j, bool& out, ReadError&)
    {
        if (!j.is_boolean())
            return false;
        out = j.get<bool>();
        return true;
    }
    static Json write(bool v) { return v; }
    static std::string ts(TypeRegistry&) { return "boolean"; }
};

// Integers come only from JSON integers (never 5.0 or 5e0), and only within the type's range.
// A number kept as written (util/json_exact.hpp) is never one of those.
template<class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static bool read(Json const& j, I& out, ReadError&)
    {
        if (auto written = util::exact_number_text(j)) {
            // -0 is kept as written for metadata, and is still the integer 0.
            if (*written != "-0")
                return false;
            out = 0;
            return true;
        }
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                return false;
            out = static_cast<I>(v);
            return true;
        }
        if (j.is_number_integer()) {
            auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<I>) {
                if (v < 0)
                    return false;
                if (static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                    return false;
            } else {
                if (v < static_cast<std::int64_t>(std::numeric_limits<I>::min()) || v > static_cast<std::int64_t>(std::numeric_limits<I>::max()))
                    return false;
            }
            out = static_cast<I>(v);
            return true;
        }
        return false;
    }
    static Json write(I v) { return v; }
    static std::string ts(TypeRegistry&) { return sizeof(I) > 4 ? "bigint" : "number"; }
};

template<>
struct Codec<double> {
    static bool read(Json const& j, double& out, ReadError&)
    {
        if (auto written = util::exact_number_text(j)) {
            // The nearest double; a number beyond a double's range is none.
            out = std::strtod(std::string(*written).c_str(), nullptr);
            return std::isfinite(out);
        }
        if (!j.is_number())
            return false;
        out = j.get<double>();
        return true;
    }
    static Json write(double v) { return v; }
    static std::string ts(TypeRegistry&) { return "number"; }
};

// Any JSON value, passed through unchanged: its numbers as written when it was read exactly.
template<>
struct Codec<Json> {
    static bool read(Json const& j, Json& out, ReadError&)
    {
        out = j;
        return true;
    }
    static Json write(Json const& v) { return v; }
    static std::string ts(TypeRegistry&) { return "JsonValue"; }
};

// A JSON object of arbitrary values (metadata), kept as its compact text: whether it comes
// from the page or from the service, the console only passes it on. The service keeps metadata
// numbers as written (integers beyond 64 bits, decimals of any length); a text read from its
// answer (`from_text`) keeps them so, an object read from the page's request (an exact tree,
// util/json_exact.hpp) keeps them so, and answers and service documents carry them so.
class JsonObject {
public:
    JsonObject() = default;
    // `object` must be a JSON object; numbers kept as written stay so.
    explicit JsonObject(Json const& object) : text_(util::exact_text(object)) { }
    // `text` must be the compact text of one JSON object.
    static JsonObject from_text(std::string text)
    {
        JsonObject out;
        out.text_ = std::move(text);
        return out;
    }

    std::string const& text() const { return text_; }
    // For reading values: integers within 64 bits exactly, other numbers as doubles. Never
    // throws: a number beyond a double's range, which nlohmann refuses, becomes the largest
    // double of its sign.
    Json tree() const;
    // For writing the object on (a service document): every number as written, whatever its
    // size (util/json_exact.hpp). Written with util::append_exact_text, never with `dump`.
    Json exact_tree() const;
    bool empty() const { return text_ == "{}"; }
    // The same members and values, in whatever order they were written; numbers are the same
    // when written the same (1.10 is not 1.1: the service keeps them apart).
    bool operator==(JsonObject const& other) const { return text_ == other.text_ || exact_tree() == other.exact_tree(); }

private:
    std::string text_ = "{}";
};

template<>
struct Codec<JsonObject> {
    static bool read(Json const& j, JsonObject& out, ReadError&)
    {
        if (!j.is_object())
            return false;
        out = JsonObject(j);
        return true;
    }
    static Json write(JsonObject const& v) { return v.tree(); }
    static std::string ts(TypeRegistry&) { return "{ [key in string]: JsonValue }"; }
};

// A value that is always JSON null: the input of procedures without input, and the result of
// procedures that return nothing.
struct Null {
    bool operator==(Null const&) const = default;
};

template<>
struct Codec<Null> {
    static bool read(Json const& j, Null&, ReadError&) { return j.is_null(); }
    static Json write(Null) { return nullptr; }
    static std::string ts(TypeRegistry&) { return "null"; }
};

template<class T>
struct Codec<std::vector<T>> {
    static bool read(Json const& j, std::vector<T>& out, ReadError& err)
    {
        if (!j.is_array())
            return false;
        out.clear();
        out.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            T item {};
            if (!Codec<T>::read(j[i], item, err)) {
                err.path.insert(err.path.begin(), "[" + std::to_string(i) + "]");
                return false;
            }
            out.push_back(std::move(item));
        }
        return true;
    }
    static Json write(std::vector<T> const& v)
    {
        Json out = Json::array();
        for (auto const& item : v)
            out.push_back(Codec<T>::write(item));
        return out;
    }
    static std::string ts(TypeRegistry& r) { return Codec<T>::ts(r) + "[]"; }
};

// As a whole value, null stands for none; as a record member, absent does too.
template<class T>
struct Codec<std::optional<T>> {
    static bool read(Json const& j, std::optional<T>& out, ReadError& err)
    {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        T v {};
        if (!Codec<T>::read(j, v, err))
            return false;
        out = std::move(v);
        return true;
    }
    static Json write(std::optional<T> const& v) { return v ? Codec<T>::write(*v) : Json(nullptr); }
    static std::string ts(TypeRegistry& r) { return Codec<T>::ts(r) + " | null"; }
};

template<class T>
struct Codec<Tri<T>> {
    static bool read(Json const& j, Tri<T>& out, ReadError& err)
    {
        if (j.is_null()) {
            out = Tri<T>::null();
            return true;
        }
        T v {};
        if (!Codec<T>::read(j, v, err))
            return false;
        out = Tri<T>::of(std::move(v));
        return true;
    }
    static Json write(Tri<T> const& v) { return v.has_value() ? Codec<T>::write(v.value) : Json(nullptr); }
    static std::string ts(TypeRegistry& r) { return Codec<T>::ts(r) + " | null"; }
};

// A fixed-length JSON array, such as the [id, record] input of update procedures.
template<class... T>
struct Codec<std::tuple<T...>> {
    static bool read(Json const& j, std::tuple<T...>& out, ReadError& err)
    {
        if (!j.is_array() || j.size() != sizeof...(T))
            return false;
        return read_each(j, out, err, std::index_sequence_for<T...> {});
    }
    static Json write(std::tuple<T...> const& v)
    {
        Json out = Json::array();
        std::apply([&](auto const&... item) { (out.push_back(Codec<std::decay_t<decltype(item)>>::write(item)), ...); }, v);
        return out;
    }
    static std::string ts(TypeRegistry& r)
    {
        std::string out = "[";
        bool first = true;
        ((out += (first ? "" : ", ") + Codec<T>::ts(r), first = false), ...);
        return out + "]";
    }

private:
    template<size_t... I>
    static bool read_each(Json const& j, std::tuple<T...>& out, ReadError& err, std::index_sequence<I...>)
    {
        return (Codec<T>::read(j[I], std::get<I>(out), err) && ...);
    }
};

// --- records -------------------------------------------------------------------------------

template<class R>
struct Codec<R, std::enable_if_t<IsRecord<R>::value>> {
    static constexpr auto& members = Describe<R>::members;
    static constexpr size_t count = std::tuple_size_v<std::decay_t<decltype(Describe<R>::members)>>;
    static constexpr size_t added_count = std::apply([](auto const&... m) { return (size_t { m.array_may_omit } + ... + 0); }, Describe<R>::members);

    static bool read(Json const& j, R& out, ReadError& err)
    {
        if (j.is_object())
            return std::apply([&](auto const&... m) { return (read_named(j, out, m, err) && ...); }, members);
        if (j.is_array()) {
            bool whole = j.size() == count;
            if (!whole && (added_count == 0 || j.size() != count - added_count))
                return false;
            size_t index = 0;
            return std::apply([&](auto const&... m) { return (read_element(j, index, whole, out, m, err) && ...); }, members);
        }
        return false;
    }

    static Json write(R const& v)
    {
        Json out = Json::object();
        std::apply([&](auto const&... m) { ((out[std::string(m.name)] = Codec<member_type<decltype(m)>>::write(v.*(m.pointer))), ...); }, members);
        return out;
    }

    static std::string ts(TypeRegistry& r)
    {
        std::string name(Describe<R>::name);
        if (!r.has(name)) {
            r.reserve(name);
            std::string body;
            std::apply([&](auto const&... m) { ((body += (body.empty() ? "" : "; ") + ts_member(m, r)), ...); }, members);
            r.define(name, "export type " + name + " = { " + body + " }");
        }
        return name;
    }

private:
    template<class M>
    using member_type = std::decay_t<decltype(std::declval<R&>().*(std::declval<M>().pointer))>;

    template<class M>
    static std::string ts_member(M const& m, TypeRegistry& r)
    {
        using V = member_type<M>;
        return std::string(m.name) + (IsTri<V>::value ? "?: " : ": ") + Codec<V>::ts(r);
    }

    template<class M>
    static bool read_value(Json const& value, R& out, M const& m, ReadError& err)
    {
        using V = member_type<M>;
        if (!IsOptionalLike<V>::value && value.is_null())
            return fail_at(m, err, "required member is null");
        if (!Codec<V>::read(value, out.*(m.pointer), err))
            return fail_at(m, err, "value of the wrong kind");
        return true;
    }

    template<class M>
    static bool read_named(Json const& j, R& out, M const& m, ReadError& err)
    {
        using V = member_type<M>;
        auto it = j.find(m.name);
        if (it == j.end()) {
            if constexpr (IsOptionalLike<V>::value) {
                out.*(m.pointer) = V {};
                return true;
            }
            return fail_at(m, err, "required member is missing");
        }
        return read_value(*it, out, m, err);
    }

    template<class M>
    static bool read_element(Json const& j, size_t& index, bool whole, R& out, M const& m, ReadError& err)
    {
        using V = member_type<M>;
        if (m.array_may_omit && !whole) {
            out.*(m.pointer) = V {};
            return true;
        }
        // The array form has always meant "leave this one" by null: only the object form can
        // say "clear" (a null) apart from "leave" (no member).
        if constexpr (IsTri<V>::value) {
            if (j[index].is_null()) {
                ++index;
                out.*(m.pointer) = V {};
                return true;
            }
        }
        return read_value(j[index++], out, m, err);
    }

    template<class M>
    static bool fail_at(M const& m, ReadError& err, char const* what)
    {
        if (err.what.empty())
            err.what = what;
        err.path.insert(err.path.begin(), std::string(m.name));
        return false;
    }
};

// --- entry points --------------------------------------------------------------------------

template<class T>
bool read(Json const& j, T& out, ReadError* err = nullptr)
{
    ReadError local;
    bool ok = Codec<T>::read(j, out, err ? *err : local);
    if (!ok && err && err->what.empty())
        err->what = "value of the wrong kind";
    return ok;
}

template<class T>
std::optional<T> read(Json const& j)
{
    T out {};
    if (!read(j, out))
        return std::nullopt;
    return out;
}

template<class T>
Json write(T const& v) { return Codec<T>::write(v); }

template<class T>
std::string typescript(TypeRegistry& r) { return Codec<T>::ts(r); }

} // namespace quorvel_lib::records

// QUORVEL_RECORD(Type, a, b, c) describes a record whose JSON member names equal its C++
// member names, in declaration order.
#define QUORVEL_RECORD_MEMBER(Type, m) ::quorvel_lib::records::member(#m, &Type::m)
#define QUORVEL_RECORD_EXPAND(x) x
#define QUORVEL_RECORD_FE_1(T, a) QUORVEL_RECORD_MEMBER(T, a)
#define QUORVEL_RECORD_FE_2(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_1(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_3(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_2(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_4(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_3(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_5(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_4(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_6(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_5(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_7(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_6(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_8(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_7(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_9(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_8(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_10(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_9(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_11(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_10(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_12(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_11(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_13(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_12(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_14(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_13(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_15(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_14(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_16(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_15(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_17(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_16(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_18(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_17(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_19(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_18(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_20(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_19(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_21(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_20(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_22(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_21(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_23(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_22(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_24(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_23(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_25(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_24(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_26(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_25(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_27(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_26(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_28(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_27(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_29(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_28(T, __VA_ARGS__))
#define QUORVEL_RECORD_FE_30(T, a, ...) QUORVEL_RECORD_MEMBER(T, a), QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_FE_29(T, __VA_ARGS__))
#define QUORVEL_RECORD_NTH(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, N, ...) QUORVEL_RECORD_FE_##N
#define QUORVEL_RECORD_MEMBERS(T, ...) \
    QUORVEL_RECORD_EXPAND(QUORVEL_RECORD_NTH(__VA_ARGS__, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)(T, __VA_ARGS__))

#define QUORVEL_RECORD(Type, ...)                                                                  \
    template<>                                                                                     \
    struct quorvel_lib::records::Describe<Type> {                                                  \
        static constexpr std::string_view name = #Type;                                            \
        static constexpr auto members = std::make_tuple(QUORVEL_RECORD_MEMBERS(Type, __VA_ARGS__)); \
    }
