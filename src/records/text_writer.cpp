/*
 * Appends JSON text to the end of a caller's string, either one string, quoted and escaped here,
 * or a whole value through util::append_exact_text. When append_json_string returns false, out
 * keeps the opening quote and whatever was copied before the failure.
 */
#include "records/text_writer.hpp"

#include "util/json_exact.hpp"
#include "util/utf8.hpp"

namespace quorvel_lib::records {

namespace {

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
            // Multi-byte sequences stay in the run and are copied unescaped; a zero length rejects
            // the whole text.
            size_t length = util::utf8_sequence_length(text.substr(i));
            if (length == 0)
                return false;
            i += length;
            continue;
        }
        if (c >= 0x20 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        // For a"b, this copies a, the escape follows, run becomes 2, and the final append copies
        // b.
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

bool append_json_tree(Json const& value, std::string& out) { return util::append_exact_text(value, out); }

} // namespace quorvel_lib::records
