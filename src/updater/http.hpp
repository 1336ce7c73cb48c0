#pragma once
// The updater's HTTP fetches: a fresh curl handle per call, TLS verification on, no redirects
// followed, https only (plain http only to this machine's loopback address), and a cap on
// every body so that a hostile or broken host cannot exhaust memory.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace quorvel_lib::updater {

// Refuses anything but https, or http to 127.0.0.1, ::1 or localhost.
Result<void> check_transport(std::string_view url);

struct HttpResponse {
    long status = 0;
    std::vector<unsigned char> body;
};

// Called for every chunk of the body with its length and the total length the host
// announced, if it announced one.
using ChunkCallback = std::function<void(size_t chunk_length, std::optional<std::uint64_t> total)>;

struct FetchOptions {
    std::uint64_t max_body_bytes;
    // Limit on the whole exchange; none for downloads, which are limited by their speed instead.
    std::optional<long> total_timeout_seconds;
    // Only a 200 answer's body is kept and reported; other answers end the transfer early.
    ChunkCallback on_chunk = nullptr;
};

// A GET; fails on transport errors and on bodies over the cap, not on the status code.
Result<HttpResponse> http_get(std::string const& url, FetchOptions const&);

} // namespace quorvel_lib::updater
