#pragma once
// The records that the product procedures exchange with the page.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"

namespace quorvel_lib::api::handlers::product {

struct ProductResponse {
    std::string id;
    std::string name;
    std::optional<std::string> code;
    std::optional<std::string> distribution_strategy;
    std::optional<std::string> url;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    std::string created;
    std::string updated;
};

// Texts are held as sent; they are matched against the value tables only when the request is
// built. An empty code means "no code" on create.
struct CreateProductRequestDto {
    std::string name;
    std::string code;
    std::optional<std::string> distribution_strategy;
    std::optional<std::string> url;
    std::optional<std::vector<std::string>> platforms;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
};

// Every member is tri-state: absent leaves the attribute as it is. Null clears the code, the
// URL, the platforms and permissions (an empty list) and the metadata (an empty object); the
// name and the distribution strategy cannot be cleared, and a null one is refused.
// In the array form a null leaves the member as absence does.
struct UpdateProductRequestDto {
    records::Tri<std::string> name;
    records::Tri<std::string> code;
    records::Tri<std::string> distribution_strategy;
    records::Tri<std::string> url;
    records::Tri<std::vector<std::string>> platforms;
    records::Tri<std::vector<std::string>> permissions;
    records::Tri<records::JsonObject> metadata;
};

struct ListProductsRequestDto {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> page_cursor;
};

} // namespace quorvel_lib::api::handlers::product

namespace quorvel_lib::records {

template<>
struct Describe<api::handlers::product::ProductResponse> {
    using T = api::handlers::product::ProductResponse;
    static constexpr std::string_view name = "ProductResponse";
    static constexpr auto members = std::make_tuple(
        member("id", &T::id),
        member("name", &T::name),
        member("code", &T::code),
        member("distribution_strategy", &T::distribution_strategy),
        member("url", &T::url),
        member("platforms", &T::platforms),
        member("permissions", &T::permissions),
        member("metadata", &T::metadata),
        member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct Describe<api::handlers::product::CreateProductRequestDto> {
    using T = api::handlers::product::CreateProductRequestDto;
    static constexpr std::string_view name = "CreateProductRequestDto";
    static constexpr auto members = std::make_tuple(
        member("name", &T::name),
        member("code", &T::code),
        member("distribution_strategy", &T::distribution_strategy),
        member("url", &T::url),
        member("platforms", &T::platforms),
        member("permissions", &T::permissions),
        member("metadata", &T::metadata));
};

template<>
struct Describe<api::handlers::product::UpdateProductRequestDto> {
    using T = api::handlers::product::UpdateProductRequestDto;
    static constexpr std::string_view name = "UpdateProductRequestDto";
    static constexpr auto members = std::make_tuple(
        member("name", &T::name),
        member("code", &T::code),
        member("distribution_strategy", &T::distribution_strategy),
        member("url", &T::url),
        member("platforms", &T::platforms),
        member("permissions", &T::permissions),
        member("metadata", &T::metadata));
};

template<>
struct Describe<api::handlers::product::ListProductsRequestDto> {
    using T = api::handlers::product::ListProductsRequestDto;
    static constexpr std::string_view name = "ListProductsRequestDto";
    static constexpr auto members = std::make_tuple(
        member("limit", &T::limit),
        member("page_size", &T::page_size),
        member("page_number", &T::page_number),
        added_member("page_cursor", &T::page_cursor));
};

} // namespace quorvel_lib::records

// The name is required and the distribution strategy always has a value; the rest may be
// removed.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::product::UpdateProductRequestDto> {
    static constexpr std::array<std::string_view, 5> members { "code", "url", "platforms", "permissions", "metadata" };
};
