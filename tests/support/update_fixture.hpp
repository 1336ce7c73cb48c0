#pragma once
// A copy of an executable standing in for the installed console, a loopback update host and
// a signing key, wired into a runtime environment.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/environment.hpp"
#include "support/update_host.hpp"

namespace quorvel_test {

// One key pair per test binary: making keys with the real tool is the slow part.
MinisignKey const& update_key();

// The release that the fixture offers: the bytes of another real executable.
std::string const& release_bytes();

enum class ManifestForm { TopLevel, Platforms };

std::string manifest(std::string const& version, std::string const& url, std::string const& signature_b64, ManifestForm = ManifestForm::TopLevel);

class UpdateFixture {
public:
    UpdateFixture();

    quorvel_lib::platform::RuntimeEnvironment env() const;
    std::filesystem::path const& executable() const { return executable_; }
    std::string const& original_bytes() const { return original_; }
    // Offers `version` with the given download bytes and signature file text.
    void offer(std::string const& version, std::string const& bytes, std::string const& minisig, ManifestForm = ManifestForm::TopLevel);
    // Files in the executable's directory, to catch leftovers.
    std::vector<std::string> directory_listing() const;

    UpdateHost host;
    std::string endpoint_template;

private:
    TempDir dir_;
    std::filesystem::path executable_;
    std::string original_;
};

} // namespace quorvel_test
