/*
 * Holds plain structs for a user answer, a create request, an update request and a set of list
 * filters, and describes their members so that generic record code can handle them without code
 * per struct. Each struct is paired with a Describe specialization whose tuple ties a field name
 * to a member pointer. A field left out of its tuple is unknown to the record code, so struct and
 * tuple have to change together. UpdateUserRequestDto also has a Clearable list, which is matched
 * by field name.
 */
#pragma once
// The user records that the page exchanges with the native side.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/handlers/common/changes.hpp"
#include "records/record.hpp"

namespace quorvel_lib::api::handlers::user {

// Status and role are plain text, so a value the native side has no constant for still fits. The
// optional members keep "not given" apart from an empty string or an empty list.
struct UserResponse {
    std::string id;
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> full_name;
    std::string status;
    std::string role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
    // Both times are plain text here: this record neither parses nor checks them.
    std::string created;
    std::string updated;
};

// Only the e-mail address is required. Permissions can be given here but have no counterpart in
// UpdateUserRequestDto, so an update cannot carry them.
struct CreateUserRequestDto {
    std::string email;
    std::optional<std::string> first_name;
    std::optional<std::string> last_name;
    std::optional<std::string> role;
    std::optional<std::vector<std::string>> permissions;
    std::optional<records::JsonObject> metadata;
};

// Every member is tri-state: absent leaves the user's attribute as it is. Null clears the
// names and the metadata (to an empty object); the e-mail address and the role cannot be
// cleared, and a null one is refused.
// In the array form a null leaves the member as absence does.
struct UpdateUserRequestDto {
    records::Tri<std::string> email;
    records::Tri<std::string> first_name;
    records::Tri<std::string> last_name;
    records::Tri<std::string> role;
    records::Tri<records::JsonObject> metadata;
};

// A record with nothing set is valid. For assigned, unset differs from false, so test it for
// presence and not for truth. The counts are unsigned, so a negative number has no representation.
struct ListUsersFiltersDto {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> page_cursor;
    std::optional<std::string> status;
    std::optional<bool> assigned;
    std::optional<std::string> product;
    std::optional<std::string> group;
    std::optional<std::vector<std::string>> roles;
    std::optional<records::JsonObject> metadata;
};

} // namespace quorvel_lib::api::handlers::user

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::UserResponse> {
    using T = quorvel_lib::api::handlers::user::UserResponse;
    static constexpr std::string_view name = "UserResponse";
    static constexpr auto members = std::make_tuple(member("id", &T::id), member("email", &T::email),
        member("first_name", &T::first_name), member("last_name", &T::last_name), member("full_name", &T::full_name),
        member("status", &T::status), member("role", &T::role), member("permissions", &T::permissions),
        member("metadata", &T::metadata), member("created", &T::created), member("updated", &T::updated));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::CreateUserRequestDto> {
    using T = quorvel_lib::api::handlers::user::CreateUserRequestDto;
    static constexpr std::string_view name = "CreateUserRequestDto";
    static constexpr auto members = std::make_tuple(member("email", &T::email), member("first_name", &T::first_name),
        member("last_name", &T::last_name), member("role", &T::role), member("permissions", &T::permissions),
        member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::UpdateUserRequestDto> {
    using T = quorvel_lib::api::handlers::user::UpdateUserRequestDto;
    static constexpr std::string_view name = "UpdateUserRequestDto";
    // Tuple order is the position in the array form: 0 is email, 3 is role and 4 is metadata.
    // Moving an entry changes what such input means.
    static constexpr auto members = std::make_tuple(member("email", &T::email), member("first_name", &T::first_name),
        member("last_name", &T::last_name), member("role", &T::role), member("metadata", &T::metadata));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::user::ListUsersFiltersDto> {
    using T = quorvel_lib::api::handlers::user::ListUsersFiltersDto;
    static constexpr std::string_view name = "ListUsersFiltersDto";
    // page_cursor is the only entry made with added_member; keep that when entries are moved.
    static constexpr auto members = std::make_tuple(member("limit", &T::limit), member("page_size", &T::page_size),
        member("page_number", &T::page_number), added_member("page_cursor", &T::page_cursor), member("status", &T::status),
        member("assigned", &T::assigned),
        member("product", &T::product), member("group", &T::group), member("roles", &T::roles),
        member("metadata", &T::metadata));
};

// The e-mail address and the role always hold a value; the names and the metadata may be
// removed.
template<>
struct quorvel_lib::api::handlers::Clearable<quorvel_lib::api::handlers::user::UpdateUserRequestDto> {
    // These are the names passed to member() in the Describe specialization, so a rename there is
    // needed here too. The length is written out: removing a name but leaving 3 would add an empty
    // name at the end.
    static constexpr std::array<std::string_view, 3> members { "first_name", "last_name", "metadata" };
};
