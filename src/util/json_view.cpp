#include "util/json_view.hpp"

// simdjson's accessors confuse GCC 12's flow analysis about its own result pairs.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include <fmt/core.h>

#include "util/json_depth.hpp"

namespace quorvel_lib::util {
struct TapePlace;
}

// An element's place on its document's tape, which simdjson keeps to itself and its string
// builders. This builder builds nothing: it only reads that place, by which a number's written
// form is found again (see ExactDocument).
template<>
class simdjson::internal::string_builder<quorvel_lib::util::TapePlace> {
public:
    static std::size_t of(simdjson::dom::element e) { return e.tape.json_index; }
    static simdjson::dom::document const* document_of(simdjson::dom::element e) { return e.tape.doc; }
};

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

using Place = simdjson::internal::string_builder<TapePlace>;

// A parsed document that also knows how each of its non-integer numbers was written. simdjson
// keeps a number as a double, which writes 0.1000000000000000055511151231257827 back as 0.1
// and 1.10 as 1.1; the service keeps metadata numbers as written, and so must the console.
// Integers that fit 64 bits come back as written anyway, all but -0, which simdjson reads as 0
// and which is noted here too; longer ones and numbers beyond a double's range, which simdjson
// refuses, are parsed as stand-in doubles (see `with_stand_ins`) and written back from here too.
struct ExactDocument : simdjson::dom::document {
    // By place on the tape, ascending.
    std::vector<std::pair<std::size_t, std::string>> written;

    std::string const* written_at(std::size_t place) const
    {
        auto it = std::lower_bound(written.begin(), written.end(), place, [](auto const& entry, std::size_t p) { return entry.first < p; });
        return it != written.end() && it->first == place ? &it->second : nullptr;
    }
};

ExactDocument const& document_of(element e) { return static_cast<ExactDocument const&>(*Place::document_of(e)); }

// Calls `f(offset, length)` for each number in a JSON text, in order; strings are skipped.
// The text is JSON already (it parsed), so a number is a run of number characters that starts
// outside a string with '-' or a digit.
template<class F>
void each_number(std::string_view text, F&& f)
{
    auto is_number_char = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; };
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            std::size_t start = i;
            while (i < text.size() && is_number_char(text[i]))
                ++i;
            f(start, i - start);
        } else {
            ++i;
        }
    }
}

// Whether `token` is a number as JSON writes one: an optional minus, an integer part without
// leading zeros, an optional fraction and an optional exponent, each with at least one digit.
bool is_number_token(std::string_view token)
{
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t start = i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < token.size() && token[i] == '-')
        ++i;
    if (i < token.size() && token[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < token.size() && token[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        if (i < token.size() && (token[i] == '+' || token[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// Whether simdjson reads the number: integers within 64 bits, others within a double's range.
bool simdjson_reads(std::string_view number)
{
    char const* first = number.data();
    char const* last = first + number.size();
    if (number.find_first_of(".eE") == std::string_view::npos) {
        if (number.front() == '-') {
            std::int64_t v;
            return std::from_chars(first, last, v).ec != std::errc::result_out_of_range;
        }
        std::uint64_t v;
        return std::from_chars(first, last, v).ec != std::errc::result_out_of_range;
    }
    return std::isfinite(std::strtod(std::string(number).c_str(), nullptr));
}

// The text with each number simdjson refuses replaced by a double it reads: the nearest one, or
// the largest for a number beyond range. None when there is no such number, or when any run of
// number characters is not a JSON number: a stand-in must never make a malformed token such as
// 1e400e5 or 0123 pass, since the text would then be written on as it came.
std::optional<std::string> with_stand_ins(std::string_view text)
{
    std::string out;
    std::size_t copied = 0;
    bool malformed = false;
    each_number(text, [&](std::size_t offset, std::size_t length) {
        std::string_view number = text.substr(offset, length);
        if (malformed || !is_number_token(number)) {
            malformed = true;
            return;
        }
        if (simdjson_reads(number))
            return;
        double nearest = std::strtod(std::string(number).c_str(), nullptr);
        if (!std::isfinite(nearest))
            nearest = std::copysign(std::numeric_limits<double>::max(), nearest);
        std::string stand_in = fmt::format("{}", nearest);
        if (stand_in.find_first_of(".e") == std::string::npos)
            stand_in += ".0";
        out.append(text.substr(copied, offset - copied));
        out += stand_in;
        copied = offset + length;
    });
    if (malformed || copied == 0)
        return std::nullopt;
    out.append(text.substr(copied));
    return out;
}

// Whether the text may hold the integer -0, which simdjson reads as 0: a "-0" that no more of a
// number follows. In dates and other texts "-0" comes before a digit, so answers seldom pay for
// the look at their numbers that this asks for.
bool may_hold_negative_zero(std::string_view text)
{
    for (auto at = text.find("-0"); at != std::string_view::npos; at = text.find("-0", at + 2)) {
        char next = at + 2 < text.size() ? text[at + 2] : ' ';
        if (!((next >= '0' && next <= '9') || next == '.' || next == 'e' || next == 'E'))
            return true;
    }
    return false;
}

// Fills `written` with the written form of each double on the tape, and of each -0, taken from
// `text` (the text as the service wrote it; numbers stand in the same order on the tape as in
// the text). Tape words: the type in the top byte; a number takes two words, everything else one.
void note_written_numbers(ExactDocument& doc, std::string_view text)
{
    std::uint64_t const* tape = doc.tape.get();
    std::size_t const end = tape[0] & simdjson::internal::JSON_VALUE_MASK;
    bool const zeros = may_hold_negative_zero(text);
    std::vector<std::pair<std::size_t, std::size_t>> places; // place, ordinal among numbers
    std::size_t numbers = 0;
    for (std::size_t i = 1; i < end;) {
        char type = static_cast<char>(tape[i] >> 56);
        if (type == 'l' || type == 'u' || type == 'd') {
            if (type == 'd' || (zeros && type == 'l' && tape[i + 1] == 0))
                places.emplace_back(i, numbers);
            ++numbers;
            i += 2;
        } else {
            ++i;
        }
    }
    if (places.empty())
        return;
    std::vector<std::string_view> tokens;
    tokens.reserve(numbers);
    each_number(text, [&](std::size_t offset, std::size_t length) { tokens.push_back(text.substr(offset, length)); });
    if (tokens.size() != numbers)
        return; // cannot happen for a text that parsed; simdjson's own form is kept then
    doc.written.reserve(places.size());
    for (auto [place, ordinal] : places)
        if (static_cast<char>(tape[place] >> 56) == 'd' || tokens[ordinal] == "-0")
            doc.written.emplace_back(place, std::string(tokens[ordinal]));
}

// A value as compact text, each non-integer number (and -0) as written.
void append_exact(element e, ExactDocument const& doc, std::string& out, simdjson::internal::mini_formatter& quoted)
{
    switch (e.type()) {
    case element_type::OBJECT: {
        out += '{';
        bool first = true;
        for (auto member : object_of(e)) {
            if (!first)
                out += ',';
            first = false;
            quoted.clear();
            quoted.string(member.key);
            out += quoted.str();
            out += ':';
            append_exact(member.value, doc, out, quoted);
        }
        out += '}';
        return;
    }
    case element_type::ARRAY: {
        out += '[';
        bool first = true;
        for (element item : array_of(e)) {
            if (!first)
                out += ',';
            first = false;
            append_exact(item, doc, out, quoted);
        }
        out += ']';
        return;
    }
    case element_type::DOUBLE:
    case element_type::INT64:
        if (auto const* written = doc.written_at(Place::of(e))) {
            out += *written;
            return;
        }
        break;
    default:
        break;
    }
    simdjson::internal::string_builder<> scalar;
    scalar.append(e);
    out += scalar.str();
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
    ExactDocument document;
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
    auto& document = out.storage_->document;
    auto parsed = parse_into(document, text);
    if (parsed.error() == simdjson::NUMBER_ERROR) {
        // simdjson refuses integers beyond 64 bits and numbers beyond a double's range, which
        // the service may still hold in metadata: such numbers are read as stand-ins and
        // written back as the service wrote them.
        if (auto stand_ins = with_stand_ins(text)) {
            parsed = parse_into(document, *stand_ins);
            if (parsed.error() == simdjson::NUMBER_ERROR)
                return Failure<std::string> { "the text is not JSON" };
        }
    }
    if (parsed.error() == simdjson::DEPTH_ERROR)
        return Failure<std::string> { "the text nests more deeply than allowed" };
    if (parsed.error())
        return Failure<std::string> { std::string("the text is not JSON: ") + simdjson::error_message(parsed.error()) };
    note_written_numbers(document, text);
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
    element e = el(*this);
    if (auto const& doc = document_of(e); !doc.written.empty()) {
        thread_local simdjson::internal::mini_formatter quoted;
        append_exact(e, doc, out, quoted);
        return;
    }
    // Reused, so that writing the metadata of every record of a list allocates nothing here.
    thread_local simdjson::internal::string_builder<> builder;
    builder.clear();
    builder.append(e);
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
