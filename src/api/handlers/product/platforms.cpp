#include "api/handlers/product/platforms.hpp"

#include <array>

#include "api/handlers/common/value_tables.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace quorvel_lib::api::handlers::product {

namespace {

template<class E>
struct Row {
    E value;
    std::string_view service;
    std::string_view page; // what the parser accepts after lower-casing, and what the page reads
};

constexpr std::array<Row<ProductPlatform>, 7> platforms { {
    { ProductPlatform::Windows, "windows", "windows" },
    { ProductPlatform::MacOS, "macOS", "macos" },
    { ProductPlatform::Linux, "linux", "linux" },
    { ProductPlatform::Darwin, "darwin", "darwin" },
    { ProductPlatform::Android, "android", "android" },
    { ProductPlatform::IOS, "iOS", "ios" },
    { ProductPlatform::Web, "web", "web" },
} };

constexpr std::array<Row<ProductDistributionStrategy>, 3> strategies { {
    { ProductDistributionStrategy::Open, "OPEN", "open" },
    { ProductDistributionStrategy::Closed, "CLOSED", "closed" },
    { ProductDistributionStrategy::Licensed, "LICENSED", "licensed" },
} };

// Full Unicode lower-casing in the root locale, so no user locale changes what matches.
std::string lower(std::string_view text)
{
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

template<class E, size_t N>
std::optional<E> parse(std::array<Row<E>, N> const& table, std::string_view text)
{
    auto lowered = lower(text);
    for (auto const& row : table)
        if (row.page == lowered)
            return row.value;
    return std::nullopt;
}

template<class E, size_t N>
Row<E> const& row_of(std::array<Row<E>, N> const& table, E value)
{
    for (auto const& row : table)
        if (row.value == value)
            return row;
    return table.front(); // unreachable: every enumerator has its row
}

template<class E, size_t N>
std::string page_from_service(std::array<Row<E>, N> const& table, std::string const& service)
{
    for (auto const& row : table)
        if (row.service == service)
            return std::string(row.page);
    return service;
}

}

std::optional<ProductPlatform> parse_platform(std::string_view text) { return parse(platforms, text); }
std::optional<ProductDistributionStrategy> parse_distribution_strategy(std::string_view text) { return parse(strategies, text); }

std::vector<ProductPlatform> parse_platforms(std::vector<std::string> const& texts)
{
    return known_values(texts, &parse_platform);
}

std::string_view service_text(ProductPlatform v) { return row_of(platforms, v).service; }
std::string_view service_text(ProductDistributionStrategy v) { return row_of(strategies, v).service; }
std::string_view platform_text(ProductPlatform v) { return row_of(platforms, v).page; }
std::string_view distribution_strategy_text(ProductDistributionStrategy v) { return row_of(strategies, v).page; }

std::string platform_text_from_service(std::string const& service) { return page_from_service(platforms, service); }
std::string distribution_strategy_text_from_service(std::string const& service) { return page_from_service(strategies, service); }

} // namespace quorvel_lib::api::handlers::product
