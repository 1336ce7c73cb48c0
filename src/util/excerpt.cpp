#include "util/excerpt.hpp"

#include <algorithm>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include "util/utf8.hpp"

namespace quorvel_lib::util {

namespace {

struct Measured {
    std::size_t characters = 0;
    std::size_t offset = 0; // the byte offset after those characters
};

// Counts at most `limit` characters from the start of `text`.
Measured measure(std::string_view text, std::size_t limit)
{
    Measured m;
    while (m.characters < limit && m.offset < text.size()) {
        std::size_t length = utf8_sequence_length(text.substr(m.offset));
        m.offset += length ? length : 1;
        ++m.characters;
    }
    return m;
}

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

// The last grapheme boundary at or before `at`, a character boundary of `text`. Whether a place
// is a boundary depends on what precedes it and on the one character after it, so the
// iterator sees the text only up to a few bytes past `at`.
std::size_t grapheme_boundary_before(std::string_view text, std::size_t at)
{
    std::string_view head = text.substr(0, std::min(text.size(), at + 4));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, UTextCloser> utext(utext_openUTF8(nullptr, head.data(), static_cast<int64_t>(head.size()), &status));
    std::unique_ptr<icu::BreakIterator> graphemes(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !graphemes)
        return at; // still a character boundary, never inside a UTF-8 sequence
    graphemes->setText(utext.get(), status);
    if (U_FAILURE(status))
        return at;
    auto offset = static_cast<int32_t>(at);
    if (graphemes->isBoundary(offset))
        return at;
    int32_t before = graphemes->preceding(offset);
    return before == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(before);
}

// The start of `text` that `limit` characters allow, with its length in characters; the whole
// text when it fits.
std::pair<std::string_view, std::size_t> cut(std::string_view text, std::size_t limit, bool& whole)
{
    Measured m = measure(text, limit);
    whole = m.offset >= text.size();
    if (whole)
        return { text, m.characters };
    std::size_t end = grapheme_boundary_before(text, m.offset);
    std::string_view kept = text.substr(0, end);
    return { kept, measure(kept, limit).characters };
}

}

std::string excerpt(std::string_view text, std::size_t limit) { return QuoteBudget(limit).take(text); }

std::string QuoteBudget::take(std::string_view text)
{
    bool whole = false;
    auto [kept, characters] = cut(text, left_, whole);
    left_ -= std::min(left_, characters);
    return whole ? std::string(text) : std::string(kept) + "...";
}

} // namespace quorvel_lib::util
