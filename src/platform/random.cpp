/*
 * Fills buffers from the kernel's random source and builds UUIDs on top of that; a failed read
 * reaches the caller as an error.
 */
#include "platform/random.hpp"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include <fmt/core.h>

namespace quorvel_lib::platform {

Result<void> secure_random(std::span<std::uint8_t> out)
{
    size_t filled = 0;
    while (filled < out.size()) {
        // One call may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is filled.
        ssize_t n = ::getrandom(out.data() + filled, out.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fmt::format("Failed to read secure random bytes: {}", std::strerror(errno)));
        }
        filled += static_cast<size_t>(n);
    }
    return {};
}

Result<std::string> uuid_v4()
{
    std::uint8_t b[16];
    TRY(secure_random(b));
    // 0xab becomes 0x4b: the low four bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        // Hyphens before these bytes give groups of 8-4-4-4-12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += hex[b[i] >> 4];
        out += hex[b[i] & 0x0f];
    }
    return out;
}

} // namespace quorvel_lib::platform
