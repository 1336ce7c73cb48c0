#pragma once
// The self-update facility: asks the update feed whether a newer release exists, downloads it,
// verifies its minisign signature against the configured key and puts it in place of the
// running executable. Nothing is written before the signature has verified.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "build_config.hpp"
#include "platform/environment.hpp"
#include "updater/http.hpp"
#include "updater/manifest.hpp"
#include "util/result.hpp"

namespace quorvel_lib::updater {

inline constexpr char const* target_os = "linux";
inline constexpr char const* target_arch = "x86_64";

struct UpdaterOptions {
    std::string current_version = build_config::version;
    // A release is a single executable; anything far beyond that is not one of ours.
    std::uint64_t max_download_bytes = 512ull << 20;
};

// An offered release, newer than the running one.
struct Update {
    std::string version;
    std::string current_version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string download_url;
    std::string signature;
};

// Replaces {{target}}, {{arch}} and {{current_version}} in the endpoint template.
std::string fill_endpoint(std::string endpoint_template, std::string_view target, std::string_view arch, std::string_view version);

class Updater {
public:
    // Fails when no update endpoint, public key or executable is configured.
    static Result<Updater> from_environment(platform::RuntimeEnvironment const&, UpdaterOptions = {});

    // No value when the feed has nothing newer than the running version.
    Result<std::optional<Update>> check() const;
    Result<std::vector<unsigned char>> download(Update const&, ChunkCallback on_chunk) const;
    Result<void> verify(Update const&, std::span<unsigned char const> bytes) const;
    Result<void> install(std::span<unsigned char const> bytes) const;

    std::string const& endpoint() const { return endpoint_; }

private:
    Updater() = default;
    std::string endpoint_;
    std::string pubkey_;
    std::filesystem::path executable_;
    UpdaterOptions options_;
};

} // namespace quorvel_lib::updater
