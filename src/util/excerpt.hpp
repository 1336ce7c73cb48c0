#pragma once
// Quoting what the service sent in a failure text. An answer may be hundreds of kilobytes and
// hold licence keys, none of which belongs in a message, so a failure quotes at most
// `quote_limit` characters of the service's texts, all of them together. A text is cut only
// where one user-perceived character (grapheme) ends and the next begins: never between a
// letter and its combining accent, inside an emoji sequence or a flag, or inside a UTF-8
// sequence.

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel_lib::util {

// In characters (code points; a byte that begins no well-formed UTF-8 sequence counts as one).
inline constexpr std::size_t quote_limit = 400;

// `text` when it holds at most `limit` characters; else its longest start of whole graphemes
// within `limit` characters, then "...".
std::string excerpt(std::string_view text, std::size_t limit = quote_limit);

// What one failure text may still quote: each text taken is cut to what is left (as `excerpt`
// cuts it) and uses that up, so that a code, a detail and a body quoted in one message stay
// within `quote_limit` characters together.
class QuoteBudget {
public:
    explicit QuoteBudget(std::size_t characters = quote_limit) : left_(characters) { }

    std::string take(std::string_view text);
    std::size_t left() const { return left_; }

private:
    std::size_t left_;
};

} // namespace quorvel_lib::util
