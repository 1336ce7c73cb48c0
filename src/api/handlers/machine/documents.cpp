#include "api/handlers/machine/documents.hpp"

#include <array>
#include <string_view>

#include "api/handlers/common/attributes.hpp"

namespace quorvel_lib::api::handlers::machine {

namespace {

using nlohmann::json;

struct MachineAttributesDocument {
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
};

struct MachineResourceDocument {
    std::string id;
    std::string type;
    MachineAttributesDocument attributes;
    records::Json relationships;
};

} // namespace

} // namespace quorvel_lib::api::handlers::machine

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::MachineAttributesDocument> {
    using T = quorvel_lib::api::handlers::machine::MachineAttributesDocument;
    static constexpr std::string_view name = "MachineAttributesDocument";
    static constexpr auto members = std::make_tuple(
        member("fingerprint", &T::fingerprint),
        member("name", &T::name),
        member("platform", &T::platform),
        member("hostname", &T::hostname),
        member("ip", &T::ip),
        member("cores", &T::cores),
        member("metadata", &T::metadata),
        member("requireHeartbeat", &T::require_heartbeat),
        member("heartbeatStatus", &T::heartbeat_status),
        member("heartbeatDuration", &T::heartbeat_duration),
        member("created", &T::created),
        member("updated", &T::updated));
};

template<>
struct quorvel_lib::records::Describe<quorvel_lib::api::handlers::machine::MachineResourceDocument> {
    using T = quorvel_lib::api::handlers::machine::MachineResourceDocument;
    static constexpr std::string_view name = "MachineResourceDocument";
    static constexpr auto members = std::make_tuple(
        member("id", &T::id),
        member("type", &T::type),
        member("attributes", &T::attributes),
        member("relationships", &T::relationships));
};

namespace quorvel_lib::api::handlers::machine {

namespace {

ServiceError decoding_failure(records::ReadError const& err)
{
    // Names the member that failed, never its value: answers may carry customer data.
    std::string where;
    for (auto const& step : err.path)
        where += (where.empty() || step.starts_with('[') ? "" : ".") + step;
    return ServiceError::with_text(ServiceErrorKind::Json,
        fmt::format("invalid machine document at {}: {}", where.empty() ? "data" : where, err.what.empty() ? "value of the wrong kind" : err.what));
}

// relationships.<name>.data.id, when the relationship names a record.
std::optional<std::string> related_id(json const& relationships, char const* name)
{
    if (!relationships.is_object())
        return std::nullopt;
    auto rel = relationships.find(name);
    if (rel == relationships.end() || !rel->is_object())
        return std::nullopt;
    auto data = rel->find("data");
    if (data == rel->end() || !data->is_object())
        return std::nullopt;
    auto id = data->find("id");
    if (id == data->end() || !id->is_string())
        return std::nullopt;
    return id->get<std::string>();
}

json const* data_member(json const& document)
{
    if (!document.is_object())
        return nullptr;
    auto data = document.find("data");
    return data == document.end() ? nullptr : &*data;
}

} // namespace

Result<MachineRecord, ServiceError> read_machine(json const& resource)
{
    MachineResourceDocument doc;
    records::ReadError err;
    if (!records::read(resource, doc, &err))
        return fail(decoding_failure(err));
    if (!doc.relationships.is_object())
        return fail(decoding_failure({ { "relationships" }, "not an object" }));

    auto& a = doc.attributes;
    MachineRecord m {
        .id = std::move(doc.id),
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
        .created = a.created,
        .updated = a.updated,
        .account_id = related_id(doc.relationships, "account"),
        .environment_id = related_id(doc.relationships, "environment"),
        .product_id = related_id(doc.relationships, "product"),
        .license_id = related_id(doc.relationships, "license"),
        .owner_id = related_id(doc.relationships, "owner"),
        .group_id = related_id(doc.relationships, "group"),
    };
    return m;
}

Result<MachineRecord, ServiceError> read_machine_answer(json const& document)
{
    auto const* data = data_member(document);
    if (!data)
        return fail(decoding_failure({ {}, "the answer has no data member" }));
    return read_machine(*data);
}

Result<std::vector<MachineRecord>, ServiceError> read_machine_list_answer(json const& document)
{
    auto const* data = data_member(document);
    if (!data || !data->is_array())
        return fail(decoding_failure({ {}, "the answer's data is not a list" }));
    std::vector<MachineRecord> out;
    out.reserve(data->size());
    for (size_t i = 0; i < data->size(); ++i) {
        auto machine = read_machine((*data)[i]);
        if (!machine) {
            auto e = std::move(machine).error();
            e.text = fmt::format("item {}: {}", i, e.text);
            return fail(std::move(e));
        }
        out.push_back(std::move(machine).value());
    }
    return out;
}

std::string metadata_filter_value(json const& value)
{
    // The service matches metadata filters against the plain value: a text travels bare, so
    // tier=pro finds machines whose tier is "pro". Other kinds keep their JSON spelling.
    if (value.is_string())
        return value.get<std::string>();
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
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
    if (f.metadata)
        for (auto const& [key, value] : f.metadata->value.items())
            pairs.emplace_back("metadata[" + key + "]", metadata_filter_value(value));
    number("page[number]", f.page_number);
    number("page[size]", f.page_size);
    number("limit", f.limit);
    return pairs;
}

namespace {

json attributes_json(MachineAttributes const& a)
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

json machine_update_document(MachineAttributes const& a)
{
    return { { "data", { { "type", "machines" }, { "attributes", attributes_json(a) } } } };
}

} // namespace quorvel_lib::api::handlers::machine
