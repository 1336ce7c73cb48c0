/*
 * Declares the service information routes, the record they send to the page and the version test
 * behind the product code query. The specializations at the end let the records layer carry these
 * types: the header map has its own codec and text writer and appears as a plain JSON object of
 * strings, while the record only lists its members for the generic code.
 */
#pragma once
// What the licensing service reports about itself, for the active account's address.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "api/router.hpp"
#include "store/string_map.hpp"

namespace quorvel_lib::api::handlers::service_info {

// Response header names (lower case) to their values.
struct HeaderMap {
    // Sorted by name and holding one value for each name; the order in which the headers arrived
    // is not kept.
    std::map<std::string, std::string> entries;
    bool operator==(HeaderMap const&) const = default;
};

struct ServiceInfoDto {
    std::optional<std::string> timestamp;
    std::optional<std::string> api_version;
    std::optional<std::string> message;
    HeaderMap headers;
};

// True when the reported API version is at least 1.8, comparing the numeric components
// ("1.10" is newer than "1.8"); no reported version counts as new enough.
bool version_supports_product_code(std::optional<std::string> const& api_version);

RouterFragment create_routes();

} // namespace quorvel_lib::api::handlers::service_info

template<>
struct quorvel_lib::records::Codec<quorvel_lib::api::handlers::service_info::HeaderMap> {
    using HeaderMap = quorvel_lib::api::handlers::service_info::HeaderMap;
    // Accepts only an object whose values are all strings. Entries read before a wrong value stay
    // in out, so the caller must not use it after false.
    static bool read(Json const& j, HeaderMap& out, ReadError&)
    {
        if (!j.is_object())
            return false;
        out.entries.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it.value().is_string())
                return false;
            out.entries[it.key()] = it.value().get<std::string>();
        }
        return true;
    }
    static Json write(HeaderMap const& v)
    {
        // Starts as an object so that an empty map is written as {} and not as null.
        Json out = Json::object();
        for (auto const& [k, value] : v.entries)
            out[k] = value;
        return out;
    }
    static std::string ts(TypeRegistry&) { return "{ [key in string]: string }"; }
};

template<>
struct quorvel_lib::records::TextWriter<quorvel_lib::api::handlers::service_info::HeaderMap> {
    static bool append(quorvel_lib::api::handlers::service_info::HeaderMap const& v, std::string& out)
    {
        // The map's own writer does the work, so the wrapper adds no "entries" level to the text,
        // just as in the codec.
        return TextWriter<std::map<std::string, std::string>>::append(v.entries, out);
    }
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::service_info::ServiceInfoDto> {
    using T = quorvel_lib::api::handlers::service_info::ServiceInfoDto;
    static constexpr std::string_view name = "ServiceInfoDto";
    static constexpr auto members = std::make_tuple(member("timestamp", &T::timestamp), member("api_version", &T::api_version),
        member("message", &T::message), member("headers", &T::headers));
};
