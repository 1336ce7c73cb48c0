#include "api/handlers/machine/documents.hpp"

#include <array>
#include <string_view>

#include "api/handlers/common/attributes.hpp"
#include "api/handlers/common/resource_documents.hpp"
#include "api/handlers/machine/records.hpp"
#include "client/jsonapi.hpp"
#include "util/json_exact.hpp"

namespace quorvel_lib::api::handlers::machine {

namespace {

using nlohmann::json;
using client::jsonapi::RequiredDateTime;

struct Attributes {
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
    RequiredDateTime created;
    RequiredDateTime updated;
};

struct MachineDocuments {
    using Attributes = machine::Attributes;
    static constexpr std::string_view envelope_struct = "MachineEnvelope";
    static constexpr std::string_view list_envelope_struct = "MachineListEnvelope";
    static constexpr std::string_view data_struct = "MachineResourceDocument";
    static constexpr std::string_view attributes_struct = "MachineAttributesDocument";
    static constexpr std::string_view relationships_struct = "MachineRelationships";
    static constexpr std::array<std::string_view, 6> relationships { "account", "environment", "product", "license", "owner", "group" };
    static constexpr auto attributes = std::make_tuple(records::member("fingerprint", &Attributes::fingerprint),
        records::member("name", &Attributes::name), records::member("platform", &Attributes::platform),
        records::member("hostname", &Attributes::hostname), records::member("ip", &Attributes::ip),
        records::member("cores", &Attributes::cores), records::member("metadata", &Attributes::metadata),
        records::member("requireHeartbeat", &Attributes::require_heartbeat),
        records::member("heartbeatStatus", &Attributes::heartbeat_status),
        records::member("heartbeatDuration", &Attributes::heartbeat_duration), records::member("created", &Attributes::created),
        records::member("updated", &Attributes::updated));
    static constexpr size_t attributes_min = 12;
    static constexpr bool conceal_values = true;
    static constexpr bool relationships_required = true;
};

MachineRecord to_machine_record(client::jsonapi::Resource<MachineDocuments>&& d)
{
    auto& a = d.attributes;
    return MachineRecord {
        .id = std::move(d.id),
        .fingerprint = std::move(a.fingerprint),
        .name = std::move(a.name),
        .platform = std::move(a.platform),
        .hostname = std::move(a.hostname),
        .ip = std::move(a.ip),
        .cores = a.cores,
        .metadata = std::move(a.metadata),
        .require_heartbeat = a.require_heartbeat,
        .heartbeat_status = std::move(a.heartbeat_status),
        .heartbeat_duration = a.heartbeat_duration,
        .created = a.created.value,
        .updated = a.updated.value,
        .account_id = std::move(d.related[0]),
        .environment_id = std::move(d.related[1]),
        .product_id = std::move(d.related[2]),
        .license_id = std::move(d.related[3]),
        .owner_id = std::move(d.related[4]),
        .group_id = std::move(d.related[5]),
    };
}

// Read like the other kinds' answers, with their failure texts; the reader names the member
// that failed, never its value (conceal_values): answers may carry customer data.
using Reader = ResourceDocuments<MachineDocuments, &to_machine_record>;

} // namespace

Result<MachineRecord, ServiceError> read_machine(util::JsonView const& resource) { return Reader::resource(resource); }

Result<MachineRecord, ServiceError> read_machine_answer(util::JsonView const& document) { return Reader::single(document); }

Result<std::vector<MachineRecord>, ServiceError> read_machine_list_answer(util::JsonView const& document) { return Reader::list(document); }

std::string metadata_filter_value(json const& value)
{
    // The service matches metadata filters against the plain value: a text travels bare, so
    // tier=pro finds machines whose tier is "pro". Other kinds keep their JSON spelling.
    if (value.is_string())
        return value.get<std::string>();
    return util::exact_text(value);
}

QueryPairs machine_list_query(MachineFilter const& f)
{
    QueryPairs pairs;
    auto text = [&](char const* key, std::optional<std::string> const& v) {
        if (v)
            pairs.emplace_back(key, *v);
    };
    // Paging values are unsigned: written as such, never wrapped into negative numbers.
    auto number = [&](char const* key, std::optional<std::uint32_t> v) {
        if (v)
            pairs.emplace_back(key, std::to_string(*v));
    };
    text("license", f.license);
    text("user", f.user);
    text("platform", f.platform);
    text("name", f.name);
    text("fingerprint", f.fingerprint);
    text("ip", f.ip);
    text("hostname", f.hostname);
    text("product", f.product);
    text("owner", f.owner);
    text("group", f.group);
    if (f.metadata) {
        auto metadata = f.metadata->exact_tree();
        for (auto const& [key, value] : metadata.items())
            pairs.emplace_back("metadata[" + key + "]", metadata_filter_value(value));
    }
    // The page's start: its number, or the cursor in its place (common/attributes.hpp).
    if (auto start = page_start(f.page_number, f.page_cursor))
        pairs.emplace_back(std::move(start->first), start->second.is_string() ? start->second.get<std::string>() : start->second.dump());
    number("page[size]", f.page_size);
    number("limit", f.limit);
    return pairs;
}

namespace {

template<class Attributes>
json attributes_json(Attributes const& a)
{
    json out = json::object();
    put(out, "name", a.name);
    put(out, "platform", a.platform);
    put(out, "hostname", a.hostname);
    put(out, "ip", a.ip);
    put(out, "cores", a.cores);
    put(out, "metadata", a.metadata);
    return out;
}

} // namespace

json machine_create_document(std::string const& fingerprint, std::string const& license_id, MachineAttributes const& a)
{
    json attributes = attributes_json(a);
    attributes["fingerprint"] = fingerprint;
    return {
        { "data", {
            { "type", "machines" },
            { "attributes", std::move(attributes) },
            { "relationships", { { "license", { { "data", { { "type", "licenses" }, { "id", license_id } } } } } } },
        } },
    };
}

json machine_update_document(MachineChanges const& a)
{
    return { { "data", { { "type", "machines" }, { "attributes", attributes_json(a) } } } };
}

// The machine as the page sees it.
MachineResponse MachineResponse::from(MachineRecord&& m)
{
    return MachineResponse {
        std::move(m.id),
        std::move(m.fingerprint),
        std::move(m.name),
        std::move(m.platform),
        std::move(m.hostname),
        std::move(m.ip),
        m.cores,
        std::move(m.metadata),
        m.require_heartbeat,
        std::move(m.heartbeat_status),
        m.heartbeat_duration,
        m.created,
        m.updated,
    };
}

} // namespace quorvel_lib::api::handlers::machine
