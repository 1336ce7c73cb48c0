#include "records/text_writer.hpp"

namespace quorvel_lib::records {

namespace {

// The length of the well-formed UTF-8 sequence that starts with the non-ASCII byte at `p`
// (overlong forms, surrogates and code points past U+10FFFF are not), or 0.
size_t utf8_sequence_length(unsigned char const* p, size_t left)
{
    auto continuation = [](unsigned char b) { return (b & 0xc0) == 0x80; };
    unsigned char lead = p[0];
    if (lead < 0xc2)
        return 0;
    if (lead < 0xe0)
        return left >= 2 && continuation(p[1]) ? 2 : 0;
    if (lead < 0xf0) {
        if (left < 3)
            return 0;
        unsigned char low = lead == 0xe0 ? 0xa0 : 0x80;
        unsigned char high = lead == 0xed ? 0x9f : 0xbf;
        return p[1] >= low && p[1] <= high && continuation(p[2]) ? 3 : 0;
    }
    if (lead < 0xf5) {
        if (left < 4)
            return 0;
        unsigned char low = lead == 0xf0 ? 0x90 : 0x80;
        unsigned char high = lead == 0xf4 ? 0x8f : 0xbf;
        return p[1] >= low && p[1] <= high && continuation(p[2]) && continuation(p[3]) ? 4 : 0;
    }
    return 0;
}

char const* short_escape(unsigned char c)
{
    switch (c) {
    case '\b':
        return "\\b";
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\f':
        return "\\f";
    case '\r':
        return "\\r";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

}

bool append_json_string(std::string_view text, std::string& out)
{
    static constexpr char hex[] = "0123456789abcdef";
    auto const* bytes = reinterpret_cast<unsigned char const*>(text.data());
    size_t const size = text.size();
    out += '"';
    size_t run = 0; // start of the bytes not yet copied
    size_t i = 0;
    while (i < size) {
        unsigned char c = bytes[i];
        if (c >= 0x80) {
            size_t length = utf8_sequence_length(bytes + i, size - i);
            if (length == 0)
                return false;
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        out.append(text.data() + run, i - run);
        if (auto const* escape = short_escape(c)) {
            out += escape;
        } else {
            char unicode[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xf] };
            out.append(unicode, sizeof unicode);
        }
        run = ++i;
    }
    out.append(text.data() + run, size - run);
    out += '"';
    return true;
}

bool append_json_tree(Json const& value, std::string& out)
{
    try {
        out += value.dump();
        return true;
    } catch (nlohmann::json::exception const&) {
        return false;
    }
}

} // namespace quorvel_lib::records
