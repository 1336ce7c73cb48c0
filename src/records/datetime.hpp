#pragma once
// An instant in UTC with nanosecond precision, and its RFC 3339 forms.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/record.hpp"
#include "records/text_writer.hpp"

namespace quorvel_lib::records {

struct DateTime {
    std::int64_t seconds = 0;   // since 1970-01-01T00:00:00Z
    std::uint32_t nanos = 0;    // 0 ..= 999'999'999
    auto operator<=>(DateTime const&) const = default;
};

// Date, "T" (or "t", or a space), time, optional fraction, and an offset "Z" or "+hh:mm".
// None also when the instant in UTC falls outside the years 0000 to 9999.
std::optional<DateTime> parse_rfc3339(std::string_view);

// For instants that parse_rfc3339 gives. UTC as "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+00:00": the fraction only when it is
// not zero, in the shortest of 3, 6 or 9 digits that holds it exactly.
std::string format_rfc3339(DateTime);

// Days since 1970-01-01 for a proleptic Gregorian date, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d);

template<>
struct Codec<DateTime> {
    static bool read(Json const& j, DateTime& out, ReadError&)
    {
        if (!j.is_string())
            return false;
        auto parsed = parse_rfc3339(j.get_ref<std::string const&>());
        if (!parsed)
            return false;
        out = *parsed;
        return true;
    }
    static Json write(DateTime v) { return format_rfc3339(v); }
    static std::string ts(TypeRegistry&) { return "string"; }
};

template<>
struct TextWriter<DateTime> {
    static bool append(DateTime v, std::string& out) { return append_json_string(format_rfc3339(v), out); }
};

} // namespace quorvel_lib::records
