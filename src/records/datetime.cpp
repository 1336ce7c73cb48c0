/*
 * Converts between RFC 3339 text and a count of seconds since 1970 in UTC plus nanoseconds.
 * Parsing walks the text once with a cursor, checks the ranges, then turns the date into days and
 * subtracts the offset. Formatting goes the other way and writes UTC, so the offset of a parsed
 * text is not preserved.
 */
#include "records/datetime.hpp"

#include <fmt/core.h>

namespace quorvel_lib::records {

// Counts days from 1970-01-01 in the proleptic Gregorian calendar. For that date y becomes 1969,
// era 4, yoe 369, doy 306 and doe 135080, and the result is 4 * 146097 + 135080 - 719468 = 0.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February belong to the previous year here, which puts the leap day at the end of
    // the counted year.
    y -= m <= 2;
    // Division truncates toward zero; the shift makes it round down, so year -1 falls in era -1.
    std::int64_t const era = (y >= 0 ? y : y - 399) / 400;
    auto const yoe = static_cast<unsigned>(y - era * 400);
    // March 1 is day 0 and January 1 is day 306.
    unsigned const doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned const doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

namespace {

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

// The inverse of days_from_civil: day 0 gives doe 135080, yoe 369, doy 306 and mp 10, hence
// 1970-01-01.
Civil civil_from_days(std::int64_t z)
{
    z += 719468;
    std::int64_t const era = (z >= 0 ? z : z - 146096) / 146097;
    auto const doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing; the era's last day, 146096, still gives
    // year 399.
    unsigned const yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t const y = static_cast<std::int64_t>(yoe) + era * 400;
    unsigned const doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned const mp = (5 * doy + 2) / 153;
    unsigned const d = doy - (153 * mp + 2) / 5 + 1;
    unsigned const m = mp < 10 ? mp + 3 : mp - 9;
    return { y + (m <= 2), m, d };
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned days_in_month(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month must be 1 to 12, or the table is read out of bounds.
    return m == 2 && leap(y) ? 29 : days[m - 1];
}

// Reads the text from left to right. A failed match leaves the position unchanged, though digits
// may already have altered its output.
class Cursor {
public:
    explicit Cursor(std::string_view s) : s_(s) { }
    bool digits(size_t n, unsigned& out)
    {
        if (pos_ + n > s_.size())
            return false;
        out = 0;
        for (size_t i = 0; i < n; ++i) {
            char c = s_[pos_ + i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + static_cast<unsigned>(c - '0');
        }
        pos_ += n;
        return true;
    }
    bool take(char c)
    {
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool take_any(std::string_view set)
    {
        if (pos_ < s_.size() && set.find(s_[pos_]) != std::string_view::npos) {
            ++pos_;
            return true;
        }
        return false;
    }
    bool peek_digit() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }
    // Does no bounds check: call it only after peek_digit has returned true.
    char next() { return s_[pos_++]; }
    bool done() const { return pos_ == s_.size(); }

private:
    std::string_view s_;
    size_t pos_ = 0;
};

}

std::optional<DateTime> parse_rfc3339(std::string_view text)
{
    Cursor c(text);
    unsigned y, mo, d, h, mi, s;
    if (!c.digits(4, y) || !c.take('-') || !c.digits(2, mo) || !c.take('-') || !c.digits(2, d))
        return std::nullopt;
    if (!c.take_any("Tt "))
        return std::nullopt;
    if (!c.digits(2, h) || !c.take(':') || !c.digits(2, mi) || !c.take(':') || !c.digits(2, s))
        return std::nullopt;
    // The month is tested before days_in_month uses it as an index. A leap second, written as 60,
    // is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(y, mo) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;

    std::uint32_t nanos = 0;
    if (c.take('.')) {
        if (!c.peek_digit())
            return std::nullopt;
        int width = 0;
        while (c.peek_digit()) {
            unsigned digit = static_cast<unsigned>(c.next() - '0');
            // Digits beyond nanoseconds carry no instant we can keep.
            if (width < 9)
                nanos = nanos * 10 + digit;
            // The width also counts dropped digits, so a longer fraction is cut, not rounded, and
            // gets no padding.
            ++width;
        }
        // ".5" has width 1, so eight multiplications make it 500000000.
        for (int i = width; i < 9; ++i)
            nanos *= 10;
    }

    std::int64_t offset = 0;
    if (!c.take_any("Zz")) {
        int sign;
        if (c.take('+'))
            sign = 1;
        else if (c.take('-'))
            sign = -1;
        else
            return std::nullopt;
        unsigned oh, om;
        if (!c.digits(2, oh) || !c.take(':') || !c.digits(2, om) || oh > 23 || om > 59)
            return std::nullopt;
        // Local time runs ahead of UTC for a positive sign, so the offset is subtracted below:
        // 12:00:00+02:00 is 10:00:00 UTC.
        offset = sign * static_cast<std::int64_t>(oh * 3600 + om * 60);
    }
    if (!c.done())
        return std::nullopt;

    std::int64_t seconds = days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s - offset;
    // The offset can carry the instant out of the four-digit years, where no RFC 3339 text
    // names it: such a date is not one we can pass on or show.
    static std::int64_t const first = days_from_civil(0, 1, 1) * 86400;
    static std::int64_t const after_last = days_from_civil(10000, 1, 1) * 86400;
    // 0000-01-01T00:00:00+01:00 lies one hour before the first instant and is refused.
    if (seconds < first || seconds >= after_last)
        return std::nullopt;
    return DateTime { seconds, nanos };
}

namespace {

// `width` decimal digits of `value`, zero-padded, at `at`.
char* put_digits(char* at, std::uint64_t value, int width)
{
    // Fills from the right; higher digits that do not fit the width are dropped.
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

}

std::string format_rfc3339(DateTime t)
{
    std::int64_t days = t.seconds / 86400;
    std::int64_t rem = t.seconds % 86400;
    // Rounds down for times before 1970: -1 second becomes day -1 with 86399 seconds left, that is
    // 23:59:59 on 1969-12-31.
    if (rem < 0) {
        rem += 86400;
        --days;
    }
    auto c = civil_from_days(days);
    // Every date of a list answer passes through here, so it is written by hand; a year
    // outside 0000-9999 keeps the formatter's spelling (its sign, more digits).
    std::string out;
    out.reserve(40);
    // The longest use is 25 characters: 15 for month to seconds and 10 for the fraction.
    char text[32];
    if (c.y >= 0 && c.y <= 9999)
        out.assign(text, put_digits(text, static_cast<std::uint64_t>(c.y), 4));
    else
        out += fmt::format("{:04}", c.y);
    // The year is already copied into out, so the buffer is reused from its start.
    char* at = text;
    *at++ = '-';
    at = put_digits(at, c.m, 2);
    *at++ = '-';
    at = put_digits(at, c.d, 2);
    *at++ = 'T';
    at = put_digits(at, static_cast<std::uint64_t>(rem / 3600), 2);
    *at++ = ':';
    at = put_digits(at, static_cast<std::uint64_t>(rem / 60 % 60), 2);
    *at++ = ':';
    at = put_digits(at, static_cast<std::uint64_t>(rem % 60), 2);
    if (t.nanos != 0) {
        // The shortest of milli-, micro- and nanoseconds that holds the fraction exactly.
        *at++ = '.';
        std::uint64_t const nanos = t.nanos;
        // 120000000 is written as .120, 123456000 as .123456 and 1500 as .000001500.
        if (nanos % 1'000'000 == 0)
            at = put_digits(at, nanos / 1'000'000, 3);
        else if (nanos % 1'000 == 0)
            at = put_digits(at, nanos / 1'000, 6);
        else
            at = put_digits(at, nanos, 9);
    }
    out.append(text, at);
    out += "+00:00";
    return out;
}

} // namespace quorvel_lib::records
