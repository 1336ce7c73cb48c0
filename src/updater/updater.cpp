/*
 * Joins fetching, manifest reading, version comparison, signature checking and installing into one
 * update run. from_environment builds an Updater with the endpoint, key and executable path; check
 * then returns an Update if the feed offers a newer release, download fetches its bytes, verify
 * checks them and install puts them in place. The caller drives these steps in that order. install
 * takes bare bytes and checks no signature, so verify must first have succeeded on the same bytes.
 */
#include "updater/updater.hpp"

#include "updater/install.hpp"
#include "updater/minisign.hpp"
#include "updater/version.hpp"

namespace quorvel_lib::updater {

namespace {

// 1048576 bytes, far below the limit for downloads, since the feed answers with a short JSON text.
constexpr std::uint64_t max_manifest_bytes = 1 << 20;
constexpr long check_timeout_seconds = 30;

// Wraps a failure in a step text that also shows its cause, since only the outermost text
// reaches the log.
template<class T>
Result<T> explain(Result<T> r, std::string const& step)
{
    if (r.ok())
        return r;
    // The cause is read before r is moved from on the next line.
    auto cause = r.error().message();
    return std::move(r).context(step + ": " + cause);
}

void replace_all(std::string& text, std::string_view placeholder, std::string_view value)
{
    // The search resumes behind the inserted value, so a value containing the placeholder is not
    // expanded again and the loop ends.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
}

}

std::string fill_endpoint(std::string endpoint_template, std::string_view target, std::string_view arch, std::string_view version)
{
    // With version 1.4.0, "{{target}}/{{arch}}/{{current_version}}" becomes "linux/x86_64/1.4.0".
    replace_all(endpoint_template, "{{target}}", target);
    replace_all(endpoint_template, "{{arch}}", arch);
    replace_all(endpoint_template, "{{current_version}}", version);
    return endpoint_template;
}

Result<Updater> Updater::from_environment(platform::RuntimeEnvironment const& env, UpdaterOptions options)
{
    if (env.update_endpoint.empty() || env.update_pubkey.empty())
        return fail("The updater is not configured");
    if (env.executable_path.empty())
        return fail("The updater does not know the installed application");
    Updater u;
    u.endpoint_ = fill_endpoint(env.update_endpoint, target_os, target_arch, options.current_version);
    // Checked after filling, since this is the address that will be requested.
    TRY(check_transport(u.endpoint_));
    u.pubkey_ = env.update_pubkey;
    u.executable_ = env.executable_path;
    // Moved last, because current_version was still needed to fill the endpoint.
    u.options_ = std::move(options);
    return u;
}

Result<std::optional<Update>> Updater::check() const
{
    // Parsed before the request, so an invalid running version fails without any network traffic.
    auto current = TRY(explain(parse_version(options_.current_version), "The running version is invalid"));
    auto response = TRY(explain(http_get(endpoint_, { .max_body_bytes = max_manifest_bytes, .total_timeout_seconds = check_timeout_seconds }),
        "Could not reach the update feed"));
    // A 204 is the feed's way of saying there is no update. It has no body, so it must be handled
    // before the manifest is parsed.
    if (response.status == 204)
        return std::optional<Update> {};
    if (response.status != 200)
        return fail("The update feed answered with status " + std::to_string(response.status));

    std::string body(response.body.begin(), response.body.end());
    // Gives "linux-x86_64", the entry looked up under "platforms".
    auto platform_key = std::string(target_os) + "-" + target_arch;
    auto manifest = TRY(parse_manifest(body, platform_key));
    auto offered = TRY(explain(parse_version(manifest.version), "The update manifest's version is invalid"));
    // Only a strictly newer release counts: never reinstall or go back.
    if (compare_versions(offered, current) <= 0)
        return std::optional<Update> {};
    // The download address comes from the feed, so it is held to the same transport rule before
    // the update is offered.
    TRY(check_transport(manifest.url));
    return std::optional<Update>(Update {
        .version = manifest.version,
        .current_version = options_.current_version,
        .notes = manifest.notes,
        .pub_date = manifest.pub_date,
        .download_url = manifest.url,
        .signature = manifest.signature,
    });
}

Result<std::vector<unsigned char>> Updater::download(Update const& update, ChunkCallback on_chunk) const
{
    auto response = TRY(explain(http_get(update.download_url, { .max_body_bytes = options_.max_download_bytes, .total_timeout_seconds = std::nullopt, .on_chunk = std::move(on_chunk) }),
        "Could not download the update"));
    if (response.status != 200)
        return fail("The update download answered with status " + std::to_string(response.status));
    // Moved because the body may be as large as max_download_bytes. The bytes are not yet
    // verified.
    return std::move(response.body);
}

Result<void> Updater::verify(Update const& update, std::span<unsigned char const> bytes) const
{
    // Only the signature comes from the update; the key is the configured one.
    return explain(verify_minisign(pubkey_, update.signature, bytes), "The update's signature did not verify");
}

Result<void> Updater::install(std::span<unsigned char const> bytes) const
{
    return explain(replace_executable(executable_, bytes), "Could not install the update");
}

} // namespace quorvel_lib::updater
