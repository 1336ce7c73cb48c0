#pragma once
// The service's machine documents: the machine record read from a JSON:API resource, the
// query pairs of the machine list, and the create and update documents. Pure data, no I/O.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/json_view.hpp"
#include "api/error.hpp"
#include "records/datetime.hpp"
#include "records/record.hpp"
#include "util/result.hpp"

namespace quorvel_lib::api::handlers::machine {

// One machine as the service describes it, with the identifiers of its related records.
struct MachineRecord {
    std::string id;
    std::string fingerprint;
    std::optional<std::string> name;
    std::optional<std::string> platform;
    std::optional<std::string> hostname;
    std::optional<std::string> ip;
    std::optional<std::int32_t> cores;
    std::optional<records::JsonObject> metadata;
    bool require_heartbeat = false;
    std::string heartbeat_status;
    std::optional<std::int32_t> heartbeat_duration;
    records::DateTime created;
    records::DateTime updated;

    std::optional<std::string> account_id;
    std::optional<std::string> environment_id;
    std::optional<std::string> product_id;
    std::optional<std::string> license_id;
    std::optional<std::string> owner_id;
    std::optional<std::string> group_id;
};

// Reads one machine resource object ({"id", "type", "attributes", "relationships"}). A missing
// required attribute, a value of the wrong kind or an unreadable date fails as a decoding
// failure of the call.
Result<MachineRecord, ServiceError> read_machine(util::JsonView const& resource);

// The `data` member of an answer: one machine, or an array of machines in the service's order.
Result<MachineRecord, ServiceError> read_machine_answer(util::JsonView const& document);
Result<std::vector<MachineRecord>, ServiceError> read_machine_list_answer(util::JsonView const& document);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// What the machine list can be narrowed by; every member optional.
struct MachineFilter {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> page_size;
    std::optional<std::uint32_t> page_number;
    std::optional<std::string> page_cursor;
    std::optional<std::string> license;
    std::optional<std::string> user;
    std::optional<std::string> platform;
    std::optional<std::string> name;
    std::optional<std::string> fingerprint;
    std::optional<std::string> ip;
    std::optional<std::string> hostname;
    std::optional<std::string> product;
    std::optional<std::string> owner;
    std::optional<std::string> group;
    std::optional<records::JsonObject> metadata;
};

// One pair per given member, unencoded; empty when nothing is given (then no query string).
QueryPairs machine_list_query(MachineFilter const&);

// The value of a metadata[key] pair: text as itself, anything else as compact JSON.
std::string metadata_filter_value(nlohmann::json const& value);

// The attributes a machine is created with.
struct MachineAttributes {
    std::optional<std::string> name;
    std::optional<std::string> platform;
    std::optional<std::string> hostname;
    std::optional<std::string> ip;
    std::optional<std::int32_t> cores;
    std::optional<records::JsonObject> metadata;
};

// The attributes an update changes: absent leaves one as it is, null clears it (an empty
// object for the metadata, which the service replaces whole), a value sets it.
struct MachineChanges {
    records::Tri<std::string> name;
    records::Tri<std::string> platform;
    records::Tri<std::string> hostname;
    records::Tri<std::string> ip;
    records::Tri<std::int32_t> cores;
    records::Tri<records::JsonObject> metadata;
};

nlohmann::json machine_create_document(std::string const& fingerprint, std::string const& license_id, MachineAttributes const&);
nlohmann::json machine_update_document(MachineChanges const&);

} // namespace quorvel_lib::api::handlers::machine
