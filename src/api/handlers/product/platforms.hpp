#pragma once
// The product's two enumerated values: each value has the text the service writes (exact,
// case-sensitive) and the text the console gives back to the page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel_lib::api::handlers::product {

enum class ProductPlatform { Windows, MacOS, Linux, Darwin, Android, IOS, Web };
enum class ProductDistributionStrategy { Open, Closed, Licensed };

// The page's text, lower-cased (full Unicode mapping, nothing trimmed), compared whole.
std::optional<ProductPlatform> parse_platform(std::string_view text);
std::optional<ProductDistributionStrategy> parse_distribution_strategy(std::string_view text);

// Recognised platforms in the order given, repeats kept, unrecognised texts dropped.
std::vector<ProductPlatform> parse_platforms(std::vector<std::string> const& texts);

std::string_view service_text(ProductPlatform);
std::string_view service_text(ProductDistributionStrategy);

// The text in a ProductResponse.
std::string_view platform_text(ProductPlatform);
std::string_view distribution_strategy_text(ProductDistributionStrategy);

// A service text as the page sees it: a known service text (exact match) becomes its page
// text, any other text is passed on unchanged so that one unexpected value never hides the
// whole answer.
std::string platform_text_from_service(std::string const& service);
std::string distribution_strategy_text_from_service(std::string const& service);

} // namespace quorvel_lib::api::handlers::product
