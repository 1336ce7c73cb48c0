/*
 * Sets up one update scenario: an executable copied into a temporary directory, and a host that
 * offers a manifest and a download for it. A test calls offer() to publish a release, passes env()
 * to the code under test, and then looks at the executable and its directory. The key and the
 * release bytes are created on first use and shared by the fixtures in the process.
 */
#include "support/update_fixture.hpp"

#include <algorithm>

namespace fs = std::filesystem;

namespace quorvel_test {

MinisignKey const& update_key()
{
    static MinisignKey key;
    return key;
}

std::string const& release_bytes()
{
    static std::string bytes = read_file("/usr/bin/false");
    return bytes;
}

std::string manifest(std::string const& version, std::string const& url, std::string const& signature_b64, ManifestForm form)
{
    nlohmann::json download = { { "url", url }, { "signature", signature_b64 } };
    nlohmann::json m = { { "version", version }, { "notes", "Fixes." }, { "pub_date", "2025-03-01T10:00:00Z" } };
    // The platform form adds a darwin entry with a different URL and a signature of "x", so a
    // reader that picks the wrong platform gets unusable data.
    if (form == ManifestForm::TopLevel)
        m.update(download);
    else
        m["platforms"] = { { "darwin-x86_64", { { "url", url + "-darwin" }, { "signature", "x" } } }, { "linux-x86_64", download } };
    return m.dump();
}

// The host is declared before the endpoint template, so its port is already bound when the
// template is built from it.
UpdateFixture::UpdateFixture()
    : endpoint_template(host.endpoint_template())
    , dir_("quorvel-update")
{
    executable_ = dir_.path() / "quorvel";
    original_ = read_file("/usr/bin/true");
    write_file(executable_, original_);
    fs::permissions(executable_, fs::perms(0751));
}

quorvel_lib::platform::RuntimeEnvironment UpdateFixture::env() const
{
    quorvel_lib::platform::RuntimeEnvironment env;
    env.update_endpoint = endpoint_template;
    env.update_pubkey = update_key().public_key_b64();
    env.executable_path = executable_;
    return env;
}

void UpdateFixture::offer(std::string const& version, std::string const& bytes, std::string const& minisig, ManifestForm form)
{
    // The download is in place before the manifest points to it, so a client polling in between
    // does not follow the new manifest to old bytes.
    host.serve_download(bytes);
    host.answer_feed({ 200, manifest(version, host.download_url(), base64_encode(minisig), form) });
}

std::vector<std::string> UpdateFixture::directory_listing() const
{
    std::vector<std::string> names;
    for (auto const& entry : fs::directory_iterator(dir_.path()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorvel_test
