#pragma once
// The fuzz targets' own reading of number tokens, kept apart from the reader under test so that
// each can check the other.

#include <string_view>
#include <vector>

namespace fuzz_numbers {

// The runs of number characters outside strings, in order; for texts that are JSON.
inline std::vector<std::string_view> number_tokens(std::string_view text)
{
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
            ++i;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            ++i;
            continue;
        }
        std::size_t start = i;
        while (i < text.size() && std::string_view("0123456789+-.eE").find(text[i]) != std::string_view::npos)
            ++i;
        out.push_back(text.substr(start, i - start));
    }
    return out;
}

// JSON's number grammar, step by step: -? (0 | [1-9][0-9]*) (\.[0-9]+)? ([eE][+-]?[0-9]+)?
inline bool json_number(std::string_view t)
{
    std::size_t i = 0;
    auto digit = [&](std::size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
    if (i < t.size() && t[i] == '-')
        ++i;
    if (!digit(i))
        return false;
    if (t[i++] != '0')
        while (digit(i))
            ++i;
    if (i < t.size() && t[i] == '.') {
        if (!digit(++i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == t.size();
}

}
