/*
 * Reads version texts in the form of Semantic Versioning and puts them in order. parse_version
 * cuts the text from the back: first the build part after '+', then the pre-release after '-',
 * then the three numbers. compare_versions works from the major number down to the last
 * pre-release identifier and returns a negative, zero or positive result. The build part is
 * checked but not kept, so versions that differ only there compare equal.
 */
#include "updater/version.hpp"

#include <charconv>

namespace quorvel_lib::updater {

namespace {

bool all_digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

bool valid_identifier(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2" and the callers' checks can refuse it. The
// parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view s, char sep)
{
    std::vector<std::string_view> parts;
    for (;;) {
        auto at = s.find(sep);
        parts.push_back(s.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        s.remove_prefix(at + 1);
    }
}

bool parse_number(std::string_view s, std::uint64_t& out)
{
    // Leading zeros would make "1.02" and "1.2" the same release; refuse them.
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0'))
        return false;
    // from_chars reports overflow, so 18446744073709551616, one past the 64-bit range, is refused
    // and not wrapped.
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

int compare_identifiers(std::string_view a, std::string_view b)
{
    bool a_num = all_digits(a), b_num = all_digits(b);
    if (a_num && b_num) {
        // Compare by length first so that long numbers need no conversion.
        auto strip = [](std::string_view s) { return s.substr(std::min(s.find_first_not_of('0'), s.size())); };
        // Without leading zeros a shorter number is the smaller one: "9" comes before "10". At
        // equal length, text order is numeric order. A "0" strips to nothing and so comes before
        // "1".
        a = strip(a), b = strip(b);
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    // A numeric identifier comes before one with letters: "1" before "alpha".
    if (a_num != b_num)
        return a_num ? -1 : 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
}

}

Result<Version> parse_version(std::string_view text)
{
    auto invalid = [&] { return fail("Invalid version \"" + std::string(text) + "\""); };
    std::string_view s = text;
    if (!s.empty() && (s[0] == 'v' || s[0] == 'V'))
        s.remove_prefix(1);
    // Cut first because the build part may itself contain '-': in "1.0.0+a-b" the hyphen must not
    // start a pre-release.
    if (auto plus = s.find('+'); plus != std::string_view::npos) {
        for (auto id : split(s.substr(plus + 1), '.'))
            if (!valid_identifier(id))
                return invalid();
        s = s.substr(0, plus);
    }
    Version v;
    // Only the first '-' separates, so "1.0.0-rc-1" has the single identifier "rc-1".
    if (auto dash = s.find('-'); dash != std::string_view::npos) {
        for (auto id : split(s.substr(dash + 1), '.')) {
            // A leading zero is refused in numeric identifiers only: "rc.01" fails, while "rc.0"
            // and "0a" pass.
            if (!valid_identifier(id) || (all_digits(id) && id.size() > 1 && id[0] == '0'))
                return invalid();
            v.pre_release.emplace_back(id);
        }
        s = s.substr(0, dash);
    }
    auto core = split(s, '.');
    if (core.size() != 3 || !parse_number(core[0], v.major) || !parse_number(core[1], v.minor) || !parse_number(core[2], v.patch))
        return invalid();
    return v;
}

int compare_versions(Version const& a, Version const& b)
{
    if (a.major != b.major)
        return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor)
        return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch)
        return a.patch < b.patch ? -1 : 1;
    // A pre-release comes before the release it leads up to.
    if (a.pre_release.empty() != b.pre_release.empty())
        return a.pre_release.empty() ? 1 : -1;
    for (size_t i = 0; i < a.pre_release.size() && i < b.pre_release.size(); ++i)
        if (int c = compare_identifiers(a.pre_release[i], b.pre_release[i]); c != 0)
            return c;
    // The shared identifiers are equal here, so the longer list is the later version: 1.0.0-rc
    // comes before 1.0.0-rc.1.
    if (a.pre_release.size() != b.pre_release.size())
        return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
    return 0;
}

} // namespace quorvel_lib::updater
