#include "client/text.hpp"

#include <algorithm>
#include <cctype>

#include "util/utf8.hpp"

namespace quorvel_lib::client {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// How many bytes of an invalid sequence one replacement character stands for: the longest
// prefix of a valid sequence, at least one byte.
size_t invalid_run(std::string_view s)
{
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char c = b(0);
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 1;
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    size_t i = 1;
    for (; i < n && i < s.size(); ++i) {
        unsigned char lower = i == 1 ? lo : 0x80, upper = i == 1 ? hi : 0xBF;
        if (b(i) < lower || b(i) > upper)
            break;
    }
    return i;
}

std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}

std::string utf8_lossy(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        if (size_t n = util::utf8_sequence_length(s)) {
            out.append(s.substr(0, n));
            s.remove_prefix(n);
        } else {
            out.append(replacement);
            s.remove_prefix(invalid_run(s));
        }
    }
    return out;
}

std::string latin1_to_utf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string decode_body_text(std::string_view body, std::string_view content_type)
{
    std::string type = lower(content_type);
    size_t at = type.find("charset=");
    if (at != std::string::npos) {
        std::string charset = type.substr(at + 8);
        charset.erase(std::remove(charset.begin(), charset.end(), '"'), charset.end());
        charset = charset.substr(0, charset.find_first_of("; \t"));
        if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii")
            return latin1_to_utf8(body);
    }
    return utf8_lossy(body);
}

} // namespace quorvel_lib::client
