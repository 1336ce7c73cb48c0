/*
 * Turns the JSON text of an update manifest into a ReleaseManifest, or into an error that says
 * what is wrong. parse_manifest reads the release fields from the top level, then chooses the one
 * object that describes the download and takes both url and signature from it. required_text
 * builds on optional_text and also refuses absent and empty values.
 */
#include "updater/manifest.hpp"

#include <nlohmann/json.hpp>

#include "records/datetime.hpp"
#include "util/json_depth.hpp"

namespace quorvel_lib::updater {

namespace {

using nlohmann::json;

Result<std::optional<std::string>> optional_text(json const& object, char const* name)
{
    auto it = object.find(name);
    // An absent member and an explicit null both count as not given; a value of another type is an
    // error even for an optional member.
    if (it == object.end() || it->is_null())
        return std::optional<std::string> {};
    if (!it->is_string())
        return fail(std::string("The update manifest's \"") + name + "\" is not text");
    return std::optional<std::string>(it->get<std::string>());
}

Result<std::string> required_text(json const& object, char const* name)
{
    auto value = TRY(optional_text(object, name));
    if (!value || value->empty())
        return fail(std::string("The update manifest has no \"") + name + "\"");
    return *value;
}

}

Result<ReleaseManifest> parse_manifest(std::string_view json_text, std::string_view platform_key)
{
    auto doc = util::parse_json_bounded(json_text);
    if (doc.is_discarded() || !doc.is_object())
        return fail("The update manifest is not a JSON object");

    ReleaseManifest m;
    m.version = TRY(required_text(doc, "version"));
    m.notes = TRY(optional_text(doc, "notes"));
    m.pub_date = TRY(optional_text(doc, "pub_date"));
    if (m.pub_date && !records::parse_rfc3339(*m.pub_date))
        return fail("The update manifest's \"pub_date\" is not an RFC 3339 date-time");

    // A top-level "url" settles the choice, even when it is null: "platforms" is then ignored and
    // the signature must be at the top level too. The pointer refers into doc, so doc must live
    // until both texts are read.
    json const* download = &doc;
    if (!doc.contains("url")) {
        auto platforms = doc.find("platforms");
        if (platforms == doc.end() || !platforms->is_object())
            return fail("The update manifest has no download");
        auto entry = platforms->find(std::string(platform_key));
        if (entry == platforms->end() || !entry->is_object())
            return fail("The update manifest has no download for " + std::string(platform_key));
        download = &*entry;
    }
    m.url = TRY(required_text(*download, "url"));
    m.signature = TRY(required_text(*download, "signature"));
    return m;
}

} // namespace quorvel_lib::updater
